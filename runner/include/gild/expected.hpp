#pragma once
// A value or the error that kept it from being produced. The runner's own I/O
// reports its errors this way; failures inside cases are exceptions instead.

#include <system_error>
#include <utility>
#include <variant>

namespace gild {

template <class T>
class [[nodiscard]] Expected {
 public:
  Expected(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Expected(std::error_code error) : state_(std::in_place_index<1>, error) {}

  bool has_value() const noexcept { return state_.index() == 0; }
  explicit operator bool() const noexcept { return has_value(); }

  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  std::error_code error() const { return std::get<1>(state_); }

 private:
  std::variant<T, std::error_code> state_;
};

}  // namespace gild
