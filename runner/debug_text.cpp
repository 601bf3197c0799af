// The debug_text forms that need more than a template: floating point,
// addresses, enumerations and the names of types.

#include <cxxabi.h>

#include <charconv>
#include <cstdio>
#include <ostream>
#include <sstream>
#include <system_error>

#include "free_deleter.hpp"
#include "gild/debug_text.hpp"

namespace gild {
namespace {

// std::to_chars without a format gives the shortest text that reads back to
// the same value ("0.1", "1e+20", "-0", "inf", "nan").
template <class Float>
std::string shortest_text(Float value) {
  // to_chars writes no terminating zero, so the string is built up to the end pointer it returns;
  // a text that does not fit gives "?".
  char buffer[64];
  const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (result.ec != std::errc()) return "?";
  return std::string(buffer, result.ptr);
}

}  // namespace

// Not widened to double first: 0.1f gives 0.1, where the same value as a double would give
// 0.10000000149011612.
std::string debug_text(float value) { return shortest_text(value); }
std::string debug_text(double value) { return shortest_text(value); }
std::string debug_text(long double value) { return shortest_text(value); }

std::string debug_text(std::nullptr_t) { return "nullptr"; }

std::string type_name(const std::type_info& type) {
  int status = 0;
  // __cxa_demangle returns memory from malloc, which MallocPtr owns; if it fails, the mangled name
  // is returned instead.
  const MallocPtr<char> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status));
  if (status == 0 && demangled != nullptr) return demangled.get();
  return type.name();
}

namespace detail {

std::string address_text(std::uintptr_t address) {
  // Two characters for 0x, two hex digits per byte and the terminating zero: 19 for an 8-byte
  // address.
  char buffer[2 + 2 * sizeof address + 1];
  std::snprintf(buffer, sizeof buffer, "0x%jx", static_cast<std::uintmax_t>(address));
  return buffer;
}

// The caller's function knows the type behind the pointer, so the stream handling here need not be
// a template.
std::string streamed_text(void (*write)(std::ostream&, const void*), const void* value) {
  std::ostringstream stream;
  write(stream, value);
  return stream.str();
}

std::string enumeration_text(const std::type_info& type, std::string_view value) {
  return type_name(type) + "(" + std::string(value) + ")";
}

}  // namespace detail
}  // namespace gild
