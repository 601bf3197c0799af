// The probe: a suite whose cases walk every path of the runner, so the
// runner's black-box tests can check each report against known cases.
// Each case body follows a comment line holding its name at column 4; the
// table's source positions point there.
//
// Environment: PROBE_CRASH=terminate|segv makes crash_when_asked end the process; PROBE_SLOW_MS
// makes slow sleep that many milliseconds; PROBE_OUTPUT replaces what the weird case prints.

#include <array>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <optional>
#include <string_view>
#include <thread>
#include <variant>

#include "gild/decimal.hpp"
#include "gild/gild.hpp"

namespace {

// The view points into the environment's own storage and copies nothing, so it holds only while
// the variable is left unchanged. A variable that is set but empty yields an empty view, not
// `unset`: with PROBE_OUTPUT set to nothing, weird_name prints nothing instead of its fallback
// text.
std::string_view environment(const char* name, std::string_view unset = {}) {
  const char* value = std::getenv(name);
  return value == nullptr ? unset : std::string_view(value);
}

// bench_sum
void bench_sum(gild::Bencher& bencher) {
  std::array<std::uint32_t, 64> values{};
  // Filled once, outside the measured closure, with 1, 4, 7 and so on up to 63 * 3 + 1 = 190. The
  // 64 values add up to 6112, far below the limit of a 32-bit sum.
  for (std::uint32_t i = 0; i < values.size(); ++i) values[i] = i * 3 + 1;
  bencher.iter([&] {
    std::uint32_t sum = 0;
    for (const std::uint32_t value : values) sum += value;
    return sum;
  });
}

// crash_when_asked
void crash_when_asked() {
  // Flushed by hand because neither std::terminate nor a fatal signal empties the stream's buffer;
  // without it the text could be lost with the process.
  std::cout << "about to crash" << std::flush;
  const std::string_view how = environment("PROBE_CRASH");
  // With PROBE_CRASH unset, or set to another word, both comparisons fail and the case returns
  // normally, so a whole run can include it.
  if (how == "terminate") std::terminate();
  if (how == "segv") std::raise(SIGSEGV);
}

// doc - adds two (line 3)
void doc_adds_two() { gild::check_eq(1 + 2, 3); }

// fail_assert
void fail_assert() {
  std::cout << "before failing" << '\n';
  // Compares 4 with 5, after the line above has been printed, so this failure comes with output of
  // its own.
  gild::check_eq(2 + 2, 5);
}

// fail_error_value
gild::Result fail_error_value() { return gild::Result::error("returned error"); }

// fail_quiet
void fail_quiet() { gild::fail("quiet failure"); }

// ignored_plain
void ignored_plain() { gild::fail("an ignored case must not run"); }

// ignored_with_reason
void ignored_with_reason() { gild::fail("an ignored case must not run"); }

// kind_unknown
void kind_unknown() {}

// pass_invalid_utf8
void pass_invalid_utf8() { std::cout << "f\xFFo" << '\n'; }

// pass_prints
void pass_prints() {
  std::cout << "hello from stdout" << '\n';
  // std::cerr is tied to std::cout, so the stdout line is flushed before this one is written.
  std::cerr << "hello from stderr" << '\n';
}

// pass_quiet
void pass_quiet() {}

// should_fail_any
void should_fail_any() { gild::fail("any failure"); }

// should_fail_but_passes
void should_fail_but_passes() {}

// should_fail_non_text
void should_fail_non_text() { throw 7; }

// should_fail_text_match
void should_fail_text_match() { gild::fail("big boom here"); }

// should_fail_text_mismatch
void should_fail_text_mismatch() { gild::fail("Boom"); }

// slow
void slow() {
  const auto parsed = gild::detail::parse_u64(environment("PROBE_SLOW_MS"));
  // A value that parse_u64 does not accept means no sleep at all: the case returns at once instead
  // of failing.
  if (parsed) {
    std::this_thread::sleep_for(std::chrono::milliseconds(*parsed));
  }
}

// unit::nested::name
void unit_nested_name() {}

// weird "name" <&>	end
void weird_name() { std::cout << environment("PROBE_OUTPUT", R"(quote " backslash \ ]]> <?x)"); }

constexpr std::string_view source_path = "tests/probe/probe.cpp";
// Counted from 1: the two slashes and the space fill columns 1 to 3.
constexpr std::uint64_t name_column = 4;

// The end column is one past the name's last byte: bench_sum has 9 bytes, so it spans 4 to 13. The
// line is a literal in probe_table, so adding or removing lines above a case means changing its
// row and those after it.
constexpr gild::TestEntry row(std::string_view name, std::uint64_t line, gild::EntryFunction run) {
  return {.name = name,
          .source_path = source_path,
          .start_line = line,
          .start_col = name_column,
          .end_line = line,
          .end_col = name_column + name.size(),
          .run = run};
}

// Takes the entry by value and returns the changed copy, as the two helpers below do, so that
// calls can wrap row() inside the constexpr table.
constexpr gild::TestEntry with_kind(gild::TestEntry entry, gild::TestKind kind) {
  entry.test_kind = kind;
  return entry;
}

constexpr gild::TestEntry ignored(gild::TestEntry entry, std::optional<std::string_view> message = {}) {
  entry.ignore = true;
  // Stays disengaged when no reason is given, which keeps ignored_plain distinct from a case whose
  // reason is an empty text.
  entry.ignore_message = message;
  return entry;
}

constexpr gild::TestEntry expecting(gild::TestEntry entry, gild::ShouldFail should_fail) {
  // The two "boom" rows differ in their failure text: "big boom here" contains the word, while
  // "Boom" differs from it in the capital.
  entry.should_fail = should_fail;
  return entry;
}

using gild::ShouldFail;
using gild::TestKind;

// In byte order of the names.
constexpr std::array probe_table{
    row("bench_sum", 31, gild::bench<bench_sum>()),
    row("crash_when_asked", 42, gild::test<crash_when_asked>()),
    with_kind(row("doc - adds two (line 3)", 50, gild::test<doc_adds_two>()), TestKind::DocExample),
    row("fail_assert", 53, gild::test<fail_assert>()),
    row("fail_error_value", 59, gild::test<fail_error_value>()),
    row("fail_quiet", 62, gild::test<fail_quiet>()),
    ignored(row("ignored_plain", 65, gild::test<ignored_plain>())),
    ignored(row("ignored_with_reason", 68, gild::test<ignored_with_reason>()),
            "needs network"),
    with_kind(row("kind_unknown", 71, gild::test<kind_unknown>()), TestKind::Unknown),
    row("pass_invalid_utf8", 74, gild::test<pass_invalid_utf8>()),
    row("pass_prints", 77, gild::test<pass_prints>()),
    row("pass_quiet", 83, gild::test<pass_quiet>()),
    expecting(row("should_fail_any", 86, gild::test<should_fail_any>()), ShouldFail::Yes()),
    expecting(row("should_fail_but_passes", 89, gild::test<should_fail_but_passes>()),
              ShouldFail::Yes()),
    expecting(row("should_fail_non_text", 92, gild::test<should_fail_non_text>()),
              ShouldFail::YesWithText("x")),
    expecting(row("should_fail_text_match", 95, gild::test<should_fail_text_match>()),
              ShouldFail::YesWithText("boom")),
    expecting(row("should_fail_text_mismatch", 98,
                  gild::test<should_fail_text_mismatch>()),
              ShouldFail::YesWithText("boom")),
    row("slow", 101, gild::test<slow>()),
    row("unit::nested::name", 109, gild::test<unit_nested_name>()),
    row("weird \"name\" <&>\tend", 112, gild::test<weird_name>()),
};

}  // namespace

int main(int argc, char** argv) { return gild::run_main(argc, argv, {.table = probe_table}); }
