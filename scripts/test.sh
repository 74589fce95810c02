#!/usr/bin/env bash
# Installs what is needed, builds everything, makes the Debian package from that build
# (scripts/package.sh) and runs the whole test suite through ctest, the package's tests included; then runs
# it again under AddressSanitizer and UndefinedBehaviorSanitizer, fuzzes the preset reader and the
# state restore for a bounded time on the same instrumented build, and runs the threaded tests
# under ThreadSanitizer (scripts/test-sanitized.sh, scripts/fuzz.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/build.sh
# The Debian package, from the same build; its tests below check it unpacked.
scripts/package.sh
export VEXIL_REQUIRE_PACKAGE=1

# The editor tests draw into real windows; without a display they get a virtual one.
run_ctest=(ctest --test-dir build --output-on-failure --parallel "$(nproc 2>/dev/null || echo 2)")
if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1920x1200x24 -nolisten tcp" "${run_ctest[@]}"
else
    "${run_ctest[@]}"
fi

scripts/test-sanitized.sh address
scripts/fuzz.sh 30
scripts/test-sanitized.sh thread
