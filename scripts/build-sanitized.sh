#!/usr/bin/env bash
# Configures and builds a sanitizer build with clang, every source instrumented, JUCE's included:
#   scripts/build-sanitized.sh address [BUILD ARGS...]   build-asan: address and undefined-behaviour
#                                                        checks; the test suite and the fuzzers
#   scripts/build-sanitized.sh thread [BUILD ARGS...]    build-tsan: ThreadSanitizer; the test
#                                                        programs that run threads
# Extra arguments go to the build step (for example --target vexil_tests). The test suite and the
# fuzzers configure build-asan the same way, so they share one instrumented build of JUCE.
set -euo pipefail
cd "$(dirname "$0")/.."

kind="${1:-}"
case "$kind" in
    address) dir=build-asan; extra=(-DVEXIL_FUZZ=ON) ;;
    thread) dir=build-tsan; extra=() ;;
    *) echo "usage: $0 address|thread [build arguments...]" >&2; exit 2 ;;
esac
shift

jobs=$(nproc 2>/dev/null || echo 2)
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXIL_SANITIZE="$kind" "${extra[@]}" \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}"
cmake --build "$dir" --parallel "$jobs" "$@"
