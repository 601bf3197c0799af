#pragma once
// The suite the benchmarks run: N trivial generated cases, named
// "generated::case_00000" on, each run by a case that does nothing.

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "gild/gild.hpp"

namespace bench {

using Clock = std::chrono::steady_clock;

inline double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

inline void trivial() {}

struct Suite {
  std::vector<std::string> names;  // the entries' names point into these
  std::vector<gild::TestEntry> entries;
};

inline Suite make_suite(std::size_t count, std::string_view source_path) {
  Suite suite;
  suite.names.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    char name[48];
    std::snprintf(name, sizeof name, "generated::case_%05zu", i);
    suite.names.emplace_back(name);
  }
  suite.entries.reserve(count);
  for (const std::string& name : suite.names) {
    gild::TestEntry entry;
    entry.name = name;
    entry.source_path = source_path;
    entry.start_line = 1;
    entry.start_col = 1;
    entry.end_line = 1;
    entry.end_col = 1 + name.size();
    entry.run = gild::test<trivial>();
    suite.entries.push_back(entry);
  }
  return suite;
}

}  // namespace bench
