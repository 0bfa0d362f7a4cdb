#pragma once
// Loading the DirectX Shader Compiler library: the file ORVANE_PAVIK_DXCOMPILER
// names or, when that is unset or empty, the library by its name through the
// system's library search.

#include <filesystem>
#include <string>

#include "shader_recompiler/tools/dxc_interfaces.h"

namespace deridivevov {

// The library's name for the system's search: "dxcompiler.dll" on Windows,
// "libdxcompiler.so" elsewhere.
extern const char* const kDxcLibraryName;

// ORVANE_PAVIK_DXCOMPILER when it is set and not empty, else empty (the
// library is then loaded by its name).
std::filesystem::path DxcLibraryPath();

// Loads the library at `path` as that file, or kDxcLibraryName through the
// system's search when `path` is empty; null when it doesn't load (the
// system's last error tells why). It stays loaded for the rest of the
// process.
void* OpenDxcLibrary(const std::filesystem::path& path);

struct DxcLibrary {
  dxc::CreateInstanceProc create_instance = nullptr;
  std::string error;  // one line, set when create_instance is null
};

// Loads the library with OpenDxcLibrary and finds its DxcCreateInstance.
DxcLibrary LoadDxcLibrary(const std::filesystem::path& path);

}  // namespace deridivevov
