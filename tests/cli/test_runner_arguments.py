"""Where the runner gets the command line: main's argc and argv (the probe
and the golden suite), or /proc/self/cmdline (misbehave); without /proc the
latter stops with an error line instead of running with default settings."""

import shutil
import subprocess
import unittest

from cli_support import GOLDEN_TAVIK, MISBEHAVE, PROBE, SANITIZER, clean_environment, misbehave

# A private mount namespace whose /proc is an empty file system.
WITHOUT_PROC = [
    "unshare", "--mount", "--propagation", "private",
    "sh", "-c", 'mount -t tmpfs none /proc && exec "$0" "$@"',
]


def run_without_proc(exe, args):
    return subprocess.run(
        [*WITHOUT_PROC, exe, *args], env=clean_environment(), stdin=subprocess.DEVNULL,
        capture_output=True, timeout=60,
    )


def proc_can_be_hidden():
    # The sanitizers' runtimes read /proc themselves and stop without it.
    if SANITIZER:
        return False
    if shutil.which("unshare") is None:
        return False
    check = subprocess.run([*WITHOUT_PROC, "test", "!", "-e", "/proc/self"], capture_output=True)
    return check.returncode == 0


class ArgumentsFromMain(unittest.TestCase):
    def test_arguments_reach_the_runner_without_proc(self):
        if not proc_can_be_hidden():
            self.skipTest("needs a mount namespace (root) and a build without sanitizers")
        table = [
            (PROBE, ["--exact", "pass_quiet"], b"test pass_quiet ... ok\n"),
            (GOLDEN_TAVIK, ["--list", "--exact", "golden_setup"], b"golden_setup: test\n"),
        ]
        for exe, args, line in table:
            with self.subTest(args=args):
                result = run_without_proc(exe, args)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertIn(line, result.stdout)
                self.assertIn(b"1 test", result.stdout)


class ArgumentsFromProc(unittest.TestCase):
    def test_read_from_proc(self):
        result = misbehave(["--test-threads=1", "--exact", "a_passes"])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn(b"\nrunning 1 test\ntest a_passes ... ok\n", result.stdout)

    def test_unreadable_proc_stops_with_an_error_line(self):
        if not proc_can_be_hidden():
            self.skipTest("needs a mount namespace (root) and a build without sanitizers")
        result = run_without_proc(MISBEHAVE, ["--exact", "a_passes"])
        self.assertEqual(result.returncode, 101)
        self.assertEqual(result.stdout, b"")
        self.assertEqual(
            result.stderr,
            b"error: cannot read the arguments from /proc/self/cmdline: NotFound (os error 2): "
            b"No such file or directory; pass them on: gild::run_main(tests, argc, argv)\n",
        )


if __name__ == "__main__":
    unittest.main()
