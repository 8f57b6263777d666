# add_plugin(NAME SOURCES file... LIBS mx [mex] [OUTPUT_DIR dir] [NO_FRAME])
# Builds NAME.mexa64: the frame plus the module's sources, hidden visibility,
# exactly the two entry points exported, every host function left undefined
# for libmx.so and libmex.so to provide at load time. NO_FRAME is for test
# fixtures that bring their own version function.
set(FRAME_DIR ${CMAKE_CURRENT_LIST_DIR})

function(add_plugin name)
  cmake_parse_arguments(PLUGIN "NO_FRAME" "OUTPUT_DIR" "SOURCES;LIBS" ${ARGN})
  if(NOT PLUGIN_OUTPUT_DIR)
    set(PLUGIN_OUTPUT_DIR ${PLUGIN_DIR})
  endif()
  if(PLUGIN_NO_FRAME)
    add_library(${name} MODULE ${PLUGIN_SOURCES})
  else()
    add_library(${name} MODULE ${PLUGIN_SOURCES} ${FRAME_DIR}/api_version.c)
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/host)
  # Link the libraries by file only: a module sees host/ and nothing of runtime/.
  foreach(lib ${PLUGIN_LIBS})
    target_link_libraries(${name} PRIVATE $<TARGET_LINKER_FILE:${lib}>)
    add_dependencies(${name} ${lib})
  endforeach()
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    SKIP_BUILD_RPATH ON  # the host has its libraries loaded; a plug-in names no folder of ours
    SUFFIX ".mexa64"
    LIBRARY_OUTPUT_DIRECTORY ${PLUGIN_OUTPUT_DIR}
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LINK_DEPENDS ${FRAME_DIR}/exports.map)
  # The host's error call unwinds through every plug-in frame, C ones included.
  target_compile_options(${name} PRIVATE $<$<COMPILE_LANGUAGE:C>:-fexceptions>)
  target_link_options(${name} PRIVATE
    -Wl,--version-script=${FRAME_DIR}/exports.map
    -Wl,--no-undefined
    -Wl,--as-needed)
endfunction()
