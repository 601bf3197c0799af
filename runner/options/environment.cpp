/*
 * Copies the runner's variables into a list once, so that later lookups read the copy and not the
 * process's environment. The rows of variable_table() decide which names are read and whether a
 * value that is not UTF-8 ends the reading or is stored as unset.
 */
#include "options/environment.hpp"

#include "gild/text.hpp"
#include "options/variables.hpp"
#include "process/failure_report.hpp"
#include "process/start_environment.hpp"

namespace gild {

std::string non_utf8_variable_message(std::string_view name) {
  return "the value of " + std::string(name) + " is not valid UTF-8";
}

Expected<EnvironmentSnapshot, NonUtf8Variable> EnvironmentSnapshot::take(const RawLookup& read) {
  EnvironmentSnapshot snapshot;
  const std::span<const VariableRow> table = variable_table();
  snapshot.values_.reserve(table.size());
  for (const VariableRow& row : table) {
    const std::string_view name = row.name;
    const char* raw = read(std::string(name).c_str());
    if (raw == nullptr) {
      // An unset variable still gets an entry, which lets value() tell it from a name that is not
      // in the table.
      snapshot.values_.emplace_back(name, std::nullopt);
      continue;
    }
    if (detail::is_valid_utf8(raw)) {
      snapshot.values_.emplace_back(name, std::string(raw));
    } else if (row.not_utf8 == NotUtf8::CountsAsAbsent) {
      snapshot.values_.emplace_back(name, std::nullopt);
    } else {
      return NonUtf8Variable{name};
    }
  }
  return snapshot;
}

Expected<EnvironmentSnapshot, NonUtf8Variable> EnvironmentSnapshot::take_from_process() {
  // The capture must come first, since take() reads the captured values.
  capture_start_environment();
  return take(captured_environment_value);
}

std::optional<std::string> EnvironmentSnapshot::value(std::string_view name) const {
  for (const auto& [known, value] : values_) {
    if (known == name) return value;
  }
  fail_on_main_thread("internal error: the runner reads " + std::string(name) +
                      ", which is missing from its list of variables");
}

EnvLookup EnvironmentSnapshot::lookup() const {
  // The lambda holds a pointer to this very object, so moving the snapshot elsewhere does not
  // carry the lookup along.
  return [this](std::string_view name) { return value(name); };
}

}  // namespace gild
