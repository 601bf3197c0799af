#include "process/crash_watch.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <utility>

#include "process/thread_create.hpp"

namespace gild {
namespace {

// What a handler reads; set by the armed watch on the loop's thread.
std::atomic<int> g_request_fd{-1};
std::atomic<int> g_reply_fd{-1};
// A process forked by a case inherits the armed watch, but its crash is its
// own: only the process that armed it hands crashes over.
std::atomic<pid_t> g_armed_by{0};
std::atomic<const CrashNotice*> g_notice{nullptr};

// On the request pipe. The watch stops on a byte of its own, not at end of
// file: a process forked by a case holds a copy of the writing end.
constexpr char crash_request = 'c';
constexpr char stop_request = 's';
constexpr char report_made = 'y';
constexpr char report_not_made = 'n';

long milliseconds_until(const timespec& deadline) noexcept {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  const long long left = (static_cast<long long>(deadline.tv_sec) - now.tv_sec) * 1000 +
                         (static_cast<long long>(deadline.tv_nsec) - now.tv_nsec) / 1000000;
  return left < 0 ? 0 : static_cast<long>(left);
}

}  // namespace

CrashWatch::CrashWatch(CrashReport report) : report_(std::move(report)) {
  if (g_request_fd.load() >= 0) return;
  std::array<int, 2> request{-1, -1};
  std::array<int, 2> reply{-1, -1};
  if (::pipe2(request.data(), O_CLOEXEC) != 0) return;
  request_read_.reset(request[0]);
  request_write_.reset(request[1]);
  if (::pipe2(reply.data(), O_CLOEXEC) != 0) return;
  reply_read_.reset(reply[0]);
  reply_write_.reset(reply[1]);

  pthread_attr_t attributes;
  if (::pthread_attr_init(&attributes) != 0) return;
  ::pthread_attr_setstacksize(&attributes, std::size_t{256} * 1024);
  // Signals sent to the process are the run's business, never the watcher's.
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &previous);
  started_ = create_thread_directly(&thread_, &attributes, &CrashWatch::watch, this) == 0;
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  ::pthread_attr_destroy(&attributes);
  if (!started_) return;

  g_reply_fd.store(reply_read_.get());
  g_armed_by.store(::getpid());
  g_request_fd.store(request_write_.get());
}

CrashWatch::~CrashWatch() {
  if (!started_) return;
  g_request_fd.store(-1);
  g_armed_by.store(0);
  g_reply_fd.store(-1);
  // One byte always fits in the pipe: only a crash's request is ever before it.
  while (::write(request_write_.get(), &stop_request, 1) < 0 && errno == EINTR) {
  }
  (void)::pthread_join(thread_, nullptr);
}

void* CrashWatch::watch(void* self) {
  CrashWatch& watch = *static_cast<CrashWatch*>(self);
  for (;;) {
    char byte = 0;
    const ssize_t got = ::read(watch.request_read_.get(), &byte, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0 || byte == stop_request) return nullptr;
    const CrashNotice* notice = g_notice.load();
    bool made = false;
    if (notice != nullptr) {
      try {
        made = watch.report_(*notice);
      } catch (...) {
        // The crash's own report, from its handler, is all there will be.
      }
    }
    const char answer = made ? report_made : report_not_made;
    while (::write(watch.reply_write_.get(), &answer, 1) < 0 && errno == EINTR) {
    }
  }
}

bool crash_watch_armed() noexcept { return g_request_fd.load() >= 0 && g_armed_by.load() == ::getpid(); }

bool hand_crash_to_watch(const CrashNotice& notice) noexcept {
  const int request = g_request_fd.load();
  const int reply = g_reply_fd.load();
  if (request < 0 || reply < 0 || g_armed_by.load() != ::getpid()) return false;
  g_notice.store(&notice);
  ssize_t sent = 0;
  while ((sent = ::write(request, &crash_request, 1)) < 0 && errno == EINTR) {
  }
  if (sent != 1) return false;

  timespec deadline{};
  ::clock_gettime(CLOCK_MONOTONIC, &deadline);
  deadline.tv_sec += static_cast<time_t>(crash_report_time_limit.count());
  for (;;) {
    pollfd answer{reply, POLLIN, 0};
    const int ready = ::poll(&answer, 1, static_cast<int>(milliseconds_until(deadline)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    char made = report_not_made;
    const ssize_t got = ::read(reply, &made, 1);
    if (got < 0 && errno == EINTR) continue;
    return got == 1 && made == report_made;
  }
}

}  // namespace gild
