#!/usr/bin/env bash
# A plug-in module exports its entry points and nothing of its own code: a host that loads two
# modules (the VST3 and the LV2 build, or two versions) must never bind one's calls to the other.
set -euo pipefail

status=0
for module in "$@"; do
    exported=$(nm -D --defined-only "$module" | awk '{print $3}')
    ours=$(printf '%s\n' "$exported" | c++filt | grep -E 'vexildelay|QueltCore_DSP|orvikoctave|corvane|juce|BinaryData|lilv_|serd_|sord_|sratom_|zix_' || true)
    if [ -n "$ours" ]; then
        echo "$module exports its own symbols:"
        printf '%s\n' "$ours" | head -20
        status=1
    fi
    if ! printf '%s\n' "$exported" | grep -qE '^(GetPluginFactory|lv2_descriptor)$'; then
        echo "$module lacks its entry point"
        status=1
    fi
done
exit $status
