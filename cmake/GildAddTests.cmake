# The half of gild_discover_tests that runs when CTest starts (or after the
# build): lists the suite's cases and writes one add_test per case. While the
# listing is split into lines, ; [ ] and \ are held as placeholders, so names
# come through byte for byte; each is written back as a bracket argument.

cmake_policy(PUSH)
cmake_policy(VERSION 3.21)

# The four characters a CMake list cannot hold as they are, \ ; [ and ], as
# character_0 to character_3 of the caller's scope.
macro(_gild_listing_characters)
  set(character_0 "\\")
  set(character_1 ";")
  set(character_2 "[")
  set(character_3 "]")
endmacro()

# `text` with each of those characters replaced by a placeholder that it
# holds nowhere, into `out`; the caller gets character_<0..3> and
# placeholder_<0..3>, to put the characters back (in the opposite order).
function(_gild_protect_listing out text)
  _gild_listing_characters()
  foreach(index RANGE 3)
    set(placeholder "<gild-${index}>")
    string(FIND "${text}" "${placeholder}" found)
    while(NOT found EQUAL -1)
      string(REPLACE ">" "_>" placeholder "${placeholder}")
      string(FIND "${text}" "${placeholder}" found)
    endwhile()
    set(placeholder_${index} "${placeholder}" PARENT_SCOPE)
    set(character_${index} "${character_${index}}" PARENT_SCOPE)
    string(REPLACE "${character_${index}}" "${placeholder}" text "${text}")
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# A bracket argument that holds `value` exactly: its run of = is longer than
# any run of = after a ] in the value, so neither a ] inside nor one at the end
# can close it early. CMake drops a line feed right after the opening bracket,
# so a value that starts with one gets one more.
function(_gild_bracket out value)
  set(equals "=")
  string(FIND "${value}" "]${equals}" at)
  while(NOT at EQUAL -1)
    string(APPEND equals "=")
    string(FIND "${value}" "]${equals}" at)
  endwhile()
  set(opening "[${equals}[")
  string(SUBSTRING "${value}" 0 1 first)
  if(first STREQUAL "\n")
    string(APPEND opening "\n")
  endif()
  set(${out} "${opening}${value}]${equals}]" PARENT_SCOPE)
endfunction()

# Whether a CMake list can hold `text` as one element: every [ closed by a
# later ] and every ] closing one, no \ at the end or before a ;.
function(_gild_fits_in_list out text)
  if(text MATCHES "\\\\(;|$)")
    set(${out} FALSE PARENT_SCOPE)
    return()
  endif()
  set(before "")
  while(NOT text STREQUAL before)
    set(before "${text}")
    string(REGEX REPLACE "\\[[^][]*\\]" "" text "${text}")
  endwhile()
  if(text MATCHES "[][]")
    set(${out} FALSE PARENT_SCOPE)
  else()
    set(${out} TRUE PARENT_SCOPE)
  endif()
endfunction()

# Runs the suite with `arguments` (a list) appended; stops discovery unless
# it exits with 0. Sets <out> to its standard output.
function(_gild_run_listing out)
  execute_process(
    COMMAND ${emulator} "${executable}" ${ARGN}
    WORKING_DIRECTORY "${working_directory}"
    TIMEOUT ${timeout}
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors
    RESULT_VARIABLE result)
  if(NOT result STREQUAL "0")
    list(JOIN ARGN " " shown)
    message(FATAL_ERROR "gild_discover_tests(${target}): listing the cases failed\n"
                        "  command: ${emulator} ${executable} ${shown}\n"
                        "  result: ${result}\n"
                        "  standard output:\n${output}\n"
                        "  standard error:\n${errors}")
  endif()
  set(${out} "${output}" PARENT_SCOPE)
endfunction()

# Reads a terse listing ("<name>: test" or "<name>: benchmark" per line) into
# <prefix>_count, <prefix>_name_<i> and <prefix>_kind_<i>. The lines are split
# as a CMake list, in one pass: \ ; [ and ] stand in for themselves as
# placeholders that the listing does not hold while they are split.
function(_gild_read_listing prefix output)
  set(count 0)
  if(output STREQUAL "")
    set(${prefix}_count 0 PARENT_SCOPE)
    return()
  endif()
  string(LENGTH "${output}" length)
  math(EXPR last "${length} - 1")
  string(SUBSTRING "${output}" ${last} 1 final)
  if(NOT final STREQUAL "\n")
    message(FATAL_ERROR "gild_discover_tests(${target}): the listing of ${executable} ends "
                        "inside a line: ${output}")
  endif()
  string(SUBSTRING "${output}" 0 ${last} output)

  _gild_protect_listing(output "${output}")
  string(REPLACE "\n" ";" lines "${output}")

  foreach(line IN LISTS lines)
    set(kind "")
    foreach(candidate IN ITEMS test benchmark)
      if(line MATCHES "^(.*): ${candidate}$")
        set(kind ${candidate})
        set(name "${CMAKE_MATCH_1}")
        break()
      endif()
    endforeach()
    # Back to the listing's own bytes, in the opposite order.
    foreach(index RANGE 3 0 -1)
      string(REPLACE "${placeholder_${index}}" "${character_${index}}" line "${line}")
      string(REPLACE "${placeholder_${index}}" "${character_${index}}" name "${name}")
    endforeach()
    if(kind STREQUAL "")
      message(FATAL_ERROR
        "gild_discover_tests(${target}): the listing of ${executable} has a line that is not "
        "\"<name>: test\" or \"<name>: benchmark\":\n  ${line}\n"
        "A case name that holds a line feed cannot be listed line by line: rename the case. "
        "(A suite that prints to standard output before gild::run_main does the same.)")
    endif()
    set(${prefix}_name_${count} "${name}" PARENT_SCOPE)
    set(${prefix}_kind_${count} "${kind}" PARENT_SCOPE)
    math(EXPR count "${count} + 1")
  endforeach()
  set(${prefix}_count ${count} PARENT_SCOPE)
endfunction()

# Runs the suite's json listing, whose lines hold each case's position and
# marks, with `arguments` (a list) appended and the unstable options that the
# json format needs allowed for this run alone.
function(_gild_run_json_listing out)
  set(had_gate FALSE)
  if(DEFINED ENV{GILD_ALLOW_UNSTABLE})
    set(had_gate TRUE)
    set(gate "$ENV{GILD_ALLOW_UNSTABLE}")
  endif()
  set(ENV{GILD_ALLOW_UNSTABLE} 1)
  _gild_run_listing(output --list --format json -Z unstable-options ${ARGN})
  if(had_gate)
    set(ENV{GILD_ALLOW_UNSTABLE} "${gate}")
  else()
    unset(ENV{GILD_ALLOW_UNSTABLE})
  endif()
  set(${out} "${output}" PARENT_SCOPE)
endfunction()

# What a suite's main printed before it handed over: the json listing's
# bytes before its first line, which every listing then starts with.
function(_gild_banner out json_listing)
  set(first "{ \"type\": \"suite\", \"event\": \"discovery\" }\n")
  string(FIND "${json_listing}" "${first}" at)
  set(banner "")
  if(at GREATER 0)
    string(SUBSTRING "${json_listing}" 0 ${at} banner)
  endif()
  set(${out} "${banner}" PARENT_SCOPE)
endfunction()

# `output` without `banner` in front; as it is when it does not start so.
function(_gild_without_banner out output banner)
  string(LENGTH "${banner}" length)
  if(length GREATER 0)
    string(SUBSTRING "${output}" 0 ${length} front)
    if(front STREQUAL banner)
      string(SUBSTRING "${output}" ${length} -1 output)
    endif()
  endif()
  set(${out} "${output}" PARENT_SCOPE)
endfunction()

# Reads each listed case's marks from the json listing into <prefix>_serial_<i>
# (TRUE or FALSE) and <prefix>_resources_<i> (a list), in listing order, the
# order of the terse listing too. Lines are split as _gild_read_listing
# splits them.
function(_gild_read_marks prefix output)
  _gild_protect_listing(output "${output}")
  string(REPLACE "\n" ";" lines "${output}")
  set(count 0)
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^{ \"type\": \"(test|benchmark)\", \"event\": \"discovered\"")
      continue()
    endif()
    set(serial FALSE)
    set(resources "")
    # Most cases have no marks: their lines are not parsed.
    if(line MATCHES "\"(serial|resources)\": ")
      foreach(index RANGE 3 0 -1)
        string(REPLACE "${placeholder_${index}}" "${character_${index}}" line "${line}")
      endforeach()
      string(JSON serial ERROR_VARIABLE no_serial GET "${line}" serial)
      if(no_serial OR NOT serial)
        set(serial FALSE)
      else()
        set(serial TRUE)
      endif()
      string(JSON resource_count ERROR_VARIABLE no_resources LENGTH "${line}" resources)
      if(NOT no_resources AND resource_count GREATER 0)
        math(EXPR last "${resource_count} - 1")
        foreach(at RANGE ${last})
          string(JSON resource GET "${line}" resources ${at})
          list(APPEND resources "${resource}")
        endforeach()
      endif()
    endif()
    set(${prefix}_serial_${count} ${serial} PARENT_SCOPE)
    set(${prefix}_resources_${count} "${resources}" PARENT_SCOPE)
    math(EXPR count "${count} + 1")
  endforeach()
  set(${prefix}_count ${count} PARENT_SCOPE)
endfunction()

# Reads each listed case's position from the json listing into
# <prefix>_path_<i> and <prefix>_line_<i>, in listing order (the order of the
# terse listing too), and sets <prefix>_count. Every line holds one, so this
# is done in a few passes over the whole listing rather than line by line. A
# path is left as its line holds it, json-escaped and with the placeholders
# <prefix>_placeholder_<0..3> standing for \ ; [ and ]: a suite's cases share
# a few paths, which _gild_source_path decodes once each.
function(_gild_read_positions prefix output)
  _gild_protect_listing(output "${output}")
  foreach(index RANGE 3)
    set(${prefix}_placeholder_${index} "${placeholder_${index}}" PARENT_SCOPE)
  endforeach()
  # Each case's line from its event on, as a list. A quote inside a name or
  # an ignore message is escaped, so only the suite's own fields match, and
  # the one start_line of a line ends its path.
  string(REGEX MATCHALL "\"event\": \"discovered\"[^\n]*" lines "${output}")
  set(field "[^;]*, \"source_path\": \"([^;]*)\", \"start_line\": ([0-9]+),[^;]*")
  string(REGEX REPLACE "${field}" "\\1" paths "${lines}")
  string(REGEX REPLACE "${field}" "\\2" line_numbers "${lines}")
  set(count 0)
  foreach(path line_number IN ZIP_LISTS paths line_numbers)
    set(${prefix}_path_${count} "${path}" PARENT_SCOPE)
    set(${prefix}_line_${count} "${line_number}" PARENT_SCOPE)
    math(EXPR count "${count} + 1")
  endforeach()
  set(${prefix}_count ${count} PARENT_SCOPE)
endfunction()

# The absolute path of a case's source file from its path as
# _gild_read_positions read it from the json listing (with the placeholders of
# <prefix>); a relative path starts at `root`.
function(_gild_source_path out prefix path root)
  _gild_listing_characters()
  foreach(index RANGE 3 0 -1)
    string(REPLACE "${${prefix}_placeholder_${index}}" "${character_${index}}" path "${path}")
  endforeach()
  if(path MATCHES "\\\\")
    string(JSON path GET "[\"${path}\"]" 0)
  endif()
  cmake_path(ABSOLUTE_PATH path BASE_DIRECTORY "${root}" NORMALIZE)
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

# `name` as a file name: each byte other than A-Z a-z 0-9 . _ + - as %XX
# (upper-case hex), so that no two test names share one and none holds a /.
function(_gild_file_name out name)
  if(NOT name MATCHES "[^-A-Za-z0-9._+]")
    set(${out} "${name}" PARENT_SCOPE)
    return()
  endif()
  # % first, so that no escape is escaped again; the bytes that a CMake
  # list cannot hold as elements before the rest.
  string(REPLACE "%" "%25" escaped "${name}")
  string(REPLACE "\\" "%5C" escaped "${escaped}")
  string(REPLACE ";" "%3B" escaped "${escaped}")
  string(REPLACE "[" "%5B" escaped "${escaped}")
  string(REPLACE "]" "%5D" escaped "${escaped}")
  string(REGEX MATCHALL "[^-A-Za-z0-9._+%]" bytes "${escaped}")
  list(REMOVE_DUPLICATES bytes)
  foreach(byte IN LISTS bytes)
    string(HEX "${byte}" hex)
    string(TOUPPER "${hex}" hex)
    string(REPLACE "${byte}" "%${hex}" escaped "${escaped}")
  endforeach()
  set(${out} "${escaped}" PARENT_SCOPE)
endfunction()

function(gild_add_tests_from_listing)
  set(settings TARGET EXECUTABLE EMULATOR EXTRA_ARGS PROPERTIES WORKING_DIRECTORY TEST_PREFIX
               TEST_SUFFIX TEST_LIST DISCOVERY_TIMEOUT IGNORED BENCHMARKS TEST_FILTER
               XML_OUTPUT_DIR SOURCE_ROOT COMPILE_OPTIONS TESTS_FILE)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "${settings}" "")
  set(target "${arg_TARGET}")
  set(executable "${arg_EXECUTABLE}")
  set(emulator "${arg_EMULATOR}")
  set(working_directory "${arg_WORKING_DIRECTORY}")
  set(timeout "${arg_DISCOVERY_TIMEOUT}")
  if(NOT EXISTS "${executable}")
    message(FATAL_ERROR "gild_discover_tests(${target}): ${executable} does not exist")
  endif()

  set(filter ${arg_TEST_FILTER})
  set(xml_output_dir "${arg_XML_OUTPUT_DIR}")
  _gild_run_listing(listing --list --format terse ${filter})
  _gild_run_listing(ignored_listing --list --ignored --format terse ${filter})
  _gild_run_listing(pretty_listing --list ${filter})
  _gild_run_json_listing(json_listing ${filter})
  _gild_banner(banner "${json_listing}")
  # A banner that a suite's main prints before it hands over is not a case.
  foreach(output IN ITEMS json_listing listing ignored_listing pretty_listing)
    _gild_without_banner(${output} "${${output}}" "${banner}")
  endforeach()
  # A suite without marks costs its listing's run and one search.
  set(marks_count 0)
  string(FIND "${json_listing}" ", \"serial\": true" serial_at)
  string(FIND "${json_listing}" ", \"resources\": [" resources_at)
  if(NOT serial_at EQUAL -1 OR NOT resources_at EQUAL -1)
    _gild_read_marks(marks "${json_listing}")
  endif()
  _gild_read_positions(positions "${json_listing}")
  _gild_read_listing(case "${listing}")
  _gild_read_listing(ignored "${ignored_listing}")
  # The plain listing counts the cases; more lines than cases means that a
  # name holds a line feed.
  if(NOT pretty_listing MATCHES "([0-9]+) tests?, ([0-9]+) benchmarks?\n$")
    message(FATAL_ERROR "gild_discover_tests(${target}): the listing of ${executable} ends "
                        "without its count line:\n${pretty_listing}")
  endif()
  math(EXPR listed "${CMAKE_MATCH_1} + ${CMAKE_MATCH_2}")
  if(NOT listed EQUAL case_count)
    message(FATAL_ERROR
      "gild_discover_tests(${target}): ${executable} lists ${listed} cases in ${case_count} "
      "lines: a case name holds a line feed, and such a name cannot be listed line by line. "
      "Rename the case.")
  endif()

  # Whatever the report format in EXTRA_ARGS, a run that selected no case
  # shows one of these.
  string(CONCAT no_case_selected
    "\nrunning 0 tests[ \n];"
    "\"event\": \"started\", \"test_count\": 0[ ,}];"
    "<testsuite [^>]* tests=\"0\"")
  _gild_bracket(no_case_selected "${no_case_selected}")
  _gild_bracket(working_directory "${working_directory}")
  set(command_head "")
  foreach(word IN LISTS emulator ITEMS "${executable}" --exact)
    _gild_bracket(word "${word}")
    string(APPEND command_head " ${word}")
  endforeach()
  set(extra_args "")
  foreach(word IN LISTS arg_EXTRA_ARGS)
    _gild_bracket(word "${word}")
    string(APPEND extra_args " ${word}")
  endforeach()
  # With XML_OUTPUT_DIR, each test's ENVIRONMENT is PROPERTIES' own and its
  # result file: a property set twice keeps only its second value.
  set(properties "")
  set(environment "")
  set(name "")
  foreach(word IN LISTS arg_PROPERTIES)
    if(name STREQUAL "")
      set(name "${word}")
      continue()
    endif()
    if(NOT xml_output_dir STREQUAL "" AND name STREQUAL "ENVIRONMENT")
      set(environment "${word};")
    else()
      _gild_bracket(quoted_name "${name}")
      _gild_bracket(word "${word}")
      string(APPEND properties " ${quoted_name} ${word}")
    endif()
    set(name "")
  endforeach()
  if(NOT xml_output_dir STREQUAL "")
    file(MAKE_DIRECTORY "${xml_output_dir}")
  endif()

  # A relative case path starts at the root that the suite's sources were
  # mapped to (the last map wins, as in the compiler).
  set(source_root "${arg_SOURCE_ROOT}")
  foreach(option IN LISTS arg_COMPILE_OPTIONS)
    if(option MATCHES "^-fmacro-prefix-map=(.+)/=$")
      set(source_root "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(last_path "")
  set(last_absolute "")

  # Appending to a long CMake string copies it, so both texts grow in chunks
  # that go to files: the tests straight to the tests file, the names to a
  # scratch file that becomes one set() at the end.
  # The tests file appears whole or not at all: a failed discovery leaves the
  # one before it, older than the suite, so the next run lists again.
  set(tests_file "${arg_TESTS_FILE}.new")
  set(names_file "${arg_TESTS_FILE}.names")
  file(WRITE "${tests_file}" "")
  file(WRITE "${names_file}" "")
  set(script "")
  set(names "")
  set(separator "")
  set(ignored_index 0)
  set(index 0)
  while(index LESS case_count)
    set(name "${case_name_${index}}")
    set(kind "${case_kind_${index}}")
    math(EXPR index "${index} + 1")
    # Both listings keep the table's order: the ignored cases are a
    # subsequence of all of them.
    set(ignored FALSE)
    if(ignored_index LESS ignored_count AND name STREQUAL "${ignored_name_${ignored_index}}")
      set(ignored TRUE)
      math(EXPR ignored_index "${ignored_index} + 1")
    endif()
    if(kind STREQUAL "benchmark" AND NOT arg_BENCHMARKS)
      continue()
    endif()

    set(mode_args "")
    if(ignored)
      string(APPEND mode_args " --include-ignored")
    endif()
    if(kind STREQUAL "benchmark")
      string(APPEND mode_args " --bench")
    endif()
    set(test_name "${arg_TEST_PREFIX}${name}${arg_TEST_SUFFIX}")
    _gild_bracket(quoted_test "${test_name}")
    _gild_bracket(quoted_name "${name}")
    string(APPEND script
      "add_test(${quoted_test}${command_head}${mode_args}${extra_args} -- ${quoted_name})\n"
      "set_tests_properties(${quoted_test} PROPERTIES WORKING_DIRECTORY ${working_directory}"
      " FAIL_REGULAR_EXPRESSION ${no_case_selected}")
    if(ignored AND arg_IGNORED STREQUAL "DISABLE")
      string(APPEND script " DISABLED TRUE")
    endif()
    math(EXPR listed_index "${index} - 1")
    if(listed_index LESS positions_count)
      # Where the IDEs' CTest views find the case. A suite's cases mostly
      # share a few files, one after another: the last path is kept.
      # The path's bracket fits its line numbers too: digits hold no ].
      set(path "${positions_path_${listed_index}}")
      if(NOT path STREQUAL last_path)
        set(last_path "${path}")
        _gild_source_path(last_absolute positions "${path}" "${source_root}")
        _gild_bracket(quoted "${last_absolute}:")
        string(REGEX MATCH "^\\[=*\\[" bracket_open "${quoted}")
        string(REPLACE "[" "]" bracket_close "${bracket_open}")
      endif()
      string(APPEND script " DEF_SOURCE_LINE ${bracket_open}${last_absolute}:"
                           "${positions_line_${listed_index}}${bracket_close}")
    endif()
    # The case's own marks, so that ctest -j keeps them as the runner does.
    if(listed_index LESS marks_count)
      if(marks_serial_${listed_index})
        string(APPEND script " RUN_SERIAL TRUE")
      endif()
      if(NOT "${marks_resources_${listed_index}}" STREQUAL "")
        _gild_bracket(locks "${marks_resources_${listed_index}}")
        string(APPEND script " RESOURCE_LOCK ${locks}")
      endif()
    endif()
    if(NOT xml_output_dir STREQUAL "")
      _gild_file_name(file_name "${test_name}")
      _gild_bracket(entries "${environment}GILD_JUNIT_FILE=${xml_output_dir}/${file_name}.xml")
      string(APPEND script " ENVIRONMENT ${entries}")
    endif()
    string(APPEND script "${properties})\n")
    _gild_fits_in_list(fits "${test_name}")
    if(fits)
      string(REPLACE ";" "\\;" listed_name "${test_name}")
      string(APPEND names "${separator}${listed_name}")
      set(separator ";")
    endif()
    string(LENGTH "${script}" script_length)
    if(script_length GREATER 65536)
      file(APPEND "${tests_file}" "${script}")
      file(APPEND "${names_file}" "${names}")
      set(script "")
      set(names "")
    endif()
  endwhile()
  if(NOT ignored_index EQUAL ignored_count)
    message(FATAL_ERROR "gild_discover_tests(${target}): the listing of ignored cases of "
                        "${executable} does not follow the listing of all cases")
  endif()
  file(APPEND "${names_file}" "${names}")
  file(READ "${names_file}" names)
  file(REMOVE "${names_file}")
  _gild_bracket(names "${names}")
  file(APPEND "${tests_file}" "${script}set(${arg_TEST_LIST} ${names})\n")
  file(RENAME "${tests_file}" "${arg_TESTS_FILE}")
endfunction()

cmake_policy(POP)
