# The whole show at 60 frames a second on the default data: one CRC-32 per
# pass, compared with the list kept in tests/golden/. A deliberate change to
# a scene or to the default data updates the list in the same commit:
#   build/orvanth-render --data build/data --crc > tests/golden/show60.crc
add_test(NAME GoldenShow60
  COMMAND sh -c "${ORVANTH_RUN} \"$<TARGET_FILE:orvanth-render>\" --data \"${CMAKE_BINARY_DIR}/data\" --crc > show60.crc && diff show60.crc \"${CMAKE_SOURCE_DIR}/tests/golden/show60.crc\" | head -20 && cmp -s show60.crc \"${CMAKE_SOURCE_DIR}/tests/golden/show60.crc\""
  WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
# The longest test of every build (a minute under the cross build's
# emulator): a high cost makes ctest start it first, beside the others.
set_tests_properties(GoldenShow60 PROPERTIES TIMEOUT 600 COST 1000)

# The same list from the rasteriser's baseline build (the one x86-64
# processors without AVX2 take): both encodings must draw the same pixels.
if(ORVANTH_X86_64 AND ORVANTH_SIMD)
  add_test(NAME GoldenShow60Baseline
    COMMAND sh -c "ORVANTH_CPU=baseline \"$<TARGET_FILE:orvanth-render>\" --data \"${CMAKE_BINARY_DIR}/data\" --crc > show60-baseline.crc && diff show60-baseline.crc \"${CMAKE_SOURCE_DIR}/tests/golden/show60.crc\" | head -20 && cmp -s show60-baseline.crc \"${CMAKE_SOURCE_DIR}/tests/golden/show60.crc\""
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(GoldenShow60Baseline PROPERTIES TIMEOUT 600 COST 900)
endif()
