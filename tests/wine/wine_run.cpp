#include "tests/wine/wine_run.h"

#include "tests/support/temp_dir.h"

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace korvane::test {
namespace {

constexpr int START_SECONDS = 60;
constexpr int POLLS_PER_SECOND = 10;
std::string anchorDir;
constexpr useconds_t ANCHOR_POLL_US = 1000 * 1000 / POLLS_PER_SECOND;

// KORVANE_WINE_START_SECONDS lengthens the wait for Wine's first program,
// for an emulated machine where Wine starts in minutes rather than seconds.
int StartSeconds() {
    const char* chosen = std::getenv("KORVANE_WINE_START_SECONDS");
    const int seconds = chosen != nullptr ? std::atoi(chosen) : 0;
    return seconds > 0 ? seconds : START_SECONDS;
}

bool IsFile(const std::string& path) {
    struct stat status;
    return !path.empty() && stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// One prefix for the suite, made once (the first start of Wine takes seconds);
// no debugger on an unhandled fault, no messages on standard error.
std::string PrepareWine() {
    if (!IsFile(WINE)) return "Wine is not installed";
    if (!IsFile(WindowsProgram()) || !IsFile(WindowsProbe())) return "no Windows build at " + WindowsProgram();
    setenv("WINEPREFIX", WINE_PREFIX, 1);
    setenv("WINEDEBUG", "-all", 1);
    setenv("WINEDLLOVERRIDES", "winedbg.exe=d;mscoree,mshtml=", 1);
    struct stat status;
    if (stat(WINE_PREFIX "/system.reg", &status) != 0) {
        const std::string wineboot = std::string(WINE) + "boot";
        const ChildResult boot = RunChild(IsFile(wineboot) ? wineboot : WINE,
                                          {.args = IsFile(wineboot) ? std::vector<std::string>{"-i"}
                                                                    : std::vector<std::string>{"wineboot", "-i"}});
        if (!boot.exited || boot.exitStatus != 0) return "Wine failed to prepare its prefix: " + boot.err;
    }
    // Wine's system processes start with the first program and end with the
    // last; started by a test's program they would hold its output pipes open
    // for seconds after it ends. A program held open for the whole suite, with
    // its output in a file, keeps them up from the start.
    // Its own folder per suite, so that one left behind by a killed suite
    // cannot stand in the way.
    anchorDir = std::string(WINE_PREFIX) + "-anchor/" + std::to_string(getpid());
    const std::string& anchor = anchorDir;
    // Started in the background: its status says nothing; the poll below does.
    [[maybe_unused]] const int started = std::system(("mkdir -p '" + anchor + "' && cd '" + anchor + "' && rm -f release.flag held.txt && echo > anchor.txt && '" +
                 WINE + "' '" + WindowsProbe() + "' hold anchor.txt </dev/null >held.txt 2>/dev/null &")
                    .c_str());
    std::atexit([] { WriteWholeFile(anchorDir + "/release.flag", ""); });
    for (int poll = 0; poll < StartSeconds() * POLLS_PER_SECOND; ++poll) {
        if (FileExists(anchor + "/held.txt") && ReadWholeFile(anchor + "/held.txt") == "held\n") return "";
        usleep(ANCHOR_POLL_US);
    }
    return "Wine failed to start a program within " + std::to_string(StartSeconds()) + " s";
}

}  // namespace

// KORVANE_WINDOWS_BUILD names another build tree (the 32-bit one in an
// emulated machine, for instance).
std::string WindowsBuild() {
    const char* chosen = std::getenv("KORVANE_WINDOWS_BUILD");
    return chosen != nullptr && *chosen != '\0' ? chosen : KORVANE_WINDOWS_BUILD;
}

const std::string& WindowsProgram() {
    static const std::string path = WindowsBuild() + "/korvane.exe";
    return path;
}

const std::string& WindowsProbe() {
    static const std::string path = WindowsBuild() + "/tests/runtime/korvane_probe.exe";
    return path;
}

bool WineFailed() { return WineUnavailable().rfind("Wine failed", 0) == 0; }

const std::string& WineUnavailable() {
    static const std::string reason = PrepareWine();
    return reason;
}

// Wine's own processes may inherit the program's output; collected through
// files, the result never waits for them. A terminal or an unwritable
// output stays what the case asks for.
ChildResult RunUnderWine(const std::string& program, const ChildOptions& options) {
    TempDir capture;
    const bool toPipe = options.output == OutputTarget::Pipe;
    std::string script = "exec \"$0\" \"$@\" 2>'" + capture.File("err") + "'";
    if (toPipe) script += " >'" + capture.File("out") + "'";
    ChildOptions viaShell = options;
    viaShell.args = {"-c", script, WINE, program};
    viaShell.args.insert(viaShell.args.end(), options.args.begin(), options.args.end());
    ChildResult result = RunChild("/bin/sh", viaShell);
    result.err += ReadWholeFile(capture.File("err"));
    if (toPipe) result.out += ReadWholeFile(capture.File("out"));
    return result;
}

WineBackground::WineBackground(const std::string& program, const std::vector<std::string>& args,
                               const std::string& workDir) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork");
    if (pid_ == 0) {
        dup2(pipeEnds[1], 1);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        if (chdir(workDir.c_str()) != 0) _exit(127);
        std::vector<char*> argv = {const_cast<char*>(WINE), const_cast<char*>(program.c_str())};
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(WINE, argv.data());
        _exit(127);
    }
    close(pipeEnds[1]);
    out_ = pipeEnds[0];
}

WineBackground::~WineBackground() {
    close(out_);
    int status;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
}

std::string WineBackground::ReadLine() {
    std::string line;
    char byte;
    for (;;) {
        const ssize_t got = read(out_, &byte, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0 || byte == '\n') return line;
        line += byte;
    }
}

}  // namespace korvane::test
