#!/usr/bin/env bash
# Redraws the application icon at every size the desktop is given (Resources/icon/vexil-icon-N.png,
# installed into share/icons/hicolor; VEXIL_ICON_SIZES in cmake/VexilInstall.cmake) with the icon's
# own drawing code, Resources/icon/DrawIcon.cpp. Run it after changing the artwork; the test
# icons.match_their_drawing_code says when it is due.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build --parallel "$(nproc 2>/dev/null || echo 2)" --target vexil-icon

sizes=$(sed -n 's/^set(VEXIL_ICON_SIZES \(.*\))$/\1/p' cmake/VexilInstall.cmake)
[ -n "$sizes" ] || { echo "make-icons.sh: no VEXIL_ICON_SIZES in cmake/VexilInstall.cmake" >&2; exit 1; }
export sizes
draw() {
    for size in $sizes; do
        build/Resources/icon/vexil-icon "Resources/icon/vexil-icon-$size.png" "$size"
    done
}
# JUCE's GUI start-up asks the window system about the screens, so give it a virtual one if needed.
if [ -z "${DISPLAY:-}" ]; then
    export -f draw
    xvfb-run -a -s "-screen 0 1920x1200x24 -nolisten tcp" bash -c draw
else
    draw
fi
ls -l Resources/icon/vexil-icon-*.png
