/*
 * Lets a test compare a computed number with an expected one without demanding that the last bits
 * agree. The expected number is wrapped, its tolerances can be changed through setters that return
 * the same object so that calls chain, and a comparison operator then converts the other operand
 * to double. Equality in either operand order ends in equals(), inequality is its negation, and
 * the ordering operators accept a strict comparison or equality.
 */
#pragma once
// Catch::Approx (Approx in Catch2 v2, doctest::Approx too): a floating-point
// value compared with ==, !=, <= and >= within a relative epsilon (by
// default 100 times float's), an absolute margin (0) and a scale (0),
// exactly as Catch2 compares; printed "Approx( 1.6 )". Not API.

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <type_traits>

#include "gild/debug_text.hpp"

namespace gild::detail::compat {

class Approx {
 public:
  template <class T>
  requires std::is_constructible_v<double, T>
  explicit Approx(const T& value) : value_(static_cast<double>(value)) {}

  // A holder of tolerances: the 0 is replaced when the object is called with an expected value, as
  // in Approx::custom().margin(0.1)(2.5).
  static Approx custom() { return Approx(0); }

  // Makes a new object, so one set of tolerances can serve many values.
  template <class T>
  requires std::is_constructible_v<double, T> Approx operator()(const T& value) const {
    Approx made(value);
    made.epsilon_ = epsilon_;
    made.margin_ = margin_;
    made.scale_ = scale_;
    return made;
  }

  Approx operator-() const {
    Approx negated = *this;
    negated.value_ = -value_;
    return negated;
  }

  template <class T>
  Approx& epsilon(const T& value) {
    epsilon_ = static_cast<double>(value);
    return *this;
  }
  template <class T>
  Approx& margin(const T& value) {
    margin_ = static_cast<double>(value);
    return *this;
  }
  template <class T>
  Approx& scale(const T& value) {
    scale_ = static_cast<double>(value);
    return *this;
  }

  // With a value of 0 and the default scale the scaled tolerance is 0, so only zero is equal until
  // a margin or a scale is set. An infinite value counts as 0 there, since an infinite tolerance
  // would accept every finite number.
  bool equals(double other) const {
    // Catch2's rule: the margin, or the epsilon of the scaled value.
    const double scaled = epsilon_ * (scale_ + std::fabs(std::isinf(value_) ? 0 : value_));
    // The wider tolerance decides; they are not added. For Approx(1.6) the scaled one is about
    // 1.9e-5, so 1.60001 is equal and 1.60003 is not.
    return within(other, margin_) || within(other, scaled);
  }

  double value() const noexcept { return value_; }
  std::string text() const { return "Approx( " + ::gild::debug_text(value_) + " )"; }

  template <class T>
  requires std::is_constructible_v<double, T>
  friend bool operator==(const T& left, const Approx& right) {
    return right.equals(static_cast<double>(left));
  }
  template <class T>
  requires std::is_constructible_v<double, T>
  friend bool operator==(const Approx& left, const T& right) {
    return left.equals(static_cast<double>(right));
  }
  template <class T>
  requires std::is_constructible_v<double, T>
  friend bool operator!=(const T& left, const Approx& right) { return !(left == right); }
  template <class T>
  requires std::is_constructible_v<double, T>
  friend bool operator!=(const Approx& left, const T& right) { return !(left == right); }
  template <class T>
  requires std::is_constructible_v<double, T>
  friend bool operator<=(const T& left, const Approx& right) {
    return static_cast<double>(left) < right.value_ || left == right;
  }
  template <class T>
  requires std::is_constructible_v<double, T>
  friend bool operator<=(const Approx& left, const T& right) {
    return left.value_ < static_cast<double>(right) || left == right;
  }
  template <class T>
  requires std::is_constructible_v<double, T>
  friend bool operator>=(const T& left, const Approx& right) {
    return static_cast<double>(left) > right.value_ || left == right;
  }
  template <class T>
  requires std::is_constructible_v<double, T>
  friend bool operator>=(const Approx& left, const T& right) {
    return left.value_ > static_cast<double>(right) || left == right;
  }

  friend std::ostream& operator<<(std::ostream& out, const Approx& approx) { return out << approx.text(); }

 private:
  // Adds the margin to each side instead of taking a difference: infinity minus infinity is NaN,
  // which would make equal infinities differ. A NaN operand makes the result false.
  bool within(double other, double margin) const {
    return (value_ + margin >= other) && (other + margin >= value_);
  }

  double value_;
  double epsilon_ = static_cast<double>(std::numeric_limits<float>::epsilon()) * 100;
  double margin_ = 0.0;
  double scale_ = 0.0;
};

}  // namespace gild::detail::compat
