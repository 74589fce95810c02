#!/usr/bin/env bash
# Installs what is needed, builds Release, installs the VST3 into ~/.vst3 and the two LV2 plug-ins
# (stereo, and mono in to stereo out) into ~/.lv2, then starts the stand-alone application.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/build.sh --target VexilDelay_VST3 VexilDelay_LV2 VexilDelayMonoIn_LV2 VexilDelay_Standalone

artefacts="build/VexilDelay_artefacts/Release"
mkdir -p "$HOME/.vst3" "$HOME/.lv2"
rm -rf "$HOME/.vst3/Vexil Delay.vst3" "$HOME/.lv2/Vexil Delay.lv2" "$HOME/.lv2/Vexil Delay Mono In.lv2"
cp -R "$artefacts/VST3/Vexil Delay.vst3" "$HOME/.vst3/"
cp -R "$artefacts/LV2/Vexil Delay.lv2" "$artefacts/LV2/Vexil Delay Mono In.lv2" "$HOME/.lv2/"
echo "Installed $HOME/.vst3/Vexil Delay.vst3, $HOME/.lv2/Vexil Delay.lv2 and $HOME/.lv2/Vexil Delay Mono In.lv2"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display is available, so the stand-alone application was not started."
    echo "Start it on a desktop with: \"$artefacts/Standalone/Vexil Delay\""
    exit 0
fi
exec "$artefacts/Standalone/Vexil Delay"
