#!/usr/bin/env bash
# Info-ZIP unzip as the peer for the old methods: builds one large archive per method from
# the shrunk and imploded members of the fixture archives of old ZIP programs, in the folder
# SETUP_FIXTURES_DIR names (each member's local header and data copied 400 times, with a new
# central directory), times `unzip -tq` on it (decoding and CRC, the process start spread
# over all members; processor time) and prints unzip's rate next to the decoder's own rate
# on the same members (decode_bench, Fixtures_Shrink / Fixtures_Implode).
# Debian's unzip cannot decode reduce, so reduce has no peer here.
#   SETUP_FIXTURES_DIR=/path/to/fixtures bench/decode/compare_unzip.sh BUILD_DIR
#                                               (a native build with decode_bench)
set -euo pipefail
build=${1:?usage: SETUP_FIXTURES_DIR=/path/to/fixtures compare_unzip.sh BUILD_DIR}
fixtures=${SETUP_FIXTURES_DIR:?the fixture archives of old ZIP programs: set SETUP_FIXTURES_DIR}
[ -f "$fixtures/MANIFEST.tsv" ] ||
  { echo "SETUP_FIXTURES_DIR names a folder without MANIFEST.tsv: $fixtures" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$fixtures/archives" "$work" <<'PY'
import os, struct, sys
src, out = sys.argv[1], sys.argv[2]
def members(path):
    z = open(path, "rb").read()
    end = z.rfind(b"PK\x05\x06")
    count, cd = struct.unpack("<H", z[end+10:end+12])[0], struct.unpack("<I", z[end+16:end+20])[0]
    at = cd
    for _ in range(count):
        (flags, method, time, date, crc, csize, usize, nlen, elen, clen) = struct.unpack("<HHHHIIIHHH", z[at+8:at+34])
        local = struct.unpack("<I", z[at+42:at+46])[0]
        lnlen, lelen = struct.unpack("<HH", z[local+26:local+30])
        start = local + 30 + lnlen + lelen
        yield dict(flags=flags, method=method, time=time, date=date, crc=crc, csize=csize,
                   usize=usize, data=z[start:start+csize])
        at += 46 + nlen + elen + clen
for label, methods in (("shrink", {1}), ("implode", {6})):
    picked = [m for f in sorted(os.listdir(src)) if not f.startswith("gen_enc")
              for m in members(os.path.join(src, f)) if m["method"] in methods and not m["flags"] & 1]
    body, central, n, total = bytearray(), bytearray(), 0, 0
    for r in range(400):
        for m in picked:
            name = f"m{n}".encode()
            head = struct.pack("<IHHHHHIIIHH", 0x04034b50, 20, m["flags"] & ~8, m["method"], m["time"], m["date"],
                               m["crc"], m["csize"], m["usize"], len(name), 0)
            central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014b50, 20, 20, m["flags"] & ~8, m["method"],
                                   m["time"], m["date"], m["crc"], m["csize"], m["usize"], len(name),
                                   0, 0, 0, 0, 0, len(body)) + name
            body += head + name + m["data"]
            n += 1
            total += m["usize"]
    endrec = struct.pack("<IHHHHIIH", 0x06054b50, 0, 0, n, n, len(central), len(body), 0)
    open(os.path.join(out, label + ".zip"), "wb").write(body + central + endrec)
    open(os.path.join(out, label + ".bytes"), "w").write(str(total))
PY

# Processor time (user + system) of unzip, like the CPU time of the benchmark.
for label in shrink implode; do
  bytes=$(cat "$work/$label.bytes")
  TIMEFORMAT='%U %S'
  cpu=$({ time unzip -tq "$work/$label.zip" >/dev/null; } 2>&1 | awk '{ print $1 + $2 }')
  awk -v b="$bytes" -v t="$cpu" -v l="$label" \
    'BEGIN { printf "unzip -t  %-8s %8.1f MB/s  (%d bytes, %.3f s of processor time)\n", l, b / t / 1e6, b, t }'
done
"$build/bench/decode/decode_bench" --benchmark_filter='Fixtures_(Shrink|Implode)' 2>/dev/null |
  awk '/^Fixtures/ { for (i = 1; i <= NF; ++i) if ($i ~ /bytes_per_second/) print "decoder   " $1 "  " $i }'
