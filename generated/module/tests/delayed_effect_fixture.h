#pragma once
// Fixture of the delayed effect pool's tests: the pool reset on a stage
// block of its own, a sine table, a seeded random word, and doubles of the
// effect spawner and the sprite drawing that record what they were given.

#include <cstdint>
#include <vector>

#include "generated/module/tests/module_fixture.h"

namespace orvane::module {

// Record offsets the tests set and read.
namespace delayed_record {
inline constexpr uint32_t kInUse = 0, kStarted = 4, kKind = 12, kX = 16, kY = 20, kParameter = 24;
inline constexpr uint32_t kOffsetX = 28, kOffsetY = 32, kVx1 = 36, kVy1 = 40, kVx2 = 44, kVy2 = 48;
inline constexpr uint32_t kSpeed2 = 60, kAngle2 = 68, kTimer2 = 76, kReload2 = 80, kChange2 = 92;
inline constexpr uint32_t kFlags = 100, kSpeed1 = 104, kAngle1 = 108, kDelay = 112, kFrame = 116;
inline constexpr uint32_t kFrameCount = 120, kCountdown = 124, kFirstDuration = 128, kAlpha = 140;
inline constexpr uint32_t kAnchor = 144, kMirror = 148, kSpriteSet = 152, kDrawIndex = 156;
inline constexpr uint32_t kColour = 160, kChange1 = 164, kTimer1 = 168, kReload1 = 172;
inline constexpr uint32_t kBurstParameter = 176, kBurstCount = 180, kBurstObject = 184;
inline constexpr uint32_t kRecordSize = 188;
inline constexpr int32_t kU = 0x10000;  // one whole unit in 16.16
}  // namespace delayed_record

class DelayedEffectTest : public ModuleTest {
 protected:
  static constexpr uint32_t kSeed = 0x2468ACE1;

  explicit DelayedEffectTest(const BuildDescriptor& build = kSelaRuzareraBuild);

  uint32_t Record(uint32_t k) { return Addr(sym::DelayedEffectRecords) + delayed_record::kRecordSize * k; }
  int32_t Field(uint32_t record, uint32_t offset) { return Peek<int32_t>(record + offset); }
  void SetField(uint32_t record, uint32_t offset, uint32_t value) { Poke<uint32_t>(record + offset, value); }
  uint32_t Live() { return WordAt(sym::DelayedEffectLive); }
  int32_t SineAt(uint32_t index) { return Peek<int32_t>(Addr(sym::SineTable512) + 4 * (index & 511)); }

  uint32_t Spawn(uint32_t kind = 0, uint32_t parameter = 0) {
    return Call<uint32_t>(sym::SpawnDelayedEffect, kind, parameter);
  }
  void Frame() { Call(sym::UpdateDelayedEffects); }
  // Kind table row `row` and draw table row `index`.
  void SetKind(uint32_t row, uint32_t start, uint32_t step);
  void SetDraw(uint32_t index, uint32_t routine);
  // A routine that returns `result` and counts its calls.
  uint32_t Returning(uint32_t result, int* calls = nullptr);
  // A word of the stage block the pool was reset with.
  void SetStage(uint32_t offset, int32_t value) { Poke<int32_t>(stage_ + offset, value); }

  struct Effect {
    uint32_t r3, r4, r5;
    int32_t x, y;
    uint32_t number, kind;
  };
  struct Sprite {
    uint32_t id;
    int32_t x, y;
    uint32_t layer;
    uint32_t item;  // 0 when the double refused it
  };

  uint32_t stage_ = 0;
  std::vector<Effect> effects;
  std::vector<Sprite> sprites;
  bool refuse_sprites = false;
};

}  // namespace orvane::module
