"""The colour decision, made once per run: always, never, or automatic
(standard output is a terminal, capture is on and NO_COLOR is unset or
empty)."""

import unittest

from cli_support import PROBE, mask_run_time, probe, run_on_terminal

GREEN_OK = b"\x1b[32mok"
ESCAPE = b"\x1b["


def run_probe_on_terminal(args, env=None):
    """Runs the probe with standard output on a pseudo-terminal."""
    status, output, _ = run_on_terminal(PROBE, args, {"TERM": "xterm", "GILD_TEST_THREADS": "1", **(env or {})})
    return status, output


class Colour(unittest.TestCase):
    def test_automatic_colour_on_a_terminal_with_capture(self):
        status, output = run_probe_on_terminal(["--exact", "pass_quiet"])
        self.assertEqual(status, 0)
        self.assertIn(GREEN_OK, output)

    def test_no_colour_on_a_terminal_without_capture_or_with_never(self):
        for args in (["--no-capture"], ["--color", "never"]):
            with self.subTest(args=args):
                status, output = run_probe_on_terminal([*args, "--exact", "pass_quiet"])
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


class NoColor(unittest.TestCase):
    """NO_COLOR set and not empty turns automatic colour off; --color still
    decides when it is given."""

    def test_no_color_turns_automatic_colour_off_on_a_terminal(self):
        _, never = run_probe_on_terminal(["--color", "never", "--exact", "pass_quiet"])
        _, coloured = run_probe_on_terminal(["--exact", "pass_quiet"])
        table = [
            ([], "1", never),
            ([], "0", never),
            (["--color", "auto"], "yes", never),
            ([], "", coloured),
            (["--color", "always"], "1", coloured),
        ]
        for args, value, expected in table:
            with self.subTest(args=args, no_color=value):
                status, output = run_probe_on_terminal([*args, "--exact", "pass_quiet"], {"NO_COLOR": value})
                self.assertEqual(status, 0)
                self.assertEqual(mask_run_time(output), mask_run_time(expected))
        self.assertNotIn(ESCAPE, never)
        self.assertIn(GREEN_OK, coloured)


if __name__ == "__main__":
    unittest.main()
