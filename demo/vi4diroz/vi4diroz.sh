#!/bin/sh
# VI4Diroz of the demonstration in the native sandbox, where the setup starts executables
# of the sandbox as host programs: it appends the same record as VI4Diroz.exe does to
# "VI4Diroz.log" beside itself, with its working folder named as the setup names it (drive
# C: is the sandbox folder SETUP_SANDBOX).
here=$(dirname "$0")
folder=$(pwd)
if [ -n "${SETUP_SANDBOX:-}" ]; then
  sandbox=$(cd "$SETUP_SANDBOX" && pwd)
  case "$folder" in
    "$sandbox"*) folder="C:$(printf '%s' "${folder#"$sandbox"}" | tr / '\\')" ;;
  esac
fi
{
  printf -- '-- VI4Diroz started\r\nworking folder: %s\r\n' "$folder"
  for argument in "$@"; do printf 'argument: %s\r\n' "$argument"; done
} >>"$here/VI4Diroz.log"
