# cadrelle_test(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2)
# One GoogleTest executable, run by ctest. The shared test main forces a
# time zone with daylight saving and the offscreen Qt platform.
function(cadrelle_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE cadrelle_testmain ${ARG_LIBS} GTest::gtest GTest::gmock)
  set_property(GLOBAL APPEND PROPERTY CADRELLE_TEST_TARGETS ${name})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    DISCOVERY_TIMEOUT 60)
endfunction()
