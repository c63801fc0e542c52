# Thin wrapper: the real work is in CMake and scripts/.
JOBS ?= $(shell nproc)
# The test runs wait much of their time (timers, child programs, the X server, the loopback server): two suites
# more than processors keep them busy.
TEST_JOBS ?= $(shell echo $$(($(JOBS) + 2)))
BUILD ?= build/release
ASAN_BUILD ?= build/asan
TSAN_BUILD ?= build/tsan
# One clang build serves both the sanitizer run of the tests and the fuzz targets.
FUZZ_BUILD ?= $(ASAN_BUILD)
CMAKE_FLAGS ?=
# Every build made here fails on a compiler warning; WERROR=OFF lets a build with a newer compiler go on.
WERROR ?= ON
# The thread and lock tests that also run under ThreadSanitizer: the unit suites whose names hold one of these words,
# the gl suite of a render beside a scan's heavy read and the one of a frame drawn while another thread picks.
TSAN_UNIT_SUITES ?= Mutex|ThreadEvent|Semaphore|ReaderWriter|Protect|PointerReference|Singleton|Thread|Worker|Progress|Partition|MultiQueue|Timer|Context|Listener|Consolidation|Script|PlatformQueues|Oct|LandmarkManagerDeferred|IGLRegistry|LocalDatabase|AddressBook|SessionScreen|Rondel|Kinect|ScanDevice|OrbelleSourceThreads|ControlBinding|HeldLocks|Marshalling|MessageLoop|CompanionPointer|Placement3D|OrbelleSourceLoadingFixture
TSAN_TESTS ?= ^[A-Za-z]+Tests\.[A-Za-z0-9_]*(${TSAN_UNIT_SUITES})|^MedicalTestsGL\.ScanDrawing$$|^LumivaneTestsGL\.OrbelleSourceFrameDuringPick$$
# The test programs the ThreadSanitizer run builds, empty for all of them; the run takes the suites of those built.
TSAN_PROGRAMS ?=

# Configures $(1) as the clang build with AddressSanitizer, UndefinedBehaviorSanitizer and the fuzz targets; a
# folder configured earlier with another compiler is made anew.
SANITIZE_CONFIGURE = if [ -f $(1)/CMakeCache.txt ] && ! grep -q '^CMAKE_CXX_COMPILER:.*clang++-16' $(1)/CMakeCache.txt; then \
	  rm -rf $(1); fi; \
	CC=clang-16 CXX=clang++-16 cmake -S . -B $(1) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLUMIVANE_SANITIZE=address \
	  -DLUMIVANE_FUZZ=ON -DLUMIVANE_BENCH=OFF -DLUMIVANE_WERROR=$(WERROR) > /dev/null

.PHONY: deps configure build test build-asan test-asan test-tsan bench fuzz run clean

deps:
	@scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DLUMIVANE_WERROR=$(WERROR) $(CMAKE_FLAGS) > /dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The release run checks every wait for the main thread, as the debug and sanitizer builds do: its display suites,
# which no sanitizer run starts, are where the boxes and dialogs are shown.
test: build
	@LUMIVANE_CHECKED_WAITS=1 scripts/run-tests.sh $(BUILD) $(TEST_JOBS)

build-asan: deps
	@$(call SANITIZE_CONFIGURE,$(ASAN_BUILD))
	@cmake --build $(ASAN_BUILD) -j $(JOBS)

test-asan: build-asan
	@ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  scripts/run-tests.sh $(ASAN_BUILD) $(TEST_JOBS) -LE display

test-tsan: deps
	@cmake -S . -B $(TSAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMIVANE_SANITIZE=thread -DLUMIVANE_BENCH=OFF \
	  -DLUMIVANE_WERROR=$(WERROR) > /dev/null
	@cmake --build $(TSAN_BUILD) -j $(JOBS) $(if $(TSAN_PROGRAMS),--target $(TSAN_PROGRAMS))
	@TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:allocator_may_return_null=1:suppressions=$(CURDIR)/scripts/tsan-suppressions.txt \
	  scripts/run-tests.sh $(TSAN_BUILD) $(TEST_JOBS) -LE display -R '$(TSAN_TESTS)'

bench:
	@scripts/install-bench-deps.sh
	@$(MAKE) --no-print-directory build
	@cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	@scripts/run-benchmarks.sh $(BUILD)

fuzz: deps
	@$(call SANITIZE_CONFIGURE,$(FUZZ_BUILD))
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers

run: build
	@scripts/run-sample.sh $(BUILD) $(SPECIMENS)

clean:
	rm -rf build
