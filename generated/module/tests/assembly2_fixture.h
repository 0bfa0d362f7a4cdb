#pragma once
// Fixture of assembly type 2's tests: an owner object with a work area, the
// instances' parameter blocks and the layout tables of the image, over the
// part-drawing doubles (the sprite routine and the point direction).

#include <cstdint>
#include <vector>

#include "generated/module/enemies/assembly2_figure.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "generated/module/tests/assembly_draw_fixture.h"

namespace orvane::module {

// Pair offsets of tables in the frame-offset run, as the image lays them out.
inline constexpr uint32_t kRunChainEnd = 470;
inline constexpr uint32_t kRunChainRoot = 488;
inline constexpr uint32_t kRunPart20 = 506;

// Control points of a chain that only needs to be drawn.
inline const std::vector<int32_t> kPlainCurve = {10, 10, 20, 20, 30, 30, 40, 40};

class Assembly2Test : public AssemblyDrawTest {
 protected:
  explicit Assembly2Test(const BuildDescriptor& build = kSelaRuzareraBuild)
      : AssemblyDrawTest(build) {
    work_ = Alloc(kAssembly2WorkSize);
    Poke<uint32_t>(owner_ + offsetof(ObjectRecord, work_address), work_);
    base_colour_ = work_ + 15320;
    overlay_alpha_ = work_ + 15344;
    overlay_colour_ = work_ + 15348;
    Poke<uint32_t>(base_colour_, kBaseColour);
    Poke<uint32_t>(overlay_colour_, kOverlayColour);
    Poke<uint32_t>(overlay_alpha_, kOverlayAlpha);
  }

  static constexpr uint32_t kAssembly2WorkSize = 16384;
  static constexpr int32_t kOwnerLayer = kAssemblyLayer;
  static constexpr uint32_t kBaseColour = 0x00405060;
  static constexpr uint32_t kOverlayColour = 0x00FFFFFF;
  static constexpr uint32_t kOverlayAlpha = 0x1A7;  // only the low byte counts

  uint32_t W(uint32_t offset) const { return work_ + offset; }
  uint32_t Chain(uint32_t index) const { return work_ + 72 + 1204 * index; }
  uint32_t PartRecord(uint32_t k) const { return work_ + 11536 + 88 * k; }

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
  uint32_t BaseBlock() { return BaseParams(15320); }
  uint32_t OverlayBlock() { return OverlayParams(15348, 15344); }
  void SetFramePair(uint32_t run_pair, int8_t dx, int8_t dy) {
    SetBytePair(sym::Assembly2FrameOffsets, run_pair, dx, dy);
  }

  void DrawFigure(uint32_t params) { Run(sym::DrawAssembly2, params); }
  void DrawChain(uint32_t index, uint32_t colour, uint32_t alpha) {
    Call(sym::DrawCurveChain, index, work_, static_cast<uint32_t>(kOwnerLayer), colour, alpha);
  }

  // Draw i's mirror and colour, whether it was drawn by id or as a part
  // sprite (which the double leaves undrawn and records).
  bool MirroredAt(size_t i) {
    if (const PartArgs* part = PartOf(i)) return part->mirror == 1;
    return (Header(drawn_[i]) & kMirrorBit) != 0;
  }
  uint32_t ColourAt(size_t i) {
    if (const PartArgs* part = PartOf(i))
      return part->colour == 0 ? kMadeColour : Peek<uint32_t>(part->colour);
    return Colour(drawn_[i]);
  }

  uint32_t base_colour_ = 0, overlay_alpha_ = 0, overlay_colour_ = 0;
};

}  // namespace orvane::module
