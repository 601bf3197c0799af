/*
 * Holds a value to a condition that can also describe itself when the check fails. Small factory
 * functions build the matcher objects, the operators join them into a tree of pointers to their
 * operands, and matcher_failure() converts the checked value to the matcher's argument type, calls
 * match() and asks for describe() only on failure. Matchers keep their own copies of texts and
 * numbers, but combinations own none of their parts.
 */
#pragma once
// The Catch2 matchers that gild/compat/catch2.hpp maps: the text ones
// (Contains, ContainsSubstring, StartsWith, EndsWith, Equals, Matches, each
// with a case sensitivity), the floating-point ones (WithinAbs, WithinRel,
// WithinULP) and their combinations with !, && and ||; a user's own matcher
// derives from Catch::MatcherBase<T> (Catch::Matchers::MatcherBase<T>) and
// gives match() and describe() as with Catch2. The descriptions read as
// Catch2's. Not API: the names are Catch2's, in namespace Catch.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "gild/check_failures.hpp"
#include "gild/compat/detail/catch2_checks.hpp"
#include "gild/debug_text.hpp"

namespace gild::detail::compat {

// Whether the whole text matches the ECMAScript pattern; out of line, so
// that the header leaves out <regex>.
bool regex_matches(const std::string& text, const std::string& pattern, bool ignore_case);

}  // namespace gild::detail::compat

// The names are the framework's own, as its users spell them.
// NOLINTBEGIN(readability-identifier-naming)
namespace Catch {

enum class CaseSensitive { Yes, No };

namespace Matchers {

// The interface every matcher here implements for one argument type T. The operators below stand
// in the same namespace as this base, so argument-dependent lookup finds them for a derived
// matcher from any namespace.
template <class T>
class MatcherBase {
 public:
  MatcherBase() = default;
  MatcherBase(const MatcherBase&) = default;
  MatcherBase& operator=(const MatcherBase&) = default;
  virtual ~MatcherBase() = default;
  virtual bool match(const T& value) const = 0;
  virtual std::string describe() const = 0;
  std::string toString() const { return describe(); }
};

namespace Impl {

// Matches when every part does. The parts are borrowed pointers, so a combination stored in a
// variable must not outlive the matchers it was made from.
template <class T>
class MatchAllOf final : public MatcherBase<T> {
 public:
  MatchAllOf(const MatcherBase<T>& first, const MatcherBase<T>& second) : parts_{&first, &second} {}
  // Copies the list of parts instead of pointing at the earlier combination, so a && b && c is one
  // flat list of three, described as "( a and b and c )".
  MatchAllOf(const MatchAllOf& all, const MatcherBase<T>& next) : parts_(all.parts_) {
    parts_.push_back(&next);
  }
  bool match(const T& value) const override {
    // Stops at the first part that fails, so later parts may not be called.
    for (const MatcherBase<T>* part : parts_) {
      if (!part->match(value)) return false;
    }
    return true;
  }
  std::string describe() const override { return joined(" and "); }

 private:
  std::string joined(std::string_view word) const {
    std::string text = "( ";
    for (std::size_t i = 0; i < parts_.size(); ++i) {
      if (i != 0) text += word;
      text += parts_[i]->describe();
    }
    return text + " )";
  }
  std::vector<const MatcherBase<T>*> parts_;
};

// The counterpart for ||: one matching part is enough, and the parts are borrowed in the same way.
template <class T>
class MatchAnyOf final : public MatcherBase<T> {
 public:
  MatchAnyOf(const MatcherBase<T>& first, const MatcherBase<T>& second) : parts_{&first, &second} {}
  // Extends a copy of the list, so a || b || c stays flat too.
  MatchAnyOf(const MatchAnyOf& any, const MatcherBase<T>& next) : parts_(any.parts_) {
    parts_.push_back(&next);
  }
  bool match(const T& value) const override {
    for (const MatcherBase<T>* part : parts_) {
      if (part->match(value)) return true;
    }
    return false;
  }
  std::string describe() const override {
    std::string text = "( ";
    for (std::size_t i = 0; i < parts_.size(); ++i) {
      if (i != 0) text += " or ";
      text += parts_[i]->describe();
    }
    return text + " )";
  }

 private:
  std::vector<const MatcherBase<T>*> parts_;
};

template <class T>
class MatchNotOf final : public MatcherBase<T> {
 public:
  explicit MatchNotOf(const MatcherBase<T>& inner) : inner_(&inner) {}
  bool match(const T& value) const override { return !inner_->match(value); }
  // A combination brings its own parentheses, so a negated one reads "not ( a and b )" without
  // ambiguity.
  std::string describe() const override { return "not " + inner_->describe(); }

 private:
  const MatcherBase<T>* inner_;
};

}  // namespace Impl

// Each combination holds its parts by address: it lives in one check's
// expression, as the temporaries it is made of do.
template <class T>
Impl::MatchAllOf<T> operator&&(const MatcherBase<T>& first, const MatcherBase<T>& second) {
  return {first, second};
}
// Chosen over the general overload when the left operand is already an all-of, because an exact
// match beats a conversion to the base class. Without it each further && would nest another pair
// of parentheses.
template <class T>
Impl::MatchAllOf<T> operator&&(const Impl::MatchAllOf<T>& all, const MatcherBase<T>& next) {
  return {all, next};
}
template <class T>
Impl::MatchAnyOf<T> operator||(const MatcherBase<T>& first, const MatcherBase<T>& second) {
  return {first, second};
}
// Only an any-of on the left is extended. In a && b || c the && binds first and its result becomes
// a single part: "( ( a and b ) or c )".
template <class T>
Impl::MatchAnyOf<T> operator||(const Impl::MatchAnyOf<T>& any, const MatcherBase<T>& next) {
  return {any, next};
}
template <class T>
Impl::MatchNotOf<T> operator!(const MatcherBase<T>& inner) {
  return Impl::MatchNotOf<T>(inner);
}

namespace StdString {

// Shared by the matchers that compare plain text. A derived match() must pass the text through
// adjusted() and compare it with wanted(), so that both sides are folded alike; the original
// spelling is kept for describe().
class StringMatcherBase : public MatcherBase<std::string> {
 public:
  StringMatcherBase(std::string operation, std::string wanted, CaseSensitive sensitivity)
      : operation_(std::move(operation)), wanted_(std::move(wanted)), sensitivity_(sensitivity) {}

  std::string describe() const override {
    std::string text = operation_ + ": " + ::gild::debug_text(wanted_);
    if (sensitivity_ == CaseSensitive::No) text += " (case insensitive)";
    return text;
  }

 protected:
  // Folds only the ASCII letters A to Z and ignores the locale; other bytes, such as those of an
  // accented letter in UTF-8, are left alone and must match exactly.
  std::string adjusted(const std::string& text) const {
    if (sensitivity_ == CaseSensitive::Yes) return text;
    std::string lower = text;
    for (char& c : lower) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
  }
  std::string wanted() const { return adjusted(wanted_); }

 private:
  std::string operation_;
  std::string wanted_;
  CaseSensitive sensitivity_;
};

class ContainsMatcher final : public StringMatcherBase {
 public:
  ContainsMatcher(std::string wanted, CaseSensitive sensitivity)
      : StringMatcherBase("contains", std::move(wanted), sensitivity) {}
  bool match(const std::string& text) const override {
    // An empty wanted text is found at position 0, so it matches every text; the prefix and suffix
    // matchers accept it as well.
    return adjusted(text).find(wanted()) != std::string::npos;
  }
};

class StartsWithMatcher final : public StringMatcherBase {
 public:
  StartsWithMatcher(std::string wanted, CaseSensitive sensitivity)
      : StringMatcherBase("starts with", std::move(wanted), sensitivity) {}
  bool match(const std::string& text) const override { return adjusted(text).starts_with(wanted()); }
};

class EndsWithMatcher final : public StringMatcherBase {
 public:
  EndsWithMatcher(std::string wanted, CaseSensitive sensitivity)
      : StringMatcherBase("ends with", std::move(wanted), sensitivity) {}
  bool match(const std::string& text) const override { return adjusted(text).ends_with(wanted()); }
};

class EqualsMatcher final : public StringMatcherBase {
 public:
  EqualsMatcher(std::string wanted, CaseSensitive sensitivity)
      : StringMatcherBase("equals", std::move(wanted), sensitivity) {}
  bool match(const std::string& text) const override { return adjusted(text) == wanted(); }
};

// Does not use the folding base: lower-casing a pattern would change its meaning, for example \D
// (not a digit) into \d (a digit). Case is left to the regex engine through a flag.
class RegexMatcher final : public MatcherBase<std::string> {
 public:
  RegexMatcher(std::string pattern, CaseSensitive sensitivity)
      : pattern_(std::move(pattern)), sensitivity_(sensitivity) {}
  bool match(const std::string& text) const override {
    return ::gild::detail::compat::regex_matches(text, pattern_, sensitivity_ == CaseSensitive::No);
  }
  std::string describe() const override {
    return "matches " + ::gild::debug_text(pattern_) +
           (sensitivity_ == CaseSensitive::Yes ? " case sensitively" : " case insensitively");
  }

 private:
  std::string pattern_;
  CaseSensitive sensitivity_;
};

}  // namespace StdString

inline StdString::ContainsMatcher Contains(const std::string& wanted,
                                           CaseSensitive sensitivity = CaseSensitive::Yes) {
  return {wanted, sensitivity};
}
// Gives the same matcher as Contains, so both spellings match and describe alike.
inline StdString::ContainsMatcher ContainsSubstring(const std::string& wanted,
                                                    CaseSensitive sensitivity = CaseSensitive::Yes) {
  return {wanted, sensitivity};
}
inline StdString::StartsWithMatcher StartsWith(const std::string& wanted,
                                               CaseSensitive sensitivity = CaseSensitive::Yes) {
  return {wanted, sensitivity};
}
inline StdString::EndsWithMatcher EndsWith(const std::string& wanted,
                                           CaseSensitive sensitivity = CaseSensitive::Yes) {
  return {wanted, sensitivity};
}
inline StdString::EqualsMatcher Equals(const std::string& wanted,
                                       CaseSensitive sensitivity = CaseSensitive::Yes) {
  return {wanted, sensitivity};
}
inline StdString::RegexMatcher Matches(const std::string& pattern,
                                       CaseSensitive sensitivity = CaseSensitive::Yes) {
  return {pattern, sensitivity};
}

namespace Floating {

class WithinAbsMatcher final : public MatcherBase<double> {
 public:
  WithinAbsMatcher(double target, double margin) : target_(target), margin_(margin) {}
  bool match(const double& value) const override {
    // Both bounds are inclusive: with target 10 and margin 0.5, 10.5 matches and 10.6 does not.
    // Sums are used because a difference of equal infinities would be NaN; a NaN value never
    // matches.
    return value + margin_ >= target_ && target_ + margin_ >= value;
  }
  std::string describe() const override {
    return "is within " + ::gild::debug_text(margin_) + " of " + ::gild::debug_text(target_);
  }

 private:
  double target_;
  double margin_;
};

class WithinRelMatcher final : public MatcherBase<double> {
 public:
  WithinRelMatcher(double target, double epsilon) : target_(target), epsilon_(epsilon) {}
  bool match(const double& value) const override {
    // Must come before the infinity test, which would otherwise refuse two equal infinities.
    if (value == target_) return true;
    // With one infinite side both the difference and the margin below would be infinite, and
    // infinity against 5 would pass for a positive epsilon.
    if (std::isinf(value) || std::isinf(target_)) return false;
    // Relative to the larger magnitude, so swapping value and target changes nothing. With target
    // 100 and epsilon 0.01, 101 is off by 1 against a margin of 1.01 and matches; 102 is off by 2
    // against 1.02 and does not. Against a target of 0 a nonzero value needs an epsilon of at
    // least 1.
    const double margin = epsilon_ * std::max(std::fabs(value), std::fabs(target_));
    return std::fabs(value - target_) <= margin;
  }
  std::string describe() const override {
    // The epsilon is a fraction and is shown as a percentage: 0.01 reads as one percent.
    return "and " + ::gild::debug_text(target_) + " are within " + ::gild::debug_text(epsilon_ * 100) +
           "% of each other";
  }

 private:
  double target_;
  double epsilon_;
};

// Counts the representable values between two of one type.
template <class F>
class WithinUlpsMatcher final : public MatcherBase<F> {
 public:
  WithinUlpsMatcher(F target, std::uint64_t ulps) : target_(target), ulps_(ulps) {}
  bool match(const F& value) const override {
    // Needed before the bits are compared: a NaN's bits are an ordinary integer, and some NaNs lie
    // one step above infinity.
    if (std::isnan(value) || std::isnan(target_)) return false;
    // Accepts 0.0 against -0.0, which the sign test below would refuse.
    if (value == target_) return true;
    // distance() drops the signs, so without this test -1 and 1 would be 0 steps apart.
    if (std::signbit(value) != std::signbit(target_)) return false;
    return distance(value, target_) <= ulps_;
  }
  std::string describe() const override {
    return "is within " + std::to_string(ulps_) + " ULPs of " + ::gild::debug_text(target_) +
           (std::is_same_v<F, float> ? "f" : "");
  }

 private:
  // Copies the bytes into an unsigned integer of the same size, since reading them through a cast
  // pointer would break the aliasing rules. A float's 32 bits are then widened with zeros.
  static std::uint64_t bits(F value) {
    using Bits = std::conditional_t<sizeof(F) == 4, std::uint32_t, std::uint64_t>;
    Bits raw = 0;
    std::memcpy(&raw, &value, sizeof raw);
    return raw;
  }
  // Neighbouring values of one sign have neighbouring bit patterns in IEEE 754: 1.0f is 0x3F800000
  // and the next float 0x3F800001, a distance of 1. The smaller is taken from the larger because
  // an unsigned difference would wrap below zero.
  static std::uint64_t distance(F first, F second) {
    const std::uint64_t a = bits(std::fabs(first));
    const std::uint64_t b = bits(std::fabs(second));
    return a > b ? a - b : b - a;
  }

  F target_;
  std::uint64_t ulps_;
};

}  // namespace Floating

inline Floating::WithinAbsMatcher WithinAbs(double target, double margin) { return {target, margin}; }
inline Floating::WithinRelMatcher WithinRel(double target, double epsilon) { return {target, epsilon}; }
// The default tolerance is 100 times double's epsilon, about 2.2e-14, far tighter than the
// float-based default of Approx.
inline Floating::WithinRelMatcher WithinRel(double target) {
  return {target, std::numeric_limits<double>::epsilon() * 100};
}
inline Floating::WithinUlpsMatcher<double> WithinULP(double target, std::uint64_t ulps) {
  return {target, ulps};
}
// The target's type decides the size of a step: near 1 it is about 1.2e-7 for float and 2.2e-16
// for double. An integer target converts equally well to both overloads and does not compile.
inline Floating::WithinUlpsMatcher<float> WithinULP(float target, std::uint64_t ulps) {
  return {target, ulps};
}

}  // namespace Matchers

// Catch2 v2 spells the base class here.
template <class T>
using MatcherBase = Matchers::MatcherBase<T>;

}  // namespace Catch

// NOLINTEND(readability-identifier-naming)
namespace gild::detail::compat {

// The matcher's argument type, from its base class.
template <class T>
T matcher_argument(const ::Catch::Matchers::MatcherBase<T>&);

// Gives an empty Verdict on a match and the failure text otherwise. The argument type is read in
// decltype alone, so matcher_argument() is never called and needs no body.
template <class Value, class Matcher>
Verdict matcher_failure(std::string_view assertion, const Value& value, const Matcher& matcher) {
  using Argument = decltype(matcher_argument(matcher));
  // The conversion lets a string literal meet a matcher of std::string and a float one of double.
  // A widened float keeps its rounding: 0.1f differs from 0.1 by about 1.5e-9, so WithinRel(0.1)
  // refuses it.
  if (matcher.match(static_cast<Argument>(value))) return std::nullopt;
  // Shows the value as the check received it, before the conversion.
  return labelled_text(assertion, {}, {{"value", debug_text(value)}, {"matcher", matcher.describe()}});
}

}  // namespace gild::detail::compat
