/*
 * Runs a case's function as often as its sections ask, collects the failures of its checks and of
 * what it throws, and ends the case with them as one outcome. A CaseThreadState on the stack makes
 * the thread-local g_state point at itself, which is how a check deep in a call finds its case.
 * Threads that work for the case have a state of their own but share its CaseRecord, whose mutex
 * guards the failures and the ended flag. Once that flag is set, a late failure goes to
 * note_unowned_failure instead of the case.
 */
#include "suite/case_checks.hpp"

#include <cxxabi.h>

#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <string_view>
#include <utility>

#include "base/current_exception.hpp"
#include "gild/context.hpp"
#include "gild/fail.hpp"
#include "gild/in_this_case.hpp"
#include "suite/skip.hpp"
#include "suite/thread_start.hpp"
#include "suite/unowned_failures.hpp"

namespace gild::detail {

// Held by shared_ptr, so that a thread that outlives the case can still lock the record and learn
// that the case has ended. The name and position are copies for the same reason.
struct CaseRecord {
  std::mutex mutex;
  RecordedFailures failures;
  bool ended = false;
  std::string case_name;
  std::string case_position;  // "path:line:col"
};

namespace {

// Trivially destructible, so that a thread that never runs a case pays nothing.
thread_local CaseThreadState* g_state = nullptr;

// Names the object that makes the threads a case starts the case's
// (thread_start.cpp), so that a static link takes it along with this one,
// which every suite needs.
[[gnu::used]] const char* const g_keeps_thread_start = &thread_start_anchor;

// A body whose sections never finish (a section named anew on every run)
// stops after this many runs.
constexpr std::size_t max_runs = 10000;

std::string entry_position(const TestEntry& entry) {
  return std::string(entry.source_path) + ":" + std::to_string(entry.start_line) + ":" +
         std::to_string(entry.start_col);
}

// Thrown for failures that stand at the case's own position.
class CaseFailure : public FailureText {
 public:
  using FailureText::FailureText;
};

// Needs at least one kept failure, since the first is read unchecked. That one's position decides
// the type thrown: with a position it is a Failure there, even when the text lists several;
// without one, as for a returned error, it is a CaseFailure.
[[noreturn]] void throw_failures(const TestEntry& entry, const RecordedFailures& failures) {
  const std::optional<SourceLocation> where = failures.kept().front().where;
  std::string text = failures.total() == 1 ? failures.kept().front().text
                                           : several_failures_text(failures, entry_position(entry));
  if (where) throw Failure(std::move(text), *where);
  throw CaseFailure(std::move(text));
}

// Contexts are linked from the innermost outwards, so the lines are collected first and added in
// reverse: a context A around a context B adds A's line, then B's.
void append_context_lines(std::string& text, const Context* innermost) {
  std::vector<std::string_view> lines;
  for (const Context* context = innermost; context != nullptr; context = context->outer()) {
    lines.push_back(context->text());
  }
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    text += '\n';
    text += *line;
  }
}

}  // namespace

CaseThreadState::CaseThreadState(const TestEntry& entry) noexcept : entry_(&entry), previous_(g_state) {
  g_state = this;
}

CaseThreadState::CaseThreadState(std::shared_ptr<CaseRecord> record) noexcept
    : record_(std::move(record)), previous_(g_state) {
  g_state = this;
}

// Puts back the state that this one covered, so the states of a thread must end in the reverse
// order of their making.
CaseThreadState::~CaseThreadState() {
  g_state = previous_;
  // Only the state with an entry, the case's own, may end the record; a helper thread that
  // finishes early must not. This covers the ways out of run_with_case_checks that skip finish,
  // such as a skip passing through.
  if (record_ && entry_ != nullptr) {
    const std::lock_guard lock(record_->mutex);
    record_->ended = true;
  }
}

CaseRecord& CaseThreadState::record() {
  // Made on first need, so that a case without failures or helper threads allocates no record. A
  // state without an entry must have been given its record, because entry_ is read here.
  if (!record_) {
    record_ = std::make_shared<CaseRecord>();
    record_->case_name = std::string(entry_->name);
    record_->case_position = entry_position(*entry_);
  }
  return *record_;
}

// Forces the record into being, so that the borrowing thread and the case share the same one from
// the start.
std::shared_ptr<CaseRecord> CaseThreadState::lend() {
  (void)record();
  return record_;
}

void CaseThreadState::add(RecordedFailure failure) {
  CaseRecord& record = this->record();
  std::unique_lock lock(record.mutex);
  if (record.ended) {
    // The lock is not needed for the report: the name and position were written before the record
    // was shared and do not change.
    lock.unlock();
    note_unowned_failure("a check failed after the case " + quoted_text(record.case_name) + " had ended",
                         failure, record.case_position);
    return;
  }
  record.failures.add(std::move(failure));
}

void CaseThreadState::add_current_exception() {
  try {
    throw;
  } catch (const CaseSkipped& skipped) {
    // The case's own thread may be anywhere by now: the skip cannot end it.
    add({"gild::skip was called on a thread other than the case's own, where it cannot end the case: " +
             quoted_text(skipped.reason) + decoration(true),
         std::nullopt});
    return;
  } catch (...) {
    // Described below, still being handled.
  }
  CurrentException thrown = take_current_exception();
  // Read before take_report_text, which is called on an rvalue and may take the object apart.
  const std::optional<SourceLocation> where = thrown.where;
  std::string text = std::move(thrown).take_report_text();
  // A gild::Failure from a check carries its lines already.
  if (!where) text += decoration(true);
  add({std::move(text), where});
}

bool CaseThreadState::has_failures() const {
  if (!record_) return false;
  const std::lock_guard lock(record_->mutex);
  return !record_->failures.empty();
}

bool CaseThreadState::count_if_text_dropped() {
  if (!record_) return false;
  const std::lock_guard lock(record_->mutex);
  // A failure after the end is not counted here: false sends the caller on to add, which reports
  // it as no case's. The test and the count share one lock, so the case cannot end between them.
  if (record_->ended || !record_->failures.full()) return false;
  record_->failures.count_without_text();
  return true;
}

RecordedFailures CaseThreadState::finish() {
  if (!record_) return {};
  const std::lock_guard lock(record_->mutex);
  // Setting the flag and taking the list under one lock leaves no gap: a failure from another
  // thread is either in the returned list or reported as unowned.
  record_->ended = true;
  return std::move(record_->failures);
}

void CaseThreadState::keep_unwound_context(std::string_view line) { unwound_context_.emplace_back(line); }

void CaseThreadState::forget_unwound_context() noexcept { unwound_context_.clear(); }

bool CaseThreadState::has_unwound_context() const noexcept { return !unwound_context_.empty(); }

std::string CaseThreadState::decoration(bool with_unwound) const {
  std::string text;
  // Sections are followed only on the case's own thread; a helper thread's failure gets no section
  // line.
  if (entry_ != nullptr) {
    const std::string sections = sections_.run_path_line();
    if (!sections.empty()) text += "\n" + sections;
  }
  if (with_unwound) {
    for (auto line = unwound_context_.rbegin(); line != unwound_context_.rend(); ++line) {
      text += '\n';
      text += *line;
    }
  }
  return text;
}

CaseThreadState* current_case_state() noexcept { return g_state; }

SectionTracker* current_section_tracker() noexcept {
  return g_state != nullptr ? g_state->sections() : nullptr;
}

const TestEntry* case_entry_of_this_thread() noexcept {
  return g_state != nullptr ? g_state->entry() : nullptr;
}

std::string decorated_failure_text(std::string message) {
  // The unwound lines are left out because the contexts around this failure are still alive and
  // are added from innermost_context below.
  if (g_state != nullptr) message += g_state->decoration(false);
  append_context_lines(message, innermost_context());
  return message;
}

// The thread's forced unwind (pthread_exit) is caught by a reference that the
// runtime binds to null: the sanitizer's null check does not apply here.
__attribute__((no_sanitize("null"))) Result run_with_case_checks(const TestEntry& entry,
                                                                 Result (*call)(void*), void* context) {
  // Outlives the single runs, so that failures and section progress add up from one run to the
  // next; the unwound context lines are dropped before each.
  CaseThreadState state(entry);
  SectionTracker& sections = *state.sections();
  for (std::size_t runs = 1;; ++runs) {
    sections.start_run();
    state.forget_unwound_context();
    bool by_exception = false;
    try {
      Result result = call(context);
      if (!result.is_ok()) {
        // With no sections and no failures there is nothing to add, and the result goes back as it
        // is. Otherwise the error is recorded, and the sections still to come get their runs.
        if (sections.unused() && !state.has_failures()) return result;
        state.add({result.error_message() + state.decoration(false), std::nullopt});
      }
    } catch (abi::__forced_unwind&) {
      // A forced unwind must go on: the runtime ends the process when a handler swallows it.
      throw;
    } catch (const CaseSkipped&) {
      // The case ends here, ignored; unless it has failed already.
      if (!state.has_failures()) throw;
      // Leaves the loop, so sections not yet visited are not run, and the failures recorded before
      // the skip fail the case below.
      break;
    } catch (...) {
      // Passes on untouched only when there is nothing to add; otherwise the exception becomes
      // recorded text, since its type could not carry the other failures or the lost context
      // lines.
      if (sections.unused() && !state.has_failures() && !state.has_unwound_context()) throw;
      state.add_current_exception();
      by_exception = true;
    }
    sections.end_run(by_exception);
    if (!sections.has_unfinished()) break;
    // Tested after the run and counted from 1, so the body has run exactly 10000 times when this
    // failure is added.
    if (runs == max_runs) {
      state.add(
          {"the case's sections did not finish after " + std::to_string(max_runs) + " runs", std::nullopt});
      break;
    }
  }
  const RecordedFailures failures = state.finish();
  if (failures.empty()) return Result::ok();
  throw_failures(entry, failures);
}

// The thread's forced unwind binds a null reference, as above.
__attribute__((no_sanitize("null"))) void* run_for_case(std::shared_ptr<CaseRecord> record,
                                                        void* (*start)(void*), void* argument) {
  // Made without an entry: checks on this thread reach the case, but it has no sections, and its
  // end does not end the case.
  CaseThreadState state(std::move(record));
  try {
    return start(argument);
  } catch (abi::__forced_unwind&) {
    throw;
  } catch (...) {
    state.add_current_exception();
  }
  return nullptr;
}

void record_failure(std::string message, SourceLocation where) {
  // Past the kept failures, the decoration would be dropped with the text.
  if (g_state != nullptr && g_state->count_if_text_dropped()) return;
  record_raised_failure(decorated_failure_text(std::move(message)), where);
}

void record_raised_failure(std::string message, SourceLocation where) {
  if (g_state == nullptr) {
    note_unowned_failure("a check failed on a thread that works for no case", {std::move(message), where});
    return;
  }
  g_state->add({std::move(message), where});
}

namespace {

using SharedRecord = std::shared_ptr<CaseRecord>;
// LentCase builds its shared_ptr in raw bytes; this stops the build on a platform where it would
// need more than two pointers' room or a stricter alignment.
static_assert(sizeof(SharedRecord) <= 2 * sizeof(void*) && alignof(SharedRecord) <= alignof(void*));

// The storage is declared as bytes, so std::launder is needed to reach the object built in it.
// Valid only between construction and destruction of the LentCase.
SharedRecord& shared_record(unsigned char* storage) noexcept {
  return *std::launder(reinterpret_cast<SharedRecord*>(storage));
}

const SharedRecord& shared_record(const unsigned char* storage) noexcept {
  return *std::launder(reinterpret_cast<const SharedRecord*>(storage));
}

}  // namespace

LentCase::LentCase() noexcept { std::construct_at(reinterpret_cast<SharedRecord*>(record_)); }

LentCase::LentCase(const LentCase& other) noexcept {
  std::construct_at(reinterpret_cast<SharedRecord*>(record_), shared_record(other.record_));
}

// The other object keeps an empty but living pointer, which its destructor still destroys; running
// it would count as lent by no case.
LentCase::LentCase(LentCase&& other) noexcept {
  std::construct_at(reinterpret_cast<SharedRecord*>(record_), std::move(shared_record(other.record_)));
}

LentCase& LentCase::operator=(const LentCase& other) noexcept {
  if (this != &other) shared_record(record_) = shared_record(other.record_);
  return *this;
}

LentCase& LentCase::operator=(LentCase&& other) noexcept {
  shared_record(record_) = std::move(shared_record(other.record_));
  return *this;
}

LentCase::~LentCase() { std::destroy_at(&shared_record(record_)); }

LentCase LentCase::of_this_thread() {
  LentCase lent;
  if (g_state != nullptr) shared_record(lent.record_) = g_state->lend();
  return lent;
}

__attribute__((no_sanitize("null"))) void LentCase::run(void (*call)(void*), void* callable) const {
  const SharedRecord& record = shared_record(record_);
  if (!record) {
    // Lent by no case: the work is the calling thread's own.
    try {
      call(callable);
    } catch (abi::__forced_unwind&) {
      throw;
    } catch (...) {
      // The calling thread may itself work for a case, which then takes the failure; otherwise it
      // is noted as no case's. Either way the exception stops here.
      if (g_state != nullptr) {
        g_state->add_current_exception();
        return;
      }
      CurrentException thrown = take_current_exception();
      const std::optional<SourceLocation> where = thrown.where;
      note_unowned_failure("a thread that works for no case failed",
                           {std::move(thrown).take_report_text(), where});
    }
    return;
  }
  // Copies the pointer, so the same LentCase can be run again. Until run returns, this state
  // covers the one the thread may already have.
  CaseThreadState state(record);
  try {
    call(callable);
  } catch (abi::__forced_unwind&) {
    throw;
  } catch (...) {
    state.add_current_exception();
  }
}

}  // namespace gild::detail
