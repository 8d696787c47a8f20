#!/usr/bin/env python3
"""How long a tool-opening action takes to reach the running window: from starting
`brindlex-cli open-...` to the window's title naming the tool (a change seen through
`xprop -spy`, which prints each change of the title as it happens).

Needs a running Brindlex on an X display (for example `/work/tools/shot.sh start N`, then
`eval "$(shot.sh env N)"`) and xdotool and xprop. The actions alternate between two tools, so every
run switches the window; each figure is the median of the runs with the fastest and slowest.

usage: bench/Intents/open-tool-latency.py [--cli build/brindlex-cli] [--runs 20]
"""
import argparse
import os
import queue
import statistics
import subprocess
import threading
import time

TOOLS = [("open-json-editor", '{"a": [1, 2]}', "JSON Editor"),
         ("open-regex-tester", "(?<y>\\d{4})-&=x", "Regex Tester")]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", default="build/brindlex-cli")
    parser.add_argument("--runs", type=int, default=20)
    args = parser.parse_args()

    # The main window: the one visible window whose title names a tool.
    window = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "."],
                            capture_output=True, text=True, check=True).stdout.split()[0]
    spy = subprocess.Popen(["xprop", "-spy", "-id", window, "_NET_WM_NAME"],
                           stdout=subprocess.PIPE, text=True)
    titles = queue.Queue()

    def read():
        for line in spy.stdout:
            titles.put((time.perf_counter(), line))

    threading.Thread(target=read, daemon=True).start()
    _, current = titles.get(timeout=5)  # the title as it is now
    # Each run must switch the window: begin away from the first tool.
    if f'= "{TOOLS[0][2]}' in current:
        subprocess.run([args.cli, TOOLS[1][0], TOOLS[1][1]], check=True)
        time.sleep(1)

    results = {tool[0]: [] for tool in TOOLS}
    for run in range(args.runs + 2):  # the first round warms up
        for command, text, title in TOOLS:
            while not titles.empty():
                titles.get()
            start = time.perf_counter()
            subprocess.run([args.cli, command, text], check=True)
            while True:
                when, line = titles.get(timeout=10)
                if f'= "{title}' in line:
                    break
            if run >= 2:
                results[command].append((when - start) * 1000)
            time.sleep(0.3)
    spy.terminate()
    load = os.getloadavg()
    for command, values in results.items():
        print(f"{command}: median {statistics.median(values):.1f} ms (min {min(values):.1f}, "
              f"max {max(values):.1f}, {len(values)} runs)")
    print(f"load average {load[0]:.2f} {load[1]:.2f} {load[2]:.2f}")


if __name__ == "__main__":
    main()
