"""golden_tavik with GOLDEN_TAVIK_RECORD=1: a tool that still does what the
golden files say leaves them untouched and nothing is printed, the suite's
other checks still fail a case, only the value 1 records, and where CI is set
every case fails instead of recording.

These runs use the repository's own golden files, which other tests read at
the same time, so every record run here is one that must write nothing: either
CI refuses it, or a compare run with the same tool has shown first that the
tool does what the files say. That a changed file is rewritten and named is
shown on a scratch directory by tests/unit/golden_record_test.cpp, through the
same code."""

import re
import unittest

from cli_support import GOLDEN_NAMES, ROOT, TAVIK_BUILT, mask_run_time
from test_golden_suite import (ALL_MARKERS, FakeToolCase, READY, READY_MESSAGE, marker_failures, run_suite,
                               source_lines)

GOLDEN_DIR = ROOT / "tests" / "golden" / "tavik"
REFUSAL = "GOLDEN_TAVIK_RECORD=1 asks to record the golden files, but recording is refused where CI is set"
# Where a case reads its exit-code file, and so where recording is refused.
GOLDEN_STEP = "golden_exit_code(output, "
# The failures of a tool that does something else than the golden files say.
GOLDEN_MISMATCH = re.compile(r"\Aassertion `left == right` failed|\AFailed to read ")
ONE_WORKER = ("--test-threads", "1")


def snapshot():
    """Every entry of the golden directory: content, inode and modification time."""
    entries = {}
    for path in sorted(GOLDEN_DIR.iterdir()):
        status = path.stat()
        entries[path.name] = (path.read_bytes(), status.st_ino, status.st_mtime_ns)
    return entries


class RecordMode(FakeToolCase):
    def setUp(self):
        self.before = snapshot()
        # Whatever a failing test leaves, the files are put back.
        self.addCleanup(self.put_golden_back)

    def put_golden_back(self):
        """Restores the golden directory's entries as they were at the start;
        returns the names of those that had changed."""
        after = snapshot()
        changed = sorted(name for name in set(after) | set(self.before) if after.get(name) != self.before.get(name))
        for name in set(after) - set(self.before):
            (GOLDEN_DIR / name).unlink()
        for name, (content, _, _) in self.before.items():
            if after.get(name, (None,))[0] != content:
                (GOLDEN_DIR / name).write_bytes(content)
        if changed:
            self.before = snapshot()
        return changed

    def assert_golden_untouched(self):
        changed = self.put_golden_back()
        if changed:
            self.fail("the run changed tests/golden/tavik: " + ", ".join(changed))

    def require_no_golden_mismatch(self, tool, extra_env, args):
        """A compare run with the tool, which must not differ from any golden
        file, so that recording it would change nothing. Returns its results."""
        compared = run_suite(tool, extra_env, args)
        mismatches = {case: failure.message for case, failure in compared.failures.items()
                      if GOLDEN_MISMATCH.search(failure.message)}
        if mismatches:
            self.fail(f"not recording: the tool differs from the golden files: {mismatches}")
        return compared

    def test_recording_a_tool_that_does_what_the_files_say_changes_and_prints_nothing(self):
        compared = self.require_no_golden_mismatch(TAVIK_BUILT, {}, ONE_WORKER)
        self.assertEqual(compared.exit_code, 0, compared.stdout)
        recorded = run_suite(TAVIK_BUILT, {"GOLDEN_TAVIK_RECORD": "1"}, ONE_WORKER)
        self.assert_golden_untouched()
        self.assertEqual(recorded.stderr, b"")
        self.assertEqual(recorded.exit_code, 0)
        self.assertEqual(recorded.results, {case: "ok" for case in GOLDEN_NAMES})
        self.assertEqual(mask_run_time(recorded.stdout.encode()), mask_run_time(compared.stdout.encode()))
        self.assertEqual(recorded.leftovers, [])

    def test_checks_other_than_the_golden_files_still_fail_a_case(self):
        # The fake's exit statuses and standard output are those of the golden
        # files; only its standard error or its ready entry fall short.
        table = [
            ("no markers on standard error", {}, (), marker_failures("")),
            ("no ready entry", {"FAKE_STDERR": ALL_MARKERS, "FAKE_READY": "none"}, ("--exact", "golden_setup"),
             {"golden_setup": (READY_MESSAGE, READY)}),
        ]
        for scenario, fake_env, args, expected in table:
            with self.subTest(scenario):
                compared = self.require_no_golden_mismatch(self.fake, fake_env, args).failures
                recorded = run_suite(self.fake, dict(fake_env, GOLDEN_TAVIK_RECORD="1"), args)
                failures = recorded.failures
                self.assert_golden_untouched()
                self.assertEqual(recorded.stderr, b"")
                self.assertEqual(recorded.exit_code, 101)
                self.assertEqual({case: failure.message for case, failure in failures.items()},
                                 {case: message for case, (message, _) in expected.items()})
                for case, (_, check) in expected.items():
                    self.assertEqual((failures[case].line, failures[case].column),
                                     (compared[case].line, compared[case].column), case)
                    self.assertIn(check, source_lines()[failures[case].line - 1], case)
                self.assertEqual(sorted(case for case, result in recorded.results.items() if result == "FAILED"),
                                 sorted(expected))
                self.assertEqual(recorded.leftovers, [])

    def assert_refused(self, run):
        self.assertEqual(run.exit_code, 101)
        self.assertEqual(run.stderr, b"")
        self.assertEqual(run.results, {case: "FAILED" for case in GOLDEN_NAMES})
        self.assertEqual({case: failure.message for case, failure in run.failures.items()},
                         {case: REFUSAL for case in GOLDEN_NAMES})
        lines = source_lines()
        for case, failure in run.failures.items():
            text = lines[failure.line - 1]
            self.assertIn(GOLDEN_STEP, text, case)
            # The column of the call's name or of its parenthesis, as the compiler has it.
            name_column = text.index(GOLDEN_STEP) + 1
            self.assertIn(failure.column, (name_column, name_column + len("golden_exit_code")), case)
        self.assertEqual(run.leftovers, [])

    def test_recording_is_refused_where_ci_is_set(self):
        # The fake's other exit status is what a recording would write: should
        # the refusal ever fail, the files are put back and the test fails.
        table = [
            ("the stand-in", TAVIK_BUILT, {"CI": "1"}),
            ("the stand-in, CI true", TAVIK_BUILT, {"CI": "true"}),
            ("the stand-in, CI empty", TAVIK_BUILT, {"CI": ""}),
            ("a tool with another exit status", self.fake, {"CI": "1", "FAKE_EXIT": "3", "FAKE_STDOUT": r"x\n"}),
        ]
        for scenario, tool, extra_env in table:
            with self.subTest(scenario):
                run = run_suite(tool, dict(extra_env, GOLDEN_TAVIK_RECORD="1"))
                self.assert_golden_untouched()
                self.assert_refused(run)

    def test_only_the_value_1_asks_to_record(self):
        # With CI set a run that records is refused, so no value here can
        # write; any other value compares exactly as without the variable.
        plain = run_suite(TAVIK_BUILT, {"CI": "1"}, ONE_WORKER)
        self.assertEqual(plain.exit_code, 0, plain.stdout)
        for value in ("1", "0", "", "yes", "true", "01", " 1", "1 "):
            with self.subTest(value=value):
                run = run_suite(TAVIK_BUILT, {"CI": "1", "GOLDEN_TAVIK_RECORD": value}, ONE_WORKER)
                self.assert_golden_untouched()
                if value == "1":
                    self.assert_refused(run)
                    continue
                self.assertEqual((run.exit_code, run.stderr), (0, b""))
                self.assertEqual(mask_run_time(run.stdout.encode()), mask_run_time(plain.stdout.encode()))


if __name__ == "__main__":
    unittest.main()
