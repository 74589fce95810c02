#!/usr/bin/env bash
# Builds the libFuzzer targets in ./build-fuzz (clang; address and undefined-behaviour checks)
# and runs each for SECONDS (default 30) on a scratch copy of its seed corpus in tests/fuzz/corpus,
# so the runs never grow the repository. Exits non-zero when a fuzzer finds a crash, a leak or
# undefined behaviour; the input that triggered it is kept in build-fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-30}"
jobs=$(nproc 2>/dev/null || echo 2)
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

cmake -S . -B build-fuzz -DVEXIL_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}"
cmake --build build-fuzz --parallel "$jobs" --target vexil_fuzz_preset_json vexil_fuzz_processor_state

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# The processor scans the per-user presets folder; keep it away from the real one.
export HOME="$scratch/home"
mkdir -p "$HOME" build-fuzz/findings
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$PWD/tests/fuzz/ubsan.supp"

for name in preset_json processor_state; do
    cp -R "tests/fuzz/corpus/$name" "$scratch/$name"
    echo "Fuzzing $name for $seconds s"
    "build-fuzz/tests/fuzz/vexil_fuzz_$name" "$scratch/$name" \
        -max_total_time="$seconds" -max_len=16384 -timeout=20 -rss_limit_mb=4096 -print_final_stats=1 \
        -artifact_prefix="build-fuzz/findings/$name-"
done
