// SPDX-License-Identifier: GPL-3.0-or-later
// The system's reason for a failed call, as an exception the program reports.
#pragma once

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace vmterminal {

inline std::runtime_error systemError(const std::string& what, int error = errno)
{
    return std::runtime_error(what + ": " + std::strerror(error));
}

} // namespace vmterminal
