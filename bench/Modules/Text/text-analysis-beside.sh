#!/bin/sh
# The text analysis tools beside the outside programs that do the same job on the same files,
# each side timed as a whole process (start-up, reading and writing included), alternated,
# median of the runs, with the peak memory of one run of each:
#   line diff vs `diff --minimal` on gen-data diff pairs of about 385,000 and 1,000,000 lines,
#   line diff vs `diff` on two 50 MB texts that share no line (the cost cut-off's case),
#   word diff vs `wdiff` on 10,000 lines, statistics vs `wc -l -w -m` (UTF-8 locale) on 100 MB,
#   regex replace vs `perl -pe 's/\d+/X/g'` on 10 MB, regex find (the count of matches of \d+) vs
#   `grep -o -P '\d+' | wc -l` on 100 MB. Time ratios are ours / theirs, the median of the
#   per-pair ratios; the machine's load follows each line. CPUS (e.g. 6) pins both sides.
# usage: bench/Modules/Text/text-analysis-beside.sh [BUILD_DIR] [RUNS]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../../.." && pwd)
build=${1:-$repo/build}
runs=${2:-3}
run="$build/bench/Modules/Text/text_analysis_run"
gen=${BRINDLEX_GEN_DATA:-$repo/../shared/bench/gen-data}
data=${BRINDLEX_BENCH_CACHE:-${TMPDIR:-/tmp}/brindlex-bench-data}
mkdir -p "$data"
[ -f "$data/diff20.a" ] || "$gen" diff 20 "$data/diff20"
[ -f "$data/diff52.a" ] || "$gen" diff 52 "$data/diff52"
[ -f "$data/text100.txt" ] || "$gen" text 100 "$data/text100.txt"
[ -f "$data/text10.txt" ] || "$gen" text 10 "$data/text10.txt"
[ -f "$data/apart50.a" ] || "$gen" text 50 "$data/apart50.a"
[ -f "$data/apart50.b" ] || sed 's/^/Z/' "$data/apart50.a" > "$data/apart50.b"
head -n 10000 "$data/diff20.a" > "$data/words10k.a"
head -n 10000 "$data/diff20.b" > "$data/words10k.b"

python3 - "$runs" "$run" "$data" "$repo" "$here" <<'PY'
import os, sys
runs, run, data, repo, here = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5]
sys.path.insert(0, repo + "/bench")
import beside  # the shared way of timing: alternated pairs, per-pair ratios, peak memory
env = dict(os.environ, LC_ALL="C.UTF-8")
cpus = os.environ.get("CPUS")
def pair(name, ours, theirs):
    peaks = {}
    def run_one(argv):
        elapsed, peak = beside.measure(argv, env, accept=(0, 1))  # diff and wdiff: 1 = differences
        peaks[id(argv)] = max(peaks.get(id(argv), 0), peak)
        return elapsed
    ours, theirs = beside.pinned(ours, cpus), beside.pinned(theirs, cpus)
    a, b = beside.alternate([ours, theirs], runs, 1, run_one)
    ta, tb = beside.summary(a)[0], beside.summary(b)[0]
    ma, mb = peaks[id(ours)], peaks[id(theirs)]
    print(f"{name:28s} ours {ta:7.3f} s {ma/1e6:7.0f} MB | theirs {tb:7.3f} s {mb/1e6:7.0f} MB"
          f" | time {1 / beside.pair_ratio(b, a):5.2f}x (median of per-pair ratios)"
          f"  memory {ma/mb:5.2f}x | {beside.load()}", flush=True)
d = data + "/"
pair("line diff 385k lines", [run, "diff-lines", d+"diff20.a", d+"diff20.b"], ["diff", "--minimal", d+"diff20.a", d+"diff20.b"])
pair("line diff 1M lines", [run, "diff-lines", d+"diff52.a", d+"diff52.b"], ["diff", "--minimal", d+"diff52.a", d+"diff52.b"])
pair("line diff 50 MB apart", [run, "diff-lines", d+"apart50.a", d+"apart50.b"], ["diff", d+"apart50.a", d+"apart50.b"])
pair("word diff 10k lines", [run, "diff-words", d+"words10k.a", d+"words10k.b"], ["wdiff", d+"words10k.a", d+"words10k.b"])
pair("statistics 100 MB", [run, "stats", d+"text100.txt"], ["wc", "-l", "-w", "-m", d+"text100.txt"])
pair("replace \\d+ 10 MB", [run, "replace", d+"text10.txt"], ["perl", "-pe", "s/\\d+/X/g", d+"text10.txt"])
pair("find \\d+ 100 MB", [run, "find", d+"text100.txt"], ["sh", here + "/grep-count.sh", d+"text100.txt"])
PY
