#include "process/start_environment.hpp"

#include <unistd.h>

#include <mutex>
#include <string>
#include <vector>

#include "base/never_destroyed.hpp"
#include "gild/start_environment.hpp"

namespace gild {
namespace {

struct StartEnvironment {
  std::mutex mutex;
  bool captured = false;
  std::vector<std::string> entries;  // "NAME=value", in the environment's order
};

// Never destroyed: clean-ups and abandoned cases may look up a value while
// static destructors run.
StartEnvironment& start_environment() {
  static NeverDestroyed<StartEnvironment> holder;
  return holder.value;
}

// The value part of the first entry named `name`, as getenv() finds it.
template <class Entries>
const char* find_value(const Entries& entries, std::string_view name) {
  for (const auto& entry : entries) {
    const std::string_view text(entry);
    if (text.size() > name.size() && text.starts_with(name) && text[name.size()] == '=') {
      return text.data() + name.size() + 1;
    }
  }
  return nullptr;
}

std::vector<std::string_view> live_environment() {
  std::vector<std::string_view> entries;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) entries.emplace_back(*entry);
  return entries;
}

}  // namespace

void capture_start_environment() {
  std::vector<std::string> entries;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) entries.emplace_back(*entry);
  StartEnvironment& environment = start_environment();
  const std::lock_guard lock(environment.mutex);
  environment.entries = std::move(entries);
  environment.captured = true;
}

const char* captured_environment_value(const char* name) {
  StartEnvironment& environment = start_environment();
  const std::lock_guard lock(environment.mutex);
  return find_value(environment.entries, name);
}

std::optional<std::string> start_environment_value(std::string_view name) {
  StartEnvironment& environment = start_environment();
  const std::lock_guard lock(environment.mutex);
  const char* value =
      environment.captured ? find_value(environment.entries, name) : find_value(live_environment(), name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace gild
