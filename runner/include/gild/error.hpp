#pragma once
// Error codes of the runner's own and the one way errors are described in
// messages ("unexpected error: ...", "error: io error when running tests: ...").

#include <cerrno>
#include <string>
#include <system_error>

namespace gild {

enum class Errc {
  not_yet_implemented = 1,  // "not yet implemented!"
  invalid_utf8,             // "stream did not contain valid UTF-8"
  receiver_gone,            // the run stopped listening for results
  not_a_regular_file,       // "not a regular file": a result file must be one
  process_ending,           // the process is ending: nothing new is started
};

const std::error_category& gild_category() noexcept;

// An operating-system error number as an error code.
inline std::error_code system_error_code(int number) noexcept { return {number, std::system_category()}; }
// errno as an error code, for the call that just failed.
inline std::error_code last_system_error() noexcept { return system_error_code(errno); }
std::error_code make_error_code(Errc code) noexcept;

// The kind of an error as one word: "NotFound", "PermissionDenied",
// "BrokenPipe", ... ("Other" when no kind fits).
std::string error_kind(const std::error_code& error);

// "<kind> (os error <code>): <system text>" for an operating-system error,
// the category's own text for gild's errors.
std::string describe_error(const std::error_code& error);

// The system's text for the error alone ("No such file or directory").
std::string error_text(const std::error_code& error);

}  // namespace gild

template <>
struct std::is_error_code_enum<gild::Errc> : std::true_type {};
