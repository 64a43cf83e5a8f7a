# The end-to-end scenarios' machine, runs and checks; sourced by scenarios.sh, which runs
# inside `scripts/wine-run.sh --script` (a fresh prefix of its own, WINE the Wine loader).
#
# The machine: the base product in C:\Program Files\LM4, a stand-in for the uninstaller
# delvora.exe in the system folder, a desktop folder of the prefix's own (demo/machine.sh),
# and the setup program with its volumes, readme.txt and license.txt in
# "C:\Дистрибутив ZI did 1O". A run is setup.exe worked by
# windriver through steps; checks look at the prefix's files from the host and ask Windows
# itself through e2e_probe.exe (shortcuts through the shell's link object, the registry).
# A failed check is printed and noted in a file (checks may run in a pipeline's subshell);
# the scenario fails at its end if any did.

build=${SETUP_E2E_BUILD:?the Windows build folder}
source_dir=${SETUP_SOURCE_DIR:?the source folder}
artifacts=${SETUP_E2E_ARTIFACTS:?the folder for screenshots}
scenario=${1:?the scenario}
drive_c=$WINEPREFIX/drive_c
user=$(ls "$drive_c/users" | grep -vx Public | head -n 1)
work=$(mktemp -d "${TMPDIR:-/tmp}/setup-e2e.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$artifacts"

base='C:\Program Files\LM4'
setup_dir='C:\Дистрибутив ZI did 1O'
system='C:\windows\system32'
programs="C:\\users\\$user\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs"
group="$programs\\ZI did 1O"
desktop="C:\\users\\$user\\Desktop"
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
shots=$(winpath "$artifacts")

# ---- The machine ----

prepare_machine() {  # prepare_machine [FOLDER]: the base product in FOLDER (default $base)
  bash "$source_dir/demo/machine.sh" "$drive_c" "$build/demo/VI4Diroz.exe" "${1:-$base}"
}

# stage_setup one|three [SETTINGS]: setup.exe (this build's, or the test build setup3 for
# three volumes) with its volumes, readme.txt and license.txt, and setup.ini when given
# (written as the setup reads it: Windows-1251, CR LF).
stage_setup() {
  local kind=$1 settings=${2:-} folder
  folder=$(host "$setup_dir")
  mkdir -p "$folder"
  if [ "$kind" = three ]; then
    cp "$build/app/setup3.exe" "$folder/setup.exe"
  else
    cp "$build/app/setup.exe" "$folder/setup.exe"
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
# the window releases it).
holders=0
hold() {
  holders=$((holders + 1))
  "$WINE" "$build/tests/app/e2e_probe.exe" hold "$1" >"$work/holder$holders.log" 2>&1 &
}

# ---- Runs ----

# run_setup EXPECTED_CODE: setup.exe worked by windriver through the steps on stdin (UTF-8,
# one a line); the exit code must be EXPECTED_CODE.
runs=0
run_setup() {
  local expected=$1 code
  runs=$((runs + 1))
  cat >"$work/steps$runs.txt"
  "$WINE" "$build/tools/windriver/windriver.exe" --timeout 30 "$setup_dir\\setup.exe" -- \
    "@$(winpath "$work/steps$runs.txt")" >"$work/run$runs.log" 2>&1
  code=$?
  if [ "$code" != "$expected" ]; then
    fail "run $runs: setup.exe ended with $code, expected $expected"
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
# shell's link object must read each so.
expect_links() {
  local link target arguments folder
  local files=()
  : >"$work/links.expected"
  while IFS='|' read -r link target arguments folder; do
    files+=("$link")
    printf 'target: %s\narguments: %s\nworking folder: %s\n' "$target" "$arguments" "$folder" \
      >>"$work/links.expected"
  done
  "$WINE" "$build/tests/app/e2e_probe.exe" link "${files[@]}" >"$work/links.txt" 2>&1
  expect_same "the shortcuts read through the shell" "$work/links.txt" <"$work/links.expected"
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
  for bmp in "$artifacts/$scenario"*.bmp; do
    [ -f "$bmp" ] && convert "$bmp" "${bmp%.bmp}.png" 2>/dev/null && rm -f "$bmp"
  done
  if [ -s "$work/failures" ]; then
    echo "scenario $scenario: $(wc -l <"$work/failures") check(s) failed" >&2
    exit 1
  fi
  echo "scenario $scenario: passed"
  exit 0
}
