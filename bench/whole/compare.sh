#!/usr/bin/env bash
# Whole-program comparison of `ziptool` with Info-ZIP `unzip` on the same archives, side by
# side in one run: extraction to a RAM-backed folder and testing without writes.
#
#   bench/whole/compare.sh [ZIPTOOL]     (default build/native/tools/ziptool/ziptool)
#
# Corpora are made once in $BENCH_DIR (default /dev/shm/lm4-bench) with Info-ZIP `zip`:
#   large-deflate  ~200 MB of text and binaries, zip -6
#   large-stored   the same files, zip -0
#   small-files    3,000 files, ~60 MB, in nested folders, zip -6
#   encrypted      ~100 MB of the text and binaries, zip -6 -P
# Every figure is the best of $RUNS runs (default 3); the ratio is unzip's time divided by
# ziptool's, so above 1 means ziptool is faster. Peak memory is the largest resident size.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
ziptool=${1:-$root/build/native/tools/ziptool/ziptool}
bench=${BENCH_DIR:-/dev/shm/lm4-bench}
runs=${RUNS:-3}
password=bench-secret
[ -x "$ziptool" ] || { echo "no ziptool at $ziptool (cmake --preset native && cmake --build --preset native)" >&2; exit 3; }

mkdir -p "$bench"
corpus=$bench/corpus
if [ ! -f "$bench/.made" ]; then
  echo "making corpora in $bench ..."
  rm -rf "$corpus" && mkdir -p "$corpus/text" "$corpus/bin" "$corpus/small"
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
  # Small files: 3,000 pieces of ~20 KB of both kinds, 30 folders of 100 in 3 levels.
  { cat "$bench/text.all" /usr/lib/x86_64-linux-gnu/libstdc++.so.6 | head -c 60M > "$bench/small.all"; } || true
  split -b 20k -d -a 4 "$bench/small.all" "$bench/piece-"
  i=0
  for f in "$bench"/piece-*; do
    d=$corpus/small/d$((i / 1000))/e$(((i / 100) % 10)); mkdir -p "$d"; mv "$f" "$d/f$i.dat"
    i=$((i + 1)); [ $i -ge 3000 ] && break
  done
  rm -f "$bench"/piece-* "$bench/text.all" "$bench/small.all"
  (cd "$corpus" && zip -qr -6 "$bench/large-deflate.zip" text bin)
  (cd "$corpus" && zip -qr -0 "$bench/large-stored.zip" text bin)
  (cd "$corpus" && zip -qr -6 "$bench/small-files.zip" small)
  (cd "$corpus" && zip -qr -6 -P "$password" "$bench/encrypted.zip" text/part0-0[0-4]* bin)
  touch "$bench/.made"
fi

# best_of CMD...: prints "seconds max_rss_kb" of the fastest of $runs runs.
best_of() {
  local best="" rss=0 t r
  for _ in $(seq "$runs"); do
    rm -rf "$bench/out" && mkdir -p "$bench/out"
    /usr/bin/time -f '%e %M' -o "$bench/time.txt" "$@" >/dev/null 2>"$bench/err.txt" || {
      rc=$?; [ $rc -le 1 ] || { echo "failed ($rc): $*" >&2; cat "$bench/err.txt" >&2; exit 1; }; }
    read -r t r < "$bench/time.txt"
    if [ -z "$best" ] || awk "BEGIN{exit !($t < $best)}"; then best=$t; fi
    [ "$r" -gt "$rss" ] && rss=$r
  done
  echo "$best $rss"
}

printf '%-28s %10s %10s %8s %12s %12s\n' case "unzip s" "ziptool s" ratio "unzip MB" "ziptool MB"
row() {  # name, unzip command..., --, ziptool command...
  local name=$1; shift
  local u=() z=()
  while [ "$1" != -- ]; do u+=("$1"); shift; done; shift; z=("$@")
  read -r ut ur < <(best_of "${u[@]}")
  read -r zt zr < <(best_of "${z[@]}")
  printf '%-28s %10.2f %10.2f %7.2fx %12.1f %12.1f\n' "$name" "$ut" "$zt" \
    "$(awk "BEGIN{print ($zt > 0 ? $ut / $zt : 0)}")" "$(awk "BEGIN{print $ur/1024}")" "$(awk "BEGIN{print $zr/1024}")"
}

for a in large-deflate large-stored small-files; do
  row "extract $a" unzip -qo "$bench/$a.zip" -d "$bench/out" -- "$ziptool" extract -o -d "$bench/out" "$bench/$a.zip"
  row "test $a" unzip -tq "$bench/$a.zip" -- "$ziptool" test "$bench/$a.zip"
done
row "extract encrypted" unzip -qo -P "$password" "$bench/encrypted.zip" -d "$bench/out" -- \
  "$ziptool" extract -o -P "$password" -d "$bench/out" "$bench/encrypted.zip"
row "test encrypted" unzip -tq -P "$password" "$bench/encrypted.zip" -- \
  "$ziptool" test -P "$password" "$bench/encrypted.zip"
rm -rf "$bench/out"
