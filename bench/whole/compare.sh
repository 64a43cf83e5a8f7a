#!/usr/bin/env bash
# Whole-program comparison of `ziptool` with Info-ZIP `unzip` on the same archives, side by
# side in one run: extraction to a RAM-backed folder, and testing without writes.
#
#   bench/whole/compare.sh [ZIPTOOL]     (default build/native/tools/ziptool/ziptool)
#
# Corpora are made once in $BENCH_DIR (default /dev/shm/lm4-bench) with Info-ZIP `zip`:
#   deflate    ~200 MB of text and binaries, zip -6
#   stored     the same files, zip -0
#   small      3,151 files of ~10 KB (32 MB) in nested folders, zip -6
#   encrypted  the files of `deflate`, zip -6 -P
# Times are medians of $RUNS runs (default 5, at least 5) by `hyperfine` after one warm-up
# run, the output folder emptied before each; the ratio is unzip's time divided by
# ziptool's, so above 1 means ziptool is faster. Peak memory is the resident size of one
# more run, and "calls/file" the system calls of one run under `strace -f -c` divided by
# the archive's members (folders included). Set ROWS to a space-separated list of row
# names (extract-stored, extract-small, extract-encrypted, extract-deflate, test-deflate,
# test-encrypted) to run only those; TASKSET (e.g. "taskset -c 0") runs both tools under it.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
ziptool=${1:-$root/build/native/tools/ziptool/ziptool}
bench=${BENCH_DIR:-/dev/shm/lm4-bench}
runs=${RUNS:-5}
[ "$runs" -ge 5 ] || runs=5
rows=${ROWS:-extract-stored extract-small extract-encrypted extract-deflate test-deflate test-encrypted}
read -r -a pin <<< "${TASKSET:-}"
password=bench-secret
[ -x "$ziptool" ] || { echo "no ziptool at $ziptool (cmake --preset native && cmake --build --preset native)" >&2; exit 3; }
for tool in hyperfine strace unzip zip python3; do
  command -v $tool >/dev/null || { echo "compare: $tool is missing (scripts/deps.sh installs it)" >&2; exit 3; }
done

mkdir -p "$bench"
corpus=$bench/corpus
if [ ! -f "$bench/.made-2" ]; then
  echo "making corpora in $bench ..."
  rm -rf "$corpus" "$bench"/*.zip && mkdir -p "$corpus/text" "$corpus/bin" "$corpus/small"
  # Text: the system's C and C++ headers, concatenated into 1 MB files until ~100 MB.
  find /usr/include -type f -name '*.h' -print0 | sort -z | xargs -0 cat > "$bench/text.all"
  n=0
  while [ "$(du -sm "$corpus/text" | cut -f1)" -lt 100 ]; do
    split -b 1M -d -a 3 "$bench/text.all" "$corpus/text/part$n-"; n=$((n + 1))
  done
  # Binaries: shared libraries, ~100 MB.
  find /usr/lib/x86_64-linux-gnu -maxdepth 1 -type f -name '*.so*' -size +200k -print0 | sort -z |
    while IFS= read -r -d '' f; do
      [ "$(du -sm "$corpus/bin" | cut -f1)" -ge 100 ] && break
      cp "$f" "$corpus/bin/"
    done
  # Small files: 3,151 pieces of 10,400 bytes of both kinds, folders of 100 in 3 levels.
  { cat "$bench/text.all" /usr/lib/x86_64-linux-gnu/libstdc++.so.6 | head -c 33M > "$bench/small.all"; } || true
  split -b 10400 -d -a 4 "$bench/small.all" "$bench/piece-"
  i=0
  for f in "$bench"/piece-*; do
    d=$corpus/small/d$((i / 1000))/e$(((i / 100) % 10)); mkdir -p "$d"; mv "$f" "$d/f$i.dat"
    i=$((i + 1)); [ $i -ge 3151 ] && break
  done
  rm -f "$bench"/piece-* "$bench/text.all" "$bench/small.all"
  (cd "$corpus" && zip -qr -6 "$bench/deflate.zip" text bin)
  (cd "$corpus" && zip -qr -0 "$bench/stored.zip" text bin)
  (cd "$corpus" && zip -qr -6 "$bench/small.zip" small)
  (cd "$corpus" && zip -qr -6 -P "$password" "$bench/encrypted.zip" text bin)
  touch "$bench/.made-2"
fi
out=$bench/out

# median SECONDS of `hyperfine` over $runs runs of one command (output folder emptied first).
median() {
  hyperfine -N --runs "$runs" --warmup 1 --prepare "rm -rf $out" --export-json "$bench/run.json" \
    --style none -i -- "$(printf '%q ' "${pin[@]}" "$@")" >/dev/null 2>"$bench/err.txt" || {
    echo "failed: $*" >&2; cat "$bench/err.txt" >&2; exit 1; }
  python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["results"][0]["median"])' "$bench/run.json"
}

# peak MEGABYTES of one run.
peak() {
  rm -rf "$out"
  /usr/bin/time -f '%M' -o "$bench/time.txt" "${pin[@]}" "$@" >/dev/null 2>&1 || true
  awk '{print $1 / 1024}' "$bench/time.txt"
}

# system CALLS per member of one run (all threads).
calls() {
  local members=$1; shift
  rm -rf "$out"
  strace -f -c -o "$bench/strace.txt" "${pin[@]}" "$@" >/dev/null 2>&1 || true
  awk -v m="$members" '$NF == "total" {print $(NF-2) / m}' "$bench/strace.txt"
}

members() { unzip -Z1 "$1" | wc -l; }

printf '%-22s %9s %9s %7s %9s %9s %12s %12s\n' case "unzip s" "ziptool s" ratio "unzip MB" \
  "ziptool MB" "unzip calls" "ziptool calls"
printf '%-22s %9s %9s %7s %9s %9s %12s %12s\n' "" "(median)" "(median)" "" "(peak)" "(peak)" \
  "(per file)" "(per file)"
row() {  # name, archive, unzip arguments..., --, ziptool arguments...
  local name=$1 archive=$2; shift 2
  local u=() z=()
  while [ "$1" != -- ]; do u+=("$1"); shift; done; shift; z=("$@")
  local n; n=$(members "$archive")
  local ut zt um zm uc zc
  ut=$(median unzip "${u[@]}"); zt=$(median "$ziptool" "${z[@]}")
  um=$(peak unzip "${u[@]}"); zm=$(peak "$ziptool" "${z[@]}")
  uc=$(calls "$n" unzip "${u[@]}"); zc=$(calls "$n" "$ziptool" "${z[@]}")
  printf '%-22s %9.3f %9.3f %6.2fx %9.1f %9.1f %12.1f %12.1f\n' "$name" "$ut" "$zt" \
    "$(awk "BEGIN{print ($zt > 0 ? $ut / $zt : 0)}")" "$um" "$zm" "$uc" "$zc"
}

for r in $rows; do
  case $r in
    extract-stored | extract-small | extract-deflate)
      a=$bench/${r#extract-}.zip
      row "$r" "$a" -qo "$a" -d "$out" -- extract -o -d "$out" "$a" ;;
    extract-encrypted)
      a=$bench/encrypted.zip
      row "$r" "$a" -qo -P "$password" "$a" -d "$out" -- extract -o -P "$password" -d "$out" "$a" ;;
    test-deflate)
      a=$bench/deflate.zip
      row "$r" "$a" -tq "$a" -- test "$a" ;;
    test-encrypted)
      a=$bench/encrypted.zip
      row "$r" "$a" -tq -P "$password" "$a" -- test -P "$password" "$a" ;;
    *) echo "compare: unknown row $r" >&2; exit 2 ;;
  esac
done
rm -rf "$out"
