// Hostile and extreme files through the real tool, one per kind of fault that once crashed it,
// lost data or was let through: each must end with its exit code and a message that names the
// file, never with a signal, and nothing the tool prints may carry a raw control character
// from a name.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>

#include "ToolRun.h"

namespace zorconvert::testing {
namespace {

using namespace zorconvert::testing;
namespace fs = std::filesystem;

// The paths come from build macros, so the same test runs the tool from any build folder.
const std::string kTool = ZORCONVERT_PATH;
const fs::path kSource = PROJECT_SOURCE_DIR;

std::string Example(const char* name) {
    return ReadFile(kSource / "examples" / name);
}

/// text with its first occurrence of from replaced by to; the row is wrong if there is none.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    // Throwing when the text is missing keeps a row honest: if an example is edited and the
    // fragment disappears, the row fails instead of running the tool on an unchanged file.
    const std::size_t at = text.find(from);
    if (at == std::string::npos) throw std::logic_error("no \"" + from + "\" to replace");
    return text.replace(at, from.size(), to);
}

// Depth 2 with inside "1" gives [[1]]. With nothing inside, the innermost pair is an empty array.
std::string Nested(std::size_t depth, const std::string& inside = "") {
    return std::string(depth, '[') + inside + std::string(depth, ']');
}

/// Objects each holding the next under "k", with a key after it: {"k": {"k": 1, "z": 0}, "z": 0}.
std::string NestedObjects(std::size_t depth) {
    std::string text;
    // Both halves are built by loops, so a large depth uses no stack in the test itself. Depth 0
    // gives just 1.
    for (std::size_t i = 0; i < depth; ++i) text += "{\"k\": ";
    text += "1";
    for (std::size_t i = 0; i < depth; ++i) text += ", \"z\": 0}";
    return text;
}

/// A scene whose nodes hang from one another, depth levels below the root.
std::string DeepHierarchy(int depth) {
    // Ids 1 and 2 belong to the scene and its root node, so the chain's ids start at 3.
    std::string objects = R"({"id": 1, "class": "KZorScene", "name": "Deep", "rootNode": 2},
    {"id": 2, "class": "KZorNode", "name": "RootNode"})";
    std::string connections = R"({"src": 2, "dst": 1})";
    for (int i = 0; i < depth; ++i) {
        const std::string id = std::to_string(i + 3);
        objects +=
            ",\n    {\"id\": " + id + ", \"class\": \"KZorNode\", \"name\": \"N" + id + "\"}";
        // Each node is connected twice, to the scene and to its parent. For i = 0, node 3 hangs
        // from node 2, the root; for i = 1, node 4 hangs from node 3.
        connections += ", {\"src\": " + id + ", \"dst\": 1}, {\"src\": " + id +
                       ", \"dst\": " + std::to_string(i + 2) + "}";
    }
    return "{\"format\": \"zorscene\", \"version\": 1, \"scene\": 1,\n  \"objects\": [\n    " +
           objects + "\n  ],\n  \"connections\": [" + connections + "]\n}\n";
}

// The schemas array is left open on purpose. Whoever appends to this must close it before starting
// the next key, as the "]," in the builders below does.
const char* const kLibraryStart =
    R"({"format": "vlrnassetlib", "version": 1, "name": "Hostile",
  "schemas": [{"name": "S", "assetType": "materialappearance"})";

/// A library of one definition "D" whose property "p" is given by property.
std::string OneDefinition(const std::string& property) {
    // The property is pasted in as it stands, so it must be a complete JSON object.
    return std::string(kLibraryStart) +
           "],\n  \"definitions\": [{\"name\": \"D\", \"schema\": \"S\", \"properties\": [" +
           property + "]}]}\n";
}

/// Definitions each connecting the next to their property, count long.
std::string DefinitionChain(int count) {
    std::string definitions;
    for (int i = 0; i < count; ++i) {
        // Every definition but the last names its successor, which appears later in the file. A
        // count of 2 gives D0 connected to D1, and D1 with no connection, so the chain ends
        // without a cycle or an unknown name.
        definitions += std::string(i ? ",\n" : "") + "{\"name\": \"D" + std::to_string(i) +
                       "\", \"schema\": \"S\", \"properties\": [{\"name\": \"p\", \"type\": "
                       "\"color\", \"value\": [0, 0, 0, 1]" +
                       (i + 1 < count ? ", \"connected\": [\"D" + std::to_string(i + 1) + "\"]"
                                      : std::string()) +
                       "}]}";
    }
    return std::string(kLibraryStart) + "],\n  \"definitions\": [" + definitions + "]}\n";
}

/// Schemas each the parent of the next, count long.
std::string SchemaChain(int count) {
    std::string schemas = R"({"name": "S0", "assetType": "materialappearance"})";
    // Starts at 1 because S0 has no parent. Each schema names the one just before it, so parents
    // always precede their children in the file.
    for (int i = 1; i < count; ++i)
        schemas += ",\n{\"name\": \"S" + std::to_string(i) +
                   "\", \"assetType\": \"materialappearance\", \"parent\": \"S" +
                   std::to_string(i - 1) + "\"}";
    return "{\"format\": \"vlrnassetlib\", \"version\": 1, \"schemas\": [" + schemas + "]}\n";
}

/// A saved instance with an instance connected to its property, and so on, depth levels deep.
std::string NestedInstances(int depth) {
    // The text grows from the innermost instance outwards, each round wrapping what is there.
    // Depth 1 gives two instances, one connected to the other's p; depth 150 gives 151.
    std::string instance = R"({"definition": "D"})";
    for (int i = 0; i < depth; ++i)
        instance = "{\"definition\": \"D\", \"connected\": {\"p\": [" + instance + "]}}";
    return std::string(kLibraryStart) +
           "],\n  \"definitions\": [{\"name\": \"D\", \"schema\": \"S\", \"properties\": "
           "[{\"name\": \"p\", \"type\": \"color\", \"value\": [0, 0, 0, 1]}]}],\n"
           "  \"instances\": [" +
           instance + "]}\n";
}

// The rows below fill these fields by position, so the order matters; then comes last with a
// default so that rows can omit it.
struct HostileCase {
    // Also names the scratch folder and the generated test, so it must be unique and hold only
    // letters, digits and underscores.
    const char* name;
    const char* file;  // written into the scratch folder by make
    // A function rather than a string, so the examples are read and the large texts built only
    // when the row's test runs.
    std::function<std::string()> make;
    std::vector<std::string> args;
    int exitCode;
    const char* message;                 // a regular expression standard error must hold
    std::vector<std::string> then = {};  // run afterwards on what the first run wrote: exit 0
};

void PrintTo(const HostileCase& c, std::ostream* out) {
    *out << c.name;
}

// Follows the file name in an error: an optional line and column, then a message on one line, as
// in ":12:5: some text" and a newline.
const char* const kNamesFile = "(:[0-9]+:[0-9]+)?: [^\n]+\n$";

const HostileCase kHostileCases[] = {
    {"number_too_large_in_a_scene",
     "big.zorscene",
     [] { return Replace(Example("interior.zorscene"), "\"value\": 0.3}", "\"value\": 1e400}"); },
     {"upgrade", "big.zorscene", "-o", "o.zorscene"},
     3,
     "^zorconvert: error: big\\.zorscene"},
    {"number_too_large_in_a_library",
     "big.vlrnlib",
     [] { return OneDefinition(R"({"name": "x", "type": "scalar", "value": 1e400})"); },
     {"upgrade", "interior.zorscene", "--library", "big.vlrnlib", "-o", "o.zorscene"},
     3,
     "^zorconvert: error: big\\.vlrnlib"},
    {"scene_version_nested_deep",
     "deep.zorscene",
     [] {
         // The nested arrays stand where the version number belongs, so the depth is met in a
         // field that should hold a plain integer.
         return Replace(Example("interior.zorscene"), "\"version\": 1",
                        "\"version\": " + Nested(100000));
     },
     {"inspect", "deep.zorscene"},
     3,
     "^zorconvert: error: deep\\.zorscene"},
    {"library_objects_nested_deep_with_keys_after",
     "deep.vlrnlib",
     [] {
         // The key after each inner object makes a reader return to every outer level, not just
         // descend.
         return OneDefinition(
             "{\"name\": \"x\", \"type\": \"scalar\", \"value\": " + NestedObjects(3000) + "}");
     },
     {"upgrade", "interior.zorscene", "--library", "deep.vlrnlib", "-o", "o.zorscene"},
     3,
     "^zorconvert: error: deep\\.vlrnlib"},
    {"node_hierarchy_100000_deep",
     "deep.zorscene",
     [] { return DeepHierarchy(100000); },
     {"all", "deep.zorscene", "-o", "out.zorscene"},
     0,
     "^OK deep\\.zorscene -> out\\.zorscene: ",
     {"lights", "out.zorscene", "-o", "again.zorscene"}},
    {"instances_connected_150_deep",
     "nested.vlrnlib",
     [] { return NestedInstances(150); },
     {"translate", "nested.vlrnlib", "-o", "out.vlrnlib"},
     0,
     "^OK nested\\.vlrnlib -> ",
     {"translate", "out.vlrnlib", "--dry-run"}},
    {"definitions_connected_100000_long",
     "chain.vlrnlib",
     [] { return DefinitionChain(100000); },
     {"translate", "chain.vlrnlib", "-o", "out.vlrnlib"},
     0,
     "^OK chain\\.vlrnlib -> ",
     {"translate", "out.vlrnlib", "--dry-run"}},
    {"schemas_derived_3000_long",
     "schemas.vlrnlib",
     [] { return SchemaChain(3000); },
     {"translate", "schemas.vlrnlib", "-o", "out.vlrnlib"},
     0,
     "^OK schemas\\.vlrnlib -> ",
     {"translate", "out.vlrnlib", "--dry-run"}},
    {"single_precision_overflow_round_trips",
     "overflow.vlrnlib",
     [] {
         // 1e39 fits a double but exceeds the largest float, about 3.4e38. Unlike 1e400, which is
         // beyond a double too, it must be accepted, and the output must load again.
         return Replace(Example("materials.vlrnlib"), "\"ceramic_bump_amount\": 0.3,",
                        "\"ceramic_bump_amount\": 1e39,");
     },
     {"translate", "overflow.vlrnlib", "-o", "out.vlrnlib"},
     0,
     "^OK overflow\\.vlrnlib -> ",
     {"translate", "out.vlrnlib", "--dry-run"}},
    {"nul_in_a_name",
     "nul.zorscene",
     [] {
         // The doubled backslash writes the six-character JSON escape, so the NUL appears only on
         // decoding. The row raw_nul_after_the_text puts the byte itself in the file.
         return Replace(Example("interior.zorscene"), "\"name\": \"Oak Floor\"",
                        "\"name\": \"Oak \\u0000 Floor\"");
     },
     {"upgrade", "nul.zorscene", "-o", "o.zorscene"},
     3,
     "^zorconvert: error: nul\\.zorscene.*NUL"},
    {"nul_in_a_class_name",
     "nul.zorscene",
     [] {
         // The part before the NUL is a valid class name, so a reader that stopped at the NUL
         // would wrongly accept it.
         return Replace(Example("interior.zorscene"), "\"class\": \"KZorSurfacePhong\"",
                        "\"class\": \"KZorSurfacePhong\\u0000junk\"");
     },
     {"upgrade", "nul.zorscene", "-o", "o.zorscene"},
     3,
     "^zorconvert: error: nul\\.zorscene.*NUL"},
    {"raw_nul_after_the_text",
     "nul.zorscene",
     [] { return Example("interior.zorscene") + std::string(1, '\0') + "junk"; },
     {"upgrade", "nul.zorscene", "-o", "o.zorscene"},
     3,
     "^zorconvert: error: nul\\.zorscene"},
    {"integer_out_of_range",
     "range.zorscene",
     [] {
         // This is 2^64 - 1, the largest unsigned 64-bit value, too large for any signed 64-bit
         // integer.
         return Replace(Example("interior.zorscene"), "\"type\": \"Enum\", \"value\": 1}",
                        "\"type\": \"Enum\", \"value\": 18446744073709551615}");
     },
     {"upgrade", "range.zorscene", "-o", "o.zorscene"},
     3,
     "^zorconvert: error: range\\.zorscene"},
    {"control_characters_in_a_name_are_shown_escaped",
     "names.zorscene",
     [] {
         // The file holds JSON escapes for ESC and a newline. The report must show them as visible
         // text; four backslashes in the pattern match one printed backslash.
         return Replace(Example("interior.zorscene"), "\"name\": \"Chrome\"",
                        "\"name\": \"Chr\\u001b[31mome\\nX\"");
     },
     {"upgrade", "names.zorscene", "-o", "o.zorscene", "--report"},
     0,
     "Chr\\\\x1b\\[31mome\\\\nX +left: own Phong/Lambert material",
     {"inspect", "o.zorscene", "--dot", "-"}},
    {"control_characters_in_an_error_are_shown_escaped",
     "names.zorscene",
     [] {
         return Replace(Example("interior.zorscene"), "\"type\": \"Enum\"",
                        "\"type\": \"En\\u001b[2Jum\"");
     },
     {"upgrade", "names.zorscene", "-o", "o.zorscene"},
     3,
     "^zorconvert: error: names\\.zorscene.*En\\\\x1b\\[2Jum"},
};

class HostileInput : public ::testing::TestWithParam<HostileCase> {};

// Each row gets a fresh folder holding the interior example and its own made file. The tool runs
// there, its exit code and standard error are checked, and an optional second run must accept what
// the first wrote.
TEST_P(HostileInput, EndsWithItsExitCodeAndAPlainMessage) {
    const HostileCase& c = GetParam();
    const fs::path folder = fs::path(SCRATCH_DIR) / (std::string("hostile_") + c.name);
    // Clearing the folder first stops an o.zorscene left by an earlier run from failing the check
    // for leftover output.
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::copy_file(kSource / "examples" / "interior.zorscene", folder / "interior.zorscene");
    WriteFile(folder / c.file, c.make());

    const ToolRun run = RunProgram(kTool, c.args, folder);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err.substr(0, 2000);
    EXPECT_TRUE(std::regex_search(run.err, std::regex(c.message))) << run.err.substr(0, 2000);
    if (c.exitCode != 0) {
        EXPECT_TRUE(std::regex_search(
            run.err, std::regex(std::string("^zorconvert: error: ") + c.file + kNamesFile)))
            << run.err.substr(0, 2000);
        // A failed run must leave no output. This relies on failing rows that write a file naming
        // it o.zorscene.
        EXPECT_FALSE(fs::exists(folder / "o.zorscene"));
    }
    // Stays empty when a row has no second run, so the escape check below can read it regardless.
    ToolRun then;
    if (!c.then.empty()) {
        then = RunProgram(kTool, c.then, folder);
        EXPECT_EQ(then.exitCode, 0) << then.err.substr(0, 2000);
    }
    // Names reach the terminal escaped: no byte of them can move the cursor or break a line.
    for (const std::string* text :
         std::vector<const std::string*>{&run.out, &run.err, &then.out, &then.err})
        EXPECT_EQ(text->find('\x1b'), std::string::npos) << text->substr(0, 2000);
}

INSTANTIATE_TEST_SUITE_P(Tool, HostileInput, ::testing::ValuesIn(kHostileCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zorconvert::testing
