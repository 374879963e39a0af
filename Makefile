# make run: install what is missing, build, start the game.
# make test: install what is missing, build with sanitizers and warnings as errors, run every test.
JOBS ?= 2
BUILD ?= build/release
TEST_BUILD ?= build/test

.PHONY: deps run build test bench format update-expected clean

deps:
	@tools/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j$(JOBS) --target bloxen

run: build
	$(BUILD)/bloxen

test: deps
	cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Debug -DBLOXEN_WERROR=ON -DBLOXEN_BENCH=ON
	cmake --build $(TEST_BUILD) -j$(JOBS)
	ctest --test-dir $(TEST_BUILD) --output-on-failure -j$(JOBS)

# Release build; the rasterizer, the whole program under Xvfb beside its floor, the key
# latency and the scripted mode, each beside its reference; the last line says what holds.
bench: deps
	cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DBLOXEN_BENCH=ON -DBLOXEN_TESTS=OFF
	cmake --build build/bench -j$(JOBS) --target bloxen bloxen_bench bloxen_floor xprobe
	python3 bench/run.py --build build/bench

# Rewrites the expected screenshots from the current program; review the diff before committing.
update-expected: deps
	cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Debug -DBLOXEN_WERROR=ON -DBLOXEN_BENCH=ON
	cmake --build $(TEST_BUILD) -j$(JOBS)
	BLOXEN_UPDATE_EXPECTED=1 ctest --test-dir $(TEST_BUILD) -R Screens --output-on-failure

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build
