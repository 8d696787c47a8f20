#!/usr/bin/env python3
"""Writes the colour tools' named-colour list and Material table from the npm data packages.

named_colors.json: [{"name": ..., "hex": "#rrggbb"}, ...] in the package's order.
material_colors.json: [{"name": "red 50", "hex": "#FFEBEE"}, ...], hue by hue, shade by shade.
"""
import json
import re
import sys

HUES = ["red", "pink", "purple", "deep-purple", "indigo", "blue", "light-blue", "cyan", "teal",
        "green", "light-green", "lime", "yellow", "amber", "orange", "deep-orange", "brown",
        "grey", "blue-grey"]
SHADES = ["50", "100", "200", "300", "400", "500", "600", "700", "800", "900"]
ACCENTS = ["a100", "a200", "a400", "a700"]
HEX = re.compile(r"^#[0-9a-fA-F]{6}$")


def main(names_path, material_path, names_out, material_out):
    with open(names_path, encoding="utf-8") as f:
        names = json.load(f)
    rows = []
    for entry in names:
        if isinstance(entry.get("name"), str) and HEX.match(str(entry.get("hex", ""))):
            rows.append({"name": entry["name"], "hex": entry["hex"]})
    if not rows:
        sys.exit("no named colours in " + names_path)
    with open(names_out, "w", encoding="utf-8") as f:
        json.dump(rows, f, ensure_ascii=False, separators=(",", ":"))

    with open(material_path, encoding="utf-8") as f:
        material = json.load(f)
    table = []
    for hue in HUES:
        shades = SHADES + (ACCENTS if hue not in ("brown", "grey", "blue-grey") else [])
        for shade in shades:
            value = material[hue][shade]
            if not HEX.match(value):
                sys.exit("bad Material value for %s %s" % (hue, shade))
            label = shade.upper() if shade.startswith("a") else shade
            table.append({"name": hue.replace("-", " ") + " " + label, "hex": value.upper()})
    if len(table) != 254:
        sys.exit("expected 254 Material rows, found %d" % len(table))
    with open(material_out, "w", encoding="utf-8") as f:
        json.dump(table, f, separators=(",", ":"))


if __name__ == "__main__":
    main(*sys.argv[1:5])
