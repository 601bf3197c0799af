/*
 * Collects value-parameterised tests and turns them into ordinary cases. The macros at the end
 * register tests and instantiations in one ParamSuite per fixture type while static objects are
 * initialised. Its expand later crosses each instantiation's values with each test and hands the
 * results to add_gtest_case. Generators hold raw values until then, because only the fixture's
 * ParamType says what to convert them to. While a case runs, a thread-local pointer leads GetParam
 * to its value.
 */
#pragma once
// GoogleTest's value-parameterised cases (gild/compat/gtest.hpp tells the
// whole mapping): TEST_P, INSTANTIATE_TEST_SUITE_P and the generators
// Values, ValuesIn, Range, Bool and Combine, with name generators.
//
// Each TEST_P of a fixture runs once per value of each instantiation of it,
// as a case of its own named "Prefix/Suite::Name/<value's name>" (without
// "Prefix/" when the prefix is empty): the value's index, or what the
// instantiation's name generator makes of a testing::TestParamInfo.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "gild/compat/gtest_cases.hpp"
#include "gild/debug_text.hpp"

namespace testing {
// GoogleTest's own names.
// NOLINTBEGIN(readability-identifier-naming)

template <class T>
class WithParamInterface {
 public:
  using ParamType = T;
  WithParamInterface() = default;
  WithParamInterface(const WithParamInterface&) = delete;
  WithParamInterface& operator=(const WithParamInterface&) = delete;
  virtual ~WithParamInterface() = default;

  // The value of the case running on this thread.
  static const ParamType& GetParam() { return *gild_current(); }

  // Returns the pointer itself by reference so that ParamSuite::run can set and clear it. There is
  // one slot per thread and per T, shared by all fixtures with that T. It is null until run fills
  // it, so GetParam may be called only while a case is running on the same thread.
  static const T*& gild_current() {
    static thread_local const T* current = nullptr;
    return current;
  }
};

template <class T>
class TestWithParam : public Test, public WithParamInterface<T> {};

template <class T>
struct TestParamInfo {
  // Copies the value, so a name generator may keep the info without depending on the list it came
  // from.
  TestParamInfo(const T& a_param, std::size_t an_index) : param(a_param), index(an_index) {}
  T param;
  std::size_t index;
};

template <class T>
std::string PrintToString(const T& value) {
  return ::gild::debug_text(value);
}

// The name generator that names each value by its printed text.
struct PrintToStringParamName {
  template <class T>
  std::string operator()(const TestParamInfo<T>& info) const {
    // Text values keep the double quotes that debug_text puts around them, so they become part of
    // the case's name.
    return PrintToString(info.param);
  }
};

// NOLINTEND(readability-identifier-naming)
}  // namespace testing

namespace gild::compat::detail {

// Each generator gives its values as a vector of the parameter's type.
template <class... Ts>
struct ValueList {
  std::tuple<Ts...> values;

  template <class T>
  std::vector<T> gild_values() const {
    // The explicit cast lets stored types differ from the parameter's: Values(1, 2) holds two ints
    // and gives a std::vector<long> for a long parameter, with no narrowing error from the braces.
    return std::apply([](const auto&... value) { return std::vector<T>{static_cast<T>(value)...}; }, values);
  }
};

template <class E>
struct ContainerValues {
  std::vector<E> values;

  template <class T>
  std::vector<T> gild_values() const {
    std::vector<T> converted;
    converted.reserve(values.size());
    for (const E& value : values) converted.push_back(static_cast<T>(value));
    return converted;
  }
};

template <class E, class Step>
struct RangeValues {
  E start;
  E end;
  Step step;

  template <class T>
  std::vector<T> gild_values() const {
    std::vector<T> converted;
    // The end is left out: Range(0, 10, 3) gives 0, 3, 6 and 9, and a start at or past the end
    // gives nothing. The step must be positive for the loop to reach the end. The cast is needed
    // because adding to a small type such as short yields an int.
    for (E value = start; value < end; value = static_cast<E>(value + step)) {
      converted.push_back(static_cast<T>(value));
    }
    return converted;
  }
};

template <class... Generators>
struct CombineValues {
  std::tuple<Generators...> generators;

  // Every combination, the last generator's value changing fastest.
  template <class Tuple>
  std::vector<Tuple> gild_values() const {
    return combine<Tuple>(std::index_sequence_for<Generators...>());
  }

 private:
  template <class Tuple, std::size_t... Index>
  std::vector<Tuple> combine(std::index_sequence<Index...>) const {
    // Each generator is asked for the element type at its own position in the tuple, so the
    // fixture's parameter type decides every conversion.
    const auto lists = std::make_tuple(
        std::get<Index>(generators).template gild_values<std::tuple_element_t<Index, Tuple>>()...);
    std::vector<Tuple> combined;
    // One empty list leaves no combinations, and returning here keeps the loop below from reading
    // element 0 of it.
    if (((std::get<Index>(lists).empty()) || ...)) return combined;
    std::size_t at[sizeof...(Index)] = {};
    // Counts like an odometer, with one digit per list. For sizes 2 and 3, the digits after (0, 2)
    // are found by raising the last to 3, which wraps to 0, and carrying into the first, giving
    // (1, 0). When the first digit wraps as well, every combination has been made.
    for (;;) {
      combined.push_back(Tuple(std::get<Index>(lists)[at[Index]]...));
      std::size_t digit = sizeof...(Index);
      const std::size_t sizes[] = {std::get<Index>(lists).size()...};
      while (digit > 0) {
        --digit;
        if (++at[digit] < sizes[digit]) break;
        at[digit] = 0;
        if (digit == 0) return combined;
      }
    }
  }
};

// The cases of one value-parameterised fixture: its TEST_Ps and its
// instantiations, made into cases when RUN_ALL_TESTS asks.
template <class Suite>
class ParamSuite {
 public:
  using Param = typename Suite::ParamType;
  using Namer = std::function<std::string(const testing::TestParamInfo<Param>&)>;

  template <class TestClass>
  static bool add_test(std::string_view suite, std::string_view name, const MacroPosition& position) {
    ParamSuite& cases = get(suite);
    // The fixture name in the run is left empty, since it depends on the instantiation's prefix;
    // expand fills it in. The returned true only gives the macro's static variable something to be
    // initialised with.
    cases.tests_.push_back({std::string(name), position, case_run({}, case_hooks<Suite, TestClass>())});
    return true;
  }

  template <class Generator, class... NameGenerator>
  static bool instantiate(std::string_view prefix, std::string_view suite, const MacroPosition& position,
                          Generator generator, NameGenerator... namer) {
    static_assert(sizeof...(NameGenerator) <= 1,
                  "INSTANTIATE_TEST_SUITE_P takes a generator and at most one name generator");
    ParamSuite& cases = get(suite);
    Namer named{};
    // Without a name generator the function stays empty, which expand takes as the sign to use the
    // index.
    if constexpr (sizeof...(NameGenerator) == 1) named = Namer(namer...);
    // The generator is copied into the lambda and asked for its values only when expand runs, not
    // during static initialisation.
    cases.instantiations_.push_back({std::string(prefix),
                                     [generator] { return generator.template gild_values<Param>(); },
                                     std::move(named), position});
    return true;
  }

 private:
  struct TestP {
    std::string name;
    MacroPosition position;
    CaseRun run;
  };
  struct Instantiation {
    std::string prefix;
    std::function<std::vector<Param>()> values;
    Namer namer;
    MacroPosition position;
  };

  // Created by whichever registration comes first, so tests and instantiations may register in any
  // order across source files. The name counts only on that first call; later ones are ignored.
  static ParamSuite& get(std::string_view suite) {
    static ParamSuite cases(suite);
    return cases;
  }

  // Registers expand once per fixture type, however many tests and instantiations follow.
  explicit ParamSuite(std::string_view suite) : suite_(suite) { add_gtest_expansion(&expand); }

  // GetParam's value for the case's thread while the case runs.
  static void run(const Param& value, const CaseRun& run) {
    const Param*& current = Suite::gild_current();
    // The address stays good until run returns: it is an element of the list the case shares or,
    // for a bool parameter, the temporary that std::vector<bool> yields, which lives as long as
    // the call.
    current = &value;
    run_case(run);
    current = nullptr;
  }

  static void expand() {
    // The empty name is harmless: expand is registered by the constructor, so the object already
    // exists with its real name.
    const ParamSuite& cases = get({});
    for (const Instantiation& instantiation : cases.instantiations_) {
      // All cases of this instantiation share one list through their lambdas, which keeps the
      // values alive after expand returns.
      const auto values = std::make_shared<const std::vector<Param>>(instantiation.values());
      const std::string suite =
          instantiation.prefix.empty() ? cases.suite_ : instantiation.prefix + "/" + cases.suite_;
      for (const TestP& test : cases.tests_) {
        for (std::size_t index = 0; index < values->size(); ++index) {
          // Called again for each test, so a name generator should give the same name for the same
          // value and index.
          const std::string value_name =
              instantiation.namer
                  ? instantiation.namer(testing::TestParamInfo<Param>((*values)[index], index))
                  : std::to_string(index);
          // Works on a copy because the stored run serves every instantiation, each with its own
          // fixture name. Prefix "P", suite "S", test "T" and two values give the cases "T/0" and
          // "T/1" in "P/S".
          CaseRun case_run = test.run;
          case_run.fixture = suite;
          add_gtest_case(GtestCase{suite,
                                   test.name + "/" + value_name,
                                   disabled_name(suite) || disabled_name(test.name),
                                   suite_marks<Suite>(),
                                   test.position,
                                   {},
                                   [values, index, case_run] { run((*values)[index], case_run); }});
        }
      }
    }
  }

  std::string suite_;
  std::vector<TestP> tests_;
  std::vector<Instantiation> instantiations_;
};

}  // namespace gild::compat::detail

namespace testing {
// GoogleTest's own names.
// NOLINTBEGIN(readability-identifier-naming)

template <class... Ts>
::gild::compat::detail::ValueList<Ts...> Values(Ts... values) {
  // Arguments are taken by value, so a string literal is held as a const char* and becomes a
  // std::string only if the parameter type asks for it.
  return {std::tuple<Ts...>(std::move(values)...)};
}

template <class Container>
auto ValuesIn(const Container& container) {
  using Element = std::remove_cv_t<std::remove_reference_t<decltype(*std::begin(container))>>;
  // Copies the elements, so the container need not outlive this call. std::begin and std::end also
  // accept built-in arrays.
  return ::gild::compat::detail::ContainerValues<Element>{
      std::vector<Element>(std::begin(container), std::end(container))};
}

template <class Iterator>
auto ValuesIn(Iterator begin, Iterator end) {
  using Element = std::remove_cv_t<std::remove_reference_t<decltype(*begin)>>;
  return ::gild::compat::detail::ContainerValues<Element>{std::vector<Element>(begin, end)};
}

// The step has a type of its own, so Range(0.0, 1.0, 0.25) steps by a double while the default is
// the int 1.
template <class T, class Step = int>
::gild::compat::detail::RangeValues<T, Step> Range(T start, T end, Step step = 1) {
  return {start, end, step};
}

inline ::gild::compat::detail::ValueList<bool, bool> Bool() { return {{false, true}}; }

template <class... Generators>
::gild::compat::detail::CombineValues<Generators...> Combine(Generators... generators) {
  // The fixture's ParamType must be a tuple-like type with an element for each generator. Since
  // the result is itself a generator, it can stand inside another Combine.
  return {std::tuple<Generators...>(std::move(generators)...)};
}

// NOLINTEND(readability-identifier-naming)
}  // namespace testing

// Names, base classes and declarators cannot stand in parentheses.
// NOLINTBEGIN(bugprone-macro-parentheses)

// TEST_P(Fixture, Name) { body using GetParam() }
#define TEST_P(...) GILD_DETAIL_GTEST_TEST_P(#__VA_ARGS__, __VA_ARGS__)
// The test becomes a class derived from the fixture, and the expansion ends in the head of
// TestBody so that the braces after the macro form its body. Registration happens in the
// initialiser of a static bool, whose name __COUNTER__ keeps unique.
#define GILD_DETAIL_GTEST_TEST_P(arguments, suite, name)                                              \
  class GILD_DETAIL_GTEST_CLASS_NAME(suite, name) : public suite {                                    \
   public:                                                                                            \
    GILD_DETAIL_GTEST_CLASS_NAME(suite, name)() = default;                                            \
    GILD_DETAIL_GTEST_SUITE_HOOKS(suite)                                                              \
                                                                                                      \
   private:                                                                                           \
    void TestBody() override;                                                                         \
  };                                                                                                  \
  static const bool GILD_DETAIL_CAT(gild_gtest_note_, __COUNTER__) =                                  \
      ::gild::compat::detail::ParamSuite<suite>::add_test<GILD_DETAIL_GTEST_CLASS_NAME(suite, name)>( \
          #suite, #name,                                                                              \
          ::gild::compat::detail::macro_position(arguments, "TEST_P(",                                \
                                                 ::gild::detail::invocation_location()));             \
  void GILD_DETAIL_GTEST_CLASS_NAME(suite, name)::TestBody()

// INSTANTIATE_TEST_SUITE_P(Prefix, Fixture, generator[, name generator])
#define INSTANTIATE_TEST_SUITE_P(prefix, suite, ...)                                     \
  static const bool GILD_DETAIL_CAT(gild_gtest_instantiation_, __COUNTER__) =            \
      ::gild::compat::detail::ParamSuite<suite>::instantiate(                            \
          #prefix, #suite,                                                               \
          ::gild::compat::detail::macro_position(#prefix, "INSTANTIATE_TEST_SUITE_P(",   \
                                                 ::gild::detail::invocation_location()), \
          __VA_ARGS__)
// GoogleTest's older spelling, with the same arguments and effect.
#define INSTANTIATE_TEST_CASE_P INSTANTIATE_TEST_SUITE_P

// NOLINTEND(bugprone-macro-parentheses)
