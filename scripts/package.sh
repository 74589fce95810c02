#!/usr/bin/env bash
# Builds the Debian package build/deb/vexil-delay_<version>_<arch>.deb from the Release build in
# ./build (building what is missing first), with the automatic update check off, as packagers'
# builds are. The switch reaches one source file, so turning it off and back on afterwards
# rebuilds that file and relinks the installed programs, never JUCE.
# The packaging is packaging/debian; dpkg-buildpackage runs on a copy of it in build/deb/, where
# the package, its .buildinfo and .changes files land.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir="$PWD"
build_dir="$source_dir/build"

scripts/install-deps.sh
scripts/build.sh --target vexil_installed_parts

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/CMakeCache.txt")
changelog_version=$(dpkg-parsechangelog -l packaging/debian/changelog -S Version)
if [ "$version" != "$changelog_version" ]; then
    echo "package.sh: the project is version $version but packaging/debian/changelog says $changelog_version;" >&2
    echo "add a changelog entry for $version first" >&2
    exit 1
fi

# Put the build's own setting back however this ends, and rebuild what the package build changed.
previous=$(sed -n 's/^VEXIL_UPDATE_AUTO_CHECK:BOOL=//p' "$build_dir/CMakeCache.txt")
restore() {
    cmake -S "$source_dir" -B "$build_dir" -DVEXIL_UPDATE_AUTO_CHECK="${previous:-ON}" >/dev/null
    cmake --build "$build_dir" --parallel "$(nproc 2>/dev/null || echo 2)" --target vexil_installed_parts >/dev/null
}
trap restore EXIT

work="$build_dir/deb"
tree="$work/vexil-delay-$version"
rm -rf "$work"
mkdir -p "$tree"
cp -R packaging/debian "$tree/debian"

(cd "$tree" && VEXIL_SOURCE_DIR="$source_dir" VEXIL_BUILD_DIR="$build_dir" \
    dpkg-buildpackage --build=binary --no-sign)

deb=$(ls "$work"/vexil-delay_"$version"_*.deb)
echo "Built $deb ($(du -h "$deb" | cut -f1))"
