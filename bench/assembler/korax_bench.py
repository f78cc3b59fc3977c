#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Benchmark of the KORAX assembler (not a test).

1. Against as31, on two generated programs written in both syntaxes, HEX
   written by both:
   - "names": 100,000 `equ` names that all begin with the same letter, then
     30,000 instruction lines that use them;
   - "mixed": 200,000 lines of names, labels and data bytes.
   korax and as31 run interleaved, several rounds, and the medians are
   compared, so that other load on the machine hits both alike. The two
   object images must be equal.
2. Growth: 100,000 against 1,000,000 distinct names (one letter, defined in
   ascending order, then each used once): the time factor, and the peak
   resident memory of the large run.

Usage: korax_bench.py [--quick] [--rounds N] [path/to/korax]

--quick runs small sizes once, only to show that the bench still works and
that korax and as31 agree on every image; it prints timings but judges none.
"""
import argparse
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def names_sources(names, instructions):
    """`names` equ names s0000000... (values below 256), then `instructions`
    lines cycling through five instructions that use them."""
    korax = [f"s{i:07d} equ {i % 256}" for i in range(names)]
    as31 = [f".equ s{i:07d}, {i % 256}" for i in range(names)]
    forms = [
        ("mov a,#{}", "mov a, #{}"),
        ("add a,{}", "add a, {}"),
        ("mov r0,#{}", "mov r0, #{}"),
        ("orl a,#{} and 0FFH", "orl a, #{} & 255"),
        ("mov {},a", "mov {}, a"),
    ]
    for i in range(instructions):
        name = f"s{i * 7 % names:07d}"
        k, a = forms[i % len(forms)]
        korax.append(" " + k.format(name))
        as31.append(a.format(name))
    korax.append(" end")
    as31.append(".end")
    return "\n".join(korax) + "\n", "\n".join(as31) + "\n"


def mixed_sources(lines):
    """lines / 4 groups of four lines, each defining three names with equ and
    one label with a data byte."""
    korax, as31 = [], []
    for i in range(lines // 4):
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
    """count names s0000000... defined in ascending order, then each used."""
    lines = [f"s{i:07d} equ {i}" for i in range(count)]
    lines += [f" db low s{i:07d}" for i in range(count)]
    lines.append(" end")
    return "\n".join(lines) + "\n"


class Timing:
    """Wall-clock and processor (user + system) seconds of one run."""

    def __init__(self, wall, cpu):
        self.wall, self.cpu = wall, cpu


def run(command, cwd):
    """Runs the command once: (Timing, output). Processor time counts only
    what the program itself used, so it suffers less than the wall clock
    when other work shares the machine."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    result = subprocess.run(command, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    elapsed = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    text = result.stdout.decode(errors="replace")
    if result.returncode != 0:
        sys.exit(f"{' '.join(command)} failed ({result.returncode}):\n{text[-2000:]}")
    return Timing(elapsed, cpu), text


def medians(timings):
    return (statistics.median(t.wall for t in timings), statistics.median(t.cpu for t in timings))


def describe(label, timings):
    wall, cpu = medians(timings)
    runs = ", ".join(f"{t.wall * 1000:.1f}" for t in timings)
    print(f"  {label}: median {wall * 1000:8.1f} ms wall, {cpu * 1000:8.1f} ms processor  "
          f"(wall runs: {runs})")
    return wall, cpu


def peak_memory(command, cwd):
    """The command's maximum resident size in KiB, as /usr/bin/time -v
    reports it; None without that program. (A child started from Python
    itself would be charged with this script's own memory, since the
    kernel carries the high-water mark across exec.)"""
    if not os.access("/usr/bin/time", os.X_OK):
        return None
    report = os.path.join(cwd, "time.out")
    run(["/usr/bin/time", "-v", "-o", report] + command, cwd)
    with open(report) as f:
        for line in f:
            if "Maximum resident set size" in line:
                return int(line.split(":")[1])
    return None


def hex_image(path):
    """The bytes of an Intel HEX file by address (checksums verified)."""
    image = {}
    with open(path) as f:
        for line in f:
            line = line.strip()
            if not line:
                continue
            raw = bytes.fromhex(line[1:])
            if line[0] != ":" or sum(raw) & 0xFF or len(raw) != raw[0] + 5:
                sys.exit(f"{path}: bad record {line}")
            if raw[3] == 0:
                address = raw[1] << 8 | raw[2]
                for offset, byte in enumerate(raw[4:-1]):
                    image[(address + offset) & 0xFFFF] = byte
    return image


def write(folder, name, text):
    with open(os.path.join(folder, name), "w") as f:
        f.write(text)


def against_as31(title, korax, as31, korax_text, as31_text, rounds, work):
    write(work, "prog.asm", korax_text)
    write(work, "peer.asm", as31_text)
    lines = korax_text.count("\n")
    print(f"{title}: {lines} lines, HEX out, {rounds} round(s) interleaved")
    korax_command = [korax, "prog"]
    as31_command = [as31, "-Opeer.hex", "peer.asm"] if as31 else None
    korax_times, as31_times = [], []
    for round_number in range(rounds):
        # Alternate which one goes first, so neither always runs on a warm
        # cache or right after the other's writes.
        order = [(korax_command, korax_times), (as31_command, as31_times)]
        if round_number % 2:
            order.reverse()
        for command, times in order:
            if command is not None:
                timing, output = run(command, work)
                times.append(timing)
                if command is korax_command and "No errors detected" not in output:
                    sys.exit(f"korax reported errors:\n{output[-2000:]}")
    korax_wall, korax_cpu = describe("korax", korax_times)
    if as31 is None:
        print("  as31 not installed: no ratio, no image comparison")
        return
    as31_wall, as31_cpu = describe("as31 ", as31_times)
    print(f"  ratio korax/as31: {korax_wall / as31_wall:.2f} wall, "
          f"{korax_cpu / as31_cpu:.2f} processor")
    same = hex_image(os.path.join(work, "prog.hex")) == hex_image(os.path.join(work, "peer.hex"))
    print(f"  object images equal: {'yes' if same else 'NO'}")
    if not same:
        sys.exit(f"{title}: korax and as31 wrote different images")


def growth(korax, small, large, rounds, work):
    print(f"Growth: {small} against {large} distinct names "
          f"(one letter, ascending, each used once), {rounds} round(s) interleaved")
    write(work, "small.asm", symbol_source(small))
    write(work, "large.asm", symbol_source(large))
    small_times, large_times = [], []
    for _ in range(rounds):
        small_times.append(run([korax, "small"], work)[0])
        large_times.append(run([korax, "large"], work)[0])
    small_wall, small_cpu = describe(f"{small:8d} names", small_times)
    large_wall, large_cpu = describe(f"{large:8d} names", large_times)
    print(f"  x{large_wall / small_wall:.1f} wall, x{large_cpu / small_cpu:.1f} processor "
          f"for x{large // small} names")
    peak = peak_memory([korax, "large"], work)
    if peak is None:
        print("  peak resident memory: not measured (no /usr/bin/time)")
    else:
        print(f"  peak resident memory for {large} names: {peak / 1024:.1f} MB "
              f"(/usr/bin/time -v, maximum resident set size {peak} KiB)")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("korax", nargs="?", default="build/bin/korax")
    parser.add_argument("--quick", action="store_true",
                        help="small sizes, one round: checks only that the bench works")
    parser.add_argument("--rounds", type=int, default=None, help="rounds per measure")
    args = parser.parse_args()

    korax = os.path.abspath(args.korax)
    if not os.access(korax, os.X_OK):
        sys.exit(f"no korax program at {korax}")
    as31 = shutil.which("as31")
    if args.quick:
        rounds = args.rounds or 1
        names, instructions, mixed, small, large = 2_000, 600, 4_000, 1_000, 10_000
    else:
        rounds = args.rounds or 7
        names, instructions, mixed, small, large = 100_000, 30_000, 200_000, 100_000, 1_000_000

    work = tempfile.mkdtemp(prefix="koraxbench")
    try:
        against_as31("Names", korax, as31, *names_sources(names, instructions), rounds, work)
        against_as31("Mixed", korax, as31, *mixed_sources(mixed), rounds, work)
        growth(korax, small, large, max(1, rounds // 2), work)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
