#!/usr/bin/env python3
"""Lists every include of our own headers that runs up a floor: a room may include only rooms
below it (and itself). Exits 1 when one is found. Usage: check-include-floors.py [SRC_DIR]"""
import os, re, sys

# Lowest first. A tool's folder (Modules/<Group>/<Tool>, Modules/Dashboard) stands above
# Navigation, which hosts it; the files directly in Modules/ (favourites) stand below it.
FLOORS = ["Platform", "Registry", "Extensions", "Storage", "Workspaces", "Theme", "Settings",
          "Services", "Components", "Modules", "Navigation", "Modules/*", "Intents", "App", "."]

def floor_of(rel):
    parts = rel.split("/")
    if len(parts) == 1:
        return FLOORS.index(".")
    if parts[0] == "Modules" and len(parts) > 2:
        return FLOORS.index("Modules/*")
    return FLOORS.index(parts[0]) if parts[0] in FLOORS else None

def main():
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "src")
    src = os.path.normpath(src)
    include = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
    bad = []
    for root, _, files in os.walk(src):
        for name in files:
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(root, name)
            rel = os.path.relpath(path, src)
            own = floor_of(rel)
            if own is None:
                bad.append(f"{rel}: its room has no floor")
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            for target in include.findall(text):
                if not os.path.exists(os.path.join(src, target)):
                    continue  # a generated header or one beside the file
                theirs = floor_of(target)
                if theirs is not None and theirs > own:
                    bad.append(f"{rel} includes {target}")
    for line in sorted(bad):
        print(line)
    return 1 if bad else 0

if __name__ == "__main__":
    sys.exit(main())
