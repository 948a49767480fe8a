# One static library per folder under src/, made by one function so that the
# settings every module shares live here.
#
#   olvy_add_module(<folder> [DEPENDS <folder>...] [LIBRARIES <target>...]
#                   [SOURCES <file>...] [EXCLUDE <regex>...])
#
# makes the target olvy_<folder> from every .cpp under src/<folder> (or from
# SOURCES), minus the files matching an EXCLUDE regex. DEPENDS names the
# folders it may include, LIBRARIES other targets. A module sees only its own
# headers and those of the modules it depends on (directly or through them):
# its include root holds a link to its folder alone, so including a header of
# a folder it does not depend on fails to compile.
# JSON and text formatting are used everywhere.
set(OLVY_COMMON_LIBRARIES nlohmann_json::nlohmann_json fmt::fmt)

function(olvy_add_module name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "DEPENDS;LIBRARIES;SOURCES;EXCLUDE")
  set(target olvy_${name})
  set(folder ${OLVY_SOURCE_ROOT}/${name})
  if(NOT arg_SOURCES)
    file(GLOB_RECURSE arg_SOURCES CONFIGURE_DEPENDS ${folder}/*.cpp)
  endif()
  foreach(pattern IN LISTS arg_EXCLUDE)
    list(FILTER arg_SOURCES EXCLUDE REGEX "${pattern}")
  endforeach()

  set(include_root ${OLVY_MODULE_INCLUDE_DIR}/${name})
  file(MAKE_DIRECTORY ${include_root})
  file(CREATE_LINK ${folder} ${include_root}/${name} SYMBOLIC)

  set(deps)
  foreach(dep IN LISTS arg_DEPENDS)
    list(APPEND deps olvy_${dep})
  endforeach()

  if(arg_SOURCES)
    add_library(${target} STATIC ${arg_SOURCES})
    target_include_directories(${target} PUBLIC ${include_root})
    target_link_libraries(${target} PUBLIC ${deps} ${arg_LIBRARIES} ${OLVY_COMMON_LIBRARIES})
    olvy_target_settings(${target})
    olvy_use_precompiled_headers(${target})
  else()
    # Headers only.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${include_root})
    target_link_libraries(${target} INTERFACE ${deps} ${arg_LIBRARIES} ${OLVY_COMMON_LIBRARIES})
  endif()
endfunction()

# Settings for every C++ target of the project: modules, programs, tests.
function(olvy_target_settings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# For programs the tests start over and over (the test programs themselves, one
# process per test, and the tools they run): linked at a fixed address, so the
# loader has no relocations to apply at each start. Under the sanitizers their
# check data holds millions, which took half of every start. Not for what ships.
function(olvy_quick_start target)
  target_link_options(${target} PRIVATE -no-pie)
endfunction()
