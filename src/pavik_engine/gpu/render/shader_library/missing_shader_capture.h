#pragma once
// Guest shaders missing from the built-in shader table, written once per run
// into the capture folder so that the next build of the table adds them.

#include <cstdint>
#include <string>

#include "xrt/base/setting.h"

namespace pavik::gpu {

XRT_DECLARE_SETTING(std::string, pavik_shader_capture_dir)

// Writes the container as {vs|ps}_{hash:016x}.bin, the first time the hash
// is seen in this run (written or not).
void CaptureMissingShader(const uint8_t* container, bool isPixelShader, uint64_t hash);

}  // namespace pavik::gpu
