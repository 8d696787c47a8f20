#!/usr/bin/env python3
"""Writes a city-shaped IPv4 MaxMind DB of about SIZE_MB for the lookup benchmark.

    bench/Modules/Network/IPLookup/make-large-mmdb.py OUT.mmdb SIZE_MB

Every /24 from 1.0.0.0 up gets a record of its own (names in four languages, a subdivision,
postal code, coordinates), so the data section grows with the count as in a real city
database. A small writer of the MaxMind DB format (search tree, data section, metadata), since
Debian's Perl writer takes many minutes for a file this size.
"""
import struct
import sys
import time


def control(kind, size):
    out = bytearray()
    if kind <= 7:
        first = kind << 5
        extended = b""
    else:
        first = 0
        extended = bytes([kind - 7])
    if size < 29:
        out.append(first | size)
        out += extended
    elif size < 29 + 256:
        out.append(first | 29)
        out += extended
        out.append(size - 29)
    elif size < 285 + 65536:
        out.append(first | 30)
        out += extended
        out += struct.pack(">H", size - 285)
    else:
        out.append(first | 31)
        out += extended
        out += struct.pack(">I", size - 65821)[1:]
    return bytes(out)


class Unsigned(int):
    """An unsigned integer of a given MMDB type (5 uint16, 6 uint32, 9 uint64)."""

    def __new__(cls, value, kind):
        made = super().__new__(cls, value)
        made.kind = kind
        return made


def encode(value):
    if isinstance(value, Unsigned):
        data = int(value).to_bytes((int(value).bit_length() + 7) // 8, "big") if value else b""
        return control(value.kind, len(data)) + data
    if isinstance(value, bool):
        return control(14, 1 if value else 0)
    if isinstance(value, str):
        data = value.encode()
        return control(2, len(data)) + data
    if isinstance(value, float):
        return control(3, 8) + struct.pack(">d", value)
    if isinstance(value, int):
        data = value.to_bytes((value.bit_length() + 7) // 8, "big") if value else b""
        kind = 5 if value < 65536 else 6 if value < 2 ** 32 else 9
        return control(kind, len(data)) + data
    if isinstance(value, dict):
        out = bytearray(control(7, len(value)))
        for key, item in value.items():
            out += encode(key) + encode(item)
        return bytes(out)
    if isinstance(value, list):
        out = bytearray(control(11, len(value)))
        for item in value:
            out += encode(item)
        return bytes(out)
    raise TypeError(type(value))


def record(i):
    return {
        "continent": {"code": "EU", "geoname_id": 6255148, "names": {"en": "Europe", "de": "Europa"}},
        "country": {"iso_code": "DE", "geoname_id": 2921044 + i % 50, "names": {"en": f"Country {i}", "de": f"Land {i}"}},
        "subdivisions": [{"iso_code": "HE", "geoname_id": 2905330 + i,
                          "names": {"en": f"Region {i}", "de": f"Region {i}", "fr": f"Région {i}"}}],
        "city": {"geoname_id": 2925533 + i,
                 "names": {"en": f"City {i}", "de": f"Stadt {i}", "fr": f"Ville {i}", "ja": f"都市 {i}"}},
        "postal": {"code": f"{i % 100000:05d}"},
        "location": {"latitude": -60 + (i % 12000) / 100 + 0.001, "longitude": -170 + (i % 34000) / 100 + 0.001,
                     "accuracy_radius": Unsigned(10 + i % 500, 5), "time_zone": "Europe/Berlin"},
    }


def main():
    out, size_mb = sys.argv[1], float(sys.argv[2])
    sample = len(encode(record(123456)))
    count = int(size_mb * 1024 * 1024 / (sample + 9))
    data = bytearray()
    offsets = []
    for i in range(count):
        offsets.append(len(data))
        data += encode(record(i))
    # The tree: node 0 is the root; a child of -1 is empty, ("data", n) points at record n.
    left = [-1]
    right = [-1]
    for i in range(count):
        network = (1 << 24) + i * 256
        node = 0
        for depth in range(23):
            bit = (network >> (31 - depth)) & 1
            side = right if bit else left
            child = side[node]
            if not isinstance(child, int) or child < 0:
                left.append(-1)
                right.append(-1)
                child = len(left) - 1
                side[node] = child
            node = child
        bit = (network >> 8) & 1
        (right if bit else left)[node] = ("data", i)
    node_count = len(left)

    def value(child):
        if isinstance(child, tuple):
            return node_count + 16 + offsets[child[1]]
        return node_count if child < 0 else child

    tree = bytearray()
    for a, b in zip(left, right):
        tree += struct.pack(">II", value(a), value(b))
    metadata = {
        "binary_format_major_version": Unsigned(2, 5),
        "binary_format_minor_version": Unsigned(0, 5),
        "build_epoch": Unsigned(int(time.time()), 9),
        "database_type": "Brindlex-Bench-City",
        "description": {"en": "Brindlex benchmark database"},
        "ip_version": Unsigned(4, 5),
        "languages": ["en"],
        "node_count": Unsigned(node_count, 6),
        "record_size": Unsigned(32, 5),
    }
    with open(out, "wb") as f:
        f.write(tree)
        f.write(bytes(16))
        f.write(data)
        f.write(b"\xab\xcd\xefMaxMind.com")
        f.write(encode(metadata))
    print(f"{out}: {count} networks, {node_count} nodes, {(len(tree) + len(data)) / 1048576:.1f} MB")


if __name__ == "__main__":
    main()
