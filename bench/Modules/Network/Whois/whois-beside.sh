#!/bin/sh
# The bulk check of 100 domains beside `xargs -P3 -n1 whois` running the same whois stand-in,
# each side one bootstrap fetch from a loopback server and then the 100 runs, three at a time,
# alternated, median (bench/beside.py); then the list parser on a pasted megabyte.
#   bench/Modules/Network/Whois/whois-beside.sh [BUILD_DIR]
set -e
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../../../.." && pwd)
build=${1:-$repo/build}
work=$(mktemp -d)
trap 'kill $server 2>/dev/null; rm -rf "$work"' EXIT

mkdir -p "$work/rdap"
echo '{"version": "1.0", "services": [[["example"], ["https://rdap.example/"]]]}' > "$work/rdap/dns.json"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$work" >/dev/null 2>&1 &
server=$!
sleep 0.5
base="http://127.0.0.1:$port"

i=0
while [ $i -lt 100 ]; do
  if [ $((i % 4)) -eq 0 ]; then echo "free-name$i.com"; else echo "name$i.com"; fi
  i=$((i + 1))
done > "$work/list.txt"

python3 "$repo/bench/beside.py" --input "$work/list.txt" --runs 5 \
  --ours "$build/bench/Modules/Network/Whois/whois_bulk_run $base $here/fake-whois.sh {input}" \
  --anchor "sh -c 'curl -s $base/rdap/dns.json >/dev/null && xargs -P3 -n1 $here/fake-whois.sh < \$0' {input}"

"$build/bench/Modules/Network/Whois/whois_bench" --benchmark_filter=BM_ParseOneMegabyteList
