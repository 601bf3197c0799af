// How the reports reach standard output: each report operation's pieces go
// out in one write(2), and with one worker the case's name goes out before
// the case runs, in a write of its own. Standard output is a sequenced-packet
// socket here, which keeps the boundary of every write.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "console_events.hpp"
#include "report/reporters.hpp"
#include "report/sink.hpp"

namespace {

using console_events::Session;
using console_events::test_case;
using gild::ConsoleSink;
using gild::TestOutcome;

// Standard output on one end of a socket pair while the object lives;
// writes() takes what was written since the last call, one string per write.
class WritesOnStdout {
 public:
  WritesOnStdout() {
    std::fflush(stdout);
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends_), 0);
    const int size = 4 * 1024 * 1024;
    ::setsockopt(ends_[0], SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    ::setsockopt(ends_[1], SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    saved_ = ::dup(STDOUT_FILENO);
    ::dup2(ends_[0], STDOUT_FILENO);
  }
  WritesOnStdout(const WritesOnStdout&) = delete;
  WritesOnStdout& operator=(const WritesOnStdout&) = delete;
  ~WritesOnStdout() {
    std::fflush(stdout);
    ::dup2(saved_, STDOUT_FILENO);
    ::close(saved_);
    ::close(ends_[0]);
    ::close(ends_[1]);
  }

  std::vector<std::string> writes() {
    std::vector<std::string> taken;
    std::string packet(1 << 20, '\0');
    for (;;) {
      const ssize_t got = ::recv(ends_[1], packet.data(), packet.size(), MSG_DONTWAIT);
      if (got < 0) {
        EXPECT_TRUE(errno == EAGAIN || errno == EWOULDBLOCK) << errno;
        return taken;
      }
      taken.emplace_back(packet.data(), static_cast<std::size_t>(got));
    }
  }

 private:
  int ends_[2] = {-1, -1};
  int saved_ = -1;
};

using Writes = std::vector<std::string>;

struct Step {
  std::function<void(Session&)> event;
  Writes expected;
};

void check_steps(std::unique_ptr<gild::Reporter> reporter, Session& session, WritesOnStdout& out,
                 const std::vector<Step>& steps) {
  session.reporter = std::move(reporter);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    steps[i].event(session);
    EXPECT_EQ(out.writes(), steps[i].expected) << "step " << i;
  }
  EXPECT_FALSE(session.error);
}

TEST(ReportWrites, SeveralWorkersWriteEachFinishedCaseInOneWrite) {
  WritesOnStdout out;
  Session session;
  check_steps(gild::make_pretty_reporter(ConsoleSink::plain_standard_output(), false, 0, true, std::nullopt),
              session, out,
              {
                  {[](Session& s) { s.run_started(2); }, {"\nrunning 2 tests\n"}},
                  {[](Session& s) { s.started(test_case("golden_a")); }, {}},
                  {[](Session& s) { s.finished(test_case("golden_a"), TestOutcome::passed()); },
                   {"test golden_a ... ok\n"}},
                  {[](Session& s) { s.finished(test_case("golden_b"), TestOutcome::failed(), "said\n"); },
                   {"test golden_b ... FAILED\n"}},
                  {[](Session& s) { s.run_finished(); },
                   {"\nfailures:\n\n---- golden_b stdout ----\nsaid\n\n\nfailures:\n    golden_b\n"
                    "\ntest result: FAILED. 1 passed; 1 failed; 0 ignored; 0 measured; 0 filtered out; "
                    "finished in 1.23s\n\n"}},
              });
}

// The name precedes the case's run, so that what an uncaptured case prints
// follows it on the console; the result completes the line.
TEST(ReportWrites, OneWorkerWritesTheNameBeforeTheCaseRuns) {
  WritesOnStdout out;
  Session session;
  check_steps(gild::make_pretty_reporter(ConsoleSink::plain_standard_output(), false, 0, false, std::nullopt),
              session, out,
              {
                  {[](Session& s) { s.run_started(1); }, {"\nrunning 1 test\n"}},
                  {[](Session& s) { s.started(test_case("golden_a")); }, {"test golden_a ... "}},
                  {[](Session& s) { s.finished(test_case("golden_a"), TestOutcome::passed()); }, {"ok\n"}},
              });
}

TEST(ReportWrites, TerseWritesOneWritePerCase) {
  WritesOnStdout out;
  Session session;
  check_steps(gild::make_terse_reporter(ConsoleSink::plain_standard_output(), false, 0, true), session, out,
              {
                  {[](Session& s) { s.run_started(2); }, {"\nrunning 2 tests\n"}},
                  {[](Session& s) { s.finished(test_case("golden_a"), TestOutcome::passed()); }, {"."}},
                  {[](Session& s) { s.finished(test_case("golden_b"), TestOutcome::failed()); },
                   {" 1/2\ngolden_b --- FAILED\n"}},
              });
}

// A long captured output is written from the tally where it is kept, between
// what came before it and what follows; the bytes are those of the section.
TEST(ReportWrites, LongOutputIsWrittenBetweenItsNeighbours) {
  WritesOnStdout out;
  Session s;
  const std::string output(std::size_t{100} * 1024, 'o');
  s.reporter = gild::make_pretty_reporter(ConsoleSink::plain_standard_output(), false, 0, true, std::nullopt);
  s.run_started(1);
  s.finished(test_case("golden_a"), TestOutcome::failed_with_message("why"), output);
  (void)out.writes();
  s.run_finished();
  EXPECT_FALSE(s.error);
  const Writes writes = out.writes();
  ASSERT_EQ(writes.size(), 3u);
  EXPECT_EQ(writes[0], "\nfailures:\n\n---- golden_a stdout ----\n");
  EXPECT_EQ(writes[1], output);
  EXPECT_EQ(writes[2],
            "note: why\n\nfailures:\n    golden_a\n"
            "\ntest result: FAILED. 0 passed; 1 failed; 0 ignored; 0 measured; 0 filtered out; "
            "finished in 1.23s\n\n");
}

// A json event is one write however long it is, so that output of cases
// running uncaptured cannot land inside it.
TEST(ReportWrites, JsonLineOfALongOutputIsOneWrite) {
  WritesOnStdout out;
  Session s;
  const std::string output = std::string(std::size_t{70} * 1024, 'o') + "\"\n\t\x01";
  s.reporter = gild::make_json_reporter(ConsoleSink::plain_standard_output());
  s.run_started(1);
  (void)out.writes();
  s.finished(test_case("golden_a"), TestOutcome::failed(), output);
  EXPECT_FALSE(s.error);
  EXPECT_EQ(out.writes(),
            Writes{"{ \"type\": \"test\", \"name\": \"golden_a\", \"event\": \"failed\", \"stdout\": \"" +
                   std::string(std::size_t{70} * 1024, 'o') + "\\\"\\n\\t\\u0001\" }\n"});
}

// A JUnit document longer than what the sink keeps pending goes out in
// pieces as it grows; together they are the whole document.
TEST(ReportWrites, LongJunitDocumentGoesOutAsItGrows) {
  WritesOnStdout out;
  std::string expected;
  const auto run = [](gild::ConsoleSink sink) {
    Session s;
    s.reporter = gild::make_junit_reporter(std::move(sink));
    s.run_started(3);
    for (const std::string_view name : {"golden_a", "golden_b", "golden_c"}) {
      s.finished(test_case(name), TestOutcome::failed(),
                 std::string(std::size_t{40} * 1024, 'x') + "\nend\n");
    }
    s.tally.failed = 3;
    s.run_finished();
    EXPECT_FALSE(s.error);
  };
  run(ConsoleSink::memory(expected));
  run(ConsoleSink::plain_standard_output());
  const Writes writes = out.writes();
  EXPECT_GT(writes.size(), 2u);
  std::string joined;
  for (const std::string& piece : writes) joined += piece;
  EXPECT_EQ(joined, expected);
}

}  // namespace
