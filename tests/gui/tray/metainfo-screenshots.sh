#!/bin/sh
# Makes the pictures of the real window under Xvfb and a tray host, and
# checks that every screenshot the AppStream file names is among them, a PNG
# of a window's size.
#   metainfo-screenshots.sh METAINFO RUN_WITH_TRAY TRAY_SCREENSHOTS OUTPUT_FOLDER
set -u
metainfo=$1 run_with_tray=$2 program=$3 folder=$4

rm -rf "$folder"
sh "$run_with_tray" "$program" "$folder"
status=$?
[ $status -eq 0 ] || exit $status

names=$(sed -n 's|.*<image[^>]*>.*/\([^/<]*\)</image>.*|\1|p' "$metainfo")
[ -n "$names" ] || { echo "FAIL: $metainfo names no screenshot"; exit 1; }
for name in $names; do
    file="$folder/$name"
    [ -f "$file" ] || { echo "FAIL: $name was not made"; exit 1; }
    # A PNG's width and height, big-endian, at bytes 16 to 23.
    size=$(od -An -tu1 -j16 -N8 "$file" | tr -s ' ')
    set -- $size
    width=$(($1 * 16777216 + $2 * 65536 + $3 * 256 + $4))
    height=$(($5 * 16777216 + $6 * 65536 + $7 * 256 + $8))
    [ "$width" -ge 300 ] && [ "$height" -ge 200 ] ||
        { echo "FAIL: $name is ${width}x$height"; exit 1; }
    echo "$name: ${width}x$height"
done
