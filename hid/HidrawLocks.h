// SPDX-License-Identifier: GPL-3.0-or-later
// Which process has a hidraw node checked out. The kernel lets any number of processes
// open a node, and each would take every report it reads, so a backend that checks a
// node out takes an advisory lock on it: flock(LOCK_EX | LOCK_NB) on its own opened
// descriptor. The kernel drops the lock with the last descriptor of that opening, so a
// crashed or killed holder never leaves a stale mark behind (as an owner file would),
// and the kernel's table of locks (/proc/locks, readable by every user, unlike another
// user's /proc/N/fd) names the holder's process without opening the node.
#pragma once

#include <string>

namespace hid {

// Takes the node's lock for this opening; false, with errno EBUSY, when another
// opening holds it.
bool lockNode(int fd);

// The holder of the node's lock as "program (process N)" (the program from
// <procRoot>/N/comm, left out when unreadable); empty when nobody holds it or the
// node cannot be examined.
std::string nodeLockHolder(const std::string& procRoot, const std::string& node);

} // namespace hid
