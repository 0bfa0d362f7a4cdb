#pragma once
// Fixture of the dropping launcher's and the swarm drone's tests: the enemy
// fixture's game block and sprites, a clean work-block heap, and doubles at
// the hit-target pool, the spawners, the bullet and score routines, the
// player tests and the script interpreter, which record their calls. The
// spawners hand out fresh records unless told to fail.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/tests/composite_task_fixture.h"
#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {

class LauncherTest : public EnemyTest {
 protected:
  static constexpr uint32_t kAttachKey = 0x77;
  static constexpr uint32_t kSeed = 0x13579BDF;
  static constexpr int32_t kPx = 0x10000;

  explicit LauncherTest(const BuildDescriptor& build = kSelaRuzareraBuild) : EnemyTest(build) {
    FreeHeaps();
    UseGameSineTable();
    SetWord(sym::RandomSeed, kSeed);
    RegisterRoutine(ThisImage(), sym::RegisterHitEntry, [this](PPCContext& c, uint8_t*) {
      c.r3 = hit_fails ? 0 : NewHitArea(static_cast<uint32_t>(c.r3));
    });
    RegisterRoutine(ThisImage(), sym::SpawnDelayedEffect, [this](PPCContext& c, uint8_t*) {
      c.r3 = spawns_fail ? 0 : Alloc(180);
      effects.push_back(static_cast<uint32_t>(c.r3));
    });
    for (CodeSymbol s : {sym::SpawnPooledEffect, sym::SpawnLayerSprite, sym::SpawnEffect}) {
      RegisterRoutine(ThisImage(), s, [this](PPCContext& c, uint8_t*) { c.r3 = spawns_fail ? 0 : Alloc(180); });
    }
    RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& c, uint8_t*) { c.r3 = Alloc(64); });
    RegisterRoutine(ThisImage(), sym::AddObjectEmitter, [](PPCContext& c, uint8_t*) { c.r3 = kAttachKey; });
    RegisterRoutine(ThisImage(), sym::IsAwayFromPlayersBy,
                    [this](PPCContext& c, uint8_t*) { c.r3 = static_cast<int32_t>(c.r5) <= away_within ? 0 : 1; });
    RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer, [this](PPCContext& c, uint8_t*) { c.r3 = aim; });
    RegisterRoutine(ThisImage(), sym::ScriptInterpreter, [](PPCContext& c, uint8_t*) { c.r3 = 1; });
    RegisterRoutine(ThisImage(), sym::StartListedObject, [this](PPCContext& c, uint8_t*) {
      Start s{static_cast<uint32_t>(c.r3), static_cast<int32_t>(c.r4), static_cast<int32_t>(c.r5), {}};
      std::memcpy(s.block, HostOf(static_cast<uint32_t>(c.r6)), sizeof(s.block));
      starts.push_back(s);
      c.r3 = 0;
    });
    for (CodeSymbol s : {sym::SetObjectTarget, sym::SetObjectTargetTwoWords, sym::SetVelocityFromAngle,
                         sym::AwardKillScore, sym::PushSoundCommandC, sym::FireEnemyBulletChecked,
                         sym::CopyBulletTemplate, sym::SetRequestWord, sym::ApplyRequestWord,
                         sym::SetObjectEmitterPriority, sym::ApplyLayerScroll}) {
      RegisterRoutine(ThisImage(), s);
    }
    attacker = PlayerRecord(0);
    Poke<uint32_t>(attacker + 20, 0x21);
    for (uint32_t offset : {164u, 168u, 176u, 184u, 196u}) Poke<uint32_t>(attacker + offset, 0x1000 + offset);
  }

  // A drone start: type, position and the block's eleven words.
  struct Start {
    uint32_t type;
    int32_t x, y;
    uint8_t block[44];
    uint32_t Word(uint32_t i) const {
      return static_cast<uint32_t>(block[4 * i]) << 24 | static_cast<uint32_t>(block[4 * i + 1]) << 16 |
             static_cast<uint32_t>(block[4 * i + 2]) << 8 | block[4 * i + 3];
    }
  };

  uint32_t Work(uint32_t record) { return Peek<uint32_t>(record + 2304); }
  int32_t Int(uint32_t address) { return Peek<int32_t>(address); }
  void SetMode(uint32_t mode) { SetGameWord(84, mode); }
  void SetPlayerState(uint8_t state) { Poke<uint8_t>(game_block_ + 144, state); }
  // A hit record of `damage` from the attacker, or from no one.
  uint32_t Hit(int32_t damage, bool with_attacker = true) {
    return Words({0, static_cast<uint32_t>(damage), with_attacker ? attacker : 0u, 0, 0, 0, 0, 0});
  }
  // The first box of a hit target, and its hit bits set as the collision
  // pass leaves them.
  uint32_t FirstBox(uint32_t entry) { return Peek<uint32_t>(entry + 28); }
  void MarkHit(uint32_t entry, uint32_t bits = 1) { Poke<uint32_t>(FirstBox(entry) + 20, bits); }
  // The random draws a test expects, in order.
  HostSeed seed{kSeed};
  uint32_t Seed() { return WordAt(sym::RandomSeed); }

  bool hit_fails = false, spawns_fail = false;
  int32_t away_within = 0;  // players count as near within this reach
  uint32_t aim = 256;
  uint32_t attacker = 0;
  std::vector<uint32_t> effects;
  std::vector<Start> starts;
};

}  // namespace orvane::module
