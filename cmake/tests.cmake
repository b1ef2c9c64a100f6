# tests/support and the test targets: one GoogleTest target a test folder,
# linking the library its folder tests and test_support, its tests found by
# gtest_discover_tests and labelled unit, e2e, fault or soak (ctest -L).

# tests/support: what the tests, benchmarks and fuzz targets share. One scratch
# folder and its file helpers, the golden-file rule, the entry form's fixture
# (header only, for targets that link logger_core), libvterm as a screen and
# on a pty, a cupsd, a rotctld and a rigctld of a test's own.
add_library(test_support STATIC
  tests/support/bind_mount.h tests/support/cups_daemon.cpp tests/support/cups_daemon.h tests/support/english_messages.h
  tests/support/eventually.h tests/support/form_fixture.h tests/support/golden.h tests/support/hamlib_daemon.cpp
  tests/support/hamlib_daemon.h tests/support/record.h tests/support/rigctld_daemon.h
  tests/support/rotctld_daemon.cpp tests/support/rotctld_daemon.h
  tests/support/scratch_dir.cpp tests/support/scratch_dir.h tests/support/stalled_fifo.h tests/support/vterm_pty.cpp tests/support/vterm_pty.h tests/support/vterm_screen.cpp tests/support/vterm_screen.h)
target_link_libraries(test_support PUBLIC units_console PkgConfig::VTERM GTest::gtest util)

# The fuzz build has the libraries and test_support only.
if(TARVIK_FUZZ)
  return()
endif()

# Where the built programs are, for every test and benchmark that runs one
# (a test target names the programs it runs in add_dependencies).
target_compile_definitions(test_support PUBLIC TARVIK_LOGGER="$<TARGET_FILE:logger>"
                           TARVIK_EVALUATOR="$<TARGET_FILE:evaluator>" TARVIK_EXPORTER="$<TARGET_FILE:exporter>")
# The build's catalogues, for a test that runs under English (english_messages.h).
target_compile_definitions(test_support PUBLIC TARVIK_BUILD_LOCALEDIR="${CMAKE_BINARY_DIR}/locale")
add_dependencies(test_support catalogues)

enable_testing()
include(GoogleTest)

# A test target of the sources after LABEL, its tests registered under LABEL;
# TARVIK_TEST_FILTER, where set, is the gtest filter of the discovery. A
# target's test files are compiled together in every build (a unity build):
# googletest's templates and the headers then cost once a target, not once a
# file, which halves the tests' build. Names in a test file's anonymous
# namespace must therefore differ from those of the other files of its target,
# and a test file that lacks an include may go unnoticed while a file before
# it in its batch has that include. clang-tidy reads the batches the same way
# (scripts/static-checks).
function(tarvik_test target label)
  add_executable(${target} ${ARGN})
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  target_compile_options(${target} PRIVATE ${TARVIK_UNITY_OPTIONS})
  if(NOT DEFINED TARVIK_TEST_FILTER)
    set(TARVIK_TEST_FILTER "*")
  endif()
  gtest_discover_tests(${target} NO_PRETTY_VALUES TEST_FILTER ${TARVIK_TEST_FILTER} PROPERTIES LABELS ${label}
                       DISCOVERY_TIMEOUT 60)
endfunction()

# tests/units/<library>: each unit's tests, linking that unit only.
tarvik_test(units_text_tests unit
  tests/units/text/command_line_test.cpp tests/units/text/cp437_test.cpp tests/units/text/fatal_error_test.cpp
  tests/units/text/messages_test.cpp tests/units/text/settings_test.cpp tests/units/text/upper_case_test.cpp)
target_link_libraries(units_text_tests PRIVATE units_text test_support GTest::gtest_main GTest::gmock)

tarvik_test(units_files_tests unit
  tests/units/files/case_insensitive_path_test.cpp tests/units/files/file_io_test.cpp
  tests/units/files/installed_data_test.cpp tests/units/files/temp_names_test.cpp)
target_link_libraries(units_files_tests PRIVATE units_files test_support GTest::gtest_main GTest::gmock)

tarvik_test(units_console_tests unit
  tests/units/console/console_test.cpp tests/units/console/key_decoder_test.cpp
  tests/units/console/line_editor_test.cpp tests/units/console/screen_unit_test.cpp
  tests/units/console/terminal_caps_test.cpp tests/units/console/terminal_renderer_test.cpp)
target_link_libraries(units_console_tests PRIVATE units_console test_support GTest::gtest_main GTest::gmock)
target_compile_definitions(units_console_tests PRIVATE TARVIK_SOURCE_DIR="${CMAKE_SOURCE_DIR}")

tarvik_test(units_printer_tests unit
  tests/units/printer/printer_cups_test.cpp tests/units/printer/printer_messages_test.cpp
  tests/units/printer/printer_test.cpp)
target_link_libraries(units_printer_tests PRIVATE units_printer test_support GTest::gtest_main GTest::gmock)
target_include_directories(units_printer_tests PRIVATE ${CUPS_INCLUDE_DIRS})

tarvik_test(units_sound_tests unit tests/units/sound/tones_test.cpp)
target_link_libraries(units_sound_tests PRIVATE units_sound test_support GTest::gtest_main GTest::gmock)

tarvik_test(units_hamlib_tests unit tests/units/hamlib/hamlib_device_test.cpp
  tests/units/hamlib/hamlib_setting_test.cpp)
target_link_libraries(units_hamlib_tests PRIVATE units_hamlib test_support GTest::gtest_main GTest::gmock
                                                 PkgConfig::HAMLIB)

tarvik_test(units_rotator_tests unit tests/units/rotator/rotator_test.cpp)
target_link_libraries(units_rotator_tests PRIVATE units_rotator test_support GTest::gtest_main GTest::gmock)

tarvik_test(units_rig_tests unit tests/units/rig/rig_test.cpp)
target_link_libraries(units_rig_tests PRIVATE units_rig test_support GTest::gtest_main GTest::gmock)

tarvik_test(contest_tests unit
  tests/contest/bands_test.cpp tests/contest/big_squares_test.cpp tests/contest/call_key_test.cpp tests/contest/contest_files_test.cpp
  tests/contest/country_file_test.cpp tests/contest/country_table_test.cpp tests/contest/locator_test.cpp
  tests/contest/log_reader_test.cpp tests/contest/log_record_test.cpp tests/contest/number_rule_test.cpp
  tests/contest/scoring_test.cpp tests/contest/station_file_test.cpp tests/contest/contest_file_test.cpp)
target_link_libraries(contest_tests PRIVATE contest test_support GTest::gtest_main GTest::gmock)
target_compile_definitions(contest_tests PRIVATE TARVIK_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                           TARVIK_HAMRADIO_FILES="/usr/share/hamradio-files")

tarvik_test(logger_tests unit
  tests/logger/band_log_test.cpp tests/logger/classify_test.cpp tests/logger/clock_test.cpp tests/logger/commit_durability_test.cpp
  tests/logger/commit_test.cpp tests/logger/duplicate_check_test.cpp tests/logger/input_line_test.cpp
  tests/logger/messages_test.cpp
  tests/logger/call_history_test.cpp tests/logger/logger_test.cpp tests/logger/position_test.cpp
  tests/logger/rig_form_test.cpp tests/logger/side_file_test.cpp tests/logger/startup_dialog_test.cpp
  tests/logger/station_contests_test.cpp tests/logger/station_panel_test.cpp
  tests/logger/station_watch_test.cpp)
target_link_libraries(logger_tests PRIVATE logger_core test_support GTest::gtest_main GTest::gmock)
target_compile_definitions(logger_tests PRIVATE TARVIK_GOLDEN_DIR="${CMAKE_SOURCE_DIR}/tests/logger/golden")

tarvik_test(evaluator_tests unit
  tests/evaluator/evaluator_english_run_test.cpp tests/evaluator/evaluator_run_test.cpp
  tests/evaluator/report_test.cpp)
target_link_libraries(evaluator_tests PRIVATE evaluator_core test_support GTest::gtest_main GTest::gmock)
target_compile_definitions(evaluator_tests PRIVATE TARVIK_GOLDEN_DIR="${CMAKE_SOURCE_DIR}/tests/evaluator/golden"
                           TARVIK_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                           TARVIK_INSTALL_DATADIR="${CMAKE_INSTALL_PREFIX}/share/tarvik")
add_dependencies(evaluator_tests evaluator)

# The map tests read the rendered map's pixels with libpng
# (tests/support/map_render.h).
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
tarvik_test(exporter_map_tests unit
  tests/exporter/map/contest_map_test.cpp tests/exporter/map/map_geometry_test.cpp
  tests/exporter/map/svg_writer_test.cpp tests/exporter/map/title_block_test.cpp)
target_link_libraries(exporter_map_tests PRIVATE exporter_map test_support PkgConfig::PNG GTest::gtest_main
                                                 GTest::gmock)
tarvik_test(exporter_tests unit
  tests/exporter/adif_file_test.cpp tests/exporter/ascii_text_test.cpp
  tests/exporter/check_test.cpp tests/exporter/contact_table_test.cpp tests/exporter/edi_file_test.cpp
  tests/exporter/export_log_test.cpp tests/exporter/exporter_english_run_test.cpp tests/exporter/exporter_map_run_test.cpp
  tests/exporter/contest_rules_run_test.cpp tests/exporter/exporter_run_test.cpp
  tests/exporter/header_file_test.cpp tests/exporter/line_feed_test.cpp tests/exporter/map_input_test.cpp
  tests/exporter/number_text_test.cpp tests/exporter/text_pieces_test.cpp
  tests/exporter/options_test.cpp
  tests/exporter/station_index_test.cpp)
target_link_libraries(exporter_tests PRIVATE exporter_core exporter_map test_support PkgConfig::PNG
                                             GTest::gtest_main GTest::gmock)
target_compile_definitions(exporter_tests PRIVATE TARVIK_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
add_dependencies(exporter_tests exporter)

if(NOT TARVIK_SANITIZE)
  set(TARVIK_TEST_FILTER -KillTest.*)
  tarvik_test(e2e_tests e2e
    tests/e2e/command_line_test.cpp tests/e2e/contest_guard_test.cpp tests/e2e/evaluator_terminal_test.cpp
    tests/e2e/exporter_contest_test.cpp tests/e2e/gnu_screen_test.cpp tests/e2e/kill_test.cpp
    tests/e2e/logger_contest_test.cpp tests/e2e/logger_english_test.cpp tests/e2e/logger_form_test.cpp
    tests/e2e/logger_position_test.cpp tests/e2e/logger_rig_test.cpp
    tests/e2e/logger_startup_test.cpp tests/e2e/logger_station_test.cpp tests/e2e/logger_terminal_test.cpp
    tests/e2e/logger_tones_test.cpp
    tests/e2e/mangled_log_test.cpp
    tests/e2e/printing_test.cpp tests/e2e/readme_sample_test.cpp tests/e2e/settings_file_test.cpp
    tests/e2e/signals_test.cpp tests/e2e/tmux_smoke_test.cpp tests/e2e/vterm_pty_test.cpp)
  target_link_libraries(e2e_tests PRIVATE contest test_support GTest::gtest_main)
  target_compile_definitions(e2e_tests PRIVATE TARVIK_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  add_dependencies(e2e_tests logger evaluator exporter)
  unset(TARVIK_TEST_FILTER)
  # The kill rounds (TARVIK_KILL_ROUNDS) in shards that ctest runs side by side.
  set(kill_shards 4)
  math(EXPR last_shard "${kill_shards} - 1")
  foreach(shard RANGE ${last_shard})
    add_test(NAME KillTest.shard${shard} COMMAND e2e_tests --gtest_filter=KillTest.*)
    set_tests_properties(KillTest.shard${shard} PROPERTIES LABELS e2e
                         ENVIRONMENT TARVIK_KILL_SHARD=${shard}/${kill_shards})
  endforeach()
endif()

# The soak runs the sanitizer-built logger, so only the sanitizer build has it.
if(TARVIK_SANITIZE)
  tarvik_test(soak_tests soak tests/soak/random_keys.cpp tests/soak/soak_test.cpp)
  target_link_libraries(soak_tests PRIVATE contest test_support GTest::gtest_main)
  add_dependencies(soak_tests logger)
endif()

# Fault tests: the real programs with a preloaded library that fails each of
# their file operations in turn. A preload cannot live beside the sanitizers.
if(NOT TARVIK_SANITIZE)
  add_library(fault_preload SHARED tests/fault/fault_preload.c)
  target_link_libraries(fault_preload PRIVATE ${CMAKE_DL_LIBS})
  tarvik_test(fault_tests fault
    tests/fault/fault_evaluator_test.cpp tests/fault/fault_exporter_test.cpp tests/fault/fault_logger_test.cpp
    tests/fault/fault_run.cpp tests/fault/full_disk_test.cpp)
  target_link_libraries(fault_tests PRIVATE contest units_files test_support GTest::gtest_main)
  target_compile_definitions(fault_tests PRIVATE TARVIK_FAULT_PRELOAD="$<TARGET_FILE:fault_preload>"
                             TARVIK_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  add_dependencies(fault_tests logger evaluator exporter fault_preload)
endif()

# Every #include "..." against the arrows of docs/ARCHITECTURE.md, and the
# check itself on a tree of its own with planted wrong includes. The check
# also holds each library's links against its folder's arrows: layer_links.txt
# names, for every static library of the build, its folder (that of its first
# source) and the folders of the project libraries it links.
get_property(tarvik_targets DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY BUILDSYSTEM_TARGETS)
set(tarvik_layer_links "")
foreach(target ${tarvik_targets})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "STATIC_LIBRARY")
    get_target_property(sources ${target} SOURCES)
    list(GET sources 0 first)
    get_filename_component(folder_${target} ${first} DIRECTORY)
    list(APPEND tarvik_libraries ${target})
  endif()
endforeach()
foreach(target ${tarvik_libraries})
  get_target_property(links ${target} LINK_LIBRARIES)
  set(line "${folder_${target}}:")
  foreach(link ${links})
    if(link IN_LIST tarvik_libraries)
      string(APPEND line " ${folder_${link}}")
    endif()
  endforeach()
  string(APPEND tarvik_layer_links "${line}\n")
endforeach()
file(WRITE ${CMAKE_BINARY_DIR}/layer_links.txt "${tarvik_layer_links}")

find_package(Python3 REQUIRED COMPONENTS Interpreter)
if(NOT TARVIK_SANITIZE)
  add_test(NAME IncludeArrows COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/scripts/check-includes
                                      ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/layer_links.txt)
  add_test(NAME IncludeArrowsCheck COMMAND Python3::Interpreter
                                           ${CMAKE_SOURCE_DIR}/tests/scripts/check_includes_test.py)
  add_test(NAME NpmLockFetch COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tests/scripts/fetch_npm_lock_test.py)
  add_test(NAME InstallDeps COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tests/scripts/install_deps_test.py)
  add_test(NAME MessageCatalogue COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-messages ${CMAKE_SOURCE_DIR})
  set_tests_properties(IncludeArrows IncludeArrowsCheck NpmLockFetch InstallDeps MessageCatalogue
                       PROPERTIES LABELS unit)
endif()
