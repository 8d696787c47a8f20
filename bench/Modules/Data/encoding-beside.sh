#!/bin/sh
# The encoding tools beside the outside programs, on the same 100 MB of mixed text, each side a
# whole process reading the file and writing its result, alternated, median (bench/beside.py):
#   bench/Modules/Data/encoding-beside.sh [BUILD_DIR]
set -e
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../../.." && pwd)
build=${1:-$repo/build}
run=$build/bench/Modules/Data/encoding_run
beside="$repo/bench/beside.py"
cache=${BRINDLEX_BENCH_CACHE:-${TMPDIR:-/tmp}/brindlex-bench-data}
mkdir -p "$cache"

python3 "$beside" --ours "$run hexdump" --anchor "xxd {input}" --input text:100 --runs 3
python3 "$beside" --ours "$run hexdump" --anchor "hexdump -C -v {input}" --input text:100 --runs 3
python3 "$beside" --ours "$run base64-encode" --anchor "base64 -w0 {input}" --input text:100 --runs 3
text=$cache/text-100.txt
[ -f "$cache/text-100.b64" ] || base64 -w0 "$text" > "$cache/text-100.b64"
python3 "$beside" --ours "$run base64-decode" --anchor "base64 -d {input}" --input "$cache/text-100.b64" --runs 3
python3 "$beside" --ours "$run url-encode" --anchor "python3 $here/url_quote.py {input}" --input text:100 --runs 3
python3 "$beside" --ours "$run html-encode" --anchor "python3 $here/html_escape.py {input}" --input text:100 --runs 3

# Signing and checking: our operation (key read from PEM included) beside OpenSSL's own loop,
# both timed per operation inside their process.
"$build/bench/Modules/Data/encoding_bench" --benchmark_filter='BM_JWT|BM_HexViewerOpenAndJump'
openssl speed -seconds 3 rsa2048 ecdsap256 2>/dev/null | tail -4
