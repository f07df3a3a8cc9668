# The commands of README.md: each does its own set-up on a fresh Debian 12 machine.
.PHONY: all bootstrap build run test test-debug test-release bench fuzz package format clean

all: build

bootstrap:
	scripts/bootstrap

build: bootstrap
	cmake --preset release
	cmake --build --preset release

# The organizer needs a graphical session; it is checked before anything is built.
run:
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
		echo "make run: the organizer needs a graphical session (X11 or Wayland: DISPLAY or WAYLAND_DISPLAY is unset); without one, build with 'make build' and use build/bin/ruvo-sig, which does its work on the command line."; \
		exit 1; \
	fi
	scripts/bootstrap
	cmake --preset release
	cmake --build --preset release --target ruvo-organizer
	build/bin/ruvo-organizer

test-debug: bootstrap
	cmake --preset debug
	cmake --build --preset debug
	ctest --preset debug -j 2

test-release: build
	ctest --preset release -j 2

# Every test, once under AddressSanitizer and UndefinedBehaviorSanitizer and once optimised.
test: test-debug test-release

# Speed and memory on a large made-up database and on real executables (fetched, never
# committed), each beside its floor (RUVO_BENCH_RECORDS sets the database size).
bench:
	scripts/bootstrap bench
	cmake --preset release -DRUVO_BUILD_BENCH=ON
	cmake --build --preset release --target ruvo_bench ruvo_window_bench ruvo_scan_bench_data ruvo_real_scan_data ruvo-sig ruvo-code-model ruvo_split_agreement
	build/bin/ruvo_bench --benchmark_out=build/bench.json --benchmark_out_format=json > /dev/null
	build/bin/ruvo_real_scan_data build/bench-corpus build/bench-real.txt 2>/dev/null
	build/bin/ruvo_window_bench --benchmark_out=build/window-bench.json --benchmark_out_format=json > /dev/null
	bench/report.py build/bench.json build/window-bench.json
	bench/merge-vs-cat
	bench/scan-vs-yara
	bench/packed-example
	bench/cluster-scaling
	scripts/reference-corpus build/reference
	build/bin/ruvo-code-model calibrate build/reference
	bench/holds-in-the-wild build/reference
	build/bin/ruvo_split_agreement build/reference

# Every fuzz target (or those of FUZZ_TARGETS) in turn for FUZZ_SECONDS each, built with
# clang under libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer; executions and
# findings are reported.
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?=
fuzz:
	scripts/bootstrap fuzz
	cmake --preset fuzz
	cmake --build --preset fuzz
	scripts/fuzz $(FUZZ_SECONDS) $(FUZZ_TARGETS)

# A Debian package of the optimised build in build/, its dependencies found by dpkg-shlibdeps.
package: build
	cd build/release && cpack --config CPackConfig.cmake

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build
