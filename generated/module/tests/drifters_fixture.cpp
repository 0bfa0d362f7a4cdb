/*
 * Puts recording doubles in place of routines the drifters call, so that a test can steer their
 * answers through flags and read back the arguments. The random generator keeps its module routine
 * and starts from a fixed seed, which lets a SeedModel follow its draws. The doubles capture the
 * fixture and read its flags at call time, so a flag may change between two calls.
 */
#include "generated/module/tests/drifters_fixture.h"

#include <cstring>

namespace orvane::module {

DrifterTest::DrifterTest(const BuildDescriptor& build) : EnemyTest(build) {
  UseGameSineTable();
  SetWord(sym::RandomSeed, kSeed);
  UseModuleRoutine(sym::RandomInt);
  for (CodeSymbol s : {sym::EnlistObject, sym::SpawnPooledEffect, sym::SpawnEffect, sym::SetObjectTarget,
                       sym::AwardKillScore, sym::PushSoundCommandC, sym::AnimScriptInterpreter}) {
    RegisterRoutine(ThisImage(), s);
  }
  RegisterRoutine(ThisImage(), sym::AddCollisionEntry, [this](PPCContext& c, uint8_t*) {
    c.r3 = list_full_ ? 0 : NewHitArea(static_cast<uint32_t>(c.r3));
  });
  RegisterRoutine(ThisImage(), sym::SpawnListObject, [this](PPCContext& c, uint8_t*) {
    // The spawn words are read during the call, since a later spawn can overwrite them; +16 comes
    // before +12 to match the field order of SpawnedPiece.
    SpawnedPiece p{static_cast<uint32_t>(c.r3),
                   static_cast<uint32_t>(c.r4),
                   static_cast<int32_t>(Peek<uint32_t>(Addr(sym::CreationWords))),
                   static_cast<int32_t>(Peek<uint32_t>(Addr(sym::CreationWords) + 8)),
                   Peek<uint32_t>(Addr(sym::CreationWords) + 16),
                   Peek<uint32_t>(Addr(sym::CreationWords) + 12),
                   pool_full_ ? 0 : Alloc(188)};
    // A refused spawn is recorded too, with record 0, so attempts can be counted.
    pieces_.push_back(p);
    c.r3 = p.record;
  });
  const auto fire = [this](CodeSymbol s) {
    RegisterRoutine(ThisImage(), s, [this, s](PPCContext& c, uint8_t*) {
      const uint32_t sp = static_cast<uint32_t>(c.r1);
      bullets_.push_back({Addr(s), static_cast<uint32_t>(c.r3), static_cast<uint32_t>(c.r4),
                          static_cast<int32_t>(c.r5), static_cast<int32_t>(c.r6), static_cast<int32_t>(c.r7),
                          static_cast<uint32_t>(c.r8),
                          {static_cast<uint32_t>(c.r9), static_cast<uint32_t>(c.r10), Peek<uint32_t>(sp + 84),
                           Peek<uint32_t>(sp + 92)}});
    });
  };
  fire(sym::FireEnemyBulletChecked);
  fire(sym::FireEnemyBulletVariant3);
  RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& c, uint8_t*) {
    // This routine takes no shooter, so each argument sits one register lower than in the fire
    // doubles.
    bullets_.push_back({Addr(sym::AllocBullet), 0, static_cast<uint32_t>(c.r3), static_cast<int32_t>(c.r4),
                        static_cast<int32_t>(c.r5), static_cast<int32_t>(c.r6), static_cast<uint32_t>(c.r7),
                        {}});
    c.r3 = bullet_pool_full_ ? 0 : Alloc(108);
  });
  RegisterRoutine(ThisImage(), sym::CopyBulletTemplate, [this](PPCContext& c, uint8_t*) {
    for (uint32_t k = 0; k < 18; ++k) templates_.push_back(Peek<uint32_t>(static_cast<uint32_t>(c.r4) + 4 * k));
    c.r3 = c.r3 != 0 ? 1 : 0;
  });
  RegisterRoutine(ThisImage(), sym::PlayersOutsideRadius,
                  [this](PPCContext& c, uint8_t*) { c.r3 = players_outside_; });
  RegisterRoutine(ThisImage(), sym::AimAngleToPlayer, [this](PPCContext& c, uint8_t*) { c.r3 = aim_; });
}

uint32_t DrifterTest::Node(uint32_t entry, uint32_t k) {
  // The chain hangs from +28 and each node's first word links to the next; past its end the walk
  // gives 0.
  uint32_t node = Peek<uint32_t>(entry + 28);
  for (uint32_t i = 0; i < k && node; ++i) node = Peek<uint32_t>(node);
  return node;
}

// Marks the map's bytes as taken, so a work-area allocation finds no block.
void DrifterTest::FillHeap() { std::memset(HostOf(Addr(sym::WorkBlockMap)), 1, 1500); }

}  // namespace orvane::module
