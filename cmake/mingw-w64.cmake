# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (posix threads, so that
# std::thread and std::mutex exist). Used to build Qt itself and, chain-loaded by that
# Qt's qt.toolchain.cmake, the tool.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KV3_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KV3_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KV3_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${KV3_MINGW_TRIPLE}-windres)

# Only the MinGW sysroot (and the Qt prefix that qt.toolchain.cmake adds) may supply
# libraries and packages; programs run on the build machine.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${KV3_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
