"""GILD_RERUN_FAILED=FILE: a missing FILE changes nothing; a FILE that
exists, even empty, runs only the cases it names that the filters and the
shards also select; after the run FILE holds the run's failed cases, one name
a line in byte order, written whole."""

import os
import tempfile
import unittest
from pathlib import Path

from cli_support import DAILY, mask_run_time, run, summary_line

FAILING = b"also_fails_until_mended\nfails_always\nfails_until_mended\n"


class RerunFailed(unittest.TestCase):
    def setUp(self):
        directory = tempfile.TemporaryDirectory()
        self.addCleanup(directory.cleanup)
        # The runner names the file by its resolved path.
        self.directory = Path(os.path.realpath(directory.name))
        self.file = self.directory / "failed.txt"

    def daily(self, args=(), env=None):
        return run(DAILY, ["--test-threads", "1", *args],
                   {"GILD_RERUN_FAILED": str(self.file), **(env or {})})

    def ran(self, result):
        """The cases the pretty report names, in its order."""
        return [line[len(b"test "):line.index(b" ...")] for line in result.stdout.splitlines()
                if line.startswith(b"test ") and b" ... " in line]

    def test_a_run_leaves_its_failures_and_the_next_runs_only_those(self):
        first = self.daily()
        self.assertEqual(first.returncode, 101, first.stderr)
        self.assertEqual(len(self.ran(first)), 7)
        self.assertEqual(self.file.read_bytes(), FAILING)

        second = self.daily()
        self.assertEqual(second.returncode, 101, second.stderr)
        self.assertEqual(self.ran(second),
                         [b"also_fails_until_mended", b"fails_always", b"fails_until_mended"])
        self.assertTrue(mask_run_time(second.stdout).endswith(summary_line(0, 3, 0, 4)))
        self.assertEqual(self.file.read_bytes(), FAILING)

        mended = self.daily(env={"DAILY_MENDED": "1"})
        self.assertEqual(mended.returncode, 101, mended.stderr)
        self.assertTrue(mask_run_time(mended.stdout).endswith(summary_line(2, 1, 0, 4)))
        self.assertEqual(self.file.read_bytes(), b"fails_always\n")
        self.assertEqual(mended.stderr, b"")
        # Written beside, then renamed: nothing else is left in the directory.
        self.assertEqual(os.listdir(self.directory), ["failed.txt"])

    def test_a_file_that_names_no_selected_case_runs_nothing(self):
        for content in (b"", b"\n", b"no_such_case\n"):
            with self.subTest(content=content):
                self.file.write_bytes(content)
                result = self.daily()
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(mask_run_time(result.stdout), b"\nrunning 0 tests\n" + summary_line(0, 0, 0, 7))
                self.assertEqual(result.stderr,
                                 b"warning: GILD_RERUN_FAILED %s names no case that this run selects\n"
                                 % str(self.file).encode())
                self.assertEqual(self.file.read_bytes(), b"")

    def test_only_named_cases_the_filters_and_shards_select_run(self):
        # A carriage return, an empty line, a repeat and an unknown name
        # change nothing.
        named_content = b"passes\r\nfails_always\n\nskips\nfails_always\nunknown\n"
        table = [
            ([], {}, [b"fails_always", b"passes", b"skips"], b"fails_always\n"),
            (["fails"], {}, [b"fails_always"], b"fails_always\n"),
            (["--skip", "fails"], {}, [b"passes", b"skips"], b""),
        ]
        # Each shard keeps its share of the whole selection, and reruns the
        # named cases in it.
        for index in ("0", "1"):
            shard = {"GILD_TOTAL_SHARDS": "2", "GILD_SHARD_INDEX": index}
            whole = run(DAILY, ["--test-threads", "1"], shard)
            named = [name for name in self.ran(whole) if name in (b"passes", b"fails_always", b"skips")]
            table.append(([], shard, named, b"fails_always\n" if b"fails_always" in named else b""))
        for args, env, expected, left in table:
            with self.subTest(args=args, env=env):
                self.file.write_bytes(named_content)
                result = self.daily(args, env)
                self.assertEqual(self.ran(result), expected, result.stdout)
                self.assertEqual(self.file.read_bytes(), left)

    def test_a_listing_shows_what_a_rerun_would_run_and_leaves_the_file(self):
        self.file.write_bytes(b"fails_always\npasses\n")
        result = self.daily(["--list"])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout, b"fails_always: test\npasses: test\n\n2 tests, 0 benchmarks\n")
        self.assertEqual(self.file.read_bytes(), b"fails_always\npasses\n")

    def test_a_file_that_is_not_a_regular_file_stops_the_run(self):
        self.file.mkdir()
        result = self.daily()
        self.assertEqual(result.returncode, 101)
        self.assertEqual(result.stdout, b"")
        self.assertEqual(result.stderr, b"error: GILD_RERUN_FAILED names %s, which is not a regular file\n"
                         % str(self.file).encode())


if __name__ == "__main__":
    unittest.main()
