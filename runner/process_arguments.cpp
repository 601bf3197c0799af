/*
 * Builds an argument list from one of two sources: a file of NUL-separated strings, or an argc and
 * argv pair. The file is read whole into one string before it is cut, since an argument may
 * straddle two reads. A failed open or read and an empty file come back as error codes, while an
 * unusable argv gives an empty list.
 */
#include "process_arguments.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace gild {
namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) noexcept : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const noexcept { return fd_; }

 private:
  int fd_;
};

// A NUL ends an argument and does not begin another: "a\0\0b\0" gives "a", "" and "b", with no
// empty entry at the end. A last argument without its NUL is kept.
std::vector<std::string> split_at_nul(const std::string& bytes) {
  std::vector<std::string> args;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\0', start);
    if (end == std::string::npos) end = bytes.size();
    args.push_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  return args;
}

}  // namespace

Expected<std::vector<std::string>> read_arguments_file(const char* path) {
  const FileDescriptor file(::open(path, O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) return std::error_code(errno, std::system_category());
  std::string bytes;
  char chunk[4096];
  for (;;) {
    const ssize_t got = ::read(file.get(), chunk, sizeof chunk);
    // A signal interrupted the read before it transferred anything, so no bytes are lost by trying
    // again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::error_code(errno, std::system_category());
    if (got == 0) break;
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  // Every process has at least its program name; an empty file is not the
  // kernel's list.
  if (bytes.empty()) return std::make_error_code(std::errc::no_message_available);
  return split_at_nul(bytes);
}

std::vector<std::string> arguments_from(int argc, const char* const* argv) {
  std::vector<std::string> args;
  if (argv == nullptr || argc <= 0) return args;
  args.reserve(static_cast<std::size_t>(argc));
  for (int i = 0; i < argc && argv[i] != nullptr; ++i) args.emplace_back(argv[i]);
  return args;
}

}  // namespace gild
