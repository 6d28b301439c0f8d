#!/usr/bin/env bash
# How the cost grows with the grid and the thread count: the same physics as
# tests/decks/large_100x100x5.dat (a gas cap over oil and water, two water
# injectors in the bottom layer at two corners, two producers in layer 2 at the
# other two, one-day steps, line SOR along x with OMEGA 1.7 and TOL 0.01) on
# grids from 520 to 100 000 blocks. The time per step is the difference of an
# eleven-step and a one-step run over ten steps, best of three runs, so the
# start-up drops out (a hundred and one steps on the grids below 10 000 blocks,
# whose steps are short); the peak memory is that of the longer run. Prints the
# rows of the README's table.
# Usage: scripts/cost_table.sh RELEASED_BUILD ENLARGED_BUILD [THREADS...]
# (ENLARGED_BUILD is configured and built with capacities of 100 x 100 x 10
# blocks).
set -euo pipefail
cd "$(dirname "$0")/.."
released=${1:?usage: scripts/cost_table.sh RELEASED_BUILD ENLARGED_BUILD [THREADS...]}
enlarged=${2:?usage: scripts/cost_table.sh RELEASED_BUILD ENLARGED_BUILD [THREADS...]}
shift 2
threads=("$@")
[ ${#threads[@]} -gt 0 ] || threads=(1 2 4 8)
scripts/enlarged_build.sh "$enlarged"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The deck on an NX x NY x NZ grid, run for `steps` steps.
make_deck() {
  python3 - "$1" "$2" "$3" "$4" "$5" <<'PY'
import sys
nx, ny, nz, steps, out = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
text = open("tests/decks/large_100x100x5.dat").read()
def once(old, new):
    global text
    assert text.count(old) == 1, old
    text = text.replace(old, new)
once("\n100 100 5\n", "\n%d %d %d\n" % (nx, ny, nz))
once("\n10 1. 0.5 100000.", "\n%d 1. 0.5 100000." % steps)
once("GROUP: STEPS WELLFLAG NTIMES\n10 1 0\n10 10", "GROUP: STEPS WELLFLAG NTIMES\n%d 1 0\n%d %d" % (steps, steps, steps))
# Location cards: name, number, I, J, top layer, one layer (3-column fields).
once("INJ1   1  1  1  5  1", "INJ1   1%3d%3d%3d  1" % (1, 1, nz))
once("INJ2   2100100  5  1", "INJ2   2%3d%3d%3d  1" % (nx, ny, nz))
once("PRD1   3100  1  2  1", "PRD1   3%3d%3d%3d  1" % (nx, 1, 2))
once("PRD2   4  1100  2  1", "PRD2   4%3d%3d%3d  1" % (1, ny, 2))
open(out, "w").write(text)
PY
}

# Best wall time of three runs of a deck, seconds; the peak memory in KB of
# the last in $work/memory.
best_of_three() {
  local exe=$1 n=$2 deck=$3 best="" t start
  for _ in 1 2 3; do
    rm -f "$work/run.lst"
    start=$EPOCHREALTIME
    /usr/bin/time -o "$work/memory" -f "%M" "$exe" --quiet --threads "$n" "$deck" "$work/run.lst" \
      < /dev/null > /dev/null 2>&1
    t=$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.4f", b - a }')
    grep -q "SIMULATION TERMINATED" "$work/run.lst"
    if [ -z "$best" ] || awk -v a="$t" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$t; fi
  done
  echo "$best"
}

header="| Active blocks | Grid | Build |"
rule="|---|---|---|"
for n in "${threads[@]}"; do header="$header $n thread(s) |"; rule="$rule---|"; done
echo "$header Peak memory |"
echo "$rule---|"
for case in "13 10 4 released" "10 10 5 enlarged" "50 20 5 enlarged" "100 100 5 enlarged" \
            "100 100 10 enlarged"; do
  read -r nx ny nz build <<< "$case"
  exe=$released/quarling
  label="released"
  if [ "$build" = enlarged ]; then
    exe=$enlarged/quarling
    label="100 × 100 × 10"
  fi
  blocks=$((nx * ny * nz))
  steps=10
  [ "$blocks" -ge 10000 ] || steps=100
  make_deck "$nx" "$ny" "$nz" 1 "$work/one.dat"
  make_deck "$nx" "$ny" "$nz" $((steps + 1)) "$work/more.dat"
  # Thousands set apart by a space.
  count=$(echo "$blocks" | sed -e ':a' -e 's/\([0-9]\)\([0-9]\{3\}\)\($\| \)/\1 \2\3/' -e 'ta')
  row="| $count | $nx × $ny × $nz | $label |"
  for n in "${threads[@]}"; do
    t1=$(best_of_three "$exe" "$n" "$work/one.dat")
    tm=$(best_of_three "$exe" "$n" "$work/more.dat")
    row="$row $(awk -v a="$t1" -v b="$tm" -v s="$steps" 'BEGIN { printf "%.2f ms", (b - a) / s * 1000 }') |"
  done
  row="$row $(awk -v m="$(cat "$work/memory")" 'BEGIN { printf "%.0f MB", m / 1024 }') |"
  echo "$row"
done
