# SPDX-License-Identifier: GPL-3.0-or-later
# kv3_program_resources(TARGET DESCRIPTION ICON): on Windows, TARGET's .exe gets the icon
# packaging/icons/ICON.ico and a version resource with the one version (Version.cmake)
# and DESCRIPTION, which Explorer shows. Nothing elsewhere.
function(kv3_program_resources target description icon)
  if(NOT WIN32)
    return()
  endif()
  set(KV3_RC_NAME ${target})
  set(KV3_RC_DESCRIPTION ${description})
  set(KV3_RC_ICON ${PROJECT_SOURCE_DIR}/packaging/icons/${icon}.ico)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/ProgramResources.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  # windres reports no included files: the version header and the icon are named here.
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${KV3_VERSION_DIR}/BuildVersion.h;${KV3_RC_ICON}")
  target_include_directories(${target} PRIVATE ${KV3_VERSION_DIR})
  add_dependencies(${target} kv3version)
endfunction()
