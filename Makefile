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
            clang-14 libclang-rt-14-dev \
            xvfb xauth fonts-dejavu-core locales libx11-dev libxcb1-dev x11-utils xdotool imagemagick librsvg2-bin \
            openbox weston qt6-wayland
# The Debian package and its checks.
PACKAGES += help2man man-db desktop-file-utils libxml2-utils shared-mime-info dpkg-dev file lintian
# The thumbnailer: Debian's assimp test models to draw, and the sandbox a file manager runs it in.
PACKAGES += assimp-testmodels bubblewrap

# The tests run on private virtual X servers, never on the user's desktop: every test
# on a bare one, then the window tests once more under a window manager, which frames,
# places and focuses windows as a desktop does.
ONX := tools/on-private-x

.PHONY: run test deb deps configure build viewer sanitize fresh-test

# Only what the viewer needs to start: the program, its libraries and the scene.
run: viewer
	cd $(SCENE) && exec $(CURDIR)/$(BUILD)/bin/korveldwarf

test: build sanitize tsan
	$(ONX) ctest --test-dir $(BUILD) --output-on-failure
	@tools/skip-reasons $(BUILD)
	$(ONX) --wm ctest --test-dir $(BUILD) --output-on-failure -L window
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp $(ONX) ctest --test-dir $(SANITIZE) --output-on-failure -LE window
	@tools/skip-reasons $(SANITIZE)
	ASAN_OPTIONS=detect_leaks=0 $(ONX) ctest --test-dir $(SANITIZE) --output-on-failure -L window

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
# more, built by clang with AddressSanitizer and UndefinedBehaviorSanitizer. Leaks that
# Qt and D-Bus keep to the end are not reported (tests/lsan.supp); the window tests run
# without leak reports, since the GL driver, loaded and unloaded at run time, leaves
# allocations whose stacks can no longer be named.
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
	ctest --test-dir $(TSAN) --output-on-failure

tsan-build: deps
	@[ -f $(TSAN)/build.ninja ] || CC=clang-14 CXX=clang++-14 cmake -S tests/mesh/tsan -B $(TSAN) \
	    -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(TSAN)
