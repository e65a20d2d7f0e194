# The default data's tests read what the build wrote into data/ and run the
# tool again (the song's mix is measured by song_mix_test.cpp); the fast
# module comes from the song writer.
if(TARGET orvanth_data)
  add_dependencies(orvanth_tests orvanth_data)
  target_link_libraries(orvanth_tests orvanth_xm)
  target_compile_definitions(orvanth_tests PRIVATE ORVANTH_ASSETS_TOOL="$<TARGET_FILE:orvanth-assets>")
else()
  set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/assets_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/song_mix_test.cpp
    PROPERTIES HEADER_FILE_ONLY ON)
endif()
