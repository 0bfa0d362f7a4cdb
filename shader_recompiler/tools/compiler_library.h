#pragma once
// Loading the DirectX Shader Compiler library. It is taken only from the path
// in ORVANE_PAVIK_DXCOMPILER or, when that is unset or empty, from the
// program's own folder; never through the system's library search, so that a
// library of the same name elsewhere on the machine is not picked up.

#include <filesystem>
#include <string>

#include "shader_recompiler/tools/dxc_interfaces.h"

namespace deridivevov {

// The library's file name in the program's folder: "dxcompiler.dll" on
// Windows, "libdxcompiler.so" elsewhere.
extern const char* const kDxcLibraryName;

// ORVANE_PAVIK_DXCOMPILER when it is set and not empty, else the program's
// folder joined with kDxcLibraryName.
std::filesystem::path DxcLibraryPath();

struct DxcLibrary {
  dxc::CreateInstanceProc create_instance = nullptr;
  std::string error;  // one line, set when create_instance is null
};

// Loads the library at `path` (it stays loaded for the rest of the process)
// and finds its DxcCreateInstance.
DxcLibrary LoadDxcLibrary(const std::filesystem::path& path);

}  // namespace deridivevov
