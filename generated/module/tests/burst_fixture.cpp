/*
 * Stands in for the routines that burst code calls, logging each request in the fixture's vectors,
 * so a test can run a slot of object 1 and read back what was asked for. The constructor sets up
 * the game block, the sine table and the doubles; MakeObject then points the object record at that
 * block, so it relies on the constructor's work.
 */
#include "generated/module/tests/burst_fixture.h"

#include <cmath>
#include <numbers>

namespace orvane::module {

BurstTest::BurstTest(const BuildDescriptor& build) : ModuleTest(build) {
  game_block_ = Alloc(2048);
  SetWord(sym::GameBlockPointer, game_block_);
  for (uint32_t i = 0; i < 512; ++i) {
    // One turn is 512 entries at a scale of 4096: entry 128 holds 4096 and entry 384 holds -4096,
    // stored as its two's complement word.
    const double s = std::sin(2 * std::numbers::pi * i / 512);
    SetWord(sym::SineTable512, static_cast<uint32_t>(static_cast<int32_t>(std::lround(4096 * s))), i);
  }

  const auto take = [this](std::vector<Request>& pool, int& free, uint32_t size) {
    return [this, &pool, &free, size](PPCContext& ctx, uint8_t*) {
      // The count falls to 0 and from then on requests get particle 0, but they are still logged.
      // With 2 free, the third entry has particle 0; -1 passes neither test and so never runs out.
      const uint32_t particle = free == 0 ? 0 : Alloc(size);
      if (free > 0) --free;
      const uint32_t spawn = Addr(sym::CreationWords);
      pool.push_back({particle, static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4),
                      Peek<int32_t>(spawn), Peek<int32_t>(spawn + 8), Peek<uint32_t>(spawn + 16),
                      Peek<uint32_t>(spawn + 12)});
      ctx.r3 = particle;
    };
  };
  RegisterRoutine(ThisImage(), sym::StartRingEntry, take(pool_a, pool_a_free, 188));
  RegisterRoutine(ThisImage(), sym::StartCreationRecord, take(pool_b, pool_b_free, 56));
  RegisterRoutine(ThisImage(), sym::SetVelocityFromAngle, [this](PPCContext& ctx, uint8_t*) {
    velocities.push_back({static_cast<uint32_t>(ctx.r3), static_cast<int32_t>(ctx.r4),
                          static_cast<int32_t>(ctx.r5)});
    ctx.r3 = ctx.r3 != 0;
  });
  RegisterRoutine(ThisImage(), sym::DrawSpriteById, [this](PPCContext& ctx, uint8_t*) {
    sprites.push_back({static_cast<uint32_t>(ctx.r3), static_cast<int32_t>(ctx.r4),
                       static_cast<int32_t>(ctx.r5), static_cast<uint32_t>(ctx.r6)});
    ctx.r3 = Alloc(52);
  });
  for (CodeSymbol routine : {sym::RequestHostSound, sym::PushSoundCommandB, sym::PushSoundCommandC,
                             sym::StartListedObject, sym::RunCallbackSlotD}) {
    RegisterRoutine(ThisImage(), routine);
  }
}

uint32_t BurstTest::MakeObject(CodeSymbol init) {
  const uint32_t o = object();
  GuestContext c = Guest();
  c.Call(sym::ResetObjectRecord, o);
  Poke<uint32_t>(o, 1);
  Poke<uint32_t>(o + 64, Addr(init));
  Poke<uint32_t>(o + 2300, game_block_);
  for (uint32_t word = 0; word < 5; ++word) Poke<uint32_t>(o + 2304 + 4 * word, 0);  // no work area
  return o;
}

void BurstTest::FailWorkBlocks() {
  RegisterRoutine(ThisImage(), sym::AllocWorkBlocks, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0; });
}

uint32_t BurstTest::DrawFrom(uint32_t& seed, uint32_t n) {
  seed = seed * 1103515245u + 12345u;
  // The seed steps first and its upper half gives the draw; n + 1 as the divisor makes n itself a
  // possible result, so n = 3 yields 0 to 3.
  return static_cast<uint16_t>(seed >> 16) % (n + 1);
}

uint32_t BurstTest::SeedAfter(uint32_t seed, int steps) {
  for (int i = 0; i < steps; ++i) seed = seed * 1103515245u + 12345u;
  return seed;
}

void BurstTest::DirtyStack() {
  const auto sp = static_cast<uint32_t>(ctx().r1);
  for (uint32_t a = sp - 4096; a < sp; a += 4) Poke<uint32_t>(a, 0xA5A5A5A5);
}

}  // namespace orvane::module
