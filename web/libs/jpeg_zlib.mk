# jpeg_zlib.mk - libjpeg-turbo and zlib as static libraries, included by
# web/libs/libs.mk and windows/libs/libs.mk, which set the source trees
# (JPEG, ZLIB), where objects, libraries and headers go (OBJ, LIBDIR,
# INC), the archiver (AR), the C compiler with its flags (C_COMPILE), the
# target's size of a pointer in bytes (SIZE_T) and its thread-local
# storage keyword (THREAD_LOCAL, empty where there are no threads).
#
# libjpeg-turbo: the library (version 6b interface, as Debian's
# libjpeg62-turbo), arithmetic coding and memory source and destination, no
# SIMD. Its three configured headers are written here as its CMake build
# writes them for the target.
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
# A 64-bit target counts a word's trailing zeros with the compiler's builtin.
JPEG_CTZL := $(if $(filter 8,$(SIZE_T)),-e 's/\#cmakedefine HAVE_BUILTIN_CTZL/\#define HAVE_BUILTIN_CTZL/')

$(JPEG_CONFIG)/jconfig.h: $(JPEG)/jconfig.h.in
	@mkdir -p $(@D)
	sed -e 's/@JPEG_LIB_VERSION@/62/' -e 's/@VERSION@/$(JPEG_VERSION)/' \
	    -e 's/@LIBJPEG_TURBO_VERSION_NUMBER@/$(JPEG_VERSION_NUMBER)/' -e 's/@BITS_IN_JSAMPLE@/8/' \
	    -e 's/#cmakedefine \(C_ARITH_CODING_SUPPORTED\|D_ARITH_CODING_SUPPORTED\|MEM_SRCDST_SUPPORTED\) 1/#define \1 1/' \
	    -e 's/#cmakedefine \([A-Z_]*\).*/\/* #undef \1 *\//' $< > $@

$(JPEG_CONFIG)/jconfigint.h: $(JPEG)/jconfigint.h.in
	@mkdir -p $(@D)
	sed -e 's/@BUILD@/$(JPEG_VERSION)/' -e 's/@INLINE@/__inline__ __attribute__((always_inline))/' \
	    -e 's/@THREAD_LOCAL@/$(THREAD_LOCAL)/' -e 's/@CMAKE_PROJECT_NAME@/libjpeg-turbo/' -e 's/@VERSION@/$(JPEG_VERSION)/' \
	    -e 's/@SIZE_T@/$(SIZE_T)/' $(JPEG_CTZL) -e 's/#cmakedefine \([A-Z_]*\).*/\/* #undef \1 *\//' $< > $@

$(JPEG_CONFIG)/jversion.h: $(JPEG)/jversion.h.in
	@mkdir -p $(@D)
	sed -e 's/@JPEG_LIB_VERSION@/62/' -e 's/@COPYRIGHT_YEAR@/$(JPEG_COPYRIGHT_YEAR)/' $< > $@

$(OBJ)/jpeg/%.o: $(JPEG)/%.c $(JPEG_CONFIG)/jconfig.h $(JPEG_CONFIG)/jconfigint.h $(JPEG_CONFIG)/jversion.h
	@mkdir -p $(@D)
	$(C_COMPILE) -w -I$(JPEG_CONFIG) -I$(JPEG) -c $< -o $@

$(LIBDIR)/libjpeg.a: $(JPEG_OBJECTS)
	@mkdir -p $(@D)
	rm -f $@ && $(AR) rcs $@ $^

# zlib
ZLIB_NAMES := adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate \
  inftrees trees uncompr zutil
ZLIB_OBJECTS := $(patsubst %,$(OBJ)/zlib/%.o,$(ZLIB_NAMES))

$(OBJ)/zlib/%.o: $(ZLIB)/%.c
	@mkdir -p $(@D)
	$(C_COMPILE) -w -DHAVE_UNISTD_H -DHAVE_STDARG_H -I$(ZLIB) -c $< -o $@

$(LIBDIR)/libz.a: $(ZLIB_OBJECTS)
	@mkdir -p $(@D)
	rm -f $@ && $(AR) rcs $@ $^

# The two libraries' headers, where the programs' builds look for them (INC).
$(INC)/zlib.h: $(ZLIB)/zlib.h
	mkdir -p $(INC)
	cp $(ZLIB)/zlib.h $(ZLIB)/zconf.h $(INC)/

jpeg-zlib-headers: $(JPEG_CONFIG)/jconfig.h $(INC)/zlib.h
	mkdir -p $(INC)
	cp $(JPEG)/jpeglib.h $(JPEG)/jmorecfg.h $(JPEG)/jerror.h $(JPEG_CONFIG)/jconfig.h $(INC)/

.PHONY: jpeg-zlib-headers
