#include "LibraryTranslation.h"

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_map>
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

/// What the run needs of a material's schema, read once per schema (a library has few): its
/// name, the translation found under it, and whether it is the Generic schema.
struct SchemaEntry {
    std::string name;
    vlrnasset_converters::TranslationFunction translate = nullptr;
    bool generic = false;
};

class SchemaEntries {
public:
    explicit SchemaEntries(const vlrnasset_converters::GenericMaterialTranslator& translator)
        : mTranslator(translator) {}

    /// The entry of schema (null: a material without one, whose schema name reads as "").
    const SchemaEntry& Of(const assets::IAssetSchema* schema) {
        if (schema == mLastSchema && mLast) return *mLast;
        auto found = mEntries.find(schema);
        if (found == mEntries.end()) {
            SchemaEntry entry;
            if (schema) {
                assets::UTF8String name;
                schema->GetName(name);
                entry.name = name.str();
            }
            entry.translate = vlrnasset_converters::GenericMaterialTranslatorHostAccess::Find(
                mTranslator, entry.name.c_str());
            entry.generic = entry.name == kGenericSchema;
            found = mEntries.emplace(schema, std::move(entry)).first;
        }
        mLastSchema = schema;
        mLast = &found->second;
        return found->second;
    }

private:
    const vlrnasset_converters::GenericMaterialTranslator& mTranslator;
    // Found by address only, never walked: nothing depends on the order.
    std::unordered_map<const assets::IAssetSchema*, SchemaEntry> mEntries;
    const assets::IAssetSchema* mLastSchema = nullptr;
    const SchemaEntry* mLast = nullptr;
};

/// A saved instance as the run found it, with its schema's entry (neither changes while the
/// run translates); its name is in its outcome.
struct SavedMaterial {
    assets::IAssetInstance* instance = nullptr;
    const SchemaEntry* schema = nullptr;
    int savedIndex = 0;  // its place among the library's saved instances
};

/// The saved instances before the run, each read once, and an outcome for each holding its
/// name and schema name. The instances were made long before and lie far apart: each is asked
/// for some instances ahead, first the instance (where its schema is kept), then its SDK record
/// (its name).
void CollectSavedMaterials(const assets::AssetLibrary& library, SchemaEntries& schemas,
                           std::vector<SavedMaterial>& materials,
                           std::vector<TranslationOutcome>& outcomes) {
    const int count = library.GetSavedInstanceCount();
    std::vector<assets::IAssetInstance*> saved;
    saved.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) saved.push_back(library.GetSavedInstance(i));
    materials.reserve(saved.size());
    outcomes.reserve(saved.size());
    constexpr std::size_t kInstanceAhead = 16;
    constexpr std::size_t kRecordAhead = 8;
    // Each instance's scene object is found once: the first ones here, the others when their
    // record is asked for.
    std::vector<const zorsdk_cm_infra::KZorObject*> objects(saved.size(), nullptr);
    for (std::size_t k = 0; k < std::min(kRecordAhead, saved.size()); ++k)
        objects[k] = dynamic_cast<const zorsdk_cm_infra::KZorObject*>(saved[k]);
    for (std::size_t i = 0; i < saved.size(); ++i) {
        if (i + kInstanceAhead < saved.size() && saved[i + kInstanceAhead]) {
            __builtin_prefetch(saved[i + kInstanceAhead]);
            library.PrefetchSavedInstance(static_cast<int>(i + kInstanceAhead), 0);
        }
        if (i + kRecordAhead < saved.size()) {
            objects[i + kRecordAhead] =
                dynamic_cast<const zorsdk_cm_infra::KZorObject*>(saved[i + kRecordAhead]);
            if (objects[i + kRecordAhead]) objects[i + kRecordAhead]->Internal_Prefetch();
        }
        assets::IAssetInstance* material = saved[i];
        if (!material) continue;
        const zorsdk_cm_infra::KZorObject* object = objects[i];
        const SchemaEntry& schema = schemas.Of(material->GetSchema());
        TranslationOutcome outcome;
        outcome.name = object ? object->GetName() : "";
        // Translations are looked up by the material's schema, which need not share the name
        // of the definition the material was made from.
        outcome.schemaName = schema.name;
        outcomes.push_back(std::move(outcome));
        materials.push_back({material, &schema, static_cast<int>(i)});
    }
}

/// The names of the Generic saved instances before the run (the translations an earlier run
/// added are such), and, made only when first asked, of all of them. The names are views of
/// the outcomes' own, which outlive this.
class KnownNames {
public:
    KnownNames(const std::vector<SavedMaterial>& materials,
               const std::vector<TranslationOutcome>& outcomes)
        : mOutcomes(outcomes) {
        for (std::size_t i = 0; i < materials.size(); ++i)
            if (materials[i].schema->generic) mGeneric.insert(outcomes[i].name);
    }

    /// True for the name of a Generic saved material.
    bool IsGeneric(std::string_view name) const { return mGeneric.count(name) != 0; }

    /// True for the name of another saved material with the translation suffix added.
    bool IsTranslation(std::string_view name) {
        const std::string_view suffix = kTranslationSuffix;
        if (name.size() <= suffix.size() || name.substr(name.size() - suffix.size()) != suffix)
            return false;
        if (!mAllMade) {
            mAll.reserve(mOutcomes.size());
            for (const TranslationOutcome& outcome : mOutcomes) mAll.insert(outcome.name);
            mAllMade = true;
        }
        return mAll.count(name.substr(0, name.size() - suffix.size())) != 0;
    }

private:
    const std::vector<TranslationOutcome>& mOutcomes;
    std::unordered_set<std::string_view> mGeneric;
    std::unordered_set<std::string_view> mAll;
    bool mAllMade = false;
};

/// Settles the outcome of one material (its name and schema name are in it already), its
/// translation added to the library when there is one.
void Translate(const SavedMaterial& material, TranslationOutcome& outcome, KnownNames& known,
               assets::AssetLibrary& library, bool includeGeneric) {
    const vlrnasset_converters::TranslationFunction translate = material.schema->translate;
    const bool generic = material.schema->generic;
    if (!translate) {
        outcome.result = TranslationOutcome::Result::NoTranslation;
        return;
    }
    if (!includeGeneric && generic) {
        outcome.result = TranslationOutcome::Result::AlreadyGeneric;
        return;
    }
    if (generic && known.IsTranslation(outcome.name)) {
        outcome.result = TranslationOutcome::Result::Translation;
        return;
    }
    std::string translatedName;
    translatedName.reserve(outcome.name.size() + std::strlen(kTranslationSuffix));
    translatedName.append(outcome.name).append(kTranslationSuffix);
    if (known.IsGeneric(translatedName)) {
        outcome.result = TranslationOutcome::Result::AlreadyTranslated;
        outcome.translatedName = std::move(translatedName);
    } else if (assets::IAssetInstance* translation = translate(*material.instance, library)) {
        outcome.result = TranslationOutcome::Result::Translated;
        outcome.translatedName = std::move(translatedName);
        if (auto* object = dynamic_cast<zorsdk_cm_infra::KZorObject*>(translation))
            object->SetName(outcome.translatedName.c_str());
        library.AddSavedInstance(translation);  // the library takes a reference of its own
        translation->Release();
    } else {
        outcome.result = TranslationOutcome::Result::Failed;
    }
}

}  // namespace

std::vector<TranslationOutcome> TranslateSavedInstances(zorsdk_cm_infra::KZorSdkManager& manager,
                                                        assets::AssetLibrary& library,
                                                        bool includeGeneric) {
    const vlrnasset_converters::GenericMaterialTranslator translator(manager, library);
    SchemaEntries schemas(translator);
    // Only the instances saved before the run are translated: the translations come after them.
    std::vector<SavedMaterial> materials;
    std::vector<TranslationOutcome> outcomes;
    CollectSavedMaterials(library, schemas, materials, outcomes);
    KnownNames known(materials, outcomes);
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
        Translate(materials[i], outcomes[i], known, library, includeGeneric);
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
