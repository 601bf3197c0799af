/*
 * Sends error text straight to standard error; a stopped run passes through here to become one
 * line and a status.
 */
#include "process/error_line.hpp"

#include <unistd.h>

#include "gild/file_io.hpp"
#include "process/console_flush.hpp"
#include "process/failure_report.hpp"
#include "process/park_forever.hpp"
#include "process/process_end.hpp"

namespace gild {

void write_stderr_lines(std::string_view lines) {
  // Comes before the flush, so once the process end is claimed a late caller neither flushes nor
  // writes.
  if (process_end_claimed()) park_forever();
  flush_standard_streams();
  (void)detail::write_all(STDERR_FILENO, lines);
}

void write_error_line(std::string_view text) {
  std::string line = "error: ";
  line += text;
  line += '\n';
  write_stderr_lines(line);
}

int stop_run(const RunStop& stop) {
  if (stop.raised_at) fail_on_main_thread(stop.text, *stop.raised_at);
  write_error_line(stop.text);
  return stop.status;
}

}  // namespace gild
