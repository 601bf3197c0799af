#pragma once
// One reporter that passes every operation on to several, in order. The
// first error ends the operation there, as any reporter's error ends the
// run; the verdict is that of the one reporter chosen to give it.

#include <cstddef>
#include <memory>
#include <vector>

#include "report/reporter.hpp"

namespace gild {

class FanOutReporter final : public Reporter {
 public:
  // `reporters` holds at least one; the one at `verdict_from` gives the
  // verdict.
  explicit FanOutReporter(std::vector<std::unique_ptr<Reporter>> reporters, std::size_t verdict_from = 0);

  std::error_code listing_started() override;
  std::error_code test_listed(const TestEntry& entry, std::string_view kind_word) override;
  std::error_code listing_finished(const ListingTally& tally) override;
  std::error_code run_started(std::size_t test_count, std::optional<std::uint64_t> shuffle_seed) override;
  std::error_code test_started(const CaseEntry& entry) override;
  std::error_code test_timeout(const CaseEntry& entry) override;
  std::error_code test_finished(const FinishedTest& finished, const RunTally& tally) override;
  Expected<bool> run_finished(const RunTally& tally) override;
  std::error_code begin_round(std::size_t round) override;
  std::error_code end_rounds() override;
  bool reads_every_case() const override;

 private:
  template <class Operation>
  std::error_code each(Operation operation);

  std::vector<std::unique_ptr<Reporter>> reporters_;
  std::size_t verdict_from_;
};

}  // namespace gild
