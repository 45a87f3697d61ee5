# The framework libraries and the code libraries that are loaded at run time.
#
# engine and shell are shared libraries that the programs and the code libraries link alike, so a
# game-logic library uses the host's one copy of every singleton, registry and inline static
# (docs/ARCHITECTURE.md).

# Every symbol of a library must be resolved when it is linked, except where clang's sanitizer or
# fuzzer runtime is in use: clang links that runtime into the program only, so a library's
# references to it are resolved when the program loads it.
set(SHELL_NO_UNDEFINED -Wl,--no-undefined)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND (SHELL_SANITIZE OR SHELL_FUZZ))
  set(SHELL_NO_UNDEFINED "")
endif()

function(shell_framework_library target)
  # Calls inside the library bind to the library itself, as in a static link (an idle frame cost
  # about twice as much through the PLT, docs/ARCHITECTURE.md); data, inline variables and
  # template statics stay shared with the code loaded later.
  target_link_options(${target} PRIVATE -Wl,-Bsymbolic-functions ${SHELL_NO_UNDEFINED})
endfunction()

# shell_add_code_library(<target> KIND GameLogic|Metadata NAME <name> SOURCES <files...>
#                        [ALLOW_UNDEFINED])
#
# A code library: a shared library that the code loader (engine/runtime/CodeLoader.h) loads from
# a code package. It links the framework, is built with -fno-gnu-unique (so that its inline
# statics bind to the framework's like any other symbol) and carries the marker note that the
# loader checks (kind and name, docs/CODE_LOADER.md). ALLOW_UNDEFINED lets symbols stay unresolved
# at link time (only for tests of a library that fails to bind).
function(shell_add_code_library target)
  cmake_parse_arguments(ARG "ALLOW_UNDEFINED" "KIND;NAME" "SOURCES" ${ARGN})
  if(ARG_KIND STREQUAL "GameLogic")
    set(kind 1)
  elseif(ARG_KIND STREQUAL "Metadata")
    set(kind 2)
  else()
    message(FATAL_ERROR "shell_add_code_library(${target}): KIND must be GameLogic or Metadata")
  endif()
  string(LENGTH "${ARG_NAME}" name_length)
  if(NOT ARG_NAME MATCHES "^[A-Za-z0-9._-]+$" OR name_length GREATER 64)
    message(FATAL_ERROR "shell_add_code_library(${target}): NAME must be 1 to 64 of A-Z a-z 0-9 . _ -")
  endif()
  set(marker ${CMAKE_CURRENT_BINARY_DIR}/${target}_marker.cpp)
  set(MARKER_KIND ${kind})
  set(MARKER_NAME ${ARG_NAME})
  configure_file(${PROJECT_SOURCE_DIR}/cmake/CodeLibraryMarker.cpp.in ${marker} @ONLY)
  add_library(${target} MODULE ${ARG_SOURCES} ${marker})
  target_compile_options(${target} PRIVATE -fno-gnu-unique)
  target_link_libraries(${target} PRIVATE shell engine)
  if(NOT ARG_ALLOW_UNDEFINED)
    target_link_options(${target} PRIVATE ${SHELL_NO_UNDEFINED})
  endif()
  shell_set_warnings(${target})
endfunction()
