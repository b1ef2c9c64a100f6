#!/usr/bin/env bash
# Speed of the evaluator, as ratios to programs that do less or the same:
#   5,000 records:    whole run / a process that only reads the log (aim < 2)
#   1,000,000 lines:  whole run / wc -l on the log               (aim < 3)
#                     one-pass gawk script with the same totals / whole run (aim >= 10)
# Usage: bench/evaluator_bench.sh [path/to/evaluator]   (a Release build is best)
# Each time is the median of several runs (five for the large log). The
# inputs are generated in a temporary folder; nothing is timed in the tests.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
evaluator=$(realpath "${1:-$here/build/evaluator}")
input=$(dirname "$evaluator")/evaluator_bench_input
[ -x "$input" ] || { echo "$input fehlt (mit den Benchmarks bauen)" >&2; exit 1; }
command -v gawk >/dev/null || { echo "gawk fehlt (apt-get install gawk)" >&2; exit 1; }
work=$(mktemp -d /tmp/tarvik-evaluator-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
cp "$here/data/laender.dat" "$work/laender.dat"

# A contest of $2 records, written by the record builder (build/evaluator_bench_input).
make_contest() { "$input" "$work" "$1" "$2"; }

# Median of $1 runs (an odd number) of the rest of the line, in seconds.
median_time() {
  local runs=$1 t0 t1 times=()
  shift
  for ((r = 0; r < runs; r++)); do
    t0=$(date +%s%N)
    "$@" > /dev/null
    t1=$(date +%s%N)
    times+=($((t1 - t0)))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk -v n="$runs" 'NR == (n + 1) / 2 { printf "%.4f", $1 / 1e9 }'
}

run_evaluator() { (cd "$work" && printf '%s\nn' "$1" | TARVIK_PRINTER=file:/dev/null "$evaluator"); }
# The same folder change and input pipe as run_evaluator, so the two differ
# only in the program at the end of the pipe.
read_only() { (cd "$work" && printf '%s\nn' "$1" | cat "$1.log"); }
count_lines() { wc -l "$work/$1.log"; }

# The same totals and tallies in one gawk pass: points sum, scored, unassigned,
# longest, big squares and countries by prefix, records of one name as one
# country.
gawk_evaluate() {
  (cd "$work" && LC_ALL=C gawk '
    FNR == NR {
      gsub(/\r$/, "")
      if (FNR % 3 == 1) { if (!($0 in country)) country[$0] = ++countries; now = country[$0]; n++ }
      else if (FNR % 3 == 2) len[n] = $0 + 0
      else { m = split($0, p, " "); for (j = 1; j <= m; j++) owner[len[n] SUBSEP p[j]] = owner[len[n] SUBSEP p[j]] " " now }
      next
    }
    FNR == 1 { next }
    {
      sub(/\r$/, ""); line = substr($0, 1, 80); lines++
      pt = substr(line, 61, 8); gsub(/ /, "", pt)
      if (pt ~ /^[+-]?[0-9]+$/) { total += pt; if (pt + 0 > max) max = pt + 0 } else unassigned++
      loc = substr(line, 54, 6)
      if (loc !~ /^ *$/) { key = substr(loc, 1, 4); if (key != "****") sq[key]++ }
      call = substr(line, 21, 17)
      if (call !~ /^ *$/) for (k = 1; k <= 3; k++) if ((k SUBSEP substr(call, 1, k)) in owner) {
        m = split(owner[k SUBSEP substr(call, 1, k)], hit, " ")
        for (j = 1; j <= m; j++) if (counted[hit[j]] != lines) { counted[hit[j]] = lines; tally[hit[j]]++ }
      }
    }
    END {
      printf "%d %d %d %d %d\n", total, lines - unassigned, unassigned, max, length(sq)
      for (i in tally) c++
      print c
    }' laender.dat "$1.log")
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
# " MISSED" when the ratio $1 is not below the aim $2 (or, with "min", not at least it).
missed() { awk -v r="$1" -v aim="$2" -v how="${3:-max}" 'BEGIN { if ((how == "max" && r >= aim) || (how == "min" && r < aim)) printf " MISSED" }'; }

make_contest small 5000
make_contest large 1000000

echo "Evaluator: $evaluator"
t_eval=$(median_time 21 run_evaluator small)
t_read=$(median_time 21 read_only small)
r=$(ratio "$t_eval" "$t_read")
echo "5,000 records:   evaluator ${t_eval}s, cat ${t_read}s -> ratio $r (aim < 2)$(missed "$r" 2)"

t_eval=$(median_time 5 run_evaluator large)
t_wc=$(median_time 5 count_lines large)
t_awk=$(median_time 3 gawk_evaluate large)
r=$(ratio "$t_eval" "$t_wc")
echo "1,000,000 lines: evaluator ${t_eval}s, wc -l ${t_wc}s -> ratio $r (aim < 3)$(missed "$r" 3)"
r=$(ratio "$t_awk" "$t_eval")
echo "                 gawk ${t_awk}s -> evaluator is ${r}x faster (aim >= 10)$(missed "$r" 10 min)"
