"""Every approved whole-run report in tests/cli/approved/ against a run of the
current build; and the re-approve command itself, in a scratch directory."""

import contextlib
import io
import tempfile
import unittest
from pathlib import Path

import approve_reports
from approve_reports import APPROVE_COMMAND, RUNS, mismatch, stale_files
from cli_support import DEFAULT_TAVIK


class ApprovedReports(unittest.TestCase):
    def test_every_run_matches_its_approved_report(self):
        for run in RUNS:
            with self.subTest(run=run.name):
                if run.program == "golden_tavik" and not DEFAULT_TAVIK.exists():
                    self.skipTest("the tool's default build (target/debug/tavik.exe) is missing")
                difference = mismatch(run)
                if difference is not None:
                    self.fail("\n%s\nIf the change is intended, re-approve with: %s" % (difference, APPROVE_COMMAND))

    def test_every_approved_file_belongs_to_a_run(self):
        self.assertEqual(stale_files(), [])
        self.assertEqual(len({run.name for run in RUNS}), len(RUNS))


# Cheap runs: listings start no case.
LISTINGS = ["probe.pretty.list", "probe.json.list"]


class ReapproveCommand(unittest.TestCase):
    def setUp(self):
        scratch = tempfile.TemporaryDirectory(prefix="approved-")
        self.addCleanup(scratch.cleanup)
        original = approve_reports.APPROVED
        approve_reports.APPROVED = Path(scratch.name)
        self.addCleanup(setattr, approve_reports, "APPROVED", original)
        self.directory = Path(scratch.name)

    def main(self, *args):
        printed = io.StringIO()
        with contextlib.redirect_stdout(printed):
            status = approve_reports.main(list(args))
        return status, printed.getvalue()

    def test_approve_writes_what_changed_and_prints_its_diff(self):
        status, printed = self.main("--approve", *LISTINGS)
        self.assertEqual(status, 0, printed)
        self.assertIn("+++ b/tests/cli/approved/probe.pretty.list.txt\n", printed)
        self.assertIn("+bench_sum: benchmark\n", printed)
        self.assertTrue(printed.endswith(
            "changed approved reports: 2\n"
            "    tests/cli/approved/probe.pretty.list.txt\n"
            "    tests/cli/approved/probe.json.list.txt\n"), printed)
        self.assertEqual(sorted(p.name for p in self.directory.iterdir()),
                         ["probe.json.list.txt", "probe.pretty.list.txt"])

        # Nothing changed: nothing written, nothing listed.
        status, printed = self.main("--approve", *LISTINGS)
        self.assertEqual((status, printed), (0, "\nchanged approved reports: 0\n"))

    def test_check_shows_the_diff_and_the_command_then_approve_restores(self):
        self.main("--approve", *LISTINGS)
        path = self.directory / "probe.pretty.list.txt"
        approved = path.read_bytes()
        path.write_bytes(approved.replace(b"bench_sum: benchmark\n", b"bench_sum: test\n"))

        status, printed = self.main(*LISTINGS)
        self.assertEqual(status, 1)
        self.assertIn("-bench_sum: test\n+bench_sum: benchmark\n", printed)
        self.assertIn("MISMATCH probe.pretty.list (round 1)\n", printed)
        self.assertIn(APPROVE_COMMAND, printed)
        self.assertNotIn("probe.json.list", printed)

        status, printed = self.main("--approve", *LISTINGS)
        self.assertEqual(status, 0)
        self.assertTrue(printed.endswith("changed approved reports: 1\n    tests/cli/approved/probe.pretty.list.txt\n"),
                        printed)
        self.assertEqual(path.read_bytes(), approved)
        self.assertEqual(self.main(*LISTINGS), (0, "2 runs match their approved reports (1 rounds)\n"))

    def test_a_run_without_approved_report_fails_the_check(self):
        status, printed = self.main("probe.pretty.list")
        self.assertEqual(status, 1)
        self.assertIn("probe.pretty.list has no approved report; approve it with: " + APPROVE_COMMAND, printed)

    def test_files_of_no_run_are_stale(self):
        (self.directory / "probe.pretty.gone.txt").write_bytes(b"")
        (self.directory / "probe.pretty.list.txt").write_bytes(b"")
        (self.directory / "README.md").write_bytes(b"")
        self.assertEqual([p.name for p in stale_files()], ["probe.pretty.gone.txt"])


if __name__ == "__main__":
    unittest.main()
