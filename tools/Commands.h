#pragma once

// The subcommands of zorconvert, each run on one input in this process.
//
// Streams: standard output carries only data that was asked for with "-" as an output (the
// scene or library with -o -, the graph with --dot -, the report with --report-json -), and
// the summary of inspect when no graph goes there. Everything meant for people goes to
// standard error: the status line of the input, the report tables, warnings and errors.

#include <string>

namespace zorconvert {

enum class Command { Upgrade, Lights, All, Translate, Inspect };

/// The subcommand's name on the command line.
const char* GetCommandName(Command command);

struct CommandOptions {
    Command command = Command::Upgrade;
    std::string output;   // the converted scene or library ("-": standard output)
    std::string library;  // an asset library file; "" for the embedded default library
    bool replacePhongLambert = false;
    bool includeGeneric = false;  // translate: also translate materials that are Generic
    bool report = false;          // print the report as tables
    std::string reportJson;       // write the report as JSON here ("-": standard output)
    bool dryRun = false;          // convert and report, but write no scene, library or graph
    std::string dot;              // inspect: write the scene graph here ("-": standard output)
    bool quiet = false;           // no status line, no notes; errors only
    bool inPlace = false;         // the output is the input itself, replaced once all went well
    bool check = false;           // check the scene SDK's invariants after the conversion
    // Not an option: nothing runs after this input but the end of the process, so its scene is
    // left for the system to take back (see ConversionSession::LeaveToProcessExit).
    bool lastInProcess = false;
};

/// Runs the command on one input. Its outputs are written all or nothing: when one cannot be
/// written, none is, and the report table still goes to standard error. Ends with the input's
/// status line ("OK input -> output: ...") on standard error unless quiet. Throws ToolError:
/// bad input (3) for what cannot be read or converted, failure (1) for what cannot be written.
void RunCommand(const CommandOptions& options, const std::string& input);

/// The path an --in-place run writes: the input's own file, links followed, so that a link
/// stays a link to the converted file.
std::string GetInPlaceOutput(const std::string& input);

}  // namespace zorconvert
