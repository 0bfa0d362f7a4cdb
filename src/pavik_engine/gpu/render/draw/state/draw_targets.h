#pragma once
// The render targets of one draw or clear: the host surfaces of the captured
// device's colour and depth targets, gathered from the device image, and the
// binding of their framebuffer on the frame's command list. Render thread
// under the Video's device mutex.

#include <cstdint>

namespace pavik::gpu {

struct PipelineKey;
struct ShaderRecord;
struct Surface;

struct DrawTargets {
  Surface* colors[4] = {};
  uint32_t colorCount = 0;
  Surface* depth = nullptr;
  // The reference surface's (colour target 0, else depth) allocated size in
  // guest pixels and render scale index.
  int32_t width = 0;
  int32_t height = 0;
  uint32_t scaleIndex = 0;
  // The size the guest asks of the reference surface now.
  int32_t requestedWidth = 0;
  int32_t requestedHeight = 0;

  Surface* Reference() const { return colorCount > 0 ? colors[0] : depth; }

  // Moves the surfaces to their target layouts and sets their framebuffer on
  // the current command list when it changed; false when no framebuffer
  // could be had (the caller drops the draw or clear).
  bool BindTargets() const;
  // The GPU-profile label "draws {w}x{h} {kind}" of the reference surface.
  uint32_t TargetsProfileLabel() const;
  // The targets' label joined with the draw's pixel shader (null: none) and
  // its key ("| PS {hash}" and " blended" when the key's first target does
  // not blend one-zero, or "| no pixel shader").
  uint32_t PassProfileLabel(const ShaderRecord* pixelShader, const PipelineKey& key) const;
};

// Fills `targets` from the device image (big-endian words): colour targets
// 0 to 3 up to the first gap or non-colour surface, then the depth surface.
// False when there is neither a colour nor a depth target.
bool GatherTargets(const uint8_t* image, DrawTargets& targets);

// Counts a draw for the target trace (draws since the framebuffer changed).
void NoteTargetsDraw();
// Starts that count again; once per frame.
void ResetTargetsDrawCount();

}  // namespace pavik::gpu
