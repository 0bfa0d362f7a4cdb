# Compiler settings shared by every target of the project.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_C_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
  set(CMAKE_CXX_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
endif()

# Warnings for the project's own code. Third-party sources get their own flags.
add_library(orvane_warnings INTERFACE)
target_compile_options(orvane_warnings INTERFACE -Wall -Wextra)

# Guest code must round exactly like the console: no contraction of a*b+c into
# a fused multiply-add unless the routine asks for one explicitly.
add_library(orvane_guest_flags INTERFACE)
target_compile_options(orvane_guest_flags INTERFACE -ffp-contract=off)

# The game's integer arithmetic wraps where host C++ leaves it undefined: on
# Linux the guest code and its tests trap at a signed overflow, an
# out-of-range shift or an index past an array. The checks need no runtime
# library, so they work inside the module plug-ins too.
add_library(orvane_guest_checks INTERFACE)
if(NOT WIN32)
  target_compile_options(orvane_guest_checks INTERFACE
    -fsanitize=signed-integer-overflow,shift,bounds -fsanitize-undefined-trap-on-error)
endif()

# Every log call keeps its source location; nothing is compiled out.
add_compile_definitions(SPDLOG_ACTIVE_LEVEL=SPDLOG_LEVEL_TRACE)

if(WIN32)
  add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX UNICODE _UNICODE _WIN32_WINNT=0x0A00)
endif()
