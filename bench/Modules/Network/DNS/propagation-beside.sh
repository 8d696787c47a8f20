#!/bin/sh
# The propagation check against 100 loopback resolvers with set delays, beside
# `xargs -P6 -n1 dig` over the same servers (bind9-dnsutils), each side a whole process,
# alternated, median (bench/beside.py); then the sliding-window arithmetic for those delays,
# and ten runs in one process for the open sockets and memory.
#   bench/Modules/Network/DNS/propagation-beside.sh [BUILD_DIR]
set -e
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../../../.." && pwd)
build=${1:-$repo/build}
bin=$build/bench/Modules/Network/DNS
work=$(mktemp -d)
trap 'kill $server 2>/dev/null; rm -rf "$work"' EXIT

count=100
delays=$(python3 -c "print(','.join(str(20 + (i * 37) % 45) for i in range($count)))")
"$bin/dns_delay_server" $count "$delays" > "$work/port" &
server=$!
while [ ! -s "$work/port" ]; do sleep 0.05; done
port=$(cat "$work/port")
python3 -c "
for i in range($count): print('@127.0.0.%d' % (i + 1))" > "$work/servers"

# The window of six in list order: each finished query starts the next resolver.
python3 - "$delays" <<'PY'
import heapq, sys
delays = [int(d) for d in sys.argv[1].split(',')]
slots = [0.0] * 6
for d in delays:
    start = heapq.heappop(slots)
    heapq.heappush(slots, start + d)
print("sliding-window arithmetic: %d resolvers, delays %d..%d ms (sum %d ms), window 6 -> %.0f ms"
      % (len(delays), min(delays), max(delays), sum(delays), max(slots)))
PY

python3 "$repo/bench/beside.py" --input "$work/servers" --runs 5 --warmup 1 \
    --ours "$bin/dns_propagation_run $port example.test {input}" \
    --anchor "xargs -a {input} -P6 -n1 dig -p $port +tries=1 +time=5 +noall +answer example.test A"

"$bin/dns_propagation_run" $port example.test "$work/servers" 10
