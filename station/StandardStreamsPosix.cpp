// SPDX-License-Identifier: GPL-3.0-or-later
#include "ResultOutput.h"

#include <fcntl.h>
#include <unistd.h>

namespace station {

void reserveStandardStreams()
{
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(fd, F_GETFD) != -1)
            continue;
        // Opened read-only, the lowest free number is this one: writes to it fail (EBADF).
        const int taken = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (taken != fd && taken >= 0)
            ::close(taken);
    }
}

} // namespace station
