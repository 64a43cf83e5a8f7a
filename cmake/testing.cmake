# GoogleTest for both builds. Natively the Debian package's libraries are used; the Windows
# build compiles the same sources (Debian's googletest package) with the cross compiler.
if(WIN32)
  set(GTEST_SRC /usr/src/googletest CACHE PATH "GoogleTest sources")
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(${GTEST_SRC} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)  # defines GTest::gtest
else()
  find_package(GTest REQUIRED)
endif()

# Case-level results for scripts/test.sh (scripts/test_results.py reads them), one file per
# CTest test in the build's test-results/: a GoogleTest program writes its XML report there
# (GTEST_OUTPUT), a script test appends one line per case it skipped, "CASE<tab>REASON", to
# the file that SETUP_TEST_SKIPS names (tests/skips.py); CTest's own result stands for the
# rest of a script test.
set(SETUP_TEST_RESULTS ${CMAKE_BINARY_DIR}/test-results)
function(setup_test_reports_skips name)
  set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT
    "SETUP_TEST_SKIPS=${SETUP_TEST_RESULTS}/${name}.skipped")
endfunction()

# setup_add_test(name SOURCES ... LIBS ... [WINDOWS_ONLY] [NATIVE_ONLY] [ALSO_WESTERN])
# Registers a GoogleTest executable with CTest. Natively it carries the label "native". In
# the Windows build CTest runs it under Wine through scripts/wine-run.sh (the cross-compiling
# emulator of the toolchain file) with the label "wine", as a Russian Windows (the runner's
# default locale). ALSO_WESTERN runs it once more there as a Western Windows (code pages
# 1252 and 437), as the test name_western, to show that nothing depends on the system's
# code pages.
# Tests find their data through SETUP_SOURCE_DIR and SETUP_BINARY_DIR, and the fixture
# archives of old ZIP programs through SETUP_FIXTURES_DIR, which CTest passes on from its own
# environment (tests/fixture_archives.h); all are host paths, reached under Wine through
# drive Z: (SETUP_TEST_HOST_DRIVE).
function(setup_add_test name)
  cmake_parse_arguments(T "WINDOWS_ONLY;NATIVE_ONLY;ALSO_WESTERN" "" "SOURCES;LIBS" ${ARGN})
  if((T_WINDOWS_ONLY AND NOT WIN32) OR (T_NATIVE_ONLY AND WIN32))
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  if(WIN32)
    target_link_options(${name} PRIVATE -mconsole)
    set(label wine)
    set(host_drive Z:)
  else()
    set(label native)
    set(host_drive "")
  endif()
  target_compile_definitions(${name} PRIVATE SETUP_TEST_HOST_DRIVE="${host_drive}")
  set(environment "SETUP_SOURCE_DIR=${CMAKE_SOURCE_DIR};SETUP_BINARY_DIR=${CMAKE_BINARY_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS ${label} TIMEOUT 600 ENVIRONMENT
    "${environment};GTEST_OUTPUT=xml:${host_drive}${SETUP_TEST_RESULTS}/${name}.xml")
  if(WIN32 AND T_ALSO_WESTERN)
    add_test(NAME ${name}_western COMMAND ${name})
    set_tests_properties(${name}_western PROPERTIES LABELS ${label} TIMEOUT 600 ENVIRONMENT
      "${environment};WINE_RUN_LOCALE=C.UTF-8;GTEST_OUTPUT=xml:${host_drive}${SETUP_TEST_RESULTS}/${name}_western.xml")
  endif()
endfunction()
