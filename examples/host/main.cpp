// convert_scene IN.zorscene OUT.zorscene
//
// Loads a scene file, upgrades its legacy materials with the default asset library, converts
// its Orrin lights and exposure control, and saves the result: what `zorconvert all` does,
// written against the installed headers only.

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "vlrnasset_converters/KZorOrrinConverter.h"
#include "vlrnasset_converters/KZorSceneProcessor.h"
#include "vlrnasset_converters/Module.h"
#include "vlrnassetapi/AssetLibrary.h"
#include "zorscene/SceneFile.h"
#include "zorsdk/zorsdk.h"

using velorin::platform::assets::AssetLibrary;
using velorin::platform::scenefile::SceneDocuments;
using velorin::platform::scenefile::SceneFile;
using vlrnasset_converters::KZorOrrinConverter;
using vlrnasset_converters::KZorSceneProcessor;
using zorsdk_cm_infra::KZorDocument;
using zorsdk_cm_infra::KZorSdkManager;

namespace {

// Everything made below belongs to the manager; its scope ends the conversion.
int Convert(KZorSdkManager& manager, const char* input, const char* output) {
    // The default asset library is a library document of the manager: the manager owns it,
    // and it must outlive every processor that uses it.
    AssetLibrary* library = AssetLibrary::LoadDefault(manager);

    // Loading after Module_ConvertersInit lets a file that holds a saved processor find its
    // class. documents[0] is the scene; the others are the library documents it came with.
    const SceneDocuments loaded = SceneFile::Load(manager, input);
    // Objects of classes nobody registered (another plug-in's) are kept as they are and
    // written back unchanged; the conversions leave them alone.
    for (const std::string& className : loaded.unknownClasses)
        std::fprintf(stderr, "convert_scene: warning: %s objects kept as they are\n",
                     className.c_str());

    KZorSceneProcessor* processor = KZorSceneProcessor::Create(&manager, "convert_scene");
    if (!processor) {
        std::fprintf(stderr, "convert_scene: the processor class is not registered\n");
        return 1;
    }
    processor->SetAssetLibrary(library);
    const bool upgraded = processor->Process(loaded.scene, false, false);
    processor->Destroy();
    // False means the scene refers to no "VLRNLibrary" document: nothing to upgrade.
    std::printf("material upgrade: %s\n", upgraded ? "done" : "no legacy library document");

    KZorOrrinConverter(manager).Convert(loaded.scene, nullptr);

    // Once its objects are replaced, nothing in the scene refers to the legacy library
    // document any more; passing the loaded documents back keeps them in the saved file.
    const std::vector<KZorDocument*> others(loaded.documents.begin() + 1, loaded.documents.end());
    SceneFile::Save(*loaded.scene, output, others);
    std::printf("saved %s\n", output);

    // Every asset reference the upgrade took has been given back.
    return library->GetLedger().IsBalanced() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: convert_scene IN.zorscene OUT.zorscene\n");
        return 2;
    }
    KZorSdkManager manager;
    // First call into the module, before any processor exists. The module serves one manager
    // at a time: a second manager gets no processors until this one has released it.
    if (!vlrnasset_converters::Module_ConvertersInit(&manager)) {
        std::fprintf(stderr, "convert_scene: the module serves another manager\n");
        return 1;
    }
    int status = 1;
    try {
        status = Convert(manager, argv[1], argv[2]);
    } catch (const std::exception& e) {
        // SceneFileError and AssetLibraryError name the file and the place in it.
        std::fprintf(stderr, "convert_scene: %s\n", e.what());
    }
    vlrnasset_converters::Module_ConvertersRelease(&manager);
    return status;
}
