#!/usr/bin/env bash
# Whole-program times of `ziptool` on the hostile inputs of the reader's hardening, beside
# Info-ZIP `unzip` on the same archives where it reads them:
#   deep-path      one member 10,000 folders deep (a 20,005-byte name)   extract
#   many-16000     16,000 empty files in one folder                       extract
#   many-65520     65,520 empty files in one folder                       extract
#   shrink-clears  a 5 MB shrink stream, a partial clear after each code  test
#   wildcard-3     a 4,000-folder name against *\*\*.txt                  extract with pattern
#   wildcard-4     the same against *\*\*\*.txt
#
#   bench/whole/hostile.sh [ZIPTOOL]     (default build/native/tools/ziptool/ziptool)
#
# The archives are made in $BENCH_DIR (default /dev/shm/lm4-hostile); each figure is the
# wall time of one run, stopped after $LIMIT seconds (default 300).
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
ziptool=${1:-$root/build/native/tools/ziptool/ziptool}
bench=${BENCH_DIR:-/dev/shm/lm4-hostile}
limit=${LIMIT:-300}
[ -x "$ziptool" ] || { echo "no ziptool at $ziptool" >&2; exit 3; }
mkdir -p "$bench" && cd "$bench"

python3 - <<'PY'
import random, struct, zlib
T = 0x5A8C6000
def archive(members):
    body, records = b'', b''
    for name, data, method, size, crc in members:
        at = len(body)
        fields = (0, method, T, crc, len(data), size, len(name))
        body += struct.pack('<IHHHIIIIHH', 0x04034B50, 20, *fields, 0) + name + data
        records += struct.pack('<IHHHHIIIIHHHHHII', 0x02014B50, 20, 20, *fields, 0, 0, 0, 0, 0x20, at) + name
    n = len(members)
    return body + records + struct.pack('<IHHHHIIH', 0x06054B50, 0, 0, n, n, len(records), len(body), 0)
def stored(name, data):
    return (name, data, 0, len(data), zlib.crc32(data))
open('deep-path.zip', 'wb').write(archive([stored(b'a/' * 10000 + b'f.txt', b'deep')]))
open('many-16000.zip', 'wb').write(archive([stored(b'd/f%05d' % i, b'') for i in range(16000)]))
open('many-65520.zip', 'wb').write(archive([stored(b'd/f%05d' % i, b'') for i in range(65520)]))
bits, count, packed, plain, r = 0, 0, bytearray(), bytearray(), random.Random(1)
while len(packed) < 5000000:
    b = r.randrange(256)
    plain.append(b)
    for code in (b, 256, 2):  # the byte, then a partial clear
        bits |= code << count
        count += 9
        while count >= 8:
            packed.append(bits & 0xFF); bits >>= 8; count -= 8
open('shrink-clears.zip', 'wb').write(archive([(b'clears.bin', bytes(packed), 1, len(plain), zlib.crc32(plain))]))
open('wildcard.zip', 'wb').write(archive([stored(b'a/' * 4000 + b'f.bin', b'x')]))
PY

measure() {  # NAME COMMAND...
  local name=$1; shift
  rm -rf out && mkdir out
  local start end status
  start=$(date +%s.%N)
  timeout "$limit" "$@" >/dev/null 2>&1
  status=$?
  end=$(date +%s.%N)
  if [ "$status" = 124 ]; then
    printf '%-28s over %ss\n' "$name" "$limit"
  else
    printf '%-28s %8.2f s  (exit %d)\n' "$name" "$(echo "$end - $start" | bc)" "$status"
  fi
}

for z in deep-path many-16000 many-65520; do
  measure "ziptool $z" "$ziptool" extract -o -d out "$z.zip"
  command -v unzip >/dev/null && measure "unzip   $z" unzip -qq -o "$z.zip" -d out
done
measure "ziptool shrink-clears" "$ziptool" test shrink-clears.zip
command -v unzip >/dev/null && measure "unzip   shrink-clears" unzip -qq -t shrink-clears.zip
measure "ziptool wildcard-3" "$ziptool" extract -d out wildcard.zip '*\*\*.txt'
measure "ziptool wildcard-4" "$ziptool" extract -d out wildcard.zip '*\*\*\*.txt'
rm -rf out
