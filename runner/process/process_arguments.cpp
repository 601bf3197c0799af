/*
 * Builds the argument list either from a NUL-separated file or from an argc/argv pair, copying
 * each argument into its own string. A read error travels up as an error code until
 * kernel_arguments turns it into a message for the user.
 */
#include "process/process_arguments.hpp"

#include <system_error>
#include <utility>

#include "gild/error.hpp"
#include "gild/file_io.hpp"

namespace gild {
namespace {

std::vector<std::string> split_at_nul(const std::string& bytes) {
  std::vector<std::string> args;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\0', start);
    // The last argument may lack its NUL and then runs to the end. A closing NUL adds no extra
    // entry, while empty arguments are kept: "a\0\0b\0" gives "a", "" and "b".
    if (end == std::string::npos) end = bytes.size();
    args.push_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  return args;
}

}  // namespace

Expected<std::vector<std::string>> read_arguments_file(const char* path) {
  const Expected<std::string> read = detail::read_whole_file(path);
  if (!read) return read.error();
  const std::string& bytes = *read;
  // Every process has at least its program name; an empty file is not the
  // kernel's list.
  if (bytes.empty()) return std::make_error_code(std::errc::no_message_available);
  return split_at_nul(bytes);
}

Expected<std::vector<std::string>, RunStop> kernel_arguments(std::string_view pass_them_on,
                                                             const char* path) {
  Expected<std::vector<std::string>> args = read_arguments_file(path);
  if (!args) {
    return RunStop{std::string("cannot read the arguments from ") + path + ": " +
                   describe_error(args.error()) + "; pass them on: " + std::string(pass_them_on)};
  }
  return std::move(args).value();
}

std::vector<std::string> arguments_from(int argc, const char* const* argv) {
  std::vector<std::string> args;
  if (argv == nullptr || argc <= 0) return args;
  args.reserve(static_cast<std::size_t>(argc));
  // Stops at a null entry even when argc promises more.
  for (int i = 0; i < argc && argv[i] != nullptr; ++i) args.emplace_back(argv[i]);
  return args;
}

}  // namespace gild
