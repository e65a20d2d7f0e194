# libraries.cmake - the browser build's libraries, under the names the native
# build finds them by, so that the core and the platform layer link the same
# way. scripts/build-web.sh builds them (web/libs/libs.mk) and passes their
# folder as ORVANTH_WEB_LIBS.
if(NOT ORVANTH_WEB_LIBS OR NOT EXISTS ${ORVANTH_WEB_LIBS}/lib/libSDL2.a)
  message(FATAL_ERROR "ORVANTH_WEB_LIBS must name the libraries built for wasm (scripts/build-web.sh builds them)")
endif()

function(orvanth_web_library target file)
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES
    IMPORTED_LOCATION ${ORVANTH_WEB_LIBS}/lib/${file}
    INTERFACE_INCLUDE_DIRECTORIES "${ARGN}")
endfunction()

orvanth_web_library(PkgConfig::SDL2 libSDL2.a ${ORVANTH_WEB_LIBS}/include/SDL2)
orvanth_web_library(PkgConfig::OPENMPT libopenmpt.a ${ORVANTH_WEB_LIBS}/include)
orvanth_web_library(JPEG::JPEG libjpeg.a ${ORVANTH_WEB_LIBS}/include)
orvanth_web_library(ZLIB::ZLIB libz.a ${ORVANTH_WEB_LIBS}/include)
