# This project's plug-in frame: mexhost_add_plugin(), the version library, and
# the host's libraries of this build to link against: the real ones, or in a
# modules-only build the link-time stubs generated from host/.
include(${CMAKE_CURRENT_LIST_DIR}/plugin.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/host_stubs.cmake)

add_library(mexhost_version STATIC ${CMAKE_CURRENT_LIST_DIR}/api_version.c)
target_include_directories(mexhost_version PRIVATE ${PROJECT_SOURCE_DIR}/host)

set(MEXHOST_INCLUDE_DIR ${PROJECT_SOURCE_DIR}/host)
set(MEXHOST_EXPORT_MAP ${CMAKE_CURRENT_LIST_DIR}/exports.map)
set(MEXHOST_VERSION_LIBRARY mexhost_version)
set(MEXHOST_PLUGIN_OUTPUT_DIR ${PLUGIN_DIR})
if(MEXHOST_HOST)
  set(MEXHOST_LIBRARY_TARGETS mx mex)
  # The stubs beside the host, for the test that they export what it exports.
  host_link_stubs(${PROJECT_BINARY_DIR}/host-stubs)
else()
  host_link_stubs(${CMAKE_LIBRARY_OUTPUT_DIRECTORY})
  set(MEXHOST_LIBRARY_TARGETS mx_stubs mex_stubs)
endif()
set(MEXHOST_LIBRARIES)
foreach(target ${MEXHOST_LIBRARY_TARGETS})
  list(APPEND MEXHOST_LIBRARIES $<TARGET_LINKER_FILE:${target}>)
endforeach()
