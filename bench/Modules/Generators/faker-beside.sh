#!/bin/sh
# A thousand records of eight kinds of value, ours beside Debian's Python faker
# (python3-fake-factory) making the same values; the interpreter's start-up and faker's import
# are taken off its time.
#   bench/Modules/Generators/faker-beside.sh [BUILD_DIR]
set -eu
repo=$(cd "$(dirname "$0")/../../.." && pwd)
build=${1:-$repo/build}
here=$repo/bench/Modules/Generators
"$repo/bench/beside.py" "$build/bench/Modules/Generators/generators_bench" \
    'BM_Generate1000Records8Types/0$' --input "$here/faker-records.py" --stat median --runs 5 \
    --anchor "/usr/bin/python3 $here/faker-records.py 1000" \
    --baseline "/usr/bin/python3 $here/faker-records.py 0"
