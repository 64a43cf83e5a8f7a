#!/usr/bin/env bash
# The demonstration: the setup program installs the demonstration product (demo/) for
# real, natively and under Wine, and prints what it installed; then, briefly, the platform
# probe and the archive reader (ziptool) on the demonstration's own volumes. It needs nothing
# beside the repository.
#
# - Natively, the setup runs unattended ([Main] AutoRun=1) with the POSIX sandbox as drive
#   C:, and the base product's VI4Diroz is a script standing for the Windows program.
# - Under Wine, setup.exe runs in a prefix of its own (Russian locale) on the person's
#   display when DISPLAY is set: they click through it. Otherwise it runs unattended
#   (AutoRun=1) on a virtual display, and windriver saves screenshots of the main window,
#   the progress window and the report into the folder printed at the end.
# After each installation it prints the files, the shortcuts read back, the uninstall list,
# the record of VI4Diroz (the program the setup starts afterwards) and the exit code.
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
cmake --build --preset native -j "$jobs" --target setup linkinfo demo_volumes platform-probe ziptool
for preset in $(printf '%s\n' win32 "$wine_arch" | sort -u); do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs" \
    --target setup vi4diroz windriver demo_volumes platform-probe ziptool
done
echo
echo "== the 32-bit programs, the kind that ships:"
for exe in build/win32/app/setup.exe build/win32/demo/VI4Diroz.exe \
  build/win32/tools/platform-probe/platform-probe.exe build/win32/tools/ziptool/ziptool.exe; do
  arch=$(scripts/pe-arch.sh "$exe")
  echo "$exe: $arch"
  [ "$arch" = win32 ]
done

# One booted Wine prefix, copied for every run (booting takes 10-30 s).
template=$root/build/wine-template-$wine_arch
if ! grep -qsx "#arch=$wine_arch" "$template/system.reg"; then
  echo "== preparing a $wine_arch Wine prefix"
  WINE_RUN_ARCH=$wine_arch scripts/wine-run.sh --make-template "$template" >/dev/null 2>&1
fi
export WINE_RUN_TEMPLATE=$template

out=$root/build/demo-run
rm -rf "$out"
mkdir -p "$out"
native=$root/build/native
windows=$root/build/$wine_arch
status=0
indented() {  # indented COMMAND...: runs it with its output indented; a failure is noted
  local code=0
  "$@" 2>&1 | sed 's/^/    /' || code=${PIPESTATUS[0]}
  if [ "$code" != 0 ]; then
    echo "    (ended with exit code $code)"
    status=1
  fi
}

echo
echo "== 1. The installation natively: drive C: is the sandbox $out/native/c"
sandbox=$out/native/c
setup_dir=$out/native/Дистрибутив
mkdir -p "$sandbox" "$setup_dir"
SETUP_SANDBOX=$sandbox "$native/tools/platform-probe/platform-probe" >/dev/null  # lays out drive C:
bash demo/machine.sh "$sandbox" demo/vi4diroz/vi4diroz.sh
cp "$native/app/setup" "$native/demo/one/setup.dat" demo/beside/readme.txt demo/beside/license.txt "$setup_dir/"
printf '[Main]\r\nAutoRun=1\r\n' >"$setup_dir/setup.ini"
echo "-- setup, unattended; every box is printed and answered with its default button:"
code=0
SETUP_SANDBOX=$sandbox "$setup_dir/setup" | sed 's/^/    /' || code=${PIPESTATUS[0]}
for _ in $(seq 50); do [ -f "$sandbox/Program Files/LM4/VI4Diroz.log" ] && break; sleep 0.1; done
bash demo/installed.sh "$sandbox" "$code" "$native/tools/linkinfo/linkinfo"
[ "$code" = 0 ] || status=1

echo
export DEMO_BUILD=$windows DEMO_OUT=$out DEMO_LINKINFO=$native/tools/linkinfo/linkinfo
code=0
if [ -n "${DISPLAY:-}" ]; then
  echo "== 2. The installation under Wine ($wine_arch) on your display $DISPLAY: click through it"
  # A prefix of the demonstration's own, copied from the template; Wine of the build's
  # architecture in the Russian locale (as scripts/wine-run.sh runs it).
  locale=${WINE_RUN_LOCALE:-ru_RU.UTF-8}
  export LC_ALL=$locale LANG=$locale
  export WINEPREFIX=$out/prefix WINEARCH=$wine_arch WINEDEBUG=-all
  export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
  if [ "$wine_arch" = win64 ]; then
    export WINE=/usr/lib/wine/wine64 WINELOADER=/usr/lib/wine/wine64
    server=/usr/lib/wine/wineserver64
  else
    export WINE=/usr/lib/wine/wine
    server=/usr/lib/wine/wineserver32
  fi
  [ -x "$server" ] || server=wineserver
  cp -a "$template" "$WINEPREFIX"
  # A desktop has a window manager to frame the windows (the template lets Wine draw them).
  "$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d Y /f >/dev/null 2>&1
  bash demo/wine-install.sh attended || code=$?
  "$server" -w
  rm -rf "$WINEPREFIX"
else
  echo "== 2. The installation under Wine ($wine_arch), unattended on a virtual display"
  scripts/wine-run.sh --script demo/wine-install.sh unattended || code=$?
  echo "-- screenshots: $out/main.png, $out/progress.png, $out/report.png"
fi
[ "$code" = 0 ] || status=1

echo
echo "== 3. The platform layer and the archive reader, briefly"
echo "-- platform-probe.exe under Wine ($wine_arch):"
indented scripts/wine-run.sh "$windows/tools/platform-probe/platform-probe.exe"
# The demonstration's volumes, packed by Info-ZIP zip -P with the program's archive password
# (demo/pack.sh).
password=4718293047182930471829304718293047
echo "-- ziptool, native: the members of the volume setup.dat:"
indented "$native/tools/ziptool/ziptool" list "$native/demo/one/setup.dat"
echo "-- ziptool, native: every member decrypted, inflated and checked against its CRC-32:"
indented "$native/tools/ziptool/ziptool" test -P "$password" "$native/demo/one/setup.dat"
echo "-- ziptool.exe under Wine: the second volume of the three-volume set extracted into $out/ziptool:"
indented scripts/wine-run.sh "$windows/tools/ziptool/ziptool.exe" extract -o -P "$password" \
  -d "Z:${out//\//\\}\\ziptool" "Z:${windows//\//\\}\\demo\\three\\setup.dat2"

echo
if [ $status = 0 ]; then
  echo "== the demonstration ran to the end; the Windows programs ran from the $wine_arch build $wine_arch_why"
else
  echo "== a part of the demonstration did not end as expected (see above)"
fi
echo "   screenshots and logs: $out"
exit $status
