# Installation and the Debian package. Installed, every program is named
# tarvik-NAME (an installed `logger` would clash with util-linux's); the build
# folder keeps build/NAME. A program joins by its name in TARVIK_PROGRAMS and
# its pages docs/man/tarvik-NAME.1 (German, installed under de) and
# docs/man/en/tarvik-NAME.1 (short, English, the default section). The install
# prefix is compiled in: an installed program finds its data in share/tarvik.
include(GNUInstallDirs)
# `make install`, `make deb` and cpack build only what they install.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)
set(TARVIK_PROGRAMS logger evaluator exporter)
set(TARVIK_DATADIR ${CMAKE_INSTALL_DATADIR}/tarvik)
# The message catalogues (GNU gettext): po/LANG/*.po, one file a folder of
# the sources, joined and compiled into the build folder's locale/ for a
# program run from there, and installed under share/locale.
find_program(MSGFMT msgfmt REQUIRED)
find_program(MSGCAT msgcat REQUIRED)
set(catalogues)
foreach(language en)
  file(GLOB parts CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/po/${language}/*.po)
  set(joined ${CMAKE_BINARY_DIR}/po/${language}.po)
  set(catalogue ${CMAKE_BINARY_DIR}/locale/${language}/LC_MESSAGES/tarvik.mo)
  add_custom_command(OUTPUT ${catalogue}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/po
                             ${CMAKE_BINARY_DIR}/locale/${language}/LC_MESSAGES
                     COMMAND ${MSGCAT} --use-first -o ${joined} ${parts}
                     COMMAND ${MSGFMT} --check -o ${catalogue} ${joined}
                     DEPENDS ${parts} VERBATIM)
  list(APPEND catalogues ${catalogue})
  install(FILES ${catalogue} DESTINATION ${CMAKE_INSTALL_LOCALEDIR}/${language}/LC_MESSAGES)
endforeach()
add_custom_target(catalogues ALL DEPENDS ${catalogues})
add_custom_target(tarvik_installable)
foreach(program ${TARVIK_PROGRAMS})
  target_compile_definitions(${program} PRIVATE TARVIK_VERSION="${PROJECT_VERSION}"
                             TARVIK_INSTALL_BINDIR="${CMAKE_INSTALL_FULL_BINDIR}"
                             TARVIK_INSTALL_DATADIR="${CMAKE_INSTALL_PREFIX}/${TARVIK_DATADIR}"
                             TARVIK_INSTALL_LOCALEDIR="${CMAKE_INSTALL_FULL_LOCALEDIR}"
                             TARVIK_BUILD_LOCALEDIR="${CMAKE_BINARY_DIR}/locale")
  add_dependencies(${program} catalogues)
  install(PROGRAMS $<TARGET_FILE:${program}> DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME tarvik-${program})
  # Stripped as Debian strips, for `cmake --install --strip` and the package.
  install(CODE "if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND ${CMAKE_STRIP} --remove-section=.comment --remove-section=.note --strip-unneeded
                    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tarvik-${program}\"
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()")
  set(packed_pages)
  foreach(language de en)
    if(language STREQUAL de)
      set(page ${CMAKE_SOURCE_DIR}/docs/man/tarvik-${program}.1)
      set(section ${CMAKE_INSTALL_MANDIR}/de/man1)
    else()
      set(page ${CMAKE_SOURCE_DIR}/docs/man/en/tarvik-${program}.1)
      set(section ${CMAKE_INSTALL_MANDIR}/man1)
    endif()
    set(packed ${CMAKE_BINARY_DIR}/man/${language}/tarvik-${program}.1.gz)
    add_custom_command(OUTPUT ${packed} COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man/${language}
                       COMMAND gzip -9n -c ${page} > ${packed} DEPENDS ${page} VERBATIM)
    list(APPEND packed_pages ${packed})
    install(FILES ${packed} DESTINATION ${section})
  endforeach()
  add_custom_target(man_${program} ALL DEPENDS ${packed_pages})
  add_dependencies(tarvik_installable ${program} man_${program} catalogues)
endforeach()
install(FILES data/laender.dat data/beispiel.dat data/beispiel.log DESTINATION ${TARVIK_DATADIR})
set(changelog ${CMAKE_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${changelog} COMMAND gzip -9n -c ${CMAKE_SOURCE_DIR}/docs/debian/changelog > ${changelog}
                   DEPENDS ${CMAKE_SOURCE_DIR}/docs/debian/changelog VERBATIM)
add_custom_target(changelog ALL DEPENDS ${changelog})
add_dependencies(tarvik_installable changelog)
# bash completion, one script that bash-completion loads under each program's
# installed name (the others link to the first), and the logger's desktop
# entry, which opens it in a terminal.
set(completions ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
list(GET TARVIK_PROGRAMS 0 first_program)
install(FILES dist/tarvik.bash-completion DESTINATION ${completions} RENAME tarvik-${first_program})
foreach(program ${TARVIK_PROGRAMS})
  if(NOT program STREQUAL first_program)
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/completions)
    file(CREATE_LINK tarvik-${first_program} ${CMAKE_BINARY_DIR}/completions/tarvik-${program} SYMBOLIC)
    install(FILES ${CMAKE_BINARY_DIR}/completions/tarvik-${program} DESTINATION ${completions})
  endif()
endforeach()
install(FILES dist/tarvik-logger.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The operator's README in German and in English (README.md is the developers').
install(FILES docs/debian/README docs/debian/README.en docs/debian/copyright ${changelog}
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# lintian takes the German texts for misspelt English.
install(FILES docs/debian/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME tarvik)

set(program_files)
foreach(program ${TARVIK_PROGRAMS})
  list(APPEND program_files $<TARGET_FILE:${program}>)
endforeach()
if(TARVIK_TESTS)
  add_test(NAME ManPages COMMAND ${CMAKE_SOURCE_DIR}/tests/install/check-man-pages ${program_files})
  add_test(NAME InstallTree COMMAND ${CMAKE_SOURCE_DIR}/tests/install/check-install-tree ${CMAKE_BINARY_DIR}
                                    ${TARVIK_PROGRAMS})
  add_test(NAME Completion COMMAND ${CMAKE_SOURCE_DIR}/tests/dist/completion-test ${CMAKE_BINARY_DIR})
  set_tests_properties(ManPages InstallTree Completion PROPERTIES LABELS install)
endif()

# `make deb`: dependencies from dpkg-shlibdeps; libcups is loaded only when a
# CUPS queue is used, so it is a recommendation, and so is the call list the
# logger offers calls from (hamradio-files' MASTER.SCP). rotctld and rigctld
# (libhamlib-utils) and a CUPS server are what an operating position may add.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvik)
set(CPACK_PACKAGE_VENDOR "Tarvik")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "logger, evaluator and exporter for VHF/UHF distance contests")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Tarvik is a contest suite for radio amateurs in VHF/UHF distance contests,\n"
       "for Linux terminals. tarvik-logger is the full-screen program the operator\n"
       "types the contacts into: every contact scores its distance in km between\n"
       "the Maidenhead locators, duplicates are flagged, and every contact is on\n"
       "disk the moment it is logged. tarvik-evaluator writes the report of a\n"
       "contest and its printed listing. tarvik-exporter checks the log before\n"
       "submission and writes its EDI (REG1TEST) and ADIF files and a map of\n"
       "the contacts.")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Tarvik project <tarvik@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libcups2, hamradio-files")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libhamlib-utils, cups")
include(CPack)
