# The three programs: each a core library of everything but its main.cpp (the
# tests, benchmarks and fuzz targets link the cores) and, outside the fuzz
# build, the program itself. No core links another program's core.

add_library(logger_core STATIC
  logger/band_log.cpp logger/call_history.cpp logger/call_list.cpp logger/classify.cpp logger/clock.cpp
  logger/commit.cpp logger/duplicate_check.cpp logger/entry_form.cpp logger/input_line.cpp logger/locator.cpp
  logger/logger.cpp logger/position.cpp logger/rig_form.cpp logger/side_file.cpp logger/startup_dialog.cpp
  logger/station_bands.cpp logger/station_contests.cpp logger/station_panel.cpp logger/station_watch.cpp)
target_link_libraries(logger_core PUBLIC contest units_console units_printer units_rig units_rotator units_sound)

# The evaluator: the contest library and units only, never the logger's core.
add_library(evaluator_core STATIC
  evaluator/evaluator.cpp evaluator/line_console.cpp evaluator/listing.cpp
  evaluator/report.cpp)
target_link_libraries(evaluator_core PUBLIC contest units_console units_printer)

# The contest map of the exporter, with the map data compiled in.
set(MAP_DATA_SOURCE ${CMAKE_BINARY_DIR}/generated/map_europe_data.cpp)
add_custom_command(OUTPUT ${MAP_DATA_SOURCE}
  COMMAND ${CMAKE_COMMAND} -DIN=${CMAKE_SOURCE_DIR}/data/map_europe.txt -DOUT=${MAP_DATA_SOURCE}
          -P ${CMAKE_SOURCE_DIR}/exporter/map/embed_map_data.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/data/map_europe.txt ${CMAKE_SOURCE_DIR}/exporter/map/embed_map_data.cmake
  VERBATIM)
add_library(exporter_map STATIC exporter/map/contest_map.cpp exporter/map/map_data.cpp
                                exporter/map/map_geometry.cpp exporter/map/map_layers.cpp
                                exporter/map/svg_writer.cpp exporter/map/title_block.cpp ${MAP_DATA_SOURCE})
target_link_libraries(exporter_map PUBLIC contest units_text)

# The exporter: the contest library, the map and units only, never a program's core.
add_library(exporter_core STATIC
  exporter/adif_writer.cpp exporter/ascii_text.cpp exporter/check.cpp
  exporter/edi_writer.cpp exporter/export_log.cpp exporter/exporter.cpp exporter/header_file.cpp
  exporter/map_input.cpp exporter/modes.cpp exporter/options.cpp exporter/record_split.cpp
  exporter/station_index.cpp exporter/text_pieces.cpp exporter/line_feed.cpp)
target_link_libraries(exporter_core PUBLIC contest exporter_map units_console Threads::Threads)
target_compile_definitions(exporter_core PRIVATE TARVIK_VERSION="${PROJECT_VERSION}")

if(NOT TARVIK_FUZZ)
  add_executable(logger logger/main.cpp)
  target_link_libraries(logger PRIVATE logger_core)

  add_executable(evaluator evaluator/main.cpp)
  target_link_libraries(evaluator PRIVATE evaluator_core)

  add_executable(exporter exporter/main.cpp)
  target_link_libraries(exporter PRIVATE exporter_core)
endif()
