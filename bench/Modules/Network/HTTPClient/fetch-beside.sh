#!/usr/bin/env bash
# A large response body fetched by the HTTP client's sender beside curl, from the same loopback
# server (python's http.server, serving one file), runs alternated, medians and their ratio.
#   bench/Modules/Network/HTTPClient/fetch-beside.sh [SIZE_MB=100] [RUNS=7] [present]
# Ours: build/bench/Modules/Network/HTTPClient/httpclient_fetch (the time from the send to the
# response with its whole body; with "present", also the console and body texts made).
# Curl: -w %{time_total} to /dev/null.
set -euo pipefail
size=${1:-100}
runs=${2:-7}
mode=${3:-}
root=$(cd "$(dirname "$0")/../../../.." && pwd)
fetch="$root/build/bench/Modules/Network/HTTPClient/httpclient_fetch"
dir=$(mktemp -d)
trap 'kill "$server" 2>/dev/null || true; rm -rf "$dir"' EXIT
server=
head -c $((size * 1024 * 1024)) /dev/urandom | base64 -w 100 > "$dir/body.txt"
truncate -s $((size * 1024 * 1024)) "$dir/body.txt"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$dir" >/dev/null 2>&1 &
server=$!
url="http://127.0.0.1:$port/body.txt"
for _ in $(seq 50); do curl -s -o /dev/null "$url" && break; sleep 0.1; done
echo "load before: $(uptime)"
echo "body: $(stat -c %s "$dir/body.txt") bytes"
"$fetch" "$url" $mode >/dev/null; curl -s -o /dev/null "$url" # warm-up
ours=(); theirs=()
for i in $(seq "$runs"); do
    if (( i % 2 )); then
        ours+=("$("$fetch" "$url" $mode | cut -d' ' -f1)")
        theirs+=("$(curl -s -o /dev/null -w '%{time_total}' "$url")")
    else
        theirs+=("$(curl -s -o /dev/null -w '%{time_total}' "$url")")
        ours+=("$("$fetch" "$url" $mode | cut -d' ' -f1)")
    fi
done
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
mo=$(median "${ours[@]}"); mc=$(median "${theirs[@]}")
echo "ours  (s): ${ours[*]}  median $mo"
echo "curl  (s): ${theirs[*]}  median $mc"
awk -v o="$mo" -v c="$mc" 'BEGIN { printf "ratio ours/curl: %.2f\n", o / c }'
echo "load after: $(uptime)"
