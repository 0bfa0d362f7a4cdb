/*
 * Sets up the effect manager's tests and gives them small helpers. The constructor fills the sine
 * and routine tables, puts doubles behind the angle and signal routines, and then resets the pool
 * on a block of its own. A spawn goes through the creation words and the module's own routine, and
 * List walks what came of it. The doubles log into the fixture's members, which a test reads after
 * its calls.
 */
#include "generated/module/tests/effect_manager_fixture.h"

#include <cmath>
#include <numbers>

#include "generated/module/objects/creation_words.h"

namespace orvane::module {

EffectManagerTest::EffectManagerTest(const BuildDescriptor& build) : ModuleTest(build) {
  stage_ = Alloc(8192);
  for (uint32_t i = 0; i < 512; ++i) {
    const double s = std::sin(2 * std::numbers::pi * i / 512);
    // Entries are signed, with 4096 for 1.0: index 128, a quarter turn, holds 4096 and index 384
    // holds -4096.
    SetWord(sym::SineTable512, static_cast<uint32_t>(static_cast<int32_t>(std::lround(4096 * s))), i);
  }
  for (uint32_t kind = 0; kind < kKinds; ++kind) {
    kind_routines_[kind] = NewRoutine([this](PPCContext& ctx, uint8_t*) {
      const uint32_t record = static_cast<uint32_t>(ctx.r3);
      ran.push_back(record);
      if (on_run) on_run(record);
      const auto result = results.find(record);
      ctx.r3 = result == results.end() ? 1 : result->second;
    });
    SetWord(sym::EffectRoutineTable, kind_routines_[kind], kind);
  }
  RegisterRoutine(ThisImage(), sym::AngleStep, [this](PPCContext& ctx, uint8_t*) {
    angle_calls.push_back({static_cast<int32_t>(ctx.r3), static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5),
                           static_cast<int32_t>(ctx.r6)});
    ctx.r3 = angle;
  });
  RegisterRoutine(ThisImage(), sym::SignalOneShotEvent,
                  [this](PPCContext& ctx, uint8_t*) { signalled.push_back(static_cast<uint32_t>(ctx.r3)); });
  Call(sym::ResetEffectPool, stage_);
}

uint32_t EffectManagerTest::Spawn(int32_t x, int32_t y, int32_t kind, uint32_t player, uint32_t layer) {
  CreationWords& spawn = Creation(c());
  spawn.x = x;
  spawn.y = y;
  return Call<uint32_t>(sym::SpawnEffect, kind, layer, player);
}

std::vector<uint32_t> EffectManagerTest::List() {
  std::vector<uint32_t> list;
  // Emptiness goes by the count, because head may hold a stale value while the count is 0.
  if (Manager().count() == 0) return list;
  // A list that runs on past the pool's size has a loop.
  for (uint32_t r = Manager()->head; r != 0 && list.size() <= EffectManager::records(); r = EffectRecord(r)->next) {
    list.push_back(r);
  }
  return list;
}

uint32_t EffectManagerTest::NewHitEntry() {
  const uint32_t entry = Alloc(40);
  Poke<uint32_t>(entry + 8, 1);
  return entry;
}

}  // namespace orvane::module
