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
# and the effect plugins; of its interfaces only the C++ one the show uses
# (not the C one nor the extensions).
include $(HERE)openmpt_xm_only.mk
OPENMPT_LISTED := $(shell sed -n 's/^MPT_FILES_\(COMMON\|SOUNDBASE\|SOUNDLIB\|SOUNDDSP\|SRC_MPT\|SRC_OPENMPT\) += \(.*\.cpp\)$$/\2/p' $(OPENMPT)/Makefile.am) \
  libopenmpt/libopenmpt_cxx.cpp libopenmpt/libopenmpt_impl.cpp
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

# ---- libjpeg-turbo: the library (version 6b interface, as Debian's
# libjpeg62-turbo), arithmetic coding and memory source and destination, no
# SIMD. Its three configured headers are written here as its CMake build
# writes them for a 32-bit target.
JPEG_VERSION := $(shell sed -n 's/^set(VERSION \([0-9.]*\)).*/\1/p' $(JPEG)/CMakeLists.txt)
JPEG_VERSION_NUMBER := $(shell echo $(JPEG_VERSION) | awk -F. '{ printf "%d%03d%03d", $$1, $$2, $$3 }')
JPEG_COPYRIGHT_YEAR := $(shell sed -n 's/^set(COPYRIGHT_YEAR "\(.*\)").*/\1/p' $(JPEG)/CMakeLists.txt)
JPEG_NAMES := jcapimin jcapistd jccoefct jccolor jcdctmgr jchuff jcicc jcinit jcmainct jcmarker \
  jcmaster jcomapi jcparam jcphuff jcprepct jcsample jctrans jdapimin jdapistd jdatadst jdatasrc \
  jdcoefct jdcolor jddctmgr jdhuff jdicc jdinput jdmainct jdmarker jdmaster jdmerge jdphuff \
  jdpostct jdsample jdtrans jerror jfdctflt jfdctfst jfdctint jidctflt jidctfst jidctint jidctred \
  jquant1 jquant2 jutils jmemmgr jmemnobs jaricom jcarith jdarith jsimd_none
JPEG_OBJECTS := $(patsubst %,$(OBJ)/jpeg/%.o,$(JPEG_NAMES))
JPEG_CONFIG := $(OBJ)/jpeg/config

$(JPEG_CONFIG)/jconfig.h: $(JPEG)/jconfig.h.in
	@mkdir -p $(@D)
	sed -e 's/@JPEG_LIB_VERSION@/62/' -e 's/@VERSION@/$(JPEG_VERSION)/' \
	    -e 's/@LIBJPEG_TURBO_VERSION_NUMBER@/$(JPEG_VERSION_NUMBER)/' -e 's/@BITS_IN_JSAMPLE@/8/' \
	    -e 's/#cmakedefine \(C_ARITH_CODING_SUPPORTED\|D_ARITH_CODING_SUPPORTED\|MEM_SRCDST_SUPPORTED\) 1/#define \1 1/' \
	    -e 's/#cmakedefine \([A-Z_]*\).*/\/* #undef \1 *\//' $< > $@

$(JPEG_CONFIG)/jconfigint.h: $(JPEG)/jconfigint.h.in
	@mkdir -p $(@D)
	sed -e 's/@BUILD@/$(JPEG_VERSION)/' -e 's/@INLINE@/__inline__ __attribute__((always_inline))/' \
	    -e 's/@THREAD_LOCAL@//' -e 's/@CMAKE_PROJECT_NAME@/libjpeg-turbo/' -e 's/@VERSION@/$(JPEG_VERSION)/' \
	    -e 's/@SIZE_T@/4/' -e 's/#cmakedefine \([A-Z_]*\).*/\/* #undef \1 *\//' $< > $@

$(JPEG_CONFIG)/jversion.h: $(JPEG)/jversion.h.in
	@mkdir -p $(@D)
	sed -e 's/@JPEG_LIB_VERSION@/62/' -e 's/@COPYRIGHT_YEAR@/$(JPEG_COPYRIGHT_YEAR)/' $< > $@

$(OBJ)/jpeg/%.o: $(JPEG)/%.c $(JPEG_CONFIG)/jconfig.h $(JPEG_CONFIG)/jconfigint.h $(JPEG_CONFIG)/jversion.h
	@mkdir -p $(@D)
	$(CC) $(EM_C) -w -I$(JPEG_CONFIG) -I$(JPEG) -c $< -o $@

$(LIBDIR)/libjpeg.a: $(JPEG_OBJECTS)
	@mkdir -p $(@D)
	rm -f $@ && $(AR) rcs $@ $^

# ---- zlib: for the frame checksums of the check page.
ZLIB_NAMES := adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate \
  inftrees trees uncompr zutil
ZLIB_OBJECTS := $(patsubst %,$(OBJ)/zlib/%.o,$(ZLIB_NAMES))

$(OBJ)/zlib/%.o: $(ZLIB)/%.c
	@mkdir -p $(@D)
	$(CC) $(EM_C) -w -DHAVE_UNISTD_H -DHAVE_STDARG_H -I$(ZLIB) -c $< -o $@

$(LIBDIR)/libz.a: $(ZLIB_OBJECTS)
	@mkdir -p $(@D)
	rm -f $@ && $(AR) rcs $@ $^

# ---- Headers, where the show's build looks for them.
headers: $(JPEG_CONFIG)/jconfig.h
	mkdir -p $(INC)/SDL2 $(INC)/libopenmpt
	cp $(SDL)/include/*.h $(INC)/SDL2/
	cp $(OPENMPT)/libopenmpt/libopenmpt*.h $(OPENMPT)/libopenmpt/libopenmpt*.hpp $(INC)/libopenmpt/
	cp $(JPEG)/jpeglib.h $(JPEG)/jmorecfg.h $(JPEG)/jerror.h $(JPEG_CONFIG)/jconfig.h $(INC)/
	cp $(ZLIB)/zlib.h $(ZLIB)/zconf.h $(INC)/

.PHONY: all headers
