# Compiler settings shared by every target of the project.

# The compiler cache, when the machine has one. One cache serves every
# checkout on the machine (CI builds a fresh clone in another folder): paths
# below the project folder are hashed relative to it and the working folder
# isn't hashed, and debug information names sources relative to the project
# folder, so that a clone anywhere hits what another clone left.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(_orvane_ccache "${CMAKE_COMMAND}" -E env "CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}"
      CCACHE_NOHASHDIR=true "${CCACHE_PROGRAM}")
  set(CMAKE_C_COMPILER_LAUNCHER ${_orvane_ccache})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_orvane_ccache})
endif()
add_compile_options("-fdebug-prefix-map=${PROJECT_SOURCE_DIR}=.")

# lld links several times faster than the GNU linker; the bootstrap installs
# it. Debian's mingw-w64 compiler has its linker built in and ignores
# -fuse-ld, so the Windows build links with the GNU linker.
find_program(ORVANE_LLD ld.lld)
if(ORVANE_LLD AND NOT WIN32)
  add_link_options(-fuse-ld=lld)
endif()

# Warnings for the project's own code. Third-party sources get their own flags.
add_library(orvane_warnings INTERFACE)
target_compile_options(orvane_warnings INTERFACE -Wall -Wextra)
# A narrowing conversion in braces is ill-formed: clang rejects it, g++ only
# warns. Both builds reject it, so no value is cut without a cast that says so.
target_compile_options(orvane_warnings INTERFACE $<$<COMPILE_LANG_AND_ID:CXX,GNU>:-Werror=narrowing>)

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
