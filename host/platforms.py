#!/usr/bin/python3
"""host/platforms.txt for Python: its first line names the columns.

usage: platforms.py presets [--check] PRESETS_JSON

Writes the cross builds' CMake presets (configure, build, test and workflow,
and the PRESET-ci ones of a build whose ci column says contract) from the
record, or with --check says whether the file holds them already.
facts/generate_facts.py reads the record through Read().
"""
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
RECORD = os.path.join(HERE, "platforms.txt")
# What a contract build (the ci column) builds of its tests: the program and
# the probe, the host's decoders, the end-to-end suites, and the program the
# symbolizer's cases give it that is not korvane.
CONTRACT_TARGETS = ["korvane", "korvane_probe", "korvane_host_tests", "korvane_runtime_e2e_tests",
                    "korvane_e2e_tests"]


class RecordError(Exception):
    pass


def Read(path=RECORD):
    """The builds, each a dict by column name; - stands for no value."""
    header = None
    platforms = []
    with open(path, encoding="utf-8") as source:
        for lineNumber, line in enumerate(source, 1):
            if not line.strip() or line.startswith("#"):
                continue
            columns = line.split()
            if header is None:
                header = columns
                continue
            if len(columns) != len(header):
                raise RecordError(f"{path}:{lineNumber}: {len(columns)} columns, not {len(header)}")
            platforms.append(dict(zip(header, columns)))
    if header is None:
        raise RecordError(f"{path}: no line naming the columns")
    return platforms


def Presets(platforms):
    """The cross builds' presets, inheriting cross-<system> of
    cmake/presets-base.json."""
    configure, build, test, workflow = [], [], [], []
    for platform in platforms:
        preset = platform["preset"]
        if preset == "-":
            continue
        configure.append({
            "name": preset,
            "displayName": f"{platform['system']} {platform['processor']}, cross-built ({platform['triple']})"
                           + (f", tests under {platform['emulator']}" if platform["emulator"] != "-" else ""),
            "inherits": f"cross-{platform['system']}",
            "cacheVariables": {"KORVANE_PLATFORM": preset},
        })
        build.append({"name": preset, "configurePreset": preset})
        test.append({"name": preset, "inherits": "test-base", "configurePreset": preset})
        workflow.append(Workflow(preset, preset, preset))
        if platform["ci"] == "contract":
            build.append({"name": f"{preset}-ci", "configurePreset": preset, "targets": CONTRACT_TARGETS})
            # The tests of targets not built say _NOT_BUILT: left out.
            test.append({"name": f"{preset}-ci", "inherits": "test-base", "configurePreset": preset,
                         "filter": {"exclude": {"name": "_NOT_BUILT"}}})
            workflow.append(Workflow(f"{preset}-ci", preset, f"{preset}-ci"))
    return {
        "version": 6,
        "include": ["presets-base.json"],
        "configurePresets": configure,
        "buildPresets": build,
        "testPresets": test,
        "workflowPresets": workflow,
    }


def Workflow(name, configure, steps):
    return {"name": name, "steps": [{"type": "configure", "name": configure}, {"type": "build", "name": steps},
                                    {"type": "test", "name": steps}]}


def PresetsText(platforms):
    return json.dumps(Presets(platforms), indent=2) + "\n"


def Main(arguments):
    check = "--check" in arguments
    arguments = [argument for argument in arguments if argument != "--check"]
    if len(arguments) != 2 or arguments[0] != "presets":
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    try:
        text = PresetsText(Read())
    except (RecordError, KeyError, OSError) as error:
        print(f"platforms.py: {error}", file=sys.stderr)
        return 1
    path = arguments[1]
    if check:
        try:
            with open(path, encoding="utf-8") as old:
                current = old.read() == text
        except OSError:
            current = False
        if not current:
            print(f"platforms.py: {path} is not the presets of host/platforms.txt: "
                  "run python3 host/platforms.py presets " + path, file=sys.stderr)
            return 1
        return 0
    with open(path, "w", encoding="utf-8") as new:
        new.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(Main(sys.argv[1:]))
