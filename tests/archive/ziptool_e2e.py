#!/usr/bin/env python3
"""End-to-end checks of ziptool against Info-ZIP's zipinfo and unzip as oracles.

  ziptool_e2e.py ZIPTOOL MADE_DIR METHOD_ARCHIVES_DIR REJECT_DIR

The archives: those Info-ZIP zip made at build time (MADE_DIR), those of every method's
hand-built stream (METHOD_ARCHIVES_DIR, with the content of each member in its content/),
and the fixture archives of old ZIP programs where SETUP_FIXTURES_DIR names them
(tests/skips.py; without it those cases are skipped).
- `ziptool list --tsv` agrees with `zipinfo -v` on every member of every archive: name,
  method, the flag bits zipinfo shows (encryption, data descriptor, deflate level, implode
  dictionary and trees), sizes, CRC-32, DOS date-time and local header offset.
- `ziptool extract` gives the same files as `unzip` for the archives unzip can read (Debian's
  unzip has no reduce), and the content each stream stands for from the method archives;
  `ziptool test` passes every member of them; a wrong password fails with exit status 1.
- Exit statuses: 2 with the component's text for unreadable archives, 3 for usage errors.
"""
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
import skips  # noqa: E402

ZIPTOOL, MADE, METHOD_ARCHIVES, REJECT = sys.argv[1:5]
FIXTURES = skips.fixtures_dir()
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print('FAIL:', message)


def run(args, **kw):
    return subprocess.run(args, capture_output=True, **kw)


METHODS = {'none (stored)': 0, 'shrunk': 1, 'reduced (factor 1)': 2, 'reduced (factor 2)': 3,
           'reduced (factor 3)': 4, 'reduced (factor 4)': 5, 'imploded': 6, 'tokenized': 7,
           'deflated': 8}
DEFLATE_LEVELS = {'normal': 0, 'maximum': 1, 'fast': 2, 'superfast': 3}
MONTHS = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec']


def zipinfo_members(path):
    """Members as zipinfo -v describes them, keyed by local header offset."""
    text = run(['zipinfo', '-v', path], env=dict(os.environ, LC_ALL='C.UTF-8')).stdout
    text = text.decode('utf-8', 'surrogateescape')
    members = {}
    for block in re.split(r'\nCentral directory entry #\d+:\n-+\n', text)[1:]:
        lines = [l for l in block.split('\n')
                 if l.strip() and not l.startswith('  There are an extra')]
        m = {'name': lines[0][2:], 'bits': 0, 'mask': 0x9}

        def field(label):
            found = re.search(r'\n  ' + re.escape(label) + r':\s+(.*)', block)
            return found.group(1).strip() if found else None

        m['offset'] = int(field('offset of local header from start of archive'))
        m['method'] = METHODS[field('compression method')]
        if field('file security status') == 'encrypted':
            m['bits'] |= 1
        if field('extended local header') == 'yes':
            m['bits'] |= 8
        level = field('compression sub-type (deflation)')
        if level is not None:
            m['bits'] |= DEFLATE_LEVELS[level] << 1
            m['mask'] |= 6
        dictionary = field('size of sliding dictionary (implosion)')
        if dictionary is not None:
            m['bits'] |= (2 if dictionary == '8K' else 0) | (4 if field(
                'number of Shannon-Fano trees (implosion)') == '3' else 0)
            m['mask'] |= 6
        m['crc'] = int(field('32-bit CRC value (hex)'), 16)
        m['compressed'] = int(field('compressed size').split()[0])
        m['uncompressed'] = int(field('uncompressed size').split()[0])
        y, mon, d, hms = field('file last modified on (DOS date/time)').split()
        m['datetime'] = '%s-%02d-%02d %s' % (y, MONTHS.index(mon) + 1, int(d), hms)
        members[m['offset']] = m
    return members


def name_matches(ours, theirs):
    candidates = {theirs}
    try:
        candidates.add(theirs.encode('cp437').decode('cp866'))
    except (UnicodeError, ValueError):
        pass
    try:
        candidates.add(theirs.encode('utf-8', 'surrogateescape').decode('cp866'))
    except (UnicodeError, ValueError):
        pass
    return ours in {c.replace('/', '\\') for c in candidates}


def compare_listing(path):
    result = run([ZIPTOOL, 'list', '--tsv', path])
    check(result.returncode == 0, '%s: list exit status %d' % (path, result.returncode))
    rows = [line.split('\t') for line in result.stdout.decode('utf-8').splitlines()]
    theirs = zipinfo_members(path)
    check(len(rows) == len(theirs), '%s: %d members, zipinfo %d' % (path, len(rows), len(theirs)))
    for index, row in enumerate(rows):
        where = '%s member %s' % (path, row[1] if len(row) > 1 else index)
        check(len(row) == 9 and row[0] == str(index), where + ': row ' + repr(row))
        if len(row) != 9:
            continue
        m = theirs.get(int(row[8]))
        check(m is not None, where + ': no zipinfo member at offset ' + row[8])
        if m is None:
            continue
        check(name_matches(row[1], m['name']), where + ': name %r, zipinfo %r' % (row[1], m['name']))
        check(int(row[2]) == m['method'], where + ': method')
        check(int(row[3], 16) & m['mask'] == m['bits'], where + ': flags ' + row[3])
        check(int(row[4]) == m['compressed'], where + ': compressed size')
        check(int(row[5]) == m['uncompressed'], where + ': uncompressed size')
        check(int(row[6], 16) == m['crc'], where + ': CRC')
        check(row[7] == m['datetime'], where + ': date %s, zipinfo %s' % (row[7], m['datetime']))


def tree(folder):
    out = {}
    for root, _, files in os.walk(folder):
        for f in files:
            p = os.path.join(root, f)
            with open(p, 'rb') as h:
                out[os.path.relpath(p, folder)] = h.read()
    return out


def compare_extraction(path, password=None, expected=None):
    """ziptool's files equal unzip's, or the `expected` files (name: content) where given."""
    with tempfile.TemporaryDirectory() as ours, tempfile.TemporaryDirectory() as theirs:
        pw = ['-P', password] if password else []
        result = run([ZIPTOOL, 'extract'] + pw + ['-d', ours, '-o', path])
        check(result.returncode == 0, '%s: extract exit status %d %s' % (path, result.returncode, result.stdout))
        oracle = 'the streams\' content'
        if expected is None:
            run(['unzip', '-qq', '-o'] + pw + [path, '-d', theirs])
            expected, oracle = tree(theirs), 'unzip'
        check(tree(ours) == expected, '%s: extracted files differ from %s' % (path, oracle))
        result = run([ZIPTOOL, 'test'] + pw + [path])
        check(result.returncode == 0 and result.stdout.decode().endswith(' 0 failed\n'),
              '%s: test %d %s' % (path, result.returncode, result.stdout))


made = ['plain.zip', 'encrypted.zip', 'encrypted-descriptors.zip', 'descriptors.zip', 'streamed.zip', 'comment.zip',
        'cyrillic.zip', 'utf8.zip', 'spanned.zip', 'many.zip']
archives = [os.path.join(MADE, f) for f in made if os.path.exists(os.path.join(MADE, f))]
methods = sorted(f for f in os.listdir(METHOD_ARCHIVES) if f.endswith('.zip'))
check(len(methods) >= 5, 'method archives: %r' % methods)
archives += [os.path.join(METHOD_ARCHIVES, f) for f in methods]
if FIXTURES:
    archives += [os.path.join(FIXTURES, 'archives', f)
                 for f in sorted(os.listdir(os.path.join(FIXTURES, 'archives')))]
else:
    skips.skip('ziptool against zipinfo and unzip on the fixture archives', skips.FIXTURES_NOT_FOUND)
for archive in archives:
    compare_listing(archive)

for name in ['plain.zip', 'descriptors.zip', 'streamed.zip', 'comment.zip', 'utf8.zip']:
    compare_extraction(os.path.join(MADE, name))
compare_extraction(os.path.join(MADE, 'encrypted.zip'), 'secret')
compare_extraction(os.path.join(MADE, 'encrypted-descriptors.zip'), 'secret')
if FIXTURES:
    compare_extraction(os.path.join(FIXTURES, 'archives', 'SharpCompress.Encrypted.zip'), 'test')

# Every method's stream: the files its content says, and unzip's where unzip decodes them
# all (not the reduce members); the encrypted archive with its password.
contents = tree(os.path.join(METHOD_ARCHIVES, 'content'))
for name in methods:
    path = os.path.join(METHOD_ARCHIVES, name)
    listed = run([ZIPTOOL, 'list', '--tsv', path]).stdout.decode('utf-8').splitlines()
    members = [row.split('\t')[1] for row in listed]
    password = 'legacy' if name == 'encrypted.zip' else None
    compare_extraction(path, password, {m: contents.get(m) for m in members})
    if not any(row.split('\t')[2] in ('2', '3', '4', '5') for row in listed):
        compare_extraction(path, password)
result = run([ZIPTOOL, 'test', '-P', 'wrong', os.path.join(METHOD_ARCHIVES, 'encrypted.zip')])
check(result.returncode == 1 and result.stdout.splitlines()[-1].startswith(b'0 passed'),
      'method archives, wrong password: %r' % result.stdout)
result = run([ZIPTOOL, 'test', '-P', 'wrong', os.path.join(MADE, 'encrypted.zip')])
check(result.returncode == 1 and b'bad password' in result.stdout, 'wrong password: %d' % result.returncode)

# Existing files: -n keeps them, no option asks on the terminal, patterns select members.
with tempfile.TemporaryDirectory() as out:
    plain = os.path.join(MADE, 'plain.zip')
    result = run([ZIPTOOL, 'extract', '-d', out, plain, 'tree/*.txt'])
    check(result.returncode == 0 and sorted(tree(out)) == [
        'tree/empty.txt', 'tree/hello.txt', 'tree/sub/text.txt'], 'patterns: %r' % sorted(tree(out)))
    with open(os.path.join(out, 'tree', 'hello.txt'), 'wb') as f:
        f.write(b'mine')
    result = run([ZIPTOOL, 'extract', '-n', '-d', out, plain, 'tree/hello.txt'])
    check(b'skipped (exists)' in result.stdout and tree(out)['tree/hello.txt'] == b'mine',
          '-n: %r' % result.stdout)
    result = run([ZIPTOOL, 'extract', '-d', out, plain, 'tree/hello.txt'], input=b'n\n')
    check(b'Replace' in result.stderr and tree(out)['tree/hello.txt'] == b'mine',
          'prompt answered no: %r' % result.stderr)
    result = run([ZIPTOOL, 'extract', '-d', out, plain, 'tree/hello.txt'], input=b'y\n')
    check(result.returncode == 0 and tree(out)['tree/hello.txt'] == b'hello, archive\n',
          'prompt answered yes: %r' % result.stdout)

# A hostile archive: the climbing names are refused, the rest is extracted, status 1.
with tempfile.TemporaryDirectory() as out:
    target = os.path.join(out, 'inside')
    result = run([ZIPTOOL, 'extract', '-d', target, os.path.join(REJECT, 'climbing_names.zip')])
    check(result.returncode == 1 and result.stdout.count(b'skipped (unsafe name)') == 3 and
          sorted(tree(out)) == ['inside/ok.txt'], 'climbing names: %r' % result.stdout)

for args, status, text in [
        (['list', os.path.join(REJECT, 'truncated_archive.zip')], 2, b'Incomplete Zip File'),
        (['list', os.path.join(REJECT, 'duplicate_offsets.zip')], 2, b'Duplicate Object index'),
        (['list', os.path.join(REJECT, 'absurd_entry_count.zip')], 2, b'Not a valid zip file!'),
        (['list', '/no/such/archive.zip'], 2, b'Cannot open file'),
        (['list', '--sort', 'sideways', 'x.zip'], 3, b'unknown sort mode'),
        (['extract', '-o', '-n', 'x.zip'], 3, b'exclude each other'),
        (['frobnicate'], 3, b'unknown command'),
        ([], 3, b'usage')]:
    result = run([ZIPTOOL] + args)
    check(result.returncode == status and text in result.stderr,
          '%s: status %d, stderr %r' % (args, result.returncode, result.stderr))

print('%d archives listed; %d failures' % (len(archives), len(failures)))
sys.exit(1 if failures else 0)
