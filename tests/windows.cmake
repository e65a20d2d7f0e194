# The Windows programs themselves, under Wine, started from the shell of the
# machine that built them (tests/windows/): the zips and the programs run
# from the unpacked folder and from another; the show on Xvfb, full screen
# and ended by Esc, never asking without a console; the videos against the
# native renderer's (ORVANTH_NATIVE_RENDERER, the normal build's by default).
if(WIN32 AND ORVANTH_RUN)
  set(ORVANTH_NATIVE_RENDERER ${CMAKE_SOURCE_DIR}/build/orvanth-render CACHE FILEPATH
    "The native orvanth-render whose videos the Windows one's are compared with")
  set(arguments ${CMAKE_CROSSCOMPILING_EMULATOR} ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
  add_test(NAME WindowsZip.HoldsThePlayersFolderAndItsSourcesAndRunsAnywhere
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/windows/zip_test.sh ${arguments})
  add_test(NAME WindowsShow.FullScreenAt3xOnXvfbEndsByEscWithoutAsking
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/windows/show_test.sh ${arguments})
  add_test(NAME WindowsRender.VideosDecodeToTheNativeRenderersFrames
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/windows/video_test.sh ${arguments} ${ORVANTH_NATIVE_RENDERER})
  set_tests_properties(WindowsZip.HoldsThePlayersFolderAndItsSourcesAndRunsAnywhere
    WindowsShow.FullScreenAt3xOnXvfbEndsByEscWithoutAsking WindowsRender.VideosDecodeToTheNativeRenderersFrames
    PROPERTIES TIMEOUT 300 COST 500 SKIP_RETURN_CODE 77 ENVIRONMENT "ORVANTH_DATA=")
endif()
