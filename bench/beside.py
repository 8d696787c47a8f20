#!/usr/bin/env python3
"""Time one of our programs beside an outside "anchor" program doing the same job on the same
input file, both the same way, and print both times, their peak memory and their ratio.

usage: bench/beside.py --ours 'COMMAND {input}' --anchor 'COMMAND {input}'
                       [--input KIND:SIZE_MB | --input FILE] [--runs N] [--warmup N]
                       [--cpus LIST] [--same-numbers] [--env NAME=VALUE ...]

  --ours    our side: a bench program (or the application's own command) that does the work
            as a whole process, e.g. 'build/bench/Modules/Data/JSON/json_editor_run pretty'
  --anchor  the outside command, e.g. 'jq .'
            In both, {input} stands for the input file (appended when absent). A command is
            split like a shell line but run without a shell.
  --input   KIND:SIZE_MB makes the file with gen-data (json, json-deep, csv, yaml, text) into the
            cache folder ($BRINDLEX_BENCH_CACHE, default <temp>/brindlex-bench-data), or names a
            file. Default json:20.
  --runs    timed pairs (default 5)
  --warmup  untimed runs of each side first, which also fill the page cache (default 1)
  --cpus    run both sides under `taskset -c LIST` (e.g. 6 or 6,7), so a busy machine's
            scheduler moves neither side between cores; off by default
  --same-numbers  before timing, check that both sides print the same integers (the input's
            path taken out first), e.g. the counts of `wc`
  --env     NAME=VALUE for both sides (repeatable), e.g. LC_ALL=C.UTF-8

How it measures: each run is a whole process, from start to exit, reading the input file and
writing its output to /dev/null; the two sides alternate in pairs (A B, then B A, ...), so a
change in the machine's load falls on both; each side's figure is the median of its runs, shown
with the fastest and slowest run and the largest peak resident memory of its runs (GNU time's
maximum resident set size; both sides start under /usr/bin/time);
the ratio is the median of the per-pair ratios anchor / ours. The machine's load (1-minute load
average, as uptime shows it) is printed before and after, since the figures are only as steady
as the machine. A side that exits with a failure stops the comparison.

gen-data is found at <repo>/../shared/bench/gen-data (or $BRINDLEX_GEN_DATA).

Examples:
  bench/beside.py --ours 'build/bench/Modules/Data/JSON/json_editor_run validate-pretty' \\
      --anchor 'jq .' --input json:100
  bench/beside.py --ours 'build/bench/Modules/Text/text_analysis_run stats' \\
      --anchor 'wc -l -w -m' --input text:100 --same-numbers --env LC_ALL=C.UTF-8 --cpus 7
"""
import argparse
import os
import re
import shlex
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

REPO = Path(__file__).resolve().parent.parent
EXTENSIONS = {"json": "json", "json-deep": "json", "csv": "csv", "yaml": "yaml", "text": "txt"}


def gen_data_path():
    return Path(os.environ.get("BRINDLEX_GEN_DATA") or REPO.parent / "shared" / "bench" / "gen-data")


def input_file(spec):
    """The input file for SPEC: an existing path, or KIND:SIZE_MB made by gen-data (cached)."""
    if os.path.exists(spec):
        return Path(spec).resolve()
    kind, sep, size = spec.partition(":")
    if not sep or kind not in EXTENSIONS:
        sys.exit("beside: --input must be a file or KIND:SIZE_MB with KIND one of "
                 + ", ".join(EXTENSIONS))
    cache = Path(os.environ.get("BRINDLEX_BENCH_CACHE") or Path(tempfile.gettempdir()) / "brindlex-bench-data")
    # The same names as bench/support/BenchInput.h, so both find the same file.
    path = cache / f"{kind}-{size}.{EXTENSIONS[kind]}"
    if not path.exists():
        generator = gen_data_path()
        if not generator.exists():
            sys.exit(f"beside: gen-data not found at {generator}")
        cache.mkdir(parents=True, exist_ok=True)
        partial = path.with_name(path.name + ".partial")
        subprocess.run([sys.executable, str(generator), kind, size, str(partial)], check=True)
        partial.rename(path)
    return path


def command_argv(template, path):
    argv = shlex.split(template)
    if any("{input}" in a for a in argv):
        return [a.replace("{input}", str(path)) for a in argv]
    return argv + [str(path)]


def pinned(argv, cpus):
    return ["taskset", "-c", cpus] + argv if cpus else argv


def load():
    """The 1-, 5- and 15-minute load averages, as uptime prints them."""
    one, five, fifteen = os.getloadavg()
    return f"load {one:.2f} {five:.2f} {fifteen:.2f} ({os.cpu_count()} cores)"


def measure(argv, env=None, accept=(0,)):
    """Wall time (seconds) and peak resident memory (bytes) of ARGV as a whole process, its
    output written to /dev/null. The memory is GNU time's report: a child forked from this
    interpreter would count the interpreter's own pages until its exec. An exit status outside
    ACCEPT stops the comparison (diff exits with 1 when the files differ)."""
    with open(os.devnull, "wb") as sink, tempfile.TemporaryFile() as errors, \
            tempfile.NamedTemporaryFile("r") as report:
        start = time.perf_counter()
        done = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report.name] + argv,
                              stdout=sink, stderr=errors, env=env)
        elapsed = time.perf_counter() - start
        if done.returncode not in accept:
            errors.seek(0)
            sys.exit(f"beside: {shlex.join(argv)} failed ({done.returncode}):\n"
                     + errors.read().decode(errors="replace"))
        peak_kb = int(report.read().split()[-1])
    return elapsed, peak_kb * 1024


def run_once(argv, env=None):
    """Wall time (seconds) of ARGV as a whole process, its output written to /dev/null."""
    return measure(argv, env)[0]


def alternate(sides, runs, warmup, run=run_once):
    """Runs every side in turn, WARMUP untimed rounds then RUNS timed ones; the times per side.
    Each round runs the sides in the opposite order to the one before, so neither side always
    follows the other."""
    for _ in range(warmup):
        for argv in sides:
            run(argv)
    times = [[] for _ in sides]
    for round_number in range(runs):
        order = list(range(len(sides)))
        if round_number % 2:
            order.reverse()
        for i in order:
            times[i].append(run(sides[i]))
    return times


def summary(times):
    """Median, fastest and slowest of TIMES."""
    return statistics.median(times), min(times), max(times)


def pair_ratio(anchor_times, our_times):
    """The median of the per-round ratios anchor / ours."""
    return statistics.median(a / o for a, o in zip(anchor_times, our_times))


def seconds(t):
    return f"{t * 1000:.1f} ms" if t < 10 else f"{t:.2f} s"


def megabytes(n):
    return f"{n / 1e6:.0f} MB"


def describe(times, peak=None):
    median, low, high = summary(times)
    text = f"median {seconds(median)} (min {seconds(low)}, max {seconds(high)}, {len(times)} runs)"
    return text + (f", peak {megabytes(peak)}" if peak is not None else "")


def numbers(argv, path, env):
    done = subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env, check=True)
    return re.findall(rb"\d+", done.stdout.replace(str(path).encode(), b""))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter,
                                     epilog=__doc__.split("\n\n", 1)[1])
    parser.add_argument("--ours", required=True)
    parser.add_argument("--anchor", required=True)
    parser.add_argument("--input", default="json:20")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--warmup", type=int, default=1)
    parser.add_argument("--cpus")
    parser.add_argument("--same-numbers", action="store_true")
    parser.add_argument("--env", action="append", default=[])
    args = parser.parse_args()
    if args.runs < 1 or args.warmup < 0:
        sys.exit("beside: --runs must be at least 1 and --warmup at least 0")
    env = dict(os.environ)
    for setting in args.env:
        name, sep, value = setting.partition("=")
        if not sep:
            sys.exit("beside: --env takes NAME=VALUE")
        env[name] = value

    path = input_file(args.input)
    ours_argv = pinned(command_argv(args.ours, path), args.cpus)
    anchor_argv = pinned(command_argv(args.anchor, path), args.cpus)
    if args.same_numbers:
        mine, theirs = numbers(ours_argv, path, env), numbers(anchor_argv, path, env)
        if mine != theirs:
            sys.exit(f"beside: the sides print different numbers: ours {b' '.join(mine).decode()}, "
                     f"anchor {b' '.join(theirs).decode()}")
        print(f"same    both print {b' '.join(mine).decode()}")
    peaks = {}

    def run(argv):
        elapsed, peak = measure(argv, env)
        peaks[id(argv)] = max(peaks.get(id(argv), 0), peak)
        return elapsed

    before = load()
    ours, anchor = alternate([ours_argv, anchor_argv], args.runs, args.warmup, run)
    after = load()
    size_mb = path.stat().st_size / 1e6
    print(f"input   {path} ({size_mb:.1f} MB)")
    print(f"machine {before} before, {after} after")
    print(f"ours    {shlex.join(ours_argv)}: {describe(ours, peaks[id(ours_argv)])}")
    print(f"anchor  {shlex.join(anchor_argv)}: {describe(anchor, peaks[id(anchor_argv)])}")
    ratio = pair_ratio(anchor, ours)
    verdict = f"ours is {ratio:.2f}x faster" if ratio >= 1 else f"ours takes {1 / ratio:.2f}x the anchor's time"
    print(f"ratio   anchor / ours = {ratio:.2f} (median of {len(ours)} pairs): {verdict}; "
          f"peak memory ours / input = {peaks[id(ours_argv)] / path.stat().st_size:.2f}")


if __name__ == "__main__":
    main()
