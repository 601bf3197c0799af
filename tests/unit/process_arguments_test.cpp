/*
 * Tests how a program's argument list is obtained, both from a file of NUL-separated bytes and
 * from argc and argv. The file-based tests write exact bytes to a temporary file through
 * BytesFile, read them back by path, and compare the strings or the error. One test reads the
 * running test program's own list instead. Failures appear in two forms: a plain error code from
 * read_arguments_file, and a RunStop with text and exit status from kernel_arguments.
 */
#include "process/process_arguments.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

#include "gild/file_io.hpp"

namespace {

using Arguments = std::vector<std::string>;

// A file with the given bytes, removed at the end of the test.
class BytesFile {
 public:
  // mkstemp replaces the X's in path_ in place, so path() names the real file only once this has
  // run. The checks are EXPECT because ASSERT returns from the function, which a constructor does
  // not allow.
  explicit BytesFile(std::string_view bytes) {
    const int fd = ::mkstemp(path_.data());
    EXPECT_GE(fd, 0);
    EXPECT_FALSE(gild::detail::write_all(fd, bytes));
    ::close(fd);
  }
  // A copy would share the path, and the first destructor to run would remove the file under the
  // other.
  BytesFile(const BytesFile&) = delete;
  BytesFile& operator=(const BytesFile&) = delete;
  ~BytesFile() { ::unlink(path_.c_str()); }
  const char* path() const { return path_.c_str(); }

 private:
  // mkstemp requires the template to end in six X's and writes to it, so this cannot be const.
  std::string path_ = "/tmp/gild-arguments-XXXXXX";
};

TEST(ProcessArguments, SplitsTheKernelsListAtNulBytes) {
  // The lengths are explicit because a string_view made from the literal alone would stop at the
  // first NUL. A closing NUL ends the last argument without adding an empty one, two NULs in a row
  // give an empty argument, and a tail without a NUL still counts.
  const struct {
    std::string_view bytes;
    Arguments expected;
  } rows[] = {
      {std::string_view("prog\0--exact\0name\0", 18), {"prog", "--exact", "name"}},
      {std::string_view("prog\0\0last\0", 11), {"prog", "", "last"}},
      {std::string_view("prog\0tail", 9), {"prog", "tail"}},
  };
  for (const auto& row : rows) {
    const BytesFile file(row.bytes);
    const gild::Expected<Arguments> read = gild::read_arguments_file(file.path());
    ASSERT_TRUE(read.has_value()) << read.error().message();
    EXPECT_EQ(read.value(), row.expected);
  }
}

TEST(ProcessArguments, UnreadableOrEmptyListIsAnError) {
  const gild::Expected<Arguments> missing = gild::read_arguments_file("/nonexistent/gild/cmdline");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error(), std::errc::no_such_file_or_directory);

  const BytesFile empty("");
  EXPECT_FALSE(gild::read_arguments_file(empty.path()).has_value());
}

// What run_main_from_cmdline and the forms it replaced stop with: the error
// line names the file, its error and the call that hands main's own
// arguments over.
TEST(ProcessArguments, AnUnreadableListIsTheStopOfItsLine) {
  const gild::Expected<Arguments, gild::RunStop> missing =
      gild::kernel_arguments("gild::run_main(argc, argv)", "/nonexistent/gild/cmdline");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().text,
            "cannot read the arguments from /nonexistent/gild/cmdline: NotFound (os error 2): "
            "No such file or directory; pass them on: gild::run_main(argc, argv)");
  EXPECT_EQ(missing.error().status, 101);
  EXPECT_FALSE(missing.error().raised_at);

  const BytesFile list(std::string_view("prog\0--list\0", 12));
  // The first argument only serves the error text, so a successful read does not show it.
  const gild::Expected<Arguments, gild::RunStop> read = gild::kernel_arguments("unused", list.path());
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read.value(), (Arguments{"prog", "--list"}));
}

TEST(ProcessArguments, OwnListMatchesMainsArguments) {
  const gild::Expected<Arguments> own = gild::read_arguments_file(gild::kernel_arguments_path);
  ASSERT_TRUE(own.has_value());
  ASSERT_FALSE(own->empty());
  // The program's path depends on how the test was started, so only the file name is looked for.
  EXPECT_NE(own->front().find("process_arguments_test"), std::string::npos) << own->front();
}

TEST(ProcessArguments, FromArgcAndArgv) {
  const char* argv[] = {"prog", "--list", "", nullptr};
  EXPECT_EQ(gild::arguments_from(3, argv), (Arguments{"prog", "--list", ""}));
  // The count decides, not the null terminator: with argc 1 the later strings are left out.
  EXPECT_EQ(gild::arguments_from(1, argv), (Arguments{"prog"}));
  EXPECT_TRUE(gild::arguments_from(0, argv).empty());
  EXPECT_TRUE(gild::arguments_from(-1, argv).empty());
  EXPECT_TRUE(gild::arguments_from(2, nullptr).empty());
  char first[] = "mutable";
  char* mutable_argv[] = {first, nullptr};
  EXPECT_EQ(gild::arguments_from(1, mutable_argv), (Arguments{"mutable"}));
}

}  // namespace
