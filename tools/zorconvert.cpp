// zorconvert: the host tool that runs the vlrnasset_converters plug-in on scene files.

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "BatchRunner.h"
#include "Commands.h"
#include "ConversionReport.h"
#include "OutputFiles.h"
#include "ToolError.h"
#include "ToolText.h"

namespace {

using namespace zorconvert;
namespace fs = std::filesystem;

struct Arguments {
    CommandOptions options;
    std::vector<std::string> inputs;
    std::string outDir;
    std::string jobsText = "1";
    int jobs = 1;
};

bool IsBatch(const Arguments& a) {
    return a.inputs.size() > 1 || !a.outDir.empty();
}

/// Reads -j as people write it: a whole number, 1 or more.
int ReadJobs(const std::string& text) {
    std::size_t end = 0;
    long value = 0;
    try {
        value = std::stol(text, &end);
    } catch (const std::exception&) {
        end = 0;
    }
    if (end == 0 || end != text.size())
        throw ToolError(kExitUsage, "-j must be a whole number, 1 or more (not \"" + text + "\")");
    if (value < 1) throw ToolError(kExitUsage, "-j must be 1 or more (not " + text + ")");
    return value > 1024 ? 1024 : static_cast<int>(value);
}

/// The file a batch writes for an input in --out-dir.
std::string GetBatchOutput(const Arguments& a, const std::string& input) {
    if (a.outDir.empty()) return a.options.inPlace ? GetInPlaceOutput(input) : "";
    const std::string name = fs::path(input).filename().string();
    return (fs::path(a.outDir) / (a.options.command == Command::Inspect
                                      ? fs::path(name).stem().string() + ".dot"
                                      : name))
        .string();
}

/// Checks what CLI11 cannot: the combinations of inputs and outputs, and that no output is an
/// input. Runs before any work.
void CheckArguments(Arguments& a) {
    a.jobs = ReadJobs(a.jobsText);
    const bool inspect = a.options.command == Command::Inspect;
    const CommandOptions& o = a.options;
    if (!IsBatch(a)) {
        if (!inspect && o.output.empty() && !o.dryRun && !o.inPlace)
            throw ToolError(kExitUsage,
                            "no output: give -o FILE (- for standard output), "
                            "--in-place or --dry-run");
    } else {
        if (!o.output.empty())
            throw ToolError(kExitUsage,
                            "-o names one output; with several inputs give --out-dir DIR");
        if (inspect && !o.dot.empty())
            throw ToolError(
                kExitUsage,
                "--dot names one graph; with several inputs give --out-dir DIR for the graphs");
        if (!inspect && a.outDir.empty() && !o.dryRun && !o.inPlace)
            throw ToolError(kExitUsage,
                            "several inputs need --out-dir DIR (or --in-place, or --dry-run)");
        if (!a.outDir.empty()) {
            std::set<std::string> names;
            for (const std::string& input : a.inputs)
                if (!names.insert(fs::path(input).filename().string()).second)
                    throw ToolError(kExitUsage,
                                    "two inputs are named " + fs::path(input).filename().string() +
                                        " and would write the same output in " + a.outDir);
        }
    }

    std::vector<std::string> inputs = a.inputs;
    if (!o.library.empty()) inputs.push_back(o.library);
    std::vector<PlannedOutput> outputs;
    if (!o.dryRun) {
        if (!o.output.empty()) outputs.push_back({"-o", o.output, ""});
        if (!o.dot.empty()) outputs.push_back({"--dot", o.dot, ""});
        if (!a.outDir.empty())
            for (const std::string& input : a.inputs)
                outputs.push_back({"--out-dir", GetBatchOutput(a, input), input});
    }
    if (!o.reportJson.empty()) outputs.push_back({"--report-json", o.reportJson, ""});
    RefuseOutputsOverInputs(inputs, outputs);
}

/// The command line of a worker for one input of a batch.
std::vector<std::string> WorkerArguments(const Arguments& a, const std::string& input,
                                         const std::string& output, const std::string& reportJson) {
    const CommandOptions& o = a.options;
    std::vector<std::string> args{GetCommandName(o.command), input};
    if (o.inPlace) {
        args.push_back("--in-place");
    } else if (!output.empty()) {
        args.insert(args.end(), {o.command == Command::Inspect ? "--dot" : "-o", output});
    }
    if (!o.library.empty()) args.insert(args.end(), {"--library", o.library});
    if (o.replacePhongLambert) args.push_back("--replace-phong-lambert");
    if (o.includeGeneric) args.push_back("--include-generic");
    if (o.report) args.push_back("--report");
    if (o.dryRun) args.push_back("--dry-run");
    if (o.quiet) args.push_back("-q");
    if (o.check) args.push_back("--check");
    if (!reportJson.empty()) args.insert(args.end(), {"--report-json", reportJson});
    return args;
}

int RunBatchOfInputs(const Arguments& a) {
    fs::path reportFolder;
    if (!a.options.reportJson.empty()) {
        std::error_code error;
        const fs::path temporary = fs::temp_directory_path(error);
        std::string pattern =
            ((error ? fs::path("/tmp") : temporary) / "zorconvert-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw ToolError(kExitFailure, pattern +
                                              ": cannot make a folder for the worker "
                                              "reports: " +
                                              std::strerror(errno));
        reportFolder = pattern;
    }

    std::vector<BatchJob> jobs;
    jobs.reserve(a.inputs.size());
    for (std::size_t i = 0; i < a.inputs.size(); ++i) {
        const std::string& input = a.inputs[i];
        const std::string output = GetBatchOutput(a, input);
        const std::string reportJson =
            reportFolder.empty() ? "" : (reportFolder / (std::to_string(i) + ".json")).string();
        jobs.push_back(
            BatchJob{input, output, WorkerArguments(a, input, output, reportJson), reportJson});
    }
    const bool progress = !a.options.quiet && isatty(STDERR_FILENO) == 1;
    const std::vector<BatchResult> results = RunBatch(jobs, a.jobs, progress, std::cout, std::cerr);

    std::vector<std::string> failed;
    for (const BatchResult& r : results)
        if (r.exitCode != 0) failed.push_back(r.input);

    if (!reportFolder.empty()) {
        std::vector<nlohmann::ordered_json> entries;
        entries.reserve(results.size());
        for (const BatchResult& r : results) {
            const auto worker = nlohmann::ordered_json::parse(r.reportJson, nullptr, false);
            const bool hasEntry = !worker.is_discarded() && worker.is_object() &&
                                  worker.contains("inputs") && worker["inputs"].is_array() &&
                                  worker["inputs"].size() == 1;
            if (r.exitCode == 0 && hasEntry)
                entries.push_back(worker["inputs"][0]);
            else
                entries.push_back(
                    FormatFailedEntry(r.input, a.options.dryRun ? "" : r.output,
                                      r.exitCode == 0 ? kExitInternal : r.exitCode,
                                      r.exitCode == 0 ? "the worker wrote no report" : r.error));
        }
        std::error_code ignored;
        fs::remove_all(reportFolder, ignored);
        OutputSet outputs;
        outputs.Add(a.options.reportJson,
                    DumpReportJson(MakeReportDocument(GetCommandName(a.options.command),
                                                      a.options.dryRun, entries)));
        outputs.Commit();
    }
    if (!failed.empty()) {
        std::string names;
        for (const std::string& input : failed) names += (names.empty() ? "" : ", ") + input;
        throw ToolError(kExitBatchFailed, std::to_string(failed.size()) + " of " +
                                              std::to_string(results.size()) +
                                              " inputs failed: " + names);
    }
    if (!a.options.quiet)
        std::cerr << results.size() << (results.size() == 1 ? " input" : " inputs") << " done\n";
    return kExitDone;
}

int Run(Arguments& a) {
    CheckArguments(a);
    if (IsBatch(a)) return RunBatchOfInputs(a);
    RunCommand(a.options, a.inputs.front());
    return kExitDone;
}

struct SubcommandInfo {
    Command command;
    const char* name;
    const char* help;
    const char* inputWord;
    const char* examples;
};
const SubcommandInfo kSubcommands[] = {
    {Command::Upgrade, "upgrade", "Replace legacy (VLRNLibrary) materials with Tessel 2 objects",
     "SCENE",
     "Examples:\n"
     "  zorconvert upgrade interior.zorscene -o interior.upgraded.zorscene\n"
     "  zorconvert upgrade interior.zorscene --replace-phong-lambert --in-place\n"
     "  zorconvert upgrade scenes/*.zorscene --out-dir upgraded -j 4 --report-json report.json"},
    {Command::Lights, "lights", "Convert Orrin lights, portals, daylight system and exposure",
     "SCENE",
     "Examples:\n"
     "  zorconvert lights orrin_lighting.zorscene -o lit.zorscene --report\n"
     "  zorconvert lights orrin_lighting.zorscene --library materials.vlrnlib -o lit.zorscene\n"
     "  zorconvert lights scene.zorscene --dry-run --report-json - | jq .summary"},
    {Command::All, "all", "upgrade, then lights", "SCENE",
     "Examples:\n"
     "  zorconvert all interior.zorscene -o interior.converted.zorscene\n"
     "  zorconvert all scenes/*.zorscene --out-dir converted -j \"$(nproc)\"\n"
     "  zorconvert all interior.zorscene -o - --report > converted.zorscene"},
    {Command::Translate, "translate", "Translate a library's saved materials to Generic", "LIBRARY",
     "Examples:\n"
     "  zorconvert translate materials.vlrnlib -o materials.generic.vlrnlib\n"
     "  zorconvert translate materials.vlrnlib --dry-run --report"},
    {Command::Inspect, "inspect", "Summarise a scene; write its graph as Graphviz DOT", "SCENE",
     "Examples:\n"
     "  zorconvert inspect interior.zorscene\n"
     "  zorconvert inspect interior.zorscene --dot - | dot -Tsvg -o interior.svg\n"
     "  zorconvert inspect scenes/*.zorscene --out-dir graphs"},
};

/// A first word that is not a subcommand is named, with the closest one when there is one.
void RefuseUnknownSubcommand(int argc, char** argv) {
    std::vector<std::string> names;
    for (const SubcommandInfo& info : kSubcommands) names.push_back(info.name);
    std::string list;
    for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (!word.empty() && word[0] == '-') continue;
        for (const std::string& name : names)
            if (word == name) return;
        const std::string closest = FindClosestWord(word, names);
        throw ToolError(kExitUsage,
                        "unknown subcommand \"" + word + "\"" +
                            (closest.empty() ? "" : "; did you mean \"" + closest + "\"?") +
                            " (the subcommands are " + list + ")");
    }
}

int RunMain(int argc, char** argv) {
    Arguments a;
    CLI::App app{
        "Runs the vlrnasset_converters plug-in on scene files: upgrades legacy materials, "
        "converts\n"
        "Orrin lights and exposure, translates library materials to Generic, and inspects "
        "scenes.\n"
        "Tessel 2 is the new material system: materials, textures and lights made as asset\n"
        "instances from the definitions of an asset library (the embedded library, or "
        "--library\n"
        "FILE), in place of the legacy objects of a \"VLRNLibrary\" document (Tessel 1).",
        "zorconvert"};
    app.set_version_flag("--version", std::string("zorconvert ") + ZORCONVERT_VERSION);
    app.require_subcommand(1);
    app.footer(
        "Standard output carries only what is asked for with - (the scene with -o -, the graph\n"
        "with --dot -, the report with --report-json -) and the summary of inspect; a line per\n"
        "input, the --report tables, warnings and errors go to standard error (-q: errors "
        "only).\n"
        "No output may be an input: give --in-place to replace each input with its conversion\n"
        "(atomically, once it succeeded). The outputs of one input are written all or nothing.\n"
        "Several inputs run in worker processes of their own (-j N at a time); their outputs go "
        "to\n"
        "--out-dir DIR under the inputs' file names.\n"
        "--dry-run converts and reports but writes no scene, library or graph (a --report-json "
        "file\n"
        "is still written, since it is what a dry run is for).\n"
        "Exit codes: 0 done, 1 an output could not be written, 2 wrong command line, 3 an input\n"
        "cannot be read or converted, 4 some inputs of a batch failed, 70 internal error.\n"
        "Examples:\n"
        "  zorconvert all interior.zorscene -o interior.converted.zorscene\n"
        "  zorconvert upgrade scenes/*.zorscene --out-dir upgraded --report-json report.json\n"
        "  zorconvert inspect interior.zorscene --dot - | dot -Tsvg -o interior.svg");

    std::vector<std::pair<CLI::App*, Command>> subcommands;
    for (const SubcommandInfo& info : kSubcommands) {
        CLI::App* sub = app.add_subcommand(info.name, info.help);
        sub->footer(info.examples);
        sub->add_option(info.inputWord, a.inputs,
                        std::string(info.inputWord) + " file(s) to work on")
            ->type_name("")
            ->required();
        const bool converts = info.command != Command::Inspect;
        CLI::Option* dir =
            sub->add_option("--out-dir", a.outDir, "Output folder for several inputs")
                ->type_name("DIR");
        if (converts) {
            CLI::Option* output = sub->add_option("-o,--output", a.options.output,
                                                  "Output file (one input; - for standard output)")
                                      ->type_name("FILE")
                                      ->excludes(dir);
            sub->add_flag("--in-place", a.options.inPlace,
                          "Replace each input with its conversion, once it succeeded")
                ->excludes(output)
                ->excludes(dir);
        }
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
            sub->add_flag("--report", a.options.report,
                          "Print what changed as tables (to standard error)");
            sub->add_option("--report-json", a.options.reportJson,
                            "Write what changed as JSON to FILE (- for standard output)")
                ->type_name("FILE");
        }
        if (converts)
            sub->add_flag("--check", a.options.check,
                          "Check the scene's invariants after converting (broken: exit 70)");
        sub->add_flag("--dry-run", a.options.dryRun, "Run and report, but write no output");
        sub->add_flag("-q,--quiet", a.options.quiet, "Print errors only");
        sub->add_option("-j,--jobs", a.jobsText, "Workers at a time for several inputs (default 1)")
            ->type_name("N");
        subcommands.emplace_back(sub, info.command);
    }

    try {
        RefuseUnknownSubcommand(argc, argv);
        try {
            app.parse(argc, argv);
        } catch (const CLI::ParseError& e) {
            if (e.get_exit_code() == 0) return app.exit(e) == 0 ? kExitDone : kExitUsage;
            std::string where = "zorconvert";
            for (const auto& [sub, command] : subcommands)
                if (sub->parsed()) where += std::string(" ") + GetCommandName(command);
            throw ToolError(kExitUsage, std::string(e.what()) + " (see " + where + " --help)");
        }
        for (const auto& [sub, command] : subcommands)
            if (sub->parsed()) a.options.command = command;
        return Run(a);
    } catch (const ToolError& e) {
        std::cerr << "zorconvert: error: " << EscapeText(e.what()) << "\n";
        return e.GetExitCode();
    }
}

}  // namespace

int main(int argc, char** argv) {
    // What escapes every handler below is a fault of the tool, not of its inputs.
    try {
        return RunMain(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "zorconvert: error: internal error: " << EscapeText(e.what()) << "\n";
    } catch (...) {
        std::cerr << "zorconvert: error: internal error: an unknown exception\n";
    }
    return kExitInternal;
}
