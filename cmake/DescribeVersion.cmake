# SPDX-License-Identifier: GPL-3.0-or-later
# Run at every build (cmake -P): the one version of the programs, their records, the
# Windows resources and both packages. At a release tag vX.Y.Z it is X.Y.Z; after one it
# is what git describe says, "X.Y.Z+N.gHASH" (N commits past the tag); before the first
# tag it is the coming release, "X.Y.Z~N.gHASH", which sorts before it as dpkg sorts.
# ".dirty" ends the version of a tree with uncommitted changes. Without git (a source
# archive) it is the release of project(VERSION). A release tag that names another
# release than project(VERSION) fails the build: a tree saying 1.0.1 above the tag
# v1.0.0 would otherwise be built as "1.0.0+1", and its packages would claim to be
# what they are not.
#
# -DSOURCE_DIR= -DRELEASE=X.Y.Z -DOUTPUT_DIR=: writes OUTPUT_DIR/BuildVersion.h and
# OUTPUT_DIR/version.txt (the text, for the packaging scripts), each only when changed.
set(text ${RELEASE})
set(base ${RELEASE})
set(count 0)
set(commit "")
find_program(GIT git)
if(GIT AND EXISTS ${SOURCE_DIR}/.git)
  execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} describe --tags --match "v[0-9]*" --long --dirty
                  OUTPUT_VARIABLE described RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT failed AND described MATCHES "^v([0-9]+\\.[0-9]+\\.[0-9]+)-([0-9]+)-g([0-9a-f]+)(-dirty)?$")
    set(base ${CMAKE_MATCH_1})
    set(count ${CMAKE_MATCH_2})
    set(commit ${CMAKE_MATCH_3})
    set(dirty ${CMAKE_MATCH_4})
    set(separator "+")
    if(NOT base VERSION_EQUAL RELEASE)
      if(count EQUAL 0)
        set(where "on this commit")
      elseif(count EQUAL 1)
        set(where "1 commit back")
      else()
        set(where "${count} commits back")
      endif()
      message(FATAL_ERROR "The nearest release tag, v${base} (${where}), disagrees with project(VERSION ${RELEASE}) "
                          "in CMakeLists.txt: tag the release's commit v${RELEASE}, or set project(VERSION ${base}).")
    endif()
  else()
    execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} rev-parse --short=7 HEAD OUTPUT_VARIABLE commit
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} rev-list --count HEAD OUTPUT_VARIABLE count
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} diff-index --quiet HEAD -- RESULT_VARIABLE dirty
                    ERROR_QUIET)
    if(dirty)
      set(dirty "-dirty")
    else()
      set(dirty "")
    endif()
    set(separator "~")
  endif()
  if(commit AND (NOT count EQUAL 0 OR dirty))
    set(text "${base}${separator}${count}.g${commit}")
    if(dirty)
      string(APPEND text ".dirty")
    endif()
  else()
    set(text ${base})
  endif()
endif()
string(REPLACE "." ";" parts ${base})
list(GET parts 0 major)
list(GET parts 1 minor)
list(GET parts 2 patch)
# A Windows file version has four 16-bit numbers: the commits past the release last.
if(count GREATER 65535)
  set(count 65535)
endif()

file(MAKE_DIRECTORY ${OUTPUT_DIR})
set(header "// Made by cmake/DescribeVersion.cmake at each build.
#pragma once
#define KV3_VERSION_TEXT \"${text}\"
#define KV3_VERSION_COMMIT \"${commit}\"
#define KV3_VERSION_NUMBERS ${major},${minor},${patch},${count}
#define KV3_VERSION_DOTTED \"${major}.${minor}.${patch}.${count}\"
")
foreach(pair "BuildVersion.h|${header}" "version.txt|${text}\n")
  string(FIND "${pair}" "|" bar)
  string(SUBSTRING "${pair}" 0 ${bar} name)
  math(EXPR bar "${bar} + 1")
  string(SUBSTRING "${pair}" ${bar} -1 content)
  set(old "")
  if(EXISTS ${OUTPUT_DIR}/${name})
    file(READ ${OUTPUT_DIR}/${name} old)
  endif()
  if(NOT old STREQUAL content)
    file(WRITE ${OUTPUT_DIR}/${name} "${content}")
  endif()
endforeach()
