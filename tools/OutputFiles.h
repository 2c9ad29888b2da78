#pragma once

// Where the tool writes, and how. Outputs are checked against the inputs before any work, so
// that no mistyped path replaces a source file; and the outputs of one input are written all
// or nothing: each to a temporary file beside its place, all renamed into place only once every
// one of them was written.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zorconvert {

/// The name under which "-" writes to standard output, for messages.
extern const char* const kStandardOutputName;  // "(standard output)"

/// An output named on the command line (or made from --out-dir), with the option that named it.
struct PlannedOutput {
    std::string option;  // "-o", "--dot", "--report-json", "--out-dir"
    std::string path;    // "-" for standard output
    std::string input;   // for --out-dir: the input this output is made for; else ""
};

/// Refuses (ToolError, usage) any output that is the same file as an input, through links too
/// (same device and inode), and two outputs that would be the same file, or more than one on
/// standard output. Outputs that do not exist yet are compared by their absolute path.
void RefuseOutputsOverInputs(const std::vector<std::string>& inputs,
                             const std::vector<PlannedOutput>& outputs);

/// The outputs of one input. Add writes each at once to a temporary file next to its place
/// (making missing parent folders), so that a failure shows before anything is replaced;
/// Commit renames them all into place and then writes what goes to standard output. Whatever
/// was not committed is removed when the set goes, folders it made included.
class OutputSet {
public:
    OutputSet() = default;
    ~OutputSet();
    OutputSet(const OutputSet&) = delete;
    OutputSet& operator=(const OutputSet&) = delete;

    /// Writes text for path ("-": standard output, held until Commit). Throws ToolError
    /// (failure) naming the path when it cannot be written.
    void Add(const std::string& path, const std::string& text);
    /// A text handed over piece by piece: write calls the sink it is given with each piece in
    /// order, so that a large text is never held whole. What write throws goes on (the
    /// temporary file is removed with the set).
    using Sink = std::function<void(std::string_view)>;
    void Add(const std::string& path, const std::function<void(const Sink&)>& write);
    /// Puts every output in place. Throws ToolError (failure) naming the path that failed.
    void Commit();
    /// Removes every temporary file and made folder; nothing of this set is left.
    void Abandon();

private:
    struct Staged {
        std::string path;
        std::string temporary;
    };
    std::vector<Staged> mStaged;
    std::vector<std::string> mMadeFolders;  // outermost first
    std::string mStandardOutput;
    bool mHasStandardOutput = false;
};

}  // namespace zorconvert
