#pragma once
// Fixture of assembly type 2's tests: an owner object with a work area, the
// instances' parameter blocks and the layout tables of the image, over the
// part-drawing doubles (the sprite routine and the point direction).

#include <cstdint>
#include <vector>

#include "generated/module/enemies/assembly2_figure.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "generated/module/tests/part_draw_fixture.h"

namespace orvane::module {

// Pair offsets of tables in the frame-offset run, as the image lays them out.
inline constexpr uint32_t kRunChainEnd = 470;
inline constexpr uint32_t kRunChainRoot = 488;
inline constexpr uint32_t kRunPart20 = 506;

// Control points of a chain that only needs to be drawn.
inline const std::vector<int32_t> kPlainCurve = {10, 10, 20, 20, 30, 30, 40, 40};

class Assembly2Test : public PartDrawTest {
 protected:
  explicit Assembly2Test(const BuildDescriptor& build = kSelaRuzareraBuild)
      : PartDrawTest(build) {
    work_ = Alloc(16384);
    owner_ = Alloc(sizeof(ObjectRecord));
    Poke<uint32_t>(owner_ + offsetof(ObjectRecord, work_address), work_);
    Poke<int32_t>(owner_ + offsetof(ObjectRecord, draw_order), kOwnerLayer - 4);
    Poke<int32_t>(owner_ + offsetof(ObjectRecord, draw_order_offset), 4);
    base_colour_ = work_ + 15320;
    overlay_alpha_ = work_ + 15344;
    overlay_colour_ = work_ + 15348;
    Poke<uint32_t>(base_colour_, kBaseColour);
    Poke<uint32_t>(overlay_colour_, kOverlayColour);
    Poke<uint32_t>(overlay_alpha_, kOverlayAlpha);
  }

  static constexpr int32_t kOwnerLayer = 100;
  static constexpr uint32_t kBaseColour = 0x00405060;
  static constexpr uint32_t kOverlayColour = 0x00FFFFFF;
  static constexpr uint32_t kOverlayAlpha = 0x1A7;  // only the low byte counts

  uint32_t W(uint32_t offset) const { return work_ + offset; }
  uint32_t Chain(uint32_t index) const { return work_ + 72 + 1204 * index; }
  uint32_t PartRecord(uint32_t k) const { return work_ + 11536 + 88 * k; }

  void SetFramePair(uint32_t run_pair, int8_t dx, int8_t dy) {
    const uint32_t at = Addr(sym::Assembly2FrameOffsets) + 2 * run_pair;
    Poke<int8_t>(at, dx);
    Poke<int8_t>(at + 1, dy);
  }
  void SetOffsetPair(uint32_t i, int32_t x, int32_t y) {
    Poke<int32_t>(Addr(sym::Assembly2OffsetPairs) + 8 * i, x);
    Poke<int32_t>(Addr(sym::Assembly2OffsetPairs) + 8 * i + 4, y);
  }
  void SetChain(uint32_t index, int32_t points, std::vector<int32_t> controls, int32_t end_x,
                int32_t end_y, uint32_t angle) {
    const uint32_t r = Chain(index);
    Poke<int32_t>(r, end_x);
    Poke<int32_t>(r + 4, end_y);
    Poke<uint32_t>(r + 40, angle);
    for (uint32_t j = 0; j < 8; ++j) Poke<int32_t>(r + 52 + 4 * j, controls[j]);
    Poke<int32_t>(r + 84, points);
  }
  uint32_t EndAngle(uint32_t index) { return Peek<uint32_t>(Chain(index) + 40); }

  // The instances' parameter blocks.
  uint32_t BaseParams() { return Words({base_colour_, 0}); }
  uint32_t OverlayParams() { return Words({overlay_colour_, overlay_alpha_}); }

  void DrawFigure(uint32_t params) { Call(sym::DrawAssembly2, owner_, 0u, 0u, params); }
  void DrawChain(uint32_t index, uint32_t colour, uint32_t alpha) {
    Call(sym::DrawCurveChain, index, work_, static_cast<uint32_t>(kOwnerLayer), colour, alpha);
  }

  std::vector<uint32_t> DrawnIds() const {
    std::vector<uint32_t> ids;
    for (const Drawn& d : drawn_) ids.push_back(d.id);
    return ids;
  }
  bool Mirrored(const Drawn& d) { return (Header(d) & kMirrorBit) != 0; }

  uint32_t work_ = 0, owner_ = 0;
  uint32_t base_colour_ = 0, overlay_alpha_ = 0, overlay_colour_ = 0;
};

}  // namespace orvane::module
