#pragma once
// Fixture of the composite body's tests: an owner record with a zeroed body
// work area (stage 0, so that only the sections every stage runs do
// anything), a sine table, a known seed, a game block whose layer 1 scrolls,
// and doubles at the aim and direction routines that answer with the
// values a test sets and record their calls.

#include <cmath>
#include <cstdint>
#include <numbers>

#include "generated/module/enemies/body_layout.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {

class BodyTest : public ModuleTest {
 protected:
  static constexpr uint32_t kSeed = 0x2468ACE1;
  static constexpr int32_t kPixel = 0x10000;
  static constexpr int32_t kLayer = 1;
  static constexpr int32_t kScroll = 3 * kPixel;
  static constexpr int32_t kLayerOffset = 40 * kPixel;

  BodyTest() {
    for (uint32_t i = 0; i < 512; ++i) SetWord(sym::SineTable512, static_cast<uint32_t>(SineOf(i)), i);
    SetWord(sym::RandomSeed, kSeed);
    const uint32_t block = Alloc(8192);
    SetWord(sym::GameBlockPointer, block);
    GameBlock(block).layer_step(kLayer) = kScroll;
    GameBlock(block).layer_x_offset(kLayer) = kLayerOffset;

    owner_ = gp<ObjectRecord>(Alloc(sizeof(ObjectRecord)));
    owner_->work_address = Alloc(sizeof(BodyWork));
    W().owner = owner_.address();
    W().layer = kLayer;

    RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer, [this](PPCContext& ctx, uint8_t*) { ctx.r3 = aim_; });
    RegisterRoutine(ThisImage(), sym::DirectionToPoint, [this](PPCContext& ctx, uint8_t*) { ctx.r3 = direction_; });
  }

  static int32_t SineOf(uint32_t a) {
    return static_cast<int32_t>(std::lround(4096 * std::sin(2 * std::numbers::pi * (a & 511) / 512)));
  }
  static int32_t CosOf(uint32_t a) { return SineOf(a + 128); }
  // The host copy of the module's generator: the upper half of the next seed.
  static int32_t NextDraw(uint32_t& seed) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int32_t>(seed >> 16);
  }

  BodyWork& W() { return *BodyWorkOf(owner_); }
  UnitPartRecord& Part(uint32_t q) { return W().parts[q]; }
  uint32_t Seed() { return WordAt(sym::RandomSeed); }
  void Pause(bool paused) { SetWord(sym::ModulePauseWord, paused ? 1 : 0); }

  void Layout() { Call(sym::BodyLayoutStep, owner_->work_address.get()); }
  uint32_t MoveAndLayout() { return Call<uint32_t>(sym::MoveBodyAndLayout, owner_->work_address.get()); }

  gp<ObjectRecord> owner_;
  uint32_t aim_ = 256;      // what AimAtTargetPlayer answers
  uint32_t direction_ = 0;  // what DirectionToPoint answers
};

}  // namespace orvane::module
