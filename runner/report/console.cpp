#include "report/console.hpp"

#include <algorithm>
#include <string>

#include "gild/text.hpp"
#include "report/console_text.hpp"

namespace gild {

void ConsoleOutput::write_plain(std::string_view text) {
  sink_.write(text);
  sink_.flush();
}

void ConsoleOutput::write_styled(std::string_view word, TermColor color) {
  if (use_color_ && sink_.is_terminal()) {
    sink_.set_foreground(color);
    sink_.write(word);
    sink_.reset();
    sink_.flush();
    return;
  }
  write_plain(word);
}

void ConsoleOutput::write_case_name(const CaseEntry& entry) {
  std::string text = "test " + padded_name(entry, name_width_);
  if (const std::optional<std::string_view> mode = mode_word(entry)) {
    text += " - ";
    text += *mode;
  }
  text += " ... ";
  write_plain(text);
}

void ConsoleOutput::write_listed(const TestEntry& entry, std::string_view kind_word) {
  std::string text(entry.name);
  text += ": ";
  text += kind_word;
  text += '\n';
  write_plain(text);
}

void ConsoleOutput::write_running(std::size_t count, std::optional<std::uint64_t> shuffle_seed) {
  std::string text = "\nrunning " + std::to_string(count) + (count == 1 ? " test" : " tests");
  if (shuffle_seed) text += " (shuffle seed: " + std::to_string(*shuffle_seed) + ")";
  text += '\n';
  write_plain(text);
}

void ConsoleOutput::write_timeout(const CaseEntry& entry) {
  write_plain("test " + std::string(entry.name) + " has been running for over 60 seconds\n");
}

void ConsoleOutput::write_section(std::string_view kind, const std::vector<CaseOutput>& list) {
  const std::string header = "\n" + std::string(kind) + ":\n";
  write_plain(header);

  std::vector<std::string_view> names;
  names.reserve(list.size());
  std::string blocks;
  for (const CaseOutput& item : list) {
    names.push_back(item.entry.name);
    if (item.output.empty()) continue;
    blocks += "---- ";
    blocks += item.entry.name;
    blocks += " stdout ----\n";
    blocks += utf8_lossy(item.output);
    blocks += '\n';
  }
  if (!blocks.empty()) write_plain("\n" + blocks);

  // string_view compares bytes as unsigned char, so this is byte order.
  std::sort(names.begin(), names.end());
  std::string footer = header;
  for (std::string_view name : names) {
    footer += "    ";
    footer += name;
    footer += '\n';
  }
  write_plain(footer);
}

void ConsoleOutput::write_summary(const RunTally& tally) {
  write_plain("\ntest result: ");
  if (tally.failed == 0) {
    write_styled("ok", TermColor::Green);
  } else {
    write_styled("FAILED", TermColor::Red);
  }
  std::string text = ". " + std::to_string(tally.passed) + " passed; " + std::to_string(tally.failed) +
                     " failed; " + std::to_string(tally.ignored) + " ignored; " +
                     std::to_string(tally.measured) + " measured; " + std::to_string(tally.filtered_out) +
                     " filtered out";
  if (tally.exec_time) text += "; finished in " + run_duration_text(*tally.exec_time);
  text += "\n\n";
  write_plain(text);
}

}  // namespace gild
