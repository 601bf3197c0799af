#pragma once
// The default number of workers when neither --test-threads nor
// GILD_TEST_THREADS gives one: the CPUs this process may run on, else 1.

#include <cstddef>

namespace gild {

// CPUs in this process's affinity mask, else the hardware's count, else 1.
std::size_t available_parallelism();

}  // namespace gild
