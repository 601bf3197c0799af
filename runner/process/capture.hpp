#pragma once
// The print facility: while routing is installed, std::cout, std::cerr and
// std::clog go through stream buffers that send each thread's writes to that
// thread's capture buffer when one is set, and to the original buffers
// otherwise. Writes straight to a file descriptor are not seen.

#include <memory>
#include <mutex>
#include <streambuf>
#include <string>
#include <string_view>

namespace gild {

// What one case printed. Shared by the case's thread (as its destination)
// and the case body that copies it out at the end.
class CaptureBuffer {
 public:
  void append(std::string_view bytes);
  // Appends head, body and tail in that order. When body has the capacity
  // for all the buffer will hold, its storage becomes the buffer's, so that a
  // long failure message is not copied once more.
  void append(std::string_view head, std::string&& body, std::string_view tail);
  std::string contents() const;
  // The bytes, moved out: the buffer is empty afterwards.
  std::string take_contents();

  // For a thread that is about to die: reads without waiting for the lock,
  // which a crashing writer may hold for good. No allocation.
  std::string_view contents_unlocked_for_crash() const noexcept;

 private:
  mutable std::mutex mutex_;
  std::string bytes_;
};

// Makes `buffer` the calling thread's print destination for the scope's
// lifetime; a null buffer leaves the thread printing to the console.
class CaptureScope {
 public:
  explicit CaptureScope(std::shared_ptr<CaptureBuffer> buffer);
  CaptureScope(const CaptureScope&) = delete;
  CaptureScope& operator=(const CaptureScope&) = delete;
  ~CaptureScope();

  // Stops capturing before the scope ends.
  void stop() noexcept;

 private:
  // Keeps the destination alive while the thread writes to it.
  std::shared_ptr<CaptureBuffer> buffer_;
  bool active_ = false;
};

// The calling thread's destination, or null. Safe in a signal handler.
CaptureBuffer* current_capture_buffer() noexcept;
// The destination that std::cerr writes of the calling thread reach at this
// moment: the thread's capture buffer while the routing is in place, else null.
CaptureBuffer* routed_error_destination() noexcept;
// Forgets the calling thread's destination without releasing it. Safe in a
// signal handler; for a thread that will not return.
void abandon_capture_for_crash() noexcept;

// The buffer that `buffer` forwards to when it is one of the routing's,
// else `buffer` itself.
std::streambuf* unrouted_buffer(std::streambuf* buffer) noexcept;

// Swaps the routing buffers into the three standard streams, and back.
// Call from one thread while no case runs; nesting is counted.
void install_print_routing();
void remove_print_routing();

// Where a dying process writes its last words once the console is frozen.
struct CrashConsole {
  int out;
  int err;
};

// Takes the console for good, so that a dying process shows nothing after
// the crash report: other threads' console writes through the routing
// buffers block, and standard output and error are pointed at /dev/null for
// writers that go straight to them (the main thread's reports). Only the
// returned descriptors still reach the console, and the calling thread's
// writes through the standard streams, which go to them. Signal-safe.
CrashConsole freeze_console_output() noexcept;

}  // namespace gild
