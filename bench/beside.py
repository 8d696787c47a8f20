#!/usr/bin/env python3
"""Run one of our Google Benchmark benchmarks beside an outside "anchor" program doing the same
job on the same input file, and print both times and their ratio.

usage: bench/beside.py BINARY FILTER --anchor 'COMMAND {input}' [--input KIND:SIZE_MB | --input FILE]
                       [--runs N] [--stat best|median] [--baseline 'COMMAND']

  BINARY    a benchmark program, e.g. build/bench/Platform/platform_bench
  FILTER    a --benchmark_filter regex that selects exactly one benchmark
  --anchor  the outside command; {input} stands for the input file (appended when absent).
            It is split like a shell line but run without a shell.
  --input   KIND:SIZE_MB makes the file with gen-data (json, json-deep, csv, yaml, text) into the
            cache folder ($BRINDLEX_BENCH_CACHE, default <temp>/brindlex-bench-data), or names a
            file. Default json:20. Our benchmark gets the path in $BRINDLEX_BENCH_INPUT.
  --runs    repetitions of each side (default 5)
  --stat    best (default) or median of the runs
  --baseline  a command whose time is taken off each anchor run, e.g. 'python3 -c pass' to leave
            out the interpreter's start-up; ours is measured inside one process, without it.

gen-data is found at <repo>/../shared/bench/gen-data (or $BRINDLEX_GEN_DATA).

Examples (jq's "empty" filter parses without printing, like our benchmark):
  bench/beside.py build/bench/Platform/platform_bench BM_JsonDocumentReadFile \\
      --anchor "jq empty {input}" --input json:20
  bench/beside.py build/bench/Platform/platform_bench BM_JsonDocumentReadFile --stat median \\
      --anchor 'python3 -c "import json,sys; json.load(open(sys.argv[1]))"' \\
      --baseline 'python3 -c pass'
"""
import argparse
import json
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
UNITS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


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


def run_ours(binary, bench_filter, runs, path):
    """Per-iteration wall times (seconds) of the one benchmark FILTER selects, one per repetition."""
    env = dict(os.environ, BRINDLEX_BENCH_INPUT=str(path))
    command = [binary, f"--benchmark_filter={bench_filter}", "--benchmark_format=json",
               f"--benchmark_repetitions={runs}", "--benchmark_report_aggregates_only=false"]
    done = subprocess.run(command, env=env, capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(f"beside: {binary} failed ({done.returncode}):\n{done.stderr}")
    report = json.loads(done.stdout)
    runs_found = [b for b in report.get("benchmarks", []) if b.get("run_type", "iteration") == "iteration"]
    names = sorted({b["run_name"] if "run_name" in b else b["name"] for b in runs_found})
    if len(names) != 1:
        sys.exit(f"beside: the filter must select one benchmark, it selected {names or 'none'}")
    for b in runs_found:
        if b.get("error_occurred"):
            sys.exit(f"beside: {names[0]}: {b.get('error_message')}")
    return names[0], [b["real_time"] * UNITS[b.get("time_unit", "ns")] for b in runs_found]


def run_command(argv, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        done = subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        elapsed = time.perf_counter() - start
        if done.returncode != 0:
            sys.exit(f"beside: {shlex.join(argv)} failed ({done.returncode}):\n"
                     + done.stderr.decode(errors="replace"))
        times.append(elapsed)
    return times


def anchor_argv(template, path):
    argv = shlex.split(template)
    if any("{input}" in a for a in argv):
        return [a.replace("{input}", str(path)) for a in argv]
    return argv + [str(path)]


def pick(times, stat):
    return min(times) if stat == "best" else statistics.median(times)


def seconds(t):
    return f"{t * 1000:.1f} ms" if t < 10 else f"{t:.2f} s"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter,
                                     epilog=__doc__.split("\n\n", 1)[1])
    parser.add_argument("binary")
    parser.add_argument("filter")
    parser.add_argument("--anchor", required=True)
    parser.add_argument("--input", default="json:20")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--stat", choices=("best", "median"), default="best")
    parser.add_argument("--baseline")
    args = parser.parse_args()
    if args.runs < 1:
        sys.exit("beside: --runs must be at least 1")

    path = input_file(args.input)
    name, ours = run_ours(args.binary, args.filter, args.runs, path)
    argv = anchor_argv(args.anchor, path)
    anchor = run_command(argv, args.runs)
    if args.baseline:
        base = pick(run_command(shlex.split(args.baseline), args.runs), "best")
        anchor = [max(t - base, 1e-9) for t in anchor]

    ours_t, anchor_t = pick(ours, args.stat), pick(anchor, args.stat)
    size_mb = path.stat().st_size / 1e6
    print(f"input   {path} ({size_mb:.1f} MB)")
    print(f"ours    {name}: best {seconds(min(ours))}, median {seconds(statistics.median(ours))}"
          f" ({args.runs} runs)")
    print(f"anchor  {shlex.join(argv)}: best {seconds(min(anchor))}, median"
          f" {seconds(statistics.median(anchor))} ({args.runs} runs"
          + (", start-up taken off)" if args.baseline else ")"))
    ratio = anchor_t / ours_t
    verdict = (f"ours is {ratio:.2f}x faster" if ratio >= 1 else f"the anchor is {1 / ratio:.2f}x faster")
    print(f"ratio   anchor / ours = {ratio:.2f} ({args.stat}): {verdict}")


if __name__ == "__main__":
    main()
