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

# setup_add_test(name SOURCES ... LIBS ... [WINDOWS_ONLY] [NATIVE_ONLY] [ALSO_WESTERN])
# Registers a GoogleTest executable with CTest. Natively it carries the label "native". In
# the Windows build CTest runs it under Wine through scripts/wine-run.sh (the cross-compiling
# emulator of the toolchain file) with the label "wine", as a Russian Windows (the runner's
# default locale). ALSO_WESTERN runs it once more there as a Western Windows (code pages
# 1252 and 437), as the test name_western, to show that nothing depends on the system's
# code pages.
# Tests find their data through SETUP_SOURCE_DIR and SETUP_FIXTURES_DIR (host paths; under
# Wine the host root is drive Z:).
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
  else()
    set(label native)
  endif()
  set(environment "SETUP_SOURCE_DIR=${CMAKE_SOURCE_DIR};SETUP_FIXTURES_DIR=${CMAKE_SOURCE_DIR}/../shared/fixtures;SETUP_BINARY_DIR=${CMAKE_BINARY_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS ${label} TIMEOUT 600 ENVIRONMENT "${environment}")
  if(WIN32 AND T_ALSO_WESTERN)
    add_test(NAME ${name}_western COMMAND ${name})
    set_tests_properties(${name}_western PROPERTIES LABELS ${label} TIMEOUT 600
      ENVIRONMENT "${environment};WINE_RUN_LOCALE=C.UTF-8")
  endif()
endfunction()
