#pragma once
// The interface between a run or listing and the four report formats. The
// operations come in the order a session calls them; each defaults to doing
// nothing, so a format overrides only what it shows. Every operation returns
// the I/O error of the first write that failed, which ends the run or
// listing.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <system_error>

#include "case/outcome.hpp"
#include "gild/entry.hpp"
#include "gild/expected.hpp"
#include "report/run_tally.hpp"

namespace gild {

class Reporter {
 public:
  virtual ~Reporter() = default;

  virtual std::error_code listing_started() { return {}; }
  virtual std::error_code test_listed(const TestEntry&, std::string_view /*kind_word*/) { return {}; }
  virtual std::error_code listing_finished(const ListingTally&) { return {}; }

  virtual std::error_code run_started(std::size_t /*test_count*/,
                                      std::optional<std::uint64_t> /*shuffle_seed*/) {
    return {};
  }
  virtual std::error_code test_started(const CaseEntry&) { return {}; }
  virtual std::error_code test_timeout(const CaseEntry&) { return {}; }
  // `tally` does not include this case yet.
  virtual std::error_code test_finished(const FinishedTest&, const RunTally& /*tally*/) { return {}; }
  // The verdict: true when the run succeeded, that is when no case failed.
  virtual Expected<bool> run_finished(const RunTally& tally) { return tally.failed == 0; }

  // A repeated run (GILD_REPEAT): each round goes from run_started to
  // run_finished, with begin_round (rounds count from 0) before it, and
  // end_rounds after the last. A report that stays one document across the
  // rounds writes its ends there. A run without repeats calls neither.
  virtual std::error_code begin_round(std::size_t /*round*/) { return {}; }
  virtual std::error_code end_rounds() { return {}; }

  // True for a report that lists every case at the end, passed ones too
  // (RunTally::completed). Otherwise the tally only counts passed cases
  // unless their output is to be shown, and a large run keeps no record
  // of each.
  virtual bool reads_every_case() const { return false; }
};

}  // namespace gild
