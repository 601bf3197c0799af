#include "process/thread_create.hpp"

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string_view>

#include "gild/file_io.hpp"

using StartRoutine = void* (*)(void*);
using CreateThread = int (*)(pthread_t*, const pthread_attr_t*, StartRoutine, void*);

// Weak: each exists only in some programs. A sanitizer's runtime intercepts
// pthread_create under the first name; a static C library defines the real
// function under the second.
// NOLINTBEGIN(bugprone-reserved-identifier,readability-identifier-naming)
extern "C" int __interceptor_pthread_create(pthread_t*, const pthread_attr_t*, StartRoutine, void*)
    __attribute__((weak));
extern "C" int __pthread_create_2_1(pthread_t*, const pthread_attr_t*, StartRoutine, void*)
    __attribute__((weak));
// NOLINTEND(bugprone-reserved-identifier,readability-identifier-naming)

namespace gild {
namespace {

CreateThread find_real_create() noexcept {
  if (&__interceptor_pthread_create != nullptr) return &__interceptor_pthread_create;
  if (&__pthread_create_2_1 != nullptr) return &__pthread_create_2_1;
  return reinterpret_cast<CreateThread>(::dlsym(RTLD_NEXT, "pthread_create"));
}

// Found on the first call; threads racing there find the same function.
std::atomic<CreateThread> g_real_create{nullptr};

}  // namespace

int create_thread_directly(pthread_t* thread, const pthread_attr_t* attributes, StartRoutine start,
                           void* argument) noexcept {
  CreateThread real = g_real_create.load(std::memory_order_acquire);
  if (real == nullptr) {
    real = find_real_create();
    if (real == nullptr) {
      (void)detail::write_all(
          STDERR_FILENO,
          std::string_view("error: gild finds no pthread_create to call: a program linked with "
                           "-static needs -Wl,--undefined=__pthread_create_2_1\n"));
      return ENOSYS;
    }
    g_real_create.store(real, std::memory_order_release);
  }
  return real(thread, attributes, start, argument);
}

}  // namespace gild
