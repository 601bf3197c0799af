// Placeholder until the json and JUnit reporters land.
#include "report/reporters.hpp"

namespace gild {

std::unique_ptr<Reporter> make_json_reporter(ConsoleSink) { return nullptr; }
std::unique_ptr<Reporter> make_junit_reporter(ConsoleSink) { return nullptr; }

}  // namespace gild
