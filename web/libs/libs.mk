# libs.mk - SDL2, libopenmpt, libjpeg-turbo and zlib as static wasm libraries.
#
# scripts/build-web.sh runs this with the unpacked Debian source trees of the
# same versions the native build links, so the browser mixes the same song
# and decodes the same pictures:
#
#   make -f web/libs/libs.mk SDL=DIR OPENMPT=DIR JPEG=DIR ZLIB=DIR OUT=DIR
#
# and OUT receives include/ and lib/. Each library's own build system is left
# out: their configure steps alone took longer here than compiling, because
# every check links a test program with emcc. The sources are compiled
# instead with the settings those build systems choose for emscripten (SDL's
# own SDL_config_emscripten.h; libjpeg-turbo without SIMD; libopenmpt
# without external codecs), by emscripten's clang with the flags emcc itself
# passes (`emcc --cflags`), which gives the same objects as emcc without its
# start-up cost per file.
#
# libopenmpt: only its XM, MOD, S3M and IT loaders are compiled (the XM
# loader borrows from the other three), without the packed containers, the
# sample-file importers and the effect plugins; openmpt_xm_only.cpp answers
# for what is left out: those formats are simply not recognised, a plugin a
# module asks for is not there. Mixing and playback are the library's own,
# unchanged.

OUT ?= out
OBJ := $(OUT)/obj
LIBDIR := $(OUT)/lib
INC := $(OUT)/include
HERE := $(dir $(lastword $(MAKEFILE_LIST)))

# The compiler emcc runs, and what it passes to it.
LLVM_ROOT := $(shell em-config LLVM_ROOT)
CLANG_MAJOR := $(shell emcc -v 2>&1 | sed -n 's/.*clang version \([0-9][0-9]*\).*/\1/p' | head -n 1)
CC := $(firstword $(wildcard $(LLVM_ROOT)/clang-$(CLANG_MAJOR)) $(LLVM_ROOT)/clang)
CXX := $(firstword $(wildcard $(LLVM_ROOT)/clang++-$(CLANG_MAJOR)) $(LLVM_ROOT)/clang++)
AR := emar
OPT := -O2
EM_C := $(shell emcc --cflags $(OPT)) $(OPT)
EM_CXX_EXCEPTIONS := $(shell em++ --cflags $(OPT) -fexceptions) $(OPT) -fexceptions

all: $(LIBDIR)/libSDL2.a $(LIBDIR)/libopenmpt.a $(LIBDIR)/libjpeg.a $(LIBDIR)/libz.a headers

# ---- SDL2: the emscripten video, audio, events and timers, the software and
# GLES2 renderers, the dummy drivers, generic (absent) threads.
SDL_DIRS := . atomic audio audio/emscripten audio/disk audio/dummy cpuinfo dynapi events file \
  filesystem/emscripten haptic haptic/dummy joystick joystick/emscripten libm loadso/dlopen \
  locale locale/emscripten misc misc/emscripten power power/emscripten render render/software \
  render/opengles2 sensor sensor/dummy stdlib thread thread/generic timer timer/unix video \
  video/emscripten video/dummy video/yuv2rgb
SDL_SOURCES := $(foreach d,$(SDL_DIRS),$(wildcard $(SDL)/src/$(d)/*.c)) $(SDL)/src/hidapi/SDL_hidapi.c
SDL_OBJECTS := $(patsubst $(SDL)/src/%.c,$(OBJ)/sdl/%.o,$(SDL_SOURCES))

$(OBJ)/sdl/%.o: $(SDL)/src/%.c
	@mkdir -p $(@D)
	$(CC) $(EM_C) -w -I$(SDL)/include -c $< -o $@

$(LIBDIR)/libSDL2.a: $(SDL_OBJECTS)
	@mkdir -p $(@D)
	rm -f $@ && $(AR) rcs $@ $^

# ---- libopenmpt: the library's own list of sources (Makefile.am), less the
# loaders of other formats, the packed containers, the sample-file importers
# and the effect plugins; of its interfaces only those the show uses: the
# C++ one and its extensions (the song's rows worked out with every channel
# muted), not the C one.
include $(HERE)openmpt_xm_only.mk
OPENMPT_LISTED := $(shell sed -n 's/^MPT_FILES_\(COMMON\|SOUNDBASE\|SOUNDLIB\|SOUNDDSP\|SRC_MPT\|SRC_OPENMPT\) += \(.*\.cpp\)$$/\2/p' $(OPENMPT)/Makefile.am) \
  libopenmpt/libopenmpt_cxx.cpp libopenmpt/libopenmpt_impl.cpp libopenmpt/libopenmpt_ext_impl.cpp
OPENMPT_SOURCES := $(filter-out $(foreach s,$(OPENMPT_SKIP),%/$(s).cpp),$(OPENMPT_LISTED))
OPENMPT_OBJECTS := $(patsubst %.cpp,$(OBJ)/openmpt/%.o,$(OPENMPT_SOURCES)) $(OBJ)/openmpt/openmpt_xm_only.o
# What its configure script defines: the version texts, no external libraries.
OPENMPT_DEFINES := -DLIBOPENMPT_BUILD -DMPT_PACKAGE=true \
  -DMPT_SVNURL='$(shell sed -n 's/^AC_DEFINE.\[MPT_SVNURL\], \[\(".*"\)\].*/\1/p' $(OPENMPT)/configure.ac)' \
  -DMPT_SVNVERSION='$(shell sed -n 's/^AC_DEFINE.\[MPT_SVNVERSION\], \[\(".*"\)\].*/\1/p' $(OPENMPT)/configure.ac)' \
  -DMPT_SVNDATE='$(shell sed -n 's/^AC_DEFINE.\[MPT_SVNDATE\], \[\(".*"\)\].*/\1/p' $(OPENMPT)/configure.ac)'
OPENMPT_FLAGS := $(EM_CXX_EXCEPTIONS) -std=c++17 -fvisibility=hidden -w $(OPENMPT_DEFINES) \
  -I$(OPENMPT)/build/svn_version -I$(OPENMPT) -I$(OPENMPT)/src -I$(OPENMPT)/common

$(OBJ)/openmpt/%.o: $(OPENMPT)/%.cpp
	@mkdir -p $(@D)
	$(CXX) $(OPENMPT_FLAGS) -c $< -o $@

$(OBJ)/openmpt/openmpt_xm_only.o: $(HERE)openmpt_xm_only.cpp
	@mkdir -p $(@D)
	$(CXX) $(OPENMPT_FLAGS) -c $< -o $@

$(LIBDIR)/libopenmpt.a: $(OPENMPT_OBJECTS)
	@mkdir -p $(@D)
	rm -f $@ && $(AR) rcs $@ $^

# ---- libjpeg-turbo and zlib (zlib for the frame checksums of the check
# page), for a 32-bit target without threads.
C_COMPILE = $(CC) $(EM_C)
SIZE_T := 4
THREAD_LOCAL :=
include $(HERE)jpeg_zlib.mk

# ---- Headers, where the show's build looks for them.
headers: jpeg-zlib-headers
	mkdir -p $(INC)/SDL2 $(INC)/libopenmpt
	cp $(SDL)/include/*.h $(INC)/SDL2/
	cp $(OPENMPT)/libopenmpt/libopenmpt*.h $(OPENMPT)/libopenmpt/libopenmpt*.hpp $(INC)/libopenmpt/

.PHONY: all headers
