#!/bin/sh
# 1,000,000 addresses in 100 POSTs to an IndexNow stand-in on 127.0.0.1: indexnow_submit_run
# beside a curl loop posting the same 100 bodies one after another; alternated, medians of 5.
#   indexnow-beside.sh BUILD_DIR
set -eu
build=${1:?build dir}
run="$build/bench/Modules/Network/IndexNow/indexnow_submit_run"
dir=$(mktemp -d)
trap 'kill $server 2>/dev/null; rm -rf "$dir"' EXIT
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
python3 - "$port" <<'PY' &
import sys, http.server
class H(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    def do_POST(self):
        self.rfile.read(int(self.headers["Content-Length"]))
        self.send_response(200); self.send_header("Content-Length", "0"); self.end_headers()
    def log_message(self, *a): pass
http.server.ThreadingHTTPServer(("127.0.0.1", int(sys.argv[1])), H).serve_forever()
PY
server=$!
sleep 1
mkdir "$dir/bodies"
"$run" "http://127.0.0.1:$port/indexnow" 1000000 "$dir/bodies"
ours=""; theirs=""
for r in 1 2 3 4 5; do
    t0=$(date +%s.%N); "$run" "http://127.0.0.1:$port/indexnow" 1000000 >/dev/null; t1=$(date +%s.%N)
    for i in $(seq 0 99); do
        curl -s -o /dev/null -X POST -H 'Content-Type: application/json' --data-binary "@$dir/bodies/$i.json" "http://127.0.0.1:$port/indexnow"
    done
    t2=$(date +%s.%N)
    ours="$ours $(echo "$t1 - $t0" | bc)"; theirs="$theirs $(echo "$t2 - $t1" | bc)"
done
median() { echo "$@" | tr ' ' '\n' | sed '/^$/d' | sort -n | sed -n 3p; }
m1=$(median $ours); m2=$(median $theirs)
echo "indexnow_submit_run median ${m1}s, curl loop median ${m2}s, ratio $(echo "scale=2; $m1 / $m2" | bc); load: $(uptime | sed 's/.*load/load/')"
