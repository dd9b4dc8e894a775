/*
 * Reads the status flags; true only when fcntl succeeds and O_NONBLOCK is set.
 */
#include "tests/platform/net/descriptor_flags.h"

#include <fcntl.h>

bool IsNonBlockingDescriptor(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && (flags & O_NONBLOCK) != 0;
}
