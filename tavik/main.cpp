// tavik stand-in: keeps perches under $QEV_HOME/tavikry/<id>/, announces what
// it did on standard error and answers `list` on standard output.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr int exit_ok = 0;
// For a command that was understood but could not be carried out; a wrong command line gives
// exit_usage.
constexpr int exit_failed = 1;
constexpr int exit_usage = 2;

constexpr std::string_view usage_text =
    "Usage: tavik <command> [arguments]\n"
    "\n"
    "Commands:\n"
    "  setup ID            make the perch ID ready\n"
    "  deliver ID FROM     deliver standard input to the perch ID, sent by FROM\n"
    "  list                list the perches present\n"
    "  stop ID             stop the perch ID\n"
    "  stop --all          stop every perch\n"
    "  session-resume      resume the perches of the last session\n"
    "  cleanup-session     remove what a session left behind\n";

int usage_error(std::string_view problem) {
  std::cerr << "tavik: " << problem << "\n" << usage_text;
  return exit_usage;
}

int file_error(std::string_view doing, const fs::path& path, const std::error_code& error) {
  std::cerr << "tavik: cannot " << doing << " " << path.string() << ": " << error.message() << "\n";
  return exit_failed;
}

// An empty variable counts as unset. QEV_HOME is used as it stands, while HOME gets a
// subdirectory: /home/u becomes /home/u/.qev.
std::optional<fs::path> state_dir() {
  if (const char* qev_home = std::getenv("QEV_HOME"); qev_home != nullptr && *qev_home != '\0') {
    return fs::path(qev_home);
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    return fs::path(home) / ".qev";
  }
  return std::nullopt;
}

// An id names a directory of its own, so it may not climb out of tavikry/.
bool is_valid_id(std::string_view id) {
  // "." would name tavikry/ itself and ".." its parent, which stop would then try to remove.
  // Refusing a leading '-' keeps a mistyped option such as --al from being taken for an id.
  return !id.empty() && id != "." && id != ".." && id.find('/') == std::string_view::npos &&
         id.front() != '-';
}

// A perch is a directory, and the file `ready` in it says that setup got to its end. deliver,
// session_resume and cleanup_session all go by that marker, not by the directory alone.
struct Perches {
  fs::path root;  // <state>/tavikry

  fs::path dir(std::string_view id) const { return root / id; }
  fs::path ready_marker(std::string_view id) const { return dir(id) / "ready"; }
};

// The marker is written after the directory, so a setup that stops in between leaves a perch that
// cleanup_session removes. Repeating setup on an existing perch succeeds and leaves its inbox
// alone.
int setup(const Perches& perches, std::string_view id) {
  std::error_code error;
  fs::create_directories(perches.dir(id), error);
  if (error) return file_error("create", perches.dir(id), error);
  std::ofstream ready(perches.ready_marker(id));
  // A stream gives no error code of its own, so a general I/O error stands for the cause.
  if (!ready) return file_error("write", perches.ready_marker(id), std::make_error_code(std::errc::io_error));
  std::cerr << "READY:" << id << "\n";
  return exit_ok;
}

int deliver(const Perches& perches, std::string_view id, std::string_view sender) {
  // Reads to the end of input before looking for the perch, so the sender can finish writing even
  // when the delivery is refused.
  const std::string message{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
  std::error_code error;
  if (!fs::exists(perches.ready_marker(id), error)) {
    std::cerr << "NO_PERCH:" << id << "\n";
    return exit_failed;
  }
  const fs::path inbox = perches.dir(id) / "inbox";
  std::ofstream out(inbox, std::ios::binary | std::ios::app);
  out << "from " << sender << "\n" << message;
  // Keeps the next "from" line at the start of a line: "hi" sent by ann is stored as "from ann",
  // then "hi", each ending in a line feed. An empty message leaves just its "from" line.
  if (!message.empty() && message.back() != '\n') out << "\n";
  // Flushed before the check, since a failed write may show only when the buffer is written out.
  out.flush();
  if (!out) return file_error("append to", inbox, std::make_error_code(std::errc::io_error));
  std::cerr << "SENT:" << id << "\n";
  return exit_ok;
}

std::set<std::string> present_ids(const Perches& perches) {
  std::set<std::string> ids;  // sorted, so listings are stable
  std::error_code error;
  // When the root does not exist yet, the constructor sets `error` and the result is an empty set,
  // not a failure.
  for (fs::directory_iterator it(perches.root, error), end; !error && it != end; it.increment(error)) {
    if (it->is_directory(error)) ids.insert(it->path().filename().string());
  }
  return ids;
}

// The notice for an empty list goes to standard error, so a program reading standard output gets
// ids or nothing.
int list(const Perches& perches) {
  const std::set<std::string> ids = present_ids(perches);
  if (ids.empty()) {
    std::cerr << "No taviks.\n";
    return exit_ok;
  }
  for (const std::string& id : ids) std::cout << id << "\n";
  return exit_ok;
}

// remove_all does not count a missing directory as an error, so stopping an absent perch also
// reports STOPPED and succeeds.
int stop(const Perches& perches, std::string_view id) {
  std::error_code error;
  fs::remove_all(perches.dir(id), error);
  if (error) return file_error("remove", perches.dir(id), error);
  std::cerr << "STOPPED:" << id << "\n";
  return exit_ok;
}

int stop_all(const Perches& perches) {
  // The ids are collected before the first removal, so deleting directories does not disturb the
  // walk over them. The first failure ends the loop and leaves the later perches in place.
  for (const std::string& id : present_ids(perches)) {
    if (const int status = stop(perches, id); status != exit_ok) return status;
  }
  return exit_ok;
}

// Perches whose ready marker is gone are leftovers of an interrupted session.
int cleanup_session(const Perches& perches) {
  for (const std::string& id : present_ids(perches)) {
    std::error_code error;
    // A perch is kept when the check itself fails; only a marker known to be missing leads to
    // removal.
    if (fs::exists(perches.ready_marker(id), error) || error) continue;
    fs::remove_all(perches.dir(id), error);
    if (error) return file_error("remove", perches.dir(id), error);
  }
  return exit_ok;
}

// Changes nothing on disk: it announces the perches that have their marker and passes over the
// others in silence.
int session_resume(const Perches& perches) {
  for (const std::string& id : present_ids(perches)) {
    std::error_code error;
    if (fs::exists(perches.ready_marker(id), error)) std::cerr << "RESUMED:" << id << "\n";
  }
  return exit_ok;
}

int run(std::span<char*> args) {
  if (args.empty()) return usage_error("no command given");
  const std::string_view command = args[0];
  const auto arguments = args.subspan(1);
  // Gives the exit status once a problem has been printed, or nullopt when the arguments fit. Only
  // the first argument is checked as an id; the FROM of deliver is taken as it comes.
  const auto expect = [&](std::size_t count) -> std::optional<int> {
    if (arguments.size() < count) return usage_error("missing arguments for '" + std::string(command) + "'");
    if (arguments.size() > count) return usage_error("too many arguments for '" + std::string(command) + "'");
    if (count > 0 && !is_valid_id(arguments[0])) {
      return usage_error("invalid id '" + std::string(arguments[0]) + "'");
    }
    return std::nullopt;
  };

  const bool known = command == "setup" || command == "deliver" || command == "list" || command == "stop" ||
                     command == "session-resume" || command == "cleanup-session";
  // Decided before the state directory is looked up, so a misspelled command is a usage error even
  // when neither variable is set. It also lets the last return below stand for cleanup-session
  // without a test.
  if (!known) return usage_error("unknown command '" + std::string(command) + "'");

  const std::optional<fs::path> state = state_dir();
  if (!state) {
    std::cerr << "tavik: neither QEV_HOME nor HOME is set\n";
    return exit_failed;
  }
  const Perches perches{*state / "tavikry"};

  if (command == "setup") {
    if (const auto problem = expect(1)) return *problem;
    return setup(perches, arguments[0]);
  }
  if (command == "deliver") {
    if (const auto problem = expect(2)) return *problem;
    return deliver(perches, arguments[0], arguments[1]);
  }
  if (command == "stop") {
    // Has to come before expect(1), which would refuse --all as an id for its leading '-'.
    if (arguments.size() == 1 && std::string_view(arguments[0]) == "--all") return stop_all(perches);
    if (const auto problem = expect(1)) return *problem;
    return stop(perches, arguments[0]);
  }
  if (const auto problem = expect(0)) return *problem;
  if (command == "list") return list(perches);
  if (command == "session-resume") return session_resume(perches);
  return cleanup_session(perches);
}

}  // namespace

int main(int argc, char** argv) {
  // Drops the program name; with an argc of 0 there is none, and a subspan from 1 would be out of
  // range.
  const int status = run(std::span<char*>(argv, static_cast<std::size_t>(argc)).subspan(argc > 0 ? 1 : 0));
  std::cout.flush();
  std::cerr.flush();
  return status;
}
