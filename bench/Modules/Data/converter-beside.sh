#!/usr/bin/env bash
# Runs each conversion benchmark beside yq and Python on the same gen-data files and prints the
# ratios. usage: bench/Modules/Data/converter-beside.sh [BUILD_DIR] [SIZES...]
set -euo pipefail
cd "$(dirname "$0")/../../.."
build=${1:-build}
shift || true
sizes=${*:-1 10 50}
bin=$build/bench/Modules/Data/data_converter_bench
py=/usr/bin/python3
cache=${BRINDLEX_BENCH_CACHE:-${TMPDIR:-/tmp}/brindlex-bench-data}
for size in $sizes; do
  # Makes the inputs (and the keyed JSON for TOML) once.
  "$bin" --benchmark_filter="/$size/" --benchmark_min_time=0 > /dev/null 2>&1 || true
  run() { bench/beside.py "$bin" "$1/$size/" --runs "${RUNS:-3}" --input "$2" --anchor "$3" || true; }
  run BM_JsonToYaml json:$size "yq -y . {input}"
  run BM_YamlToJson yaml:$size "yq . {input}"
  run BM_JsonToToml "$cache/json-keyed-$size.json" \
      "$py -c \"import json,sys,toml; sys.stdout.write(toml.dumps(json.load(open(sys.argv[1]))))\" {input}"
  run BM_JsonToXml json:$size \
      "$py bench/Modules/Data/json_to_xml.py {input}"
  run BM_CsvToJson csv:$size \
      "$py -c \"import csv,json,sys; sys.stdout.write(json.dumps(list(csv.DictReader(open(sys.argv[1], newline=''))), indent=2))\" {input}"
done
