#!/usr/bin/env python3
"""The speed test's measurements (speed_test_run) beside curl against the same loopback
speed-test server (speed-server.py): latency against curl's time_total (the mean of the three
fastest of ten, as the speed test counts), the two-stream download against two parallel
curl downloads, and the upload against curl posting the same 2 MB. Runs alternate; each figure
is the median with the extremes.

The download figure is both streams' bytes over the time from the start to the last byte,
connection included. Its anchor is the same of the curl pair: their bytes over the slower one's
time_total. Their speed_download summed is printed too; it is higher whenever the two streams do
not end together (each is divided by its own time), so it is no like-for-like figure. A second
download stops both sides at the same time, before the bodies end, as the tool stops its streams
after its duration: there both curls run the whole time and their summed speed_download is the
pair's rate.
Usage: speed-beside.py [--runs N] [BUILD_DIR]"""
import argparse
import os
import statistics
import subprocess
import sys
import time

parser = argparse.ArgumentParser()
parser.add_argument("build", nargs="?", default="build")
parser.add_argument("--runs", type=int, default=5)
args = parser.parse_args()
here = os.path.dirname(os.path.abspath(__file__))
server = subprocess.Popen([sys.executable, os.path.join(here, "speed-server.py")],
                          stdout=subprocess.PIPE, text=True)
base = server.stdout.readline().strip()
run = os.path.join(args.build, "bench/Modules/Network/speed_test_run")
payload = "/tmp/speed-beside-payload.bin"
with open(payload, "wb") as f:
    f.write(os.urandom(2_000_000))


def ours(*arguments):
    out = subprocess.run([run, *arguments], capture_output=True, text=True, check=True).stdout
    return float(out.split()[0])


def curl(*arguments):
    out = subprocess.run(["curl", "-s", "-o", "/dev/null", *arguments], capture_output=True,
                         text=True, check=True).stdout
    return float(out)


# 4 GiB a stream: about a second on loopback, so starting a stream weighs little.
DOWNLOAD = "/garbage.php?ckSize=4096"


def curl_latency():
    # Ten requests in one curl on one kept-alive connection, as the speed test sends them.
    out = subprocess.run(["curl", "-s", "-w", "%{time_total}\\n"] + ["-o", "/dev/null",
                         base + "/empty.php"] * 10, capture_output=True, text=True, check=True)
    samples = sorted(float(line) for line in out.stdout.split())
    return sum(samples[:3]) / 3 * 1000


# A download that both sides stop at this time, as the tool stops its streams after its
# duration: both streams run the whole time, so curl's two speed_download summed are the pair's
# rate too.
TIMED = "0.7"


def curl_download_timed():
    procs = [subprocess.Popen(["curl", "-s", "-o", "/dev/null", "--max-time", TIMED, "-w",
                               "%{speed_download}", base + DOWNLOAD],
                              stdout=subprocess.PIPE, text=True) for _ in range(2)]
    # curl ends a transfer cut at its time limit with status 28, after writing its figures.
    return sum(float(p.communicate()[0]) for p in procs) * 8 / 1e6


def curl_download():
    """Two parallel curls: all bytes over the slower one's time_total (returned), their
    speed_download summed, and all bytes over the pair's wall time (processes included)."""
    url = base + DOWNLOAD
    start = time.monotonic()
    procs = [subprocess.Popen(["curl", "-s", "-o", "/dev/null", "-w",
                               "%{speed_download} %{size_download} %{time_total}", url],
                              stdout=subprocess.PIPE, text=True) for _ in range(2)]
    outs = [p.communicate()[0].split() for p in procs]
    wall = time.monotonic() - start
    size = sum(float(o[1]) for o in outs)
    figures["download curl (sum speed_download)"].append(sum(float(o[0]) for o in outs) * 8 / 1e6)
    figures["download curl (bytes/wall)"].append(size * 8 / 1e6 / wall)
    return size * 8 / 1e6 / max(float(o[2]) for o in outs)


def curl_upload():
    speeds = [curl("-w", "%{speed_upload}", "--data-binary", "@" + payload, base + "/empty.php")
              for _ in range(5)]
    return statistics.median(speeds) * 8 / 1e6


figures = {k: [] for k in ("latency ours", "latency curl", "download ours", "download curl",
                           "download curl (sum speed_download)", "download curl (bytes/wall)",
                           "timed download ours", "timed download curl", "upload ours",
                           "upload curl")}
load_before = open("/proc/loadavg").read().split()[0]
try:
    ours("latency", base + "/empty.php"), curl_latency()
    figures["download curl (sum speed_download)"].clear()
    figures["download curl (bytes/wall)"].clear()
    sides = [("latency", lambda: ours("latency", base + "/empty.php"), curl_latency),
             ("download", lambda: ours("download", base + DOWNLOAD, "3"),
              curl_download),
             ("timed download", lambda: ours("download", base + DOWNLOAD, TIMED),
              curl_download_timed),
             ("upload", lambda: ours("upload", base + "/empty.php", "3"), curl_upload)]
    for index in range(args.runs):
        for name, our_side, curl_side in sides:
            # Alternately ours first and curl first, so neither always meets a fresher server.
            for who, side in ((("ours", our_side), ("curl", curl_side))[::1 if index % 2 == 0 else -1]):
                figures["%s %s" % (name, who)].append(side())
finally:
    server.kill()
median = {k: statistics.median(v) for k, v in figures.items()}
for k, v in figures.items():
    unit = "ms" if k.startswith("latency") else "Mbps"
    print("%-35s median %10.3f %s (min %.3f, max %.3f)" % (k, median[k], unit, min(v), max(v)))
lat = median["latency ours"] - median["latency curl"]
dl = median["download ours"] / median["download curl"]
ul = median["upload ours"] / median["upload curl"]
print("latency difference %+.3f ms (goal within 1 ms: %s)" % (lat, "met" if abs(lat) <= 1 else "missed"))
print("download ratio %.3f, to curl's bytes over the slower time_total (goal 0.9-1.1: %s; "
      "throughput >= 0.8: %s)" % (
    dl, "met" if 0.9 <= dl <= 1.1 else "missed", "met" if dl >= 0.8 else "missed"))
print("download ratio to curl's speed_download summed %.3f" % (
    median["download ours"] / median["download curl (sum speed_download)"]))
print("download ratio to curl's bytes over wall time %.3f" % (
    median["download ours"] / median["download curl (bytes/wall)"]))
timed = [o / c for o, c in zip(figures["timed download ours"], figures["timed download curl"])]
print("download stopped at %s s, to curl's speed_download summed: ratio %.3f, median of per-run "
      "ratios %.3f" % (TIMED, median["timed download ours"] / median["timed download curl"],
                       statistics.median(timed)))
print("load average before and after: %s, %s" % (load_before, open("/proc/loadavg").read().split()[0]))
print("upload ratio %.3f" % ul)
