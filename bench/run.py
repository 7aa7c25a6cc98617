#!/usr/bin/env python3
"""Benchmark driver: korvane against a typical and a hand-tuned solution and two read floors.

Normally started by bench/run.sh, which builds everything first:

    bash bench/run.sh [options]          # all sizes and kinds, 31 rounds
    bash bench/run.sh --quick            # 7 rounds, no callgrind, no micro benchmarks

Steps: generate the inputs (deterministic) in a temporary directory; check
that korvane and both baselines write the expected korvane.out for each
input and that the floors run; time all programs with interleaved runs
(time_runs); count instructions with callgrind; run the micro benchmarks.
Everything lands in the results directory (default BUILD_DIR/results):
results.md (every table in Markdown), plot.svg, times.csv,
profile-*.txt (callgrind by function) and micro-*.txt.
"""

import argparse
import csv
import datetime
import math
import os
import platform
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import textwrap

KINDS = ["small", "large", "mixed", "padded", "sorted", "reversed"]
SIZES = [1000, 10000, 100000]
KIND_NOTES = {
    "small": "0..999",
    "large": "0..10^12, 1 in 1000 negative",
    "mixed": "-10^9..10^9",
    "padded": "19-digit zero-padded, 0..10^12, 1 in 100 negative",
    "sorted": "0..10^12 ascending",
    "reversed": "0..10^12 descending",
}
# Programs in timing order; the first is the one under test.
PROGRAMS = [
    ("korvane", "korvane"),
    ("typical", "bench/baseline_typical"),
    ("hand-tuned", "bench/baseline_tuned"),
    ("read floor", "bench/read_floor"),
    ("one-read floor", "bench/one_read_floor"),
]


def Quantile(values, fraction):
    ordered = sorted(values)
    position = (len(ordered) - 1) * fraction
    low = math.floor(position)
    high = math.ceil(position)
    return ordered[low] + (ordered[high] - ordered[low]) * (position - low)


def GeometricMean(values):
    values = [value for value in values if value is not None and value > 0]
    if not values:
        return None
    return math.exp(sum(math.log(value) for value in values) / len(values))


def Format(value, digits=2, suffix=""):
    if value is None:
        return "n/a"
    return f"{value:.{digits}f}{suffix}"


def Run(command, **options):
    return subprocess.run(command, check=True, **options)


def ParseArguments():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build-dir", default="build/bench", help="the bench preset's build directory")
    parser.add_argument("--out", help="results directory (default BUILD_DIR/results)")
    parser.add_argument("--rounds", type=int, default=31, help="timed rounds per input (default 31)")
    parser.add_argument("--warmup", type=int, default=3, help="untimed rounds per input, also measure memory")
    parser.add_argument("--sizes", default=",".join(map(str, SIZES)))
    parser.add_argument("--kinds", default=",".join(KINDS))
    parser.add_argument("--no-callgrind", action="store_true")
    parser.add_argument("--no-micro", action="store_true")
    parser.add_argument("--quick", action="store_true", help="7 rounds, 1 warm-up, no callgrind, no micro")
    parser.add_argument("--keep-inputs", action="store_true", help="keep the generated inputs")
    parser.add_argument("--update-docs", action="store_true",
                        help="write the figures into docs/performance.md and the plot to bench/plot.svg")
    arguments = parser.parse_args()
    if arguments.quick:
        arguments.rounds = 7
        arguments.warmup = 1
        arguments.no_callgrind = True
        arguments.no_micro = True
    return arguments


def FindPrograms(buildDir):
    programs = []
    for name, relative in PROGRAMS:
        path = os.path.join(buildDir, relative)
        if os.access(path, os.X_OK):
            programs.append((name, path))
        elif name == "korvane":
            print(f"run.py: {path} is missing; timing the yardsticks only", file=sys.stderr)
        else:
            sys.exit(f"run.py: {path} is missing; build with bash bench/run.sh")
    return programs


def GenerateInputs(buildDir, workDir, kinds, sizes):
    generator = os.path.join(buildDir, "bench/generate_input")
    inputs = []
    for size in sizes:
        for kind in kinds:
            directory = os.path.join(workDir, f"{kind}-{size}")
            os.makedirs(directory)
            path = os.path.join(directory, "korvane.in")
            expected = Run([generator, kind, str(size), path], capture_output=True, text=True).stdout.strip()
            inputs.append({"kind": kind, "size": size, "dir": directory, "bytes": os.path.getsize(path),
                           "expected": expected})
    return inputs


def CheckOutputs(inputs, programs):
    """Every program once per input; the solvers must write the expected total."""
    failures = []
    for entry in inputs:
        for name, path in programs:
            outPath = os.path.join(entry["dir"], "korvane.out")
            if os.path.exists(outPath):
                os.remove(outPath)
            result = subprocess.run([path], cwd=entry["dir"], stdin=subprocess.DEVNULL, capture_output=True)
            written = open(outPath, "rb").read() if os.path.exists(outPath) else b"(none)"
            wanted = b"0\r\n" if "floor" in name else (entry["expected"] + "\r\n").encode()
            if result.returncode != 0 or written != wanted:
                failures.append(f"{name} on {entry['kind']}-{entry['size']}: exit {result.returncode}, "
                                f"wrote {written!r}, expected {wanted!r}")
    return failures


def ParseTimes(output, entry, programs, rounds):
    """time_runs' lines into the entry: times (ms per round), peak memory (KiB) and the median page
    faults of a timed run, per program."""
    times = [[None] * rounds for _ in programs]
    memory = [0] * len(programs)
    faults = [[] for _ in programs]
    for line in output.splitlines():
        fields = line.split()
        if fields[0] == "time":
            roundIndex, index, nanoseconds, status, pageFaults = map(int, fields[1:])
            if status != 0:
                sys.exit(f"run.py: {programs[index][0]} exited with {status} on {entry['dir']}")
            times[index][roundIndex] = nanoseconds / 1e6
            faults[index].append(pageFaults)
        elif fields[0] == "mem":
            index, kib, status = map(int, fields[1:])
            memory[index] = max(memory[index], kib)
    entry["times"] = times
    entry["memory"] = memory
    entry["faults"] = [statistics.median(series) if series else None for series in faults]


def TimeEntry(buildDir, entry, programs, rounds, warmup):
    """Every program in interleaved rounds on the entry's input (time_runs), parsed into the entry."""
    command = [os.path.join(buildDir, "bench/time_runs"), str(rounds), str(warmup), entry["dir"]]
    output = Run(command + [path for _, path in programs], capture_output=True, text=True).stdout
    ParseTimes(output, entry, programs, rounds)


def TimeInputs(buildDir, inputs, programs, rounds, warmup):
    for entry in inputs:
        TimeEntry(buildDir, entry, programs, rounds, warmup)
        Summarise(entry, programs)
        line = "  ".join(f"{name} {entry['median'][i]:.2f} ms" for i, (name, _) in enumerate(programs))
        print(f"  {entry['kind']:>8}-{entry['size']:<6} {line}", flush=True)


def Summarise(entry, programs):
    times = entry["times"]
    entry["median"] = [statistics.median(series) for series in times]
    entry["noise"] = [(Quantile(series, 0.75) - Quantile(series, 0.25)) / statistics.median(series) * 100
                      for series in times]
    entry["ratio"] = [None] * len(programs)
    entry["ratioIqr"] = [None] * len(programs)
    if programs[0][0] != "korvane":
        return
    for index in range(1, len(programs)):
        ratios = [mine / theirs for mine, theirs in zip(times[0], times[index])]
        entry["ratio"][index] = statistics.median(ratios)
        entry["ratioIqr"][index] = (Quantile(ratios, 0.25), Quantile(ratios, 0.75))


def CallgrindTotal(path):
    with open(path) as file:
        for line in file:
            if line.startswith("totals:") or line.startswith("summary:"):
                return int(line.split()[1])
    return None


def CountInstructions(inputs, programs, outDir):
    if shutil.which("valgrind") is None:
        print("run.py: valgrind not found; no instruction counts", file=sys.stderr)
        return
    for entry in inputs:
        entry["ir"] = [None] * len(programs)
        for index, (name, path) in enumerate(programs):
            outFile = os.path.join(entry["dir"], f"callgrind.{index}")
            Run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={outFile}", path], cwd=entry["dir"],
                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            entry["ir"][index] = CallgrindTotal(outFile)
            if name == "korvane" and shutil.which("callgrind_annotate"):
                profile = os.path.join(outDir, f"profile-{entry['kind']}-{entry['size']}.txt")
                with open(profile, "w") as file:
                    Run(["callgrind_annotate", "--threshold=99.9", outFile], stdout=file, stderr=subprocess.DEVNULL)
                    file.write("\n\n==== inclusive ====\n\n")
                    file.flush()
                    Run(["callgrind_annotate", "--inclusive=yes", "--threshold=99.9", outFile], stdout=file,
                        stderr=subprocess.DEVNULL)
        print(f"  {entry['kind']:>8}-{entry['size']:<6} Ir " +
              "  ".join(f"{name} {entry['ir'][i]:,}" for i, (name, _) in enumerate(programs)), flush=True)


def TopFunctions(profilePath, limit=12):
    """The first functions of a callgrind_annotate listing: (Ir, percent, name)."""
    rows = []
    if not os.path.exists(profilePath):
        return rows
    pattern = re.compile(r"^\s*([\d,]+)\s+\(\s*([\d.]+)%\)\s+(.*)$")
    with open(profilePath) as file:
        for line in file:
            if line.startswith("==== inclusive"):
                break
            match = pattern.match(line)
            if match and "PROGRAM TOTALS" not in line:
                name = match.group(3)
                name = re.sub(r"\s*\[[^\]]*\]\s*$", "", name)
                rows.append((match.group(1), match.group(2), name))
                if len(rows) == limit:
                    break
    return rows


def LoadAverage():
    return os.getloadavg()[0] if hasattr(os, "getloadavg") else float("nan")


# The load average when the run began, before any program was timed.
START_LOAD = LoadAverage()


def MachineLine():
    model = "unknown CPU"
    try:
        with open("/proc/cpuinfo") as file:
            for line in file:
                if line.startswith("model name"):
                    model = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    return (f"{datetime.date.today().isoformat()}, {model}, {os.cpu_count()} cores, Linux {platform.release()}, "
            f"load average {START_LOAD:.2f} at the start and {LoadAverage():.2f} at the end")


def WriteMarkdown(inputs, programs, arguments, outDir, failures):
    names = [name for name, _ in programs]
    haveKorvane = names[0] == "korvane"
    lines = []
    lines.append(f"Measured {MachineLine()}; {arguments.rounds} interleaved rounds per input after "
                 f"{arguments.warmup} warm-up rounds. Times are medians of wall time from spawn to exit; "
                 "ratios are medians of the per-round ratios korvane / other (below 1: korvane is faster), "
                 "with their interquartile range; noise is the interquartile range of korvane's times "
                 "as a percentage of their median.")
    lines.append("")
    header = ["Input", "N", "KiB"] + [f"{name} ms" for name in names]
    if haveKorvane:
        header += [f"korvane / {name}" for name in names[1:]] + ["noise"]
    lines.append("| " + " | ".join(header) + " |")
    lines.append("|" + "|".join(["---"] * 2 + ["---:"] * (len(header) - 2)) + "|")
    for size in sorted({entry["size"] for entry in inputs}):
        group = [entry for entry in inputs if entry["size"] == size]
        for entry in group:
            row = [entry["kind"], str(size), f"{entry['bytes'] / 1024:.0f}"]
            row += [Format(value) for value in entry["median"]]
            if haveKorvane:
                row += [f"{entry['ratio'][i]:.2f} ({entry['ratioIqr'][i][0]:.2f}-{entry['ratioIqr'][i][1]:.2f})"
                        for i in range(1, len(names))]
                row.append(f"{entry['noise'][0]:.1f}%")
            lines.append("| " + " | ".join(row) + " |")
        row = ["**geomean**", str(size), ""]
        row += [Format(GeometricMean([entry["median"][i] for entry in group])) for i in range(len(names))]
        if haveKorvane:
            row += ["**" + Format(GeometricMean([entry["ratio"][i] for entry in group])) + "**"
                    for i in range(1, len(names))]
            row.append("")
        lines.append("| " + " | ".join(row) + " |")
    lines.append("")

    if any("memory" in entry for entry in inputs):
        lines.append("Instructions: callgrind's Ir for one whole run (start-up included); Ir/byte divides by "
                     "the input's size. Memory: peak resident set (getrusage of the child, started with fork).")
        lines.append("")
        haveIr = any("ir" in entry for entry in inputs)
        header = ["Input", "N"]
        if haveIr:
            header += [f"{name} Ir" for name in names] + (["korvane Ir/byte"] if haveKorvane else [])
        header += [f"{name} max RSS KiB" for name in names]
        lines.append("| " + " | ".join(header) + " |")
        lines.append("|" + "|".join(["---"] * 2 + ["---:"] * (len(header) - 2)) + "|")
        for entry in inputs:
            row = [entry["kind"], str(entry["size"])]
            if "ir" in entry:
                row += [f"{value:,}" if value else "n/a" for value in entry["ir"]]
                if haveKorvane:
                    row.append(Format(entry["ir"][0] / entry["bytes"], 1) if entry["ir"][0] else "n/a")
            elif haveIr:
                row += ["n/a"] * (len(names) + (1 if haveKorvane else 0))
            row += [str(value) for value in entry["memory"]]
            lines.append("| " + " | ".join(row) + " |")
        lines.append("")

    profile = os.path.join(outDir, f"profile-small-{max(e['size'] for e in inputs)}.txt")
    top = TopFunctions(profile)
    if top:
        lines.append(f"Where korvane's instructions go ({os.path.basename(profile)}, exclusive Ir by function):")
        lines.append("")
        lines.append("| Ir | % | function |")
        lines.append("|---:|---:|---|")
        for count, percent, name in top:
            lines.append(f"| {count} | {percent}% | `{name}` |")
        lines.append("")
    if failures:
        lines.append("**Output mismatches:**")
        lines.extend(f"- {failure}" for failure in failures)
        lines.append("")
    for kind in sorted({entry["kind"] for entry in inputs}, key=KINDS.index):
        lines.append(f"- {kind}: {KIND_NOTES[kind]}")
    text = "\n".join(lines) + "\n"
    with open(os.path.join(outDir, "results.md"), "w") as file:
        file.write(text)
    return text


def WriteCsv(inputs, programs, outDir):
    with open(os.path.join(outDir, "times.csv"), "w", newline="") as file:
        writer = csv.writer(file)
        writer.writerow(["kind", "size", "bytes", "program", "round", "milliseconds"])
        for entry in inputs:
            for index, (name, _) in enumerate(programs):
                for roundIndex, value in enumerate(entry["times"][index]):
                    writer.writerow([entry["kind"], entry["size"], entry["bytes"], name, roundIndex, f"{value:.4f}"])


def WritePlot(inputs, programs, outDir, trivial):
    """korvane's ratio to each other program, per kind, one panel per size and one for the trivial run
    (the start), drawn by gnuplot into plot.svg. False when gnuplot is missing or fails."""
    names = [name for name, _ in programs]
    others = list(range(1, len(names)))
    if names[0] != "korvane" or not others:
        return False
    gnuplot = shutil.which("gnuplot")
    if not gnuplot:
        print("run.py: gnuplot not found (scripts/deps.sh bench); no plot", file=sys.stderr)
        return False
    sizes = sorted({entry["size"] for entry in inputs})
    panels = [(f"N = {size}", [(entry["kind"], entry["ratio"]) for entry in inputs if entry["size"] == size])
              for size in sizes]
    if trivial.get("ratio"):
        panels.append(("trivial run (the start)", [("count 1", trivial["ratio"])]))
    blocks = []
    for _, rows in panels:
        lines = [" ".join([f'"{kind}"'] + [f"{ratio[index]:.4f}" for index in others]) for kind, ratio in rows]
        blocks.append("\n".join(lines))
    dataPath = os.path.join(outDir, "plot.dat")
    with open(dataPath, "w") as file:
        file.write("\n\n\n".join(blocks) + "\n")
    colours = ["#d9822b", "#1b6ac9", "#7a7a7a", "#b8b8b8"]
    script = [f"set terminal svg size {300 * len(panels)},380 dynamic font 'sans,11' background '#ffffff'",
              f"set output '{os.path.join(outDir, 'plot.svg')}'",
              f"set multiplot layout 1,{len(panels)} title 'korvane / other program, median of per-round wall-time "
              "ratios (below 1: korvane is faster)'",
              "set style data histograms", "set style histogram clustered gap 1", "set style fill solid border -1",
              "set logscale y", "set yrange [0.05:4]", "set ytics (0.05, 0.1, 0.2, 0.5, 1, 2, 4)", "set grid ytics",
              "set xtics rotate by -30 nomirror", "set key top left font ',9'", "unset border", "set border 3"]
    for panelIndex, (title, _) in enumerate(panels):
        script.append(f"set title '{title}'")
        curves = [f"'{dataPath}' index {panelIndex} using {column + 2}:xtic(1) title '{names[index]}' "
                  f"lc rgb '{colours[column % len(colours)]}'" for column, index in enumerate(others)]
        script.append("plot " + ", ".join(curves) + ", 1 notitle with lines lc rgb 'black' dt 2")
        script.append("unset key")
    script.append("unset multiplot")
    scriptPath = os.path.join(outDir, "plot.gp")
    with open(scriptPath, "w") as file:
        file.write("\n".join(script) + "\n")
    result = subprocess.run([gnuplot, scriptPath], capture_output=True, text=True)
    if result.returncode != 0:
        print(f"run.py: gnuplot failed: {result.stderr.strip()}", file=sys.stderr)
        return False
    return True


DOCS_BEGIN = "<!-- figures: written by bench/run.py --update-docs; edit the script, not these lines -->"
DOCS_END = "<!-- end of figures -->"
DOCS_HEAD = """# Performance

How korvane's speed compares with what a user would write, measured by the benchmark script
(`bash bench/run.sh`, which builds the `bench` preset and runs `bench/run.py`). The figures between the
markers below are written by `bash bench/run.sh --update-docs`, with the date and the machine they were
taken on; the notes after them are kept as they are. How korvane gets its speed is in
[design.md](design.md).

"""


def Loaded(load):
    """A load average at or above half the cores: the figures were taken on a shared machine."""
    return load == load and load >= (os.cpu_count() or 1) / 2  # NaN (no load average) is never loaded


def TrivialRun(buildDir, programs, workDir, rounds, warmup):
    """Instructions (callgrind) and system calls (strace -f -c) of a run with a count of 1, in an empty
    environment (env -i), for korvane and the hand-tuned solution, and every program's wall time and page
    faults on it: what starting and ending costs."""
    directory = os.path.join(workDir, "trivial")
    os.makedirs(directory, exist_ok=True)
    with open(os.path.join(directory, "korvane.in"), "w") as file:
        file.write("1\n5\n")
    timed = {"dir": directory}
    TimeEntry(buildDir, timed, programs, rounds, warmup)
    Summarise(timed, programs)
    started = [(name, statistics.median(timed["times"][index]), timed["faults"][index])
               for index, (name, _) in enumerate(programs)]
    counted = {}
    for name, path in programs:
        if name not in ("korvane", "hand-tuned"):
            continue
        entry = {}
        if shutil.which("valgrind"):
            outFile = os.path.join(directory, f"callgrind.{name}")
            Run(["env", "-i", shutil.which("valgrind"), "--tool=callgrind", f"--callgrind-out-file={outFile}", path],
                cwd=directory, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            entry["ir"] = CallgrindTotal(outFile)
        if shutil.which("strace"):
            outFile = os.path.join(directory, f"strace.{name}")
            Run(["env", "-i", shutil.which("strace"), "-f", "-c", "-o", outFile, path], cwd=directory,
                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            with open(outFile) as file:
                totals = [line.split() for line in file if line.rstrip().endswith(" total")]
            entry["calls"] = int(totals[-1][3]) if totals else None
        counted[name] = entry
    if not shutil.which("valgrind") or not shutil.which("strace"):
        print("run.py: valgrind or strace not found; the trivial run is counted in part", file=sys.stderr)
    return {"counted": counted, "started": started, "ratio": timed["ratio"]}


def TrivialLine(trivial):
    """One sentence on the trivial run, or None when nothing was counted."""
    parts = []
    for name, entry in trivial["counted"].items():
        ir = f"{entry['ir']:,} instructions" if entry.get("ir") else "instructions not counted"
        calls = f"{entry['calls']} system calls" if entry.get("calls") else "system calls not counted"
        parts.append(f"{name} {ir} and {calls}")
    if not parts:
        return None
    started = "; ".join(f"{name} {milliseconds:.2f} ms, {faults:.0f} page faults"
                        for name, milliseconds, faults in trivial["started"])
    return ("A trivial run (a count of 1) in an empty environment (`env -i`), whole process, callgrind and "
            "`strace -f -c`: " + "; ".join(parts) + ". Wall time and page faults of the same input in "
            "interleaved rounds (medians; the faults as the kernel counts them for the child): " + started + ".")


def WrapProse(lines, width=104):
    """Prose lines wrapped (Markdown joins them again); table rows and images kept whole."""
    wrapped = []
    for line in lines:
        if line.startswith("|") or line.startswith("!") or len(line) <= width:
            wrapped.append(line)
        else:
            wrapped.extend(textwrap.wrap(line, width, break_long_words=False, break_on_hyphens=False))
    return wrapped


def WriteDocs(inputs, programs, arguments, outDir, docsPath, plotPath, trivial, plotted):
    """Replaces the figures between docs/performance.md's markers (the file and the markers are made
    when missing); copies the plot."""
    names = [name for name, _ in programs]
    if names[0] != "korvane":
        print("run.py: no korvane, docs left alone", file=sys.stderr)
        return
    others = [name for name in ("typical", "hand-tuned", "read floor", "one-read floor") if name in names]
    sizes = sorted({entry["size"] for entry in inputs})
    main = [entry for entry in inputs if entry["size"] == sizes[-1]]
    noise = [entry["noise"][0] for entry in inputs]
    load = max(START_LOAD, LoadAverage())
    lines = [f"Measured {MachineLine()}; {arguments.rounds} interleaved rounds; the interquartile range of "
             f"korvane's times was {min(noise):.0f}-{max(noise):.0f}% of their median. Ratios are medians of the "
             "per-round ratios korvane / other (below 1: korvane is faster)."]
    if Loaded(load):
        lines.append("")
        lines.append(f"The machine was shared and loaded (a load average up to {load:.2f} on {os.cpu_count()} "
                     "cores): the times are slower and noisier than on a quiet machine; the ratios of "
                     "interleaved rounds and the instruction counts hold better.")
    lines.append("")
    lines.append("Programs: korvane; a typical solution (`std::ifstream` + `std::priority_queue`, "
                 "`bench/baseline_typical.cpp`); the best hand-tuned one a user would write "
                 "(`bench/baseline_tuned.cpp`: decimal input only and no channel rules; on 64-bit x86 Linux "
                 "its own entry point and bare system calls, no C library; one read of the whole file onto "
                 "huge pages, token starts from 64-byte masks, eight digits a step, no sort for sorted or "
                 "reversed input, else buckets and an insertion sort, the two-queue merge two at a step); a "
                 "read floor that reads the file in 256-byte reads and parses nothing; a one-read floor that "
                 "reads it in one call and parses nothing (both linked and started as korvane is).")
    lines.append("")
    header = ["N = " + str(sizes[-1]), "KiB"] + [f"{name} ms" for name in ["korvane"] + others]
    header += [f"korvane / {name}" for name in others] + ["Ir per input byte"]
    lines.append("| " + " | ".join(header) + " |")
    lines.append("|---|" + "|".join(["---:"] * (len(header) - 1)) + "|")
    for entry in main:
        row = [f"{entry['kind']} ({KIND_NOTES[entry['kind']]})", f"{entry['bytes'] / 1024:.0f}"]
        row += [Format(entry["median"][names.index(name)], 1) for name in ["korvane"] + others]
        row += [Format(entry["ratio"][names.index(name)]) for name in others]
        row.append(Format(entry["ir"][0] / entry["bytes"], 1) if entry.get("ir") and entry["ir"][0] else "n/a")
        lines.append("| " + " | ".join(row) + " |")
    row = ["**geometric mean**", ""]
    row += [Format(GeometricMean([entry["median"][names.index(name)] for entry in main]), 1)
            for name in ["korvane"] + others]
    row += ["**" + Format(GeometricMean([entry["ratio"][names.index(name)] for entry in main])) + "**"
            for name in others]
    row.append("")
    lines.append("| " + " | ".join(row) + " |")
    lines.append("")
    for size in sizes[:-1]:
        group = [entry for entry in inputs if entry["size"] == size]
        ratios = ", ".join(f"{Format(GeometricMean([entry['ratio'][names.index(name)] for entry in group]))} "
                           f"against {name}" for name in others)
        lines.append(f"At N = {size} the geometric means of the ratios are {ratios}.")
    memory = [entry["memory"][0] for entry in main]
    peaks = "".join(f", {name} {max(entry['memory'][names.index(name)] for entry in main) / 1024:.1f} MiB"
                    for name in ("typical", "hand-tuned") if name in names)
    lines.append(f"Peak memory at N = {sizes[-1]}: korvane {min(memory) / 1024:.1f}-{max(memory) / 1024:.1f} MiB{peaks}.")
    faultRanges = []
    for index, name in enumerate(names):
        counts = [entry["faults"][index] for entry in main if entry["faults"][index] is not None]
        if counts:
            span = f"{min(counts):.0f}" if min(counts) == max(counts) else f"{min(counts):.0f}-{max(counts):.0f}"
            faultRanges.append(f"{name} {span}")
    if faultRanges:
        lines.append(f"Page faults per run at N = {sizes[-1]} (medians; a range where the kinds differ): "
                     + "; ".join(faultRanges) + ".")
    if TrivialLine(trivial):
        lines.append(TrivialLine(trivial))
    lines.append("")
    if plotted:
        lines.append("![korvane's wall time as a ratio to each other program's, per kind and size, and on the "
                     "trivial run](../bench/plot.svg)")
    if "hand-tuned" in names and all(entry.get("ir") for entry in inputs):
        tuned = names.index("hand-tuned")
        kinds = sorted({entry["kind"] for entry in inputs}, key=KINDS.index)
        lines.append("")
        lines.append("Instructions for the whole process (callgrind; the same whatever the machine's load), "
                     "korvane / the hand-tuned solution:")
        lines.append("")
        lines.append("| kind | " + " | ".join(f"N = {size}" for size in sizes) + " |")
        lines.append("|---|" + "|".join(["---:"] * len(sizes)) + "|")
        ratios = {size: [] for size in sizes}
        for kind in kinds:
            row = [kind]
            for size in sizes:
                entry = next((e for e in inputs if e["kind"] == kind and e["size"] == size), None)
                ratio = entry["ir"][0] / entry["ir"][tuned] if entry and entry["ir"][0] and entry["ir"][tuned] else None
                if ratio:
                    ratios[size].append(ratio)
                row.append(Format(ratio))
            lines.append("| " + " | ".join(row) + " |")
        lines.append("| **geometric mean** | " +
                     " | ".join("**" + Format(GeometricMean(ratios[size])) + "**" for size in sizes) + " |")
    text = open(docsPath).read() if os.path.exists(docsPath) else DOCS_HEAD + DOCS_BEGIN + "\n" + DOCS_END + "\n"
    begin = text.find(DOCS_BEGIN)
    end = text.find(DOCS_END)
    if begin < 0 or end < begin:
        print(f"run.py: no figure markers in {docsPath}; left alone", file=sys.stderr)
        return
    text = text[:begin + len(DOCS_BEGIN)] + "\n" + "\n".join(WrapProse(lines)) + "\n" + text[end:]
    with open(docsPath, "w") as file:
        file.write(text)
    if plotted:
        shutil.copyfile(os.path.join(outDir, "plot.svg"), plotPath)
    print(f"figures written into {docsPath} and {plotPath}")


def RunMicro(buildDir, outDir):
    for name in ["micro_push_down", "micro_token_read"]:
        path = os.path.join(buildDir, "bench", name)
        if not os.access(path, os.X_OK):
            print(f"run.py: {path} is missing; skipped", file=sys.stderr)
            continue
        print(f"== {name}", flush=True)
        result = subprocess.run([path, "--benchmark_min_time=0.2"], capture_output=True, text=True)
        with open(os.path.join(outDir, f"{name.replace('_', '-')}.txt"), "w") as file:
            file.write(result.stdout)
            file.write(result.stderr)
        print(result.stdout, end="")
        if result.returncode != 0:
            print(result.stderr, end="", file=sys.stderr)


def main():
    arguments = ParseArguments()
    buildDir = os.path.abspath(arguments.build_dir)
    outDir = os.path.abspath(arguments.out or os.path.join(buildDir, "results"))
    os.makedirs(outDir, exist_ok=True)
    kinds = [kind for kind in arguments.kinds.split(",") if kind]
    sizes = [int(size) for size in arguments.sizes.split(",") if size]
    for kind in kinds:
        if kind not in KINDS:
            sys.exit(f"run.py: unknown kind {kind}; known: {', '.join(KINDS)}")

    programs = FindPrograms(buildDir)
    workDir = tempfile.mkdtemp(prefix="korvane-bench-")
    try:
        print(f"inputs in {workDir}", flush=True)
        inputs = GenerateInputs(buildDir, workDir, kinds, sizes)
        failures = CheckOutputs(inputs, programs)
        for failure in failures:
            print(f"MISMATCH: {failure}", file=sys.stderr)
        print(f"timing ({arguments.rounds} rounds)", flush=True)
        TimeInputs(buildDir, inputs, programs, arguments.rounds, arguments.warmup)
        if not arguments.no_callgrind:
            print("counting instructions (callgrind)", flush=True)
            CountInstructions(inputs, programs, outDir)
        trivial = TrivialRun(buildDir, programs, workDir, arguments.rounds, arguments.warmup)
        WriteCsv(inputs, programs, outDir)
        plotted = WritePlot(inputs, programs, outDir, trivial)
        text = WriteMarkdown(inputs, programs, arguments, outDir, failures)
        print()
        print(text)
        if TrivialLine(trivial):
            print(TrivialLine(trivial))
        if arguments.update_docs:
            root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
            WriteDocs(inputs, programs, arguments, outDir, os.path.join(root, "docs", "performance.md"),
                      os.path.join(root, "bench", "plot.svg"), trivial, plotted)
        if not arguments.no_micro:
            RunMicro(buildDir, outDir)
        print(f"results in {outDir}")
    finally:
        if arguments.keep_inputs:
            print(f"inputs kept in {workDir}")
        else:
            shutil.rmtree(workDir, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
