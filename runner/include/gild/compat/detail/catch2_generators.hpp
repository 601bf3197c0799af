#pragma once
// What GENERATE takes in gild/compat/catch2.hpp: plain values, and the
// generators values, value, range, from_range, as and table, in any mix; the
// first argument decides the values' type, as with Catch2. Every generator
// here is a finite list, made whole before the case takes its value from it
// (generate_values.hpp). Not API: the names are Catch2's.

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

// The names are the framework's own, as its users spell them.
// NOLINTBEGIN(readability-identifier-naming)
namespace Catch::Generators {

template <class T>
struct GeneratorWrapper {
  std::vector<T> values;
};

template <class T>
struct as {};

template <class T>
GeneratorWrapper<T> value(T single) {
  return {{std::move(single)}};
}

template <class T>
GeneratorWrapper<T> values(std::initializer_list<T> list) {
  return {std::vector<T>(list)};
}

// From `first` up to, not including, `end`, by `step`.
template <class T>
GeneratorWrapper<T> range(T first, T end, T step) {
  GeneratorWrapper<T> made;
  if (step > T{0}) {
    for (T at = first; at < end; at += step) made.values.push_back(at);
  } else if (step < T{0}) {
    for (T at = first; at > end; at += step) made.values.push_back(at);
  }
  return made;
}

template <class T>
GeneratorWrapper<T> range(T first, T end) {
  return range(first, end, first < end ? T{1} : T(-1));
}

template <class Iterator, class Sentinel>
auto from_range(Iterator first, Sentinel last) {
  GeneratorWrapper<typename std::iterator_traits<Iterator>::value_type> made;
  for (; first != last; ++first) made.values.push_back(*first);
  return made;
}

template <class Container>
auto from_range(const Container& container) {
  return from_range(std::begin(container), std::end(container));
}

template <class... Ts>
GeneratorWrapper<std::tuple<Ts...>> table(std::initializer_list<std::tuple<Ts...>> rows) {
  return {std::vector<std::tuple<Ts...>>(rows)};
}

namespace gild_detail {

template <class T>
struct first_type {
  using type = std::decay_t<T>;
};
template <class T>
struct first_type<as<T>> {
  using type = T;
};
template <class T>
struct first_type<GeneratorWrapper<T>> {
  using type = T;
};

template <class T, class A>
void append(std::vector<T>& values, A&& argument) {
  using Argument = std::decay_t<A>;
  if constexpr (std::is_same_v<Argument, GeneratorWrapper<T>>) {
    for (auto& value : argument.values) values.push_back(std::move(value));
  } else if constexpr (std::is_same_v<Argument, as<T>>) {
  } else {
    values.push_back(static_cast<T>(std::forward<A>(argument)));
  }
}

}  // namespace gild_detail

// Every value of the arguments, in order.
template <class First, class... Rest>
auto all_values(First&& first, Rest&&... rest) {
  using T = typename gild_detail::first_type<std::decay_t<First>>::type;
  std::vector<T> values;
  gild_detail::append(values, std::forward<First>(first));
  (gild_detail::append(values, std::forward<Rest>(rest)), ...);
  return values;
}

}  // namespace Catch::Generators

// NOLINTEND(readability-identifier-naming)