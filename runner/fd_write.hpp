#pragma once
// Writing a whole byte string to a file descriptor. Only write(2) is called, so
// signal handlers may use it too.

#include <string_view>
#include <system_error>

namespace gild {

// Writes all of `bytes`, retrying after interruptions; the error of the
// write that failed, if one did.
std::error_code write_all(int fd, std::string_view bytes) noexcept;

}  // namespace gild
