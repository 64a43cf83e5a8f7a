#!/usr/bin/env bash
# Builds everything and runs every test: the native suites (with AddressSanitizer and
# UndefinedBehaviorSanitizer), then a Windows build's suites under Wine, then a short run of
# each fuzz target over its seeds, then the decode and archive suites under ThreadSanitizer.
# Any failure makes it exit non-zero. Safe to run again.
#
# The summary ends with the count of test cases, "N passed, N failed, N skipped", and one
# line per reason a case was skipped (scripts/test_results.py collects the cases of every
# suite; each case is also in build/test-results.tsv). The fixture archives of old ZIP
# programs stay outside the repository: their cases run when SETUP_FIXTURES_DIR names their
# folder (with MANIFEST.tsv; a folder without it is an error) and are skipped otherwise.
#
# The Windows suites run on the 32-bit build (the product) where this machine runs i386
# programs, and on the 64-bit build under 64-bit Wine where it cannot (scripts/wine-arch.sh
# decides once, and the choice is printed at the top and in the summary). The 32-bit build
# is made and checked to be PE32 i386 on every machine.
#
#   scripts/test.sh                           everything
#   SETUP_TEST_FILTER=REGEX scripts/test.sh   only the CTest tests whose name matches
#   SETUP_WINE_ARCH=win32|win64 scripts/test.sh   the Windows suites on that build
#   SETUP_FIXTURES_DIR=/path/to/fixtures scripts/test.sh   with the fixture archives' cases
set -euo pipefail
if [ -n "${SETUP_FIXTURES_DIR:-}" ]; then
  [ -f "$SETUP_FIXTURES_DIR/MANIFEST.tsv" ] ||
    { echo "SETUP_FIXTURES_DIR names a folder without MANIFEST.tsv: $SETUP_FIXTURES_DIR" >&2; exit 2; }
  SETUP_FIXTURES_DIR=$(cd "$SETUP_FIXTURES_DIR" && pwd)  # the tests run in other folders
  export SETUP_FIXTURES_DIR
fi
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
rm -f build/test-results.tsv  # written at the end, from this run's results only

scripts/deps.sh

read -r wine_arch wine_arch_why < <(scripts/wine-arch.sh)
windows="as a Russian Windows (code pages 1251/866); platform_tests and toolkit_tests also as a Western one (1252/437)"
echo "== Windows suites run on the $wine_arch build $wine_arch_why,"
echo "   $windows"
if [ -n "${SETUP_FIXTURES_DIR:-}" ]; then
  echo "== fixture archives of old ZIP programs: $SETUP_FIXTURES_DIR"
else
  echo "== fixture archives of old ZIP programs: none (SETUP_FIXTURES_DIR not set), their cases are skipped"
fi

jobs=$(nproc)
filter=()
[ -n "${SETUP_TEST_FILTER:-}" ] && filter=(-R "$SETUP_TEST_FILTER")

summary=()
status=0
results=()
# run_ctest BUILD_DIR ARGUMENTS...: ctest in that build; its tests leave their case-level
# results in BUILD_DIR/test-results (cmake/testing.cmake), emptied first so that nothing of an
# earlier run is counted.
run_ctest() {
  local build=$root/$1
  shift
  rm -rf "$build/test-results"
  mkdir -p "$build/test-results"
  results+=("$build/test-results")
  ctest --test-dir "$build" --output-junit "$build/test-results/ctest.xml" "$@"
}

step() {  # step NAME COMMAND...: runs a step and notes its outcome for the summary
  local name=$1
  shift
  if "$@"; then
    summary+=("$(printf '%-42s passed' "$name")")
  else
    summary+=("$(printf '%-42s FAILED' "$name")")
    status=1
  fi
}

echo "== build: native-asan"
cmake --preset native-asan >/dev/null
cmake --build --preset native-asan -j "$jobs"

for preset in $(printf '%s\n' win32 "$wine_arch" | sort -u); do
  echo "== build: $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done

# The product is a 32-bit Windows program, whatever build the suites ran on. Every program
# the win32 build links (as Ninja lists them; test data may have .exe names too) is checked.
win32_is_pe32() {
  local exe bad=0 count=0
  while IFS= read -r exe; do
    count=$((count + 1))
    [ "$(scripts/pe-arch.sh "build/win32/$exe")" = win32 ] || { echo "not PE32 i386: $exe" >&2; bad=1; }
  done < <(ninja -C build/win32 -t targets all | sed -n 's/^\(.*\.exe\): CXX_EXECUTABLE_LINKER.*/\1/p')
  echo "$count programs checked"
  [ $count -gt 0 ] && return $bad
}
echo "== the win32 build's programs are PE32 i386"
step "win32 programs are PE32 i386" win32_is_pe32

# setup.exe and setup3.exe as Windows loads them (import table, entry point, manifest,
# version resource, icon), in every Windows build made; no Wine needed.
for preset in $(printf '%s\n' win32 "$wine_arch" | sort -u); do
  echo "== the setup programs of $preset as Windows loads them"
  step "setup programs as Windows loads them ($preset)" \
    ctest --test-dir "build/$preset" -L pe --output-on-failure "${filter[@]}"
done

# One booted Wine prefix per architecture, copied for every Windows test run (booting takes
# 10-30 s).
template=$root/build/wine-template-$wine_arch
make_template() {
  local log=$template.log
  WINE_RUN_ARCH=$wine_arch scripts/wine-run.sh --make-template "$template" >"$log" 2>&1 ||
    { tail -n 5 "$log" >&2; return 1; }
}
if ! grep -qsx "#arch=$wine_arch" "$template/system.reg"; then
  echo "== preparing a $wine_arch Wine prefix"
  step "a $wine_arch Wine prefix booted" make_template
fi
export WINE_RUN_TEMPLATE=$template

if [ -x scripts/fuzz.sh ]; then
  echo "== fuzz targets, briefly"
  step "fuzz targets" scripts/fuzz.sh --brief
fi

echo "== tests under Wine ($wine_arch)"
step "tests under Wine ($wine_arch build)" \
  run_ctest "build/$wine_arch" -L wine --output-on-failure -j "$jobs" "${filter[@]}"

echo "== native tests (native-asan)"
step "native tests (native-asan)" \
  run_ctest build/native-asan -L native --output-on-failure -j "$jobs" "${filter[@]}"

# The decryption thread beside the decoder, under ThreadSanitizer: only the two suites that
# drive it are built.
echo "== build: native-tsan (decode_tests, archive_tests)"
cmake --preset native-tsan >/dev/null
cmake --build --preset native-tsan -j "$jobs"
echo "== decode and archive tests under ThreadSanitizer (native-tsan)"
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
step "decode and archive tests (native-tsan)" \
  run_ctest build/native-tsan -R '^(decode_tests|archive_tests)$' --output-on-failure -j "$jobs"

echo
echo "== summary"
printf '  %s\n' "${summary[@]}"
echo "  The Windows suites ran on the $wine_arch build $wine_arch_why,"
echo "  $windows."
cases=$(python3 scripts/test_results.py build/test-results.tsv "${results[@]}")
printf '%s\n' "$cases" | sed 's/^/  /'
case "$cases" in *", 0 failed,"*) ;; *) status=1 ;; esac
exit $status
