#include "process/start_environment.hpp"

#include <unistd.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/never_destroyed.hpp"
#include "gild/start_environment.hpp"

namespace gild {
namespace {

using Entries = std::vector<std::string>;  // "NAME=value", in the environment's order

struct StartEnvironment {
  std::mutex mutex;
  // Shared with whoever reads them: a later run takes a new copy and leaves
  // these be.
  std::shared_ptr<const Entries> entries;
};

// Never destroyed: clean-ups and abandoned cases may look up a value while
// static destructors run.
StartEnvironment& start_environment_state() {
  static NeverDestroyed<StartEnvironment> holder;
  return holder.value;
}

// The value part of the first entry named `name`, as getenv() finds it.
const char* find_value(const Entries& entries, std::string_view name) {
  for (const std::string& entry : entries) {
    const std::string_view text(entry);
    if (text.size() > name.size() && text.starts_with(name) && text[name.size()] == '=') {
      return text.data() + name.size() + 1;
    }
  }
  return nullptr;
}

Entries environment_now() {
  Entries entries;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) entries.emplace_back(*entry);
  return entries;
}

}  // namespace

void capture_start_environment() {
  auto entries = std::make_shared<const Entries>(environment_now());
  StartEnvironment& environment = start_environment_state();
  const std::lock_guard lock(environment.mutex);
  environment.entries = std::move(entries);
}

const char* captured_environment_value(const char* name) {
  StartEnvironment& environment = start_environment_state();
  const std::lock_guard lock(environment.mutex);
  return environment.entries != nullptr ? find_value(*environment.entries, name) : nullptr;
}

std::shared_ptr<const std::vector<std::string>> detail::start_environment_entries() {
  StartEnvironment& environment = start_environment_state();
  const std::lock_guard lock(environment.mutex);
  if (environment.entries != nullptr) return environment.entries;
  return std::make_shared<const Entries>(environment_now());
}

std::optional<std::string> detail::start_environment_value(std::string_view name) {
  const std::shared_ptr<const Entries> entries = detail::start_environment_entries();
  const char* value = find_value(*entries, name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::vector<std::string> detail::start_environment() { return *detail::start_environment_entries(); }

}  // namespace gild
