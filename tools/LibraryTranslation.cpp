#include "LibraryTranslation.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "ToolText.h"
#include "vlrnasset_converters/GenericMaterialTranslator.h"
#include "vlrnasset_converters/TranslationLookup.h"
#include "vlrnconventions/SceneConventions.h"

namespace zorconvert {

namespace assets = velorin::platform::assets;
using Json = nlohmann::ordered_json;

int TranslationReport::CountTranslated() const {
    return static_cast<int>(
        std::count_if(instances.begin(), instances.end(), [](const TranslationOutcome& o) {
            return o.result == TranslationOutcome::Result::Translated;
        }));
}

namespace {

using vlrnasset_converters::conventions::kGenericSchema;
constexpr const char* kTranslationSuffix = " (Generic)";

std::string GetObjectName(const assets::IAssetInstance& material) {
    const auto* object = dynamic_cast<const zorsdk_cm_infra::KZorObject*>(&material);
    return object ? object->GetName() : "";
}

std::string GetSchemaName(const assets::IAssetInstance& material) {
    const assets::IAssetSchema* schema = material.GetSchema();
    if (!schema) return "";
    assets::UTF8String name;
    schema->GetName(name);
    return name.str();
}

/// A saved instance as the run found it, with its name and its schema's name (neither changes
/// while the run translates).
struct SavedMaterial {
    assets::IAssetInstance* instance = nullptr;
    std::string name;
    std::string schemaName;
    int savedIndex = 0;  // its place among the library's saved instances
};

/// The saved instances before the run, each read once.
std::vector<SavedMaterial> CollectSavedMaterials(const assets::AssetLibrary& library) {
    const int count = library.GetSavedInstanceCount();
    std::vector<SavedMaterial> materials;
    materials.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        assets::IAssetInstance* material = library.GetSavedInstance(i);
        if (material)
            materials.push_back({material, GetObjectName(*material), GetSchemaName(*material), i});
    }
    return materials;
}

/// The names of the saved instances before the run, and of the Generic ones among them (the
/// translations an earlier run added are such). The names are views of the materials' own.
struct KnownNames {
    std::unordered_set<std::string_view> all;
    std::unordered_set<std::string_view> generic;

    explicit KnownNames(const std::vector<SavedMaterial>& materials) {
        all.reserve(materials.size());
        for (const SavedMaterial& material : materials) {
            all.insert(material.name);
            if (material.schemaName == kGenericSchema) generic.insert(material.name);
        }
    }

    /// True for the name of another saved material with the translation suffix added.
    bool IsTranslation(std::string_view name) const {
        const std::string_view suffix = kTranslationSuffix;
        return name.size() > suffix.size() && name.substr(name.size() - suffix.size()) == suffix &&
               all.count(name.substr(0, name.size() - suffix.size())) != 0;
    }
};

/// The outcome for one material, its translation added to the library when there is one.
TranslationOutcome Translate(const SavedMaterial& material, const KnownNames& known,
                             const vlrnasset_converters::GenericMaterialTranslator& translator,
                             assets::AssetLibrary& library, bool includeGeneric) {
    TranslationOutcome outcome;
    outcome.name = material.name;
    // Translations are looked up by the material's schema, which need not share the name
    // of the definition the material was made from.
    outcome.schemaName = material.schemaName;
    std::string translatedName = outcome.name + kTranslationSuffix;
    const vlrnasset_converters::TranslationFunction translate =
        vlrnasset_converters::GenericMaterialTranslatorHostAccess::Find(translator,
                                                                        outcome.schemaName.c_str());
    if (!translate) {
        outcome.result = TranslationOutcome::Result::NoTranslation;
    } else if (!includeGeneric && outcome.schemaName == kGenericSchema) {
        outcome.result = TranslationOutcome::Result::AlreadyGeneric;
    } else if (outcome.schemaName == kGenericSchema && known.IsTranslation(outcome.name)) {
        outcome.result = TranslationOutcome::Result::Translation;
    } else if (known.generic.count(translatedName) != 0) {
        outcome.result = TranslationOutcome::Result::AlreadyTranslated;
        outcome.translatedName = std::move(translatedName);
    } else if (assets::IAssetInstance* generic = translate(*material.instance, library)) {
        outcome.result = TranslationOutcome::Result::Translated;
        outcome.translatedName = std::move(translatedName);
        if (auto* object = dynamic_cast<zorsdk_cm_infra::KZorObject*>(generic))
            object->SetName(outcome.translatedName.c_str());
        library.AddSavedInstance(generic);  // the library takes a reference of its own
        generic->Release();
    } else {
        outcome.result = TranslationOutcome::Result::Failed;
    }
    return outcome;
}

}  // namespace

std::vector<TranslationOutcome> TranslateSavedInstances(zorsdk_cm_infra::KZorSdkManager& manager,
                                                        assets::AssetLibrary& library,
                                                        bool includeGeneric) {
    const vlrnasset_converters::GenericMaterialTranslator translator(manager, library);
    // Only the instances saved before the run are translated: the translations come after them.
    const std::vector<SavedMaterial> materials = CollectSavedMaterials(library);
    const KnownNames known(materials);
    std::vector<TranslationOutcome> outcomes;
    outcomes.reserve(materials.size());
    // Each material's values were made long before and are far apart in memory: the next
    // ones are asked for while this one is translated.
    auto prefetch = [&](std::size_t position, int stage) {
        if (position < materials.size())
            library.PrefetchSavedInstance(materials[position].savedIndex, stage);
    };
    for (std::size_t i = 0; i < materials.size(); ++i) {
        prefetch(i + 3, 0);
        prefetch(i + 2, 1);
        prefetch(i + 1, 2);
        outcomes.push_back(Translate(materials[i], known, translator, library, includeGeneric));
    }
    return outcomes;
}

namespace {

std::string Describe(const TranslationOutcome& o) {
    switch (o.result) {
        case TranslationOutcome::Result::Translated:
            return "translated: \"" + o.translatedName + "\"";
        case TranslationOutcome::Result::NoTranslation:
            return "left: no translation for \"" + o.schemaName + "\"";
        case TranslationOutcome::Result::Failed: return "left: the translation gave no instance";
        case TranslationOutcome::Result::AlreadyGeneric: return "left: already Generic";
        case TranslationOutcome::Result::AlreadyTranslated:
            return "left: already translated as \"" + o.translatedName + "\"";
        case TranslationOutcome::Result::Translation:
            return "left: the translation of \"" +
                   o.name.substr(0, o.name.size() - std::string(kTranslationSuffix).size()) + "\"";
    }
    return "";
}

const char* ResultName(TranslationOutcome::Result result) {
    switch (result) {
        case TranslationOutcome::Result::Translated: return "translated";
        case TranslationOutcome::Result::NoTranslation: return "no-translation";
        case TranslationOutcome::Result::Failed: return "failed";
        case TranslationOutcome::Result::AlreadyGeneric: return "already-generic";
        case TranslationOutcome::Result::AlreadyTranslated: return "already-translated";
        case TranslationOutcome::Result::Translation: return "translation";
    }
    return "";
}

}  // namespace

std::string FormatTranslationTable(const TranslationReport& report) {
    std::ostringstream out;
    out << "zorconvert translate: " << EscapeText(report.input) << " -> "
        << (report.dryRun ? "(dry run, nothing written)" : EscapeText(report.output)) << "\n\n";
    std::vector<std::vector<std::string>> rows{{"Material", "Schema", "Outcome"}};
    for (const TranslationOutcome& o : report.instances)
        rows.push_back({o.name, o.schemaName, Describe(o)});
    for (auto& row : rows)
        for (std::string& cell : row) cell = EscapeText(cell);  // names come from the file
    std::vector<std::size_t> widths(3, 0);
    for (const auto& row : rows)
        for (std::size_t c = 0; c < 3; ++c) widths[c] = std::max(widths[c], row[c].size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        out << "  " << rows[r][0] << std::string(widths[0] - rows[r][0].size() + 2, ' ')
            << rows[r][1] << std::string(widths[1] - rows[r][1].size() + 2, ' ') << rows[r][2]
            << "\n";
        if (r == 0)
            out << "  " << std::string(widths[0], '-') << "  " << std::string(widths[1], '-')
                << "  " << std::string(widths[2], '-') << "\n";
    }
    out << "  " << report.CountTranslated() << " translated, "
        << (static_cast<int>(report.instances.size()) - report.CountTranslated()) << " left\n";
    return out.str();
}

Json FormatTranslationJson(const TranslationReport& report) {
    Json json = Json::object();
    json["command"] = "translate";
    json["input"] = report.input;
    json["output"] = report.dryRun ? Json(nullptr) : Json(report.output);
    json["dryRun"] = report.dryRun;
    Json list = Json::array();
    for (const TranslationOutcome& o : report.instances) {
        Json entry = Json::object();
        entry["name"] = o.name;
        entry["schema"] = o.schemaName;
        entry["result"] = ResultName(o.result);
        entry["translatedName"] = o.translatedName.empty() ? Json(nullptr) : Json(o.translatedName);
        list.push_back(std::move(entry));
    }
    json["instances"] = std::move(list);
    json["translated"] = report.CountTranslated();
    return json;
}

}  // namespace zorconvert
