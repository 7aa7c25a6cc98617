/*
 * Caches, for descriptors 0 to 63, whether each is a character device; zero-initialised static
 * storage leaves every entry Unknown until RememberKind records a mode.
 */
#include "host/unix/descriptor_kinds.h"

#include <sys/stat.h>

#include <cstdint>

namespace korvane {
namespace {

enum class Kind : uint8_t { Unknown, CharacterDevice, Other };

// Descriptors past these are asked each time.
constexpr int REMEMBERED = 64;
Kind knownKinds[REMEMBERED];

}  // namespace

void RememberKind(int fd, mode_t mode) {
    if (fd >= 0 && fd < REMEMBERED) knownKinds[fd] = S_ISCHR(mode) ? Kind::CharacterDevice : Kind::Other;
}

void ForgetKind(int fd) {
    if (fd >= 0 && fd < REMEMBERED) knownKinds[fd] = Kind::Unknown;
}

// A false return means the caller must examine the descriptor itself, and characterDevice is then
// left untouched.
bool KnownCharacterDevice(int fd, bool& characterDevice) {
    if (fd < 0 || fd >= REMEMBERED || knownKinds[fd] == Kind::Unknown) return false;
    characterDevice = knownKinds[fd] == Kind::CharacterDevice;
    return true;
}

}  // namespace korvane
