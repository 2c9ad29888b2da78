#pragma once

// Several inputs in one call: each input runs in a worker process of its own (this program run
// again with one input), because the plug-in's class registration is process-wide. Up to N
// workers run at a time. Their output is passed on in the order of the inputs, each input's
// status line included ("OK ..." from the worker, or "ERR input: reason" made here from the
// worker's error), and a progress line "[37/300]" is kept in place on standard error when
// asked for. A failed input does not stop the others.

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
    std::string error;       // why the worker failed: its error message, or how it ended
    std::string reportJson;  // the worker's JSON report, or "" when it wrote none
};

/// Runs the jobs with at most parallel workers at a time. Worker output goes to out and err in
/// input order; progress (for a terminal) is drawn on err. Throws ToolError when a worker
/// cannot be started.
std::vector<BatchResult> RunBatch(const std::vector<BatchJob>& jobs, int parallel, bool progress,
                                  std::ostream& out, std::ostream& err);

/// The path of the running program, for starting workers.
std::string GetSelfExecutable();

}  // namespace zorconvert
