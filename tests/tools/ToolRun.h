#pragma once

// Runs the real zorconvert in a scratch folder and gives back what it did, for the tests that
// hold the command line to its promises: exit codes, what goes to which stream, which files
// are written and which are left alone.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace zorconvert::testing {

struct ToolRun {
    int exitCode = -1;
    std::string out;  // standard output
    std::string err;  // standard error
};

/// Runs program with args in folder; standard input is empty. On a terminal (a pseudo
/// terminal for both streams), out holds what was written to it and err is empty.
ToolRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::filesystem::path& folder, bool onTerminal = false);

/// Runs a shell command line in folder (for pipes).
ToolRun RunShell(const std::string& commandLine, const std::filesystem::path& folder);

/// Every regular file under folder with its bytes, by path relative to it.
std::map<std::string, std::string> SnapshotFolder(const std::filesystem::path& folder);

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& text);

/// The program on the search path, or "" when there is none.
std::string FindOnPath(const std::string& program);

}  // namespace zorconvert::testing
