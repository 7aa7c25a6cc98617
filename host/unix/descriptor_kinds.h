// What the host found the descriptors it holds to be: the files it opened,
// until it closes them, and the standard handles. A descriptor's kind never
// changes while it is open, so the channel's questions about it cost no
// system call once the host has examined it.
#pragma once

#include <sys/types.h>

namespace korvane {

void RememberKind(int fd, mode_t mode);
void ForgetKind(int fd);
// True with the answer when fd's kind is known; false when it must be asked.
bool KnownCharacterDevice(int fd, bool& characterDevice);

}  // namespace korvane
