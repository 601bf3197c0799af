#include "report/console.hpp"

#include <algorithm>
#include <string>

#include "gild/text.hpp"
#include "report/console_text.hpp"

namespace gild {

std::error_code ConsoleOutput::write_plain(std::string_view text) {
  if (std::error_code error = sink_.write(text)) return error;
  return sink_.flush();
}

std::error_code ConsoleOutput::write_styled(std::string_view word, TermColor color) {
  if (use_color_ && sink_.is_terminal()) {
    if (std::error_code error = sink_.set_foreground(color)) return error;
    if (std::error_code error = sink_.write(word)) return error;
    if (std::error_code error = sink_.reset()) return error;
    return sink_.flush();
  }
  return write_plain(word);
}

std::error_code ConsoleOutput::write_case_name(const CaseEntry& entry) {
  std::string text = "test " + padded_name(entry, name_width_);
  if (const std::optional<std::string_view> mode = mode_word(entry.entry)) {
    text += " - ";
    text += *mode;
  }
  text += " ... ";
  return write_plain(text);
}

std::error_code ConsoleOutput::write_listed(const TestEntry& entry, std::string_view kind_word) {
  std::string text(entry.name);
  text += ": ";
  text += kind_word;
  text += '\n';
  return write_plain(text);
}

std::error_code ConsoleOutput::write_running(std::size_t count, std::optional<std::uint64_t> shuffle_seed) {
  std::string text = "\nrunning " + std::to_string(count) + (count == 1 ? " test" : " tests");
  if (shuffle_seed) text += " (shuffle seed: " + std::to_string(*shuffle_seed) + ")";
  text += '\n';
  return write_plain(text);
}

std::error_code ConsoleOutput::write_timeout(const CaseEntry& entry) {
  return write_plain("test " + std::string(entry.entry.name) + " has been running for over 60 seconds\n");
}

std::error_code ConsoleOutput::write_section(std::string_view kind, const std::vector<CaseOutput>& list) {
  const std::string header = "\n" + std::string(kind) + ":\n";
  if (std::error_code error = write_plain(header)) return error;

  std::vector<std::string_view> names;
  names.reserve(list.size());
  std::string blocks;
  for (const CaseOutput& item : list) {
    names.push_back(item.entry.entry.name);
    if (item.output.empty()) continue;
    blocks += "---- ";
    blocks += item.entry.entry.name;
    blocks += " stdout ----\n";
    blocks += utf8_lossy(item.output);
    blocks += '\n';
  }
  if (!blocks.empty()) {
    if (std::error_code error = write_plain("\n" + blocks)) return error;
  }

  // string_view compares bytes as unsigned char, so this is byte order.
  std::sort(names.begin(), names.end());
  std::string footer = header;
  for (std::string_view name : names) {
    footer += "    ";
    footer += name;
    footer += '\n';
  }
  return write_plain(footer);
}

std::error_code ConsoleOutput::write_summary(const RunTally& tally) {
  if (std::error_code error = write_plain("\ntest result: ")) return error;
  const std::error_code word_error =
      tally.failed == 0 ? write_styled("ok", TermColor::Green) : write_styled("FAILED", TermColor::Red);
  if (word_error) return word_error;

  std::string text = ". " + std::to_string(tally.passed) + " passed; " + std::to_string(tally.failed) +
                     " failed; " + std::to_string(tally.ignored) + " ignored; " +
                     std::to_string(tally.measured) + " measured; " + std::to_string(tally.filtered_out) +
                     " filtered out";
  if (tally.exec_time) text += "; finished in " + run_duration_text(*tally.exec_time);
  text += "\n\n";
  return write_plain(text);
}

}  // namespace gild
