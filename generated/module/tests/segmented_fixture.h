#pragma once
// The segmented unit for the tests of its movement and attacks: the owner
// of the attack sub-tasks' fixture with the unit's work area laid out (the
// arm tip and the six mount points at known points), doubles that log the
// other firing services, the 20-pool starts and the layer scroll, and a
// scripted end request.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "generated/module/composites/segmented_unit.h"
#include "generated/module/tests/sub_task_fixture.h"

namespace orvane::module {
namespace segmented_tests {

using sub_task_tests::Args;
using sub_task_tests::Logged;

// The arm tip at (100, 50) pixels; mount point k at (20 + 10 k, 200 + k).
constexpr int32_t kTipX = 100 * kPx, kTipY = 50 * kPx;
inline int32_t MountX(uint32_t k) { return static_cast<int32_t>(20 + 10 * k) * kPx; }
inline int32_t MountY(uint32_t k) { return static_cast<int32_t>(200 + k) * kPx; }
inline int32_t TipAim() { return sub_task_tests::Aim(kTipX, kTipY); }
inline int32_t BodyAim() { return sub_task_tests::Aim(sub_task_tests::kAnchorX, sub_task_tests::kAnchorY); }

class SegmentedTest : public sub_task_tests::SubTaskTest {
 protected:
  explicit SegmentedTest(const BuildDescriptor& build = kSelaRuzareraBuild) : SubTaskTest(build) {
    SegmentedUnitWorkArea& w = Unit();
    w.owner = object_;
    w.task_manager = manager_;
    w.arm_tip().x = kTipX;
    w.arm_tip().y = kTipY;
    for (uint32_t k = 0; k < SegmentedUnitWorkArea::kMountPoints; ++k) {
      w.mount_point(k).x = MountX(k);
      w.mount_point(k).y = MountY(k);
    }
    Record(sym::FireEnemyBulletAlt, 11);
    Record(sym::FireEnemyBulletChecked, 7);
    Record(sym::StartTask20, 3, [this](Logged& l) {
      const uint32_t block = static_cast<uint32_t>(l.args[2]);
      for (uint32_t i = 0; block != 0 && i < 4; ++i) l.args.push_back(Peek<int32_t>(block + 4 * i));
    });
    RegisterRoutine(ThisImage(), sym::GetTaskWord30, [this](PPCContext& ctx, uint8_t*) {
      log_.push_back({frame_, Addr(sym::GetTaskWord30), {static_cast<int32_t>(ctx.r3), static_cast<int32_t>(ctx.r4)}});
      ctx.r3 = frame_ >= stop_from_ ? 1 : 0;
    });
  }

  SegmentedUnitWorkArea& Unit() { return *gp<SegmentedUnitWorkArea>(area_); }
  // Takes every unit of task memory (through the 30-pool: the 20-pool's
  // start is doubled here), so that no task gets a block.
  void FillTaskMemory() {
    const uint32_t hog = Call<uint32_t>(sym::StartTask30, manager_, Addr(sym::GuestReturnOne), 0u);
    ASSERT_NE(Call<uint32_t>(sym::AllocTaskMemory30, manager_, hog, 399u * 64u), 0u);
  }

  // The frames on which `routine` was called, once per call.
  std::vector<int> Frames(CodeSymbol routine) const {
    std::vector<int> out;
    for (const Logged& l : Of(routine)) out.push_back(l.frame);
    return out;
  }
  // The calls of the firing services and the listed-object start, in order.
  std::vector<Logged> Shots() const {
    std::vector<Logged> out;
    for (const Logged& l : log_) {
      for (CodeSymbol s : {sym::FireEnemyBullet, sym::FireEnemyBulletAlt, sym::FireEnemyBulletChecked,
                           sym::StartListedObject, sym::StartTask20}) {
        if (l.routine == ThisImage().Address(s)) out.push_back(l);
      }
    }
    return out;
  }

  // From this worker frame on the task's end request is set.
  int stop_from_ = 1 << 30;
};

}  // namespace segmented_tests
}  // namespace orvane::module
