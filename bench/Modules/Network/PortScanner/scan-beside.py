#!/usr/bin/env python3
"""A whole Port Scanner scan (port_scan_run) beside nmap run directly with the same arguments,
against the same loopback ports: alternating runs after a warm-up, medians with the fastest
and slowest. Usage: scan-beside.py [--runs N] [--ports LIST] [BUILD_DIR]"""
import argparse
import os
import statistics
import subprocess
import time

parser = argparse.ArgumentParser()
parser.add_argument("build", nargs="?", default="build")
parser.add_argument("--runs", type=int, default=7)
parser.add_argument("--ports", default="1-1000,18761")
args = parser.parse_args()

ours = [os.path.join(args.build, "bench/Modules/Network/port_scan_run"), "127.0.0.1", args.ports, "4"]
nmap = ["nmap", "-v", "--stats-every", "1s", "-T4", "-sT", "-sV", "-p", args.ports, "127.0.0.1"]


def timed(command):
    start = time.monotonic()
    subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    return time.monotonic() - start


timed(ours), timed(nmap)
times = {"ours": [], "nmap": []}
for _ in range(args.runs):
    times["ours"].append(timed(ours))
    times["nmap"].append(timed(nmap))
for name, values in times.items():
    print("%-5s median %.3f s (fastest %.3f, slowest %.3f)" % (
        name, statistics.median(values), min(values), max(values)))
m_ours, m_nmap = statistics.median(times["ours"]), statistics.median(times["nmap"])
print("ratio %.3f; goal: ours <= 1.05 x nmap + 0.3 s = %.3f s -> %s" % (
    m_ours / m_nmap, 1.05 * m_nmap + 0.3, "met" if m_ours <= 1.05 * m_nmap + 0.3 else "missed"))
