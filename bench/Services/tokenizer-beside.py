#!/usr/bin/env python3
"""Token counts side by side: our cl100k_base and o200k_base counters (services_tokenizer_bench)
against the npm tiktoken package run by Node, on the same file. Prints both counts, which must be
identical, both throughputs and their ratio; exits non-zero when a count differs.

usage: bench/Services/tokenizer-beside.py [--build build] [--input FILE | --size MB] [--runs N]

The input defaults to 10 MB of gen-data's mixed text (../shared/bench/gen-data text 10), cached
in <temp>/brindlex-bench-data/text-10.txt, the file the benchmark itself uses by default.
Both sides time the count alone, inside their own process.
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
REPO = HERE.parent.parent


def input_file(args):
    if args.input:
        return Path(args.input).resolve()
    cache = Path(os.environ.get("BRINDLEX_BENCH_CACHE") or Path(tempfile.gettempdir()) / "brindlex-bench-data")
    path = cache / f"text-{args.size}.txt"
    if not path.exists():
        generator = Path(os.environ.get("BRINDLEX_GEN_DATA") or REPO.parent / "shared" / "bench" / "gen-data")
        cache.mkdir(parents=True, exist_ok=True)
        partial = path.with_name(path.name + ".partial")
        subprocess.run([sys.executable, str(generator), "text", str(args.size), str(partial)], check=True)
        partial.rename(path)
    return path


def ours(binary, path, runs):
    env = dict(os.environ, BRINDLEX_BENCH_INPUT=str(path))
    done = subprocess.run([str(binary), "--benchmark_filter=BM_TokenCount", "--benchmark_format=json",
                           f"--benchmark_repetitions={runs}", "--benchmark_report_aggregates_only=false"],
                          env=env, capture_output=True, text=True, check=True)
    result = {}
    for run in json.loads(done.stdout)["benchmarks"]:
        if run.get("run_type") != "iteration":
            continue
        name = run["label"]
        seconds = run["real_time"] * {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[run["time_unit"]]
        best = result.get(name)
        if best is None or seconds < best["seconds"]:
            result[name] = {"tokens": int(run["tokens"]), "seconds": seconds}
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default=str(REPO / "build"))
    parser.add_argument("--input")
    parser.add_argument("--size", default="10")
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()

    path = input_file(args)
    size = path.stat().st_size
    binary = Path(args.build) / "bench" / "Services" / "services_tokenizer_bench"
    mine = ours(binary, path, args.runs)
    anchor = json.loads(subprocess.run(["node", str(HERE / "tiktoken-count.mjs"), str(path), str(args.runs)],
                                       capture_output=True, text=True, check=True).stdout)

    print(f"input: {path} ({size / 1e6:.2f} MB), best of {args.runs}")
    print(f"{'encoding':<12} {'tokens (ours)':>14} {'tokens (tiktoken)':>18} {'ours MB/s':>10} "
          f"{'tiktoken MB/s':>14} {'ratio':>6}")
    same = True
    for name in ("cl100k_base", "o200k_base"):
        a, b = mine[name], anchor[name]
        same = same and a["tokens"] == b["tokens"]
        print(f"{name:<12} {a['tokens']:>14} {b['tokens']:>18} {size / 1e6 / a['seconds']:>10.1f} "
              f"{size / 1e6 / b['seconds']:>14.1f} {b['seconds'] / a['seconds']:>5.1f}x")
    if not same:
        print("token counts differ", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
