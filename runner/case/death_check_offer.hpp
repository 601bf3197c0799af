#pragma once
// What a run offers the death checks of its cases on threads
// (suite/death_respawn.hpp): the suite started again as an isolated case's
// process for the check's case, found by its place in the run's table.
// The places are worked out at the first death check, not at every run.

#include <span>

#include "gild/entry.hpp"
#include "options/settings.hpp"
#include "suite/death_respawn.hpp"

namespace gild {

class DeathCheckOffer {
 public:
  // `entries` is the run's table, which must outlive the offer.
  DeathCheckOffer(const RunSettings& settings, std::span<const TestEntry> entries);

 private:
  detail::DeathRespawnOffer offer_;
};

}  // namespace gild
