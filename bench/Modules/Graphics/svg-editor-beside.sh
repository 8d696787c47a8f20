#!/bin/sh
# The SVG editor's preview, Format and Minify as whole processes beside the outside programs
# doing the same job on the same generated drawing (bench/beside.py alternates the runs and
# takes medians): rsvg-convert draws and writes a PNG (our "export" does the same, "preview" is
# what the editor draws per change), xmllint --format, and svgo when SVGO names its command
# (for example SVGO='node /tmp/svgo/node_modules/svgo/bin/svgo -i {input} -o -').
# usage: bench/Modules/Graphics/svg-editor-beside.sh [BUILD_DIR] [RUNS]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../../.." && pwd)
build=${1:-$repo/build}
runs=${2:-5}
run="$build/bench/Modules/Graphics/svg_editor_run"
data=${BRINDLEX_BENCH_CACHE:-${TMPDIR:-/tmp}/brindlex-bench-data}
mkdir -p "$data"
for size in 1 10; do
    [ -f "$data/drawing$size.svg" ] || "$run" generate "$size" "$data/drawing$size.svg"
done
beside="$repo/bench/beside.py"
uptime
"$beside" --runs "$runs" --input "$data/drawing1.svg" --ours "$run preview" --anchor "rsvg-convert"
"$beside" --runs "$runs" --input "$data/drawing1.svg" --ours "$run export" --anchor "rsvg-convert"
"$beside" --runs "$runs" --input "$data/drawing1.svg" --ours "$run format" --anchor "xmllint --format"
if [ -n "${SVGO:-}" ]; then
    "$beside" --runs 3 --input "$data/drawing10.svg" --ours "$run minify" --anchor "$SVGO"
fi
uptime
