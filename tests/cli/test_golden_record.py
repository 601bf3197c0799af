"""scripts/record-golden: records from the tool's own runs, names every file it
changes and stays silent about the rest."""

import os
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

from cli_support import ROOT, TAVIK_BUILT

RECORD = ROOT / "scripts" / "record-golden"
COMMITTED = ROOT / "tests" / "golden" / "tavik"

FILES = [
    "cleanup_session_empty.exitcode",
    "deliver.exitcode",
    "deliver_no_target.exitcode",
    "list_empty.exitcode",
    "list_empty.stdout",
    "session_resume_empty.exitcode",
    "setup.exitcode",
    "stop_all.exitcode",
    "stop_nonexistent.exitcode",
    "unknown_cmd.exitcode",
]


class RecordGolden(unittest.TestCase):
    def setUp(self):
        scratch = tempfile.TemporaryDirectory(prefix="golden-record-")
        self.addCleanup(scratch.cleanup)
        self.out = Path(scratch.name) / "golden"
        self.tmpdir = Path(scratch.name) / "tmp"
        self.tmpdir.mkdir()

    def record(self, tool=TAVIK_BUILT):
        done = subprocess.run([sys.executable, str(RECORD), str(tool), "--out", str(self.out)],
                              env=dict(os.environ, TMPDIR=str(self.tmpdir)), stdin=subprocess.DEVNULL,
                              capture_output=True, text=True, timeout=120)
        self.assertEqual(os.listdir(self.tmpdir), [])
        return done

    def test_recording_the_stand_in_reproduces_the_committed_files(self):
        done = self.record()
        self.assertEqual((done.returncode, done.stderr), (0, ""))
        self.assertEqual(done.stdout, "".join(f"wrote {self.out / name}\n" for name in FILES))
        self.assertEqual(sorted(os.listdir(self.out)), FILES)
        for name in FILES:
            self.assertEqual((self.out / name).read_bytes(), (COMMITTED / name).read_bytes(), name)

    def test_only_changed_files_are_named(self):
        self.record()
        self.assertEqual(self.record().stdout, "")
        (self.out / "setup.exitcode").write_bytes(b"7\n")
        (self.out / "list_empty.stdout").write_bytes(b"stale\n")
        self.assertEqual(self.record().stdout,
                         f"wrote {self.out / 'list_empty.stdout'}\nwrote {self.out / 'setup.exitcode'}\n")
        self.assertEqual((self.out / "setup.exitcode").read_bytes(), (COMMITTED / "setup.exitcode").read_bytes())

    def test_a_tool_that_is_not_a_program_records_nothing(self):
        missing = self.tmpdir.parent / "no-such-tavik"
        done = self.record(tool=missing)
        self.assertEqual((done.returncode, done.stdout), (1, ""))
        self.assertEqual(done.stderr, f"record-golden: {missing} is not an executable program\n")
        self.assertFalse(self.out.exists())


if __name__ == "__main__":
    unittest.main()
