#pragma once
// debug_text: the text a value shows in a failed check's left and right lines.
//
//   integers        decimal                     42, -7
//   bool            true, false
//   floating point  shortest text that reads    0.1, 1e+20, -0, inf, nan
//                   back to the same value
//   texts           quoted form                 "a\"b\n"
//   byte lists      decimal bytes               [78, 111, 10]
//   pointers        hexadecimal address         0x7ffd5c1e0a10, nullptr
//   enumerations    type and underlying value   app::Color(2); a scoped
//                   enumeration with an operator<< uses that
//   std::optional   optional(<value>), nullopt
//   pairs, tuples   (<a>, <b>)
//   ranges          [<a>, <b>, <c>]
//   other types     their operator<<(std::ostream&, const T&)
//
// Before all of these comes gild::DebugPrinter<T>: a suite (or a header that
// maps another framework's printing hook onto gild's) specialises it with a
// static member `std::string text(const T&)`, and debug_text shows a T as
// that function says, whatever else the type has:
//
//   template <> struct gild::DebugPrinter<Money> {
//     static std::string text(const Money& m) { return m.currency + " " + std::to_string(m.cents); }
//   };
//
// A partial specialisation for a family works too (DebugPrinter<Box<T>>,
// or one constrained by a requires-clause). Numbers, bool and texts,
// which debug_text takes by overloads of its own, take the printer too when
// shown by the expression checks (gild/expression.hpp).
//
// A type that is none of these fails to compile with a message saying so;
// gild::detail::debug_printable<T> tells beforehand whether it would.
//
// The header leaves out <sstream> and <ranges>: streaming into a string
// happens out of line. <ostream> stays, so that a type shown through a
// stream shows the same whatever else the file includes (a type that
// converts to a number streams as that number).

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace gild {

// Specialise with `static std::string text(const T&)`; the primary template
// has none, which is how debug_text knows there is no printer.
template <class T>
struct DebugPrinter {};

namespace detail {

// Laid out by hand: clang-format 14 mangles requires-clauses.
// clang-format off
template <class T>
concept has_debug_printer = requires(const T& value) {
  { DebugPrinter<T>::text(value) } -> std::convertible_to<std::string>;
};
// clang-format on

}  // namespace detail

// The text a value shows in an equality failure: integers in decimal, texts
// in quoted form.
std::string debug_text(std::int64_t value);
std::string debug_text(std::uint64_t value);
std::string debug_text(bool value);
std::string debug_text(std::string_view text);
inline std::string debug_text(const std::string& text) { return debug_text(std::string_view(text)); }
inline std::string debug_text(const char* text) {
  return text == nullptr ? std::string("nullptr") : debug_text(std::string_view(text));
}
// Laid out by hand: clang-format 14 mangles requires-clauses.
// clang-format off
template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
std::string debug_text(T value) {
  // clang-format on
  if constexpr (detail::has_debug_printer<T>) {
    return DebugPrinter<T>::text(value);
  } else if constexpr (std::is_signed_v<T>) {
    return debug_text(static_cast<std::int64_t>(value));
  } else {
    return debug_text(static_cast<std::uint64_t>(value));
  }
}

// The text in double quotes with backslash escapes for quotes, backslashes,
// line breaks, tabs and other non-printable characters.
std::string quoted_text(std::string_view text);

// The shortest text that reads back to the same value.
std::string debug_text(float value);
std::string debug_text(double value);
std::string debug_text(long double value);

std::string debug_text(std::nullptr_t);
inline std::string debug_text(std::nullopt_t) { return "nullopt"; }

// The type's name as the source spells it ("std::runtime_error").
std::string type_name(const std::type_info& type);

namespace detail {

std::string address_text(std::uintptr_t address);
std::string enumeration_text(const std::type_info& type, std::string_view value);
// "[78, 111, 10]"
std::string byte_list_text(const std::uint8_t* bytes, std::size_t count);
// What `write` puts into a string stream.
std::string streamed_text(void (*write)(std::ostream&, const void*), const void* value);

template <class T>
void write_streamed(std::ostream& stream, const void* value) {
  stream << *static_cast<const T*>(value);
}

template <class T>
inline constexpr bool is_optional = false;
template <class T>
inline constexpr bool is_optional<std::optional<T>> = true;

// Laid out by hand: clang-format 14 mangles requires-clauses.
// clang-format off
template <class T>
concept tuple_like = requires { typename std::tuple_size<T>::type; };

template <class T>
concept streamable = requires(std::ostream& stream, const T& value) { stream << value; };

template <class T>
concept iterable = requires(const T& value) { value.begin(); value.end(); };

// Contiguous bytes: a std::vector, std::array or std::span of std::uint8_t,
// or a built-in array of them.
template <class T>
concept byte_list =
    (std::is_array_v<T> && std::is_same_v<std::remove_cv_t<std::remove_extent_t<T>>, std::uint8_t>) ||
    requires(const T& value) {
      { value.size() } -> std::convertible_to<std::size_t>;
      requires std::is_same_v<std::remove_cvref_t<decltype(*value.data())>, std::uint8_t>;
    };
// clang-format on

template <class T>
const std::uint8_t* byte_data(const T& value) {
  if constexpr (std::is_array_v<T>) {
    return value;
  } else {
    return value.data();
  }
}

template <class T>
std::size_t byte_size(const T& value) {
  if constexpr (std::is_array_v<T>) {
    return std::extent_v<T>;
  } else {
    return static_cast<std::size_t>(value.size());
  }
}

template <class T>
inline constexpr bool no_debug_text = false;

// Values that the overloads above take as they are.
template <class T>
concept plain_debug_value = std::is_arithmetic_v<T> || std::is_convertible_v<const T&, std::string_view>;

}  // namespace detail

// Laid out by hand: clang-format 14 mangles requires-clauses.
// clang-format off
template <class T>
  requires(!detail::plain_debug_value<T>)
std::string debug_text(const T& value);
// clang-format on

namespace detail {

template <class Range>
std::string range_text(const Range& range) {
  std::string text = "[";
  bool first = true;
  for (const auto& element : range) {
    if (!first) text += ", ";
    first = false;
    text += debug_text(element);
  }
  text += "]";
  return text;
}

template <class Tuple, std::size_t... Index>
std::string tuple_text(const Tuple& tuple, std::index_sequence<Index...>) {
  using std::get;
  std::string text = "(";
  ((text += (Index == 0 ? "" : ", "), text += debug_text(get<Index>(tuple))), ...);
  text += ")";
  return text;
}

}  // namespace detail

// Laid out by hand: clang-format 14 mangles requires-clauses.
// clang-format off
template <class T>
  requires(!detail::plain_debug_value<T>)
std::string debug_text(const T& value) {
  // clang-format on
  if constexpr (detail::has_debug_printer<T>) {
    return DebugPrinter<T>::text(value);
  } else if constexpr (std::is_pointer_v<T>) {
    if (value == nullptr) return "nullptr";
    return detail::address_text(reinterpret_cast<std::uintptr_t>(value));
  } else if constexpr (std::is_enum_v<T>) {
    if constexpr (detail::streamable<T> && !std::is_convertible_v<T, std::underlying_type_t<T>>) {
      return detail::streamed_text(&detail::write_streamed<T>, &value);
    } else {
      return detail::enumeration_text(typeid(T), debug_text(static_cast<std::underlying_type_t<T>>(value)));
    }
  } else if constexpr (detail::byte_list<T>) {
    return detail::byte_list_text(detail::byte_data(value), detail::byte_size(value));
  } else if constexpr (std::is_array_v<T>) {  // NOLINT(bugprone-branch-clone)
    // Before the stream operator, which would show the address it decays to.
    return detail::range_text(value);
  } else if constexpr (detail::is_optional<T>) {
    if (!value.has_value()) return "nullopt";
    return "optional(" + debug_text(*value) + ")";
  } else if constexpr (detail::streamable<T>) {
    return detail::streamed_text(&detail::write_streamed<T>, &value);
  } else if constexpr (detail::iterable<T>) {
    return detail::range_text(value);
  } else if constexpr (detail::tuple_like<T>) {
    return detail::tuple_text(value, std::make_index_sequence<std::tuple_size_v<T>>());
  } else {
    static_assert(detail::no_debug_text<T>,
                  "gild::debug_text: this type has no text to show in a failed check. Give it "
                  "an operator<<(std::ostream&, const T&), or compare numbers, texts, pointers, "
                  "enumerations, optionals, pairs, tuples or ranges of such values.");
    return {};
  }
}

namespace detail {

// Whether debug_text(value) compiles for a T, its elements' types included.
template <class T>
constexpr bool debug_printable_value();

template <class Tuple, std::size_t... Index>
constexpr bool tuple_printable(std::index_sequence<Index...>) {
  return (debug_printable_value<std::remove_cvref_t<std::tuple_element_t<Index, Tuple>>>() && ...);
}

template <class T>
constexpr bool debug_printable_value() {
  if constexpr (has_debug_printer<T> || plain_debug_value<T> || std::is_pointer_v<T> || std::is_enum_v<T> ||
                byte_list<T> || std::is_same_v<T, std::nullptr_t> || std::is_same_v<T, std::nullopt_t>) {
    return true;
  } else if constexpr (std::is_array_v<T>) {
    return debug_printable_value<std::remove_cv_t<std::remove_extent_t<T>>>();
  } else if constexpr (is_optional<T>) {
    return debug_printable_value<typename T::value_type>();
  } else if constexpr (streamable<T>) {
    return true;
  } else if constexpr (iterable<T>) {
    return debug_printable_value<std::remove_cvref_t<decltype(*std::declval<const T&>().begin())>>();
  } else if constexpr (tuple_like<T>) {
    return tuple_printable<T>(std::make_index_sequence<std::tuple_size_v<T>>());
  } else {
    return false;
  }
}

template <class T>
concept debug_printable = debug_printable_value<std::remove_cvref_t<T>>();

}  // namespace detail

}  // namespace gild
