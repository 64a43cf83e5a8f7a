"""Cases that a scripted test leaves out, and the fixture archives it may read.

skip(case, reason) prints the skipped case and, when CTest runs the script, appends the line
"CASE<tab>REASON" to the file that SETUP_TEST_SKIPS names (cmake/testing.cmake), where
scripts/test.sh counts it under its reason. A skipped case never passes: the script's own
result covers only the cases it ran, and a script that ran none exits with SKIPPED (CTest's
SKIP_RETURN_CODE of the test).

fixtures_dir() is the folder of the fixture archives of old ZIP programs, which stay outside
the repository: the host folder SETUP_FIXTURES_DIR names, or None when it is not set (the
caller skips those cases with FIXTURES_NOT_FOUND). A setting that names a folder without
MANIFEST.tsv ends the script with an error instead: a wrong path must not pass as a skip.
"""
import os
import sys

FIXTURES_NOT_FOUND = 'fixture archives of old ZIP programs not found: set SETUP_FIXTURES_DIR'
SKIPPED = 77


def skip(case, reason):
    print('skipped: %s: %s' % (case, reason))
    report = os.environ.get('SETUP_TEST_SKIPS')
    if report:
        os.makedirs(os.path.dirname(report), exist_ok=True)
        with open(report, 'a', encoding='utf-8') as f:
            f.write('%s\t%s\n' % (case, reason))


def fixtures_dir():
    folder = os.environ.get('SETUP_FIXTURES_DIR', '')
    if not folder:
        return None
    if not os.path.isfile(os.path.join(folder, 'MANIFEST.tsv')):
        sys.exit('SETUP_FIXTURES_DIR names a folder without MANIFEST.tsv: %s' % folder)
    return os.path.abspath(folder)
