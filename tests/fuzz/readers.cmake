# Fuzzers of the readers of outside bytes beside the archive: image files through the D3DX call,
# 'TEX' entries through the texture loader, XML documents walked through XmlNodeRef. The reader
# sources are compiled into each target so that libFuzzer's coverage reaches them. Seeds are
# written at test time by fuzz_readers_seed_gen, the damaged images from the decoder tests' own
# builders among them.
add_executable(fuzz_readers_seed_gen readers_seed_gen.cpp ${CMAKE_SOURCE_DIR}/tests/platform/d3d/test_images.cpp)
kb_apply_settings(fuzz_readers_seed_gen)
target_include_directories(fuzz_readers_seed_gen PRIVATE ${CMAKE_SOURCE_DIR}/tests/platform/d3d)
target_link_libraries(fuzz_readers_seed_gen PRIVATE kb_platform_d3d)
set_target_properties(fuzz_readers_seed_gen PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)

# kb_reader_fuzzer(NAME SEED_KIND MAX_LEN SOURCES ... LIBS ...): the target fuzz_NAME and the
# ctests fuzz.NAME.seeds (corpus folder), fuzz.NAME.seed_gen and fuzz.NAME (the run). The
# target's own messages are dropped (-close_fd_mask=2); libFuzzer's and the sanitizers' stay.
function(kb_reader_fuzzer name kind maxLen)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(fuzz_${name} fuzz_${name}.cpp ${ARG_SOURCES})
  kb_apply_settings(fuzz_${name})
  target_compile_options(fuzz_${name} PRIVATE ${KB_FUZZ_FLAGS})
  target_link_options(fuzz_${name} PRIVATE ${KB_FUZZ_FLAGS})
  target_link_libraries(fuzz_${name} PRIVATE ${ARG_LIBS})
  set_target_properties(fuzz_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  set(corpus ${CMAKE_BINARY_DIR}/fuzz/corpus-${name})
  add_test(NAME fuzz.${name}.seeds COMMAND ${CMAKE_COMMAND} -E make_directory ${corpus})
  add_test(NAME fuzz.${name}.seed_gen COMMAND fuzz_readers_seed_gen ${kind} ${corpus})
  add_test(NAME fuzz.${name}
           COMMAND fuzz_${name} -max_total_time=20 -timeout=10 -rss_limit_mb=2048 -max_len=${maxLen}
                   -close_fd_mask=2 -print_final_stats=1 ${corpus}
           WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  set_tests_properties(fuzz.${name}.seeds PROPERTIES LABELS fuzz FIXTURES_SETUP ${name}_dir)
  set_tests_properties(fuzz.${name}.seed_gen PROPERTIES LABELS fuzz FIXTURES_SETUP ${name}_corpus
                                                        FIXTURES_REQUIRED ${name}_dir)
  set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT 120 FIXTURES_REQUIRED ${name}_corpus)
endfunction()

set(d3d ${CMAKE_SOURCE_DIR}/platform/d3d)
kb_reader_fuzzer(image image 32768
  SOURCES ${d3d}/image_file.cpp ${d3d}/image_png.cpp ${d3d}/image_jpeg.cpp ${d3d}/image_stb.cpp
          ${d3d}/d3dx_texture.cpp
  LIBS kb_platform_d3d)
kb_reader_fuzzer(tex_entry tex 65536
  SOURCES ${CMAKE_SOURCE_DIR}/render/texture_cache.cpp ${CMAKE_SOURCE_DIR}/render/texture_format.cpp
          ${d3d}/d3dx_texture.cpp ${d3d}/pixel_format.cpp
  LIBS kb_render)
kb_reader_fuzzer(xml_walk xml 65536
  SOURCES ${CMAKE_SOURCE_DIR}/core/xml_node.cpp ${CMAKE_SOURCE_DIR}/core/xml_attr.cpp
  LIBS kb_core)
