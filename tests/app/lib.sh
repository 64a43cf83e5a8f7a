# The end-to-end scenarios' machine, runs, checks and expectations, sourced by the
# scenarios: under Wine (wine/scenarios.sh, inside `scripts/wine-run.sh --script`: a fresh
# prefix of its own, WINE the prefix's Wine) and natively (native/scenarios.sh: the
# unattended `setup`, drive C: a fresh sandbox folder).
#
# The machine: the base product in C:\Program Files\LM4, a stand-in for the uninstaller
# delvora.exe in the system folder, a desktop folder of the machine's own
# (demo/machine.sh), and the setup program with its volumes, readme.txt and license.txt in
# "C:\Дистрибутив ZI did 1O". Under Wine a run is setup.exe worked by windriver through
# steps, and checks ask Windows itself through e2e_probe.exe (shortcuts through the shell's
# link object, the registry); natively the setup answers its boxes by itself, and linkinfo
# reads the shortcuts. Files are looked at from the host.
# A failed check is printed and noted in a file (checks may run in a pipeline's subshell);
# the scenario fails at its end if any did.

build=${SETUP_E2E_BUILD:?the build folder}
source_dir=${SETUP_SOURCE_DIR:?the source folder}
scenario=${1:?the scenario}
work=$(mktemp -d "${TMPDIR:-/tmp}/setup-e2e.XXXXXX")
trap 'rm -rf "$work"' EXIT
if [ -n "${WINEPREFIX:-}" ]; then
  wine=1
  drive_c=$WINEPREFIX/drive_c
  user=$(ls "$drive_c/users" | grep -vx Public | head -n 1)
  program=setup.exe
  vi4diroz=$build/demo/VI4Diroz.exe
else
  wine=""
  drive_c=$work/c  # a fresh sandbox
  mkdir -p "$drive_c"
  user=${USER:-user}  # as the POSIX backend names the sandbox's user
  program=setup
  vi4diroz=$source_dir/demo/vi4diroz/vi4diroz.sh
fi

base='C:\Program Files\LM4'
setup_dir='C:\Дистрибутив ZI did 1O'
system='C:\windows\system32'
programs="C:\\users\\$user\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs"
group="$programs\\ZI did 1O"
desktop="C:\\users\\$user\\Desktop"
# The all users' folders (/ALLUSERS, the system account), the same under Wine and natively.
common_group='C:\ProgramData\Microsoft\Windows\Start Menu\Programs\ZI did 1O'
common_desktop='C:\users\Public\Desktop'
main='ZIdid1O Install - Программа установки'

fail() {
  echo "FAILED: $*" >&2
  echo "$*" >>"$work/failures"
}

# The host path of a Windows path on drive C: or Z:, and the Windows path of a host path.
host() {
  local path=${1//\\//}
  case "$path" in
    C:* | c:*) printf '%s' "$drive_c${path:2}" ;;
    Z:* | z:*) printf '%s' "${path:2}" ;;
    *) printf '%s' "$path" ;;
  esac
}
winpath() {
  local path=$1
  printf 'Z:%s' "${path//\//\\}"
}
if [ -n "${SETUP_E2E_ARTIFACTS:-}" ]; then
  artifacts=$SETUP_E2E_ARTIFACTS
  mkdir -p "$artifacts"
  shots=$(winpath "$artifacts")
fi

# ---- The demonstration product, as the scenarios expect it installed ----

product=$source_dir/demo/product
# The members placed in the installation folder, in the volumes' order; the system member
# goes to the system folder.
members=(ZIdid1O/readme.txt ZIdid1O/ZIdid1O.chm ZIdid1O/ZIdid1O.ini _1C6/Tasks/Begin.txt
  _1C6/Tasks/If.txt _1C6/Tasks/Table.txt _1C6/zidid1o.dll)
system_member=SYSTEM/zidid1o.ocx

header='Удаление VI dez 1A|Удалить задачник VI dez 1A и связанные с ним компоненты?|Задачник VI dez 1A полностью удален.|Задачник VI dez 1A удален, за исключением следующих файлов:|'
placed() {  # the uninstall list's lines of the placed members
  local member
  for member in "${members[@]}"; do printf '%s\\%s\n' "$base" "${member//\//\\}"; done
}
shortcuts() {  # the uninstall list's lines of this build's four shortcuts
  printf '%s\n' "$group\\ZI did 1O Info.lnk" "$group\\ZI did 1O Readme.lnk" \
    "$base\\UNINST\\ZIdid1OUninstall.lnk" "$group\\ZI did 1O Uninstall.lnk"
}
# The four shortcuts as the shell reads them ("LINK|TARGET|ARGUMENTS|WORKING FOLDER").
shortcut_fields() {
  local uninstall="\"$base\\UNINST\\zidid1o1_0.log\""
  printf '%s\n' \
    "$group\\ZI did 1O Info.lnk|$base\\ZIdid1O\\ZIdid1O.chm||$base" \
    "$group\\ZI did 1O Readme.lnk|$base\\ZIdid1O\\readme.txt||$base" \
    "$base\\UNINST\\ZIdid1OUninstall.lnk|$system\\delvora.exe|$uninstall|$system" \
    "$group\\ZI did 1O Uninstall.lnk|$system\\delvora.exe|$uninstall|$system"
}

# The report of a run without problems, as windriver's lines.
success='Установка задачника ZI did 1O успешно завершена.|Ярлыки задачника ZI did 1O помещены в группу "ZI did 1O" раздела "Программы" меню "Пуск".|Для завершения установки будет запущена программа VI4Diroz.|После запуска этой программы перейдите в раздел со списком установленных сред (нажав [F4]) и убедитесь, что среда 1С:Предприятие (1C:Enterprise 8) найдена и настроена для использования. Если в списке доступных сред отсутствует среда 1C:Enterprise 8, то обновите базовый вариант задачника до версии не ниже 4.9.'
problems='Из-за указанных проблем задачник ZI did 1O может работать не вполне корректно.|Рекомендуется перезагрузить компьютер и повторно выполнить установку задачника ZI did 1O.'
started_in_base() {
  printf -- '-- VI4Diroz started\nworking folder: %s\n' "$base"
}

expect_product_placed() {
  expect_files "$base" "$product" "${members[@]}"
  expect_files "$system" "$product/SYSTEM" "${system_member#SYSTEM/}"
  expect_absent "$base\\TEMP"
}

# ---- The machine ----

prepare_machine() {  # prepare_machine [FOLDER]: the base product in FOLDER (default $base)
  bash "$source_dir/demo/machine.sh" "$drive_c" "$vi4diroz" "${1:-$base}"
}

# stage_setup one|three [SETTINGS]: setup.exe (this build's, or the test build setup3 for
# three volumes) with its volumes, readme.txt and license.txt, and setup.ini when given
# (written as the setup reads it: Windows-1251, CR LF).
stage_setup() {
  local kind=$1 settings=${2:-} folder
  folder=$(host "$setup_dir")
  mkdir -p "$folder"
  if [ "$kind" = three ]; then
    cp "$build/app/${program/setup/setup3}" "$folder/$program"
  else
    cp "$build/app/$program" "$folder/$program"
  fi
  cp "$build/demo/$kind"/setup.dat* "$source_dir/demo/beside/readme.txt" \
    "$source_dir/demo/beside/license.txt" "$folder/"
  if [ -n "$settings" ]; then
    printf '%s\n' "$settings" | iconv -f UTF-8 -t CP1251 | sed 's/$/\r/' >"$folder/setup.ini"
  fi
}

# put WINPATH TEXT [DATE]: a file as an earlier installation or the user left it.
put() {
  local file
  file=$(host "$1")
  mkdir -p "$(dirname "$file")"
  printf '%s\r\n' "$2" >"$file"
  touch -d "${3:-2020-01-01 12:00:00}" "$file"
}

# hold WINPATH: a program holding the file open in a window "Файл занят: NAME" (closing
# the window releases it); returns once the file is held.
holders=0
hold() {
  holders=$((holders + 1))
  local said=$work/holder$holders.log
  "$WINE" "$build/tests/app/e2e_probe.exe" hold "$1" >"$said" 2>&1 &
  for _ in $(seq 300); do
    grep -q '^holding ' "$said" && return
    sleep 0.1
  done
  fail "$1 was not held: $(cat "$said")"
}

# damage_volume WINPATH: a byte in the middle of the volume's first member's data changed.
damage_volume() {
  python3 - "$(host "$1")" <<'PY'
import struct, sys
with open(sys.argv[1], "r+b") as f:
    header = f.read(30)  # the local header: compressed size at 18, name and extra lengths at 26
    size, name, extra = struct.unpack("<I", header[18:22])[0], *struct.unpack("<HH", header[26:30])
    f.seek(30 + name + extra + 12 + (size - 12) // 2)  # past the 12-byte encryption header
    byte = f.read(1)
    f.seek(-1, 1)
    f.write(bytes([byte[0] ^ 0x5A]))
PY
}

# cut_volume WINPATH: the volume cut to half its length (its catalogue cannot be read).
cut_volume() {
  local volume
  volume=$(host "$1")
  head -c "$(($(stat -c %s "$volume") / 2))" "$volume" >"$work/cut" && cp "$work/cut" "$volume"
}

# ---- Runs ----

# run_setup EXPECTED_CODE [SWITCH...]: the setup program runs with the switches given, and
# its exit code must be EXPECTED_CODE. Under Wine windriver works setup.exe through the
# steps on stdin (UTF-8, one a line) and prints the whole exit code; natively the setup runs
# unattended and stdin is not read, and its POSIX exit status keeps the low eight bits of
# the code (1639 arrives as 103).
runs=0
run_setup() {
  local expected=$1 code
  shift
  runs=$((runs + 1))
  if [ -n "$wine" ]; then
    cat >"$work/steps$runs.txt"
    "$WINE" "$build/tools/windriver/windriver.exe" --timeout 30 "$setup_dir\\setup.exe" "$@" -- \
      "@$(winpath "$work/steps$runs.txt")" >"$work/run$runs.log" 2>&1
  else
    SETUP_SANDBOX=$drive_c "$(host "$setup_dir")/setup" "$@" >"$work/run$runs.log" 2>&1 </dev/null
  fi
  code=$?
  if [ -n "$wine" ]; then
    # windriver prints the whole code, which Wine's own exit status cuts to eight bits.
    local whole
    whole=$(tr -d '\r' <"$work/run$runs.log" | sed -n 's/^windriver: exit code //p')
    [ -n "$whole" ] && code=$whole
  else
    expected=$((expected % 256))
  fi
  if [ "$code" != "$expected" ]; then
    fail "run $runs: the setup ended with $code, expected $expected"
    cat "$work/run$runs.log" >&2
  fi
}

# ---- Checks ----

# expect_files WINFOLDER SOURCEFOLDER PATH...: each file placed byte for byte as the source
expect_files() {
  local folder=$1 source=$2 path
  shift 2
  for path in "$@"; do
    cmp -s "$source/$path" "$(host "$folder\\${path//\//\\}")" ||
      fail "$folder\\$path is not the product's $path"
  done
}
expect_text() {  # expect_text WINPATH TEXT: the file holds TEXT and a line end
  [ "$(cat "$(host "$1")" 2>/dev/null)" = "$2"$'\r' ] || fail "$1 does not hold \"$2\""
}
expect_exists() { [ -e "$(host "$1")" ] || fail "$1 is missing"; }
expect_absent() { [ ! -e "$(host "$1")" ] || fail "$1 should not be there"; }

# expect_same WHAT ACTUAL-FILE: the lines on stdin and the file's lines (CR LF dropped)
expect_same() {
  local what=$1 actual=$2
  if ! diff <(cat) <(tr -d '\r' <"$actual") >"$work/diff" 2>&1; then
    fail "$what differs (< expected, > found):"
    cat "$work/diff" >&2
  fi
}

# expect_uninstall_list: the uninstall list, read as Windows-1251, holds the lines on stdin.
expect_uninstall_list() {
  local list
  list=$(host "$base\\UNINST\\zidid1o1_0.log")
  if [ ! -f "$list" ]; then
    fail "no uninstall list"
    return
  fi
  iconv -f CP1251 -t UTF-8 "$list" >"$work/uninstall.txt"
  [ "$(tail -c 2 "$list" | od -An -tx1 | tr -d ' ')" = 0d0a ] || fail "the uninstall list does not end with CR LF"
  expect_same "the uninstall list" "$work/uninstall.txt"
}

# expect_links: stdin has one shortcut a line, "LINK|TARGET|ARGUMENTS|WORKING FOLDER"; the
# shell's link object (natively the platform's own reader) must read each so.
expect_links() {
  local link target arguments folder
  local files=()
  : >"$work/links.expected"
  while IFS='|' read -r link target arguments folder; do
    files+=("$link")
    printf 'target: %s\narguments: %s\nworking folder: %s\n' "$target" "$arguments" "$folder" \
      >>"$work/links.expected"
  done
  if [ -n "$wine" ]; then
    "$WINE" "$build/tests/app/e2e_probe.exe" link "${files[@]}" >"$work/links.txt" 2>&1
  else
    SETUP_SANDBOX=$drive_c "$build/tools/linkinfo/linkinfo" "${files[@]}" | grep -v '^[^ ]' |
      sed 's/^  //' >"$work/links.txt" 2>&1
  fi
  expect_same "the shortcuts read back" "$work/links.txt" <"$work/links.expected"
}

# expect_classes: stdin has "KEY|DEFAULT VALUE" a line (<absent> for none) under
# HKEY_CLASSES_ROOT.
expect_classes() {
  local key value
  local keys=()
  : >"$work/classes.expected"
  while IFS='|' read -r key value; do
    keys+=("$key")
    printf '%s\n' "$value" >>"$work/classes.expected"
  done
  "$WINE" "$build/tests/app/e2e_probe.exe" classes "${keys[@]}" >"$work/classes.txt" 2>&1
  expect_same "the registry under HKEY_CLASSES_ROOT" "$work/classes.txt" <"$work/classes.expected"
}

# expect_record: VI4Diroz.log holds the lines on stdin. The setup does not wait for the
# program it starts, so the record may come a little after setup.exe has ended.
expect_record() {
  cat >"$work/record.expected"
  local file
  file=$(host "$base\\VI4Diroz.log")
  for _ in $(seq 100); do
    [ -f "$file" ] && [ "$(tr -d '\r' <"$file")" = "$(cat "$work/record.expected")" ] && return
    sleep 0.1
  done
  if [ -f "$file" ]; then
    expect_same "the record of VI4Diroz" "$file" <"$work/record.expected"
  else
    fail "VI4Diroz was not started"
  fi
}
# expect_no_record: VI4Diroz was not started (checked last, after the other checks have
# given a started program time to write).
expect_no_record() {
  sleep 1
  expect_absent "$base\\VI4Diroz.log"
}

# log_events WINPATH: the installation log's lines without their time stamps, one a line;
# a failed check when the file has no byte-order mark, a line does not end with CR LF or
# lacks its stamp ("2026-12-13 10:41:07.123 +03:00 ").
log_events() {
  local file
  file=$(host "$1")
  if [ ! -f "$file" ]; then
    fail "no log $1"
    return
  fi
  [ "$(head -c 3 "$file" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "the log has no byte-order mark"
  [ "$(tail -c 2 "$file" | od -An -tx1 | tr -d ' ')" = 0d0a ] || fail "the log does not end with CR LF"
  tail -c +4 "$file" | python3 -c '
import re, sys
data = sys.stdin.buffer.read().decode("utf-8")
for line in data.split("\r\n")[:-1]:
    m = re.match(r"\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} [+-]\d\d:\d\d (.*)$", line)
    if m is None or "\n" in line or "\r" in line:
        print("FAILED: a line without its time stamp or with a lone line break: %r" % line,
              file=sys.stderr)
        sys.exit(1)
    print(m.group(1))
' || fail "the log's lines are not all stamped lines ending with CR LF"
}

# expect_events EVENTS-FILE: each line on stdin is one of the log's events (in any order).
expect_events() {
  local line
  while IFS= read -r line; do
    grep -qxF -- "$line" "$1" || fail "the log lacks: $line"
  done
}

# placed_events: the log's events for a first installation's placed files.
placed_events() {
  local member
  for member in "${members[@]}"; do printf 'Помещён "%s\\%s"\n' "$base" "${member//\//\\}"; done
  printf 'Помещён "%s\\%s"\n' "$system" "${system_member#SYSTEM/}"
}

# The installation log's path for the scenarios that ask for one, and its folder made.
log='C:\logs\setup.log'
make_log_folder() { mkdir -p "$(host 'C:\logs')"; }

# The lines every log of a run that reached the installation has, whatever its mode.
run_events() {
  printf '%s\n' "Каталог установки: \"$base\"" 'Проверка: базовый вариант задачника найден' \
    'Проверка: каталог доступен для записи' 'Проверки пройдены' \
    "Список для удаления \"$base\\UNINST\\zidid1o1_0.log\" записан, строк: 12"
  placed_events
}

# refused_before_any_change EXPECTED-BOX-PATTERN: the run just made ended with 4, left the
# installation folder as it was and logged the refusal's box.
refused_before_any_change() {
  snapshot "$base" >"$work/after.txt"
  expect_same "the installation folder after the refusal" "$work/after.txt" <"$work/before.txt"
  expect_absent "$group"
  log_events "$log" >"$work/events.txt"
  grep -q "$1" "$work/events.txt" || fail "the log lacks the refusal: $1"
  echo 'Итог: проверка перед установкой не пройдена, ничего не изменено; код завершения 4' |
    expect_events "$work/events.txt"
}

# snapshot WINFOLDER: every folder, and every file with its permissions, time and contents.
snapshot() {
  local folder
  folder=$(host "$1")
  (cd "$folder" && find . -type d | sort &&
    find . -type f -printf '%p %m %TY-%Tm-%Td %TT\n' | sort &&
    find . -type f -print0 | sort -z | xargs -0 -r sha1sum)
}

# finish: turns the scenario's screenshots into PNG and ends with the verdict.
finish() {
  local bmp
  for bmp in "${artifacts:-/nonexistent}/$scenario"*.bmp; do
    [ -f "$bmp" ] && convert "$bmp" "${bmp%.bmp}.png" 2>/dev/null && rm -f "$bmp"
  done
  if [ -s "$work/failures" ]; then
    echo "scenario $scenario: $(wc -l <"$work/failures") check(s) failed" >&2
    exit 1
  fi
  echo "scenario $scenario: passed"
  exit 0
}
