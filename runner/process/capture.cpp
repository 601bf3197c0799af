#include "process/capture.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <iostream>
#include <streambuf>
#include <utility>

#include "base/never_destroyed.hpp"
#include "gild/file_io.hpp"
#include "process/park_forever.hpp"

namespace gild {
namespace {

// What signal handlers and the routing buffers read; the CaptureScope owns it.
// Trivial, so that a thread that uses it registers no destructor at its end.
thread_local CaptureBuffer* t_destination = nullptr;

std::atomic<bool> g_console_frozen{false};
// The thread that froze the console, and where its last words go: it may
// still write, a clean-up on its way out say.
std::atomic<pid_t> g_freezer{0};
std::atomic<int> g_frozen_out{STDOUT_FILENO};
std::atomic<int> g_frozen_err{STDERR_FILENO};

bool frozen_against_this_thread() noexcept {
  return g_console_frozen.load(std::memory_order_relaxed) && g_freezer.load() != ::gettid();
}

// Unbuffered, so that bytes reach the right place at the moment of writing
// and nothing is left behind in a shared put area.
class RoutingBuffer final : public std::streambuf {
 public:
  explicit RoutingBuffer(const std::atomic<int>& frozen_fd) noexcept : frozen_fd_(frozen_fd) {}
  void route_to(std::streambuf* original) noexcept { original_ = original; }
  std::streambuf* original() const noexcept { return original_; }

 protected:
  int_type overflow(int_type ch) override {
    if (traits_type::eq_int_type(ch, traits_type::eof())) {
      return sync() == 0 ? traits_type::not_eof(ch) : traits_type::eof();
    }
    const char c = traits_type::to_char_type(ch);
    return forward(&c, 1) ? ch : traits_type::eof();
  }

  std::streamsize xsputn(const char* bytes, std::streamsize count) override {
    return forward(bytes, count) ? count : 0;
  }

  int sync() override {
    if (t_destination != nullptr) return 0;
    if (g_console_frozen.load(std::memory_order_relaxed)) {
      if (frozen_against_this_thread()) park_forever();
      return 0;
    }
    return original_->pubsync();
  }

 private:
  bool forward(const char* bytes, std::streamsize count) {
    const std::string_view text(bytes, static_cast<std::size_t>(count));
    if (CaptureBuffer* buffer = t_destination) {
      buffer->append(text);
      return true;
    }
    if (g_console_frozen.load(std::memory_order_relaxed)) {
      if (frozen_against_this_thread()) park_forever();
      return !detail::write_all(frozen_fd_.load(), text);
    }
    return original_->sputn(bytes, count) == count;
  }

  const std::atomic<int>& frozen_fd_;
  std::streambuf* original_ = nullptr;
};

struct Routing {
  RoutingBuffer out{g_frozen_out};
  RoutingBuffer err{g_frozen_err};
  RoutingBuffer log{g_frozen_err};
  int installed = 0;
};

// Never destroyed: a process that exits while the routing is in place (a
// child forked by a case) flushes std::cout after static destructors ran.
Routing& routing() {
  static NeverDestroyed<Routing> instance;
  return instance.value;
}

void swap_in(std::ostream& stream, RoutingBuffer& buffer) {
  buffer.route_to(stream.rdbuf());
  stream.rdbuf(&buffer);
}

void swap_out(std::ostream& stream, RoutingBuffer& buffer) {
  // Only our own buffer is replaced: someone else's redirection stays.
  if (stream.rdbuf() == &buffer) stream.rdbuf(buffer.original());
}

}  // namespace

void CaptureBuffer::append(std::string_view bytes) {
  std::lock_guard lock(mutex_);
  bytes_.append(bytes);
}

void CaptureBuffer::append(std::string_view head, std::string&& body, std::string_view tail) {
  std::lock_guard lock(mutex_);
  const std::size_t front = bytes_.size() + head.size();
  const std::size_t total = front + body.size() + tail.size();
  if (body.capacity() >= total && body.capacity() > bytes_.capacity()) {
    std::string front_bytes;
    front_bytes.reserve(front);
    front_bytes.append(bytes_).append(head);
    // Within its capacity the insertion moves the body's bytes in place.
    body.insert(0, front_bytes);
    body.append(tail);
    bytes_ = std::move(body);
    return;
  }
  bytes_.reserve(total);
  bytes_.append(head);
  bytes_.append(body);
  bytes_.append(tail);
}

std::string CaptureBuffer::contents() const {
  std::lock_guard lock(mutex_);
  return bytes_;
}

std::string CaptureBuffer::take_contents() {
  std::lock_guard lock(mutex_);
  return std::exchange(bytes_, std::string());
}

std::string_view CaptureBuffer::contents_unlocked_for_crash() const noexcept {
  // Kept locked on success: the process is ending and nobody may add more.
  (void)mutex_.try_lock();
  return bytes_;
}

CaptureScope::CaptureScope(std::shared_ptr<CaptureBuffer> buffer) : buffer_(std::move(buffer)) {
  if (buffer_ == nullptr) return;
  t_destination = buffer_.get();
  active_ = true;
}

CaptureScope::~CaptureScope() { stop(); }

void CaptureScope::stop() noexcept {
  if (!active_) return;
  active_ = false;
  t_destination = nullptr;
  buffer_.reset();
}

CaptureBuffer* current_capture_buffer() noexcept { return t_destination; }

CaptureBuffer* routed_error_destination() noexcept {
  if (t_destination == nullptr || std::cerr.rdbuf() != &routing().err) return nullptr;
  return t_destination;
}

void abandon_capture_for_crash() noexcept { t_destination = nullptr; }

std::streambuf* unrouted_buffer(std::streambuf* buffer) noexcept {
  Routing& state = routing();
  for (RoutingBuffer* routed : {&state.out, &state.err, &state.log}) {
    if (buffer == routed) return routed->original();
  }
  return buffer;
}

void install_print_routing() {
  Routing& state = routing();
  if (state.installed++ > 0) return;
  std::cout.flush();
  std::clog.flush();
  swap_in(std::cout, state.out);
  swap_in(std::cerr, state.err);
  swap_in(std::clog, state.log);
}

void remove_print_routing() {
  Routing& state = routing();
  if (state.installed == 0 || --state.installed > 0) return;
  swap_out(std::cout, state.out);
  swap_out(std::cerr, state.err);
  swap_out(std::clog, state.log);
}

CrashConsole freeze_console_output() noexcept {
  g_freezer.store(::gettid());
  g_console_frozen.store(true, std::memory_order_relaxed);
  CrashConsole console{::dup(STDOUT_FILENO), ::dup(STDERR_FILENO)};
  const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  // A stream whose copy failed stays where it is: the report must get out.
  if (nowhere >= 0) {
    if (console.out >= 0) ::dup2(nowhere, STDOUT_FILENO);
    if (console.err >= 0) ::dup2(nowhere, STDERR_FILENO);
    ::close(nowhere);
  }
  if (console.out < 0) console.out = STDOUT_FILENO;
  if (console.err < 0) console.err = STDERR_FILENO;
  g_frozen_out.store(console.out);
  g_frozen_err.store(console.err);
  return console;
}

}  // namespace gild
