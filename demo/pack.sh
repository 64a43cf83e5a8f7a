#!/usr/bin/env bash
# pack.sh OUT VOLUMES
#
# Packs the demonstration product (demo/product) into the data volumes of a setup program
# named setup.exe, with Info-ZIP zip and the program's archive password (zip -P), into the
# folder OUT:
#   VOLUMES 1   setup.dat: every member
#   VOLUMES 3   setup.dat (ZIdid1O\), setup.dat2 (_1C6\), setup.dat3 (SYSTEM\), for the test
#               build whose product asks for three volumes
# Every member is dated 2024-03-01 10:00 local time, so the volumes and the times the
# installation gives the files are the same on every run.
set -euo pipefail
out=$1
volumes=$2
password=4718293047182930471829304718293047
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$here/product/." "$work/"
find "$work" -exec touch -d '2024-03-01 10:00:00' {} +
mkdir -p "$out"
rm -f "$out"/setup.dat*
out=$(cd "$out" && pwd)

cd "$work"
zidid1o=(ZIdid1O/readme.txt ZIdid1O/ZIdid1O.chm ZIdid1O/ZIdid1O.ini)
bridge=(_1C6/Tasks/Begin.txt _1C6/Tasks/If.txt _1C6/Tasks/Table.txt _1C6/zidid1o.dll)
system=(SYSTEM/zidid1o.ocx)
pack() {  # pack VOLUME MEMBER...: -X leaves out the owner and the Unix times
  local volume=$1
  shift
  zip -q -X -P "$password" "$out/$volume" "$@"
}
case "$volumes" in
  1) pack setup.dat "${zidid1o[@]}" "${bridge[@]}" "${system[@]}" ;;
  3)
    pack setup.dat "${zidid1o[@]}"
    pack setup.dat2 "${bridge[@]}"
    pack setup.dat3 "${system[@]}"
    ;;
  *)
    echo "pack.sh: VOLUMES is 1 or 3, not '$volumes'" >&2
    exit 3
    ;;
esac
