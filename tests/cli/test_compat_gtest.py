"""gild's GoogleTest layer (gild/compat/gtest.hpp) from outside: the failure
text of each check and matcher, with its << message, as
tests/ported/gtest/texts_test.cpp fails them one case each; GTEST_SKIP and
DISABLED_; SetUp and TearDown around the body; SetUpTestSuite once per
fixture and its failure in each case; TearDownTestSuite once the run has
ended; a fixture's serial and resource marks; main's arguments reaching
gild's command line as they are; and the constructs the layer does not map
stopping the build with a message that names them."""

import json
import os
import re
import subprocess
import tempfile
import unittest
from pathlib import Path

from cli_support import HINT, ROOT, executable, run, unstable

TEXTS = executable("GTEST_TEXTS", "gtest_texts")
SOURCE = ROOT / "tests" / "ported" / "gtest" / "texts_test.cpp"
SOURCE_NAME = "tests/ported/gtest/texts_test.cpp"
HEADER = re.compile(r"thread '([^']*)' \(\d+\) failed at ([^\n]*):(\d+):\d+:\n")
# A position inside a text of several failures; the column is the
# compiler's.
POSITION = re.compile(r"(tests/ported/gtest/texts_test\.cpp:\d+):\d+: ")

# (case, the source text on the line of its check, the failure's text).
FAILURES = [
    ("Texts::Eq", "EXPECT_EQ(three(), 4)",
     "assertion `EXPECT_EQ(three(), 4)` failed\n  left: 3\n right: 4"),
    ("Texts::NeWithMessage", "EXPECT_NE(three(), 3)",
     "assertion `EXPECT_NE(three(), 3)` failed\n  left: 3\n right: 3\nthree is 3, true"),
    ("Texts::Lt", "ASSERT_LT(three(), 2)",
     "assertion `ASSERT_LT(three(), 2)` failed\n  left: 3\n right: 2"),
    ("Texts::Ge", "EXPECT_GE(-1, 1u)",
     "assertion `EXPECT_GE(-1, 1u)` failed\n  left: -1\n right: 1"),
    ("Texts::True", "EXPECT_TRUE(three() == 4)",
     "assertion `EXPECT_TRUE(three() == 4)` failed"),
    ("Texts::False", "ASSERT_FALSE(three() == 3)",
     "assertion `ASSERT_FALSE(three() == 3)` failed\nfatal"),
    ("Texts::AssertionResult", "EXPECT_TRUE(even(three()))",
     "assertion `EXPECT_TRUE(even(three()))` failed\n value: 3 is odd"),
    ("Texts::Streq", 'EXPECT_STREQ("abc", "abd")',
     'assertion `EXPECT_STREQ("abc", "abd")` failed\n  left: "abc"\n right: "abd"'),
    ("Texts::StreqNull", 'EXPECT_STREQ(nullptr, "abc")',
     'assertion `EXPECT_STREQ(nullptr, "abc")` failed\n  left: nullptr\n right: "abc"'),
    ("Texts::Strne", 'EXPECT_STRNE("abc", "abc")',
     'assertion `EXPECT_STRNE("abc", "abc")` failed\n  left: "abc"\n right: "abc"'),
    ("Texts::Strcaseeq", 'EXPECT_STRCASEEQ("abc", "ABD")',
     'assertion `EXPECT_STRCASEEQ("abc", "ABD")` failed\n  left: "abc"\n right: "ABD"'),
    ("Texts::DoubleEq", "EXPECT_DOUBLE_EQ(0.1 + 0.2, 0.3000001)",
     "assertion `EXPECT_DOUBLE_EQ(0.1 + 0.2, 0.3000001)` failed\n  left: 0.30000000000000004\n"
     " right: 0.3000001"),
    ("Texts::FloatEq", "EXPECT_FLOAT_EQ(1.0f, 1.001f)",
     "assertion `EXPECT_FLOAT_EQ(1.0f, 1.001f)` failed\n  left: 1\n right: 1.001"),
    ("Texts::Near", "EXPECT_NEAR(1.0, 1.5, 0.25)",
     "assertion `EXPECT_NEAR(1.0, 1.5, 0.25)` failed\n  left: 1\n right: 1.5\n"
     "difference: 0.5, more than 0.25"),
    ("Texts::Throw", "EXPECT_THROW(three(), std::runtime_error)",
     "assertion `EXPECT_THROW(three(), std::runtime_error)` failed: nothing was thrown"),
    ("Texts::ThrowOther", 'EXPECT_THROW(throw std::logic_error("wrong"), std::runtime_error)',
     "assertion `EXPECT_THROW(throw std::logic_error(\"wrong\"), std::runtime_error)` failed: another "
     "exception was thrown\n  thrown: `std::logic_error`\n message: \"wrong\""),
    ("Texts::AnyThrow", "EXPECT_ANY_THROW(three())",
     "assertion `EXPECT_ANY_THROW(three())` failed: nothing was thrown"),
    ("Texts::NoThrow", 'EXPECT_NO_THROW(throw std::runtime_error("boom"))',
     "assertion `EXPECT_NO_THROW(throw std::runtime_error(\"boom\"))` failed\n"
     "  thrown: `std::runtime_error`\n message: \"boom\""),
    ("Texts::PrintTo", "EXPECT_EQ(Point({1, 2}), Point({2, 1}))",
     "assertion `EXPECT_EQ(Point({1, 2}), Point({2, 1}))` failed\n  left: Point(1, 2)\n right: Point(2, 1)"),
    ("Texts::Fail", 'FAIL() << "gave up"', "Failed\ngave up"),
    ("Texts::Death", 'EXPECT_DEATH(std::exit(0), "")',
     'assertion `EXPECT_DEATH(std::exit(0), "")` failed\n'
     '   child: exited with status 0\n  stderr: ""\n pattern: ""'),
    ("Texts::DeathPattern", 'ASSERT_DEATH(abort_with("bad state\\n"), "no such file")',
     'assertion `ASSERT_DEATH(abort_with("bad state\\n"), "no such file")` failed\n'
     '   child: was killed by signal 6 (SIGABRT)\n  stderr: "bad state\\n"\n pattern: "no such file"'),
    ("Texts::ExitCode", 'EXPECT_EXIT(std::exit(1), ::testing::ExitedWithCode(3), "")',
     'assertion `EXPECT_EXIT(std::exit(1), ::testing::ExitedWithCode(3), "")` failed\n'
     '   child: exited with status 1\n  stderr: ""\n pattern: ""\nwrong code'),
    ("Texts::KilledBySignal", 'EXPECT_EXIT(std::exit(0), ::testing::KilledBySignal(SIGABRT), "")',
     'assertion `EXPECT_EXIT(std::exit(0), ::testing::KilledBySignal(SIGABRT), "")` failed\n'
     '   child: exited with status 0\n  stderr: ""\n pattern: ""'),
    ("Texts::AddFailure", 'ADD_FAILURE() << "noted"', "Failed\nnoted"),
    ("Texts::Trace", "EXPECT_EQ(1, 2)",
     "assertion `EXPECT_EQ(1, 2)` failed\n  left: 1\n right: 2\nouter\n42"),
    ("Texts::HasSubstr", 'EXPECT_THAT(std::string("abc"), ::testing::HasSubstr("x"))',
     'assertion `EXPECT_THAT(std::string("abc"), ::testing::HasSubstr("x"))` failed\n'
     'expected: has substring "x"\n  actual: "abc"'),
    ("Texts::StartsWith", 'EXPECT_THAT(std::string("abc"), ::testing::StartsWith("b"))',
     'assertion `EXPECT_THAT(std::string("abc"), ::testing::StartsWith("b"))` failed\n'
     'expected: starts with "b"\n  actual: "abc"'),
    ("Texts::EndsWith", 'EXPECT_THAT(std::string("abc"), ::testing::EndsWith("b"))',
     'assertion `EXPECT_THAT(std::string("abc"), ::testing::EndsWith("b"))` failed\n'
     'expected: ends with "b"\n  actual: "abc"'),
    ("Texts::NotMatcher", 'EXPECT_THAT(std::string("abc"), ::testing::Not(::testing::HasSubstr("b")))',
     'assertion `EXPECT_THAT(std::string("abc"), ::testing::Not(::testing::HasSubstr("b")))` failed\n'
     'expected: has no substring "b"\n  actual: "abc"'),
    ("Texts::EqMatcher", "EXPECT_THAT(three(), ::testing::Eq(4))",
     "assertion `EXPECT_THAT(three(), ::testing::Eq(4))` failed\nexpected: is equal to 4\n  actual: 3"),
    ("Texts::ElementsAre", "EXPECT_THAT(std::vector<int>({1, 2}), ::testing::ElementsAre(1, 3))",
     "assertion `EXPECT_THAT(std::vector<int>({1, 2}), ::testing::ElementsAre(1, 3))` failed\n"
     "expected: has elements that are, in order: is equal to 1, is equal to 3\n  actual: [1, 2]"),
    ("Texts::UnorderedElementsAre", "EXPECT_THAT(std::vector<int>({1, 2}), ::testing::UnorderedElementsAre(2, 2))",
     "assertion `EXPECT_THAT(std::vector<int>({1, 2}), ::testing::UnorderedElementsAre(2, 2))` failed\n"
     "expected: has elements that are, in any order: is equal to 2, is equal to 2\n  actual: [1, 2]"),
    ("Texts::IsEmpty", "EXPECT_THAT(std::vector<int>({1}), ::testing::IsEmpty())",
     "assertion `EXPECT_THAT(std::vector<int>({1}), ::testing::IsEmpty())` failed\n"
     "expected: is empty\n  actual: [1]\none element"),
    ("BrokenSuite::One", 'FAIL() << "no database"',
     "Failed\nno database\nin SetUpTestSuite of BrokenSuite"),
]


def source_line(snippet):
    """The one line of the fixture's source that holds `snippet`."""
    lines = [number for number, line in enumerate(SOURCE.read_text().splitlines(), 1) if snippet in line]
    assert len(lines) == 1, (snippet, lines)
    return lines[0]


def failure_texts(args=(), env=None):
    """Each failed case's (path, line, text), one worker, from the json
    report; and the whole run."""
    result = run(TEXTS, ["-Z", "unstable-options", "--format", "json", "--test-threads", "1", *args],
                 unstable(env))
    failures = {}
    outcomes = {}
    for line in result.stdout.decode().splitlines():
        event = json.loads(line)
        if event.get("type") != "test" or event["event"] == "started":
            continue
        outcomes[event["name"]] = (event["event"], event.get("message"))
        if event["event"] == "failed":
            header = HEADER.search(event["stdout"])
            # The first failing case's report ends with the backtrace hint.
            text = event["stdout"][header.end():].removesuffix(HINT.decode())
            failures[event["name"]] = (header.group(2), int(header.group(3)), text.removesuffix("\n"))
    return failures, outcomes, result


class FailureTexts(unittest.TestCase):
    maxDiff = None

    @classmethod
    def setUpClass(cls):
        cls.failures, cls.outcomes, cls.result = failure_texts()

    def test_each_check_fails_with_its_text_at_its_line(self):
        for name, snippet, text in FAILURES:
            with self.subTest(name):
                self.assertEqual(self.failures[name], (SOURCE_NAME, source_line(snippet), text))

    def test_a_later_case_of_a_broken_fixture_fails_with_its_set_up_text(self):
        self.assertEqual(self.failures["BrokenSuite::Two"], (
            SOURCE_NAME, source_line('FAIL() << "no database"'),
            "SetUpTestSuite of BrokenSuite failed in an earlier case:\nFailed\nno database\n"
            "in SetUpTestSuite of BrokenSuite"))

    def test_tear_down_runs_after_a_failed_set_up_and_the_body_does_not(self):
        path, line, text = self.failures["FailingSetUp::BodySkipped"]
        self.assertEqual((path, line), (SOURCE_NAME, source_line('ADD_FAILURE() << "tear-down ran"')))
        self.assertEqual(POSITION.sub(r"\1: ", text), (
            "2 failures:\n"
            "%s:%d: Failed\ntear-down ran\nin TearDown\n"
            "%s:%d: assertion `ASSERT_EQ(1, 2)` failed\n  left: 1\n right: 2\nin set-up\nin SetUp"
            % (SOURCE_NAME, source_line('ADD_FAILURE() << "tear-down ran"'),
               SOURCE_NAME, source_line('ASSERT_EQ(1, 2) << "in set-up"'))))

    def test_skipped_and_disabled_cases_are_ignored(self):
        self.assertEqual(self.outcomes["Texts::Skip"], ("ignored", "not today"))

    def test_suite_set_up_runs_once_and_tear_down_after_the_run(self):
        for workers in ("1", "4"):
            with self.subTest(workers=workers):
                result = run(TEXTS, ["--test-threads", workers, "SuiteHooks::"])
                self.assertEqual(result.returncode, 0, result.stdout)
                self.assertIn(b"3 passed; 0 failed", result.stdout)
                self.assertEqual(result.stderr, b"TearDownTestSuite after 1 set-up\n")

    def test_every_case_of_the_table_fails_and_nothing_else_does(self):
        expected = {name for name, _, _ in FAILURES} | {"BrokenSuite::Two", "FailingSetUp::BodySkipped"}
        self.assertEqual(set(self.failures), expected)
        self.assertEqual(self.result.returncode, 101)


class SuiteMarks(unittest.TestCase):
    def test_the_marks_reach_each_case_of_the_fixture(self):
        result = run(TEXTS, ["-Z", "unstable-options", "--format", "json", "--list", "Journal::", "Migration::"],
                     unstable())
        marks = {}
        for line in result.stdout.decode().splitlines():
            event = json.loads(line)
            if event.get("event") == "discovered":
                marks[event["name"]] = (event.get("serial", False), event.get("resources", []))
        self.assertEqual(marks, {
            "Journal::First": (False, ["journal", "disk"]),
            "Journal::Second": (False, ["journal", "disk"]),
            "Journal::Third": (False, ["journal", "disk"]),
            "Migration::RunsAlone": (True, []),
        })

    def test_cases_holding_one_resource_never_run_side_by_side(self):
        # Each Journal case fails when it finds another one beside it.
        result = run(TEXTS, ["--test-threads", "4", "Journal::"])
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertIn(b"3 passed; 0 failed", result.stdout)


# The compiler and the build tree's generated headers, for the constructs
# that must not compile.
COMPILER = os.environ.get("CXX_COMPILER", "")
GENERATED = os.environ.get("GENERATED_INCLUDE", "")

UNMAPPED = [
    ("GTEST_FLAG_SET(death_test_style, \"threadsafe\");", "GTEST_FLAG_SET is not in gild's GoogleTest "
     "compatibility layer: gild's options and variables take GoogleTest's flags' places"),
    ("EXPECT_CALL(mock, Run());", "EXPECT_CALL is not in gild's GoogleTest compatibility layer: there is no "
     "mocking"),
    ("EXPECT_PRED2(less, 1, 2);", "EXPECT_PRED2 is not in gild's GoogleTest compatibility layer: write "
     "EXPECT_TRUE(predicate(a, b)) or return a testing::AssertionResult"),
]


@unittest.skipUnless(COMPILER and GENERATED, "CXX_COMPILER and GENERATED_INCLUDE name the compiler and headers")
class Unmapped(unittest.TestCase):
    def test_an_unmapped_construct_stops_the_build_naming_itself(self):
        for statement, message in UNMAPPED:
            with self.subTest(statement):
                with tempfile.TemporaryDirectory(prefix="gild-gtest-unmapped-") as scratch:
                    source = Path(scratch) / "unmapped.cpp"
                    source.write_text("#include <gtest/gtest.h>\nTEST(Unmapped, Case) { %s }\n" % statement)
                    result = subprocess.run(
                        [COMPILER, "-std=c++20", "-fsyntax-only",
                         "-I%s" % (ROOT / "runner" / "compat" / "gtest" / "include"),
                         "-I%s" % (ROOT / "runner" / "include"), "-I%s" % GENERATED, str(source)],
                        capture_output=True, text=True, timeout=300, stdin=subprocess.DEVNULL)
                self.assertNotEqual(result.returncode, 0)
                self.assertIn(message, result.stderr)


class Arguments(unittest.TestCase):
    def test_googletest_flags_are_unrecognised_options(self):
        result = run(TEXTS, ["--gtest_filter=Texts.*"])
        self.assertEqual((result.returncode, result.stdout, result.stderr),
                         (101, b"", b"error: Unrecognized option: 'gtest_filter'\n"))

    def test_gild_options_reach_the_runner(self):
        result = run(TEXTS, ["--exact", "Texts::Eq", "--list"])
        self.assertEqual((result.returncode, result.stdout), (0, b"Texts::Eq: test\n\n1 test, 0 benchmarks\n"))


if __name__ == "__main__":
    unittest.main()
