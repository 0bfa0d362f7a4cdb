/*
 * Prepares a simulated game in which class J's routines run against known tables and recording
 * doubles. The constructor fills the tables and registers the doubles, then Init() places the
 * object and obtains its work area, which Hit() needs. Doubles return their results in r3 and read
 * the fixture's members when called, so a test can change entry_, aim_ or pools_full_ between
 * calls. Spawns and emitter blocks are copied at the moment of the call.
 */
#include "generated/module/tests/class_j_fixture.h"

namespace orvane::module {

ClassJTest::ClassJTest(const BuildDescriptor& build) : EnemyTest(build) {
  UseGameSineTable();
  SetWord(sym::RandomSeed, kSeed);
  UseModuleRoutine(sym::RandomInt);

  for (uint32_t k = 0; k < 8; ++k) SetWord(sym::UnitJDebrisKinds, 300 + k, k);
  for (uint32_t c = 0; c < 14; ++c) Poke<int8_t>(Addr(sym::UnitJCoreFrames) + c, CoreFrame(c));
  // The values run 0 to 12 and then start again, so entries 13 to 21 hold 0 to 8.
  for (uint32_t i = 0; i < 22; ++i) Poke<int8_t>(Addr(sym::UnitJStepTable) + i, StepValue(i));
  const DataSymbol tables[] = {sym::UnitJOffsetsA, sym::UnitJOffsetsB, sym::UnitJOffsetsC, sym::UnitJOffsetsD,
                               sym::UnitJOffsetsE, sym::UnitJOffsetsF, sym::UnitJOffsetsG, sym::UnitJOffsetsH};
  // Each count covers the frames the drawing test can select: 9 and 17 for aim frames 0..8 and
  // 0..16, 4, 6, 8 and 10 for multipliers 3, 5, 7 and 9, and 13 for unscaled step values 0..12.
  const uint32_t frames[] = {10, 4, 9, 17, 6, 8, 10, 13};
  for (uint32_t t = 0; t < 8; ++t) {
    for (uint32_t i = 0; i < frames[t]; ++i) {
      // Entries are pairs of signed bytes, x then y. The largest offset, 10 * 7 + 12 = 82, fits a
      // signed byte in both signs.
      Poke<int8_t>(Addr(tables[t]) + 2 * i, static_cast<int8_t>(TableDx(t, static_cast<int32_t>(i))));
      Poke<int8_t>(Addr(tables[t]) + 2 * i + 1, static_cast<int8_t>(TableDy(t, static_cast<int32_t>(i))));
    }
  }

  entry_ = NewHitArea(2);
  RegisterRoutine(ThisImage(), sym::RegisterHitEntry, [this](PPCContext& c, uint8_t*) { c.r3 = entry_; });
  RegisterRoutine(ThisImage(), sym::ScriptInterpreter, [](PPCContext& c, uint8_t*) { c.r3 = 1; });
  RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer, [this](PPCContext& c, uint8_t*) { c.r3 = aim_; });
  RegisterRoutine(ThisImage(), sym::AddObjectEmitter, [this](PPCContext& c, uint8_t*) {
    std::vector<uint32_t> words;
    for (uint32_t k = 0; k < 9; ++k) words.push_back(Peek<uint32_t>(static_cast<uint32_t>(c.r4) + 4 * k));
    emitter_blocks_.push_back(words);
    c.r3 = 0;
  });
  // These have no handler of their own; tests inspect their calls through CallsOf().
  for (CodeSymbol s : {sym::EnlistObject, sym::FireEnemyBullet, sym::FireEnemyBulletChecked, sym::PushSoundCommandC,
                       sym::SetVelocityFromAngle, sym::SetObjectTarget, sym::AwardKillScore}) {
    RegisterRoutine(ThisImage(), s);
  }
  RegisterRoutine(ThisImage(), sym::SpawnPooledEffect,
                  [this](PPCContext& c, uint8_t*) { RecordSpawn(kParticle, c, pools_full_ ? 0 : Alloc(32)); });
  RegisterRoutine(ThisImage(), sym::SpawnDelayedEffect,
                  [this](PPCContext& c, uint8_t*) { RecordSpawn(kMover, c, pools_full_ ? 0 : Alloc(188)); });
  RegisterRoutine(ThisImage(), sym::SpawnEffect, [this](PPCContext& c, uint8_t*) { RecordSpawn(kEffect, c, 0); });
}

// The creation words are shared by successive spawns, so they are read now. The first argument
// must also be saved before r3 is overwritten with the result.
void ClassJTest::RecordSpawn(Spawner spawner, PPCContext& c, uint32_t record) {
  const uint32_t at = Addr(sym::CreationWords);
  spawned_.push_back({spawner, static_cast<uint32_t>(c.r3), static_cast<uint32_t>(c.r4), Peek<int32_t>(at),
                      Peek<int32_t>(at + 8), Peek<uint32_t>(at + 12), Peek<uint32_t>(at + 16), record});
  c.r3 = record;
}

void ClassJTest::Init(uint32_t mode, uint8_t state, int32_t x, int32_t y) {
  Poke<uint32_t>(game_block_ + 84, mode);
  Poke<uint8_t>(game_block_ + 144, state);
  Poke<int32_t>(object_ + 32, x);
  Poke<int32_t>(object_ + 36, y);
  Poke<int32_t>(object_ + 100, 2);
  Poke<int32_t>(object_ + 168, 130);
  Poke<int32_t>(object_ + 172, -1);
  Poke<uint32_t>(object_ + 2300, game_block_);
  // Cleared first, so that work_ becomes 0 if the init stores no work area.
  Poke<uint32_t>(object_ + 2304, 0);
  Call(sym::UnitJInit, object_);
  work_ = Peek<uint32_t>(object_ + 2304);
}

uint32_t ClassJTest::Hit(int32_t damage, uint32_t attacker) {
  const uint32_t hit = Alloc(32);
  Poke<int32_t>(hit + 4, damage);
  Poke<uint32_t>(hit + 8, attacker);
  return Call<uint32_t>(sym::UnitJHit, hit, 0u, work_);
}

uint32_t ClassJTest::NewAttacker(uint32_t chain, uint32_t word_a, uint32_t word_b) {
  const uint32_t player = Alloc(1024);
  Poke<uint32_t>(player + 20, chain);
  // The offsets of both words come from the build descriptor, so they aren't fixed here.
  Poke<uint32_t>(player + Build().hit_source_words.b, word_a);
  Poke<uint32_t>(player + Build().hit_source_words.c, word_b);
  return player;
}

}  // namespace orvane::module
