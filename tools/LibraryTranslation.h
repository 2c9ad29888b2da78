#pragma once

// What `zorconvert translate` does: every saved material instance of a library whose schema has
// a Generic translation is translated through the module's translation functions, and the
// translations are added to the library's saved instances.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "vlrnassetapi/AssetLibrary.h"

namespace zorconvert {

struct TranslationOutcome {
    // AlreadyGeneric: the material is of the Generic schema itself (translated only on request).
    // AlreadyTranslated: the library holds its translation already, from an earlier run.
    // Translation: the material is itself the translation of another saved material.
    enum class Result {
        Translated,
        NoTranslation,
        Failed,
        AlreadyGeneric,
        AlreadyTranslated,
        Translation
    };
    std::string name;        // the saved instance's name
    std::string schemaName;  // its schema's name, under which the translation is looked up
    Result result = Result::NoTranslation;
    std::string translatedName;  // the name given to the translation
};

struct TranslationReport {
    std::string input;
    std::string output;  // "" for a dry run
    bool dryRun = false;
    std::vector<TranslationOutcome> instances;
    int CountTranslated() const;
};

/// Translates the saved instances the library has now (the translations are added after them
/// and are not translated again). A translation is named after the material with " (Generic)"
/// added. Left as they are: materials of the Generic schema, unless includeGeneric is set, and
/// materials whose translation (a Generic instance of that name) the library already holds and
/// such translations themselves, so that translating a translated library again changes
/// nothing. The outcomes are in the order of the saved instances.
std::vector<TranslationOutcome> TranslateSavedInstances(
    zorsdk_cm_infra::KZorSdkManager& manager, velorin::platform::assets::AssetLibrary& library,
    bool includeGeneric = false);

std::string FormatTranslationTable(const TranslationReport& report);
nlohmann::ordered_json FormatTranslationJson(const TranslationReport& report);

}  // namespace zorconvert
