# The end-to-end tests run the real show binary and write the fast module
# with the song writer.
add_dependencies(orvanth_tests orvanth)
if(TARGET orvanth_xm)
  target_link_libraries(orvanth_tests orvanth_xm)
endif()
