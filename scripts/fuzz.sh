#!/usr/bin/env bash
# Builds the libFuzzer targets of the entry decoder and of the setup's own files and command
# line (preset `fuzz`: clang with AddressSanitizer, UndefinedBehaviorSanitizer and
# libFuzzer), writes their seeds from the repository's own test
# archives (and from the fixture archives of old ZIP programs where SETUP_FIXTURES_DIR names
# them), and runs every target on its seeds, its regression files (fuzz/regressions/<target>/)
# and the corpus kept from earlier runs.
#
#   scripts/fuzz.sh --brief     every target for 12 s (about a minute in all)
#   scripts/fuzz.sh SECONDS     every target for SECONDS
#   SETUP_FUZZ_BUILD_DIR=dir    build somewhere else than build/fuzz
#   SETUP_FIXTURES_DIR=dir      seeds also from the fixture archives in dir (with MANIFEST.tsv)
#
# Exits non-zero when a target crashed; the input that crashed it is kept as
# <build>/fuzz-crashes/<target>/crash-*. Minimise it (fuzz_<target> -minimize_crash=1), fix
# the fault and add the input to fuzz/regressions/<target>/ under a name that says what it
# guards.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

seconds=12
case "${1:-}" in
  --brief | "") ;;
  *[!0-9]*) echo "usage: $0 [--brief | SECONDS]" >&2; exit 2 ;;
  *) seconds=$1 ;;
esac

build=${SETUP_FUZZ_BUILD_DIR:-build/fuzz}
targets=(shrink reduce implode inflate member archive setup_files)

echo "fuzz: building in $build"
cmake --preset fuzz -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc)" \
  --target fuzz_make_seeds write_method_archives "${targets[@]/#/fuzz_}" >/dev/null

# Seeds: every member of the archives of every method's hand-built stream (written here), of
# the Info-ZIP archives of the decoder tests and, where SETUP_FIXTURES_DIR names them, of
# every fixture archive (with its password from the manifest).
rm -rf "$build/fuzz-seeds" "$build/fuzz-method-archives"
"$build/tests/archive/write_method_archives" "$build/fuzz-method-archives"
whole=("$build"/fuzz-method-archives/*.zip tests/decode/data/*.zip)
archives=()
for zip in "$build"/fuzz-method-archives/*.zip; do archives+=("$zip:legacy"); done
for zip in tests/decode/data/*.zip; do archives+=("$zip:secret"); done
if [ -n "${SETUP_FIXTURES_DIR:-}" ]; then
  fixtures=$SETUP_FIXTURES_DIR
  [ -f "$fixtures/MANIFEST.tsv" ] ||
    { echo "SETUP_FIXTURES_DIR names a folder without MANIFEST.tsv: $fixtures" >&2; exit 2; }
  while IFS=$'\t' read -r name password; do
    archives+=("$fixtures/archives/$name${password:+:$password}")
  done < <(awk -F'\t' 'NR > 1 { print $1 "\t" $8 }' "$fixtures/MANIFEST.tsv" | sort -u)
  whole+=("$fixtures"/archives/*)
  echo "fuzz: seeds also from the fixture archives in $fixtures"
else
  echo "fuzz: seeds from the repository's own archives (SETUP_FIXTURES_DIR not set)"
fi
"$build/fuzz/fuzz_make_seeds" "$build/fuzz-seeds" "${archives[@]}"
# The whole-archive target takes the archives as they are, and the hostile ones that
# archive_tests replays (a crasher of this target belongs there, not in fuzz/regressions).
mkdir -p "$build/fuzz-seeds/archive"
cp "${whole[@]}" tests/archive/reject/*.zip "$build/fuzz-seeds/archive/"
# The setup's own readers (fuzz/fuzz_setup_files.cpp): byte 0 picks the reader (4 + 0: a
# journal whose CRCs the target makes right), the rest is what it reads.
seeds=$build/fuzz-seeds/setup_files
mkdir -p "$seeds"
printf '\004SETUP-JOURNAL 1\r\n00000000 install-dir C:\\Program%%20Files\\LM4\r\n00000000 new-file C:\\LM4\\a.txt\r\n00000000 key-value .zi1o ZIdid1O.File\r\n00000000 commit C:\\LM4\\UNINST\\zidid1o1_0.log\r\n' >"$seeds/journal"
printf '\001[Main]\r\nInstallDir="%%PROGRAMFILESDIR%%\\LM4"\r\nAutoRun=1\r\n[ExcludeDir]\r\n1=_1C6\r\n' >"$seeds/settings"
printf '\002Title|Question|Done|Partial|\r\nC:\\LM4\\a.txt\r\nC:\\LM4\\\xc4\xe0\xed\xed\xfb\xe5.txt\r\n' >"$seeds/uninstall-list"
printf '\003setup.exe /VERYSILENT -suppressmsgboxes "/DIR=C:\\Program Files\\LM4\\" /LOG="C:\\x y.log" /x' >"$seeds/command-line"

status=0
for t in "${targets[@]}"; do
  corpus=$build/fuzz-corpus/$t
  crashes=$build/fuzz-crashes/$t
  # The decoders' regression files (decode_tests replays them), the archives archive_tests
  # rejects, and none yet for the setup's own readers.
  case $t in
    archive) regressions=(tests/archive/reject) ;;
    setup_files) regressions=() ;;
    *) regressions=(fuzz/regressions/$t) ;;
  esac
  mkdir -p "$corpus" "$crashes" "${regressions[@]}" "$build/fuzz-seeds/$t"
  echo "fuzz: $t for ${seconds}s"
  if ! "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$crashes/" -print_final_stats=1 \
      "$corpus" "$build/fuzz-seeds/$t" "${regressions[@]}" >"$build/fuzz-$t.log" 2>&1; then
    echo "fuzz: $t FAILED (log: $build/fuzz-$t.log)"
    grep -E "ERROR|fuzz_$t:|SUMMARY" "$build/fuzz-$t.log" | head -5 || true
    status=1
  else
    grep -E "stat::number_of_executed_units|cov:" "$build/fuzz-$t.log" | tail -2 || true
  fi
done
exit $status
