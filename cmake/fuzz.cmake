# The fuzz build (TARVIK_FUZZ, clang++): one libFuzzer target per reader of
# outside bytes, fuzz/NAME.cpp as target NAME; seed corpora in fuzz/corpus/NAME.

set(FUZZ_TARGETS band_log_fuzz classify_fuzz contest_map_fuzz country_table_fuzz cp437_fuzz key_decoder_fuzz line_editor_fuzz
                 log_line_fuzz log_reader_fuzz resume_fuzz station_file_fuzz)
foreach(name ${FUZZ_TARGETS})
  add_executable(${name} fuzz/${name}.cpp)
  # One file a target: nothing to gain from a unity build, and clang-tidy
  # finds the file's own command in the compile database.
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE logger_core evaluator_core exporter_core exporter_map test_support)
endforeach()
