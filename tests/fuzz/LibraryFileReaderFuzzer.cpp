// Fuzz target for the asset library file reader. Whatever the text, a load either throws
// AssetLibraryError and leaves the manager as it was, or gives a library that keeps the
// invariants (see InvariantChecker.h) and whose text loads again into the same text. Its saved
// materials are then translated as `zorconvert translate` does, the results saved with them, and
// that library must load again as well.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "FuzzTranslation.h"
#include "vlrnassetapi/AssetLibrary.h"
#include "zorsdk/zorsdk.h"

namespace {

using velorin::platform::assets::AssetLibrary;
using velorin::platform::assets::AssetLibraryError;
using velorin::platform::assets::IAssetInstance;
using zorsdk_cm_infra::KZorSdkManager;

/// Saves the library, loads the text into a manager of its own and saves that again: both
/// texts must be the same. Returns the text.
std::string RequireRoundTrip(const AssetLibrary& library, const std::string& step) {
    std::string saved;
    try {
        saved = library.ToText();
    } catch (const AssetLibraryError& e) {
        fuzzcheck::Fail(step + ": the library cannot be saved: " + e.what());
    }
    KZorSdkManager again;
    AssetLibrary* reloaded = nullptr;
    try {
        reloaded = AssetLibrary::LoadFromText(again, saved, "saved.vlrnlib");
    } catch (const AssetLibraryError& e) {
        fuzzcheck::Fail(step + ": the saved library does not load again: " + e.what());
    }
    fuzzcheck::Require(reloaded != nullptr, step + ": the saved library loads as nothing");
    fuzzcheck::Require(reloaded->ToText() == saved,
                       step + ": saving the reloaded library gives another text");
    return saved;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    KZorSdkManager manager;
    const int objectsBefore = manager.GetObjectCount();

    AssetLibrary* library = nullptr;
    try {
        library = AssetLibrary::LoadFromText(manager, text, "input.vlrnlib");
    } catch (const AssetLibraryError&) {
        fuzzcheck::Require(manager.GetObjectCount() == objectsBefore,
                           "a failed load left objects in the manager");
        return 0;
    }
    fuzzcheck::Require(library != nullptr, "a load gave no library and threw nothing");
    fuzzcheck::RequireInvariants(manager, "after loading");
    RequireRoundTrip(*library, "after loading");

    const int saved = library->GetSavedInstanceCount();
    for (int i = 0; i < saved; ++i) {
        IAssetInstance* material = library->GetSavedInstance(i);
        if (!material) continue;
        fuzzcheck::TranslateAndCheck(manager, *library, *material, [&](IAssetInstance* generic) {
            library->AddSavedInstance(generic);
            generic->Release();
        });
    }
    fuzzcheck::RequireInvariants(manager, "after translating");
    RequireRoundTrip(*library, "after translating");
    return 0;
}
