/*
 * Checks the texts that gild::debug_text gives for numbers, pointers, enumerations, containers and
 * types with a stream operator, and the type names from gild::type_name. Tables of TextCase pair a
 * computed text with the expected one, and a loop compares them under the case's label.
 * Floating-point values get a second test that needs no fixed texts: it reads each text back and
 * tries one digit fewer. The types in namespace app stand for a user's own types, with and without
 * operator<<.
 */
#include "gild/debug_text.hpp"

#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace app {

// Has no operator<<, so its values are shown as the type's name with the number in brackets.
enum Plain { plain_zero, plain_one, plain_two };
// The underlying type is a character type, yet green must be shown as the number 2 and not as the
// character with that code.
enum class Colour : unsigned char { red = 1, green = 2 };
enum class Named { first, second };
// Found by argument-dependent lookup because it sits in the enumeration's own namespace. It must
// win over the type-and-number form, which would give app::Named(1) for second.
std::ostream& operator<<(std::ostream& stream, Named named) {
  return stream << (named == Named::first ? "Named::first" : "Named::second");
}

struct Point {
  int x;
  int y;
};
std::ostream& operator<<(std::ostream& stream, const Point& point) {
  return stream << "Point{" << point.x << ", " << point.y << "}";
}

}  // namespace app

namespace {

// expected is a plain pointer, so the characters it points to must outlive the case; text owns its
// characters.
struct TextCase {
  const char* label;
  std::string text;
  const char* expected;
};

TEST(DebugText, FloatingPointIsTheShortestTextThatReadsBack) {
  // The float must not be widened before it is printed: 0.1f as a double would need
  // 0.10000000149011612 to read back. Negative zero keeps its sign, although it compares equal to
  // 0.
  const TextCase cases[] = {
      {"tenth", gild::debug_text(0.1), "0.1"},
      {"sum that misses 0.3", gild::debug_text(0.1 + 0.2), "0.30000000000000004"},
      {"whole number", gild::debug_text(2.0), "2"},
      {"large", gild::debug_text(1e20), "1e+20"},
      {"small", gild::debug_text(-2.5e-9), "-2.5e-09"},
      {"negative zero", gild::debug_text(-0.0), "-0"},
      {"infinity", gild::debug_text(-std::numeric_limits<double>::infinity()), "-inf"},
      {"not a number", gild::debug_text(std::numeric_limits<double>::quiet_NaN()), "nan"},
      {"float keeps its own precision", gild::debug_text(0.1f), "0.1"},
      {"long double", gild::debug_text(1.5L), "1.5"},
      {"largest double", gild::debug_text(std::numeric_limits<double>::max()), "1.7976931348623157e+308"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(c.text, c.expected) << c.label;
}

// The significant digits of a floating-point text: its mantissa's digits
// without leading zeros, and without trailing zeros of a whole number.
int significant_digits(std::string_view text) {
  // Without an exponent find gives npos, and substr then takes the whole text. "1e+20" leaves the
  // mantissa "1".
  std::string_view mantissa = text.substr(0, text.find('e'));
  // Without a point, trailing zeros only give the number its size: "120" shrinks to "12", which
  // has two significant digits. The size check keeps one character, so "0" is not emptied.
  if (mantissa.find('.') == std::string_view::npos) {
    while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.remove_suffix(1);
  }
  int digits = 0;
  bool leading = true;
  for (const char c : mantissa) {
    // Passes over the sign and the point.
    if (c < '0' || c > '9') continue;
    // Only zeros before the first other digit are dropped: 0.30000000000000004 loses the 0 before
    // its point but keeps the fifteen after the 3, which makes 17 digits.
    if (leading && c == '0') continue;
    leading = false;
    ++digits;
  }
  return digits;
}

// The text must be consumed to its end and give exactly the same double, and the value printed
// with one significant digit fewer must read as a different double.
TEST(DebugText, FloatingPointReadsBackAndNoShorterTextDoes) {
  const double values[] = {0.1,       0.1 + 0.2,      1.0 / 3.0,
                           2.0 / 3.0, 123456.789e100, std::numeric_limits<double>::denorm_min(),
                           -7.0e-300, 120.0};
  for (const double value : values) {
    const std::string text = gild::debug_text(value);
    double read = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), read);
    EXPECT_EQ(error, std::errc()) << text;
    EXPECT_EQ(end, text.data() + text.size()) << text;
    EXPECT_EQ(read, value) << text;
    const int digits = significant_digits(text);
    // A one-digit text has nothing shorter to try, and digits - 2 would be a negative precision,
    // which printf treats as no precision at all.
    if (digits < 2) continue;
    char shorter[64];
    // %e puts one digit before the point and the given number after it, so digits - 2 yields
    // digits - 1 significant digits. For 120.0 digits is 2, the precision is 0, and "1e+02" reads
    // back as 100.
    std::snprintf(shorter, sizeof shorter, "%.*e", digits - 2, value);
    double shorter_read = 0;
    std::from_chars(shorter, shorter + std::char_traits<char>::length(shorter), shorter_read);
    EXPECT_NE(shorter_read, value) << text << " could be " << shorter;
  }
}

TEST(DebugText, PointersAndNull) {
  int value = 7;
  const int* pointer = &value;
  char buffer[32];
  // The address differs from run to run, so the expected text is made here with %p. The table
  // keeps only a pointer to buffer, which therefore has to live until the loop is done.
  std::snprintf(buffer, sizeof buffer, "%p", static_cast<const void*>(pointer));
  const int* null_pointer = nullptr;
  void (*no_function)() = nullptr;
  const TextCase cases[] = {
      {"object pointer", gild::debug_text(pointer), buffer},
      {"null object pointer", gild::debug_text(null_pointer), "nullptr"},
      {"nullptr itself", gild::debug_text(nullptr), "nullptr"},
      {"null function pointer", gild::debug_text(no_function), "nullptr"},
      {"null text pointer", gild::debug_text(static_cast<const char*>(nullptr)), "nullptr"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(c.text, c.expected) << c.label;
}

TEST(DebugText, EnumerationsShowTheirTypeAndValueOrTheirStreamOperator) {
  // std::byte is itself a scoped enumeration without an operator<< for streams, so it takes the
  // same form as app::Colour.
  const TextCase cases[] = {
      {"unscoped", gild::debug_text(app::plain_two), "app::Plain(2)"},
      {"scoped with a char underneath", gild::debug_text(app::Colour::green), "app::Colour(2)"},
      {"scoped with operator<<", gild::debug_text(app::Named::second), "Named::second"},
      {"std::byte", gild::debug_text(std::byte{200}), "std::byte(200)"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(c.text, c.expected) << c.label;
}

TEST(DebugText, OptionalsPairsTuplesAndRanges) {
  // A std::map iterates in key order whatever the order of its initializers, so the expected text
  // starts with "a".
  const std::map<std::string, int> counts{{"b", 2}, {"a", 1}};
  const int c_array[] = {4, 5};
  // Elements follow the same rules as values on their own: texts are quoted and escaped, and 2.0
  // becomes 2. A char is shown as its number, so 'A' gives 65. In the nested case the inner
  // brackets belong to the pair and the outer ones to the optional.
  const TextCase cases[] = {
      {"empty optional", gild::debug_text(std::optional<int>()), "nullopt"},
      {"optional text", gild::debug_text(std::optional<std::string>("hi")), "optional(\"hi\")"},
      {"pair", gild::debug_text(std::pair(1, std::string("x\n"))), "(1, \"x\\n\")"},
      {"tuple", gild::debug_text(std::tuple(true, 2.5, 'A')), "(true, 2.5, 65)"},
      {"empty tuple", gild::debug_text(std::tuple<>()), "()"},
      {"vector", gild::debug_text(std::vector<int>{3, -1, 4}), "[3, -1, 4]"},
      {"empty vector", gild::debug_text(std::vector<int>()), "[]"},
      {"texts", gild::debug_text(std::vector<std::string>{"a", "b\"c"}), "[\"a\", \"b\\\"c\"]"},
      {"set", gild::debug_text(std::set<unsigned>{9, 1}), "[1, 9]"},
      {"map", gild::debug_text(counts), "[(\"a\", 1), (\"b\", 2)]"},
      {"std::array is a range", gild::debug_text(std::array<double, 2>{0.5, 2.0}), "[0.5, 2]"},
      {"C array", gild::debug_text(c_array), "[4, 5]"},
      {"nested",
       gild::debug_text(std::vector<std::optional<std::pair<int, int>>>{std::pair(1, 2), std::nullopt}),
       "[optional((1, 2)), nullopt]"},
      {"bools in a vector<bool>", gild::debug_text(std::vector<bool>{true, false}), "[true, false]"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(c.text, c.expected) << c.label;
}

TEST(DebugText, TypesWithAStreamOperator) {
  // The path's text is in quotes because the standard operator<< for paths writes it as
  // std::quoted does.
  const TextCase cases[] = {
      {"user type", gild::debug_text(app::Point{1, -2}), "Point{1, -2}"},
      {"user type in a range", gild::debug_text(std::vector<app::Point>{{0, 0}}), "[Point{0, 0}]"},
      // A path is a range of paths too; its own operator<< wins.
      {"path", gild::debug_text(std::filesystem::path("/tmp/a b")), "\"/tmp/a b\""},
  };
  for (const TextCase& c : cases) EXPECT_EQ(c.text, c.expected) << c.label;
}

TEST(DebugText, EarlierFormsAreUnchanged) {
  // An unsigned char counts as a number both alone and as an element, so the value 10 gives "10"
  // and not a line break.
  const TextCase cases[] = {
      {"int", gild::debug_text(-3), "-3"},
      {"unsigned char is a number", gild::debug_text(static_cast<unsigned char>(10)), "10"},
      {"text", gild::debug_text(std::string("a\tb")), "\"a\\tb\""},
      {"string literal", gild::debug_text("q"), "\"q\""},
      {"bytes", gild::debug_text(std::vector<std::uint8_t>{1, 255}), "[1, 255]"},
      {"bool", gild::debug_text(false), "false"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(c.text, c.expected) << c.label;
}

TEST(TypeName, ReadsAsTheSourceSpellsIt) {
  // What std::type_info::name() returns is up to the implementation, and GCC and Clang give a
  // mangled name, so a readable one has to be derived from it.
  EXPECT_EQ(gild::type_name(typeid(std::runtime_error)), "std::runtime_error");
  EXPECT_EQ(gild::type_name(typeid(app::Point)), "app::Point");
  EXPECT_EQ(gild::type_name(typeid(int)), "int");
}

}  // namespace
