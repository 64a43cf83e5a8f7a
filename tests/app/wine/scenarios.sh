#!/usr/bin/env bash
# The end-to-end scenarios of setup.exe under Wine: the whole program installing the
# demonstration product, worked as a person would, in a fresh prefix each (Russian
# locale), checking what Windows ends up with.
#
#   scripts/wine-run.sh --script tests/app/wine/scenarios.sh SCENARIO
#
# Scenarios: clean_install, viewers, held_file, damaged_volume, read_only,
# preserved_and_system, second_install, quiet, settings_off, no_program_files_dir,
# killed_and_recovered; and the command line: very_silent, silent, all_users,
# unreadable_volume, small_drive, unknown_switch.
# The environment names the build (SETUP_E2E_BUILD), the sources (SETUP_SOURCE_DIR) and
# the folder for screenshots (SETUP_E2E_ARTIFACTS); CTest sets them (tests/app).
set -uo pipefail
. "$(dirname "$0")/../lib.sh"

# The proposed folder, the installation by the button, the report, and what Windows has
# afterwards: files, the system file, the uninstall list, shortcuts, VI4Diroz started in
# the installation folder without arguments.
scenario_clean_install() {
  prepare_machine
  stage_setup one
  run_setup 0 <<STEPS
wait|$main
expect|$main|$base
pause|300
shot|$shots\\${scenario}-main.bmp
click|$main|Установка
wait||TkForm
shot|$shots\\${scenario}-progress.bmp
expectlines|Информация|$success
pause|300
shot|$shots\\${scenario}-report.bmp
click|Информация|OK
STEPS
  expect_product_placed
  { echo "$header"; placed; shortcuts; } | expect_uninstall_list
  shortcut_fields | expect_links
  expect_absent "$desktop\\ZI did 1O.lnk"
  started_in_base | expect_record
}

# The description and the licence, re-flowed from their Windows-1251 files; then leaving
# without installing.
scenario_viewers() {
  prepare_machine
  stage_setup one
  local readme='Описание задачника [файл readme.txt]'
  local license='Лицензионное соглашение [файл license.txt]'
  run_setup 3 <<STEPS
click|$main|Описание задачника
expectlines|$readme|Электронный задачник ZI did 1O для системы 1С:Предприятие 8||Задачник ZI did 1O дополняет базовый вариант задачника Lumeda (версии не ниже 4.9) заданиями по программированию на встроенном языке системы 1С:Предприятие. Задания разбиты на группы, каждая группа посвящена одной теме: от простых вычислений до работы с таблицами значений и запросами.||Состав задачника:|- группа Begin: ввод и вывод данных, оператор присваивания (12 заданий);|- группа If: условный оператор и оператор выбора (10 заданий);|- группа Table: таблицы значений и запросы (8 заданий).||Для установки задачника нажмите кнопку "Установка". Программа установки проверит, что в выбранном каталоге уже установлен базовый вариант задачника Lumeda, скопирует файлы задачника, создаст в меню "Пуск" группу "ZI did 1O" с ярлыками и запустит программу VI4Diroz для настройки программных сред.||* Это демонстрационный дистрибутив программы установки: задания и файлы задачника в нем условные.|Copyright (c) группа Lumeda, 2024|
pause|300
shot|$shots\\${scenario}-readme.bmp
click|$readme|OK
gone|$readme
click|$main|Лицензионное соглашение
expectlines|$license|ЛИЦЕНЗИОННОЕ СОГЛАШЕНИЕ||Настоящее соглашение заключается между пользователем и группой Lumeda (далее - правообладатель) и определяет условия использования задачника ZI did 1O.||1. Правообладатель разрешает пользователю устанавливать задачник на любое число компьютеров учебного заведения и использовать его в учебных целях без ограничения срока.||2. Пользователь не вправе продавать задачник или его части, а также распространять измененные копии задачника.||3. Задачник предоставляется "как есть". Правообладатель не несет ответственности за ущерб, связанный с его использованием.||Устанавливая задачник, вы принимаете условия настоящего соглашения.|COPYRIGHT (C) LUMEDA, 2024|
key|$license|esc
gone|$license
click|$main|Выход
click|Подтверждение|Да
STEPS
  expect_absent "$base\\ZIdid1O"
  expect_absent "$base\\UNINST"
}

# Two files of an earlier installation held open by a running program: the first is
# released (its program closed) and "Повтор" places it; the second is given up with
# "Далее", keeps its old contents and is reported; VI4Diroz is not started then.
scenario_held_file() {
  prepare_machine
  stage_setup one
  put "$base\\ZIdid1O\\readme.txt" 'readme of an earlier installation'
  put "$base\\_1C6\\Tasks\\If.txt" 'tasks of an earlier installation'
  hold "$base\\ZIdid1O\\readme.txt"
  hold "$base\\_1C6\\Tasks\\If.txt"
  local retry='Возможно, прежняя версия файла используется в одном из работающих приложений. Закройте все приложения, кроме программы установки ZI did 1O, и повторите попытку обновления, нажав кнопку "Повтор".|При повторном возникновении ошибки нажмите кнопку "Далее".'
  run_setup 1 <<STEPS
wait|Файл занят: readme.txt
wait|Файл занят: If.txt
click|$main|Установка
expectlines|Предупреждение|Ошибка при обновлении файла "$base\\ZIdid1O\\readme.txt". $retry
pause|300
shot|$shots\\${scenario}-retry.bmp
close|Файл занят: readme.txt
gone|Файл занят: readme.txt
click|Предупреждение|Повтор
expectlines|Предупреждение|Ошибка при обновлении файла "$base\\_1C6\\Tasks\\If.txt". $retry
click|Предупреждение|Далее
expectlines|Информация|Установка задачника ZI did 1O завершена.|Ярлыки задачника ZI did 1O помещены в группу "ZI did 1O" раздела "Программы" меню "Пуск".|Не удалось обновить следующие файлы: |"$base\\_1C6\\Tasks\\If.txt".|$problems
pause|300
shot|$shots\\${scenario}-report.bmp
click|Информация|OK
STEPS
  expect_files "$base" "$product" ZIdid1O/readme.txt _1C6/Tasks/Begin.txt _1C6/Tasks/Table.txt
  expect_text "$base\\_1C6\\Tasks\\If.txt" 'tasks of an earlier installation'
  { echo "$header"; placed | grep -v 'If\.txt$'; shortcuts; } | expect_uninstall_list
  expect_no_record
}

# The test build's three volumes, the second damaged: the rollback's message names it, and
# the installation folder is byte for byte what it was (the earlier installation's files
# that the first volume replaced are back, with their times); no shortcut, file type or
# follow-up program.
scenario_damaged_volume() {
  prepare_machine
  stage_setup three
  put "$base\\ZIdid1O\\readme.txt" 'readme of an earlier installation'
  put "$base\\ZIdid1O\\ZIdid1O.chm" 'help of an earlier installation'
  put "$base\\ZIdid1O\\ZIdid1O.ini" 'settings the user made' '2023-05-05 08:00:00'
  put "$base\\UNINST\\zidid1o1_0.log" 'the uninstall list of an earlier installation'
  damage_volume "$setup_dir\\setup.dat2"
  snapshot "$base" >"$work/before.txt"
  run_setup 2 <<STEPS
click|$main|Установка
expectlines|Ошибка|Ошибка при чтении данных. Вероятно, испорчен файл setup.dat2.|Продолжение установки невозможно.
pause|300
shot|$shots\\${scenario}-rollback.bmp
click|Ошибка|OK
STEPS
  snapshot "$base" >"$work/after.txt"
  expect_same "the installation folder after the rollback" "$work/after.txt" <"$work/before.txt"
  expect_absent "$group"
  expect_absent "$desktop\\ZI did 1O.lnk"
  printf '%s\n' '.zid|<absent>' | expect_classes
  expect_no_record
}

# Files of an earlier installation made read-only: the file is replaced, and the read-only
# uninstall list is made writable and has the new lines added after its own.
scenario_read_only() {
  prepare_machine
  stage_setup one $'[Main]\nAutoRun=1\nFinalMessage=0'
  put "$base\\ZIdid1O\\readme.txt" 'readme of an earlier installation'
  chmod a-w "$(host "$base\\ZIdid1O\\readme.txt")"
  put "$base\\UNINST\\zidid1o1_0.log" "$(printf '%s\r\n%s' 'Удаление ZI did 1O 0.9|?|!|:|' "$base\\ZIdid1O\\old.txt" | iconv -f UTF-8 -t CP1251)"
  chmod a-w "$(host "$base\\UNINST\\zidid1o1_0.log")"
  run_setup 0 </dev/null
  expect_product_placed
  { printf '%s\n' 'Удаление ZI did 1O 0.9|?|!|:|' "$base\\ZIdid1O\\old.txt"; placed; shortcuts; } |
    expect_uninstall_list
  [ -n "$(find "$(host "$base\\UNINST\\zidid1o1_0.log")" -perm -u=w)" ] ||
    fail "the uninstall list stayed read-only"
  started_in_base | expect_record
}

# The test build (three volumes) over a settings file the user changed and a newer system
# file: the settings file is kept and still listed, the newer system file stays and is not
# listed; the file type is registered and the desktop shortcut made.
scenario_preserved_and_system() {
  prepare_machine
  stage_setup three
  put "$base\\ZIdid1O\\ZIdid1O.ini" 'settings the user made'
  put "$system\\zidid1o.ocx" 'a newer control' '2030-01-01 12:00:00'
  run_setup 0 <<STEPS
click|$main|Установка
expectlines|Информация|$success
click|Информация|OK
STEPS
  expect_files "$base" "$product" ZIdid1O/readme.txt ZIdid1O/ZIdid1O.chm _1C6/Tasks/Begin.txt
  expect_text "$base\\ZIdid1O\\ZIdid1O.ini" 'settings the user made'
  expect_text "$system\\zidid1o.ocx" 'a newer control'
  { echo "$header"; placed; shortcuts; echo "$desktop\\ZI did 1O.lnk"; } | expect_uninstall_list
  { shortcut_fields; echo "$desktop\\ZI did 1O.lnk|$base\\ZIdid1O\\readme.txt||$base"; } | expect_links
  expect_classes <<CLASSES
.zid|zid
zid|Задание ZI did 1O
zid\\DefaultIcon|$base\\VI4Diroz.exe,0
zid\\Shell|Open
zid\\Shell\\Open|Open
zid\\Shell\\Open\\command|"$base\\VI4Diroz.exe" "%1"
CLASSES
  started_in_base | expect_record
}

# The same product installed twice (automatic start, no report): the second run puts back
# a file the user damaged, leaves the system file that is not newer alone, and the
# uninstall list holds every path once; VI4Diroz is started by each run.
scenario_second_install() {
  prepare_machine
  stage_setup one $'[Main]\nAutoRun=1\nFinalMessage=0'
  run_setup 0 </dev/null
  put "$base\\ZIdid1O\\readme.txt" 'damaged by the user'
  local ocx
  ocx=$(host "$system\\zidid1o.ocx")
  printf 'changed, same time\r\n' >"$work/ocx" && touch -r "$ocx" "$work/ocx" && cp -p "$work/ocx" "$ocx"
  run_setup 0 </dev/null
  expect_files "$base" "$product" "${members[@]}"
  expect_text "$system\\zidid1o.ocx" 'changed, same time'
  { echo "$header"; placed; shortcuts; } | expect_uninstall_list
  { started_in_base; started_in_base; } | expect_record
}

# The automatic start without the report: nobody presses anything; the parameters from the
# settings file, with the setup's own folder for %STARTDIR%, reach VI4Diroz.
scenario_quiet() {
  prepare_machine
  stage_setup one $'[Main]\nAutoRun=1\nFinalMessage=0\n[Setup]\nParams="%STARTDIR%\\go.cfg" "второй аргумент" 3'
  run_setup 0 </dev/null
  expect_product_placed
  { started_in_base; echo "argument: $setup_dir\\go.cfg"; echo 'argument: второй аргумент'; echo 'argument: 3'; } |
    expect_record
}

# Start menu, desktop and follow-up program turned off (test build): the short report, no
# program group, no desktop shortcut, only the shortcut in UNINST, VI4Diroz not started.
scenario_settings_off() {
  prepare_machine
  stage_setup three $'[Main]\nAutoRun=1\n[Links]\nStartMenu=0\nDesktop=0\n[Setup]\nRun=0'
  run_setup 0 <<STEPS
expectlines|Информация|Установка задачника ZI did 1O успешно завершена.
pause|300
shot|$shots\\${scenario}-report.bmp
click|Информация|OK
STEPS
  expect_product_placed
  expect_absent "$group"
  expect_absent "$desktop\\ZI did 1O.lnk"
  { echo "$header"; placed; echo "$base\\UNINST\\ZIdid1OUninstall.lnk"; } | expect_uninstall_list
  expect_no_record
}

# No ProgramFilesDir value in the registry and no Program Files folder: the drive scan
# proposes C:\LM4, where the base product is, and the installation goes there.
scenario_no_program_files_dir() {
  # reg.exe of the prefix's own architecture edits the view that setup.exe of that
  # architecture reads.
  "$WINE" reg delete 'HKLM\Software\Microsoft\Windows\CurrentVersion' /v ProgramFilesDir /f \
    >"$work/reg.log" 2>&1 || fail "the ProgramFilesDir value was not deleted: $(cat "$work/reg.log")"
  mv "$drive_c/Program Files" "$drive_c/Program Files.moved"
  base='C:\LM4'
  prepare_machine
  stage_setup one
  run_setup 0 <<STEPS
wait|$main
expect|$main|C:\\LM4
pause|300
shot|$shots\\${scenario}-main.bmp
click|$main|Установка
expectlines|Информация|$success
click|Информация|OK
STEPS
  expect_product_placed
  { echo "$header"; placed; shortcuts; } | expect_uninstall_list
  started_in_base | expect_record
}

# ---- An interrupted installation ----

# bulk_volumes COUNT: the setup folder's three volumes hold COUNT files more (Bulk\...),
# enough for a run to be caught in the middle; their texts are "bulk file N".
bulk_volumes() {
  local count=$1 n volume src
  src=$work/bulk
  for n in $(seq 1 "$count"); do
    mkdir -p "$src/$((n % 3 + 1))/Bulk/F$((n % 7))"
    printf 'bulk file %s\r\n' "$n" >"$src/$((n % 3 + 1))/Bulk/F$((n % 7))/file$n.txt"
  done
  for volume in 1 2 3; do
    local name=setup.dat
    [ "$volume" = 1 ] || name=setup.dat$volume
    (cd "$src/$volume" && zip -q -r -P 4718293047182930471829304718293047 \
      "$(host "$setup_dir")/$name" Bulk)
  done
}

# bulk_placed: how many bulk files are in the installation folder.
bulk_placed() {
  find "$(host "$base")/Bulk" -type f 2>/dev/null | wc -l
}

# recover_after_kill WHAT: the next start after a kill undoes the stopped run, says so, and
# installs as usual: the product and the bulk files in place, no journal, backup or staging
# folder left.
recover_after_kill() {
  [ -f "$(host "$base")/SETUPRUN.JNL" ] || fail "$1: no journal of the stopped run"
  run_setup 0 <<STEPS
expectlines|Информация|Предыдущая установка задачника ZI did 1O была прервана. Сделанные ею изменения отменены.
click|Информация|OK
STEPS
  expect_files "$base" "$product" "${members[@]}"
  [ "$(bulk_placed)" = "$bulk" ] || fail "$1, recovered: $(bulk_placed) bulk files instead of $bulk"
  expect_absent "$base\\SETUPRUN.JNL"
  expect_absent "$base\\SETUPBAK"
  expect_absent "$base\\TEMP"
}

# The Unix process of setup.exe is killed: once while its run waits at the retry box for a
# held file (and a second setup.exe, started then, ends at once with 1618), and at moments
# chosen by the number of files placed. Between the kill and the new start every file holds
# its earlier or its new bytes; the new start recovers (recover_after_kill). At the end the
# uninstall list names each path once and no registry value of an unfinished run is left.
scenario_killed_and_recovered() {
  prepare_machine
  stage_setup three $'[Main]\nAutoRun=1\nFinalMessage=0\n[Setup]\nRun=0'
  put "$base\ZIdid1O\readme.txt" 'readme of an earlier installation'
  put "$base\_1C6\Tasks\If.txt" 'tasks of an earlier installation'
  bulk=1500
  bulk_volumes "$bulk"

  local holder first tries
  "$WINE" "$build/tests/app/e2e_probe.exe" hold "$base\ZIdid1O\readme.txt" >"$work/holder.log" 2>&1 &
  holder=$!
  sleep 2
  "$WINE" "$(host "$setup_dir")/setup.exe" >"$work/first.log" 2>&1 &
  first=$!
  for tries in $(seq 600); do
    [ -d "$(host "$base")/SETUPBAK" ] && break  # the held file's turn has come
    sleep 0.1
  done
  sleep 1
  run_setup 1618 <<STEPS
expectlines|Ошибка|Программа установки задачника ZI did 1O уже запущена.
click|Ошибка|OK
STEPS
  kill -9 "$first" "$holder" 2>/dev/null
  wait "$first" "$holder" 2>/dev/null
  expect_text "$base\ZIdid1O\readme.txt" 'readme of an earlier installation'
  recover_after_kill "killed at the retry box"

  local at pid file
  for at in 50 500 1000; do
    rm -rf "$(host "$base")/Bulk"  # placed anew by each try
    "$WINE" "$(host "$setup_dir")/setup.exe" >"$work/killed$at.log" 2>&1 &
    pid=$!
    tries=0
    while [ "$(bulk_placed)" -lt "$at" ] && kill -0 "$pid" 2>/dev/null && [ $tries -lt 6000 ]; do
      sleep 0.01
      tries=$((tries + 1))
    done
    kill -9 "$pid" 2>/dev/null || { fail "the setup ended before $at files were placed"; continue; }
    wait "$pid" 2>/dev/null
    for file in "$(host "$base")/ZIdid1O/readme.txt" "$(host "$base")/_1C6/Tasks/If.txt"; do
      cmp -s "$file" "$product/${file#"$(host "$base")/"}" || grep -q 'earlier installation' "$file" ||
        fail "after the kill at $at files, $file holds something else"
    done
    while read -r file; do
      grep -q '^bulk file [0-9]*' "$file" || fail "after the kill at $at files, $file is cut short"
    done < <(find "$(host "$base")/Bulk" -type f 2>/dev/null)
    recover_after_kill "killed at $at files"
  done

  local lines
  lines=$(iconv -f CP1251 -t UTF-8 "$(host "$base\\UNINST\\zidid1o1_0.log")" | tr -d '\r' | sort | uniq -d)
  [ -z "$lines" ] || fail "the uninstall list names some paths twice: $lines"
  "$WINE" "$build/tests/app/e2e_probe.exe" value 'SOFTWARE\Lumeda\ZI did 1O\Setup' PendingRun \
    >"$work/pending.txt" 2>&1
  expect_same "the registry value of an unfinished run" "$work/pending.txt" <<<'<absent>'
}

# /VERYSILENT /SUPPRESSMSGBOXES /DIR /LOG, the log's name with a blank: no window of
# setup.exe is ever visible (polled every 10 ms from the start to the end), the product is
# placed, VI4Diroz is not started, and the log names every placed file.
scenario_very_silent() {
  prepare_machine
  stage_setup one
  make_log_folder
  log='C:\logs\setup run.log'
  run_setup 0 /VERYSILENT /SUPPRESSMSGBOXES '/DIR=%PROGRAMFILESDIR%\LM4' "/LOG=$log" <<STEPS
watch|
STEPS
  tr -d '\r' <"$work/run1.log" | grep -qx 'windriver: watched [0-9]* polls' ||
    fail "windows of setup.exe were seen: $(cat "$work/run1.log")"
  expect_product_placed
  { echo "$header"; placed; shortcuts; } | expect_uninstall_list
  shortcut_fields | expect_links
  log_events "$log" >"$work/events.txt"
  { run_events; echo 'Итог: установка выполнена; код завершения 0'; } | expect_events "$work/events.txt"
  expect_no_record
}

# /SILENT /SUPPRESSMSGBOXES over a file that a running program holds: the progress window
# is the only window (and the application's task-bar window, which has no size); the retry
# box is answered by the setup itself, "Повтор" five times a second apart, then "Далее",
# each answer in the log; the file is reported, so the exit code is 1. The progress
# window's picture is kept.
scenario_silent() {
  prepare_machine
  stage_setup one
  put "$base\\ZIdid1O\\readme.txt" 'readme of an earlier installation'
  hold "$base\\ZIdid1O\\readme.txt"
  make_log_folder
  run_setup 1 /SILENT /SUPPRESSMSGBOXES "/LOG=$log" <<STEPS
watch|$shots\\${scenario}-progress.bmp||TkForm|ZIdid1O Install|TkApplication
STEPS
  tr -d '\r' <"$work/run1.log" |
    grep -q '^windriver: watched [0-9]* polls;  \[TkForm\] in [0-9]*.*; picture saved$' ||
    fail "the progress window was not seen alone: $(cat "$work/run1.log")"
  expect_text "$base\\ZIdid1O\\readme.txt" 'readme of an earlier installation'
  expect_files "$base" "$product" ZIdid1O/ZIdid1O.chm _1C6/Tasks/Begin.txt
  log_events "$log" >"$work/events.txt"
  # The retry box's answers, in order (the box's text names the held file).
  grep -F "Сообщение \"Предупреждение\": Ошибка при обновлении файла \"$base\\ZIdid1O\\readme.txt\". " \
    "$work/events.txt" | sed 's/.* -> //' >"$work/answers.txt"
  printf '%s\n' 'Повтор (ответ программы)' 'Повтор (ответ программы)' 'Повтор (ответ программы)' \
    'Повтор (ответ программы)' 'Повтор (ответ программы)' 'Далее (ответ программы)' |
    expect_same "the answers to the retry box in the log" "$work/answers.txt"
  echo 'Итог: установка выполнена с проблемами (см. итоговое сообщение); код завершения 1' |
    expect_events "$work/events.txt"
  expect_no_record
}

# /ALLUSERS (the test build, which has a desktop shortcut too): the program group and the
# desktop shortcut in the all users' folders, the uninstall list naming them.
scenario_all_users() {
  prepare_machine
  stage_setup three
  run_setup 0 /VERYSILENT /SUPPRESSMSGBOXES /ALLUSERS <<STEPS
watch|
STEPS
  group=$common_group
  expect_product_placed
  { echo "$header"; placed; shortcuts; echo "$common_desktop\\ZI did 1O.lnk"; } | expect_uninstall_list
  { shortcut_fields; echo "$common_desktop\\ZI did 1O.lnk|$base\\ZIdid1O\\readme.txt||$base"; } | expect_links
  expect_absent "$programs\\ZI did 1O"
  expect_absent "$desktop\\ZI did 1O.lnk"
}

# The test build's second volume cut short: its catalogue cannot be read, so the run is
# refused before the first volume is placed (exit code 4, the folder as it was).
scenario_unreadable_volume() {
  prepare_machine
  stage_setup three
  make_log_folder
  cut_volume "$setup_dir\\setup.dat2"
  snapshot "$base" >"$work/before.txt"
  run_setup 4 /VERYSILENT /SUPPRESSMSGBOXES "/LOG=$log" <<STEPS
watch|
STEPS
  refused_before_any_change '^Сообщение "Ошибка": Ошибка при чтении данных\. Вероятно, испорчен файл setup\.dat2\.'
  expect_absent "$system\\zidid1o.ocx"
}

# A drive too small for the product: S: is a small file system of its own (a private
# mount), holding the base product with a few kilobytes to spare. The run is refused for
# space before any change. Skipped (exit code 77) where the machine allows no private mount.
scenario_small_drive() {
  local small=$work/small
  mkdir -p "$small"
  if [ -z "${WINE_RUN_PRIVATE_MOUNTS:-}" ]; then
    echo "scenario small_drive: skipped: the run has no mount namespace of its own"
    exit 77
  fi
  if ! mount -t tmpfs -o size=4m tmpfs "$small" 2>"$work/mount.log"; then
    echo "scenario small_drive: skipped: no small file system can be mounted: $(cat "$work/mount.log")"
    exit 77
  fi
  trap "umount '$small' 2>/dev/null; rm -rf '$work'" EXIT
  prepare_machine
  cp -r "$(host "$base")" "$small/LM4"
  # Room for the base product and 12 KiB more: the product needs a cluster per file alone.
  local used
  used=$(df --output=used -B1 "$small" | tail -n 1)
  mount -o remount,size=$((used + 12 * 1024)) "$small" || fail "the file system was not made smaller"
  ln -s "$small" "$WINEPREFIX/dosdevices/s:"
  base='S:\LM4'
  stage_setup one
  make_log_folder
  (cd "$small" && find . | sort && find . -type f | sort | xargs sha1sum) >"$work/before.txt"
  run_setup 4 /VERYSILENT /SUPPRESSMSGBOXES '/DIR=S:\LM4' "/LOG=$log" <<STEPS
watch|
STEPS
  (cd "$small" && find . | sort && find . -type f | sort | xargs sha1sum) >"$work/after.txt"
  expect_same "drive S: after the refusal" "$work/after.txt" <"$work/before.txt"
  log_events "$log" >"$work/events.txt"
  grep -q '^Сообщение "Ошибка": Недостаточно места на диске S: для установки задачника ZI did 1O\. ' \
    "$work/events.txt" || fail "the log lacks the refusal for space: $(cat "$work/events.txt")"
  grep -q '^Место на диске S: нужно [0-9]* байт, свободно [0-9]* байт$' "$work/events.txt" ||
    fail "the log lacks the room on S:"
  expect_absent "$group"
}

# A switch setup.exe does not know: its box names it and nothing is installed (1639);
# under /SUPPRESSMSGBOXES no window shows and the log names it.
scenario_unknown_switch() {
  prepare_machine
  stage_setup one $'[Main]\nAutoRun=1'
  make_log_folder
  run_setup 1639 /NOSUCH <<STEPS
expectlines|Ошибка|Неизвестный параметр командной строки "/NOSUCH".|Установка не выполнялась.||Список параметров и кодов завершения: setup.exe /?
pause|300
shot|$shots\\${scenario}-box.bmp
click|Ошибка|OK
STEPS
  run_setup 1639 /SUPPRESSMSGBOXES '/DIR=C:\Other' -x "/LOG=$log" <<STEPS
watch|
STEPS
  log_events "$log" >"$work/events.txt"
  grep -q '^Сообщение "Ошибка": Неизвестный параметр командной строки "-x"\..* -> OK (ответ программы)$' \
    "$work/events.txt" || fail "the log does not name the switch"
  expect_absent "$base\\UNINST"
  expect_absent 'C:\Other'
}

if ! declare -F "scenario_$scenario" >/dev/null; then
  echo "scenarios.sh: no scenario '$scenario'" >&2
  exit 3
fi
"scenario_$scenario"
finish
