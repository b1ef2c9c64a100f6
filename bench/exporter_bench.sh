#!/usr/bin/env bash
# Speed of the exporter against the evaluator on the same files plus the
# floor of writing the exporter's files durably (aim within 1.5x for a contest
# of 5,000 records, within 2x for a log of 1,000,000 lines, of 14 stations
# worked again and again, and of a million stations), and its peak memory on
# the large logs (aim at most 64 MB). The
# exporter's time includes the check, both files written and flushed to disk
# and renamed into place. Beside each ratio: the floor of writing the same
# bytes durably (the files copied with dd conv=fsync), and the ratio to
# the evaluator plus that floor. Then the map: a contest of 5,000 contacts
# spread over Europe, exported with the map (NAME.svg, aim under 200 ms) and
# with --no-map, their ratio, and the map's size in bytes (aim under 1.5 MB).
# Each time is the best of a few runs.
# Usage: bench/exporter_bench.sh [path/to/build]   (a Release build is best)
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$here/build}")
command -v gawk >/dev/null || { echo "gawk fehlt (apt-get install gawk)" >&2; exit 1; }
work=$(mktemp -d /tmp/tarvik-exporter-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
cp "$here/data/laender.dat" "$work/laender.dat"
mkdir -p "$work/config/tarvik"
printf 'RName=Bench\nRCall=DK0TV\n' > "$work/config/tarvik/edi-header"

# A contest of $2 records in the logger's layout: calls and locators from a few
# countries and squares, serial numbers in turn, a duplicate now and then,
# every 97th without points (the evaluator's benchmark makes the same kind).
# With $3 = distinct, the same log with a call of its own on every line
# (the 14 countries' prefixes, a digit and four letters): a station per
# record, each kept to tell a repeat.
make_contest() {
  local name=$1 count=$2 distinct=${3:-}
  printf 'JO62QM\r\n%s\r\n0\r\n \r\n \r\nDK0TV\r\nB\r\n' "$count" > "$work/$name.dat"
  gawk -v n="$count" -v distinct="$distinct" 'BEGIN {
    split("DL1ABC DK2XY OK1KPA SP3XYZ OE3XMA HB9XC OZ1FDH I4XCC HA5KDQ G4ASR PA3CEG ON4ZZ LY2WN SM7GVF", calls, " ")
    split("DL DK OK SP OE HB9 OZ I HA G PA ON LY SM", prefixes, " ")
    split("JO62RN JO70FD JO82KJ JN88EF JN47PG JO55US JN54PD JN97LN JO01EX JO22MT JO20AA KO24PR JO65MJ JO50WS", locs, " ")
    printf "Tarvik V3.2 - Contest-Logger\r\n"
    for (i = 1; i <= n; i++) {
      c = calls[i % 14 + 1]; l = locs[(i * 3) % 14 + 1]
      if (distinct != "") {
        k = int(i / 14)
        c = sprintf("%s%d%c%c%c%c", prefixes[i % 14 + 1], k % 10, 65 + int(k / 10) % 26, 65 + int(k / 260) % 26,
                    65 + int(k / 6760) % 26, 65 + int(k / 175760) % 26)
      }
      pts = (i % 97 == 0) ? "     " : sprintf("%5d", (i * 37) % 900 + 1)
      dup = (i % 50 == 0) ? "   *" : ""
      serial = i < 1000 ? sprintf("%03d", i) : sprintf("%d", i)
      printf "15.06.2024  %02d:%02d   %-17s%-8s%-8s%s   %s%s\r\n", (i / 60) % 24, i % 60, c, "59" serial, "59011", l, pts, dup
    }
  }' > "$work/$name.log"
}

# A contest of $2 contacts with calls of their own and locators spread over
# Europe (fields I to K, M to O, as the map's own benchmark draws them), so
# that the map draws every contact.
make_spread_contest() {
  local name=$1 count=$2
  printf 'JO62QM\r\n%s\r\n0\r\n \r\n \r\nDK0TV\r\nB\r\n' "$count" > "$work/$name.dat"
  gawk -v n="$count" 'BEGIN {
    srand(1)
    printf "Tarvik V3.2 - Contest-Logger\r\n"
    for (i = 1; i <= n; i++) {
      lon = int(rand() * 20) * 2 + 170; lat = int(rand() * 24) + 128
      l = sprintf("%c%c%d%d%c%c", 65 + int(lon / 20), 65 + int(lat / 10), int(lon % 20 / 2), lat % 10,
                  65 + int(rand() * 24), 65 + int(rand() * 24))
      c = sprintf("DL%dX", i)
      dup = (i % 50 == 0) ? "   *" : ""
      serial = i < 1000 ? sprintf("%03d", i) : sprintf("%d", i)
      printf "15.06.2024  %02d:%02d   %-17s%-8s%-8s%s   %5d%s\r\n", (i / 60) % 24, i % 60, c, "59" serial, "59011", l, (i * 37) % 900 + 1, dup
    }
  }' > "$work/$name.log"
}

best_time() {
  local runs=$1 best="" t0 t1 t
  shift
  for ((r = 0; r < runs; r++)); do
    t0=$(date +%s%N)
    "$@" > /dev/null
    t1=$(date +%s%N)
    t=$((t1 - t0))
    if [[ -z $best || $t -lt $best ]]; then best=$t; fi
  done
  awk -v ns="$best" 'BEGIN { printf "%.4f", ns / 1e9 }'
}

run_evaluator() { (cd "$work" && printf '%s\nn' "$1" | TARVIK_PRINTER=file:/dev/null "$build/evaluator"); }
run_exporter() { (cd "$work" && XDG_CONFIG_HOME="$work/config" "$build/exporter" -b 144 -c Bench "$@"); }
run_exporter_without_map() { run_exporter --no-map "$1"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
plus() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.4f", a + b }'; }
# Writing the exporter's files again (EDI, ADIF and the map), each flushed to disk.
write_floor() {
  local extension
  for extension in edi adi svg; do
    dd if="$work/$1.$extension" of="$work/floor.$extension" bs=1M conv=fsync status=none
  done
}
# The aim: the exporter within $5 times the evaluator plus the floor of
# writing the exporter's files durably.
report() {
  local label=$1 t_exp=$2 t_eval=$3 t_floor=$4 aim=$5
  local r
  r=$(ratio "$t_exp" "$(plus "$t_eval" "$t_floor")")
  echo "$label exporter ${t_exp}s, evaluator ${t_eval}s ($(ratio "$t_exp" "$t_eval")x)"
  echo "                 writing its files durably ${t_floor}s -> exporter / (evaluator + writing) $r (aim within ${aim}x: $(awk -v r="$r" -v a="$aim" 'BEGIN { print (r <= a ? "met" : "MISSED") }'))"
}
# The peak memory of one export (kB, /usr/bin/time).
peak_kb() {
  (cd "$work" && XDG_CONFIG_HOME="$work/config" /usr/bin/time -f %M "$build/exporter" -b 144 -c Bench "$1" 2>&1 >/dev/null | tail -1)
}

make_contest small 5000
make_contest large 1000000
make_contest distinct 1000000 distinct
make_spread_contest spread 5000

echo "Exporter: $build/exporter"
t_eval=$(best_time 20 run_evaluator small)
t_exp=$(best_time 20 run_exporter small)
report "5,000 records:  " "$t_exp" "$t_eval" "$(best_time 20 write_floor small)" 1.5
t_eval=$(best_time 3 run_evaluator large)
t_exp=$(best_time 3 run_exporter large)
report "1,000,000 lines:" "$t_exp" "$t_eval" "$(best_time 3 write_floor large)" 2
memory_line() {
  local kb
  kb=$(peak_kb "$1")
  echo "                 peak memory $((kb / 1024)) MB (aim <= 64 MB: $([[ $kb -le 65536 ]] && echo met || echo MISSED))$2"
  echo "                 written: $(du -m "$work/$1.edi" | cut -f1) MB EDI, $(du -m "$work/$1.adi" | cut -f1) MB ADIF, $(du -k "$work/$1.svg" | cut -f1) kB map from $(du -m "$work/$1.log" | cut -f1) MB of log"
}
memory_line large ", 5,000 records $(( $(peak_kb small) / 1024 )) MB"
t_eval=$(best_time 3 run_evaluator distinct)
t_exp=$(best_time 3 run_exporter distinct)
report "1,000,000 calls:" "$t_exp" "$t_eval" "$(best_time 3 write_floor distinct)" 2
memory_line distinct ""
t_map=$(best_time 20 run_exporter spread)
t_nomap=$(best_time 20 run_exporter_without_map spread)
ms() { awk -v t="$1" 'BEGIN { printf "%.1f", t * 1000 }'; }
map_ms=$(ms "$t_map")
bytes=$(stat -c %s "$work/spread.svg")
echo "map, 5,000 contacts: export with the map ${map_ms} ms (aim < 200 ms: $(awk -v t="$t_map" 'BEGIN { print (t < 0.2 ? "met" : "MISSED") }')), without it (--no-map) $(ms "$t_nomap") ms -> ratio $(ratio "$t_map" "$t_nomap")"
echo "                 the map: $bytes bytes ($(awk -v b="$bytes" 'BEGIN { printf "%.3f", b / 1e6 }') MB, aim < 1.5 MB: $(awk -v b="$bytes" 'BEGIN { print (b < 1500000 ? "met" : "MISSED") }')), $(grep -o 'r="7"/>' "$work/spread.svg" | wc -l) contacts drawn"
