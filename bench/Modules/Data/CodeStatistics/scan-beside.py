#!/usr/bin/env python3
"""Checks and times a code statistics scan of FOLDER beside cloc and sloccount.

  scan-beside.py FOLDER [--runs N] [--cpus 0,1]

1. Lists the files the scan counts with an independent walk of the same rules (hidden items,
   the excluded folder and lock-file names, minified files, links, non-regular files, files over
   20 MiB, binary or non-UTF-8 files), and compares its per-language counts with the scanner's.
2. Runs cloc over that same list with our extension map forced (--skip-uniqueness), and compares
   file counts per language; sums `wc -l` over the list beside the scanner's physical lines.
3. Times whole processes, alternating, pinned to --cpus: the scanner, cloc with the same excluded
   folders, and sloccount, and prints medians, ratios and the load average.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
RUN = os.path.join(HERE, "..", "..", "..", "..", "build", "bench", "Modules", "Data",
                   "CodeStatistics", "code_statistics_run")

EXTENSIONS = {
    "Swift": ["swift"], "C": ["c"], "C++": ["cc", "cpp", "cxx", "h", "hh", "hpp", "hxx"],
    "Objective-C": ["m", "mm"], "C#": ["cs"], "Java": ["java"], "Kotlin": ["kt", "kts"],
    "JavaScript": ["js", "jsx", "mjs", "cjs"], "TypeScript": ["ts", "tsx", "mts", "cts"],
    "Python": ["py", "pyw"], "Ruby": ["rb"], "PHP": ["php"], "Go": ["go"], "Rust": ["rs"],
    "Shell": ["sh", "bash", "zsh", "fish"], "Astro": ["astro"], "HTML": ["html", "htm"],
    "CSS": ["css"], "SCSS": ["scss", "sass"], "SQL": ["sql"], "JSON": ["json", "jsonc"],
    "YAML": ["yaml", "yml"], "XML": ["xml", "xsd", "plist"], "Markdown": ["md", "mdx"],
    "TOML": ["toml"], "Dart": ["dart"], "Lua": ["lua"], "Perl": ["pl", "pm"], "R": ["r"],
    "Scala": ["scala", "sc"], "CMake": ["cmake"],
}
NAMES = {"Dockerfile": "Dockerfile", "Makefile": "Makefile", "CMakeLists.txt": "CMake"}
# cloc's names for ours, where they differ.
CLOC = {"Shell": "Bourne Shell", "Makefile": "make", "Objective-C": "Objective-C"}
EXCLUDED_DIRS = {".build", ".cache", ".git", ".gradle", ".hg", ".idea", ".next", ".nuxt", ".svn",
                 ".swiftpm", ".venv", "__pycache__", "build", "carthage", "coverage",
                 "deriveddata", "dist", "node_modules", "pods", "target", "vendor", "venv"}
EXCLUDED_FILES = {"composer.lock", "gemfile.lock", "package-lock.json", "package.resolved",
                  "pnpm-lock.yaml", "podfile.lock", "yarn.lock"}
PACKAGES = {"app", "appex", "bundle", "framework", "kext", "plugin", "xcodeproj", "xcworkspace",
            "playground", "xcarchive"}
BY_EXTENSION = {e: lang for lang, exts in EXTENSIONS.items() for e in exts}


def language(name):
    if name in NAMES:
        return NAMES[name]
    if "." not in name[1:]:
        return None
    return BY_EXTENSION.get(name.rsplit(".", 1)[1].lower())


def counted_files(root):
    files = {}
    for folder, dirs, names in os.walk(root):
        dirs[:] = [d for d in dirs if not d.startswith(".") and d.lower() not in EXCLUDED_DIRS
                   and not ("." in d[1:] and d.rsplit(".", 1)[1].lower() in PACKAGES)
                   and not os.path.islink(os.path.join(folder, d))]
        for name in names:
            path = os.path.join(folder, name)
            if name.startswith(".") or os.path.islink(path) or not os.path.isfile(path):
                continue
            lang = language(name)
            lower = name.lower()
            if not lang or lower in EXCLUDED_FILES or lower.endswith(
                    (".min.js", ".min.css", ".js.map", ".css.map")):
                continue
            if os.path.getsize(path) > 20971520:
                continue
            data = open(path, "rb").read()
            if b"\0" in data[:8192]:
                continue
            try:
                data.decode("utf-8")
            except UnicodeDecodeError:
                continue
            files[path] = lang
    return files


def ours(root, cpus):
    out = subprocess.run(["taskset", "-c", cpus, RUN, root], capture_output=True, text=True,
                         check=True).stdout
    rows = {}
    for line in out.splitlines():
        parts = line.rsplit(" ", 4)
        if parts[0] == "skipped":
            continue
        rows[parts[0]] = [int(p) for p in parts[1:]]
    return rows


def timed(command):
    start = time.monotonic()
    subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.monotonic() - start


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("folder")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--cpus", default="0,1")
    parser.add_argument("--skip-check", action="store_true")
    args = parser.parse_args()
    root = os.path.abspath(args.folder)
    mine = ours(root, args.cpus)
    if not args.skip_check:
        files = counted_files(root)
        expected = {}
        for lang in files.values():
            expected[lang] = expected.get(lang, 0) + 1
        print("language           walk  scanner   cloc")
        with tempfile.NamedTemporaryFile("w", delete=False) as listing:
            listing.write("\n".join(files) + "\n")
        # Only languages met: cloc refuses a name it does not know (several of ours are newer).
        forced = [f"--force-lang={CLOC.get(lang, lang)},{ext}" for ext, lang in BY_EXTENSION.items()
                  if lang in expected]
        cloc = subprocess.run(["cloc", "--skip-uniqueness", "--csv", "--quiet", f"--list-file={listing.name}"]
                              + forced, capture_output=True, text=True).stdout
        cloc_files = {}
        for line in cloc.splitlines():
            cells = line.split(",")
            if len(cells) >= 5 and cells[0].isdigit():
                cloc_files[cells[1]] = int(cells[0])
        for lang in sorted(set(expected) | set(mine)):
            print(f"{lang:16} {expected.get(lang, 0):7} {mine.get(lang, [0])[0]:8} "
                  f"{cloc_files.get(CLOC.get(lang, lang), 0):6}")
        total = sum(sum(row[1:]) for row in mine.values())
        wc = 0
        for path in files:
            with open(path, "rb") as handle:
                wc += handle.read().count(b"\n")
        print(f"physical lines: scanner {total}, wc -l {wc}, difference {total - wc}")
    excluded = ",".join(sorted(EXCLUDED_DIRS))
    sides = {
        "scanner": ["taskset", "-c", args.cpus, RUN, root],
        "cloc": ["taskset", "-c", args.cpus, "cloc", "--skip-uniqueness", "--quiet",
                 f"--exclude-dir={excluded}", root],
        "sloccount": ["taskset", "-c", args.cpus, "sloccount", "--datadir",
                      tempfile.mkdtemp(), root],
    }
    times = {name: [] for name in sides}
    for _ in range(args.runs):
        for name, command in sides.items():
            times[name].append(timed(command))
    if args.runs == 0:
        return 0
    medians = {name: statistics.median(values) for name, values in times.items()}
    for name, values in times.items():
        print(f"{name:10} median {medians[name]:8.2f} s  (min {min(values):.2f}, max {max(values):.2f})")
    for name in ("cloc", "sloccount"):
        print(f"{name} / scanner: {medians[name] / medians['scanner']:.1f}x")
    print("load:", open("/proc/loadavg").read().strip())


if __name__ == "__main__":
    sys.exit(main())
