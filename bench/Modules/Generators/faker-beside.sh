#!/bin/sh
# A thousand records of eight kinds of value, ours beside Debian's Python faker
# (python3-fake-factory) making the same values; each side a whole process writing its JSON,
# alternated, median (bench/beside.py).
#   bench/Modules/Generators/faker-beside.sh [BUILD_DIR]
set -eu
repo=$(cd "$(dirname "$0")/../../.." && pwd)
build=${1:-$repo/build}
here=$repo/bench/Modules/Generators
"$repo/bench/beside.py" --ours "$build/bench/Modules/Generators/generators_run records 1000 {input}" \
    --input "$here/faker-records.py" --runs 5 \
    --anchor "/usr/bin/python3 $here/faker-records.py 1000"
