#pragma once
// A value or the reason it could not be produced. The runner's own I/O
// reports its errors this way (E is then std::error_code); parsers use it
// with their own reasons (a bad digit, a usage error). Failures inside cases
// are exceptions instead.
//
// Both sides convert implicitly, so a function returns either its value or
// its error: T and E must therefore not convert into one another.
// Expected<void, E> is success or an error, nothing else.

#include <optional>
#include <system_error>
#include <type_traits>
#include <utility>
#include <variant>

namespace gild {

template <class T, class E = std::error_code>
class [[nodiscard]] Expected {
  static_assert(!std::is_convertible_v<T, E> && !std::is_convertible_v<E, T>,
                "a value and an error that convert into one another cannot be told apart");

 public:
  Expected(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Expected(E error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool has_value() const noexcept { return state_.index() == 0; }
  explicit operator bool() const noexcept { return has_value(); }

  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  const E& error() const& { return std::get<1>(state_); }
  E error() && { return std::get<1>(std::move(state_)); }

 private:
  std::variant<T, E> state_;
};

template <class E>
class [[nodiscard]] Expected<void, E> {
 public:
  Expected() = default;  // success
  Expected(E error) : error_(std::in_place, std::move(error)) {}

  bool has_value() const noexcept { return !error_.has_value(); }
  explicit operator bool() const noexcept { return has_value(); }

  const E& error() const& { return error_.value(); }
  E error() && { return std::move(error_).value(); }

 private:
  std::optional<E> error_;
};

}  // namespace gild
