#pragma once
// How a death check on a thread of the run's process gets its child: the
// suite's executable started again with the run's arguments and the
// request of an isolated case (case/isolated_case.hpp) for the check's
// case, beside GILD_DEATH_CHECK, the number of the check within the case
// (0 for its first). The run offers this for its lifetime
// (case/death_check_offer.hpp); where none is offered -- a case's own
// process, a process a case forked -- a death check forks instead.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gild/entry.hpp"

namespace gild::detail {

inline constexpr std::string_view death_check_variable = "GILD_DEATH_CHECK";

struct DeathRespawn {
  std::vector<std::string> arguments;    // program name first
  std::vector<std::string> environment;  // without the isolated case's request
  // The "NAME=value" of the isolated case's request that runs `entry` with
  // its record in `directory`; none for a case the run cannot name.
  std::function<std::optional<std::string>(const TestEntry& entry, const std::string& directory)> request;
};

// Offers `respawn` to the death checks of the process while it lives.
class DeathRespawnOffer {
 public:
  explicit DeathRespawnOffer(std::shared_ptr<const DeathRespawn> respawn);
  DeathRespawnOffer(const DeathRespawnOffer&) = delete;
  DeathRespawnOffer& operator=(const DeathRespawnOffer&) = delete;
  ~DeathRespawnOffer();
};

// What is offered now, or null.
std::shared_ptr<const DeathRespawn> offered_death_respawn();

}  // namespace gild::detail
