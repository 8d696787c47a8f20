#!/bin/sh
# A sitemap index of 20 children x 50,000 URLs served from 127.0.0.1, read by sitemap_refresh_run
# (request to full table) beside `xmllint --stream --noout` on the same 21 files; runs
# alternated, medians of 5.   sitemap-beside.sh BUILD_DIR
set -eu
build=${1:?build dir}
dir=$(mktemp -d)
trap 'kill $server 2>/dev/null; rm -rf "$dir"' EXIT
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
python3 - "$dir" "$port" <<'PY'
import sys
d, port = sys.argv[1], sys.argv[2]
with open(f"{d}/index.xml", "w") as f:
    f.write('<?xml version="1.0"?><sitemapindex xmlns="http://www.sitemaps.org/schemas/sitemap/0.9">')
    for c in range(20):
        f.write(f"<sitemap><loc>http://127.0.0.1:{port}/s{c}.xml</loc></sitemap>")
    f.write("</sitemapindex>")
for c in range(20):
    with open(f"{d}/s{c}.xml", "w") as f:
        f.write('<?xml version="1.0"?><urlset xmlns="http://www.sitemaps.org/schemas/sitemap/0.9">\n')
        for i in range(50000):
            f.write(f"<url><loc>https://site.test/{c}/page-{i}</loc><lastmod>2024-05-01T10:00:00.000+02:00</lastmod></url>\n")
        f.write("</urlset>\n")
PY
(cd "$dir" && exec python3 -m http.server "$port" --bind 127.0.0.1 >/dev/null 2>&1) &
server=$!
sleep 1
ours=""; theirs=""
for run in 1 2 3 4 5; do
    t0=$(date +%s.%N); "$build/bench/Modules/Network/IndexNow/sitemap_refresh_run" "http://127.0.0.1:$port/index.xml" >/dev/null; t1=$(date +%s.%N)
    xmllint --stream --noout "$dir"/index.xml "$dir"/s*.xml; t2=$(date +%s.%N)
    ours="$ours $(echo "$t1 - $t0" | bc)"; theirs="$theirs $(echo "$t2 - $t1" | bc)"
done
median() { echo "$@" | tr ' ' '\n' | sed '/^$/d' | sort -n | sed -n 3p; }
m1=$(median $ours); m2=$(median $theirs)
echo "sitemap_refresh_run median ${m1}s, xmllint --stream median ${m2}s, ratio $(echo "scale=2; $m1 / $m2" | bc); load: $(uptime | sed 's/.*load/load/')"
