"""Shared by the black-box tests: where the project and its built executables
are, the suites' case names, a clean environment, ways to run a program, and
the masking of what varies between runs."""

import ctypes
import os
import pty
import re
import select
import shutil
import subprocess
import tempfile
import termios
import threading
from pathlib import Path

# CTest names the project and the executables of its build; run directly, a
# module falls back to the debug build.
ROOT = Path(os.environ.get("PROJECT_ROOT") or Path(__file__).resolve().parents[2])
DEBUG_BUILD = ROOT / "target" / "debug"


# The JUnit schema that the machine reports are checked against. It lies
# beside the checkout, not in it: a clone on its own skips the check.
JUNIT_SCHEMA = ROOT.parent / "shared" / "junit" / "junit-10.xsd"


def junit_schema_unavailable():
    """Why documents cannot be checked against the JUnit schema here, or None."""
    if not JUNIT_SCHEMA.is_file():
        return "no JUnit schema at %s" % JUNIT_SCHEMA
    if shutil.which("xmllint") is None:
        return "xmllint is not installed"
    return None


def check_junit_schema(test, document):
    """Checks a JUnit document (bytes, or the path of a file) against the
    schema with xmllint, in a subtest of its own: where the schema or xmllint
    is missing, that subtest is skipped with the reason and the rest of `test`
    still runs."""
    with test.subTest(check="JUnit schema"):
        reason = junit_schema_unavailable()
        if reason is not None:
            test.skipTest(reason)
        checked = junit_schema_verdict(document)
        test.assertEqual(checked.returncode, 0, checked.stderr)


def junit_schema_verdict(document):
    """xmllint's verdict on a document (bytes, or a path) against the schema,
    which must be there."""
    if isinstance(document, bytes):
        return subprocess.run(["xmllint", "--noout", "--schema", str(JUNIT_SCHEMA), "-"],
                              input=document, capture_output=True, timeout=60)
    return subprocess.run(["xmllint", "--noout", "--schema", str(JUNIT_SCHEMA), str(document)],
                          stdin=subprocess.DEVNULL, capture_output=True, timeout=60)


def executable(variable, name):
    """The built executable named by `variable`, else the debug build's."""
    return os.environ.get(variable) or str(DEBUG_BUILD / name)


# "address", "thread", or empty: the sanitizer the executables were built with.
SANITIZER = os.environ.get("BUILD_SANITIZER", "")


def send_signal(process, signal_number):
    """Sends `signal_number` to a started process, as a terminal or `kill`
    would. Under ThreadSanitizer it goes to the main thread instead: the
    sanitizer's own background thread does not block signals, and one it
    receives is held for ever, never reaching the program's handler. And
    there it is sent again until the process has ended (see
    _resend_until_ended)."""
    if SANITIZER == "thread":
        _signal_main_thread(process.pid, signal_number)
        _resend_until_ended(process.pid, signal_number)
    else:
        process.send_signal(signal_number)


def _signal_main_thread(pid, signal_number):
    if ctypes.CDLL(None, use_errno=True).tgkill(pid, pid, int(signal_number)) != 0:
        raise OSError(ctypes.get_errno(), "tgkill failed")


# ThreadSanitizer takes a signal that arrives while a thread is outside a
# blocking call and hands it to the program only at that thread's next call
# into the sanitizer: one that reaches the main thread just as it settles into
# a wait that lasts (a run waiting for a case that never ends) is held for
# good. The runner takes a repeat as it takes any later signal, so the signal
# goes again every few seconds until the process has ended.
RESEND_SECONDS = 3


def _resend_until_ended(pid, signal_number):
    try:
        exit_fd = os.pidfd_open(pid)
    except ProcessLookupError:
        return

    def resend():
        try:
            while not select.select([exit_fd], [], [], RESEND_SECONDS)[0]:
                _signal_main_thread(pid, signal_number)
        except OSError:
            pass  # ended between the wait and the send
        finally:
            os.close(exit_fd)

    threading.Thread(target=resend, daemon=True).start()
PROBE = executable("PROBE", "probe")
MISBEHAVE = executable("MISBEHAVE", "misbehave")
HOSTILE = executable("HOSTILE", "hostile")
DEATHS = executable("DEATHS", "deaths")
STRAY_THREADS = executable("STRAY_THREADS", "stray_threads")
LEFTOVERS = executable("LEFTOVERS", "leftovers")
TOOL_LEFTOVERS = executable("TOOL_LEFTOVERS", "tool_leftovers")
ENDINGS = executable("ENDINGS", "endings")
DAILY = executable("DAILY", "daily")
RESOURCE_LOCKS = executable("RESOURCE_LOCKS", "resource_locks")
TAGGED = executable("TAGGED", "tagged")
REPORTED = executable("REPORTED", "reported")
GOLDEN_TAVIK = executable("GOLDEN_TAVIK", "golden_tavik")
TAVIK_BUILT = executable("TAVIK_BUILT", "tavik.exe")
# Where the golden suite starts the tool when TAVIK_BINARY does not say.
DEFAULT_TAVIK = DEBUG_BUILD / "tavik.exe"
PROBE_SOURCE = ROOT / "tests" / "probe" / "probe.cpp"
MISBEHAVE_SOURCE = ROOT / "tests" / "probe" / "misbehave.cpp"
GOLDEN_SOURCE = ROOT / "tests" / "golden_tavik.cpp"

# Both tables in byte order of the names.
PROBE_NAMES = (
    "bench_sum", "crash_when_asked", "doc - adds two (line 3)", "fail_assert",
    "fail_error_value", "fail_quiet", "ignored_plain", "ignored_with_reason",
    "kind_unknown", "pass_invalid_utf8", "pass_prints", "pass_quiet",
    "should_fail_any", "should_fail_but_passes", "should_fail_non_text",
    "should_fail_text_match", "should_fail_text_mismatch", "slow",
    "unit::nested::name", 'weird "name" <&>\tend',
)
GOLDEN_NAMES = (
    "golden_cleanup_session_empty", "golden_deliver", "golden_deliver_no_target",
    "golden_list_empty", "golden_session_resume_empty", "golden_setup", "golden_stop_all",
    "golden_stop_nonexistent", "golden_unknown_cmd",
)

HINT = b"note: run with `GILD_BACKTRACE=1` environment variable to display a backtrace\n"

# Variables of the runner, of the test suites and of the golden suite (which
# could make it record) that would change a run; TERM goes too, so that colour
# depends on what a test asks for alone.
_OWN_PREFIXES = ("GILD_", "PROBE_", "MISBEHAVE_", "HOSTILE_", "STRAY_THREADS_", "LEFTOVERS_",
                 "TOOL_LEFTOVERS_", "GOLDEN_TAVIK_", "RESOURCE_LOCKS_", "DAILY_", "REPORTED_", "DEATHS_",
                 "FORKED_CASES_")


def process_state(pid):
    """The state letter of a process (R, S, Z, ...), or None when it is gone."""
    try:
        stat_line = Path(f"/proc/{pid}/stat").read_text()
    except FileNotFoundError:
        return None
    return stat_line[stat_line.rindex(")") + 2]


def clean_environment(extra=None):
    """The caller's environment without the runner's, the probe's and the
    terminal's variables (NO_COLOR among them), then `extra`."""
    env = {k: v for k, v in os.environ.items()
           if not k.startswith(_OWN_PREFIXES) and k not in ("TERM", "NO_COLOR")}
    env.update(extra or {})
    return env


def run(exe, args=(), env=None, timeout=60, **kwargs):
    """Runs `exe` with `args` in the clean environment plus `env`; stdout and
    stderr as bytes."""
    return subprocess.run(
        [exe, *args],
        env=clean_environment(env),
        stdin=subprocess.DEVNULL,
        stdout=kwargs.pop("stdout", subprocess.PIPE),
        stderr=subprocess.PIPE,
        timeout=timeout,
        **kwargs,
    )


def probe(args=(), env=None, **kwargs):
    return run(PROBE, args, env, **kwargs)


def unstable(extra=None):
    """Environment that lets -Z unstable-options through."""
    env = {"GILD_ALLOW_UNSTABLE": "1"}
    env.update(extra or {})
    return env


def run_into_closed_pipe(exe, args, env=None, timeout=60):
    """Runs with standard output on a pipe whose reading end is already gone.
    The child starts with SIGPIPE at its default action (subprocess restores
    it), so only the runner's own handling keeps it alive."""
    read_end, write_end = os.pipe()
    os.close(read_end)
    try:
        return run(exe, args, env, timeout=timeout, stdout=write_end)
    finally:
        os.close(write_end)


def run_on_terminal(exe, args, env=None, timeout=120):
    """Runs with standard output on a pseudo-terminal that passes bytes
    through unchanged (no carriage return before a line feed); the
    environment as in `run`. Returns (status, output, error output)."""
    controller, terminal = pty.openpty()
    try:
        attributes = termios.tcgetattr(terminal)
        attributes[1] &= ~termios.OPOST
        termios.tcsetattr(terminal, termios.TCSANOW, attributes)
        with subprocess.Popen(
            [exe, *args], env=clean_environment(env), stdin=subprocess.DEVNULL,
            stdout=terminal, stderr=subprocess.PIPE,
        ) as process:
            os.close(terminal)
            terminal = None
            chunks = []
            while True:
                try:
                    chunk = os.read(controller, 65536)
                except OSError:  # EIO: the last writer has gone
                    break
                if not chunk:
                    break
                chunks.append(chunk)
            error_output = process.stderr.read()
            status = process.wait(timeout=timeout)
        return status, b"".join(chunks), error_output
    finally:
        if terminal is not None:
            os.close(terminal)
        os.close(controller)


_RUN_TIME = re.compile(rb"finished in \d+\.\d\ds")
_THREAD_ID = re.compile(rb"(thread '[^'\n]*') \(\d+\) failed at ")
_FAILURE_COLUMN = re.compile(rb"(thread '[^'\n]*' \(TID\) failed at [^\n]*:\d+):\d+:\n")


def mask_run_time(output):
    return _RUN_TIME.sub(b"finished in N.NNs", output)


def mask_thread_ids(output):
    return _THREAD_ID.sub(rb"\1 (TID) failed at ", output)


def normalise(output):
    """Masks the run time, thread ids and failure columns (the column of a
    failing call depends on the compiler)."""
    return _FAILURE_COLUMN.sub(rb"\1:COL:\n", mask_thread_ids(mask_run_time(output)))


def summary_line(passed, failed, ignored, filtered_out, measured=0):
    """The pretty report's closing line, its run time masked."""
    word = b"FAILED" if failed else b"ok"
    return (
        b"\ntest result: %s. %d passed; %d failed; %d ignored; %d measured; %d filtered out; "
        b"finished in N.NNs\n\n" % (word, passed, failed, ignored, measured, filtered_out)
    )


def fail_quiet_sections():
    """The failures sections of a run in which fail_quiet alone failed, as
    `normalise` leaves them; the result line follows."""
    return (
        b"\nfailures:\n\n"
        b"---- fail_quiet stdout ----\n"
        b"\nthread 'fail_quiet' (TID) failed at tests/probe/probe.cpp:%d:COL:\n"
        b"quiet failure\n" % probe_body_line("fail_quiet")
        + HINT
        + b"\n\nfailures:\n    fail_quiet\n"
    )


def probe_name_line(name):
    """Line of the `// <name>` comment: the probe table's position of the case."""
    lines = PROBE_SOURCE.read_text(encoding="utf-8").split("\n")
    return lines.index("// " + name) + 1


def misbehave_row_line(name):
    """Line of the misbehave table's row for `name`: the case's position."""
    lines = MISBEHAVE_SOURCE.read_text(encoding="utf-8").split("\n")
    prefix = '    row("%s", ' % name
    return next(i for i, line in enumerate(lines, 1) if line.startswith(prefix))


def misbehave(args=(), env=None, **kwargs):
    return run(MISBEHAVE, args, env, **kwargs)


def probe_body_line(name):
    """Line of the first statement line after the `// <name>` comment."""
    return probe_name_line(name) + 1


def marker_file(test):
    """An empty file in a directory of its own that `test` removes when it ends;
    misbehave's clean-ups remove the file itself."""
    directory = tempfile.TemporaryDirectory()
    test.addCleanup(directory.cleanup)
    path = os.path.join(directory.name, "marker")
    with open(path, "w", encoding="utf-8"):
        pass
    return path
