#pragma once
// A floating-point value that compares equal to what lies near it:
//
//   GILD_CHECK(area(circle) == gild::Approx(3.14159).epsilon(1e-4));
//   GILD_CHECK(gild::Approx(0.0).margin(1e-9) == residue);
//
// x == Approx(v) holds when x == v, or when |x - v| is at most the margin,
// or at most epsilon * (scale + |v|) (v's magnitude alone, so that the
// tolerance does not grow with a wrong x). The defaults: epsilon 100 times
// float's machine epsilon (about 1.19e-5), margin 0, scale 0. Never for a
// NaN. It compares with == and != on either side, and shows as
// "Approx(3.14159)" in a failed check.

#include <limits>
#include <string>
#include <type_traits>

#include "gild/debug_text.hpp"
#include "gild/float_checks.hpp"

namespace gild {

class Approx {
 public:
  // Laid out by hand: clang-format 14 mangles requires-clauses.
  // clang-format off
  template <class T>
    requires std::is_arithmetic_v<T>
  explicit Approx(T value) noexcept : value_(static_cast<double>(value)) {}
  // clang-format on

  Approx& epsilon(double relative) noexcept {
    epsilon_ = relative;
    return *this;
  }
  Approx& margin(double absolute) noexcept {
    margin_ = absolute;
    return *this;
  }
  Approx& scale(double magnitude) noexcept {
    scale_ = magnitude;
    return *this;
  }

  double value() const noexcept { return value_; }

  bool matches(double other) const noexcept;

  // Laid out by hand: clang-format 14 mangles requires-clauses.
  // clang-format off
  template <class T>
    requires std::is_arithmetic_v<T>
  friend bool operator==(const T& other, const Approx& approx) noexcept {
    return approx.matches(static_cast<double>(other));
  }
  template <class T>
    requires std::is_arithmetic_v<T>
  friend bool operator==(const Approx& approx, const T& other) noexcept {
    return approx.matches(static_cast<double>(other));
  }
  template <class T>
    requires std::is_arithmetic_v<T>
  friend bool operator!=(const T& other, const Approx& approx) noexcept {
    return !approx.matches(static_cast<double>(other));
  }
  template <class T>
    requires std::is_arithmetic_v<T>
  friend bool operator!=(const Approx& approx, const T& other) noexcept {
    return !approx.matches(static_cast<double>(other));
  }
  // clang-format on

 private:
  double value_;
  double epsilon_ = std::numeric_limits<float>::epsilon() * 100;
  double margin_ = 0;
  double scale_ = 0;
};

template <>
struct DebugPrinter<Approx> {
  static std::string text(const Approx& approx) { return "Approx(" + debug_text(approx.value()) + ")"; }
};

}  // namespace gild
