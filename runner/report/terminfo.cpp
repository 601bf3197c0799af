// Colour sequences from the terminal's own description, through the terminfo
// library rather than by reading its files.

#include "report/terminfo.hpp"

#include <cctype>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

#include "report/terminfo_padding.hpp"

// After the standard headers: term.h defines many short macros.
#include <term.h>

namespace gild {
namespace {

// setupterm works on the library's one current terminal.
std::mutex& terminfo_mutex() {
  static std::mutex mutex;
  return mutex;
}

// Makes the description that setupterm loaded current only for as long as
// its strings are read, then frees it and puts the earlier one back.
class LoadedDescription {
 public:
  explicit LoadedDescription(TERMINAL* previous) : previous_(previous) {}
  LoadedDescription(const LoadedDescription&) = delete;
  LoadedDescription& operator=(const LoadedDescription&) = delete;
  ~LoadedDescription() {
    TERMINAL* loaded = set_curterm(previous_);
    if (loaded != nullptr && loaded != previous_) del_curterm(loaded);
  }

 private:
  TERMINAL* previous_;
};

// tigetstr's answer for a capability the description lacks or cancels.
bool present(const char* capability) {
  // terminfo's own mark for a capability that is not a string.
  return capability != nullptr &&
         capability != reinterpret_cast<const char*>(-1);  // NOLINT(performance-no-int-to-ptr)
}

// A capability as bytes for the terminal; tiparm gives none when it fails.
std::string terminal_bytes(const char* capability) {
  return capability == nullptr ? std::string() : without_padding(capability);
}

}  // namespace

std::string without_padding(std::string_view capability) {
  std::string result;
  std::size_t pos = 0;
  while (pos < capability.size()) {
    if (capability.compare(pos, 2, "$<") == 0) {
      std::size_t end = pos + 2;
      while (end < capability.size() &&
             (std::isdigit(static_cast<unsigned char>(capability[end])) != 0 || capability[end] == '.' ||
              capability[end] == '*' || capability[end] == '/')) {
        ++end;
      }
      if (end < capability.size() && capability[end] == '>' && end > pos + 2) {
        pos = end + 1;
        continue;
      }
    }
    result += capability[pos++];
  }
  return result;
}

std::optional<int> foreground_number(int color, int color_count) {
  if (color >= 8 && color >= color_count) color -= 8;
  if (color_count > color) return color;
  return std::nullopt;
}

std::optional<TerminalColors> load_terminal_colors(const char* term) {
  if (term == nullptr || *term == '\0') return std::nullopt;
  const std::lock_guard lock(terminfo_mutex());

  TERMINAL* const previous = cur_term;
  // With an error out-parameter setupterm reports a missing description
  // instead of printing; -1 keeps it away from the modes of any terminal.
  // Status 1 is the only success (0: not found or generic, -1: no database).
  int status = 0;
  const int result = setupterm(term, -1, &status);
  const LoadedDescription loaded(previous);
  if (result != 0 || status != 1) return std::nullopt;

  TerminalColors colors;
  const char* const setaf = tigetstr("setaf");
  const char* const setab = tigetstr("setab");
  const int color_count = tigetnum("colors");
  if (present(setaf) && present(setab)) {
    for (int color = 0; color < static_cast<int>(colors.foreground.size()); ++color) {
      if (const std::optional<int> number = foreground_number(color, color_count)) {
        colors.foreground[static_cast<std::size_t>(color)] = terminal_bytes(tiparm(setaf, *number));
      }
    }
  }
  if (const char* sgr0 = tigetstr("sgr0"); present(sgr0)) {
    colors.reset = terminal_bytes(sgr0);
  } else if (const char* sgr = tigetstr("sgr"); present(sgr)) {
    colors.reset = terminal_bytes(tiparm(sgr, 0, 0, 0, 0, 0, 0, 0, 0, 0));
  } else if (const char* op = tigetstr("op"); present(op)) {
    colors.reset = terminal_bytes(op);
  }
  return colors;
}

}  // namespace gild
