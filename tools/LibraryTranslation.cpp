#include "LibraryTranslation.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <unordered_set>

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

}  // namespace

std::vector<TranslationOutcome> TranslateSavedInstances(zorsdk_cm_infra::KZorSdkManager& manager,
                                                        assets::AssetLibrary& library,
                                                        bool includeGeneric) {
    const vlrnasset_converters::GenericMaterialTranslator translator(manager, library);
    const int count = library.GetSavedInstanceCount();

    // The names of the saved instances before this run, and of the Generic ones among them
    // (the translations an earlier run added are such).
    std::unordered_set<std::string> names;
    std::unordered_set<std::string> genericNames;
    for (int i = 0; i < count; ++i) {
        const assets::IAssetInstance* material = library.GetSavedInstance(i);
        if (!material) continue;
        names.insert(GetObjectName(*material));
        if (GetSchemaName(*material) == kGenericSchema)
            genericNames.insert(GetObjectName(*material));
    }
    const std::string suffix = kTranslationSuffix;
    const auto isTranslation = [&](const std::string& name) {
        return name.size() > suffix.size() &&
               name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0 &&
               names.count(name.substr(0, name.size() - suffix.size())) != 0;
    };

    std::vector<TranslationOutcome> outcomes;
    for (int i = 0; i < count; ++i) {
        assets::IAssetInstance* material = library.GetSavedInstance(i);
        if (!material) continue;
        TranslationOutcome outcome;
        outcome.name = GetObjectName(*material);
        // Translations are looked up by the material's schema, which need not share the name
        // of the definition the material was made from.
        outcome.schemaName = GetSchemaName(*material);
        const std::string translatedName = outcome.name + kTranslationSuffix;
        const vlrnasset_converters::TranslationFunction translate =
            vlrnasset_converters::GenericMaterialTranslatorHostAccess::Find(
                translator, outcome.schemaName.c_str());
        if (!translate) {
            outcome.result = TranslationOutcome::Result::NoTranslation;
        } else if (!includeGeneric && outcome.schemaName == kGenericSchema) {
            outcome.result = TranslationOutcome::Result::AlreadyGeneric;
        } else if (outcome.schemaName == kGenericSchema && isTranslation(outcome.name)) {
            outcome.result = TranslationOutcome::Result::Translation;
        } else if (genericNames.count(translatedName) != 0) {
            outcome.result = TranslationOutcome::Result::AlreadyTranslated;
            outcome.translatedName = translatedName;
        } else if (assets::IAssetInstance* generic = translate(*material, library)) {
            outcome.result = TranslationOutcome::Result::Translated;
            outcome.translatedName = translatedName;
            if (auto* object = dynamic_cast<zorsdk_cm_infra::KZorObject*>(generic))
                object->SetName(outcome.translatedName.c_str());
            library.AddSavedInstance(generic);  // the library takes a reference of its own
            generic->Release();
        } else {
            outcome.result = TranslationOutcome::Result::Failed;
        }
        outcomes.push_back(std::move(outcome));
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
