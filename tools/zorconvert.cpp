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

// The parser writes straight into these members, for whichever subcommand is given, so the object
// must outlive the parsing. The value of -j is kept as typed in jobsText; jobs holds its default
// until CheckArguments has read that text.
struct Arguments {
    CommandOptions options;
    std::vector<std::string> inputs;
    std::string outDir;
    std::string jobsText = "1";
    int jobs = 1;
};

// A single input counts as a batch too once --out-dir is given, and then runs in a worker like the
// others.
bool IsBatch(const Arguments& arguments) {
    return arguments.inputs.size() > 1 || !arguments.outDir.empty();
}

/// Reads -j as people write it: a whole number, 1 or more.
int ReadJobs(const std::string& text) {
    std::size_t end = 0;
    long value = 0;
    try {
        // stol stops at the first character it cannot use and reports where. For "4x" it returns 4
        // with end at 1, which differs from the length 2, so the text is refused below.
        value = std::stol(text, &end);
    } catch (const std::exception&) {
        // A text without a number, or with one too large for a long, throws; an end of 0 sends
        // both to the same message.
        end = 0;
    }
    if (end == 0 || end != text.size())
        throw ToolError(kExitUsage, "-j must be a whole number, 1 or more (not \"" + text + "\")");
    if (value < 1) throw ToolError(kExitUsage, "-j must be 1 or more (not " + text + ")");
    // The limit is applied while the value is still a long, so the cast to int cannot overflow.
    return value > 1024 ? 1024 : static_cast<int>(value);
}

/// The file a batch writes for an input in --out-dir.
std::string GetBatchOutput(const Arguments& arguments, const std::string& input) {
    // Without a folder only --in-place gives a path. An empty result means that the input has no
    // output file, as in a dry run or an inspect that prints only its summary.
    if (arguments.outDir.empty()) return arguments.options.inPlace ? GetInPlaceOutput(input) : "";
    const std::string name = fs::path(input).filename().string();
    // Only the file name is kept, not the input's folder: with --out-dir out, scenes/room.zorscene
    // goes to out/room.zorscene, or for inspect to out/room.dot.
    return (fs::path(arguments.outDir) / (arguments.options.command == Command::Inspect
                                              ? fs::path(name).stem().string() + ".dot"
                                              : name))
        .string();
}

/// The combinations of inputs and outputs that CLI11 cannot check.
void CheckOutputsGiven(const Arguments& arguments) {
    const CommandOptions& options = arguments.options;
    const bool inspect = options.command == Command::Inspect;
    if (!IsBatch(arguments)) {
        // Inspect is let through without an output because its summary goes to standard output. A
        // conversion must say where its result goes, or that none is wanted.
        if (!inspect && options.output.empty() && !options.dryRun && !options.inPlace)
            throw ToolError(kExitUsage,
                            "no output: give -o FILE (- for standard output), "
                            "--in-place or --dry-run");
        return;
    }
    if (!options.output.empty())
        throw ToolError(kExitUsage, "-o names one output; with several inputs give --out-dir DIR");
    // The option table does not make --dot and --out-dir exclude each other, so the pair is
    // refused here, even with a single input.
    if (inspect && !options.dot.empty())
        throw ToolError(
            kExitUsage,
            "--dot names one graph; with several inputs give --out-dir DIR for the graphs");
    if (!inspect && arguments.outDir.empty() && !options.dryRun && !options.inPlace)
        throw ToolError(kExitUsage,
                        "several inputs need --out-dir DIR (or --in-place, or --dry-run)");
    if (arguments.outDir.empty()) return;
    std::set<std::string> names;
    for (const std::string& input : arguments.inputs)
        if (!names.insert(fs::path(input).filename().string()).second)
            throw ToolError(kExitUsage,
                            "two inputs are named " + fs::path(input).filename().string() +
                                " and would write the same output in " + arguments.outDir);
}

/// Checks what CLI11 cannot: the combinations of inputs and outputs, and that no output is an
/// input. Runs before any work.
void CheckArguments(Arguments& arguments) {
    // The number of jobs is read first, so a bad -j is refused even when there is one input and
    // the number would not be used.
    arguments.jobs = ReadJobs(arguments.jobsText);
    CheckOutputsGiven(arguments);
    const CommandOptions& options = arguments.options;
    std::vector<std::string> inputs = arguments.inputs;
    // The library is read like an input, so an output must not land on it either.
    if (!options.library.empty()) inputs.push_back(options.library);
    std::vector<PlannedOutput> outputs;
    // A dry run writes no scene or graph, so those paths are not planned and may name an input.
    // In-place outputs are left out of the plan as well, since replacing the input is their
    // purpose.
    if (!options.dryRun) {
        if (!options.output.empty()) outputs.push_back({"-o", options.output, ""});
        if (!options.dot.empty()) outputs.push_back({"--dot", options.dot, ""});
        // Each output in the folder is listed with the input it belongs to; the outputs named by a
        // single option carry an empty text there.
        if (!arguments.outDir.empty())
            for (const std::string& input : arguments.inputs)
                outputs.push_back({"--out-dir", GetBatchOutput(arguments, input), input});
    }
    // This stands outside the dry-run test because the JSON report is written in a dry run too.
    if (!options.reportJson.empty()) outputs.push_back({"--report-json", options.reportJson, ""});
    RefuseOutputsOverInputs(inputs, outputs);
}

// The options ------------------------------------------------------------------------------

/// The subcommands an option belongs to, as bits.
enum CommandSet : unsigned {
    // Each bit is placed by the command's own value, the same shift that BelongsTo uses, so a
    // row's set can be tested without a second table.
    kUpgrade = 1u << static_cast<unsigned>(Command::Upgrade),
    kLights = 1u << static_cast<unsigned>(Command::Lights),
    kAll = 1u << static_cast<unsigned>(Command::All),
    kTranslate = 1u << static_cast<unsigned>(Command::Translate),
    kInspect = 1u << static_cast<unsigned>(Command::Inspect),
    // The sets build on each other: a command added to kSceneConversions is also in kConversions
    // and kEveryCommand, and so gains the options of all three.
    kSceneConversions = kUpgrade | kLights | kAll,
    kConversions = kSceneConversions | kTranslate,
    kEveryCommand = kConversions | kInspect,
};

constexpr bool BelongsTo(unsigned commands, Command command) {
    return (commands & (1u << static_cast<unsigned>(command))) != 0;
}

/// Where an option's value goes: a flag or a text of the command options, or a text that only
/// the batch reads.
struct OptionTarget {
    // Exactly one of the three pointers is set, which Flag, Text and BatchText see to. AddOptions
    // relies on it: when the first two are null it uses batchText without a test.
    bool CommandOptions::*flag = nullptr;
    std::string CommandOptions::*text = nullptr;
    std::string Arguments::*batchText = nullptr;
};
constexpr OptionTarget Flag(bool CommandOptions::*flag) {
    return OptionTarget{flag, nullptr, nullptr};
}
constexpr OptionTarget Text(std::string CommandOptions::*text) {
    return OptionTarget{nullptr, text, nullptr};
}
constexpr OptionTarget BatchText(std::string Arguments::*text) {
    return OptionTarget{nullptr, nullptr, text};
}

/// How a batch hands an option to its workers.
enum class Forward {
    AsGiven,   // the same option and value
    PerInput,  // the batch gives each worker its own (-o, --dot, --in-place, --report-json)
    Never,     // read by the batch itself (--out-dir, -j)
};

/// One option of the command line: the parser, the help and the workers' command lines are all
/// made from these rows, in this order.
struct OptionRow {
    const char* names;     // CLI11's names; the last is the one a worker is given
    const char* typeName;  // the value's word in the help; null for a flag
    const char* help;
    unsigned commands;        // CommandSet
    // Unused places are null and are skipped. A named option must also belong to every subcommand
    // of this row, because it is looked up in the subcommand being built.
    const char* excludes[2];  // options given earlier in the table that this one excludes
    OptionTarget target;
    Forward forward;
};

// The order matters beyond the help: --out-dir comes before --output, and both before --in-place,
// because a row may exclude only options that exist already. For a new option, choose the Forward
// value with care: an AsGiven row reaches the workers without further code, while a PerInput one
// must be added in WorkerArguments by hand.
const OptionRow kOptionRows[] = {
    {"--out-dir",
     "DIR",
     "Output folder for several inputs",
     kEveryCommand,
     {},
     BatchText(&Arguments::outDir),
     Forward::Never},
    {"-o,--output",
     "FILE",
     "Output file (one input; - for standard output)",
     kConversions,
     {"--out-dir"},
     Text(&CommandOptions::output),
     Forward::PerInput},
    {"--in-place",
     nullptr,
     "Replace each input with its conversion, once it succeeded",
     kConversions,
     {"--output", "--out-dir"},
     Flag(&CommandOptions::inPlace),
     Forward::PerInput},
    {"--library",
     "FILE",
     "Asset library file (default: the embedded library)",
     kSceneConversions,
     {},
     Text(&CommandOptions::library),
     Forward::AsGiven},
    {"--replace-phong-lambert",
     nullptr,
     "Also replace the scene's own Phong and Lambert materials",
     kUpgrade | kAll,
     {},
     Flag(&CommandOptions::replacePhongLambert),
     Forward::AsGiven},
    {"--include-generic",
     nullptr,
     "Also translate materials that are Generic already",
     kTranslate,
     {},
     Flag(&CommandOptions::includeGeneric),
     Forward::AsGiven},
    {"--dot",
     "FILE",
     "Write the scene graph as DOT to FILE (- for standard output)",
     kInspect,
     {},
     Text(&CommandOptions::dot),
     Forward::PerInput},
    {"--report",
     nullptr,
     "Print what changed as tables (to standard error)",
     kConversions,
     {},
     Flag(&CommandOptions::report),
     Forward::AsGiven},
    {"--report-json",
     "FILE",
     "Write what changed as JSON to FILE (- for standard output)",
     kConversions,
     {},
     Text(&CommandOptions::reportJson),
     Forward::PerInput},
    {"--check",
     nullptr,
     "Check the scene's invariants after converting (broken: exit 70)",
     kConversions,
     {},
     Flag(&CommandOptions::check),
     Forward::AsGiven},
    {"--dry-run",
     nullptr,
     "Run and report, but write no output",
     kEveryCommand,
     {},
     Flag(&CommandOptions::dryRun),
     Forward::AsGiven},
    {"-q,--quiet",
     nullptr,
     "Print errors only",
     kEveryCommand,
     {},
     Flag(&CommandOptions::quiet),
     Forward::AsGiven},
    {"-j,--jobs",
     "N",
     "Workers at a time for several inputs (default 1)",
     kEveryCommand,
     {},
     BatchText(&Arguments::jobsText),
     Forward::Never},
};

/// The name a worker is given an option under: the last of its names.
std::string ForwardedName(const OptionRow& row) {
    const std::string names = row.names;
    // For "-o,--output" this gives "--output". A single name has no comma, and then rfind gives
    // npos, which plus 1 wraps to 0, so the whole name is kept.
    return names.substr(names.rfind(',') + 1);
}

/// The command line of a worker for one input of a batch.
std::vector<std::string> WorkerArguments(const Arguments& arguments, const std::string& input,
                                         const std::string& output, const std::string& reportJson) {
    const CommandOptions& options = arguments.options;
    // An upgrade of a.zorscene with --out-dir out, --report and a JSON report becomes: upgrade
    // a.zorscene -o out/a.zorscene --report --report-json, followed by the path of this worker's
    // own report.
    std::vector<std::string> workerArguments{GetCommandName(options.command), input};
    // This is tested before output, because GetBatchOutput fills output for --in-place as well.
    // The worker is given the flag and not a path that it would treat as an ordinary output.
    if (options.inPlace) {
        workerArguments.push_back("--in-place");
    } else if (!output.empty()) {
        workerArguments.insert(workerArguments.end(),
                               {options.command == Command::Inspect ? "--dot" : "-o", output});
    }
    for (const OptionRow& row : kOptionRows) {
        // Options marked PerInput are added by hand before and after this loop, and those marked
        // Never stay with the batch: a worker given --out-dir would itself take its one input for
        // a batch.
        if (row.forward != Forward::AsGiven || !BelongsTo(row.commands, options.command)) continue;
        // The row holds a pointer to a member, which is applied to the options to read the current
        // value. A flag that is off and a text that is empty are not passed on.
        if (row.target.flag && options.*row.target.flag)
            workerArguments.push_back(ForwardedName(row));
        else if (row.target.text && !(options.*row.target.text).empty())
            workerArguments.insert(workerArguments.end(),
                                   {ForwardedName(row), options.*row.target.text});
    }
    if (!reportJson.empty())
        workerArguments.insert(workerArguments.end(), {"--report-json", reportJson});
    return workerArguments;
}

/// Adds the subcommand's input and its rows of the option table.
void AddOptions(CLI::App& subcommand, Command command, const char* inputWord,
                Arguments& arguments) {
    // All subcommands bind their options to the same Arguments; this works because one run uses
    // exactly one subcommand. At least one input is required, which Run relies on when it takes
    // the first.
    subcommand
        .add_option(inputWord, arguments.inputs, std::string(inputWord) + " file(s) to work on")
        ->type_name("")
        ->required();
    for (const OptionRow& row : kOptionRows) {
        if (!BelongsTo(row.commands, command)) continue;
        CLI::Option* option = nullptr;
        if (row.target.flag)
            option = subcommand.add_flag(row.names, arguments.options.*row.target.flag, row.help);
        else if (row.target.text)
            option = subcommand.add_option(row.names, arguments.options.*row.target.text, row.help);
        else
            option = subcommand.add_option(row.names, arguments.*row.target.batchText, row.help);
        if (row.typeName) option->type_name(row.typeName);
        // get_option throws when the subcommand has no such option yet, so a row in the wrong
        // place of the table shows up at every start of the tool. CLI11 applies an exclusion in
        // both directions, so one row of a pair is enough to name it.
        for (const char* excluded : row.excludes)
            if (excluded) option->excludes(subcommand.get_option(excluded));
    }
}

// The batch ----------------------------------------------------------------------------------

/// A temporary folder for the workers' JSON reports.
fs::path MakeReportFolder() {
    std::error_code error;
    const fs::path temporary = fs::temp_directory_path(error);
    // mkdtemp needs the six X at the end and writes the name it chose over them, so pattern holds
    // the real path afterwards. When the system names no temporary folder, /tmp is used.
    std::string pattern = ((error ? fs::path("/tmp") : temporary) / "zorconvert-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw ToolError(kExitFailure, pattern + ": cannot make a folder for the worker reports: " +
                                          std::strerror(errno));
    return pattern;
}

/// The entry of one input in the batch's JSON report: its worker's, or a failed one.
nlohmann::ordered_json GetBatchEntry(const BatchResult& result, bool dryRun) {
    // With false as the last argument a malformed text gives a discarded value instead of an
    // exception, so one bad report cannot stop the batch's own.
    const auto worker = nlohmann::ordered_json::parse(result.reportJson, nullptr, false);
    // A worker handles one input, so its report must hold exactly one entry. The order of the
    // tests matters: each makes sure that the next may look inside.
    const bool hasEntry = !worker.is_discarded() && worker.is_object() &&
                          worker.contains("inputs") && worker["inputs"].is_array() &&
                          worker["inputs"].size() == 1;
    if (result.exitCode == 0 && hasEntry) return worker["inputs"][0];
    // A worker that failed keeps its own exit code and error here, and whatever report it left is
    // not used. One that ended with 0 but left no usable report is entered as an internal error,
    // code 70.
    return FormatFailedEntry(result.input, dryRun ? "" : result.output,
                             result.exitCode == 0 ? kExitInternal : result.exitCode,
                             result.exitCode == 0 ? "the worker wrote no report" : result.error);
}

/// Writes the batch's JSON report from its workers' and removes their folder.
void WriteBatchReport(const Arguments& arguments, const std::vector<BatchResult>& results,
                      const fs::path& reportFolder) {
    std::vector<nlohmann::ordered_json> entries;
    entries.reserve(results.size());
    // An entry is added for every result, failed ones included, so the report accounts for each of
    // them.
    for (const BatchResult& result : results)
        entries.push_back(GetBatchEntry(result, arguments.options.dryRun));
    // The results already hold the text of the workers' reports, so the folder can go before the
    // batch's report is written, and a failure to write leaves no folder behind. Failing to remove
    // it is not worth failing the batch for.
    std::error_code ignored;
    fs::remove_all(reportFolder, ignored);
    // The path may also be "-" for standard output. Add only registers the text; Commit is the
    // step that puts it out.
    OutputSet outputs;
    outputs.Add(arguments.options.reportJson,
                DumpReportJson(MakeReportDocument(GetCommandName(arguments.options.command),
                                                  arguments.options.dryRun, entries)));
    outputs.Commit();
}

int RunBatchOfInputs(const Arguments& arguments) {
    // An empty path means that no JSON report was asked for. The tests below go by it, so no
    // folder is made or removed without need.
    const fs::path reportFolder =
        arguments.options.reportJson.empty() ? fs::path() : MakeReportFolder();
    std::vector<BatchJob> jobs;
    jobs.reserve(arguments.inputs.size());
    for (std::size_t i = 0; i < arguments.inputs.size(); ++i) {
        const std::string& input = arguments.inputs[i];
        const std::string output = GetBatchOutput(arguments, input);
        // Report files are named by the input's position, 0.json for the first, because inputs
        // from different folders may share a file name when --out-dir is not used.
        const std::string reportJson =
            reportFolder.empty() ? "" : (reportFolder / (std::to_string(i) + ".json")).string();
        // The report's path is given twice: on the worker's command line, where the worker writes
        // it, and in the job, for the batch to find it.
        jobs.push_back(BatchJob{input, output,
                                WorkerArguments(arguments, input, output, reportJson), reportJson});
    }
    // Progress is shown only on a terminal, so a log made by redirecting standard error stays free
    // of it.
    const bool progress = !arguments.options.quiet && isatty(STDERR_FILENO) == 1;
    const std::vector<BatchResult> results =
        RunBatch(jobs, arguments.jobs, progress, std::cout, std::cerr);

    // This must come before the failures are thrown below, or a batch with one bad input would
    // write no report and leave its temporary folder behind.
    if (!reportFolder.empty()) WriteBatchReport(arguments, results, reportFolder);
    std::vector<std::string> failed;
    for (const BatchResult& result : results)
        if (result.exitCode != 0) failed.push_back(result.input);
    // The batch has run to its end by now, so the error names every failed input at once, in the
    // form "2 of 5 inputs failed: a.zorscene, b.zorscene", and the exit code is 4 whatever the
    // workers' own codes were.
    if (!failed.empty()) {
        std::string names;
        for (const std::string& input : failed) names += (names.empty() ? "" : ", ") + input;
        throw ToolError(kExitBatchFailed, std::to_string(failed.size()) + " of " +
                                              std::to_string(results.size()) +
                                              " inputs failed: " + names);
    }
    if (!arguments.options.quiet)
        std::cerr << results.size() << (results.size() == 1 ? " input" : " inputs") << " done\n";
    return kExitDone;
}

// The checks come first so that a wrong command line is refused before a worker starts or a file
// is converted. They also fill in jobs, which the batch needs.
int Run(Arguments& arguments) {
    CheckArguments(arguments);
    if (IsBatch(arguments)) return RunBatchOfInputs(arguments);
    // One input, here or in a worker of a batch: the process ends once it is done.
    arguments.options.lastInProcess = true;
    RunCommand(arguments.options, arguments.inputs.front());
    return kExitDone;
}

// The subcommands and the help -----------------------------------------------------------------

struct SubcommandInfo {
    Command command;
    // A batch starts its workers with GetCommandName as their first word, so this name must be the
    // same as the one given there for the command.
    const char* name;
    const char* help;
    // Serves both as the name of the positional argument and as the start of its help text.
    const char* inputWord;
    const char* examples;
};
// Each row becomes a subcommand in AddSubcommands and a known word in RefuseUnknownSubcommand. A
// new command also needs its bit in CommandSet, or it would have no options.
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

constexpr const char* kDescription =
    "Runs the vlrnasset_converters plug-in on scene files: upgrades legacy materials, "
    "converts\n"
    "Orrin lights and exposure, translates library materials to Generic, and inspects "
    "scenes.\n"
    "Tessel 2 is the new material system: materials, textures and lights made as asset\n"
    "instances from the definitions of an asset library (the embedded library, or "
    "--library\n"
    "FILE), in place of the legacy objects of a \"VLRNLibrary\" document (Tessel 1).";

// The exit codes listed here repeat the ExitCode values, and the options repeat rows of the option
// table; nothing ties them together, so a change there must be made here by hand.
constexpr const char* kFooter =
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
    "  zorconvert inspect interior.zorscene --dot - | dot -Tsvg -o interior.svg";

/// A first word that is not a subcommand is named, with the closest one when there is one.
void RefuseUnknownSubcommand(int argc, char** argv) {
    std::vector<std::string> names;
    for (const SubcommandInfo& info : kSubcommands) names.push_back(info.name);
    std::string list;
    for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        // Options before the subcommand are passed over. If no other word follows, as with
        // --version alone, the loop ends without an error and CLI11 deals with the line.
        if (!word.empty() && word[0] == '-') continue;
        // Only the first plain word is judged: once it is a known subcommand, the words after it
        // are inputs and option values.
        for (const std::string& name : names)
            if (word == name) return;
        // "upgrad" has six letters, so up to 6 / 3 = 2 edits are allowed; "upgrade" is one away
        // and is suggested. With nothing that near, the message only lists the subcommands.
        const std::string closest = FindClosestWord(word, names);
        throw ToolError(kExitUsage,
                        "unknown subcommand \"" + word + "\"" +
                            (closest.empty() ? "" : "; did you mean \"" + closest + "\"?") +
                            " (the subcommands are " + list + ")");
    }
}

using Subcommands = std::vector<std::pair<CLI::App*, Command>>;

/// The tool's command line: one subcommand per row of kSubcommands, each with its options.
Subcommands AddSubcommands(CLI::App& app, Arguments& arguments) {
    app.set_version_flag("--version", std::string("zorconvert ") + ZORCONVERT_VERSION);
    // Exactly one subcommand must be given, which lets RunMain take the parsed one as the command.
    app.require_subcommand(1);
    app.footer(kFooter);
    Subcommands subcommands;
    for (const SubcommandInfo& info : kSubcommands) {
        CLI::App* subcommand = app.add_subcommand(info.name, info.help);
        subcommand->footer(info.examples);
        AddOptions(*subcommand, info.command, info.inputWord, arguments);
        // The app owns the subcommands, so these pointers hold only while it lives.
        subcommands.emplace_back(subcommand, info.command);
    }
    return subcommands;
}

int RunMain(int argc, char** argv) {
    Arguments arguments;
    CLI::App app{kDescription, "zorconvert"};
    // This runs outside the try below, so a mistake in the option table reaches main and ends as
    // an internal error, not as a wrong command line.
    const Subcommands subcommands = AddSubcommands(app, arguments);
    try {
        // It looks at the words before CLI11 does, so that a mistyped subcommand gets its
        // suggestion instead of the parser's general message.
        RefuseUnknownSubcommand(argc, argv);
        try {
            app.parse(argc, argv);
        } catch (const CLI::ParseError& error) {
            // CLI11 reports --help and --version as exceptions too, with exit code 0; app.exit
            // prints their text, and the tool ends as done.
            if (error.get_exit_code() == 0) return app.exit(error) == 0 ? kExitDone : kExitUsage;
            std::string where = "zorconvert";
            // The subcommand reached before the error is added, so a bad option of upgrade points
            // to "zorconvert upgrade --help", where its options are listed.
            for (const auto& [subcommand, command] : subcommands)
                if (subcommand->parsed()) where += std::string(" ") + GetCommandName(command);
            throw ToolError(kExitUsage, std::string(error.what()) + " (see " + where + " --help)");
        }
        // The parser fills the options but not the command, which must be set before Run, since
        // the checks and the batch's outputs depend on it.
        for (const auto& [subcommand, command] : subcommands)
            if (subcommand->parsed()) arguments.options.command = command;
        return Run(arguments);
    } catch (const ToolError& error) {
        // The message may contain file names or words from the command line, so it is escaped to
        // keep the error on one line.
        std::cerr << "zorconvert: error: " << EscapeText(error.what()) << "\n";
        return error.GetExitCode();
    }
}

}  // namespace

// A ToolError raised while parsing or running has been handled in RunMain already. What arrives
// here, such as a library's own exception, is printed and ends with exit code 70, so scripts can
// tell it from bad input.
int main(int argc, char** argv) {
    // What escapes every handler below is a fault of the tool, not of its inputs.
    try {
        return RunMain(argc, argv);
    } catch (const std::exception& error) {
        std::cerr << "zorconvert: error: internal error: " << EscapeText(error.what()) << "\n";
    } catch (...) {
        std::cerr << "zorconvert: error: internal error: an unknown exception\n";
    }
    return kExitInternal;
}
