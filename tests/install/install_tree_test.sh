#!/usr/bin/env bash
# `cmake --install` into a scratch prefix: the three files in their places,
# the installed korvane runs an example, `man korvane` finds its page through
# PATH, and the installed symbolizer finds the korvane beside it.
source "$(dirname "$0")/check.sh"
prefix="$scratch/prefix"

cmake --install "$KORVANE_BUILD" --prefix "$prefix" >"$scratch/install.log" 2>&1 ||
  { cat "$scratch/install.log" >&2; Failed "cmake --install"; Finish; }
ExpectEq "installed files" $'bin/korvane\nbin/korvane-symbolize\nshare/man/man1/korvane.1.gz' \
  "$(cd "$prefix" && find . -type f | sed 's|^\./||' | sort)"
for program in korvane korvane-symbolize; do
  [[ -x "$prefix/bin/$program" ]] || Failed "bin/$program is not executable"
done

mkdir "$scratch/run"
cp "$KORVANE_SOURCE/examples/small.in" "$scratch/run/korvane.in"
RunIn "$scratch/run" "$prefix/bin/korvane"
ExpectEq "example status" 0 "$status"
ExpectEq "example output" $'19\r' "$(cat "$scratch/run/korvane.out")"

# man finds pages under a prefix whose bin/ is on PATH.
if command -v man >/dev/null; then
  ExpectEq "man -w" "$prefix/share/man/man1/korvane.1.gz" "$(env -u MANPATH PATH="$prefix/bin:$PATH" man -w korvane 2>&1)"
  ExpectMatch "man korvane" 'EXIT STATUS' "$(env -u MANPATH PATH="$prefix/bin:$PATH" MANPAGER=cat man korvane 2>&1)"
else
  Failed "man is missing: bash scripts/deps.sh installs man-db"
fi

rm "$scratch/run/korvane.in"
RunIn "$scratch/run" sh -c "'$prefix/bin/korvane' | '$prefix/bin/korvane-symbolize'"
ExpectEq "symbolizer status" 0 "$status"
ExpectMatch "symbolized stop" $'\n  \\$[0-9A-F]{8}  korvane::RunSolver\\(\\) at .*/solver/run_solver.cpp:[0-9]+\n' "$out"
Finish
