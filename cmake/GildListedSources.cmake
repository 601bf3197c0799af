# The build names its sources and test modules one by one. Each list is
# recorded with the pattern its files follow, and tests/cli/test_source_lists.py
# compares the records with the directories, so that a file added but left out
# of its list (a test that would never run) fails a test instead of going
# unnoticed.

# gild_record_sources(PATTERNS <glob>... FILES <file>...): every file that
# the patterns match must be one of the files, and the other way round. Both
# are relative to the current source directory.
function(gild_record_sources)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "" "PATTERNS;FILES")
  file(RELATIVE_PATH directory ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  if(NOT directory STREQUAL "")
    string(APPEND directory "/")
  endif()
  list(JOIN arg_PATTERNS " " patterns)
  string(PREPEND patterns "${directory}")
  string(REPLACE " " " ${directory}" patterns "${patterns}")
  set(lines "")
  foreach(file IN LISTS arg_FILES)
    string(APPEND lines "${patterns}\t${directory}${file}\n")
  endforeach()
  set_property(GLOBAL APPEND_STRING PROPERTY GILD_RECORDED_SOURCES "${lines}")
endfunction()

# Writes the records to <file>, one line per listed file: the patterns of its
# list (separated by spaces), a tab, the file.
function(gild_write_source_records file)
  get_property(lines GLOBAL PROPERTY GILD_RECORDED_SOURCES)
  file(CONFIGURE OUTPUT ${file} CONTENT "${lines}" @ONLY)
endfunction()
