# The whole show at 60 frames a second on the default data: one CRC-32 per
# pass, compared with the list kept in tests/golden/. A deliberate change to
# a scene or to the default data updates the list in the same commit:
#   build/orvanth-render --data build/data --crc > tests/golden/show60.crc
#
# One golden run: NAME is the test, OUTPUT the list it writes in the build's
# tests folder, ENVIRONMENT assignments put before the renderer (or ""),
# COST the order ctest starts it in (higher first).
function(add_golden_run name output environment cost)
  set(kept "${CMAKE_SOURCE_DIR}/tests/golden/show60.crc")
  add_test(NAME ${name}
    COMMAND sh -c "${environment} ${ORVANTH_RUN} \"$<TARGET_FILE:orvanth-render>\" --data \"${CMAKE_BINARY_DIR}/data\" --crc > ${output} && diff ${output} \"${kept}\" | head -20 && cmp -s ${output} \"${kept}\""
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(${name} PROPERTIES TIMEOUT 600 COST ${cost})
endfunction()

# The longest test of every build (a minute under the cross build's
# emulator): a high cost makes ctest start it first, beside the others.
add_golden_run(GoldenShow60 show60.crc "" 1000)
# The rasteriser's baseline build (the one x86-64 processors without AVX2
# take): both encodings must draw the same pixels.
if(ORVANTH_X86_64 AND ORVANTH_SIMD)
  add_golden_run(GoldenShow60Baseline show60-baseline.crc ORVANTH_CPU=baseline 900)
endif()
# On Windows the plain kernels are checked in the same build (there is no
# scalar build of its own there).
if(WIN32)
  add_golden_run(GoldenShow60Scalar show60-scalar.crc ORVANTH_CPU=scalar 800)
endif()
