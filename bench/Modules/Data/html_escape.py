"""Escapes a file's text with the five HTML entities, as the encoder does."""
import html
import sys

with open(sys.argv[1], encoding="utf-8") as source:
    sys.stdout.write(html.escape(source.read(), quote=True))
