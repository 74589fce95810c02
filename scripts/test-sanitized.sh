#!/usr/bin/env bash
# Builds and runs the test suite under the sanitizers; any finding fails the test that hits it.
#   scripts/test-sanitized.sh address   every test, with address and undefined-behaviour checks
#                                       and leak detection (build-asan)
#   scripts/test-sanitized.sh thread    the test programs that run more than one thread, under
#                                       ThreadSanitizer (build-tsan; tests/CMakeLists.txt lists them)
# Extra arguments go to ctest (for example -R PresetLibrary).
set -euo pipefail
cd "$(dirname "$0")/.."

kind="${1:-}"
case "$kind" in
    address) dir=build-asan ;;
    thread) dir=build-tsan ;;
    *) echo "usage: $0 address|thread [ctest arguments...]" >&2; exit 2 ;;
esac
shift

scripts/install-deps.sh
scripts/build-sanitized.sh "$kind" --target vexil_tests

# Every test of the build runs: none measures speed (the benchmarks do, and they are not built
# instrumented), and the few that bound a wait leave seconds of slack for the slower code.
run_ctest=(ctest --test-dir "$dir" --output-on-failure --parallel "$(nproc 2>/dev/null || echo 2)" "$@")
if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1920x1200x24 -nolisten tcp" "${run_ctest[@]}"
else
    "${run_ctest[@]}"
fi
