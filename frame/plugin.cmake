# mexhost_add_plugin(NAME SOURCES file... [LIBS lib...] [OUTPUT_DIR dir] [SIZES32] [INTERLEAVED])
# Builds NAME.mexa64 from C and C++ sources: position-independent, hidden
# visibility, exactly mexFunction and mexfilerequiredapiversion exported, every
# host function left undefined for libmx.so and libmex.so to provide at load
# time, named by file only; the C maths library linked; stripped in Release and
# MinSizeRel builds.
# mexfilerequiredapiversion comes from the version library unless a source
# defines its own. LIBS are further libraries of the plug-in's own. SIZES32
# builds a plug-in written for 32-bit sizes (MEXHOST_SIZES32, as
# mexhost-build -sizes32), INTERLEAVED one written for the interleaved
# complex layout (MEXHOST_INTERLEAVED_COMPLEX, as mexhost-build -interleaved).
#
# One function for this project's modules and for outside authors, who get it
# from the installed CMake package. It reads what the including file sets:
#   MEXHOST_INCLUDE_DIR       the plug-in interface headers
#   MEXHOST_EXPORT_MAP        the linker's version script of the two exports
#   MEXHOST_VERSION_LIBRARY   the static library holding mexfilerequiredapiversion
#   MEXHOST_LIBRARIES         the files of libmx.so and libmex.so
#   MEXHOST_LIBRARY_TARGETS   the targets that build those files, if this project builds them
#   MEXHOST_PLUGIN_OUTPUT_DIR the default output folder (none: the target's usual folder)
function(mexhost_add_plugin name)
  cmake_parse_arguments(PLUGIN "SIZES32;INTERLEAVED" "OUTPUT_DIR" "SOURCES;LIBS" ${ARGN})
  if(PLUGIN_UNPARSED_ARGUMENTS OR NOT PLUGIN_SOURCES)
    message(FATAL_ERROR
            "usage: mexhost_add_plugin(NAME SOURCES file... [LIBS lib...] [OUTPUT_DIR dir] [SIZES32] [INTERLEAVED])")
  endif()
  if(NOT PLUGIN_OUTPUT_DIR)
    set(PLUGIN_OUTPUT_DIR ${MEXHOST_PLUGIN_OUTPUT_DIR})
  endif()
  add_library(${name} MODULE ${PLUGIN_SOURCES})
  target_include_directories(${name} PRIVATE ${MEXHOST_INCLUDE_DIR})
  # The C maths library too, as the usual build commands link it (plug-ins call sqrt without naming it).
  target_link_libraries(${name} PRIVATE ${PLUGIN_LIBS} ${MEXHOST_VERSION_LIBRARY} ${MEXHOST_LIBRARIES} m)
  if(MEXHOST_LIBRARY_TARGETS)
    add_dependencies(${name} ${MEXHOST_LIBRARY_TARGETS})
  endif()
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    SUFFIX ".mexa64"
    SKIP_BUILD_RPATH ON  # the host has its libraries loaded; a plug-in names no folder
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    POSITION_INDEPENDENT_CODE ON
    LINK_DEPENDS ${MEXHOST_EXPORT_MAP})
  if(PLUGIN_OUTPUT_DIR)
    set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${PLUGIN_OUTPUT_DIR})
  endif()
  if(PLUGIN_SIZES32)
    target_compile_definitions(${name} PRIVATE MEXHOST_SIZES32)
  endif()
  if(PLUGIN_INTERLEAVED)
    target_compile_definitions(${name} PRIVATE MEXHOST_INTERLEAVED_COMPLEX)
  endif()
  target_compile_options(${name} PRIVATE
    # The host's error call unwinds through every plug-in frame, C ones included.
    $<$<COMPILE_LANGUAGE:C>:-fexceptions>
    # Sized delete needs a newer C++ runtime than the oldest the plug-ins run with.
    $<$<COMPILE_LANGUAGE:CXX>:-fno-sized-deallocation>)
  target_link_options(${name} PRIVATE
    -Wl,--undefined=mexfilerequiredapiversion
    -Wl,--version-script=${MEXHOST_EXPORT_MAP}
    -Wl,--no-undefined
    -Wl,--as-needed
    $<$<CONFIG:Release,MinSizeRel>:-s>)
endfunction()
