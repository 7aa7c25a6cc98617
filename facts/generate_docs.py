#!/usr/bin/python3
"""Writes the parts of the README and of the manual pages that facts/ holds:
the exit-status table (facts/exit_statuses.txt), the installed programs and
their pages (facts/programs.txt), and the fault numbers the symbolizer's page
lists (facts/report_facts.txt).

usage: generate_docs.py [--check]

Each part lies between a line "begin NAME" and a line "end NAME" in a
comment (<!-- --> in Markdown, .\\" in a page). Without --check the files
are rewritten where a part differs; with --check nothing is written, and the
status is 1 when a part is not current, naming it.
"""
import os
import re
import sys
import textwrap

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)
import generate_facts  # noqa: E402


def Statuses():
    return generate_facts.ReadStatuses(os.path.join(HERE, "exit_statuses.txt"))


def Programs():
    return generate_facts.ReadTable(os.path.join(HERE, "programs.txt"), 2)


def Roff(text):
    """Markdown's `code` as roff: a file name in italics, a command in bold;
    hyphens as minus signs, which man pages print as typed."""
    def Code(match):
        code = match.group(1)
        font = "I" if "." in code or "/" in code else "B"
        return f"\\f{font}{code}\\fR"
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return re.sub(r"`([^`]+)`", Code, text)


def ReadmeStatuses():
    lines = ["| Status | Meaning |", "|---|---|"]
    lines += [f"| {statuses} | {meaning} |" for statuses, _, meaning in Statuses()]
    return lines


def RoffLines(text):
    """The text in lines of at most 80 bytes, as the pages' lint wants;
    none may begin with a control character."""
    lines = textwrap.wrap(Roff(text), 79, break_long_words=False, break_on_hyphens=False)
    return [("\\&" + line) if line[:1] in (".", "'") else line for line in lines]


def PageStatuses():
    lines = []
    for statuses, _, meaning in Statuses():
        lines += [".TP", ".B " + Roff(statuses)] + RoffLines(meaning)
    return lines


def ReadmePrograms():
    return [f"- `bin/{name}`, page `share/man/man1/{name}.1.gz`: {what}" for name, what in Programs()]


def ReadmePages():
    pages = ", ".join(f"`man {name}`" for name, _ in Programs())
    return [f"- {pages}: the installed manual pages (sources in `doc/`)."]


def FaultNumbers():
    facts = generate_facts.ReadFacts(os.path.join(HERE, "report_facts.txt"))
    numbers = [str(number) for number in sorted({fault["number"] for fault in facts["faults"]})]
    return ["The numbers " + ", ".join(numbers[:-1]) + " and " + numbers[-1]]


# file, part, its lines, the comment that begins a line of that file
PARTS = [
    ("README.md", "exit-statuses", ReadmeStatuses, "markdown"),
    ("README.md", "programs", ReadmePrograms, "markdown"),
    ("README.md", "pages", ReadmePages, "markdown"),
    ("doc/korvane.1", "exit-statuses", PageStatuses, "roff"),
    ("doc/korvane-symbolize.1", "fault-numbers", FaultNumbers, "roff"),
]
SOURCES = {"exit-statuses": "facts/exit_statuses.txt", "programs": "facts/programs.txt",
           "pages": "facts/programs.txt", "fault-numbers": "facts/report_facts.txt"}


def Marker(kind, text):
    return f"<!-- {text} -->" if kind == "markdown" else f'.\\" {text}'


def Replace(text, path, part, lines, kind):
    begin = Marker(kind, f"begin {part}: written by facts/generate_docs.py from {SOURCES[part]}")
    end = Marker(kind, f"end {part}")
    pattern = re.compile("^" + re.escape(begin) + "\n(.*?)^" + re.escape(end) + "$", re.M | re.S)
    if len(pattern.findall(text)) != 1:
        raise generate_facts.FactsError(f"{path}: not one part {part} between [{begin}] and [{end}]")
    return pattern.sub(lambda match: begin + "\n" + "".join(line + "\n" for line in lines) + end, text)


def Main(arguments):
    check = arguments == ["--check"]
    if arguments and not check:
        print(next(line for line in __doc__.splitlines() if line.startswith("usage:")), file=sys.stderr)
        return 2
    stale = []
    try:
        texts = {}
        for name, part, Lines, kind in PARTS:
            path = os.path.join(ROOT, name)
            if path not in texts:
                with open(path, encoding="utf-8") as source:
                    texts[path] = source.read()
            updated = Replace(texts[path], name, part, Lines(), kind)
            if updated != texts[path]:
                stale.append(f"{name} ({part})")
            texts[path] = updated
    except (generate_facts.FactsError, OSError) as error:
        print(f"generate_docs.py: {error}", file=sys.stderr)
        return 1
    if check:
        if stale:
            print("generate_docs.py: not current: " + ", ".join(stale) +
                  "; run python3 facts/generate_docs.py", file=sys.stderr)
            return 1
        return 0
    for path, text in texts.items():
        with open(path, "r", encoding="utf-8") as source:
            if source.read() == text:
                continue
        with open(path, "w", encoding="utf-8") as target:
            target.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(Main(sys.argv[1:]))
