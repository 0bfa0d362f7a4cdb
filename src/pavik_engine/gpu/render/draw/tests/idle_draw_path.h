/*
 * Lets tests put a DrawPathLink in place whose operations have no effect, so code that calls
 * through the link runs without drawing anything.
 */
#pragma once
// A draw path for tests that does nothing; a test overrides what it records.

#include "src/pavik_engine/gpu/render/draw/draw_entry.h"

namespace pavik::gpu::testing_support {

class IdleDrawPath : public DrawPathLink {
 public:
  // Reports success without creating a pipeline layout, so a caller that checks the result carries
  // on.
  bool BuildDrawLayout(Video&) override { return true; }
  void LoadPipelineList() override {}
  void StopPipelinePrebuild() override {}
  void FlushPendingConversions(Video&) override {}
  void CopyMemExportReadbacks(uint32_t) override {}
  // Each method is marked override, so a signature changed in DrawPathLink breaks the build here
  // instead of leaving a method that is no longer called.
  void ReleaseStreamCacheFrame(uint32_t) override {}
  void DrawStateLocked(const uint8_t*, const DrawCall*, const ConstantUploadHint*) override {}
  void ClearStateLocked(const uint8_t*, uint32_t, const ClearRect*, const float*, float, uint32_t) override {}
  void ResolveStateLocked(const uint8_t*, uint32_t, const ClearRect*, uint32_t, const uint8_t*, int32_t, int32_t,
                          uint32_t, uint32_t, const float*, float, uint32_t) override {}
  void AdvanceStreamCacheFrameLocked() override {}
  void QueueShaderForPrebuild(const ShaderCacheEntry*) override {}
  void ForgetStreamSource(uint32_t) override {}
};

}  // namespace pavik::gpu::testing_support
