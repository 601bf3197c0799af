/*
 * Gives a case its own home directory holding a settings file that names the default tool, and
 * removes the whole tree afterwards. The constructor makes the uniquely named directory first,
 * then .claude, then the file. directory_ is complete before the later steps run, so its
 * destructor clears up when one of them throws.
 */
#include "golden_support/sandbox.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <system_error>

#include "gild/error.hpp"
#include "gild/failure.hpp"
#include "golden_support/file_io.hpp"
#include "golden_support/paths.hpp"

namespace golden {
namespace {

std::string json_string_content(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    // Where char is signed, bytes from 0x80 up are negative; without the cast they would pass the
    // control character test below.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      escaped += '\\';
      escaped += c;
    } else if (byte < 0x20) {
      char code[8];
      std::snprintf(code, sizeof code, "\\u%04x", byte);
      escaped += code;
    } else {
      escaped += c;
    }
  }
  return escaped;
}

std::string random_suffix() {
  static constexpr std::string_view alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 generator{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::string suffix(6, ' ');
  for (char& c : suffix) c = alphabet[pick(generator)];
  return suffix;
}

// mkdir refuses an existing name, so a clash with another case only costs a retry.
std::filesystem::path make_unique_directory(const gild::SourceLocation& where) {
  const std::filesystem::path parent = temp_directory();
  // Starting with EEXIST lets the first attempt run. Another mkdir error ends the loop at once,
  // and after 64 clashes EEXIST itself is reported.
  int error = EEXIST;
  for (int attempt = 0; attempt < 64 && error == EEXIST; ++attempt) {
    std::filesystem::path candidate = parent / (".tmp" + random_suffix());
    if (::mkdir(candidate.c_str(), 0700) == 0) return candidate;
    error = errno;
  }
  gild::fail_unexpected(gild::describe_error({error, std::system_category()}), where);
}

}  // namespace

std::string settings_text(std::string_view tool_slash_text) {
  const std::string path = json_string_content(tool_slash_text);
  return R"({"env":{"TAVIK":")" + path + R"(","LIVE":")" + path + R"( live"},"hooks":{}})";
}

std::filesystem::path temp_directory() {
  const char* tmpdir = std::getenv("TMPDIR");
  std::filesystem::path directory = (tmpdir != nullptr && *tmpdir != '\0') ? tmpdir : "/tmp";
  std::error_code ignored;  // a relative path that cannot be made absolute fails at mkdir
  std::filesystem::path absolute = std::filesystem::absolute(directory, ignored);
  return absolute.empty() ? directory : absolute;
}

SandboxHome::OwnedDirectory::~OwnedDirectory() {
  std::error_code ignored;
  // The error_code overload keeps a file system error from being thrown out of the destructor,
  // which would end the program.
  std::filesystem::remove_all(path_, ignored);
}

SandboxHome::SandboxHome(gild::SourceLocation where) : directory_(make_unique_directory(where)) {
  const std::filesystem::path claude = path() / ".claude";
  std::error_code error;
  // The directory must exist before the write, since opening with O_CREAT makes the file but not
  // its parents.
  std::filesystem::create_directories(claude, error);
  gild::check_ok(error, where);
  gild::check_ok(write_whole_file(claude / "settings.json", settings_text(slash_text(default_tool_path()))),
                 where);
}

}  // namespace golden
