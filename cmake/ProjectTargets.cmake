# Helpers that give every component the same shape: a library, its tests in
# <component>/tests (one executable per component, registered with CTest) and
# its benchmarks in <component>/bench (built everywhere, never asserted on).

function(orvane_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} orvane_gtest_main orvane_warnings)
  orvane_test_debug_info(${name})
  orvane_register_gtest(${name} ${name})
endfunction()

# Test and benchmark programs are linked without debug information or a
# symbol table: each one links a whole component (the guest images most of
# all), so every program would carry that component's symbols again, and
# with hundreds of them the symbols alone took a third of the build trees.
# Their sources are compiled with line tables only, which keeps the links
# fast. ORVANE_TEST_DEBUG_INFO=ON keeps full debug information and symbols,
# for debugging a test or profiling a benchmark.
option(ORVANE_TEST_DEBUG_INFO "Full debug information and symbols in test programs" OFF)
function(orvane_test_debug_info target)
  if(NOT ORVANE_TEST_DEBUG_INFO)
    target_compile_options(${target} PRIVATE -g1)
    target_link_options(${target} PRIVATE -Wl,--strip-all)
  endif()
endfunction()

# orvane_register_gtest(test_name target [RUNNER cmd...] [ARGS args...])
# registers a GoogleTest executable with CTest through cmake/run_gtest, so a
# run passes only when the program reached its end. RUNNER goes before the
# program (xvfb-run -a, ...; such tests run one at a time); the Windows
# build's emulator is added after it.
function(orvane_register_gtest test_name target)
  cmake_parse_arguments(ARG "" "" "RUNNER;ARGS" ${ARGN})
  add_test(NAME ${test_name}
    COMMAND "${PROJECT_SOURCE_DIR}/cmake/run_gtest" ${test_name}
            ${ARG_RUNNER} ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${target}>
            --gtest_color=no ${ARG_ARGS})
  set_tests_properties(${test_name} PROPERTIES TIMEOUT 600)
  if(ARG_RUNNER)
    # xvfb-run -a picks its display number racily: tests with a virtual
    # display of their own run one at a time.
    set_tests_properties(${test_name} PROPERTIES RESOURCE_LOCK virtual_display)
  endif()
endfunction()

function(orvane_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT TARGET orvane_benchmark_main)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} orvane_benchmark_main orvane_warnings)
  orvane_test_debug_info(${name})
  set_property(GLOBAL APPEND PROPERTY ORVANE_BENCHMARKS ${name})
endfunction()

# Once the whole tree is configured, write down for the scripts what was made
# of it: orvane_benchmarks.txt (one benchmark executable per line, run briefly
# by scripts/test), orvane_program.txt (the path of the program, when the
# tree has one; scripts/run starts it) and orvane_modules.txt (the gameplay
# libraries the program loads, one path per line; scripts/package ships
# them).
function(_orvane_write_build_lists)
  get_property(benchmarks GLOBAL PROPERTY ORVANE_BENCHMARKS)
  set(lines "")
  foreach(benchmark IN LISTS benchmarks)
    string(APPEND lines "$<TARGET_FILE:${benchmark}>\n")
  endforeach()
  file(GENERATE OUTPUT "${CMAKE_BINARY_DIR}/orvane_benchmarks.txt" CONTENT "${lines}")
  get_property(modules GLOBAL PROPERTY ORVANE_MODULE_LIBRARIES)
  set(lines "")
  foreach(row IN LISTS modules)
    string(REPLACE "|" ";" fields "${row}")
    list(GET fields 0 module)
    string(APPEND lines "$<TARGET_FILE:${module}>\n")
  endforeach()
  file(GENERATE OUTPUT "${CMAKE_BINARY_DIR}/orvane_modules.txt" CONTENT "${lines}")
  if(TARGET orvane)
    file(GENERATE OUTPUT "${CMAKE_BINARY_DIR}/orvane_program.txt" CONTENT "$<TARGET_FILE:orvane>\n")
  else()
    file(GENERATE OUTPUT "${CMAKE_BINARY_DIR}/orvane_program.txt" CONTENT "")
  endif()
endfunction()
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL _orvane_write_build_lists)
