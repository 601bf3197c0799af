/*
 * Reads process facts out of /proc and turns them into pids and status records. Child listing has
 * two routes: the per-thread children files where the kernel offers them, else a scan of every
 * process's stat for a matching parent. Both are snapshots taken while processes come and go, so
 * an entry that vanishes midway is skipped rather than reported as an error.
 */
#include "process/process_tree.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <memory>
#include <string_view>

#include "gild/eintr.hpp"
#include "gild/file_io.hpp"
#include "gild/unique_fd.hpp"

namespace gild {
namespace {

std::optional<std::string> read_proc_file(const std::string& path) {
  const detail::UniqueFd fd(
      detail::retry_on_eintr([&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); }));
  if (!fd) return std::nullopt;
  std::string text;
  // Reads until end of file, since files under /proc do not announce their length in advance. A
  // failure partway drops what was read so far.
  for (;;) {
    const ssize_t count = detail::retry_on_eintr([&] { return detail::read_append(fd.get(), text, 4096); });
    if (count < 0) return std::nullopt;
    if (count == 0) return text;
  }
}

std::optional<pid_t> number_at(std::string_view text) {
  pid_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be one positive number: "12a", "self" and "0" all give none. That is what
  // lets numbered_entries filter directory names with it.
  if (error != std::errc() || end != text.data() + text.size() || value <= 0) return std::nullopt;
  return value;
}

// The space-separated words of `text`, in turn.
template <class Each>
void for_each_word(std::string_view text, Each&& each) {
  while (!text.empty()) {
    const std::size_t start = text.find_first_not_of(" \n");
    if (start == std::string_view::npos) return;
    text.remove_prefix(start);
    // The last word may have no separator after it; find_first_of then gives npos, which the
    // minimum turns into the length of the text.
    const std::size_t end = std::min(text.find_first_of(" \n"), text.size());
    each(text.substr(0, end));
    text.remove_prefix(end);
  }
}

struct DirectoryCloser {
  void operator()(DIR* directory) const noexcept { ::closedir(directory); }
};

// The numeric entries of a directory of /proc: pids, or a process's tids.
std::vector<pid_t> numbered_entries(const char* path) {
  std::vector<pid_t> numbers;
  const std::unique_ptr<DIR, DirectoryCloser> directory(::opendir(path));
  if (!directory) return numbers;
  while (const dirent* entry = ::readdir(directory.get())) {
    if (const std::optional<pid_t> number = number_at(entry->d_name)) numbers.push_back(*number);
  }
  return numbers;
}

void add_children_of(pid_t thread, std::vector<pid_t>& children) {
  // A thread that ended since the listing has no children to give.
  const std::optional<std::string> listed =
      read_proc_file("/proc/self/task/" + std::to_string(thread) + "/children");
  if (!listed) return;
  for_each_word(*listed, [&](std::string_view word) {
    if (const std::optional<pid_t> child = number_at(word)) children.push_back(*child);
  });
}

}  // namespace

bool children_listed_by_thread() {
  // Probed once and kept for the life of the process, so later calls cost no system call.
  static const bool listed = ::access("/proc/thread-self/children", R_OK) == 0;
  return listed;
}

bool has_no_children() noexcept {
  siginfo_t info{};
  // WNOWAIT leaves an ended child to be reaped by whoever waits for it, and WNOHANG keeps a
  // running one from blocking the call. Only ECHILD counts as having none; another failure gives
  // false.
  return ::waitid(P_ALL, 0, &info, WEXITED | WSTOPPED | WCONTINUED | WNOHANG | WNOWAIT) != 0 &&
         errno == ECHILD;
}

std::optional<ProcessStatus> process_status(pid_t pid) {
  const std::optional<std::string> text = read_proc_file("/proc/" + std::to_string(pid) + "/stat");
  if (!text) return std::nullopt;
  // "<pid> (<name>) <state> <parent> <group> ...": the name may hold any
  // byte, a parenthesis or a space too, so it ends at the last ')'.
  const std::size_t open = text->find('(');
  const std::size_t close = text->rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return std::nullopt;
  ProcessStatus status;
  status.pid = pid;
  status.name = text->substr(open + 1, close - open - 1);
  int field = 0;
  bool complete = false;
  // Fields are counted from behind the name: 0 is the state, 1 the parent, 2 the group. "42 (a) b)
  // S 1 42" gives the name "a) b", state S, parent 1 and group 42.
  for_each_word(std::string_view(*text).substr(close + 1), [&](std::string_view word) {
    if (field == 0 && word.size() == 1) status.state = word[0];
    // number_at refuses 0, which is a valid parent here (pid 1 has it), so the fallback restores
    // it.
    if (field == 1) status.parent = number_at(word).value_or(0);
    if (field == 2) {
      status.group = number_at(word).value_or(0);
      complete = true;
    }
    ++field;
  });
  // Text that breaks off before the group gives none instead of a half-filled status.
  if (!complete) return std::nullopt;
  return status;
}

std::vector<pid_t> child_processes(ChildrenOf of) {
  std::vector<pid_t> children;
  if (children_listed_by_thread()) {
    if (of == ChildrenOf::main_thread) {
      // The main thread's id equals the process id.
      add_children_of(::getpid(), children);
    } else {
      for (const pid_t thread : numbered_entries("/proc/self/task")) add_children_of(thread, children);
    }
    return children;
  }
  const pid_t self = ::getpid();
  for (const pid_t pid : numbered_entries("/proc")) {
    if (const std::optional<ProcessStatus> status = process_status(pid); status && status->parent == self) {
      children.push_back(pid);
    }
  }
  return children;
}

}  // namespace gild
