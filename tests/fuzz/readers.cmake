# Fuzzers of the readers of outside bytes beside the archive: image files through the D3DX call,
# 'TEX' entries through the texture loader, XML documents walked through XmlNodeRef. Seeds are
# written at test time by fuzz_readers_seed_gen, the damaged images from the decoder tests' own
# builders among them.
add_executable(fuzz_readers_seed_gen readers_seed_gen.cpp ${CMAKE_SOURCE_DIR}/tests/platform/d3d/test_images.cpp)
kb_apply_settings(fuzz_readers_seed_gen)
target_include_directories(fuzz_readers_seed_gen PRIVATE ${CMAKE_SOURCE_DIR}/tests/platform/d3d)
target_link_libraries(fuzz_readers_seed_gen PRIVATE kb_platform_d3d)
set_target_properties(fuzz_readers_seed_gen PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)

# kb_reader_fuzzer(NAME SEED_KIND MAX_LEN LIBS ... [ARGS ...]): the target fuzz_NAME, its corpus
# written by fuzz_readers_seed_gen SEED_KIND, and its run with the further libFuzzer ARGS. The
# target's own messages are dropped (-close_fd_mask=2); libFuzzer's and the sanitizers' stay.
function(kb_reader_fuzzer name kind maxLen)
  cmake_parse_arguments(ARG "" "" "LIBS;ARGS" ${ARGN})
  kb_fuzz_target(${name} LIBS ${ARG_LIBS})
  set(corpus ${CMAKE_BINARY_DIR}/fuzz/corpus-${name})
  kb_fuzz_corpus(${name}_corpus DIRS ${corpus} COMMAND fuzz_readers_seed_gen ${kind} ${corpus})
  kb_fuzz_run(${name} ${corpus} ${maxLen} 20 ${name}_corpus -close_fd_mask=2 ${ARG_ARGS})
endfunction()

kb_reader_fuzzer(image image 32768 LIBS kb_platform_d3d)
kb_reader_fuzzer(tex_entry tex 65536 LIBS kb_render)
kb_reader_fuzzer(xml_walk xml 65536 LIBS kb_core ARGS ${numbers})
