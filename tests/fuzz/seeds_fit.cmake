# Fails when a seed of a fuzzer's corpus is longer than the run's -max_len: libFuzzer would cut it
# short, and a cut seed of a text format rarely parses, so the run would never get past the
# reader's first error.
#   cmake -DCORPUS=dir -DMAX_LEN=n -P seeds_fit.cmake
file(GLOB seeds ${CORPUS}/*)
set(longest 0)
foreach(seed ${seeds})
  file(SIZE ${seed} size)
  if(size GREATER MAX_LEN)
    message(SEND_ERROR "${seed}: ${size} bytes, more than -max_len=${MAX_LEN}")
  endif()
  if(size GREATER longest)
    set(longest ${size})
  endif()
endforeach()
list(LENGTH seeds count)
if(count EQUAL 0)
  message(FATAL_ERROR "${CORPUS}: no seeds")
endif()
message(STATUS "${count} seeds, the longest ${longest} bytes, -max_len=${MAX_LEN}")
