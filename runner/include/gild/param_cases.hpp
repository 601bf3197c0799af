#pragma once
// One case per row of a table, or per type of a list:
//
//   struct Sum { std::string_view label; int a, b, total; };
//   constexpr Sum sums[] = {{"small", 1, 2, 3}, {"negative", -1, -2, -3}};
//   GILD_TEST_P(adds, sums, row) { gild::check_eq(row.a + row.b, row.total); }
//
//   GILD_TEST_T(holds_one, T, int, std::string, std::vector<int>) {
//     T value{};
//     gild::check_eq(std::vector<T>{value}.size(), 1u);
//   }
//
// GILD_TEST_P(name, rows, row) makes a case "name::<label>" for each row of
// `rows`, a built-in array or std::array defined before it: the label is the
// row's `label` member when it has one that converts to std::string_view,
// else the row's index. The body sees the row as `row` (a const reference).
// GILD_TEST_T(name, T, types...) makes a case "name::<type>" for each type,
// named as the list spells it; the body sees the type as T. A type with a
// comma in it stands in parentheses, `(std::map<int, long>)`, and a list that
// an alias holds is one gild::Types:
//
//   using Widths = gild::Types<std::int16_t, std::int32_t>;
//   GILD_TEST_T(wraps, T, Widths) { ... }               // named by the compiler's type names
//   GILD_TEST_T(holds, T, int, (std::map<int, long>)) { ... }
//
// Every one is a case of its own: listed, filtered, sharded, discovered and
// reported alone. A display text and marks (case_marks.hpp) follow the row
// name of GILD_TEST_P, GILD_TEST_P(adds, sums, row, "adds two numbers",
// gild::tags("math")), and go with the name in parentheses for GILD_TEST_T:
// GILD_TEST_T((holds, "holds one value", gild::serial), T, int, long). The
// display text takes the name's place in the cases' names.
//
// The macro defines `name` as the cases' list: for an explicit table, give
// it to gild::join_tables (it converts to std::span<const TestEntry>).

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "gild/case.hpp"
#include "gild/debug_text.hpp"
#include "gild/entry.hpp"
#include "gild/registration.hpp"
#include "gild/test_macros.hpp"

namespace gild {

// A list of types that an alias holds, for GILD_TEST_T:
//   using Widths = gild::Types<std::int8_t, std::int16_t>;
//   GILD_TEST_T(wraps, T, Widths) { ... }
template <class... Listed>
struct Types {};

}  // namespace gild

namespace gild::detail {

template <class Rows>
struct RowCount : std::tuple_size<Rows> {};
template <class Row, std::size_t N>
struct RowCount<Row[N]> : std::integral_constant<std::size_t, N> {};

template <class Rows>
inline constexpr std::size_t row_count = RowCount<std::remove_cv_t<std::remove_reference_t<Rows>>>::value;

template <class Rows>
using row_type = std::remove_cvref_t<decltype(std::declval<const Rows&>()[0])>;

// Laid out by hand: clang-format 14 mangles requires-clauses.
// clang-format off
template <class Row>
concept labelled_row = requires(const Row& row) { std::string_view(row.label); };
// clang-format on

template <class Row>
std::string row_label(const Row& row, std::size_t index) {
  if constexpr (labelled_row<Row>) {
    return std::string(std::string_view(row.label));
  } else {
    return std::to_string(index);
  }
}

// The entry of one row or type: `base` with its name and function.
TestEntry derived_entry(const TestEntry& base, std::string_view name, EntryFunction run);
// The spellings of a macro's comma-separated type list, split where a comma
// stands outside brackets; empty when they are not `count`.
void split_type_list(std::string_view list, std::string* names, std::size_t count);

// The cases of GILD_TEST_P: Cases::gild_run_row<I> runs row I.
template <class Cases, std::size_t Count>
class RowCases {
  static_assert(Count > 0, "GILD_TEST_P needs a table with at least one row");

 public:
  template <class Rows>
  RowCases(const Case& base, const Rows& rows) : RowCases(base, rows, std::make_index_sequence<Count>()) {}
  RowCases(const RowCases&) = delete;
  RowCases& operator=(const RowCases&) = delete;
  ~RowCases() = default;

  const TestEntry* begin() const noexcept { return entries_; }
  const TestEntry* end() const noexcept { return entries_ + Count; }
  const TestEntry* data() const noexcept { return entries_; }
  std::size_t size() const noexcept { return Count; }

 private:
  template <class Rows, std::size_t... Index>
  RowCases(const Case& base, const Rows& rows, std::index_sequence<Index...>)
      : names_{(std::string(base.entry.name) + "::" + row_label(rows[Index], Index))...},
        entries_{derived_entry(base.entry, names_[Index], test<&Cases::template gild_run_row<Index>>())...},
        registration_(entries_, Count) {}

  std::string names_[Count];
  TestEntry entries_[Count];
  Registration registration_;
};

// The cases of GILD_TEST_T: Cases::gild_run_type<T> runs type T.
template <class Cases, class... Types>
class TypeCases {
  static constexpr std::size_t count = sizeof...(Types);

 public:
  TypeCases(const Case& base, std::string_view spelled)
      : names_{}, entries_{}, registration_(entries_, count) {
    split_type_list(spelled, names_, count);
    std::size_t index = 0;
    ((entries_[index] = derived_entry(base.entry, name_of(base, index, typeid(Types)),
                                      test<&Cases::template gild_run_type<Types>>()),
      ++index),
     ...);
  }
  TypeCases(const TypeCases&) = delete;
  TypeCases& operator=(const TypeCases&) = delete;
  ~TypeCases() = default;

  const TestEntry* begin() const noexcept { return entries_; }
  const TestEntry* end() const noexcept { return entries_ + count; }
  const TestEntry* data() const noexcept { return entries_; }
  std::size_t size() const noexcept { return count; }

 private:
  std::string_view name_of(const Case& base, std::size_t index, const std::type_info& type) {
    if (names_[index].empty()) names_[index] = type_name(type);
    names_[index] = std::string(base.entry.name) + "::" + names_[index];
    return names_[index];
  }

  std::string names_[count];
  TestEntry entries_[count];
  Registration registration_;
};

// The cases of a type list, given as types or as one gild::Types alias.
template <class Cases, class... Listed>
struct TypeCasesFor {
  using type = TypeCases<Cases, Listed...>;
};
template <class Cases, class... Listed>
struct TypeCasesFor<Cases, ::gild::Types<Listed...>> {
  using type = TypeCases<Cases, Listed...>;
};
template <class Cases, class... Listed>
using TypeCasesOf = typename TypeCasesFor<Cases, Listed...>::type;

}  // namespace gild::detail

// clang-format off
// `(a, b)` as `a, b`; anything else as it is.
#define GILD_DETAIL_UNPAREN(x) GILD_DETAIL_UNPAREN_OF(GILD_DETAIL_UNPAREN_STRIP x)
#define GILD_DETAIL_UNPAREN_STRIP(...) GILD_DETAIL_UNPAREN_STRIP __VA_ARGS__
#define GILD_DETAIL_UNPAREN_OF(...) GILD_DETAIL_UNPAREN_PASTE(__VA_ARGS__)
#define GILD_DETAIL_UNPAREN_PASTE(...) GILD_DETAIL_UNPAREN_DONE_##__VA_ARGS__
#define GILD_DETAIL_UNPAREN_DONE_GILD_DETAIL_UNPAREN_STRIP
#define GILD_DETAIL_STRINGIFY(...) #__VA_ARGS__

// Each of up to 48 types of a GILD_TEST_T, its parentheses taken off.
#define GILD_DETAIL_TYPE_LIST(...) GILD_DETAIL_CAT(GILD_DETAIL_TYPES_, GILD_DETAIL_COUNT(__VA_ARGS__))(__VA_ARGS__)
#define GILD_DETAIL_COUNT(...) GILD_DETAIL_COUNT_AT(__VA_ARGS__, 48, 47, 46, 45, 44, 43, 42, 41, 40, 39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0)
#define GILD_DETAIL_COUNT_AT(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, _17, _18, _19, _20, _21, _22, _23, _24, _25, _26, _27, _28, _29, _30, _31, _32, _33, _34, _35, _36, _37, _38, _39, _40, _41, _42, _43, _44, _45, _46, _47, _48, count, ...) count
#define GILD_DETAIL_TYPES_1(type) GILD_DETAIL_UNPAREN(type)
#define GILD_DETAIL_TYPES_2(type, ...) GILD_DETAIL_UNPAREN(type), GILD_DETAIL_TYPES_1(__VA_ARGS__)
#define GILD_DETAIL_TYPES_3(type, ...) GILD_DETAIL_UNPAREN(type), GILD_DETAIL_TYPES_2(__VA_ARGS__)
#define GILD_DETAIL_TYPES_4(type, ...) GILD_DETAIL_UNPAREN(type), GILD_DETAIL_TYPES_3(__VA_ARGS__)
#define GILD_DETAIL_TYPES_5(type, ...) GILD_DETAIL_UNPAREN(type), GILD_DETAIL_TYPES_4(__VA_ARGS__)
#define GILD_DETAIL_TYPES_6(type, ...) GILD_DETAIL_UNPAREN(type), GILD_DETAIL_TYPES_5(__VA_ARGS__)
#define GILD_DETAIL_TYPES_7(type, ...) GILD_DETAIL_UNPAREN(type), GILD_DETAIL_TYPES_6(__VA_ARGS__)
#define GILD_DETAIL_TYPES_8(type, ...) GILD_DETAIL_UNPAREN(type), GILD_DETAIL_TYPES_7(__VA_ARGS__)
#define GILD_DETAIL_TYPES_9(type, ...) GILD_DETAIL_UNPAREN(type), GILD_DETAIL_TYPES_8(__VA_ARGS__)
#define GILD_DETAIL_TYPES_10(type, ...) GILD_DETAIL_UNPAREN(type), GILD_DETAIL_TYPES_9(__VA_ARGS__)
#define GILD_DETAIL_TYPES_11(type, ...) GILD_DETAIL_UNPAREN(type), GILD_DETAIL_TYPES_10(__VA_ARGS__)
#define GILD_DETAIL_TYPES_12(type, ...) GILD_DETAIL_UNPAREN(type), GILD_DETAIL_TYPES_11(__VA_ARGS__)
#define GILD_DETAIL_TYPES_13(type, ...) GILD_DETAIL_UNPAREN(type), GILD_DETAIL_TYPES_12(__VA_ARGS__)
#define GILD_DETAIL_TYPES_14(type, ...) GILD_DETAIL_UNPAREN(type), GILD_DETAIL_TYPES_13(__VA_ARGS__)
#define GILD_DETAIL_TYPES_15(type, ...) GILD_DETAIL_UNPAREN(type), GILD_DETAIL_TYPES_14(__VA_ARGS__)
#define GILD_DETAIL_TYPES_16(type, ...) GILD_DETAIL_UNPAREN(type), GILD_DETAIL_TYPES_15(__VA_ARGS__)
#define GILD_DETAIL_TYPES_17(type, ...) GILD_DETAIL_UNPAREN(type), GILD_DETAIL_TYPES_16(__VA_ARGS__)
#define GILD_DETAIL_TYPES_18(type, ...) GILD_DETAIL_UNPAREN(type), GILD_DETAIL_TYPES_17(__VA_ARGS__)
#define GILD_DETAIL_TYPES_19(type, ...) GILD_DETAIL_UNPAREN(type), GILD_DETAIL_TYPES_18(__VA_ARGS__)
#define GILD_DETAIL_TYPES_20(type, ...) GILD_DETAIL_UNPAREN(type), GILD_DETAIL_TYPES_19(__VA_ARGS__)
#define GILD_DETAIL_TYPES_21(type, ...) GILD_DETAIL_UNPAREN(type), GILD_DETAIL_TYPES_20(__VA_ARGS__)
#define GILD_DETAIL_TYPES_22(type, ...) GILD_DETAIL_UNPAREN(type), GILD_DETAIL_TYPES_21(__VA_ARGS__)
#define GILD_DETAIL_TYPES_23(type, ...) GILD_DETAIL_UNPAREN(type), GILD_DETAIL_TYPES_22(__VA_ARGS__)
#define GILD_DETAIL_TYPES_24(type, ...) GILD_DETAIL_UNPAREN(type), GILD_DETAIL_TYPES_23(__VA_ARGS__)
#define GILD_DETAIL_TYPES_25(type, ...) GILD_DETAIL_UNPAREN(type), GILD_DETAIL_TYPES_24(__VA_ARGS__)
#define GILD_DETAIL_TYPES_26(type, ...) GILD_DETAIL_UNPAREN(type), GILD_DETAIL_TYPES_25(__VA_ARGS__)
#define GILD_DETAIL_TYPES_27(type, ...) GILD_DETAIL_UNPAREN(type), GILD_DETAIL_TYPES_26(__VA_ARGS__)
#define GILD_DETAIL_TYPES_28(type, ...) GILD_DETAIL_UNPAREN(type), GILD_DETAIL_TYPES_27(__VA_ARGS__)
#define GILD_DETAIL_TYPES_29(type, ...) GILD_DETAIL_UNPAREN(type), GILD_DETAIL_TYPES_28(__VA_ARGS__)
#define GILD_DETAIL_TYPES_30(type, ...) GILD_DETAIL_UNPAREN(type), GILD_DETAIL_TYPES_29(__VA_ARGS__)
#define GILD_DETAIL_TYPES_31(type, ...) GILD_DETAIL_UNPAREN(type), GILD_DETAIL_TYPES_30(__VA_ARGS__)
#define GILD_DETAIL_TYPES_32(type, ...) GILD_DETAIL_UNPAREN(type), GILD_DETAIL_TYPES_31(__VA_ARGS__)
#define GILD_DETAIL_TYPES_33(type, ...) GILD_DETAIL_UNPAREN(type), GILD_DETAIL_TYPES_32(__VA_ARGS__)
#define GILD_DETAIL_TYPES_34(type, ...) GILD_DETAIL_UNPAREN(type), GILD_DETAIL_TYPES_33(__VA_ARGS__)
#define GILD_DETAIL_TYPES_35(type, ...) GILD_DETAIL_UNPAREN(type), GILD_DETAIL_TYPES_34(__VA_ARGS__)
#define GILD_DETAIL_TYPES_36(type, ...) GILD_DETAIL_UNPAREN(type), GILD_DETAIL_TYPES_35(__VA_ARGS__)
#define GILD_DETAIL_TYPES_37(type, ...) GILD_DETAIL_UNPAREN(type), GILD_DETAIL_TYPES_36(__VA_ARGS__)
#define GILD_DETAIL_TYPES_38(type, ...) GILD_DETAIL_UNPAREN(type), GILD_DETAIL_TYPES_37(__VA_ARGS__)
#define GILD_DETAIL_TYPES_39(type, ...) GILD_DETAIL_UNPAREN(type), GILD_DETAIL_TYPES_38(__VA_ARGS__)
#define GILD_DETAIL_TYPES_40(type, ...) GILD_DETAIL_UNPAREN(type), GILD_DETAIL_TYPES_39(__VA_ARGS__)
#define GILD_DETAIL_TYPES_41(type, ...) GILD_DETAIL_UNPAREN(type), GILD_DETAIL_TYPES_40(__VA_ARGS__)
#define GILD_DETAIL_TYPES_42(type, ...) GILD_DETAIL_UNPAREN(type), GILD_DETAIL_TYPES_41(__VA_ARGS__)
#define GILD_DETAIL_TYPES_43(type, ...) GILD_DETAIL_UNPAREN(type), GILD_DETAIL_TYPES_42(__VA_ARGS__)
#define GILD_DETAIL_TYPES_44(type, ...) GILD_DETAIL_UNPAREN(type), GILD_DETAIL_TYPES_43(__VA_ARGS__)
#define GILD_DETAIL_TYPES_45(type, ...) GILD_DETAIL_UNPAREN(type), GILD_DETAIL_TYPES_44(__VA_ARGS__)
#define GILD_DETAIL_TYPES_46(type, ...) GILD_DETAIL_UNPAREN(type), GILD_DETAIL_TYPES_45(__VA_ARGS__)
#define GILD_DETAIL_TYPES_47(type, ...) GILD_DETAIL_UNPAREN(type), GILD_DETAIL_TYPES_46(__VA_ARGS__)
#define GILD_DETAIL_TYPES_48(type, ...) GILD_DETAIL_UNPAREN(type), GILD_DETAIL_TYPES_47(__VA_ARGS__)
// clang-format on

// Names, base classes and declarators cannot stand in parentheses.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define GILD_DETAIL_TEST_P_AT(counter, arguments, name, rows, row, ...)                                      \
  GILD_DETAIL_CHECK_IDENTIFIER("GILD_TEST_P", #name);                                                        \
  namespace {                                                                                                \
  struct GILD_DETAIL_CAT(gild_row_case_, counter) {                                                          \
    using Row = ::gild::detail::row_type<decltype(rows)>;                                                    \
    static void gild_case_body(const Row&);                                                                  \
    template <::std::size_t Index>                                                                           \
    static void gild_run_row() {                                                                             \
      gild_case_body((rows)[Index]);                                                                         \
    }                                                                                                        \
  };                                                                                                         \
  }                                                                                                          \
  constexpr auto GILD_DETAIL_CAT(gild_case_name_, counter) = ::gild::detail::join_text(                      \
      gild_group_scope::prefix, ::gild::detail::display_text(#name __VA_OPT__(, ) __VA_ARGS__));             \
  constexpr auto GILD_DETAIL_CAT(gild_case_marks_, counter) =                                                \
      ::gild::detail::merge_marks(gild_group_scope::marks __VA_OPT__(, ) __VA_ARGS__);                       \
  static const ::gild::detail::RowCases<GILD_DETAIL_CAT(gild_row_case_, counter),                            \
                                        ::gild::detail::row_count<decltype(rows)>>                           \
      name{                                                                                                  \
          ::gild::detail::with_marks(                                                                        \
              ::gild::detail::macro_case(GILD_DETAIL_CAT(gild_case_name_, counter).view(), #name, arguments, \
                                         "GILD_TEST_P(", {}, ::gild::detail::invocation_location()),         \
              GILD_DETAIL_CAT(gild_case_marks_, counter)),                                                   \
          rows};                                                                                             \
  void GILD_DETAIL_CAT(gild_row_case_, counter)::gild_case_body([[maybe_unused]] const Row& row)

// GILD_TEST_P(name, rows, row) or GILD_TEST_P(name, rows, row, "display name", marks...)
#define GILD_TEST_P(...) GILD_DETAIL_TEST_P_AT(__COUNTER__, #__VA_ARGS__, __VA_ARGS__)

#define GILD_DETAIL_TEST_T_AT(counter, arguments, head, type_parameter, ...) \
  GILD_DETAIL_TEST_T_HEAD(counter, arguments, type_parameter, (__VA_ARGS__), GILD_DETAIL_UNPAREN(head))

#define GILD_DETAIL_TEST_T_HEAD(counter, arguments, type_parameter, types, ...) \
  GILD_DETAIL_TEST_T_CASES(counter, arguments, type_parameter, types, __VA_ARGS__)

#define GILD_DETAIL_TEST_T_CASES(counter, arguments, type_parameter, types, name, ...)                       \
  GILD_DETAIL_CHECK_IDENTIFIER("GILD_TEST_T", #name);                                                        \
  namespace {                                                                                                \
  struct GILD_DETAIL_CAT(gild_type_case_, counter) {                                                         \
    template <class type_parameter>                                                                          \
    static void gild_case_body();                                                                            \
    template <class Type>                                                                                    \
    static void gild_run_type() {                                                                            \
      gild_case_body<Type>();                                                                                \
    }                                                                                                        \
  };                                                                                                         \
  }                                                                                                          \
  constexpr auto GILD_DETAIL_CAT(gild_case_name_, counter) = ::gild::detail::join_text(                      \
      gild_group_scope::prefix, ::gild::detail::display_text(#name __VA_OPT__(, ) __VA_ARGS__));             \
  constexpr auto GILD_DETAIL_CAT(gild_case_marks_, counter) =                                                \
      ::gild::detail::merge_marks(gild_group_scope::marks __VA_OPT__(, ) __VA_ARGS__);                       \
  static const ::gild::detail::TypeCasesOf<GILD_DETAIL_CAT(gild_type_case_, counter),                        \
                                           GILD_DETAIL_TYPE_LIST types>                                      \
      name{                                                                                                  \
          ::gild::detail::with_marks(                                                                        \
              ::gild::detail::macro_case(GILD_DETAIL_CAT(gild_case_name_, counter).view(), #name, arguments, \
                                         "GILD_TEST_T(", {}, ::gild::detail::invocation_location()),         \
              GILD_DETAIL_CAT(gild_case_marks_, counter)),                                                   \
          GILD_DETAIL_STRINGIFY types};                                                                      \
  template <class type_parameter>                                                                            \
  void GILD_DETAIL_CAT(gild_type_case_, counter)::gild_case_body()

// NOLINTEND(bugprone-macro-parentheses)

// GILD_TEST_T(name, T, types...) or GILD_TEST_T((name, "display name", marks...), T, types...)
#define GILD_TEST_T(...) GILD_DETAIL_TEST_T_AT(__COUNTER__, #__VA_ARGS__, __VA_ARGS__)
