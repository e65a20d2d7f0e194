# The offline renderer's tests run the built program and read its files
# with FFmpeg; they also use its option parser, clock and conversions.
if(TARGET orvanth-render AND NOT WIN32)
  pkg_check_modules(RENDER_TEST_FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil)
  add_dependencies(orvanth_tests orvanth-render)
  target_link_libraries(orvanth_tests orvanth_render_support orvanth_xm PkgConfig::RENDER_TEST_FFMPEG)
  target_compile_definitions(orvanth_tests PRIVATE ORVANTH_RENDER_TOOL="$<TARGET_FILE:orvanth-render>")
else()
  set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/render_tool_test.cpp PROPERTIES HEADER_FILE_ONLY ON)
endif()
