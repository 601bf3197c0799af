#pragma once
// Where the project is when Bazel runs the suite: the test's runfiles tree,
// which holds the golden files and the tool at the paths the project has.
// Bazel builds in a sandbox or on another machine, so no absolute path known
// when the suite is built holds when it runs.

#include <filesystem>
#include <string_view>

namespace golden {

// <runfiles>/<workspace>: the runfiles directory is TEST_SRCDIR under
// `bazel test`, else the one next to the executable (<exe>.runfiles), as
// `bazel run` and a hand-started bazel-bin/... leave it.
std::filesystem::path runfiles_project_root(std::string_view workspace, const char* test_srcdir,
                                            const std::filesystem::path& executable);

// The same for this process: TEST_SRCDIR from the environment, the
// executable from /proc/self/exe.
std::filesystem::path runfiles_project_root(std::string_view workspace);

}  // namespace golden
