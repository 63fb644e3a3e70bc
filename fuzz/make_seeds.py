#!/usr/bin/python3
"""Seed inputs of the fuzzer from the dBase test fixtures (see dbf_fuzzer.cpp for the layout)."""
import os
import sys

fixtures = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'dbf', 'fixtures')
out = sys.argv[1]
os.makedirs(out, exist_ok=True)


def read(name):
    p = os.path.join(fixtures, name)
    return open(p, 'rb').read() if os.path.exists(p) else None


for base in ('db3memo', 'db4memo', 'level7', 'mszkifej'):
    dbf, dbt, mdx = read(base + '.dbf'), read(base + '.dbt'), read(base + '.mdx')
    parts = [dbf, dbt or b'', mdx or b''] if mdx else [dbf, dbt] if dbt else [dbf]
    for flags in (0, 1, 2, 4) if mdx is None else (1, 5):
        with open(os.path.join(out, '%s-%d' % (base, flags)), 'wb') as f:
            f.write(bytes([flags]) + b'#~#~'.join(parts))
