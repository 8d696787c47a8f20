#!/bin/sh
# Crawl a generated loopback site with our audit and with linkchecker (same site, six checks at
# a time, internal links only, robots.txt that allows everything), alternating runs; prints
# each run's time and peak resident memory, the medians, the median of the per-pair ratios
# and the machine's load. KEEP_ALIVE=1 has the site keep connections open between requests.
# usage: bench/Modules/Network/WebsiteAudit/crawl-beside.sh [PAGES] [RUNS]
set -eu
PAGES=${1:-5000}
RUNS=${2:-3}
BUILD=${BUILD:-build}
fifo=$(mktemp -u)
mkfifo "$fifo"
"$BUILD/bench/Modules/Network/WebsiteAudit/website_audit_site" "$PAGES" ${KEEP_ALIVE:+keep-alive} < "$fifo" > "$fifo.url" &
server=$!
exec 3> "$fifo"
trap 'exec 3>&-; wait $server 2>/dev/null; rm -f "$fifo" "$fifo.url"' EXIT
while [ ! -s "$fifo.url" ]; do sleep 0.1; done
URL=$(head -n1 "$fifo.url")/
echo "site: $PAGES pages at $URL${KEEP_ALIVE:+ (keep-alive)}"
# The same rules for linkchecker: six at a time, no robots.txt (our audit reads none), no
# request-rate cap (the site answers with the header linkchecker asks for before it lifts it).
config=$(mktemp)
printf '[checking]\nthreads=6\nrobotstxt=0\nmaxrequestspersecond=100000\n[output]\nstatus=0\nwarnings=0\n' > "$config"
ours_times=""; theirs_times=""; ours_kb=""; theirs_kb=""
stats=$(mktemp)
i=0
while [ $i -lt "$RUNS" ]; do
  /usr/bin/time -o "$stats" -f "%e %M" "$BUILD/bench/Modules/Network/WebsiteAudit/website_audit_crawl_run" "$URL"
  read -r o okb <<EOT
$(tail -n1 "$stats")
EOT
  echo "ours: $o s, peak $okb KB"
  /usr/bin/time -o "$stats" -f "%e %M" linkchecker -f "$config" -o none "$URL" > /dev/null 2>&1 || true
  read -r t tkb <<EOT
$(tail -n1 "$stats")
EOT
  echo "linkchecker: $t s, peak $tkb KB"
  ours_times="$ours_times $o"; theirs_times="$theirs_times $t"
  i=$((i + 1))
done
rm -f "$stats" "$config"
python3 - "$PAGES" "$ours_times" "$theirs_times" <<'PY'
import statistics, sys
pages = int(sys.argv[1])
ours = [float(x) for x in sys.argv[2].split()]
theirs = [float(x) for x in sys.argv[3].split()]
o, t = statistics.median(ours), statistics.median(theirs)
print(f"ours median {o:.2f} s ({pages / o:.0f} pages/s), linkchecker median {t:.2f} s ({pages / t:.0f} pages/s), ratio {t / o:.1f}x")
# Runs side by side share the machine's load at that moment; their ratios vary less.
pairs = [b / a for a, b in zip(ours, theirs)]
print("per-pair ratios " + " ".join(f"{r:.1f}" for r in pairs) + f", median {statistics.median(pairs):.1f}x")
PY
echo "load: $(uptime)"
