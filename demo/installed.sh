#!/usr/bin/env bash
# installed.sh DRIVE_C CODE LINKINFO
#
# Prints what the setup left on a machine whose drive C: is the host folder DRIVE_C (the
# native setup's sandbox, or a Wine prefix's drive_c) after it ended with exit code CODE:
# the files in C:\Program Files\LM4 and the system folder, the shortcuts read back (by
# LINKINFO, the platform's own Shell Link reader), the uninstall list converted from
# Windows-1251, and the record of VI4Diroz, which the setup starts after an installation.
set -uo pipefail
drive_c=$1
code=$2
linkinfo=$3
base="$drive_c/Program Files/LM4"

windows() {  # a host path under DRIVE_C as a Windows path
  local path=${1#"$drive_c"}
  printf 'C:%s' "${path//\//\\}"
}
indent() { sed 's/\r$//; s/^/    /'; }

echo "-- files in $(windows "$base"):"
(cd "$base" && find . -type f -printf '%P  (%s bytes)\n' | LC_ALL=C sort | tr / '\\' | indent)
echo "-- in the system folder:"
find "$drive_c/windows/system32" -maxdepth 1 -iname 'zidid1o*' -printf '%f  (%s bytes)\n' | indent

mapfile -t links < <(find "$drive_c/users" "$base" -name '*.lnk' \
  \( -path '*/Programs/ZI did 1O/*' -o -path '*/Desktop/*' -o -path '*/UNINST/*' \) | LC_ALL=C sort)
echo "-- shortcuts (${#links[@]}):"
for link in "${links[@]}"; do
  echo "    $(windows "$link")"
  "$linkinfo" "$link" | tail -n +2 | indent
done

list="$base/UNINST/zidid1o1_0.log"
echo "-- the uninstall list $(windows "$list"):"
if [ -f "$list" ]; then iconv -f CP1251 -t UTF-8 "$list" | indent; else echo "    (none)"; fi

echo "-- the record of VI4Diroz $(windows "$base/VI4Diroz.log"):"
if [ -f "$base/VI4Diroz.log" ]; then indent <"$base/VI4Diroz.log"; else echo "    (VI4Diroz was not started)"; fi

case "$code" in
  0) meaning="installed without problems" ;;
  1) meaning="installed with problems" ;;
  2) meaning="the run failed and was rolled back" ;;
  3) meaning="nothing was installed: the program ended before a run started" ;;
  *) meaning="the program did not end as the setup ends" ;;
esac
echo "-- exit code of the setup: $code ($meaning)"
