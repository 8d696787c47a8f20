#!/usr/bin/env bash
# The time and cron tools beside outside programs doing the same job, in one run:
# - next runs of "0 0 30 2 *" (never: the whole search window) and of "*/15 9-17 * * 1-5",
#   ten iterations, beside systemd-analyze calendar --iterations=10 and Python's croniter;
# - the city search for "lon" beside the sqlite3 command on the same cities.db and query.
# Each side is a whole process, alternated, median (bench/beside.py).
# Usage: bench/Modules/Data/time-cron-beside.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/../../.."
BUILD=${1:-build}
BENCH=$BUILD/bench/Modules/Data/time_cron_bench
DB=$BUILD/resources/data/cities.db
PY=/usr/bin/python3
RUNS=${RUNS:-10}
# {input} becomes the ignored $0 of sh -c, so the anchors take no file.
SYSTEMD_MISS="sh -c \"systemd-analyze calendar --iterations=10 '*-02-30 00:00:00' >/dev/null\" {input}"
SYSTEMD_TYPICAL="sh -c \"systemd-analyze calendar --iterations=10 'Mon..Fri *-*-* 09..17:00/15:00' >/dev/null\" {input}"
CRONITER="$PY -c \"import croniter,datetime;c=croniter.croniter('*/15 9-17 * * 1-5',datetime.datetime(2024,3,5,10));[c.get_next(datetime.datetime) for _ in range(10)]\" {input}"
SQLITE="sqlite3 -readonly {input} \"SELECT id, city, country, region, timezone, population FROM cities WHERE lower(city) LIKE '%lon%' OR lower(country) LIKE '%lon%' OR lower(region) LIKE '%lon%' ORDER BY population DESC LIMIT 7\""

RUN=$BUILD/bench/Modules/Data/time_cron_run
echo "== cron miss vs systemd-analyze"
bench/beside.py --ours "$RUN cron '0 0 30 2 *'" --input "$DB" --runs "$RUNS" --anchor "$SYSTEMD_MISS"
echo "== cron typical vs systemd-analyze"
bench/beside.py --ours "$RUN cron '*/15 9-17 * * 1-5'" --input "$DB" --runs "$RUNS" --anchor "$SYSTEMD_TYPICAL"
echo "== cron typical vs croniter"
bench/beside.py --ours "$RUN cron '*/15 9-17 * * 1-5'" --input "$DB" --runs "$RUNS" --anchor "$CRONITER"
echo "== city search vs sqlite3"
bench/beside.py --ours "$RUN cities lon {input}" --input "$DB" --runs "$RUNS" --anchor "$SQLITE"
echo "== time input and keystroke, inside the process"
"$BENCH" --benchmark_filter='BM_TimeInput|BM_TimeInspectorKeystroke|BM_CitySearchResource'
