#pragma once
// Non-fatal checks: each expect_ check records a failure and lets the case go
// on; the case fails when it ends, with every recorded failure in its message
// in order, each with its position (the first one's is the case's).
//
//   gild::expect(condition), gild::expect(condition, message)
//   gild::expect_eq, expect_ne, expect_lt, expect_le, expect_gt, expect_ge,
//   expect_near, expect_throws, expect_throws_with, expect_nothrow,
//   expect_contains, expect_starts_with, expect_ends_with, expect_matches,
//   expect_lines_eq, expect_range_eq
//
// Each takes the arguments of the check of the same name (checks.hpp,
// text_checks.hpp, range_checks.hpp) and fails with its text.
//
// A case keeps the text of its first 100 failures; the rest are counted, and
// its message ends with "... and N more failures".
//
// From other threads: a thread that a case starts (std::thread, pthread_create,
// from the case's own thread or from another thread that the case started)
// works for that case from its creation: its failures are the case's, and a
// check that throws there, or any exception escaping the thread's function,
// becomes a failure of the case and ends that thread's work alone. Work
// handed to a thread that the case did not start -- a pool made before the
// case -- records into the case when it runs through gild::in_this_case:
//
//   pool.post(gild::in_this_case([&] { gild::expect_eq(queue.pop(), 1); }));
//
// A failure recorded after its case has ended, or on a thread that works for
// no case (a static initialiser, main, a thread no case started), belongs to
// no case: an error line on standard error says so, and the run ends with
// status 101.

#include <string>
#include <string_view>
#include <utility>

#include "gild/checks.hpp"
#include "gild/detail/compare.hpp"
#include "gild/fail.hpp"
#include "gild/range_checks.hpp"
#include "gild/source_location.hpp"
#include "gild/text_checks.hpp"

namespace gild {
namespace detail {

// Records a failure for the case that the calling thread works for, with the
// thread's sections and context lines added.
void record_failure(std::string message, SourceLocation where);
// The same for a message that already has them: a caught gild::Failure's.
void record_raised_failure(std::string message, SourceLocation where);

// Runs a check and records the gild::Failure that it throws.
template <class Check>
void expecting(Check&& check) {
  try {
    std::forward<Check>(check)();
  } catch (Failure& failure) {
    record_raised_failure(failure.take_message(), failure.where());
  }
}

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

inline void expect(bool condition, std::string_view message,
                   SourceLocation where = SourceLocation::current()) {
  if (!condition) detail::record_failure(std::string(message), where);
}

inline void expect(bool condition, SourceLocation where = SourceLocation::current()) {
  if (!condition) detail::record_failure("assertion `condition` failed", where);
}

template <class L, class R>
void expect_eq(const L& left, const R& right, std::string_view context = {},
               SourceLocation where = SourceLocation::current()) {
  if (!detail::compare_equal(left, right)) {
    detail::record_failure(
        detail::equality_failure_message(context, detail::debug_side(left), detail::debug_side(right)),
        where);
  }
}

namespace detail {

template <class L, class R>
void record_comparison(std::string_view expression, const L& left, const R& right, std::string_view context,
                       SourceLocation where) {
  record_failure(comparison_failure_text(expression, context, debug_text(left), debug_text(right)), where);
}

}  // namespace detail

template <class L, class R>
void expect_ne(const L& left, const R& right, std::string_view context = {},
               SourceLocation where = SourceLocation::current()) {
  if (detail::compare_equal(left, right))
    detail::record_comparison("left != right", left, right, context, where);
}

template <class L, class R>
void expect_lt(const L& left, const R& right, std::string_view context = {},
               SourceLocation where = SourceLocation::current()) {
  if (!detail::compare_less(left, right))
    detail::record_comparison("left < right", left, right, context, where);
}

template <class L, class R>
void expect_le(const L& left, const R& right, std::string_view context = {},
               SourceLocation where = SourceLocation::current()) {
  if (!detail::compare_less_equal(left, right)) {
    detail::record_comparison("left <= right", left, right, context, where);
  }
}

template <class L, class R>
void expect_gt(const L& left, const R& right, std::string_view context = {},
               SourceLocation where = SourceLocation::current()) {
  if (!detail::compare_greater(left, right))
    detail::record_comparison("left > right", left, right, context, where);
}

template <class L, class R>
void expect_ge(const L& left, const R& right, std::string_view context = {},
               SourceLocation where = SourceLocation::current()) {
  if (!detail::compare_greater_equal(left, right)) {
    detail::record_comparison("left >= right", left, right, context, where);
  }
}

template <class L, class R, class T>
void expect_near(L left, R right, T tolerance, std::string_view context = {},
                 SourceLocation where = SourceLocation::current()) {
  detail::expecting([&] { check_near(left, right, tolerance, context, where); });
}

template <class E = void, class F>
void expect_throws(F&& callable, SourceLocation where = SourceLocation::current()) {
  detail::expecting([&] { check_throws<E>(std::forward<F>(callable), where); });
}

template <class E = void, class F>
void expect_throws(F&& callable, std::string_view text, SourceLocation where = SourceLocation::current()) {
  detail::expecting([&] { check_throws<E>(std::forward<F>(callable), text, where); });
}

template <class E = void, class F>
void expect_throws_with(F&& callable, std::string_view message,
                        SourceLocation where = SourceLocation::current()) {
  detail::expecting([&] { check_throws_with<E>(std::forward<F>(callable), message, where); });
}

template <class F>
void expect_nothrow(F&& callable, SourceLocation where = SourceLocation::current()) {
  detail::expecting([&] { check_nothrow(std::forward<F>(callable), where); });
}

inline void expect_contains(std::string_view text, std::string_view part, std::string_view context = {},
                            SourceLocation where = SourceLocation::current()) {
  detail::expecting([&] { check_contains(text, part, context, where); });
}

inline void expect_starts_with(std::string_view text, std::string_view prefix, std::string_view context = {},
                               SourceLocation where = SourceLocation::current()) {
  detail::expecting([&] { check_starts_with(text, prefix, context, where); });
}

inline void expect_ends_with(std::string_view text, std::string_view suffix, std::string_view context = {},
                             SourceLocation where = SourceLocation::current()) {
  detail::expecting([&] { check_ends_with(text, suffix, context, where); });
}

inline void expect_matches(std::string_view text, std::string_view pattern, std::string_view context = {},
                           SourceLocation where = SourceLocation::current()) {
  detail::expecting([&] { check_matches(text, pattern, context, where); });
}

inline void expect_lines_eq(std::string_view left, std::string_view right, std::string_view context = {},
                            SourceLocation where = SourceLocation::current()) {
  detail::expecting([&] { check_lines_eq(left, right, context, where); });
}

template <class L, class R>
void expect_range_eq(const L& left, const R& right, std::string_view context = {},
                     SourceLocation where = SourceLocation::current()) {
  detail::expecting([&] { check_range_eq(left, right, context, where); });
}

}  // namespace gild
