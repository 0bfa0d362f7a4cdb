/*
 * Sets up the machine the attacker's routines run on and the doubles they call. The constructor
 * registers lambdas that log arguments into the fixture's vectors or just answer, and the failure
 * flags are read at each call, so a test can flip them after construction. Spawn fills in the
 * record, then Init runs the module's init on it and fetches the work address, so Spawn has to
 * come first. SeedAfter and ShotsOf turn a seed and the log into values a test can compare.
 */
#include "generated/module/tests/two_bar_fixture.h"

#include "xrt/kit/args.h"

namespace orvane::module {

TwoBarTest::TwoBarTest(const BuildDescriptor& build) : EnemyTest(build) {
  UseGameSineTable();
  UseModuleRoutine(sym::RandomInt);
  SetWord(sym::RandomSeed, 0x2468ACE1);

  RegisterRoutine(ThisImage(), sym::AddCollisionEntry, [this](PPCContext& ctx, uint8_t*) {
    if (collision_full_) {
      ctx.r3 = 0;
      return;
    }
    // An entry without a box is 40 bare bytes; otherwise NewHitArea builds one. Both carry the
    // second argument at +16.
    const uint32_t entry = entry_without_box_ ? Alloc(40) : NewHitArea(static_cast<uint32_t>(ctx.r3));
    Poke<uint32_t>(entry + 16, static_cast<uint32_t>(ctx.r4));
    ctx.r3 = entry;
  });
  RegisterRoutine(ThisImage(), sym::AnimScriptInterpreter, [this](PPCContext& ctx, uint8_t*) {
    const auto record = static_cast<uint32_t>(ctx.r3);
    const uint32_t work = Peek<uint32_t>(record + 2304);
    script_steps_.push_back({Peek<uint32_t>(record + 76), Peek<uint32_t>(record + 96), Peek<uint32_t>(record + 80),
                             Peek<int32_t>(work + kPosX)});
    ctx.r3 = 1;
  });
  RegisterRoutine(ThisImage(), sym::AddObjectSubEntry, [this](PPCContext& ctx, uint8_t*) {
    std::vector<uint32_t> words;
    for (uint32_t i = 0; i < 9; ++i) words.push_back(Peek<uint32_t>(static_cast<uint32_t>(ctx.r4) + 4 * i));
    sub_entries_.push_back(words);
    // The answer is the count after the push, so the first block gets 1 and not 0.
    ctx.r3 = static_cast<uint32_t>(sub_entries_.size());
  });
  RegisterRoutine(ThisImage(), sym::EnlistObject);
  RegisterRoutine(ThisImage(), sym::AwardKillScore, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 1; });
  RegisterRoutine(ThisImage(), sym::PushSoundCommandB, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 1; });
  RegisterRoutine(ThisImage(), sym::PushSoundCommandC, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 1; });
  RegisterRoutine(ThisImage(), sym::SetVelocityFromAngle, [](PPCContext& ctx, uint8_t*) {
    ctx.r3 = ctx.r3 != 0 ? 1 : 0;
  });

  auto spawner = [this](CodeSymbol routine, uint32_t size) {
    // The inner lambda outlives this call, so routine and size are captured by value.
    RegisterRoutine(ThisImage(), routine, [this, routine, size](PPCContext& ctx, uint8_t*) {
      const uint32_t record = pools_full_ ? 0 : Alloc(size);
      const uint32_t spawn = Addr(sym::CreationWords);
      // Both spawners read the same creation words, so these are copied now; a refused spawn is
      // logged too, with record 0.
      spawned_.push_back({Addr(routine), static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4), record,
                          Peek<int32_t>(spawn), Peek<int32_t>(spawn + 8), Peek<uint32_t>(spawn + 12),
                          Peek<uint32_t>(spawn + 16)});
      ctx.r3 = record;
    });
  };
  spawner(sym::SpawnListObject, 188);
  spawner(sym::SpawnPooledEffect, 56);

  auto shooter = [this](CodeSymbol routine, int args) {
    RegisterRoutine(ThisImage(), routine, [this, routine, args](PPCContext& ctx, uint8_t* b) {
      TwoBarShot s{Addr(routine), {}};
      const uint64_t regs[8] = {ctx.r3, ctx.r4, ctx.r5, ctx.r6, ctx.r7, ctx.r8, ctx.r9, ctx.r10};
      for (int i = 0; i < args; ++i) {
        // Eight arguments come in r3 to r10 and the rest from 64-bit big-endian stack slots: with
        // 9 arguments, index 8 is the one read from the stack. Only the low 32 bits are kept.
        s.args[i] = static_cast<uint32_t>(i < 8 ? regs[i] : xrt::LoadBE<uint64_t>(b, xrt::kit::detail::StackSlot(ctx, i)));
      }
      shots_.push_back(s);
      ctx.r3 = 0x5A5A;
    });
  };
  shooter(sym::FireEnemyBullet, 9);
  shooter(sym::FireEnemyBulletChecked, 7);
  shooter(sym::FireEnemyBulletAlt, 11);
  RegisterRoutine(ThisImage(), sym::AimAngleToPlayer, [this](PPCContext& ctx, uint8_t*) {
    // Aiming goes into the same log as the shots, which keeps their relative order.
    shots_.push_back({Addr(sym::AimAngleToPlayer), {static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4),
                                                     static_cast<uint32_t>(ctx.r5)}});
    ctx.r3 = aim_;
  });
  RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& ctx, uint8_t*) {
    shots_.push_back({Addr(sym::AllocBullet),
                      {static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4), static_cast<uint32_t>(ctx.r5),
                       static_cast<uint32_t>(ctx.r6), static_cast<uint32_t>(ctx.r7)}});
    ctx.r3 = bullets_full_ ? 0 : Alloc(108);
  });
  RegisterRoutine(ThisImage(), sym::CopyBulletTemplate, [this](PPCContext& ctx, uint8_t*) {
    // Word 0 is the bullet's address, 0 when the pool was full, so template word n sits at index n
    // + 1.
    std::vector<uint32_t> words{static_cast<uint32_t>(ctx.r3)};
    for (uint32_t i = 0; i < 18; ++i) words.push_back(Peek<uint32_t>(static_cast<uint32_t>(ctx.r4) + 4 * i));
    templates_.push_back(words);
    ctx.r3 = ctx.r3 != 0 ? 1 : 0;
  });
  RegisterRoutine(ThisImage(), sym::StartListedObject, [this](PPCContext& ctx, uint8_t*) {
    Child child{static_cast<uint32_t>(ctx.r3), static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5), {}};
    for (uint32_t k = 0; k < 11; ++k) child.words[k] = Peek<uint32_t>(static_cast<uint32_t>(ctx.r6) + 4 * k);
    children_.push_back(child);
    ctx.r3 = table_full_ ? 0 : Alloc(2336);
  });
}

void TwoBarTest::Spawn(int32_t x, int32_t y, int32_t layer) {
  Poke<int32_t>(object_ + 32, x);
  Poke<int32_t>(object_ + 36, y);
  Poke<int32_t>(object_ + 100, layer);
  Poke<uint32_t>(object_ + 64, Addr(sym::Unit29_132_Init));
  // As a signed word this is -1, a negative draw-order override, so the burst falls back on the
  // base order.
  Poke<uint32_t>(object_ + 172, 0xFFFFFFFF);
  Poke<uint32_t>(object_ + 184, 0);
}

void TwoBarTest::Init(uint32_t mode, uint8_t state) {
  SetMode(mode);
  SetPlayerState(state);
  Call(sym::Unit29_132_Init, object_);
  work_ = Peek<uint32_t>(object_ + 2304);
}

uint32_t TwoBarTest::SeedAfter(uint32_t seed, uint32_t draws) {
  // Unsigned arithmetic wraps at 32 bits: one draw from seed 1 leaves 1103527590, and zero draws
  // return the seed.
  for (uint32_t i = 0; i < draws; ++i) seed = seed * 1103515245u + 12345u;
  return seed;
}

std::vector<TwoBarShot> TwoBarTest::ShotsOf(CodeSymbol routine) const {
  std::vector<TwoBarShot> out;
  const uint32_t address = ThisImage().Address(routine);
  for (const TwoBarShot& s : shots_) {
    if (s.routine == address) out.push_back(s);
  }
  return out;
}

}  // namespace orvane::module
