#!/usr/bin/env bash
# Redraws every picture of the user guide, docs/guide.md, into docs/guide/ (or FOLDER) with the
# project's own tools: each algorithm's panel (vexil-screenshot), its response to a click
# (vexil-render, plotted by tools/guide/make_guide_pictures.py), the centre column and the setup
# overlay. Run it after changing the editor or the sound.
#   scripts/make-guide-pictures.sh [FOLDER]
# It builds the two tools in ./build first; VEXIL_RENDER and VEXIL_SCREENSHOT, both set, name tools
# already built instead (the test that runs this command does so).
set -euo pipefail
cd "$(dirname "$0")/.."

out="${1:-docs/guide}"
if [ -z "${VEXIL_RENDER:-}" ] || [ -z "${VEXIL_SCREENSHOT:-}" ]; then
    scripts/install-deps.sh
    cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
    cmake --build build --parallel "$(nproc 2>/dev/null || echo 2)" --target vexil-render vexil-screenshot
    VEXIL_RENDER=build/apps/vexil-render/vexil-render
    VEXIL_SCREENSHOT=build/apps/vexil-screenshot/vexil-screenshot
fi

draw=(/usr/bin/python3 tools/guide/make_guide_pictures.py --render "$VEXIL_RENDER" --screenshot "$VEXIL_SCREENSHOT"
      --out "$out")
# JUCE's GUI start-up asks the window system about the screens, so give it a virtual one if needed.
if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1920x1200x24 -nolisten tcp" "${draw[@]}"
else
    "${draw[@]}"
fi
