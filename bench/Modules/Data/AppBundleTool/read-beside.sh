#!/bin/sh
# Builds a synthetic bundle of 300 Mach-O files and 1,000 frameworks (from files linked by the
# test fixtures' recipe: clang + ld64.lld + llvm-lipo) and times, alternating, a whole inspection
# against `du -sb` plus `llvm-otool -L` over the same Mach-O files, all pinned to cores 0 and 1.
# Beside both it times the bare walk every inspection stands on (bare_walk_run: folders listed,
# files stat'ed, nothing read), the floor no inspection can go under.
# Prints medians, the median of the per-round ratios and the load.
# Then times the inspection inside one process, start-up left out, for what the running
# application spends on it (no ratio: the anchor has no such figure).
#   read-beside.sh FIXTURES_DIR [RUNS]   (FIXTURES_DIR holds main, libA.dylib, libU.dylib, Weak)
set -eu
fixtures=$1
runs=${2:-5}
here=$(cd "$(dirname "$0")" && pwd)
# INSPECT_RUN names another build's program, to set two builds beside the same anchor.
run=${INSPECT_RUN:-"$here/../../../../build/bench/Modules/Data/AppBundleTool/app_bundle_inspect_run"}
walk=${BARE_WALK_RUN:-"$here/../../../../build/bench/Modules/Data/AppBundleTool/bare_walk_run"}
otool=$(command -v llvm-otool || command -v llvm-otool-14)
work=$(mktemp -d)
app="$work/Big.app/Contents"
mkdir -p "$app/MacOS" "$app/Frameworks" "$app/Resources"
cp "$fixtures/main" "$app/MacOS/Big"
printf '<?xml version="1.0"?><plist version="1.0"><dict><key>CFBundleExecutable</key><string>Big</string></dict></plist>' > "$app/Info.plist"
i=0
while [ $i -lt 1000 ]; do
    fw="$app/Frameworks/F$i.framework/Versions/A"
    mkdir -p "$fw/Resources"
    printf 'resource %s\n' $i > "$fw/Resources/data.txt"
    if [ $i -lt 299 ]; then
        cp "$fixtures/libU.dylib" "$fw/F$i"
    fi
    i=$((i + 1))
done
find "$work/Big.app" -type f -perm -u+x -o -type f -name '*.dylib' | sort > "$work/machos"
echo "bundle: $(wc -l < "$work/machos") Mach-O files, 1000 frameworks, $(find "$work/Big.app" -type f | wc -l) files"
load_before=$(cat /proc/loadavg)
# The timer runs in the one process that starts the programs, pinned with them (children keep
# its cores), so no shell, clock or pinning program falls inside a timed run. Each round runs
# the three in a rotated order so that a drift in the machine's load falls on all alike.
inside=$(LC_ALL=en_US.UTF-8 taskset -c 0,1 "$run" "$work/Big.app" "$runs" | sed -n 's/^in process: median \([0-9.]*\) s.*/\1/p')
python3 - "$run" "$walk" "$otool" "$work" "$runs" "$inside" <<'PY'
import os, statistics, subprocess, sys, time
run, walk, otool, work, runs, inside = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5]), sys.argv[6]
os.sched_setaffinity(0, {0, 1})
# A desktop's locale, as the application runs in: the C locale's collator is a cheaper path.
os.environ["LC_ALL"] = "en_US.UTF-8"
bundle = os.path.join(work, "Big.app")
machos = open(os.path.join(work, "machos")).read().split()
quiet = subprocess.DEVNULL
sides = {
    "inspection": lambda: subprocess.run([run, bundle], stdout=quiet, check=True),
    "du + llvm-otool": lambda: (subprocess.run(["du", "-sb", bundle], stdout=quiet, check=True),
                                subprocess.run([otool, "-L", *machos], stdout=quiet, check=True)),
    "bare walk": lambda: subprocess.run([walk, bundle], stdout=quiet, check=True),
}
names = list(sides)
times = {name: [] for name in names}
for name in names:
    sides[name]()
for round_ in range(runs):
    for name in names[round_ % 3:] + names[:round_ % 3]:
        start = time.perf_counter()
        sides[name]()
        times[name].append(time.perf_counter() - start)
for name in names:
    t = times[name]
    print(f"{name:15} median {statistics.median(t):.3f} s (min {min(t):.3f}, max {max(t):.3f})")
anchor = times["du + llvm-otool"]
ratio = lambda side: statistics.median(b / a for a, b in zip(times[side], anchor))
print(f"ratio (median of per-round ratios): inspection {ratio('inspection'):.2f}x, "
      f"bare walk {ratio('bare walk'):.2f}x faster than du + llvm-otool")
# No ratio here: the anchor's programs cannot be timed without their start-up, and a figure that
# leaves it out on one side only would not compare like with like.
if inside:
    print(f"inspection in process, start-up left out: median {float(inside):.3f} s")
PY
echo "load before: $load_before"
echo "load after:  $(cat /proc/loadavg)"
"$run" "$work/Big.app"
rm -rf "$work"
