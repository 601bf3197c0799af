#pragma once
// A suite is a constant table of TestEntry rows, made when the program is built
// and handed to gild::run_main. The four markings of a row are the words the
// help text uses: test, bench, should_fail and ignore.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace gild {

class Bencher;

enum class TestKind : std::uint8_t { Unit = 0, Integration = 1, DocExample = 2, Unknown = 3 };

// Whether a case must fail, and with which text in its failure message.
struct ShouldFail {
  enum class Mode : std::uint8_t { No, Yes, YesWithText };
  Mode mode = Mode::No;
  std::string_view expected_text{};

  // Named as the modes they make: ShouldFail::Yes() reads as the mode.
  // NOLINTBEGIN(readability-identifier-naming)
  static constexpr ShouldFail No() { return {}; }
  static constexpr ShouldFail Yes() { return {Mode::Yes, {}}; }
  static constexpr ShouldFail YesWithText(std::string_view text) { return {Mode::YesWithText, text}; }
  // NOLINTEND(readability-identifier-naming)

  constexpr bool expects_failure() const { return mode != Mode::No; }
};

// What a test or benchmark function returns: success, or a failure with a
// text. Throwing fails a case too.
class [[nodiscard]] Result {
 public:
  // NOLINTNEXTLINE(readability-redundant-member-init): -Weffc++ asks for every member in the list
  Result() : error_() {}

  static Result ok() { return Result{}; }
  static Result error(std::string message) {
    Result result;
    result.error_ = std::move(message);
    return result;
  }

  bool is_ok() const noexcept { return !error_.has_value(); }
  const std::string& error_message() const { return *error_; }

 private:
  std::optional<std::string> error_;
};

using TestFunction = Result (*)();
using BenchFunction = Result (*)(Bencher&);
using DataTestFunction = Result (*)(const void* data);

// The function a row runs: a test (no arguments), a benchmark (the timer), or
// a test handed a pointer that its row carries (`data`, made while the
// program starts and kept for its life: a fixture's factory, a parameter).
struct EntryFunction {
  TestFunction test = nullptr;
  BenchFunction bench = nullptr;
  DataTestFunction test_with_data = nullptr;
  const void* data = nullptr;

  constexpr bool is_benchmark() const { return bench != nullptr; }
};

namespace detail {

template <auto Body>
Result call_test() {
  if constexpr (std::is_void_v<std::invoke_result_t<decltype(Body)>>) {
    Body();
    return Result::ok();
  } else {
    return Body();
  }
}

template <auto Body>
Result call_bench(Bencher& bencher) {
  if constexpr (std::is_void_v<std::invoke_result_t<decltype(Body), Bencher&>>) {
    Body(bencher);
    return Result::ok();
  } else {
    return Body(bencher);
  }
}

}  // namespace detail

// Marks a function as a test: `void f()` or `gild::Result f()`.
template <auto Body>
constexpr EntryFunction test() {
  return EntryFunction{&detail::call_test<Body>, nullptr};
}

// Marks a function as a benchmark: `void f(gild::Bencher&)` or
// `gild::Result f(gild::Bencher&)`.
template <auto Body>
constexpr EntryFunction bench() {
  return EntryFunction{nullptr, &detail::call_bench<Body>};
}

// One registered case. The source position is that of the case's name in the
// suite source; end_col is start_col plus the name's length.
struct TestEntry {
  std::string_view name;
  bool ignore = false;
  std::optional<std::string_view> ignore_message{};
  std::string_view source_path;
  std::uint64_t start_line = 0;
  std::uint64_t start_col = 0;
  std::uint64_t end_line = 0;
  std::uint64_t end_col = 0;
  ShouldFail should_fail{};
  // For a row that stands for a compile check made elsewhere: a program that
  // must fail to build (expect_build_failure) or one that is only built
  // (build_only). The runner calls the row's function like any other; the
  // console reports only add the mode word "compile fail" or "compile" after
  // its name. Most suites leave both false.
  bool expect_build_failure = false;
  bool build_only = false;
  TestKind test_kind = TestKind::Unit;
  EntryFunction run{};
  // Texts that GILD_TAGS selects by and the json listing shows.
  std::span<const std::string_view> tags{};
  // Never runs beside any other case.
  bool serial = false;
  // Names of what the case uses alone: two cases that hold one name never
  // run at once; cases holding none run as they would.
  std::span<const std::string_view> resources{};
  // Runs in a process of its own while the others run as the run says (on
  // threads by default); --force-run-in-process keeps it on a thread too.
  bool isolated = false;
  // For a case made from another (a row of GILD_TEST_P, a type of
  // GILD_TEST_T): the length of its group, the other case's name, since what
  // follows may hold "::" of its own (`reads_as::std::string`). 0: the group
  // ends at the name's last "::" outside angle brackets.
  std::size_t group_length = 0;
};

}  // namespace gild
