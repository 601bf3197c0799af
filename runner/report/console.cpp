// Placeholder until the pretty and terse reporters land.
#include "report/reporters.hpp"

namespace gild {

std::unique_ptr<Reporter> make_pretty_reporter(ConsoleSink, bool, std::size_t, bool, std::optional<TimeLimits>) {
  return nullptr;
}
std::unique_ptr<Reporter> make_terse_reporter(ConsoleSink, bool, std::size_t, bool) { return nullptr; }
std::string bench_samples_text(const BenchSamples&) { return {}; }
std::optional<TerminalColors> load_terminal_colors(const char*) { return std::nullopt; }

}  // namespace gild
