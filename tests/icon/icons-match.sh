#!/usr/bin/env bash
# The icons the install rules install are what the icon's drawing code draws now: each size is
# drawn again and compared with Resources/icon/vexil-icon-SIZE.png (scripts/make-icons.sh redraws
# them after the artwork changes).
#   icons-match.sh SOURCE_DIR PATH/TO/vexil-icon SIZE...
set -euo pipefail

source_dir="$1" tool="$2"
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1920x1200x24 -nolisten tcp" "$0" "$@"
fi
shift 2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

for size in "$@"; do
    kept="$source_dir/Resources/icon/vexil-icon-$size.png"
    [ -f "$kept" ] || { echo "FAIL: no $kept"; exit 1; }
    "$tool" "$out/$size.png" "$size"
    cmp -s "$out/$size.png" "$kept" || { echo "FAIL: $kept is not what the drawing code draws: run scripts/make-icons.sh"; exit 1; }
done
echo "icons $* drawn as kept"
