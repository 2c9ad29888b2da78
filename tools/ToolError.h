#pragma once

#include <stdexcept>
#include <string>

namespace zorconvert {

/// The exit codes of the tool.
enum ExitCode : int {
    kExitDone = 0,
    kExitFailure = 1,      // an output could not be written, or a worker could not be run
    kExitUsage = 2,        // the command line is wrong
    kExitBadInput = 3,     // an input file cannot be read
    kExitBatchFailed = 4,  // some inputs of a batch failed
    kExitInternal = 70,    // the tool itself went wrong (EX_SOFTWARE of sysexits.h)
};

/// The one error type of the tool. Thrown wherever the tool cannot go on and caught once, at
/// the command line's boundary, which prints the message and exits with the code.
class ToolError : public std::runtime_error {
public:
    ToolError(ExitCode code, const std::string& message)
        : std::runtime_error(message), mCode(code) {}
    ExitCode GetExitCode() const { return mCode; }

private:
    ExitCode mCode;
};

}  // namespace zorconvert
