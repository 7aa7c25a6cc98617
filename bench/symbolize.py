#!/usr/bin/python3
"""Times korvane-symbolize on 100 real stop reports of the test probe.

usage: bench/symbolize.py [--build-dir DIR] [--count N] [--symbolizer PATH]

Needs a built tree with the probe and the symbolizer:
  cmake --preset release && cmake --build --preset release --target korvane korvane_probe
Makes the reports by running the probe (stops, faults, nested and long walks of
callers) in scratch directories, then times, by the wall clock:
  one input holding N reports, symbolized by one run;
  N runs, one report each, one after the other.
--symbolizer times another symbolizer (an older one, say) on the same reports.
Each figure is the wall clock and, beside it, the CPU time of the processes
it ran (user and system): on a busy machine the wall clock waits for others.
Not part of the tests.
"""
import argparse
import os
import platform
import resource
import subprocess
import sys
import tempfile
import time

# Probe actions: a stop of each kind, faults, and walks of callers short and long.
ACTIONS = [["stop", "2"], ["stop", "201"], ["null"], ["divide"], ["illegal"], ["deep", "3"], ["deep", "12"],
           ["deep", "300"], ["float-underflow"], ["stack"]]


def ChildrenCpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def MakeReports(probe, scratch):
    reports = []
    for number, action in enumerate(ACTIONS):
        directory = os.path.join(scratch, f"run{number}")
        os.mkdir(directory)
        result = subprocess.run([probe] + action, cwd=directory, stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
        if not result.stdout.startswith(b"Runtime error "):
            sys.exit(f"symbolize.py: the probe's {' '.join(action)} wrote no report")
        reports.append(result.stdout)
    return reports


def Symbolize(symbolizer, probe, report):
    result = subprocess.run([symbolizer, "-e", probe], input=report, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE)
    if result.returncode != 0:
        sys.exit(f"symbolize.py: {symbolizer} failed ({result.returncode}): {result.stderr.decode().strip()}")
    return result.stdout


def Main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build-dir", default="build/release")
    parser.add_argument("--count", type=int, default=100)
    parser.add_argument("--symbolizer", help="the symbolizer to time (default: the build's)")
    options = parser.parse_args()
    probe = os.path.abspath(os.path.join(options.build_dir, "tests", "runtime", "korvane_probe"))
    symbolizer = os.path.abspath(options.symbolizer or os.path.join(options.build_dir, "korvane-symbolize"))
    for path in (probe, symbolizer):
        if not os.access(path, os.X_OK):
            sys.exit(f"symbolize.py: {path} is missing; build the tree first (see --help)")

    with tempfile.TemporaryDirectory(prefix="korvane-symbolize-bench-") as scratch:
        reports = MakeReports(probe, scratch)
    chosen = [reports[k % len(reports)] for k in range(options.count)]
    lines = sum(report.count(b"\n") for report in chosen)

    Symbolize(symbolizer, probe, chosen[0])  # the files in the page cache, as for a user
    load = os.getloadavg()[0]
    start, startCpu = time.perf_counter(), ChildrenCpu()
    Symbolize(symbolizer, probe, b"".join(chosen))
    together, togetherCpu = time.perf_counter() - start, ChildrenCpu() - startCpu

    start, startCpu = time.perf_counter(), ChildrenCpu()
    for report in chosen:
        Symbolize(symbolizer, probe, report)
    apart, apartCpu = time.perf_counter() - start, ChildrenCpu() - startCpu

    print(f"korvane-symbolize, {options.count} reports of the probe ({lines} lines),"
          f" {time.strftime('%Y-%m-%d')}, {platform.machine()}, {os.cpu_count()} cores, Python {platform.python_version()}")
    print(f"  symbolizer: {symbolizer}")
    print(f"  load average before: {load:.1f}")
    print(f"  one run, all {options.count} reports in its input: {together:6.2f} s (CPU {togetherCpu:5.2f} s)")
    print(f"  {options.count} runs, one report each:           {apart:6.2f} s (CPU {apartCpu:5.2f} s,"
          f" {1000 * apartCpu / options.count:.0f} ms a report)")
    return 0


if __name__ == "__main__":
    sys.exit(Main())
