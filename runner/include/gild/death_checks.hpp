#pragma once
// Checks that code ends its process: the callable runs in a child process,
// and the check holds when that child ends the way it says.
//
//   fatal                             non-fatal                          holds when the child
//   check_exits(f, status)            expect_exits(f, status)            exits with `status`
//   check_exits(f, status, pattern)   expect_exits(f, status, pattern)   ... and its standard error
//                                                                          has a match for pattern
//   check_killed_by(f, signal)        expect_killed_by(f, signal)        is killed by `signal`
//   check_killed_by(f, signal, pat)   expect_killed_by(f, signal, pat)   ... and as above
//
// The pattern is a std::regex (ECMAScript) searched for anywhere in the
// child's standard error; an empty one matches any. A failed check says how
// the child ended and shows its standard error:
//
//   assertion `exits with status 3` failed
//    child: exited with status 1
//   stderr: "cannot open the file\n"
//
// A child whose callable returns, or throws, fails the check ("returned
// without ending its process"). What the child writes to standard output is
// the case's output.
//
// Where the child comes from: a case in a process of its own
// (GILD_ISOLATION=process, gild::isolated) forks that process, which runs
// nothing but the case. A case on a thread of the run's process does not
// fork a process that runs other cases' threads: the suite's executable
// starts again for that one check and runs the case up to the same death
// check, whose callable it runs as the child; the death checks before it
// hold there without a child. A case with death checks must therefore
// reach them the same way every time it runs, on the case's own thread.
//
// The case's time limit (GILD_CASE_TIMEOUT) bounds the child's time too: a
// child still running when its case is ended goes with the case, with what
// it started.

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "gild/check_failures.hpp"
#include "gild/source_location.hpp"

namespace gild {
namespace detail {

// How a death check's child ended.
struct DeathEnd {
  enum class Kind {
    exited,       // value: the exit status
    killed,       // value: the signal
    returned,     // the callable returned to its caller
    threw,        // the callable threw; message: its text
    not_reached,  // the suite started again but never came to this check
    not_started,  // no child; message: why
  };
  Kind kind = Kind::not_started;
  int value = 0;
  int wait_status = 0;  // as waitpid reports it, for exited and killed
  std::string standard_error;
  std::string message;
  // The suite started again for this check runs the callable here: an
  // earlier death check of that run holds without a child.
  bool skipped = false;
};

// Runs call(callable) in a child process and tells how the child ended.
DeathEnd run_death_child(void (*call)(void*), void* callable);

template <class F>
DeathEnd death_end_of(F& callable) {
  return run_death_child([](void* erased) { (*static_cast<F*>(erased))(); }, &callable);
}

// "exited with status 3", "was killed by signal 6 (SIGABRT)", ...
std::string death_end_text(const DeathEnd& end);
// Whether the standard error has a match for `pattern`; a pattern that is
// not a regular expression gives its error in `error`.
bool death_stderr_matches(std::string_view standard_error, std::string_view pattern, std::string& error);
// The verdict of a death check named `assertion` ("exits with status 3")
// on `end`: `ended_as_asked` says whether the child ended as the check
// asks; a pattern, when given, must match its standard error too, and
// `name_pattern` adds " and stderr matches pattern" to the assertion.
Verdict death_failure(std::string_view assertion, const DeathEnd& end, bool ended_as_asked,
                      const std::string_view* pattern, bool name_pattern = true);

Verdict exits_failure(const DeathEnd& end, int status, const std::string_view* pattern);
Verdict killed_by_failure(const DeathEnd& end, int signal_number, const std::string_view* pattern);

template <class F>
Verdict exits_verdict(F& callable, int status, const std::string_view* pattern) {
  const DeathEnd end = death_end_of(callable);
  if (end.skipped) return std::nullopt;
  return exits_failure(end, status, pattern);
}

template <class F>
Verdict killed_by_verdict(F& callable, int signal_number, const std::string_view* pattern) {
  const DeathEnd end = death_end_of(callable);
  if (end.skipped) return std::nullopt;
  return killed_by_failure(end, signal_number, pattern);
}

}  // namespace detail

template <class F>
void check_exits(F&& callable, int status, SourceLocation where = SourceLocation::current()) {
  detail::conclude(detail::fatal, detail::exits_verdict(callable, status, nullptr), where);
}

template <class F>
void expect_exits(F&& callable, int status, SourceLocation where = SourceLocation::current()) {
  detail::conclude(detail::non_fatal, detail::exits_verdict(callable, status, nullptr), where);
}

template <class F>
void check_exits(F&& callable, int status, std::string_view stderr_pattern,
                 SourceLocation where = SourceLocation::current()) {
  detail::conclude(detail::fatal, detail::exits_verdict(callable, status, &stderr_pattern), where);
}

template <class F>
void expect_exits(F&& callable, int status, std::string_view stderr_pattern,
                  SourceLocation where = SourceLocation::current()) {
  detail::conclude(detail::non_fatal, detail::exits_verdict(callable, status, &stderr_pattern), where);
}

template <class F>
void check_killed_by(F&& callable, int signal_number, SourceLocation where = SourceLocation::current()) {
  detail::conclude(detail::fatal, detail::killed_by_verdict(callable, signal_number, nullptr), where);
}

template <class F>
void expect_killed_by(F&& callable, int signal_number, SourceLocation where = SourceLocation::current()) {
  detail::conclude(detail::non_fatal, detail::killed_by_verdict(callable, signal_number, nullptr), where);
}

template <class F>
void check_killed_by(F&& callable, int signal_number, std::string_view stderr_pattern,
                     SourceLocation where = SourceLocation::current()) {
  detail::conclude(detail::fatal, detail::killed_by_verdict(callable, signal_number, &stderr_pattern), where);
}

template <class F>
void expect_killed_by(F&& callable, int signal_number, std::string_view stderr_pattern,
                      SourceLocation where = SourceLocation::current()) {
  detail::conclude(detail::non_fatal, detail::killed_by_verdict(callable, signal_number, &stderr_pattern),
                   where);
}

}  // namespace gild
