#pragma once
// Ownership of what C functions hand back from malloc (__cxa_demangle,
// backtrace_symbols).

#include <cstdlib>
#include <memory>

namespace gild {

struct FreeDeleter {
  void operator()(void* pointer) const noexcept { std::free(pointer); }
};

template <class T>
using MallocPtr = std::unique_ptr<T, FreeDeleter>;

}  // namespace gild
