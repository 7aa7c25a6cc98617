// The one-read floor: reads the whole of korvane.in with one large read call
// into a buffer of the file's size (on huge pages, as the hand-tuned baseline
// holds it), parses nothing, and writes "0" and CR LF to korvane.out. The
// least any program that holds every input byte at once pays.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "bench/huge_buffer.h"

int main() {
    const int input = open("korvane.in", O_RDONLY);
    if (input < 0) return 1;
    struct stat status {};
    if (fstat(input, &status) != 0) return 1;
    const size_t size = static_cast<size_t>(status.st_size);
    char* buffer = static_cast<char*>(bench::MapHugeZeroed(size + 1));
    if (buffer == nullptr) return 1;
    // One read brings the whole file; the loop only guards against a short read.
    size_t done = 0;
    while (done < size) {
        const ssize_t got = read(input, buffer + done, size - done);
        if (got <= 0) break;
        done += static_cast<size_t>(got);
    }
    close(input);
    const int output = open("korvane.out", O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (output < 0) return 1;
    const bool written = write(output, "0\r\n", 3) == 3;
    close(output);
    return written ? 0 : 1;
}
