#include "LibraryTranslation.h"

#include <algorithm>
#include <sstream>

#include "vlrnasset_converters/GenericMaterialTranslator.h"

namespace vlrnasset_converters {

/// The tool's way to the translator's schema look-up.
struct GenericMaterialTranslatorHostAccess {
    static TranslationFunction Find(const GenericMaterialTranslator& translator,
                                    const char* schemaName) {
        return translator.GetGenericMaterialTranslationFunction(schemaName);
    }
};

}  // namespace vlrnasset_converters

namespace zorconvert {

namespace assets = velorin::platform::assets;
using Json = nlohmann::ordered_json;

int TranslationReport::CountTranslated() const {
    return static_cast<int>(
        std::count_if(instances.begin(), instances.end(), [](const TranslationOutcome& o) {
            return o.result == TranslationOutcome::Result::Translated;
        }));
}

std::vector<TranslationOutcome> TranslateSavedInstances(zorsdk_cm_infra::KZorSdkManager& manager,
                                                        assets::AssetLibrary& library) {
    const vlrnasset_converters::GenericMaterialTranslator translator(manager, library);
    std::vector<TranslationOutcome> outcomes;
    const int count = library.GetSavedInstanceCount();
    for (int i = 0; i < count; ++i) {
        assets::IAssetInstance* material = library.GetSavedInstance(i);
        if (!material) continue;
        TranslationOutcome outcome;
        if (const auto* object = dynamic_cast<const zorsdk_cm_infra::KZorObject*>(material))
            outcome.name = object->GetName();
        // Translations are looked up by the material's schema, which need not share the name
        // of the definition the material was made from.
        if (const assets::IAssetSchema* schema = material->GetSchema()) {
            assets::UTF8String name;
            schema->GetName(name);
            outcome.schemaName = name.str();
        }
        const vlrnasset_converters::TranslationFunction translate =
            vlrnasset_converters::GenericMaterialTranslatorHostAccess::Find(
                translator, outcome.schemaName.c_str());
        if (!translate) {
            outcome.result = TranslationOutcome::Result::NoTranslation;
        } else if (assets::IAssetInstance* generic = translate(*material, library)) {
            outcome.result = TranslationOutcome::Result::Translated;
            outcome.translatedName = outcome.name + " (Generic)";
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
    }
    return "";
}

}  // namespace

std::string FormatTranslationTable(const TranslationReport& report) {
    std::ostringstream out;
    out << "zorconvert translate: " << report.input << " -> "
        << (report.dryRun ? "(dry run, nothing written)" : report.output) << "\n\n";
    std::vector<std::vector<std::string>> rows{{"Material", "Schema", "Outcome"}};
    for (const TranslationOutcome& o : report.instances)
        rows.push_back({o.name, o.schemaName, Describe(o)});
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
        entry["result"] = o.result == TranslationOutcome::Result::Translated      ? "translated"
                          : o.result == TranslationOutcome::Result::NoTranslation ? "no-translation"
                                                                                  : "failed";
        entry["translatedName"] = o.translatedName.empty() ? Json(nullptr) : Json(o.translatedName);
        list.push_back(std::move(entry));
    }
    json["instances"] = std::move(list);
    json["translated"] = report.CountTranslated();
    return json;
}

}  // namespace zorconvert
