#pragma once
// Fixture of the full-screen sequence's drawing helpers, particles and
// fading sprites: a work block with its free ring filled as the screen's
// init fills it, a sine table of known values and a recording sprite drawer
// that can refuse chosen sprite ids.

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "generated/module/math/random_angles.h"
#include "generated/module/screens/screen_work_block.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {

// The two blend modes the sequence's sprites are flagged with.
inline constexpr uint32_t kScreenModeA = 0x02210000, kScreenModeB = 0x02230000;

struct ScreenSprite {
  uint32_t id;
  int32_t x, y;
  uint32_t layer;
  uint32_t item;  // 0 when refused
};

// What differs between the libraries: the first ids of the cluster, the
// centre panel's run and the moving particles, the styled particles' colour
// and the glow colour of a fading sprite of kind 3.
struct ScreenBuildRow {
  const BuildDescriptor* build;
  uint32_t cluster, panel_run, moving_particle;
  uint32_t styled_colour, glow_colour;
};
inline const ScreenBuildRow kScreenBuildRows[] = {
    {&kSelaRuzareraBuild, 39327, 39390, 39456, 0x0080FF80, 0x008000},
    {&kSelaNormalBuild, 39327, 39390, 39456, 0x0080FF80, 0x008000},
    {&kTamoRuzareraBuild, 39327, 39390, 39456, 0x0080FF80, 0x008000},
    {&kTamoNormalBuild, 39327, 39390, 39456, 0x0080FF80, 0x008000},
    {&kAmbrelRuzareraBuild, 39534, 39597, 39663, 0x00FFC080, 0x806000},
    {&kAmbrelNormalBuild, 39534, 39597, 39663, 0x00FFC080, 0x806000},
    {&kVostikRuzareraBuild, 39325, 39388, 39454, 0x0080FF80, 0x008000},
    {&kVostikNormalBuild, 39325, 39388, 39454, 0x0080FF80, 0x008000},
};
inline std::string ScreenRowName(const ::testing::TestParamInfo<ScreenBuildRow>& info) {
  return info.param.build->library;
}

class ScreenEffectsTest : public ModuleTest {
 protected:
  static constexpr int32_t kPixel = 0x10000;
  static constexpr uint32_t kUnplaced = 0xDEAD0000;

  explicit ScreenEffectsTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ModuleTest(build) {
    RegisterRoutine(ThisImage(), sym::DrawSpriteById, [this](PPCContext& c, uint8_t*) {
      const uint32_t id = static_cast<uint32_t>(c.r3);
      const uint32_t item = refused_.count(id) != 0 ? 0 : NewDrawCommand();
      if (item != 0) {
        // The requested point, and corner words that only a placement by
        // the corner replaces.
        Poke<uint32_t>(item + 4, kUnplaced);
        Poke<uint32_t>(item + 8, kUnplaced);
        Poke<uint32_t>(item + 12, static_cast<uint32_t>(c.r4));
        Poke<uint32_t>(item + 16, static_cast<uint32_t>(c.r5));
      }
      drawn_.push_back({id, static_cast<int32_t>(c.r4), static_cast<int32_t>(c.r5), static_cast<uint32_t>(c.r6), item});
      c.r3 = item;
    });
    for (uint32_t a = 0; a < 512; ++a) Poke<int32_t>(Addr(sym::SineTable512) + 4 * a, Sine(a));
    SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
    block_ = gp<ScreenWorkBlock>(Alloc(sizeof(ScreenWorkBlock)));
    for (uint32_t i = 0; i < kFadeSprites; ++i) block_->fade_sprite_ring[i] = FadeEntry(i);
  }

  // Sine entry a is 1000 + a, so every product names its angle.
  static int32_t Sine(uint32_t a) { return 1000 + static_cast<int32_t>(a & 511); }
  static int32_t Cosine(uint32_t a) { return Sine(a + 128); }
  // The generator's next value, as the routines draw inline.
  static uint32_t NextDraw(uint32_t& seed) {
    seed = NextSeed(seed);
    return seed >> 16;
  }

  ScreenWorkBlock& Block() { return *block_; }
  uint32_t FadeEntry(uint32_t i) const {
    return block_.address() + offsetof(ScreenWorkBlock, fade_sprites) + i * sizeof(FadeSprite);
  }
  uint32_t BlendCount() { return WordAt(sym::FrameTallies, kFlaggedSpriteTally); }
  uint32_t Header(size_t n) { return Peek<uint32_t>(drawn_.at(n).item); }
  uint32_t Colour(size_t n) { return Peek<uint32_t>(drawn_.at(n).item + 48); }
  uint32_t Alpha(size_t n) { return Header(n) >> 8 & 0xFF; }
  // The corner words of a drawn sprite.
  int32_t CornerX(size_t n) { return Peek<int32_t>(drawn_.at(n).item + 4); }
  int32_t CornerY(size_t n) { return Peek<int32_t>(drawn_.at(n).item + 8); }

  // A table of (dx, dy) whole-pixel pairs in scratch memory.
  uint32_t Pairs(std::initializer_list<std::pair<int16_t, int16_t>> pairs) {
    const uint32_t table = Alloc(static_cast<uint32_t>(pairs.size() * 4) + 4);
    uint32_t at = table;
    for (const auto& [dx, dy] : pairs) {
      Poke<int16_t>(at, dx);
      Poke<int16_t>(at + 2, dy);
      at += 4;
    }
    return table;
  }

  gp<ScreenWorkBlock> block_;
  std::vector<ScreenSprite> drawn_;
  std::set<uint32_t> refused_;
};

}  // namespace orvane::module
