/*
 * Presents several reporters as one by forwarding each operation through the shared loop in
 * each(), in the order of the vector. An error stops the loop, so reporters further back do not
 * see that operation. Two operations differ: reads_every_case asks for a yes from any reporter,
 * and run_finished also has to bring back a verdict.
 */
#include "report/fan_out_reporter.hpp"

#include <utility>

namespace gild {

FanOutReporter::FanOutReporter(std::vector<std::unique_ptr<Reporter>> reporters, std::size_t verdict_from)
    : reporters_(std::move(reporters)), verdict_from_(verdict_from) {}

// `operation` is called with one reporter at a time and returns its error code; a
// default-constructed code means success and lets the loop go on.
template <class Operation>
std::error_code FanOutReporter::each(Operation operation) {
  for (const std::unique_ptr<Reporter>& reporter : reporters_) {
    if (const std::error_code error = operation(*reporter)) return error;
  }
  return {};
}

std::error_code FanOutReporter::listing_started() {
  return each([](Reporter& reporter) { return reporter.listing_started(); });
}

std::error_code FanOutReporter::test_listed(const TestEntry& entry, std::string_view kind_word) {
  return each([&](Reporter& reporter) { return reporter.test_listed(entry, kind_word); });
}

std::error_code FanOutReporter::listing_finished(const ListingTally& tally) {
  return each([&](Reporter& reporter) { return reporter.listing_finished(tally); });
}

std::error_code FanOutReporter::run_started(std::size_t test_count,
                                            std::optional<std::uint64_t> shuffle_seed) {
  return each([&](Reporter& reporter) { return reporter.run_started(test_count, shuffle_seed); });
}

std::error_code FanOutReporter::test_started(const CaseEntry& entry) {
  return each([&](Reporter& reporter) { return reporter.test_started(entry); });
}

std::error_code FanOutReporter::test_timeout(const CaseEntry& entry) {
  return each([&](Reporter& reporter) { return reporter.test_timeout(entry); });
}

std::error_code FanOutReporter::test_finished(const FinishedTest& finished, const RunTally& tally) {
  return each([&](Reporter& reporter) { return reporter.test_finished(finished, tally); });
}

std::error_code FanOutReporter::begin_round(std::size_t round) {
  return each([&](Reporter& reporter) { return reporter.begin_round(round); });
}

std::error_code FanOutReporter::end_rounds() {
  return each([](Reporter& reporter) { return reporter.end_rounds(); });
}

// One reporter that needs every case is enough, since they all receive the same calls.
bool FanOutReporter::reads_every_case() const {
  for (const std::unique_ptr<Reporter>& reporter : reporters_) {
    if (reporter->reads_every_case()) return true;
  }
  return false;
}

Expected<bool> FanOutReporter::run_finished(const RunTally& tally) {
  std::optional<bool> verdict;
  // The giver is recognised by address inside the loop, as each() passes no index. An index past
  // the end gives null, which matches no reporter.
  const Reporter* const giver = verdict_from_ < reporters_.size() ? reporters_[verdict_from_].get() : nullptr;
  const std::error_code error = each([&](Reporter& reporter) -> std::error_code {
    Expected<bool> finished = reporter.run_finished(tally);
    if (!finished) return finished.error();
    if (&reporter == giver) verdict = *finished;
    return {};
  });
  // An error outranks a verdict already stored: if the first of two reporters gives true and the
  // second fails, the caller gets the error.
  if (error) return error;
  // With no giver, the run passes when the tally counts no failed case.
  return verdict.value_or(tally.failed == 0);
}

}  // namespace gild
