#include "report/sink.hpp"

#include <unistd.h>

#include <cerrno>

#include "gild/file_io.hpp"
#include "process/console_flush.hpp"

namespace gild {

ConsoleSink ConsoleSink::standard_output(const std::optional<std::string>& term) {
  ConsoleSink sink = plain_standard_output();
  if (term) sink.colors_ = load_terminal_colors(term->c_str());
  return sink;
}

ConsoleSink ConsoleSink::plain_standard_output() {
  ConsoleSink sink;
  sink.fd_ = STDOUT_FILENO;
  return sink;
}

ConsoleSink ConsoleSink::memory(std::string& buffer, std::optional<TerminalColors> colors) {
  ConsoleSink sink;
  sink.memory_ = &buffer;
  sink.colors_ = std::move(colors);
  return sink;
}

ConsoleSink ConsoleSink::failing(std::string& buffer, std::size_t ok_writes, std::error_code error) {
  ConsoleSink sink = memory(buffer);
  sink.writes_left_ = ok_writes;
  sink.injected_error_ = error;
  return sink;
}

ConsoleSink::~ConsoleSink() {
  // Whatever is still pending has no one left to report an error to.
  (void)flush();
}

std::error_code ConsoleSink::write(std::string_view bytes) {
  if (error_) return error_;
  if (writes_left_) {
    if (*writes_left_ == 0) return error_ = injected_error_;
    --*writes_left_;
  }
  if (memory_ != nullptr) {
    memory_->append(bytes);
  } else if (bytes.size() >= direct_write_size) {
    // A long text (a case's whole output) goes out from where it is kept,
    // after what is pending, instead of being copied behind it.
    if (flush()) return error_;
    error_ = write_out(bytes);
  } else {
    pending_.append(bytes);
    // A document written in many pieces (JUnit) goes out as it grows rather
    // than waiting whole in memory for its flush.
    if (pending_.size() >= direct_write_size) flush();
  }
  return error_;
}

std::error_code ConsoleSink::flush() {
  if (error_ || pending_.empty()) return error_;
  error_ = write_out(pending_);
  pending_.clear();
  return error_;
}

std::error_code ConsoleSink::write_out(std::string_view bytes) const {
  // What the cases left in the standard streams reaches the console first.
  flush_standard_streams();
  return detail::write_all(fd_, bytes);
}

std::error_code ConsoleSink::set_foreground(TermColor color) {
  if (!colors_) return error_;
  const std::string& sequence = colors_->foreground[static_cast<std::size_t>(color)];
  return sequence.empty() ? error_ : write(sequence);
}

std::error_code ConsoleSink::reset() {
  if (!colors_ || colors_->reset.empty()) return error_;
  return write(colors_->reset);
}

}  // namespace gild
