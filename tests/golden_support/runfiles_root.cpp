#include "golden_support/runfiles_root.hpp"

#include <cstdlib>
#include <system_error>

namespace golden {

std::filesystem::path runfiles_project_root(std::string_view workspace, const char* test_srcdir,
                                            const std::filesystem::path& executable) {
  if (test_srcdir != nullptr && *test_srcdir != '\0') return std::filesystem::path(test_srcdir) / workspace;
  std::filesystem::path runfiles = executable;
  runfiles += ".runfiles";
  return runfiles / workspace;
}

std::filesystem::path runfiles_project_root(std::string_view workspace) {
  // When the link cannot be read, the runfiles are looked for in the working directory.
  std::error_code ignored;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", ignored);
  return runfiles_project_root(workspace, std::getenv("TEST_SRCDIR"), executable);
}

}  // namespace golden
