"""Recording golden files into one folder from two processes in different PID
namespaces at once: thread ids repeat across namespaces, so nothing local to
a writer may name the temporary file beside a golden file. Both recordings
must succeed, every file must hold what its writer recorded, and no
temporary file may be left."""

import os
import subprocess
import tempfile
import unittest
from pathlib import Path

from cli_support import TOOL_LEFTOVERS, clean_environment

# As in tests/probe/tool_leftovers.cpp.
FILES_PER_WRITER = 300
RESULT = b"test records_golden_files ... ok\n"


def namespace_prefix():
    """The command that runs a program as the first process of a new PID
    namespace, or None when this machine allows neither form."""
    forms = [["unshare", "--pid", "--fork"]] if os.geteuid() == 0 else []
    forms.append(["unshare", "--user", "--map-root-user", "--pid", "--fork"])
    for form in forms:
        try:
            probe = subprocess.run([*form, "sh", "-c", "echo $$"], capture_output=True, timeout=30)
        except (OSError, subprocess.TimeoutExpired):
            continue
        # The shell is process 1 of its namespace.
        if probe.returncode == 0 and probe.stdout == b"1\n":
            return form
    return None


NAMESPACE_PREFIX = namespace_prefix()


@unittest.skipIf(NAMESPACE_PREFIX is None, "no way to start a process in a new PID namespace here "
                                           "(unshare is missing, or neither root nor user namespaces are allowed)")
class TwoNamespacesRecordIntoOneFolder(unittest.TestCase):
    def setUp(self):
        scratch = tempfile.TemporaryDirectory()
        self.addCleanup(scratch.cleanup)
        self.golden = Path(scratch.name) / "golden"
        self.golden.mkdir()

    def start_writer(self, tag):
        # The same executable in the same state: its threads get the same ids
        # in both namespaces.
        return subprocess.Popen(
            [*NAMESPACE_PREFIX, TOOL_LEFTOVERS, "--exact", "records_golden_files", "--test-threads", "1"],
            env=clean_environment({"TOOL_LEFTOVERS_GOLDEN_DIR": str(self.golden), "TOOL_LEFTOVERS_TAG": tag}),
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)

    def test_both_succeed_and_each_file_holds_what_its_writer_recorded(self):
        tags = ("first", "second")
        writers = [self.start_writer(tag) for tag in tags]
        finished = [writer.communicate(timeout=300) for writer in writers]
        for tag, writer, (stdout, stderr) in zip(tags, writers, finished):
            with self.subTest(tag):
                self.assertIn(RESULT, stdout, stdout.decode(errors="replace"))
                self.assertEqual(stderr, b"")
                self.assertEqual(writer.returncode, 0)
        expected = {}
        for tag in tags:
            for number in range(FILES_PER_WRITER):
                expected[f"{tag}-{number}.exitcode"] = f"{number}\n".encode()
                expected[f"{tag}-{number}.stdout"] = f"{tag}-{number}\n".encode()
        found = {path.name: path.read_bytes() for path in self.golden.iterdir()}
        self.assertEqual(sorted(set(found) - set(expected)), [])  # no temporary file is left
        self.assertEqual(found, expected)


if __name__ == "__main__":
    unittest.main()
