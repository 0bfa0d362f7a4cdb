#pragma once
// Files the runtime tests load: image files in a game data folder of their
// own, and the plug-in library beside the test program.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "xrt/guest/image.h"

namespace xrt::runtime::testing {

// What the test plug-in library (test_module.cpp) describes and registers.
inline constexpr const char* kTestModuleStem = "xrt_runtime_test_module";
inline constexpr uint32_t kModuleImageBase = 0x88000000;
inline constexpr uint32_t kModuleImageSize = 0x30000;
inline constexpr uint32_t kModuleCodeBase = 0x88010000;
inline constexpr uint32_t kModuleMarkerRoutine = kModuleCodeBase;   // r3 := 0x600D
inline constexpr uint32_t kModuleCallBackRoutine = kModuleCodeBase + 8;  // calls r3
// Every byte of the module image's data.
inline constexpr uint8_t kModuleFill = 0x5A;

// The main image the tests load at the console's main image base.
inline constexpr uint32_t kMainImageBase = 0x82000000;
inline constexpr uint32_t kMainImageSize = 0x30000;
inline constexpr uint32_t kMainCodeBase = 0x82010000;
inline constexpr uint32_t kTitleId = 0x4D5309C1;

// A module image file as the test library describes it, exporting its
// call-back routine as ordinal 1.
std::vector<uint8_t> ModuleImageFile();
// A main image file with its entry point at kMainCodeBase and title kTitleId.
std::vector<uint8_t> MainImageFile();
// The main image's description with the routines `functions`.
PPCImageInfo MainImageInfo(const GuestFunctionMapping* functions);

// A fresh folder below the system's temporary folder, removed on destruction.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Writes a file below the folder (making its folders) and returns its path.
  std::filesystem::path Write(const std::string& relative, const std::vector<uint8_t>& bytes) const;

 private:
  std::filesystem::path path_;
};

}  // namespace xrt::runtime::testing
