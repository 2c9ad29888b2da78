#include "Commands.h"

#include <filesystem>
#include <iostream>
#include <memory>

#include "ConversionObservers.h"
#include "ConversionSession.h"
#include "LibraryTranslation.h"
#include "OutputFiles.h"
#include "SceneInspector.h"
#include "ToolError.h"
#include "ToolText.h"
#include "vlrnasset_converters/KZorOrrinConverter.h"
#include "vlrnasset_converters/KZorSceneProcessor.h"

namespace zorconvert {

using namespace zorsdk_cm_infra;
using velorin::platform::assets::AssetLedger;
using velorin::platform::assets::AssetLibrary;
using Json = nlohmann::ordered_json;

const char* GetCommandName(Command command) {
    switch (command) {
        case Command::Upgrade: return "upgrade";
        case Command::Lights: return "lights";
        case Command::All: return "all";
        case Command::Translate: return "translate";
        case Command::Inspect: return "inspect";
    }
    return "";
}

std::string GetInPlaceOutput(const std::string& input) {
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::canonical(input, error);
    return error ? input : resolved.string();
}

namespace {

std::string GetOutput(const CommandOptions& options, const std::string& input) {
    return options.inPlace ? GetInPlaceOutput(input) : options.output;
}

/// Objects of classes this build does not know are kept as they are; the user is told once.
void WarnAboutUnknownClasses(const CommandOptions& options, const std::string& input,
                             const velorin::platform::scenefile::SceneDocuments& documents) {
    if (options.quiet || documents.unknownClasses.empty()) return;
    std::string names;
    for (const std::string& name : documents.unknownClasses)
        names += (names.empty() ? "\"" : ", \"") + EscapeText(name) + "\"";
    const bool one = documents.unknownClasses.size() == 1;
    std::cerr << "zorconvert: warning: " << EscapeText(input) << ": "
              << (one ? "objects of a class" : "objects of classes")
              << " this build does not know, kept as they are: " << names << "\n";
}

/// "OK input -> output: what was done", in the form the batch passes on as it is.
void PrintStatusLine(const CommandOptions& options, const std::string& input,
                     const std::string& output, const std::string& summary) {
    if (options.quiet) return;
    std::string line = "OK " + EscapeText(input);
    if (options.dryRun)
        line += " (dry run: nothing written)";
    else if (options.inPlace)
        line += " (replaced in place)";
    else if (!output.empty())
        line += " -> " + (output == "-" ? std::string(kStandardOutputName) : EscapeText(output));
    if (!summary.empty()) line += ": " + summary;
    std::cerr << line << "\n";
}

/// Writes what add puts into an output set, all or nothing: when one output cannot be written,
/// none is, and the report table (which holds the asset ledger) is shown before the error goes
/// on, so that what the conversion did is not lost with its outputs. The table is made only
/// when it is shown: for a large scene making it is a noticeable share of the run.
template <typename ShowTable, typename AddOutputs>
void WriteAllOrNothing(const CommandOptions& options, ShowTable showTable, AddOutputs add) {
    OutputSet outputs;
    try {
        add(outputs);
        outputs.Commit();
    } catch (const ToolError&) {
        outputs.Abandon();
        if (!options.quiet) showTable();
        throw;
    }
}

/// Runs a step of the conversion: whatever it raises is the input's fault as far as the tool
/// can tell, and is named with it.
template <typename Step>
void Convert(const std::string& input, Step step) {
    try {
        step();
    } catch (const ToolError&) {
        throw;
    } catch (const std::exception& e) {
        throw ToolError(kExitBadInput, input + ": cannot be converted: " + e.what());
    }
}

/// What the scene conversions need of one input's session.
struct LoadedScene {
    ConversionSession& session;
    AssetLibrary& library;
    const velorin::platform::scenefile::SceneDocuments& documents;
};

/// The material upgrade, watched by its observer. The ledger is read again once the observer
/// has made its look-ups, so that they do not count against the module.
void RunUpgrade(const CommandOptions& options, const LoadedScene& loaded, ConversionReport& report,
                AssetLedger& ledgerBefore) {
    KZorSdkManager& manager = loaded.session.GetManager();
    UpgradeObserver observer(*loaded.documents.scene, loaded.library, options.replacePhongLambert);
    ledgerBefore = loaded.library.GetLedger();
    auto* processor = vlrnasset_converters::KZorSceneProcessor::Create(&manager, "zorconvert");
    if (!processor)
        throw ToolError(kExitInternal, "the plug-in's scene processor class is not registered");
    processor->SetAssetLibrary(&loaded.library);
    const bool processed =
        processor->Process(loaded.documents.scene, options.replacePhongLambert, false);
    processor->Destroy();
    report.upgrade = std::move(observer).Finish(manager, processed);
}

void RunLights(const LoadedScene& loaded, ConversionReport& report) {
    const LightObserver observer(*loaded.documents.scene);
    vlrnasset_converters::KZorOrrinConverter(loaded.session.GetManager())
        .Convert(loaded.documents.scene, nullptr);
    report.lights = observer.Finish(*loaded.documents.scene);
}

/// The converted scene and the JSON report, all or nothing; then the table when asked for.
void WriteSceneOutputs(const CommandOptions& options, const LoadedScene& loaded,
                       const ConversionReport& report) {
    const auto showTable = [&] { WriteReportTable(std::cerr, report); };
    WriteAllOrNothing(options, showTable, [&](OutputSet& outputs) {
        if (!options.dryRun)
            outputs.Add(report.output, [&](const OutputSet::Sink& sink) {
                ConversionSession::WriteSceneText(loaded.documents, report.output, sink);
            });
        if (!options.reportJson.empty())
            outputs.Add(options.reportJson,
                        [&](const OutputSet::Sink& sink) { WriteReportDocument(report, sink); });
    });
    if (options.report) showTable();
}

ConversionReport StartReport(const CommandOptions& options, const std::string& input) {
    ConversionReport report;
    report.command = GetCommandName(options.command);
    report.input = input;
    report.output = GetOutput(options, input);
    report.dryRun = options.dryRun;
    report.libraryFile = options.library;
    return report;
}

/// Ends an input's session: left to the end of the process when it is the last input there.
void EndSession(const CommandOptions& options, std::unique_ptr<ConversionSession> session) {
    if (options.lastInProcess) ConversionSession::LeaveToProcessExit(std::move(session));
}

void ConvertScene(const CommandOptions& options, const std::string& input) {
    const bool upgrade = options.command == Command::Upgrade || options.command == Command::All;
    const bool lights = options.command == Command::Lights || options.command == Command::All;

    auto session = std::make_unique<ConversionSession>();
    session->InitModule();
    AssetLibrary& library = session->LoadLibrary(options.library);
    const auto documents = session->LoadScene(input);
    WarnAboutUnknownClasses(options, input, documents);
    const LoadedScene loaded{*session, library, documents};

    ConversionReport report = StartReport(options, input);
    AssetLedger ledgerBefore = library.GetLedger();
    Convert(input, [&] {
        if (upgrade) RunUpgrade(options, loaded, report, ledgerBefore);
        if (lights) RunLights(loaded, report);
    });
    report.ledger = Balance(ledgerBefore, library.GetLedger());
    if (options.check) session->CheckInvariants(input);

    WriteSceneOutputs(options, loaded, report);
    PrintStatusLine(options, input, report.output, FormatReportSummary(report));
    EndSession(options, std::move(session));
}

Json FormatTranslationEntry(const TranslationReport& report) {
    const Json translation = FormatTranslationJson(report);
    Json entry = Json::object();
    entry["input"] = report.input;
    entry["output"] = report.dryRun ? Json(nullptr) : Json(report.output);
    entry["status"] = "done";
    entry["exitCode"] = 0;
    entry["error"] = nullptr;
    Json section = Json::object();
    section["instances"] = translation["instances"];
    section["translated"] = report.CountTranslated();
    section["left"] = static_cast<int>(report.instances.size()) - report.CountTranslated();
    entry["translation"] = std::move(section);
    return entry;
}

void TranslateLibrary(const CommandOptions& options, const std::string& input) {
    const std::string output = GetOutput(options, input);
    auto session = std::make_unique<ConversionSession>();
    AssetLibrary& library = session->LoadLibrary(input);
    TranslationReport report;
    report.input = input;
    report.output = output;
    report.dryRun = options.dryRun;
    Convert(input, [&] {
        report.instances =
            TranslateSavedInstances(session->GetManager(), library, options.includeGeneric);
    });
    if (options.check) session->CheckInvariants(input);

    const auto showTable = [&] { std::cerr << FormatTranslationTable(report); };
    WriteAllOrNothing(options, showTable, [&](OutputSet& outputs) {
        if (!options.dryRun)
            outputs.Add(output, ConversionSession::GetLibraryText(library, output));
        if (!options.reportJson.empty())
            outputs.Add(options.reportJson,
                        DumpReportJson(MakeReportDocument("translate", options.dryRun,
                                                          {FormatTranslationEntry(report)})));
    });
    if (options.report) showTable();
    const int translated = report.CountTranslated();
    PrintStatusLine(options, input, output,
                    std::to_string(translated) + " translated, " +
                        std::to_string(static_cast<int>(report.instances.size()) - translated) +
                        " left");
    EndSession(options, std::move(session));
}

void InspectScene(const CommandOptions& options, const std::string& input) {
    auto session = std::make_unique<ConversionSession>();
    session->InitModule();  // a scene may hold the plug-in's own objects
    const auto documents = session->LoadScene(input);
    WarnAboutUnknownClasses(options, input, documents);
    const std::string summary = SummarizeScene(session->GetManager(), documents, input);
    OutputSet outputs;
    if (!options.dot.empty() && !options.dryRun)
        outputs.Add(options.dot, WriteSceneGraphDot(session->GetManager(), documents));
    // The summary is what inspect is asked for, unless the graph takes standard output.
    if (options.dot != "-")
        std::cout << summary;
    else if (!options.quiet)
        std::cerr << summary;
    outputs.Commit();
    const int objects = session->GetManager().GetObjectCount();
    PrintStatusLine(options, input, options.dot,
                    std::to_string(objects) + (objects == 1 ? " object" : " objects"));
    EndSession(options, std::move(session));
}

}  // namespace

void RunCommand(const CommandOptions& options, const std::string& input) {
    switch (options.command) {
        case Command::Upgrade:
        case Command::Lights:
        case Command::All: ConvertScene(options, input); break;
        case Command::Translate: TranslateLibrary(options, input); break;
        case Command::Inspect: InspectScene(options, input); break;
    }
}

}  // namespace zorconvert
