#pragma once
// The C library's pthread_create, behind the one gild puts in its place
// (suite/thread_start.hpp): the runner's own threads start through it
// directly, belonging to no case whichever thread starts them.
//
// It is reached through a sanitizer's interceptor when the program has one
// (so that the sanitizer still sees every thread), else as the next
// definition after gild's. A program linked with -static has the C
// library's only when linked with -Wl,--undefined=__pthread_create_2_1;
// without it every thread start fails with ENOSYS and an error line.

#include <pthread.h>

namespace gild {

int create_thread_directly(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                           void* argument) noexcept;

}  // namespace gild
