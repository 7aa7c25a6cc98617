// The hand-tuned solution's system calls through the C library.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "bench/tuned_system.h"
#include "bench/tuned_mapping.h"

namespace tuned {

int OpenInput() { return open("korvane.in", O_RDONLY); }
// O_TRUNC empties an existing file; the 0666 mode is narrowed by the process's umask.
int OpenOutput() { return open("korvane.out", O_WRONLY | O_CREAT | O_TRUNC, 0666); }

int64_t FileSize(int file) {
    struct stat status {};
    // Any fstat failure gives -1.
    return fstat(file, &status) == 0 ? status.st_size : -1;
}

int64_t Read(int file, void* into, size_t bytes) { return read(file, into, bytes); }
int64_t Write(int file, const void* from, size_t bytes) { return write(file, from, bytes); }
void Close(int file) { close(file); }

void* MapZeroed(size_t bytes) {
    const MappingPlan plan = PlanMapping(bytes);
    void* memory = mmap(nullptr, plan.reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // mmap signals failure with MAP_FAILED, not null, so it becomes the null the header promises.
    if (memory == MAP_FAILED) return nullptr;
    void* start = AlignedStart(memory, plan);
    // Only huge plans are advised; the advice's result is ignored, as the mapping is usable either
    // way.
    if (plan.huge) madvise(start, plan.used, MADV_HUGEPAGE);
    return start;
}

}  // namespace tuned

int main() { return TunedMain(); }
