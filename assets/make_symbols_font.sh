#!/bin/sh
# Makes assets/MurvoSymbols.ttf: the few symbols the views draw that neither Roboto nor the emoji
# font has (the full-width plus of the chat composer), cut out of Debian's Droid Sans Fallback
# (Apache 2.0) and renamed so that it never stands in for a system font of the same name.
# Needs fonts-droid-fallback and python3-fonttools.
set -eu
cd "$(dirname "$0")"
/usr/bin/python3 - <<'PY'
from fontTools import subset
from fontTools.ttLib import TTFont

options = subset.Options()
options.hinting = False
options.name_IDs = ["*"]
font = TTFont("/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf")
subsetter = subset.Subsetter(options)
subsetter.populate(unicodes=[0xFF0B])
subsetter.subset(font)
for record in font["name"].names:
    if record.nameID in (1, 4, 16):
        record.string = "Murvo Symbols"
    elif record.nameID == 6:
        record.string = "MurvoSymbols"
font.save("MurvoSymbols.ttf")
PY
