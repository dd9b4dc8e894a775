# Shared build settings and helpers for the project's own targets.
#
#   kb_library(NAME DIR [DEPS ...])  static library from DIR/*.cpp (not recursive)
#   kb_test(NAME SOURCES ... [LIBS ...] [LABELS ...] [LOCK resource] [ALONE filter])  a GoogleTest
#       executable run by ctest; with LOCK its tests never run at the same time as other tests
#       holding that lock; the tests that the GoogleTest filter ALONE picks run with no other test
#       at all (windows over the whole display would hide the windows other tests read back)
#
# Warnings are errors in our own code. Floating point stays exact: no
# contraction into fused multiply-adds, no fast-math.

find_package(GTest REQUIRED)
include(GoogleTest)

set(KB_WARNINGS -Wall -Wextra -Werror -Wno-multichar)
# GCC 12's flow-based memcpy checks misfire on inlined std::string / std::vector code at -O2
# (GCC bugs 105329, 105651); the sanitizer build checks the same accesses at run time.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND KB_WARNINGS -Wno-restrict -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread)
endif()
set(KB_FLOAT_FLAGS -ffp-contract=off -fno-fast-math)

# GCC's -fsanitize=undefined leaves out float-cast-overflow (a float converted to an integer type
# that cannot hold it); numbers from data files reach such conversions, so it is named here.
if(KB_SANITIZE)
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined,float-cast-overflow)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()

# The fuzzing build (clang): every target is built with the sanitizers and with libFuzzer's
# coverage counters, the engine libraries as much as the readers, so that a fault anywhere a
# fuzzer runs is reported, and the fuzzers steer by the coverage of all the code they reach. The
# fuzz targets add libFuzzer itself (tests/fuzz).
if(KB_FUZZ)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_compile_options(-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=undefined
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
  else()
    message(WARNING "KB_FUZZ needs clang; the build is neither sanitized nor fuzzed")
  endif()
endif()

function(kb_apply_settings target)
  target_compile_options(${target} PRIVATE ${KB_WARNINGS} ${KB_FLOAT_FLAGS})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
endfunction()

function(kb_library name dir)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  if(srcs)
    add_library(${name} STATIC ${srcs})
    kb_apply_settings(${name})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

function(kb_test name)
  cmake_parse_arguments(ARG "" "LOCK;ALONE" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  kb_apply_settings(${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  set(lock)
  if(ARG_LOCK)
    set(lock RESOURCE_LOCK ${ARG_LOCK})
  endif()
  set(environment "KB_BIN_DIR=${KB_BIN_DIR};KB_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  set(filter)
  if(ARG_ALONE)
    set(filter TEST_FILTER "-${ARG_ALONE}")
    gtest_discover_tests(${name}
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests
      TEST_FILTER "${ARG_ALONE}"
      PROPERTIES LABELS "${ARG_LABELS}" ENVIRONMENT "${environment}" RUN_SERIAL TRUE
      DISCOVERY_TIMEOUT 60)
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests
    ${filter}
    PROPERTIES LABELS "${ARG_LABELS}" ENVIRONMENT "${environment}" ${lock}
    DISCOVERY_TIMEOUT 60)
endfunction()

# Adds every immediate subfolder of the current source folder that has a CMakeLists.txt.
function(kb_add_subdirs)
  file(GLOB entries LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(d ${entries})
    if(IS_DIRECTORY ${d} AND EXISTS ${d}/CMakeLists.txt)
      add_subdirectory(${d})
    endif()
  endforeach()
endfunction()
