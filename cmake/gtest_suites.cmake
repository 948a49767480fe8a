# One ctest entry per GoogleTest suite of a test program, run as one process
# (--gtest_filter=Suite.*): starting a sanitized test program costs more than
# most of its tests, so one process per test spent the suite's time starting.
#
#   olvy_discover_suites(<target> TIMEOUT <seconds> [EACH_TEST])
#
# The suites are listed when ctest runs (from --gtest_list_tests, again only
# when the program changed). Each entry writes GoogleTest's XML report to
# <build>/test-results/<entry>.xml, so a caller can count single tests: a test
# that fails is named there; an entry that fails without a failing test in its
# report (a crash, a timeout, a leak found at exit) failed as a whole. TIMEOUT
# is for one test; an entry gets it plus a quarter of it for every further
# test. EACH_TEST makes one entry per test, for a tree whose runs pick single
# tests by name (ctest -R).

set(_OLVY_GTEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

function(olvy_discover_suites target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "EACH_TEST" "TIMEOUT" "")
  set(base ${CMAKE_CURRENT_BINARY_DIR}/${target})
  file(GENERATE OUTPUT ${base}_include.cmake CONTENT
"set(OLVY_SUITES_PROGRAM [==[$<TARGET_FILE:${target}>]==])
set(OLVY_SUITES_LIST [==[${base}_suites.cmake]==])
set(OLVY_SUITES_RESULTS [==[${PROJECT_BINARY_DIR}/test-results]==])
set(OLVY_SUITES_TIMEOUT ${arg_TIMEOUT})
set(OLVY_SUITES_EACH_TEST ${arg_EACH_TEST})
include([==[${_OLVY_GTEST_SUITES_SCRIPT}]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${base}_include.cmake)
endfunction()

# At ctest time, included by the file above.
if(DEFINED OLVY_SUITES_PROGRAM)
  get_filename_component(program_name "${OLVY_SUITES_PROGRAM}" NAME)
  if(NOT EXISTS "${OLVY_SUITES_PROGRAM}")
    add_test(${program_name}_NOT_BUILT ${program_name}_NOT_BUILT)
    return()
  endif()
  if(NOT EXISTS "${OLVY_SUITES_LIST}" OR
     NOT "${OLVY_SUITES_LIST}" IS_NEWER_THAN "${OLVY_SUITES_PROGRAM}" OR
     NOT "${OLVY_SUITES_LIST}" IS_NEWER_THAN "${CMAKE_CURRENT_LIST_FILE}" OR
     NOT "${OLVY_SUITES_LIST}" IS_NEWER_THAN "${CMAKE_PARENT_LIST_FILE}")
    execute_process(COMMAND "${OLVY_SUITES_PROGRAM}" --gtest_list_tests
      OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status TIMEOUT 60)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "${program_name} --gtest_list_tests failed (${status}):\n${errors}")
    endif()
    # "Suite." lines, each followed by its "  Test" lines; "  # GetParam() = ..."
    # comments may hold any character, so they go first.
    string(REGEX REPLACE "  #[^\n]*" "" listing "${listing}")
    string(REPLACE "\n" ";" lines "${listing}")
    set(groups "")
    foreach(line IN LISTS lines)
      if(line MATCHES "^([^ ].*)\\.$")
        set(suite ${CMAKE_MATCH_1})
        if(NOT OLVY_SUITES_EACH_TEST)
          list(APPEND groups ${suite})
          set(filter_${suite} "${suite}.*")
          set(count_${suite} 0)
        endif()
      elseif(line MATCHES "^  (.+)$")
        set(group ${suite})
        if(OLVY_SUITES_EACH_TEST)
          set(group ${suite}.${CMAKE_MATCH_1})
          list(APPEND groups ${group})
          set(filter_${group} ${group})
          set(count_${group} 0)
        endif()
        math(EXPR count_${group} "${count_${group}} + 1")
      endif()
    endforeach()
    set(content "set(groups [==[${groups}]==])\n")
    foreach(group IN LISTS groups)
      math(EXPR timeout "${OLVY_SUITES_TIMEOUT} + ${OLVY_SUITES_TIMEOUT} * (${count_${group}} - 1) / 4")
      string(APPEND content
        "add_test([==[${group}]==] [==[${OLVY_SUITES_PROGRAM}]==] [==[--gtest_filter=${filter_${group}}]==]"
        " [==[--gtest_output=xml:${OLVY_SUITES_RESULTS}/${group}.xml]==])\n"
        "set_tests_properties([==[${group}]==] PROPERTIES TIMEOUT ${timeout})\n")
    endforeach()
    # Written whole, then moved: a second ctest starting meanwhile reads either list.
    file(WRITE "${OLVY_SUITES_LIST}.new" "${content}")
    file(RENAME "${OLVY_SUITES_LIST}.new" "${OLVY_SUITES_LIST}")
  endif()
  include("${OLVY_SUITES_LIST}")
  # Entries are named after suites: a suite name in two programs would make two
  # entries of one name (and one report file).
  get_property(seen GLOBAL PROPERTY OLVY_SUITES_SEEN)
  foreach(group IN LISTS groups)
    list(FIND seen "${group}" found)  # ctest runs this without the policies IN_LIST needs
    if(NOT found EQUAL -1)
      message(FATAL_ERROR "Test suite ${group} is in two test programs (one is ${program_name}); rename one.")
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY OLVY_SUITES_SEEN ${groups})
endif()
