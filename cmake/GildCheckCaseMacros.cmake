# gild_check_case_macros(<target>)
#
# Checks, each time <target> is linked, that its sources write the case
# macros (GILD_TEST, GILD_BENCH, GILD_TEST_F, GILD_TEST_P, GILD_TEST_T) the
# way that gives cases their right columns: the first argument right after the
# opening parenthesis, the closing parenthesis right after the last argument,
# all on one line with single spaces. A compiler reports a position inside a
# macro at the start of the invocation (g++) or at its closing parenthesis
# (clang) and the columns are counted from there, so `GILD_TEST( name )`
# would otherwise list the case at the wrong columns, silently. A source that
# breaks the rule stops the build with a line naming it.
#
# gild_discover_tests calls this for the suites it registers.
#
# Run as a script (cmake -DGILD_SOURCE_LIST=<files> -P GildCheckCaseMacros.cmake),
# it checks the files, |-separated.

cmake_policy(PUSH)
cmake_policy(VERSION 3.21)

function(gild_check_case_macros target)
  get_target_property(imported ${target} IMPORTED)
  get_target_property(checked ${target} _GILD_CASE_MACROS_CHECKED)
  if(imported OR checked)
    return()
  endif()
  set_target_properties(${target} PROPERTIES _GILD_CASE_MACROS_CHECKED TRUE)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(files "")
  foreach(source IN LISTS sources)
    if(source MATCHES "\\.(c|cc|cpp|cxx|c\\+\\+)$" AND NOT source MATCHES "^\\$<")
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${source_dir}" NORMALIZE OUTPUT_VARIABLE file)
      list(APPEND files "${file}")
    endif()
  endforeach()
  if(NOT files)
    return()
  endif()
  list(JOIN files "|" joined)
  # This file itself, found from the function: a variable set when the file
  # was included would belong to the directory that included it, which is
  # not the caller's when gild comes in through FetchContent.
  add_custom_command(TARGET ${target} PRE_LINK
    COMMAND "${CMAKE_COMMAND}" "-DGILD_SOURCE_LIST=${joined}" -P "${CMAKE_CURRENT_FUNCTION_LIST_FILE}"
    VERBATIM)
endfunction()

# Problems with the invocations in one line of source, each a sentence.
function(_gild_case_macro_problems out line)
  set(problems "")
  # Texts may hold any spaces: make them one placeholder first.
  string(REGEX REPLACE "\"([^\"\\\\]|\\\\.)*\"" "\"text\"" line "${line}")
  # What a line comment says is no invocation.
  string(REGEX REPLACE "//.*$" "" line "${line}")
  string(REGEX MATCHALL "GILD_(TEST|BENCH|TEST_F|TEST_P|TEST_T)[ \t]*\\([^\n]*" invocations "${line}")
  foreach(invocation IN LISTS invocations)
    string(REGEX MATCH "^[A-Z_]+" macro "${invocation}")
    # Two levels of parentheses inside: GILD_TEST_T((name, "text", gild::tags("a")), T, (A<1, 2>)).
    if(NOT invocation MATCHES "^[A-Z_]+\\(([^()]|\\(([^()]|\\([^()]*\\))*\\))*\\)")
      list(APPEND problems "${macro}: write the invocation on one line")
      continue()
    endif()
    set(call "${CMAKE_MATCH_0}")
    string(LENGTH "${macro}" macro_length)
    math(EXPR arguments_start "${macro_length} + 1")
    string(LENGTH "${call}" call_length)
    math(EXPR arguments_length "${call_length} - ${arguments_start} - 1")
    string(SUBSTRING "${call}" ${arguments_start} ${arguments_length} arguments)
    if(arguments MATCHES "^[ \t]" OR arguments MATCHES "[ \t]$" OR arguments MATCHES "[ \t][ \t]"
       OR arguments MATCHES "\t")
      string(CONCAT problem "${macro}(${arguments}): write the first argument right after the "
                            "parenthesis, the parenthesis right after the last argument and single spaces between")
      list(APPEND problems "${problem}")
    endif()
  endforeach()
  set(${out} "${problems}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE AND DEFINED GILD_SOURCE_LIST)
  string(REPLACE "|" ";" files "${GILD_SOURCE_LIST}")
  set(failed FALSE)
  foreach(file IN LISTS files)
    file(READ "${file}" content)
    # Split into lines without CMake's list syntax getting in the way.
    string(REPLACE ";" "<gild-semicolon>" content "${content}")
    string(REPLACE "[" "<gild-open>" content "${content}")
    string(REPLACE "]" "<gild-close>" content "${content}")
    string(REPLACE "\\" "<gild-backslash>" content "${content}")
    string(REPLACE "\n" ";" lines "${content}")
    set(number 0)
    foreach(line IN LISTS lines)
      math(EXPR number "${number} + 1")
      if(NOT line MATCHES "GILD_(TEST|BENCH)" OR line MATCHES "^[ \t]*#")
        continue()
      endif()
      string(REPLACE "<gild-backslash>" "\\" line "${line}")
      _gild_case_macro_problems(problems "${line}")
      foreach(problem IN LISTS problems)
        string(REPLACE "<gild-semicolon>" ";" problem "${problem}")
        string(REPLACE "<gild-open>" "[" problem "${problem}")
        string(REPLACE "<gild-close>" "]" problem "${problem}")
        message("${file}:${number}: ${problem}: the case's columns would be wrong")
        set(failed TRUE)
      endforeach()
    endforeach()
  endforeach()
  if(failed)
    message(FATAL_ERROR "gild: case macros written so that their columns cannot be known")
  endif()
endif()

cmake_policy(POP)
