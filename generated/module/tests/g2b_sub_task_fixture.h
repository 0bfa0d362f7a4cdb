#pragma once
// G2B's attack sub-tasks on the sub-task fixture: the body at the work
// area's anchor, the ramp sine table, launch tables of
// distinct entries, and doubles at the bullet pool (which hands out entries
// until it is told it is full) and at the single-bullet and layered firing
// routines.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "generated/module/tests/sub_task_fixture.h"

namespace orvane::module {
namespace g2b_sub_task_tests {

using sub_task_tests::Aim;
using sub_task_tests::Args;
using sub_task_tests::kAnchorX;
using sub_task_tests::kAnchorY;
using sub_task_tests::Logged;

// The body's point and the point 40 pixels above it.
constexpr int32_t kBodyX = kAnchorX, kBodyY = kAnchorY;
constexpr int32_t kMuzzleY = kBodyY - 0x280000;
// The work area's owner word, which the rings fire as.
constexpr int32_t kAreaOwner = 0x12345678;

// The launch tables: offsets (dx, dy) = (3 + k, -2 - k) pixels and heading
// offsets 10 + 5k for the stream with the byte set, 40 + 7k with it clear,
// and the launcher's offsets (6 + k, 1 + k) with headings 20 + 3k.
inline int32_t SpawnDx(uint32_t k) { return 3 + static_cast<int32_t>(k); }
inline int32_t SpawnDy(uint32_t k) { return -2 - static_cast<int32_t>(k); }
inline int32_t SpawnTurn(uint32_t k, bool players) {
  return players ? 10 + 5 * static_cast<int32_t>(k) : 40 + 7 * static_cast<int32_t>(k);
}
inline int32_t LauncherDx(uint32_t k) { return 6 + static_cast<int32_t>(k); }
inline int32_t LauncherDy(uint32_t k) { return 1 + static_cast<int32_t>(k); }
inline int32_t LauncherTurn(uint32_t k) { return 20 + 3 * static_cast<int32_t>(k); }

constexpr int32_t kBit = -100;  // a starter's random bit, in a table of words

// A starter with its parameter words under the byte, the draws it makes,
// the worker it switches to and the block words it writes.
struct StarterCase {
  const char* name;
  CodeSymbol starter, worker;
  std::vector<uint32_t> params;
  bool players;
  int draws;
  std::vector<std::pair<uint32_t, int32_t>> words;
};

class G2BSubTaskTest : public sub_task_tests::SubTaskTest {
 protected:
  explicit G2BSubTaskTest(const BuildDescriptor& build = kSelaRuzareraBuild) : SubTaskTest(build) {
    Poke<int32_t>(area_, kAreaOwner);
    Record(sym::FireEnemyBulletChecked, 7);
    Record(sym::FireEnemyBulletVariant5, 9);
    Record(sym::CopyBulletTemplate, 2, [this](Logged& l) {
      for (uint32_t i = 0; i < 18; ++i) l.args.push_back(Peek<int32_t>(static_cast<uint32_t>(l.args[1]) + 4 * i));
    });
    RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& ctx, uint8_t*) {
      log_.push_back({frame_,
                      Addr(sym::AllocBullet),
                      {static_cast<int32_t>(ctx.r3), static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5),
                       static_cast<int32_t>(ctx.r6), static_cast<int32_t>(ctx.r7)}});
      ctx.r3 = pool_full_ ? 0 : bullet_entry_;
    });
    bullet_entry_ = Alloc(256);
    SetRampSine();
    for (uint32_t k = 0; k < 4; ++k) {
      Poke<int8_t>(Addr(sym::G2BSpawnOffsets) + 2 * k, static_cast<int8_t>(SpawnDx(k)));
      Poke<int8_t>(Addr(sym::G2BSpawnOffsets) + 2 * k + 1, static_cast<int8_t>(SpawnDy(k)));
      SetWord(sym::G2BSpawnTurns, static_cast<uint32_t>(SpawnTurn(k, true)), k);
      SetWord(sym::G2BSpawnTurnsThinned, static_cast<uint32_t>(SpawnTurn(k, false)), k);
      Poke<int8_t>(Addr(sym::G2BLauncherOffsetTable) + 2 * k, static_cast<int8_t>(LauncherDx(k)));
      Poke<int8_t>(Addr(sym::G2BLauncherOffsetTable) + 2 * k + 1, static_cast<int8_t>(LauncherDy(k)));
      SetWord(sym::G2BLauncherAngleTable, static_cast<uint32_t>(LauncherTurn(k)), k);
    }
  }

  // Runs the worker until its task is gone; the frame it ended on (every
  // routine of the family returns 1, that frame too), or 0 within `limit`.
  int RunUntilGone(uint32_t handle, int limit = 3000) {
    while (frame_ < limit && Record30(handle) != 0) {
      EXPECT_EQ(Run(handle), 1u);
      if (Record30(handle) == 0) return frame_;
    }
    return 0;
  }
  // The routines of the 20-pool tasks running in the owner's manager, in
  // pool order.
  std::vector<uint32_t> Pool20Routines() {
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < 20; ++i) {
      const uint32_t record = manager_ + offsetof(TaskManager, pool20) + sizeof(TaskRecord) * i;
      if (Peek<uint16_t>(record + offsetof(TaskRecord, state)) != 0) {
        out.push_back(Peek<uint32_t>(record + offsetof(TaskRecord, routine)));
      }
    }
    return out;
  }

  int32_t Owner() const { return static_cast<int32_t>(object_); }
  void Stop(uint32_t handle) { Call<uint32_t>(sym::MarkTask30, manager_, handle); }
  void MoveBody(int32_t x, int32_t y) {
    Poke<int32_t>(area_ + 8, x);
    Poke<int32_t>(area_ + 12, y);
  }
  bool Alive(uint32_t handle) { return Call<uint32_t>(sym::HasRunningTask30, manager_, handle) != 0; }
  // The arguments of every call of `routine`, in order.
  std::vector<Args> ArgsOf(CodeSymbol routine) const {
    std::vector<Args> out;
    for (const Logged& l : Of(routine)) out.push_back(l.args);
    return out;
  }
  // The calls of `routine` made on worker frame `frame`.
  std::vector<Args> On(CodeSymbol routine, int frame) const {
    std::vector<Args> out;
    for (const Logged& l : Of(routine)) {
      if (l.frame == frame) out.push_back(l.args);
    }
    return out;
  }
  // The worker frames on which `routine` was called, once each.
  std::vector<int> FramesOf(CodeSymbol routine) const {
    std::vector<int> out;
    for (const Logged& l : Of(routine)) {
      if (out.empty() || out.back() != l.frame) out.push_back(l.frame);
    }
    return out;
  }
  // The heading (argument 4) of each bullet taken from the pool on `frame`.
  std::vector<int32_t> PoolHeadings(int frame) const {
    std::vector<int32_t> out;
    for (const Args& a : On(sym::AllocBullet, frame)) out.push_back(a[4]);
    return out;
  }
  int32_t Selector() { return Peek<int32_t>(object_ + 8); }
  void RunFor(uint32_t handle, int frames) {
    for (int f = 0; f < frames; ++f) Run(handle);
  }

  // Runs the starter of `k` on a dirty block and checks what it leaves.
  // A starter that leaves the owner alone is checked with `selector_after`
  // 0.
  void CheckStarter(const StarterCase& k, int32_t selector_after = 1) {
    SCOPED_TRACE(k.name);
    SetPlayers(k.players);
    SetSeed(4321);
    Poke<int32_t>(object_ + 8, 0);
    DirtyTaskMemory();
    const uint32_t handle = Launch(k.starter, k.params);
    EXPECT_EQ(starter_result_, 1u);
    EXPECT_EQ(Peek<uint32_t>(Record30(handle) + offsetof(TaskRecord, routine)), Addr(k.worker));
    EXPECT_EQ(Selector(), selector_after);
    EXPECT_EQ(Seed(), SeedAfter(4321, k.draws));
    HostSeed drawn{4321};
    const int32_t bit = static_cast<int32_t>(drawn.Next() % 2);
    for (const auto& [offset, value] : k.words) {
      SCOPED_TRACE(offset);
      EXPECT_EQ(BlockWord(handle, offset), value == kBit ? bit : value);
    }
    Call<uint32_t>(sym::KillAllTasks30, manager_);
  }

  // Runs `routine` as a task that can get no task memory: it ends its task
  // and touches nothing, neither the seed nor the target player, and calls
  // nothing.
  void CheckEndsWithoutTaskMemory(CodeSymbol routine) {
    SCOPED_TRACE(Addr(routine));
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    FillTaskMemory();
    SetSeed(99);
    Poke<int32_t>(object_ + 8, 0);
    const uint32_t handle = Call<uint32_t>(sym::StartTask30, manager_, Addr(routine), Alloc(80));
    EXPECT_EQ(Run(handle), 0u);
    EXPECT_EQ(Call<uint32_t>(sym::HasRunningTask30, manager_, handle), 0u);
    EXPECT_EQ(Seed(), 99u);
    EXPECT_EQ(Selector(), 0);
    EXPECT_TRUE(log_.empty());
    Call<uint32_t>(sym::KillAllTasks20, manager_);
  }

  uint32_t bullet_entry_ = 0;
  bool pool_full_ = false;
};

}  // namespace g2b_sub_task_tests
}  // namespace orvane::module
