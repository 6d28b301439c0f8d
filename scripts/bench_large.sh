#!/usr/bin/env bash
# The large-model benchmark: an enlarged build (100 x 100 x 10 blocks) runs
# bench/decks/large_100x100x10.dat (100 000 active blocks) for one step and for
# twenty, with 1, 2, 4 and 8 threads, best of three runs each. The time per
# block per step is the difference of the two runs over 19 steps of 100 000
# blocks, so the start-up (the state, the deck, the initial reports) drops
# out. Usage: scripts/bench_large.sh BUILD_DIR [THREADS...]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: scripts/bench_large.sh BUILD_DIR [THREADS...]}
shift
threads=("$@")
[ ${#threads[@]} -gt 0 ] || threads=(1 2 4 8)
blocks=100000
scripts/enlarged_build.sh "$build"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
deck20=bench/decks/large_100x100x10.dat
deck1=$work/one_step.dat
# The same deck ended by the step limit after its first step.
sed 's/^20 1\. 0\.5 100000\./1 1. 0.5 100000./' "$deck20" > "$deck1"
grep -q '^1 1\. 0\.5 100000\.' "$deck1"

# Best wall time of three runs, in seconds.
best_of_three() {
  local best="" t
  for _ in 1 2 3; do
    rm -f "$work/run.lst"
    local start=$EPOCHREALTIME
    "$build/quarling" --quiet --threads "$1" "$2" "$work/run.lst" < /dev/null > /dev/null 2>&1
    t=$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.3f", b - a }')
    grep -q "SIMULATION TERMINATED" "$work/run.lst"
    if [ -z "$best" ] || awk -v a="$t" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$t; fi
  done
  echo "$best"
}

echo "Large model (100 x 100 x 10, 100 000 active blocks), best of three runs:"
printf "  %-8s %-14s %-15s %s\n" threads "one step, s" "20 steps, s" "per block per step"
for n in "${threads[@]}"; do
  t1=$(best_of_three "$n" "$deck1")
  t20=$(best_of_three "$n" "$deck20")
  per=$(awk -v a="$t1" -v b="$t20" -v n="$blocks" 'BEGIN { printf "%.3f us", (b - a) / 19 / n * 1e6 }')
  printf "  %-8s %-14s %-15s %s\n" "$n" "$t1" "$t20" "$per"
done
