# Runs the gallery under Wine to save screenshots of its form, of a message box and of the
# folder-selection dialog into OUT (kept as test artifacts), then converts them to PNG when
# ImageMagick is there. Fails when the gallery fails or a picture is missing. With DPI the
# system runs at that DPI, on a virtual screen large enough for the scaled gallery.
#   cmake -DRUNNER=wine-run.sh -DGALLERY=gallery.exe -DOUT=folder [-DDPI=144]
#         -P gallery_shots.cmake
file(MAKE_DIRECTORY "${OUT}")
file(REMOVE "${OUT}/gallery.bmp" "${OUT}/msgbox.bmp" "${OUT}/selectdir.bmp")
string(REPLACE "/" "\\" win_out "Z:${OUT}")
set(ENV{WINE_RUN_TIMEOUT} 120)
if(DPI)
  set(ENV{WINE_RUN_DPI} ${DPI})
  set(ENV{WINE_RUN_SCREEN} 2048x1536)
endif()
# The run's output goes to a file: a pipe could be held open by a Wine process that
# outlives the run.
execute_process(COMMAND "${RUNNER}" "${GALLERY}" --shots "${win_out}" RESULT_VARIABLE rc
  OUTPUT_FILE "${OUT}/gallery.log" ERROR_FILE "${OUT}/gallery.log" TIMEOUT 240)
file(READ "${OUT}/gallery.log" log)
message(STATUS "${log}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "gallery --shots ended with ${rc}")
endif()
find_program(CONVERT convert)
foreach(shot gallery msgbox selectdir)
  if(NOT EXISTS "${OUT}/${shot}.bmp")
    message(FATAL_ERROR "no screenshot ${OUT}/${shot}.bmp")
  endif()
  if(CONVERT)
    execute_process(COMMAND "${CONVERT}" "${OUT}/${shot}.bmp" "${OUT}/${shot}.png" RESULT_VARIABLE crc)
    if(crc EQUAL 0)
      file(REMOVE "${OUT}/${shot}.bmp")
    endif()
  endif()
endforeach()
message(STATUS "screenshots in ${OUT}")
