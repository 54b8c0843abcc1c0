# A thin front for the CMake build: `make run` and `make test` are the only two
# commands a newcomer needs. Both install what is missing, configure once and build.

BUILD      := build
SANITIZE   := $(BUILD)/sanitize
SCENE      := $(BUILD)/share/korveldwarf/scene

# Everything the build, the tests and the benchmarks need, from Debian's packages.
PACKAGES := cmake ninja-build g++ pkg-config \
            qt6-base-dev qt6-base-private-dev qt6-qpa-plugins libqt6opengl6-dev libgl-dev libglu1-mesa-dev libgl1-mesa-dri \
            libgtest-dev libbenchmark-dev libtinyobjloader-dev \
            libassimp-dev libseccomp-dev libcli11-dev libegl-dev libegl-mesa0 libpng-dev libstb-dev \
            libavcodec-dev libavformat-dev libavfilter-dev libswscale-dev libavutil-dev ffmpeg \
            clang-14 libclang-rt-14-dev clang-format-14 \
            xvfb xauth fonts-dejavu-core locales libx11-dev libxcb1-dev x11-utils xdotool imagemagick librsvg2-bin \
            openbox weston qt6-wayland
# The Debian package and its checks.
PACKAGES += help2man man-db desktop-file-utils libxml2-utils shared-mime-info dpkg-dev file lintian
# The thumbnailer: Debian's assimp test models to draw, and the sandbox a file manager runs it in.
PACKAGES += assimp-testmodels bubblewrap

# The tests run on private virtual X servers, never on the user's desktop: each window
# test on one of its own, bare and once more under a window manager (add_window_test in
# tests/support/CMakeLists.txt), and the rest beside a private one, so that nothing meets
# the desktop whatever DISPLAY says. As many tests run at once as there are cores for
# this process (make test JOBS=N for another number), and the three builds' tests side
# by side.
ONX := tools/on-private-x
JOBS := $(shell nproc)
CTEST := ctest --output-on-failure -j$(JOBS)

.PHONY: run test test-build test-windows test-sanitize test-tsan deb deps configure build viewer sanitize fresh-test \
        format-check

# Only what the viewer needs to start: the program, its libraries and the scene.
run: viewer
	cd $(SCENE) && exec $(CURDIR)/$(BUILD)/bin/korveldwarf

# Each build's output is shown whole once its tests are through; every build's tests run
# to the end, a failure in one or not. The window tests come last, by themselves, each on
# its X server (beside the rest of the suite on two cores, a test's drop-down now and then
# did not open in time).
test: build sanitize tsan-build
	@status=0; \
	$(MAKE) --no-print-directory -k -j3 --output-sync=target test-build test-sanitize test-tsan || status=$$?; \
	$(MAKE) --no-print-directory -k test-windows || status=$$?; \
	exit $$status

test-build:
	$(ONX) $(CTEST) --test-dir $(BUILD) -LE window
	@tools/skip-reasons $(BUILD)

# Leaks that Qt and D-Bus keep to the end are not reported (tests/lsan.supp).
test-sanitize:
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp $(ONX) $(CTEST) --test-dir $(SANITIZE) -LE window
	@tools/skip-reasons $(SANITIZE)

test-tsan:
	$(CTEST) --test-dir $(TSAN)

test-windows:
	$(ONX) $(CTEST) --test-dir $(BUILD) -L window
	$(ONX) $(CTEST) --test-dir $(SANITIZE) -L window

# The Debian package: build/korveldwarf_VERSION_ARCH.deb.
deb: build
	cd $(BUILD) && cpack -G DEB

deps:
	@tools/ensure-packages.sh $(PACKAGES)

configure: deps
	@[ -f $(BUILD)/build.ninja ] || cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD)

viewer: configure
	cmake --build $(BUILD) --target korveldwarf korveldwarf_scene

# `make test` on a fresh minimal Debian 12 in a chroot, from a clean clone of the last
# commit, and the package installed on a second, bare one: what CI runs (.ci/run).
fresh-test:
	tools/fresh-test

# The mesh library, its tests and its fuzzer, and the windows with their tests, once
# more, built by clang with AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize: deps
	@[ -f $(SANITIZE)/build.ninja ] || CC=clang-14 CXX=clang++-14 cmake -S . -B $(SANITIZE) -G Ninja \
	    -DCMAKE_BUILD_TYPE=Debug -DKORVELDWARF_SANITIZE=ON
	cmake --build $(SANITIZE)

# The mesh library's tests built by clang with ThreadSanitizer and run, for the threads
# that share the reading of a large file (a build of its own: ThreadSanitizer does not
# mix with the other sanitizers).
TSAN := $(BUILD)/tsan
.PHONY: tsan tsan-build
tsan: tsan-build
	@$(MAKE) --no-print-directory test-tsan

tsan-build: deps
	@[ -f $(TSAN)/build.ninja ] || CC=clang-14 CXX=clang++-14 cmake -S tests/mesh/tsan -B $(TSAN) \
	    -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(TSAN)

# Every C++ file of the project laid out as its .clang-format says (.ci/run checks it;
# `clang-format-14 -i FILE` lays a file out). One version of clang-format, since each
# lays some lines out differently.
format-check: deps
	@find . -path ./$(BUILD) -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0 | \
	    xargs -0 clang-format-14 --dry-run -Werror
	@echo "format-check: every C++ file is laid out as .clang-format says"
