// File access of the scene file format: reading a whole file, and replacing a file through a
// temporary file and a rename.

#include "zorscene/SceneFile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace velorin::platform::scenefile {

const char* const SceneFile::kFormatName = "zorscene";
const int SceneFile::kFormatVersion = 1;

namespace {

std::string SystemError() {
    return std::strerror(errno);
}

}  // namespace

SceneDocuments SceneFile::Load(zorsdk_cm_infra::KZorSdkManager& manager, const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw SceneFileError(path + ": cannot be opened: " + SystemError());
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) throw SceneFileError(path + ": cannot be read: " + SystemError());
    return LoadFromText(manager, text.str(), path);
}

void SceneFile::Save(const zorsdk_cm_infra::KZorScene& scene, const std::string& path,
                     const std::vector<zorsdk_cm_infra::KZorDocument*>& extraDocuments) {
    // The whole text is made before the file is touched, so a scene that cannot be written
    // leaves no trace.
    WriteFileAtomically(path, ToText(scene, extraDocuments));
}

namespace {

/// Writes text straight into a file that is not a regular file (a terminal, a pipe,
/// /dev/stdout): such a file cannot be replaced by a rename, and must not be.
void WriteInPlace(const std::string& path, const std::string& text) {
    const int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) throw SceneFileError(path + ": cannot be written: " + SystemError());
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const std::string error = SystemError();
            close(fd);
            throw SceneFileError(path + ": cannot be written: " + error);
        }
        written += static_cast<std::size_t>(n);
    }
    close(fd);
}

}  // namespace

void SceneFile::WriteFileAtomically(const std::string& givenPath, const std::string& text) {
    std::string path = givenPath;
    struct stat status {};
    if (stat(givenPath.c_str(), &status) == 0) {
        if (!S_ISREG(status.st_mode)) {
            WriteInPlace(givenPath, text);
            return;
        }
        // A link to a file is kept: the file it leads to is the one replaced.
        char resolved[PATH_MAX];
        if (realpath(givenPath.c_str(), resolved)) path = resolved;
    }
    std::string temporary = path + ".tmp-XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) throw SceneFileError(givenPath + ": cannot be written: " + SystemError());
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = write(fd, text.data() + written, text.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            const std::string error = SystemError();
            close(fd);
            unlink(temporary.c_str());
            throw SceneFileError(givenPath + ": cannot be written: " + error);
        }
        written += static_cast<std::size_t>(n);
    }
    // mkstemp makes the file readable by its owner only; give it the usual permissions.
    const mode_t mask = umask(0);
    umask(mask);
    if (fchmod(fd, 0666 & ~mask) != 0 || fsync(fd) != 0 || close(fd) != 0) {
        const std::string error = SystemError();
        unlink(temporary.c_str());
        throw SceneFileError(givenPath + ": cannot be written: " + error);
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        const std::string error = SystemError();
        unlink(temporary.c_str());
        throw SceneFileError(givenPath + ": cannot be written: " + error);
    }
}

}  // namespace velorin::platform::scenefile
