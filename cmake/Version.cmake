# SPDX-License-Identifier: GPL-3.0-or-later
# The version header and version.txt in KV3_VERSION_DIR, made again at every build from
# project(VERSION) and git describe (DescribeVersion.cmake); written only when the
# version changes, so an unchanged one rebuilds nothing.
set(KV3_VERSION_DIR ${PROJECT_BINARY_DIR}/version)
add_custom_target(kv3version ALL
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DRELEASE=${PROJECT_VERSION}
          -DOUTPUT_DIR=${KV3_VERSION_DIR} -P ${CMAKE_CURRENT_LIST_DIR}/DescribeVersion.cmake
  BYPRODUCTS ${KV3_VERSION_DIR}/BuildVersion.h ${KV3_VERSION_DIR}/version.txt
  COMMENT "The version from git describe" VERBATIM)
