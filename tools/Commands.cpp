#include "Commands.h"

#include "ConversionObservers.h"
#include "ConversionSession.h"
#include "LibraryTranslation.h"
#include "SceneInspector.h"
#include "ToolError.h"
#include "vlrnasset_converters/KZorOrrinConverter.h"
#include "vlrnasset_converters/KZorSceneProcessor.h"

namespace zorconvert {

using namespace zorsdk_cm_infra;
using velorin::platform::assets::AssetLedger;
using velorin::platform::assets::AssetLibrary;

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

namespace {

std::string DumpJson(const nlohmann::ordered_json& json) {
    // Names from a scene need not be UTF-8; a report must be written all the same.
    return json.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

void ConvertScene(const CommandOptions& options, const std::string& input, std::ostream& out) {
    const bool upgrade = options.command == Command::Upgrade || options.command == Command::All;
    const bool lights = options.command == Command::Lights || options.command == Command::All;

    ConversionSession session;
    KZorSdkManager& manager = session.GetManager();
    session.InitModule();
    AssetLibrary& library = session.LoadLibrary(options.library);
    const auto documents = session.LoadScene(input);

    ConversionReport report;
    report.command = GetCommandName(options.command);
    report.input = input;
    report.output = options.output;
    report.dryRun = options.dryRun;

    AssetLedger ledgerBefore = library.GetLedger();
    if (upgrade) {
        const UpgradeObserver observer(*documents.scene, library, options.replacePhongLambert);
        ledgerBefore = library.GetLedger();
        auto* processor = vlrnasset_converters::KZorSceneProcessor::Create(&manager, "zorconvert");
        if (!processor)
            throw ToolError(kExitFailure, "the plug-in's scene processor class is not registered");
        processor->SetAssetLibrary(&library);
        const bool processed =
            processor->Process(documents.scene, options.replacePhongLambert, false);
        processor->Destroy();
        report.upgrade = observer.Finish(manager, processed);
    }
    if (lights) {
        const LightObserver observer(*documents.scene);
        vlrnasset_converters::KZorOrrinConverter(manager).Convert(documents.scene, nullptr);
        report.lights = observer.Finish(*documents.scene);
    }
    report.ledger = Balance(ledgerBefore, library.GetLedger());

    if (!options.dryRun) ConversionSession::SaveScene(documents, options.output);
    if (options.report) out << FormatReportTable(report);
    if (!options.reportJson.empty())
        ConversionSession::WriteOutput(options.reportJson, DumpJson(FormatReportJson(report)));
}

void TranslateLibrary(const CommandOptions& options, const std::string& input, std::ostream& out) {
    ConversionSession session;
    AssetLibrary& library = session.LoadLibrary(input);
    TranslationReport report;
    report.input = input;
    report.output = options.output;
    report.dryRun = options.dryRun;
    report.instances =
        TranslateSavedInstances(session.GetManager(), library, options.includeGeneric);
    if (!options.dryRun) {
        std::string text;
        try {
            text = library.ToText();
        } catch (const velorin::platform::assets::AssetLibraryError& e) {
            throw ToolError(kExitFailure, e.what());
        }
        ConversionSession::WriteOutput(options.output, text);
    }
    if (options.report) out << FormatTranslationTable(report);
    if (!options.reportJson.empty())
        ConversionSession::WriteOutput(options.reportJson, DumpJson(FormatTranslationJson(report)));
}

void InspectScene(const CommandOptions& options, const std::string& input, std::ostream& out) {
    ConversionSession session;
    session.InitModule();  // a scene may hold the plug-in's own objects
    const auto documents = session.LoadScene(input);
    out << SummarizeScene(session.GetManager(), documents, input);
    if (options.dot.empty()) return;
    const std::string dot = WriteSceneGraphDot(session.GetManager(), documents);
    if (options.dot == "-")
        out << dot;
    else if (!options.dryRun)
        ConversionSession::WriteOutput(options.dot, dot);
}

}  // namespace

void RunCommand(const CommandOptions& options, const std::string& input, std::ostream& out) {
    switch (options.command) {
        case Command::Upgrade:
        case Command::Lights:
        case Command::All: ConvertScene(options, input, out); break;
        case Command::Translate: TranslateLibrary(options, input, out); break;
        case Command::Inspect: InspectScene(options, input, out); break;
    }
}

}  // namespace zorconvert
