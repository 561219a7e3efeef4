# cadrelle_test(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [FIXTURES f1 f2])
# One GoogleTest executable, run by ctest. The shared test main forces a
# time zone with daylight saving and the offscreen Qt platform. FIXTURES
# names the ctest fixtures (shared servers) that its tests need.
function(cadrelle_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;FIXTURES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE cadrelle_testmain ${ARG_LIBS} GTest::gtest GTest::gmock)
  set_property(GLOBAL APPEND PROPERTY CADRELLE_TEST_TARGETS ${name})
  set(fixtures "")
  if(ARG_FIXTURES)
    set(fixtures FIXTURES_REQUIRED "${ARG_FIXTURES}")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${fixtures}
    DISCOVERY_TIMEOUT 60)
endfunction()
