"""What an approved report may not pin: the parts of a run's standard output
that change from one run to the next, replaced by fixed placeholders, and,
with several workers, completion order replaced by a sorted order.

Every mask matches only text of the exact shape the runner writes; text of any
other shape is left alone, so that it shows up as a difference instead of
being masked away. Everything else stays byte for byte."""

import re

FORMATS = ("pretty", "terse", "json", "junit")

# ------------------------------------------------------------ every format

# "thread 'name' (1234) failed at path:line:column:" in a failure report; the
# id is the thread's, and the column of a failing call depends on the
# compiler. The line is the source's own and stays.
_FAILURE_HEADER = re.compile(rb"(thread '[^'\n]*') \(\d+\) failed at ([^\s:'\"]+):(\d+):\d+:")

# The first failure report of a process carries this hint; several workers
# make it a matter of timing which case reports first. The line ends as the
# format writes a line feed: raw, json-escaped, or between CDATA sections.
_HINT = re.compile(
    rb"note: run with `GILD_BACKTRACE=1` environment variable to display a backtrace"
    rb"(?:\n|\\n|\]\]>&#xA;<!\[CDATA\[)")

# A float as the machine formats write it: shortest form, no exponent, no
# trailing zero; followed by what ends a json member or an attribute.
_FLOAT = rb"(?:0|[1-9][0-9]*)(?:\.[0-9]*[1-9])?"


def mask_failure_headers(output):
    return _FAILURE_HEADER.sub(rb"\1 (TID) failed at \2:\3:COL:", output)


def remove_single_hint(output):
    """Removes the backtrace hint when it appears at most once; more than one
    is a fault the approved report must show, so they all stay then."""
    if len(_HINT.findall(output)) > 1:
        return output
    return _HINT.sub(b"", output)


# --------------------------------------------------------- pretty and terse

_RUN_TIME = re.compile(rb"; finished in \d+\.\d\ds\n")
_CASE_TIME = re.compile(rb" <\d+\.\d{3}s>\n")
# The median is right-aligned in 14 columns (a longer one takes its room).
_BENCH = re.compile(
    rb"bench: (?P<median> *(?:\d+(?:,\d{3})+\.\d\d|\d{1,3}\.\d\d)) ns/iter "
    rb"\(\+/- (?:\d+(?:,\d{3})+\.\d\d|\d{1,3}\.\d\d)\)")
_MEDIAN_WIDTH = 14


def _mask_bench(match):
    median = match.group("median")
    aligned = len(median) == _MEDIAN_WIDTH or (len(median) > _MEDIAN_WIDTH and not median.startswith(b" "))
    if not aligned:
        return match.group(0)
    return b"bench: " + b"MEDIAN".rjust(_MEDIAN_WIDTH) + b" ns/iter (+/- SPREAD)"


def mask_console_times(output):
    output = _RUN_TIME.sub(b"; finished in N.NNs\n", output)
    output = _CASE_TIME.sub(b" <N.NNNs>\n", output)
    return _BENCH.sub(_mask_bench, output)


_RUNNING = re.compile(rb"\nrunning \d+ tests?(?: \(shuffle seed: \d+\))?\n")
_SECTION = re.compile(rb"\n(successes|failures(?: \(time limit exceeded\))?):\n\n(.*?)\n\1:\n", re.S)
_BLOCK_START = re.compile(rb"^---- .* stdout ----\n", re.M)


def _sorted_blocks(match):
    blocks_text = match.group(2)
    starts = [m.start() for m in _BLOCK_START.finditer(blocks_text)]
    if not starts or starts[0] != 0:
        return match.group(0)
    blocks = [blocks_text[a:b] for a, b in zip(starts, starts[1:] + [len(blocks_text)])]
    kind = match.group(1)
    return b"\n" + kind + b":\n\n" + b"".join(sorted(blocks)) + b"\n" + kind + b":\n"


def sort_sections(output):
    """The stdout blocks of each section in name order; the sorted name list
    after them is the runner's own and stays as written."""
    return _SECTION.sub(_sorted_blocks, output)


def _split_after_running_line(output):
    match = _RUNNING.search(output)
    if match is None:
        return None
    return output[:match.end()], output[match.end():]


def sort_pretty_case_lines(output):
    """The "test ... " lines between the running line and what follows them."""
    parts = _split_after_running_line(output)
    if parts is None:
        return output
    head, rest = parts
    lines = rest.split(b"\n")
    count = 0
    while count < len(lines) - 1 and lines[count].startswith(b"test "):
        count += 1
    return head + b"".join(sorted(line + b"\n" for line in lines[:count])) + b"\n".join(lines[count:])


_TERSE_FAILURE = re.compile(rb"[^\n]* --- FAILED\n")
_TERSE_PROGRESS = re.compile(rb" (\d+)/(\d+)\n")
_TERSE_BODY_END = re.compile(rb"\n(?:successes:|failures:|test result: )")


def sort_terse_results(output):
    """Terse results come one character or one failure line at a time, and
    where progress counts fall depends on the order. The failure lines
    sorted, then the result characters sorted, progress counts dropped once
    each has been found to count the results before it out of the running
    line's total. A body that does not read so is left alone."""
    parts = _split_after_running_line(output)
    if parts is None:
        return output
    head, rest = parts
    total = re.search(rb"running (\d+) test", head).group(1)
    end = _TERSE_BODY_END.search(rest)
    body, tail = (rest[:end.start()], rest[end.start():]) if end else (rest, b"")
    failures, characters = [], []
    position, line_start = 0, True
    while position < len(body):
        failure = _TERSE_FAILURE.match(body, position) if line_start else None
        progress = _TERSE_PROGRESS.match(body, position)
        if failure:
            failures.append(failure.group(0))
            position, line_start = failure.end(), True
        elif progress and not line_start:
            if progress.groups() != (b"%d" % (len(failures) + len(characters)), total):
                return output
            position, line_start = progress.end(), True
        elif body[position:position + 1] in (b".", b"i"):
            characters.append(body[position:position + 1])
            position, line_start = position + 1, False
        else:
            return output
    return head + b"".join(sorted(failures)) + b"".join(sorted(characters)) + tail


# ------------------------------------------------------------------- json

_JSON_SECONDS = re.compile(rb'"exec_time": ' + _FLOAT + rb"(?=, | \})")
_JSON_BENCH = re.compile(rb'"(median|deviation)": ' + _FLOAT + rb"(?=, | \})")
_JSON_STARTED = b'{ "type": "test", "event": "started", '


def mask_json_times(output):
    output = _JSON_SECONDS.sub(b'"exec_time": SECONDS', output)
    return _JSON_BENCH.sub(rb'"\1": NANOSECONDS', output)


def sort_json_results(output):
    """Started lines keep their order (the order cases start in is fixed);
    result lines follow them sorted. The first and last lines stay."""
    lines = output.split(b"\n")
    if len(lines) < 3 or lines[-1] != b"":
        return output
    first, middle, last = lines[0], lines[1:-2], lines[-2]
    started = [line for line in middle if line.startswith(_JSON_STARTED)]
    results = sorted(line for line in middle if not line.startswith(_JSON_STARTED))
    return b"\n".join([first, *started, *results, last, b""])


# ------------------------------------------------------------------ JUnit

_JUNIT_TIME = re.compile(rb'(<testcase classname="[^"]*" name="[^"]*" time=")' + _FLOAT + rb'"')
_JUNIT_BENCH_TIME = re.compile(rb'(<testcase classname="benchmark::[^"]*" name="[^"]*" time=")' + _FLOAT + rb'"')
_JUNIT_TESTCASE = re.compile(rb'<testcase(?: [a-z]+="[^"]*")* ?(?:/>|>.*?</testcase>)', re.S)


def mask_junit_times(output, timed):
    """Case times are measured only when times are reported (else they are
    a fixed 0); a benchmark's time is the sum of its samples."""
    output = _JUNIT_BENCH_TIME.sub(rb'\1NANOSECONDS"', output)
    if timed:
        output = _JUNIT_TIME.sub(rb'\1SECONDS"', output)
    return output


def sort_junit_testcases(output):
    """The testcase elements in sorted order, where they stood together."""
    cases = list(_JUNIT_TESTCASE.finditer(output))
    if not cases:
        return output
    start, end = cases[0].start(), cases[-1].end()
    if b"".join(case.group(0) for case in cases) != output[start:end]:
        return output
    return output[:start] + b"".join(sorted(case.group(0) for case in cases)) + output[end:]


# ----------------------------------------------------------------- a whole run

def description(fmt, several, timed):
    """What `normalise` does to a run, in words, for the approved file."""
    done = ["run and benchmark times", "thread ids and columns in failure reports"]
    if timed:
        done.append("case times")
    if several:
        done.append("completion order (sorted)")
        done.append("the backtrace hint (which case shows it depends on timing)")
    return ", ".join(done)


def normalise(output, fmt, several, timed):
    """`output`: a run's standard output in the format `fmt`; `several`: more
    than one worker ran cases; `timed`: case times were measured."""
    if fmt not in FORMATS:
        raise ValueError("unknown report format %r" % fmt)
    output = mask_failure_headers(output)
    if fmt in ("pretty", "terse"):
        output = mask_console_times(output)
    elif fmt == "json":
        output = mask_json_times(output)
    else:
        output = mask_junit_times(output, timed)
    if not several:
        return output
    output = remove_single_hint(output)
    if fmt == "pretty":
        return sort_sections(sort_pretty_case_lines(output))
    if fmt == "terse":
        return sort_sections(sort_terse_results(output))
    if fmt == "json":
        return sort_json_results(output)
    return sort_junit_testcases(output)
