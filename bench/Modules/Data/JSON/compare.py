#!/usr/bin/env python3
"""Time the JSON editor's tree parse and formatters beside simdjson and jq on the same generated
files, every side the same way, and print the ratios the JSON editor is held to.

usage: bench/Modules/Data/JSON/compare.py [BUILD_DIR] [--sizes 1,10,100] [--runs N] [--warmup N]

BUILD_DIR defaults to build/. Inputs are gen-data's "json" documents in the cache folder that
bench/support/BenchInput.h and bench/beside.py share ($BRINDLEX_BENCH_CACHE, default
<temp>/brindlex-bench-data), made on first use.

Every figure is a whole process, from start to exit, reading the file and writing its output to
/dev/null, as bench/beside.py measures: our side is json_editor_run (the editor's own code: for
pretty and minify, the Format and Minify of a text that came from a file, laid out from the
file's UTF-8 bytes; for the others, the file decoded into the document's text, the operation,
the result encoded and written),
simdjson's is simdjson_run (load and DOM parse), jq's is jq itself. For each size the programs
run in turn, round after round (A B C ... A B C ...), after a warm-up round; each figure is the
median of its runs, with the fastest and slowest beside it.

  tree    json_editor_run parse  beside  simdjson_run, and jq empty
  pretty  json_editor_run pretty beside  jq .
  smart   json_editor_run smart  beside  jq .
  minify  json_editor_run minify beside  jq -c .
  pretty-text, minify-text  the same formatters on a typed or pasted text (UTF-16), beside jq
"""
import argparse
import sys
from pathlib import Path

REPO = Path(__file__).resolve().parents[4]
sys.path.insert(0, str(REPO / "bench"))
import beside  # noqa: E402  (the shared way of timing)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter,
                                     epilog=__doc__.split("\n\n", 1)[1])
    parser.add_argument("build", nargs="?", default=str(REPO / "build"))
    parser.add_argument("--sizes", default="1,10,100")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--warmup", type=int, default=1)
    args = parser.parse_args()
    if args.runs < 1 or args.warmup < 0:
        sys.exit("compare: --runs must be at least 1 and --warmup at least 0")
    folder = Path(args.build) / "bench" / "Modules" / "Data" / "JSON"
    ours, simdjson = str(folder / "json_editor_run"), str(folder / "simdjson_run")
    sides = {
        "tree": [ours, "parse"],
        "simdjson": [simdjson],
        "jq empty": ["jq", "empty"],
        "pretty": [ours, "pretty"],
        "smart": [ours, "smart"],
        "jq .": ["jq", "."],
        "pretty-text": [ours, "pretty-text"],
        "minify": [ours, "minify"],
        "minify-text": [ours, "minify-text"],
        "jq -c .": ["jq", "-c", "."],
    }
    pairs = [("tree", "simdjson"), ("tree", "jq empty"), ("pretty", "jq ."), ("smart", "jq ."),
             ("pretty-text", "jq ."), ("minify", "jq -c ."), ("minify-text", "jq -c .")]
    for size in (int(s) for s in args.sizes.split(",")):
        path = beside.input_file(f"json:{size}")
        names = list(sides)
        times = beside.alternate([sides[n] + [str(path)] for n in names], args.runs, args.warmup)
        by_name = dict(zip(names, times))
        print(f"{size} MB ({path}), {args.runs} runs each, alternated")
        for name in names:
            print(f"  {name:<11} {beside.describe(by_name[name])}")
        for ours_name, anchor_name in pairs:
            ratio = beside.summary(by_name[anchor_name])[0] / beside.summary(by_name[ours_name])[0]
            print(f"  {anchor_name} / {ours_name} = {ratio:.2f}")
    print("goals at 100 MB: pretty and minify >= 10x faster than jq; tree parse within 1.5x "
          "simdjson (simdjson / tree >= 0.67)")


if __name__ == "__main__":
    main()
