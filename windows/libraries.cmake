# libraries.cmake - the Windows build's libraries, under the names the native
# build finds them by, so that the core, the platform layer and the tools
# link the same way. scripts/build-windows.sh builds them
# (windows/libs/libs.mk) and passes their folder as ORVANTH_WINDOWS_LIBS.
# Everything is linked statically, the C
# and C++ run-times too: the programs need no DLL beside them.
if(NOT ORVANTH_WINDOWS_LIBS OR NOT EXISTS ${ORVANTH_WINDOWS_LIBS}/lib/libSDL2.a)
  message(FATAL_ERROR "ORVANTH_WINDOWS_LIBS must name the libraries built for Windows (scripts/build-windows.sh builds them)")
endif()


# One static library: its file, its headers, what it needs after it.
function(orvanth_windows_library target file)
  cmake_parse_arguments(L "" "" "INCLUDES;NEEDS" ${ARGN})
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES
    IMPORTED_LOCATION ${ORVANTH_WINDOWS_LIBS}/lib/${file}
    INTERFACE_INCLUDE_DIRECTORIES "${L_INCLUDES}"
    INTERFACE_LINK_LIBRARIES "${L_NEEDS}")
endfunction()

set(inc ${ORVANTH_WINDOWS_LIBS}/include)
orvanth_windows_library(PkgConfig::SDL2 libSDL2.a INCLUDES ${inc}/SDL2
  NEEDS user32 gdi32 winmm imm32 ole32 oleaut32 version uuid advapi32 setupapi shell32)
orvanth_windows_library(PkgConfig::OPENMPT libopenmpt.a INCLUDES ${inc} NEEDS ole32 rpcrt4)
orvanth_windows_library(JPEG::JPEG libjpeg.a INCLUDES ${inc})
orvanth_windows_library(ZLIB::ZLIB libz.a INCLUDES ${inc})
orvanth_windows_library(orvanth_avutil libavutil.a INCLUDES ${inc} NEEDS user32 bcrypt)
orvanth_windows_library(orvanth_x264 libx264.a)
orvanth_windows_library(orvanth_avcodec libavcodec.a INCLUDES ${inc} NEEDS orvanth_x264 orvanth_avutil ZLIB::ZLIB ole32)
orvanth_windows_library(PkgConfig::FFMPEG libavformat.a INCLUDES ${inc} NEEDS orvanth_avcodec orvanth_avutil ZLIB::ZLIB)
orvanth_windows_library(GTest::gtest libgtest.a INCLUDES ${inc})
orvanth_windows_library(GTest::gtest_main libgtest_main.a INCLUDES ${inc} NEEDS GTest::gtest)
unset(inc)
find_package(Threads REQUIRED)

# No DLL of the compiler's beside the programs: libgcc, libstdc++ and
# winpthread go into each of them.
add_link_options(-static)
