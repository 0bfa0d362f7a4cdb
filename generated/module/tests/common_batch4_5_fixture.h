#pragma once
// Fixture of the common build's tri-gun, snap-turret, ring-burst, quad-gun
// and brood-carrier routines: the enemy fixture under one library's
// descriptor, with a recording bullet pool (every request taken, with the
// frame it was taken in, a fresh 108-byte entry or none once the pool is
// told it is full, and the template's owner and stray bytes) and a test
// routine that runs an attack routine for some frames.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {
namespace {

class CommonBatch45Test : public EnemyTest {
 protected:
  // A request taken from the pool.
  struct Taken {
    uint32_t frame, kind;
    int32_t x, y, parameter;
    uint32_t angle;
    uint32_t entry;       // 0: the pool was full
    uint32_t copied = 0;  // the entry the template call was given, +1 (0: no call)
    uint32_t owner = 0;   // the template's word +0
    uint32_t stray = 0;   // template bytes past +4 that are not 0
  };

  explicit CommonBatch45Test(const BuildDescriptor& build = kSelaNormalBuild) : EnemyTest(build) {
    RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& c, uint8_t*) {
      const uint32_t entry = pool_full_ ? 0 : Alloc(108);
      taken_.push_back({frame_, static_cast<uint32_t>(c.r3), static_cast<int32_t>(c.r4),
                        static_cast<int32_t>(c.r5), static_cast<int16_t>(static_cast<uint32_t>(c.r6)),
                        static_cast<uint32_t>(c.r7), entry});
      c.r3 = entry;
    });
    RegisterRoutine(ThisImage(), sym::CopyBulletTemplate, [this](PPCContext& c, uint8_t*) {
      ASSERT_FALSE(taken_.empty());
      Taken& t = taken_.back();
      const uint32_t block = static_cast<uint32_t>(c.r4);
      t.copied = static_cast<uint32_t>(c.r3) + 1;
      t.owner = Peek<uint32_t>(block);
      for (uint32_t i = 4; i < 72; ++i) t.stray += Peek<uint8_t>(block + i) != 0 ? 1 : 0;
      c.r3 = 1;
    });
    RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer, [this](PPCContext& c, uint8_t*) {
      aims_.push_back({static_cast<int32_t>(c.r4), static_cast<int32_t>(c.r5)});
      c.r3 = aim_;
    });
    DirtyStack();
  }

  // The entry's state byte and a 16-bit word of it.
  uint8_t State(const Taken& t) { return Peek<uint8_t>(t.entry); }
  uint16_t Half(const Taken& t, uint32_t offset) { return Peek<uint16_t>(t.entry + offset); }

  // Runs `routine` on the fixture's object for `frames` frames, numbered on
  // from the last run.
  void Run(CodeSymbol routine, uint32_t frames) {
    for (uint32_t f = 0; f < frames; ++f) {
      ++frame_;
      Call(routine, object_);
    }
  }
  std::vector<Taken> TakenIn(uint32_t frame) const {
    std::vector<Taken> out;
    for (const Taken& t : taken_) {
      if (t.frame == frame) out.push_back(t);
    }
    return out;
  }
  std::vector<uint32_t> Frames() const {
    std::vector<uint32_t> out;
    for (const Taken& t : taken_) {
      if (out.empty() || out.back() != t.frame) out.push_back(t.frame);
    }
    return out;
  }
  void ClearWork(uint32_t size = 2048) { std::memset(base() + work_, 0, size); }
  static uint32_t U(int32_t v) { return static_cast<uint32_t>(v); }
  void SetWorkInt(uint32_t offset, int32_t value) { SetWorkWord(offset, static_cast<uint32_t>(value)); }
  int32_t WorkInt(uint32_t offset) { return static_cast<int32_t>(WorkWord(offset)); }

  struct Point {
    int32_t x, y;
  };
  std::vector<Taken> taken_;
  std::vector<Point> aims_;
  uint32_t frame_ = 0, aim_ = 200;
  bool pool_full_ = false;
};

}  // namespace
}  // namespace orvane::module
