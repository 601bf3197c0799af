#include "gild/support/tool_leftovers.hpp"

#include <unistd.h>

#include <utility>
#include <vector>

#include "gild/file_io.hpp"
#include "gild/run_stderr.hpp"

namespace gild::support {
namespace {

struct KeptTool {
  EndedChild tool;
  Leftovers leftovers;
};

// The tools a thread's case ran that left something running. Settled when
// the thread ends.
class CaseTools {
 public:
  CaseTools() = default;
  CaseTools(const CaseTools&) = delete;
  CaseTools& operator=(const CaseTools&) = delete;
  ~CaseTools() { settle(); }

  void keep(EndedChild tool, Leftovers leftovers) {
    if (kept_.empty()) owner_ = ::getpid();
    kept_.push_back({std::move(tool), leftovers});
  }

  void settle() noexcept;

 private:
  std::vector<KeptTool> kept_;
  pid_t owner_ = 0;
};

thread_local CaseTools t_case_tools;

// To the run's standard error: while a case runs, the standard streams may be
// captured into its output, and processes left running concern the run.
void warn(const std::string& line) { gild::write_to_run_stderr(line); }

void CaseTools::settle() noexcept {
  std::vector<KeptTool> kept = std::move(kept_);
  kept_.clear();
  if (kept.empty()) return;
  if (::getpid() != owner_) {
    // A forked copy: the tools are not its children, and the warning is not
    // its to give. Let go of them without reaping.
    for (KeptTool& entry : kept) entry.tool.forget();
    return;
  }
  try {
    std::vector<GroupMember> left_running;
    std::vector<GroupMember> to_end;
    std::vector<pid_t> groups_to_end;
    for (const KeptTool& entry : kept) {
      if (!entry.tool.holds_group()) continue;  // reaped by another: its group's id is no longer ours
      std::vector<GroupMember> members = live_group_members(entry.tool.group());
      if (members.empty()) continue;
      std::vector<GroupMember>& named = entry.leftovers == Leftovers::end ? to_end : left_running;
      if (entry.leftovers == Leftovers::end) groups_to_end.push_back(entry.tool.group());
      named.insert(named.end(), std::make_move_iterator(members.begin()),
                   std::make_move_iterator(members.end()));
    }
    if (!groups_to_end.empty()) end_groups(groups_to_end, to_end);
    if (!left_running.empty()) warn(left_running_warning(left_running));
    if (!to_end.empty()) warn(ended_warning(to_end));
  } catch (...) {
    // Out of memory as the case ends: the tools are still reaped below.
  }
}

}  // namespace

void keep_until_case_end(EndedChild tool, Leftovers leftovers) {
  if (leftovers == Leftovers::ignore || live_group_members(tool.group()).empty()) return;
  t_case_tools.keep(std::move(tool), leftovers);
}

void settle_tool_leftovers() noexcept { t_case_tools.settle(); }

std::string left_running_warning(std::span<const GroupMember> members) {
  return "warning: tools of the case left processes running: " + member_list(members) + "\n";
}

std::string ended_warning(std::span<const GroupMember> members) {
  return "warning: ended processes that tools of the case left running: " + member_list(members) + "\n";
}

}  // namespace gild::support
