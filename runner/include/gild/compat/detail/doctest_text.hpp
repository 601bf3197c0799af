#pragma once
// doctest's texts under gild/compat/doctest.hpp: doctest::String, what a
// doctest::StringMaker<T>::convert returns; doctest::toString; the message
// builder behind INFO and MESSAGE, which takes its parts with commas or with
// <<, as doctest's does. Not API; the names are doctest's.

#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include "gild/compat/detail/catch2_checks.hpp"
#include "gild/debug_text.hpp"
#include "gild/expression.hpp"

// The names are the framework's own, as its users spell them.
// NOLINTBEGIN(readability-identifier-naming)
namespace doctest {

class String {
 public:
  String() = default;
  String(const char* text) : text_(text != nullptr ? text : "") {}  // NOLINT(google-explicit-constructor)
  String(std::string text) : text_(std::move(text)) {}              // NOLINT(google-explicit-constructor)
  String(const char* text, std::size_t size) : text_(text, size) {}

  const char* c_str() const noexcept { return text_.c_str(); }
  std::size_t size() const noexcept { return text_.size(); }
  operator const std::string&() const noexcept { return text_; }  // NOLINT(google-explicit-constructor)
  friend String operator+(const String& left, const String& right) { return left.text_ + right.text_; }
  String& operator+=(const String& more) {
    text_ += more.text_;
    return *this;
  }
  friend bool operator==(const String& left, const String& right) { return left.text_ == right.text_; }
  friend bool operator==(const String& left, const char* right) { return left.text_ == right; }
  friend std::ostream& operator<<(std::ostream& out, const String& text) { return out << text.text_; }

 private:
  std::string text_;
};

// How a suite shows its own type: specialise with a static
// doctest::String convert(const T&). This one, the default, uses gild's text.
template <class T>
struct StringMaker {
  using gild_default = void;
  static String convert(const T& value) { return ::gild::detail::shown_text(value); }
};

template <class T>
String toString(const T& value) {
  return StringMaker<T>::convert(value);
}

}  // namespace doctest

// NOLINTEND(readability-identifier-naming)
// A type with a doctest::StringMaker of the suite's shows through it
// wherever gild shows a value.
// clang-format off
template <class T>
  requires(!requires { typename doctest::StringMaker<T>::gild_default; })
struct gild::DebugPrinter<T> {
  // clang-format on
  static std::string text(const T& value) { return doctest::StringMaker<T>::convert(value); }
};

namespace gild::detail::compat {

class MessageBuilder {
 public:
  template <class T>
  MessageBuilder& operator*(const T& part) {
    stream_.out() << part;
    return *this;
  }
  template <class T>
  MessageBuilder& operator<<(const T& part) {
    stream_.out() << part;
    return *this;
  }
  template <class T>
  MessageBuilder& operator,(const T& part) {
    stream_.out() << part;
    return *this;
  }
  std::string text() const { return stream_.text(); }

 private:
  MessageStream stream_;
};

}  // namespace gild::detail::compat
