// The tool's command line as a pipeline sees it, through the real binary: what goes to which
// stream, which messages with which exit codes, that no output lands on an input, that the
// outputs of an input are written all or nothing, and the one shape of the JSON report.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "ReportSchema.h"
#include "ToolRun.h"
#include "zorscene/SceneFile.h"

namespace zorconvert::testing {
namespace {

using namespace zorconvert::testing;
namespace fs = std::filesystem;
using Json = nlohmann::json;

// The paths of the binary and of the source tree are built in as macros, so the tests do not
// depend on the folder they are started from.
const std::string kTool = ZORCONVERT_PATH;
const fs::path kSource = PROJECT_SOURCE_DIR;

/// A scratch folder with the example scenes and library, a folder, and links to a scene.
class ToolCommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        // Names of parameterised tests contain slashes, which would split the folder name into
        // levels: "Tool/Refusals" becomes "Tool_Refusals". With suite, test and case in the name,
        // no two tests share a folder.
        for (char& c : name)
            if (c == '/') c = '_';
        folder = fs::path(SCRATCH_DIR) / name;
        // What an earlier run left must go first, since copying a file or making a link fails when
        // the target already exists.
        fs::remove_all(folder);
        fs::create_directories(folder / "folder");
        for (const char* file : {"interior.zorscene", "orrin_lighting.zorscene",
                                 "base_library.zorscene", "materials.vlrnlib"})
            fs::copy_file(kSource / "examples" / file, folder / file);
        // The link's target is relative and is resolved from the folder the link is in, so it
        // leads to the scratch copy. The hard link is a second name for the same file and has no
        // target to follow.
        fs::create_symlink("interior.zorscene", folder / "link.zorscene");
        fs::create_hard_link(folder / "interior.zorscene", folder / "hard.zorscene");
        // A path such as "blocker/report.json" cannot be written, whatever the user's rights,
        // because its parent is a regular file. The tests of failing outputs rest on this.
        WriteFile(folder / "blocker", "a file where a folder is expected\n");
        schema = Json::parse(ReadFile(kSource / "tools" / "report.schema.json"));
    }

    ToolRun Run(const std::vector<std::string>& args, bool onTerminal = false) const {
        // The tool runs with the scratch folder as its working directory, so the arguments and the
        // paths in the expected messages can be short relative names.
        return RunProgram(kTool, args, folder, onTerminal);
    }

    /// The report at path holds to the checked-in schema.
    void ExpectValidReport(const std::string& text) const {
        // With exceptions turned off, text that is not JSON gives a discarded value, which the
        // next line reports together with the text. A fatal failure here ends this function but
        // not the test that called it.
        const Json report = Json::parse(text, nullptr, false);
        ASSERT_FALSE(report.is_discarded()) << text;
        const auto errors = ValidateAgainstSchema(report, schema);
        EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
    }

    fs::path folder;
    Json schema;
};

// --- Messages and exit codes -------------------------------------------------------------

struct RefusalCase {
    // Becomes part of the test's name, so it must be unique in its table and hold only letters,
    // digits and underscores.
    const char* name;
    std::vector<std::string> args;
    // In this table 2 stands for a command line that cannot be carried out and 3 for an input that
    // is missing, is a folder or is of the wrong kind of file.
    int exitCode;
    const char* message;  // what the one line of standard error holds after the prefix
};

// The cases where an output meets an input use the plain name, a symbolic link, a hard link and
// "./", so comparing paths as text would not pass them. In "two_outputs_one_file" neither path
// exists yet, and the clash must be found all the same.
const RefusalCase kRefusals[] = {
    {"unknown_subcommand",
     {"upgrdae", "interior.zorscene"},
     2,
     "unknown subcommand \"upgrdae\"; did you mean \"upgrade\"?"},
    {"no_subcommand", {}, 2, "subcommand"},
    {"unknown_option",
     {"lights", "interior.zorscene", "-o", "o.zorscene", "--replace-phong-lambert"},
     2,
     "--replace-phong-lambert (see zorconvert lights --help)"},
    {"jobs_zero",
     {"all", "interior.zorscene", "orrin_lighting.zorscene", "--out-dir", "out", "-j", "0"},
     2,
     "-j must be 1 or more"},
    {"jobs_not_a_number",
     {"all", "interior.zorscene", "orrin_lighting.zorscene", "--out-dir", "out", "-j", "four"},
     2,
     "-j must be a whole number, 1 or more"},
    {"no_output", {"upgrade", "interior.zorscene"}, 2, "no output"},
    {"several_inputs_one_output",
     {"upgrade", "interior.zorscene", "orrin_lighting.zorscene", "-o", "o.zorscene"},
     2,
     "with several inputs give --out-dir DIR"},
    {"folder_as_input",
     {"upgrade", "folder", "-o", "o.zorscene"},
     3,
     "folder: is a folder, not a file"},
    {"folder_as_library",
     {"upgrade", "interior.zorscene", "--library", "folder", "-o", "o"},
     3,
     "folder: is a folder, not a file"},
    {"missing_input",
     {"upgrade", "missing.zorscene", "-o", "o.zorscene"},
     3,
     "missing.zorscene: cannot be opened: No such file or directory"},
    {"library_given_as_scene",
     {"upgrade", "materials.vlrnlib", "-o", "o.zorscene"},
     3,
     "materials.vlrnlib: is an asset library file, not a scene file"},
    {"scene_given_as_library",
     {"upgrade", "interior.zorscene", "--library", "orrin_lighting.zorscene", "-o", "o"},
     3,
     "orrin_lighting.zorscene: is a scene file, not an asset library file"},
    {"scene_given_to_translate",
     {"translate", "interior.zorscene", "-o", "o.vlrnlib"},
     3,
     "interior.zorscene: is a scene file, not an asset library file"},
    {"output_is_the_input",
     {"all", "interior.zorscene", "-o", "interior.zorscene"},
     2,
     "-o interior.zorscene is the same file as the input interior.zorscene"},
    {"output_is_the_input_through_a_link",
     {"all", "interior.zorscene", "-o", "link.zorscene"},
     2,
     "-o link.zorscene is the same file as the input interior.zorscene"},
    {"output_is_a_hard_link_of_the_input",
     {"all", "hard.zorscene", "-o", "interior.zorscene"},
     2,
     "-o interior.zorscene is the same file as the input hard.zorscene"},
    {"graph_is_the_input",
     {"inspect", "interior.zorscene", "--dot", "interior.zorscene"},
     2,
     "--dot interior.zorscene is the same file as the input interior.zorscene"},
    {"report_is_the_input",
     {"all", "interior.zorscene", "-o", "o.zorscene", "--report-json", "link.zorscene"},
     2,
     "--report-json link.zorscene is the same file as the input interior.zorscene"},
    {"report_is_the_library",
     {"lights", "orrin_lighting.zorscene", "--library", "materials.vlrnlib", "-o", "o.zorscene",
      "--report-json", "materials.vlrnlib"},
     2,
     "--report-json materials.vlrnlib is the same file as the input materials.vlrnlib"},
    {"out_dir_onto_the_inputs",
     {"all", "interior.zorscene", "orrin_lighting.zorscene", "--out-dir", "."},
     2,
     "--out-dir would write ./interior.zorscene, which is the same file as the input "
     "interior.zorscene"},
    {"two_outputs_one_file",
     {"all", "interior.zorscene", "-o", "x.zorscene", "--report-json", "./x.zorscene"},
     2,
     "-o x.zorscene and --report-json ./x.zorscene are the same file"},
    {"two_outputs_on_standard_output",
     {"all", "interior.zorscene", "-o", "-", "--report-json", "-"},
     2,
     "-o and --report-json both write to standard output"},
};

// GoogleTest finds this overload by the argument's type and uses it to show the parameter, so a
// failure names the case in place of a dump of the struct.
void PrintTo(const RefusalCase& c, std::ostream* out) {
    *out << c.name;
}

class Refusals : public ToolCommandLine, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(Refusals, OneLineOnStandardErrorTheExitCodeAndNoFileTouched) {
    const RefusalCase& c = GetParam();
    // Taken after SetUp and before the run, so that the comparison at the end covers nothing but
    // what the tool did.
    const auto before = SnapshotFolder(folder);
    const ToolRun run = Run(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    // Even a refusal leaves standard output empty, so a pipeline that reads it does not take an
    // error message for data.
    EXPECT_EQ(run.out, "");
    const std::string prefix = "zorconvert: error: ";
    // A result of 0 means that standard error starts with the prefix. Together with the count of
    // newlines below, this holds the whole message to one line.
    EXPECT_EQ(run.err.compare(0, prefix.size(), prefix), 0) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(SnapshotFolder(folder), before);
    // Writing through a link and replacing the link are different faults; this catches a link that
    // was turned into a regular file.
    EXPECT_TRUE(fs::is_symlink(folder / "link.zorscene"));
}

INSTANTIATE_TEST_SUITE_P(Tool, Refusals, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Streams --------------------------------------------------------------------------------

TEST_F(ToolCommandLine, TheGraphAloneGoesToStandardOutputAndRenders) {
    const ToolRun run = Run({"inspect", "interior.zorscene", "--dot", "-"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The whole of standard output is one DOT graph: a header, statements, a closing brace.
    ASSERT_EQ(run.out.compare(0, 18, "digraph \"Interior\""), 0) << run.out.substr(0, 200);
    ASSERT_GE(run.out.size(), 2u);
    EXPECT_EQ(run.out.substr(run.out.size() - 2), "}\n");
    // Accepts a node such as "o3 [label=...];", an edge such as "o3 -> o1;", the rankdir setting
    // and the defaults for nodes and edges. Anything else on a line, such as a stray status
    // message, does not match.
    const std::regex statement(
        R"( *(o[0-9]+( -> o[0-9]+)?( \[[^\n]*\])?|rankdir=LR|(node|edge) \[[^\n]*\]);)");
    std::istringstream lines(run.out);
    std::string line;
    // Takes the header line, already checked above, out of the way of the statement pattern.
    std::getline(lines, line);
    int statements = 0;
    // Stops at the first line that is a lone closing brace. The read after the loop must then
    // fail, which proves that nothing follows the graph.
    while (std::getline(lines, line) && line != "}") {
        EXPECT_TRUE(std::regex_match(line, statement)) << line;
        ++statements;
    }
    EXPECT_GT(statements, 38);  // a node for each of the 38 objects, and edges
    EXPECT_FALSE(std::getline(lines, line)) << "after the graph: " << line;
    // The summary, meant for people, went to standard error.
    EXPECT_NE(run.err.find("Scene \"Interior\" in interior.zorscene"), std::string::npos);

    // Where dot is not installed the test ends here and passes on the checks above.
    if (FindOnPath("dot").empty()) return;  // graphviz is a test-time package; the above holds
    // The path of the tool is quoted for the shell, since it may contain spaces. The scratch
    // folder is the working directory, so the SVG is written there.
    const ToolRun piped = RunShell(
        "'" + kTool + "' inspect interior.zorscene --dot - | dot -Tsvg -o interior.svg", folder);
    ASSERT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_NE(ReadFile(folder / "interior.svg").find("<svg"), std::string::npos);
}

TEST_F(ToolCommandLine, DashIsStandardOutputForEveryOutput) {
    const ToolRun scene = Run({"all", "interior.zorscene", "-o", "-"});
    ASSERT_EQ(scene.exitCode, 0) << scene.err;
    zorsdk_cm_infra::KZorSdkManager manager;
    // The converted scene holds the plug-in's objects only if it refers to them; a plain load
    // shows that standard output is the scene and nothing else.
    EXPECT_NO_THROW(velorin::platform::scenefile::SceneFile::LoadFromText(manager, scene.out, "-"));
    // Standard error is compared whole, so neither a part of the scene nor an extra message can
    // have gone there. The status line says "(standard output)" where a path would stand.
    EXPECT_EQ(scene.err,
              "OK interior.zorscene -> (standard output): 12 replaced, 7 left; 0 photometric "
              "lights and 0 portals converted\n");

    const ToolRun report =
        Run({"upgrade", "interior.zorscene", "-o", "o.zorscene", "--report-json", "-"});
    ASSERT_EQ(report.exitCode, 0) << report.err;
    ExpectValidReport(report.out);
    EXPECT_TRUE(fs::exists(folder / "o.zorscene"));
    // The dash must be taken as standard output and not as the name of a file to create.
    EXPECT_FALSE(fs::exists(folder / "-"));

    const ToolRun table = Run({"upgrade", "interior.zorscene", "-o", "t.zorscene", "--report"});
    ASSERT_EQ(table.exitCode, 0) << table.err;
    // The table for people goes to standard error, unlike the JSON report, so standard output
    // stays empty although the scene itself went to a file.
    EXPECT_EQ(table.out, "");
    EXPECT_NE(table.err.find("Asset ledger: balanced"), std::string::npos) << table.err;

    const ToolRun summary = Run({"inspect", "interior.zorscene"});
    ASSERT_EQ(summary.exitCode, 0) << summary.err;
    // Without --dot the summary is the command's result and goes to standard output. In the test
    // of the graph, which takes that stream for itself, the same summary is expected on standard
    // error.
    EXPECT_EQ(summary.out.compare(0, 20, "Scene \"Interior\" in "), 0) << summary.out;
    EXPECT_EQ(summary.err, "OK interior.zorscene: 38 objects\n");
}

// --- Status lines ---------------------------------------------------------------------------

/// A scene of three Phong and Lambert materials and no legacy library document.
const char* const kPlainScene = R"({
  "format": "zorscene", "version": 1, "scene": 1,
  "objects": [
    {"id": 1, "class": "KZorScene", "name": "Plain", "rootNode": 2},
    {"id": 2, "class": "KZorNode", "name": "RootNode"},
    {"id": 3, "class": "KZorSurfacePhong", "name": "Chrome"},
    {"id": 4, "class": "KZorSurfaceLambert", "name": "Wall"},
    {"id": 5, "class": "KZorSurfacePhong", "name": "Frame"}
  ],
  "connections": [{"src": 2, "dst": 1}, {"src": 3, "dst": 1}, {"src": 4, "dst": 1},
                  {"src": 5, "dst": 1}]
}
)";

/// A scene with objects of two classes no build knows.
const char* const kOpaqueScene = R"({
  "format": "zorscene", "version": 1, "scene": 1,
  "objects": [
    {"id": 1, "class": "KZorScene", "name": "Opaque", "rootNode": 2},
    {"id": 2, "class": "KZorNode", "name": "RootNode"},
    {"id": 3, "class": "KZorTeapot", "name": "Pot"},
    {"id": 4, "class": "OtherPluginThing", "name": "Thing"},
    {"id": 5, "class": "KZorTeapot", "name": "Second Pot"}
  ],
  "connections": [{"src": 2, "dst": 1}, {"src": 3, "dst": 1}, {"src": 4, "dst": 1},
                  {"src": 5, "dst": 1}]
}
)";

struct StatusCase {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    const char* err;  // standard error, whole
    std::vector<std::string> written;
    // Paths that must not exist after the run, such as the output of a dry run or of an input that
    // failed.
    std::vector<std::string> notWritten;
};

// A missing file gives 3 when it is the only input, but 4 when it is one of several and the others
// are still written. The lines of a batch keep the order of the inputs, even with two jobs. The
// three materials of the plain scene count as "3 left" when --replace-phong-lambert asks for them
// and as "0 left" when it does not.
const StatusCase kStatusLines[] = {
    {"one_input",
     {"upgrade", "interior.zorscene", "-o", "o.zorscene"},
     0,
     "OK interior.zorscene -> o.zorscene: 12 replaced, 7 left\n",
     {"o.zorscene"},
     {}},
    {"dry_run",
     {"upgrade", "interior.zorscene", "-o", "o.zorscene", "--dry-run"},
     0,
     "OK interior.zorscene (dry run: nothing written): 12 replaced, 7 left\n",
     {},
     {"o.zorscene"}},
    {"quiet", {"all", "interior.zorscene", "-o", "o.zorscene", "-q"}, 0, "", {"o.zorscene"}, {}},
    {"request_without_effect",
     {"upgrade", "plain.zorscene", "-o", "o.zorscene", "--replace-phong-lambert"},
     0,
     "OK plain.zorscene -> o.zorscene: 0 replaced, 3 left; 3 Phong/Lambert materials left: the "
     "scene refers to no legacy library, so --replace-phong-lambert had no effect\n",
     {"o.zorscene"},
     {}},
    {"base_library",
     {"upgrade", "base_library.zorscene", "-o", "o.zorscene", "--replace-phong-lambert"},
     0,
     "OK base_library.zorscene -> o.zorscene: 0 replaced, 13 left; --replace-phong-lambert had "
     "no effect: the scene uses the base asset library, which is left as it is\n",
     {"o.zorscene"},
     {}},
    {"unknown_classes_named_once",
     {"all", "opaque.zorscene", "-o", "o.zorscene"},
     0,
     "zorconvert: warning: opaque.zorscene: objects of classes this build does not know, kept as "
     "they are: \"KZorTeapot\", \"OtherPluginThing\"\n"
     "OK opaque.zorscene -> o.zorscene: 0 replaced, 0 left (the scene refers to no "
     "\"VLRNLibrary\" document); 0 photometric lights and 0 portals converted\n",
     {"o.zorscene"},
     {}},
    {"library_without_effect",
     {"lights", "interior.zorscene", "--library", "materials.vlrnlib", "-o", "o.zorscene"},
     0,
     "OK interior.zorscene -> o.zorscene: 0 photometric lights and 0 portals converted; "
     "--library had no effect: the scene has no Orrin lights or portals\n",
     {"o.zorscene"},
     {}},
    {"translate",
     {"translate", "materials.vlrnlib", "-o", "out/m.vlrnlib"},
     0,
     "OK materials.vlrnlib -> out/m.vlrnlib: 8 translated, 2 left\n",
     {"out/m.vlrnlib"},
     {}},
    {"batch_with_a_failure",
     {"upgrade", "interior.zorscene", "missing.zorscene", "plain.zorscene", "--out-dir", "out",
      "-j", "2"},
     4,
     "OK interior.zorscene -> out/interior.zorscene: 12 replaced, 7 left\n"
     "ERR missing.zorscene: cannot be opened: No such file or directory\n"
     "OK plain.zorscene -> out/plain.zorscene: 0 replaced, 0 left (the scene refers to no "
     "\"VLRNLibrary\" document)\n"
     "zorconvert: error: 1 of 3 inputs failed: missing.zorscene\n",
     {"out/interior.zorscene", "out/plain.zorscene"},
     {"out/missing.zorscene"}},
    {"quiet_batch_keeps_errors",
     {"upgrade", "interior.zorscene", "missing.zorscene", "--out-dir", "out", "-q"},
     4,
     "ERR missing.zorscene: cannot be opened: No such file or directory\n"
     "zorconvert: error: 1 of 2 inputs failed: missing.zorscene\n",
     {"out/interior.zorscene"},
     {}},
    {"parent_folders_are_made",
     {"inspect", "interior.zorscene", "--dot", "graphs/deep/interior.dot", "-q"},
     0,
     "",
     {"graphs/deep/interior.dot"},
     {}},
};

void PrintTo(const StatusCase& c, std::ostream* out) {
    *out << c.name;
}

class StatusLines : public ToolCommandLine, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(StatusLines, OneLinePerInputOnStandardError) {
    const StatusCase& c = GetParam();
    // Both scenes are written for every case, whether its arguments name them or not. They go in
    // before the run because the tool reads them from the scratch folder.
    WriteFile(folder / "plain.zorscene", kPlainScene);
    WriteFile(folder / "opaque.zorscene", kOpaqueScene);
    const ToolRun run = Run(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode);
    // An exact comparison: a warning given twice, a line out of order or an added message fails
    // the case, so a change of wording in the tool has to be made in the table too.
    EXPECT_EQ(run.err, c.err);
    for (const std::string& path : c.written)
        EXPECT_TRUE(fs::is_regular_file(folder / path)) << path;
    for (const std::string& path : c.notWritten) EXPECT_FALSE(fs::exists(folder / path)) << path;
}

INSTANTIATE_TEST_SUITE_P(Tool, StatusLines, ::testing::ValuesIn(kStatusLines),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ToolCommandLine, ProgressIsDrawnInPlaceOnATerminalOnly) {
    const std::vector<std::string> batch{"lights", "interior.zorscene", "orrin_lighting.zorscene",
                                         "--out-dir", "out"};
    // On a terminal the captured text is looked for in out, progress and status lines alike, while
    // the run without a terminal further down reads err.
    const ToolRun terminal = Run(batch, true);
    ASSERT_EQ(terminal.exitCode, 0) << terminal.out;
    // A carriage return, the sequence that erases to the end of the line, and then the counter,
    // with none of the two inputs done. This is how the progress is redrawn in place.
    EXPECT_NE(terminal.out.find("\r\x1b[K[0/2]"), std::string::npos) << terminal.out;
    EXPECT_NE(terminal.out.find("OK orrin_lighting.zorscene -> out/orrin_lighting.zorscene"),
              std::string::npos);

    std::vector<std::string> quiet = batch;
    quiet.push_back("-q");
    const ToolRun silent = Run(quiet, true);
    ASSERT_EQ(silent.exitCode, 0) << silent.out;
    // The quiet option silences the progress as well as the status lines, even on a terminal.
    EXPECT_EQ(silent.out, "");

    const ToolRun piped = Run(batch);
    ASSERT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_EQ(piped.err.find('\r'), std::string::npos) << piped.err;
    // The bracket would come from the counter or from an escape sequence; the status lines of
    // these two inputs contain none.
    EXPECT_EQ(piped.err.find('['), std::string::npos) << piped.err;
}

// --- In place, and all or nothing -----------------------------------------------------------

TEST_F(ToolCommandLine, InPlaceReplacesEachInputWithItsConversion) {
    // The expected results are made first, while the inputs are still unconverted. After the run
    // in place there would be nothing left to make them from.
    ASSERT_EQ(Run({"all", "interior.zorscene", "-o", "expected.zorscene"}).exitCode, 0);
    ASSERT_EQ(Run({"all", "orrin_lighting.zorscene", "-o", "expected_orrin.zorscene"}).exitCode, 0);
    // Read and write for the owner and read for the group. The mode is set on the file itself, so
    // the run has to carry it over to the new contents.
    const auto mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions(folder / "interior.zorscene", mode);
    // The first input is given through its symbolic link, so the conversion must land in
    // interior.zorscene, the file the link leads to.
    const ToolRun run = Run({"all", "link.zorscene", "orrin_lighting.zorscene", "--in-place"});
    EXPECT_EQ(fs::status(folder / "interior.zorscene").permissions(), mode);  // kept as it was
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadFile(folder / "interior.zorscene"), ReadFile(folder / "expected.zorscene"));
    EXPECT_EQ(ReadFile(folder / "orrin_lighting.zorscene"),
              ReadFile(folder / "expected_orrin.zorscene"));
    EXPECT_TRUE(fs::is_symlink(folder / "link.zorscene"));  // the link now leads to the result
    EXPECT_NE(run.err.find("OK link.zorscene (replaced in place): 12 replaced"), std::string::npos)
        << run.err;
    // No temporary file is left beside the inputs.
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().find(".zorconvert-"), std::string::npos)
            << entry.path();
}

TEST_F(ToolCommandLine, AnOutputThatFailsLeavesNoneAndShowsTheLedger) {
    const auto before = SnapshotFolder(folder);
    // In each run the scene or library could be written and the report could not, as its parent is
    // the regular file "blocker". The first run also needs new folders for its output, the second
    // would replace its input, and the third is a translation.
    const std::vector<std::vector<std::string>> runs{
        {"all", "interior.zorscene", "-o", "new/deeper/o.zorscene", "--report-json",
         "blocker/report.json"},
        {"all", "interior.zorscene", "--in-place", "--report-json", "blocker/report.json"},
        {"translate", "materials.vlrnlib", "-o", "m.vlrnlib", "--report-json", "blocker/r.json"},
    };
    for (const auto& args : runs) {
        SCOPED_TRACE(args.back());
        const ToolRun run = Run(args);
        // An output that cannot be written gives 1, apart from the 2 and 3 of the refusals, where
        // the tool stops at its arguments or inputs.
        EXPECT_EQ(run.exitCode, 1) << run.err;
        // The report still reaches the user, the error is the last line.
        if (args.front() == "all")
            EXPECT_NE(run.err.find("Asset ledger: balanced"), std::string::npos) << run.err;
        else
            EXPECT_NE(run.err.find("8 translated, 2 left"), std::string::npos) << run.err;
        // The newline in front means that other text comes before the error, and the end of the
        // pattern that nothing follows it. "r[a-z]*" matches both r.json and report.json, and the
        // reason given by the system is left open.
        EXPECT_TRUE(std::regex_search(
            run.err, std::regex("\nzorconvert: error: blocker/r[a-z]*\\.json: cannot be written: "
                                "[^\n]+\n$")))
            << run.err;
        // Covers the run in place too: the input must keep its old contents when the report fails,
        // although its conversion had succeeded.
        EXPECT_EQ(SnapshotFolder(folder), before);
        // The parent folders of the output must not remain either, so "new" has to be gone with
        // everything in it.
        EXPECT_FALSE(fs::exists(folder / "new"));
    }
}

// --- The report's one shape -----------------------------------------------------------------

TEST_F(ToolCommandLine, OneInputAndABatchWriteOneReportShape) {
    // Cut short on its first line, so reading it fails and the batch has one input that cannot be
    // converted.
    WriteFile(folder / "broken.zorscene", "{ not json");
    const ToolRun one =
        Run({"all", "interior.zorscene", "-o", "o.zorscene", "--report-json", "reports/one.json"});
    ASSERT_EQ(one.exitCode, 0) << one.err;
    // The broken input stands between two good ones and there is a job for each, so the checks on
    // the entries below also show that the report keeps the order of the command line.
    const ToolRun batch =
        Run({"all", "interior.zorscene", "broken.zorscene", "orrin_lighting.zorscene", "--out-dir",
             "out", "-j", "3", "--report-json", "reports/batch.json"});
    ASSERT_EQ(batch.exitCode, 4) << batch.err;

    const std::string oneText = ReadFile(folder / "reports/one.json");
    const std::string batchText = ReadFile(folder / "reports/batch.json");
    ExpectValidReport(oneText);
    ExpectValidReport(batchText);
    const Json single = Json::parse(oneText);
    const Json several = Json::parse(batchText);
    // Only the names of the top-level members are compared. The JSON library keeps an object's
    // members sorted by name, so their order in the file plays no part.
    std::vector<std::string> singleKeys, severalKeys;
    for (const auto& [key, value] : single.items()) singleKeys.push_back(key);
    for (const auto& [key, value] : several.items()) severalKeys.push_back(key);
    EXPECT_EQ(singleKeys, severalKeys);

    EXPECT_EQ(several["command"], "all");
    EXPECT_EQ(several["summary"]["inputs"], 3);
    EXPECT_EQ(several["summary"]["done"], 2);
    EXPECT_EQ(several["summary"]["failed"], 1);
    // All 12 come from interior.zorscene, and the 3 lights on the next line from
    // orrin_lighting.zorscene; the summary adds up the inputs that were done.
    EXPECT_EQ(several["summary"]["replaced"], 12);
    EXPECT_EQ(several["summary"]["photometricLightsConverted"], 3);
    ASSERT_EQ(several["inputs"].size(), 3u);
    EXPECT_EQ(several["inputs"][1]["input"], "broken.zorscene");
    EXPECT_EQ(several["inputs"][1]["status"], "failed");
    // The entry keeps the code this input would have given alone, while the batch as a whole ended
    // with 4.
    EXPECT_EQ(several["inputs"][1]["exitCode"], 3);
    EXPECT_NE(several["inputs"][1]["error"].get<std::string>().find("1:"), std::string::npos);
    // The entry of an input is the same whether it ran alone or in a batch.
    Json alone = single["inputs"][0];
    Json inBatch = several["inputs"][0];
    // The output paths differ by intent, "o.zorscene" against "out/interior.zorscene", so they are
    // taken out before the rest is compared.
    alone.erase("output");
    inBatch.erase("output");
    EXPECT_EQ(alone, inBatch);
}

TEST(ReportSchema, RefusesWhatTheToolMustNotWrite) {
    // The test is not built on the fixture and so has no scratch folder; it reads the schema from
    // the source tree itself.
    const Json schema = Json::parse(ReadFile(kSource / "tools" / "report.schema.json"));
    // The smallest report that holds to the schema: an empty list of inputs and a summary of
    // zeros. The breaches below are made from it.
    Json report = {{"reportVersion", 1},
                   {"tool", "zorconvert"},
                   {"toolVersion", "1.0"},
                   {"command", "upgrade"},
                   {"dryRun", false},
                   {"inputs", Json::array()},
                   {"summary",
                    {{"inputs", 0},
                     {"done", 0},
                     {"failed", 0},
                     {"replaced", 0},
                     {"left", 0},
                     {"photometricLightsConverted", 0},
                     {"portalsConverted", 0},
                     {"daylightSystemsRemoved", 0},
                     {"translated", 0},
                     {"untranslated", 0}}}};
    // The unbroken report has to pass first; otherwise the errors found below could have a cause
    // other than the breach.
    EXPECT_EQ(ValidateAgainstSchema(report, schema), std::vector<std::string>{});
    struct Breach {
        const char* pointer;
        Json value;
        const char* error;
    };
    // One breach for each of const, minimum, enum, required and additionalProperties. In the
    // fourth, the one entry has nothing but "input", and the first error must name "output" as the
    // missing member.
    const Breach breaches[] = {
        {"/reportVersion", 2, "/reportVersion: expected 1"},
        {"/summary/done", -1, "/summary/done: expected at least 0"},
        {"/command", "inspect", "/command: expected one of"},
        {"/inputs", Json::array({{{"input", "a"}}}), "/inputs/0: the member \"output\" is missing"},
        {"/extra", true, "/: the member \"extra\" is not in the schema"},
    };
    for (const Breach& b : breaches) {
        SCOPED_TRACE(b.pointer);
        // A fresh copy each time, so that breaches do not add up and the first error belongs to
        // the current one.
        Json broken = report;
        // Indexing with a pointer replaces a member that exists and creates one that does not,
        // which is how "/extra" adds a member the schema does not know.
        broken[Json::json_pointer(b.pointer)] = b.value;
        const auto errors = ValidateAgainstSchema(broken, schema);
        ASSERT_FALSE(errors.empty());
        // Only the start of the message is compared, so the list of values after "expected one of"
        // may change without touching this test.
        EXPECT_EQ(errors[0].compare(0, std::strlen(b.error), b.error), 0) << errors[0];
    }
    // The document is the valid report and the schema holds nothing but a keyword the validator
    // does not support, so the error must be about the schema itself.
    EXPECT_FALSE(ValidateAgainstSchema(report, {{"pattern", "x"}}).empty());
}

// --- Help -----------------------------------------------------------------------------------

TEST_F(ToolCommandLine, HelpEndsWithExamplesAndSaysWhatTessel2Is) {
    for (const char* sub : {"upgrade", "lights", "all", "translate", "inspect"}) {
        SCOPED_TRACE(sub);
        const ToolRun run = Run({sub, "--help"});
        ASSERT_EQ(run.exitCode, 0);
        // Searches from the end, so that an earlier mention of the heading is passed over. The 11
        // added below is the length of this text with both newlines, which puts the stream at the
        // first example.
        const std::size_t examples = run.out.rfind("\nExamples:\n");
        ASSERT_NE(examples, std::string::npos) << run.out;
        std::istringstream lines(run.out.substr(examples + 11));
        std::string line;
        int count = 0;
        // Reads to the end of the help text, so a line after the examples that is not itself an
        // example fails the test.
        while (std::getline(lines, line)) {
            // The 13 is the length of "  zorconvert " with its spaces. For "upgrade" the first 20
            // characters are compared, so an example must show the very subcommand whose help it
            // is in.
            EXPECT_EQ(line.compare(0, 13 + std::strlen(sub), std::string("  zorconvert ") + sub), 0)
                << line;
            ++count;
        }
        EXPECT_GE(count, 2);
        EXPECT_LE(count, 3);
    }
    const ToolRun help = Run({"--help"});
    const std::string phrase = "Tessel 2 is the new material system";
    ASSERT_NE(help.out.find(phrase), std::string::npos) << help.out;
    // The second search starts one character after the first match and must find nothing: the
    // phrase appears exactly once in the general help.
    EXPECT_EQ(help.out.find(phrase, help.out.find(phrase) + 1), std::string::npos);
    const ToolRun version = Run({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // The whole output has to match: the name, three numbers with dots between them and one
    // newline, as in "zorconvert 1.2.3".
    EXPECT_TRUE(std::regex_match(version.out, std::regex("zorconvert [0-9]+\\.[0-9]+\\.[0-9]+\n")))
        << version.out;
}

}  // namespace
}  // namespace zorconvert::testing
