#!/usr/bin/env bash
# Times a cold build the way CI meets it: a fresh build folder, two cores (taskset -c 0,1, -j2),
# no compiler cache, CI's settings (no debug information, unoptimised benchmarks). Prints each
# step's time, the number of build steps and where the compile time went.
#
#   bench/cold-build.sh [options] [-- extra CMake arguments]
#     --tests            also run the whole test suite (ctest -j2) and time it
#     --dev              a developer's settings instead of CI's (debug information, -O2 benchmarks)
#     --source DIR       time another checkout (for example an older commit, exported)
#     --targets "A B"    time only these targets
#     --prebuild "A B"   build these first, untimed and with the cache allowed, so --targets
#                        measures a part (the test programs, say) without the libraries
#     --cores LIST       CPUs for taskset (default 0,1); -j follows their count
#     --keep             keep the build folder (printed at the end)
# The machine's load (uptime) is printed before and after: compare runs only under like load.
set -euo pipefail

source_dir="$(cd "$(dirname "$0")/.." && pwd)"
cores="0,1"
run_tests=0
dev=0
keep=0
targets=""
prebuild=""
while [ $# -gt 0 ]; do
  case "$1" in
    --tests) run_tests=1 ;;
    --dev) dev=1 ;;
    --keep) keep=1 ;;
    --source) source_dir="$(cd "$2" && pwd)"; shift ;;
    --targets) targets="$2"; shift ;;
    --prebuild) prebuild="$2"; shift ;;
    --cores) cores="$2"; shift ;;
    --) shift; break ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
  shift
done
jobs=$(( $(echo "$cores" | tr ',' '\n' | wc -l) ))

build_dir="$(mktemp -d "${TMPDIR:-/tmp}/brindlex-cold.XXXXXX")"
cleanup() { if [ "$keep" = 0 ]; then rm -rf "$build_dir"; fi; }
trap cleanup EXIT

if [ "$dev" = 1 ]; then
  export -n CI 2>/dev/null || true
  unset CI
else
  export CI=true
fi
pinned() { taskset -c "$cores" "$@"; }
now() { date +%s.%N; }
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { s = b - a; printf "%dm %04.1fs", s / 60, s - int(s / 60) * 60 }'; }

echo "source:  $source_dir"
echo "build:   $build_dir  (cores $cores, -j$jobs, $( [ "$dev" = 1 ] && echo developer || echo CI ) settings)"
echo "load:    $(uptime)"

t0=$(now)
pinned cmake -S "$source_dir" -B "$build_dir" -G Ninja "$@" > "$build_dir/configure.log"
t1=$(now)
echo "configure:        $(seconds "$t0" "$t1")"

if [ -n "$prebuild" ]; then
  # shellcheck disable=SC2086
  cmake --build "$build_dir" -j"$jobs" --target $prebuild > "$build_dir/prebuild.log"
  echo "prebuilt (untimed, cache allowed): $prebuild"
fi

export CCACHE_DISABLE=1
target_args=()
if [ -n "$targets" ]; then
  # shellcheck disable=SC2206
  target_args=(--target $targets)
fi
t2=$(now)
pinned cmake --build "$build_dir" -j"$jobs" "${target_args[@]}" > "$build_dir/build.log"
t3=$(now)
steps=$(grep -o '^\[[0-9]*/[0-9]*\]' "$build_dir/build.log" | tail -1 | tr -d '[]' | cut -d/ -f2)
echo "build:            $(seconds "$t2" "$t3")  ($steps steps)"

if [ "$run_tests" = 1 ]; then
  t4=$(now)
  (cd "$build_dir" && pinned ctest -j"$jobs" --output-on-failure > "$build_dir/test.log") || echo "(some tests failed: $build_dir/test.log)"
  t5=$(now)
  echo "tests:            $(seconds "$t4" "$t5")  ($(grep -Eo '[0-9]+ tests? failed out of [0-9]+|100% tests passed, 0 tests failed out of [0-9]+' "$build_dir/test.log" | tail -1))"
fi
echo "load:    $(uptime)"

# Where the time went, from Ninja's log of this build (compiles by kind, links, moc and rcc).
echo
echo "time by kind of step (summed over steps, so above the wall time with -j$jobs):"
# An edge with several outputs has a line for each: count it once (same start and command hash).
awk -F'\t' 'NR > 1 && !seen[$1 FS $5]++ {
    t = ($2 - $1) / 1000; out = $4
    if (out ~ /autogen|\.moc|qrc_|mocs_compilation/) kind = "moc, rcc and generated"
    else if (out ~ /\.gch$|cmake_pch/) kind = "precompiled headers"
    else if (out !~ /\.o$/) kind = "links and other steps"
    else if (out ~ /^tests\//) kind = "test sources"
    else if (out ~ /^bench\//) kind = "benchmark sources"
    else kind = "libraries and application"
    sum[kind] += t; count[kind]++; total += t
} END {
    for (k in sum) printf "  %-28s %8.1f s  %5.1f %%  (%d steps)\n", k, sum[k], 100 * sum[k] / total, count[k]
}' "$build_dir/.ninja_log" | sort -t'%' -k1,1 -rn
echo
echo "slowest steps:"
awk -F'\t' 'NR > 1 && !seen[$1 FS $5]++ { printf "%8.1f s  %s\n", ($2 - $1) / 1000, $4 }' \
  "$build_dir/.ninja_log" | sort -rn | head -10 || true
if [ "$keep" = 1 ]; then echo; echo "kept: $build_dir"; fi
