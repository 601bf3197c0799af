#pragma once
// What a case's thread knows while the case's function runs: its sections,
// the failures that non-fatal checks recorded (on this thread, on threads
// the case started (thread_start.hpp) or lent itself to), and the context
// lines of failures in flight.
//
// The case runner calls the case's function through run_with_case_checks.
// A case that uses none of this runs as before, allocating nothing more: an
// exception or an error result goes on untouched. Otherwise the function
// runs once per leaf section, each failure is recorded, and at the end the
// case fails with every recorded failure: one as it is, several listed in
// order with their positions, the first one's position being the case's,
// past the first kept_failure_limit only counted (recorded_failures.hpp).
// A failure on a thread of no case, or after its case ended, is no case's
// (unowned_failures.hpp).

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "gild/context.hpp"
#include "gild/entry.hpp"
#include "gild/source_location.hpp"
#include "suite/recorded_failures.hpp"
#include "suite/section_tracker.hpp"

namespace gild::detail {

// Shared by a case and the threads that work for it.
struct CaseRecord;

// The case that a thread works for, installed for the object's lifetime.
class CaseThreadState {
 public:
  // On the case's own thread.
  explicit CaseThreadState(const TestEntry& entry) noexcept;
  // On a thread that the case started or lent itself to.
  explicit CaseThreadState(std::shared_ptr<CaseRecord> record) noexcept;
  CaseThreadState(const CaseThreadState&) = delete;
  CaseThreadState& operator=(const CaseThreadState&) = delete;
  ~CaseThreadState();

  // Records a failure in order with the others; after the case ended it is
  // no case's.
  void add(RecordedFailure failure);
  // Inside a handler: the exception being handled as a failure, with the
  // run's sections and unwound context lines where it carries none.
  void add_current_exception();
  std::shared_ptr<CaseRecord> lend();
  // Whether any failure was recorded so far.
  bool has_failures() const;
  // Counts a failure without its text when the case keeps no more texts
  // (it still counts them); false when the failure must be added whole.
  bool count_if_text_dropped();
  // Marks the case ended and takes its failures.
  RecordedFailures finish();

  SectionTracker* sections() noexcept { return entry_ != nullptr ? &sections_ : nullptr; }
  // The case, on its own thread; null on a thread it started or lent itself to.
  const TestEntry* entry() const noexcept { return entry_; }
  // A context line left behind by an exception passing through its scope.
  void keep_unwound_context(std::string_view line);
  void forget_unwound_context() noexcept;
  bool has_unwound_context() const noexcept;
  // The section and context lines for a failure raised here.
  std::string decoration(bool with_unwound) const;

 private:
  CaseRecord& record();

  const TestEntry* entry_ = nullptr;
  SectionTracker sections_;
  std::shared_ptr<CaseRecord> record_;
  std::vector<std::string> unwound_context_;  // innermost first
  CaseThreadState* previous_ = nullptr;
};

// The case whose own thread calls, or null on any other thread.
const TestEntry* case_entry_of_this_thread() noexcept;

// The innermost gild::Context of the calling thread, or null.
const Context* innermost_context() noexcept;

// The state of the calling thread, or null.
CaseThreadState* current_case_state() noexcept;
SectionTracker* current_section_tracker() noexcept;

// The message with the calling thread's section and context lines.
std::string decorated_failure_text(std::string message);

// Records a failure for the case that the calling thread works for, with the
// thread's sections and context lines added: the non-fatal checks' way out.
void record_failure(std::string message, SourceLocation where);
// The same for a message that already has them.
void record_raised_failure(std::string message, SourceLocation where);

// Calls start(argument) on the calling thread working for `record`, a
// thread's start routine: what escapes it, but a forced unwind, fails the
// case and the thread ends as if start had returned null.
void* run_for_case(std::shared_ptr<CaseRecord> record, void* (*start)(void*), void* argument);

// Calls `call(context)` for the case `entry` as described above.
Result run_with_case_checks(const TestEntry& entry, Result (*call)(void*), void* context);

template <class F>
Result run_with_case_checks(const TestEntry& entry, F&& function) {
  return run_with_case_checks(
      entry, [](void* erased) { return (*static_cast<std::remove_reference_t<F>*>(erased))(); }, &function);
}

}  // namespace gild::detail
