#pragma once
// What cases wrote to the console past the capture (printf, a thread of
// their own, a run without capture) waits in the C and C++ standard streams'
// buffers. The runner flushes them before each of its own writes to standard
// output, so that such output comes before the runner's next line, never
// after the summary.

namespace gild {

void flush_standard_streams() noexcept;

}  // namespace gild
