/*
 * Splits the arguments into options and free arguments without judging the values. Scanner walks
 * them with one cursor, next_: run moves it past each argument, and take moves it once more when
 * an option's value is the argument that follows. Occurrences are collected under the option's id,
 * and forbidden repeats are looked for once the walk is over. A Scanner serves for one run, since
 * run moves the result out.
 */
#include "options/options_scan.hpp"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "gild/text.hpp"

namespace gild {
namespace {

// Bytes of the character starting at `pos`, so that an unknown short option
// is named as a whole character rather than a lone byte.
std::size_t character_length(std::string_view text, std::size_t pos) {
  // A character cut short by the end of the text counts only the bytes that are there.
  return std::min(detail::utf8_lead_length(text[pos]), text.size() - pos);
}

RunStop unrecognized(std::string_view name) {
  return RunStop{"Unrecognized option: '" + std::string(name) + "'"};
}

// Done, or the usage message of the grammar error met.
using Scanned = Expected<void, RunStop>;

class Scanner {
 public:
  explicit Scanner(std::span<const std::string> arguments) : arguments_(arguments) {}

  Expected<ScannedArguments, RunStop> run() {
    for (next_ = 0; next_ < arguments_.size();) {
      const std::string& argument = arguments_[next_++];
      if (argument == "--") {
        // Everything after "--" is free, even text that looks like an option; the "--" itself is
        // dropped.
        for (; next_ < arguments_.size(); ++next_) scanned_.free_arguments.push_back(arguments_[next_]);
        break;
      }
      Scanned step;
      // The size test makes an empty argument and a lone "-" free arguments.
      if (argument.size() < 2 || argument.front() != '-') {
        scanned_.free_arguments.push_back(argument);
      } else if (argument.starts_with("--")) {
        step = long_option(std::string_view(argument).substr(2));
      } else {
        step = short_group(std::string_view(argument).substr(1));
      }
      if (!step) return std::move(step).error();
    }
    if (Scanned step = repeated_option(); !step) return std::move(step).error();
    return std::move(scanned_);
  }

 private:
  Scanned long_option(std::string_view body) {
    // Only the first equals sign splits, so `--skip=a=b` has the value "a=b".
    const std::size_t equals = body.find('=');
    const std::string_view name = body.substr(0, equals);
    std::optional<std::string_view> attached;
    // `--skip=` attaches an empty value, which differs from none: take then does not reach for the
    // next argument.
    if (equals != std::string_view::npos) attached = body.substr(equals + 1);
    // A single character after two dashes is looked up as a short name, so `--h` means `-h`. The
    // cast is needed because plain char may be signed.
    const bool one_ascii_character = name.size() == 1 && static_cast<unsigned char>(name.front()) < 0x80;
    const OptionRow* row = one_ascii_character ? find_short_option(name.front()) : find_long_option(name);
    if (row == nullptr) return unrecognized(name);
    return take(*row, name, attached);
  }

  // Flags can share one dash, as in `-qh`. The first option that takes a value ends the group and
  // claims the rest, as in `-Zunstable-options`; with nothing left, take uses the next argument.
  Scanned short_group(std::string_view group) {
    for (std::size_t pos = 0; pos < group.size();) {
      const std::string_view character = group.substr(pos, character_length(group, pos));
      pos += character.size();
      const OptionRow* row = character.size() == 1 ? find_short_option(character.front()) : nullptr;
      if (row == nullptr) return unrecognized(character);
      if (row->argument == ArgumentKind::None) {
        record(*row, "");
        continue;
      }
      std::optional<std::string_view> attached;
      if (pos < group.size()) attached = group.substr(pos);
      return take(*row, character, attached);
    }
    return {};
  }

  // `written` is the name as the command line spells it, for messages.
  Scanned take(const OptionRow& row, std::string_view written, std::optional<std::string_view> attached) {
    if (row.argument == ArgumentKind::None) {
      if (attached) return RunStop{"Option '" + std::string(written) + "' does not take an argument"};
      record(row, "");
    } else if (attached) {
      record(row, *attached);
    } else if (next_ < arguments_.size()) {
      // The next argument is taken whatever it looks like: `--skip --list` skips names containing
      // "--list".
      record(row, arguments_[next_++]);
    } else {
      return RunStop{"Argument to option '" + std::string(written) + "' missing"};
    }
    return {};
  }

  // A flag's empty string still adds an element, and that is what `given` and the repeat check
  // count.
  void record(const OptionRow& row, std::string_view value) {
    scanned_.occurrences[static_cast<std::size_t>(row.id)].emplace_back(value);
  }

  Scanned repeated_option() const {
    for (const OptionRow& row : option_table()) {
      // Both spellings of an option share a row, so `-q --quiet` is a repeat. --no-capture and
      // --nocapture have separate rows and may be given together.
      if (row.argument != ArgumentKind::Repeated && scanned_.values(row.id).size() > 1) {
        return RunStop{"Option '" + option_display_name(row) + "' given more than once"};
      }
    }
    return {};
  }

  std::span<const std::string> arguments_;
  std::size_t next_ = 0;
  ScannedArguments scanned_;
};

}  // namespace

const std::string& ScannedArguments::value(OptionId id) const {
  // Static, so that the returned reference stays valid after the call.
  static const std::string none;
  const std::vector<std::string>& given = values(id);
  return given.empty() ? none : given.front();
}

Expected<ScannedArguments, RunStop> scan_arguments(std::span<const std::string> arguments) {
  return Scanner(arguments).run();
}

}  // namespace gild
