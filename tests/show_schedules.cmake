# The whole show through the offline renderer on three schedules: the
# default song sampled at 7, 60 and 240 passes a second, so that every scene
# is entered at other positions and runs for other numbers of passes. The
# schedules are kept in tests/schedules/ rather than taken from the song at
# test time, so that a run depends on the scenes alone; record one afresh
# after a change of the song's tempo or length with
#   sh tests/schedules/run_show.sh record build/orvanth-render build/data 60 > tests/schedules/show60.runs
# Built with ORVANTH_SANITIZE these runs are the sanitizers' look at every
# scene; any report ends the renderer with a failure.
# Not on a cross build: under emulation they would take many minutes, and
# the golden list already runs the whole show there.
if(TARGET orvanth-render AND TARGET orvanth_data AND NOT ORVANTH_RUN)
  foreach(rate IN ITEMS 7 60 240)
    # Its files are schedule60.crc and so on: GoldenShow60 writes show60.crc
    # in the same folder, at the same time.
    add_test(NAME ShowSchedule${rate}
      COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/schedules/run_show.sh run $<TARGET_FILE:orvanth-render>
        ${CMAKE_BINARY_DIR}/data ${CMAKE_CURRENT_SOURCE_DIR}/schedules/show${rate}.runs schedule${rate}
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(ShowSchedule${rate} PROPERTIES TIMEOUT 900 LABELS show COST ${rate})
  endforeach()

  if(ORVANTH_SANITIZE)
    # A complete show on the song clock (the module loaded, played and freed
    # by libopenmpt): LeakSanitizer looks at what is left when it ends.
    add_test(NAME ShowLeakCheck
      COMMAND sh -c "\"$<TARGET_FILE:orvanth-render>\" --data \"${CMAKE_BINARY_DIR}/data\" --fps 25 --crc > leak_check.crc && tail -n 1 leak_check.crc | grep -q \"^quit \""
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(ShowLeakCheck PROPERTIES TIMEOUT 900 LABELS show COST 500
      ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1")
  endif()
endif()
