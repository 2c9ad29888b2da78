// Every conversion and file step at 1,000, 10,000 and 100,000 objects, each beside a baseline:
// the least work of the same size through the platform. Scenes and libraries come from the
// shared generator (bench/generator); building them and tearing them down is not timed.
//
//   BM_Upgrade / BM_UpgradeBaseline: KZorSceneProcessor::Process of a legacy scene of N
//     materials; the baseline does, per legacy object the upgrade replaces, what the upgrade
//     cannot avoid: clone an object already made from its definition (with the definition's
//     properties) and destroy the legacy object.
//   BM_UpgradeOneNode, BM_UpgradeOneProperty: the same with every material moved onto one
//     node, or every texture onto one material's property, checked for their growth only.
//   BM_Lights / BM_LightsBaseline: KZorOrrinConverter::Convert of N Orrin lights; the baseline
//     copies, per light the conversion converts, every property of an object made from the
//     light's definition onto the light.
//   BM_Translate / BM_TranslateBaseline: the tool's translation of a library of N saved
//     materials; the baseline clones, per material translated, a Generic instance made before
//     and adds it to the library's saved instances, and per texture copy the translation makes
//     a texture of the same definition made before.
//   BM_SceneLoad, BM_SceneSave (materials and lights scenes), BM_LibraryLoad, BM_LibrarySave:
//     the file readers and writers on generated files; their baselines read the same text with
//     the JSON parser's event interface and no tree (load), and write a JSON document of the
//     same text (save). Throughput is reported as bytes per second of the file.
//   BM_UpgradeReport, BM_LightsReport / BM_ReportBaseline: the tool's report around an upgrade
//     or a light conversion (observers before and after, the table and the JSON), without the
//     conversion itself; the baseline reads every object's name and class once and writes a
//     line for it. Like the reports it meets a scene made afresh for each pass: a pass over the
//     same small scene again and again would find it in the processor's caches, a large one not.
//
// Times are the CPU time of the calling thread, but for the file readers and writers, which may
// spread their work over several threads: those report wall time (UseRealTime), their baselines
// too, so that the ratios compare like with like.

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "AssetObjectFactory.h"
#include "ConversionObservers.h"
#include "ConversionReport.h"
#include "LibraryTranslation.h"
#include "SceneGenerator.h"
#include "vlrnasset_converters/KZorOrrinConverter.h"
#include "vlrnasset_converters/KZorSceneProcessor.h"
#include "vlrnasset_converters/Module.h"
#include "zorscene/SceneFile.h"

namespace {

using namespace zorsdk_cm_infra;  // NOLINT(google-build-using-namespace): benchmark source
namespace assets = velorin::platform::assets;
namespace generator = velorin::bench::generator;
using velorin::platform::scenefile::SceneFile;
using vlrnasset_converters::AssetObjectFactory;

constexpr std::uint64_t kSeed = 20261225;

enum SceneKind { kMaterials = 0, kLights = 1 };

/// A manager with the plug-in registered and the default asset library loaded; the plug-in is
/// released before the manager goes.
struct ModuleSession {
    ModuleSession() : manager(std::make_unique<KZorSdkManager>()) {
        vlrnasset_converters::Module_ConvertersInit(manager.get());
        library = assets::AssetLibrary::LoadDefault(*manager);
    }
    ~ModuleSession() { vlrnasset_converters::Module_ConvertersRelease(manager.get()); }
    ModuleSession(const ModuleSession&) = delete;
    ModuleSession& operator=(const ModuleSession&) = delete;

    std::unique_ptr<KZorSdkManager> manager;
    assets::AssetLibrary* library = nullptr;
};

/// A session with a generated scene in it.
struct SceneSession : ModuleSession {
    SceneSession(SceneKind kind, int count) {
        generated = kind == kMaterials
                        ? generator::GenerateLegacyMaterialScene(*manager, count, kSeed)
                        : generator::GenerateOrrinLightScene(*manager, count, kSeed);
    }
    generator::GeneratedScene generated;
};

/// The object the definition of that name makes, converted the way the upgrade converts it;
/// null when the library has no such definition.
KZorObject* MakeDefinitionObject(ModuleSession& session, const std::string& name) {
    assets::IAssetDefinitionCollection* found =
        session.library->FindDefinitionsByName(assets::UTF8String(name.c_str()));
    assets::IAssetDefinition* definition = found && !found->IsEmpty() ? found->Next() : nullptr;
    if (found) session.library->ReleaseCollection(found);
    if (!definition) return nullptr;
    KZorObject* object = nullptr;
    if (assets::IAssetInstance* instance = definition->CreateInstance()) {
        AssetObjectFactory factory;
        object = factory.CreateObject(instance, session.manager.get());
        instance->Release();
    }
    definition->Release();
    return object;
}

/// The name of the definition the upgrade makes a legacy object from (textures of the legacy
/// kinds all became unified bitmaps).
std::string DefinitionNameFor(const std::string& legacyName) {
    for (const char* texture : {"Bitmap", "Bumpmap", "Colormap", "Decalbumpmap", "Decalmap"})
        if (legacyName == texture) return "UnifiedBitmap";
    return legacyName;
}

/// Times Process of a generated legacy scene of range(0) materials, once reshape has changed
/// the scene (untimed).
void TimeUpgrade(benchmark::State& state, void (*reshape)(KZorScene& scene)) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto session = std::make_unique<SceneSession>(kMaterials, count);
        KZorScene* scene = session->generated.scene;
        if (reshape) reshape(*scene);
        auto* processor =
            vlrnasset_converters::KZorSceneProcessor::Create(session->manager.get(), "Bench");
        processor->SetAssetLibrary(session->library);
        state.ResumeTiming();

        benchmark::DoNotOptimize(processor->Process(scene, false, false));

        state.PauseTiming();
        if (!session->library->GetLedger().IsBalanced()) state.SkipWithError("ledger unbalanced");
        processor->Destroy();
        session.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

/// Every node's materials moved onto the first node that has any.
void MoveMaterialsOntoOneNode(KZorScene& scene) {
    KZorNode* first = nullptr;
    for (int i = 0; i < scene.GetSrcObjectCount(); ++i) {
        auto* node = dynamic_cast<KZorNode*>(scene.GetSrcObject(i));
        if (!node || node->GetMaterialCount() == 0) continue;
        if (!first) {
            first = node;
            continue;
        }
        std::vector<KZorSurfaceMaterial*> materials;
        for (int m = 0; m < node->GetMaterialCount(); ++m)
            materials.push_back(node->GetMaterial(m));
        node->RemoveAllMaterials();
        for (KZorSurfaceMaterial* material : materials) first->AddMaterial(material);
    }
}

/// Every texture of a material's property moved onto the first such property.
void MoveTexturesOntoOneProperty(KZorScene& scene) {
    KZorProperty hub;
    for (int i = 0; i < scene.GetSrcObjectCount(); ++i) {
        KZorObject* material = scene.GetSrcObject(i);
        if (!material || !material->Is(KZorSurfaceMaterial::ClassId)) continue;
        for (KZorProperty p = material->GetFirstProperty(); p.IsValid();
             p = material->GetNextProperty(p)) {
            if (p.GetSrcObjectCount() == 0) continue;
            if (!hub.IsValid()) {
                hub = p;
                continue;
            }
            std::vector<KZorObject*> textures;
            for (int t = 0; t < p.GetSrcObjectCount(); ++t) textures.push_back(p.GetSrcObject(t));
            for (KZorObject* texture : textures) {
                p.DisconnectSrcObject(texture);
                hub.ConnectSrcObject(texture);
            }
        }
    }
}

void BM_Upgrade(benchmark::State& state) {
    TimeUpgrade(state, nullptr);
}

/// The same scene with every material on one node, whose material list each replacement
/// changes: it must grow as the usual scene does, not with the square of the node's materials.
void BM_UpgradeOneNode(benchmark::State& state) {
    TimeUpgrade(state, &MoveMaterialsOntoOneNode);
}

/// The same scene with every texture on one property of the first material, whose textures the
/// upgrade moves one by one, each replacing one of the same name: it must grow as the usual
/// scene does, not with the square of that property's textures.
void BM_UpgradeOneProperty(benchmark::State& state) {
    TimeUpgrade(state, &MoveTexturesOntoOneProperty);
}

void BM_UpgradeBaseline(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto session = std::make_unique<SceneSession>(kMaterials, count);
        // The legacy objects the upgrade replaces: those of the legacy library document and
        // the scene's objects that refer to them, each with its definition's object.
        const KZorDocument* libraryDocument = session->generated.extraDocuments.at(0);
        std::map<std::string, KZorObject*> prepared;
        std::vector<std::pair<KZorObject*, KZorObject*>> work;  // legacy, definition's object
        auto note = [&](KZorObject* legacy, const std::string& name) {
            const std::string definition = DefinitionNameFor(name);
            auto found = prepared.find(definition);
            if (found == prepared.end())
                found =
                    prepared.emplace(definition, MakeDefinitionObject(*session, definition)).first;
            if (found->second) work.emplace_back(legacy, found->second);
        };
        for (int i = 0; i < libraryDocument->GetSrcObjectCount(); ++i) {
            KZorObject* object = libraryDocument->GetSrcObject(i);
            if (object->Is(KZorSurfaceMaterial::ClassId) || object->Is(KZorTexture::ClassId))
                note(object, object->GetName());
        }
        KZorScene* scene = session->generated.scene;
        for (int i = 0; i < scene->GetSrcObjectCount(); ++i) {
            KZorObject* object = scene->GetSrcObject(i);
            const KZorObject* referenced = object->GetReferenceTo();
            if (referenced && referenced->GetDocument() == libraryDocument)
                note(object, referenced->GetName());
        }
        state.ResumeTiming();

        for (const auto& [legacy, made] : work) {
            benchmark::DoNotOptimize(made->Clone());
            legacy->Destroy(false, false);
        }

        state.PauseTiming();
        session.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_Lights(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto session = std::make_unique<SceneSession>(kLights, count);
        state.ResumeTiming();

        vlrnasset_converters::KZorOrrinConverter(*session->manager)
            .Convert(session->generated.scene, nullptr);

        state.PauseTiming();
        session.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_LightsBaseline(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto session = std::make_unique<SceneSession>(kLights, count);
        const KZorObject* photometric = MakeDefinitionObject(*session, "GenericPhotometricLight");
        const KZorObject* portal = MakeDefinitionObject(*session, "DaylightPortal");
        std::vector<std::pair<KZorObject*, const KZorObject*>> work;
        KZorScene* scene = session->generated.scene;
        for (int i = 0; i < scene->GetSrcObjectCount(); ++i) {
            KZorObject* object = scene->GetSrcObject(i);
            if (!object->Is(KZorLight::ClassId)) continue;
            const auto* light = static_cast<KZorLight*>(object);
            const KZorObject* node = light->GetNode(0);
            auto has = [&](const char* path) {
                return object->FindPropertyHierarchical(path, true).IsValid() ||
                       (node && node->FindPropertyHierarchical(path, true).IsValid());
            };
            if (has("Orrin|ClassIDa"))
                work.emplace_back(object, portal);
            else if (has("Orrin|TPointParameters") || has("Orrin|FPointParameters") ||
                     has("Orrin|TLinearParameters") || has("Orrin|FLinearParameters") ||
                     has("Orrin|TAreaParameters") || has("Orrin|FAreaParameters"))
                work.emplace_back(object, photometric);
        }
        state.ResumeTiming();

        for (const auto& [light, made] : work) {
            for (KZorProperty p = made->GetFirstProperty(); p.IsValid();
                 p = made->GetNextProperty(p))
                benchmark::DoNotOptimize(KZorProperty::Create(light, p));
        }

        state.PauseTiming();
        session.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

/// The text of a generated library of count saved materials, made once per count.
const std::string& LibraryText(int count) {
    static std::map<int, std::string> texts;
    auto found = texts.find(count);
    if (found != texts.end()) return found->second;
    texts.clear();  // one size at a time: the texts of 100,000 are large
    KZorSdkManager manager;
    return texts[count] =
               generator::GenerateMaterialLibrary(manager, count, 8, kSeed).library->ToText();
}

void BM_Translate(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::string& text = LibraryText(count);
    for (auto _ : state) {
        state.PauseTiming();
        auto manager = std::make_unique<KZorSdkManager>();
        assets::AssetLibrary* library = assets::AssetLibrary::LoadFromText(*manager, text, "bench");
        state.ResumeTiming();

        benchmark::DoNotOptimize(zorconvert::TranslateSavedInstances(*manager, *library));

        state.PauseTiming();
        manager.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

/// What the translation of a library makes: its Generic instances, and the texture copies
/// connected to them, counted by the definition each texture is made from.
struct TranslationProducts {
    int generic = 0;
    std::map<std::string, int> textures;
    int CountTextures() const {
        int total = 0;
        for (const auto& entry : textures) total += entry.second;
        return total;
    }
};

TranslationProducts CountTranslationProducts(const std::string& text) {
    TranslationProducts products;
    KZorSdkManager manager;
    assets::AssetLibrary* library = assets::AssetLibrary::LoadFromText(manager, text, "count");
    const int saved = library->GetSavedInstanceCount();
    for (const auto& outcome : zorconvert::TranslateSavedInstances(manager, *library))
        if (outcome.result == zorconvert::TranslationOutcome::Result::Translated)
            ++products.generic;
    // The translations are the saved instances added after the library's own.
    for (int i = saved; i < library->GetSavedInstanceCount(); ++i) {
        assets::IAssetInstance* translation = library->GetSavedInstance(i);
        assets::IPropertyIterator* it = translation->CreatePropertyIterator(0);
        for (; it->IsValid(); it->Next()) {
            const assets::IProperty* property = it->GetCurrent();
            for (int c = 0; c < property->GetConnectedInstanceCount(); ++c) {
                assets::IAssetInstance* texture = property->GetConnectedInstance(c);
                assets::IAssetDefinition* definition = texture->GetDefinition();
                assets::UTF8String name;
                definition->GetName(name);
                ++products.textures[name.c_str()];
                definition->Release();
                texture->Release();
            }
        }
        translation->ReleasePropertyIterator(it);
    }
    return products;
}

/// A new instance of the library's first definition of that name.
assets::IAssetInstance* MakeInstance(assets::AssetLibrary& library, const std::string& name) {
    assets::IAssetDefinitionCollection* found =
        library.FindDefinitionsByName(assets::UTF8String(name.c_str()));
    assets::IAssetDefinition* definition = found->Next();
    library.ReleaseCollection(found);
    assets::IAssetInstance* instance = definition->CreateInstance();
    definition->Release();
    return instance;
}

void BM_TranslateBaseline(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::string& text = LibraryText(count);
    // As many clones as the translation makes instances, of each kind.
    const TranslationProducts products = CountTranslationProducts(text);
    std::vector<assets::IAssetInstance*> textureCopies;
    for (auto _ : state) {
        state.PauseTiming();
        auto manager = std::make_unique<KZorSdkManager>();
        assets::AssetLibrary* library = assets::AssetLibrary::LoadFromText(*manager, text, "bench");
        assets::IAssetInstance* generic = MakeInstance(*library, "Generic");
        std::vector<std::pair<assets::IAssetInstance*, int>> textures;
        for (const auto& [name, copies] : products.textures)
            textures.emplace_back(MakeInstance(*library, name), copies);
        textureCopies.reserve(static_cast<std::size_t>(products.CountTextures()));
        state.ResumeTiming();

        for (int i = 0; i < products.generic; ++i) {
            assets::IAssetInstance* clone = generic->Clone();
            library->AddSavedInstance(clone);
            clone->Release();
        }
        // The texture copies stay alive, as the translation's stay connected to its materials.
        for (const auto& [texture, copies] : textures)
            for (int i = 0; i < copies; ++i) textureCopies.push_back(texture->Clone());

        state.PauseTiming();
        for (assets::IAssetInstance* copy : textureCopies) copy->Release();
        textureCopies.clear();
        for (const auto& entry : textures) entry.first->Release();
        generic->Release();
        manager.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

/// The file text of a generated scene, made once per kind and count.
const std::string& SceneText(SceneKind kind, int count) {
    static std::map<std::pair<int, int>, std::string> texts;
    const auto key = std::make_pair(static_cast<int>(kind), count);
    auto found = texts.find(key);
    if (found != texts.end()) return found->second;
    texts.clear();
    KZorSdkManager manager;
    const generator::GeneratedScene generated =
        kind == kMaterials ? generator::GenerateLegacyMaterialScene(manager, count, kSeed)
                           : generator::GenerateOrrinLightScene(manager, count, kSeed);
    return texts[key] = SceneFile::ToText(*generated.scene, generated.extraDocuments);
}

void BM_SceneLoad(benchmark::State& state) {
    const auto kind = static_cast<SceneKind>(state.range(0));
    const std::string& text = SceneText(kind, static_cast<int>(state.range(1)));
    for (auto _ : state) {
        auto manager = std::make_unique<KZorSdkManager>();
        vlrnasset_converters::Module_ConvertersInit(manager.get());
        benchmark::DoNotOptimize(SceneFile::LoadFromText(*manager, text, "bench"));
        state.PauseTiming();
        vlrnasset_converters::Module_ConvertersRelease(manager.get());
        manager.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

void BM_SceneSave(benchmark::State& state) {
    const auto kind = static_cast<SceneKind>(state.range(0));
    const std::string& text = SceneText(kind, static_cast<int>(state.range(1)));
    KZorSdkManager manager;
    const auto documents = SceneFile::LoadFromText(manager, text, "bench");
    std::vector<KZorDocument*> extra(documents.documents.begin() + 1, documents.documents.end());
    for (auto _ : state) benchmark::DoNotOptimize(SceneFile::ToText(*documents.scene, extra));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

/// Reads JSON events and keeps nothing: the least a reader of the file must do.
struct CountingSax : nlohmann::json::json_sax_t {
    std::size_t events = 0;
    bool null() override { return ++events; }
    bool boolean(bool) override { return ++events; }
    bool number_integer(number_integer_t) override { return ++events; }
    bool number_unsigned(number_unsigned_t) override { return ++events; }
    bool number_float(number_float_t, const string_t&) override { return ++events; }
    bool string(string_t&) override { return ++events; }
    bool binary(binary_t&) override { return ++events; }
    bool start_object(std::size_t) override { return ++events; }
    bool key(string_t&) override { return ++events; }
    bool end_object() override { return ++events; }
    bool start_array(std::size_t) override { return ++events; }
    bool end_array() override { return ++events; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception&) override {
        return false;
    }
};

void JsonReadBaseline(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        CountingSax sax;
        benchmark::DoNotOptimize(nlohmann::json::sax_parse(text, &sax));
        benchmark::DoNotOptimize(sax.events);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

void JsonWriteBaseline(benchmark::State& state, const std::string& text) {
    const nlohmann::ordered_json document = nlohmann::ordered_json::parse(text);
    for (auto _ : state) benchmark::DoNotOptimize(document.dump(1));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

void BM_SceneLoadBaseline(benchmark::State& state) {
    JsonReadBaseline(
        state, SceneText(static_cast<SceneKind>(state.range(0)), static_cast<int>(state.range(1))));
}

void BM_SceneSaveBaseline(benchmark::State& state) {
    JsonWriteBaseline(
        state, SceneText(static_cast<SceneKind>(state.range(0)), static_cast<int>(state.range(1))));
}

void BM_LibraryLoad(benchmark::State& state) {
    const std::string& text = LibraryText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto manager = std::make_unique<KZorSdkManager>();
        benchmark::DoNotOptimize(assets::AssetLibrary::LoadFromText(*manager, text, "bench"));
        state.PauseTiming();
        manager.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

void BM_LibrarySave(benchmark::State& state) {
    const std::string& text = LibraryText(static_cast<int>(state.range(0)));
    KZorSdkManager manager;
    const assets::AssetLibrary* library =
        assets::AssetLibrary::LoadFromText(manager, text, "bench");
    for (auto _ : state) benchmark::DoNotOptimize(library->ToText());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

void BM_LibraryLoadBaseline(benchmark::State& state) {
    JsonReadBaseline(state, LibraryText(static_cast<int>(state.range(0))));
}

void BM_LibrarySaveBaseline(benchmark::State& state) {
    JsonWriteBaseline(state, LibraryText(static_cast<int>(state.range(0))));
}

/// The table and the JSON report, as the tool makes them for --report and --report-json.
std::string DumpReport(const zorconvert::ConversionReport& report) {
    return zorconvert::FormatReportTable(report) + zorconvert::FormatReportDocument(report);
}

void BM_UpgradeReport(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto session = std::make_unique<SceneSession>(kMaterials, count);
        KZorScene* scene = session->generated.scene;
        auto* processor =
            vlrnasset_converters::KZorSceneProcessor::Create(session->manager.get(), "Bench");
        processor->SetAssetLibrary(session->library);
        state.ResumeTiming();

        zorconvert::ConversionReport report;
        zorconvert::UpgradeObserver observer(*scene, *session->library, false);
        state.PauseTiming();
        const bool processed = processor->Process(scene, false, false);
        processor->Destroy();
        state.ResumeTiming();
        report.upgrade = std::move(observer).Finish(*session->manager, processed);
        benchmark::DoNotOptimize(DumpReport(report));

        state.PauseTiming();
        session.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_LightsReport(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto session = std::make_unique<SceneSession>(kLights, count);
        KZorScene* scene = session->generated.scene;
        state.ResumeTiming();

        zorconvert::ConversionReport report;
        const zorconvert::LightObserver observer(*scene);
        state.PauseTiming();
        vlrnasset_converters::KZorOrrinConverter(*session->manager).Convert(scene, nullptr);
        state.ResumeTiming();
        report.lights = observer.Finish(*scene);
        benchmark::DoNotOptimize(DumpReport(report));

        state.PauseTiming();
        session.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_ReportBaseline(benchmark::State& state) {
    const auto kind = static_cast<SceneKind>(state.range(0));
    const int count = static_cast<int>(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        auto session = std::make_unique<SceneSession>(kind, count);
        const KZorSdkManager& manager = *session->manager;
        state.ResumeTiming();

        std::string lines;
        for (int i = 0; i < manager.GetObjectCount(); ++i) {
            const KZorObject* object = manager.GetObject(i);
            lines += object->GetName();
            lines += "  ";
            lines += object->GetRuntimeClassId().GetName();
            lines += '\n';
        }
        benchmark::DoNotOptimize(lines);

        state.PauseTiming();
        session.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (int count : {1000, 10000, 100000}) b->Arg(count);
    b->Unit(benchmark::kMillisecond);
}

void KindsAndSizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"kind", "n"});
    for (int kind : {kMaterials, kLights})
        for (int count : {1000, 10000, 100000}) b->Args({kind, count});
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Upgrade)->Apply(Sizes);
BENCHMARK(BM_UpgradeOneNode)->Apply(Sizes);
BENCHMARK(BM_UpgradeOneProperty)->Apply(Sizes);
BENCHMARK(BM_UpgradeBaseline)->Apply(Sizes);
BENCHMARK(BM_Lights)->Apply(Sizes);
BENCHMARK(BM_LightsBaseline)->Apply(Sizes);
BENCHMARK(BM_Translate)->Apply(Sizes);
BENCHMARK(BM_TranslateBaseline)->Apply(Sizes);
// Real time: the reader and the writer work on worker threads as well as the calling one.
BENCHMARK(BM_SceneLoad)->Apply(KindsAndSizes)->UseRealTime();
BENCHMARK(BM_SceneLoadBaseline)->Apply(KindsAndSizes)->UseRealTime();
BENCHMARK(BM_SceneSave)->Apply(KindsAndSizes)->UseRealTime();
BENCHMARK(BM_SceneSaveBaseline)->Apply(KindsAndSizes)->UseRealTime();
BENCHMARK(BM_LibraryLoad)->Apply(Sizes)->UseRealTime();
BENCHMARK(BM_LibraryLoadBaseline)->Apply(Sizes)->UseRealTime();
BENCHMARK(BM_LibrarySave)->Apply(Sizes)->UseRealTime();
BENCHMARK(BM_LibrarySaveBaseline)->Apply(Sizes)->UseRealTime();
BENCHMARK(BM_UpgradeReport)->Apply(Sizes);
BENCHMARK(BM_LightsReport)->Apply(Sizes);
BENCHMARK(BM_ReportBaseline)->Apply(KindsAndSizes);

}  // namespace

BENCHMARK_MAIN();
