# Runs the Windows setup.exe under Wine in a folder of its own, worked by windriver through
# a step file, and checks the program's exit code. A screenshot taken by the steps is kept
# as a test artifact (PNG when ImageMagick is there).
#   cmake -DRUNNER=wine-run.sh -DWINDRIVER=windriver.exe -DSETUP=setup.exe -DSTEPS=x.steps
#         -DWORK=folder -DFILES="setup.dat;readme.txt" -DSOURCE=folder-of-the-files
#         -DSHOT=artifact.bmp -DEXPECT_CODE=3 -P setup_wine.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
get_filename_component(shot_dir "${SHOT}" DIRECTORY)
file(MAKE_DIRECTORY "${shot_dir}")
file(REMOVE "${SHOT}")
file(COPY "${SETUP}" DESTINATION "${WORK}")
foreach(name ${FILES})
  if(EXISTS "${SOURCE}/${name}")
    file(COPY "${SOURCE}/${name}" DESTINATION "${WORK}")
  else()
    file(WRITE "${WORK}/${name}" "")
  endif()
endforeach()
set(shot_host "${SHOT}")
string(REPLACE "/" "\\" SHOT "Z:${shot_host}")  # as the steps name it
configure_file("${STEPS}" "${WORK}/steps.txt" @ONLY)
get_filename_component(setup_name "${SETUP}" NAME)
string(REPLACE "/" "\\" setup_win "Z:${WORK}/${setup_name}")
string(REPLACE "/" "\\" steps_win "Z:${WORK}/steps.txt")

set(ENV{WINE_RUN_TIMEOUT} 150)
# The output goes to a file: a pipe could be held open by a Wine process that outlives the run.
execute_process(COMMAND "${RUNNER}" "${WINDRIVER}" --timeout 30 "${setup_win}" -- "@${steps_win}"
  RESULT_VARIABLE code OUTPUT_FILE "${WORK}/run.log" ERROR_FILE "${WORK}/run.log" TIMEOUT 240)
file(READ "${WORK}/run.log" log)
message(STATUS "${log}")
if(NOT code EQUAL EXPECT_CODE)
  message(FATAL_ERROR "windriver and setup.exe ended with ${code}, expected ${EXPECT_CODE}")
endif()
if(NOT EXISTS "${shot_host}")
  message(FATAL_ERROR "no screenshot ${shot_host}")
endif()
find_program(CONVERT convert)
if(CONVERT)
  string(REGEX REPLACE "\\.bmp$" ".png" png "${shot_host}")
  execute_process(COMMAND "${CONVERT}" "${shot_host}" "${png}" RESULT_VARIABLE converted)
  if(converted EQUAL 0)
    file(REMOVE "${shot_host}")
  endif()
endif()
