#!/usr/bin/env bash
# Installation speed: the whole installation of one generated product (about 200 MB in
# 2,000 files of mixed compressibility, bench/install/make_product.py) by the setup,
# against Info-ZIP `unzip -P` of the same volumes into an empty folder, side by side in one
# run, natively and under Wine:
#   - one volume (this build's descriptor: the program `setup`) and three volumes (the
#     test build `setup3`, whose descriptor asks for three);
#   - natively: the `native` build's unattended setup in a POSIX sandbox ([Main]
#     AutoRun=1, FinalMessage=0), its peak memory (/usr/bin/time), and how often its
#     progress bar moves (SETUP_PROGRESS_LOG): the longest time between two moves; the same
#     installation writing its installation log (/LOG, a line per file), runs taken in turn
#     with those without it; and ziptool extracting the same volumes (the reader alone);
#   - under Wine: setup.exe of the build that the Wine suites use (scripts/wine-arch.sh),
#     its peak memory as the Wine process's resident size, with a trivial Windows program's
#     for comparison (Wine's own share), and ziptool.exe extracting the same volumes (the
#     reader alone under Wine).
#   - a second product of 10,000 small files spread evenly over 100 folders, installed
#     natively from one volume with its members grouped by folder and from one with them
#     interleaved (each member in the next folder, as archives made from a list are);
#   - with BENCH_INSTALL_BASELINE=DIR (the `native` build folder of another commit, for
#     example the one before a change), that build's setup too, in turn with this one's;
#   - the ratios of setup.exe to setup and of ziptool.exe to ziptool (the Windows layers'
#     cost); for the first, the native setup runs again right before each setup.exe run.
# Every figure is the median of RUNS runs (default 5); the ratio is unzip's time divided by
# the setup's, so above 1 means the setup is faster. The product and its volumes are made
# once and kept in build/bench-install (BENCH_INSTALL_DIR). Installations, extractions and
# the Wine prefix go to a RAM-backed folder (BENCH_INSTALL_RUN, default
# /dev/shm/lm4-bench-install), so that the figures are the programs' own rather than the
# disk's; BENCH_INSTALL_RUN=build/bench-install/run measures on the build's disk.
# BENCH_INSTALL_WINE=0 leaves the runs under Wine out.
#
#   bench/install/run.sh          (after cmake --build --preset native and the Windows build)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
bench=${BENCH_INSTALL_DIR:-$root/build/bench-install}
runs=${RUNS:-5}
password=4718293047182930471829304718293047
native=$root/build/native
read -r wine_arch _ < <(scripts/wine-arch.sh)
windows=$root/build/$wine_arch
baseline=${BENCH_INSTALL_BASELINE:-}
programs=("$native/app/setup" "$native/app/setup3" "$native/tools/ziptool/ziptool")
[ -z "$baseline" ] || programs+=("$baseline/app/setup" "$baseline/app/setup3")
[ "${BENCH_INSTALL_WINE:-1}" = 0 ] || programs+=("$windows/app/setup.exe" "$windows/app/setup3.exe" \
  "$windows/tools/ziptool/ziptool.exe" "$windows/demo/VI4Diroz.exe")
for program in "${programs[@]}"; do
  [ -f "$program" ] || {
    echo "no $program: cmake --build --preset native and --preset $wine_arch first" >&2
    exit 3
  }
done

# ---- The product, made once ----
if [ ! -f "$bench/made" ]; then
  echo "making the product and its volumes in $bench ..."
  rm -rf "$bench" && mkdir -p "$bench/one" "$bench/three"
  python3 bench/install/make_product.py "$bench/product"
  # The demonstration product's files too, so the shortcuts have their targets.
  cp -r demo/product/. "$bench/product/"
  (
    cd "$bench/product"
    find . -type f -printf '%P\n' | LC_ALL=C sort >"$bench/members"
    zip -q -X -P "$password" "$bench/one/setup.dat" -@ <"$bench/members"
    count=$(wc -l <"$bench/members")
    split -n l/3 -d "$bench/members" "$bench/part"
    zip -q -X -P "$password" "$bench/three/setup.dat" -@ <"$bench/part00"
    zip -q -X -P "$password" "$bench/three/setup.dat2" -@ <"$bench/part01"
    zip -q -X -P "$password" "$bench/three/setup.dat3" -@ <"$bench/part02"
    echo "$count files"
  )
  touch "$bench/made"
fi
# The spread product: the same members packed grouped by folder and interleaved.
if [ ! -f "$bench/spread-made" ]; then
  echo "making the spread product and its volumes in $bench ..."
  rm -rf "$bench/spread" "$bench/grouped" "$bench/interleaved"
  mkdir -p "$bench/grouped" "$bench/interleaved"
  python3 bench/install/make_product.py --spread 100 "$bench/spread" 10000 40
  cp -r demo/product/. "$bench/spread/"
  (
    cd "$bench/spread"
    find . -type f -not -path './Many/*' -printf '%P\n' | LC_ALL=C sort >"$bench/spread-own"
    find Many -type f | LC_ALL=C sort >"$bench/spread-grouped"
    # file00000 in f000, file00001 in f001, ...: sorted by the file's name, each member
    # goes to the next folder.
    find Many -type f | awk -F/ '{print $NF "\t" $0}' | LC_ALL=C sort | cut -f2 \
      >"$bench/spread-interleaved"
    cat "$bench/spread-own" "$bench/spread-grouped" |
      zip -q -X -P "$password" "$bench/grouped/setup.dat" -@
    cat "$bench/spread-own" "$bench/spread-interleaved" |
      zip -q -X -P "$password" "$bench/interleaved/setup.dat" -@
  )
  touch "$bench/spread-made"
fi
files=$(wc -l <"$bench/members")
size_mb=$(du -sm --apparent-size "$bench/product" | cut -f1)
packed_mb=$(du -cm --apparent-size "$bench/one/setup.dat" | tail -n 1 | cut -f1)

work=${BENCH_INSTALL_RUN:-/dev/shm/lm4-bench-install}
[ -d "$(dirname "$work")" ] || work=$bench/run
rm -rf "$work" && mkdir -p "$work"
work=$(cd "$work" && pwd)
median() { sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
now() { date +%s.%N; }

# ---- Natively ----

# stage FOLDER one|three PROGRAM: the setup program named "setup" beside its volumes.
stage() {
  mkdir -p "$1"
  cp "$3" "$1/$(basename "$3" | sed 's/^setup3/setup/')"
  ln -f "$bench/$2"/setup.dat* "$1/" 2>/dev/null || cp "$bench/$2"/setup.dat* "$1/"
  printf '[Main]\r\nAutoRun=1\r\nFinalMessage=0\r\n' >"$1/setup.ini"
}

# native_install SET RUN [SWITCH...]: one installation by the setup staged in native-SET
# into a fresh sandbox; prints "SECONDS KB".
native_install() {
  local sandbox=$work/sandbox start end set=$1 run=$2
  shift 2
  rm -rf "$sandbox" && mkdir -p "$sandbox"
  bash demo/machine.sh "$sandbox" demo/vi4diroz/vi4diroz.sh
  rm -f "$work/progress-$set-$run.log"
  start=$(now)
  SETUP_SANDBOX=$sandbox SETUP_PROGRESS_LOG=$work/progress-$set-$run.log \
    /usr/bin/time -f '%M' -o "$work/time.txt" "$work/native-$set/setup" "$@" >"$work/setup.out" 2>&1 || {
    echo "the native setup failed:" >&2
    cat "$work/setup.out" >&2
    exit 1
  }
  end=$(now)
  echo "$(echo "$end - $start" | bc) $(tail -n 1 "$work/time.txt")"
}

# unzip_all one|three: unzip -P of the same volumes as the setup's into an empty folder;
# prints "SECONDS KB".
unzip_all() {
  local start end
  rm -rf "$work/unzip" && mkdir -p "$work/unzip"
  start=$(now)
  /usr/bin/time -f '%M' -o "$work/time.txt" bash -c \
    'for v in "$@"; do unzip -q -P "'"$password"'" "$v" -d "'"$work/unzip"'" || exit 1; done' \
    _ "$work/native-$1"/setup.dat* >/dev/null
  end=$(now)
  echo "$(echo "$end - $start" | bc) $(tail -n 1 "$work/time.txt")"
}

# ziptool_all one|three: the reader alone, ziptool extract of the same volumes into an empty
# folder; prints "SECONDS".
ziptool_all() {
  local start end volume
  rm -rf "$work/unzip" && mkdir -p "$work/unzip"
  start=$(now)
  for volume in "$work/native-$1"/setup.dat*; do
    "$native/tools/ziptool/ziptool" extract -P "$password" -d "$work/unzip" "$volume" >/dev/null
  done
  end=$(now)
  echo "$end - $start" | bc
}

# The longest time between two moves of the progress bar in a progress log, in seconds.
longest_still() {
  awk 'NR > 1 {d = $1 - t; if (d > m) m = d} {t = $1} END {printf "%.3f", m / 1e6}' "$1"
}

echo "Installation benchmark: $files files, $size_mb MB ($packed_mb MB packed), median of $runs runs,"
echo "installing into $work"
echo
declare -A result
for set in one three; do
  program=$native/app/setup
  [ $set = three ] && program=$native/app/setup3
  stage "$work/native-$set" $set "$program"
  : >"$work/setup-$set" && : >"$work/unzip-$set" && : >"$work/still-$set" && : >"$work/ziptool-$set"
  : >"$work/logged-$set"
  for run in $(seq "$runs"); do
    native_install $set "$run" >>"$work/setup-$set"
    native_install $set "$run-log" '/LOG=C:\install.log' >>"$work/logged-$set"
    unzip_all $set >>"$work/unzip-$set"
    ziptool_all $set >>"$work/ziptool-$set"
    longest_still "$work/progress-$set-$run.log" >>"$work/still-$set"
    echo >>"$work/still-$set"
  done
  result[native-setup-$set]=$(cut -d' ' -f1 "$work/setup-$set" | median)
  result[native-setup-mem-$set]=$(cut -d' ' -f2 "$work/setup-$set" | sort -n | tail -n 1)
  result[native-logged-$set]=$(cut -d' ' -f1 "$work/logged-$set" | median)
  result[native-unzip-$set]=$(cut -d' ' -f1 "$work/unzip-$set" | median)
  result[native-unzip-mem-$set]=$(cut -d' ' -f2 "$work/unzip-$set" | sort -n | tail -n 1)
  result[native-ziptool-$set]=$(median <"$work/ziptool-$set")
  result[still-$set]=$(sort -g "$work/still-$set" | tail -n 1)
done
# The baseline build's setup, in turn with this build's.
if [ -n "$baseline" ]; then
  for set in one three; do
    program=$native/app/setup baseline_program=$baseline/app/setup
    [ $set = three ] && program=$native/app/setup3 baseline_program=$baseline/app/setup3
    stage "$work/native-base-$set" $set "$baseline_program"
    : >"$work/base-$set" && : >"$work/again-$set"
    for run in $(seq "$runs"); do
      native_install base-$set "base-$run" >>"$work/base-$set"
      native_install $set "again-$run" >>"$work/again-$set"
    done
    result[native-base-$set]=$(cut -d' ' -f1 "$work/base-$set" | median)
    result[native-again-$set]=$(cut -d' ' -f1 "$work/again-$set" | median)
  done
fi
# Grouped and interleaved members, in turn.
for set in grouped interleaved; do
  stage "$work/native-$set" $set "$native/app/setup"
  : >"$work/setup-$set" && : >"$work/still-$set"
done
for run in $(seq "$runs"); do
  for set in grouped interleaved; do
    native_install $set "$run" >>"$work/setup-$set"
    longest_still "$work/progress-$set-$run.log" >>"$work/still-$set"
    echo >>"$work/still-$set"
  done
done
for set in grouped interleaved; do
  result[native-setup-$set]=$(cut -d' ' -f1 "$work/setup-$set" | median)
  result[still-$set]=$(sort -g "$work/still-$set" | tail -n 1)
done
rm -rf "$work/sandbox" "$work/unzip"

# ---- Under Wine (unless BENCH_INSTALL_WINE=0; the heredocs keep the block unindented) ----
if [ "${BENCH_INSTALL_WINE:-1}" != 0 ]; then
cat >"$work/wine.sh" <<'WINE'
# Runs inside scripts/wine-run.sh --script: the same installations by setup.exe, each right
# after the native setup's (so that the ratio of the two is not skewed by the machine's load
# changing between the native runs above and these), ziptool.exe extracting the same
# volumes, and a trivial Windows program; "NAME SECONDS KB EXIT-CODE" a line.
set -uo pipefail
drive_c=$WINEPREFIX/drive_c
now() { date +%s.%N; }
timed() {  # timed COMMAND...: "SECONDS KB EXIT-CODE"
  local start end
  start=$(now)
  /usr/bin/time -f '%M' -o "$work/wtime.txt" "$@" >"$work/wine.out" 2>&1
  local code=$?
  end=$(now)
  echo "$(echo "$end - $start" | bc) $(tail -n 1 "$work/wtime.txt") $code"
}
native_setup() {  # native_setup SET: "SECONDS KB EXIT-CODE" of the native setup of SET
  local sandbox=$work/sandbox
  chmod -R u+w "$sandbox" 2>/dev/null
  rm -rf "$sandbox" && mkdir -p "$sandbox"
  (cd "$root" && bash demo/machine.sh "$sandbox" demo/vi4diroz/vi4diroz.sh)
  SETUP_SANDBOX=$sandbox timed "$work/native-$1/setup"
}
for run in $(seq "$runs"); do
  for set in one three; do
    echo "native-$set $(native_setup $set)"
    rm -rf "$drive_c/Program Files/LM4" "$drive_c/windows/system32/zidid1o.ocx"
    find "$drive_c/users" -maxdepth 7 -name 'ZI did 1O*' -exec rm -rf {} + 2>/dev/null
    bash "$root/demo/machine.sh" "$drive_c" "$windows/demo/VI4Diroz.exe"
    echo "setup-$set $(timed "$WINE" "C:\\bench-$set\\setup.exe")"
    rm -rf "$work/wout" && mkdir -p "$work/wout"
    start=$(now)
    for volume in "$drive_c/bench-$set"/setup.dat*; do
      "$WINE" "$windows/tools/ziptool/ziptool.exe" extract -P "$password" \
        -d "Z:${work//\//\\}\\wout" "Z:${volume//\//\\}" >/dev/null 2>&1
    done
    echo "ziptool-$set $(echo "$(now) - $start" | bc)"
  done
  echo "trivial $(timed "$WINE" "$windows/tools/ziptool/ziptool.exe")"
done
WINE
for set in one three; do
  program=$windows/app/setup.exe
  [ $set = three ] && program=$windows/app/setup3.exe
  stage "$work/wine-$set" $set "$program"
done
# The prefix's drive C: gets the staged folders through its own setup of the run.
cat >"$work/wine-run.sh" <<WINE
for set in one three; do cp -al "$work/wine-\$set" "\$WINEPREFIX/drive_c/bench-\$set"; done
export root="$root" windows="$windows" work="$work" runs="$runs" password="$password"
. "$work/wine.sh"
WINE
template=$root/build/wine-template-$wine_arch
[ -f "$template/system.reg" ] && export WINE_RUN_TEMPLATE=$template
WINE_RUN_TIMEOUT=1800 TMPDIR=$work scripts/wine-run.sh --script "$work/wine-run.sh" >"$work/wine.txt" 2>"$work/wine.err" || {
  echo "the runs under Wine failed:" >&2
  cat "$work/wine.err" >&2
  exit 1
}
rm -rf "$work/wout"
wine_figure() {  # wine_figure NAME FIELD: the median of a field of the Wine results
  awk -v n="$1" -v f="$2" '$1 == n {print $f}' "$work/wine.txt" | median
}
if awk '$1 ~ /^(setup|native)-/ && $4 != 0 {bad = 1} END {exit !bad}' "$work/wine.txt"; then
  echo "setup.exe under Wine (or the native setup in turn with it) did not install without problems:" >&2
  cat "$work/wine.txt" >&2
  exit 1
fi

fi

ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
mb() { awk -v k="$1" 'BEGIN {printf "%.1f", k / 1024}'; }
sec() { awk -v s="$1" 'BEGIN {printf "%.2f", s}'; }
row() { printf '  %-44s %18s %18s\n' "$@"; }
row "" "one volume" "three volumes"
echo "natively (sandbox, the native build):"
row "setup, whole installation" "$(sec "${result[native-setup-one]}") s" \
  "$(sec "${result[native-setup-three]}") s"
row "setup with its installation log (/LOG)" "$(sec "${result[native-logged-one]}") s" \
  "$(sec "${result[native-logged-three]}") s"
row "ratio with /LOG / without (target under 1.05)" \
  "$(ratio "${result[native-logged-one]}" "${result[native-setup-one]}")" \
  "$(ratio "${result[native-logged-three]}" "${result[native-setup-three]}")"
row "unzip -P into an empty folder" "$(sec "${result[native-unzip-one]}") s" \
  "$(sec "${result[native-unzip-three]}") s"
row "ratio unzip / setup (target at least 1.3)" \
  "$(ratio "${result[native-unzip-one]}" "${result[native-setup-one]}")" \
  "$(ratio "${result[native-unzip-three]}" "${result[native-setup-three]}")"
row "ziptool extract (the reader alone)" "$(sec "${result[native-ziptool-one]}") s" \
  "$(sec "${result[native-ziptool-three]}") s"
row "ratio unzip / ziptool" \
  "$(ratio "${result[native-unzip-one]}" "${result[native-ziptool-one]}")" \
  "$(ratio "${result[native-unzip-three]}" "${result[native-ziptool-three]}")"
row "setup's peak memory (target under 16 MB)" "$(mb "${result[native-setup-mem-one]}") MB" \
  "$(mb "${result[native-setup-mem-three]}") MB"
row "unzip's peak memory" "$(mb "${result[native-unzip-mem-one]}") MB" \
  "$(mb "${result[native-unzip-mem-three]}") MB"
row "longest time the progress bar stood still" "$(sec "${result[still-one]}") s" \
  "$(sec "${result[still-three]}") s"
if [ -n "$baseline" ]; then
row "setup of the baseline build" "$(sec "${result[native-base-one]}") s" \
  "$(sec "${result[native-base-three]}") s"
row "setup of this build, in turn with it" "$(sec "${result[native-again-one]}") s" \
  "$(sec "${result[native-again-three]}") s"
row "ratio this build / baseline" \
  "$(ratio "${result[native-again-one]}" "${result[native-base-one]}")" \
  "$(ratio "${result[native-again-three]}" "${result[native-base-three]}")"
fi
echo "natively, 10,000 small files in 100 folders, one volume:"
row "" "grouped" "interleaved"
row "setup, whole installation" "$(sec "${result[native-setup-grouped]}") s" \
  "$(sec "${result[native-setup-interleaved]}") s"
row "ratio interleaved / grouped (target under 1.3)" "" \
  "$(ratio "${result[native-setup-interleaved]}" "${result[native-setup-grouped]}")"
row "longest time the progress bar stood still" "$(sec "${result[still-grouped]}") s" \
  "$(sec "${result[still-interleaved]}") s"
if [ "${BENCH_INSTALL_WINE:-1}" != 0 ]; then
echo "under Wine ($wine_arch build; unzip natively as above):"
row "setup.exe, whole installation" "$(sec "$(wine_figure setup-one 2)") s" \
  "$(sec "$(wine_figure setup-three 2)") s"
row "ratio unzip / setup.exe" \
  "$(ratio "${result[native-unzip-one]}" "$(wine_figure setup-one 2)")" \
  "$(ratio "${result[native-unzip-three]}" "$(wine_figure setup-three 2)")"
row "setup, in turn with setup.exe" "$(sec "$(wine_figure native-one 2)") s" \
  "$(sec "$(wine_figure native-three 2)") s"
row "ratio setup.exe / setup (target under 1.8)" \
  "$(ratio "$(wine_figure setup-one 2)" "$(wine_figure native-one 2)")" \
  "$(ratio "$(wine_figure setup-three 2)" "$(wine_figure native-three 2)")"
# The automatic start (AutoRun=1) is Timer1's tick, 200 ms after the first window is shown
# (front/mainwindow.cpp). setup.exe waits for it; the native setup's toolkit runs without a
# screen on a clock of its own that jumps to the next timer, so it never waits. The ratio
# below leaves that wait out of setup.exe's time: what the Windows layers cost.
autorun_wait=0.2
less_wait() { awk -v t="$1" -v w="$autorun_wait" 'BEGIN {print t - w}'; }
row "the same, less the automatic start's 200 ms" \
  "$(ratio "$(less_wait "$(wine_figure setup-one 2)")" "$(wine_figure native-one 2)")" \
  "$(ratio "$(less_wait "$(wine_figure setup-three 2)")" "$(wine_figure native-three 2)")"
row "ziptool.exe extract (the reader alone)" "$(sec "$(wine_figure ziptool-one 2)") s" \
  "$(sec "$(wine_figure ziptool-three 2)") s"
row "ratio ziptool.exe / ziptool (target under 2)" \
  "$(ratio "$(wine_figure ziptool-one 2)" "${result[native-ziptool-one]}")" \
  "$(ratio "$(wine_figure ziptool-three 2)" "${result[native-ziptool-three]}")"
row "Wine process's peak memory, setup.exe" "$(mb "$(wine_figure setup-one 3)") MB" \
  "$(mb "$(wine_figure setup-three 3)") MB"
row "the same for a trivial program (Wine's own)" "$(mb "$(wine_figure trivial 3)") MB" ""
row "a trivial program's start and end" "$(sec "$(wine_figure trivial 2)") s" ""
fi
rm -rf "$work"
