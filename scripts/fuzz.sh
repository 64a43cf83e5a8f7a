#!/usr/bin/env bash
# Builds the entry decoder's libFuzzer targets (preset `fuzz`: clang with AddressSanitizer,
# UndefinedBehaviorSanitizer and libFuzzer), writes their seeds from the repository's own test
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
targets=(shrink reduce implode inflate member archive)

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

status=0
for t in "${targets[@]}"; do
  corpus=$build/fuzz-corpus/$t
  crashes=$build/fuzz-crashes/$t
  regressions=fuzz/regressions/$t
  [ "$t" = archive ] && regressions=tests/archive/reject
  mkdir -p "$corpus" "$crashes" "$regressions" "$build/fuzz-seeds/$t"
  echo "fuzz: $t for ${seconds}s"
  if ! "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$crashes/" -print_final_stats=1 \
      "$corpus" "$build/fuzz-seeds/$t" "$regressions" >"$build/fuzz-$t.log" 2>&1; then
    echo "fuzz: $t FAILED (log: $build/fuzz-$t.log)"
    grep -E "ERROR|fuzz_$t:|SUMMARY" "$build/fuzz-$t.log" | head -5 || true
    status=1
  else
    grep -E "stat::number_of_executed_units|cov:" "$build/fuzz-$t.log" | tail -2 || true
  fi
done
exit $status
