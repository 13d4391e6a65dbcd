# Set-up commands: `make demo` and `make test` install what is missing, build and run.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
O3_BUILD   ?= build-o3
JOBS       ?= $(shell nproc)
FUZZ_SECONDS ?= 60
# The test programs of the platform-free layers (ctest label "core").
CORE_TESTS := link_tests link_parport_tests link_cable_tests link_virtual_tests image_tests files_tests \
              calculator_tests transfer_tests chooser_tests

# What the window needs to build and run (make demo), and what the tests,
# benchmarks and fuzzers need on top of that.
WINDOW_PACKAGES := cmake make g++ pkg-config qt6-base-dev libpng-dev libgif-dev libimagequant-dev \
                   libglib2.0-dev libticalcs-dev libticables-dev libusb-1.0-0-dev
TEST_PACKAGES   := googletest libgtest-dev libgmock-dev libbenchmark-dev \
                   xvfb xauth x11-utils clang libclang-rt-14-dev \
                   dbus at-spi2-core libatspi2.0-dev xdotool
PACKAGES := $(WINDOW_PACKAGES) $(TEST_PACKAGES)
# What the package and the checks of the installed tree need on top:
# dpkg-buildpackage and debhelper (with debian/control's build dependencies,
# the window's packages), dpkg-shlibdeps (dpkg-dev, file), the validators a
# distribution uses and hardening-check (devscripts).
PACKAGE_PACKAGES := build-essential dpkg-dev debhelper file $(WINDOW_PACKAGES)
CHECK_PACKAGES := $(PACKAGE_PACKAGES) lintian devscripts desktop-file-utils appstream man-db
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

# The project's own builds treat every warning as an error.
CHECKED := -DLUMIGRAB_WERROR=ON

.PHONY: all deps window-deps deps-package deps-check configure build test test-main test-asan test-o3 \
        test-fuzz test-package demo bench fuzz package clean

all: build

# Installs those of the packages given that are missing.
define install-missing
	@missing=$$(for p in $(1); do \
	  dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing missing packages:" $$missing; \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get update -q && \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $$missing; \
	fi
endef

deps:
	$(call install-missing,$(PACKAGES))

window-deps:
	$(call install-missing,$(WINDOW_PACKAGES))

deps-package:
	$(call install-missing,$(PACKAGE_PACKAGES))

deps-check: deps
	$(call install-missing,$(CHECK_PACKAGES))

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CHECKED) -DLUMIGRAB_TESTS=ON -DLUMIGRAB_BENCH=ON
	cmake --build $(BUILD) -j$(JOBS)

test: test-main test-asan test-o3 test-fuzz test-package

test-main: build deps-check
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j$(JOBS)

# The platform-free core again, under AddressSanitizer and UndefinedBehaviorSanitizer.
# What the cable libraries themselves leak is left out (tests/lsan.supp).
LEAK_CHECK := suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0
test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DLUMIGRAB_SANITIZE=ON -DLUMIGRAB_GUI=OFF $(CHECKED)
	cmake --build $(ASAN_BUILD) -j$(JOBS)
	cd $(ASAN_BUILD) && LSAN_OPTIONS=$(LEAK_CHECK) ctest --output-on-failure -j$(JOBS)

# The core and its tests once more at -O3 (a Release build), where the
# optimiser finds warnings the other builds never see.
test-o3: deps
	cmake -S . -B $(O3_BUILD) -DCMAKE_BUILD_TYPE=Release -DLUMIGRAB_GUI=OFF -DLUMIGRAB_BENCH=OFF $(CHECKED)
	cmake --build $(O3_BUILD) -j$(JOBS) --target $(CORE_TESTS) settings_tests lumigrab-capture
	cd $(O3_BUILD) && ctest --output-on-failure -j$(JOBS) -L core && ctest --output-on-failure -j$(JOBS) -R "^settings\\."

# The fuzz build: clang, with only the fuzzers and what they need built (the
# rest of the tree is tested by the two builds above).
FUZZ_CONFIGURE = CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
                 -DLUMIGRAB_FUZZ=ON -DLUMIGRAB_GUI=OFF $(CHECKED)
# Each fuzzer and the folder of its seeds under tests/fuzz/corpus.
FUZZERS := fuzz_receive_byte:link fuzz_reception_cycle:link fuzz_settings:settings fuzz_screen_request:screen_request \
           fuzz_usb_answers:usb_answers

# A few seconds of each fuzzer, when the project has fuzzers and clang is here.
test-fuzz: deps
	@if [ -d tests/fuzz ] && command -v clang++ >/dev/null; then \
	  $(FUZZ_CONFIGURE) && \
	  cmake --build $(FUZZ_BUILD) -j$(JOBS) --target fuzzers && \
	  cd $(FUZZ_BUILD) && ctest --output-on-failure -L fuzz; \
	else echo "fuzz smoke run skipped (no fuzzers or no clang)"; fi

# Each fuzzer for $(FUZZ_SECONDS) seconds, one after the other, over a copy of
# its seeds in $(FUZZ_BUILD)/fuzz-corpus (the committed seeds stay as they are;
# the copy keeps what was found for the next run). A fault stops the run with
# the fuzzer's report and leaves the input as $(FUZZ_BUILD)/<fuzzer>-crash-*.
fuzz: deps
	$(FUZZ_CONFIGURE)
	cmake --build $(FUZZ_BUILD) -j$(JOBS) --target fuzzers
	@for entry in $(FUZZERS); do \
	  name=$${entry%%:*}; work=$(FUZZ_BUILD)/fuzz-corpus/$$name; log=$(FUZZ_BUILD)/$$name.log; \
	  mkdir -p $$work; cp -n tests/fuzz/corpus/$${entry##*:}/* $$work/ 2>/dev/null || true; \
	  echo "== $$name, $(FUZZ_SECONDS) s (log: $$log)" && \
	  if ! $(FUZZ_BUILD)/tests/fuzz/$$name -max_total_time=$(FUZZ_SECONDS) -timeout=60 \
	       -print_final_stats=1 -artifact_prefix=$(FUZZ_BUILD)/$$name- $$work >$$log 2>&1; then \
	    tail -n 60 $$log; echo "$$name found a fault"; exit 1; \
	  fi; \
	  grep -E 'INITED|DONE|^stat::(number_of_executed_units|average_exec_per_sec|new_units_added|peak_rss_mb)' $$log; \
	done

# The Debian package, lumigrab_<version>_<arch>.deb in $(BUILD), built by
# dpkg-buildpackage from debian/ in a copy of the sources
# ($(BUILD)/package/lumigrab), so the work tree stays clean.
package: deps-package
	sh tests/packaging/BuildPackage.sh . $(BUILD)/package
	cp $(BUILD)/package/lumigrab_*.deb $(BUILD)/

# The package checked as a maintainer would (files, lintian -I --pedantic,
# hardening), then installed into this machine, run, purged and checked
# for leftovers (tests/packaging/CheckPackage.sh; needs root or sudo).
test-package: package deps-check
	sh tests/packaging/CheckPackage.sh $(BUILD)/package

# Only the window and what it links: no tests, benchmarks or fuzzers, and
# none of their packages.
demo: window-deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMIGRAB_TESTS=OFF -DLUMIGRAB_BENCH=OFF
	cmake --build $(BUILD) -j$(JOBS) --target lumigrab
	./$(BUILD)/app/lumigrab --demo

bench: build
	@for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(O3_BUILD) $(FUZZ_BUILD)
