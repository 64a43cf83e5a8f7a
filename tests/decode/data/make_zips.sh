#!/usr/bin/env bash
# Makes the Info-ZIP archives of the decoder tests (run once; the archives are committed):
#   infozip_deflate.zip    text.txt deflated (zip -9), mixed.bin deflated (zip -9; its
#                          random stretch comes out as stored blocks), empty.txt
#   infozip_stored.zip     short.txt (the first 40000 bytes of text.txt) and empty.txt
#                          stored (zip -0)
#   infozip_encrypted.zip  text.txt, mixed.bin, empty.txt deflated and encrypted
#                          (zip -9 -P secret), then short.txt stored and encrypted
#                          (zip -0 -P secret); Info-ZIP sets the data-descriptor flag, so
#                          the check byte comes from the time field
# The content comes from a fixed pseudo-random generator, so the script makes the same files
# every time; the tests check each member against the CRC-32 and size zip recorded.
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work" <<'PY'
import sys, random
rng = random.Random(1951)
words = ("setup archive member folder volume deflate window length distance literal "
         "block code table install product shortcut registry uninstall list").split()
lines = []
while sum(len(l) for l in lines) < 150000:
    lines.append(" ".join(rng.choice(words) for _ in range(rng.randint(3, 14))) + f" {rng.randint(0, 99999)}\r\n")
open(sys.argv[1] + "/text.txt", "w", newline="").write("".join(lines))
mixed = bytearray()
mixed += bytes(rng.getrandbits(8) for _ in range(40000))   # incompressible stretch
mixed += b"abcabcabd" * 3000 + bytes(5000)                  # runs and short distances
mixed += bytes(rng.getrandbits(8) for _ in range(10000))
open(sys.argv[1] + "/mixed.bin", "wb").write(mixed)
open(sys.argv[1] + "/empty.txt", "wb").close()
open(sys.argv[1] + "/short.txt", "w", newline="").write("".join(lines)[:40000])
PY
touch -d "2020-05-17 10:20:30" "$work"/*
rm -f infozip_*.zip
(cd "$work" && zip -q -X -9 deflate.zip text.txt mixed.bin empty.txt \
             && zip -q -X -0 stored.zip short.txt empty.txt \
             && zip -q -X -9 -P secret encrypted.zip text.txt mixed.bin empty.txt \
             && zip -q -X -0 -P secret encrypted.zip short.txt)
cp "$work/deflate.zip" infozip_deflate.zip
cp "$work/stored.zip" infozip_stored.zip
cp "$work/encrypted.zip" infozip_encrypted.zip
