#pragma once
// Loading the DirectX Shader Compiler library ahead of the batch driver, to
// tell a missing or broken library apart before any shader is compiled.

#include <filesystem>
#include <string>

namespace orvane::pavik_tool {

// Loads the library at `path`, or by its name through the system's search
// when `path` is empty (it stays loaded for the rest of the process), and
// looks up DxcCreateInstance. Empty on success, else a short reason,
// such as "Windows error 126" (0 when the export is missing).
std::string ProbeCompilerLibrary(const std::filesystem::path& path);

// Sets ORVANE_PAVIK_DXCOMPILER to `path` for this process, so that the
// driver's compiler wrapper loads the same file.
void SetCompilerLibraryVariable(const std::filesystem::path& path);

}  // namespace orvane::pavik_tool
