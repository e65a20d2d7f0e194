# The Debian package: built once by cpack, then its contents, lintian's
# verdict, and the show unpacked into a scratch root and started from an
# unrelated folder. Only in the normal build (a package of an instrumented
# build is no package anyone installs; the plain-kernels build makes the same
# package again, and a cross build's package cannot run here), and only
# where Debian's tools are.
find_program(DPKG_DEB_PROGRAM dpkg-deb)
find_program(LINTIAN_PROGRAM lintian)
if(NOT ORVANTH_SANITIZE AND ORVANTH_SIMD AND NOT ORVANTH_RUN AND DPKG_DEB_PROGRAM)
  set(ORVANTH_PACKAGE_CHECK sh ${CMAKE_CURRENT_SOURCE_DIR}/package/check_package.sh)
  add_test(NAME PackageBuild COMMAND ${ORVANTH_PACKAGE_CHECK} build ${CMAKE_BINARY_DIR})
  set_tests_properties(PackageBuild PROPERTIES FIXTURES_SETUP orvanth_package TIMEOUT 300)
  set(ORVANTH_PACKAGE_TESTS PackageContents:contents PackageRunsFromAnyFolder:run
    PackageWithoutItsArchiveNamesEveryPlace:missing PackageDumpInAReadOnlyFolder:dump)
  if(LINTIAN_PROGRAM)
    list(APPEND ORVANTH_PACKAGE_TESTS PackageLintian:lintian)
  else()
    message(STATUS "lintian not found: the package is not checked by it")
  endif()
  foreach(entry IN LISTS ORVANTH_PACKAGE_TESTS)
    string(REPLACE ":" ";" entry ${entry})
    list(GET entry 0 name)
    list(GET entry 1 mode)
    add_test(NAME ${name} COMMAND ${ORVANTH_PACKAGE_CHECK} ${mode} ${CMAKE_BINARY_DIR})
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED orvanth_package TIMEOUT 300 LABELS package
      SKIP_RETURN_CODE 77)
  endforeach()
endif()
