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
# damaged_volume (the rollback leaves the folder as it was); and the command line, each with
# its installation log: very_silent, silent, system_account, help, unknown_switch,
# relative_dir, no_room (the simulated free space), unreadable_volume. The environment
# names the build (SETUP_E2E_BUILD) and the sources (SETUP_SOURCE_DIR); CTest sets them
# (tests/app).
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

# /VERYSILENT /SUPPRESSMSGBOXES with /DIR and /LOG: no window, no box, the product placed,
# the follow-up program not started, and the log telling it all.
scenario_very_silent() {
  prepare_machine
  stage_setup one $'[Main]\nInstallDir=C:\\Elsewhere'
  make_log_folder
  run_setup 0 /VERYSILENT /SUPPRESSMSGBOXES '/DIR=%PROGRAMFILESDIR%\LM4' "/LOG=$log"
  grep -q '(window shown' "$work/run1.log" && fail "a window was shown: $(cat "$work/run1.log")"
  grep -q '^\[' "$work/run1.log" && fail "a box was shown: $(cat "$work/run1.log")"
  expect_product_placed
  { echo "$header"; placed; shortcuts; } | expect_uninstall_list
  shortcut_fields | expect_links
  log_events "$log" >"$work/events.txt"
  { run_events
    printf '%s\n' "Программа установки \"$setup_dir\\$program\", версия 1.0" \
      'Установка без вопросов и без окон' "Ярлык \"$group\\ZI did 1O Info.lnk\" создан" \
      "Программа \"$base\\vi4diroz.exe\" не запускалась (установка без окон): запустите её на этом компьютере один раз от имени пользователя" \
      'Итог: установка выполнена; код завершения 0'
  } | expect_events "$work/events.txt"
  grep -q '^Командная строка: .*/VERYSILENT /SUPPRESSMSGBOXES /DIR=%PROGRAMFILESDIR%\\LM4 /LOG=C:\\logs\\setup.log$' \
    "$work/events.txt" || fail "the log does not give the command line"
  grep -q '^Итоговое сообщение (не показано): Установка задачника ZI did 1O успешно завершена\.' \
    "$work/events.txt" || fail "the log lacks the report"
  expect_no_record
}

# /SILENT: the progress window alone, the report in the log rather than a box (although the
# settings file asks for it), the follow-up program not started.
scenario_silent() {
  prepare_machine
  stage_setup one $'[Main]\nFinalMessage=1'
  make_log_folder
  run_setup 0 /SILENT "/LOG=$log"
  [ "$(grep '(window shown' "$work/run1.log")" = '(window shown: InstF3)' ] ||
    fail "not the progress window alone: $(cat "$work/run1.log")"
  grep -q '^\[' "$work/run1.log" && fail "a box was shown: $(cat "$work/run1.log")"
  expect_product_placed
  log_events "$log" >"$work/events.txt"
  { run_events; echo 'Установка без вопросов: показывается только окно хода установки'; } |
    expect_events "$work/events.txt"
  expect_no_record
}

# The system account, without a switch: the common folders, every box answered by the
# setup itself and logged with its answer (a settings value too long for the profile
# reader gives a warning box), the log in the sandbox's temporary folder.
scenario_system_account() {
  prepare_machine
  stage_setup one "$(printf '[Main]\nAutoRun=1\n[Setup]\nParams=%03000d' 0)"
  SETUP_SYSTEM_ACCOUNT=1 run_setup 0 /LOG
  group=$common_group
  expect_product_placed
  { echo "$header"; placed; shortcuts; } | expect_uninstall_list
  shortcut_fields | expect_links
  expect_absent "$programs\\ZI did 1O"
  local logs
  logs=$(ls "$(host 'C:\windows\temp')" | grep -E '^setup [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}-[0-9]{2}-[0-9]{2}\.log$')
  [ "$(echo "$logs" | grep -c .)" = 1 ] || fail "not one log in C:\\windows\\temp: $logs"
  log_events "C:\\windows\\temp\\$logs" >"$work/events.txt"
  { run_events
    printf '%s\n' 'Программа запущена от имени системы: ярлыки - для всех пользователей' \
      "Программная группа \"$common_group\" создана"
  } | expect_events "$work/events.txt"
  grep -q '^Сообщение "Предупреждение": Файл настроек .*значение \[Setup\] Params длиннее 2047 символов и не использовано\. -> OK (ответ программы)$' \
    "$work/events.txt" || fail "the warning box and its answer are not in the log"
  grep -q '^Сообщение "Информация": Установка задачника ZI did 1O успешно завершена\..* -> OK (ответ программы)$' \
    "$work/events.txt" || fail "the report and its answer are not in the log"
}

# /? shows the usage whatever else is given, installs nothing, and ends with 0.
scenario_help() {
  prepare_machine
  stage_setup one $'[Main]\nAutoRun=1'
  run_setup 0 /VERYSILENT /? /NOSUCH
  grep -q '^\[Информация\] Программа установки задачника ZI did 1O\.$' "$work/run1.log" ||
    fail "no usage box: $(cat "$work/run1.log")"
  grep -q '^1639 - неверная командная строка\.$' "$work/run1.log" || fail "the usage lacks the exit codes"
  expect_absent "$base\\UNINST"
}

# A switch the setup does not know: nothing installed, exit code 1639; under
# /SUPPRESSMSGBOXES the box goes to the log alone.
scenario_unknown_switch() {
  prepare_machine
  stage_setup one $'[Main]\nAutoRun=1'
  make_log_folder
  run_setup 1639 /SILENT /SUPPRESSMSGBOXES /NOSUCH "/LOG=$log"
  expect_absent "$base\\UNINST"
  log_events "$log" >"$work/events.txt"
  grep -q '^Сообщение "Ошибка": Неизвестный параметр командной строки "/NOSUCH"\..* -> OK (ответ программы)$' \
    "$work/events.txt" || fail "the log does not name the switch"
  echo 'Итог: неверная командная строка; код завершения 1639' | expect_events "$work/events.txt"
}

# /DIR that is not a full path: refused as a failed check.
scenario_relative_dir() {
  prepare_machine
  stage_setup one
  make_log_folder
  snapshot "$base" >"$work/before.txt"
  run_setup 4 /VERYSILENT /SUPPRESSMSGBOXES '/DIR=C:LM4' "/LOG=$log"
  refused_before_any_change '^Сообщение "Ошибка": Каталог "C:LM4", указанный в параметре /DIR, задан не полностью'
}

# Too little room on the installation folder's drive (the sandbox's simulated figure): the
# full-disk box names the drive and the figures, nothing is changed.
scenario_no_room() {
  prepare_machine
  stage_setup one
  make_log_folder
  snapshot "$base" >"$work/before.txt"
  SETUP_FREE_SPACE=C=20000 run_setup 4 /VERYSILENT /SUPPRESSMSGBOXES "/LOG=$log"
  refused_before_any_change '^Сообщение "Ошибка": Недостаточно места на диске C: для установки задачника ZI did 1O\. Требуется 1 МБ, свободно 0 МБ\.'
  grep -q '^Место на диске C: нужно [0-9]* байт, свободно 20000 байт$' "$work/events.txt" ||
    fail "the log lacks the room on drive C:"
}

# The test build's second volume cut short (its catalogue cannot be read): refused before
# the first volume is placed.
scenario_unreadable_volume() {
  prepare_machine
  stage_setup three
  make_log_folder
  cut_volume "$setup_dir\\setup.dat2"
  snapshot "$base" >"$work/before.txt"
  run_setup 4 /VERYSILENT /SUPPRESSMSGBOXES "/LOG=$log"
  refused_before_any_change '^Сообщение "Ошибка": Ошибка при чтении данных\. Вероятно, испорчен файл setup\.dat2\.'
  expect_absent "$system\\zidid1o.ocx"
}

if ! declare -F "scenario_$scenario" >/dev/null; then
  echo "scenarios.sh: no scenario '$scenario'" >&2
  exit 3
fi
"scenario_$scenario"
finish
