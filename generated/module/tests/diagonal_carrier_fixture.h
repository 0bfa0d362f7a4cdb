#pragma once
// Fixture of the diagonal carrier's tests: the scripted units' doubles, a
// listed-object start that logs its block and answers a record (or 0), a
// bullet manager for the carrier's cancel, and the carrier's work words at
// the offsets of the library in force.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/bullets/bullet_manager.h"
#include "generated/module/tests/scripted_unit_fixture.h"

namespace orvane::module::diagonal_carrier_tests {

using scripted_unit_tests::kPx;
using scripted_unit_tests::U;

// Work-area words, at the base library's offsets.
namespace dc {
inline constexpr uint32_t kX = 4, kY = 8, kCentre = 12, kPath = 20, kPathSet = 92, kDamageA = 96, kDamageB = 100,
                          kKept = 104, kPoolBAttacker = 144, kPoolBState = 168, kPoolBKill = 172, kDead = 176,
                          kDone = 180, kSpeed = 308, kDirection = 312, kInitial = 316, kFacing = 320, kRoll = 324,
                          kAnimA = 328, kAnimB = 340, kAnimC = 352, kTurretFrame = 364, kTurretAngle = 368,
                          kTurretTarget = 372, kLean = 376, kLeanTarget = 380, kLeanHold = 384, kLeanRamp = 388,
                          kLeanCountdown = 392, kAnimAState = 400, kAnimBState = 404, kTurretOn = 408, kStage = 412,
                          kSeriesDelay = 416, kSeriesReload = 420, kVolleyCountdown = 424, kVolleyReload = 428,
                          kVolleysLeft = 432, kVolleys = 436, kSpread = 440, kOriginExtra = 444, kLaunchCountdown = 448,
                          kLaunchReload = 452, kLaunchesLeft = 456, kLaunches = 460, kPulseCountdown = 464,
                          kPulseReload = 468, kMode0Words = 472, kPulseCount = 480, kPulse = 484, kPulseSwing = 488, kHealthA = 492,
                          kHealthB = 496, kSpawnA = 500, kSpawnB = 504, kTintA = 508, kFlashA = 512, kSeen = 516,
                          kLayer = 520, kShape = 524, kTintB = 528, kFlashB = 532, kTarget = 544, kSway = 552,
                          kTrail = 840, kPhase = 1032, kTimer = 1036, kDebrisCountdown = 1040, kDebrisReload = 1044,
                          kDebrisRow = 1048, kSoundCountdown = 1052, kDeathDone = 1060, kRequest = 1064,
                          kEndValue = 1068, kMode = 1072, kKillerWord = 1076, kKiller = 1080, kKillerA = 1084,
                          kKillerB = 1088;
inline constexpr uint32_t kSize = 1092;
}  // namespace dc

inline constexpr uint32_t kNormal = 0x808080, kFlash = 0xC0C000, kBlink = 0xFF1010;

class CarrierTest : public scripted_unit_tests::ScriptedUnitTest {
 protected:
  explicit CarrierTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ScriptedUnitTest(build) {
    RegisterRoutine(ThisImage(), sym::StartListedObject, [this](PPCContext& c, uint8_t*) {
      Listed l{static_cast<uint32_t>(c.r3), static_cast<int32_t>(c.r4), static_cast<int32_t>(c.r5), {}};
      for (uint32_t k = 0; k < 11; ++k) l.block[k] = Peek<uint32_t>(static_cast<uint32_t>(c.r6) + 4 * k);
      listed_.push_back(l);
      c.r3 = listed_refused_ ? 0 : Alloc(16);
    });
    RegisterRoutine(ThisImage(), sym::SetObjectTargetTwoWords);
    manager_ = Alloc(BulletManager::Size());
    SetWord(sym::BulletManagerPtr, manager_);
    script_.speed = 6;
    script_.angle = 300;
  }

  // The address of a work word given at its base-library offset.
  uint32_t At(uint32_t offset) { return work_ + offset + (offset >= 136 ? Build().diagonal_carrier_shift : 0); }
  uint32_t Get(uint32_t offset) { return Peek<uint32_t>(At(offset)); }
  int32_t GetS(uint32_t offset) { return static_cast<int32_t>(Get(offset)); }
  void Set(uint32_t offset, uint32_t value) { Poke<uint32_t>(At(offset), value); }
  void SetS(uint32_t offset, int32_t value) { Poke<int32_t>(At(offset), value); }

  // A carrier made by the init in game mode `mode`, the logs cleared.
  void Spawn(uint32_t mode = 1, uint8_t state = 1) {
    RunInit(sym::DiagonalCarrierInit, mode, state);
    ClearLogs();
  }
  // A carrier laid out by hand for the libraries whose init is their own:
  // its owner, position (100, 200), two-box target, layer 1, facing 320 and
  // the pools' health.
  void LayOut(int32_t health_a = 100, int32_t health_b = 100, uint32_t mode = 1) {
    SetMode(mode, 1);
    work_ = Alloc(dc::kSize + 16);
    Poke<uint32_t>(object_ + 2304, work_);
    Poke<uint32_t>(object_ + 2304 + 12, dc::kSize + Build().diagonal_carrier_shift);
    Set(0, object_);
    SetS(dc::kX, 100 * kPx);
    SetS(dc::kY, 200 * kPx);
    entry_ = NewHitArea(2);
    Poke<uint32_t>(entry_ + 8, 1);
    Set(dc::kTarget, entry_);
    Set(dc::kLayer, 1);
    Set(dc::kFacing, 320);
    Set(dc::kMode, mode);
    SetS(dc::kHealthA, health_a);
    SetS(dc::kSpawnA, health_a);
    SetS(dc::kHealthB, health_b);
    SetS(dc::kSpawnB, health_b);
    for (uint32_t k = 0; k < 24; ++k) {
      SetS(dc::kTrail + 8 * k, 100 * kPx);
      SetS(dc::kTrail + 8 * k + 4, 200 * kPx);
    }
  }
  void Update() { Call(sym::DiagonalCarrierUpdate, object_); }
  void Draw() { Call(sym::DiagonalCarrierDraw, object_); }
  void Fire(uint32_t mode) {
    const CodeSymbol routines[] = {sym::DiagonalCarrierFireMode0, sym::DiagonalCarrierFireMode1,
                                   sym::DiagonalCarrierFireMode2};
    Call(routines[mode], object_);
  }
  uint32_t OnHit(uint32_t hit) { return Call<uint32_t>(sym::DiagonalCarrierOnHit, hit, Box() + 24, object_); }
  uint32_t SecondBox() { return Peek<uint32_t>(Box()); }
  // A hit message of `damage` from `attacker` whose other words are
  // numbered, nine words long.
  uint32_t Message(uint32_t damage, uint32_t attacker = 0) {
    const uint32_t hit = Alloc(36);
    for (uint32_t k = 0; k < 9; ++k) Poke<uint32_t>(hit + 4 * k, 0x500 + k);
    Poke<uint32_t>(hit + 4, damage);
    Poke<uint32_t>(hit + 8, attacker);
    return hit;
  }
  uint32_t AnimatorDone() { return WordAt(sym::AnimatorDoneWord); }
  BulletManager Manager() { return BulletManager(manager_); }

  bool listed_refused_ = false;
  uint32_t manager_ = 0;
};

}  // namespace orvane::module::diagonal_carrier_tests
