#!/usr/bin/env python3
"""Counts the test cases of the CTest runs that scripts/test.sh made, one result folder each.

  scripts/test_results.py TSV RESULTS_DIR...

A RESULTS_DIR is a build's test-results/ (cmake/testing.cmake): ctest.xml, CTest's JUnit
report of the run (ctest --output-junit), and beside it what the tests left themselves:
- a GoogleTest program's XML report, <test>.xml: each of its cases counts as passed, failed
  or skipped (GTEST_SKIP, with its message as the reason). A program that CTest saw fail
  although every case passed (a sanitizer's report at exit, a crash after the last case) or
  that left no report counts one failed case more;
- a script test's <test>.skipped, one line "CASE<tab>REASON" per case it left out
  (tests/skips.py): each counts as skipped; the script itself counts as one case, passed or
  failed as CTest saw it, unless it ran none (SKIP_RETURN_CODE).
A skipped case never counts as passed. Prints "N passed, N failed, N skipped" and one line per
skip reason with its count, and writes every case to TSV: result, build, case, skip reason,
and the fixture archives a case read (the "fixture_archives" property).
"""
import collections
import os
import sys
import xml.etree.ElementTree as ET


def gtest_cases(path):
    """(case, result, reason, fixtures) of a GoogleTest XML report."""
    for case in ET.parse(path).getroot().iter('testcase'):
        name = '%s.%s' % (case.get('classname'), case.get('name'))
        fixtures = ''
        for prop in case.iter('property'):
            if prop.get('name') == 'fixture_archives':
                fixtures = prop.get('value', '')
        if case.find('failure') is not None:
            yield name, 'failed', '', fixtures
        elif case.get('result') == 'skipped':
            skipped = case.find('skipped')
            # The message is the source location, the skip's text, then the SCOPED_TRACE
            # lines under "Google Test trace:", which tell where and not why.
            message = skipped.get('message', '') if skipped is not None else ''
            text = message.split('\n')[1:]
            text = text[:next((i for i, l in enumerate(text) if l.startswith('Google Test trace:')),
                              len(text))]
            reason = ' '.join(l.strip() for l in text if l.strip() and l.strip() != 'Skipped')
            yield name, 'skipped', reason or 'skipped without a reason', fixtures
        elif case.get('status') == 'notrun':
            yield name, 'skipped', 'disabled in the source (DISABLED_)', fixtures
        else:
            yield name, 'passed', '', fixtures


def script_skips(path):
    if not os.path.exists(path):
        return []
    with open(path, encoding='utf-8') as f:
        return [line.rstrip('\n').split('\t', 1) for line in f if line.strip()]


def build_cases(results):
    """Every case of one build's run: (case, result, reason, fixtures)."""
    junit = os.path.join(results, 'ctest.xml')
    if not os.path.exists(junit):
        yield 'CTest', 'failed', 'no report of the CTest run (%s)' % junit, ''
        return
    for test in ET.parse(junit).getroot().iter('testcase'):
        name = test.get('name')
        status = test.get('status')  # run, fail, notrun, disabled
        report = os.path.join(results, name + '.xml')
        if os.path.exists(report):
            cases = [(name + ' ' + c, r, why, fx) for c, r, why, fx in gtest_cases(report)]
            yield from cases
            if status != 'run' and not any(r == 'failed' for _, r, _, _ in cases):
                yield name, 'failed', 'the program failed outside its cases', ''
            continue
        skipped = script_skips(os.path.join(results, name + '.skipped'))
        for case, reason in skipped:
            yield '%s: %s' % (name, case), 'skipped', reason, ''
        if status == 'run':
            yield name, 'passed', '', ''
        elif status == 'disabled':
            yield name, 'skipped', 'disabled in CTest', ''
        elif status != 'notrun' or not skipped:  # a skip code without a reason is a fault
            yield name, 'failed', '', ''


def main():
    tsv, dirs = sys.argv[1], sys.argv[2:]
    counts = collections.Counter()
    reasons = collections.Counter()
    with open(tsv, 'w', encoding='utf-8') as out:
        for results in dirs:
            build = os.path.basename(os.path.dirname(os.path.abspath(results)))
            for case, result, reason, fixtures in build_cases(results):
                counts[result] += 1
                if result == 'skipped':
                    reasons[reason] += 1
                out.write('\t'.join((result, build, case, reason, fixtures)) + '\n')
    print('%d passed, %d failed, %d skipped' % (counts['passed'], counts['failed'],
                                               counts['skipped']))
    for reason, n in sorted(reasons.items(), key=lambda item: (-item[1], item[0])):
        print('%s: %d case%s' % (reason, n, '' if n == 1 else 's'))


main()
