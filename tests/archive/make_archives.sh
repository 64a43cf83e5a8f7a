#!/usr/bin/env bash
# Makes the test archives with Info-ZIP zip into the folder given (the build's
# tests/archive/made). Each archive's command is below; the inputs are generated here, so
# the archives are the same on every machine apart from the times zip records.
#   plain.zip       zip -r: stored (-0 members via -n), deflated, an empty file, folders
#   encrypted.zip   zip -P secret: stored and deflated members, traditional encryption
#   encrypted-descriptors.zip  zip -P secret -fd: the check byte comes from the time
#   encrypted-stored.zip  zip -0 -P secret: one stored encrypted member (tree/hello.txt)
#   descriptors.zip zip -fd: data descriptors after every member
#   streamed.zip    input from a pipe: name "-", data descriptor
#   comment.zip     zip -z: an archive comment
#   cyrillic.zip    names in code page 866, without the UTF-8 flag (zip in the C locale)
#   utf8.zip        the same names in UTF-8 with flag bit 11 set in every record
#   many.zip        zip -r: 65,000 empty files in one folder
#   spanned.001 ... zip -s 64k: a spanned set, renamed to the volume names the component
#                   asks for (spanned.zip, the last part, is also there as spanned.NNN)
#   spanned-encrypted.001 ...  the same with -P secret
#   two-passwords.zip  zip -j -P, a member or two at a time: big1.txt and big2.txt (-P
#                   secret, some 0.7 and 1.9 MB of deflated data), text.txt (-P other),
#                   hello.txt (-P secret)
set -euo pipefail
out=$1
rm -rf "$out"
mkdir -p "$out/src/tree/sub" "$out/src/empty-folder"
cd "$out/src"

printf 'hello, archive\n' > tree/hello.txt
for i in $(seq 1 400); do echo "line $i of a text that compresses well"; done > tree/sub/text.txt
: > tree/empty.txt
# Incompressible data: a simple generator, the same bytes everywhere.
python3 -c 'import random, sys; random.seed(1); sys.stdout.buffer.write(random.Random(1).randbytes(150000))' > tree/noise.bin

zip -q -r -n .bin ../plain.zip tree empty-folder
zip -q -r -P secret ../encrypted.zip tree
zip -q -r -P secret -fd ../encrypted-descriptors.zip tree
zip -q -0 -P secret ../encrypted-stored.zip tree/hello.txt
zip -q -r -fd ../descriptors.zip tree
cat tree/sub/text.txt | zip -q ../streamed.zip -
zip -q ../comment.zip tree/hello.txt
printf 'An archive comment\nwith two lines' | zip -q -z ../comment.zip > /dev/null

mkdir -p cyr
# "Привет" and "файл" in code page 866.
cyrdir=$(printf '\x8f\xe0\xa8\xa2\xa5\xe2')
cyrfile=$(printf '\xe4\xa0\xa9\xab.txt')
mkdir -p "cyr/$cyrdir"
printf 'cyrillic\n' > "cyr/$cyrdir/$cyrfile"
(cd cyr && LC_ALL=C zip -q -r ../../cyrillic.zip .)
mkdir -p utf
mkdir -p "utf/Привет"
printf 'cyrillic\n' > "utf/Привет/файл.txt"
(cd utf && LC_ALL=C.UTF-8 zip -q -r ../../utf8.zip .)
# Set flag bit 11 in every local header and central record.
python3 - "$out/utf8.zip" <<'PY'
import sys
path = sys.argv[1]
data = bytearray(open(path, 'rb').read())
i = 0
while True:
    i = data.find(b'PK', i)
    if i < 0:
        break
    sig = bytes(data[i:i + 4])
    if sig == b'PK\x03\x04':
        data[i + 7] |= 0x08
    elif sig == b'PK\x01\x02':
        data[i + 9] |= 0x08
    i += 2
open(path, 'wb').write(data)
PY

mkdir -p many/d
python3 -c 'for i in range(65000): open("many/d/f%05d" % i, "w").close()'
(cd many && zip -q -r ../../many.zip d)
rm -rf many

mkdir -p big
# Text that deflates to about half.
for n in 1 2; do
  python3 -c "import random; r = random.Random($n); print('\n'.join('%032x' % r.getrandbits(128) for _ in range($n * 50000)))" > big/big$n.txt
done
zip -q -j -P secret ../two-passwords.zip big/big1.txt big/big2.txt
zip -q -j -P other ../two-passwords.zip tree/sub/text.txt
zip -q -j -P secret ../two-passwords.zip tree/hello.txt

zip -q -s 64k ../spanned.zip tree/noise.bin tree/hello.txt tree/sub/text.txt
zip -q -s 64k -P secret ../spanned-encrypted.zip tree/noise.bin tree/hello.txt tree/sub/text.txt
cd "$out"
for set in spanned spanned-encrypted; do
  last=$(ls $set.z[0-9]* | wc -l)
  for part in $set.z[0-9]*; do
    n=${part#$set.z}
    mv "$part" "$set.$(printf '%03d' $((10#$n)))"
  done
  cp $set.zip "$set.$(printf '%03d' $((last + 1)))"
done
touch stamp
