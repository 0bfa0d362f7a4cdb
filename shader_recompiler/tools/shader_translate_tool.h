#pragma once
// The shader translation tool mode: runs the built-in DeridIvevov batch
// driver over a shader dump folder, after finding the shared HLSL header
// (it ships in the pavik_tools folder beside the program) and loading the
// DirectX Shader Compiler library (a file named or found, else the library
// by its name through the system's search); where none loads, glslang's
// HLSL front end compiles.

#include <cstdint>
#include <filesystem>
#include <string>

namespace orvane::pavik_tool {

// An empty path takes the tool's default.
struct TranslateOptions {
  std::filesystem::path dump_folder;
  std::filesystem::path output_file;  // default: shader_cache_translated.cpp beside the dump folder
  std::filesystem::path common_header;
  std::filesystem::path hlsl_dump_folder;
  std::filesystem::path dxcompiler;
};

// Returns the process exit code: 2, with `error` set, when the dump folder
// or the header is missing or a compiler library named or found does not
// load; otherwise the driver's own code (it reports its failures on the
// standard streams).
int TranslateShaders(const TranslateOptions& options, std::string& error);

// How a translation run ends: the standard output and error streams are
// flushed and the process ends at once with `status` (terminated; the C
// runtime's immediate exit should that return). No destructor or exit
// handler runs.
[[noreturn]] void HardExit(int32_t status);

}  // namespace orvane::pavik_tool
