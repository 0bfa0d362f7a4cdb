// The stamp beside the renderer's shader package, read as the launcher
// reads it at every start to tell whether the shaders must be made again.
// Promise: the shaders count as this build's only when the stamp names this
// build and the package's size; the outcome is always said in words.

#include <filesystem>
#include <string>

#include "fuzz/fuzz_target.h"
#include "fuzz/temporary_file.h"
#include "src/launcher/launcher_dialog/shader_stamp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orvane::launcher;
  static orvane::fuzz::TemporaryFolder folder("shader_stamp");
  static const std::string package(1234, 'p');
  const std::filesystem::path& at = folder.Fresh();
  orvane::fuzz::WriteBytes(at / kSpirvPackageName, reinterpret_cast<const uint8_t*>(package.data()), package.size());
  orvane::fuzz::WriteBytes(at / kShaderStampName, data, size);
  std::string message;
  const int outcome = CheckShaderStamp(at, &message);
  FUZZ_CHECK(!message.empty());
  FUZZ_CHECK(outcome == kShadersOfThisBuild || outcome == kShadersOfAnotherBuild || outcome == kShadersUnstamped);
  if (outcome == kShadersOfThisBuild) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    FUZZ_CHECK(text.find("build=" + BuildStampText()) != std::string::npos);
    FUZZ_CHECK(text.find("package_bytes=") != std::string::npos);
  }
  return 0;
}
