# The build's options, the compiler flags every target gets and the system
# packages the build finds.

option(TARVIK_WERROR "Treat warnings as errors (developer build)" ON)
option(TARVIK_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(TARVIK_BENCH "Build the benchmarks" ON)
option(TARVIK_FUZZ "Build only the libraries and the libFuzzer targets in fuzz/ (clang++)" OFF)
# OFF: the three programs alone (`make run`, `make install`, `make deb`),
# without googletest, libvterm and libpng.
option(TARVIK_TESTS "Build the tests and the benchmarks" ON)
if(TARVIK_FUZZ)
  set(TARVIK_TESTS ON)
endif()

add_compile_options(-Wall -Wextra -Wshadow -Wpedantic)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC 12 reports string assignments as overlapping copies at -O2 (a false
  # positive inside libstdc++).
  add_compile_options(-Wno-restrict)
endif()
if(TARVIK_WERROR)
  add_compile_options(-Werror)
endif()
# The sanitizer and fuzz builds compile each target's files together (a unity
# build), which halves their time: the headers are compiled once a target, not
# once a file. Names in a file's anonymous namespace must therefore differ from
# those of the other files of its target. The developer build keeps an object
# a file for the programs' code (the tests are compiled together everywhere,
# cmake/tests.cmake), so that it finds a file that lacks an include.
if((TARVIK_SANITIZE OR TARVIK_FUZZ) AND NOT DEFINED CMAKE_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 16)
endif()
# GCC takes the .cpp files a unity build includes for headers: a class there
# that uses a type of the file's anonymous namespace would be reported.
set(TARVIK_UNITY_OPTIONS)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(TARVIK_UNITY_OPTIONS -Wno-subobject-linkage)
endif()
if(CMAKE_UNITY_BUILD)
  add_compile_options(${TARVIK_UNITY_OPTIONS})
endif()
if(TARVIK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(TARVIK_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TARVIK_FUZZ needs clang++: -DCMAKE_CXX_COMPILER=clang++")
  endif()
  add_compile_options(-O1 -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=all)
endif()

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(Cups REQUIRED)
pkg_check_modules(ALSA REQUIRED IMPORTED_TARGET alsa)
pkg_check_modules(HAMLIB REQUIRED IMPORTED_TARGET hamlib)
if(TARVIK_TESTS)
  pkg_check_modules(VTERM REQUIRED IMPORTED_TARGET vterm)
  find_package(GTest REQUIRED)
endif()
