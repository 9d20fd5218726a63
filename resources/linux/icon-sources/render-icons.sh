#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Renders the PNG sizes of the application icon and of the data-file icon from their SVG
# sources into ../icons/hicolor. Run by hand after changing an SVG, then commit the PNGs; the
# build never converts pictures. Needs rsvg-convert (Debian's librsvg2-bin).
# The 16-pixel sizes come from the pixel-grid drawings here, every larger size from the
# scalable icons.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
hicolor=$here/../icons/hicolor
render() { # source size output
    mkdir -p "$(dirname "$3")"
    rsvg-convert -w "$2" -h "$2" "$1" -o "$3"
}
for size in 16 22 24 32 48 64 128 256; do
    app=$hicolor/scalable/apps/holvane.svg
    file=$hicolor/scalable/mimetypes/application-x-holvane.svg
    if [[ $size -eq 16 ]]; then
        app=$here/holvane-small.svg
        file=$here/holvane-file-small.svg
    fi
    render "$app" "$size" "$hicolor/${size}x${size}/apps/holvane.png"
    render "$file" "$size" "$hicolor/${size}x${size}/mimetypes/application-x-holvane.png"
done
