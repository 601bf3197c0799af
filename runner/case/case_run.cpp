#include "case/case_run.hpp"

#include <cxxabi.h>

#include <cerrno>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "base/current_exception.hpp"
#include "case/judge.hpp"
#include "case/result_delivery.hpp"
#include "gild/bench.hpp"
#include "gild/error.hpp"
#include "gild/expected.hpp"
#include "gild/fail.hpp"
#include "process/capture.hpp"
#include "process/crash_wrapper.hpp"
#include "process/failure_report.hpp"
#include "process/park_forever.hpp"
#include "process/process_end.hpp"
#include "process/run_process.hpp"
#include "process/running_cases.hpp"
#include "suite/case_checks.hpp"
#include "suite/skip.hpp"

namespace gild {
namespace {

using Clock = std::chrono::steady_clock;

// Everything the case needs, copied: an abandoned worker may outlive the
// loop's settings and selection. Made by the thread that starts the case,
// like everything the case's thread uses, so that a case that allocates
// nothing costs its thread no allocation either.
struct CaseJob final : WorkerThread::Task, std::enable_shared_from_this<CaseJob> {
  CaseJob(const RunSettings& settings, std::size_t case_id, const CaseEntry& case_entry,
          std::shared_ptr<ResultChannel> result_sender)
      : no_capture(settings.no_capture), time_limits(settings.time_limits), id(case_id), entry(case_entry),
        sender(std::move(result_sender)), slot(std::make_unique<ResultSlot>()) {}

  std::string_view name() const noexcept override { return entry.name; }
  void run() override;
  bool finish(bool run_failed) override;

  bool no_capture = false;
  std::optional<TimeLimits> time_limits;
  std::size_t id = 0;
  CaseEntry entry;
  std::shared_ptr<ResultChannel> sender;
  CaptureBuffer buffer;
  std::unique_ptr<ResultSlot> slot;  // the record's, taken by the delivery
  // The judged record, sent by finish() once the thread's end is known: the
  // loop then needs no join before it reports the case and starts the next.
  std::unique_ptr<ResultSlot> judged;
};

void report_at(const TestEntry& entry, const char* file, std::uint32_t line, std::uint32_t column,
               std::string message) {
  report_failure(
      FailureReport{std::string(entry.name), current_thread_id(), file, line, column, std::move(message)});
}

void report_at_entry(const TestEntry& entry, std::string message) {
  const std::string path(entry.source_path);
  report_at(entry, path.c_str(), static_cast<std::uint32_t>(entry.start_line),
            static_cast<std::uint32_t>(entry.start_col), std::move(message));
}

// Runs the case function. A failure is reported here, inside the handler and
// while capture is still on, so the report ends up in the case's output.
// The payload is kept in a local until the handler has ended: the end of a
// handler destroys the caught object, whose destructor may throw, and a
// return value made inside the handler would then leak (g++ 12).
// The thread's forced unwind (pthread_exit) is caught by a reference that the
// runtime binds to null, having no C++ object for it: the sanitizer's null
// check does not apply to that handler.
// A child process that the case forked never gets past the case function:
// the copy of the runner in it must not report or judge anything.
// The message goes on into the report (and, with capture, into the case's
// output) without a copy; the payload keeps its text only where judging reads
// it, for a case that must fail with a given text.
__attribute__((no_sanitize("null"))) std::optional<FailurePayload> call_catching(
    const TestEntry& entry, const std::function<Result()>& function) {
  const bool judged_by_text = entry.should_fail.mode == ShouldFail::Mode::YesWithText;
  std::optional<FailurePayload> payload;
  try {
    const Result result = function();
    if (!is_run_process()) end_forked_child(entry.name);
    if (result.is_ok()) return std::nullopt;
    report_at_entry(entry, result.error_message());
    payload = FailurePayload::message(judged_by_text ? result.error_message() : std::string());
  } catch (abi::__forced_unwind&) {
    if (!is_run_process()) end_forked_child(entry.name);
    throw;
  } catch (detail::CaseSkipped& skipped) {
    // Not a failure: nothing to report, the case is judged ignored.
    if (!is_run_process()) end_forked_child(entry.name);
    payload = FailurePayload::skipped(std::move(skipped.reason));
  } catch (...) {
    if (!is_run_process()) end_forked_child(entry.name);
    CurrentException failure = take_current_exception();
    payload = failure.message ? FailurePayload::message(judged_by_text ? *failure.message : std::string())
                              : FailurePayload::non_text(failure.type_name);
    const std::optional<SourceLocation> where = failure.where;
    if (where) {
      report_at(entry, where->file_name(), where->line(), where->column(),
                std::move(failure).take_report_text());
    } else {
      report_at_entry(entry, std::move(failure).take_report_text());
    }
  }
  return payload;
}

// A benchmark that does not run as one is called once, as an ordinary case.
Result call_as_test(const TestEntry& entry) {
  if (entry.run.bench != nullptr) {
    Bencher bencher(Bencher::Mode::Once);
    return entry.run.bench(bencher);
  }
  if (entry.run.test != nullptr) return entry.run.test();
  if (entry.run.test_with_data != nullptr) return entry.run.test_with_data(entry.run.data);
  return Result::error("test entry has no function to run");
}

// Capture and crash reporting for the current thread, as the settings ask.
class CaseCapture {
 public:
  CaseCapture(const std::shared_ptr<CaseJob>& job)
      : capture_(job->no_capture ? nullptr : std::shared_ptr<CaptureBuffer>(job, &job->buffer)) {
    const TestEntry& entry = job->entry;
    if (!job->no_capture) crash_.emplace(entry.name, entry.source_path, entry.start_line, entry.start_col);
  }

  void stop() noexcept {
    capture_.stop();
    crash_.reset();
  }

 private:
  CaptureScope capture_;
  std::optional<CrashScope> crash_;
};

void run_case_body(const std::shared_ptr<CaseJob>& job_owner) {
  CaseJob& job = *job_owner;
  const TestEntry& entry = job.entry;
  CaseCapture capture(job_owner);
  ResultDelivery delivery(job.id, job.entry, job.sender,
                          std::shared_ptr<const CaptureBuffer>(job_owner, &job.buffer), std::move(job.slot));
  std::optional<Clock::time_point> start;
  if (job.time_limits) {
    start = Clock::now();
    delivery.start_clock();
  }

  std::optional<FailurePayload> failure;
  {
    const RunningCase running(entry.name, &job.buffer);
    failure = call_catching(entry, [&entry] {
      return detail::run_with_case_checks(entry, [&entry] { return call_as_test(entry); });
    });
  }

  std::optional<Duration> exec_time;
  if (start) exec_time = std::chrono::duration_cast<Duration>(Clock::now() - *start);
  capture.stop();

  TestOutcome outcome = judge_case(entry, failure, job.time_limits, exec_time);
  failure.reset();
  std::string output = job.buffer.take_contents();
  // An ignored case shows no output, whether it was ignored before it ran
  // or skipped itself as it ran.
  if (outcome.kind == OutcomeKind::Ignored) output.clear();
  FinishedTest record{job.id, job.entry, std::move(outcome), exec_time, std::move(output)};
  job.judged = delivery.keep(std::move(record));
}

void CaseJob::run() { run_case_body(shared_from_this()); }

// A failure that escaped the thread's run after the record was judged turns
// a pass into a failure before the record leaves, so the loop need not learn
// the thread's end by joining it.
bool CaseJob::finish(bool run_failed) {
  if (judged == nullptr) return false;
  apply_worker_end(run_failed, judged->record.outcome);
  if (sender->send(std::move(judged))) return false;
  return run_guarded(entry.name, [] {
    fail("failed to deliver the test's result: " + describe_error(make_error_code(Errc::receiver_gone)));
  });
}

// Benchmarks are measured on the calling thread so that other threads of the
// runner do not disturb the timing.
void run_benchmark(const std::shared_ptr<CaseJob>& job_owner) {
  CaseJob& job = *job_owner;
  const TestEntry& entry = job.entry;
  CaseCapture capture(job_owner);
  Bencher bencher(Bencher::Mode::Measure);
  std::optional<FailurePayload> failure;
  {
    const RunningCase running(entry.name, &job.buffer);
    failure = call_catching(entry, [&entry, &bencher] {
      return detail::run_with_case_checks(entry, [&entry, &bencher] { return entry.run.bench(bencher); });
    });
  }
  capture.stop();

  TestOutcome outcome = !failure ? TestOutcome::benchmarked(bencher.summary().value_or(BenchSamples{}))
                        : failure->kind == FailurePayload::Kind::Skipped
                            ? TestOutcome::ignored_because(failure->text)
                            : TestOutcome::failed();
  FinishedTest record{job.id, job.entry, std::move(outcome), std::nullopt, job.buffer.take_contents()};
  if (!job.sender->send(std::move(record))) {
    fail_on_main_thread("failed to deliver the benchmark's result: " +
                        describe_error(make_error_code(Errc::receiver_gone)));
  }
}

}  // namespace

std::optional<WorkerThread> run_case(const RunSettings& settings, bool force_ignore, std::size_t id,
                                     const CaseEntry& entry, const std::shared_ptr<ResultChannel>& sender) {
  // Once the process is ending, no case starts: what it made would outlive
  // the clean-ups.
  if (process_end_claimed()) park_forever();
  if (force_ignore || entry.ignore) {
    if (!sender->send(FinishedTest{id, entry, TestOutcome::ignored(), std::nullopt, {}})) {
      fail_on_main_thread("failed to deliver the test's result: " +
                          describe_error(make_error_code(Errc::receiver_gone)));
    }
    return std::nullopt;
  }

  auto job = std::make_shared<CaseJob>(settings, id, entry, sender);
  if (entry.runs_as_benchmark() && entry.run.is_benchmark()) {
    run_benchmark(job);
    return std::nullopt;
  }

  Expected<WorkerThread> started = WorkerThread::start(job, settings.worker_stack_size);
  if (started) return std::move(started).value();
  if (started.error() == std::errc::resource_unavailable_try_again) {
    // Out of threads for now: run it here rather than not at all.
    (void)job->run_here();
    return std::nullopt;
  }
  fail_on_main_thread("failed to spawn thread to run test: " + describe_error(started.error()));
}

}  // namespace gild
