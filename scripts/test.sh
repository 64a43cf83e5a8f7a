#!/usr/bin/env bash
# Builds everything and runs every test: the native suites (with AddressSanitizer and
# UndefinedBehaviorSanitizer), then the Windows build's suites under Wine, then a short run
# of each fuzz target over its seeds. Any failure makes it exit non-zero. Safe to run again.
#
#   scripts/test.sh                 everything
#   SETUP_TEST_FILTER=REGEX scripts/test.sh   only the CTest tests whose name matches
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

scripts/deps.sh

jobs=$(nproc)
filter=()
[ -n "${SETUP_TEST_FILTER:-}" ] && filter=(-R "$SETUP_TEST_FILTER")

echo "== build: native-asan"
cmake --preset native-asan >/dev/null
cmake --build --preset native-asan -j "$jobs"

echo "== build: win32"
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$jobs"

# One booted Wine prefix, copied for every Windows test run (booting takes 10-15 s).
template=$root/build/wine-template
if [ ! -f "$template/system.reg" ]; then
  echo "== preparing a Wine prefix"
  scripts/wine-run.sh --make-template "$template" >/dev/null 2>&1
fi
export WINE_RUN_TEMPLATE=$template

status=0
if [ -x scripts/fuzz.sh ]; then
  echo "== fuzz targets, briefly"
  scripts/fuzz.sh --brief || status=1
fi

echo "== tests under Wine (win32)"
ctest --test-dir build/win32 -L wine --output-on-failure -j "$jobs" "${filter[@]}" || status=1

echo "== native tests (native-asan)"
ctest --test-dir build/native-asan -L native --output-on-failure -j "$jobs" "${filter[@]}" || status=1

exit $status
