#include "ConversionSession.h"

#include "ToolError.h"
#include "vlrnasset_converters/Module.h"

namespace zorconvert {

using velorin::platform::assets::AssetLibrary;
using velorin::platform::assets::AssetLibraryError;
using velorin::platform::scenefile::SceneDocuments;
using velorin::platform::scenefile::SceneFile;
using velorin::platform::scenefile::SceneFileError;

ConversionSession::~ConversionSession() {
    if (mModuleRegistered) vlrnasset_converters::Module_ConvertersRelease(&mManager);
}

void ConversionSession::InitModule() {
    if (mModuleRegistered) return;
    // A manager the module cannot serve (it serves another one) is not counted, so it must not
    // be released either.
    mModuleRegistered = vlrnasset_converters::Module_ConvertersInit(&mManager);
}

AssetLibrary& ConversionSession::LoadLibrary(const std::string& path) {
    try {
        AssetLibrary* library =
            path.empty() ? AssetLibrary::LoadDefault(mManager) : AssetLibrary::Load(mManager, path);
        if (!library)
            throw ToolError(kExitBadInput,
                            (path.empty() ? "the default asset library" : path) + ": no library");
        return *library;
    } catch (const AssetLibraryError& e) {
        throw ToolError(kExitBadInput, e.what());
    }
}

SceneDocuments ConversionSession::LoadScene(const std::string& path) {
    try {
        return SceneFile::Load(mManager, path);
    } catch (const SceneFileError& e) {
        throw ToolError(kExitBadInput, e.what());
    }
}

void ConversionSession::SaveScene(const SceneDocuments& documents, const std::string& path) {
    std::vector<zorsdk_cm_infra::KZorDocument*> others(documents.documents.begin() + 1,
                                                       documents.documents.end());
    try {
        SceneFile::Save(*documents.scene, path, others);
    } catch (const SceneFileError& e) {
        throw ToolError(kExitFailure, e.what());
    }
}

void ConversionSession::WriteOutput(const std::string& path, const std::string& text) {
    try {
        SceneFile::WriteFileAtomically(path, text);
    } catch (const SceneFileError& e) {
        throw ToolError(kExitFailure, e.what());
    }
}

}  // namespace zorconvert
