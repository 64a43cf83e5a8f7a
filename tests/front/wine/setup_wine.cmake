# Runs the Windows setup.exe under Wine in a folder of its own, worked by windriver through
# a step file, and checks the program's exit code. The screenshots taken by the steps are
# kept as test artifacts (PNG when ImageMagick is there): @SHOT@ in the steps names the
# one that must be there, @SHOTS@ the start of the names of more (@SHOTS@-viewer.bmp).
# With DPI the system runs at that DPI (a larger virtual screen above 144), and the steps'
# @MAIN_CLIENT@, @INSTALL_RECT@ and @BROWSE_RECT@ are the main window's client size and the
# places of its buttons "Установка" and "Обзор..." scaled from the design to it.
#   cmake -DRUNNER=wine-run.sh -DWINDRIVER=windriver.exe -DSETUP=setup.exe -DSTEPS=x.steps
#         -DWORK=folder -DFILES="setup.dat;readme.txt" -DSOURCE=folder-of-the-files
#         -DSHOT=artifact.bmp -DEXPECT_CODE=3 [-DDPI=144] -P setup_wine.cmake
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
string(REGEX REPLACE "\\.bmp$" "" shots_host "${shot_host}")
file(GLOB old_shots "${shots_host}*.bmp" "${shots_host}*.png")
if(old_shots)
  file(REMOVE ${old_shots})
endif()
string(REPLACE "/" "\\" SHOT "Z:${shot_host}")  # as the steps name it
string(REPLACE "/" "\\" SHOTS "Z:${shots_host}")

if(NOT DPI)
  set(DPI 96)
endif()
# A design length at this DPI, rounded as the toolkit rounds it.
function(scaled out)
  set(values "")
  foreach(v ${ARGN})
    math(EXPR s "(${v} * ${DPI} + 48) / 96")
    list(APPEND values ${s})
  endforeach()
  string(REPLACE ";" "," values "${values}")
  set(${out} "${values}" PARENT_SCOPE)
endfunction()
scaled(MAIN_CLIENT 632 248)
scaled(INSTALL_RECT 424 208 513 233)
scaled(BROWSE_RECT 542 151 617 176)
set(ENV{WINE_RUN_DPI} ${DPI})
if(DPI GREATER 144)
  set(ENV{WINE_RUN_SCREEN} 2048x1536)
endif()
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
  file(GLOB shots "${shots_host}*.bmp")
  foreach(shot ${shots})
    string(REGEX REPLACE "\\.bmp$" ".png" png "${shot}")
    execute_process(COMMAND "${CONVERT}" "${shot}" "${png}" RESULT_VARIABLE converted)
    if(converted EQUAL 0)
      file(REMOVE "${shot}")
    endif()
  endforeach()
endif()
