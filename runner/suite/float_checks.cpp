// The floating-point predicates (gild/float_checks.hpp) and gild::Approx
// (gild/approx.hpp).

#include "gild/float_checks.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

#include "gild/approx.hpp"
#include "suite/failure_text.hpp"

namespace gild {
namespace detail {
namespace {

// The distance in representable values of two finite or infinite values of
// one sign: their bit patterns, read as integers, are in the values' order.
template <class Bits, class Float>
bool ulps_apart_at_most(Float left, Float right, std::uint64_t max_ulps) noexcept {
  // Two NaNs with the same bits would otherwise come out at distance 0 and pass.
  if (std::isnan(left) || std::isnan(right)) return false;
  if (left == right) return true;  // 0 and -0 too
  // Across the signs the patterns differ in the top bit, so their difference is no count of steps:
  // the smallest positive and the smallest negative value fail here whatever max_ulps is.
  if (std::signbit(left) != std::signbit(right)) return false;
  const auto a = std::bit_cast<Bits>(left);
  const auto b = std::bit_cast<Bits>(right);
  // The larger minus the smaller, since the patterns are unsigned and the other order would wrap.
  // 1.0 and the next double differ by 1.
  const auto distance = static_cast<std::uint64_t>(a > b ? a - b : b - a);
  return distance <= max_ulps;
}

}  // namespace

bool within_ulps(double left, double right, std::uint64_t max_ulps) noexcept {
  return ulps_apart_at_most<std::uint64_t>(left, right, max_ulps);
}

bool within_ulps(float left, float right, std::uint64_t max_ulps) noexcept {
  return ulps_apart_at_most<std::uint32_t>(left, right, max_ulps);
}

bool within_rel(double left, double right, double epsilon) noexcept {
  if (std::isnan(left) || std::isnan(right)) return false;
  if (left == right) return true;
  // Relative to the larger magnitude, so swapping the arguments changes nothing: 100 and 101 with
  // epsilon 0.01 differ by 1, within 1.01.
  return std::fabs(left - right) <= epsilon * std::fmax(std::fabs(left), std::fabs(right));
}

bool within_abs(double left, double right, double margin) noexcept {
  if (std::isnan(left) || std::isnan(right)) return false;
  // Equal infinities must pass here, as their difference is NaN, which compares false with every
  // margin.
  if (left == right) return true;
  return std::fabs(left - right) <= margin;
}

std::string ulps_failure_text(std::uint64_t max_ulps, std::string_view left, std::string_view right) {
  return failure_text("left == right within " + std::to_string(max_ulps) + (max_ulps == 1 ? " ULP" : " ULPs"),
                      {}, {{"left", left}, {"right", right}});
}

}  // namespace detail

bool Approx::matches(double other) const noexcept {
  if (std::isnan(other) || std::isnan(value_)) return false;
  if (other == value_) return true;
  if (detail::within_abs(other, value_, margin_)) return true;
  // An infinite value_ would make the margin infinite and let every finite number match, so it
  // adds nothing.
  const double magnitude = std::isinf(value_) ? 0.0 : std::fabs(value_);
  return detail::within_abs(other, value_, epsilon_ * (scale_ + magnitude));
}

}  // namespace gild
