/*
 * Prepares an owner object with its work area and replaces the guest routines the satellites call
 * with doubles. The doubles record their arguments in the fixture's log or lists, or answer with
 * values set beforehand, so a test sets the members, calls a satellite routine and compares what
 * was recorded.
 */
#include "generated/module/tests/satellite_fixture.h"

#include <string>

namespace orvane::module {
namespace {

// Keeps the low 32 bits of the register, so 0xFFFFFFF4 prints as -12.
std::string Signed(uint64_t r) { return std::to_string(static_cast<int32_t>(r)); }

}  // namespace

SatelliteTest::SatelliteTest() : EnemyTest(*GetParam()) {
  shift_ = GetParam() == &kSelaNormalBuild ? 4 : 0;
  work_ = Alloc(0xC600);
  // The owner and the work area point at each other. The satellite routines are handed the owner,
  // while the table they work on lies in the work area.
  Poke<uint32_t>(object_ + 2304, work_);
  Poke<uint32_t>(work_, object_);

  RegisterRoutine(ThisImage(), sym::FireEnemyBullet, [this](PPCContext& c, uint8_t*) {
    EXPECT_EQ(c.r3, object_);
    // r5 and r6 are not logged, so a comparison of the log says nothing about them.
    log_.push_back("bullet " + Signed(c.r4) + " " + Signed(c.r7) + " " + Signed(c.r8) + " " +
                   Signed(c.r9) + " " + Signed(c.r10));
  });
  RegisterRoutine(ThisImage(), sym::FireEnemyBulletChecked, [this](PPCContext& c, uint8_t*) {
    EXPECT_EQ(c.r3, object_);
    log_.push_back("checked " + Signed(c.r4) + " " + Signed(c.r7) + " " + Signed(c.r8) + " " +
                   Signed(c.r9));
  });
  RegisterRoutine(ThisImage(), sym::FireEnemyBulletBasic, [this](PPCContext& c, uint8_t*) {
    EXPECT_EQ(c.r3, object_);
    std::string s = "basic " + Signed(c.r4) + " " + Signed(c.r7) + " " + Signed(c.r8) + " [";
    for (uint32_t k = 0; k < 9; ++k) {
      s += (k ? " " : "") + Signed(Peek<uint32_t>(static_cast<uint32_t>(c.r9) + 8 + 4 * k));
    }
    log_.push_back(s + "]");
  });
  RegisterRoutine(ThisImage(), sym::StartObjectMotion, [this](PPCContext& c, uint8_t*) {
    EXPECT_EQ(c.r3, object_);
    // Drops the 16-bit fraction: 14222592 is logged as 217.
    log_.push_back("aim " + Signed(c.r4 >> 16) + " " + Signed(c.r5 >> 16));
    c.r3 = kAim;
  });
  RegisterRoutine(ThisImage(), sym::RandomInt, [this](PPCContext& c, uint8_t*) {
    draws_.push_back(static_cast<uint32_t>(c.r3));
    c.r3 = 0;
    if (!randoms_.empty()) {
      c.r3 = randoms_.front();
      randoms_.pop_front();
    }
  });
  RegisterRoutine(ThisImage(), sym::GetLayerDrift, [this](PPCContext& c, uint8_t*) {
    EXPECT_EQ(c.r3, 1u);
    c.r3 = static_cast<uint32_t>(drift_);
  });
  RegisterRoutine(ThisImage(), sym::SpawnRingRecord, [this](PPCContext& c, uint8_t*) {
    log_.push_back("spawn " + Signed(c.r3) + " " + Signed(c.r4));
    c.r3 = 0;
    if (!ring_full_) {
      c.r3 = Alloc(192);
      spawned_.push_back(static_cast<uint32_t>(c.r3));
    }
  });
  RegisterRoutine(ThisImage(), sym::PushSoundCommandC, [this](PPCContext& c, uint8_t*) {
    log_.push_back("sound " + Signed(c.r3) + " " + Signed(c.r4) + " " + Signed(c.r5) + " " +
                   Signed(c.r6));
  });
}

// Writes just these four words. The rest of the entry keeps its former values, so a test that
// reuses an entry must set the others itself.
void SatelliteTest::SetEntry(uint32_t i, uint32_t kind, int32_t x, int32_t y) {
  SetEntryWord(i, 0, 1);
  SetEntryWord(i, 4, static_cast<int32_t>(kind));
  SetEntryWord(i, 12, x * kUnit);
  SetEntryWord(i, 16, y * kUnit);
}

}  // namespace orvane::module
