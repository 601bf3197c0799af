"""The golden suite run whole against the stand-in tool and against fake tools
passed through TAVIK_BINARY: which cases fail, with which exact messages, at
which check, and that no sandbox home is left behind."""

import os
import re
import shutil
import subprocess
import tempfile
import unittest
from dataclasses import dataclass
from pathlib import Path

from cli_support import DEFAULT_TAVIK, GOLDEN_NAMES, GOLDEN_SOURCE, GOLDEN_TAVIK, HINT, ROOT, TAVIK_BUILT

FAKE_SOURCE = Path(__file__).resolve().parent / "fakes" / "tavik_fake"

BACKTRACE_NOTE = HINT.decode()
RESULT_LINE = re.compile(r"^test (\S+) \.\.\. (ok|FAILED)$", re.M)
SECTION_HEADER = re.compile(r"^---- (\S+) stdout ----\n", re.M)
# Some runner builds leave out the thread id.
FAILURE_HEAD = re.compile(r"thread '([^'\n]+)'(?: \(\d+\))? failed at ([^\n]+):(\d+):(\d+):\n")
SUMMARY = re.compile(r"\ntest result: (ok|FAILED)\. (\d+) passed; (\d+) failed; 0 ignored; 0 measured; "
                     r"0 filtered out; finished in \d+\.\d\ds\n\n\Z")


@dataclass
class CaseFailure:
    file: str
    line: int
    column: int
    message: str


@dataclass
class SuiteRun:
    exit_code: int
    stdout: str
    results: dict    # case name -> "ok" or "FAILED"
    failures: dict   # case name -> CaseFailure
    leftovers: list  # what the run left in its temporary directory
    stderr: bytes


def parse_failures(stdout):
    """Each failed case's failure report, from the "failures:" sections."""
    opening = "\nfailures:\n\n"
    if opening not in stdout:
        return {}
    start = stdout.index(opening) + len(opening)
    block = stdout[start:stdout.index("\nfailures:\n", start)]
    headers = list(SECTION_HEADER.finditer(block))
    failures = {}
    for index, header in enumerate(headers):
        stop = headers[index + 1].start() if index + 1 < len(headers) else len(block)
        # A section holds the captured output and a line feed. The output is a
        # line feed, the failure head, the message and a line feed, after the
        # process's first failure maybe followed by the backtrace note.
        captured = block[header.end():stop]
        assert captured.endswith("\n") and captured.startswith("\n"), repr(captured)
        captured = captured[:-1]
        if captured.endswith(BACKTRACE_NOTE):
            captured = captured[:-len(BACKTRACE_NOTE)]
        head = FAILURE_HEAD.match(captured, 1)
        assert head is not None and head.group(1) == header.group(1), repr(captured)
        message = captured[head.end():]
        assert message.endswith("\n"), repr(message)
        failures[header.group(1)] = CaseFailure(head.group(2), int(head.group(3)), int(head.group(4)),
                                                message[:-1])
    return failures


def run_suite(tool=None, extra_env=None, args=()):
    """Runs the suite (the whole of it unless `args` select), TAVIK_BINARY set
    to `tool` (None leaves it unset), without the caller's CI,
    GOLDEN_TAVIK_RECORD and FAKE_ variables but with `extra_env`, in a
    temporary directory of its own."""
    env = {name: value for name, value in os.environ.items()
           if name not in ("CI", "TAVIK_BINARY", "GOLDEN_TAVIK_RECORD") and not name.startswith("FAKE_")}
    if tool is not None:
        env["TAVIK_BINARY"] = str(tool)
    env.update(extra_env or {})
    with tempfile.TemporaryDirectory(prefix="golden-suite-") as temp:
        env["TMPDIR"] = temp
        done = subprocess.run([str(GOLDEN_TAVIK), *args], cwd=ROOT, env=env, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=300)
        leftovers = sorted(os.listdir(temp))
    stdout = done.stdout.decode("utf-8")
    return SuiteRun(done.returncode, stdout, dict(RESULT_LINE.findall(stdout)), parse_failures(stdout),
                    leftovers, done.stderr)


def source_lines():
    return GOLDEN_SOURCE.read_text(encoding="utf-8").split("\n")


def body_lines(case):
    """The 1-based lines of a case's body: after its name line, up to the next case's."""
    lines = source_lines()
    starts = sorted(number for number, text in enumerate(lines, 1) if re.fullmatch(r"// golden_\w+", text))
    start = lines.index("// " + case) + 1
    following = [number for number in starts if number > start]
    return range(start + 1, following[0] if following else len(lines) + 1)


# What the source line of a failure's position holds, per kind of check.
EXIT = "gild::check_eq(output.exit_code"
STDOUT = "gild::check_eq(output.stdout_bytes"
MARKER = "check_marker("
READY = "gild::check(std::filesystem::exists("
START = "run_captured("

GOLDEN_EXIT = {"unknown_cmd": 2, "deliver_no_target": 1}
ALL_MARKERS = "No taviks. foobar Usage: STOPPED:nosuchid READY:testid\n"
NOT_FOUND = "NotFound (os error 2): No such file or directory"
READY_MESSAGE = 'assertion failed: home.path().join(".qev/tavikry/testid/ready").exists()'


def exit_mismatch(golden, tool_status):
    return (f"assertion `left == right` failed: exit code mismatch for {golden}\n"
            f"  left: {tool_status}\n right: {GOLDEN_EXIT.get(golden, 0)}", EXIT)


def marker_failures(stderr_text):
    """The failures of the four marker cases when standard error reads `stderr_text`
    and holds none of their markers."""
    return {
        "golden_list_empty": ("list_empty stderr should contain 'No taviks.', got: " + stderr_text, MARKER),
        "golden_unknown_cmd": ("unknown_cmd stderr should mention 'foobar', got: " + stderr_text, MARKER),
        "golden_stop_nonexistent":
            ("stop_nonexistent stderr should contain 'STOPPED:nosuchid', got: " + stderr_text, MARKER),
        "golden_setup": ("setup stderr should contain 'READY:testid', got: " + stderr_text, MARKER),
    }


def with_changes(base, **changes):
    result = dict(base)
    for name, failure in changes.items():
        if failure is None:
            result.pop(name, None)
        else:
            result[name] = failure
    return result


DIRECT = {
    "golden_cleanup_session_empty": "cleanup-session",
    "golden_list_empty": "list",
    "golden_session_resume_empty": "session-resume",
    "golden_setup": "setup testid",
    "golden_stop_all": "stop --all",
    "golden_stop_nonexistent": "stop nosuchid",
    "golden_unknown_cmd": "foobar",
}

# (what the fake is told, {failing case: (exact message, check)}); unlisted cases pass.
SCENARIOS = {
    # The status is judged first, before output and markers. The deliver case
    # passes: its setup step's status is never looked at.
    "wrong exit status": ({"FAKE_EXIT": "3", "FAKE_STDOUT": r"No\n"}, {
        case: exit_mismatch(case.removeprefix("golden_"), 3) for case in DIRECT}),
    # Standard output is judged before the marker.
    "unexpected standard output": ({"FAKE_STDOUT": r"No\n"}, with_changes(marker_failures(""), golden_list_empty=(
        "assertion `left == right` failed\n  left: [78, 111, 10]\n right: []", STDOUT))),
    "output that differs only by a final line feed": (
        {"FAKE_STDOUT": r"\n", "FAKE_STDERR": ALL_MARKERS},
        {"golden_list_empty": ("assertion `left == right` failed\n  left: [10]\n right: []", STDOUT)}),
    "empty standard error": ({}, marker_failures("")),
    "usage text without the command's name": (
        {"FAKE_STDERR": r"Usage: tavik <command>\n"}, marker_failures("Usage: tavik <command>\n")),
    "command named without usage text": (
        {"FAKE_STDERR": r"tavik: unknown command 'foobar'\n"},
        with_changes(marker_failures("tavik: unknown command 'foobar'\n"), golden_unknown_cmd=(
            "unknown_cmd stderr should contain 'Usage:', got: tavik: unknown command 'foobar'\n", MARKER))),
    "every marker": ({"FAKE_STDERR": ALL_MARKERS}, {}),
    # The stand-in then finds no perch to deliver to.
    "READY without a ready entry": ({"FAKE_STDERR": ALL_MARKERS, "FAKE_READY": "none"}, {
        "golden_setup": (READY_MESSAGE, READY),
        "golden_deliver": exit_mismatch("deliver", 1),
    }),
    "ready entry that is a directory": ({"FAKE_STDERR": ALL_MARKERS, "FAKE_READY": "dir"}, {}),
    "ready entry that links to an existing entry": ({"FAKE_STDERR": ALL_MARKERS, "FAKE_READY": "link"}, {}),
    # A link to nothing is no entry the file system can report on.
    "ready entry that links to nothing": ({"FAKE_STDERR": ALL_MARKERS, "FAKE_READY": "dangling"}, {
        "golden_setup": (READY_MESSAGE, READY),
        "golden_deliver": exit_mismatch("deliver", 1),
    }),
    # A marker in the valid part still matches; the invalid bytes show as U+FFFD.
    "standard error that is not UTF-8": (
        {"FAKE_STDERR": r"\377READY:testid \342\202"},
        with_changes(marker_failures("\ufffdREADY:testid \ufffd"), golden_setup=None)),
}


class FakeToolCase(unittest.TestCase):
    """Tests of the golden suite against an executable copy of the fake tool, cls.fake."""

    @classmethod
    def setUpClass(cls):
        cls.tools = tempfile.TemporaryDirectory(prefix="golden-fakes-")
        cls.fake = Path(cls.tools.name) / "tavik_fake"
        shutil.copyfile(FAKE_SOURCE, cls.fake)
        cls.fake.chmod(0o755)

    @classmethod
    def tearDownClass(cls):
        cls.tools.cleanup()


class GoldenSuite(FakeToolCase):

    def assert_run(self, run, expected_failures):
        self.assertEqual(run.results,
                         {case: "FAILED" if case in expected_failures else "ok" for case in GOLDEN_NAMES},
                         run.stdout)
        self.assertTrue(run.stdout.startswith("\nrunning 9 tests\n"), run.stdout)
        summary = SUMMARY.search(run.stdout)
        self.assertIsNotNone(summary, run.stdout)
        failed = len(expected_failures)
        self.assertEqual(summary.groups(), ("FAILED" if failed else "ok", str(9 - failed), str(failed)))
        self.assertEqual(run.exit_code, 101 if failed else 0)
        self.assertEqual({case: failure.message for case, failure in run.failures.items()},
                         {case: message for case, (message, _) in expected_failures.items()})
        for case, (_, check) in expected_failures.items():
            failure = run.failures[case]
            self.assertEqual(failure.file, "tests/golden_tavik.cpp", case)
            self.assertIn(failure.line, body_lines(case), case)
            self.assertIn(check, source_lines()[failure.line - 1], f"{case} failed at line {failure.line}")
        self.assertEqual([entry for entry in run.leftovers if entry.startswith(".tmp")], [])

    def test_the_stand_in_passes_every_case(self):
        run = run_suite(tool=TAVIK_BUILT)
        self.assert_run(run, {})
        self.assertEqual(run.leftovers, [])

    def test_fake_tools_fail_with_the_exact_messages(self):
        for scenario, (fake_env, expected) in SCENARIOS.items():
            with self.subTest(scenario):
                self.assert_run(run_suite(tool=self.fake, extra_env=fake_env), expected)

    def test_an_empty_tavik_binary_cannot_be_started(self):
        expected = {case: (f"failed to run tavik.sh {args}: {NOT_FOUND}", START) for case, args in DIRECT.items()}
        # The deliver case starts its setup step through TAVIK_BINARY too.
        expected["golden_deliver"] = (f"setup recvr failed: {NOT_FOUND}", START)
        self.assert_run(run_suite(tool=""), expected)

    def test_deliver_stops_its_perch_only_after_passing(self):
        # The delivery itself goes through the stand-in; the fake's calls are
        # the setup before it and the stop after it.
        table = [
            ("passing", {"FAKE_STDERR": ALL_MARKERS}, "ok", "setup recvr\nstop recvr\n"),
            ("wrong status of the delivery", {"FAKE_STDERR": ALL_MARKERS, "FAKE_READY": "none"}, "FAILED",
             "setup recvr\n"),
        ]
        for scenario, fake_env, result, calls in table:
            with self.subTest(scenario), tempfile.TemporaryDirectory(prefix="golden-log-") as logs:
                log = Path(logs) / "calls"
                run = run_suite(tool=self.fake, extra_env=dict(fake_env, FAKE_LOG=str(log)),
                                args=["--exact", "golden_deliver"])
                self.assertEqual(run.results, {"golden_deliver": result}, run.stdout)
                self.assertEqual(log.read_text(), calls)
                self.assertEqual(run.leftovers, [])

    def test_a_stop_that_cannot_start_does_not_fail_the_delivery(self):
        with tempfile.TemporaryDirectory(prefix="golden-vanish-") as scratch:
            vanishing = Path(scratch) / "tavik_fake"
            shutil.copyfile(FAKE_SOURCE, vanishing)
            vanishing.chmod(0o755)
            log = Path(scratch) / "calls"
            run = run_suite(tool=vanishing, args=["--exact", "golden_deliver"],
                            extra_env={"FAKE_VANISH_ON": "setup", "FAKE_LOG": str(log)})
            self.assertFalse(vanishing.exists())
            self.assertEqual(log.read_text(), "setup recvr\n")
            self.assertEqual((run.exit_code, run.results), (0, {"golden_deliver": "ok"}), run.stdout)
            self.assertEqual(run.leftovers, [])

    def test_the_tool_sees_the_sandbox_and_the_settings_name_the_default_tool(self):
        # Every marker but list_empty's, whose failure then shows the description.
        others = ALL_MARKERS.replace("No taviks. ", "")
        run = run_suite(tool=self.fake, extra_env={"FAKE_SHOW_ENV": "1", "FAKE_STDERR": others})
        self.assertEqual(sorted(run.failures), ["golden_list_empty"])
        message = run.failures["golden_list_empty"].message
        self.assertTrue(message.startswith("list_empty stderr should contain 'No taviks.', got: TAVIK="), message)
        description = message.split("got: ", 1)[1].split("\n")
        self.assertEqual(description[7:], [others.rstrip("\n"), ""])
        described = dict(line.split("=", 1) for line in description[:7])
        default_tool = str(DEFAULT_TAVIK)
        home = described["HOME"]
        self.assertRegex(home, r"/\.tmp[A-Za-z0-9]{6}\Z")
        self.assertEqual(described, {
            "TAVIK": str(self.fake),
            "LIVE": f"{self.fake} live",
            "HOME": home,
            "USERPROFILE": home,
            "QEV_HOME": f"{home}/.qev",
            "input": "0",
            "settings": f'{{"env":{{"TAVIK":"{default_tool}","LIVE":"{default_tool} live"}},"hooks":{{}}}}|',
        })


class ReportParsing(unittest.TestCase):
    """The reader above must take both shapes of failure report."""

    REPORT = ("\nrunning 2 tests\ntest a ... FAILED\ntest b ... FAILED\n\nfailures:\n\n"
              "---- a stdout ----\n\nthread 'a'{id} failed at x.cpp:3:9:\nline one\n\nline three\n{note}\n"
              "---- b stdout ----\n\nthread 'b'{id} failed at x.cpp:7:1:\ngot: \n\n"
              "\nfailures:\n    a\n    b\n\ntest result: FAILED. 0 passed; 2 failed; 0 ignored; 0 measured; "
              "0 filtered out; finished in 0.00s\n\n")

    def test_with_and_without_thread_ids_and_note(self):
        for thread_id, note in (("", ""), (" (4711)", BACKTRACE_NOTE)):
            with self.subTest(thread_id=thread_id):
                failures = parse_failures(self.REPORT.format(id=thread_id, note=note))
                self.assertEqual(failures, {
                    "a": CaseFailure("x.cpp", 3, 9, "line one\n\nline three"),
                    "b": CaseFailure("x.cpp", 7, 1, "got: "),
                })


if __name__ == "__main__":
    unittest.main()
