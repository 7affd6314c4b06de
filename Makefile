.PHONY: build demo test deps

build: deps
	cmake --preset release
	cmake --build --preset release

demo: build
	scripts/demo.sh build

test: test-release test-address test-thread

test-%: deps
	cmake --preset $*
	cmake --build --preset $*
	ctest --preset $* --parallel $(shell nproc)

deps:
	scripts/install-deps.sh
