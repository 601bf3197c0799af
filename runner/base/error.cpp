/*
 * Defines the error category for gild's own codes and turns an error_code of any category into
 * text. Codes of the system and generic categories are read as errno values, which get a kind name
 * and the C library's message; other codes rely on the message of their own category.
 * describe_error joins these parts into one line.
 */
#include "gild/error.hpp"

#include <cerrno>
#include <cstring>
#include <string>

namespace gild {
namespace {

class GildCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "gild"; }
  std::string message(int code) const override {
    switch (static_cast<Errc>(code)) {
      case Errc::not_yet_implemented: return "not yet implemented!";
      case Errc::invalid_utf8: return "stream did not contain valid UTF-8";
      case Errc::receiver_gone: return "the run no longer receives results";
      case Errc::not_a_regular_file: return "not a regular file";
      case Errc::process_ending: return "the process is ending";
    }
    // Reached when the number matches no case, since an error_code can be built from any int.
    return "unknown gild error";
  }
};

const char* errno_kind(int code) {
  switch (code) {
    case ENOENT: return "NotFound";
    case EACCES:
    case EPERM: return "PermissionDenied";
    case ECONNREFUSED: return "ConnectionRefused";
    case ECONNRESET: return "ConnectionReset";
    case EPIPE: return "BrokenPipe";
    case EEXIST: return "AlreadyExists";
    case EAGAIN: return "WouldBlock";
    case EINVAL: return "InvalidInput";
    case ETIMEDOUT: return "TimedOut";
    case EINTR: return "Interrupted";
    case ENOTDIR: return "NotADirectory";
    case EISDIR: return "IsADirectory";
    case ENOTEMPTY: return "DirectoryNotEmpty";
    case EROFS: return "ReadOnlyFilesystem";
    case ENOSPC: return "StorageFull";
    case ENOMEM: return "OutOfMemory";
    case EXDEV: return "CrossesDevices";
    case ENAMETOOLONG: return "InvalidFilename";
    case E2BIG: return "ArgumentListTooLong";
    case ETXTBSY: return "ExecutableFileBusy";
    case ENOEXEC: return "InvalidData";
    default: return "Other";
  }
}

// Both standard categories must be accepted: errno values may arrive under either one, and
// categories compare by address, not by name.
bool is_os_error(const std::error_code& error) {
  return error.category() == std::system_category() || error.category() == std::generic_category();
}

}  // namespace

const std::error_category& gild_category() noexcept {
  // One shared instance, because two category objects would compare unequal even with the same
  // name.
  static const GildCategory category;
  return category;
}

std::error_code make_error_code(Errc code) noexcept { return {static_cast<int>(code), gild_category()}; }

std::string error_kind(const std::error_code& error) {
  if (is_os_error(error)) return errno_kind(error.value());
  // Among gild's own codes this one alone has a kind besides "Other"; it shares its kind with
  // ENOEXEC.
  if (error == Errc::invalid_utf8) return "InvalidData";
  return "Other";
}

std::string error_text(const std::error_code& error) {
  if (is_os_error(error)) return std::strerror(error.value());
  return error.message();
}

std::string describe_error(const std::error_code& error) {
  if (!is_os_error(error)) return error.message();
  // On Linux ENOENT gives "NotFound (os error 2): No such file or directory".
  return error_kind(error) + " (os error " + std::to_string(error.value()) + "): " + error_text(error);
}

}  // namespace gild
