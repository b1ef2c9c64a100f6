# The benchmarks (`make bench` on an optimised build): bench/NAME.cpp as
# target NAME, each printing its figures.

if(TARVIK_BENCH AND NOT TARVIK_SANITIZE)
  find_package(benchmark QUIET)
  set(BENCH_TARGETS commit_bench duplicate_check_bench evaluator_bench_input f1_form_bench idle_cpu_bench map_bench
                    position_bench resume_bench station_bench terminal_bytes_bench)
  foreach(name ${BENCH_TARGETS})
    add_executable(${name} bench/${name}.cpp)
    target_link_libraries(${name} PRIVATE logger_core exporter_map test_support benchmark::benchmark)
  endforeach()
endif()
