# A thin front for the CMake build: `make run` and `make test` are the only two
# commands a newcomer needs. Both install what is missing, configure once and build.

BUILD      := build
SANITIZE   := $(BUILD)/sanitize
SCENE      := $(BUILD)/share/korveldwarf/scene

# Everything the build, the tests and the benchmarks need, from Debian's packages.
PACKAGES := cmake ninja-build g++ pkg-config \
            qt6-base-dev qt6-base-private-dev qt6-qpa-plugins libqt6opengl6-dev libgl-dev libglu1-mesa-dev libgl1-mesa-dri \
            libgtest-dev libbenchmark-dev libtinyobjloader-dev \
            libassimp-dev libcli11-dev libegl-dev libegl-mesa0 libpng-dev libstb-dev \
            clang-14 libclang-rt-14-dev \
            xvfb xauth fonts-dejavu-core apitrace locales
# The real program's runs in private X servers, and the Debian package with its checks.
PACKAGES += xdotool imagemagick x11-utils openbox \
            help2man man-db desktop-file-utils libxml2-utils shared-mime-info dpkg-dev

# Without a display the tests run on a private virtual X server.
XRUN := $(if $(DISPLAY),,xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp")

.PHONY: run test deb deps build sanitize

run: build
	cd $(SCENE) && exec $(CURDIR)/$(BUILD)/bin/korveldwarf

test: build sanitize tsan
	$(XRUN) ctest --test-dir $(BUILD) --output-on-failure
	ctest --test-dir $(SANITIZE) --output-on-failure

# The Debian package: build/korveldwarf_VERSION_ARCH.deb.
deb: build
	cd $(BUILD) && cpack -G DEB

deps:
	@tools/ensure-packages.sh $(PACKAGES)

build: deps
	@[ -f $(BUILD)/build.ninja ] || cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD)

# The mesh library, its tests and its fuzzer once more, built by clang with
# AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize: deps
	@[ -f $(SANITIZE)/build.ninja ] || CC=clang-14 CXX=clang++-14 cmake -S . -B $(SANITIZE) -G Ninja \
	    -DCMAKE_BUILD_TYPE=Debug -DKORVELDWARF_SANITIZE=ON
	cmake --build $(SANITIZE)

# The mesh library's tests built by clang with ThreadSanitizer and run, for the threads
# that share the reading of a large file (a build of its own: ThreadSanitizer does not
# mix with the other sanitizers).
TSAN := $(BUILD)/tsan
.PHONY: tsan
tsan: deps
	@[ -f $(TSAN)/build.ninja ] || CC=clang-14 CXX=clang++-14 cmake -S tests/mesh/tsan -B $(TSAN) \
	    -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(TSAN)
	ctest --test-dir $(TSAN) --output-on-failure
