"""Shared helpers of the runner's black-box tests: where the executables are,
a clean environment, and the normalisation of what varies between runs."""

import os
import re
import subprocess
from pathlib import Path

ROOT = Path(os.environ.get("PROJECT_ROOT", Path(__file__).resolve().parents[2]))


def executable(variable, name):
    """The built executable named by `variable`, else the debug build's."""
    return os.environ.get(variable) or str(ROOT / "target" / "debug" / name)


PROBE = executable("PROBE", "probe")
GOLDEN_TAVIK = executable("GOLDEN_TAVIK", "golden_tavik")
PROBE_SOURCE = ROOT / "tests" / "probe" / "probe.cpp"

# Variables of the runner and of the probe that would change a run.
_OWN_PREFIXES = ("GILD_", "PROBE_")


def clean_environment(extra=None, without=()):
    env = {k: v for k, v in os.environ.items() if not k.startswith(_OWN_PREFIXES)}
    env.pop("TERM", None)
    for name in without:
        env.pop(name, None)
    env.update(extra or {})
    return env


def run(exe, args=(), env=None, timeout=60, **kwargs):
    """Runs `exe` with `args`; stdout and stderr as bytes."""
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


_RUN_TIME = re.compile(rb"finished in \d+\.\d\ds")
_REPORT_HEADER = re.compile(rb"thread '((?:[^'\n])*)' \(\d+\) failed at ([^\n]*):(\d+):\d+:\n")


def normalise(output):
    """Masks the run time, thread ids and failure columns (the column of a
    failing call depends on the compiler)."""
    output = _RUN_TIME.sub(b"finished in N.NNs", output)
    return _REPORT_HEADER.sub(rb"thread '\1' (TID) failed at \2:\3:COL:\n", output)


def probe_body_line(name):
    """Line of the first statement line after the `// <name>` comment."""
    lines = PROBE_SOURCE.read_text(encoding="utf-8").split("\n")
    return lines.index("// " + name) + 2


HINT = b"note: run with `GILD_BACKTRACE=1` environment variable to display a backtrace\n"
