# The libraries under the programs: the units (the platform and support layer,
# one library a folder; none knows a program) and the contest library every
# program builds on. The arrows: text <- files, console, printer;
# console <- sound; text <- hamlib <- rotator, rig; contest -> files, text.

add_library(units_text STATIC units/text/command_line.cpp units/text/cp437.cpp units/text/fatal_error.cpp
                              units/text/messages.cpp units/text/settings.cpp
                              units/text/upper_case.cpp)
target_include_directories(units_text PUBLIC ${CMAKE_SOURCE_DIR})

add_library(units_files STATIC units/files/case_insensitive_path.cpp units/files/file_io.cpp
                               units/files/free_memory.cpp units/files/installed_data.cpp
                               units/files/temp_names.cpp)
target_link_libraries(units_files PUBLIC units_text)

add_library(units_console STATIC
  units/console/console.cpp units/console/headless_backend.cpp units/console/key_decoder.cpp
  units/console/key_sequences.cpp units/console/line_editor.cpp units/console/screen_unit.cpp
  units/console/terminal_backend.cpp units/console/terminal_caps.cpp units/console/terminal_renderer.cpp)
target_link_libraries(units_console PUBLIC units_text)

# libcups is loaded at run time by the CUPS backend; only its headers are used here.
add_library(units_printer STATIC units/printer/printer.cpp units/printer/printer_cups.cpp
                                 units/printer/printer_device.cpp units/printer/printer_held.cpp
                                 units/printer/printer_thread.cpp)
target_include_directories(units_printer PRIVATE ${CUPS_INCLUDE_DIRS})
target_link_libraries(units_printer PUBLIC units_text PRIVATE ${CMAKE_DL_LIBS})

# hamlib's devices: their settings, and the thread each is worked from.
add_library(units_hamlib STATIC units/hamlib/hamlib_device.cpp units/hamlib/hamlib_setting.cpp)
target_link_libraries(units_hamlib PUBLIC units_text Threads::Threads PRIVATE PkgConfig::HAMLIB)

# The rotator and the rig through libhamlib, on the hamlib layer.
add_library(units_rotator STATIC units/rotator/rotator.cpp)
target_link_libraries(units_rotator PUBLIC units_hamlib PRIVATE PkgConfig::HAMLIB)

add_library(units_rig STATIC units/rig/rig.cpp)
target_link_libraries(units_rig PUBLIC units_hamlib PRIVATE PkgConfig::HAMLIB)

add_library(units_sound STATIC units/sound/signal_queue.cpp units/sound/square_wave.cpp units/sound/tone_alsa.cpp units/sound/tones.cpp
                               units/sound/wav_writer.cpp)
target_link_libraries(units_sound PUBLIC units_console PRIVATE PkgConfig::ALSA Threads::Threads)

# contest: the contest files (record columns, station file, number rule,
# create, resume, append), the locator geometry, the country table of
# laender.dat and the big-square tally, the one library every program builds on.
add_library(contest STATIC contest/bands.cpp contest/big_squares.cpp contest/call_key.cpp contest/contest_file.cpp contest/contest_files.cpp
                           contest/country_table.cpp contest/locator.cpp contest/log_reader.cpp
                           contest/log_record.cpp contest/number_rule.cpp contest/scoring.cpp contest/station_file.cpp)
target_link_libraries(contest PUBLIC units_files units_text)
