/*
 * Maps errno values onto the host's Windows-style error numbers through one switch, with several
 * errno values sharing one number.
 */
#include "host/unix/errors.h"

#include <cerrno>

#include "host/host.h"

namespace korvane {

uint32_t WindowsErrorFromErrno(int error, PosixCallKind kind) {
    switch (error) {
        case ENOENT: return OS_ERROR_FILE_NOT_FOUND;
        case ENOTDIR: return OS_ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
        // EISDIR joins the two permission errors as access denied.
        case EISDIR: return OS_ERROR_ACCESS_DENIED;
        case EMFILE:
        case ENFILE: return OS_ERROR_TOO_MANY_OPEN_FILES;
        case EBADF: return OS_ERROR_INVALID_HANDLE;
        case ENOMEM: return OS_ERROR_NOT_ENOUGH_MEMORY;
        case EROFS: return OS_ERROR_WRITE_PROTECT;
        // Only Write gives the write fault; Read, Open and Other all give the read fault.
        case EIO: return kind == PosixCallKind::Write ? OS_ERROR_WRITE_FAULT : OS_ERROR_READ_FAULT;
        case ENOSPC:
        case EDQUOT: return OS_ERROR_DISK_FULL;
        case ENAMETOOLONG: return OS_ERROR_FILENAME_TOO_LONG;
        case EEXIST: return OS_ERROR_ALREADY_EXISTS;
        case ENOTEMPTY: return OS_ERROR_DIR_NOT_EMPTY;
        case ETXTBSY:
        // A busy executable's text and a would-block answer both map to the sharing violation.
        case EWOULDBLOCK: return OS_ERROR_SHARING_VIOLATION;
        case EINVAL: return OS_ERROR_INVALID_PARAMETER;
        case ENXIO:
        case ENODEV: return OS_ERROR_NOT_READY;
        case EFBIG: return OS_ERROR_FILE_TOO_LARGE;
        case ELOOP: return OS_ERROR_CANT_RESOLVE_FILENAME;
        case EPIPE: return OS_ERROR_BROKEN_PIPE;
        // Any errno not listed, zero included, becomes the general failure.
        default: return OS_ERROR_GEN_FAILURE;
    }
}

}  // namespace korvane
