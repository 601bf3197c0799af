"""The colour decision, made once per run: always, never, or automatic
(standard output is a terminal and capture is on)."""

import os
import pty
import subprocess
import unittest

from runner_support import PROBE, clean_environment, probe

GREEN_OK = b"\x1b[32mok"
ESCAPE = b"\x1b["


def run_on_terminal(args):
    """Runs the probe with standard output on a pseudo-terminal."""
    controller, terminal = pty.openpty()
    try:
        process = subprocess.Popen(
            [PROBE, *args], env=clean_environment({"TERM": "xterm", "GILD_TEST_THREADS": "1"}),
            stdin=subprocess.DEVNULL, stdout=terminal, stderr=subprocess.PIPE,
        )
        os.close(terminal)
        terminal = None
        output = b""
        while True:
            try:
                chunk = os.read(controller, 4096)
            except OSError:  # EIO once the child has closed the terminal
                break
            if not chunk:
                break
            output += chunk
        process.wait(timeout=60)
        process.stderr.close()
        return process.returncode, output
    finally:
        if terminal is not None:
            os.close(terminal)
        os.close(controller)


class Colour(unittest.TestCase):
    def test_automatic_colour_on_a_terminal_with_capture(self):
        status, output = run_on_terminal(["--exact", "pass_quiet"])
        self.assertEqual(status, 0)
        self.assertIn(GREEN_OK, output)

    def test_no_colour_on_a_terminal_without_capture_or_with_never(self):
        for args in (["--no-capture"], ["--color", "never"]):
            with self.subTest(args=args):
                status, output = run_on_terminal([*args, "--exact", "pass_quiet"])
                self.assertEqual(status, 0)
                self.assertIn(b"test pass_quiet ... ok", output)
                self.assertNotIn(ESCAPE, output)

    def test_pipe_gets_colour_only_when_always_is_asked(self):
        table = [([], False), (["--color", "auto"], False), (["--color", "always"], True)]
        for args, coloured in table:
            with self.subTest(args=args):
                result = probe([*args, "--exact", "pass_quiet"],
                               env={"TERM": "xterm", "GILD_TEST_THREADS": "1"})
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(GREEN_OK in result.stdout, coloured, result.stdout)
                if not coloured:
                    self.assertNotIn(ESCAPE, result.stdout)


if __name__ == "__main__":
    unittest.main()
