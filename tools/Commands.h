#pragma once

// The subcommands of zorconvert, each run on one input in this process.

#include <ostream>
#include <string>

namespace zorconvert {

enum class Command { Upgrade, Lights, All, Translate, Inspect };

/// The subcommand's name on the command line.
const char* GetCommandName(Command command);

struct CommandOptions {
    Command command = Command::Upgrade;
    std::string output;   // the converted scene or library; "" with --dry-run
    std::string library;  // an asset library file; "" for the embedded default library
    bool replacePhongLambert = false;
    bool includeGeneric = false;
    bool report = false;     // print the report as a table
    std::string reportJson;  // write the report as JSON to this file
    bool dryRun = false;     // convert and report, but write no scene, library or graph
    std::string dot;         // inspect: write the scene graph here ("-" for standard output)
};

/// Runs the command on one input, printing to out what the command prints (the inspect
/// summary, the report table). Throws ToolError.
void RunCommand(const CommandOptions& options, const std::string& input, std::ostream& out);

}  // namespace zorconvert
