#pragma once
// Non-fatal checks (checks.hpp) on threads other than the case's own.
//
// A thread that a case starts (std::thread, pthread_create, from the case's
// own thread or from another thread that the case started) works for that
// case from its creation: its failures are the case's, and a check that
// throws there, or any exception escaping the thread's function, becomes a
// failure of the case and ends that thread's work alone. Work handed to a
// thread that the case did not start -- a pool made before the case --
// records into the case when it runs through gild::in_this_case:
//
//   pool.post(gild::in_this_case([&] { gild::expect_eq(queue.pop(), 1); }));
//
// A failure recorded after its case has ended, or on a thread that works for
// no case (a static initialiser, main, a thread no case started), belongs to
// no case: an error line on standard error says so, and the run ends with
// status 101.

#include <utility>

namespace gild {
namespace detail {

// The case that the calling thread works for, lent to another thread.
class LentCase {
 public:
  LentCase() noexcept;
  LentCase(const LentCase& other) noexcept;
  LentCase(LentCase&& other) noexcept;
  LentCase& operator=(const LentCase& other) noexcept;
  LentCase& operator=(LentCase&& other) noexcept;
  ~LentCase();

  static LentCase of_this_thread();
  // Calls call(callable) on the calling thread working for the lent case: its
  // expect_ failures are the case's, and whatever it throws becomes one.
  void run(void (*call)(void*), void* callable) const;

 private:
  alignas(void*) unsigned char record_[2 * sizeof(void*)];
};

}  // namespace detail

// Wraps `callable` for another thread (a pool's, or one that outlives the
// case's threads): when called, it runs `callable` working for the case that
// called in_this_case. A thread the case starts needs none of it.
template <class F>
auto in_this_case(F callable) {
  return [lent = detail::LentCase::of_this_thread(), callable = std::move(callable)]() mutable {
    lent.run([](void* erased) { (*static_cast<F*>(erased))(); }, &callable);
  };
}

}  // namespace gild
