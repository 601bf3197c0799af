/*
 * Composes the console texts and hands them to the sink, which holds them until finish() flushes.
 * The write functions return nothing, so a caller learns of a write error from finish() alone.
 * Colour touches single words, and the other text goes through write_plain.
 */
#include "report/console.hpp"

#include <algorithm>
#include <string>

#include "gild/text.hpp"
#include "report/console_text.hpp"

namespace gild {

void ConsoleOutput::write_plain(std::string_view text) { sink_.write(text); }

void ConsoleOutput::write_styled(std::string_view word, TermColor color) {
  if (use_color_ && sink_.is_terminal()) {
    sink_.set_foreground(color);
    sink_.write(word);
    sink_.reset();
    return;
  }
  write_plain(word);
}

void ConsoleOutput::write_case_name(const CaseEntry& entry) {
  // assign() drops the previous case's text but keeps the buffer, which is why line_ is a member.
  line_.assign("test ");
  line_ += entry.name;
  // Benchmark names are padded so that their figures line up: a name of 5 in a width of 8 gets 3
  // blanks. The comparison also keeps the subtraction from going below zero.
  if (entry.runs_as_benchmark() && entry.name.size() < name_width_) {
    line_.append(name_width_ - entry.name.size(), ' ');
  }
  if (const std::optional<std::string_view> mode = mode_word(entry)) {
    line_ += " - ";
    line_ += *mode;
  }
  line_ += " ... ";
  write_plain(line_);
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

void ConsoleOutput::write_timeout(const CaseEntry& entry) { write_plain(long_running_text(entry.name)); }

void ConsoleOutput::write_section(std::string_view kind, const std::vector<CaseOutput>& list) {
  // Appended, not `"\n" + kind`: g++ 12 -O3 warns of a false overlap there.
  std::string header = "\n";
  header += kind;
  header += ":\n";
  write_plain(header);

  // Each output is written as it is kept: a long one is not copied into a
  // text of the whole section first.
  const auto shown = [](const CaseOutput& item) { return !item.output.empty() || !item.note.empty(); };
  // The extra blank line appears only if some case has output or a note; otherwise the list of
  // names follows directly.
  if (std::any_of(list.begin(), list.end(), shown)) {
    write_plain("\n");
    for (const CaseOutput& item : list) {
      if (!shown(item)) continue;
      write_plain("---- " + std::string(item.entry.name) + " stdout ----\n");
      for (const std::string* text : {&item.output, &item.note}) {
        if (text->empty()) continue;
        // Valid text is passed on without a copy, and only bytes that are not UTF-8 pay for the
        // conversion.
        if (detail::is_valid_utf8(*text)) {
          write_plain(*text);
        } else {
          write_plain(detail::utf8_lossy(*text));
        }
      }
      write_plain("\n");
    }
  }

  std::vector<std::string_view> names;
  names.reserve(list.size());
  for (const CaseOutput& item : list) names.push_back(item.entry.name);
  // string_view compares bytes as unsigned char, so this is byte order.
  std::sort(names.begin(), names.end());
  // The heading is written a second time, above the names, so a section reads as heading, outputs,
  // heading, names. With no outputs the two headings stand one after the other.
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
  // Without a measured time the line ends after the filtered count.
  if (tally.exec_time) text += "; finished in " + run_duration_text(*tally.exec_time);
  text += "\n\n";
  write_plain(text);
}

}  // namespace gild
