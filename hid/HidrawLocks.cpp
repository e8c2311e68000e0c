// SPDX-License-Identifier: GPL-3.0-or-later
#include "HidrawLocks.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace hid {

bool lockNode(int fd)
{
    int result;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0)
        return true;
    if (errno == EWOULDBLOCK)
        errno = EBUSY;
    return false;
}

std::string nodeLockHolder(const std::string& procRoot, const std::string& node)
{
    struct stat info;
    if (::stat(node.c_str(), &info) != 0)
        return {};
    // The table names a file as MAJOR:MINOR:INODE of the file system it is on, the
    // device numbers in hex: "1: FLOCK  ADVISORY  WRITE 1234 00:05:411 0 EOF". Lines
    // of waiters ("1: -> FLOCK ...") hold nothing.
    char wanted[64];
    std::snprintf(wanted, sizeof wanted, "%02x:%02x:%llu", ::major(info.st_dev), ::minor(info.st_dev),
                  static_cast<unsigned long long>(info.st_ino));
    std::ifstream locks(procRoot + "/locks");
    std::string line;
    while (std::getline(locks, line)) {
        std::istringstream fields(line);
        std::string number, kind, mode, access, pid, file;
        if (!(fields >> number >> kind >> mode >> access >> pid >> file))
            continue;
        if (kind != "FLOCK" || file != wanted)
            continue;
        std::string program;
        std::ifstream comm(procRoot + "/" + pid + "/comm");
        std::getline(comm, program);
        return program.empty() ? "process " + pid : program + " (process " + pid + ")";
    }
    return {};
}

} // namespace hid
