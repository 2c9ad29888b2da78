// Structure-aware fuzz target for the conversions. The bytes choose the steps and build a
// hostile scene through the scene SDK (HostileSceneBuilder); the target then runs the upgrade
// (KZorSceneProcessor::Process) and the Orrin light and exposure conversion (KZorOrrinConverter),
// once or twice, and generic translations of materials made from the library with odd values. After
// each step the invariants must hold (see InvariantChecker.h), the asset ledger must be as before
// and no query may be left alive; at the end the scene must save, load again and save to the same
// text.
//
// One SDK manager with the plug-in and the default asset library serves the whole process;
// what an input adds is destroyed after it, so every input starts from the same state.

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "FuzzCheck.h"
#include "FuzzTranslation.h"
#include "HostileSceneBuilder.h"
#include "vlrnasset_converters/KZorOrrinConverter.h"
#include "vlrnasset_converters/KZorSceneProcessor.h"
#include "vlrnasset_converters/Module.h"
#include "vlrnassetapi/AssetLibrary.h"
#include "zorscene/SceneFile.h"
#include "zorsdk/zorsdk.h"

namespace {

using namespace zorsdk_cm_infra;
namespace assets = velorin::platform::assets;
using velorin::platform::scenefile::SceneDocuments;
using velorin::platform::scenefile::SceneFile;
using velorin::platform::scenefile::SceneFileError;

constexpr int kMaxBuildSteps = 64;

/// What every input starts from: the manager, the plug-in registered with it and the default
/// library, with the objects and counts they had before the first input.
class FuzzProcess {
public:
    FuzzProcess() {
        fuzzcheck::Require(vlrnasset_converters::Module_ConvertersInit(&mManager),
                           "the plug-in cannot be registered");
        mLibrary = assets::AssetLibrary::LoadDefault(mManager);
        fuzzcheck::Require(mLibrary != nullptr, "the default library does not load");
        for (int i = 0; i < mManager.GetObjectCount(); ++i)
            mBaseline.insert(mManager.GetObject(i)->GetUniqueID());
        mBaselineLedger = mLibrary->GetLedger();
    }

    KZorSdkManager& GetManager() { return mManager; }
    assets::AssetLibrary& GetLibrary() { return *mLibrary; }
    bool IsBaseline(const KZorObject& object) const {
        return mBaseline.count(object.GetUniqueID()) != 0;
    }

    void CheckStep(const std::string& step) {
        fuzzcheck::Require(mLibrary->GetLedger() == mBaselineLedger,
                           step + ": the asset ledger is not as before the input");
        fuzzcheck::Require(KZorQuery::GetLiveCount() == mBaselineQueries,
                           step + ": a query was left alive");
        fuzzcheck::RequireInvariants(mManager, step);
    }

    /// Destroys what the input added, newest first, back to the state before the input.
    void Reset() {
        while (mManager.GetObjectCount() > 0) {
            KZorObject* last = mManager.GetObject(mManager.GetObjectCount() - 1);
            if (IsBaseline(*last)) break;
            fuzzcheck::Require(last->GetDocument() != mLibrary,
                               "the asset library gained an object during the input");
            last->Destroy();
        }
        fuzzcheck::Require(mManager.GetObjectCount() == static_cast<int>(mBaseline.size()),
                           "an object of the library or the plug-in was destroyed");
    }

private:
    KZorSdkManager mManager;
    assets::AssetLibrary* mLibrary = nullptr;
    std::unordered_set<std::uint64_t> mBaseline;
    assets::AssetLedger mBaselineLedger;
    int mBaselineQueries = KZorQuery::GetLiveCount();
};

FuzzProcess& GetFuzzProcess() {
    // Never destroyed: the process ends without tearing the manager down under libFuzzer.
    static FuzzProcess* process = new FuzzProcess();
    return *process;
}

/// Gives one property of the material an odd value, or connects a texture instance to it.
void SetOddAssetValue(assets::AssetLibrary& library, assets::IProperty& property,
                      fuzzscene::FuzzBytes& bytes) {
    const int choice = bytes.TakeIndex(6);
    if (choice == 0) {
        const int definitions = library.GetDefinitionCount();
        assets::IAssetDefinition* definition = library.GetDefinition(bytes.TakeIndex(definitions));
        if (assets::IAssetInstance* connected =
                definition ? library.CreateInstance(definition) : nullptr) {
            property.SetConnectedInstance(connected);
            connected->Release();  // the property holds its own reference
        }
        return;
    }
    if (choice == 1) {
        property.SetConnectionEnabled(bytes.TakeBool());
        return;
    }
    assets::IValue* value = property.GetMutableValue();
    const int index = value ? bytes.TakeIndex(value->GetCount() + 1) : 0;
    if (auto* scalar = dynamic_cast<assets::IScalarValue*>(value)) {
        scalar->SetScalar(fuzzscene::TakeOddDouble(bytes), index);
    } else if (auto* integer = dynamic_cast<assets::IIntegerValue*>(value)) {
        integer->SetInteger(fuzzscene::TakeOddInteger(bytes), index);
    } else if (auto* boolean = dynamic_cast<assets::IBooleanValue*>(value)) {
        boolean->SetBoolean(bytes.TakeBool(), index);
    } else if (auto* color = dynamic_cast<assets::IColorValue*>(value)) {
        const double d = fuzzscene::TakeOddDouble(bytes);
        color->SetColor(d, fuzzscene::TakeOddDouble(bytes), d, fuzzscene::TakeOddDouble(bytes),
                        index);
    } else if (auto* uri = dynamic_cast<assets::IUriValue*>(value)) {
        const wchar_t* uris[] = {L"", L"textures/oak_floor.png", L"file:///%zz", L"\u00e9t\u00e9"};
        uri->SetUri(assets::WideString(bytes.Pick(uris)), index);
    }
}

/// A material made from a definition the bytes choose, given odd values and translated.
void TranslateOddMaterial(FuzzProcess& process, fuzzscene::FuzzBytes& bytes) {
    assets::AssetLibrary& library = process.GetLibrary();
    assets::IAssetDefinition* definition =
        library.GetDefinition(bytes.TakeIndex(library.GetDefinitionCount()));
    assets::IAssetInstance* material = definition ? library.CreateInstance(definition) : nullptr;
    const int changes = bytes.TakeIndex(16);
    if (!material) return;
    for (int n = 0; n < changes; ++n) {
        const int target = bytes.TakeByte();
        assets::IPropertyIterator* iterator = material->CreatePropertyIterator(0);
        for (int i = 0; i < target && iterator->IsValid(); ++i) iterator->Next();
        if (assets::IProperty* property = iterator->IsValid() ? iterator->GetCurrent() : nullptr)
            SetOddAssetValue(library, *property, bytes);
        material->ReleasePropertyIterator(iterator);
    }
    fuzzcheck::TranslateAndCheck(process.GetManager(), library, *material,
                                 [](assets::IAssetInstance* generic) { generic->Release(); });
    material->Release();
}

/// The documents to save with the scene: those the input made, the scene excepted.
std::vector<KZorDocument*> GetInputDocuments(FuzzProcess& process, const KZorScene& scene) {
    std::vector<KZorDocument*> documents;
    KZorSdkManager& manager = process.GetManager();
    for (int i = 0; i < manager.GetDocumentCount(); ++i) {
        KZorDocument* document = manager.GetDocument(i);
        if (document != &scene && !process.IsBaseline(*document)) documents.push_back(document);
    }
    return documents;
}

void RequireSavesAndLoadsAgain(FuzzProcess& process, const KZorScene& scene) {
    std::string saved;
    try {
        saved = SceneFile::ToText(scene, GetInputDocuments(process, scene));
    } catch (const SceneFileError& e) {
        fuzzcheck::Fail(std::string("the converted scene cannot be saved: ") + e.what());
    }
    // The plug-in's class lives on the process's manager, so this one reads its objects as
    // stand-ins; Init says so by returning false, and only a true Init is released.
    KZorSdkManager again;
    const bool registered = vlrnasset_converters::Module_ConvertersInit(&again);
    try {
        const SceneDocuments reloaded = SceneFile::LoadFromText(again, saved, "converted.zorscene");
        const std::vector<KZorDocument*> others(reloaded.documents.begin() + 1,
                                                reloaded.documents.end());
        fuzzcheck::Require(SceneFile::ToText(*reloaded.scene, others) == saved,
                           "saving the reloaded converted scene gives another text");
    } catch (const SceneFileError& e) {
        fuzzcheck::Fail(std::string("the converted scene does not load again: ") + e.what());
    }
    if (registered) vlrnasset_converters::Module_ConvertersRelease(&again);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzProcess& process = GetFuzzProcess();
    KZorSdkManager& manager = process.GetManager();
    fuzzscene::FuzzBytes bytes(data, size);

    // The first byte chooses the steps; the translations come next, the scene last.
    const std::uint8_t options = bytes.TakeByte();
    const bool upgrade = (options & 3) != 2;
    const bool lights = (options & 3) != 1;
    const bool replacePhongLambert = (options & 4) != 0;
    const bool connectToScene = (options & 8) != 0;
    const bool withImageProcess = (options & 16) != 0;
    const bool twice = (options & 32) != 0;
    for (int translations = options >> 6; translations > 0; --translations)
        TranslateOddMaterial(process, bytes);
    process.CheckStep("after the translations");

    const fuzzscene::HostileScene built =
        fuzzscene::BuildHostileScene(manager, bytes, kMaxBuildSteps);
    process.CheckStep("after building the scene");

    // A host may run the conversions again on a scene it converted before.
    for (int pass = 0; pass < (twice ? 2 : 1); ++pass) {
        const std::string suffix = pass == 0 ? "" : " run again";
        if (upgrade) {
            auto* processor = vlrnasset_converters::KZorSceneProcessor::Create(&manager, "fuzz");
            fuzzcheck::Require(processor != nullptr, "the scene processor class is not registered");
            processor->SetAssetLibrary(&process.GetLibrary());
            processor->Process(built.scene, replacePhongLambert, connectToScene);
            processor->Destroy();
            process.CheckStep("after the upgrade" + suffix);
        }
        if (lights) {
            vlrnasset_converters::KZorOrrinConverter(manager).Convert(
                built.scene, withImageProcess ? built.imageProcess : nullptr);
            process.CheckStep("after the light conversion" + suffix);
        }
    }
    RequireSavesAndLoadsAgain(process, *built.scene);
    process.Reset();
    return 0;
}
