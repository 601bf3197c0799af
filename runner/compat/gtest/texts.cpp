// The GoogleTest layer's checks that are not templates, and their texts.

#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "gild/checks.hpp"
#include "gild/compat/gtest.hpp"
#include "gild/context.hpp"
#include "gild/debug_text.hpp"
#include "gild/fail.hpp"

namespace testing::internal {
// NOLINTBEGIN(readability-identifier-naming)

void GildFixtureAccess::run(Test& test) {
  // TearDown runs whatever happened before it, as GoogleTest's does; the
  // case ends with the first failure that ended a step.
  std::exception_ptr first;
  // SetUp and the body share one try block, so a SetUp that throws skips the body and goes on to
  // TearDown.
  try {
    {
      // The inner block ends this context before TestBody starts, so body failures are not
      // labelled as SetUp's.
      const ::gild::Context context("in SetUp");
      test.SetUp();
    }
    test.TestBody();
  } catch (...) {
    first = std::current_exception();
  }
  try {
    const ::gild::Context context("in TearDown");
    test.TearDown();
  } catch (...) {
    // Kept only if nothing failed earlier: when the body throws A and TearDown throws B, A is the
    // one rethrown.
    if (!first) first = std::current_exception();
  }
  if (first) std::rethrow_exception(first);
}

// NOLINTEND(readability-identifier-naming)
}  // namespace testing::internal

namespace gild::compat::detail {
namespace {

// A case's object in storage of its own: made by the case's `place`,
// destroyed through Test's virtual destructor, its storage freed after.
class PlacedTest {
 public:
  // Depends on storage_ being declared before test_: the memory exists before the object is built
  // in it and is freed after the object is destroyed. If the constructor throws, ~PlacedTest does
  // not run, but storage_ still frees its bytes.
  explicit PlacedTest(const CaseRun& run) : storage_(run), test_(make(run, storage_.get())) {}
  PlacedTest(const PlacedTest&) = delete;
  PlacedTest& operator=(const PlacedTest&) = delete;
  ~PlacedTest() { std::destroy_at(test_); }

  testing::Test& get() const { return *test_; }

 private:
  class Storage {
   public:
    explicit Storage(const CaseRun& run)
        : align_(run.align), bytes_(::operator new(run.size, std::align_val_t(run.align))) {}
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;
    // Memory from the aligned operator new must go back through the aligned delete with the same
    // alignment, which is why align_ is stored.
    ~Storage() { ::operator delete(bytes_, std::align_val_t(align_)); }
    void* get() const { return bytes_; }

   private:
    std::size_t align_;
    void* bytes_;
  };

  static testing::Test* make(const CaseRun& run, void* storage) {
    const Context context("in the constructor of fixture " + run.fixture);
    return run.place(storage);
  }

  Storage storage_;
  testing::Test* test_;
};

[[noreturn]] void suite_set_up_failed(std::string_view fixture_name, const std::string& text,
                                      SourceLocation where) {
  ::gild::fail("SetUpTestSuite of " + std::string(fixture_name) + " failed in an earlier case:\n" + text,
               where);
}

// The fixture's SetUpTestSuite the first time one of its cases runs; its
// failure again in each later case.
void ensure_suite_set_up(const CaseRun& run) {
  SuiteState& state = *run.suite;
  // Held through the whole set-up, so other cases of the suite wait here and then see its result.
  const std::lock_guard<std::mutex> lock(state.mutex);
  // Tested before done, since a failed set-up leaves both set.
  if (state.failure) suite_set_up_failed(run.fixture, *state.failure, state.where);
  if (state.done) return;
  // Set before the attempt, so a set-up that throws is not tried again by the next case.
  state.done = true;
  // Noted before the set-up runs, so the suite is torn down even when its set-up fails.
  add_suite_tear_down(run.tear_down_suite);
  try {
    const Context context("in SetUpTestSuite of " + run.fixture);
    run.set_up_suite();
  } catch (const Failure& failure) {
    // The first case fails with the original exception; the stored text and position let later
    // cases report the same cause.
    state.failure = failure.message();
    state.where = failure.where();
    throw;
  } catch (const std::exception& error) {
    state.failure = error.what();
    throw;
  }
}

// std::tolower is undefined for negative values other than EOF, which a plain char above 127 may
// have; hence the cast.
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

// Suite set-up comes before the fixture is constructed, so the constructor can already use what
// the suite prepared. A null suite means there are no suite hooks to run.
void run_case(const CaseRun& run) {
  if (run.suite != nullptr) ensure_suite_set_up(run);
  PlacedTest test(run);
  testing::internal::GildFixtureAccess::run(test.get());
}

bool disabled_name(std::string_view name) { return name.starts_with("DISABLED_"); }

void GtestSkip::operator=(const testing::Message& message) const { ::gild::skip(message.GetString()); }

// An empty Verdict means the check passed. With negate set, a true value fails, because true
// equals negate and the early return is not taken.
Verdict truth_failure(const ExpressionText& text, const testing::AssertionResult& value) {
  if (static_cast<bool>(value) != text.negate) return std::nullopt;
  const std::string why = value.message();
  if (why.empty()) return ::gild::detail::boolean_failure_text(text, nullptr);
  return ::gild::detail::boolean_failure_text(text, &why);
}

Verdict c_strings(const ExpressionText& text, const char* left, const char* right, bool want_equal,
                  bool ignore_case) {
  // Comparing the pointers first settles the null cases: two nulls are equal, and null differs
  // from an empty string. Contents are read only when both pointers are non-null.
  bool equal = left == right;
  if (left != nullptr && right != nullptr) {
    equal =
        ignore_case ? equal_ignoring_case(left, right) : std::string_view(left) == std::string_view(right);
  }
  if (equal == want_equal) return std::nullopt;
  return ::gild::detail::relation_failure_text(text, ::gild::debug_text(left), ::gild::debug_text(right));
}

Verdict near_failure(const ExpressionText& text, double left, double right, double tolerance) {
  const double difference = std::fabs(left - right);
  // The equality test is needed for equal infinities, whose difference is NaN and would fail the
  // tolerance test. A NaN operand satisfies neither test and so fails. For 1.0 and 1.5 with
  // tolerance 0.25, the difference 0.5 is reported.
  if (left == right || difference <= tolerance) return std::nullopt;
  std::string failed =
      ::gild::detail::relation_failure_text(text, ::gild::debug_text(left), ::gild::debug_text(right));
  failed += "\ndifference: ";
  failed += ::gild::debug_text(difference);
  failed += ", more than ";
  failed += ::gild::debug_text(tolerance);
  return failed;
}

Verdict with_call(Verdict verdict, std::string_view call) {
  if (!verdict) return verdict;
  // gild's text names the check as "throws E" or "does not throw"; the
  // call as written says more.
  constexpr std::string_view opening = "assertion `";
  const std::size_t closing = verdict->find("` failed");
  // A text of another shape is returned unchanged rather than cut in the wrong place.
  if (!verdict->starts_with(opening) || closing == std::string::npos) return verdict;
  std::string text(opening);
  text += call;
  // Copies from the closing backtick to the end, so with call f() the text "assertion `throws E`
  // failed" becomes "assertion `f()` failed".
  text.append(*verdict, closing);
  return text;
}

// An empty part matches every text under all three relations.
bool TextMatcher::matches(std::string_view text) const {
  switch (relation) {
    case TextRelation::contains: return text.find(part) != std::string_view::npos;
    case TextRelation::starts_with: return text.starts_with(part);
    case TextRelation::ends_with: return text.ends_with(part);
  }
  return false;
}

std::string TextMatcher::describe() const {
  switch (relation) {
    case TextRelation::contains: return "has substring " + ::gild::quoted_text(part);
    case TextRelation::starts_with: return "starts with " + ::gild::quoted_text(part);
    case TextRelation::ends_with: return "ends with " + ::gild::quoted_text(part);
  }
  return {};
}

std::string TextMatcher::describe_negation() const {
  switch (relation) {
    case TextRelation::contains: return "has no substring " + ::gild::quoted_text(part);
    case TextRelation::starts_with: return "doesn't start with " + ::gild::quoted_text(part);
    case TextRelation::ends_with: return "doesn't end with " + ::gild::quoted_text(part);
  }
  return {};
}

std::string elements_text(std::string_view heading, const std::vector<std::string>& descriptions) {
  // The heading is dropped for an empty list; otherwise heading "has" with a and b gives "has a,
  // b".
  if (descriptions.empty()) return "is empty";
  std::string text(heading);
  for (std::size_t index = 0; index < descriptions.size(); ++index) {
    text += index == 0 ? " " : ", ";
    text += descriptions[index];
  }
  return text;
}

namespace {

// One augmenting path from element `e` (Kuhn's algorithm).
bool assign(const std::vector<bool>& fits, std::size_t count, std::size_t e, std::vector<bool>& seen,
            std::vector<std::size_t>& owner) {
  for (std::size_t m = 0; m < count; ++m) {
    // fits is stored row by row, one row per element: with count 3, element 1 and matcher 2 meet
    // at index 5. Skipping seen matchers keeps the recursion from going round in circles.
    if (!fits[e * count + m] || seen[m]) continue;
    seen[m] = true;
    // An owner equal to count marks a free matcher. A taken one is still usable if its present
    // owner can move to another.
    if (owner[m] == count || assign(fits, count, owner[m], seen, owner)) {
      // Written only once the rest of the path has succeeded, so a failed search leaves the
      // earlier assignments as they were.
      owner[m] = e;
      return true;
    }
  }
  return false;
}

}  // namespace

// Tells whether elements and matchers can be paired one to one; fits must hold count * count
// entries. If element 0 fits matchers 0 and 1 but element 1 fits only 0, element 0 first takes 0,
// then moves to 1 to make room, and the result is true. A count of zero also gives true.
bool perfect_matching(const std::vector<bool>& fits, std::size_t count) {
  std::vector<std::size_t> owner(count, count);
  for (std::size_t e = 0; e < count; ++e) {
    // Fresh for each element, since a matcher visited in one search must be open to the next.
    std::vector<bool> seen(count, false);
    if (!assign(fits, count, e, seen, owner)) return false;
  }
  return true;
}

}  // namespace gild::compat::detail
