#!/usr/bin/env bash
# `cmake --install` into a scratch prefix: the files in their places,
# the installed programs work, `man korvane` finds its page through
# PATH, and the installed symbolizer finds the korvane beside it.
source "$(dirname "$0")/check.sh"
prefix="$scratch/prefix"

cmake --install "$KORVANE_BUILD" --prefix "$prefix" >"$scratch/install.log" 2>&1 ||
  { cat "$scratch/install.log" >&2; Failed "cmake --install"; Finish; }
ExpectEq "installed files" $'bin/korvane\nbin/korvane-slurm-array\nbin/korvane-symbolize\nshare/doc/korvane/changelog.gz\nshare/doc/korvane/copyright\nshare/man/man1/korvane.1.gz' \
  "$(cd "$prefix" && find . -type f | sed 's|^\./||' | sort)"
ExpectEq "manual page link" korvane.1.gz "$(readlink "$prefix/share/man/man1/korvane-symbolize.1.gz")"
for program in korvane korvane-symbolize korvane-slurm-array; do
  [[ -x "$prefix/bin/$program" ]] || Failed "bin/$program is not executable"
done

ExpectWorkingPrograms "$prefix/bin"

# man finds pages under a prefix whose bin/ is on PATH.
Man() { env -u MANPATH PATH="$prefix/bin:$PATH" MANPAGER=cat man "$@" 2>&1; }
if command -v man >/dev/null; then
  ExpectEq "man -w" "$prefix/share/man/man1/korvane.1.gz" "$(Man -w korvane)"
  ExpectEq "man -w korvane-symbolize" "$prefix/share/man/man1/korvane.1.gz" "$(Man -w korvane-symbolize)"
  ExpectMatch "man korvane" 'EXIT STATUS' "$(Man korvane)"
else
  Failed "man is missing: bash scripts/deps.sh installs man-db"
fi

Finish
