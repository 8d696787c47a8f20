#!/bin/sh
# Builds a synthetic bundle of 300 Mach-O files and 1,000 frameworks (from files linked by the
# test fixtures' recipe: clang + ld64.lld + llvm-lipo) and times, alternating, a whole inspection
# against `du -sb` plus `llvm-otool -L` over the same Mach-O files, both pinned to cores 0 and 1.
# Prints medians, the median of the per-pair ratios and the load.
# Then times the inspection inside one process, start-up left out, beside the same median.
#   read-beside.sh FIXTURES_DIR [RUNS]   (FIXTURES_DIR holds main, libA.dylib, libU.dylib, Weak)
set -eu
fixtures=$1
runs=${2:-5}
here=$(cd "$(dirname "$0")" && pwd)
# INSPECT_RUN names another build's program, to set two builds beside the same anchor.
run=${INSPECT_RUN:-"$here/../../../../build/bench/Modules/Data/AppBundleTool/app_bundle_inspect_run"}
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
machos=$(find "$work/Big.app" -type f -perm -u+x -o -type f -name '*.dylib' | sort)
echo "bundle: $(echo "$machos" | wc -l) Mach-O files, 1000 frameworks, $(find "$work/Big.app" -type f | wc -l) files"
ours() { taskset -c 0,1 "$run" "$work/Big.app" > /dev/null; }
theirs() { taskset -c 0,1 du -sb "$work/Big.app" > /dev/null; echo "$machos" | taskset -c 0,1 xargs "$otool" -L > /dev/null; }
stamp() { date +%s.%N; }
load_before=$(cat /proc/loadavg)
ours; theirs
# Pairs alternate (A B, then B A) so a drift in the machine's load falls on both sides alike.
a=""; b=""
n=0
while [ $n -lt "$runs" ]; do
    if [ $((n % 2)) -eq 0 ]; then
        s=$(stamp); ours; e=$(stamp); a="$a $(echo "$e - $s" | bc)"
        s=$(stamp); theirs; e=$(stamp); b="$b $(echo "$e - $s" | bc)"
    else
        s=$(stamp); theirs; e=$(stamp); b="$b $(echo "$e - $s" | bc)"
        s=$(stamp); ours; e=$(stamp); a="$a $(echo "$e - $s" | bc)"
    fi
    n=$((n + 1))
done
# The same inspection timed inside one process, its start-up left out (as in the application).
inside=$(taskset -c 0,1 "$run" "$work/Big.app" "$runs" | sed -n 's/^in process: median \([0-9.]*\) s.*/\1/p')
python3 - "$a" "$b" "$inside" <<'PY'
import statistics, sys
a = [float(x) for x in sys.argv[1].split()]
b = [float(x) for x in sys.argv[2].split()]
inside = float(sys.argv[3]) if sys.argv[3] else None
print(f"inspection      median {statistics.median(a):.3f} s (min {min(a):.3f}, max {max(a):.3f})")
print(f"du + llvm-otool median {statistics.median(b):.3f} s (min {min(b):.3f}, max {max(b):.3f})")
print(f"ratio (median of per-pair ratios): {statistics.median(y / x for x, y in zip(a, b)):.2f}x")
if inside:
    print(f"inspection in process, start-up left out: median {inside:.3f} s, "
          f"{statistics.median(b) / inside:.2f}x faster than du + llvm-otool")
PY
echo "load before: $load_before"
echo "load after:  $(cat /proc/loadavg)"
"$run" "$work/Big.app"
rm -rf "$work"
