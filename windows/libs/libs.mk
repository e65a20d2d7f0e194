# libs.mk - SDL2, libopenmpt, libjpeg-turbo, zlib, x264, FFmpeg and
# GoogleTest as static libraries for 64-bit Windows, with Debian's
# mingw-w64 compilers.
#
# scripts/build-windows.sh runs this with the unpacked Debian source trees of
# the same versions the native build links, so the Windows programs mix the
# same song, decode the same pictures and encode the same videos:
#
#   make -f windows/libs/libs.mk SDL=DIR OPENMPT=DIR JPEG=DIR X264=DIR FFMPEG=DIR ZLIB=DIR OUT=DIR
#
# and OUT receives include/, lib/ and licences/. Only what the show, the
# renderer and the tests use is built; the libraries' own build systems
# take several minutes each on two cores, mostly in parts the programs
# never call:
#
# - SDL2: its Windows video, audio (WASAPI, DirectSound, waveOut), events,
#   timers and threads, the Direct3D 9 and software renderers; no joystick,
#   haptic or sensor support, no OpenGL or Vulkan. SDL_config.h is its own
#   SDL_config_windows.h with those parts switched off.
# - libopenmpt: the XM, MOD, S3M and IT loaders only, as in the browser
#   build (web/libs/openmpt_xm_only.cpp answers for the rest).
# - libjpeg-turbo without SIMD and zlib, by the browser build's recipe
#   (web/libs/jpeg_zlib.mk); zlib for FFmpeg's PNG encoder and the frame
#   checksums (Debian's mingw zlib comes from a source package that the
#   mirrors do not all keep).
# - x264: its own build, 8-bit 4:2:0 only (what the renderer's .mp4 holds),
#   with its assembly, no command-line program.
# - FFmpeg: its own build with everything off but the five encoders (H.264
#   through x264, AAC, FFV1, FLAC, PNG), the MP4 and Matroska muxers and the
#   file protocol. The tests read the videos back with the native FFmpeg.
# - GoogleTest for the unit tests, the two files of its own amalgamation.

OUT ?= out
OBJ := $(OUT)/obj
LIBDIR := $(OUT)/lib
INC := $(OUT)/include
LICENCES := $(OUT)/licences
HERE := $(dir $(lastword $(MAKEFILE_LIST)))
WEB_LIBS := $(HERE)../../web/libs/

HOST := x86_64-w64-mingw32
CC := $(HOST)-gcc-posix
CXX := $(HOST)-g++-posix
AR := $(HOST)-gcc-ar-posix
OPT := -O2
GTEST_SOURCE ?= /usr/src/googletest

# FFmpeg first: its configure script waits for x264 and then runs on one
# core for a minute, beside the other libraries' compilers.
all: $(OBJ)/ffmpeg/installed $(LIBDIR)/libSDL2.a $(LIBDIR)/libopenmpt.a $(LIBDIR)/libjpeg.a \
  $(LIBDIR)/libgtest.a $(LIBDIR)/libgtest_main.a headers licences

# ---- SDL2 ----------------------------------------------------------------
SDL_DIRS := . atomic audio audio/wasapi audio/directsound audio/winmm audio/disk audio/dummy \
  core/windows cpuinfo dynapi events file filesystem/windows haptic haptic/dummy joystick \
  joystick/dummy libm loadso/windows locale locale/windows misc misc/windows power power/windows \
  render render/software render/direct3d sensor sensor/dummy stdlib thread thread/windows timer \
  timer/windows video video/windows video/dummy video/yuv2rgb
# (The Direct3D 11 and 12 renderers' files are compiled for the two calls
# SDL has on every Windows build, which answer null when they are left out;
# so is SDL_hidapi.c for its calls.)
SDL_SOURCES := $(foreach d,$(SDL_DIRS),$(wildcard $(SDL)/src/$(d)/*.c)) \
  $(SDL)/src/thread/generic/SDL_syscond.c $(SDL)/src/hidapi/SDL_hidapi.c \
  $(SDL)/src/render/direct3d11/SDL_render_d3d11.c $(SDL)/src/render/direct3d12/SDL_render_d3d12.c
SDL_OBJECTS := $(patsubst $(SDL)/src/%.c,$(OBJ)/sdl/%.o,$(SDL_SOURCES))
SDL_CONFIG := $(OBJ)/sdl/config/SDL_config.h
# The parts left out, as SDL's own build switches them off.
SDL_OFF := SDL_JOYSTICK_[A-Z0-9]* SDL_HAPTIC_[A-Z0-9]* SDL_SENSOR_[A-Z0-9]* SDL_VIDEO_OPENGL[A-Z0-9_]* \
  SDL_VIDEO_RENDER_OGL[A-Z0-9_]* SDL_VIDEO_RENDER_D3D1[12] SDL_VIDEO_VULKAN

$(SDL_CONFIG): $(SDL)/include/SDL_config_windows.h
	@mkdir -p $(@D)
	sed $(foreach m,$(SDL_OFF),-e 's/^\( *# *define\) \($(m)\) .*/\/* \2 left out *\//') \
	    -e 's/^#endif \/\* SDL_config_windows_h_ \*\//#define SDL_JOYSTICK_DISABLED 1\n#define SDL_HAPTIC_DISABLED 1\n#define SDL_SENSOR_DISABLED 1\n#define SDL_HIDAPI_DISABLED 1\n&/' \
	    $< > $@

$(OBJ)/sdl/%.o: $(SDL)/src/%.c $(SDL_CONFIG)
	@mkdir -p $(@D)
	$(CC) $(OPT) -w -I$(OBJ)/sdl/config -I$(SDL)/include -I$(SDL)/src -c $< -o $@

$(LIBDIR)/libSDL2.a: $(SDL_OBJECTS)
	@mkdir -p $(@D)
	rm -f $@ && $(AR) rcs $@ $^

# ---- libopenmpt: the library's own list of sources (Makefile.am), less the
# loaders of other formats, the packed containers, the sample-file
# importers and the effect plugins, as in the browser build.
include $(WEB_LIBS)openmpt_xm_only.mk
OPENMPT_LISTED := $(shell sed -n 's/^MPT_FILES_\(COMMON\|SOUNDBASE\|SOUNDLIB\|SOUNDDSP\|SRC_MPT\|SRC_OPENMPT\) += \(.*\.cpp\)$$/\2/p' $(OPENMPT)/Makefile.am) \
  libopenmpt/libopenmpt_cxx.cpp libopenmpt/libopenmpt_impl.cpp libopenmpt/libopenmpt_ext_impl.cpp
OPENMPT_SOURCES := $(filter-out $(foreach s,$(OPENMPT_SKIP),%/$(s).cpp),$(OPENMPT_LISTED))
OPENMPT_OBJECTS := $(patsubst %.cpp,$(OBJ)/openmpt/%.o,$(OPENMPT_SOURCES)) $(OBJ)/openmpt/openmpt_xm_only.o
# What its configure script defines for mingw: the version texts, no
# external libraries, the wide Windows interfaces.
OPENMPT_DEFINES := -DLIBOPENMPT_BUILD -DMPT_PACKAGE=true -DUNICODE -D_UNICODE \
  -DMPT_SVNURL='$(shell sed -n 's/^AC_DEFINE.\[MPT_SVNURL\], \[\(".*"\)\].*/\1/p' $(OPENMPT)/configure.ac)' \
  -DMPT_SVNVERSION='$(shell sed -n 's/^AC_DEFINE.\[MPT_SVNVERSION\], \[\(".*"\)\].*/\1/p' $(OPENMPT)/configure.ac)' \
  -DMPT_SVNDATE='$(shell sed -n 's/^AC_DEFINE.\[MPT_SVNDATE\], \[\(".*"\)\].*/\1/p' $(OPENMPT)/configure.ac)'
OPENMPT_FLAGS := $(OPT) -std=c++17 -mthreads -fvisibility=hidden -w $(OPENMPT_DEFINES) \
  -I$(OPENMPT)/build/svn_version -I$(OPENMPT) -I$(OPENMPT)/src -I$(OPENMPT)/common
# Every source begins with its "stdafx.h", whose headers take most of each
# file's compile time: they are parsed once, into a precompiled header that
# the compiler finds before the real one (except in common/, beside it).
OPENMPT_PCH := $(OBJ)/openmpt/pch/stdafx.h

$(OPENMPT_PCH).gch: $(OPENMPT)/common/stdafx.h
	@mkdir -p $(@D)
	echo '#include "$(abspath $(OPENMPT))/common/stdafx.h"' > $(OPENMPT_PCH)
	$(CXX) $(OPENMPT_FLAGS) -x c++-header $(OPENMPT_PCH) -o $@

$(OBJ)/openmpt/%.o: $(OPENMPT)/%.cpp $(OPENMPT_PCH).gch
	@mkdir -p $(@D)
	$(CXX) -I$(dir $(OPENMPT_PCH)) $(OPENMPT_FLAGS) -c $< -o $@

$(OBJ)/openmpt/openmpt_xm_only.o: $(WEB_LIBS)openmpt_xm_only.cpp $(OPENMPT_PCH).gch
	@mkdir -p $(@D)
	$(CXX) -I$(dir $(OPENMPT_PCH)) $(OPENMPT_FLAGS) -c $< -o $@

$(LIBDIR)/libopenmpt.a: $(OPENMPT_OBJECTS)
	@mkdir -p $(@D)
	rm -f $@ && $(AR) rcs $@ $^

# ---- libjpeg-turbo and zlib, for a 64-bit target with threads.
C_COMPILE = $(CC) $(OPT)
SIZE_T := 8
THREAD_LOCAL := __thread
include $(WEB_LIBS)jpeg_zlib.mk

# ---- x264, with its own configure script and makefile, built out of the
# source tree.
X264_OPTIONS := --host=$(HOST) --cross-prefix=$(HOST)- --prefix=$(abspath $(OUT)) --enable-static \
  --disable-cli --disable-opencl --disable-interlaced --bit-depth=8 --chroma-format=420 \
  --disable-avs --disable-swscale --disable-lavf --disable-ffms --disable-gpac --disable-lsmash

$(LIBDIR)/libx264.a:
	rm -rf $(OBJ)/x264 && mkdir -p $(OBJ)/x264
	cd $(OBJ)/x264 && CC=$(CC) $(abspath $(X264))/configure $(X264_OPTIONS) > configure.log 2>&1 || \
	    { cat configure.log config.log >&2; exit 1; }
	$(MAKE) -C $(OBJ)/x264 lib-static > $(OBJ)/x264/make.log 2>&1 || { cat $(OBJ)/x264/make.log >&2; exit 1; }
	$(MAKE) -C $(OBJ)/x264 install-lib-static > /dev/null

# ---- FFmpeg, with its own configure script, built out of the source tree.
FFMPEG_OPTIONS := --prefix=$(abspath $(OUT)) --enable-cross-compile --arch=x86_64 --target-os=mingw32 \
  --cross-prefix=$(HOST)- --cc=$(CC) --cxx=$(CXX) --pkg-config=pkg-config --pkg-config-flags=--static \
  --enable-static --disable-shared --disable-programs --disable-doc --disable-debug \
  --disable-autodetect --disable-network --enable-w32threads --enable-zlib \
  --enable-gpl --enable-libx264 --extra-cflags=-I$(abspath $(INC)) --extra-ldflags=-L$(abspath $(LIBDIR)) \
  --disable-everything --enable-encoder=libx264,aac,ffv1,flac,png --enable-muxer=mp4,matroska \
  --enable-protocol=file \
  --disable-avdevice --disable-avfilter --disable-swscale --disable-swresample --disable-postproc

$(OBJ)/ffmpeg/installed: $(LIBDIR)/libx264.a $(LIBDIR)/libz.a $(INC)/zlib.h
	rm -rf $(OBJ)/ffmpeg && mkdir -p $(OBJ)/ffmpeg
	cd $(OBJ)/ffmpeg && PKG_CONFIG_LIBDIR=$(abspath $(LIBDIR))/pkgconfig \
	    $(abspath $(FFMPEG))/configure $(FFMPEG_OPTIONS) > configure.log 2>&1 || \
	    { tail -n 30 configure.log ffbuild/config.log >&2; exit 1; }
	$(MAKE) -C $(OBJ)/ffmpeg > $(OBJ)/ffmpeg/make.log 2>&1 || { tail -n 50 $(OBJ)/ffmpeg/make.log >&2; exit 1; }
	$(MAKE) -C $(OBJ)/ffmpeg install > /dev/null
	touch $@

# ---- GoogleTest
GTEST := $(GTEST_SOURCE)/googletest

$(OBJ)/gtest/%.o: $(GTEST)/src/%.cc
	@mkdir -p $(@D)
	$(CXX) $(OPT) -std=c++17 -w -I$(GTEST)/include -I$(GTEST) -c $< -o $@

$(LIBDIR)/libgtest.a: $(OBJ)/gtest/gtest-all.o
	@mkdir -p $(@D)
	rm -f $@ && $(AR) rcs $@ $^

$(LIBDIR)/libgtest_main.a: $(OBJ)/gtest/gtest_main.o
	@mkdir -p $(@D)
	rm -f $@ && $(AR) rcs $@ $^

# ---- Headers, where the show's build looks for them.
headers: jpeg-zlib-headers $(SDL_CONFIG)
	mkdir -p $(INC)/SDL2 $(INC)/libopenmpt
	cp $(SDL)/include/*.h $(INC)/SDL2/
	cp $(SDL_CONFIG) $(INC)/SDL2/SDL_config.h
	cp $(OPENMPT)/libopenmpt/libopenmpt*.h $(OPENMPT)/libopenmpt/libopenmpt*.hpp $(INC)/libopenmpt/
	cp -r $(GTEST)/include/gtest $(INC)/

# ---- Each library's licence, for the programs' folder: the GPL and LGPL
# texts once, as FFmpeg ships them (x264's COPYING is the same GPL text).
licences:
	mkdir -p $(LICENCES)
	cp $(SDL)/LICENSE.txt $(LICENCES)/SDL2.txt
	cp $(OPENMPT)/LICENSE $(LICENCES)/libopenmpt.txt
	cat $(JPEG)/LICENSE.md $(JPEG)/README.ijg > $(LICENCES)/libjpeg-turbo.txt
	{ sed -n '/Copyright/,/\*\/$$/p' $(X264)/x264.h; \
	  echo; echo "The text of the GNU General Public License version 2: GPL-2.txt."; } > $(LICENCES)/x264.txt
	cp $(FFMPEG)/LICENSE.md $(LICENCES)/FFmpeg.txt
	cp $(FFMPEG)/COPYING.GPLv2 $(LICENCES)/GPL-2.txt
	cp $(FFMPEG)/COPYING.LGPLv2.1 $(LICENCES)/LGPL-2.1.txt
	sed -n '/Copyright/,/madler@alumni/p' $(ZLIB)/zlib.h > $(LICENCES)/zlib.txt

.PHONY: all headers licences
