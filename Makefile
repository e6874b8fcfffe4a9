# The two commands of the README: `make run` and `make test`.
# Both install what is missing, configure and build, then run.

BUILD      ?= build
BUILD_ASAN ?= build-asan
JOBS       ?= $(shell nproc)
ARGS       ?=
FUZZ_SECONDS ?= 60
ORIGINALE  ?=
STRESS_SEKUNDEN ?= 600
FENSTER_LAEUFE ?= 7

.PHONY: run test test-desktops fenster-zeit originale-zeit platzierung-aufnehmen deps build build-asan unit-test asan-test format-check bench stress install package screenshots fuzz originale clean

deps:
	@scripts/install-deps

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKADRINO_WERROR=ON

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# only the program: tests, benchmark and stress command are built by the targets that run them
run: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target kadrino
	@scripts/run-kadrino $(BUILD)/kadrino $(ARGS)

$(BUILD_ASAN)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD_ASAN) -DCMAKE_BUILD_TYPE=Debug -DKADRINO_WERROR=ON -DKADRINO_SANITIZE=ON

build-asan: deps $(BUILD_ASAN)/CMakeCache.txt
	cmake --build $(BUILD_ASAN) -j $(JOBS)

format-check: deps
	@scripts/format-check

# each suite ends with a line of its own: "Normaler Build: 180 Tests bestanden"
unit-test: build
	cd $(BUILD) && $(CURDIR)/scripts/ctest-zusammenfassen "Normaler Build" --output-on-failure -j $(JOBS) -LE 'kde|gnome'

asan-test: build-asan
	cd $(BUILD_ASAN) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp:print_suppressions=0 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  $(CURDIR)/scripts/ctest-zusammenfassen "Sanitizer-Build" --output-on-failure -j $(JOBS) -LE 'kde|gnome'

test: format-check unit-test asan-test

# every desktop scenario, KDE's window manager included (its packages are large: installed only here);
# each prints its measured frame, client area and canvas as table rows ("| kwin | Hauptfenster | ...")
test-desktops: deps $(BUILD)/CMakeCache.txt
	@scripts/install-deps desktops
	cmake --build $(BUILD) -j $(JOBS) --target kadrino
	cd $(BUILD) && $(CURDIR)/scripts/ctest-zusammenfassen "Desktops" --verbose -L desktop

# every desktop scenario again, keeping what each window manager reported to the program's windows as the
# placement tables' fixtures (tests/platzierung/<desktop>.txt)
platzierung-aufnehmen: deps $(BUILD)/CMakeCache.txt
	@scripts/install-deps desktops
	cmake --build $(BUILD) -j $(JOBS) --target kadrino
	cd $(BUILD) && KADRINO_E2E_AUFNAHMEN=$(CURDIR)/tests/platzierung \
	  $(CURDIR)/scripts/ctest-zusammenfassen "Aufnahmen" --output-on-failure -L desktop

bench: build
	$(BUILD)/bench/kadrino_bench

# drop to picture in the real window under Xvfb against djpeg: 24 MP, 100 MP, and 24 MP after 100 MP,
# FENSTER_LAEUFE trials each; KADRINO_SPUR=1 prints each step of every intake
fenster-zeit: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target kadrino kadrino_bench
	scripts/fenster-zeit $(BUILD) $(FENSTER_LAEUFE)

# band decode and encode against one decoder and one encoder on generated JPEGs for STRESS_SEKUNDEN seconds;
# failing files are kept in $(BUILD)/stress-funde/
stress: build
	$(BUILD)/stress/kadrino_stress sekunden=$(STRESS_SEKUNDEN) ordner=$(BUILD)/stress-funde

# libFuzzer targets built with clang in build-fuzz/, each run for FUZZ_SECONDS seconds.
fuzz: deps
	scripts/fuzz $(FUZZ_SECONDS)

# real camera and phone originals (kept outside the repository) against djpeg and cjpeg, in 1 to 8 bands
originale: build
	scripts/originale-pruefen "$(ORIGINALE)" --bench $(BUILD)/bench/kadrino_bench

# the same originals' intake as whole processes against djpeg, alternating, with the median ratio
originale-zeit: build
	scripts/originale-zeit "$(ORIGINALE)" --bench $(BUILD)/bench/kadrino_bench $(if $(KADRINO_SPEICHER),--speicher $(KADRINO_SPEICHER))

install: build
	cmake --install $(BUILD) $(if $(PREFIX),--prefix $(PREFIX))

# the Debian package, into $(BUILD)/kadrino_VERSION_ARCH.deb
package: build
	cmake --build $(BUILD) --target package

# the pictures under KDE's window manager need its packages
screenshots: build
	@scripts/install-deps desktops
	scripts/screenshots $(BUILD)/kadrino docs

clean:
	rm -rf $(BUILD) $(BUILD_ASAN) build-fuzz
