# host/platforms.txt for the scripts, sourced by them (awk alone, so that
# scripts/deps.sh reads it before anything is installed).
#   Platforms [COLUMN=VALUE | COLUMN!=VALUE]... COLUMN...
# prints the named columns of each build whose columns hold (or do not hold)
# those values, one build a line, the columns separated by a blank. The
# record's first line names its columns; a name it lacks is an error.
Platforms() {
  awk -v arguments="$*" '
    /^#/ || NF == 0 { next }
    !named {
      for (i = 1; i <= NF; i++) column[$i] = i
      count = split(arguments, words, " ")
      for (k = 1; k <= count; k++) {
        name = words[k]
        sub(/!?=.*/, "", name)
        if (!(name in column)) { print "host/platforms.txt has no column " name > "/dev/stderr"; failed = 1; exit 2 }
      }
      named = 1
      next
    }
    {
      line = ""
      for (k = 1; k <= count; k++) {
        word = words[k]
        if (word ~ /!=/) { split(word, pair, "!="); if ($column[pair[1]] == pair[2]) next; continue }
        if (word ~ /=/) { split(word, pair, "="); if ($column[pair[1]] != pair[2]) next; continue }
        line = line (line == "" ? "" : " ") $column[word]
      }
      print line
    }
    END { if (failed) exit 2 }' "$(dirname "${BASH_SOURCE[0]}")/../host/platforms.txt"
}
