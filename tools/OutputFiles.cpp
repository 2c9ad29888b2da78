/*
 * Checks planned output paths against the inputs and each other, then stages output texts and
 * moves them into place. RefuseOutputsOverInputs stands alone and touches no file. In an
 * OutputSet, Add records each temporary file and made folder before going on, Commit renames the
 * files and empties those records, and Abandon removes whatever is still recorded. The destructor
 * calls Abandon, so a set that is dropped without Commit, or left by an exception, cleans up after
 * itself.
 */
#include "OutputFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>

#include "ToolError.h"

namespace zorconvert {

namespace fs = std::filesystem;

const char* const kStandardOutputName = "(standard output)";

namespace {

// Inode numbers are unique only within one device, so both fields take part in the ordering that
// the maps use.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator<(const FileIdentity& other) const {
        return device != other.device ? device < other.device : inode < other.inode;
    }
};

/// The file a path names, following links; nothing when there is none.
std::optional<FileIdentity> IdentifyFile(const std::string& path) {
    struct stat status {};
    // Any failure of stat counts as no file, not just a missing one.
    if (stat(path.c_str(), &status) != 0) return std::nullopt;
    return FileIdentity{status.st_dev, status.st_ino};
}

std::string AbsolutePath(const std::string& path) {
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    if (error) return fs::path(path).lexically_normal().string();
    // Resolves links in the part of the path that exists and normalizes the rest, so "out.json"
    // and "./out.json" compare equal before either exists. On an error the path is only normalized
    // as text.
    const fs::path resolved = fs::weakly_canonical(absolute, error);
    return error ? absolute.lexically_normal().string() : resolved.string();
}

std::string Describe(const PlannedOutput& output) {
    if (output.option == "--out-dir") return "--out-dir would write " + output.path + ", which";
    return output.option + " " + output.path;
}

std::string SystemError() {
    return std::strerror(errno);
}

}  // namespace

void RefuseOutputsOverInputs(const std::vector<std::string>& inputs,
                             const std::vector<PlannedOutput>& outputs) {
    std::map<FileIdentity, const std::string*> inputFiles;
    for (const std::string& input : inputs)
        if (const auto identity = IdentifyFile(input)) inputFiles.emplace(*identity, &input);

    std::map<std::string, const PlannedOutput*> byPath;
    std::map<FileIdentity, const PlannedOutput*> byFile;
    const PlannedOutput* onStandardOutput = nullptr;
    for (const PlannedOutput& output : outputs) {
        if (output.path == "-") {
            if (onStandardOutput)
                throw ToolError(kExitUsage, onStandardOutput->option + " and " + output.option +
                                                " both write to standard output; give one of "
                                                "them a file");
            onStandardOutput = &output;
            continue;
        }
        const auto identity = IdentifyFile(output.path);
        if (identity) {
            const auto input = inputFiles.find(*identity);
            if (input != inputFiles.end())
                throw ToolError(kExitUsage,
                                Describe(output) + " is the same file as the input " +
                                    *input->second +
                                    "; give another output (or --in-place to replace the "
                                    "input with its conversion)");
        }
        // The path lookup catches outputs that do not exist yet; the identity lookup catches
        // existing files reached by different names, such as through a hard link.
        const PlannedOutput* other = nullptr;
        if (const auto it = byPath.find(AbsolutePath(output.path)); it != byPath.end())
            other = it->second;
        else if (const auto same = identity ? byFile.find(*identity) : byFile.end();
                 same != byFile.end())
            other = same->second;
        if (other)
            throw ToolError(kExitUsage, Describe(*other) + " and " + Describe(output) +
                                            " are the same file; give each output its own");
        byPath.emplace(AbsolutePath(output.path), &output);
        if (identity) byFile.emplace(*identity, &output);
    }
}

OutputSet::~OutputSet() {
    Abandon();
}

void OutputSet::Add(const std::string& path, const std::string& text) {
    Add(path, [&](const Sink& sink) { sink(text); });
}

namespace {

/// A replaced file keeps its permissions; a new one gets those the user's umask allows.
mode_t GetOutputMode(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) == 0) return status.st_mode & 07777;
    // umask can only be read by setting it, so it is set to 0 and put back at once. With a umask
    // of 022 a new file gets 0666 & ~022 = 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

void OutputSet::Add(const std::string& path, const std::function<void(const Sink&)>& write) {
    if (path == "-") {
        write([&](std::string_view piece) { mStandardOutput += piece; });
        mHasStandardOutput = true;
        return;
    }
    const fs::path target(path);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");

    // The folders that are missing, outermost first, so that they can be removed again.
    std::vector<fs::path> missing;
    std::error_code error;
    // Climbs from the target's folder to the first one that exists. For "a/b/c/x.json" with only
    // "a" present, missing becomes "a/b", "a/b/c". A relative path ends the loop at an empty
    // parent, a root at a parent equal to itself.
    for (fs::path f = folder; !f.empty() && !fs::exists(f, error); f = f.parent_path()) {
        missing.insert(missing.begin(), f);
        if (f == f.parent_path()) break;
    }
    for (const fs::path& f : missing) {
        // A false result without an error means the folder is already there, which is no failure.
        if (!fs::create_directory(f, error) && error)
            throw ToolError(kExitFailure, path + ": cannot be written: the folder " + f.string() +
                                              " cannot be made: " + error.message());
        mMadeFolders.push_back(f.string());
    }
    if (!fs::is_directory(folder, error))
        throw ToolError(kExitFailure,
                        path + ": cannot be written: " + folder.string() + " is not a folder");

    // Lying in the target's own folder keeps the later rename within one directory. mkstemp
    // overwrites the X's in this string, so afterwards it holds the real name.
    std::string temporary =
        (folder / ("." + target.filename().string() + ".zorconvert-XXXXXX")).string();
    const int fd = mkstemp(temporary.data());
    if (fd < 0) throw ToolError(kExitFailure, path + ": cannot be written: " + SystemError());
    // Recorded before anything is written, so that Abandon finds the file if a later step throws.
    mStaged.push_back(Staged{path, temporary});

    // mkstemp creates the file readable and writable by its owner only, so the mode has to be set
    // explicitly.
    bool written = fchmod(fd, GetOutputMode(path)) == 0;
    try {
        write([&](std::string_view text) {
            // write may take only part of a piece: if 4 of 10 bytes go out, the next round starts
            // at offset 4 with 6 left. After a failure written stays false and later pieces are
            // skipped.
            for (std::size_t done = 0; written && done < text.size();) {
                const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
                if (n < 0 && errno == EINTR) continue;
                written = n > 0;
                if (written) done += static_cast<std::size_t>(n);
            }
        });
    } catch (...) {
        close(fd);
        throw;
    }
    written = written && fsync(fd) == 0;
    // The message is taken before close, which may change errno.
    const std::string reason = written ? "" : SystemError();
    if (close(fd) != 0 && written)
        throw ToolError(kExitFailure, path + ": cannot be written: " + SystemError());
    if (!written) throw ToolError(kExitFailure, path + ": cannot be written: " + reason);
}

void OutputSet::Commit() {
    for (std::size_t i = 0; i < mStaged.size(); ++i) {
        if (std::rename(mStaged[i].temporary.c_str(), mStaged[i].path.c_str()) != 0) {
            const std::string reason = SystemError();
            throw ToolError(kExitFailure, mStaged[i].path + ": cannot be written: " + reason);
        }
        // An empty name marks the file as in place, so Abandon passes over it if a later rename
        // throws.
        mStaged[i].temporary.clear();
    }
    mStaged.clear();
    mMadeFolders.clear();
    if (mHasStandardOutput) {
        std::cout << mStandardOutput;
        std::cout.flush();
        mHasStandardOutput = false;
        if (!std::cout)
            throw ToolError(kExitFailure, std::string(kStandardOutputName) + ": cannot be written");
    }
}

void OutputSet::Abandon() {
    for (const Staged& staged : mStaged)
        if (!staged.temporary.empty()) std::remove(staged.temporary.c_str());
    mStaged.clear();
    std::error_code error;
    // Innermost folders go first, after the temporary files, because fs::remove deletes only empty
    // folders. One that has gained other content stays, and the error is ignored.
    for (auto it = mMadeFolders.rbegin(); it != mMadeFolders.rend(); ++it) fs::remove(*it, error);
    mMadeFolders.clear();
    mStandardOutput.clear();
    mHasStandardOutput = false;
}

}  // namespace zorconvert
