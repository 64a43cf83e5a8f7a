#!/usr/bin/env bash
# The end-to-end scenarios of the native setup: the whole program (the headless toolkit and
# the POSIX sandbox, unattended) installing the demonstration product, in the build with
# the sanitizers, checking the sandbox's files afterwards as the Wine scenarios check
# Windows.
#
#   tests/app/native/scenarios.sh SCENARIO
#
# Scenarios: install (this build's product, one volume), install_three (the test build
# setup3: three volumes, a kept settings file, a newer system file, the desktop shortcut),
# damaged_volume (the rollback leaves the folder as it was). The environment names the
# build (SETUP_E2E_BUILD) and the sources (SETUP_SOURCE_DIR); CTest sets them (tests/app).
set -uo pipefail
. "$(dirname "$0")/../lib.sh"

scenario_install() {
  prepare_machine
  stage_setup one $'[Main]\nAutoRun=1'
  run_setup 0
  grep -q 'Установка задачника ZI did 1O успешно завершена.' "$work/run1.log" ||
    fail "the report was not shown"
  expect_product_placed
  { echo "$header"; placed; shortcuts; } | expect_uninstall_list
  shortcut_fields | expect_links
  started_in_base | expect_record
}

scenario_install_three() {
  prepare_machine
  stage_setup three $'[Main]\nAutoRun=1\nFinalMessage=0'
  put "$base\\ZIdid1O\\ZIdid1O.ini" 'settings the user made'
  put "$system\\zidid1o.ocx" 'a newer control' '2030-01-01 12:00:00'
  run_setup 0
  expect_files "$base" "$product" ZIdid1O/readme.txt ZIdid1O/ZIdid1O.chm _1C6/Tasks/Begin.txt
  expect_text "$base\\ZIdid1O\\ZIdid1O.ini" 'settings the user made'
  expect_text "$system\\zidid1o.ocx" 'a newer control'
  expect_absent "$base\\TEMP"
  { echo "$header"; placed; shortcuts; echo "$desktop\\ZI did 1O.lnk"; } | expect_uninstall_list
  { shortcut_fields; echo "$desktop\\ZI did 1O.lnk|$base\\ZIdid1O\\readme.txt||$base"; } | expect_links
  started_in_base | expect_record
}

scenario_damaged_volume() {
  prepare_machine
  stage_setup three $'[Main]\nAutoRun=1'
  put "$base\\ZIdid1O\\readme.txt" 'readme of an earlier installation'
  put "$base\\UNINST\\zidid1o1_0.log" 'the uninstall list of an earlier installation'
  damage_volume "$setup_dir\\setup.dat2"
  snapshot "$base" >"$work/before.txt"
  run_setup 2
  grep -q 'Вероятно, испорчен файл setup.dat2.' "$work/run1.log" ||
    fail "the rollback did not name setup.dat2"
  snapshot "$base" >"$work/after.txt"
  expect_same "the installation folder after the rollback" "$work/after.txt" <"$work/before.txt"
  expect_absent "$group"
  expect_no_record
}

if ! declare -F "scenario_$scenario" >/dev/null; then
  echo "scenarios.sh: no scenario '$scenario'" >&2
  exit 3
fi
"scenario_$scenario"
finish
