#!/usr/bin/env python3
"""Writes the hostile archives of this folder (run: python3 make_reject.py). Each file
shows one fault; reject_test.cpp checks that extracting it ends with an error of the
component or with refused members, never a write outside the destination or output beyond
the recorded sizes. Records are written field by field (ZIP application note)."""
import random
import struct
import zlib

DOS_TIME = 0x5A8C6000


def local(name, data, method=0, flags=0, crc=None, csize=None, usize=None, extra=b''):
    crc = zlib.crc32(data) if crc is None else crc
    return (struct.pack('<IHHHIIIIHH', 0x04034B50, 20, flags, method, DOS_TIME, crc,
                        len(data) if csize is None else csize,
                        len(data) if usize is None else usize, len(name), len(extra))
            + name + extra + data)


def central(name, data, offset, method=0, flags=0, crc=None, csize=None, usize=None,
            name_length=None, extra=b''):
    crc = zlib.crc32(data) if crc is None else crc
    return (struct.pack('<IHHHHIIIIHHHHHII', 0x02014B50, 20, 20, flags, method, DOS_TIME, crc,
                        len(data) if csize is None else csize,
                        len(data) if usize is None else usize,
                        len(name) if name_length is None else name_length, len(extra), 0, 0, 0,
                        0x20, offset) + name + extra)


def end(count, size, offset, total=None):
    return struct.pack('<IHHHHIIH', 0x06054B50, 0, 0, count,
                       count if total is None else total, size, offset, 0)


def archive(members, **end_args):
    """members: list of (name, data, dict of field overrides for both records)."""
    body, records = b'', b''
    for name, data, fields in members:
        offset = fields.pop('offset', len(body))
        local_fields = {k: v for k, v in fields.items() if k != 'name_length'}
        body += local(name, data, **local_fields)
        records += central(name, data, offset, **fields)
    return body + records + end(len(members), len(records), len(body), **end_args)


def write(name, data):
    with open(name, 'wb') as f:
        f.write(data)


write('climbing_names.zip', archive([
    (b'../evil.txt', b'evil', {}),
    (b'a/../../evil.txt', b'evil', {}),
    (b'..\\evil.txt', b'evil', {}),
    (b'ok.txt', b'fine', {}),
]))
write('device_names.zip', archive([
    (b'CON', b'x', {}), (b'aux.txt', b'x', {}), (b'dir/LPT1.log', b'x', {}),
    (b'nul.tar.gz', b'x', {}),
]))
write('stream_and_control_names.zip', archive([
    (b'file.txt:hidden', b'x', {}), (b'bad\x01name', b'x', {}), (b'tab\tname', b'x', {}),
]))
write('lying_uncompressed_size.zip', archive([
    (b'liar.txt', b'y' * 50000, {'usize': 10}),
]))
write('lying_compressed_size.zip', archive([
    (b'short.txt', b'z' * 100, {'csize': 1000000, 'usize': 100}),
]))

# The overlapping-member bomb: every member's data contains the next member's local header,
# so extracting them all would produce the 20,000-byte kernel twenty times over.
names = [b'bomb%02d' % i for i in range(20)]
body = local(names[-1], b'K' * 20000)
for name in reversed(names[:-1]):
    body = local(name, body)
records, offset, inner = b'', 0, body
for name in names:  # each header is 30 bytes plus its 6-byte name
    length = struct.unpack('<I', inner[18:22])[0]
    records += central(name, inner[36:36 + length], offset)
    offset += 36
    inner = inner[36:]
write('overlapping_bomb.zip', body + records + end(len(names), len(records), len(body)))

write('truncated_local_header.zip', (lambda b: b[:10] + b[40:])(archive([(b'a.txt', b'a' * 30, {})])))
write('garbage_deflate.zip', archive([
    (b'garbage.bin', random.Random(5).randbytes(3000), {'method': 8, 'usize': 100000, 'crc': 1}),
]))
write('bad_password.zip', archive([
    (b'locked.txt', random.Random(6).randbytes(40), {'flags': 1, 'usize': 28}),
]))
write('absurd_entry_count.zip', archive([(b'a.txt', b'a', {})], total=65535))
write('name_longer_than_file.zip', archive([(b'a.txt', b'a', {'name_length': 65000})]))
write('offset_outside_file.zip', archive([(b'a.txt', b'a', {'offset': 0x7FFFFFF0})]))
write('duplicate_offsets.zip', archive([(b'a.txt', b'a', {}), (b'b.txt', b'b', {'offset': 0})]))
write('truncated_archive.zip', archive([(b'a.txt', b'a' * 100, {})])[:60])
write('unknown_method.zip', archive([(b'm.bin', b'abc', {'method': 12})]))

# ---- Reader hardening ----

# Names that climb behind a drive: "C:..\x" is ".." relative to the current folder of C:,
# which the destination folder stands for; each one is refused, ok.txt is extracted.
write('drive_relative_names.zip', archive([
    (b'C:..\\ESC.txt', b'evil', {}), (b'Z:../x1.txt', b'evil', {}), (b'D:..\\x2.txt', b'evil', {}),
    (b'c:..\\x3.txt', b'evil', {}), (b'x:..', b'evil', {}), (b'X:.\\..\\x4.txt', b'evil', {}),
    (b'X: ..\\x5.txt', b'evil', {}), (b'q:/../x6.txt', b'evil', {}), (b'ok.txt', b'fine', {}),
]))

# Device names that Windows also reserves: COM0/LPT0, the superscript digits (UTF-8 names,
# flag bit 11), the console and clock devices.
write('reserved_device_names.zip', archive([
    (b'COM0', b'x', {}), (b'lpt0.txt', b'x', {}), ('COM\u00b9'.encode(), b'x', {'flags': 0x800}),
    ('com\u00b2.txt'.encode(), b'x', {'flags': 0x800}), ('COM\u00b3'.encode(), b'x', {'flags': 0x800}),
    ('LPT\u00b9 .dat'.encode(), b'x', {'flags': 0x800}), ('lpt\u00b2'.encode(), b'x', {'flags': 0x800}),
    ('dir/lpt\u00b3.log'.encode(), b'x', {'flags': 0x800}), (b'CONIN$', b'x', {}),
    (b'conout$.txt', b'x', {}), (b'CLOCK$', b'x', {}), (b'ok.txt', b'fine', {}),
]))

# A member 10,000 folders deep (a 20,005-byte name): longer than any Windows path.
write('deep_path.zip', archive([(b'a/' * 10000 + b'f.txt', b'deep', {})]))

# One member's data quoted by 64 central records whose disk numbers run 0..63 in an archive
# that is not spanned: every record reads the same bytes, so all but one are refused.
body = local(b'copy00', b'c' * 20000)
records = b''.join(
    struct.pack('<IHHHHIIIIHHHHHII', 0x02014B50, 20, 20, 0, 0, DOS_TIME, zlib.crc32(b'c' * 20000),
                20000, 20000, 6, 0, 0, disk, 0, 0x20, 0) + b'copy%02d' % disk
    for disk in range(64))
write('disk_number_copies.zip', body + records + end(64, len(records), len(body)))

# Stored data that the sizes promise but the file does not hold. 2 GiB (and the zip64 mark
# 0xFFFFFFFF, as Info-ZIP's zip -fz writes for a 12-byte file) is refused as unsupported
# before any output; 1 GiB with 10 bytes of data, its CRC forged to match the zeros that
# padding would add, ends in "Premature end of file reached".
write('stored_two_gib.zip', archive([(b'big.bin', b'0123456789', {'csize': 1 << 31, 'usize': 1 << 31})]))
zip64_extra = struct.pack('<HHQQ', 1, 16, 12, 12)
write('stored_zip64_sizes.zip', archive([
    (b'small.txt', b'twelve bytes', {'csize': 0xFFFFFFFF, 'usize': 0xFFFFFFFF, 'extra': zip64_extra}),
]))
crc = zlib.crc32(b'0123456789')
zeros = bytes(1 << 20)
crc = zlib.crc32(zeros[:(1 << 20) - 10], crc)
for _ in range(1023):
    crc = zlib.crc32(zeros, crc)
write('stored_runs_out.zip', archive([(b'gib.bin', b'0123456789', {'csize': 1 << 30, 'usize': 1 << 30, 'crc': crc})]))

# A deflated member whose compressed size runs 50,000 bytes past the end of the file: its
# first blocks decode, then the data ends; nothing of it may stay on disk.
letters = random.Random(7)
text = bytes(letters.choice(b'abcdefghijklmnop') for _ in range(100000))
packer = zlib.compressobj(9, zlib.DEFLATED, -15)
packed = packer.compress(text) + packer.flush()
write('deflate_runs_past_end.zip', archive([
    (b'big.bin', packed, {'method': 8, 'crc': zlib.crc32(text), 'usize': len(text),
                          'csize': len(packed) + 50000}),
]))

# Members that must fail although their recorded CRC (0) equals that of an empty output:
# unsupported methods and encryptions, decoders that stop on bad data, an encrypted member
# shorter than its encryption header, and stored data shorter than recorded.
write('failures_with_crc_zero.zip', archive([
    (b'bzip2.bin', b'BZh91AY&SY', {'method': 12, 'crc': 0, 'usize': 100}),
    (b'aes.bin', b'\x00' * 40, {'method': 99, 'flags': 1, 'crc': 0, 'usize': 100}),
    (b'strong.bin', b'\x00' * 40, {'method': 8, 'flags': 0x41, 'crc': 0, 'usize': 100}),
    (b'deflate.bin', b'\x07\x00\x00\x00', {'method': 8, 'crc': 0, 'usize': 100}),
    (b'implode.bin', b'\xff' * 8, {'method': 6, 'crc': 0, 'usize': 100}),
    (b'short-encrypted.bin', b'12345', {'flags': 1, 'crc': 0, 'usize': 100}),
    (b'stored-short.bin', b'', {'crc': 0, 'usize': 100}),
]))

# End records that contradict their central directory: no members counted but two records
# there; one member counted in the size of one record while two follow; the right count in
# a size that is not the directory's.
two = [(b'a.txt', b'aaa', {}), (b'b.txt', b'bbb', {})]
full = archive(two)
records_at = struct.unpack('<I', full[-6:-2])[0]
records_size = struct.unpack('<I', full[-10:-6])[0]
write('end_record_counts_none.zip', full[:-22] + end(0, records_size, records_at))
write('end_record_counts_one.zip', full[:-22] + end(1, records_size - 51, records_at))
write('end_record_size_wrong.zip', full[:-22] + end(2, records_size + 7, records_at))
