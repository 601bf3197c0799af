// Settings on disk and in use: a fixture that writes a file, reading values
// of several types, and parsing from several threads at once.

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "gild/test.hpp"
#include "settings.hpp"

namespace {

using ported::parse_settings;
using ported::setting_as;
using ported::Settings;

// A settings file in a directory of its own, removed again by the tear-down.
class SettingsFile {
 public:
  // The directory must exist before the body runs, since path() builds on it.
  SettingsFile() : directory_(make_directory()) {
    // The temporary stream closes at the end of this statement, so the text is written out before
    // any case reads the file.
    std::ofstream(path()) << "name = gild\nthreads = 4\nratio = 0.5\nverbose = yes\n";
    gild::check(std::filesystem::exists(path()), "the settings file was not written");
  }
  // Each object owns its directory; a copy would remove it while the other still uses it.
  SettingsFile(const SettingsFile&) = delete;
  SettingsFile& operator=(const SettingsFile&) = delete;
  ~SettingsFile() {
    std::error_code error;
    // The overload with an error code reports failure without throwing filesystem_error, as an
    // exception leaving a destructor would end the process.
    std::filesystem::remove_all(directory_, error);
    gild::expect(!error, "the scratch directory stays behind");
  }

  std::filesystem::path path() const { return directory_ / "settings.conf"; }

  // Opens the file afresh on each call, so cases test what is on disk. A file that cannot be
  // opened gives empty text and thus no settings.
  Settings read() const {
    std::ifstream file(path());
    std::ostringstream text;
    text << file.rdbuf();
    return parse_settings(text.str());
  }

 private:
  static std::filesystem::path make_directory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ported-XXXXXX").string();
    // mkdtemp replaces the six X's in place, which is why pattern is a mutable string and holds
    // the real name afterwards.
    gild::check(::mkdtemp(pattern.data()) != nullptr, "mkdtemp failed");
    return pattern;
  }

  std::filesystem::path directory_;
};

GILD_TEST_F(SettingsFile, reads_back_what_it_wrote) {
  const Settings settings = read();
  gild::expect_eq(setting_as<std::string>(settings, "name"), "gild");
  gild::expect_eq(setting_as<int>(settings, "threads"), 4);
  gild::expect_near(setting_as<double>(settings, "ratio"), 0.5, 1e-12);
  gild::expect(setting_as<bool>(settings, "verbose"));
}

// The lookup throws before any conversion to int is tried, so the message names the key and not a
// number format.
GILD_TEST_F(SettingsFile, names_a_missing_key) {
  gild::check_throws_with<ported::ParseError>([&] { return setting_as<int>(read(), "retries"); },
                                              "no setting named retries");
}

// The value each type reads from "value = ..." and the text it reads from.
template <class T>
struct Sample;
// The primary template has no body, so a type added to reads_as without its own Sample does not
// compile.
template <>
struct Sample<int> {
  static constexpr const char* text = "42";
  static int value() { return 42; }
};
template <>
struct Sample<double> {
  static constexpr const char* text = "2.5";
  static double value() { return 2.5; }
};
template <>
struct Sample<bool> {
  static constexpr const char* text = "no";
  static bool value() { return false; }
};
template <>
struct Sample<std::string> {
  // The inner space must survive, as trimming touches only the ends.
  static constexpr const char* text = "a b";
  static std::string value() { return "a b"; }
};

GILD_TEST_T(reads_as, T, int, double, bool, std::string) {
  const Settings settings = parse_settings(std::string("value = ") + Sample<T>::text + "\n");
  gild::check_eq(setting_as<T>(settings, "value"), Sample<T>::value());
}

GILD_TEST(parses_on_eight_threads) {
  std::vector<std::thread> threads;
  threads.reserve(8);
  for (int i = 0; i < 8; ++i) {
    // i is captured by value because the loop changes it while threads run. Each thread has its
    // own key, text and map; thread 3 parses "k3 = 9".
    threads.emplace_back(gild::in_this_case([i] {
      const std::string key = "k" + std::to_string(i);
      const Settings settings = parse_settings(key + " = " + std::to_string(i * i) + "\n");
      gild::expect_eq(setting_as<int>(settings, key), i * i);
    }));
  }
  // Destroying a std::thread that is still joinable calls std::terminate, so each one is joined
  // before the vector goes.
  for (std::thread& thread : threads) thread.join();
}

}  // namespace
