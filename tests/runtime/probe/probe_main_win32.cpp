// Usage: korvane_probe.exe ACTION [N], the actions of the probe's table; or
// korvane_probe.exe hold FILE: holds FILE open without sharing, says "held"
// on standard output, and lets go once release.flag appears (at most 10 minutes).
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "runtime/runtime.h"
#include "tests/runtime/probe/probe.h"
#include "tests/runtime/probe/probe_faults.h"

namespace korvane::probe {
namespace {

constexpr int USAGE_STATUS = 64;
constexpr int HOLD_FAILED_STATUS = 71;
constexpr int HOLD_POLLS = 12000;
constexpr DWORD HOLD_POLL_MS = 50;

// Another process holding a file, as a user's editor might.
int Hold(const char* name) {
    const HANDLE held = CreateFileA(name, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (held == INVALID_HANDLE_VALUE) return HOLD_FAILED_STATUS;
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), "held\n", 5, &written, nullptr);
    for (int poll = 0; poll < HOLD_POLLS; ++poll) {
        if (GetFileAttributesA("release.flag") != INVALID_FILE_ATTRIBUTES) break;
        Sleep(HOLD_POLL_MS);
    }
    CloseHandle(held);
    return 0;
}

}  // namespace

Request request = {};

}  // namespace korvane::probe

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "hold") == 0) return korvane::probe::Hold(argv[2]);
    if (!korvane::probe::ParseAction(argc, argv, 1)) return korvane::probe::USAGE_STATUS;
    korvane::ProgramEntry(korvane::RunSolver);
}
