# The two everyday commands: `make run` and `make test`.
JOBS ?= $(shell nproc)

# One compiler cache for every clone of the repository: paths are hashed
# relative to the checkout, so a fresh clone reuses earlier builds.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := true

.PHONY: deps configure build test run bench clean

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

clean:
	@rm -rf build
