#!/usr/bin/env bash
# Makes the data volumes of the engine's scenario tests with Info-ZIP zip, encrypted with
# this build's archive password (zip -P), into the folder given (the build's
# tests/engine/volumes). Members are stored in the order of the command lines below, so
# tests can name them by index; every file is dated 2024-03-01 10:00 local time.
#   product/setup.dat     the product: its folders, a file replacing one of the base
#                         product, a read-only file, an INI file at the top and one below,
#                         two system files, an environment folder
#   three/setup.dat, setup.dat2, setup.dat3   one folder per volume
#   folderlast/setup.dat  files, then an empty folder as the last catalogue entry
#   revisit/setup.dat     members that leave a folder and come back to it later
#   samename/setup.dat    a read-only member of a folder the run skips, then members of the
#                         same file name in two other folders
#   ownfolder/setup.dat   a member inside the run's own UNINST folder
#   nofiles/setup.dat     folders only
set -euo pipefail
out=$1
password=4718293047182930471829304718293047
rm -rf "$out"
mkdir -p "$out/src" "$out/product" "$out/three" "$out/folderlast" "$out/revisit"
cd "$out/src"

put() {  # put PATH TEXT
  mkdir -p "$(dirname "$1")"
  printf '%s\n' "$2" > "$1"
  touch -d '2024-03-01 10:00:00' "$1"
}

put ZIdid1O/readme.txt 'ZI did 1O: read me first'
put ZIdid1O/ZIdid1O.chm 'the help file of ZI did 1O'
put ZIdid1O/Data/Tasks/tasks.dat 'task 1; task 2; task 3'
put _1C6/zidid1o.dll 'the 1C bridge'
put LM4Res.exe 'LM4Res, new version'
put ReadOnly.txt 'a read-only member'
chmod a-w ReadOnly.txt
put lm4teach.ini '[Teacher] new=1'
put Docs/LM4TEACH.INI '[Docs] new=1'
put SYSTEM/zidid1o.ocx 'system control'
put SYSTEM/sub/helper.dll 'system helper'
put DELPHI7/unit.pas 'unit ZIdid1O;'
zip -q -P "$password" ../product/setup.dat \
  ZIdid1O/readme.txt ZIdid1O/ZIdid1O.chm ZIdid1O/Data/Tasks/tasks.dat _1C6/zidid1o.dll \
  LM4Res.exe ReadOnly.txt lm4teach.ini Docs/LM4TEACH.INI SYSTEM/zidid1o.ocx \
  SYSTEM/sub/helper.dll DELPHI7/unit.pas

put One/1.txt 'first volume'
put One/more.txt 'first volume, second file'
put Two/2.txt 'second volume'
put Two/more.txt 'second volume, second file'
put Two/last.txt 'second volume, third file'
put Three/3.txt 'third volume'
zip -q -P "$password" ../three/setup.dat One/1.txt One/more.txt
zip -q -P "$password" ../three/setup.dat2 Two/2.txt Two/more.txt Two/last.txt
zip -q -P "$password" ../three/setup.dat3 Three/3.txt

mkdir -p Empty
zip -q -P "$password" ../folderlast/setup.dat ZIdid1O/readme.txt One/1.txt Empty/

put A/1.txt 'A, first'
put B/2.txt 'B, second'
put A/sub/3.txt 'A, third'
put A/4.txt 'A, fourth'
zip -q -P "$password" ../revisit/setup.dat A/1.txt B/2.txt A/sub/3.txt A/4.txt

mkdir -p "$out/samename"
put Skipped/same.txt 'skipped, read-only'
chmod a-w Skipped/same.txt
put One/same.txt 'One, same name'
put Two/same.txt 'Two, same name'
zip -q -P "$password" ../samename/setup.dat Skipped/same.txt One/same.txt Two/same.txt

# A member in one of the run's own folders, after an ordinary one; a volume of folders only.
mkdir -p "$out/ownfolder" "$out/nofiles"
put UNINST/zidid1o1_0.log 'a list of paths the uninstaller would delete'
zip -q -P "$password" ../ownfolder/setup.dat ZIdid1O/readme.txt UNINST/zidid1o1_0.log
mkdir -p Only/Folders
zip -q -P "$password" ../nofiles/setup.dat Only/ Only/Folders/
