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
            name_length=None):
    crc = zlib.crc32(data) if crc is None else crc
    return (struct.pack('<IHHHHIIIIHHHHHII', 0x02014B50, 20, 20, flags, method, DOS_TIME, crc,
                        len(data) if csize is None else csize,
                        len(data) if usize is None else usize,
                        len(name) if name_length is None else name_length, 0, 0, 0, 0, 0x20,
                        offset) + name)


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
