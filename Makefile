# Build and test entry points. The executable is build/quarling.
BUILD   ?= build
JOBS    ?= $(shell nproc 2>/dev/null || echo 2)
EXAMPLE ?= examples/waterflood.dat
LISTING ?= $(BUILD)/waterflood.lst

.PHONY: all deps build run test golden bench cost-table clean

all: build

# Debian packages the build and the tests need, installed when missing.
deps:
	@scripts/deps.sh

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

# The listing is always created new, so an earlier one is moved out of the way.
run: build
	@rm -f $(LISTING)
	@$(BUILD)/quarling $(EXAMPLE) $(LISTING) < /dev/null; status=$$?; \
	  echo "Listing written to $(LISTING) (exit status $$status)"; exit $$status

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Writes the golden listings under tests/golden/ anew; review `git diff
# tests/golden` and commit the change with a message that says which reports
# changed and why.
golden: build
	@scripts/golden.sh $(BUILD)

bench: deps
	cmake -S . -B $(BUILD)-bench -DCMAKE_BUILD_TYPE=Release -DQUARLING_BENCH=ON >/dev/null
	cmake --build $(BUILD)-bench -j $(JOBS)
	@for b in $(BUILD)-bench/bench/bench_*; do [ -x "$$b" ] && "$$b"; done; true
	@echo "Full-capacity run (13 x 10 x 4, three phases, four wells, 1000 steps):"
	@rm -f $(BUILD)-bench/bench_full_capacity.lst
	@/usr/bin/time -f "  wall %e s, peak memory %M KB" $(BUILD)-bench/quarling --quiet \
	  tests/decks/bench_full_capacity.dat $(BUILD)-bench/bench_full_capacity.lst < /dev/null > /dev/null
	@scripts/bench_large.sh $(BUILD)-bench-large 1 2 4 8

# The README's table of the cost against the grid and the thread count.
cost-table: build
	@scripts/cost_table.sh $(BUILD) $(BUILD)-bench-large 1 2 4 8

# Every build directory made here, by .ci/run (build-asan, build-large) and by
# fuzz/run.sh (FUZZ_BUILD, build-fuzz unless given).
FUZZ_BUILD ?= build-fuzz
clean:
	rm -rf $(BUILD) $(BUILD)-bench $(BUILD)-bench-large build-asan build-large $(FUZZ_BUILD)

# Fuzzing (clang with libFuzzer): each fuzz target runs FUZZ_SECONDS seconds.
FUZZ_SECONDS ?= 60
.PHONY: fuzz
fuzz:
	fuzz/run.sh $(FUZZ_SECONDS)
