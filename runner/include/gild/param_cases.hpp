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
// named as the list spells it; the body sees the type as T. Every one is a
// case of its own: listed, filtered, sharded, discovered and reported alone.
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

}  // namespace gild::detail

// Names, base classes and declarators cannot stand in parentheses.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define GILD_DETAIL_TEST_P_AT(counter, arguments, name, rows, row)                                        \
  GILD_DETAIL_CHECK_IDENTIFIER("GILD_TEST_P", #name);                                                     \
  namespace {                                                                                             \
  struct GILD_DETAIL_CAT(gild_row_case_, counter) {                                                       \
    using Row = ::gild::detail::row_type<decltype(rows)>;                                                 \
    static void gild_case_body(const Row&);                                                               \
    template <::std::size_t Index>                                                                        \
    static void gild_run_row() {                                                                          \
      gild_case_body((rows)[Index]);                                                                      \
    }                                                                                                     \
  };                                                                                                      \
  }                                                                                                       \
  constexpr auto GILD_DETAIL_CAT(gild_case_name_, counter) =                                              \
      ::gild::detail::join_text(gild_group_scope::prefix, #name);                                         \
  static const ::gild::detail::RowCases<GILD_DETAIL_CAT(gild_row_case_, counter),                         \
                                        ::gild::detail::row_count<decltype(rows)>>                        \
      name{::gild::detail::macro_case(GILD_DETAIL_CAT(gild_case_name_, counter).view(), #name, arguments, \
                                      "GILD_TEST_P(", {}, ::gild::detail::invocation_location()),         \
           rows};                                                                                         \
  void GILD_DETAIL_CAT(gild_row_case_, counter)::gild_case_body([[maybe_unused]] const Row& row)

// GILD_TEST_P(name, rows, row)
#define GILD_TEST_P(...) GILD_DETAIL_TEST_P_AT(__COUNTER__, #__VA_ARGS__, __VA_ARGS__)

#define GILD_DETAIL_TEST_T_AT(counter, arguments, name, type_parameter, ...)                           \
  GILD_DETAIL_CHECK_IDENTIFIER("GILD_TEST_T", #name);                                                  \
  namespace {                                                                                          \
  struct GILD_DETAIL_CAT(gild_type_case_, counter) {                                                   \
    template <class type_parameter>                                                                    \
    static void gild_case_body();                                                                      \
    template <class Type>                                                                              \
    static void gild_run_type() {                                                                      \
      gild_case_body<Type>();                                                                          \
    }                                                                                                  \
  };                                                                                                   \
  }                                                                                                    \
  constexpr auto GILD_DETAIL_CAT(gild_case_name_, counter) =                                           \
      ::gild::detail::join_text(gild_group_scope::prefix, #name);                                      \
  static const ::gild::detail::TypeCases<GILD_DETAIL_CAT(gild_type_case_, counter), __VA_ARGS__> name{ \
      ::gild::detail::macro_case(GILD_DETAIL_CAT(gild_case_name_, counter).view(), #name, arguments,   \
                                 "GILD_TEST_T(", {}, ::gild::detail::invocation_location()),           \
      #__VA_ARGS__};                                                                                   \
  template <class type_parameter>                                                                      \
  void GILD_DETAIL_CAT(gild_type_case_, counter)::gild_case_body()

// NOLINTEND(bugprone-macro-parentheses)

// GILD_TEST_T(name, T, types...)
#define GILD_TEST_T(...) GILD_DETAIL_TEST_T_AT(__COUNTER__, #__VA_ARGS__, __VA_ARGS__)
