"""What a case writes to the console past the capture (printf, a thread of its
own, std::cout without capture) reaches standard output before the runner's
next line, also when standard output is a pipe, and never after the summary."""

import unittest

from cli_support import mask_run_time, misbehave, summary_line

REGISTERED = 14


class ConsoleOrder(unittest.TestCase):
    def test_output_comes_before_the_next_line_of_the_report(self):
        table = [
            # args, standard output before the summary, passed
            (
                ["--nocapture", "--test-threads=1", "--exact",
                 "a_passes", "print_cout", "print_from_thread", "print_printf"],
                b"\nrunning 4 tests\n"
                b"test a_passes ... a_passes prints\nok\n"
                b"test print_cout ... cout line\nok\n"
                b"test print_from_thread ... thread line\nok\n"
                b"test print_printf ... printf line\nok\n",
                4,
            ),
            (
                # Captured: only what escapes the capture shows.
                ["--test-threads=1", "--exact", "print_cout", "print_from_thread", "print_printf"],
                b"\nrunning 3 tests\n"
                b"test print_cout ... ok\n"
                b"test print_from_thread ... thread line\nok\n"
                b"test print_printf ... printf line\nok\n",
                3,
            ),
            (
                # Several workers: the case's line follows its output.
                ["--test-threads=2", "--exact", "print_printf"],
                b"\nrunning 1 test\nprintf line\ntest print_printf ... ok\n",
                1,
            ),
            (
                ["--nocapture", "--test-threads=2", "--exact", "print_cout"],
                b"\nrunning 1 test\ncout line\ntest print_cout ... ok\n",
                1,
            ),
        ]
        for args, report, passed in table:
            with self.subTest(args=args):
                result = misbehave(args)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(
                    mask_run_time(result.stdout),
                    report + summary_line(passed, 0, 0, REGISTERED - passed),
                )
                self.assertEqual(result.stderr, b"")


if __name__ == "__main__":
    unittest.main()
