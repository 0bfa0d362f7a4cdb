#pragma once
// Fixture of the render pass's tests: a guest device record, the module's
// render routines in place of their doubles, recording doubles at every
// Direct3D routine the pass calls (creators hand out fresh objects, vertex
// space and locked memory), and the module image's float constants set to
// values the tests can tell apart.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "generated/module/tests/module_fixture.h"

namespace orvane::module {

class RenderTest : public ModuleTest {
 protected:
  // The float constants the tests set.
  // What the system library's tick count answers.
  static constexpr uint32_t kTickCount = 0x1234;
  static constexpr float kLeftTop = -0.5f;
  static constexpr float kRight = 639.5f;
  static constexpr float kBottom = 479.5f;
  static constexpr float kZ = 0.0f;
  static constexpr float kW = 1.0f;
  static constexpr float kFarV = 0.9375f;
  static constexpr float kColourScale = 1.0f / 128;
  static constexpr float kAlphaScale = 1.0f / 64;
  static constexpr float kShift = 0.5f;
  static constexpr float kLayerTop = -0.5f;
  static constexpr float kLayerBottom = 511.5f;

  static constexpr uint32_t kDeviceBytes = 0x2000;

  RenderTest();

  // The names of the Direct3D routines called, in order.
  std::vector<std::string> DeviceCalls() const;

  uint32_t SlotField(uint32_t slot, uint32_t offset) {
    return Peek<uint32_t>(Addr(sym::SlotTextureTable) + slot * 20 + offset);
  }
  void SetSlotField(uint32_t slot, uint32_t offset, uint32_t value) {
    Poke<uint32_t>(Addr(sym::SlotTextureTable) + slot * 20 + offset, value);
  }
  void SetFloat(DataSymbol symbol, float value) { Poke<float>(Addr(symbol), value); }

  // What a resolve was asked for.
  struct Resolve {
    bool whole_target;
    int32_t left, top, right, bottom;
    uint32_t texture;
    double z;
    uint32_t parameters_format;  // 0 without a parameter record
  };
  // What a quad drawn from caller memory showed.
  struct Quad {
    uint32_t texture;  // bound to sampler 0 when it was drawn
    uint32_t vertices;
    float x[4], y[4], z[4], w[4], u[4], v[4];
    uint32_t colour[4];
  };
  // A rectangle batch: its vertex count and the words written into the
  // vertex space.
  struct Batch {
    uint32_t vertices;
    std::vector<int32_t> words;
  };

  uint32_t device_ = 0;
  uint32_t next_object_ = 0x00A00000;
  bool fail_textures_ = false;
  uint32_t bound_texture_ = 0;
  std::vector<Resolve> resolves_;
  std::vector<Quad> quads_;
  std::vector<Batch> batches_;

 private:
  std::map<uint32_t, std::string> names_;
  uint32_t vertex_space_ = 0;
  uint32_t vertex_count_ = 0;
};

}  // namespace orvane::module
