/*
 * Tracks the cases in progress across all threads, so that their names and captured output can be
 * copied out at any moment. Each entry links itself into a shared, mutex-guarded list when built
 * and unlinks when destroyed. A thread-local pointer beside the list marks the innermost case of
 * each thread.
 */
#include "process/running_cases.hpp"

#include <mutex>

#include "base/never_destroyed.hpp"

namespace gild {

// A doubly linked list through the entries themselves, which live on their
// cases' stacks: entering and leaving allocate nothing.
struct RunningCaseList {
  std::mutex mutex;
  RunningCase* first = nullptr;
  RunningCase* last = nullptr;

  void push(RunningCase& entry) {
    const std::lock_guard lock(mutex);
    entry.before_ = last;
    if (last != nullptr) {
      last->after_ = &entry;
    } else {
      first = &entry;
    }
    last = &entry;
  }

  // Entries may leave from any position, as threads finish independently. With A, B, C listed,
  // removing B links A to C both ways; removing A makes B the first.
  void remove(RunningCase& entry) {
    const std::lock_guard lock(mutex);
    (entry.before_ != nullptr ? entry.before_->after_ : first) = entry.after_;
    (entry.after_ != nullptr ? entry.after_->before_ : last) = entry.before_;
  }

  std::vector<RunningCaseCopy> copy(const RunningCase* innermost_here) {
    std::vector<RunningCaseCopy> copies;
    // Held for the whole walk: a case ending meanwhile waits in remove(), so its entry stays valid
    // until copied.
    const std::lock_guard lock(mutex);
    for (const RunningCase* entry = first; entry != nullptr; entry = entry->after_) {
      copies.push_back({std::string(entry->name_),
                        entry->buffer_ != nullptr ? entry->buffer_->contents() : std::string(),
                        entry == innermost_here});
    }
    return copies;
  }
};

namespace {

thread_local const RunningCase* t_innermost_case = nullptr;

// Never destroyed: exit handlers read it after static destructors may have
// begun.
RunningCaseList& running_list() {
  static NeverDestroyed<RunningCaseList> instance;
  return instance.value;
}

}  // namespace

RunningCase::RunningCase(std::string_view name, const CaptureBuffer* buffer) noexcept
    : name_(name), buffer_(buffer), outer_on_thread_(t_innermost_case) {
  running_list().push(*this);
  t_innermost_case = this;
}

RunningCase::~RunningCase() {
  // Nested cases on one thread must end innermost first, since each restores the one it found.
  t_innermost_case = outer_on_thread_;
  running_list().remove(*this);
}

std::vector<RunningCaseCopy> running_cases() { return running_list().copy(t_innermost_case); }

}  // namespace gild
