#!/usr/bin/env bash
# Redraws the README's screenshot, docs/vexil-delay-editor.png, from the editor itself: an
# offscreen render at the default window size with default settings.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build --parallel "$(nproc 2>/dev/null || echo 2)" --target vexil-screenshot

render=(build/apps/vexil-screenshot/vexil-screenshot docs/vexil-delay-editor.png)
# JUCE's GUI start-up asks the window system about the screens, so give it a virtual one if needed.
if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1920x1200x24 -nolisten tcp" "${render[@]}"
else
    "${render[@]}"
fi
