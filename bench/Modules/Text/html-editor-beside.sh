#!/bin/sh
# The HTML editor's Format and Minify beside node 20 running the same npm libraries with the
# same options, both after one warm-up call, on generated pages of 1 MB and 5 MB; and the
# tool's own formatter and minifier (the fallback) on the same pages.
# usage: bench/Modules/Text/html-editor-beside.sh [BUILD_DIR] [RUNS]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../../.." && pwd)
build=${1:-$repo/build}
runs=${2:-5}
run="$build/bench/Modules/Text/html_editor_run"
data=${BRINDLEX_BENCH_CACHE:-${TMPDIR:-/tmp}/brindlex-bench-data}
mkdir -p "$data"
for size in 1 5; do
    [ -f "$data/page$size.html" ] || "$run" generate "$size" "$data/page$size.html"
done
for size in 1 5; do
    page="$data/page$size.html"
    for mode in format minify; do
        ours=$("$run" "$mode" "$page" "$runs")
        theirs=$(node "$here/html-node.mjs" "$mode" "$page" "$runs")
        python3 -c "import sys; o, t = float(sys.argv[1]), float(sys.argv[2]); print(f'$mode {sys.argv[3]} MB: ours {o:.0f} ms, node {t:.0f} ms, ratio {o/t:.2f}x')" "$ours" "$theirs" "$size"
    done
    for mode in own-format own-minify; do
        "$run" "$mode" "$page" "$runs" > /dev/null
    done
done
