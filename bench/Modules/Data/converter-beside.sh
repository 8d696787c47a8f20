#!/usr/bin/env bash
# Times each conversion beside yq and Python on the same gen-data files, both sides as whole
# processes in alternation (bench/beside.py), and prints the ratios.
# usage: bench/Modules/Data/converter-beside.sh [BUILD_DIR] [SIZES...]   (RUNS=5 by default)
set -euo pipefail
cd "$(dirname "$0")/../../.."
build=${1:-build}
shift || true
sizes=${*:-1 10 50}
bin=$build/bench/Modules/Data/data_converter_run
keyed=$build/bench/Modules/Data/data_converter_bench
py=/usr/bin/python3
cache=${BRINDLEX_BENCH_CACHE:-${TMPDIR:-/tmp}/brindlex-bench-data}
for size in $sizes; do
  # Makes the inputs (and the keyed JSON for TOML) once.
  "$keyed" --benchmark_filter="/$size/" --benchmark_min_time=0 > /dev/null 2>&1 || true
  run() { bench/beside.py --ours "$bin $1" --runs "${RUNS:-5}" --input "$2" --anchor "$3" || true; }
  run "JSON YAML" json:$size "yq -y . {input}"
  run "YAML JSON" yaml:$size "yq . {input}"
  run "JSON TOML" "$cache/json-keyed-$size.json" \
      "$py -c \"import json,sys; import toml; sys.stdout.write(toml.dumps(json.load(open(sys.argv[1]))))\" {input}"
  run "JSON XML" json:$size \
      "$py bench/Modules/Data/json_to_xml.py {input}"
  # Python's C JSON encoder runs only without indentation, so its output is the compact form.
  run "CSV JSON" csv:$size \
      "$py -c \"import csv,json,sys; sys.stdout.write(json.dumps(list(csv.DictReader(open(sys.argv[1], newline='')))))\" {input}"
done
