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
        NoDefinition,     // the library has no definition of the name looked up
        CreationFailed,   // a definition was found, yet the object is still there
        BaseLibrary,      // the scene uses the base asset library, which is left alone
        NotRequested,     // a Phong or Lambert material of the scene, without the request
        NoLegacyLibrary,  // a Phong or Lambert material of a scene that refers to no library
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
    int CountLeft() const { return static_cast<int>(objects.size()) - CountReplaced(); }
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
    std::string libraryFile;  // the --library file, or "" for the embedded library
    std::optional<UpgradeReport> upgrade;
    std::optional<LightReport> lights;
    std::optional<LedgerBalance> ledger;
};

/// The definition an outcome names: the one found, else the one that was looked up.
std::string GetDefinitionName(const LegacyObjectOutcome& outcome);

/// The difference of two ledgers, field by field.
LedgerBalance Balance(const velorin::platform::assets::AssetLedger& before,
                      const velorin::platform::assets::AssetLedger& after);

/// The report as text tables, for people. Names are shown escaped (see EscapeText).
std::string FormatReportTable(const ConversionReport& report);
/// What the conversion of one input did, in a few words for its status line: "12 replaced,
/// 7 left", the lights converted; and, where an option had no effect, why.
std::string FormatReportSummary(const ConversionReport& report);

/// The version of the JSON report's shape, written as its "reportVersion". It changes when a
/// member changes meaning or goes; members may be added without it.
constexpr int kReportVersion = 1;

/// One input's entry of the JSON report: input, output, status, exitCode, error, and what the
/// conversion did ("upgrade", "lights", "assetLedger").
nlohmann::ordered_json FormatReportEntry(const ConversionReport& report);
/// The entry of an input that failed: exitCode and error say why.
nlohmann::ordered_json FormatFailedEntry(const std::string& input, const std::string& output,
                                         int exitCode, const std::string& error);
/// The whole JSON report, the same for one input and for a batch: the version of its shape,
/// the tool and its version, the command, every input's entry (in input order) and the
/// summary counts added up over the entries.
nlohmann::ordered_json MakeReportDocument(const std::string& command, bool dryRun,
                                          const std::vector<nlohmann::ordered_json>& entries);
/// The report as JSON text, two spaces per level, with a line end.
std::string DumpReportJson(const nlohmann::ordered_json& json);

}  // namespace zorconvert
