# The two everyday commands: `make run` and `make test`.
JOBS ?= $(shell nproc)

# One compiler cache for every clone of the repository: paths are hashed
# relative to the checkout, so a fresh clone reuses earlier builds.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := true

.PHONY: deps configure build test run bench sanitize clean

deps:
	@scripts/install-deps

configure: deps
	@cmake --preset dev >/dev/null

build: configure
	@cmake --build --preset dev -j $(JOBS)

test: build
	@ctest --preset dev -j $(JOBS)

# The program opens the sample project, which its first start unpacks.
run: build
	@build/dev/bin/verbolex "$$(scripts/sample-project)"

bench: deps
	@cmake --preset bench >/dev/null
	@cmake --build --preset bench -j $(JOBS)
	@echo "Benchmarks are in build/bench/bin (bench_*)."

# On demand, not part of `make test`: the tests of the readers of outside files (platform,
# engine, script runner, data) under AddressSanitizer and UndefinedBehaviorSanitizer, and
# the fuzz targets (clang) with their seed corpora in tests/fixtures.
SANITIZE_TESTS := test_platform test_inifile test_rtf test_xbase test_twbinding test_scripts \
	test_textprep test_twlb test_data test_package test_project test_casefilter
FUZZ_TARGETS := fuzz_rtf fuzz_xbase fuzz_package fuzz_messenger

sanitize: deps
	@cmake --preset sanitize >/dev/null
	@cmake --build --preset sanitize -j $(JOBS) --target $(SANITIZE_TESTS)
	@for t in $(SANITIZE_TESTS); do \
	  echo "== $$t"; \
	  QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
	    build/sanitize/bin/$$t --gtest_brief=1 || exit 1; \
	done
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS) --target $(FUZZ_TARGETS)
	@mkdir -p build/fuzz/corpus/xbase build/fuzz/corpus/package build/fuzz/corpus/rtf build/fuzz/corpus/messenger
	@# New inputs go to the first folder, never to the seeds in tests/fixtures.
	@build/fuzz/bin/fuzz_xbase -runs=20000 build/fuzz/corpus/xbase tests/fixtures/xbase
	@build/fuzz/bin/fuzz_package -runs=5000 build/fuzz/corpus/package tests/fixtures/package
	@build/fuzz/bin/fuzz_rtf -runs=5000 build/fuzz/corpus/rtf tests/fixtures/rtf
	@build/fuzz/bin/fuzz_messenger -runs=3000 build/fuzz/corpus/messenger tests/fixtures/messenger
	@echo "Sanitizer tests and fuzz runs passed; fuzz targets are in build/fuzz/bin."

clean:
	@rm -rf build
