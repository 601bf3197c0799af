# gild_discover_tests(<target>
#     [EXTRA_ARGS arg...]
#     [WORKING_DIRECTORY dir]
#     [TEST_PREFIX prefix] [TEST_SUFFIX suffix]
#     [PROPERTIES name value...]
#     [TEST_LIST var]
#     [DISCOVERY_TIMEOUT seconds]
#     [DISCOVERY_MODE PRE_TEST|POST_BUILD]
#     [IGNORED DISABLE|RUN]
#     [BENCHMARKS]
#     [TEST_FILTER arg...]
#     [XML_OUTPUT_DIR dir]
#     [SOURCE_ROOT dir])
#
# Registers every case of the gild suite <target> as a CTest test of its own,
# named <prefix><case name><suffix>, run as
#     <suite> --exact [--include-ignored] [--bench] <EXTRA_ARGS> -- <case name>
# in WORKING_DIRECTORY (default: the current binary directory).
#
# The cases are learnt from the suite's plain listing (--list --format terse,
# and --list --ignored --format terse for the ignored ones), and their marks
# from its json listing: a serial case's test gets RUN_SERIAL, a case holding
# resources RESOURCE_LOCK with their names, so that ctest -j keeps them apart
# as the runner does. What a suite's main prints before it hands over (a
# banner) stands before each listing and is no case. The listings run through
# the target's CROSSCOMPILING_EMULATOR when it has one:
#   PRE_TEST (default)  when ctest starts and the suite is newer than what was
#                       learnt, so a cross build or a missing runtime never
#                       breaks the build;
#   POST_BUILD          right after the suite is linked (the target must be
#                       built by this project).
# Cross-compiling without an emulator, the suite cannot be listed: it is
# registered whole as the one test <prefix><target><suffix>, with a warning.
#
# The suite's sources are checked for case macros laid out so that their
# columns cannot be known (gild_check_case_macros).
#
# Ignored cases are registered DISABLED; with IGNORED RUN they run (with
# --include-ignored). Benchmarks are left out unless BENCHMARKS is given; then
# they run with --bench. Every test has the label gild, added to any LABELS
# in PROPERTIES. A test whose case no longer exists (renamed since the suite
# was listed) fails: a FAIL_REGULAR_EXPRESSION matches the report of a run
# that selected no case; a FAIL_REGULAR_EXPRESSION in PROPERTIES replaces it.
#
# TEST_FILTER holds the suite's own selection arguments (filter words,
# --skip <word>, --exact): only the cases that they select become tests. They
# apply to the listing alone, as gtest_discover_tests' TEST_FILTER does; each
# test still runs its one case by its exact name.
#
# XML_OUTPUT_DIR (relative: to the current binary directory) gives each test
# its own JUnit file, <dir>/<test name>.xml, through GILD_JUNIT_FILE in the
# test's ENVIRONMENT (added to any ENVIRONMENT in PROPERTIES), so that tests
# that ctest -j runs at once never write one file. A byte of the test name
# other than A-Z a-z 0-9 . _ + - is written %XX in the file name.
#
# Each test's DEF_SOURCE_LINE is its case's <absolute source path>:<line>,
# which the IDEs' CTest views follow to the case. A case's path is relative
# when the suite was built with gild_relative_source_paths: it is then taken
# from SOURCE_ROOT, by default the root that the target's -fmacro-prefix-map
# option names (a target of this project) or else the project's source
# directory (an imported suite).
#
# Names are passed byte for byte: a case name may hold ; [ ] \ " $ a tab or
# start with -. A name that holds a line feed cannot be listed line by line
# and stops discovery with an error.
#
# TEST_LIST (default <target>_TESTS) names a variable that holds the
# registered test names when CTest reads the tests (not at configure time);
# names that a CMake list cannot hold (a [ or ] that does not pair up, a \
# at the end or before a ;) are left out of it.

cmake_policy(PUSH)
cmake_policy(VERSION 3.21)

# The listing, the writing of the tests and _gild_bracket.
include("${CMAKE_CURRENT_LIST_DIR}/GildAddTests.cmake")
# gild_check_case_macros: the layout of the case macros, checked at link time.
include("${CMAKE_CURRENT_LIST_DIR}/GildCheckCaseMacros.cmake")

function(gild_discover_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 arg
    "BENCHMARKS"
    "WORKING_DIRECTORY;TEST_PREFIX;TEST_SUFFIX;TEST_LIST;DISCOVERY_TIMEOUT;DISCOVERY_MODE;IGNORED;XML_OUTPUT_DIR;SOURCE_ROOT"
    "EXTRA_ARGS;PROPERTIES;TEST_FILTER")
  set(fail "gild_discover_tests(${target})")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "${fail}: unknown arguments: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT TARGET ${target})
    message(FATAL_ERROR "${fail}: ${target} is not a target")
  endif()
  if(NOT arg_WORKING_DIRECTORY)
    set(arg_WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
  endif()
  if(NOT arg_TEST_LIST)
    set(arg_TEST_LIST ${target}_TESTS)
  endif()
  if(NOT arg_DISCOVERY_TIMEOUT)
    set(arg_DISCOVERY_TIMEOUT 5)
  elseif(NOT arg_DISCOVERY_TIMEOUT MATCHES "^[0-9]+(\\.[0-9]+)?$")
    message(FATAL_ERROR "${fail}: DISCOVERY_TIMEOUT must be a number of seconds, not ${arg_DISCOVERY_TIMEOUT}")
  endif()
  if(NOT arg_DISCOVERY_MODE)
    set(arg_DISCOVERY_MODE PRE_TEST)
  elseif(NOT arg_DISCOVERY_MODE MATCHES "^(PRE_TEST|POST_BUILD)$")
    message(FATAL_ERROR "${fail}: DISCOVERY_MODE must be PRE_TEST or POST_BUILD, not ${arg_DISCOVERY_MODE}")
  endif()
  if(NOT arg_IGNORED)
    set(arg_IGNORED DISABLE)
  elseif(NOT arg_IGNORED MATCHES "^(DISABLE|RUN)$")
    message(FATAL_ERROR "${fail}: IGNORED must be DISABLE or RUN, not ${arg_IGNORED}")
  endif()
  _gild_properties_with_label(properties "${fail}" "${arg_PROPERTIES}")
  if(DEFINED arg_XML_OUTPUT_DIR)
    # ENVIRONMENT is a list: a ; in the path would split its entry.
    if(arg_XML_OUTPUT_DIR MATCHES ";")
      message(FATAL_ERROR "${fail}: XML_OUTPUT_DIR cannot hold a ;: ${arg_XML_OUTPUT_DIR}")
    endif()
    cmake_path(ABSOLUTE_PATH arg_XML_OUTPUT_DIR BASE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}" NORMALIZE)
    string(REGEX REPLACE "(.)/+$" "\\1" arg_XML_OUTPUT_DIR "${arg_XML_OUTPUT_DIR}")
  endif()

  get_property(emulator TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR)
  if(CMAKE_CROSSCOMPILING AND NOT emulator)
    set(whole "${arg_TEST_PREFIX}${target}${arg_TEST_SUFFIX}")
    message(WARNING "${fail}: cross-compiling without a CROSSCOMPILING_EMULATOR, the suite "
                    "cannot be listed here; it is registered whole as the one test ${whole}")
    add_test(NAME "${whole}" COMMAND ${target} ${arg_EXTRA_ARGS}
      WORKING_DIRECTORY "${arg_WORKING_DIRECTORY}")
    set_tests_properties("${whole}" PROPERTIES ${properties})
    return()
  endif()

  get_property(imported TARGET ${target} PROPERTY IMPORTED)
  if(imported AND arg_DISCOVERY_MODE STREQUAL "POST_BUILD")
    message(FATAL_ERROR "${fail}: DISCOVERY_MODE POST_BUILD needs a target that this project builds")
  endif()
  if(NOT imported)
    gild_check_case_macros(${target})
  endif()
  # Where a case's relative path starts. The target's options are read when
  # the build is generated: gild_relative_source_paths may come after this call.
  set(source_root "${PROJECT_SOURCE_DIR}")
  set(compile_options "")
  if(arg_SOURCE_ROOT)
    cmake_path(ABSOLUTE_PATH arg_SOURCE_ROOT BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE)
    set(source_root "${arg_SOURCE_ROOT}")
  elseif(NOT imported)
    set(compile_options "$<TARGET_PROPERTY:${target},COMPILE_OPTIONS>")
  endif()

  # One set of files per call: a suite may be discovered twice with other options.
  get_property(calls TARGET ${target} PROPERTY GILD_DISCOVERY_CALLS)
  if(NOT calls)
    set(calls 0)
  endif()
  math(EXPR calls "${calls} + 1")
  set_property(TARGET ${target} PROPERTY GILD_DISCOVERY_CALLS ${calls})
  get_property(multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}_gild${calls}")
  if(multi_config)
    set(base "${base}-$<CONFIG>")
  endif()
  set(discover_file "${base}_discover.cmake")
  set(tests_file "${base}_tests.cmake")
  set(executable "$<TARGET_FILE:${target}>")

  # The listing and the writing of the tests, as a script that CTest includes
  # or that runs after the build.
  set(settings "")
  set(keyword "")
  foreach(setting IN ITEMS
      TARGET target EXECUTABLE executable EMULATOR emulator EXTRA_ARGS arg_EXTRA_ARGS
      PROPERTIES properties WORKING_DIRECTORY arg_WORKING_DIRECTORY
      TEST_PREFIX arg_TEST_PREFIX TEST_SUFFIX arg_TEST_SUFFIX TEST_LIST arg_TEST_LIST
      DISCOVERY_TIMEOUT arg_DISCOVERY_TIMEOUT IGNORED arg_IGNORED BENCHMARKS arg_BENCHMARKS
      TEST_FILTER arg_TEST_FILTER XML_OUTPUT_DIR arg_XML_OUTPUT_DIR SOURCE_ROOT source_root
      COMPILE_OPTIONS compile_options TESTS_FILE tests_file)
    if(keyword STREQUAL "")
      set(keyword ${setting})
    else()
      _gild_bracket(quoted "${${setting}}")
      string(APPEND settings "  ${keyword} ${quoted}\n")
      set(keyword "")
    endif()
  endforeach()
  _gild_bracket(module "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/GildAddTests.cmake")
  file(GENERATE OUTPUT "${discover_file}" CONTENT
    "include(${module})\ngild_add_tests_from_listing(\n${settings})\n")

  _gild_bracket(quoted_executable "${executable}")
  _gild_bracket(quoted_tests "${tests_file}")
  _gild_bracket(quoted_discover "${discover_file}")
  _gild_bracket(not_built "${target}_NOT_BUILT")
  if(arg_DISCOVERY_MODE STREQUAL "POST_BUILD")
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND "${CMAKE_COMMAND}" -P "${discover_file}"
      BYPRODUCTS "${tests_file}"
      VERBATIM)
    string(CONCAT include_content
      "if(EXISTS ${quoted_tests})\n"
      "  include(${quoted_tests})\n"
      "else()\n"
      "  add_test(${not_built} ${not_built})\n"
      "endif()\n")
  else()
    string(CONCAT include_content
      "if(EXISTS ${quoted_executable})\n"
      "  if(NOT EXISTS ${quoted_tests} OR\n"
      "     NOT ${quoted_tests} IS_NEWER_THAN ${quoted_executable} OR\n"
      "     NOT ${quoted_tests} IS_NEWER_THAN ${quoted_discover} OR\n"
      "     NOT ${quoted_tests} IS_NEWER_THAN ${module})\n"
      "    include(${quoted_discover})\n"
      "  endif()\n"
      "  include(${quoted_tests})\n"
      "else()\n"
      "  add_test(${not_built} ${not_built})\n"
      "endif()\n")
  endif()
  file(GENERATE OUTPUT "${base}_include.cmake" CONTENT "${include_content}")

  if(multi_config)
    set(loader "${CMAKE_CURRENT_BINARY_DIR}/${target}_gild${calls}_load.cmake")
    file(WRITE "${loader}"
      "if(NOT CTEST_CONFIGURATION_TYPE)\n"
      "  message(FATAL_ERROR \"${fail}: name a configuration: ctest -C <config>\")\n"
      "endif()\n"
      "include(\"${CMAKE_CURRENT_BINARY_DIR}/${target}_gild${calls}-\${CTEST_CONFIGURATION_TYPE}_include.cmake\")\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${loader}")
  else()
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
  endif()
endfunction()

# PROPERTIES as given, with the label gild added to their LABELS (or as their
# LABELS when they have none).
function(_gild_properties_with_label out fail properties)
  list(LENGTH properties count)
  math(EXPR odd "${count} % 2")
  if(odd)
    message(FATAL_ERROR "${fail}: PROPERTIES must be pairs of a name and a value")
  endif()
  set(result "")
  set(labelled FALSE)
  set(name "")
  foreach(item IN LISTS properties)
    if(name STREQUAL "")
      set(name "${item}")
      continue()
    endif()
    if(name STREQUAL "LABELS")
      set(item "gild;${item}")
      set(labelled TRUE)
    endif()
    string(REPLACE ";" "\\;" item "${item}")
    list(APPEND result "${name}" "${item}")
    set(name "")
  endforeach()
  if(NOT labelled)
    list(APPEND result LABELS gild)
  endif()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

cmake_policy(POP)
