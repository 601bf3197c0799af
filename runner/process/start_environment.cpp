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
StartEnvironment& start_environment_state() {
  static NeverDestroyed<StartEnvironment> holder;
  return holder.value;
}

// The value part of the first entry named `name`, as getenv() finds it.
const char* find_value(const std::vector<std::string>& entries, std::string_view name) {
  for (const std::string& entry : entries) {
    const std::string_view text(entry);
    if (text.size() > name.size() && text.starts_with(name) && text[name.size()] == '=') {
      return text.data() + name.size() + 1;
    }
  }
  return nullptr;
}

std::vector<std::string> environment_now() {
  std::vector<std::string> entries;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) entries.emplace_back(*entry);
  return entries;
}

}  // namespace

void capture_start_environment() {
  std::vector<std::string> entries = environment_now();
  StartEnvironment& environment = start_environment_state();
  const std::lock_guard lock(environment.mutex);
  environment.entries = std::move(entries);
  environment.captured = true;
}

const char* captured_environment_value(const char* name) {
  StartEnvironment& environment = start_environment_state();
  const std::lock_guard lock(environment.mutex);
  return find_value(environment.entries, name);
}

std::optional<std::string> start_environment_value(std::string_view name) {
  StartEnvironment& environment = start_environment_state();
  const std::lock_guard lock(environment.mutex);
  const std::vector<std::string> now = environment.captured ? std::vector<std::string>() : environment_now();
  const char* value = find_value(environment.captured ? environment.entries : now, name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::vector<std::string> start_environment() {
  StartEnvironment& environment = start_environment_state();
  const std::lock_guard lock(environment.mutex);
  return environment.captured ? environment.entries : environment_now();
}

}  // namespace gild
