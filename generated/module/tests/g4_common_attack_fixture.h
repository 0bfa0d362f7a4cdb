#pragma once
// The group-4 composite enemy's common attack tasks on the attack sub-task
// fixture: a work area as large as the first character's normal module's,
// the gun points the draw task publishes, and a bullet pool double whose
// requests are read back after the run (kind, point, parameter, angle, and
// the words the routine wrote into them).
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/tests/sub_task_fixture.h"

namespace orvane::module::g4_common_attack_tests {
namespace {

using sub_task_tests::Aim;

// A request the pool double handed out (or refused, at 0).
struct Shot {
  int frame;
  int32_t kind, x, y, parameter, angle;
  uint32_t request;
};

// The gun points, in work-area offsets of the base build.
constexpr uint32_t kVolleyBaseB = 10116, kVolleyBaseA = 10124, kGunPoint = 10172, kCentre = 10180, kSweepGun = 10188,
                   kBurstGun = 10196;
constexpr uint32_t kVolleyFlag = 10232, kVolleyMark = 10236, kRunningFlag = 10256;

class G4CommonAttackTest : public sub_task_tests::SubTaskTest {
 protected:
  explicit G4CommonAttackTest(const BuildDescriptor& build = kSelaNormalBuild) : SubTaskTest(build) {
    area_ = Alloc(10272);
    Poke<uint32_t>(object_ + 2304, area_);
    Poke<int32_t>(area_ + 8, sub_task_tests::kAnchorX);
    Poke<int32_t>(area_ + 12, sub_task_tests::kAnchorY);
    SetPoint(kVolleyBaseB, 60, 80);
    SetPoint(kVolleyBaseA, 100, 80);
    SetPoint(kGunPoint, 80, 90);
    SetPoint(kCentre, 120, 70);
    SetPoint(kSweepGun, 40, 50);
    SetPoint(kBurstGun, 90, 30);
    // The base build's firing routines, which the common build's attacks
    // never call.
    Record(sym::FireEnemyBulletChecked, 7);
    Record(sym::FireEnemyBulletAlt, 11);
    RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t request = pool_full_ ? 0 : Alloc(108);
      shots_.push_back({frame_, static_cast<int32_t>(ctx.r3), static_cast<int32_t>(ctx.r4),
                        static_cast<int32_t>(ctx.r5), static_cast<int32_t>(static_cast<int16_t>(ctx.r6)),
                        static_cast<int32_t>(ctx.r7), request});
      ctx.r3 = request;
    });
    RegisterRoutine(ThisImage(), sym::CopyBulletTemplate, [this](PPCContext& ctx, uint8_t*) {
      copies_.push_back({static_cast<uint32_t>(ctx.r3), Peek<uint32_t>(static_cast<uint32_t>(ctx.r4)),
                         Peek<uint16_t>(static_cast<uint32_t>(ctx.r4) + 6)});
      ctx.r3 = 0;
    });
  }

  // The library's offset of a work-area word of the body's tail.
  uint32_t Tail(uint32_t base_offset) const {
    return area_ + base_offset + static_cast<uint32_t>(Build().type1a10_tail_shift);
  }
  void SetPoint(uint32_t base_offset, int32_t x, int32_t y) {
    Poke<int32_t>(Tail(base_offset), x * kPx);
    Poke<int32_t>(Tail(base_offset) + 4, y * kPx);
  }
  int32_t PointX(uint32_t base_offset) { return Peek<int32_t>(Tail(base_offset)); }
  int32_t PointY(uint32_t base_offset) { return Peek<int32_t>(Tail(base_offset) + 4); }

  // The gun point and muzzle row of the five workers (they overlay the
  // linked record's word, so only their tests set them).
  void SetMuzzleRow() {
    for (int32_t j = 0; j < 21; ++j) {
      Poke<int32_t>(Segment(j), sub_task_tests::SegX(j));
      Poke<int32_t>(Segment(j) + 4, sub_task_tests::SegY(j));
      Poke<int32_t>(Segment(j) + 8, 300 + j);
    }
  }
  // A 30-pool task at `worker` with a block of `size` bytes holding the
  // (offset, value) words its starter would write.
  uint32_t StartWorkerOn(CodeSymbol worker, uint32_t size, std::initializer_list<std::pair<uint32_t, int32_t>> words) {
    const uint32_t handle = Call<uint32_t>(sym::StartTask30, manager_, Addr(worker), 0u);
    const uint32_t block = Call<uint32_t>(sym::AllocTaskMemory30, manager_, handle, size);
    for (uint32_t i = 0; i < size; i += 4) Poke<uint32_t>(block + i, 0);
    for (const auto& [offset, value] : words) Poke<int32_t>(block + offset, value);
    frame_ = 0;
    return handle;
  }
  // Runs a worker that returns 0 on the frame it kills its task; that
  // frame, or 0.
  int RunUntilEnded(uint32_t handle, int limit = 4000) {
    while (frame_ < limit) {
      const uint32_t result = Run(handle);
      const bool killed = Record30(handle) == 0;
      EXPECT_EQ(result, killed ? 0u : 1u) << "frame " << frame_;
      if (killed) return frame_;
    }
    return 0;
  }

  // Runs the task until it is killed; the frame it died on, or 0.
  int RunUntilKilled(uint32_t handle, int limit = 4000) {
    while (frame_ < limit) {
      const uint32_t result = Run(handle);
      EXPECT_EQ(result, 1u) << "frame " << frame_;
      if (Record30(handle) == 0) return frame_;
    }
    return 0;
  }
  std::vector<Shot> ShotsOfKind(int32_t kind) const {
    std::vector<Shot> out;
    for (const Shot& s : shots_) {
      if (s.kind == kind) out.push_back(s);
    }
    return out;
  }
  uint8_t State(const Shot& s) { return Peek<uint8_t>(s.request); }
  int32_t Half(const Shot& s, uint32_t offset) { return Peek<int16_t>(s.request + offset); }

  struct Copy {
    uint32_t request, owner;
    uint16_t word_6;
  };
  bool pool_full_ = false;
  std::vector<Shot> shots_;
  std::vector<Copy> copies_;
};

// The same over every library.
class G4CommonAttackLibraryTest : public G4CommonAttackTest,
                                  public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  G4CommonAttackLibraryTest() : G4CommonAttackTest(*GetParam()) {}
  bool base() const { return GetParam() == &kSelaRuzareraBuild; }
  bool ambrel() const { return GetParam() == &kAmbrelRuzareraBuild || GetParam() == &kAmbrelNormalBuild; }
  bool vostik() const { return GetParam() == &kVostikRuzareraBuild || GetParam() == &kVostikNormalBuild; }
};

}  // namespace
}  // namespace orvane::module::g4_common_attack_tests
