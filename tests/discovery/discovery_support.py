"""Shared by the discovery tests: a configured copy of project/, a small
CTest project over suites built elsewhere, and what CTest should make of the
probe's and the fixtures' cases."""

import json
import os
import re
import subprocess
import tempfile
import xml.etree.ElementTree as ElementTree
from pathlib import Path

from cli_support import DEBUG_BUILD, clean_environment

TAG = re.compile(rb"<[^>]*>")
VALUE = re.compile(rb'"[^"]*"')
HERE = Path(__file__).resolve().parent
PROJECT = HERE / "project"
EMULATOR = HERE / "emulator"
CMAKE = os.environ.get("CMAKE_COMMAND", "cmake")
CTEST = os.environ.get("CTEST_COMMAND", "ctest")
GILD_BUILD_DIR = os.environ.get("GILD_BUILD_DIR") or str(DEBUG_BUILD)


def fixture(variant):
    return os.environ.get(variant) or str(DEBUG_BUILD / ("discovery_fixture_" + variant.lower()))


# What CTest makes of each probe case by default: "run" (passed), "fail" or
# "disabled". bench_sum is a benchmark: left out without BENCHMARKS.
PROBE_RESULTS = {
    "crash_when_asked": "run",
    "doc - adds two (line 3)": "run",
    "fail_assert": "fail",
    "fail_error_value": "fail",
    "fail_quiet": "fail",
    "ignored_plain": "disabled",
    "ignored_with_reason": "disabled",
    "kind_unknown": "run",
    "pass_invalid_utf8": "run",
    "pass_prints": "run",
    "pass_quiet": "run",
    "should_fail_any": "run",
    "should_fail_but_passes": "fail",
    "should_fail_non_text": "fail",
    "should_fail_text_match": "run",
    "should_fail_text_mismatch": "fail",
    "slow": "run",
    "unit::nested::name": "run",
    'weird "name" <&>\tend': "run",
}
# With IGNORED RUN and BENCHMARKS: the ignored cases run, and their bodies fail.
EVERY_CASE_RESULTS = {**PROBE_RESULTS, "bench_sum": "run", "ignored_plain": "fail",
                      "ignored_with_reason": "fail"}
IGNORED = {"ignored_plain", "ignored_with_reason"}

FIXTURE_NAMES = sorted([
    "kept", "semi;colon", "[bracketed]", "open[only", "close]only", "back\\slash",
    "trailing backslash\\", '"quoted"', "key: value", "tab\there", "-starts-with-dash", "--exact",
    "bracket]=]inside", "bracket]==]inside", "ends]=", "${NOT_A_VARIABLE}", "@AT@",
    "# not a comment", " spaces around ", "\u00fcn\u00efc\u00f6de", "dollar$<angle>",
    "<gild-0>\\<gild-2>[<gild-1>;]",
], key=lambda name: name.encode())


def cmake_list(text):
    """The elements of a CMake list: split at each ; without a \\ before it."""
    return [element.replace("\\;", ";") for element in re.split(r"(?<!\\);", text)]


def fits_in_a_cmake_list(name):
    if name.endswith("\\") or "\\;" in name:
        return False
    depth = 0
    for character in name:
        depth += {"[": 1, "]": -1}.get(character, 0)
        if depth < 0:
            return False
    return depth == 0


def words(text):
    """The text with every run of blank space made one space: CMake wraps
    its messages."""
    return " ".join(text.split())


def ctest_listing(names, disabled=()):
    """The test lines of `ctest -N` for these names, in this order."""
    width = len("#%d" % len(names))
    return "".join("  Test %s: %s%s\n" % (("#%d" % number).rjust(width), name,
                                          " (Disabled)" if name in disabled else "")
                   for number, name in enumerate(names, start=1))


class Project:
    """One configured copy of project/ in a temporary directory."""

    def __init__(self, scenario, **definitions):
        self._temp = tempfile.TemporaryDirectory(prefix="gild-discovery-")
        self.root = Path(self._temp.name)
        self.build = self.root / "build"
        self.definitions = {"SCENARIO": scenario, "gild_DIR": GILD_BUILD_DIR, **definitions}
        if os.environ.get("CXX_COMPILER"):
            self.definitions["CMAKE_CXX_COMPILER"] = os.environ["CXX_COMPILER"]
        if os.environ.get("CMAKE_MAKE_PROGRAM"):
            self.definitions["CMAKE_MAKE_PROGRAM"] = os.environ["CMAKE_MAKE_PROGRAM"]

    def close(self):
        self._temp.cleanup()

    def run(self, command):
        return subprocess.run(command, cwd=self.build if self.build.exists() else self.root,
                              env=clean_environment(), stdin=subprocess.DEVNULL,
                              capture_output=True, text=True, timeout=300)

    def configure(self):
        definitions = ["-D%s=%s" % item for item in self.definitions.items()]
        return self.run([CMAKE, "-S", str(PROJECT), "-B", str(self.build), "-G", "Ninja",
                         *definitions])

    def configured(self):
        result = self.configure()
        if result.returncode != 0:
            raise AssertionError(result.stdout + result.stderr)
        return self

    def ctest(self, *arguments):
        return self.run([CTEST, "--test-dir", str(self.build), *arguments])

    def tests(self):
        """The registered tests as `ctest --show-only=json-v1` tells them."""
        result = self.ctest("-N", "--show-only=json-v1")
        if result.returncode != 0:
            raise AssertionError(result.stdout + result.stderr)
        tests = json.loads(result.stdout)["tests"]
        for test in tests:
            test["properties"] = {p["name"]: p["value"] for p in test.get("properties", [])}
        return tests

    def results(self, *arguments):
        """(name, status) of each test that `ctest` ran, with "run" for passed."""
        report = self.root / "junit.xml"
        self.ctest("--output-junit", str(report), *arguments)
        # A tab inside an attribute value would be read back as a space.
        data = TAG.sub(lambda tag: VALUE.sub(lambda value: value.group().replace(b"\t", b"&#9;"),
                                             tag.group()), report.read_bytes())
        return {case.get("name"): case.get("status")
                for case in ElementTree.fromstring(data).iter("testcase")}
