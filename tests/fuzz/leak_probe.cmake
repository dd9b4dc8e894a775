# Runs fuzz_leak_probe as a fuzzer is run by hand (in an empty folder, with none of the test
# command's sanitizer options) and fails unless the leak check reports the probe's own lost block
# and passes over fontconfig's, as the fuzz targets' built-in suppressions say.
#   cmake -DPROBE=fuzz_leak_probe -DFOLDER=folder -P leak_probe.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${FOLDER})
file(MAKE_DIRECTORY ${FOLDER})
execute_process(COMMAND ${PROBE} -runs=8 WORKING_DIRECTORY ${FOLDER} RESULT_VARIABLE result
                OUTPUT_VARIABLE output ERROR_VARIABLE output TIMEOUT 120)
file(REMOVE_RECURSE ${FOLDER})
message("${output}")
if(result EQUAL 0)
  message(SEND_ERROR "the probe's lost block went unreported (exit 0)")
endif()
if(NOT output MATCHES "ERROR: LeakSanitizer: detected memory leaks")
  message(SEND_ERROR "no leak report")
endif()
if(NOT output MATCHES "Direct leak of 4321 byte")
  message(SEND_ERROR "the probe's own block of 4321 bytes is not in the report")
endif()
if(output MATCHES "libfontconfig\\.so")
  message(SEND_ERROR "fontconfig's block is reported: the suppressions did not reach the probe")
endif()
