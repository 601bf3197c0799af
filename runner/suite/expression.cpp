// The failure texts of the expression checks (gild/expression.hpp).

#include "gild/expression.hpp"

#include <string>

#include "suite/failure_text.hpp"

namespace gild::detail {
namespace {

// "GILD_CHECK(a == b)", as the source spells it.
std::string written(const ExpressionText& text) {
  std::string call(text.macro_name);
  call += '(';
  call += text.expression;
  call += ')';
  return call;
}

}  // namespace

std::string unprintable_text(const std::type_info& type) { return "<unprintable " + type_name(type) + ">"; }

// A null `value` means there is no operand text to show, so the report ends after its head;
// otherwise a single value line follows.
std::string boolean_failure_text(const ExpressionText& text, const std::string* value) {
  if (value == nullptr) return failure_text(written(text), {}, {});
  return failure_text(written(text), {}, {{"value", *value}});
}

std::string relation_failure_text(const ExpressionText& text, const std::string& left,
                                  const std::string& right) {
  return failure_text(written(text), {}, {{"left", left}, {"right", right}});
}

// The difference goes in as the body, not as a labelled value, because it spans several lines and
// brings its own leading newline. The two texts must differ for it to have a place to name.
std::string lines_failure_text(const ExpressionText& text, std::string_view left, std::string_view right) {
  return failure_text(written(text), {}, lines_difference_text(left, right), {});
}

}  // namespace gild::detail
