#pragma once
// Fixture of the layer-riding object types' tests: the enemy fixture's
// object with its game block in the record, the game's sine table of
// trunc(4096 sin), the scroll layer words, and doubles at the routines
// outside the types' own code.

#include <gtest/gtest.h>

#include <cstdint>

#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {

class LayerRiderTest : public EnemyTest {
 protected:
  static constexpr int32_t kPx = 0x10000;
  static constexpr uint32_t kSeed = 0x2468ACE1;
  static constexpr int32_t kSpriteWidth = 24 * 0x10000, kSpriteHeight = 40 * 0x10000;

  explicit LayerRiderTest(const BuildDescriptor& build = kSelaRuzareraBuild) : EnemyTest(build) {
    Poke<uint32_t>(object_ + 2300, game_block_);
    UseGameSineTable();
    RegisterRoutine(ThisImage(), sym::EnlistObject);
    // The sprite double centres the sprite, as the drawing does, so that a
    // corner placement shows.
    RegisterRoutine(ThisImage(), sym::DrawSpriteById, [this](PPCContext& c, uint8_t*) {
      DrawnSprite s{static_cast<uint32_t>(c.r3), static_cast<int32_t>(c.r4),
                    static_cast<int32_t>(c.r5), static_cast<uint32_t>(c.r6), 0};
      if (!draw_fails_) {
        s.entry = Alloc(52);
        Poke<uint32_t>(s.entry, kEntryHeader);
        Poke<uint32_t>(s.entry + 4, static_cast<uint32_t>(s.x - kSpriteWidth / 2));
        Poke<uint32_t>(s.entry + 8, static_cast<uint32_t>(s.y - kSpriteHeight / 2));
        Poke<uint32_t>(s.entry + 12, static_cast<uint32_t>(s.x));
        Poke<uint32_t>(s.entry + 16, static_cast<uint32_t>(s.y));
        Poke<uint32_t>(s.entry + 36, static_cast<uint32_t>(kSpriteWidth));
        Poke<uint32_t>(s.entry + 40, static_cast<uint32_t>(kSpriteHeight));
        Poke<uint32_t>(s.entry + 48, kEntryColour);
      }
      drawn_.push_back(s);
      c.r3 = s.entry;
    });
    SetWord(sym::RandomSeed, kSeed);
  }

  static int32_t SineOf(uint32_t a) { return GameSine(a); }

  // The game block's words of layer k and the view origin, in the build's
  // layout.
  void SetLayer(uint32_t k, int32_t drift, int32_t shift_x, int32_t shift_y) {
    SetGameWord(Build().layer_step_words + 4 * k, static_cast<uint32_t>(drift));
    SetGameWord(Build().layer_positions + 8 * k, static_cast<uint32_t>(shift_x));
    SetGameWord(Build().layer_positions + 8 * k + 4, static_cast<uint32_t>(shift_y));
  }
  void SetView(int32_t x, int32_t y) {
    SetGameWord(Build().view_offsets, static_cast<uint32_t>(x));
    SetGameWord(Build().view_offsets + 4, static_cast<uint32_t>(y));
  }
  void SetPaused(bool paused) { SetWord(sym::ModulePauseWord, paused ? 1 : 0); }

  // The object's start: position, 1-based layer and kind.
  void Spawn(int32_t x, int32_t y, int32_t layer, uint32_t kind = 0) {
    Poke<uint32_t>(object_ + 32, static_cast<uint32_t>(x));
    Poke<uint32_t>(object_ + 36, static_cast<uint32_t>(y));
    Poke<uint32_t>(object_ + 100, static_cast<uint32_t>(layer));
    Poke<uint32_t>(object_ + 4, kind);
  }
  // Runs an init and takes the work area it got.
  void RunInit(CodeSymbol init) {
    Call(init, object_);
    work_ = Peek<uint32_t>(object_ + 2304);
  }
  // Fills the work-block heap's map, so that the next allocation fails.
  void FillHeap() {
    for (uint32_t b = 0; b < 1500; ++b) Poke<uint8_t>(Addr(sym::WorkBlockMap) + b, 1);
    Poke<uint32_t>(object_ + 2304, 0);
  }
  size_t Enlisted() const { return CallsOf(sym::EnlistObject).size(); }

  int32_t WorkInt(uint32_t offset) { return static_cast<int32_t>(WorkWord(offset)); }
  uint32_t Slot(uint32_t offset) { return Peek<uint32_t>(object_ + offset); }
  // Where a drawn sprite's corner was put.
  int32_t SpriteX(const DrawnSprite& s) { return static_cast<int32_t>(Peek<uint32_t>(s.entry + 4)); }
  int32_t SpriteY(const DrawnSprite& s) { return static_cast<int32_t>(Peek<uint32_t>(s.entry + 8)); }
};

}  // namespace orvane::module
