#pragma once
// deko3d_variants.txt: one line per distinct graphics pipeline the renderer
// creates, naming its two shaders, its specialization constants and the key
// fields that select the shaders' variants. The deko3d back end's shader
// cache is built from this file; the renderer only appends to it.
//
//   vs {:016X} ps {:016X}[ {id}={value}...] | targets {} format0 {} blend0 {:08X}
//       mask {:04X} depth {:08X} a2c {} gs {}

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <span>
#include <string>
#include <unordered_set>

namespace pavik::gpu {

struct Deko3dSpecConstant {
  uint32_t id = 0;
  uint32_t value = 0;
};

// What a line shows of a pipeline: its shaders (pixel 0 when none), its
// specialization constants in order, and fields of its pipeline key.
struct Deko3dVariant {
  uint64_t vertexShader = 0;
  uint64_t pixelShader = 0;
  std::span<const Deko3dSpecConstant> specConstants;
  uint32_t colorCount = 0;
  uint32_t colorFormat0 = 0;
  uint32_t blendControl0 = 0;
  uint32_t colorWriteMask = 0;
  uint32_t depthControl = 0;
  uint32_t alphaToCoverage = 0;
  bool expansionStage = false;  // rectangle-list or point-sprite expansion
};

// The line, without its line feed.
std::string FormatDeko3dVariantLine(const Deko3dVariant& variant);

// The file, opened for appending when the log is made; lines of earlier runs
// stay. Each distinct line is written once per log. A file that cannot be
// opened, or that failed, is skipped silently. Safe to use from several
// threads.
class Deko3dVariantLog {
 public:
  explicit Deko3dVariantLog(const std::filesystem::path& path);

  void Record(const std::string& line);

 private:
  std::mutex mutex_;
  std::ofstream file_;
  std::unordered_set<std::string> written_;
};

}  // namespace pavik::gpu
