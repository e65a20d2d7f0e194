# The icon's tests read what the build wrote into icons/ and decode it with
# FFmpeg, which the offline renderer's tests link already.
if(TARGET orvanth_icons AND TARGET orvanth-render)
  add_dependencies(orvanth_tests orvanth_icons)
else()
  set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/icon_test.cpp PROPERTIES HEADER_FILE_ONLY ON)
endif()
