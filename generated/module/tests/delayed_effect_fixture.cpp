/*
 * Prepares the guest memory that a pool test starts from and logs requested effects and sprites.
 * The constructor resets the pool last, once the stage block exists, so tests can spawn at once;
 * they then steer records by placing stub routines in the kind and draw tables.
 */
#include "generated/module/tests/delayed_effect_fixture.h"

#include <cmath>
#include <numbers>

namespace orvane::module {

DelayedEffectTest::DelayedEffectTest(const BuildDescriptor& build) : ModuleTest(build) {
  stage_ = Alloc(4096);
  // One turn is 512 steps at amplitude 4096: entry 128 holds 4096 and entry 384 holds -4096 as a
  // two's complement word.
  for (uint32_t i = 0; i < 512; ++i) {
    const double s = std::sin(2 * std::numbers::pi * i / 512);
    SetWord(sym::SineTable512, static_cast<uint32_t>(static_cast<int32_t>(std::lround(4096 * s))), i);
  }
  SetWord(sym::RandomSeed, kSeed);

  RegisterRoutine(ThisImage(), sym::SpawnEffect, [this](PPCContext& ctx, uint8_t*) {
    const uint32_t spawn = Addr(sym::CreationWords);
    effects.push_back({static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4),
                       static_cast<uint32_t>(ctx.r5), Peek<int32_t>(spawn), Peek<int32_t>(spawn + 8),
                       Peek<uint32_t>(spawn + 12), Peek<uint32_t>(spawn + 16)});
    ctx.r3 = 0;
  });
  RegisterRoutine(ThisImage(), sym::DrawSpriteById, [this](PPCContext& ctx, uint8_t*) {
    const uint32_t item = refuse_sprites ? 0 : NewDrawCommand();
    sprites.push_back({static_cast<uint32_t>(ctx.r3), static_cast<int32_t>(ctx.r4),
                       static_cast<int32_t>(ctx.r5), static_cast<uint32_t>(ctx.r6), item});
    ctx.r3 = item;
  });
  Call(sym::ResetManagerC, stage_);
}

// Rows are start and step pairs, so row 5 fills words 10 and 11.
void DelayedEffectTest::SetKind(uint32_t row, uint32_t start, uint32_t step) {
  SetWord(sym::DelayedEffectKinds, start, 2 * row);
  SetWord(sym::DelayedEffectKinds, step, 2 * row + 1);
}

void DelayedEffectTest::SetDraw(uint32_t index, uint32_t routine) {
  SetWord(sym::DelayedEffectDraws, routine, index);
}

// The counter is held by pointer and must outlive the routine's last call; null means no counting.
uint32_t DelayedEffectTest::Returning(uint32_t result, int* calls) {
  return NewRoutine([result, calls](PPCContext& ctx, uint8_t*) {
    if (calls) ++*calls;
    ctx.r3 = result;
  });
}

}  // namespace orvane::module
