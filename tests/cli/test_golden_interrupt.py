"""An interrupted golden run leaves nothing behind: SIGINT, SIGTERM or SIGHUP
while two cases wait for a slow tool that has also started a background
process. Afterwards the run's temporary directory holds no sandbox home, no
process started for the run is alive, and the suite ended by the signal.
With one worker, the case that the clean-ups cut short must not let the
next case start (its home would come after the clean-ups), and a second
signal must not cut the clean-ups short."""

import os
import signal
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

from cli_support import GOLDEN_TAVIK, ROOT, clean_environment, send_signal

FAKE = Path(__file__).resolve().parent / "fakes" / "tavik_fake"
# Two direct cases, so that both run at once with two workers.
CASES = ["--exact", "golden_list_empty", "golden_stop_all"]


def processes_with(marker):
    """Pids of live processes whose environment holds `marker`."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            environment = Path("/proc", entry, "environ").read_bytes()
        except OSError:
            continue  # ended meanwhile, or not ours to read
        if marker in environment:
            found.append(int(entry))
    return found


def wait_for(condition, what, seconds=60):
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError("gave up waiting for " + what)
        time.sleep(0.05)


class InterruptedGoldenRun(unittest.TestCase):
    def test_each_signal_removes_homes_and_kills_tool_processes(self):
        for signal_number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            with self.subTest(signal=signal_number.name), tempfile.TemporaryDirectory() as temp:
                self.interrupt(Path(temp), signal_number)

    def test_no_case_starts_once_the_clean_ups_have_begun(self):
        for attempt in range(6):
            for signals in ([signal.SIGTERM], [signal.SIGHUP], [signal.SIGINT, signal.SIGTERM]):
                with self.subTest(attempt=attempt, signals=[s.name for s in signals]), \
                        tempfile.TemporaryDirectory() as temp:
                    self.interrupt(Path(temp), signals[0], workers=1, cases=[], later=signals[1:])

    def interrupt(self, temp, signal_number, workers=2, cases=CASES, later=()):
        scratch = temp / "tmp"
        scratch.mkdir()
        background = temp / "background.pids"
        environment = {name: value for name, value in clean_environment().items()
                       if not name.startswith("FAKE_")}
        environment.update(TMPDIR=str(scratch), TAVIK_BINARY=str(FAKE), GILD_TEST_THREADS=str(workers),
                           FAKE_BACKGROUND=str(background), FAKE_SLEEP="600")
        suite = subprocess.Popen([GOLDEN_TAVIK, *cases], cwd=ROOT, env=environment, stdin=subprocess.DEVNULL,
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        marker = ("TMPDIR=%s\0" % scratch).encode()
        try:
            # The tools are past starting their background process and asleep.
            wait_for(lambda: background.exists() and len(background.read_text().split()) == workers,
                     "the tools to start their background processes")
            self.assertEqual(len([name for name in os.listdir(scratch) if name.startswith(".tmp")]), workers)
            self.assertGreaterEqual(len(processes_with(marker)), 2 * workers)  # tools and background sleeps
            send_signal(suite, signal_number)
            for number in later:
                time.sleep(0.002)
                send_signal(suite, number)
            suite.communicate(timeout=60)
        finally:
            if suite.poll() is None:
                suite.kill()
                suite.communicate()
        # Signals sent close together may reach their handlers in either order.
        self.assertIn(suite.returncode, [-signal_number] + [-number for number in later])
        self.assertEqual(os.listdir(scratch), [])
        # Killed processes may take a moment to be reaped by init.
        wait_for(lambda: not processes_with(marker), "the tool processes to end", seconds=10)


if __name__ == "__main__":
    unittest.main()
