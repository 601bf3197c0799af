/*
 * Starts a fork server when cases are isolated by process and the run is not a listing, then
 * registers it through set_case_fork_server; the destructor withdraws it. The callback learns its
 * case from a start-environment variable and runs just that one.
 */
#include "session/case_fork_server.hpp"

#include <optional>
#include <string>

#include "case/isolated_case.hpp"
#include "gild/run_stderr.hpp"
#include "gild/start_environment.hpp"
#include "options/isolated_case_request.hpp"
#include "options/variables.hpp"
#include "process/error_line.hpp"
#include "process/exit_status.hpp"
#include "process/fork_server.hpp"

namespace gild {

CaseForkServer::CaseForkServer(const RunSettings& settings, std::span<const TestEntry> entries) {
  if (settings.isolation != Isolation::Process || settings.list) return;
  Expected<std::shared_ptr<ForkServer>, std::string> server = ForkServer::start([&settings, entries] {
    // The case, as the runner names it to a process it spawns.
    const std::optional<std::string> text = detail::start_environment_value(isolated_case_variable);
    // A missing variable and one that does not parse both end as nullopt, so the check below
    // covers the two.
    const std::optional<IsolatedCase> request = text ? parse_isolated_case(*text) : std::nullopt;
    if (!request) {
      write_error_line("the fork server was asked for a case without naming it");
      return status_failure;
    }
    return run_isolated_case(settings, entries, *request);
  });
  if (!server) {
    if (fork_server_in_this_build()) {
      write_to_run_stderr(
          "warning: process isolation starts each case's process anew, without a fork server: " +
          server.error() + "\n");
    }
    return;
  }
  set_case_fork_server(std::move(server).value());
  // Set only after registration, so the destructor never clears a server that this object did not
  // register.
  started_ = true;
}

CaseForkServer::~CaseForkServer() {
  if (started_) set_case_fork_server(nullptr);
}

}  // namespace gild
