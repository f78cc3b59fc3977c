#!/usr/bin/env python3
"""Benchmark of the KORAX assembler (not a test).

1. A generated source of 200,000 lines of directives and names, assembled by
   `korax -n` and, written in as31's syntax, by as31: one run each, the ratio
   of the times is reported. The two object images are compared too (through
   srec_cat), so both really assembled the same program.
2. How the time grows with the number of distinct symbols (1,000 / 10,000 /
   100,000 names, all beginning with the same letter, defined in ascending
   order, which is the worst order for a sorted list walked from its head).

Usage: korax_bench.py [path/to/korax]
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

LINES = 200_000
GROUP = 4  # lines per group in the mixed source


def mixed_sources():
    """The same program for korax and for as31: 50,000 groups of four lines,
    each group defining three names with equ and one label with a data byte."""
    korax, as31 = [], []
    for i in range(LINES // GROUP):
        korax += [
            f"v{i} equ {i % 30000}",
            f"w{i} equ v{i} + 1",
            f"l{i}: db w{i} and 0FFH",
            f"u{i} equ l{i} - w{i}",
        ]
        as31 += [
            f".equ v{i}, {i % 30000}",
            f".equ w{i}, v{i} + 1",
            f"l{i}: .db w{i} & 255",
            f".equ u{i}, l{i} - w{i}",
        ]
    korax.append(" end")
    as31.append(".end")
    return "\n".join(korax) + "\n", "\n".join(as31) + "\n"


def symbol_source(count):
    """count names s000000... defined in ascending order, then each used."""
    lines = [f"s{i:06d} equ {i}" for i in range(count)]
    lines += [f" db low s{i:06d}" for i in range(count)]
    lines.append(" end")
    return "\n".join(lines) + "\n"


def timed(command, cwd):
    start = time.perf_counter()
    result = subprocess.run(command, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    elapsed = time.perf_counter() - start
    if result.returncode != 0:
        sys.exit(f"{' '.join(command)} failed ({result.returncode}):\n"
                 f"{result.stdout.decode(errors='replace')[-2000:]}")
    return elapsed, result.stdout.decode(errors="replace")


def image(hex_file, cwd):
    out = os.path.join(cwd, os.path.basename(hex_file) + ".bin")
    subprocess.run(["srec_cat", hex_file, "-Intel", "-o", out, "-Binary"], cwd=cwd, check=True)
    with open(out, "rb") as f:
        return f.read()


def main():
    korax = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/bin/korax")
    if not os.access(korax, os.X_OK):
        sys.exit(f"no korax program at {korax}")
    as31 = shutil.which("as31")
    work = tempfile.mkdtemp(prefix="koraxbench")
    try:
        korax_text, as31_text = mixed_sources()
        with open(os.path.join(work, "mixed.asm"), "w") as f:
            f.write(korax_text)
        with open(os.path.join(work, "peer.asm"), "w") as f:
            f.write(as31_text)

        print(f"Mixed source: {korax_text.count(chr(10))} lines "
              f"({LINES // GROUP * 4} names), one run each")
        korax_time, korax_out = timed([korax, "-n", "mixed"], work)
        summary = [l for l in korax_out.splitlines() if "error" in l or "size" in l]
        print(f"  korax -n : {korax_time:8.3f} s   ({'; '.join(summary)})")
        if as31 is None:
            print("  as31 not installed: no ratio")
        else:
            as31_time, _ = timed([as31, "-Opeer.hex", "peer.asm"], work)
            print(f"  as31     : {as31_time:8.3f} s")
            print(f"  ratio korax/as31: {korax_time / as31_time:.2f}")
            # Same program, same bytes (korax again, this time with its object file).
            timed([korax, "mixed"], work)
            same = image("mixed.hex", work) == image("peer.hex", work)
            print(f"  object images equal: {'yes' if same else 'NO'}")

        print("Time against distinct symbols (names s000000..., one letter, ascending order)")
        previous = None
        for count in (1_000, 10_000, 100_000):
            name = f"sym{count}"
            with open(os.path.join(work, name + ".asm"), "w") as f:
                f.write(symbol_source(count))
            elapsed, _ = timed([korax, "-n", name], work)
            growth = f"   x{elapsed / previous:.1f} for x10 symbols" if previous else ""
            print(f"  {count:7d} symbols: {elapsed:8.3f} s  "
                  f"({elapsed / count * 1e6:6.2f} us per symbol){growth}")
            previous = elapsed
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
