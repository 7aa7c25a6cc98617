// The read floor: reads korvane.in to its end in 256-byte read calls, parses
// nothing, and writes "0" and CR LF to korvane.out. A program that reads its
// input through a 256-byte buffer cannot be faster than this.
#include <fcntl.h>
#include <unistd.h>

namespace {
constexpr int CHUNK_SIZE = 256;
}

int main() {
    static char buffer[CHUNK_SIZE];
    const int input = open("korvane.in", O_RDONLY);
    if (input < 0) return 1;
    while (read(input, buffer, CHUNK_SIZE) > 0) {
    }
    close(input);
    const int output = open("korvane.out", O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (output < 0) return 1;
    const bool written = write(output, "0\r\n", 3) == 3;
    close(output);
    return written ? 0 : 1;
}
