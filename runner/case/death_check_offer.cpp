/*
 * Builds the offer that lets a death check start the suite again for its own case. The arguments
 * and a filtered environment are copied when the offer is made. A callback stored with them later
 * turns an entry and a directory into the variable assignment that requests the case, looking up
 * places in a table that it shares with no other offer.
 */
#include "case/death_check_offer.hpp"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "case/case_lookup.hpp"
#include "gild/start_environment.hpp"
#include "options/isolated_case_request.hpp"
#include "options/variables.hpp"

namespace gild {
namespace {

// The `=` must follow the name directly: for the name `AB`, `AB=1` matches and `ABC=1` does not.
bool sets_variable(std::string_view entry, std::string_view name) {
  return entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=';
}

// The table's places, made once, by the first death check that asks.
class LazyPlaces {
 public:
  explicit LazyPlaces(std::span<const TestEntry> entries) : entries_(entries) {}

  std::string place_of(const TestEntry& entry) {
    // The lock covers the building as well, so threads that ask at once still build the table only
    // once.
    const std::lock_guard lock(mutex_);
    if (!locations_) locations_.emplace(entries_);
    return std::string(locations_->of(entry));
  }

 private:
  std::span<const TestEntry> entries_;
  std::mutex mutex_;
  std::optional<CaseLocations> locations_;
};

std::shared_ptr<const detail::DeathRespawn> respawn_for(const RunSettings& settings,
                                                        std::span<const TestEntry> entries) {
  auto respawn = std::make_shared<detail::DeathRespawn>();
  respawn->arguments = settings.arguments;
  for (std::string& text : detail::start_environment()) {
    if (!sets_variable(text, isolated_case_variable) && !sets_variable(text, detail::death_check_variable)) {
      respawn->environment.push_back(std::move(text));
    }
  }
  auto places = std::make_shared<LazyPlaces>(entries);
  respawn->request = [places](const TestEntry& entry,
                              const std::string& directory) -> std::optional<std::string> {
    std::string place = places->place_of(entry);
    // Without a place the case cannot be named to a new process, so no request is made.
    if (place.empty()) return std::nullopt;
    // The hint on backtraces is the run's to give, not the check's.
    const IsolatedCase request{std::move(place), false, true, directory, std::string(entry.name)};
    return std::string(isolated_case_variable) + "=" + isolated_case_text(request);
  };
  return respawn;
}

}  // namespace

DeathCheckOffer::DeathCheckOffer(const RunSettings& settings, std::span<const TestEntry> entries)
    : offer_(respawn_for(settings, entries)) {}

}  // namespace gild
