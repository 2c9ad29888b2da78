#pragma once

// What a conversion changed, as the tool finds it by comparing the scene before and after the
// module's work: per legacy object what became of it, per Orrin light whether it was converted,
// the daylight systems removed, the environment and tone mapper made or reused, and what the
// asset library handed out and did not get back.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "SceneConventions.h"
#include "vlrnassetapi/AssetLibrary.h"

namespace zorconvert {

struct LegacyObjectOutcome {
    enum class Result {
        Replaced,
        NoDefinition,    // the library has no definition of the name looked up
        CreationFailed,  // a definition was found, yet the object is still there
        BaseLibrary,     // the scene uses the base asset library, which is left alone
        NotRequested,    // a Phong or Lambert material of the scene, without the request
    };
    std::string document;
    std::string className;
    std::string name;
    std::string lookupName;  // the name the definition was looked up under
    Result result = Result::Replaced;
    std::string definition;  // the definition it was (or would have been) made from
    std::string newClass;    // the class of the replacement, when one was found
};

struct UpgradeReport {
    std::string libraryDocument;  // "" when the scene has no legacy library document
    std::string libraryFile;
    bool baseLibrary = false;
    bool replacePhongLambert = false;
    bool processed = false;  // what KZorSceneProcessor::Process returned
    std::vector<LegacyObjectOutcome> objects;
    int CountReplaced() const;
};

struct LightOutcome {
    enum class Kind { PhotometricLight, DaylightPortal };
    enum class Result { Converted, Unchanged, Removed };
    Kind kind = Kind::PhotometricLight;
    std::string photometricKind;  // "TPoint", ... for photometric lights
    std::string name;
    std::string node;
    Result result = Result::Unchanged;
    std::string definition;         // "GenericPhotometricLight" or "DaylightPortal"
    std::string customEnvironment;  // portals: the texture now held by "custom_environment"
};

struct DaylightSystemOutcome {
    std::string name;
    bool removed = false;
};

struct ToneMapperOutcome {
    enum class Result { NoExposureControl, Made, Reused, Missing };
    Result result = Result::NoExposureControl;
    std::string exposureControl;
    int exposureMode = -1;  // -1 when the control has no mode
    std::string name;
    std::optional<double> exposureValue;
};

struct LightReport {
    std::vector<LightOutcome> lights;
    std::vector<DaylightSystemOutcome> daylightSystems;
    std::vector<std::string> environmentsMade;
    ToneMapperOutcome toneMapper;
    int CountConverted(LightOutcome::Kind kind) const;
};

/// What the library handed out during the conversion and did not get back: the ledger after
/// minus the ledger before.
struct LedgerBalance {
    velorin::platform::assets::AssetLedger outstanding;
    bool IsBalanced() const { return outstanding.IsBalanced(); }
};

struct ConversionReport {
    std::string command;
    std::string input;
    std::string output;  // "" for a dry run
    bool dryRun = false;
    std::optional<UpgradeReport> upgrade;
    std::optional<LightReport> lights;
    std::optional<LedgerBalance> ledger;
};

/// The definition an outcome names: the one found, else the one that was looked up.
std::string GetDefinitionName(const LegacyObjectOutcome& outcome);

/// The difference of two ledgers, field by field.
LedgerBalance Balance(const velorin::platform::assets::AssetLedger& before,
                      const velorin::platform::assets::AssetLedger& after);

/// The report as text tables, for people.
std::string FormatReportTable(const ConversionReport& report);
/// The report as JSON, for programs.
nlohmann::ordered_json FormatReportJson(const ConversionReport& report);

}  // namespace zorconvert
