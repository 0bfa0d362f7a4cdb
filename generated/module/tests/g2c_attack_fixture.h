#pragma once
// G2C's attack sub-tasks' fixture: the sub-task owner with a G2C work area
// whose attack origin is set, doubles at the two other bullet routines and
// at the target position, and an aim that a test can move between frames
// (a target player on the move).
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "generated/module/enemies/three_block_core.h"
#include "generated/module/tests/sub_task_fixture.h"

namespace orvane::module {
namespace sub_task_tests {

constexpr int32_t kOriginX = 120 * kPx, kOriginY = 200 * kPx;
// What DirtyTaskMemory leaves in the words a starter doesn't write.
constexpr uint32_t kDirtyWord = 0xDEADBEEF;

// Block words a starter writes: (offset, value).
using BlockWords = std::vector<std::pair<uint32_t, int32_t>>;

class G2CAttackTest : public SubTaskTest {
 protected:
  G2CAttackTest() {
    area_ = Alloc(G2CWorkArea::kSize);
    Poke<uint32_t>(object_ + 2304, area_);
    Poke<int32_t>(area_ + 14664, kOriginX);
    Poke<int32_t>(area_ + 14668, kOriginY);
    Record(sym::FireEnemyBulletChecked, 7);
    Record(sym::FireEnemyBulletVariant5, 9);
    RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer, [this](PPCContext& ctx, uint8_t*) {
      const auto x = static_cast<int32_t>(ctx.r4), y = static_cast<int32_t>(ctx.r5);
      log_.push_back({frame_, Addr(sym::AimAtTargetPlayer), {static_cast<int32_t>(ctx.r3), x, y}});
      ctx.r3 = static_cast<uint32_t>(Aimed(x, y));
    });
    RegisterRoutine(ThisImage(), sym::GetTargetPlayerPosition, [this](PPCContext& ctx, uint8_t*) {
      log_.push_back({frame_, Addr(sym::GetTargetPlayerPosition), {static_cast<int32_t>(ctx.r3)}});
      ctx.r3 = target_y_ ? 1 : 0;
      if (target_y_) {
        Poke<int32_t>(static_cast<uint32_t>(ctx.r4), 0);
        Poke<int32_t>(static_cast<uint32_t>(ctx.r5), *target_y_);
      }
    });
  }

  // The aim the double gives now from (x, y).
  int32_t Aimed(int32_t x, int32_t y) const { return (Aim(x, y) + aim_shift_) & 511; }
  int32_t Owner() const { return static_cast<int32_t>(object_); }
  bool Alive(uint32_t handle) { return Call<uint32_t>(sym::HasRunningTask30, manager_, handle) != 0; }
  // Runs the worker for up to `frames` frames, each returning 1, and stops
  // when its task has ended: the frame it ended on, or 0 while it runs on.
  int RunUntilEnded(uint32_t handle, int frames) {
    for (int i = 0; i < frames; ++i) {
      EXPECT_EQ(Run(handle), 1u);
      if (!Alive(handle)) return frame_;
    }
    return 0;
  }
  // A starter run over dirty task memory with the parameter words: it
  // switches to its worker, leaves the target player alone, draws `draws`
  // times from `seed` and writes `words`; the words in `left_alone` keep
  // what the task memory held.
  struct StarterCase {
    const char* name;
    CodeSymbol starter, worker;
    std::vector<uint32_t> parameters;
    bool players;
    uint32_t seed;
    int draws;
    BlockWords words;
    std::vector<uint32_t> left_alone;
    int32_t aim_shift = 0;
  };
  void ExpectStarterFills(const StarterCase& row) {
    SCOPED_TRACE(row.name);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    DirtyTaskMemory();
    log_.clear();
    SetPlayers(row.players);
    aim_shift_ = row.aim_shift;
    SetSeed(row.seed);
    Poke<uint32_t>(object_ + 8, 1);
    const uint32_t handle = Launch(row.starter, row.parameters);
    EXPECT_EQ(starter_result_, 1u);
    EXPECT_EQ(Peek<uint32_t>(Record30(handle) + offsetof(TaskRecord, routine)), Addr(row.worker));
    EXPECT_EQ(Peek<uint32_t>(object_ + 8), 1u);
    EXPECT_EQ(Seed(), SeedAfter(row.seed, row.draws));
    for (const auto& [offset, value] : row.words) EXPECT_EQ(BlockWord(handle, offset), value) << offset;
    for (uint32_t offset : row.left_alone) {
      EXPECT_EQ(static_cast<uint32_t>(BlockWord(handle, offset)), kDirtyWord) << offset;
    }
  }
  // A routine whose task gets no memory ends the task on its first run,
  // touching nothing: no calls, no draws, the target player as it was.
  void ExpectEndsWithoutTaskMemory(CodeSymbol routine) {
    SCOPED_TRACE(Addr(routine));
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    Call<uint32_t>(sym::KillAllTasks20, manager_);
    FillTaskMemory();
    log_.clear();
    SetSeed(99);
    Poke<uint32_t>(object_ + 8, 1);
    const uint32_t handle = Call<uint32_t>(sym::StartTask30, manager_, Addr(routine), Alloc(80));
    EXPECT_EQ(Run(handle), 0u);
    EXPECT_FALSE(Alive(handle));
    EXPECT_TRUE(log_.empty());
    EXPECT_EQ(Seed(), 99u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 8), 1u);
  }
  std::vector<int> FramesOf(CodeSymbol routine) const {
    std::vector<int> frames;
    for (const Logged& l : Of(routine)) frames.push_back(l.frame);
    return frames;
  }

  int32_t aim_shift_ = 0;
  std::optional<int32_t> target_y_;  // the target player's y; no player while empty
};

}  // namespace sub_task_tests
}  // namespace orvane::module
