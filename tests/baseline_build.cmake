# The rasteriser's baseline build, which processors without AVX2 take, on
# the tests that check its pixels and depth entries: the worked triangle
# cases, the tube sweep and the 3D scenes' recorded checksums (their frames
# and DepthBuffer). ORVANTH_CPU=baseline chooses it on any machine.
if(ORVANTH_X86_64 AND ORVANTH_SIMD)
  add_test(NAME RasteriserBaselineBuild
    COMMAND orvanth_tests --gtest_filter=DrawTriangle*:DrawTube*:DrawCircle*:PyramidScene*:SphereTubeScene*:RingTubeScene*
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(RasteriserBaselineBuild PROPERTIES ENVIRONMENT ORVANTH_CPU=baseline TIMEOUT 300)
endif()
