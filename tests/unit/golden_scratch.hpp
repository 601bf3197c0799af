#pragma once
// Scratch directories, reading back what a test wrote, environment
// overrides, failure capture and a guard against hanging for the unit tests.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "gild/fail.hpp"

namespace golden_testing {

class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "golden-unit-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The file's bytes, read apart from the code under test; empty when it
// cannot be read.
inline std::string file_content(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Sets (or with nullopt unsets) a variable for the life of the guard.
class EnvOverride {
 public:
  EnvOverride(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
    if (const char* old = ::getenv(name_.c_str())) old_ = old;
    if (value) {
      ::setenv(name_.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name_.c_str());
    }
  }
  EnvOverride(const EnvOverride&) = delete;
  EnvOverride& operator=(const EnvOverride&) = delete;
  ~EnvOverride() {
    if (old_) {
      ::setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      ::unsetenv(name_.c_str());
    }
  }

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// The failure `body` raises; a test failure when it raises none.
inline gild::Failure failure_of(const std::function<void()>& body) {
  try {
    body();
  } catch (const gild::Failure& failure) {
    return failure;
  }
  ADD_FAILURE() << "expected a failure, got none";
  return gild::Failure("(no failure)");
}

// Calls `on_expiry` on a thread of its own unless dismissed within `limit`,
// so that a fault which would make a test wait for ever (for a process that
// sleeps ten minutes, say) ends the wait instead and shows as a failure.
class HangGuard {
 public:
  HangGuard(std::chrono::seconds limit, std::function<void()> on_expiry)
      : thread_([this, limit, on_expiry = std::move(on_expiry)] {
          std::unique_lock lock(mutex_);
          if (changed_.wait_for(lock, limit, [this] { return dismissed_; })) return;
          expired_ = true;
          lock.unlock();
          on_expiry();
        }) {}
  HangGuard(const HangGuard&) = delete;
  HangGuard& operator=(const HangGuard&) = delete;
  ~HangGuard() { dismiss(); }

  // Stops the guard; true when it had expired.
  bool dismiss() {
    {
      const std::lock_guard lock(mutex_);
      dismissed_ = true;
    }
    changed_.notify_one();
    if (thread_.joinable()) thread_.join();
    return expired_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool dismissed_ = false;
  bool expired_ = false;
  std::thread thread_;  // last: it uses the members above
};

}  // namespace golden_testing
