#!/usr/bin/env bash
# Renders the icon's PNG sizes from mavrelon.svg (the PNGs are committed; run this after
# changing the drawing). Needs rsvg-convert (Debian: librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" mavrelon.svg -o "mavrelon-$size.png"
done
