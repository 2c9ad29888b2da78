#pragma once

// One run of the tool on one input: an SDK manager of its own, the plug-in registered with it,
// an asset library, and the scene. Loading errors of the platform become ToolErrors here.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "vlrnassetapi/AssetLibrary.h"
#include "zorscene/SceneFile.h"
#include "zorsdk/zorsdk.h"

namespace zorconvert {

class ConversionSession {
public:
    ConversionSession() = default;
    /// Releases the plug-in (when it was registered) before the manager and its objects go.
    ~ConversionSession();
    ConversionSession(const ConversionSession&) = delete;
    ConversionSession& operator=(const ConversionSession&) = delete;

    zorsdk_cm_infra::KZorSdkManager& GetManager() { return mManager; }

    /// Registers the plug-in's classes with the manager (Module_ConvertersInit).
    void InitModule();
    /// Loads the library file at path, or the embedded default library when path is empty, as
    /// a document of the manager. Throws ToolError (bad input) naming the file when it cannot
    /// be read, whatever the reader raised.
    velorin::platform::assets::AssetLibrary& LoadLibrary(const std::string& path);
    /// Loads a scene file. Throws ToolError (bad input) naming the file when it cannot be read.
    velorin::platform::scenefile::SceneDocuments LoadScene(const std::string& path);
    /// Checks the scene SDK's invariants over everything the manager holds. Throws ToolError
    /// (internal) naming input and every broken invariant when any is.
    void CheckInvariants(const std::string& input);
    /// The text of the scene with every document it was loaded with. Throws ToolError
    /// (failure) naming output when the scene cannot be written.
    static std::string GetSceneText(const velorin::platform::scenefile::SceneDocuments& documents,
                                    const std::string& output);
    /// The same text handed to sink block by block (see SceneFile::Write), for an output that
    /// should not be held whole. Throws as GetSceneText; what sink throws goes on.
    static void WriteSceneText(const velorin::platform::scenefile::SceneDocuments& documents,
                               const std::string& output,
                               const std::function<void(std::string_view)>& sink);
    /// The text of the library. Throws ToolError (failure) naming output.
    static std::string GetLibraryText(const velorin::platform::assets::AssetLibrary& library,
                                      const std::string& output);

    /// Ends the session without taking it down, for the last input of the process: the system
    /// takes a whole scene back at once when the process ends, where destroying it object by
    /// object takes a sixth of a run on a large scene. The session stays reachable, so that a
    /// leak checker sees it in use; nothing may use it afterwards.
    static void LeaveToProcessExit(std::unique_ptr<ConversionSession> session);

private:
    zorsdk_cm_infra::KZorSdkManager mManager;
    bool mModuleRegistered = false;
};

}  // namespace zorconvert
