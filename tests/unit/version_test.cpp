#include "gild/version.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "gild/file_io.hpp"

namespace {

// A constant, usable where the compiler needs one.
static_assert(!gild::version.empty());

// gild::version is what project() names in the root CMakeLists.txt, the
// version the CMake package and find_package(gild X.Y) compare with.
TEST(Version, IsTheVersionThatProjectNames) {
  const gild::Expected<std::string> cmake = gild::detail::read_whole_file(GILD_SOURCE_DIR "/CMakeLists.txt");
  ASSERT_TRUE(cmake);
  const std::regex project(R"((^|\n)project\(gild VERSION ([0-9]+\.[0-9]+\.[0-9]+)[ )])");
  std::smatch match;
  ASSERT_TRUE(std::regex_search(*cmake, match, project));
  EXPECT_EQ(gild::version, match[2].str());
}

}  // namespace
