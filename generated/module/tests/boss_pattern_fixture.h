#pragma once
// The boss's attack patterns on the owner's 30-record pool: the G2C
// sub-task fixture with the boss's own position set, a target-position
// double, and a frame counter that follows the worker's frames.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "generated/module/composites/boss_patterns.h"
#include "generated/module/tests/g2c_sub_task_fixture.h"

namespace orvane::module {
namespace sub_task_tests {

constexpr int32_t kBodyX = P(100), kBodyY = P(40);

class BossPatternTest : public G2CSubTaskTest {
 protected:
  BossPatternTest() {
    Poke<int32_t>(area_ + 8, kBodyX);
    Poke<int32_t>(area_ + 12, kBodyY);
    RegisterRoutine(ThisImage(), sym::GetTargetPlayerPosition, [this](PPCContext& ctx, uint8_t*) {
      log_.push_back({frame_, Addr(sym::GetTargetPlayerPosition), {static_cast<int32_t>(ctx.r3)}});
      ctx.r3 = target_y_ ? 1 : 0;
      if (target_y_) {
        Poke<int32_t>(static_cast<uint32_t>(ctx.r4), P(7));
        Poke<int32_t>(static_cast<uint32_t>(ctx.r5), *target_y_);
      }
    });
  }

  // One worker frame, with the frame counter at the frame's number plus
  // `counter_shift_`.
  uint32_t Tick(uint32_t handle) {
    SetWord(sym::StageFrameCounter, static_cast<uint32_t>(frame_ + 1 + counter_shift_));
    return Run(handle);
  }
  // The frame on which the task ended and what its worker returned then;
  // {0, 1} when it still runs after `limit` frames.
  struct Ending {
    int frame;
    uint32_t result;
  };
  Ending RunToItsEnd(uint32_t handle, int limit = 3000) {
    while (frame_ < limit) {
      const uint32_t result = Tick(handle);
      if (Record30(handle) == 0) return {frame_, result};
    }
    return {0, 1};
  }
  void TickUntil(uint32_t handle, int frame) {
    while (frame_ < frame) Tick(handle);
  }
  // The calls at `routine`: the frame, then the arguments after the owner.
  std::vector<Args> Calls(CodeSymbol routine) const {
    std::vector<Args> out;
    for (const Logged& l : Of(routine)) {
      Args a{l.frame};
      a.insert(a.end(), l.args.begin() + 1, l.args.end());
      out.push_back(a);
    }
    return out;
  }
  // The launches: frame, type, x, y, then the block's words +12 on.
  std::vector<Args> Launches() const {
    std::vector<Args> out;
    for (const Logged& l : Of(sym::StartListedObject)) {
      Args a{l.frame, l.args[0], l.args[1], l.args[2]};
      a.insert(a.end(), l.args.begin() + 7, l.args.end());
      out.push_back(a);
    }
    return out;
  }
  // The launch blocks' words, all eleven.
  std::vector<Args> LaunchBlocks() const {
    std::vector<Args> out;
    for (const Logged& l : Of(sym::StartListedObject)) out.push_back(Args(l.args.begin() + 4, l.args.end()));
    return out;
  }
  // The units of task memory the task's block holds.
  uint32_t BlockUnits(uint32_t handle) {
    return Peek<uint16_t>(Record30(handle) + offsetof(TaskRecord, memory) + 6);
  }

  // A starter run over dirty task memory with the byte as `players` says
  // and the seed at `seed`: it switches to its worker, leaves the owner's
  // target player alone, draws `draws` times and writes `words`; the words
  // in `left_alone` keep what the task memory held.
  struct StarterRow {
    const char* name;
    CodeSymbol starter, worker;
    std::vector<uint32_t> parameters;
    bool players;
    int draws;
    BlockWords words;
    std::vector<uint32_t> left_alone;
  };
  static constexpr uint32_t kSeed = 4321;
  static constexpr uint32_t kDirty = 0xDEADBEEF;
  // The seed's n-th inline bit and sign from kSeed.
  static int32_t BitOf(int n) {
    HostSeed s{kSeed};
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = s.Next();
    return static_cast<int32_t>(v & 1);
  }
  static int32_t SignOf(int n) { return BitOf(n) == 0 ? 1 : -1; }
  void ExpectStarterRow(const StarterRow& row) {
    SCOPED_TRACE(testing::Message() << row.name << (row.players ? " set" : " clear"));
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    DirtyTaskMemory();
    log_.clear();
    SetPlayers(row.players);
    SetSeed(kSeed);
    Poke<uint32_t>(object_ + 8, 1);
    const uint32_t handle = Launch(row.starter, row.parameters);
    EXPECT_EQ(starter_result_, 1u);
    EXPECT_EQ(Peek<uint32_t>(Record30(handle) + offsetof(TaskRecord, routine)), Addr(row.worker));
    EXPECT_EQ(Peek<uint32_t>(object_ + 8), 1u);
    EXPECT_EQ(Seed(), SeedAfter(kSeed, row.draws));
    ExpectBlock(handle, row.words);
    for (uint32_t offset : row.left_alone) {
      EXPECT_EQ(static_cast<uint32_t>(BlockWord(handle, offset)), kDirty) << "+" << offset;
    }
  }

  int counter_shift_ = 0;
  std::optional<int32_t> target_y_;
};

}  // namespace sub_task_tests
}  // namespace orvane::module
