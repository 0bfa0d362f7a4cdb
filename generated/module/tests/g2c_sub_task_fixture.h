#pragma once
// G2C's attack sub-tasks on the owner's 30-record pool: the sub-task
// fixture over a work area of G2C's size with its attack origin set, the
// ramp sine table, and doubles that log the layered and checked
// bullets and the work area's effect marks.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "generated/module/enemies/three_block_core.h"
#include "generated/module/tests/sub_task_fixture.h"

namespace orvane::module {
namespace sub_task_tests {

constexpr int32_t P(int32_t pixels) { return pixels * kPx; }
constexpr int32_t kOriginX = P(120), kOriginY = P(300);

class G2CSubTaskTest : public SubTaskTest {
 protected:
  explicit G2CSubTaskTest(const BuildDescriptor& build = kSelaRuzareraBuild) : SubTaskTest(build) {
    area_ = Alloc(G2CWorkArea::kSize);
    Poke<uint32_t>(object_ + 2304, area_);
    SetOrigin(kOriginX, kOriginY);
    Record(sym::FireEnemyBulletVariant5, 9);
    Record(sym::FireEnemyBulletChecked, 7);
    Record(sym::AddWorkAreaEffect, 6);
    SetRampSine();
  }

  uint32_t Origin() const { return area_ + offsetof(G2CWorkArea, history) + 8 * G2CWorkArea::kAttackOriginEntry; }
  void SetOrigin(int32_t x, int32_t y) {
    Poke<int32_t>(Origin(), x);
    Poke<int32_t>(Origin() + 4, y);
  }
  // The swing word the arc workers publish.
  int32_t SwingWord() {
    return Peek<int32_t>(area_ + offsetof(G2CWorkArea, parts) + sizeof(UnitPartRecord) * G2CWorkArea::kStreamSwingPart);
  }
  void SetAttackMode(uint32_t mode) { Poke<uint32_t>(area_ + offsetof(G2CWorkArea, attack_mode), mode); }
  void Stop(uint32_t handle) { Call<uint32_t>(sym::MarkTask30, manager_, handle); }
  int32_t Owner() const { return static_cast<int32_t>(object_); }
  // Runs the task's frames up to `frame` (counted from the worker's first).
  void RunUntil(uint32_t handle, int frame) {
    while (frame_ < frame) Run(handle);
  }
  // Runs the task's frames while it lives (at most `limit`); the frame on
  // which it ended, or 0.
  int RunWhileAlive(uint32_t handle, int limit = 3000) {
    while (frame_ < limit) {
      Run(handle);
      if (Record30(handle) == 0) return frame_;
    }
    return 0;
  }
  // The block's words at the offsets of `words`.
  using BlockWords = std::vector<std::pair<uint32_t, int32_t>>;
  void ExpectBlock(uint32_t handle, const BlockWords& words) {
    for (const auto& [offset, value] : words) EXPECT_EQ(BlockWord(handle, offset), value) << "+" << offset;
  }
  std::vector<int> FramesOf(CodeSymbol routine) const {
    std::vector<int> frames;
    for (const Logged& l : Of(routine)) frames.push_back(l.frame);
    return frames;
  }
};

}  // namespace sub_task_tests
}  // namespace orvane::module
