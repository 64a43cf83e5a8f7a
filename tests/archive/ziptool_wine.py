#!/usr/bin/env python3
"""ziptool.exe under Wine lists a fixture archive of an old ZIP program: the Windows console
program prints the member with a Cyrillic name (code page 866 in the archive) as UTF-8, with
its method, flags, sizes, CRC-32, date and offset. Skipped without the fixture archives
(tests/skips.py).

  ziptool_wine.py WINE_RUN ZIPTOOL_EXE
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
import skips  # noqa: E402

WINE_RUN, ZIPTOOL = sys.argv[1:3]
ROW = '2\tтест.txt\t6\t0006\t2942\t15498\t9bd160fa\t2022-08-01 19:23:04\t60284'

fixtures = skips.fixtures_dir()
if not fixtures:
    skips.skip('ziptool.exe lists Zip.implode.zip', skips.FIXTURES_NOT_FOUND)
    sys.exit(skips.SKIPPED)
archive = 'Z:' + os.path.join(fixtures, 'archives', 'Zip.implode.zip').replace('/', '\\')
result = subprocess.run([WINE_RUN, ZIPTOOL, 'list', '--tsv', archive], capture_output=True,
                        timeout=280)
output = result.stdout.decode('utf-8', 'replace')
print(output + result.stderr.decode('utf-8', 'replace'))
if result.returncode != 0 or ROW not in output.splitlines():
    sys.exit('FAIL: exit status %d, no row %r' % (result.returncode, ROW))
