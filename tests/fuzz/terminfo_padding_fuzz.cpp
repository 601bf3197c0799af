// Padding marks of terminfo capabilities: without_padding removes exactly the
// marks that the plain reference finds and keeps every other byte, in order.
// A mark can be left in what it gives only where cutting one out joined the
// bytes around it ("$<$<1>2>" gives "$<2>"); where none formed, stripping
// again changes nothing.
//
// Input: the capability's bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/checks/padding_reference.hpp"
#include "fuzz/checks/require.hpp"
#include "report/terminfo_padding.hpp"

namespace {

// Every byte outside the marks, in order, and nothing else.
void check_kept_text(std::string_view capability, const std::vector<fuzz::ByteRange>& marks,
                     std::string_view stripped) {
  std::size_t out = 0;
  std::size_t next_mark = 0;
  for (std::size_t in = 0; in < capability.size(); ++in) {
    if (next_mark < marks.size() && in == marks[next_mark].begin) {
      in = marks[next_mark++].end - 1;
      continue;
    }
    if (out >= stripped.size() || stripped[out] != capability[in]) {
      fuzz::require(
          false, "text outside the marks is kept byte for byte, in order",
          fuzz::escaped(capability) + " gave " + fuzz::escaped(stripped) + ", byte " + std::to_string(in));
    }
    ++out;
  }
  fuzz::require(out == stripped.size(), "nothing but the text outside the marks is kept",
                fuzz::escaped(capability) + " gave " + fuzz::escaped(stripped));
}

// The reference's marks are what the parser's contract says a mark is.
void check_marks_are_marks(std::string_view capability, const std::vector<fuzz::ByteRange>& marks) {
  for (const fuzz::ByteRange& mark : marks) {
    const std::string_view text = capability.substr(mark.begin, mark.end - mark.begin);
    fuzz::require(
        text.size() >= 4 && text.starts_with("$<") && text.ends_with('>') &&
            text.substr(2, text.size() - 3).find_first_not_of("0123456789.*/") == std::string_view::npos,
        "the reference finds marks only", fuzz::escaped(text));
  }
}

// Where in the stripped text the cuts were: each mark's start, moved left by
// what was cut out before it.
std::vector<std::size_t> cut_points(const std::vector<fuzz::ByteRange>& marks) {
  std::vector<std::size_t> cuts;
  std::size_t removed = 0;
  for (const fuzz::ByteRange& mark : marks) {
    cuts.push_back(mark.begin - removed);
    removed += mark.end - mark.begin;
  }
  return cuts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view capability(reinterpret_cast<const char*>(data), size);
  const std::string stripped = gild::without_padding(capability);
  const std::vector<fuzz::ByteRange> marks = fuzz::padding_marks(capability);
  check_marks_are_marks(capability, marks);
  check_kept_text(capability, marks, stripped);
  fuzz::require(stripped == fuzz::without_ranges(capability, marks),
                "without_padding agrees with the reference", fuzz::escaped(capability));
  if (marks.empty()) {
    fuzz::require(stripped == capability, "a capability without marks stays as it is",
                  fuzz::escaped(capability));
  }

  // A mark that is left straddles a cut: it was not whole in the capability.
  const std::vector<std::size_t> cuts = cut_points(marks);
  const std::vector<fuzz::ByteRange> left = fuzz::padding_marks(stripped);
  check_marks_are_marks(stripped, left);
  for (const fuzz::ByteRange& mark : left) {
    bool straddles = false;
    for (const std::size_t cut : cuts) straddles = straddles || (mark.begin < cut && cut < mark.end);
    if (!straddles) {
      fuzz::require(false, "no whole mark of the capability is left",
                    fuzz::escaped(capability) + " gave " + fuzz::escaped(stripped));
    }
  }

  const std::string again = gild::without_padding(stripped);
  if (left.empty()) {
    fuzz::require(again == stripped, "stripping twice is stripping once", fuzz::escaped(capability));
  } else {
    fuzz::require(again == fuzz::without_ranges(stripped, left), "stripping again removes the joined marks",
                  fuzz::escaped(capability));
  }
  return 0;
}
