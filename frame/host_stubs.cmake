# host_link_stubs(OUTPUT_DIR)
# Builds libmx.so and libmex.so (targets mx_stubs, mex_stubs) into OUTPUT_DIR
# as link-time stand-ins: an
# empty function for every mx* and mex* function the host/ headers declare
# (mex* in libmex, the others in libmx), exported as the host's libraries
# export them, under the same names. A plug-in linked against them is the
# same file as one linked against the host's libraries, which resolve its
# calls at load time. The list is read from the headers at configure time,
# so that a function added there is in the stubs at the next build.
set(HOST_STUBS_SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/..)

# Removes every /* ... */ from the text in the variable named.
function(strip_block_comments var)
  set(text "${${var}}")
  set(kept "")
  while(TRUE)
    string(FIND "${text}" "/*" start)
    if(start EQUAL -1)
      break()
    endif()
    string(SUBSTRING "${text}" 0 ${start} before)
    string(APPEND kept "${before} ")
    math(EXPR start "${start} + 2")
    string(SUBSTRING "${text}" ${start} -1 text)
    string(FIND "${text}" "*/" end)
    if(end EQUAL -1)
      set(text "")
      break()
    endif()
    math(EXPR end "${end} + 2")
    string(SUBSTRING "${text}" ${end} -1 text)
  endwhile()
  set(${var} "${kept}${text}" PARENT_SCOPE)
endfunction()

# The names of the host functions the headers declare (the plug-in's own
# mexFunction aside): comments, preprocessor
# lines (the short-name macros among them) and line continuations removed,
# then every mx*/mex* name followed by an opening parenthesis.
function(host_declared_functions out_var)
  file(GLOB headers CONFIGURE_DEPENDS ${HOST_STUBS_SOURCE_DIR}/host/*.h)
  set(names)
  foreach(header ${headers})
    file(READ ${header} text)
    strip_block_comments(text)
    string(REGEX REPLACE "//[^\n]*" "" text "${text}")
    string(REGEX REPLACE "\\\\\n" " " text "${text}")
    string(REGEX REPLACE "\n[ \t]*#[^\n]*" "\n" text "\n${text}")
    string(REGEX MATCHALL "[A-Za-z0-9_]+[ \t\r\n]*\\(" calls "${text}")
    foreach(call ${calls})
      string(REGEX REPLACE "[ \t\r\n]*\\($" "" call "${call}")
      if(call MATCHES "^(mx|mex)[A-Z]" AND NOT call STREQUAL "mexFunction")
        list(APPEND names ${call})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES names)
  list(SORT names)
  set(${out_var} ${names} PARENT_SCOPE)
endfunction()

function(host_link_stubs output_dir)
  host_declared_functions(functions)
  set(mx_source "/* Generated from host/ by frame/host_stubs.cmake: link-time stand-ins of libmx. */\n")
  set(mex_source "/* Generated from host/ by frame/host_stubs.cmake: link-time stand-ins of libmex. */\n")
  foreach(function ${functions})
    if(function MATCHES "^mex")
      string(APPEND mex_source "void ${function}(void) {}\n")
    else()
      string(APPEND mx_source "void ${function}(void) {}\n")
    endif()
  endforeach()
  # utIsInterruptPending, which no header declares (packages declare it
  # themselves), under its C name and its C++ one, as libmex exports it.
  string(APPEND mex_source "void utIsInterruptPending(void) {}\n"
         "void ut_is_interrupt_pending_cxx(void) __asm__(\"_Z20utIsInterruptPendingv\");\n"
         "void ut_is_interrupt_pending_cxx(void) {}\n")
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/host_stubs)
  file(CONFIGURE OUTPUT ${dir}/mx_stubs.c CONTENT "${mx_source}" @ONLY)
  file(CONFIGURE OUTPUT ${dir}/mex_stubs.c CONTENT "${mex_source}" @ONLY)
  foreach(library mx mex)
    set(target ${library}_stubs)
    add_library(${target} SHARED ${dir}/${library}_stubs.c)
    set_target_properties(${target} PROPERTIES
      OUTPUT_NAME ${library}
      LIBRARY_OUTPUT_DIRECTORY ${output_dir}
      LINK_DEPENDS ${HOST_STUBS_SOURCE_DIR}/runtime/host_exports.map)
    target_link_options(${target} PRIVATE -Wl,--version-script=${HOST_STUBS_SOURCE_DIR}/runtime/host_exports.map)
  endforeach()
endfunction()
