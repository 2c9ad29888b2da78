#include "ConversionSession.h"

#include <filesystem>

#include "ToolError.h"
#include "vlrnasset_converters/Module.h"

namespace zorconvert {

using velorin::platform::assets::AssetLibrary;
using velorin::platform::scenefile::SceneDocuments;
using velorin::platform::scenefile::SceneFile;

ConversionSession::~ConversionSession() {
    if (mModuleRegistered) vlrnasset_converters::Module_ConvertersRelease(&mManager);
}

void ConversionSession::InitModule() {
    if (mModuleRegistered) return;
    vlrnasset_converters::Module_ConvertersInit(&mManager);
    mModuleRegistered = true;
}

namespace {

/// A folder is refused before a reader sees it: reading one gives no useful message.
void RefuseFolder(const std::string& path) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        throw ToolError(kExitBadInput, path + ": is a folder, not a file");
}

/// The reader's message names the file; anything else it raised is named with it here.
std::string NameInMessage(const std::string& path, const std::string& message) {
    return message.compare(0, path.size(), path) == 0 ? message : path + ": " + message;
}

}  // namespace

AssetLibrary& ConversionSession::LoadLibrary(const std::string& path) {
    if (!path.empty()) RefuseFolder(path);
    const std::string name = path.empty() ? "the default asset library" : path;
    try {
        AssetLibrary* library =
            path.empty() ? AssetLibrary::LoadDefault(mManager) : AssetLibrary::Load(mManager, path);
        if (!library) throw ToolError(kExitBadInput, name + ": no library");
        return *library;
    } catch (const ToolError&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        throw ToolError(kExitBadInput, NameInMessage(name, e.what()));
    }
}

SceneDocuments ConversionSession::LoadScene(const std::string& path) {
    RefuseFolder(path);
    try {
        return SceneFile::Load(mManager, path);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        throw ToolError(kExitBadInput, NameInMessage(path, e.what()));
    }
}

std::string ConversionSession::GetSceneText(const SceneDocuments& documents,
                                            const std::string& output) {
    std::vector<zorsdk_cm_infra::KZorDocument*> others(documents.documents.begin() + 1,
                                                       documents.documents.end());
    try {
        return SceneFile::ToText(*documents.scene, others);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        throw ToolError(kExitFailure, output + ": cannot be written: " + e.what());
    }
}

std::string ConversionSession::GetLibraryText(const AssetLibrary& library,
                                              const std::string& output) {
    try {
        return library.ToText();
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        throw ToolError(kExitFailure, output + ": cannot be written: " + e.what());
    }
}

}  // namespace zorconvert
