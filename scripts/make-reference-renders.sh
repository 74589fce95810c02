#!/usr/bin/env bash
# Renders the reference set (tests/processor/ReferenceRenders.cpp) with the code as it is now and
# writes tests/reference/ReferenceRenders.inc, which the test ReferenceRender.MatchesTheReference
# compares every later build against. Run it only when a change of sound is intended, and say so
# in the commit that carries the new file.
#   scripts/make-reference-renders.sh [build directory, default build]
set -euo pipefail
cd "$(dirname "$0")/.."

dir="${1:-build}"
if [ "$dir" = build ]; then
    scripts/build.sh --target vexil_processor_tests
else
    cmake --build "$dir" --parallel "$(nproc 2>/dev/null || echo 2)" --target vexil_processor_tests
fi

out=tests/reference/ReferenceRenders.inc
VEXIL_REFERENCE_OUT="$PWD/$out.new" "$dir/tests/vexil_processor_tests" \
    --gtest_also_run_disabled_tests --gtest_filter=ReferenceRenders.DISABLED_Regenerate
mv "$out.new" "$out"
echo "wrote $out ($(grep -c '^{' "$out") renders)"
