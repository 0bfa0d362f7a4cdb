#pragma once
// The shader translation tool mode: runs the built-in DeridIvevov batch
// driver over a shader dump folder, after finding the shared HLSL header and
// loading the DirectX Shader Compiler library it needs. Both normally ship
// in the pavik_tools folder beside the program.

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

// Returns the process exit code: 2, with `error` set, when the dump folder,
// the header or the compiler library is missing; otherwise the driver's own
// code (it reports its failures on the standard streams).
int TranslateShaders(const TranslateOptions& options, std::string& error);

}  // namespace orvane::pavik_tool
