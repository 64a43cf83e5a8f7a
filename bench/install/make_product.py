#!/usr/bin/env python3
"""make_product.py FOLDER [FILES] [MEGABYTES]
make_product.py --spread FOLDERS FOLDER FILES MEGABYTES

Writes the installation benchmark's product into FOLDER: FILES files (default 2,000) of
about MEGABYTES MB in all (default 200), in nested folders under a few top-level ones, of
mixed compressibility: a third text-like (deflates to about a quarter), a third random
bytes (zip stores them), a third alternating runs of both. File sizes are spread like a
real product's: many small files, some medium ones, a few of several megabytes. The
output is the same on every run (a fixed seed and fixed times).

With --spread, the files are all small (text-like, of the same mean size) and spread evenly
over FOLDERS folders Many\f000 ... : the product whose volume the benchmark packs once
grouped by folder and once interleaved (each member in the next folder)."""
import os
import random
import sys

args = sys.argv[1:]
spread = 0
if args and args[0] == "--spread":
    spread = int(args[1])
    args = args[2:]
folder = args[0]
files = int(args[1]) if len(args) > 1 else 2000
total = (int(args[2]) if len(args) > 2 else 200) * 1024 * 1024
rng = random.Random(20240301)

# A pool of text: lines of made-up words and numbers, sliced for the text-like files.
syllables = ["ка", "ли", "на", "то", "ре", "ви", "ст", "ор", "ed", "in", "ta", "so", "ra", "le"]
words = ["".join(rng.choice(syllables) for _ in range(rng.randint(1, 4))) for _ in range(3000)]
lines = []
for n in range(60000):
    line = " ".join(rng.choice(words) for _ in range(rng.randint(4, 12)))
    lines.append(f"{n:05d} {line} {rng.randint(0, 99999)}\r\n")
pool = "".join(lines).encode("cp1251")


def text(size):
    start = rng.randrange(0, len(pool) - size) if size < len(pool) else 0
    return (pool * (size // len(pool) + 1))[start:start + size]


def mixed(size):
    out = bytearray()
    while len(out) < size:
        out += rng.randbytes(4096) if len(out) // 4096 % 2 else text(4096)
    return bytes(out[:size])


time = 1709283600  # 2024-03-01 09:00 UTC


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
    os.utime(path, (time, time))


if spread:
    mean = total // files
    for i in range(files):
        write(os.path.join(folder, "Many", f"f{i % spread:03d}", f"file{i:05d}.txt"),
              text(rng.randint(mean // 2, mean * 3 // 2)))
    sys.exit(0)

kinds = [text, rng.randbytes, mixed]
# Sizes: three quarters small, a quarter medium, one in a hundred large; scaled to the total.
sizes = []
for _ in range(files):
    r = rng.random()
    if r < 0.01:
        sizes.append(rng.randint(1 << 20, 4 << 20))
    elif r < 0.25:
        sizes.append(rng.randint(64 << 10, 384 << 10))
    else:
        sizes.append(rng.randint(2 << 10, 48 << 10))
scale = total / sum(sizes)
tops = ["ZIdid1O", "_1C6", "Data", "Help", "Tasks"]
for i, size in enumerate(sizes):
    path = os.path.join(folder, tops[i % len(tops)], f"d{i // 100:02d}", f"e{i // 20 % 5}",
                        f"file{i:04d}.dat")
    write(path, kinds[i % 3](max(1, int(size * scale))))
