// Fuzz target: the whole solver on arbitrary korvane.in bytes, in process.
//
// The system calls are replaced through the host's call table: korvane.in
// is served from the fuzz input (as a regular file or as a pipe, whole or in
// fills of 1 to 256 bytes, chosen by a hash of the input), korvane.out is
// captured. The stop is this target's own: it records the number and jumps
// back here instead of ending the process. Each run must either write
// exactly the decimal line and CR LF that the independent model computes, or
// stop with the number the model gives (106 for a token that is not a
// number, 201 for a count above the store's capacity), and must not create
// korvane.out when it stops.
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>

#include "runtime/runtime.h"
#include "solver/run_solver.h"
#include "solver/solver.h"
#include "tests/model/fill_server.h"
#include "tests/model/model_uncovered.h"

namespace korvane {
namespace fuzz {
namespace {

constexpr int FAKE_OUTPUT_FD = 1001;

std::jmp_buf stopJump;
uint16_t stopNumber = 0;
const void* stopLocation = nullptr;

struct FakeFiles {
    inline static bool inputIsPipe = false;
    inline static bool inputOpen = false;
    inline static bool outputOpen = false;
    inline static bool outputCreated = false;
    inline static int opens = 0;
    inline static std::string output;
    inline static std::string misuse;  // the first call the solver had no business making

    static void Reset(bool pipe) {
        inputIsPipe = pipe;
        inputOpen = false;
        outputOpen = false;
        outputCreated = false;
        opens = 0;
        output.clear();
        misuse.clear();
    }

    static void Misuse(const std::string& what) {
        if (misuse.empty()) misuse = what;
    }

    static int Open(const char* path, int flags, mode_t) {
        ++opens;
        const int access = flags & O_ACCMODE;
        if (std::strcmp(path, "korvane.in") == 0 && access == O_RDONLY && !inputOpen) {
            inputOpen = true;
            return FAKE_INPUT_FD;
        }
        if (std::strcmp(path, "korvane.out") == 0 && access == O_WRONLY && (flags & O_CREAT) != 0 && !outputOpen &&
            !inputOpen) {
            outputOpen = true;
            outputCreated = true;
            return FAKE_OUTPUT_FD;
        }
        Misuse(std::string("open of ") + path + " with flags " + std::to_string(flags));
        errno = ENOENT;
        return -1;
    }

    static int Fstat(int fd, struct stat* status) {
        std::memset(status, 0, sizeof *status);
        if (fd == FAKE_INPUT_FD && inputOpen) {
            status->st_mode = (inputIsPipe ? S_IFIFO : S_IFREG) | 0644;
            return 0;
        }
        if (fd == FAKE_OUTPUT_FD && outputOpen) {
            status->st_mode = S_IFREG | 0644;
            status->st_size = static_cast<off_t>(output.size());
            return 0;
        }
        Misuse("fstat of " + std::to_string(fd));
        errno = EBADF;
        return -1;
    }

    static int Stat(const char* path, struct stat*) {
        Misuse(std::string("stat of ") + path);
        errno = ENOENT;
        return -1;
    }

    static int Flock(int fd, int) {
        if (fd != FAKE_INPUT_FD && fd != FAKE_OUTPUT_FD) Misuse("flock of " + std::to_string(fd));
        return 0;
    }

    static int Ftruncate(int fd, off_t length) {
        if (fd != FAKE_OUTPUT_FD || length != 0) Misuse("ftruncate of " + std::to_string(fd));
        output.clear();
        return 0;
    }

    static ssize_t Write(int fd, const void* bytes, size_t count) {
        if (fd != FAKE_OUTPUT_FD || !outputOpen) {
            Misuse("write to " + std::to_string(fd));
            errno = EBADF;
            return -1;
        }
        output.append(static_cast<const char*>(bytes), count);
        return static_cast<ssize_t>(count);
    }

    static int Close(int fd) {
        if (fd == FAKE_INPUT_FD && inputOpen) {
            inputOpen = false;
        } else if (fd == FAKE_OUTPUT_FD && outputOpen) {
            outputOpen = false;
        } else {
            Misuse("close of " + std::to_string(fd));
        }
        return 0;
    }

};

// The store as a new process has it: zero. Only what the last run could
// have touched is cleared, which keeps a run cheap.
int32_t touchedSlots = HEAP_CAPACITY;

void ResetStore() {
    SolverStore& store = solverStore;
    const int32_t last = touchedSlots < HEAP_CAPACITY ? touchedSlots + 1 : HEAP_CAPACITY;
    std::memset(store.slots, 0, sizeof(int64_t) * static_cast<size_t>(last + 1));
    std::memset(&fileChannel, 0, sizeof fileChannel);
    store.valueCount = 0;
    store.slotIndex = 0;
    store.secondSlot = 0;
    store.totalCost = 0;
    store.mergedValue = 0;
    PendingIoCode = 0;
}

// Shows the fills of a run, for reading a finding.
void DescribeFills(const std::vector<std::string>& fills) {
    std::fprintf(stderr, "fills:");
    for (const std::string& fill : fills) {
        std::fprintf(stderr, " [");
        for (const char byte : fill) std::fprintf(stderr, "%02X", static_cast<uint8_t>(byte));
        std::fprintf(stderr, "]");
    }
    std::fprintf(stderr, "\n");
}

// Runs the solver once; gives the stop number, or 0 when it returned.
uint16_t RunOnce() {
    stopNumber = 0;
    stopLocation = nullptr;
    if (setjmp(stopJump) == 0) {
        RunSolver();
        return 0;
    }
    return stopNumber;
}

}  // namespace
}  // namespace fuzz

// The target's own stop, the one seam in the layers: it takes the place of
// runtime/stop.cpp's, which would end the process. The checks
// (runtime/stop_at_caller.cpp) call it, and the linker takes nothing else of
// the stop from the runtime's archive, since no other object of it is used.
void StopWithRuntimeError(uint16_t number, const void* location, const void*) {
    fuzz::stopNumber = number;
    fuzz::stopLocation = location;
    std::longjmp(fuzz::stopJump, 1);
}

}  // namespace korvane

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    using namespace korvane;
    using korvane::fuzz::FakeFiles;
    posixCalls.open = FakeFiles::Open;
    posixCalls.read = fuzz::FillServer::Read;
    posixCalls.write = FakeFiles::Write;
    posixCalls.close = FakeFiles::Close;
    posixCalls.fstat = FakeFiles::Fstat;
    posixCalls.stat = FakeFiles::Stat;
    posixCalls.flock = FakeFiles::Flock;
    posixCalls.ftruncate = FakeFiles::Ftruncate;
    // No standard handle in the way of the fake descriptors.
    StandardInputHandle = NO_HANDLE;
    StandardOutputHandle = NO_HANDLE;
    StandardErrorHandle = NO_HANDLE;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace korvane;
    using namespace korvane::fuzz;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const uint64_t hash = HashBytes(data, size);
    Random random(hash);
    const bool split = (hash & 1) != 0;
    const bool pipe = (hash & 2) != 0;
    const std::vector<std::string> fills = split ? RandomFills(text, random, 0) : model::WholeFills(text);

    if (std::getenv("KORVANE_FUZZ_VERBOSE") != nullptr) DescribeFills(fills);

    ResetStore();
    FakeFiles::Reset(pipe);
    FillServer::Reset(fills, (hash & 4) != 0 ? hash : 0);
    const uint16_t stop = RunOnce();
    touchedSlots = solverStore.valueCount > 0 ? solverStore.valueCount : 0;
    // A stopped process ends, and its files close with it; here the input
    // left open by a stop is closed as the host closes a file.
    const bool inputLeftOpen = FakeFiles::inputOpen;
    if (inputLeftOpen) HostClose(FAKE_INPUT_FD);

    const model::ModelInput input = UncoveredReadInput(fills);
    const model::RunOutcome expected{input.stopNumber,
                                     input.stopNumber != 0 ? "" : model::ModelOutputLine(UncoveredTotal(input.values))};
    const std::string how = std::string(split ? "split" : "whole") + (pipe ? " pipe" : " file");
    if (!FakeFiles::misuse.empty()) Finding(how + ": unexpected " + FakeFiles::misuse, data, size);
    if (PendingIoCode != 0) Finding(how + ": a code was left pending", data, size);
    if (stop != expected.stopNumber) {
        Finding(how + ": stop " + std::to_string(stop) + ", model " + std::to_string(expected.stopNumber), data, size);
    }
    if (stop != 0) {
        if (stopLocation == nullptr) Finding(how + ": a stop without a location", data, size);
        if (FakeFiles::outputCreated) Finding(how + ": korvane.out created before a stop in the input phase", data, size);
        return 0;
    }
    if (inputLeftOpen || FakeFiles::outputOpen) Finding(how + ": a file left open", data, size);
    if (FakeFiles::output != expected.output) {
        Finding(how + ": korvane.out holds \"" + FakeFiles::output + "\", model \"" + expected.output + "\"", data,
                size);
    }
    return 0;
}
