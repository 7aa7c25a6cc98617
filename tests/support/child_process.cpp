/*
 * Runs a program in a child process and collects how it ended and what it wrote. The program runs
 * under the emulator unless it is a build tool or no emulator is set. Standard output goes where
 * ChildOptions says, standard error always goes into a pipe, and standard input is /dev/null or
 * closed, with optional resource limits on top. The parent drops its copies of the write ends, and
 * Drain reads both read ends until each ends or the deadline kills the child; only then is the
 * child reaped. For an emulated program ended by a signal, the emulator's notice is cut from the
 * collected standard error.
 */
#include "tests/support/child_process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <string_view>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace korvane::test {
namespace {

// The emulator of a cross build, which the programs under test run under
// (the tests themselves do): empty where they run directly.
constexpr const char* EMULATOR = KORVANE_TEST_EMULATOR;
// The line the emulator writes to standard error when a signal ends the
// program it runs: the emulator's, not the program's output.
constexpr std::string_view EMULATOR_SIGNAL_NOTICE = "qemu: uncaught target signal ";

// Only the last notice is dropped, and only where it starts a line, so the same text inside a line
// of the program's own output stays; it is cut through its newline, or to the end of the text when
// it has none.
void DropEmulatorNotice(std::string& err) {
    const size_t at = err.rfind(EMULATOR_SIGNAL_NOTICE);
    if (at == std::string::npos || (at > 0 && err[at - 1] != '\n')) return;
    const size_t end = err.find('\n', at);
    err.erase(at, end == std::string::npos ? std::string::npos : end + 1 - at);
}

void Check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(what);
}

// Drains both descriptors until each reports its end. Past the deadline (if
// any) the child is killed, which ends both.
void Drain(int outFd, int errFd, pid_t pid, int timeoutSeconds, ChildResult& result) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    // poll skips a descriptor of -1, so with Broken, Closed, DevFull or File only standard error
    // is counted and drained.
    int open = 0;
    for (auto& fd : fds) open += fd.fd >= 0;
    while (open > 0) {
        // No limit when there is no timeout, and again once the child has been killed, since
        // killing it ends both streams.
        int waitMs = -1;
        if (timeoutSeconds > 0 && !result.timedOut) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            waitMs = left.count() > 0 ? static_cast<int>(left.count()) : 0;
        }
        const int ready = poll(fds, 2, waitMs);
        if (ready < 0) {
            if (errno == EINTR) continue;
            // Any other poll failure ends draining with what was collected so far.
            break;
        }
        // Zero ready only comes when the deadline's wait has run out; timedOut then lifts the
        // limit, so the kill happens once.
        if (ready == 0) {
            kill(pid, SIGKILL);
            result.timedOut = true;
            continue;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[i]->append(buffer, static_cast<size_t>(got));
            } else if (got == 0 || errno != EINTR) {  // a pty master ends with EIO
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
}

}  // namespace

ChildResult RunChild(const std::string& program, const ChildOptions& options) {
    int errPipe[2];
    // dup2 in the child clears close-on-exec on the copies, so the pipe ends reach the program
    // only as descriptors 1 and 2.
    Check(pipe2(errPipe, O_CLOEXEC) == 0, "pipe");
    int outRead = -1;
    int outWrite = -1;
    switch (options.output) {
        case OutputTarget::Pipe:
        case OutputTarget::Broken: {
            int outPipe[2];
            Check(pipe2(outPipe, O_CLOEXEC) == 0, "pipe");
            outRead = outPipe[0];
            outWrite = outPipe[1];
            if (options.output == OutputTarget::Broken) {
                // With the only read end closed before fork, the child's writes to standard output
                // fail with EPIPE or raise SIGPIPE.
                close(outRead);
                outRead = -1;
            }
            break;
        }
        case OutputTarget::Terminal: {
            Check(openpty(&outRead, &outWrite, nullptr, nullptr, nullptr) == 0, "openpty");
            termios raw;
            tcgetattr(outWrite, &raw);
            cfmakeraw(&raw);  // show the bytes exactly as written
            tcsetattr(outWrite, TCSANOW, &raw);
            // openpty leaves both ends inheritable, so close-on-exec is set here as it is for the
            // pipes.
            fcntl(outRead, F_SETFD, FD_CLOEXEC);
            fcntl(outWrite, F_SETFD, FD_CLOEXEC);
            break;
        }
        case OutputTarget::DevFull:
            outWrite = open("/dev/full", O_WRONLY | O_CLOEXEC);
            Check(outWrite >= 0, "open /dev/full");
            break;
        case OutputTarget::File:
            outWrite = open(options.outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            Check(outWrite >= 0, "open the output file");
            break;
        case OutputTarget::Closed:
            break;
    }

    std::vector<char*> argv;
    // execv does not search PATH, so EMULATOR and program are paths; the emulator gets the program
    // as its first argument.
    if (*EMULATOR != '\0' && !options.buildTool) argv.push_back(const_cast<char*>(EMULATOR));
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& arg : options.args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    const pid_t pid = fork();
    Check(pid >= 0, "fork");
    if (pid == 0) {
        // The program must see the signals' default actions, whatever this
        // process does with them.
        signal(SIGPIPE, SIG_DFL);
        // SIGPIPE serves Broken, SIGXFSZ serves fileSizeLimit and SIGXCPU serves cpuTimeSoftLimit.
        signal(SIGXFSZ, SIG_DFL);
        signal(SIGXCPU, SIG_DFL);
        if (options.closeInput) {
            close(0);
        } else {
            const int devNull = open("/dev/null", O_RDONLY);
            dup2(devNull, 0);
        }
        if (options.fileSizeLimit.has_value()) {
            const rlimit limit = {*options.fileSizeLimit, *options.fileSizeLimit};
            // 126 marks a limit that could not be set; 127 below marks a failed chdir or exec.
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
        }
        if (options.stackLimit.has_value()) {
            const rlimit limit = {*options.stackLimit, *options.stackLimit};
            if (setrlimit(RLIMIT_STACK, &limit) != 0) _exit(126);
        }
        if (options.cpuTimeSoftLimit.has_value()) {
            // The hard limit, which kills outright, well above the soft one.
            const rlimit limit = {*options.cpuTimeSoftLimit, *options.cpuTimeSoftLimit + 30};
            // For a soft limit of 2 seconds the hard one is 32.
            if (setrlimit(RLIMIT_CPU, &limit) != 0) _exit(126);
        }
        if (outWrite >= 0) {
            dup2(outWrite, 1);
        } else {
            close(1);
        }
        dup2(errPipe[1], 2);
        if (chdir(options.workDir.c_str()) != 0) _exit(127);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // Without these closes the read ends would never report their end and Drain would not return.
    close(errPipe[1]);
    if (outWrite >= 0) close(outWrite);

    ChildResult result;
    Drain(outRead, errPipe[0], pid, options.timeoutSeconds, result);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.exited = WIFEXITED(status);
    result.exitStatus = result.exited ? WEXITSTATUS(status) : -1;
    // For a child killed at the deadline: exited false, exitStatus -1, signal SIGKILL.
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    // argv[0] equals EMULATOR only when the emulator was put first.
    if (argv[0] == EMULATOR && !result.exited) DropEmulatorNotice(result.err);
    return result;
}

}  // namespace korvane::test
