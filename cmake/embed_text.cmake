# Turns text files into string_view constants of a generated header at build
# time, so the text a program ships is the file it was built from.
#
#   olvy_embed_text(TARGET target HEADER dir/name.hpp NAMESPACE ns FILES a.js b.js)
#
# Each file becomes `inline constexpr std::string_view <stem>` in namespace ns,
# its stem made a C identifier and one trailing line break dropped (editors add
# one; a one-line script must stay one line). The target includes the header as
# "dir/name.hpp"; editing a file regenerates it.

set(_OLVY_EMBED_TEXT_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

function(olvy_embed_text)
  cmake_parse_arguments(ARG "" "TARGET;HEADER;NAMESPACE" "FILES" ${ARGN})
  if(NOT ARG_TARGET OR NOT ARG_HEADER OR NOT ARG_NAMESPACE OR NOT ARG_FILES)
    message(FATAL_ERROR "olvy_embed_text needs TARGET, HEADER, NAMESPACE and FILES.")
  endif()
  set(root ${CMAKE_CURRENT_BINARY_DIR}/embedded)
  set(header ${root}/${ARG_HEADER})
  set(files "")
  foreach(file IN LISTS ARG_FILES)
    get_filename_component(file ${file} ABSOLUTE)
    list(APPEND files ${file})
  endforeach()
  # A list travels to the script with another separator than the one the
  # command line would split on.
  string(REPLACE ";" "|" packed "${files}")
  add_custom_command(
    OUTPUT ${header}
    COMMAND ${CMAKE_COMMAND} -DOLVY_EMBED_OUTPUT=${header} -DOLVY_EMBED_NAMESPACE=${ARG_NAMESPACE}
      -DOLVY_EMBED_FILES=${packed} -P ${_OLVY_EMBED_TEXT_SCRIPT}
    DEPENDS ${files} ${_OLVY_EMBED_TEXT_SCRIPT}
    COMMENT "Embedding text into ${ARG_HEADER}"
    VERBATIM)
  target_sources(${ARG_TARGET} PRIVATE ${header})
  target_include_directories(${ARG_TARGET} PRIVATE ${root})
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND DEFINED OLVY_EMBED_OUTPUT)
  string(REPLACE "|" ";" files "${OLVY_EMBED_FILES}")
  set(delimiter "olvy_text")
  set(body "")
  foreach(file IN LISTS files)
    file(READ ${file} text)
    string(REGEX REPLACE "\n$" "" text "${text}")
    string(FIND "${text}" ")${delimiter}\"" clash)
    if(NOT clash EQUAL -1)
      message(FATAL_ERROR "${file} holds the raw-string delimiter )${delimiter}\".")
    endif()
    get_filename_component(stem ${file} NAME_WE)
    string(MAKE_C_IDENTIFIER "${stem}" name)
    string(APPEND body "\ninline constexpr std::string_view ${name} = R\"${delimiter}(${text})${delimiter}\";\n")
  endforeach()
  file(WRITE ${OLVY_EMBED_OUTPUT}
    "// Generated from text files by cmake/embed_text.cmake; edit those instead.\n"
    "#pragma once\n\n#include <string_view>\n\nnamespace ${OLVY_EMBED_NAMESPACE} {\n${body}\n}\n")
endif()
