# The show's sine, cosine and arc tangent against MPFR (a test-only
# dependency): a binary of its own, so that the other tests need no MPFR.
# Its random tests check 10 M arguments each in the normal build, a tenth
# of that in the sanitizer build and a hundredth under the emulator; the
# tests that run the whole show in a forked child are left out there (see
# ORVANTH_TEST_FILTER).
# The maths have no vector code: the scalar build leaves these tests to
# the others. There is no MPFR for mingw-w64: the Windows build checks the
# same maths through the golden list in every form.
if(NOT ORVANTH_SIMD OR WIN32)
  return()
endif()
pkg_check_modules(MPFR REQUIRED IMPORTED_TARGET mpfr)
set(ORVANTH_MATH_RANDOM_COUNT 10000000)
if(ORVANTH_SANITIZE)
  set(ORVANTH_MATH_RANDOM_COUNT 1000000)
endif()
if(ORVANTH_RUN)
  set(ORVANTH_MATH_RANDOM_COUNT 100000)
endif()
add_executable(orvanth_math_tests math/show_math_mpfr_test.cpp support/child_show.cpp support/scratch_dir.cpp)
target_include_directories(orvanth_math_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(orvanth_math_tests orvanth_core orvanth_platform_headless orvanth_render_support
  PkgConfig::MPFR GTest::gtest GTest::gtest_main)
target_compile_definitions(orvanth_math_tests PRIVATE
  ORVANTH_BINARY_DIR="${CMAKE_BINARY_DIR}"
  ORVANTH_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
  ORVANTH_MATH_RANDOM_COUNT=${ORVANTH_MATH_RANDOM_COUNT})
add_dependencies(orvanth_math_tests orvanth_data)
set(ORVANTH_MATH_TEST_FILTER "*")
if(ORVANTH_RUN)
  set(ORVANTH_MATH_TEST_FILTER "-ShowMath.EveryArgumentOfTheShow*")
endif()
gtest_discover_tests(orvanth_math_tests WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} DISCOVERY_TIMEOUT 120
  TEST_FILTER ${ORVANTH_MATH_TEST_FILTER} PROPERTIES TIMEOUT 900)

# No other maths function of the platform in the core.
add_test(NAME PlatformMathsCheck COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/platform_maths_check.sh ${CMAKE_SOURCE_DIR})
