#!/bin/sh
# The hasher beside openssl dgst and rhash on one large file (2 GB: 32 copies of gen-data's
# 64 MB text, since gen-data builds a file in memory; INPUT names another file, e.g. gen-data's
# 100 MB text), each side a whole process, alternated, median of the per-pair ratios
# (bench/beside.py); then one digest of the same file in one process, the hasher beside the loop
# `openssl dgst` runs, so the start-ups stay out. openssl is the like-for-like anchor (the same
# EVP code); coreutils sha256sum has no SHA extensions of its own, so its line only shows how
# far a common tool is behind. CPUS (e.g. 3,4) pins every side with taskset.
#   bench/Modules/Generators/hasher-beside.sh [BUILD_DIR]
set -eu
repo=$(cd "$(dirname "$0")/../../.." && pwd)
build=${1:-$repo/build}
run=$build/bench/Modules/Generators/generators_run
cache=${BRINDLEX_BENCH_CACHE:-${TMPDIR:-/tmp}/brindlex-bench-data}
input=${INPUT:-$cache/hash-2048.bin}
if [ ! -f "$input" ]; then
    mkdir -p "$cache"
    piece=$cache/text-64.txt
    [ -f "$piece" ] || "$repo/../shared/bench/gen-data" text 64 "$piece"
    for _ in $(seq 32); do cat "$piece"; done > "$input.partial" && mv "$input.partial" "$input"
fi
pin=${CPUS:+--cpus $CPUS}
beside() { "$repo/bench/beside.py" --ours "$run hash $1" --anchor "$2" --input "$input" --runs 5 $pin; }
beside MD5 'openssl dgst -md5 {input}'
beside SHA1 'openssl dgst -sha1 {input}'
beside SHA256 'openssl dgst -sha256 {input}'
beside SHA512 'openssl dgst -sha512 {input}'
beside SHA256 'sha256sum {input}'
beside MD5,SHA1,SHA256,SHA512,CRC32 'rhash --md5 --sha1 --sha256 --sha512 --crc32 {input}'
for digest in MD5 SHA1 SHA256 SHA512; do
    ${CPUS:+taskset -c $CPUS} "$run" hash-beside "$digest" "$input" 9
done
