#pragma once
// Threads that a case starts belong to that case. This file's pthread_create
// takes the place of the C library's for the whole program (std::thread,
// std::jthread and std::async call it too): when the creating thread works
// for a case -- the case's own thread, a thread that belongs to the case, or
// one lent to it through gild::in_this_case -- the new thread's start
// routine runs working for that case, fixed at creation, so that its
// non-fatal failures are the case's; whatever escapes the start routine (a
// fatal check's gild::Failure, any other exception) is caught there and
// fails the case, ending that thread's work alone. A forced unwind
// (pthread_exit, cancellation) passes through untouched.
//
// A thread created by a thread that works for no case (the main thread, a
// pool made before the run) goes straight to the C library's function
// (process/thread_create.hpp) for the cost of one thread-local read; the
// runner's own threads start through that function directly.

namespace gild::detail {

// Defined beside the interposer and referenced from the case checks, which
// every suite links: in a static libgild.a nothing else names this file's
// object, whose pthread_create a sanitizer's runtime (or the C library)
// already defines, so the linker would leave it out.
extern const char thread_start_anchor;

}  // namespace gild::detail
