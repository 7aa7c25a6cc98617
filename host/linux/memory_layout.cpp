// Where the program lies in memory on Linux: the load offset of its
// image, and how far its stack may grow.
#include <link.h>
#include <sys/auxv.h>
#include <sys/resource.h>

#include "host/host.h"

namespace korvane {
namespace {

// An unlimited or absurd stack limit still bounds the frames worth reading.
constexpr uintptr_t MAX_STACK_RESERVE = uintptr_t{1} << 30;

}  // namespace

// The image's own ELF header where it lies at run time, defined by the
// linker; weak so that a link without it still succeeds.
extern "C" [[gnu::weak, gnu::visibility("hidden")]] const ElfW(Ehdr) __ehdr_start;

uintptr_t HostImageLoadBias() {
    // The kernel tells where the program headers lie; the PT_PHDR header
    // tells where the image file places them. The difference is the bias.
    const auto* headers = reinterpret_cast<const ElfW(Phdr)*>(getauxval(AT_PHDR));
    const unsigned long count = getauxval(AT_PHNUM);
    if (headers == nullptr) return 0;
    for (unsigned long i = 0; i < count; ++i) {
        if (headers[i].p_type == PT_PHDR) return reinterpret_cast<uintptr_t>(headers) - headers[i].p_vaddr;
    }
    // A static position-independent program has no PT_PHDR: the segment
    // that maps the file's start holds the ELF header, whose address the
    // linker gives.
    if (&__ehdr_start == nullptr) return 0;
    for (unsigned long i = 0; i < count; ++i) {
        if (headers[i].p_type == PT_LOAD && headers[i].p_offset == 0) {
            return reinterpret_cast<uintptr_t>(&__ehdr_start) - headers[i].p_vaddr;
        }
    }
    return 0;
}

uintptr_t HostStackReserve() {
    rlimit limit;
    if (getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > MAX_STACK_RESERVE) {
        return MAX_STACK_RESERVE;
    }
    return static_cast<uintptr_t>(limit.rlim_cur);
}

}  // namespace korvane
