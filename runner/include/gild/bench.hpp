#pragma once
// The benchmark timer handed to functions marked with gild::bench.

#include <cstdint>
#include <optional>
#include <type_traits>

namespace gild {

// Keeps the optimiser from dropping a computation whose result is unused.
template <class T>
inline void black_box(T& value) {
  asm volatile("" : : "g"(__builtin_addressof(value)) : "memory");
}

// A benchmark's measurement: nanoseconds per iteration over its samples.
struct BenchSamples {
  double median_ns = 0;
  double min_ns = 0;
  double max_ns = 0;
  double sum_ns = 0;                // the samples added up
  std::uint64_t mb_per_second = 0;  // 0 unless the benchmark set a byte count
};

class Bencher {
 public:
  // Once: a benchmark run as an ordinary test calls its body a single time.
  enum class Mode { Once, Measure };

  // -Weffc++ asks for every member in the list.
  explicit Bencher(Mode mode) : mode_(mode), summary_() {}  // NOLINT(readability-redundant-member-init)

  // Times `body`, called many times over in Measure mode.
  template <class Body>
  void iter(Body&& body) {
    using Callable = std::remove_reference_t<Body>;
    run_batches(
        [](void* context, std::uint64_t count) {
          Callable& callable = *static_cast<Callable*>(context);
          for (std::uint64_t i = 0; i < count; ++i) {
            if constexpr (std::is_void_v<decltype(callable())>) {
              callable();
            } else {
              auto result = callable();
              black_box(result);
            }
          }
        },
        static_cast<void*>(__builtin_addressof(body)));
  }

  // Bytes that one iteration processes; gives the throughput in MB/s.
  void set_bytes(std::uint64_t bytes_per_iteration) { bytes_ = bytes_per_iteration; }

  Mode mode() const noexcept { return mode_; }
  // Present after iter() ran in Measure mode.
  const std::optional<BenchSamples>& summary() const noexcept { return summary_; }

 private:
  void run_batches(void (*batch)(void*, std::uint64_t), void* context);

  Mode mode_;
  std::uint64_t bytes_ = 0;
  std::optional<BenchSamples> summary_;
};

}  // namespace gild
