#pragma once
// The default number of workers: GILD_TEST_THREADS, else the CPUs this
// process may run on, else 1.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "options/environment.hpp"
#include "options/variables.hpp"

namespace gild {

// A positive decimal count ("+3" is 3); none for zero, empty, signs other
// than a leading "+", other characters, or a value past 64 bits.
std::optional<std::size_t> parse_thread_count(std::string_view value);

// "GILD_TEST_THREADS is `<value>`, should be a positive integer."
std::string bad_thread_count_message(std::string_view value);

// CPUs in this process's affinity mask, else the hardware's count, else 1.
std::size_t available_parallelism();

// Reads the variable through `env`; a bad value fails on the main thread.
std::size_t thread_count(const EnvLookup& env);

}  // namespace gild
