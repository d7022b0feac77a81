#!/usr/bin/env bash
# Draws about.jpg, the About window's colour picture (183 by 237 pixels), with
# ImageMagick: the program's icon (a navy card with white lines and an amber
# dot) on a navy gradient, the program's name and a Declare motif below.
# Run it from anywhere; it rewrites about.jpg beside this script.
set -eu
cd "$(dirname "$0")"
convert -size 183x237 gradient:'#2a5fa8'-'#13325e' \
    -stroke none -fill white -draw "roundrectangle 26,30 156,150 10,10" \
    -fill '#1f4e8c' -draw "rectangle 44,56 138,66" -draw "rectangle 44,80 120,90" \
    -draw "rectangle 44,104 132,114" \
    -fill '#f2b632' -stroke '#13325e' -strokewidth 3 -draw "circle 140,136 140,156" \
    -stroke none -fill white -font Helvetica-Bold -pointsize 26 -gravity north -annotate +0+172 'Quorvel' \
    -fill '#f2b632' -font Courier-Bold -pointsize 13 -annotate +0+206 'Declare ... Lib' \
    -strip -quality 92 about.jpg
