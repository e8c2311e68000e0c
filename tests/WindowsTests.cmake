# SPDX-License-Identifier: GPL-3.0-or-later
# The tests of the Windows build, run under Wine. MinGW has no GoogleTest package:
# it is built from the source that Debian's googletest package ships.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# (its CMake names the targets GTest::gtest and GTest::gmock itself)
include(GoogleTest)

# The parts that run the same on both systems.
macro(kv3_add_windows_tests)
  # The simulated terminal's controls; the print capture needs a CUPS server.
  add_library(kv3fakes STATIC fakes/SimulatedTerminalControl.h fakes/SimulatedTerminalControl.cpp)
  target_include_directories(kv3fakes PUBLIC ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/fakes)
  target_link_libraries(kv3fakes PUBLIC kv3sim kv3hid Qt6::Core)

  kv3_add_test(link_frames_test SOURCES unit/link/FramesTest.cpp LIBS kv3link)
  kv3_add_test(link_code_pages_test SOURCES unit/link/CodePagesTest.cpp LIBS kv3link)
  kv3_add_test(link_reply_text_test SOURCES unit/link/ReplyTextTest.cpp LIBS kv3link)
  kv3_add_test(link_date_time_text_test SOURCES unit/link/DateTimeTextTest.cpp LIBS kv3link)
  kv3_add_test(procedures_readers_test
               SOURCES unit/procedures/ProcedureFixture.h unit/procedures/ProcedureFixture.cpp
                       unit/procedures/ReaderProceduresTest.cpp
               LIBS kv3procedures kv3fakes
               # Wine's thread hand-overs are slower: prompt windows of 240 ms, not 24.
               ENV KV3_TEST_TIME_SCALE=0.2)
  kv3_add_test(windows_platform_test SOURCES unit/WindowsPlatformTest.cpp LIBS kv3hid kv3printing)
  kv3_add_test(procedures_auto_sequence_test SOURCES unit/procedures/AutoSequenceTest.cpp LIBS kv3procedures)

  # The test records: Qt's SQLite driver of this Qt, the writer's thread, faults and
  # crashes of a second program, the commands and the JSON lines export.
  add_subdirectory(unit/records)

  # The package that scripts/build-windows packs, unpacked on a new Wine prefix: the
  # display frame, the main window in demo mode and every page, on a virtual X screen.
  # Alone: it ends its prefix's wineserver, and Wine's start-up is slow enough.
  add_test(NAME windows_package_in_demo_mode
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/WindowsPackageCheck.sh ${KV3_WINE}
                   ${PROJECT_SOURCE_DIR}/dist/kv3-bench-windows-x86_64.zip)
  set_tests_properties(windows_package_in_demo_mode PROPERTIES RUN_SERIAL TRUE)

  # What the zip ships, file by file: no debug section, no folder of the build machine,
  # no path of Debian's licence folder (scripts/build-windows checks its staging folder
  # the same way).
  add_test(NAME windows_package_ships_no_build_traces
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/WindowsShippedFilesCheck.sh
                   ${PROJECT_SOURCE_DIR}/dist/kv3-bench-windows-x86_64.zip ${CMAKE_BINARY_DIR})
  set_tests_properties(windows_package_ships_no_build_traces PROPERTIES LABELS package)

  # The installer (scripts/build-windows makes it beside the zip) on a new Wine prefix:
  # installed over a lower version, its Start-menu entries, the window from one of
  # them, and removed again. Alone, as the package's test.
  add_test(NAME windows_installer
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/WindowsInstallerCheck.sh ${KV3_WINE}
                   ${PROJECT_SOURCE_DIR}/dist/kv3-bench-windows-x86_64.msi
                   ${PROJECT_SOURCE_DIR}/dist/kv3-bench-windows-x86_64.zip ${KV3_VERSION_DIR}/version.txt)
  set_tests_properties(windows_installer PROPERTIES RUN_SERIAL TRUE LABELS package)

  # The same package on a line: a throw-away PostgreSQL 15 cluster (the fixture
  # "postgres", as in the Linux build), set up, sent to over TLS and stopped under the
  # station by kv3-test.exe.
  set(KV3_PG_TEST_DIR ${CMAKE_BINARY_DIR}/pg-test)
  kv3_add_pg_test_server(${KV3_PG_TEST_DIR})
  add_test(NAME windows_package_on_a_line_server
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/WindowsLineCheck.sh ${KV3_WINE}
                   ${PROJECT_SOURCE_DIR}/dist/kv3-bench-windows-x86_64.zip
                   ${PROJECT_SOURCE_DIR}/scripts/pg-test-server ${KV3_PG_TEST_DIR})
  set_tests_properties(windows_package_on_a_line_server PROPERTIES FIXTURES_REQUIRED postgres)
endmacro()
