# Set-up and everyday commands; the build itself is CMake.
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc)
# The build's own make runs below this one: without this flag each of its
# steps would add "Entering directory" lines to what the user reads.
MAKEFLAGS += --no-print-directory

.PHONY: all deps build compiler run test bench fuzz clean

all: build

deps:
	@bash tools/deps.sh

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# vexelpas and the kit's files alone: a C++20 compiler and CMake are all it
# needs (no GoogleTest, ncurses, libpng or 68000 cross compiler).
compiler:
	@cmake -S . -B build-compiler -DVEXEL_COMPILER_ONLY=ON -DVEXEL_TESTS=OFF -DVEXEL_RUNTIME=OFF >/dev/null
	@cmake --build build-compiler -j $(JOBS)

# The kit's main job.
run: build
	@bash tools/run.sh $(BUILD)

# Every test, in the normal build and once more under AddressSanitizer and
# UndefinedBehaviorSanitizer.
test: build
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DVEXEL_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	@bash bench/run.sh $(BUILD)

# Coverage-guided fuzzing with libFuzzer: FUZZ_SECONDS per target,
# FUZZ_JOBS targets at once.
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 1
fuzz: deps
	@cmake -S . -B build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVEXEL_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target fuzz_all
	@bash fuzz/run.sh build-fuzz $(FUZZ_SECONDS) $(FUZZ_JOBS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) build-fuzz build-compiler
