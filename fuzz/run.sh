#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a given time.
#
#   fuzz/run.sh [SECONDS]       (default 60; FUZZ_JOBS=n runs n processes per target)
#
# fuzz_deck (head of the deck and first group) and fuzz_restart (restart
# input file) run SECONDS each; fuzz_run (whole runs of fuzzed decks, slow
# per input) runs a third of that, or FUZZ_RUN_SECONDS.
#
# The corpus of each target grows in build-fuzz/corpus/<target> and is kept
# between runs; the seeds (test and example decks, fuzz/seeds) are read anew
# every time. A crash, hang, sanitizer report or leak is written to
# build-fuzz/findings/ and makes the script fail.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
SECONDS_PER_TARGET=${1:-60}
RUN_SECONDS=${FUZZ_RUN_SECONDS:-$((SECONDS_PER_TARGET / 3))}
JOBS=${FUZZ_JOBS:-1}
BUILD=${FUZZ_BUILD:-$ROOT/build-fuzz}
CXX_FUZZ=${FUZZ_CXX:-clang++}

cmake -S fuzz -B "$BUILD" -DCMAKE_CXX_COMPILER="$CXX_FUZZ" >/dev/null
cmake --build "$BUILD" -j "$(nproc 2>/dev/null || echo 2)" >/dev/null

mkdir -p "$BUILD/findings" "$BUILD/work"
status=0
for target in fuzz_deck fuzz_restart fuzz_run; do
  exe="$BUILD/$target"
  [ -x "$exe" ] || continue
  name=${target#fuzz_}
  kind=$name                  # the kind of input: a deck or a restart file
  seconds=$SECONDS_PER_TARGET
  timeout=10
  extra=()
  case $name in
    run)
      kind=deck
      seconds=$RUN_SECONDS
      timeout=60  # up to 1000 time steps on the largest grid
      ;;
    restart)
      extra=(-max_len=320000)  # whole records of 156 590 bytes; room for two
      ;;
  esac
  [ "$seconds" -gt 0 ] || continue
  corpus="$BUILD/corpus/$name"
  seeds="$BUILD/seeds/$name"
  rm -rf "$seeds"
  mkdir -p "$corpus" "$seeds"
  # Seeds named after their folder: decks of the same name may sit in two.
  sources=("fuzz/seeds/$kind")
  [ "$kind" = deck ] && sources+=(tests/decks examples)
  for dir in "${sources[@]}"; do
    for f in "$dir"/*; do
      [ -f "$f" ] || continue
      case "$kind:$f" in deck:*.dat | restart:*) ;; *) continue ;; esac
      cp "$f" "$seeds/${dir//\//_}_$(basename "$f")"
    done
  done
  [ -f "fuzz/$kind.dict" ] && extra+=(-dict="$ROOT/fuzz/$kind.dict")
  [ "$JOBS" -gt 1 ] && extra+=(-fork="$JOBS")
  echo "== $target: ${seconds} s, $JOBS process(es)"
  # The working directory is a scratch folder: nothing the simulator writes
  # may land in the tree (its open() calls get in-memory files anyway).
  log="$BUILD/$target.log"
  if (cd "$BUILD/work" && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
        UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "$exe" "${extra[@]}" -max_total_time="$seconds" -timeout="$timeout" \
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$BUILD/findings/$name-" \
        "$corpus" "$seeds") >"$log" 2>&1; then
    grep -E '^stat::number_of_executed_units|^stat::average_exec_per_sec|Done [0-9]+ runs' "$log" || true
  else
    status=1
    echo "$target: FINDING (see $log and $BUILD/findings/)"
    grep -E 'ERROR:|SUMMARY:|runtime error' "$log" | head -5 || true
  fi
done
exit $status
