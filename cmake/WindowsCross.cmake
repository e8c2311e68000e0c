# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-built for Windows: each program gets its icon and version resource through
# windres (ProgramResources.cmake); programs and tests of this build run under Wine
# through a wrapper that finds the Qt, libpq and MinGW runtime DLLs (CTest's cross-compiling emulator).
find_program(KV3_WINE NAMES wine64 wine PATHS /usr/lib/wine REQUIRED)
get_filename_component(KV3_QT_PREFIX "${Qt6_DIR}/../../.." ABSOLUTE)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-libgcc-file-name OUTPUT_VARIABLE KV3_LIBGCC
                OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(KV3_GCC_RUNTIME "${KV3_LIBGCC}" DIRECTORY)
# libpq with TLS (scripts/build-windows-libpq) comes before the Qt's own, which has none.
set(KV3_LIBPQ_DIR "" CACHE PATH "The folder of libpq.dll with TLS and OpenSSL's DLLs")
set(KV3_WINEPATH "${KV3_QT_PREFIX}/bin;${KV3_GCC_RUNTIME};/usr/x86_64-w64-mingw32/lib")
if(KV3_LIBPQ_DIR)
  set(KV3_WINEPATH "${KV3_LIBPQ_DIR};${KV3_WINEPATH}")
endif()
set(KV3_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix")
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.in ${CMAKE_BINARY_DIR}/wine-run @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                                WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
enable_language(RC)
