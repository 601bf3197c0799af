#include "process/console_flush.hpp"

#include <stdio_ext.h>

#include <cstdio>
#include <iostream>
#include <typeinfo>
#if defined(__GLIBCXX__)
#include <ext/stdio_sync_filebuf.h>
#endif

#include "process/capture.hpp"

namespace gild {
namespace {

// A C++ stream synchronised with C stdio (the default) keeps no bytes of its
// own: they are in the C stream's buffer, flushed below. Any other buffer
// (after sync_with_stdio(false), or one a program put in) is flushed.
__attribute__((no_sanitize("vptr"))) bool keeps_no_bytes(std::streambuf* buffer) noexcept {
  buffer = unrouted_buffer(buffer);
  if (buffer == nullptr) return true;
#if defined(__GLIBCXX__)
  return typeid(*buffer) == typeid(__gnu_cxx::stdio_sync_filebuf<char>);
#else
  return false;
#endif
}

// fflush takes the stream's lock even when there is nothing to write; the
// runner flushes before each of its writes, so the common empty case is
// checked first.
void flush_if_pending(std::FILE* stream) noexcept {
  if (::__fpending(stream) != 0) std::fflush(stream);
}

}  // namespace

// The undefined-behaviour sanitizer checks the dynamic type of the standard
// streams here by probing memory through a pipe, which a process short of
// descriptors cannot open; their types are never in doubt.
__attribute__((no_sanitize("vptr"))) void flush_standard_streams() noexcept {
  try {
    if (!keeps_no_bytes(std::cout.rdbuf())) std::cout.flush();
    if (!keeps_no_bytes(std::clog.rdbuf())) std::clog.flush();
  } catch (...) {
    // A stream set to throw on failure: its bytes are lost either way.
  }
  flush_if_pending(stdout);
  flush_if_pending(stderr);
}

}  // namespace gild
