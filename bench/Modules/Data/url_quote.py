"""Percent-encodes a file's text for a query component, as the encoder does."""
import sys
import urllib.parse

with open(sys.argv[1], encoding="utf-8") as source:
    sys.stdout.write(urllib.parse.quote(source.read(), safe="-._~!$&'()*+,;=:@/?"))
