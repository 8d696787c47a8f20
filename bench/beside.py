#!/usr/bin/env python3
"""Time one of our programs beside an outside "anchor" program doing the same job on the same
input file, both the same way, and print both times and their ratio.

usage: bench/beside.py --ours 'COMMAND {input}' --anchor 'COMMAND {input}'
                       [--input KIND:SIZE_MB | --input FILE] [--runs N] [--warmup N]

  --ours    our side: a bench program (or the application's own command) that does the work
            as a whole process, e.g. 'build/bench/Modules/Data/JSON/json_editor_run pretty'
  --anchor  the outside command, e.g. 'jq .'
            In both, {input} stands for the input file (appended when absent). A command is
            split like a shell line but run without a shell.
  --input   KIND:SIZE_MB makes the file with gen-data (json, json-deep, csv, yaml, text) into the
            cache folder ($BRINDLEX_BENCH_CACHE, default <temp>/brindlex-bench-data), or names a
            file. Default json:20.
  --runs    timed runs of each side (default 5)
  --warmup  untimed runs of each side first, which also fill the page cache (default 1)

How it measures: each run is a whole process, from start to exit, reading the input file and
writing its output to /dev/null; the two sides alternate (A B A B ...), so a change in the
machine's load falls on both; each side's figure is the median of its runs, shown with the
fastest and slowest run; the ratio is anchor median / our median. A side that exits with a
failure stops the comparison.

gen-data is found at <repo>/../shared/bench/gen-data (or $BRINDLEX_GEN_DATA).

Examples:
  bench/beside.py --ours 'build/bench/Modules/Data/JSON/json_editor_run parse' \\
      --anchor 'jq empty' --input json:20
  bench/beside.py --ours 'build/bench/Modules/Data/data_converter_run CSV JSON' --input csv:50 \\
      --anchor 'python3 -c "import csv,json,sys; sys.stdout.write(json.dumps(list(csv.DictReader(open(sys.argv[1], newline="")))))"'
"""
import argparse
import os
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


def run_once(argv):
    """Wall time (seconds) of ARGV as a whole process, its output written to /dev/null."""
    with open(os.devnull, "wb") as sink:
        start = time.perf_counter()
        done = subprocess.run(argv, stdout=sink, stderr=subprocess.PIPE)
        elapsed = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit(f"beside: {shlex.join(argv)} failed ({done.returncode}):\n"
                 + done.stderr.decode(errors="replace"))
    return elapsed


def alternate(sides, runs, warmup, run=run_once):
    """Runs every side in turn, WARMUP untimed rounds then RUNS timed ones; the times per side."""
    for _ in range(warmup):
        for argv in sides:
            run(argv)
    times = [[] for _ in sides]
    for _ in range(runs):
        for i, argv in enumerate(sides):
            times[i].append(run(argv))
    return times


def summary(times):
    """Median, fastest and slowest of TIMES."""
    return statistics.median(times), min(times), max(times)


def seconds(t):
    return f"{t * 1000:.1f} ms" if t < 10 else f"{t:.2f} s"


def describe(times):
    median, low, high = summary(times)
    return f"median {seconds(median)} (min {seconds(low)}, max {seconds(high)}, {len(times)} runs)"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter,
                                     epilog=__doc__.split("\n\n", 1)[1])
    parser.add_argument("--ours", required=True)
    parser.add_argument("--anchor", required=True)
    parser.add_argument("--input", default="json:20")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--warmup", type=int, default=1)
    args = parser.parse_args()
    if args.runs < 1 or args.warmup < 0:
        sys.exit("beside: --runs must be at least 1 and --warmup at least 0")

    path = input_file(args.input)
    ours_argv, anchor_argv = command_argv(args.ours, path), command_argv(args.anchor, path)
    ours, anchor = alternate([ours_argv, anchor_argv], args.runs, args.warmup)
    size_mb = path.stat().st_size / 1e6
    print(f"input   {path} ({size_mb:.1f} MB)")
    print(f"ours    {shlex.join(ours_argv)}: {describe(ours)}")
    print(f"anchor  {shlex.join(anchor_argv)}: {describe(anchor)}")
    ratio = summary(anchor)[0] / summary(ours)[0]
    verdict = f"ours is {ratio:.2f}x faster" if ratio >= 1 else f"the anchor is {1 / ratio:.2f}x faster"
    print(f"ratio   anchor / ours = {ratio:.2f} (medians): {verdict}")


if __name__ == "__main__":
    main()
