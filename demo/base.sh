#!/usr/bin/env bash
# base.sh FOLDER VI4DIROZ
#
# Lays out the base product "Lumeda 4" that the demonstration product is an add-on of, in
# FOLDER (the installation folder, C:\Program Files\LM4 as the setup proposes it): the
# five files the setup requires there. VI4Diroz.exe is the program given (our small
# Windows program, or natively the script standing for it), which the setup starts after
# the installation; the other four are small files of ours that stand for the base
# product's data and programs and are never run.
set -euo pipefail
folder=$1
vi4diroz=$2
mkdir -p "$folder"
printf 'Lumeda 4: results of the pupils (stand-in)\r\n' >"$folder/results.dat"
for program in LM4Demo LM4Load LM4Res; do
  printf 'Lumeda 4: %s.exe (stand-in, never run)\r\n' "$program" >"$folder/$program.exe"
done
cp "$vi4diroz" "$folder/VI4Diroz.exe"
chmod +x "$folder/VI4Diroz.exe"
