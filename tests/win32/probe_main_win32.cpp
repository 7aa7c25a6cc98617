// Usage: korvane_probe.exe ACTION [N], the actions of the probe's table; or
// korvane_probe.exe hold FILE: holds FILE open without sharing, says "held"
// on standard output, and lets go once release.flag appears (at most 10 minutes).
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "runtime/runtime.h"
#include "tests/runtime/probe/probe.h"

namespace korvane::probe {
namespace {

// main returns this when the arguments match neither the hold form nor any ACTIONS entry with the
// right count.
constexpr int USAGE_STATUS = 64;
constexpr int HOLD_FAILED_STATUS = 71;
// 12000 polls of 50 ms each bound the wait at 600000 ms. The flag is checked before each sleep, so
// a flag that already exists ends the wait at once.
constexpr int HOLD_POLLS = 12000;
constexpr DWORD HOLD_POLL_MS = 50;

// Another process holding a file, as a user's editor might.
int Hold(const char* name) {
    // Share mode 0 is what makes the hold: while this handle is open, any other open of the same
    // file is refused. OPEN_EXISTING never creates the file, so a missing file ends the hold with
    // HOLD_FAILED_STATUS before anything is written.
    const HANDLE held = CreateFileA(name, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (held == INVALID_HANDLE_VALUE) return HOLD_FAILED_STATUS;
    DWORD written = 0;
    // The line is written only after the handle is open, so a reader that waits for it knows the
    // file is already held.
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), "held\n", 5, &written, nullptr);
    for (int poll = 0; poll < HOLD_POLLS; ++poll) {
        // The flag is looked up in the working directory. The handle is closed whether the flag
        // appeared or the polls ran out, and both cases return 0.
        if (GetFileAttributesA("release.flag") != INVALID_FILE_ATTRIBUTES) break;
        Sleep(HOLD_POLL_MS);
    }
    CloseHandle(held);
    return 0;
}

// An entry with takesNumber set needs exactly one more argument, which fills request.number.
struct ActionName {
    const char* name;
    Action action;
    bool takesNumber;
};

constexpr ActionName ACTIONS[] = {
    {"stop", Action::Stop, true},
    {"divide", Action::Divide, false},
    {"overflow", Action::Overflow, false},
    {"null", Action::Null, false},
    {"illegal", Action::Illegal, false},
    {"privileged", Action::Privileged, false},
    {"port-input", Action::PortInput, false},
    {"breakpoint", Action::Breakpoint, false},
    {"single-step", Action::SingleStep, false},
    {"bus", Action::Bus, false},
    {"float-divide", Action::FloatDivide, false},
    {"float-overflow", Action::FloatOverflow, false},
    {"float-underflow", Action::FloatUnderflow, false},
    {"float-invalid", Action::FloatInvalid, false},
    {"float-inexact", Action::FloatInexact, false},
    {"stack", Action::Stack, false},
    {"deep", Action::Deep, true},
    {"fault-in-stop", Action::FaultInStop, true},
};

// Returns false for an unknown name or a wrong count: argc must be 2 for plain actions and 3 for
// numbered ones. The number is read in base 10 and narrowed to uint32_t, so "stop 267" stores 267.
bool ParseRequest(int argc, char** argv) {
    if (argc < 2) return false;
    for (const ActionName& entry : ACTIONS) {
        if (std::strcmp(argv[1], entry.name) != 0) continue;
        request.action = entry.action;
        if (!entry.takesNumber) return argc == 2;
        if (argc != 3) return false;
        request.number = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10));
        return true;
    }
    return false;
}

}  // namespace

// Defined outside the unnamed namespace so it has external linkage. ParseRequest fills it before
// ProgramEntry runs.
Request request = {};

}  // namespace korvane::probe

// "hold" is tested first because it is not in ACTIONS. Any other valid request runs RunSolver
// through ProgramEntry.
int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "hold") == 0) return korvane::probe::Hold(argv[2]);
    if (!korvane::probe::ParseRequest(argc, argv)) return korvane::probe::USAGE_STATUS;
    korvane::ProgramEntry(korvane::RunSolver);
}
