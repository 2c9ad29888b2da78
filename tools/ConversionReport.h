#pragma once

// What a conversion changed, as the tool finds it by comparing the scene before and after the
// module's work: per legacy object what became of it, per Orrin light whether it was converted,
// the daylight systems removed, the environment and tone mapper made or reused, and what the
// asset library handed out and did not get back.

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "SceneConventions.h"
#include "vlrnassetapi/AssetLibrary.h"

namespace zorconvert {

/// Where the texts of a report's rows are kept: a few large blocks instead of strings of their
/// own per row (a scene of a hundred thousand materials has a few hundred thousand rows). Rows
/// point into it; the report holds it, and its copies share it. A store can extend another,
/// which it then keeps too.
class ReportTexts {
public:
    explicit ReportTexts(std::shared_ptr<const ReportTexts> base = nullptr);
    ReportTexts(const ReportTexts&) = delete;
    ReportTexts& operator=(const ReportTexts&) = delete;
    ~ReportTexts();

    /// A copy of text, kept as long as the store.
    std::string_view Keep(std::string_view text);
    /// The same, kept once for all equal texts: for names that many rows share (documents,
    /// classes, definitions).
    std::string_view Share(std::string_view text);

private:
    std::shared_ptr<const ReportTexts> mBase;
    std::vector<std::unique_ptr<char[]>> mBlocks;
    char* mNext = nullptr;
    std::size_t mLeft = 0;  // bytes free at mNext
    std::unordered_set<std::string_view> mShared;
};

/// A row of the upgrade's report. Its texts point into the report's ReportTexts.
struct LegacyObjectOutcome {
    enum class Result {
        Replaced,
        NoDefinition,     // the library has no definition of the name looked up
        CreationFailed,   // a definition was found, yet the object is still there
        BaseLibrary,      // the scene uses the base asset library, which is left alone
        NotRequested,     // a Phong or Lambert material of the scene, without the request
        NoLegacyLibrary,  // a Phong or Lambert material of a scene that refers to no library
    };
    std::string_view document;
    std::string_view className;
    std::string_view name;
    std::string_view lookupName;  // the name the definition was looked up under
    std::string_view definition;  // the definition it was (or would have been) made from
    std::string_view newClass;    // the class of the replacement, when one was found
    Result result = Result::Replaced;
};

struct UpgradeReport {
    std::string libraryDocument;  // "" when the scene has no legacy library document
    std::string libraryFile;
    bool baseLibrary = false;
    bool replacePhongLambert = false;
    bool processed = false;  // what KZorSceneProcessor::Process returned
    std::vector<LegacyObjectOutcome> objects;
    std::shared_ptr<const ReportTexts> texts;  // what the objects' texts point into
    int CountReplaced() const;
    int CountLeft() const { return static_cast<int>(objects.size()) - CountReplaced(); }
};

/// A row of the light conversion's report. Its texts point into the report's ReportTexts.
struct LightOutcome {
    enum class Kind { PhotometricLight, DaylightPortal };
    enum class Result { Converted, Unchanged, Removed };
    Kind kind = Kind::PhotometricLight;
    Result result = Result::Unchanged;
    std::string_view photometricKind;  // "TPoint", ... for photometric lights
    std::string_view name;
    std::string_view node;
    std::string_view definition;         // "GenericPhotometricLight" or "DaylightPortal"
    std::string_view customEnvironment;  // portals: the texture now held by "custom_environment"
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
    std::shared_ptr<const ReportTexts> texts;  // what the lights' texts point into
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
/// The same written to out as it is made, for a report too large to hold twice.
void WriteReportTable(std::ostream& out, const ConversionReport& report);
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
/// The whole JSON report of one input, as DumpReportJson(MakeReportDocument(report.command,
/// report.dryRun, {FormatReportEntry(report)})) gives it, byte for byte, but written as it is
/// made: no tree of the rows.
std::string FormatReportDocument(const ConversionReport& report);
/// The same handed to sink in pieces of about 64 KiB, so that the whole text is never held.
void WriteReportDocument(const ConversionReport& report,
                         const std::function<void(std::string_view)>& sink);

}  // namespace zorconvert
