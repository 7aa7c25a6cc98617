// Usage: korvane_probe.exe ACTION [N], the actions of the probe's table.
#include <cstdlib>
#include <cstring>

#include "runtime/runtime.h"
#include "tests/runtime/probe/probe.h"

namespace korvane::probe {
namespace {

constexpr int USAGE_STATUS = 64;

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

Request request = {};

}  // namespace korvane::probe

int main(int argc, char** argv) {
    if (!korvane::probe::ParseRequest(argc, argv)) return korvane::probe::USAGE_STATUS;
    korvane::ProgramEntry();
}
