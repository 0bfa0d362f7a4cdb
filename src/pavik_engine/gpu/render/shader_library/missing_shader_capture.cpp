/*
 * Writes the container of a shader missing from the cache to the capture folder, at most one
 * attempt per hash and run, and logs the outcome. One mutex covers the hash set and the file work,
 * so captures run one at a time.
 */
#include "src/pavik_engine/gpu/render/shader_library/missing_shader_capture.h"

#include <filesystem>
#include <fstream>
#include <mutex>
#include <unordered_set>

#include "src/pavik_engine/gpu/guest/pavik_log.h"
#include "src/pavik_engine/gpu/render/shader_library/exe_relative_path.h"
#include "src/pavik_engine/gpu/render/shader_library/shader_library.h"
#include "xrt/base/filesystem.h"

namespace pavik::gpu {

XRT_DEFINE_SETTING(std::string, pavik_shader_capture_dir, "shader_capture", "Cogwork/Graphics",
                   "Where shaders missing from the shader cache are written; the next build recompiles them into the "
                   "cache")

namespace {

struct CapturedHashes {
  std::mutex mutex;
  std::unordered_set<uint64_t> hashes;
};

CapturedHashes& Captured() {
  static CapturedHashes captured;
  return captured;
}
// Builds the set during static initialisation rather than at the first capture.
[[maybe_unused]] const bool g_capturedAtStart = (Captured(), true);

}  // namespace

void CaptureMissingShader(const uint8_t* container, bool isPixelShader, uint64_t hash) {
  CapturedHashes& captured = Captured();
  std::lock_guard lock(captured.mutex);
  // Recorded before writing, so a failed capture is not retried in this run.
  if (!captured.hashes.insert(hash).second) return;
  const std::filesystem::path folder = ResolveExeRelativePath(std::string(pavik_shader_capture_dir()));
  // A pixel shader with hash 0xAB becomes ps_00000000000000ab.bin.
  const std::filesystem::path path = folder / fmt::format("{}_{:016x}.bin", isPixelShader ? "ps" : "vs", hash);
  std::error_code error;
  // The error is not examined: without the folder the open below fails and is reported.
  std::filesystem::create_directories(folder, error);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (file) file.write(reinterpret_cast<const char*>(container), std::streamsize(ShaderContainerLength(container)));
  // Closing flushes the buffer, so the check after it also catches late write errors.
  file.close();
  if (!file) {
    PAVIK_LOG_WARN("Shader {:016X} is not in the shader cache and could not be captured to {}", hash,
                   xrt::path_to_utf8(path));
  } else {
    PAVIK_LOG_WARN("Shader {:016X} is not in the shader cache: captured to {}, the next build adds it", hash,
                   xrt::path_to_utf8(path));
  }
}

}  // namespace pavik::gpu
