#!/usr/bin/env bash
# machine.sh DRIVE_C VI4DIROZ [FOLDER]
#
# Lays out what the demonstration product needs on a machine whose drive C: is the host
# folder DRIVE_C (a Wine prefix's drive_c, or the native setup's sandbox):
# - the base product "Lumeda 4" in FOLDER (a Windows path on C:, by default
#   C:\Program Files\LM4, the folder the setup proposes): the five files the setup requires
#   there. VI4Diroz.exe is the program given (our small Windows program, or natively the
#   script standing for it), which the setup starts after an installation; the other four
#   are small files of ours that stand for the base product's data and programs;
# - a stand-in for the base product's uninstaller delvora.exe in the system folder, which
#   the product's uninstall shortcuts lead to;
# - a desktop folder of the machine's own (a fresh Wine prefix's desktop is a link to the
#   host user's home folder).
set -euo pipefail
drive_c=$1
vi4diroz=$2
folder=${3:-'C:\Program Files\LM4'}
folder=$drive_c/${folder:3}
folder=${folder//\\//}

for desktop in "$drive_c"/users/*/Desktop; do
  if [ -L "$desktop" ]; then rm "$desktop" && mkdir "$desktop"; fi
done

mkdir -p "$folder"
printf 'Lumeda 4: results of the pupils (stand-in)\r\n' >"$folder/results.dat"
for program in LM4Demo LM4Load LM4Res; do
  printf 'Lumeda 4: %s.exe (stand-in, never run)\r\n' "$program" >"$folder/$program.exe"
done
cp "$vi4diroz" "$folder/VI4Diroz.exe"
chmod +x "$folder/VI4Diroz.exe"

mkdir -p "$drive_c/windows/system32"
printf 'delvora.exe: the uninstaller of Lumeda (stand-in, never run)\r\n' \
  >"$drive_c/windows/system32/delvora.exe"
