# Third-party libraries. scripts/bootstrap puts them on the machine: Debian
# packages system-wide, everything else in the dependency cache, which it
# describes in <cache>/orvane-deps.cmake. This file only finds them and gives
# each one a target, under the same name in the Linux and the Windows build:
#
#   Threads::Threads  fmt::fmt  spdlog::spdlog  SDL3::SDL3  ZLIB::ZLIB
#   Vulkan::Headers   orvane_volk  orvane_vma  orvane_imgui  orvane_xxhash
#   tomlplusplus::tomlplusplus  orvane_zstd  orvane_mspack  orvane_avcodec
#   orvane_glslang  ORVANE_SPIRV_VAL (program)  orvane_gtest_main
#   orvane_benchmark_main
#
# Linux only: Vulkan::Vulkan  OpenSSL::Crypto  CURL::libcurl  orvane_shaderc
# Windows only: orvane_directx_headers
#
# orvane_benchmark_main exists only where Google Benchmark does (not on
# Windows); orvane_imgui only once the bootstrap has fetched Dear ImGui.

# --- the dependency cache ---------------------------------------------------

if(NOT "$ENV{ORVANE_DEPS}" STREQUAL "")
  set(_orvane_deps_default "$ENV{ORVANE_DEPS}")
else()
  set(_orvane_deps_default "$ENV{HOME}/.cache/orvane-deps")
endif()
set(ORVANE_DEPS_DIR "${_orvane_deps_default}" CACHE PATH
  "Dependency cache filled by scripts/bootstrap")

if(EXISTS "${ORVANE_DEPS_DIR}/orvane-deps.cmake")
  include("${ORVANE_DEPS_DIR}/orvane-deps.cmake")
endif()

# _orvane_hint(VAR KEY): VAR keeps a value given with -D; otherwise it takes
# the folder the bootstrap recorded under KEY.
function(_orvane_hint var key)
  if(NOT DEFINED ${var} AND NOT "${_orvane_manifest_${key}}" STREQUAL "")
    set(${var} "${_orvane_manifest_${key}}" PARENT_SCOPE)
  endif()
endfunction()

if(WIN32)
  _orvane_hint(ORVANE_SDL3_DIR SDL3_WINDOWS_DIR)
  _orvane_hint(ORVANE_GTEST_DIR GTEST_WINDOWS_DIR)
  _orvane_hint(ORVANE_ZSTD_DIR ZSTD_WINDOWS_DIR)
  _orvane_hint(ORVANE_MSPACK_DIR MSPACK_WINDOWS_DIR)
  _orvane_hint(ORVANE_FFMPEG_DIR FFMPEG_WINDOWS_DIR)
  _orvane_hint(ORVANE_FMT_DIR FMT_WINDOWS_DIR)
  _orvane_hint(ORVANE_SPDLOG_DIR SPDLOG_WINDOWS_DIR)
  _orvane_hint(ORVANE_SPIRV_TOOLS_DIR SPIRV_TOOLS_WINDOWS_DIR)
  _orvane_hint(ORVANE_GLSLANG_DIR GLSLANG_WINDOWS_DIR)
  _orvane_hint(ORVANE_WINDOWS_VULKAN_INCLUDE_DIR WINDOWS_LIBVULKAN_INCLUDE_DIR)
  _orvane_hint(ORVANE_WINDOWS_XXHASH_INCLUDE_DIR WINDOWS_LIBXXHASH_INCLUDE_DIR)
  _orvane_hint(ORVANE_WINDOWS_TOMLPLUSPLUS_INCLUDE_DIR WINDOWS_LIBTOMLPLUSPLUS_INCLUDE_DIR)
  _orvane_hint(ORVANE_DIRECTX_HEADERS_INCLUDE_DIR DIRECTX_HEADERS_INCLUDE_DIR)
else()
  _orvane_hint(ORVANE_SDL3_DIR SDL3_LINUX_DIR)
endif()
_orvane_hint(ORVANE_IMGUI_DIR IMGUI_DIR)
_orvane_hint(ORVANE_VOLK_INCLUDE_DIR VOLK_INCLUDE_DIR)
_orvane_hint(ORVANE_VMA_INCLUDE_DIR VMA_INCLUDE_DIR)

# _orvane_require_dir(VAR WHAT): stops with a clear message when a folder the
# bootstrap provides is missing.
function(_orvane_require_dir var what)
  if("${${var}}" STREQUAL "" OR NOT IS_DIRECTORY "${${var}}")
    message(FATAL_ERROR
      "${what} not found (${var}='${${var}}'). Run scripts/bootstrap, "
      "or pass -D${var}=<folder>.")
  endif()
endfunction()

# In the cross-build, CMake searches only below CMAKE_FIND_ROOT_PATH; the
# cache folders are roots of their own.
if(CMAKE_CROSSCOMPILING)
  foreach(_dir IN ITEMS "${ORVANE_SDL3_DIR}" "${ORVANE_GTEST_DIR}" "${ORVANE_ZSTD_DIR}"
                        "${ORVANE_FMT_DIR}" "${ORVANE_SPDLOG_DIR}" "${ORVANE_SPIRV_TOOLS_DIR}"
                        "${ORVANE_GLSLANG_DIR}")
    if(NOT _dir STREQUAL "")
      list(APPEND CMAKE_FIND_ROOT_PATH "${_dir}")
    endif()
  endforeach()
endif()

# Header-only packages are INTERFACE targets; their headers count as system
# headers so that their warnings stay out of the project's own.
function(_orvane_header_target name include_dir)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${include_dir}")
endfunction()

# --- found the same way on both ---------------------------------------------

find_package(Threads REQUIRED)

if(WIN32)
  set(ZLIB_USE_STATIC_LIBS ON)
endif()
find_package(ZLIB REQUIRED)

_orvane_require_dir(ORVANE_SDL3_DIR "SDL3 (built by the bootstrap)")
find_package(SDL3 3.2 REQUIRED CONFIG PATHS "${ORVANE_SDL3_DIR}" NO_DEFAULT_PATH)

# --- Linux: Debian packages -------------------------------------------------

if(NOT WIN32)
  find_package(PkgConfig REQUIRED)

  find_package(fmt REQUIRED)
  find_package(spdlog REQUIRED)
  find_package(GTest REQUIRED)
  find_package(benchmark QUIET)

  find_package(Vulkan REQUIRED)
  find_package(OpenSSL REQUIRED COMPONENTS Crypto)
  find_package(CURL REQUIRED)
  find_package(tomlplusplus REQUIRED CONFIG)

  find_package(zstd REQUIRED CONFIG)
  add_library(orvane_zstd INTERFACE)
  target_link_libraries(orvane_zstd INTERFACE zstd::libzstd_shared)

  pkg_check_modules(ORVANE_PC_XXHASH REQUIRED IMPORTED_TARGET GLOBAL libxxhash)
  add_library(orvane_xxhash INTERFACE)
  target_link_libraries(orvane_xxhash INTERFACE PkgConfig::ORVANE_PC_XXHASH)

  pkg_check_modules(ORVANE_PC_MSPACK REQUIRED IMPORTED_TARGET GLOBAL libmspack)
  add_library(orvane_mspack INTERFACE)
  target_link_libraries(orvane_mspack INTERFACE PkgConfig::ORVANE_PC_MSPACK)

  # libavcodec's XMA decoders and the libavutil they need.
  pkg_check_modules(ORVANE_PC_AVCODEC REQUIRED IMPORTED_TARGET GLOBAL libavcodec libavutil)
  add_library(orvane_avcodec INTERFACE)
  target_link_libraries(orvane_avcodec INTERFACE PkgConfig::ORVANE_PC_AVCODEC)

  pkg_check_modules(ORVANE_PC_SHADERC REQUIRED IMPORTED_TARGET GLOBAL shaderc)
  add_library(orvane_shaderc INTERFACE)
  target_link_libraries(orvane_shaderc INTERFACE PkgConfig::ORVANE_PC_SHADERC)

  find_package(glslang REQUIRED CONFIG)
  find_program(ORVANE_SPIRV_VAL spirv-val REQUIRED)
endif()

# --- Windows: the cache's copies of the same libraries ----------------------

if(WIN32)
  # fmt and spdlog: static libraries built with mingw-w64 from bookworm's
  # source packages, at the version of the Linux -dev packages. Compiled, as
  # on Linux: header-only, each source that logs would compile both again.
  _orvane_require_dir(ORVANE_FMT_DIR "fmt for Windows (built by the bootstrap)")
  _orvane_require_dir(ORVANE_SPDLOG_DIR "spdlog for Windows (built by the bootstrap)")
  find_package(fmt REQUIRED CONFIG PATHS "${ORVANE_FMT_DIR}" NO_DEFAULT_PATH)
  find_package(spdlog REQUIRED CONFIG PATHS "${ORVANE_SPDLOG_DIR}" NO_DEFAULT_PATH)

  _orvane_require_dir(ORVANE_WINDOWS_VULKAN_INCLUDE_DIR "Vulkan headers for Windows")
  _orvane_header_target(Vulkan::Headers "${ORVANE_WINDOWS_VULKAN_INCLUDE_DIR}")

  _orvane_require_dir(ORVANE_WINDOWS_XXHASH_INCLUDE_DIR "xxHash headers for Windows")
  add_library(orvane_xxhash INTERFACE)
  target_include_directories(orvane_xxhash SYSTEM INTERFACE "${ORVANE_WINDOWS_XXHASH_INCLUDE_DIR}")
  target_compile_definitions(orvane_xxhash INTERFACE XXH_INLINE_ALL)

  _orvane_require_dir(ORVANE_WINDOWS_TOMLPLUSPLUS_INCLUDE_DIR "toml++ headers for Windows")
  _orvane_header_target(tomlplusplus::tomlplusplus "${ORVANE_WINDOWS_TOMLPLUSPLUS_INCLUDE_DIR}")
  set_target_properties(tomlplusplus::tomlplusplus PROPERTIES
    INTERFACE_COMPILE_DEFINITIONS "TOML_HEADER_ONLY=1")

  # Direct3D 12: include <directx/d3d12.h>, then <dxguids/dxguids.h>.
  _orvane_require_dir(ORVANE_DIRECTX_HEADERS_INCLUDE_DIR "DirectX headers")
  _orvane_header_target(orvane_directx_headers "${ORVANE_DIRECTX_HEADERS_INCLUDE_DIR}")
  # Its MIDL-generated headers ask for a newer <rpcndr.h> than mingw-w64's
  # (version 475) but use nothing beyond it.
  set_target_properties(orvane_directx_headers PROPERTIES
    INTERFACE_COMPILE_DEFINITIONS "__REQUIRED_RPCNDR_H_VERSION__=475")

  # zstd and libmspack: static libraries built with mingw-w64 from bookworm's
  # source packages, at the version of the installed -dev packages (the same
  # headers as on Linux).
  _orvane_require_dir(ORVANE_ZSTD_DIR "zstd for Windows (built by the bootstrap)")
  find_package(zstd REQUIRED CONFIG PATHS "${ORVANE_ZSTD_DIR}" NO_DEFAULT_PATH)
  add_library(orvane_zstd INTERFACE)
  target_link_libraries(orvane_zstd INTERFACE zstd::libzstd_static)

  # Built with mingw-w64's default 32-bit off_t: code using mspack.h must
  # not define _FILE_OFFSET_BITS=64 (MSPACK_SYS_SELFTEST reports it).
  _orvane_require_dir(ORVANE_MSPACK_DIR "libmspack for Windows (built by the bootstrap)")
  if(NOT EXISTS "${ORVANE_MSPACK_DIR}/lib/libmspack.a" OR NOT EXISTS "${ORVANE_MSPACK_DIR}/include/mspack.h")
    message(FATAL_ERROR "no libmspack.a and mspack.h in ORVANE_MSPACK_DIR='${ORVANE_MSPACK_DIR}'. "
      "Run scripts/bootstrap, or pass -DORVANE_MSPACK_DIR=<folder>.")
  endif()
  add_library(orvane_mspack_static STATIC IMPORTED GLOBAL)
  set_target_properties(orvane_mspack_static PROPERTIES
    IMPORTED_LOCATION "${ORVANE_MSPACK_DIR}/lib/libmspack.a"
    INTERFACE_INCLUDE_DIRECTORIES "${ORVANE_MSPACK_DIR}/include")
  add_library(orvane_mspack INTERFACE)
  target_link_libraries(orvane_mspack INTERFACE orvane_mspack_static)

  # libavcodec with only the XMA decoders, static, from bookworm's ffmpeg
  # source package at the installed libavcodec-dev version.
  _orvane_require_dir(ORVANE_FFMPEG_DIR "libavcodec for Windows (built by the bootstrap)")
  foreach(_lib avcodec avutil)
    if(NOT EXISTS "${ORVANE_FFMPEG_DIR}/lib/lib${_lib}.a")
      message(FATAL_ERROR "no lib${_lib}.a in ORVANE_FFMPEG_DIR='${ORVANE_FFMPEG_DIR}'. "
        "Run scripts/bootstrap, or pass -DORVANE_FFMPEG_DIR=<folder>.")
    endif()
    add_library(orvane_${_lib}_static STATIC IMPORTED GLOBAL)
    set_target_properties(orvane_${_lib}_static PROPERTIES
      IMPORTED_LOCATION "${ORVANE_FFMPEG_DIR}/lib/lib${_lib}.a"
      INTERFACE_INCLUDE_DIRECTORIES "${ORVANE_FFMPEG_DIR}/include")
  endforeach()
  # libavutil's random seed reads the system's random source.
  set_target_properties(orvane_avutil_static PROPERTIES INTERFACE_LINK_LIBRARIES bcrypt)
  add_library(orvane_avcodec INTERFACE)
  target_link_libraries(orvane_avcodec INTERFACE orvane_avcodec_static orvane_avutil_static)

  # glslang and the SPIRV-Tools it legalises its output with: static
  # libraries built with mingw-w64 from bookworm's source packages at the
  # installed versions, so both builds compile shaders with the same code.
  # glslang's SPIR-V library names SPIRV-Tools' libraries as Debian's does,
  # by name only, so their folder goes to the linker. The validator is the
  # cross-built spirv-val.exe, run under wine.
  _orvane_require_dir(ORVANE_SPIRV_TOOLS_DIR "SPIRV-Tools for Windows (built by the bootstrap)")
  _orvane_require_dir(ORVANE_GLSLANG_DIR "glslang for Windows (built by the bootstrap)")
  find_package(glslang REQUIRED CONFIG PATHS "${ORVANE_GLSLANG_DIR}" NO_DEFAULT_PATH)
  set_property(TARGET glslang::SPIRV APPEND PROPERTY
    INTERFACE_LINK_DIRECTORIES "${ORVANE_SPIRV_TOOLS_DIR}/lib")
  set(ORVANE_SPIRV_VAL "${ORVANE_SPIRV_TOOLS_DIR}/bin/spirv-val.exe")

  _orvane_require_dir(ORVANE_GTEST_DIR "GoogleTest for Windows (built by the bootstrap)")
  find_package(GTest REQUIRED CONFIG PATHS "${ORVANE_GTEST_DIR}" NO_DEFAULT_PATH)
endif()

# --- glslang's HLSL front end and SPIR-V back end, used directly -------------

add_library(orvane_glslang INTERFACE)
target_link_libraries(orvane_glslang INTERFACE
  glslang::glslang glslang::SPIRV glslang::HLSL glslang::glslang-default-resource-limits)

# --- Vulkan helpers, compiled by the project on both ------------------------

_orvane_require_dir(ORVANE_VOLK_INCLUDE_DIR "volk")
add_library(orvane_volk STATIC "${ORVANE_VOLK_INCLUDE_DIR}/volk.c")
target_include_directories(orvane_volk SYSTEM PUBLIC "${ORVANE_VOLK_INCLUDE_DIR}")
target_compile_definitions(orvane_volk PUBLIC VK_NO_PROTOTYPES)
if(WIN32)
  target_compile_definitions(orvane_volk PUBLIC VK_USE_PLATFORM_WIN32_KHR)
endif()
target_link_libraries(orvane_volk PUBLIC Vulkan::Headers ${CMAKE_DL_LIBS})

# Header-only: one source of the project defines VMA_IMPLEMENTATION. With
# volk, define VMA_STATIC_VULKAN_FUNCTIONS=0 and VMA_DYNAMIC_VULKAN_FUNCTIONS=1
# there (or pass volk's pointers through VmaVulkanFunctions).
_orvane_require_dir(ORVANE_VMA_INCLUDE_DIR "Vulkan Memory Allocator")
add_library(orvane_vma INTERFACE)
target_include_directories(orvane_vma SYSTEM INTERFACE "${ORVANE_VMA_INCLUDE_DIR}")
target_link_libraries(orvane_vma INTERFACE Vulkan::Headers)

# --- Dear ImGui: its core sources as the project's own library --------------

if(NOT "${ORVANE_IMGUI_DIR}" STREQUAL "" AND EXISTS "${ORVANE_IMGUI_DIR}/imgui.cpp")
  file(GLOB _orvane_imgui_sources CONFIGURE_DEPENDS "${ORVANE_IMGUI_DIR}/imgui*.cpp")
  add_library(orvane_imgui STATIC ${_orvane_imgui_sources})
  target_include_directories(orvane_imgui SYSTEM PUBLIC "${ORVANE_IMGUI_DIR}")
else()
  message(STATUS "Dear ImGui not found (ORVANE_IMGUI_DIR='${ORVANE_IMGUI_DIR}'); no orvane_imgui target")
endif()

# --- test and benchmark mains -----------------------------------------------

add_library(orvane_gtest_main INTERFACE)
target_link_libraries(orvane_gtest_main INTERFACE GTest::gmock GTest::gtest_main)

# The benchmarks' runner and a main that calls it. A benchmark with a main
# of its own calls the runner there; the library's main then stays out of
# its link, which is why the two sources are never compiled as one batch.
if(NOT WIN32 AND benchmark_FOUND)
  add_library(orvane_benchmark_main STATIC ${PROJECT_SOURCE_DIR}/xrt/testkit/bench_ratio.cpp
              ${PROJECT_SOURCE_DIR}/xrt/testkit/bench_main.cpp)
  target_include_directories(orvane_benchmark_main PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(orvane_benchmark_main PUBLIC benchmark::benchmark PRIVATE orvane_warnings)
  set_target_properties(orvane_benchmark_main PROPERTIES ORVANE_NO_BATCHES ON)
endif()
