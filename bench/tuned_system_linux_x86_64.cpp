// The hand-tuned solution's system calls made directly on 64-bit x86 Linux,
// with its own entry point: no C library, so none of its start-up.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include "bench/tuned_mapping.h"
#include "bench/tuned_system.h"

namespace {

enum : long { READ = 0, WRITE = 1, OPEN = 2, CLOSE = 3, FSTAT = 5, MMAP = 9, MADVISE = 28, EXIT_GROUP = 231 };

long Call(long number, long first = 0, long second = 0, long third = 0, long fourth = 0, long fifth = 0,
          long sixth = 0) {
    register long r10 asm("r10") = fourth;
    register long r8 asm("r8") = fifth;
    register long r9 asm("r9") = sixth;
    long result;
    asm volatile("syscall"
                 : "=a"(result)
                 : "a"(number), "D"(first), "S"(second), "d"(third), "r"(r10), "r"(r8), "r"(r9)
                 : "rcx", "r11", "memory");
    return result;
}

long Address(const void* pointer) { return reinterpret_cast<long>(pointer); }

}  // namespace

namespace tuned {

int OpenInput() { return static_cast<int>(Call(OPEN, Address("korvane.in"), O_RDONLY)); }
int OpenOutput() { return static_cast<int>(Call(OPEN, Address("korvane.out"), O_WRONLY | O_CREAT | O_TRUNC, 0666)); }

int64_t FileSize(int file) {
    struct stat status {};
    return Call(FSTAT, file, Address(&status)) == 0 ? status.st_size : -1;
}

int64_t Read(int file, void* into, size_t bytes) { return Call(READ, file, Address(into), static_cast<long>(bytes)); }
int64_t Write(int file, const void* from, size_t bytes) {
    return Call(WRITE, file, Address(from), static_cast<long>(bytes));
}
void Close(int file) { Call(CLOSE, file); }

void* MapZeroed(size_t bytes) {
    const MappingPlan plan = PlanMapping(bytes);
    const long memory = Call(MMAP, 0, static_cast<long>(plan.reserved), PROT_READ | PROT_WRITE,
                             MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory < 0 && memory > -4096) return nullptr;  // an error number, negated
    void* start = AlignedStart(reinterpret_cast<void*>(memory), plan);
    if (plan.huge) Call(MADVISE, Address(start), static_cast<long>(plan.used), MADV_HUGEPAGE);
    return start;
}

}  // namespace tuned

// The compiler may call these for copies and fills; nothing else provides them here.
extern "C" void* memcpy(void* to, const void* from, size_t bytes) {
    auto* out = static_cast<unsigned char*>(to);
    const auto* in = static_cast<const unsigned char*>(from);
    while (bytes-- != 0) {
        asm("" ::: "memory");  // keeps the loop from becoming a call to memcpy itself
        *out++ = *in++;
    }
    return to;
}

extern "C" void* memset(void* to, int byte, size_t bytes) {
    auto* out = static_cast<unsigned char*>(to);
    while (bytes-- != 0) {
        asm("" ::: "memory");  // likewise
        *out++ = static_cast<unsigned char>(byte);
    }
    return to;
}

extern "C" [[noreturn]] void StartProgram() {
    Call(EXIT_GROUP, TunedMain());
    __builtin_unreachable();
}

// The kernel enters with the stack pointer on the argument count, 16-byte
// aligned; the call pushes the return address as a call from C would.
asm(".globl _start\n"
    "_start:\n"
    "    xor %ebp, %ebp\n"
    "    and $-16, %rsp\n"
    "    call StartProgram\n"
    "    hlt\n");
