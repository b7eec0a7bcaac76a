# A thin wrapper: CMake does the building, CTest the testing.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps configure build run test sim syncthing bench install package clean

all: build

deps:
	@scripts/deps.sh

configure: deps
	@test -f $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Every file of the tool lives in its current directory, so it runs in a folder of its own: run/ in the
# source tree, kept out of git and out of the build folder, so `make clean` leaves the log alone.
# Only the program and what it loads (catalogs, help) are built first: the tests wait for `make test`.
# The program copies the report templates in the user's language at the first report.
RUNDIR ?= run
run: configure
	cmake --build $(BUILD) -j $(JOBS) --target vantrell_runtime
	@if [ ! -e "$(RUNDIR)" ] && [ -f "$(BUILD)/workdir/kvl.dat" ]; then \
	    mv "$(BUILD)/workdir" "$(RUNDIR)" && echo "Moved the log of $(BUILD)/workdir/ to $(RUNDIR)/"; fi
	@mkdir -p "$(RUNDIR)"
	@echo "Vantrell works in $$(cd "$(RUNDIR)" && pwd)/: the log is kvl.dat there, the report report.htm."
	cd "$(RUNDIR)" && "$(abspath $(BUILD))/app/vantrell"

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The long run of the save's simulation: seeds the test run does not reach, for ten minutes.
sim: configure
	cmake --build $(BUILD) -j $(JOBS) --target vantrell_sim
	$(BUILD)/tests/sim/vantrell_sim --seconds $(or $(SIM_SECONDS),600) --from $(or $(SIM_FROM),100000)

# Two real Syncthing instances on loopback, a log in each folder, the scenarios of two machines, judged
# strictly: deleted entries that come back, and logs that never come to rest, fail here too.
syncthing: configure
	cmake --build $(BUILD) -j $(JOBS) --target vantrell_log_driver
	python3 tests/sync/syncthing-pair.py $(BUILD)/tests/sync/vantrell_log_driver

# CMake's install; DESTDIR stages it, as distributions do.
PREFIX ?= /usr/local
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# The Debian package, built by dpkg-buildpackage from a copy of the tree and checked by lintian, then
# installed, started and removed again: $(BUILD)/vantrell_VERSION_ARCH.deb.
package: deps
	scripts/build-package.sh $(BUILD) $(JOBS)
	tests/install/check-package.sh $(BUILD)/vantrell_*.deb

# The benchmarks run on the real main window, inside a virtual X server of their own that does not
# reset between starts (tests/with-xvfb.sh): first inside one process, then the whole process as a
# person starts it, what one Add costs in the log's folder (strace), how soon the window answers while
# it saves against another program, and the whole process over logs of every shape of description;
# last the save cycle alone and the commands, which need no display. Each step of the window's
# benchmarks has a time limit: one that fails is told, and the benchmark ends with an error.
bench: configure
	@scripts/deps.sh bench
	cmake --build $(BUILD) -j $(JOBS) --target vantrell vantrell_bench vantrell_make_log vantrell_read_floor \
	    vantrell_command_bench vantrell_cycle_bench
	NO_AT_BRIDGE=1 tests/with-xvfb.sh $(BUILD)/bench/vantrell_bench \
	    --benchmark_repetitions=$(or $(REPS),5) --benchmark_report_aggregates_only=true
	NO_AT_BRIDGE=1 tests/with-xvfb.sh bench/whole-process.sh $(BUILD) $(or $(REPS),5)
	NO_AT_BRIDGE=1 tests/with-xvfb.sh bench/add-syscalls.sh $(BUILD) $(or $(REPS),5)
	NO_AT_BRIDGE=1 tests/with-xvfb.sh bench/answer.sh $(BUILD)
	NO_AT_BRIDGE=1 tests/with-xvfb.sh bench/shapes.sh $(BUILD) $(or $(REPS),5)
	$(BUILD)/bench/vantrell_cycle_bench --benchmark_repetitions=$(or $(REPS),5) --benchmark_report_aggregates_only=true
	$(BUILD)/bench/vantrell_command_bench --benchmark_repetitions=$(or $(REPS),5) \
	    --benchmark_report_aggregates_only=true

clean:
	rm -rf $(BUILD)
