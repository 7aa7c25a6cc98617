#!/usr/bin/python3
"""Turns facts/report_facts.txt and host/platforms.txt into the program's
headers and the JSON that korvane-symbolize and the tests read.

usage: generate_facts.py FACTS PLATFORMS OUTDIR

Writes OUTDIR/facts/report_facts.h (the report's text, the walk's limits,
the fault kinds and their numbers), OUTDIR/facts/unix_fault_signals.h and
OUTDIR/facts/win32_exception_kinds.h (what each system raises for them),
OUTDIR/facts/exit_statuses.h (what each exit status means, from
exit_statuses.txt beside FACTS) and OUTDIR/report_facts.json. A file whose text is unchanged is left alone,
so that nothing is rebuilt for nothing.
"""
import json
import os
import shlex
import sys

# The record's reader lies beside it; no bytecode is left in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "host"))
import platforms as platform_record  # noqa: E402  (host/platforms.py, beside the record)


class FactsError(Exception):
    pass


def ReadFacts(path):
    facts = {"text": {}, "number": {}, "functions": {"check": []}, "faults": []}
    with open(path, encoding="utf-8") as source:
        for lineNumber, line in enumerate(source, 1):
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            words = shlex.split(line, comments=False)
            where = f"{path}:{lineNumber}"
            kind = words[0]
            if kind in ("text", "number") and len(words) == 3:
                facts[kind][words[1]] = words[2] if kind == "text" else int(words[2])
            elif kind == "function" and len(words) >= 3:
                name = line.split(None, 2)[2].strip()
                if words[1] == "check":
                    facts["functions"]["check"].append(name)
                else:
                    facts["functions"][words[1]] = name
            elif kind == "fault" and len(words) == 6:
                facts["faults"].append({
                    "kind": words[1],
                    "number": int(words[2]),
                    "signals": [] if words[3] == "-" else words[3].split(","),
                    "code": None if words[4] == "-" else words[4],
                    "exceptions": [] if words[5] == "-" else words[5].split(","),
                })
            else:
                raise FactsError(f"{where}: cannot read: {line.rstrip()}")
    for name in ("headline_start", "headline_at", "address_line_start"):
        if name not in facts["text"]:
            raise FactsError(f"{path}: no text {name}")
    for name in ("address_digits", "console_walk_lines", "walk_lines"):
        if name not in facts["number"]:
            raise FactsError(f"{path}: no number {name}")
    for name in ("entry", "body"):
        if name not in facts["functions"]:
            raise FactsError(f"{path}: no function {name}")
    if not facts["functions"]["check"]:
        raise FactsError(f"{path}: no check function")
    if len(facts["faults"]) < 2 or facts["faults"][-1]["kind"] != "Other":
        raise FactsError(f"{path}: the fault table must end with Other")
    return facts


def ReadPlatforms(path):
    """The record's lines by column name, with the numbers as numbers, the
    call sizes as a list, and the binutils' prefix from the triple."""
    try:
        platforms = platform_record.Read(path)
    except platform_record.RecordError as error:
        raise FactsError(str(error))
    for platform in platforms:
        missing = [column for column in ("pointer", "machine", "calls", "triple") if column not in platform]
        if missing:
            raise FactsError(f"{path}: no column {', '.join(missing)}")
        platform["pointer"] = int(platform["pointer"])
        platform["machine"] = int(platform["machine"])
        platform["calls"] = [int(size) for size in platform["calls"].split(",")]
        platform["binutils"] = platform["triple"] + "-"
    return platforms


def ReadTable(path, columns):
    """The rows of a facts file whose columns are separated by |."""
    rows = []
    with open(path, encoding="utf-8") as source:
        for lineNumber, line in enumerate(source, 1):
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            fields = [field.strip() for field in line.split("|")]
            if len(fields) != columns or not all(fields):
                raise FactsError(f"{path}:{lineNumber}: not {columns} columns separated by |")
            rows.append(fields)
    return rows


def ReadStatuses(path):
    """The exit statuses' rows: the statuses, the brief meaning, the meaning;
    other last."""
    rows = ReadTable(path, 3)
    if not rows or rows[-1][0] != "other":
        raise FactsError(f"{path}: the last row must be other")
    for row in rows[:-1]:
        StatusRanges(row[0], path)
    return rows


def StatusRanges(statuses, path):
    """"2, 3" or "200-218, 255" as (low, high) pairs."""
    ranges = []
    for part in statuses.split(","):
        low, _, high = part.strip().partition("-")
        if not low.isdigit() or (high and not high.isdigit()):
            raise FactsError(f"{path}: not statuses: {statuses}")
        ranges.append((int(low), int(high or low)))
    return ranges


def StatusHeader(rows):
    lines = [GENERATED.replace("report_facts.txt", "exit_statuses.txt") +
             "// What each exit status of korvane means, briefly: the first row that holds it.",
             "#pragma once", "", "namespace korvane {", "",
             "struct ExitStatusMeaning {", "    int low;", "    int high;", "    const char* brief;", "};", "",
             "inline constexpr ExitStatusMeaning EXIT_STATUS_MEANINGS[] = {"]
    for statuses, brief, _ in rows[:-1]:
        lines += [f"    {{{low}, {high}, {CppString(brief)}}}," for low, high in StatusRanges(statuses, "")]
    lines += ["};", "", "// Every status no row holds.",
              f"inline constexpr char OTHER_EXIT_STATUS_MEANING[] = {CppString(rows[-1][1])};", "",
              "inline const char* ExitStatusBrief(int status) {",
              "    for (const ExitStatusMeaning& meaning : EXIT_STATUS_MEANINGS) {",
              "        if (meaning.low <= status && status <= meaning.high) return meaning.brief;",
              "    }",
              "    return OTHER_EXIT_STATUS_MEANING;",
              "}", "", "}  // namespace korvane", ""]
    return "\n".join(lines)


def CppString(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


GENERATED = "// Written by facts/generate_facts.py from facts/report_facts.txt: edit that file.\n"


def ReportHeader(facts):
    text, number = facts["text"], facts["number"]
    lines = [GENERATED + "// The stop report's text, the walk's limits, and the faults with their numbers.",
             "#pragma once", "", "#include <cstddef>", "#include <cstdint>", "", "namespace korvane {", ""]
    lines += [f"inline constexpr char REPORT_HEADLINE_START[] = {CppString(text['headline_start'])};",
              f"inline constexpr char REPORT_HEADLINE_AT[] = {CppString(text['headline_at'])};",
              f"inline constexpr char REPORT_ADDRESS_LINE_START[] = {CppString(text['address_line_start'])};",
              f"inline constexpr int REPORT_ADDRESS_DIGITS = {number['address_digits']};",
              "",
              "// The walk of callers ends after this many caller lines: to a console, elsewhere.",
              f"inline constexpr int32_t CONSOLE_WALK_LINES = {number['console_walk_lines']};",
              f"inline constexpr int32_t WALK_LINES = {number['walk_lines']};",
              "",
              "// Faults of the running thread, sorted by meaning.",
              "enum class FaultKind : uint8_t {"]
    lines += [f"    {fault['kind']}," for fault in facts["faults"]]
    lines += ["};", "",
              "struct FaultNumber {", "    FaultKind kind;", "    uint8_t number;", "};", "",
              "// Other stands last: it also numbers any kind not listed.",
              "inline constexpr FaultNumber FAULT_NUMBERS[] = {"]
    lines += [f"    {{FaultKind::{fault['kind']}, {fault['number']}}}," for fault in facts["faults"]]
    lines += ["};", "inline constexpr size_t FAULT_NUMBER_COUNT = sizeof FAULT_NUMBERS / sizeof FAULT_NUMBERS[0];",
              "", "}  // namespace korvane", ""]
    return "\n".join(lines)


def UnixHeader(facts):
    signals = []
    for fault in facts["faults"]:
        for signal in fault["signals"]:
            if signal not in signals:
                signals.append(signal)
    lines = [GENERATED + "// The signals that bring faults, and the arithmetic faults by their SIGFPE codes.",
             "#pragma once", "", "#include <csignal>", "", '#include "facts/report_facts.h"', "",
             "namespace korvane {", "",
             "inline constexpr int FAULT_SIGNALS[] = {" + ", ".join(signals) + "};",
             "inline constexpr int FAULT_SIGNAL_COUNT = sizeof FAULT_SIGNALS / sizeof FAULT_SIGNALS[0];", "",
             "struct ArithmeticFault {", "    int code;", "    FaultKind kind;", "};", "",
             "inline constexpr ArithmeticFault ARITHMETIC_FAULTS[] = {"]
    lines += [f"    {{{fault['code']}, FaultKind::{fault['kind']}}}," for fault in facts["faults"] if fault["code"]]
    lines += ["};", "", "}  // namespace korvane", ""]
    return "\n".join(lines)


def Win32Header(facts):
    lines = [GENERATED + "// The exception codes that name faults, as the system headers name them.",
             "#pragma once", "", "#include <windows.h>", "", "#include <cstdint>", "",
             '#include "facts/report_facts.h"', "", "namespace korvane {", "",
             "struct ExceptionKind {", "    uint32_t code;", "    FaultKind kind;", "};", "",
             "inline constexpr ExceptionKind EXCEPTION_KINDS[] = {"]
    lines += [f"    {{{name}, FaultKind::{fault['kind']}}}," for fault in facts["faults"] for name in fault["exceptions"]]
    lines += ["};", "", "}  // namespace korvane", ""]
    return "\n".join(lines)


def FactsJson(facts, platforms):
    numbers = sorted({fault["number"] for fault in facts["faults"]})
    data = {
        "report": dict(facts["text"], **facts["number"]),
        "functions": {"entry": facts["functions"]["entry"], "body": facts["functions"]["body"],
                      "checks": facts["functions"]["check"]},
        "faults": facts["faults"],
        "fault_numbers": numbers,
        "platforms": platforms,
    }
    return json.dumps(data, indent=1) + "\n"


def WriteIfChanged(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    try:
        with open(path, encoding="utf-8") as old:
            if old.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(path, "w", encoding="utf-8") as new:
        new.write(text)


def Main(arguments):
    if len(arguments) != 3:
        print(__doc__.strip().splitlines()[3], file=sys.stderr)
        return 2
    factsPath, platformsPath, outDir = arguments
    try:
        facts = ReadFacts(factsPath)
        platforms = ReadPlatforms(platformsPath)
        statuses = ReadStatuses(os.path.join(os.path.dirname(factsPath), "exit_statuses.txt"))
    except (FactsError, ValueError, OSError) as error:
        print(f"generate_facts.py: {error}", file=sys.stderr)
        return 1
    WriteIfChanged(os.path.join(outDir, "facts", "report_facts.h"), ReportHeader(facts))
    WriteIfChanged(os.path.join(outDir, "facts", "unix_fault_signals.h"), UnixHeader(facts))
    WriteIfChanged(os.path.join(outDir, "facts", "win32_exception_kinds.h"), Win32Header(facts))
    WriteIfChanged(os.path.join(outDir, "facts", "exit_statuses.h"), StatusHeader(statuses))
    WriteIfChanged(os.path.join(outDir, "report_facts.json"), FactsJson(facts, platforms))
    return 0


if __name__ == "__main__":
    sys.exit(Main(sys.argv[1:]))
