// File access of the scene file format: reading a whole file, and replacing a file through a
// temporary file and a rename.

#include "zorscene/SceneFile.h"

#include <fcntl.h>
#include <stdlib.h>  // NOLINT(modernize-deprecated-headers): mkstemp and realpath are POSIX
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>

#include "SceneFileFormat.h"
#include "SceneFileOutput.h"

namespace velorin::platform::scenefile {

const char* const SceneFile::kFormatName = "zorscene";
const int SceneFile::kFormatVersion = 1;

namespace {

std::string SystemError() {
    return std::strerror(errno);
}

}  // namespace

namespace {

/// A file's bytes in one buffer that is not filled before it is read into.
struct FileText {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
};

/// Reads the open file to its end. A regular file is read straight into a buffer of its size
/// (one byte more shows its end without a second buffer); other files (pipes) grow it.
FileText ReadWholeFile(int fd, const std::string& path) {
    struct stat status {};
    if (fstat(fd, &status) != 0) throw SceneFileError(path + ": cannot be read: " + SystemError());
    if (S_ISDIR(status.st_mode)) throw SceneFileError(path + ": is a folder, not a file");
    std::size_t capacity =
        S_ISREG(status.st_mode) ? static_cast<std::size_t>(status.st_size) + 1 : 1 << 16;
    FileText text;
    text.bytes.reset(new char[capacity]);
    for (;;) {
        if (text.size == capacity) {
            capacity *= 2;
            std::unique_ptr<char[]> grown(new char[capacity]);
            std::memcpy(grown.get(), text.bytes.get(), text.size);
            text.bytes = std::move(grown);
        }
        const ssize_t n = read(fd, text.bytes.get() + text.size, capacity - text.size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw SceneFileError(path + ": cannot be read: " + SystemError());
        if (n == 0) return text;
        text.size += static_cast<std::size_t>(n);
    }
}

}  // namespace

SceneDocuments SceneFile::Load(zorsdk_cm_infra::KZorSdkManager& manager, const std::string& path) {
    // The text is read straight into one buffer of the file's size: the reader works on it in
    // place and keeps no other copy.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw SceneFileError(path + ": cannot be opened: " + SystemError());
    FileText text;
    try {
        text = ReadWholeFile(fd, path);
    } catch (...) {
        close(fd);
        throw;
    }
    close(fd);
    // The text is this function's own: its pages go back to the system as the reader passes
    // them, so that the loaded scene and the whole text are not resident at once.
    return detail::LoadText(manager, std::string_view(text.bytes.get(), text.size), path,
                            text.bytes.get());
}

void SceneFile::WriteFileAtomically(const std::string& path, const std::string& text) {
    detail::OutputFile file(path);
    file.Write(text);
    file.Commit();
}

namespace detail {

OutputFile::OutputFile(const std::string& path) : mGivenPath(path), mTarget(path) {
    struct stat status {};
    if (stat(path.c_str(), &status) == 0) {
        if (!S_ISREG(status.st_mode)) {
            mFd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
            if (mFd < 0) Fail();
            return;
        }
        // A link to a file is kept: the file it leads to is the one replaced.
        char resolved[PATH_MAX];
        if (realpath(path.c_str(), resolved)) mTarget = resolved;
    }
    mTemporary = mTarget + ".tmp-XXXXXX";
    mFd = mkstemp(mTemporary.data());
    if (mFd < 0) {
        mTemporary.clear();
        Fail();
    }
}

OutputFile::~OutputFile() {
    if (mFd >= 0) close(mFd);
    if (!mDone && !mTemporary.empty()) unlink(mTemporary.c_str());
}

void OutputFile::Fail() {
    throw SceneFileError(mGivenPath + ": cannot be written: " + SystemError());
}

void OutputFile::Write(std::string_view text) {
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = write(mFd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) Fail();
        written += static_cast<std::size_t>(n);
    }
}

void OutputFile::Commit() {
    if (mTemporary.empty()) {
        const int fd = mFd;
        mFd = -1;
        if (close(fd) != 0) Fail();
        mDone = true;
        return;
    }
    // mkstemp makes the file readable by its owner only; give it the usual permissions.
    const mode_t mask = umask(0);
    umask(mask);
    if (fchmod(mFd, 0666 & ~mask) != 0 || fsync(mFd) != 0) Fail();
    const int fd = mFd;
    mFd = -1;
    if (close(fd) != 0) Fail();
    if (std::rename(mTemporary.c_str(), mTarget.c_str()) != 0) Fail();
    mDone = true;
}

}  // namespace detail

}  // namespace velorin::platform::scenefile
