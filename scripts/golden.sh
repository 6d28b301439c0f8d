#!/usr/bin/env bash
# Writes the golden listings under tests/golden/ anew from the released build
# in BUILD (default build/): every example and test deck runs as the golden
# test runs it. Only when every run has written its listing are the kept
# listings replaced, those of decks that no longer exist included. Review the
# result with `git diff tests/golden` before committing it.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
test_driver=$build/tests/test_driver
if [ ! -x "$test_driver" ]; then
  echo "golden: $test_driver is missing; build first (make golden does)" >&2
  exit 1
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
if ! QUARLING_GOLDEN_OUT=$out "$test_driver" --gtest_filter='Decks/GoldenListing.*' --gtest_brief=1; then
  echo "golden: not every listing could be written; tests/golden/ is unchanged" >&2
  exit 1
fi
for set in examples decks; do
  mkdir -p "tests/golden/$set"
  rm -f "tests/golden/$set"/*.lst
  cp "$out/$set"/*.lst "tests/golden/$set/"
done
echo "golden: $(ls tests/golden/examples/*.lst tests/golden/decks/*.lst | wc -l) listings written; review them with git diff tests/golden"
git status --short -- tests/golden 2>/dev/null || true
