#!/usr/bin/env bash
# vexil-screenshot as a reviewer runs it: sizes and zooms, parameter settings, the setup overlay
# and one part of the editor each change the picture as asked; a refused request writes nothing.
#   screenshot-command.sh PATH/TO/vexil-screenshot
set -euo pipefail

tool="$1"
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1920x1200x24 -nolisten tcp" "$0" "$@"
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export HOME="$out/home"
mkdir -p "$HOME"

fail() {
    echo "FAIL: $*"
    exit 1
}

# The size the tool reports, checked against the PNG's own header.
size_of() {
    local png="$1"
    local reported
    reported=$(sed -n 's/.*(\([0-9]*\) x \([0-9]*\))$/\1x\2/p' "$out/stdout")
    local header
    header=$(od -An -tu1 -j16 -N8 "$png" | awk '{ printf "%dx%d", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }')
    [ "$reported" = "$header" ] || fail "$png: the tool says $reported, the file is $header"
    echo "$header"
}

shoot() {
    local name="$1"
    shift
    "$tool" "$@" "$out/$name.png" >"$out/stdout" 2>"$out/stderr" || fail "vexil-screenshot $* failed: $(cat "$out/stderr")"
    size_of "$out/$name.png"
}

while read -r expected args; do
    # shellcheck disable=SC2086
    got=$(shoot sized $args)
    [ "$got" = "$expected" ] || fail "vexil-screenshot $args drew $got, expected $expected"
done <<'CASES'
1180x760
944x608 --zoom 80
1475x950 --zoom 125
1770x1140 --size 1770x1140
885x570 --size 1770x1140 --scale 0.5
2360x1520 --zoom 100 --scale 2
CASES

shoot plain >/dev/null
shoot overlay --overlay >/dev/null
cmp -s "$out/plain.png" "$out/overlay.png" && fail "--overlay drew the same picture as without it"

shoot digital --part panelA >/dev/null
shoot granular --part panelA --set a_algo=4 >/dev/null
cmp -s "$out/digital.png" "$out/granular.png" && fail "--set a_algo=4 drew the same panel as Digital"
[ "$(shoot panelB --part panelB)" != "1180x760" ] || fail "--part panelB drew the whole editor"
shoot preset --preset "Granular Cloud" --part panelA >/dev/null
cmp -s "$out/preset.png" "$out/granular.png" && cmp -s "$out/preset.png" "$out/digital.png" && fail "--preset changed nothing"

# Refused: nothing is written, the status is non-zero, the message says why.
for args in "--size 1000x1000" "--zoom 200" "--set a_algx=3" "--part nothing" "--size big" "--bogus"; do
    rm -f "$out/refused.png"
    # shellcheck disable=SC2086
    if "$tool" $args "$out/refused.png" >/dev/null 2>"$out/stderr"; then
        fail "vexil-screenshot $args succeeded"
    fi
    [ ! -e "$out/refused.png" ] || fail "vexil-screenshot $args left a file behind"
    grep -q "vexil-screenshot: error: " "$out/stderr" || fail "vexil-screenshot $args said: $(cat "$out/stderr")"
done
echo "sizes, zooms, settings, overlay, parts and refusals as asked"
