/*
 * Checks that a non-empty `TEST_SRCDIR` value decides the runfiles root of a workspace, and that
 * otherwise the root is the executable's path with `.runfiles` and the workspace name added.
 */
#include "golden_support/runfiles_root.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(RunfilesProjectRoot, TestSrcdirElseTheTreeNextToTheExecutable) {
  struct Case {
    const char* test_srcdir;
    std::string executable;
    std::string root;
  };
  const std::vector<Case> cases = {
      {"/sandbox/test.runfiles", "/out/bin/tests/golden_tavik", "/sandbox/test.runfiles/gild"},
      {nullptr, "/out/bin/tests/golden_tavik", "/out/bin/tests/golden_tavik.runfiles/gild"},
      {"", "/out/bin/tests/golden_tavik", "/out/bin/tests/golden_tavik.runfiles/gild"},
      {nullptr, "", ".runfiles/gild"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(golden::runfiles_project_root("gild", c.test_srcdir, c.executable).string(), c.root)
        << (c.test_srcdir ? c.test_srcdir : "(unset)") << " " << c.executable;
  }
}

TEST(RunfilesProjectRoot, ThisProcessFindsItsOwnExecutable) {
  // No TEST_SRCDIR outside Bazel: the tree is named after this test binary.
  if (std::getenv("TEST_SRCDIR") != nullptr) GTEST_SKIP() << "running under Bazel";
  // With only the workspace name given, the function has to find the running executable itself.
  // The directory name expected below holds only while this test binary is called
  // `golden_runfiles_test`.
  const std::filesystem::path root = golden::runfiles_project_root("ws");
  EXPECT_EQ(root.filename(), "ws");
  EXPECT_EQ(root.parent_path().filename(), "golden_runfiles_test.runfiles");
  EXPECT_TRUE(root.is_absolute());
}

}  // namespace
