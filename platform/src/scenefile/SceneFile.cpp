// File access of the scene file format: reading a whole file, and replacing a file through a
// temporary file and a rename.

#include "zorscene/SceneFile.h"

#include <fcntl.h>
#include <stdlib.h>  // NOLINT(modernize-deprecated-headers): mkstemp and realpath are POSIX
#include <sys/mman.h>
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

/// A file's bytes in one buffer: the file mapped read-only when it can be, else (a pipe, a
/// file the system cannot map) read into a buffer that is not filled before it is read into.
/// A mapping costs neither the copy nor the page faults of fresh memory, its pages can be
/// handed back and read again from the file, and it is released when loading ends.
class FileText {
public:
    FileText() = default;
    FileText(const FileText&) = delete;
    FileText& operator=(const FileText&) = delete;
    ~FileText() {
        if (mMapped) munmap(mMapped, mSize);
    }

    /// Maps a regular file of size bytes; false when the system refuses.
    bool Map(int fd, std::size_t size) {
        void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (mapped == MAP_FAILED) return false;
        // The reader goes through the text once, front to back.
        madvise(mapped, size, MADV_SEQUENTIAL);
        mMapped = static_cast<char*>(mapped);
        mSize = size;
        return true;
    }

    /// Reads the open file to its end. A regular file is read straight into a buffer of its
    /// size (one byte more shows its end without a second buffer); other files grow it.
    void Read(int fd, const struct stat& status, const std::string& path);

    std::string_view Text() const { return {mMapped ? mMapped : mBytes.get(), mSize}; }
    /// The buffer whose pages the reader may hand back.
    char* GiveBack() const { return mMapped ? mMapped : mBytes.get(); }

private:
    char* mMapped = nullptr;
    std::unique_ptr<char[]> mBytes;
    std::size_t mSize = 0;
};

void FileText::Read(int fd, const struct stat& status, const std::string& path) {
    std::size_t capacity =
        S_ISREG(status.st_mode) ? static_cast<std::size_t>(status.st_size) + 1 : 1 << 16;
    mBytes.reset(new char[capacity]);
    for (;;) {
        if (mSize == capacity) {
            capacity *= 2;
            std::unique_ptr<char[]> grown(new char[capacity]);
            std::memcpy(grown.get(), mBytes.get(), mSize);
            mBytes = std::move(grown);
        }
        const ssize_t n = read(fd, mBytes.get() + mSize, capacity - mSize);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw SceneFileError(path + ": cannot be read: " + SystemError());
        if (n == 0) return;
        mSize += static_cast<std::size_t>(n);
    }
}

/// The whole text of the open file.
void TakeText(int fd, const std::string& path, FileText& text) {
    struct stat status {};
    if (fstat(fd, &status) != 0) throw SceneFileError(path + ": cannot be read: " + SystemError());
    if (S_ISDIR(status.st_mode)) throw SceneFileError(path + ": is a folder, not a file");
    if (S_ISREG(status.st_mode) && status.st_size > 0 &&
        text.Map(fd, static_cast<std::size_t>(status.st_size)))
        return;
    text.Read(fd, status, path);
}

}  // namespace

SceneDocuments SceneFile::Load(zorsdk_cm_infra::KZorSdkManager& manager, const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw SceneFileError(path + ": cannot be opened: " + SystemError());
    FileText text;
    try {
        TakeText(fd, path, text);
    } catch (...) {
        close(fd);
        throw;
    }
    close(fd);
    // The text is this function's own: its pages go back to the system as the reader passes
    // them, so that the loaded scene and the whole text are not resident at once.
    return detail::LoadText(manager, text.Text(), path, detail::GivenText{text.GiveBack()});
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
