#pragma once
// Closing descriptors as an event to wait for. Cases that run at once share
// the process's descriptors: a step that fails for want of one (removing a
// home) can often succeed a moment later, once another case's tool has ended
// and its pipes are closed. Waiting blocks until the support tier notes
// such a close, never polls.

#include <chrono>
#include <functional>
#include <system_error>

namespace gild::support {

// Wakes whoever waits for a descriptor. Called once the support tier has
// closed some: a tool's pipes after it ended, the spare pipe ends of a start,
// a home's finished removal.
void note_descriptors_closed() noexcept;

// EMFILE or ENFILE: the process, or the system, has no descriptor to spare.
bool is_out_of_descriptors(const std::error_code& error) noexcept;

// Calls `attempt` until it gives no error or another error than want of a
// descriptor. After such a failure it waits until a close is noted (one during
// the attempt counts) or until `deadline`, then tries again; the attempt at
// or after the deadline is the last. Returns the last attempt's error.
std::error_code retry_while_out_of_descriptors(const std::function<std::error_code()>& attempt,
                                               std::chrono::steady_clock::time_point deadline);

// Notes a close when it goes: declared before the descriptors of a scope, it
// notes once they are all closed, however the scope is left.
class NoteClosesAtScopeEnd {
 public:
  NoteClosesAtScopeEnd() = default;
  NoteClosesAtScopeEnd(const NoteClosesAtScopeEnd&) = delete;
  NoteClosesAtScopeEnd& operator=(const NoteClosesAtScopeEnd&) = delete;
  ~NoteClosesAtScopeEnd() { note_descriptors_closed(); }
};

}  // namespace gild::support
