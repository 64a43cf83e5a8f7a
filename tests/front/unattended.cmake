# The native setup run unattended, as scripts and the installation benchmark run it: its
# own folder with the volume and the settings file, drive C: a sandbox. Every box is printed
# and answered with its default button, and the program ends by itself.
#   cmake -DSETUP=path/to/setup -DWORK=scratch-folder -P unattended.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/Setup" "${WORK}/sandbox")
file(COPY "${SETUP}" DESTINATION "${WORK}/Setup")
set(ENV{SETUP_SANDBOX} "${WORK}/sandbox")

function(run_setup expected_code)
  execute_process(COMMAND "${WORK}/Setup/setup" RESULT_VARIABLE code OUTPUT_VARIABLE out
    ERROR_VARIABLE err TIMEOUT 60)
  message(STATUS "setup said:\n${out}${err}")
  if(NOT code EQUAL expected_code)
    message(FATAL_ERROR "setup ended with ${code}, expected ${expected_code}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

function(expect_line text)
  string(FIND "${output}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "setup did not print: ${text}")
  endif()
endfunction()

# No volume: the start-up message, and the program ends without a window (outcome: left).
run_setup(3)
expect_line("[Ошибка] Не найден файл setup.dat.\nВыполнить установку задачника ZI did 1O невозможно.\n  -> OK")

# The automatic start into a folder without the base product: the refusal, answered with
# OK; a run that nobody watches then ends with the code of a failed check.
file(WRITE "${WORK}/Setup/setup.dat" "")
file(WRITE "${WORK}/Setup/setup.ini" "[Main]\nAutoRun=1\nInstallDir=C:\\Base\n")
run_setup(4)
expect_line("[Ошибка] Для успешной установки задачника ZI did 1O")
expect_line("В каталоге \"C:\\Base\" базовый вариант задачника не найден.\n  -> OK")
file(REMOVE_RECURSE "${WORK}")
