#!/usr/bin/env python3
"""The reader's hardening through ziptool: one row per fault, each with the archive (from
tests/archive/reject/ or made here), the command, the exit status, texts the output must
hold and the files that must (and only those that may) be there afterwards.

  ziptool_hardening.py REJECT_DIR ZIPTOOL [WRAPPER...]

With a wrapper (scripts/wine-run.sh under Wine) the rows that need the host's own symbolic
links or a mount of a small file system are left out.
"""
import os
import struct
import subprocess
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
import skips  # noqa: E402

REJECT = sys.argv[1]
TOOL = sys.argv[2:]
NATIVE = len(TOOL) == 1
failures = []
DOS_TIME = 0x5A8C6000


def check(condition, message):
    if not condition:
        failures.append(message)
        print('FAIL:', message)


# ---- Archives made here: records field by field (ZIP application note) ----

def zip_of(members):
    """members: (name, data, dict) with method, flags, crc, usize, time, attributes."""
    body, records = b'', b''
    for name, data, f in members:
        crc = f.get('crc', zlib.crc32(f.get('plain', data)))
        usize = f.get('usize', len(f.get('plain', data)))
        fields = (f.get('flags', 0), f.get('method', 0), f.get('time', DOS_TIME), crc, len(data),
                  usize, len(name))
        offset = len(body)
        body += struct.pack('<IHHHIIIIHH', 0x04034B50, 20, *fields, 0) + name + data
        records += struct.pack('<IHHHHIIIIHHHHHII', 0x02014B50, 20, 20, *fields, 0, 0, 0, 0,
                               f.get('attributes', 0x20), offset) + name
    return body + records + struct.pack('<IHHHHIIH', 0x06054B50, 0, 0, len(members),
                                        len(members), len(records), len(body), 0)


CRC_TABLE = [0] * 256
for n in range(256):
    c = n
    for _ in range(8):
        c = 0xEDB88320 ^ (c >> 1) if c & 1 else c >> 1
    CRC_TABLE[n] = c


def encrypt(password, plain, check):
    """The traditional PKWARE encryption of `plain` behind its 12-byte header."""
    keys = [0x12345678, 0x23456789, 0x34567890]

    def update(b):
        keys[0] = CRC_TABLE[(keys[0] ^ b) & 0xFF] ^ (keys[0] >> 8)
        keys[1] = ((keys[1] + (keys[0] & 0xFF)) * 134775813 + 1) & 0xFFFFFFFF
        keys[2] = CRC_TABLE[(keys[2] ^ (keys[1] >> 24)) & 0xFF] ^ (keys[2] >> 8)

    for b in password:
        update(b)
    out = bytearray()
    for b in bytes(11) + bytes([check]) + plain:
        t = (keys[2] & 0xFFFF) | 2
        out.append(b ^ (((t * (t ^ 1)) >> 8) & 0xFF))
        update(b)
    return bytes(out)


def shrink_partial_clears(data):
    """Each byte as a 9-bit code followed by a partial clear (256, 2)."""
    bits, count, out = 0, 0, bytearray()
    for code in [c for b in data for c in (b, 256, 2)]:
        bits |= code << count
        count += 9
        while count >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            count -= 8
    return bytes(out + (bytes([bits]) if count else b''))


LATE = 0x5A8C0000 | (31 << 11) | (7 << 5)  # 31:07:00, clamped to 24:00 in the catalogue
SHRUNK = bytes(range(256)) * 8
MADE = {
    'descriptor_late_hour.zip': [(b'late.txt', encrypt(b'secret', b'late', (LATE >> 8) & 0xFF),
                                  {'flags': 9, 'time': LATE, 'plain': b'late'})],
    'cyrillic_password.zip': [(b'locked.txt', encrypt('пароль'.encode('cp1251'), b'open',
                                                      (DOS_TIME >> 8) & 0xFF),
                               {'flags': 9, 'plain': b'open'})],
    'unsafe_folder_entry.zip': [(b'../', b'', {}), (b'a.txt', b'a', {})],
    'shrink_partial_clears.zip': [(b'clears.bin', shrink_partial_clears(SHRUNK),
                                   {'method': 1, 'plain': SHRUNK})],
    'deep_name.zip': [(b'a/' * 4000 + b'f.bin', b'x', {})],
    'read_only.zip': [(b'ro.txt', b'read only', {'attributes': 0x21, 'time': 0x3A2B6000})],
    'big_member.zip': [(b'big.bin', bytes(range(256)) * 800, {})],
}


# ---- The rows ----

def files_under(folder):
    found = set()
    for root, dirs, names in os.walk(folder):
        for name in names + [d for d in dirs if os.path.islink(os.path.join(root, d))]:
            found.add(os.path.relpath(os.path.join(root, name), folder))
    return found


def run(args, cwd):
    return subprocess.run(TOOL + args, capture_output=True, cwd=cwd, timeout=600)


ROWS = [
    # (archive, arguments, status, texts in stdout+stderr, files in out/)
    ('drive_relative_names.zip', ['extract', '-d', 'out'], 1,
     ['skipped (unsafe name)  C:..\\ESC.txt', 'skipped (unsafe name)  X: ..\\x5.txt'], {'ok.txt'}),
    ('reserved_device_names.zip', ['extract', '-d', 'out'], 1,
     ['skipped (unsafe name)  COM\u00b9', 'skipped (unsafe name)  CLOCK$'], {'ok.txt'}),
    ('deep_path.zip', ['extract', '-d', 'out'], 1,
     ['skipped (destination path longer than Windows allows)  a\\a\\'], set()),
    ('climbing_names.zip', ['test'], 0, ['4 passed, 0 failed'], set()),
    ('unsafe_folder_entry.zip', ['test'], 0, ['1 passed, 0 failed'], set()),
    ('disk_number_copies.zip', ['extract', '-d', 'out'], 1,
     ['skipped (data overlaps another member)  copy00', '1 passed, 63 failed'], {'copy63'}),
    ('stored_two_gib.zip', ['extract', '-d', 'out'], 1,
     ['skipped (unsupported size (2 GiB or more, zip64))  big.bin'], set()),
    ('stored_zip64_sizes.zip', ['test'], 1, ['skipped (unsupported size'], set()),
    ('stored_runs_out.zip', ['test'], 2, ['Premature end of file reached'], set()),
    ('stored_runs_out.zip', ['extract', '-d', 'out'], 2, ['Premature end of file reached'], set()),
    ('deflate_runs_past_end.zip', ['extract', '-d', 'out'], 2, ['Premature end of file reached'],
     set()),
    ('failures_with_crc_zero.zip', ['test'], 1,
     ['skipped (unsupported compression method)  bzip2.bin',
      'skipped (unsupported encryption (AES or strong encryption))  aes.bin',
      'skipped (damaged data)  deflate.bin', 'skipped (damaged data)  short-encrypted.bin',
      '0 passed, 7 failed'], set()),
    ('descriptor_late_hour.zip', ['test', '-P', 'secret'], 0, ['OK  late.txt'], set()),
    ('end_record_counts_none.zip', ['list'], 2, ['Not a valid zip file!'], set()),
    ('end_record_counts_one.zip', ['test'], 2, ['Not a valid zip file!'], set()),
    ('end_record_size_wrong.zip', ['list'], 2, ['Not a valid zip file!'], set()),
    ('shrink_partial_clears.zip', ['test'], 0, ['OK  clears.bin'], set()),
    ('deep_name.zip', ['extract', '-d', 'out', 'x.zip', '*\\*\\*.txt', '*\\*\\*\\*.txt'], 0,
     ['0 passed, 0 failed'], set()),
    ('cyrillic_password.zip', ['test', '-P', 'пароль'], 0, ['OK  locked.txt'], set()),
    ('read_only.zip', ['extract', '-d', 'out'], 0, ['extracted  ro.txt'], {'ro.txt'}),
]

for archive, args, status, texts, files in ROWS:
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, 'x.zip')
        with open(path, 'wb') as f:
            if archive in MADE:
                f.write(zip_of(MADE[archive]))
            else:
                with open(os.path.join(REJECT, archive), 'rb') as source:
                    f.write(source.read())
        args = args if 'x.zip' in args else args + ['x.zip']
        result = run(args, work)
        output = (result.stdout + result.stderr).decode('utf-8', 'replace')
        where = '%s %s' % (archive, ' '.join(args[:1]))
        check(result.returncode == status, '%s: status %d, output %r' % (where, result.returncode,
                                                                         output[-600:]))
        for text in texts:
            check(text in output, '%s: no %r in %r' % (where, text, output[-600:]))
        check(files_under(os.path.join(work, 'out')) == files,
              '%s: files %r' % (where, files_under(os.path.join(work, 'out'))))
        check(sorted(os.listdir(work)) in (['x.zip'], ['out', 'x.zip']),
              '%s: beside the destination %r' % (where, os.listdir(work)))
        if archive == 'read_only.zip':
            st = os.stat(os.path.join(work, 'out', 'ro.txt'))
            check(not st.st_mode & 0o200, 'read-only member is writable')
            check(abs(st.st_mtime - 1231675200) <= 86400 and int(st.st_mtime) % 2 == 0,
                  'read-only member has the time %d' % st.st_mtime)
            os.chmod(os.path.join(work, 'out', 'ro.txt'), 0o644)

# Links in the destination are replaced, never written through (host links: native only).
if NATIVE:
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, 'x.zip')
        with open(path, 'wb') as f:
            f.write(zip_of([(b'evil.txt', b'from the archive', {}), (b'sub/x.txt', b'x', {})]))
        os.makedirs(os.path.join(work, 'out'))
        os.makedirs(os.path.join(work, 'outside'))
        link = os.path.join(work, 'out', 'evil.txt')
        os.symlink('../outside/created.txt', link)
        os.symlink('../outside', os.path.join(work, 'out', 'sub'))
        result = run(['extract', '-n', '-d', 'out', 'x.zip'], work)
        check(result.returncode == 1 and b'skipped (exists)  evil.txt' in result.stdout and
              b'skipped (link in the destination path)  sub\\x.txt' in result.stdout and
              os.listdir(os.path.join(work, 'outside')) == [],
              'links, -n: %r %r' % (result.stdout, os.listdir(os.path.join(work, 'outside'))))
        with open(os.path.join(work, 'outside', 'created.txt'), 'w') as f:
            f.write('outside')
        result = run(['extract', '-o', '-d', 'out', 'x.zip', 'evil.txt'], work)
        with open(os.path.join(work, 'outside', 'created.txt')) as f:
            outside = f.read()
        check(result.returncode == 0 and not os.path.islink(link) and outside == 'outside',
              'links, -o: %r, outside %r' % (result.stdout, outside))

# A disk that fills up: a 64 KiB file system of its own (a private mount, where the machine
# allows one) takes the first part of a 200 KB member; the run ends with the write error and
# no part of the member stays.
if NATIVE:
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, 'x.zip'), 'wb') as f:
            f.write(zip_of(MADE['big_member.zip']))
        os.makedirs(os.path.join(work, 'small'))
        script = ('mount -t tmpfs -o size=64k tmpfs small || exit 99; '
                  '"$0" extract -o -d small/out x.zip; status=$?; ls -A small/out; exit $status')
        result = subprocess.run(['unshare', '-m', 'sh', '-c', script, TOOL[0]],
                                capture_output=True, cwd=work, timeout=600)
        if result.returncode == 99 or result.stderr.startswith(b'unshare:'):
            skips.skip('full disk', 'no private mount on this machine (unshare -m, mount -t tmpfs)')
        else:
            # ziptool prints nothing for the member; what ls finds in out/ follows.
            check(result.returncode == 2 and b'Cannot write' in result.stderr and
                  result.stdout.strip() == b'',
                  'full disk: %d %r %r' % (result.returncode, result.stdout, result.stderr))

print('%d rows; %d failures' % (len(ROWS), len(failures)))
sys.exit(1 if failures else 0)
