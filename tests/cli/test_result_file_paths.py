"""Result files are only ever regular files, and the runner trusts no path it is
handed: a FIFO, device, socket or directory is refused before any case runs
(never a stall, never a clobbered node), links are followed to their
targets, two outputs naming one file and an output naming the executable
are refused, relative paths are fixed when the run starts, and every error
names the variable and the path."""

import os
import signal
import socket
import subprocess
import tempfile
import unittest
from pathlib import Path

from cli_support import HOSTILE, PROBE, clean_environment, run

RESULT_VARIABLES = ("GILD_JUNIT_FILE", "XML_OUTPUT_FILE", "TEST_PREMATURE_EXIT_FILE", "GILD_SHARD_STATUS_FILE",
                    "TEST_SHARD_STATUS_FILE", "TEST_WARNINGS_OUTPUT_FILE")


def shard_pair(variable):
    """The shard variables a status-file variable needs to be read."""
    if variable == "GILD_SHARD_STATUS_FILE":
        return {"GILD_TOTAL_SHARDS": "1", "GILD_SHARD_INDEX": "0"}
    if variable == "TEST_SHARD_STATUS_FILE":
        return {"TEST_TOTAL_SHARDS": "1", "TEST_SHARD_INDEX": "0"}
    return {}


class Scratch(unittest.TestCase):
    def setUp(self):
        directory = tempfile.TemporaryDirectory()
        self.addCleanup(directory.cleanup)
        self.root = Path(os.path.realpath(directory.name))

    def refused(self, result, message):
        self.assertEqual(result.returncode, 101, result.stderr)
        self.assertEqual(result.stdout, b"")
        self.assertEqual(result.stderr, b"error: " + message + b"\n")


class NotARegularFile(Scratch):
    def targets(self):
        """Existing things that are not regular files, by kind."""
        fifo = self.root / "fifo"
        os.mkfifo(fifo)
        directory = self.root / "directory"
        directory.mkdir()
        listening = socket.socket(socket.AF_UNIX)
        self.addCleanup(listening.close)
        listening.bind(str(self.root / "socket"))
        link = self.root / "link-to-fifo"
        link.symlink_to(fifo)
        found = {"fifo": fifo, "directory": directory, "socket": self.root / "socket", "link to a FIFO": link}
        if os.geteuid() == 0:
            device = self.root / "full"
            os.mknod(device, 0o666 | 0o020000, os.makedev(1, 7))  # what /dev/full is
            found["device"] = device
        return found

    def test_refused_before_any_case_runs_for_every_variable(self):
        for kind, path in self.targets().items():
            for variable in RESULT_VARIABLES:
                with self.subTest(kind=kind, variable=variable):
                    env = {variable: str(path), **shard_pair(variable)}
                    result = run(PROBE, ["--exact", "pass_quiet"], env=env, timeout=20)
                    self.refused(result, b"%s names %s, which is not a regular file"
                                 % (variable.encode(), bytes(path)))
            with self.subTest(kind=kind, option="--logfile"):
                result = run(PROBE, ["--exact", "pass_quiet", "--logfile", str(path)], timeout=20)
                self.refused(result, b"--logfile names %s, which is not a regular file" % bytes(path))
        if os.geteuid() == 0:
            self.assertTrue(self.root.joinpath("full").is_char_device(), "the device node was replaced")

    def test_a_listing_is_refused_too(self):
        fifo = self.root / "fifo"
        os.mkfifo(fifo)
        result = run(PROBE, ["--list"], env={"TEST_PREMATURE_EXIT_FILE": str(fifo)}, timeout=20)
        self.refused(result, b"TEST_PREMATURE_EXIT_FILE names %s, which is not a regular file" % bytes(fifo))


class SameFile(Scratch):
    def test_two_outputs_naming_one_file_are_refused(self):
        one = self.root / "one.xml"
        (self.root / "link.xml").symlink_to(one)
        table = [
            ({"GILD_JUNIT_FILE": str(one), "TEST_PREMATURE_EXIT_FILE": str(one)}, [],
             b"GILD_JUNIT_FILE and TEST_PREMATURE_EXIT_FILE"),
            ({"XML_OUTPUT_FILE": str(one)}, ["--logfile", str(one)], b"XML_OUTPUT_FILE and --logfile"),
            ({"GILD_TOTAL_SHARDS": "2", "GILD_SHARD_INDEX": "0", "GILD_SHARD_STATUS_FILE": str(one)},
             ["--logfile", str(self.root / "link.xml")], b"--logfile and GILD_SHARD_STATUS_FILE"),
            ({"TEST_WARNINGS_OUTPUT_FILE": str(self.root / "x" / ".." / "one.xml"), "GILD_JUNIT_FILE": str(one)},
             [], b"GILD_JUNIT_FILE and TEST_WARNINGS_OUTPUT_FILE"),
        ]
        for env, args, names in table:
            for existing in (False, True):
                with self.subTest(names=names, existing=existing):
                    if existing:
                        one.write_bytes(b"keep")
                        (self.root / "x").mkdir(exist_ok=True)
                    elif one.exists():
                        one.unlink()
                    result = run(PROBE, ["--exact", "pass_quiet", *args], env=env)
                    self.refused(result, names + b" name the same file, " + bytes(one))
                    if existing:
                        self.assertEqual(one.read_bytes(), b"keep")

    def test_an_output_naming_the_executable_is_refused(self):
        copy = self.root / "probe"
        copy.write_bytes(Path(PROBE).read_bytes())
        copy.chmod(0o755)
        for variable in ("GILD_JUNIT_FILE", "TEST_PREMATURE_EXIT_FILE"):
            with self.subTest(variable=variable):
                result = run(str(copy), ["--exact", "pass_quiet"], env={variable: "probe"}, cwd=self.root)
                self.refused(result, variable.encode() + b" names probe, which is the test executable itself")
                self.assertEqual(copy.read_bytes(), Path(PROBE).read_bytes())


class Paths(Scratch):
    def test_relative_paths_are_fixed_when_the_run_starts(self):
        elsewhere = self.root / "elsewhere"
        elsewhere.mkdir()
        result = run(HOSTILE, ["--exact", "changes_directory"], cwd=self.root,
                     env={"GILD_JUNIT_FILE": "junit.xml", "TEST_PREMATURE_EXIT_FILE": "premature",
                          "HOSTILE_CHDIR": str(elsewhere)})
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(sorted(os.listdir(self.root)), ["elsewhere", "junit.xml"])
        self.assertEqual(os.listdir(elsewhere), [])
        self.assertIn(b'name="changes_directory"', (self.root / "junit.xml").read_bytes())

    def test_a_link_is_followed_to_its_target(self):
        target = self.root / "target.xml"
        target.write_bytes(b"old")
        (self.root / "link.xml").symlink_to(target)
        result = run(PROBE, ["--exact", "pass_quiet"], env={"GILD_JUNIT_FILE": str(self.root / "link.xml")})
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertTrue((self.root / "link.xml").is_symlink())
        self.assertTrue(target.read_bytes().startswith(b'<?xml version="1.0"'))

    def test_the_longest_name_the_file_system_takes_is_written(self):
        name = "j" * 250 + ".xml"
        result = run(PROBE, ["--exact", "pass_quiet"], env={"GILD_JUNIT_FILE": str(self.root / name)})
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(os.listdir(self.root), [name])

    def test_the_premature_exit_file_of_someone_else_stays(self):
        marker = self.root / "premature"
        ready = self.root / "ready"
        os.mkfifo(ready)
        process = subprocess.Popen(
            [HOSTILE, "--exact", "cleanups_then_wait"], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.PIPE, bufsize=0,
            env=clean_environment({"TEST_PREMATURE_EXIT_FILE": str(marker),
                                   "HOSTILE_MARKER": str(self.root / "unused")}))
        self.assertEqual(process.stderr.readline(), b"clean-ups registered\n")
        self.assertTrue(marker.exists())
        # The engine (or another run) puts its own file there meanwhile.
        marker.unlink()
        marker.write_bytes(b"another run's")
        process.send_signal(signal.SIGTERM)
        process.communicate(timeout=60)
        self.assertEqual(marker.read_bytes(), b"another run's")

    def test_errors_name_the_variable_and_the_path(self):
        missing = self.root / "missing"
        table = [
            ({"GILD_JUNIT_FILE": str(missing / "junit.xml")}, [],
             b"error: io error when running tests: GILD_JUNIT_FILE %s: " % bytes(missing / "junit.xml")),
            ({"GILD_TOTAL_SHARDS": "1", "GILD_SHARD_INDEX": "0", "GILD_SHARD_STATUS_FILE": str(missing / "s")}, [],
             b"error: io error when running tests: GILD_SHARD_STATUS_FILE %s: " % bytes(missing / "s")),
            ({"TEST_PREMATURE_EXIT_FILE": str(missing / "p")}, [],
             b"error: io error when creating the premature-exit file: TEST_PREMATURE_EXIT_FILE %s: "
             % bytes(missing / "p")),
            ({}, ["--logfile", str(missing / "log")],
             b"error: io error when running tests: --logfile %s: " % bytes(missing / "log")),
        ]
        for env, args, prefix in table:
            with self.subTest(prefix=prefix):
                result = run(PROBE, ["--exact", "pass_quiet", *args], env=env)
                self.assertEqual(result.returncode, 101)
                self.assertEqual(result.stderr, prefix + b"NotFound (os error 2): No such file or directory\n")


class SignalDuringTheJunitWrite(Scratch):
    def test_no_temporary_file_is_left(self):
        """A document of some megabytes takes long enough to write that the test
        can see its temporary file and interrupt the run then."""
        caught = False
        for _ in range(20):
            junit = self.root / "junit.xml"
            process = subprocess.Popen(
                [HOSTILE, "--show-output", "--exact", "prints_megabytes"], stdin=subprocess.DEVNULL,
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                env=clean_environment({"GILD_JUNIT_FILE": str(junit), "HOSTILE_MEGABYTES": "4"}))
            while process.poll() is None:
                if any(name.startswith(".gild-") for name in os.listdir(self.root)):
                    process.send_signal(signal.SIGTERM)
                    caught = process.wait(timeout=60) == -signal.SIGTERM
                    break
            process.wait(timeout=60)
            self.assertEqual([name for name in os.listdir(self.root) if name.startswith(".gild-")], [])
            if caught:
                break
            if junit.exists():
                junit.unlink()
        self.assertTrue(caught, "never caught the run while it wrote the document")


if __name__ == "__main__":
    unittest.main()
