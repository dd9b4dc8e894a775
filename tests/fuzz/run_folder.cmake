# The working folder of a fuzz run, which is to be left as it was found: MODE=fresh makes FOLDER
# anew and empty before the run, MODE=check fails after it for anything the run left there (a
# crash input, files written beside the fuzzer).
#   cmake -DMODE=fresh|check -DFOLDER=folder -P run_folder.cmake
cmake_minimum_required(VERSION 3.25)
if(MODE STREQUAL "fresh")
  file(REMOVE_RECURSE ${FOLDER})
  file(MAKE_DIRECTORY ${FOLDER})
elseif(MODE STREQUAL "check")
  file(GLOB left LIST_DIRECTORIES true ${FOLDER}/* ${FOLDER}/.*)
  if(left)
    string(REPLACE ";" "\n  " left "${left}")
    message(FATAL_ERROR "the fuzz run left in its working folder:\n  ${left}")
  endif()
  message(STATUS "${FOLDER}: left as it was found")
else()
  message(FATAL_ERROR "MODE must be fresh or check")
endif()
