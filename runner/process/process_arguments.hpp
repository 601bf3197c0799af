#pragma once
// The process's argument list, program name first: from main's argc and
// argv, or, when run_main is not given them, as the kernel holds it.

#include <string>
#include <string_view>
#include <vector>

#include "gild/expected.hpp"
#include "process/error_line.hpp"

namespace gild {

inline constexpr const char* kernel_arguments_path = "/proc/self/cmdline";

// The NUL-separated arguments in the file at `path` (/proc/self/cmdline);
// the error when it cannot be read, or holds nothing.
Expected<std::vector<std::string>> read_arguments_file(const char* path);

// The kernel's list from `path`, or the stop of not being able to read it:
// "cannot read the arguments from <path>: <error>; pass them on: <call>",
// `pass_them_on` naming the call that would hand main's own arguments over.
Expected<std::vector<std::string>, RunStop> kernel_arguments(std::string_view pass_them_on,
                                                             const char* path = kernel_arguments_path);

// argv[0] to argv[argc - 1]; a null argv or a negative argc gives none.
std::vector<std::string> arguments_from(int argc, const char* const* argv);

}  // namespace gild
