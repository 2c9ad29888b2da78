/*
 * Runs a list of jobs as child processes of the same executable, a limited number at a time, and
 * shows their output in the order of the jobs. Each pass of the main loop starts workers into free
 * places, waits for output, collects workers whose two streams have ended, and prints the results
 * whose turn has come. A finished job's text waits in buffers indexed by job until the earlier
 * ones are shown. It all happens on one thread, so the buffers and counters need no locks.
 */
#include "BatchRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "ToolError.h"
#include "ToolText.h"

namespace zorconvert {

namespace {

constexpr char kErrorPrefix[] = "zorconvert: error: ";
// sizeof counts the closing null, so 20 bytes give the 19 characters compared.
constexpr std::size_t kErrorPrefixLength = sizeof kErrorPrefix - 1;

// A started child process. Its descriptors are the read ends of its pipes and turn to -1 when a
// stream ends; job is the index under which its results are filed.
struct Worker {
    std::size_t job = 0;
    pid_t pid = -1;
    int stdoutFd = -1;
    int stderrFd = -1;
    std::string out, err;
};

std::string SystemError() {
    return std::strerror(errno);
}

void CloseFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

Worker Start(const std::string& program, const BatchJob& job, std::size_t index) {
    int outPipe[2], errPipe[2];
    if (pipe2(outPipe, O_CLOEXEC) != 0)
        throw ToolError(kExitFailure, "cannot start a worker: " + SystemError());
    if (pipe2(errPipe, O_CLOEXEC) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        throw ToolError(kExitFailure, "cannot start a worker: " + SystemError());
    }
    std::vector<std::string> arguments{program};
    arguments.insert(arguments.end(), job.arguments.begin(), job.arguments.end());
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid < 0) {
        // The text is made before the closes, which may overwrite errno.
        const std::string error = SystemError();
        for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) close(fd);
        throw ToolError(kExitFailure, "cannot start a worker: " + error);
    }
    if (pid == 0) {
        // Every pipe is close-on-exec; the copies made here are not.
        dup2(outPipe[1], STDOUT_FILENO);
        dup2(errPipe[1], STDERR_FILENO);
        execv(program.c_str(), argv.data());
        // Written in the tool's own error format, so GetFailureReason in the parent strips the
        // prefix and reports the rest as the reason. _exit leaves the buffers copied from the
        // parent unflushed, so nothing is printed twice.
        const std::string message =
            "zorconvert: error: cannot run " + program + ": " + SystemError() + "\n";
        [[maybe_unused]] const ssize_t written =
            write(STDERR_FILENO, message.data(), message.size());
        _exit(kExitFailure);
    }
    // Only with the parent's write ends closed can the reads reach the end of both streams, the
    // sign that a worker may be collected.
    close(outPipe[1]);
    close(errPipe[1]);
    Worker worker;
    worker.job = index;
    worker.pid = pid;
    worker.stdoutFd = outPipe[0];
    worker.stderrFd = errPipe[0];
    return worker;
}

/// Reads what is there; closes the descriptor at the end of its stream.
void Drain(int& fd, std::string& into) {
    // One read per call, so a busy worker cannot hold up the others; anything beyond 4096 bytes is
    // found by the next poll.
    char buffer[4096];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0)
        into.append(buffer, static_cast<std::size_t>(n));
    else if (n == 0 || (errno != EINTR && errno != EAGAIN))
        CloseFd(fd);
}

// Trailing newlines are skipped first: for "a\nb\n" end drops from 4 to 3, the newline at 1 is
// found and "b" is returned.
std::string LastLine(const std::string& text) {
    std::size_t end = text.size();
    while (end > 0 && text[end - 1] == '\n') --end;
    const std::size_t start = text.rfind('\n', end == 0 ? 0 : end - 1);
    return text.substr(start == std::string::npos ? 0 : start + 1,
                       end - (start == std::string::npos ? 0 : start + 1));
}

/// Why a worker failed, from its last line without the tool's prefix and the input's name.
std::string GetFailureReason(const std::string& lastLine, const std::string& input, int exitCode,
                             int signal) {
    if (signal != 0) return "the worker was killed by signal " + std::to_string(signal);
    std::string reason = lastLine;
    if (reason.compare(0, kErrorPrefixLength, kErrorPrefix) != 0)
        return "the worker ended with exit code " + std::to_string(exitCode);
    reason.erase(0, kErrorPrefixLength);
    // The status line names the input itself, so "zorconvert: error: a.bin: bad header" for the
    // input a.bin shrinks to "bad header".
    const std::string named = EscapeText(input) + ": ";
    if (reason.compare(0, named.size(), named) == 0) reason.erase(0, named.size());
    return reason;
}

/// The worker's standard error without its last line, the error made into the status line.
std::string WithoutLastLine(const std::string& text) {
    std::size_t end = text.size();
    while (end > 0 && text[end - 1] == '\n') --end;
    const std::size_t start = text.rfind('\n', end == 0 ? 0 : end - 1);
    // Keeps the newline before the removed line: "a\nb\n" gives "a\n", and a single line gives an
    // empty text.
    return start == std::string::npos || end == 0 ? "" : text.substr(0, start + 1);
}

// A job without a report path, or whose report cannot be opened, gets an empty text rather than an
// error.
std::string ReadFileIfAny(const std::string& path) {
    if (path.empty()) return "";
    std::ifstream in(path, std::ios::binary);
    if (!in) return "";
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

std::string GetSelfExecutable() {
    std::string path(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (n <= 0)
        throw ToolError(kExitFailure, "cannot find the program to run workers: " + SystemError());
    path.resize(static_cast<std::size_t>(n));
    return path;
}

namespace {

/// One run of a batch: the workers running, and what the finished ones left until it is their
/// turn to be shown.
class Batch {
public:
    // A parallel count below 1 is raised to 1, since otherwise no worker would start and Run would
    // never finish. The jobs are held by reference and must outlive the batch.
    Batch(const std::vector<BatchJob>& jobs, int parallel, bool progress, std::ostream& out,
          std::ostream& err)
        : mJobs(jobs),
          mParallel(parallel < 1 ? 1 : parallel),
          mProgress(progress),
          mOut(out),
          mErr(err),
          mResults(jobs.size()),
          mJobOut(jobs.size()),
          mJobErr(jobs.size()),
          mFinished(jobs.size(), false),
          mProgram(GetSelfExecutable()) {}

    std::vector<BatchResult> Run() {
        while (mNextToShow < mJobs.size()) {
            StartWorkers();
            ShowProgress(false);
            ReadWorkers();
            CollectEndedWorkers();
            ShowFinishedInOrder();
        }
        ShowProgress(true);
        return std::move(mResults);
    }

private:
    void StartWorkers() {
        while (mNextToStart < mJobs.size() && static_cast<int>(mRunning.size()) < mParallel) {
            mRunning.push_back(Start(mProgram, mJobs[mNextToStart], mNextToStart));
            ++mNextToStart;
        }
    }

    /// "[done/all]" kept in place on a terminal, or cleared.
    void ShowProgress(bool clear) {
        if (!mProgress) return;
        // Carriage return and erase to the end of the line, so a shorter text leaves no rest of a
        // longer one.
        mErr << "\r\033[K";
        if (!clear) {
            mErr << "[" << mDone << "/" << mJobs.size() << "]";
            if (mFailed > 0) mErr << " " << mFailed << " failed";
        }
        mErr.flush();
    }

    /// Waits for output from any worker and reads what is there.
    void ReadWorkers() {
        // Each descriptor polled with the worker and the stream it belongs to.
        std::vector<pollfd> fds;
        // The pointers hold because mRunning does not change during this call.
        std::vector<std::pair<Worker*, bool>> owners;  // (worker, is standard output)
        for (Worker& worker : mRunning) {
            if (worker.stdoutFd >= 0) {
                fds.push_back(pollfd{worker.stdoutFd, POLLIN, 0});
                owners.emplace_back(&worker, true);
            }
            if (worker.stderrFd >= 0) {
                fds.push_back(pollfd{worker.stderrFd, POLLIN, 0});
                owners.emplace_back(&worker, false);
            }
        }
        // With nothing open poll is skipped, as it would wait without end. After an interrupted
        // poll every revents is still 0, so the loop below reads nothing.
        if (!fds.empty() && poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR)
            throw ToolError(kExitFailure, "cannot follow the workers: " + SystemError());
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].revents == 0) continue;
            Worker& worker = *owners[i].first;
            if (owners[i].second)
                Drain(worker.stdoutFd, worker.out);
            else
                Drain(worker.stderrFd, worker.err);
        }
    }

    /// A worker whose streams have both ended is collected.
    void CollectEndedWorkers() {
        for (auto it = mRunning.begin(); it != mRunning.end();) {
            if (it->stdoutFd >= 0 || it->stderrFd >= 0) {
                ++it;
                continue;
            }
            Collect(*it);
            it = mRunning.erase(it);
        }
    }

    void Collect(Worker& worker) {
        int status = 0;
        while (waitpid(worker.pid, &status, 0) < 0 && errno == EINTR) {
        }
        const BatchJob& job = mJobs[worker.job];
        BatchResult& result = mResults[worker.job];
        result.input = job.input;
        result.output = job.output;
        const int signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + signal;
        if (result.exitCode != 0) {
            // The worker's error becomes the input's status line.
            const std::string last = LastLine(worker.err);
            result.error = GetFailureReason(last, job.input, result.exitCode, signal);
            // Only a line in the tool's own format is replaced by the status line; after a signal
            // or any other ending the worker's text is kept whole.
            if (signal == 0 && last.compare(0, kErrorPrefixLength, kErrorPrefix) == 0)
                worker.err = WithoutLastLine(worker.err);
            worker.err += "ERR " + EscapeText(job.input) + ": " + result.error + "\n";
        }
        result.reportJson = ReadFileIfAny(job.reportJson);
        mJobOut[worker.job].swap(worker.out);
        mJobErr[worker.job].swap(worker.err);
        mFinished[worker.job] = true;
        ++mDone;
        if (result.exitCode != 0) ++mFailed;
    }

    /// Output goes out in the order of the inputs, whatever order the workers end in.
    void ShowFinishedInOrder() {
        // If job 1 ends before job 0, its text is held; once job 0 ends, this loop shows both. The
        // progress line is cleared first so that it does not mix with the output.
        while (mNextToShow < mJobs.size() && mFinished[mNextToShow]) {
            ShowProgress(true);
            mOut << mJobOut[mNextToShow];
            mOut.flush();
            mErr << mJobErr[mNextToShow];
            mErr.flush();
            ++mNextToShow;
        }
    }

    const std::vector<BatchJob>& mJobs;
    const int mParallel;
    const bool mProgress;
    std::ostream& mOut;
    std::ostream& mErr;
    std::vector<BatchResult> mResults;
    std::vector<std::string> mJobOut, mJobErr;
    std::vector<bool> mFinished;
    const std::string mProgram;
    std::vector<Worker> mRunning;
    // mDone counts collected workers and can run ahead of mNextToShow while an earlier job is
    // still running.
    std::size_t mNextToStart = 0, mNextToShow = 0, mDone = 0, mFailed = 0;
};

}  // namespace

std::vector<BatchResult> RunBatch(const std::vector<BatchJob>& jobs, int parallel, bool progress,
                                  std::ostream& out, std::ostream& err) {
    return Batch(jobs, parallel, progress, out, err).Run();
}

}  // namespace zorconvert
