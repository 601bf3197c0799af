// The cases the GoogleTest macros note, registered with gild when
// RUN_ALL_TESTS runs, and the suites' tear-downs once the run has ended.
// Noting first and registering later lets a TEST_P and its
// INSTANTIATE_TEST_SUITE_P stand in either order, in any files.

#include <cstdio>
#include <exception>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gild/case_registration.hpp"
#include "gild/compat/gtest.hpp"
#include "gild/run_options.hpp"

namespace gild::compat::detail {
namespace {

// Only tear_downs has a mutex, because a suite's first case adds to it while the run is under way.
// The other fields are accessed without a lock, so noting cases and expansions must not overlap
// with another thread's use of them.
struct Registry {
  std::vector<GtestCase> cases;
  std::vector<void (*)()> expansions;
  std::mutex tear_down_mutex;
  std::vector<void (*)()> tear_downs;
  int* argc = nullptr;
  char** argv = nullptr;
  bool registered = false;
};

// Built on the first call, so a caller that runs during static initialization finds it ready
// whatever the order of the source files.
Registry& registry() {
  static Registry cases;
  return cases;
}

void register_cases(Registry& cases) {
  // Expansions go first because they can append to cases; appending during the loop below could
  // reallocate the vector under its iterators.
  for (void (*expand)() : cases.expansions) expand();
  for (GtestCase& noted : cases.cases) {
    // The name's width is the distance between the two columns: a start of 6 and an end of 14 give
    // 8. A case noted without a body of its own gets one that passes its CaseRun to run_case.
    const MacroPosition& position = noted.position;
    ::gild::detail::register_case({
        .group = {std::move(noted.group)},
        .name = std::move(noted.name),
        .serial = noted.marks.serial,
        .resources = std::vector<std::string>(noted.marks.resources.begin(), noted.marks.resources.end()),
        .ignore = noted.disabled,
        .where = SourceLocation(position.where.file_name(), position.where.line(),
                                static_cast<std::uint_least32_t>(position.start_col)),
        .name_width = position.end_col - position.start_col,
        .body = noted.body ? std::move(noted.body) : [run = std::move(noted.run)] { run_case(run); },
    });
  }
  cases.cases.clear();
}

// Newest first, as GoogleTest tears suites down in the reverse of their
// order; a failure there is an error line and a failed run.
bool tear_down_suites(Registry& cases) {
  std::vector<void (*)()> tear_downs;
  {
    // The list is taken out under the lock and run without it, so a tear-down that reaches
    // add_suite_tear_down does not deadlock.
    const std::lock_guard<std::mutex> lock(cases.tear_down_mutex);
    tear_downs.swap(cases.tear_downs);
  }
  bool clean = true;
  for (auto at = tear_downs.rbegin(); at != tear_downs.rend(); ++at) {
    // Caught for each suite separately, so one failing tear-down does not keep the older suites
    // from theirs.
    try {
      (*at)();
    } catch (const std::exception& error) {
      std::fprintf(stderr, "error: TearDownTestSuite failed after the run: %s\n", error.what());
      clean = false;
    }
  }
  return clean;
}

}  // namespace

void add_gtest_case(GtestCase noted) { registry().cases.push_back(std::move(noted)); }

CaseRun case_run(std::string fixture, const CaseHooks& hooks) {
  return {std::move(fixture), hooks.suite, hooks.set_up_suite, hooks.tear_down_suite,
          hooks.place,        hooks.size,  hooks.align};
}

NoteCase::NoteCase(std::string_view suite, std::string_view name, const MacroPosition& position,
                   SuiteMarks marks, const CaseHooks& hooks) {
  note_case(suite, name, position, marks, case_run(std::string(suite), hooks));
}

void note_case(std::string_view suite, std::string_view name, const MacroPosition& position, SuiteMarks marks,
               CaseRun run) {
  // The prefix on either the suite or the case name disables the case. The last field, the body,
  // stays empty, which makes register_cases fall back to the CaseRun.
  add_gtest_case(GtestCase{std::string(suite),
                           std::string(name),
                           disabled_name(suite) || disabled_name(name),
                           marks,
                           position,
                           std::move(run),
                           {}});
}

void add_gtest_expansion(void (*expand)()) { registry().expansions.push_back(expand); }

void add_suite_tear_down(void (*tear_down)()) {
  Registry& cases = registry();
  const std::lock_guard<std::mutex> lock(cases.tear_down_mutex);
  cases.tear_downs.push_back(tear_down);
}

// Keeps the pointers and not copies, so both must stay valid until run_all_tests has read them.
void init_google_test(int* argc, char** argv) {
  registry().argc = argc;
  registry().argv = argv;
}

int run_all_tests() {
  Registry& cases = registry();
  // A second call runs the cases again but must not expand and register them twice.
  if (!cases.registered) {
    cases.registered = true;
    register_cases(cases);
  }
  const int status = cases.argc != nullptr && cases.argv != nullptr ? run_main(*cases.argc, cases.argv)
                                                                    : run_main_from_cmdline();
  const bool clean = tear_down_suites(cases);
  // A failed tear-down replaces even a status of 0 with 101.
  return clean ? status : 101;
}

}  // namespace gild::compat::detail
