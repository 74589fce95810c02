#!/usr/bin/env bash
# Builds the libFuzzer targets in ./build-asan (clang; address and undefined-behaviour checks, the
# same instrumented build the sanitizer test suite runs on) and runs each for SECONDS (default 30)
# on a scratch copy of its seed corpus in tests/fuzz/corpus, so the runs never grow the repository.
# Exits non-zero when a fuzzer finds a crash, a leak or undefined behaviour; the input that
# triggered it is kept in build-asan/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-30}"
scripts/build-sanitized.sh address --target vexil_fuzz_preset_json vexil_fuzz_processor_state

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# The processor scans the per-user presets folder; keep it away from the real one.
export HOME="$scratch/home"
mkdir -p "$HOME" build-asan/findings

for name in preset_json processor_state; do
    cp -R "tests/fuzz/corpus/$name" "$scratch/$name"
    echo "Fuzzing $name for $seconds s"
    "build-asan/tests/fuzz/vexil_fuzz_$name" "$scratch/$name" \
        -max_total_time="$seconds" -max_len=16384 -timeout=20 -rss_limit_mb=4096 -print_final_stats=1 \
        -artifact_prefix="build-asan/findings/$name-"
done
