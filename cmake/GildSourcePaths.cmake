# gild_relative_source_paths(<target> [ROOT <dir>])
#
# Makes __FILE__, and so the positions of cases and failed checks, read
# relative to ROOT (default: the calling project's source directory) in what
# <target> compiles: reports and listings show tests/foo.cpp:12:5 instead of
# the absolute path of one machine. Only the macro paths are mapped; debug
# information keeps absolute paths, so debuggers still find the sources.
function(gild_relative_source_paths target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "ROOT" "")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "gild_relative_source_paths: unknown arguments: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT TARGET ${target})
    message(FATAL_ERROR "gild_relative_source_paths: ${target} is not a target")
  endif()
  if(NOT arg_ROOT)
    set(arg_ROOT "${PROJECT_SOURCE_DIR}")
  endif()
  cmake_path(ABSOLUTE_PATH arg_ROOT NORMALIZE)
  # A trailing slash in the map removes the separator along with the root.
  string(REGEX REPLACE "/+$" "" root "${arg_ROOT}")
  target_compile_options(${target} PRIVATE "-fmacro-prefix-map=${root}/=")
endfunction()
