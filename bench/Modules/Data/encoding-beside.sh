#!/bin/sh
# The encoding tools beside the outside programs, on the same 100 MB of mixed text:
#   bench/Modules/Data/encoding-beside.sh [BUILD_DIR]
set -e
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../../.." && pwd)
build=${1:-$repo/build}
bin=$build/bench/Modules/Data/encoding_bench
beside="$repo/bench/beside.py"
cache=${BRINDLEX_BENCH_CACHE:-${TMPDIR:-/tmp}/brindlex-bench-data}
mkdir -p "$cache"

python3 "$beside" "$bin" 'BM_HexDump/' --anchor "xxd {input}" --input text:100 --runs 3
python3 "$beside" "$bin" 'BM_HexDump/' --anchor "hexdump -C -v {input}" --input text:100 --runs 3
python3 "$beside" "$bin" 'BM_Base64Encode/' --anchor "base64 -w0 {input}" --input text:100 --runs 3
text=$cache/text-100.txt
[ -f "$cache/text-100.b64" ] || base64 -w0 "$text" > "$cache/text-100.b64"
python3 "$beside" "$bin" 'BM_Base64Decode/' --anchor "base64 -d {input}" --input "$cache/text-100.b64" --runs 3
python3 "$beside" "$bin" 'BM_URLEncode/' --anchor "python3 $here/url_quote.py {input}" \
    --baseline "python3 -c pass" --input text:100 --runs 3
python3 "$beside" "$bin" 'BM_HTMLEncode/' --anchor "python3 $here/html_escape.py {input}" \
    --baseline "python3 -c pass" --input text:100 --runs 3

# Signing and checking: our operation (key read from PEM included) beside OpenSSL's own loop.
"$bin" --benchmark_filter='BM_JWT|BM_HexViewerOpenAndJump'
openssl speed -seconds 3 rsa2048 ecdsap256 2>/dev/null | tail -4
