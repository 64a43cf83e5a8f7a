#!/usr/bin/env bash
# The demonstration: builds the native and the Windows programs and runs the platform probe
# natively and under Wine, printing what each finds.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

scripts/deps.sh
jobs=$(nproc)
cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs" --target platform-probe
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$jobs" --target platform-probe

sandbox=$(mktemp -d)
trap 'rm -rf "$sandbox"' EXIT

echo
echo "== platform-probe, native (drive C: is the sandbox $sandbox)"
SETUP_SANDBOX=$sandbox build/native/tools/platform-probe/platform-probe

echo
echo "== platform-probe.exe under Wine"
scripts/wine-run.sh build/win32/tools/platform-probe/platform-probe.exe
