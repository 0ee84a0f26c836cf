#!/bin/sh
# Draws assets/logo.png: a full-bleed blue square (the seed colour of the theme) carrying a white
# speech bubble with an "M" in it. The mark is made of plain shapes, not of text, so the result
# does not depend on the fonts of the machine that runs this. The screens round its corners or
# crop it to a circle themselves, so the blue reaches every edge. Needs ImageMagick 6 (`convert`).
set -eu
cd "$(dirname "$0")"

convert -size 256x256 xc:none \
  -fill '#5B8CFF' -draw 'rectangle 0,0 255,255' \
  -fill white \
  -draw 'roundrectangle 48,58 208,178 36,36' \
  -draw 'polygon 74,170 118,170 70,212' \
  -fill none -stroke '#5B8CFF' -strokewidth 18 \
  -draw 'stroke-linejoin round stroke-linecap round polyline 88,150 88,88 128,128 168,88 168,150' \
  -define png:exclude-chunks=date,time \
  -strip PNG32:logo.png
