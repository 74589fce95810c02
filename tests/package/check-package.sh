#!/usr/bin/env bash
# Checks the Debian package (scripts/package.sh) from a scratch root it is unpacked into, as
# root-less as a user's look at it: dpkg-deb -x, nothing installed on the system.
#   check-package.sh unpack DEB_FOLDER ROOT         unpack the package built last into ROOT
#   check-package.sh lintian DEB_FOLDER             lintian finds no error and no warning in it
#   check-package.sh files ROOT BUILD_DIR           its files are those the install rules install
#   check-package.sh metadata ROOT                  its desktop entry and metainfo validate
#   check-package.sh lilv ROOT URI...               lilv finds each LV2 plug-in in ROOT's bundles
#   check-package.sh standalone ROOT SMOKE_SCRIPT   the stand-alone starts and quits
# Without a package every check is skipped (exit 77), unless VEXIL_REQUIRE_PACKAGE is set, as the
# README's test command sets it.
set -euo pipefail

check="$1"
shift

skip_or_fail() {
    if [ -n "${VEXIL_REQUIRE_PACKAGE:-}" ]; then
        echo "FAIL: $*"
        exit 1
    fi
    echo "skipped: $* (build it with scripts/package.sh)"
    exit 77
}

fail() {
    echo "FAIL: $*"
    exit 1
}

need_root() {
    [ -d "$1/usr" ] || skip_or_fail "no unpacked package in $1"
}

case "$check" in
unpack)
    folder="$1" root="$2"
    rm -rf "$root"
    debs=("$folder"/vexil-delay_*.deb)
    [ -f "${debs[0]}" ] || skip_or_fail "no package in $folder"
    [ ${#debs[@]} -eq 1 ] || fail "more than one package in $folder: ${debs[*]}"
    mkdir -p "$root"
    dpkg-deb -x "${debs[0]}" "$root"
    # The name carries the project's version and the machine's architecture.
    version=$(dpkg-deb -f "${debs[0]}" Version)
    arch=$(dpkg-deb -f "${debs[0]}" Architecture)
    [ "$(basename "${debs[0]}")" = "vexil-delay_${version}_${arch}.deb" ] || fail "unexpected file name ${debs[0]}"
    for field in "Section: sound" "Provides: lv2-plugin, vst3-plugin" \
                 "Built-Using: $(dpkg-query -W -f='${source:Package} (= ${source:Version})' juce-modules-source)"; do
        dpkg-deb -f "${debs[0]}" "${field%%:*}" | grep -qxF "${field#*: }" || fail "the package's control has no \"$field\""
    done
    echo "unpacked $(basename "${debs[0]}") into $root"
    ;;

lintian)
    folder="$1"
    debs=("$folder"/vexil-delay_*.deb)
    [ -f "${debs[0]}" ] || skip_or_fail "no package in $folder"
    # Its notes (hardening flags JUCE's build leaves out, spelling in JUCE's own strings) are
    # shown but pass; see the README's package section.
    lintian --allow-root --fail-on error,warning "${debs[0]}" || fail "lintian reports an error or a warning"
    echo "lintian: no error, no warning"
    ;;

files)
    root="$1" build="$2"
    need_root "$root"
    # What the install rules install with the package's prefix, in the package's form: Debian
    # compresses manual pages and adds its copyright and changelog.
    reference=$(mktemp -d)
    trap 'rm -rf "$reference"' EXIT
    DESTDIR="$reference" cmake --install "$build" --prefix /usr >/dev/null
    expected=$( (cd "$reference" && find . -type f | sed 's|^\./|/|; s|\(/man/man[1-9]/.*\.[1-9]\)$|\1.gz|';
                 echo /usr/share/doc/vexil-delay/copyright; echo /usr/share/doc/vexil-delay/changelog.gz) | sort)
    actual=$(cd "$root" && find . -type f -o -type l | sed 's|^\./|/|' | sort)
    if [ "$expected" != "$actual" ]; then
        diff <(echo "$expected") <(echo "$actual") || true
        fail "the package's files differ from the install rules' (< install rules, > package)"
    fi
    # Programs and plug-in modules are executable or loadable; nothing else is executable.
    for program in usr/bin/vexil-delay usr/bin/vexil-render; do
        [ -x "$root/$program" ] || fail "$program is not executable"
    done
    while IFS= read -r -d '' f; do
        case "$f" in
            */usr/bin/*) ;;
            *) fail "${f#"$root"} is executable" ;;
        esac
    done < <(find "$root" -type f -perm /111 -print0)
    echo "$(wc -l <<<"$actual") files, as the install rules install them"
    ;;

metadata)
    root="$1"
    need_root "$root"
    desktop="$root/usr/share/applications/com.quelteffects.vexildelay.desktop"
    metainfo="$root/usr/share/metainfo/com.quelteffects.vexildelay.metainfo.xml"
    desktop-file-validate "$desktop" || fail "desktop-file-validate refuses $desktop"
    appstreamcli validate --no-net --pedantic "$metainfo" || fail "appstreamcli refuses $metainfo"
    grep -qx "Exec=vexil-delay" "$desktop" || fail "the desktop entry does not start vexil-delay"
    icon=$(sed -n 's/^Icon=//p' "$desktop")
    for size in 16 32 48 256; do
        [ -f "$root/usr/share/icons/hicolor/${size}x${size}/apps/$icon.png" ] || fail "no ${size} px icon named $icon"
    done
    echo "desktop entry and metainfo valid; icon $icon"
    ;;

lilv)
    root="$1"
    shift
    need_root "$root"
    lv2dir="$root/usr/lib/lv2"
    listed=$(LV2_PATH="$lv2dir" lv2ls)
    for uri in "$@"; do
        grep -qxF "$uri" <<<"$listed" || fail "lv2ls does not list $uri; it lists: $listed"
        info=$(LV2_PATH="$lv2dir" lv2info "$uri")
        # lilv names the bundle and binary by file URI, spaces as %20.
        bundle=$(sed -n 's/^[[:space:]]*Bundle:[[:space:]]*//p' <<<"$info" | head -1)
        binary=$(sed -n 's/^[[:space:]]*Binary:[[:space:]]*//p' <<<"$info" | head -1)
        case "$bundle" in
            "file://${lv2dir// /%20}/"*) ;;
            *) fail "$uri: bundle $bundle is not under $lv2dir" ;;
        esac
        case "$binary" in
            "file://${lv2dir// /%20}/"*.so) ;;
            *) fail "$uri: binary $binary is not under $lv2dir" ;;
        esac
        echo "$uri: $bundle"
    done
    ;;

standalone)
    root="$1" smoke="$2"
    need_root "$root"
    exec "$smoke" "$root/usr/bin/vexil-delay"
    ;;

*)
    echo "usage: $0 unpack|lintian|files|metadata|lilv|standalone ..." >&2
    exit 2
    ;;
esac
