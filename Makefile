# make run: install the play group (tools/install-deps.sh) where missing, build, start the game.
# make test: install every group the tests need, build with sanitizers and warnings as errors,
# run every test.
JOBS ?= 2
BUILD ?= build/release
TEST_BUILD ?= build/test
WEB_BUILD ?= build/web
TEST_WEB_BUILD ?= build/test-web
WINDOWS_BUILD ?= build/windows
TEST_WINDOWS_BUILD ?= build/test-windows
FUZZ_BUILD ?= build/fuzz
DEB_BUILD ?= build/deb
FUZZ_CXX ?= clang++-14
FUZZ_TIME ?= 60
# The fuzz targets are the files fuzz/NAME_fuzz.cpp.
FUZZERS = $(patsubst fuzz/%_fuzz.cpp,%,$(wildcard fuzz/*_fuzz.cpp))
SOAK_GAMES ?= 60
# The groups of tools/install-deps.sh that make test installs; a group a test needs goes here.
TEST_GROUPS = play test web fuzz deb windows hall
DEPS = @tools/install-deps.sh

.PHONY: run build hall run-hall web windows windows-zip deb test fuzz-build fuzz soak bench format update-expected clean

build:
	$(DEPS) play
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DBLOXEN_TESTS=OFF
	cmake --build $(BUILD) -j$(JOBS) --target bloxen

run: build
	$(BUILD)/bloxen

# The hall of fame's server ($(BUILD)/bloxen-hall), beside the program it runs as its verifier.
hall:
	$(DEPS) play hall
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DBLOXEN_TESTS=OFF
	cmake --build $(BUILD) -j$(JOBS) --target bloxen bloxen-hall

# The hall on 127.0.0.1:8080 with hall.db in the working directory, serving the game's page.
run-hall: hall web
	$(BUILD)/bloxen-hall --site $(WEB_BUILD)/site

# The browser page ($(WEB_BUILD)/site: serve it with any static server) and the node program
# ($(WEB_BUILD)/node/bloxen.js), built by Debian's emscripten; the font converter runs on the
# build machine. Emscripten's JavaScript optimizer finds its modules through NODE_PATH, its
# minifier is the one web/package.json pins.
EMSDK_ENV = NODE_PATH=/usr/share/nodejs \
	EM_CLOSURE_COMPILER=$(abspath web/node_modules/.bin/google-closure-compiler)
define web_build
	$(EMSDK_ENV) emcmake cmake -S . -B $(1) -DCMAKE_BUILD_TYPE=MinSizeRel \
		-DBLOXEN_FONTGEN_EXECUTABLE=$(abspath $(2)) \
		-DBLOXEN_ICONGEN_EXECUTABLE=$(abspath $(2:fontgen/bloxen_fontgen=icongen/bloxen_icongen)) $(3)
	$(EMSDK_ENV) cmake --build $(1) -j$(JOBS)
endef

web:
	$(DEPS) play web
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DBLOXEN_TESTS=OFF
	cmake --build $(BUILD) -j$(JOBS) --target bloxen_fontgen bloxen_icongen
	$(call web_build,$(WEB_BUILD),$(BUILD)/tools/fontgen/bloxen_fontgen)

# The Windows program ($(WINDOWS_BUILD)/bloxen.exe, one file: copy it anywhere and run it),
# cross-built by Debian's mingw-w64; the font converter and the icon drawer run on the build
# machine. windows-zip packs it with the README and the NOTICE.
define windows_build
	cmake -S . -B $(1) -DCMAKE_TOOLCHAIN_FILE=$(abspath cmake/mingw-w64.cmake) \
		-DCMAKE_BUILD_TYPE=MinSizeRel \
		-DBLOXEN_FONTGEN_EXECUTABLE=$(abspath $(2)/tools/fontgen/bloxen_fontgen) \
		-DBLOXEN_ICONGEN_EXECUTABLE=$(abspath $(2)/tools/icongen/bloxen_icongen) $(3)
	cmake --build $(1) -j$(JOBS) --target bloxen bloxen_zip $(4)
	@echo "$(1)/bloxen.exe: $$(stat -c %s $(1)/bloxen.exe) bytes (at most 2 MB: 2097152)"
endef

windows:
	$(DEPS) play windows
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DBLOXEN_TESTS=OFF
	cmake --build $(BUILD) -j$(JOBS) --target bloxen_fontgen bloxen_icongen
	$(call windows_build,$(WINDOWS_BUILD),$(BUILD),-DBLOXEN_TESTS=OFF)

windows-zip: windows
	@ls $(WINDOWS_BUILD)/bloxen-*-windows-x64.zip

# The Debian package of the desktop program ($(DEB_BUILD)/bloxen_*.deb) and its source package
# ($(DEB_BUILD)/bloxen_*.dsc), built by debhelper from a copy of the tree, so the build leaves
# nothing in it; the tests are make test's.
define deb_build
	rm -rf $(DEB_BUILD) && mkdir -p $(DEB_BUILD)/src
	tar --exclude=./build --exclude=./.git --exclude=node_modules -cf - . | tar -xf - -C $(DEB_BUILD)/src
	cd $(DEB_BUILD)/src && DEB_BUILD_OPTIONS="nocheck parallel=$(JOBS)" dpkg-buildpackage -us -uc
endef

deb:
	$(DEPS) play deb
	$(deb_build)

test:
	$(DEPS) $(TEST_GROUPS)
	cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Debug -DBLOXEN_WERROR=ON -DBLOXEN_BENCH=ON \
		-DBLOXEN_WEB_DIR=$(abspath $(TEST_WEB_BUILD)) -DBLOXEN_DEB_DIR=$(abspath $(DEB_BUILD)) \
		-DBLOXEN_WINDOWS_EXE=$(abspath $(TEST_WINDOWS_BUILD))/bloxen.exe
	cmake --build $(TEST_BUILD) -j$(JOBS)
	$(call web_build,$(TEST_WEB_BUILD),$(TEST_BUILD)/tools/fontgen/bloxen_fontgen,-DBLOXEN_WERROR=ON)
	$(call windows_build,$(TEST_WINDOWS_BUILD),$(TEST_BUILD),-DBLOXEN_WERROR=ON,bloxen_start_detached bloxen_send_text)
	$(deb_build)
	ctest --test-dir $(TEST_BUILD) --output-on-failure -j$(JOBS)
	$(call fuzz_build,$(TEST_BUILD)/tools/fontgen/bloxen_fontgen)
	ctest --test-dir $(FUZZ_BUILD) --output-on-failure -j$(JOBS)

# The fuzz targets want clang and a build of their own, instrumented throughout; only they are
# built there, with a font converter already built (an instrumented one would only be slower).
define fuzz_build
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=$(FUZZ_CXX) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DBLOXEN_FUZZ=ON -DBLOXEN_TESTS=OFF -DBLOXEN_WERROR=ON \
		-DBLOXEN_FONTGEN_EXECUTABLE=$(abspath $(1))
	cmake --build $(FUZZ_BUILD) -j$(JOBS) --target bloxen_fuzzers
endef

fuzz-build:
	$(DEPS) play fuzz
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DBLOXEN_TESTS=OFF
	cmake --build $(BUILD) -j$(JOBS) --target bloxen_fontgen
	$(call fuzz_build,$(BUILD)/tools/fontgen/bloxen_fontgen)

# Each fuzz target for FUZZ_TIME seconds; the corpus grows under $(FUZZ_BUILD)/corpus.
fuzz: fuzz-build
	for t in $(FUZZERS); do \
		tools/run-fuzzer.sh $(FUZZ_BUILD)/fuzz/$${t}_fuzz $$t $(FUZZ_TIME) $(FUZZ_BUILD)/corpus/$$t \
			|| exit 1; \
	done

# A long generated session twice under the sanitizers (tools/soak.sh).
soak:
	$(DEPS) play test
	cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Debug -DBLOXEN_WERROR=ON -DBLOXEN_BENCH=ON
	cmake --build $(TEST_BUILD) -j$(JOBS) --target bloxen bloxen_soak_plan
	tools/soak.sh $(TEST_BUILD)/bloxen $(TEST_BUILD)/tools/soak/bloxen_soak_plan $(SOAK_GAMES)

# Release build; the rasterizer, the whole program under Xvfb beside its floor (a sound server
# for one scenario: pulseaudio), the key latency and the scripted mode, each beside its
# reference; the last line says what holds.
bench:
	$(DEPS) play bench hall
	cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DBLOXEN_BENCH=ON -DBLOXEN_TESTS=OFF
	cmake --build build/bench -j$(JOBS) --target bloxen bloxen_bench bloxen_floor xprobe \
		bloxen-hall bloxen_hall_bench
	python3 bench/run.py --build build/bench
	build/bench/bench/bloxen_hall_bench build/bench/bloxen build/bench/bloxen-hall \
		tests/hall/recordings/ranked_game.script

# Rewrites the expected screenshots from the current program; review the diff before committing.
update-expected:
	$(DEPS) play test
	cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Debug -DBLOXEN_WERROR=ON -DBLOXEN_BENCH=ON
	cmake --build $(TEST_BUILD) -j$(JOBS)
	BLOXEN_UPDATE_EXPECTED=1 ctest --test-dir $(TEST_BUILD) -R Screens --output-on-failure

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build
