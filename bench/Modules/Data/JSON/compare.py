#!/usr/bin/env python3
"""Run the JSON editor benchmarks beside simdjson (inside the benchmark) and jq (outside), on
the same generated files, and print the ratios the JSON editor is held to.

usage: bench/Modules/Data/JSON/compare.py [BUILD_DIR] [--sizes 1,10,100] [--runs N]

BUILD_DIR defaults to build/. Inputs are gen-data's "json" documents in the cache folder that
bench/support/BenchInput.h and bench/beside.py share ($BRINDLEX_BENCH_CACHE, default
<temp>/brindlex-bench-data), made on first use. jq's times are the best of N runs with its
output thrown away; its start-up is part of them, which matters only at 1 MB.
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile
import time
from pathlib import Path

REPO = Path(__file__).resolve().parents[4]


def input_file(size):
    cache = Path(os.environ.get("BRINDLEX_BENCH_CACHE") or Path(tempfile.gettempdir()) / "brindlex-bench-data")
    path = cache / f"json-{size}.json"
    if not path.exists():
        cache.mkdir(parents=True, exist_ok=True)
        gen = Path(os.environ.get("BRINDLEX_GEN_DATA") or REPO.parent / "shared" / "bench" / "gen-data")
        partial = path.with_suffix(".partial")
        subprocess.run([sys.executable, str(gen), "json", str(size), str(partial)], check=True)
        partial.rename(path)
    return path


def best_time(command, runs):
    best = None
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(command, stdout=subprocess.DEVNULL, check=True)
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    return best * 1000.0


def our_times(binary, sizes):
    env = dict(os.environ)
    env.pop("BRINDLEX_BENCH_INPUT", None)
    pattern = "MB:(" + "|".join(str(s) for s in sizes) + ")/"
    out = subprocess.run([str(binary), f"--benchmark_filter={pattern}", "--benchmark_format=json"],
                         env=env, check=True, capture_output=True, text=True).stdout
    results = {}
    for entry in json.loads(out)["benchmarks"]:
        name, arg = entry["name"].split("/")[0], int(entry["name"].split("/")[1].split(":")[1])
        unit = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1000.0}[entry["time_unit"]]
        results[(name, arg)] = dict(entry, ms=entry["real_time"] * unit)
    return results


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build", nargs="?", default=str(REPO / "build"))
    parser.add_argument("--sizes", default="1,10,100")
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    sizes = [int(s) for s in args.sizes.split(",")]
    binary = Path(args.build) / "bench" / "Modules" / "Data" / "JSON" / "json_editor_bench"
    files = {size: input_file(size) for size in sizes}
    ours = our_times(binary, sizes)
    rows = []
    for size in sizes:
        jq_pretty = best_time(["jq", ".", str(files[size])], args.runs)
        jq_compact = best_time(["jq", "-c", ".", str(files[size])], args.runs)
        t = {name: ours[(name, size)]["ms"] for (name, s) in ours if s == size}
        outline = ours[("BM_TreeParse", size)]["outline_per_byte"]
        rows.append((size, t, jq_pretty, jq_compact, outline, ours[("BM_HighlighterVisibleRange", size)]["ms"]))

    print(f"{'MB':>4} {'tree ms':>9} {'simdjson':>9} {'x simd':>7} {'jq . ms':>9} {'jq/tree':>8} "
          f"{'outline':>8} {'pretty':>8} {'jq/pr':>6} {'smart':>8} {'jq/sm':>6} {'minify':>8} {'jq-c/mi':>8} "
          f"{'hl cache':>9} {'hl range':>9}")
    for size, t, jq_pretty, jq_compact, outline, visible in rows:
        tree, simd = t["BM_TreeParse"], t["BM_SimdjsonDOMParse"]
        print(f"{size:>4} {tree:9.1f} {simd:9.1f} {tree / simd:7.2f} {jq_pretty:9.0f} {jq_pretty / tree:8.1f} "
              f"{outline:7.2f}x {t['BM_FormatPretty']:8.1f} {jq_pretty / t['BM_FormatPretty']:6.1f} "
              f"{t['BM_FormatSmart']:8.1f} {jq_pretty / t['BM_FormatSmart']:6.1f} "
              f"{t['BM_FormatMinify']:8.1f} {jq_compact / t['BM_FormatMinify']:8.1f} "
              f"{t['BM_HighlighterCacheBuild']:9.1f} {visible * 1000:7.0f}us")
    print("goals: tree within 4x simdjson and >= 10x faster than jq .; formatting >= 5x faster than jq; "
          "outline <= 3x the document")


if __name__ == "__main__":
    main()
