#!/usr/bin/env bash
# The user guide's pictures: the command that draws them (scripts/make-guide-pictures.sh) runs
# with the built tools and draws every picture docs/guide.md shows, the pictures kept in
# docs/guide/ are those and only those, each a small PNG, and the README links the guide.
#   guide-pictures.sh SOURCE_DIR PATH/TO/vexil-render PATH/TO/vexil-screenshot
set -euo pipefail

source_dir="$1"
export VEXIL_RENDER="$2" VEXIL_SCREENSHOT="$3"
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

guide="$source_dir/docs/guide.md"
pictures=$(grep -o '](guide/[^)]*)' "$guide" | sed 's|^](guide/||; s|)$||' | sort -u)
[ "$(wc -l <<<"$pictures")" -ge 20 ] || fail "the guide shows only $(wc -l <<<"$pictures") pictures"

"$source_dir/scripts/make-guide-pictures.sh" "$out/drawn" >"$out/log" 2>&1 || { cat "$out/log"; fail "the command failed"; }

is_png() {
    [ "$(od -An -tx1 -N8 "$1" | tr -d ' \n')" = "89504e470d0a1a0a" ]
}
for picture in $pictures; do
    [ -f "$out/drawn/$picture" ] || fail "the command did not draw $picture"
    is_png "$out/drawn/$picture" || fail "the command drew $picture, but not as a PNG"
    kept="$source_dir/docs/guide/$picture"
    [ -f "$kept" ] || fail "docs/guide/$picture is missing: run scripts/make-guide-pictures.sh"
    is_png "$kept" || fail "docs/guide/$picture is not a PNG"
    [ "$(stat -c %s "$kept")" -le 300000 ] || fail "docs/guide/$picture is over 300 kB"
done
for kept in "$source_dir"/docs/guide/*; do
    grep -qxF "$(basename "$kept")" <<<"$pictures" || fail "docs/guide/$(basename "$kept") is not in the guide"
done
for drawn in "$out"/drawn/*; do
    grep -qxF "$(basename "$drawn")" <<<"$pictures" || fail "the command drew $(basename "$drawn"), which the guide does not show"
done
total=$(du -cb "$source_dir"/docs/guide/* | tail -1 | cut -f1)
[ "$total" -le 3000000 ] || fail "docs/guide holds $total bytes; keep the pictures under 3 MB"
grep -q '](docs/guide.md)' "$source_dir/README.md" || fail "the README does not link docs/guide.md"
echo "$(wc -l <<<"$pictures") pictures drawn and kept, $total bytes"
