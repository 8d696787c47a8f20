#!/usr/bin/env python3
"""Time the JSON editor's tree parse and formatters beside simdjson and jq on the same generated
files, every side the same way, and print the ratios the JSON editor is held to.

usage: bench/Modules/Data/JSON/compare.py [BUILD_DIR] [--sizes 1,10,100] [--runs N] [--warmup N]

BUILD_DIR defaults to build/. Inputs are gen-data's "json" documents in the cache folder that
bench/support/BenchInput.h and bench/beside.py share ($BRINDLEX_BENCH_CACHE, default
<temp>/brindlex-bench-data), made on first use.

Every figure is a whole process, from start to exit, reading the file and writing its output to
/dev/null, as bench/beside.py measures: our side is json_editor_run (the editor's own code),
simdjson's is simdjson_run (load and DOM parse), jq's is jq itself. For each size the programs
run in turn, round after round (A B C ..., then the other way round), after a warm-up round;
each figure is the median of its runs, with the fastest and slowest beside it, and each ratio
the median of the per-round ratios. The machine's load is printed with every size.

Like for like: jq parses (and so validates) before it writes, and so do "tree" and
"validate-pretty"; the editor's Format and Minify never validate (by design: they re-indent the
text as it stands), so "pretty", "smart" and "minify" beside jq compare a re-indenter with a
parse and write, and are shown only for what they are.

  tree             json_editor_run parse (the file opened as the editor opens it, then the
                   tree outline) beside simdjson_run, and jq empty
  validate-pretty  json_editor_run validate-pretty (opened, tree parse, then the editor's
                   Format of that text) beside jq .
  pretty, minify   the editor's Format and Minify of a text from a file (its UTF-8 laid out,
                   no validation) beside jq . and jq -c .
  smart            the smart formatter (it parses) beside jq .
  pretty-text, minify-text  the formatters of a typed or pasted text (UTF-16), beside jq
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
        "validate-pretty": [ours, "validate-pretty"],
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
    pairs = [("tree", "simdjson"), ("tree", "jq empty"), ("validate-pretty", "jq ."), ("smart", "jq ."),
             ("pretty", "jq ."),
             ("pretty-text", "jq ."), ("minify", "jq -c ."), ("minify-text", "jq -c .")]
    for size in (int(s) for s in args.sizes.split(",")):
        path = beside.input_file(f"json:{size}")
        names = list(sides)
        times = beside.alternate([sides[n] + [str(path)] for n in names], args.runs, args.warmup)
        by_name = dict(zip(names, times))
        print(f"{size} MB ({path}), {args.runs} runs each, alternated; {beside.load()}")
        for name in names:
            print(f"  {name:<11} {beside.describe(by_name[name])}")
        for ours_name, anchor_name in pairs:
            ratio = beside.pair_ratio(by_name[anchor_name], by_name[ours_name])
            print(f"  {anchor_name} / {ours_name} = {ratio:.2f}")
    print("goals at 100 MB: validate-pretty >= 10x faster than jq . (jq . / validate-pretty >= 10); "
          "tree >= 5x faster than jq empty; tree within 1.5x simdjson (simdjson / tree >= 0.67)")


if __name__ == "__main__":
    main()
