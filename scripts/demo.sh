#!/usr/bin/env bash
# The demonstration: builds the native and the Windows programs, runs the platform probe
# natively and under Wine, printing what each finds, and lets the archive reader list, test
# and extract real archives made by old PKZIP versions (shrink, reduce, implode, encrypted
# members) in both builds.
#
# Under Wine it runs the 32-bit build (the product) where this machine runs i386 programs,
# and the 64-bit build under 64-bit Wine where it cannot (scripts/wine-arch.sh decides;
# SETUP_WINE_ARCH=win32|win64 forces it). The 32-bit programs are built and checked to be
# PE32 i386 either way.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

scripts/deps.sh
read -r wine_arch wine_arch_why < <(scripts/wine-arch.sh)
echo "== the Windows programs run under Wine from the $wine_arch build $wine_arch_why"

jobs=$(nproc)
cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs" --target platform-probe ziptool
for preset in $(printf '%s\n' win32 "$wine_arch" | sort -u); do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs" --target platform-probe ziptool
done
echo
echo "== the 32-bit programs, the kind that ships:"
for exe in build/win32/tools/platform-probe/platform-probe.exe build/win32/tools/ziptool/ziptool.exe; do
  arch=$(scripts/pe-arch.sh "$exe")
  echo "$exe: $arch"
  [ "$arch" = win32 ]
done

sandbox=$(mktemp -d)
trap 'rm -rf "$sandbox"' EXIT

echo
echo "== platform-probe, native (drive C: is the sandbox $sandbox)"
SETUP_SANDBOX=$sandbox build/native/tools/platform-probe/platform-probe

echo
echo "== platform-probe.exe under Wine ($wine_arch)"
scripts/wine-run.sh "build/$wine_arch/tools/platform-probe/platform-probe.exe"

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
echo "== ziptool.exe under Wine ($wine_arch): the same archives, decoded by the Windows build"
winfix="Z:${fixtures//\//\\}"
scripts/wine-run.sh "build/$wine_arch/tools/ziptool/ziptool.exe" test "$winfix\\HWSHRINK.ZIP"
scripts/wine-run.sh "build/$wine_arch/tools/ziptool/ziptool.exe" test -P legacy "$winfix\\gen_enc_reduce.zip"

echo
echo "== the demonstration ran to the end; the Windows programs ran from the $wine_arch build $wine_arch_why"
