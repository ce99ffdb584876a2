#!/bin/bash
# Regenerates the PNG icons and the Windows .ico from zentrova.svg.
# Needs rsvg-convert (librsvg2-bin) and ImageMagick's convert.
# The outputs are committed, so a build never needs these tools.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
sizes=(16 24 32 48 64 128 256)

mkdir -p "$here/icons"
pngs=()
for n in "${sizes[@]}"; do
    out="$here/icons/zentrova-$n.png"
    rsvg-convert --width "$n" --height "$n" --format png \
        --output "$out" "$here/zentrova.svg"
    pngs+=("$out")
done

# -define png:exclude-chunks keeps dates out, so reruns give identical files
# and a rerun shows no change in git.
for f in "${pngs[@]}"; do
    convert "$f" -strip -define png:exclude-chunks=date,time "PNG32:$f"
done

# The .ico holds the same images; ImageMagick stores the 256 px one as PNG,
# which Windows Vista and later read.
convert "${pngs[@]}" "$here/zentrova.ico"
echo "rendered: ${sizes[*]} px and zentrova.ico"
