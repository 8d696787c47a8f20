#!/usr/bin/env python3
"""Builds the time inspector's city database from the npm city-timezones data (MIT).

Usage: make-cities-db.py CITYMAP.json ZONEINFO-DIR OUTPUT.db

Keeps only cities whose zone the system's tzdata (ZONEINFO-DIR) has, since that is where the
application reads its zone rules. The rows are written in a fixed order so that the same input
gives the same file.
"""
import json
import os
import sqlite3
import sys


def known_zone(zoneinfo, name):
    if not name or name.startswith("/") or ".." in name.split("/"):
        return False
    path = os.path.join(zoneinfo, name)
    try:
        with open(path, "rb") as f:
            return f.read(4) == b"TZif"
    except OSError:
        return False


def main():
    source, zoneinfo, output = sys.argv[1:4]
    with open(source, encoding="utf-8") as f:
        entries = json.load(f)
    rows = []
    zones = {}
    for entry in entries:
        zone = entry.get("timezone") or ""
        if zone not in zones:
            zones[zone] = known_zone(zoneinfo, zone)
        if not zones[zone]:
            continue
        rows.append((
            str(entry.get("city") or ""),
            str(entry.get("country") or ""),
            str(entry.get("province") or ""),
            zone,
            int(entry.get("pop") or 0),
        ))
    rows.sort(key=lambda r: (-r[4], r[0], r[1], r[2], r[3]))
    temporary = output + ".part"
    if os.path.exists(temporary):
        os.remove(temporary)
    db = sqlite3.connect(temporary)
    db.execute("PRAGMA page_size = 4096")
    db.execute(
        "CREATE TABLE cities (id INTEGER PRIMARY KEY, city TEXT NOT NULL, country TEXT NOT NULL,"
        " region TEXT NOT NULL, timezone TEXT NOT NULL, population INTEGER NOT NULL)")
    db.executemany(
        "INSERT INTO cities (city, country, region, timezone, population) VALUES (?, ?, ?, ?, ?)",
        rows)
    db.commit()
    db.execute("VACUUM")
    db.close()
    os.replace(temporary, output)
    skipped = sorted(z for z, ok in zones.items() if z and not ok)
    if skipped:
        print("cities.db: left out zones the system does not know: " + ", ".join(skipped))


if __name__ == "__main__":
    main()
