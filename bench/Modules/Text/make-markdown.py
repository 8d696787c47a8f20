#!/usr/bin/env python3
"""make-markdown.py SIZE_MB OUT: a deterministic Markdown document of about SIZE_MB megabytes
(front matter, headings, prose with inline styles and links, lists, task lists, tables, quotes and
fenced code), the same bytes for the same arguments."""
import random
import sys

size = int(float(sys.argv[1]) * 1024 * 1024)
rng = random.Random(20261217)
words = ("alpha beta gamma delta preview render editor table column value note field river stone "
         "lantern harbour meadow copper signal winter summer quiet bright north").split()

def sentence():
    out = []
    for _ in range(rng.randint(6, 16)):
        w = rng.choice(words)
        r = rng.random()
        if r < 0.05: w = f"**{w}**"
        elif r < 0.10: w = f"*{w}*"
        elif r < 0.13: w = f"`{w}()`"
        elif r < 0.15: w = f"[{w}](https://example.com/{w})"
        elif r < 0.16: w = f"~~{w}~~"
        out.append(w)
    return " ".join(out).capitalize() + "."

parts = ["---\ntitle: \"Benchmark document\"\ntags: [bench, markdown]\nversion: 1\n---\n\n"]
total = len(parts[0])
n = 0
while total < size:
    n += 1
    kind = n % 7
    if kind == 0:
        block = f"{'#' * rng.randint(1, 4)} Section {n}\n\n"
    elif kind in (1, 2):
        block = " ".join(sentence() for _ in range(rng.randint(2, 5))) + "\n\n"
    elif kind == 3:
        block = "".join(f"- {'[x] ' if rng.random() < .3 else ''}{sentence()}\n" for _ in range(4)) + "\n"
    elif kind == 4:
        block = "| Name | Value | Note |\n|---|---:|---|\n" + "".join(
            f"| {rng.choice(words)} | {rng.randint(1, 9999)} | {sentence()} |\n" for _ in range(5)) + "\n"
    elif kind == 5:
        block = "```python\n" + "".join(f"def f{n}_{i}(x):\n    return x * {i}\n" for i in range(4)) + "```\n\n"
    else:
        block = "> " + sentence() + "\n\n"
    parts.append(block)
    total += len(block.encode())
with open(sys.argv[2], "w", encoding="utf-8") as f:
    f.write("".join(parts))
