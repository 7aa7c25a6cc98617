#!/usr/bin/env bash
# `cmake --install` into a scratch prefix: the files in their places,
# the installed programs work, `man korvane` finds its page through
# PATH, and the installed symbolizer finds the korvane beside it.
source "$(dirname "$0")/check.sh"
prefix="$scratch/prefix"

cmake --install "$KORVANE_BUILD" --prefix "$prefix" >"$scratch/install.log" 2>&1 ||
  { cat "$scratch/install.log" >&2; Failed "cmake --install"; Finish; }
ExpectEq "installed files" $'bin/korvane\nbin/korvane-batch\nbin/korvane-slurm-array\nbin/korvane-symbolize\nshare/doc/korvane/changelog.gz\nshare/doc/korvane/copyright\nshare/man/man1/korvane-batch.1.gz\nshare/man/man1/korvane-slurm-array.1.gz\nshare/man/man1/korvane-symbolize.1.gz\nshare/man/man1/korvane.1.gz' \
  "$(cd "$prefix" && find . -type f | sed 's|^\./||' | sort)"
for program in korvane korvane-symbolize korvane-batch korvane-slurm-array; do
  [[ -x "$prefix/bin/$program" ]] || Failed "bin/$program is not executable"
done

# The programs facts/programs.txt lists, whence the README's list comes, are
# those installed, each with its page.
ExpectEq "the programs of facts/programs.txt" \
  "$(grep -v -E '^ *(#|$)' "$KORVANE_SOURCE/facts/programs.txt" | cut -d '|' -f 1 | tr -d ' ' | sort)" \
  "$(ls -1 "$prefix/bin" | sort)"
ExpectEq "their pages" "$(ls -1 "$prefix/bin" | sed 's/$/.1.gz/' | sort)" "$(ls -1 "$prefix/share/man/man1" | sort)"

ExpectWorkingPrograms "$prefix/bin"

# man finds pages under a prefix whose bin/ is on PATH.
Man() { env -u MANPATH PATH="$prefix/bin:$PATH" MANPAGER=cat man "$@" 2>&1; }
if command -v man >/dev/null; then
  ExpectEq "man -w" "$prefix/share/man/man1/korvane.1.gz" "$(Man -w korvane)"
  ExpectEq "man -w korvane-symbolize" "$prefix/share/man/man1/korvane-symbolize.1.gz" "$(Man -w korvane-symbolize)"
  ExpectMatch "man korvane" 'EXIT STATUS' "$(Man korvane)"
  # whatis reads the NAME lines that mandb indexed for the prefix.
  mandb -q -u "$prefix/share/man" 2>/dev/null
  ExpectEq "whatis korvane" "korvane (1)          - least total cost of combining integers two at a time" \
    "$(whatis -M "$prefix/share/man" korvane 2>&1)"
  ExpectEq "whatis korvane-symbolize" "korvane-symbolize (1) - functions and source lines of korvane stop reports" \
    "$(whatis -M "$prefix/share/man" korvane-symbolize 2>&1)"
else
  Failed "man is missing: bash scripts/deps.sh installs man-db"
fi

Finish
