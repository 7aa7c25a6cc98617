#include "tests/support/child_process.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace korvane::test {
namespace {

void Check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(what);
}

// Drains both descriptors until each reports its end.
void Drain(int outFd, int errFd, ChildResult& result) {
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open = 0;
    for (auto& fd : fds) open += fd.fd >= 0;
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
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
            fcntl(outRead, F_SETFD, FD_CLOEXEC);
            fcntl(outWrite, F_SETFD, FD_CLOEXEC);
            break;
        }
        case OutputTarget::DevFull:
            outWrite = open("/dev/full", O_WRONLY | O_CLOEXEC);
            Check(outWrite >= 0, "open /dev/full");
            break;
        case OutputTarget::Closed:
            break;
    }

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& arg : options.args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    const pid_t pid = fork();
    Check(pid >= 0, "fork");
    if (pid == 0) {
        signal(SIGPIPE, SIG_DFL);
        const int devNull = open("/dev/null", O_RDONLY);
        dup2(devNull, 0);
        if (outWrite >= 0) {
            dup2(outWrite, 1);
        } else {
            close(1);
        }
        dup2(errPipe[1], 2);
        if (chdir(options.workDir.c_str()) != 0) _exit(127);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(errPipe[1]);
    if (outWrite >= 0) close(outWrite);

    ChildResult result;
    Drain(outRead, errPipe[0], result);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.exited = WIFEXITED(status);
    result.exitStatus = result.exited ? WEXITSTATUS(status) : -1;
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return result;
}

}  // namespace korvane::test
