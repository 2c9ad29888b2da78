// zorconvert: the host tool that runs the vlrnasset_converters plug-in on scene files.

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <set>

#include "BatchRunner.h"
#include "Commands.h"
#include "ConversionSession.h"
#include "ToolError.h"

namespace {

using namespace zorconvert;
namespace fs = std::filesystem;

struct Arguments {
    CommandOptions options;
    std::vector<std::string> inputs;
    std::string outDir;
    int jobs = 1;
};

/// Checks what CLI11 cannot: the combinations of inputs and outputs.
void CheckArguments(const Arguments& a) {
    const bool batch = a.inputs.size() > 1 || !a.outDir.empty();
    const bool inspect = a.options.command == Command::Inspect;
    if (!batch) {
        if (!inspect && a.options.output.empty() && !a.options.dryRun)
            throw ToolError(kExitUsage, "no output: give -o OUT (or --dry-run)");
        return;
    }
    if (!a.options.output.empty())
        throw ToolError(kExitUsage, "-o names one output; with several inputs give --out-dir DIR");
    if (inspect && !a.options.dot.empty())
        throw ToolError(
            kExitUsage,
            "--dot names one graph; with several inputs give --out-dir DIR for the graphs");
    if (!inspect && a.outDir.empty() && !a.options.dryRun)
        throw ToolError(kExitUsage, "several inputs need --out-dir DIR (or --dry-run)");
    std::set<std::string> names;
    for (const std::string& input : a.inputs)
        if (!names.insert(fs::path(input).filename().string()).second)
            throw ToolError(kExitUsage, "two inputs are named " +
                                            fs::path(input).filename().string() +
                                            " and would write the same output in " + a.outDir);
}

/// The command line of a worker for one input of a batch.
std::vector<std::string> WorkerArguments(const Arguments& a, const std::string& input,
                                         const std::string& output, const std::string& reportJson) {
    const CommandOptions& o = a.options;
    std::vector<std::string> args{GetCommandName(o.command), input};
    if (o.command == Command::Inspect) {
        if (!output.empty()) args.insert(args.end(), {"--dot", output});
    } else if (!output.empty()) {
        args.insert(args.end(), {"-o", output});
    }
    if (!o.library.empty()) args.insert(args.end(), {"--library", o.library});
    if (o.replacePhongLambert) args.push_back("--replace-phong-lambert");
    if (o.includeGeneric) args.push_back("--include-generic");
    if (o.report) args.push_back("--report");
    if (o.dryRun) args.push_back("--dry-run");
    if (!reportJson.empty()) args.insert(args.end(), {"--report-json", reportJson});
    return args;
}

int RunBatchOfInputs(const Arguments& a) {
    const bool inspect = a.options.command == Command::Inspect;
    if (!a.outDir.empty() && !a.options.dryRun) {
        std::error_code error;
        fs::create_directories(a.outDir, error);
        if (error) throw ToolError(kExitFailure, a.outDir + ": cannot be made: " + error.message());
    }
    fs::path reportFolder;
    if (!a.options.reportJson.empty()) {
        std::string pattern = (fs::temp_directory_path() / "zorconvert-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw ToolError(kExitFailure, "cannot make a folder for the worker reports");
        reportFolder = pattern;
    }

    std::vector<BatchJob> jobs;
    for (std::size_t i = 0; i < a.inputs.size(); ++i) {
        const std::string& input = a.inputs[i];
        std::string output;
        if (!a.outDir.empty()) {
            const std::string name = fs::path(input).filename().string();
            output =
                (fs::path(a.outDir) / (inspect ? fs::path(name).stem().string() + ".dot" : name))
                    .string();
        }
        const std::string reportJson =
            reportFolder.empty() ? "" : (reportFolder / (std::to_string(i) + ".json")).string();
        jobs.push_back(
            BatchJob{input, output, WorkerArguments(a, input, output, reportJson), reportJson});
    }
    const std::vector<BatchResult> results = RunBatch(jobs, a.jobs, std::cout, std::cerr);

    if (!reportFolder.empty()) {
        nlohmann::ordered_json merged = nlohmann::ordered_json::object();
        merged["command"] = GetCommandName(a.options.command);
        merged["inputs"] = nlohmann::ordered_json::array();
        for (const BatchResult& r : results) {
            nlohmann::ordered_json entry = nlohmann::ordered_json::object();
            entry["input"] = r.input;
            entry["output"] = r.output.empty() || a.options.dryRun
                                  ? nlohmann::ordered_json(nullptr)
                                  : nlohmann::ordered_json(r.output);
            entry["exitCode"] = r.exitCode;
            entry["status"] = r.exitCode == 0 ? "done" : "failed";
            entry["error"] =
                r.exitCode == 0 ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(r.error);
            entry["report"] = nlohmann::ordered_json::parse(r.reportJson, nullptr, false);
            if (entry["report"].is_discarded()) entry["report"] = nullptr;
            merged["inputs"].push_back(std::move(entry));
        }
        fs::remove_all(reportFolder);
        ConversionSession::WriteOutput(
            a.options.reportJson,
            merged.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n");
    }
    for (const BatchResult& r : results)
        if (r.exitCode != 0) return kExitBatchFailed;
    return kExitDone;
}

int Run(const Arguments& a) {
    CheckArguments(a);
    if (a.inputs.size() > 1 || !a.outDir.empty()) return RunBatchOfInputs(a);
    RunCommand(a.options, a.inputs.front(), std::cout);
    return kExitDone;
}

}  // namespace

int main(int argc, char** argv) {
    Arguments a;
    CLI::App app{
        "Runs the vlrnasset_converters plug-in on scene files: upgrades legacy materials, "
        "converts\n"
        "Orrin lights and exposure, translates library materials to Generic, and inspects scenes.",
        "zorconvert"};
    app.set_version_flag("--version", std::string("zorconvert ") + ZORCONVERT_VERSION);
    app.require_subcommand(1);
    app.footer(
        "Several inputs run in worker processes of their own (-j N at a time); their outputs go "
        "to\n"
        "--out-dir DIR under the inputs' file names.\n"
        "--dry-run converts and reports but writes no scene, library or graph (a --report-json "
        "file\n"
        "is still written, since it is what a dry run is for).\n"
        "Exit codes: 0 done, 1 an output could not be written, 2 wrong command line, 3 an input\n"
        "cannot be read, 4 some inputs of a batch failed.");

    struct SubcommandInfo {
        Command command;
        const char* name;
        const char* help;
        const char* inputWord;
    };
    const SubcommandInfo kSubcommands[] = {
        {Command::Upgrade, "upgrade",
         "Replace legacy (VLRNLibrary) materials with Tessel 2 objects", "SCENE"},
        {Command::Lights, "lights", "Convert Orrin lights, portals, daylight system and exposure",
         "SCENE"},
        {Command::All, "all", "upgrade, then lights", "SCENE"},
        {Command::Translate, "translate", "Translate a library's saved materials to Generic",
         "LIBRARY"},
        {Command::Inspect, "inspect", "Summarise a scene; write its graph as Graphviz DOT",
         "SCENE"},
    };
    std::vector<std::pair<CLI::App*, Command>> subcommands;
    for (const SubcommandInfo& info : kSubcommands) {
        CLI::App* sub = app.add_subcommand(info.name, info.help);
        sub->add_option(info.inputWord, a.inputs,
                        std::string(info.inputWord) + " file(s) to work on")
            ->type_name("")
            ->required();
        const bool converts = info.command != Command::Inspect;
        CLI::Option* dir =
            sub->add_option("--out-dir", a.outDir, "Output folder for several inputs")
                ->type_name("DIR");
        if (converts)
            sub->add_option("-o,--output", a.options.output, "Output file (one input)")
                ->type_name("FILE")
                ->excludes(dir);
        if (info.command == Command::Upgrade || info.command == Command::Lights ||
            info.command == Command::All)
            sub->add_option("--library", a.options.library,
                            "Asset library file (default: the embedded library)")
                ->type_name("FILE");
        if (info.command == Command::Upgrade || info.command == Command::All)
            sub->add_flag("--replace-phong-lambert", a.options.replacePhongLambert,
                          "Also replace the scene's own Phong and Lambert materials");
        if (info.command == Command::Translate)
            sub->add_flag("--include-generic", a.options.includeGeneric,
                          "Also translate materials that are Generic already");
        if (info.command == Command::Inspect) {
            sub->add_option("--dot", a.options.dot,
                            "Write the scene graph as DOT to FILE (- for standard output)")
                ->type_name("FILE");
        } else {
            sub->add_flag("--report", a.options.report, "Print what changed as a table");
            sub->add_option("--report-json", a.options.reportJson,
                            "Write what changed as JSON to FILE")
                ->type_name("FILE");
        }
        sub->add_flag("--dry-run", a.options.dryRun, "Run and report, but write no output");
        sub->add_option("-j,--jobs", a.jobs, "Workers at a time for several inputs (default 1)")
            ->type_name("N")
            ->check(CLI::PositiveNumber);
        subcommands.emplace_back(sub, info.command);
    }

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? kExitDone : kExitUsage;
    }
    for (const auto& [sub, command] : subcommands)
        if (sub->parsed()) a.options.command = command;

    try {
        return Run(a);
    } catch (const ToolError& e) {
        std::cerr << "zorconvert: error: " << e.what() << "\n";
        return e.GetExitCode();
    }
}
