#!/bin/sh
# The Markdown preview's rendering of a 10 MB document beside the cmark-gfm command with the same
# extensions, each side timed as a whole process (reading and writing included), alternated.
# usage: bench/Modules/Text/markdown-beside.sh [BUILD_DIR] [RUNS]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../../.." && pwd)
build=${1:-$repo/build}
runs=${2:-7}
data=${BRINDLEX_BENCH_CACHE:-${TMPDIR:-/tmp}/brindlex-bench-data}
mkdir -p "$data"
[ -f "$data/markdown10.md" ] || python3 "$here/make-markdown.py" 10 "$data/markdown10.md"
python3 "$repo/bench/beside.py" --runs "$runs" --input "$data/markdown10.md" \
    --ours "$build/bench/Modules/Text/markdown_render_run {input}" \
    --anchor "cmark-gfm -e table -e strikethrough -e autolink -e tasklist {input}"
