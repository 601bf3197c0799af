#pragma once
// Process isolation's fork server for one run (process/fork_server.hpp),
// started before the run starts a thread of its own, with the run's
// settings and table in memory: each case's process is a fork of it that
// runs its case as a process started anew with GILD_ISOLATED_CASE would.
// Where no server can be had, each case's process is spawned as before,
// and one line on standard error says why:
//   warning: process isolation starts each case's process anew, without a fork server: <reason>
// Built with ThreadSanitizer, the runner spawns without a server and says
// nothing: that build can never have one.

#include <span>

#include "gild/entry.hpp"
#include "options/settings.hpp"

namespace gild {

class CaseForkServer {
 public:
  // `settings` and `entries` stay in place for as long as the run does.
  CaseForkServer(const RunSettings& settings, std::span<const TestEntry> entries);
  CaseForkServer(const CaseForkServer&) = delete;
  CaseForkServer& operator=(const CaseForkServer&) = delete;
  ~CaseForkServer();

 private:
  bool started_ = false;
};

}  // namespace gild
