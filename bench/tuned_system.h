// What the hand-tuned solution needs from the system. Two builds of it: the
// C library's calls (anywhere the benchmarks build), or bare system calls
// with an entry point of its own (64-bit x86 Linux), which skips the C
// library's start-up: on virtual machines that trap the processor queries it
// makes, that start-up costs more than parsing a large input.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tuned {

int OpenInput();   // korvane.in for reading; negative on failure
int OpenOutput();  // korvane.out created or emptied for writing; negative on failure
int64_t FileSize(int file);  // negative on failure
int64_t Read(int file, void* into, size_t bytes);
int64_t Write(int file, const void* from, size_t bytes);
void Close(int file);

// Zeroed memory. Large requests sit on 2 MiB boundaries, rounded up to whole
// 2 MiB pages and advised for huge pages, so that the advice backs all of it:
// an unaligned range gets 4 KiB pages at both ends, and each page's first
// touch is a fault of several microseconds. Small requests take plain pages,
// as zeroing a whole huge page would cost more. Null on failure.
void* MapZeroed(size_t bytes);

}  // namespace tuned

// The solution; its result is the exit status.
int TunedMain();
