#include "suite/case_checks.hpp"

#include <cxxabi.h>
#include <unistd.h>

#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <string_view>
#include <utility>

#include "base/current_exception.hpp"
#include "gild/context.hpp"
#include "gild/expect.hpp"
#include "gild/fail.hpp"
#include "gild/file_io.hpp"

namespace gild::detail {

struct CaseRecord {
  std::mutex mutex;
  std::vector<RecordedFailure> failures;
  bool ended = false;
  std::string case_name;
  std::string case_position;  // "path:line:col"
};

namespace {

// Trivially destructible, so that a thread that never runs a case pays nothing.
thread_local CaseThreadState* g_state = nullptr;

// A body whose sections never finish (a section named anew on every run)
// stops after this many runs.
constexpr std::size_t max_runs = 10000;

std::string entry_position(const TestEntry& entry) {
  return std::string(entry.source_path) + ":" + std::to_string(entry.start_line) + ":" +
         std::to_string(entry.start_col);
}

std::string position_text(const std::optional<SourceLocation>& where, std::string_view otherwise) {
  if (!where) return std::string(otherwise);
  return std::string(where->file_name()) + ":" + std::to_string(where->line()) + ":" +
         std::to_string(where->column());
}

std::mutex& warning_mutex() {
  static std::mutex mutex;
  return mutex;
}

// Best effort: a warning has no other place to go.
void warn(std::string_view head, const RecordedFailure& failure, std::string_view case_position) {
  std::string text = "warning: ";
  text += head;
  const std::string position = position_text(failure.where, case_position);
  if (!position.empty()) text += ", at " + position;
  text += ":\n" + failure.text + "\n";
  const std::lock_guard lock(warning_mutex());
  (void)write_all(STDERR_FILENO, text);
}

// Thrown for failures that stand at the case's own position.
class CaseFailure : public std::exception {
 public:
  explicit CaseFailure(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

[[noreturn]] void throw_failures(const TestEntry& entry, std::vector<RecordedFailure>& failures) {
  const std::optional<SourceLocation> where = failures.front().where;
  std::string text;
  if (failures.size() == 1) {
    text = std::move(failures.front().text);
  } else {
    const std::string case_position = entry_position(entry);
    text = std::to_string(failures.size()) + " failures:";
    for (const RecordedFailure& failure : failures) {
      // Appended piece by piece: g++ 12 -O3 warns of a false overlap where a
      // literal goes in front of a std::string.
      text += '\n';
      text += position_text(failure.where, case_position);
      text += ": ";
      text += failure.text;
    }
  }
  if (where) throw Failure(std::move(text), *where);
  throw CaseFailure(std::move(text));
}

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

CaseThreadState::~CaseThreadState() {
  g_state = previous_;
  if (record_ && entry_ != nullptr) {
    const std::lock_guard lock(record_->mutex);
    record_->ended = true;
  }
}

std::shared_ptr<CaseRecord> CaseThreadState::lend() {
  if (!record_) {
    record_ = std::make_shared<CaseRecord>();
    record_->case_name = std::string(entry_->name);
    record_->case_position = entry_position(*entry_);
  }
  return record_;
}

void CaseThreadState::add(RecordedFailure failure) {
  const std::shared_ptr<CaseRecord> record = lend();
  std::unique_lock lock(record->mutex);
  if (record->ended) {
    lock.unlock();
    warn("a check failed after the case " + quoted_text(record->case_name) + " had ended", failure,
         record->case_position);
    return;
  }
  record->failures.push_back(std::move(failure));
}

void CaseThreadState::add_current_exception() {
  CurrentException thrown = take_current_exception();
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

std::vector<RecordedFailure> CaseThreadState::finish() {
  if (!record_) return {};
  const std::lock_guard lock(record_->mutex);
  record_->ended = true;
  return std::move(record_->failures);
}

void CaseThreadState::keep_unwound_context(std::string_view line) { unwound_context_.emplace_back(line); }

void CaseThreadState::forget_unwound_context() noexcept { unwound_context_.clear(); }

bool CaseThreadState::has_unwound_context() const noexcept { return !unwound_context_.empty(); }

std::string CaseThreadState::decoration(bool with_unwound) const {
  std::string text;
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

std::string decorated_failure_text(std::string message) {
  if (g_state != nullptr) message += g_state->decoration(false);
  append_context_lines(message, innermost_context());
  return message;
}

// The thread's forced unwind (pthread_exit) is caught by a reference that the
// runtime binds to null: the sanitizer's null check does not apply here.
__attribute__((no_sanitize("null"))) Result run_with_case_checks(const TestEntry& entry,
                                                                 Result (*call)(void*), void* context) {
  CaseThreadState state(entry);
  SectionTracker& sections = *state.sections();
  for (std::size_t runs = 1;; ++runs) {
    sections.start_run();
    state.forget_unwound_context();
    bool by_exception = false;
    try {
      Result result = call(context);
      if (!result.is_ok()) {
        if (sections.unused() && !state.has_failures()) return result;
        state.add({result.error_message() + state.decoration(false), std::nullopt});
      }
    } catch (abi::__forced_unwind&) {
      throw;
    } catch (...) {
      if (sections.unused() && !state.has_failures() && !state.has_unwound_context()) throw;
      state.add_current_exception();
      by_exception = true;
    }
    sections.end_run(by_exception);
    if (!sections.has_unfinished()) break;
    if (runs == max_runs) {
      state.add(
          {"the case's sections did not finish after " + std::to_string(max_runs) + " runs", std::nullopt});
      break;
    }
  }
  std::vector<RecordedFailure> failures = state.finish();
  if (failures.empty()) return Result::ok();
  throw_failures(entry, failures);
}

void record_failure(std::string message, SourceLocation where) {
  record_raised_failure(decorated_failure_text(std::move(message)), where);
}

void record_raised_failure(std::string message, SourceLocation where) {
  if (g_state == nullptr) {
    warn("a check failed on a thread that works for no case", {std::move(message), where}, {});
    return;
  }
  g_state->add({std::move(message), where});
}

namespace {

using SharedRecord = std::shared_ptr<CaseRecord>;
static_assert(sizeof(SharedRecord) <= 2 * sizeof(void*) && alignof(SharedRecord) <= alignof(void*));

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
    try {
      call(callable);
    } catch (abi::__forced_unwind&) {
      throw;
    } catch (...) {
      CurrentException thrown = take_current_exception();
      const std::optional<SourceLocation> where = thrown.where;
      warn("a thread that works for no case failed", {std::move(thrown).take_report_text(), where}, {});
    }
    return;
  }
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
