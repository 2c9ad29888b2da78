#pragma once

// Several inputs in one call: each input runs in a worker process of its own (this program run
// again with one input), because the plug-in's class registration is process-wide. Up to N
// workers run at a time. Their output is passed on in the order of the inputs, a progress line
// is kept on standard error when it is a terminal, and a summary closes the run. A failed
// input does not stop the others.

#include <ostream>
#include <string>
#include <vector>

namespace zorconvert {

struct BatchJob {
    std::string input;
    std::string output;                  // for the summary
    std::vector<std::string> arguments;  // the worker's arguments after the program name
    std::string reportJson;              // where the worker writes its JSON report, or ""
};

struct BatchResult {
    std::string input;
    std::string output;
    int exitCode = 0;
    std::string error;       // the last line the worker wrote to standard error
    std::string reportJson;  // the worker's JSON report, or "" when it wrote none
};

/// Runs the jobs with at most jobs workers at a time. Worker output goes to out and err in input
/// order; the summary goes to out. Throws ToolError when a worker cannot be started.
std::vector<BatchResult> RunBatch(const std::vector<BatchJob>& jobs, int parallel,
                                  std::ostream& out, std::ostream& err);

/// The path of the running program, for starting workers.
std::string GetSelfExecutable();

}  // namespace zorconvert
