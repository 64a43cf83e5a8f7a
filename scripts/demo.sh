#!/usr/bin/env bash
# The demonstration: builds the native and the Windows programs, runs the platform probe
# natively and under Wine, printing what each finds, and lets the archive reader list, test
# and extract real archives made by old PKZIP versions (shrink, reduce, implode, encrypted
# members) in both builds.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

scripts/deps.sh
jobs=$(nproc)
cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs" --target platform-probe ziptool
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$jobs" --target platform-probe ziptool

sandbox=$(mktemp -d)
trap 'rm -rf "$sandbox"' EXIT

echo
echo "== platform-probe, native (drive C: is the sandbox $sandbox)"
SETUP_SANDBOX=$sandbox build/native/tools/platform-probe/platform-probe

echo
echo "== platform-probe.exe under Wine"
scripts/wine-run.sh build/win32/tools/platform-probe/platform-probe.exe

fixtures=$(cd "$root/../shared/fixtures/archives" && pwd)
ziptool=build/native/tools/ziptool/ziptool
echo
echo "== ziptool, native: the catalogue of an archive made by an old PKZIP (implode)"
"$ziptool" list "$fixtures/HWIMPODE.ZIP"
echo
echo "== ziptool, native: every member of the reduce archive decoded and checked"
"$ziptool" test "$fixtures/HWREDUCE.ZIP"
echo
echo "== ziptool, native: encrypted shrink, reduce and implode members extracted with the password"
"$ziptool" extract -o -P legacy -d "$sandbox/out" "$fixtures/gen_enc_shrink.zip"
"$ziptool" extract -o -P legacy -d "$sandbox/out" "$fixtures/gen_enc_implode.zip"
ls -l "$sandbox/out"

echo
echo "== ziptool.exe under Wine: the same archives, decoded by the Windows build"
winfix="Z:${fixtures//\//\\}"
scripts/wine-run.sh build/win32/tools/ziptool/ziptool.exe test "$winfix\\HWSHRINK.ZIP"
scripts/wine-run.sh build/win32/tools/ziptool/ziptool.exe test -P legacy "$winfix\\gen_enc_reduce.zip"
