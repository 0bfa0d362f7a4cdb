#pragma once
// Fixture of the two-bar attacker's tests: its record in the object table,
// a game block, a sine table of 4096 sin(2 pi i / 512) truncated, and
// recording doubles at everything the attacker reaches outside its own
// routines (work blocks and memset stay the module's).

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/objects/game_block.h"
#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {

// A call of the bullet family or of the object starter, with its arguments
// (stack words included).
struct TwoBarShot {
  uint32_t routine;
  uint32_t args[11];
  int32_t Arg(int i) const { return static_cast<int32_t>(args[i]); }
};

class TwoBarTest : public EnemyTest {
 protected:
  // Work-area offsets the tests read.
  static constexpr uint32_t kPosX = 4, kPosY = 8, kMoveSpeed = 32, kMoveAngle = 44;
  static constexpr uint32_t kSecondBar = 140, kHitPoints = 144, kSecondBarHitPoints = 148, kBarFull = 152;
  static constexpr uint32_t kTint = 156, kAttackEnabled = 164, kLayer = 168, kHitEntry = 172;
  static constexpr uint32_t kChildrenLaunched = 180, kGraceTimer = 1792, kDeathState = 2372;
  static constexpr uint32_t kChildAlive = 572, kFinalHit = 568, kKillFlag = 2408, kKillClear = 2412;
  static constexpr uint32_t kParts = 1796, kPartSize = 72;
  static constexpr uint32_t kSweepLeft = 288, kSweepRight = 400;

  static constexpr int32_t kSpawnX = 120 * kUnit, kSpawnY = 80 * kUnit;

  explicit TwoBarTest(const BuildDescriptor& build = kSelaRuzareraBuild);

  // The attacker's record as StartListedObject leaves it at (x, y) on
  // `layer`, then its init run under `mode` and player-state byte `state`.
  void Spawn(int32_t x = kSpawnX, int32_t y = kSpawnY, int32_t layer = 2);
  void Init(uint32_t mode = 1, uint8_t state = 1);
  void SetMode(uint32_t mode) { SetGameWord(84, mode); }
  void SetPlayerState(uint8_t state) { Poke<uint8_t>(game_block_ + 144, state); }
  // Runs the routine in the record's slot at `offset`.
  void RunSlot(uint32_t offset) {
    GuestContext c = Guest();
    c.Call(Peek<uint32_t>(object_ + offset), object_);
  }
  int32_t W(uint32_t offset) { return static_cast<int32_t>(WorkWord(offset)); }

  // The seed as `draws` calls of RandomInt leave it from `seed`.
  static uint32_t SeedAfter(uint32_t seed, uint32_t draws);

  uint32_t Released() { return Peek<uint32_t>(Addr(sym::HitRemovalCount)); }
  void SetReleased(uint32_t n) { Poke<uint32_t>(Addr(sym::HitRemovalCount), n); }

  // Calls of the bullet family and the aiming routine, in order.
  std::vector<TwoBarShot> shots_;
  std::vector<TwoBarShot> ShotsOf(CodeSymbol routine) const;
  void ClearShots() { shots_.clear(); }

  // What the doubles answer.
  bool collision_full_ = false;   // AddCollisionEntry finds no entry
  bool entry_without_box_ = false;
  bool pools_full_ = false;       // the spawners make nothing
  bool table_full_ = false;       // StartListedObject finds no record
  bool bullets_full_ = false;     // AllocBullet finds no entry
  uint32_t aim_ = 100;            // what AimAngleToPlayer answers

  // The records the spawners handed out, with the spawn words at the call.
  struct Spawned {
    uint32_t routine, kind, order, record;
    int32_t x, y;
    uint32_t number, spawn_kind;
  };
  std::vector<Spawned> spawned_;
  // The nine words of each sub-entry block, and the record and the work's
  // state as the script step found them.
  std::vector<std::vector<uint32_t>> sub_entries_;
  struct ScriptStep {
    uint32_t event_routine, running, word_80;
    int32_t pos_x;
  };
  std::vector<ScriptStep> script_steps_;
  std::vector<std::vector<uint32_t>> templates_;
  // The children StartListedObject was asked for, with their blocks.
  struct Child {
    uint32_t kind;
    int32_t x, y;
    uint32_t words[11];
  };
  std::vector<Child> children_;
};

}  // namespace orvane::module
