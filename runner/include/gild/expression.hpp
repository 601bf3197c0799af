#pragma once
// Checks written as the expression they check:
//
//   GILD_CHECK(parse("7") == 7);      // fatal: a failure ends the case
//   GILD_EXPECT(queue.size() < 10u);  // non-fatal: recorded, the case goes on
//   GILD_CHECK(file.is_open());       // a plain boolean
//
// The macro takes the expression apart at its top-level comparison
// (==, !=, <, <=, >, >=) and shows, when it does not hold, the expression as
// written and both operands with debug_text; the position is the macro's:
//
//   assertion `GILD_CHECK(parse("7") == 7)` failed
//     left: 8
//    right: 7
//
// A plain boolean shows its operand's value unless it is a bool. Operands
// compare as check_eq's do: integers of mixed signedness by their
// mathematical values, a pointer against nullptr or 0. A value that
// debug_text cannot show appears as "<unprintable T>" rather than stopping
// the build. Two texts compared with == where either holds a line break show
// the line diff that check_lines_eq shows.
//
// `a && b` and `a || b` (and `&`, `|`, `^`, `<=>`) are not taken apart:
// they stop the build with a message that says to parenthesise them, and
// GILD_CHECK((a && b)) checks them as one boolean; so does a conditional
// `c ? a : b`, which must be parenthesised to compile.
//
// For headers that make checks of their own shape (another framework's
// macros): GILD_DETAIL_CHECK_EXPRESSION(disposition, macro_name, negate, expr)
// is the macro behind both, showing macro_name in the text and, with negate,
// failing when the expression holds; gild::detail::expression_verdict of
// GILD_DETAIL_DECOMPOSE(macro_name, negate, expr) gives the Verdict without
// concluding it, so that lines can be added first, and
// expression_verdict<relation>(text, a, b) the same for two values.

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "gild/check_failures.hpp"
#include "gild/compare.hpp"
#include "gild/debug_text.hpp"
#include "gild/source_location.hpp"

namespace gild::detail {

// What a failure text names: the macro as the source spells it, the
// expression as written, whether the check wants it false, and where it
// stands. A check's own is a constant of its call site (pointers, not
// string_views, which would need a constructor there).
struct ExpressionText {
  const char* macro_name;
  const char* expression;
  bool negate = false;
  SourceLocation where{};
};

std::string unprintable_text(const std::type_info& type);
std::string boolean_failure_text(const ExpressionText& text, const std::string* value);
std::string relation_failure_text(const ExpressionText& text, const std::string& left,
                                  const std::string& right);
// For two texts of which either has several lines: where they differ.
std::string lines_failure_text(const ExpressionText& text, std::string_view left, std::string_view right);

// A value's text in an expression check: the printer first, then debug_text,
// else the placeholder.
template <class T>
std::string shown_text(const T& value) {
  if constexpr (has_debug_printer<T>) {
    return DebugPrinter<T>::text(value);
  } else if constexpr (debug_printable<T>) {
    return debug_text(value);
  } else {
    return unprintable_text(typeid(T));
  }
}

template <class T>
inline constexpr bool parenthesise_it = false;

// A text that holds its characters (not a pointer, which compares by
// address).
template <class T>
concept owned_text = !std::is_pointer_v<T> && std::is_convertible_v<const T&, std::string_view>;

// `p == 0` for a pointer-like p: the 0 has lost its being a literal on its
// way into the check, so it is taken as the null pointer it spelled.
// Laid out by hand: clang-format 14 mangles requires-clauses.
// clang-format off
template <class L, class R>
concept null_against_zero = std::is_integral_v<R> && !std::is_same_v<R, bool> &&
    requires(const L& left) { left == nullptr; } &&
    !requires(const L& left, const R& right) { left == right; };
// clang-format on

template <Relation relation, class L, class R>
bool expression_holds(const L& left, const R& right) {
  if constexpr (null_against_zero<L, R> || null_against_zero<R, L>) {
    static_assert(relation == Relation::equal || relation == Relation::not_equal,
                  "a pointer compares with 0 only by == and !=");
    bool both_null = false;
    if constexpr (null_against_zero<L, R>) {
      both_null = static_cast<bool>(left == nullptr) && right == 0;
    } else {
      both_null = static_cast<bool>(right == nullptr) && left == 0;
    }
    return relation == Relation::equal ? both_null : !both_null;
  } else {
    return holds<relation>(left, right);
  }
}

template <Relation relation, class L, class R>
Verdict expression_verdict(const ExpressionText& text, const L& left, const R& right) {
  if (expression_holds<relation>(left, right) != text.negate) return std::nullopt;
  if constexpr (relation == Relation::equal && owned_text<L> && owned_text<R>) {
    const std::string_view left_text(left);
    const std::string_view right_text(right);
    if (!text.negate &&
        (left_text.find('\n') != std::string_view::npos || right_text.find('\n') != std::string_view::npos)) {
      return lines_failure_text(text, left_text, right_text);
    }
  }
  return relation_failure_text(text, shown_text(left), shown_text(right));
}

inline Verdict expression_verdict(const ExpressionText& text, bool value) {
  if (value != text.negate) return std::nullopt;
  return boolean_failure_text(text, nullptr);
}

// Each operator that the decomposition cannot take, with the message that
// says what to write instead.
#define GILD_DETAIL_REFUSED_OPERATOR(op)                                                                  \
  template <class Right>                                                                                  \
  friend void operator op(const Self&, const Right&) {                                                    \
    static_assert(parenthesise_it<Right>,                                                                 \
                  "an expression check cannot take apart &&, ||, &, |, ^ or <=>: parenthesise it, as in " \
                  "GILD_CHECK((a && b)), to check it as one boolean, or check each operand on its own");  \
  }

// An operand's type as a value: a template argument that is a value brings
// no namespace into the lookup of the operators written after the operand,
// where a type would (std's dozens of operator== templates, for a
// std::string), and that lookup is most of what a check costs to compile.
template <class T>
void operand_key(T*) {}
template <class T>
T operand_type(void (*)(T*));

template <auto key>
struct Operand;

// A comparison taken apart: the first operand, which holds the text, and
// the second; two pointers, which a call returns in registers. Followed by
// && or || it is refused as the operand is.
// The refused operators are never called (their bodies stop the compiler),
// so -Weffc++'s "always evaluates both arguments" has nothing to warn of.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Weffc++"

template <Relation relation, auto key, class R>
struct Compared {
  using Self = Compared;
  const Operand<key>* left;
  const R& right;

  GILD_DETAIL_REFUSED_OPERATOR(&&)
  GILD_DETAIL_REFUSED_OPERATOR(||)
};

// The expression's first operand, waiting for its comparison.
template <auto key>
struct Operand {
  using Self = Operand;
  using L = decltype(::gild::detail::operand_type(key));
  const ExpressionText* text;
  const L& value;

  template <class R>
  Compared<Relation::equal, key, R> operator==(const R& right) const {
    return {this, right};
  }
  template <class R>
  Compared<Relation::not_equal, key, R> operator!=(const R& right) const {
    return {this, right};
  }
  template <class R>
  Compared<Relation::less, key, R> operator<(const R& right) const {
    return {this, right};
  }
  template <class R>
  Compared<Relation::less_equal, key, R> operator<=(const R& right) const {
    return {this, right};
  }
  template <class R>
  Compared<Relation::greater, key, R> operator>(const R& right) const {
    return {this, right};
  }
  template <class R>
  Compared<Relation::greater_equal, key, R> operator>=(const R& right) const {
    return {this, right};
  }

  GILD_DETAIL_REFUSED_OPERATOR(&&)
  GILD_DETAIL_REFUSED_OPERATOR(||)
  GILD_DETAIL_REFUSED_OPERATOR(&)
  GILD_DETAIL_REFUSED_OPERATOR(|)
  GILD_DETAIL_REFUSED_OPERATOR(^)
  GILD_DETAIL_REFUSED_OPERATOR(<=>)
};

#pragma GCC diagnostic pop
#undef GILD_DETAIL_REFUSED_OPERATOR

template <Relation relation, auto key, class R>
Verdict expression_verdict(const Compared<relation, key, R>& compared) {
  return expression_verdict<relation>(*compared.left->text, compared.left->value, compared.right);
}

template <auto key>
const ExpressionText& text_of(const Operand<key>& operand) {
  return *operand.text;
}

template <Relation relation, auto key, class R>
const ExpressionText& text_of(const Compared<relation, key, R>& compared) {
  return *compared.left->text;
}

template <auto key>
Verdict expression_verdict(const Operand<key>& operand) {
  using L = typename Operand<key>::L;
  if constexpr (std::is_same_v<L, bool>) {
    return expression_verdict(*operand.text, operand.value);
  } else {
    if (static_cast<bool>(operand.value) != operand.text->negate) return std::nullopt;
    const std::string value = shown_text(operand.value);
    return boolean_failure_text(*operand.text, &value);
  }
}

// The start of the decomposition: `head <=> a == b` is `(head <=> a) == b`,
// since <=> binds after the shifts and arithmetic but before every other
// comparison; and unlike a first `<=`, it draws no compiler's warning about
// a comparison inside another. The head is a temporary that lives to the
// end of the full expression; the text it points to lives as long.
struct ExpressionHead {
  const ExpressionText* text;

  template <class L>
  friend Operand<&operand_key<L>> operator<=>(ExpressionHead head, const L& value) {
    return {head.text, value};
  }
};

// The address of a temporary, which lives to the end of the full expression.
inline const ExpressionText* lasting(const ExpressionText& text) { return &text; }

// Concluded at the position that the decomposed expression's text carries.
template <class Decomposed>
void check_expression(Disposition disposition, const Decomposed& decomposed) {
  conclude(disposition, expression_verdict(decomposed), text_of(decomposed).where);
}

}  // namespace gild::detail

// Kept for headers that put them around GILD_DETAIL_DECOMPOSE when the
// decomposition drew a warning; it draws none now.
#define GILD_DETAIL_SUPPRESS_PARENTHESES_WARNINGS
#define GILD_DETAIL_RESTORE_WARNINGS

// The expression taken apart, for gild::detail::expression_verdict:
//   ::gild::detail::Verdict verdict =
//       ::gild::detail::expression_verdict(GILD_DETAIL_DECOMPOSE("CHECK", false, a == b));
#define GILD_DETAIL_DECOMPOSE(macro_name, negate, ...)                                   \
  ::gild::detail::ExpressionHead{::gild::detail::lasting(::gild::detail::ExpressionText{ \
      macro_name, #__VA_ARGS__, negate, ::gild::SourceLocation::current()})} <=> __VA_ARGS__

// A statement: the check, concluded at the macro's position. Its texts and
// position are a constant of the call site, and everything but taking the
// expression apart happens in check_expression, made once per pair of
// operand types, so that a check costs its call site little code.
#define GILD_DETAIL_CHECK_EXPRESSION(disposition, macro_name, negate, ...)                                   \
  do {                                                                                                       \
    static constexpr ::gild::detail::ExpressionText gild_expression_text{macro_name, #__VA_ARGS__, negate,   \
                                                                         ::gild::SourceLocation::current()}; \
    ::gild::detail::check_expression(disposition,                                                            \
                                     ::gild::detail::ExpressionHead{&gild_expression_text} <=> __VA_ARGS__); \
  } while (false)

#define GILD_CHECK(...) GILD_DETAIL_CHECK_EXPRESSION(::gild::detail::fatal, "GILD_CHECK", false, __VA_ARGS__)
#define GILD_EXPECT(...) \
  GILD_DETAIL_CHECK_EXPRESSION(::gild::detail::non_fatal, "GILD_EXPECT", false, __VA_ARGS__)
