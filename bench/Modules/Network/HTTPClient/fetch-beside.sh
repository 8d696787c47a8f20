#!/usr/bin/env bash
# A large response body fetched by the HTTP client's sender beside curl, from the same loopback
# server (python's http.server, serving one file), runs alternated, medians and their ratio.
#   bench/Modules/Network/HTTPClient/fetch-beside.sh [SIZE_MB=100] [RUNS=7] [present|json]
# Ours: build/bench/Modules/Network/HTTPClient/httpclient_fetch (the time from the send to the
# response with its whole body; with "present", also the console and body texts made).
# Curl: -w %{time_total} to /dev/null.
# "json" serves gen-data's JSON of SIZE_MB as application/json and sets the presented response
# (the body re-indented) beside `curl -s URL | jq -S .`, both timed as whole processes.
set -euo pipefail
size=${1:-100}
runs=${2:-7}
mode=${3:-}
root=$(cd "$(dirname "$0")/../../../.." && pwd)
fetch="$root/build/bench/Modules/Network/HTTPClient/httpclient_fetch"
dir=$(mktemp -d)
trap 'kill "$server" 2>/dev/null || true; rm -rf "$dir"' EXIT
server=
if [ "$mode" = json ]; then
    "${BRINDLEX_GEN_DATA:-$root/../shared/bench/gen-data}" json "$size" "$dir/body.json"
    body=body.json
else
    head -c $((size * 1024 * 1024)) /dev/urandom | base64 -w 100 > "$dir/body.txt"
    truncate -s $((size * 1024 * 1024)) "$dir/body.txt"
    body=body.txt
fi
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$dir" >/dev/null 2>&1 &
server=$!
url="http://127.0.0.1:$port/$body"
for _ in $(seq 50); do curl -s -o /dev/null "$url" && break; sleep 0.1; done
echo "load before: $(uptime)"
echo "body: $(stat -c %s "$dir/$body") bytes"
ours_run() { "$fetch" "$url" $mode | cut -d' ' -f1; }
theirs_run() { curl -s -o /dev/null -w '%{time_total}' "$url"; }
if [ "$mode" = json ]; then
    mode=present
    # Both sides whole processes here, since jq's side is one.
    ours_run() {
        local start end
        start=$(date +%s.%N); "$fetch" "$url" present > /dev/null; end=$(date +%s.%N)
        echo "$end - $start" | bc
    }
    theirs_run() {
        local start end
        start=$(date +%s.%N); curl -s "$url" | jq -S . > /dev/null; end=$(date +%s.%N)
        echo "$end - $start" | bc
    }
fi
"$fetch" "$url" $mode >/dev/null; theirs_run >/dev/null # warm-up
ours=(); theirs=()
for i in $(seq "$runs"); do
    if (( i % 2 )); then
        ours+=("$(ours_run)")
        theirs+=("$(theirs_run)")
    else
        theirs+=("$(theirs_run)")
        ours+=("$(ours_run)")
    fi
done
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
mo=$(median "${ours[@]}"); mc=$(median "${theirs[@]}")
echo "ours  (s): ${ours[*]}  median $mo"
echo "curl  (s): ${theirs[*]}  median $mc"
awk -v o="$mo" -v c="$mc" 'BEGIN { printf "ratio ours/curl: %.2f\n", o / c }'
python3 -c 'import statistics, sys; o, c = (list(map(float, a.split())) for a in sys.argv[1:]); print("median of the per-pair ratios ours/curl: %.2f" % statistics.median(x / y for x, y in zip(o, c)))' "${ours[*]}" "${theirs[*]}"
echo "load after: $(uptime)"
