#!/bin/sh
# The ruler's edge map of a 24-megapixel photo beside ImageMagick's Sobel convolution: both whole
# processes that read the same PNG and write a PNG to standard output.
# Usage: bench/Modules/Graphics/Ruler/ruler-edge-beside.sh [PHOTO.png]
set -eu
photo=${1:-${TMPDIR:-/tmp}/ruler-photo-24mp.png}
if [ ! -e "$photo" ]; then
    convert -size 1500x1000 plasma:fractal -blur 0x1 -resize '6000x4000!' -depth 8 "$photo"
fi
exec "$(dirname "$0")/../../../beside.py" --ours 'build/bench/Modules/Graphics/Ruler/ruler_edge_run' \
    --anchor 'convert {input} -morphology Convolve Sobel png:-' --input "$photo" --runs 3
