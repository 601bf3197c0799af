#pragma once
// What a case is told about processes that the tools it ran through
// run_captured left running in their process groups, and what is done about
// them (Command::leftovers, process.hpp).
//
// A tool that has ended is looked at at once: when nothing is left in its
// group, it is reaped and forgotten. Otherwise its zombie is kept, holding
// the group's id (EndedChild), until the end of the case, when what is still
// running in the group is named in one warning line on standard error, ended
// first where its command asked for that, and the tool reaped. Until then the
// kill clean-up of the tool's group stays registered: a process that ends
// under the case ends them too.
//
// The end of the case is the end of the thread that ran the tools, which is
// when a case that runs on a worker of its own ends. The runner has no public
// way for the support tier to learn of the end of a case otherwise; one that
// calls settle_tool_leftovers() at the end of each case would make it exact
// for cases that do not have a thread of their own (benchmarks, a case run
// on the run's own thread when no thread could be started), whose leftovers
// are settled as that thread ends, or when settle_tool_leftovers() is called.

#include <span>
#include <string>

#include "gild/support/child_process.hpp"
#include "gild/support/process.hpp"
#include "gild/support/process_group.hpp"

namespace gild::support {

// Keeps `tool` until the end of the calling thread's case when something is
// left running in its group and `leftovers` is not Leftovers::ignore;
// otherwise reaps it now.
void keep_until_case_end(EndedChild tool, Leftovers leftovers);

// What the end of the calling thread's case does about the tools kept for
// it: the warning lines, ending what is to be ended, reaping. Called when the
// thread ends; may be called earlier, by a suite or a hook of the runner.
// Does nothing in a process forked from the one that ran the tools.
void settle_tool_leftovers() noexcept;

// "warning: tools of the case left processes running: 4242 (sleep)\n"
std::string left_running_warning(std::span<const GroupMember> members);
// "warning: ended processes that tools of the case left running: 4242 (sleep)\n"
std::string ended_warning(std::span<const GroupMember> members);

}  // namespace gild::support
