#pragma once
// Fixture of the trail shooter's tests: the layer-bound types' fixture with
// the shooter's kill object, its three offset tables filled with known
// bytes, recording doubles at the bullet routines (stack words included),
// the part routine, the item drop and the player iterator, and a script
// whose first step hands over speed 3 and heading 64.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "generated/module/tests/layer_targets_fixture.h"
#include "xrt/kit/args.h"

namespace orvane::module {

// Work words of the trail shooter.
inline constexpr uint32_t kTrailCourse = 0, kTrailX = 8, kTrailY = 12, kTrailSpeed = 16, kTrailHeading = 20,
                          kTrailAim = 24, kTrailFrame = 36, kTrailFrameCountdown = 40, kTrailShotCountdown = 44,
                          kTrailPause = 48, kTrailShots = 52, kTrailBurst = 56, kTrailHitPoints = 60,
                          kTrailPlayers = 64, kTrailColour = 68, kTrailHitFrames = 72, kTrailEntered = 76,
                          kTrailLayer = 80, kTrailInvulnerable = 84, kTrailBody = 88, kTrailKillerWord = 100,
                          kTrailKiller = 104, kTrailDrops = 108;
// Oscillator i's phase and value.
inline constexpr uint32_t TrailPhase(uint32_t i) { return 128 + 72 * i; }
inline constexpr uint32_t TrailSwing(uint32_t i) { return 136 + 72 * i; }

// A call of a bullet routine: its routine and its arguments.
struct TrailShot {
  uint32_t routine;
  std::vector<uint32_t> args;
};

class TrailShooterTest : public LayerTargetsTest {
 protected:
  static constexpr uint32_t kSeed = 0x13579BDF;

  explicit TrailShooterTest(const BuildDescriptor& build = kSelaRuzareraBuild) : LayerTargetsTest(build) {
    for (CodeSymbol s : {sym::SpawnItem, sym::SetVelocityFromAngle, sym::SpawnEffect}) RegisterRoutine(ThisImage(), s);
    RegisterRoutine(ThisImage(), sym::ScriptInterpreter, [this](PPCContext& c, uint8_t*) {
      const uint32_t object = static_cast<uint32_t>(c.r3);
      c.r3 = Call<uint32_t>(sym::StoreMoveEventA, 0u, 3, 64u, 0u, object);
    });
    RegisterRoutine(ThisImage(), sym::AimAtPlayer, [this](PPCContext& c, uint8_t*) { c.r3 = target_; });
    RegisterRoutine(ThisImage(), sym::RandomInt, [](PPCContext& c, uint8_t*) { c.r3 = 21; });
    UseModuleRoutine(sym::TurnAngleToward);
    RegisterRoutine(ThisImage(), sym::AddObjectPart, [this](PPCContext& c, uint8_t*) {
      std::array<uint32_t, 9> block{};
      for (uint32_t i = 0; i < 9; ++i) block[i] = Peek<uint32_t>(static_cast<uint32_t>(c.r4) + 4 * i);
      parts_.push_back(block);
      c.r3 = parts_.size();
    });
    // The iterator calls its routine once per player in play.
    RegisterRoutine(ThisImage(), sym::RunCallbackSlotC, [this](PPCContext& c, uint8_t*) {
      const uint32_t routine = static_cast<uint32_t>(c.r4), argument = static_cast<uint32_t>(c.r5);
      EXPECT_EQ(routine, Addr(sym::CountPlayerWord64));
      for (uint32_t p = 0; p < players_; ++p) Call(sym::CountPlayerWord64, PlayerRecord(p), argument);
      c.r3 = 0;
    });
    auto shooter = [this](CodeSymbol routine, unsigned args) {
      RegisterRoutine(ThisImage(), routine, [this, routine, args](PPCContext& c, uint8_t* b) {
        const uint64_t regs[8] = {c.r3, c.r4, c.r5, c.r6, c.r7, c.r8, c.r9, c.r10};
        TrailShot s{Addr(routine), {}};
        for (unsigned i = 0; i < args; ++i) {
          s.args.push_back(static_cast<uint32_t>(i < 8 ? regs[i] : xrt::LoadBE<uint64_t>(b, xrt::kit::detail::StackSlot(c, i))));
        }
        shots_.push_back(s);
        c.r3 = 0;
      });
    };
    shooter(sym::FireEnemyBullet, 9);
    shooter(sym::FireEnemyBulletChecked, 7);
    shooter(sym::FireEnemyBulletVariant6, 11);
    // Wing, gun and muzzle tables of known bytes.
    for (uint32_t i = 0; i < 64; ++i) Poke<int8_t>(Addr(sym::TrailShooterWingOffsets) + i, static_cast<int8_t>(i - 20));
    for (uint32_t i = 0; i < 66; ++i) Poke<int8_t>(Addr(sym::TrailShooterGunOffsets) + i, static_cast<int8_t>(30 - i));
    for (uint32_t i = 0; i < 64; ++i) Poke<int8_t>(Addr(sym::TrailShooterMuzzles) + i, static_cast<int8_t>(i - 32));
    PrepareKill();
    SetGameWord(144, 0x01000000);  // the player-state byte set
  }

  void Init() {
    Poke<uint32_t>(object_ + 2304, 0);
    for (uint32_t b = 0; b < 8; ++b) Poke<uint8_t>(Addr(sym::WorkBlockMap) + b, 0);
    Call(sym::TrailShooterInit, object_);
    work_ = TakenWork();
  }
  // The course and the player-state byte.
  void SetCourse(uint32_t course, bool engaged) {
    SetGameWord(84, course);
    SetGameWord(144, engaged ? 0x01000000 : 0);
  }
  void Update() { Call(sym::TrailShooterUpdate, object_); }
  void Attack() { Call(sym::TrailShooterAttack, object_); }
  uint32_t Hit(uint32_t flags, int32_t damage, uint32_t attacker) {
    return Call<uint32_t>(sym::TrailShooterHit, Words({flags, static_cast<uint32_t>(damage), attacker, 0, 0, 0, 0, 0}),
                          0u, object_);
  }
  int32_t W(uint32_t offset) { return static_cast<int32_t>(WorkWord(offset)); }
  uint32_t Body() { return WorkWord(kTrailBody); }
  uint32_t Box(uint32_t i) {
    uint32_t box = Peek<uint32_t>(Body() + 28);
    while (i-- > 0 && box) box = Peek<uint32_t>(box);
    return box;
  }
  std::vector<uint32_t> ItemKinds() {
    std::vector<uint32_t> kinds;
    for (const auto& call : CallsOf(sym::SpawnItem)) kinds.push_back(static_cast<uint32_t>(call.r[0]));
    return kinds;
  }

  uint32_t target_ = 256;
  uint32_t players_ = 1;
  std::vector<std::array<uint32_t, 9>> parts_;
  std::vector<TrailShot> shots_;
};

}  // namespace orvane::module
