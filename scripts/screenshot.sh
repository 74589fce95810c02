#!/usr/bin/env bash
# Redraws the README's screenshot, docs/vexil-delay-editor.png, from the editor itself: an
# offscreen render at the default window size with default settings. Any arguments go to
# vexil-screenshot instead, for a picture of another state, for example:
#   scripts/screenshot.sh --zoom 150 --set a_algo=4 --overlay /tmp/granular-setup.png
# (build/apps/vexil-screenshot/vexil-screenshot --help lists the options).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build --parallel "$(nproc 2>/dev/null || echo 2)" --target vexil-screenshot

if [ $# -eq 0 ]; then
    set -- docs/vexil-delay-editor.png
fi
render=(build/apps/vexil-screenshot/vexil-screenshot "$@")
# JUCE's GUI start-up asks the window system about the screens, so give it a virtual one if needed.
if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1920x1200x24 -nolisten tcp" "${render[@]}"
else
    "${render[@]}"
fi
