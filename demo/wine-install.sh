#!/usr/bin/env bash
# wine-install.sh unattended|attended
#
# The demonstration's installation under Wine, in the prefix WINEPREFIX (WINE names the
# Wine loader): lays out the machine (demo/machine.sh: the base product in
# C:\Program Files\LM4 with our VI4Diroz.exe) and the setup folder
# "C:\Дистрибутив ZI did 1O" with setup.exe, setup.dat, readme.txt and license.txt, runs
# setup.exe, then prints what it installed (demo/installed.sh) and exits with its exit
# code.
#   unattended  [Main] AutoRun=1 in setup.ini; windriver watches and saves screenshots of
#               the main window, the progress window and the report into DEMO_OUT, and
#               answers the report (run it inside `scripts/wine-run.sh --script`)
#   attended    on the person's own display: they click through it
# Environment: DEMO_BUILD (the Windows build), DEMO_LINKINFO (the native linkinfo),
# DEMO_OUT (the folder for screenshots and logs).
set -uo pipefail
mode=$1
here=$(cd "$(dirname "$0")" && pwd)
build=${DEMO_BUILD:?}
out=${DEMO_OUT:?}
drive_c=$WINEPREFIX/drive_c
setup_host="$drive_c/Дистрибутив ZI did 1O"
setup_win='C:\Дистрибутив ZI did 1O\setup.exe'
main='ZIdid1O Install - Программа установки'

bash "$here/machine.sh" "$drive_c" "$build/demo/VI4Diroz.exe"
mkdir -p "$setup_host"
cp "$build/app/setup.exe" "$build/demo/one/setup.dat" "$here/beside/readme.txt" \
  "$here/beside/license.txt" "$setup_host/"

if [ "$mode" = unattended ]; then
  printf '[Main]\r\nAutoRun=1\r\n' >"$setup_host/setup.ini"
  shots="Z:${out//\//\\}"
  "$WINE" "$build/tools/windriver/windriver.exe" --timeout 60 "$setup_win" -- \
    "wait|$main" 'pause|100' "shot|$shots\\main.bmp" \
    'wait||TkForm' "shot|$shots\\progress.bmp" \
    'wait|Информация' 'pause|300' "shot|$shots\\report.bmp" 'click|Информация|OK' \
    >"$out/windriver.log" 2>&1
  code=$?
  for shot in main progress report; do
    convert "$out/$shot.bmp" "$out/$shot.png" 2>/dev/null && rm -f "$out/$shot.bmp"
  done
else
  "$WINE" "$setup_win" >"$out/wine.log" 2>&1
  code=$?
fi

# The setup does not wait for VI4Diroz; give it a moment to write its record.
if [ "$code" = 0 ]; then
  for _ in $(seq 50); do
    [ -f "$drive_c/Program Files/LM4/VI4Diroz.log" ] && break
    sleep 0.1
  done
fi
bash "$here/installed.sh" "$drive_c" "$code" "${DEMO_LINKINFO:?}"
exit "$code"
