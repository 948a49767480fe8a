# Build speed: a compiler cache when one is installed, and precompiled headers
# for the heavy third-party headers most files pull in.

option(OLVY_PRECOMPILED_HEADERS "Precompile the JSON and fmt headers" ON)

# ccache, unless the caller already chose a launcher. With precompiled headers
# ccache needs these sloppiness settings, or it refuses to cache (the header
# is included by -include and its .gch is newer than the compile's start).
find_program(OLVY_CCACHE ccache)
if(OLVY_CCACHE)
  set(olvy_ccache_launcher ${CMAKE_COMMAND} -E env
    CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
    ${OLVY_CCACHE})
  foreach(lang C CXX)
    if(NOT CMAKE_${lang}_COMPILER_LAUNCHER OR CMAKE_${lang}_COMPILER_LAUNCHER MATCHES "ccache$")
      set(CMAKE_${lang}_COMPILER_LAUNCHER ${olvy_ccache_launcher})
    endif()
  endforeach()
endif()

# The linker of the sanitized presets: their programs carry hundreds of MB of
# compressed debug information each, which mold links in well under half the
# time GNU ld takes. Only the presets that ask for it, so shipped builds are
# linked as before; without mold installed (./scripts/setup installs it) the
# default linker is used.
set(OLVY_LINKER "" CACHE STRING "A linker for -fuse-ld= (the debug and tsan presets: mold)")
if(OLVY_LINKER)
  find_program(OLVY_LINKER_PROGRAM NAMES ld.${OLVY_LINKER} ${OLVY_LINKER})
  if(OLVY_LINKER_PROGRAM)
    add_link_options(-fuse-ld=${OLVY_LINKER})
  else()
    message(WARNING "${OLVY_LINKER} is not installed (./scripts/setup installs it); linking with the default linker.")
  endif()
endif()

# The headers in every precompiled header of the project. Asio is left out:
# it doubles the header's size, and loading it costs every file more than
# parsing Asio saves the few that include it; a library that is mostly Asio
# can add "runtime/asio.hpp" through HEADERS.
set(OLVY_PRECOMPILED_HEADERS_LIST
  <nlohmann/json.hpp>
  <fmt/format.h>)

# olvy_use_precompiled_headers(<target> [REUSE_FROM <other>] [HEADERS <header>...])
#   Gives the C++ files of <target> the project's precompiled header plus any
#   extra HEADERS. With REUSE_FROM, <target> uses the header <other> built
#   instead of building its own; only valid when both compile with the same
#   flags and definitions that reach the headers.
function(olvy_use_precompiled_headers target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "REUSE_FROM" "HEADERS")
  if(NOT OLVY_PRECOMPILED_HEADERS)
    return()
  endif()
  if(arg_REUSE_FROM)
    target_precompile_headers(${target} REUSE_FROM ${arg_REUSE_FROM})
    return()
  endif()
  set(headers)
  foreach(header IN LISTS OLVY_PRECOMPILED_HEADERS_LIST arg_HEADERS)
    list(APPEND headers "$<$<COMPILE_LANGUAGE:CXX>:${header}>")
  endforeach()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()
