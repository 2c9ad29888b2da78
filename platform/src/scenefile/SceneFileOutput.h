#pragma once

// Writing a file so that no reader ever sees part of it: the text goes to a temporary file next
// to the target, which is renamed over it once complete. Files that are not regular files (a
// terminal, a pipe, /dev/stdout) cannot be replaced by a rename, and must not be: they are
// written in place.

#include <string>
#include <string_view>

namespace velorin::platform::scenefile::detail {

class OutputFile {
public:
    /// Opens the temporary file (or the file itself, when it is not a regular file). Throws
    /// SceneFileError naming path.
    explicit OutputFile(const std::string& path);
    /// Removes the temporary file unless Commit succeeded.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void Write(std::string_view text);
    /// Flushes the file to disk and renames it over the target.
    void Commit();

private:
    [[noreturn]] void Fail();

    std::string mGivenPath;
    std::string mTarget;     // the file replaced: the given path, or where its link leads
    std::string mTemporary;  // empty when writing in place
    int mFd = -1;
    bool mDone = false;
};

}  // namespace velorin::platform::scenefile::detail
