/*
 * Creates a fresh, empty file in the directory of a target path, under a name drawn from a
 * callback. create_replacement opens each name exclusively and draws again on a clash; success
 * hands back the path together with the open descriptor. replacement_name makes such names: it
 * takes ten bytes from the kernel, or from a clock-based mixer when that fails, and spells them in
 * a 32-letter alphabet.
 */
#include "gild/support/replacement_file.hpp"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "gild/eintr.hpp"
#include "gild/error.hpp"

namespace gild::support {
namespace {

constexpr std::string_view name_alphabet = "abcdefghijklmnopqrstuvwxyz234567";
constexpr std::size_t random_characters = 16;
// 16 characters of 5 bits are 80 bits, exactly 10 bytes; a character count that is not a multiple
// of 8 would round down here and make the names shorter than asked.
constexpr std::size_t random_bytes = random_characters * 5 / 8;

// Only when the kernel gives no random bytes (a seccomp filter, a kernel
// before getrandom): the moment, the process and the thread mixed. Weaker,
// but the exclusive creation keeps a clash harmless; it costs a redraw.
void fill_without_getrandom(unsigned char (&bytes)[random_bytes]) {
  static thread_local std::uint64_t drawn = 0;
  const auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  std::uint64_t state = now ^ (static_cast<std::uint64_t>(::getpid()) << 32U) ^
                        static_cast<std::uint64_t>(::gettid()) ^
                        (++drawn * std::uint64_t{0x9e3779b97f4a7c15});
  for (unsigned char& byte : bytes) {
    // splitmix64's step and finaliser.
    state += std::uint64_t{0x9e3779b97f4a7c15};
    std::uint64_t mixed = state;
    mixed = (mixed ^ (mixed >> 30U)) * std::uint64_t{0xbf58476d1ce4e5b9};
    mixed = (mixed ^ (mixed >> 27U)) * std::uint64_t{0x94d049bb133111eb};
    byte = static_cast<unsigned char>(mixed ^ (mixed >> 31U));
  }
}

void fill_random(unsigned char (&bytes)[random_bytes]) {
  const ssize_t count = gild::detail::retry_on_eintr([&] { return ::getrandom(bytes, sizeof bytes, 0); });
  if (count != static_cast<ssize_t>(sizeof bytes)) fill_without_getrandom(bytes);
}

}  // namespace

std::string replacement_name() {
  unsigned char bytes[random_bytes];
  fill_random(bytes);
  std::string name = ".gild-";
  // Five bits to a character, most significant first.
  unsigned bits = 0;
  unsigned held = 0;
  for (const unsigned char byte : bytes) {
    bits = (bits << 8U) | byte;
    held += 8;
    // The first byte gives one character and leaves 3 bits; the second raises that to 11, giving
    // two more with 1 left. At most 12 bits are ever pending, so whatever is shifted off the top
    // of `bits` is already spent.
    while (held >= 5) {
      held -= 5;
      name += name_alphabet[(bits >> held) & 31U];
    }
  }
  return name + ".tmp";
}

gild::Expected<ReplacementFile> create_replacement(const std::filesystem::path& target,
                                                   const std::function<std::string()>& next_name) {
  const std::filesystem::path directory = target.parent_path();
  // Starts as EEXIST so that the loop is entered; another error stops it at once, and running out
  // of attempts returns EEXIST.
  int error = EEXIST;
  for (int attempt = 0; attempt < replacement_name_attempts && error == EEXIST; ++attempt) {
    std::filesystem::path path = directory / next_name();
    gild::detail::UniqueFd fd(gild::detail::retry_on_eintr(
        [&] { return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666); }));
    if (fd) return ReplacementFile{std::move(path), std::move(fd)};
    error = errno;
  }
  return gild::system_error_code(error);
}

}  // namespace gild::support
