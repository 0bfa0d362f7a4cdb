// The tinted unit A's call sequences through their entries on the task
// manager: the player pick in both modes (each way a player is not ready),
// what each starter leaves for each select value, the select value that
// names no table, the calls with their waits and arguments, the guarded call
// whose player is not ready, the sequence without a player, and starters
// without task memory.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "generated/module/objects/game_block.h"
#include "generated/module/tests/tinted_unit_a_fixture.h"

namespace orvane::module {
namespace {

// How a player record stands: ready, or not for one of three reasons.
enum class CallPlayer { kReady, kAbsent, kJobGone, kBlocked };

class CallSequenceTest : public TintedUnitATest {
 protected:
  CallSequenceTest() {
    W()->player_block_link = game_block_;
    RegisterRoutine(ThisImage(), sym::IsJobAlive, [this](PPCContext& ctx, uint8_t*) {
      ctx.r3 = alive_jobs_.count(static_cast<uint32_t>(ctx.r3)) ? 1 : 0;
    });
    plain_ = NewRoutine();
    guarded_ = NewRoutine();
    for (uint32_t i = 0; i < 2; ++i) SetPlayer(i, CallPlayer::kReady, 0);
  }

  PlayerBlock Record(uint32_t i) { return GameBlock(game_block_).player(i); }
  void SetPlayer(uint32_t i, CallPlayer state, uint8_t select) {
    const PlayerBlock record = Record(i);
    record->flags = state == CallPlayer::kAbsent ? 0 : 1;
    record->number = static_cast<int8_t>(i);
    record->kind = select;
    record.game_block() = game_block_;
    const uint32_t job = 0x700 + i;
    GameBlock(game_block_)->player_jobs[i] = job;
    if (state == CallPlayer::kJobGone) {
      alive_jobs_.erase(job);
    } else {
      alive_jobs_.insert(job);
    }
    record.event_hold() = state == CallPlayer::kBlocked ? 1 : 0;
  }
  // Entries of (delay, guarded) at `table`: a guarded entry names the
  // guarded routine, the others the plain one.
  struct Entry {
    int32_t delay;
    bool guarded;
  };
  void SetTable(DataSymbol table, std::vector<Entry> entries) {
    for (uint32_t k = 0; k < entries.size(); ++k) {
      const uint32_t at = Addr(table) + 12 * k;
      Poke<int32_t>(at, entries[k].delay);
      Poke<uint32_t>(at + 4, entries[k].guarded ? 0x0BAD0000u : plain_);
      Poke<uint32_t>(at + 8, entries[k].guarded ? guarded_ : 0u);
    }
  }
  // The calls of the entries' routines in order: (frame, routine, three
  // arguments).
  struct EntryCall {
    int frame;
    uint32_t routine;
    std::vector<uint32_t> args;
    bool operator==(const EntryCall&) const = default;
  };
  std::vector<EntryCall> RunFrames(int frames) {
    std::vector<EntryCall> out;
    for (int frame = 1; frame <= frames; ++frame) {
      ClearCalls();
      Frame();
      for (const auto& call : calls()) {
        if (call.address != plain_ && call.address != guarded_) continue;
        out.push_back(
            {frame,
             call.address,
             {static_cast<uint32_t>(call.r[0]), static_cast<uint32_t>(call.r[1]), static_cast<uint32_t>(call.r[2])}});
      }
    }
    return out;
  }

  std::set<uint32_t> alive_jobs_;
  uint32_t plain_ = 0, guarded_ = 0;
};

// ---- the player pick ----------------------------------------------------------

struct CallPickRow {
  const char* name;
  uint32_t mode;
  CallPlayer player_0, player_1;
  uint8_t select_0, select_1;
  uint32_t select;
  int32_t index;
};

class SelectPlayerTest : public CallSequenceTest, public ::testing::WithParamInterface<CallPickRow> {};

TEST_P(SelectPlayerTest, PicksThePlayerAndItsSelectByte) {
  const CallPickRow& row = GetParam();
  SetWord(sym::SlotModeWord, row.mode);
  SetPlayer(0, row.player_0, row.select_0);
  SetPlayer(1, row.player_1, row.select_1);
  const uint32_t out = Words({0xEEEE, 0xEEEE});
  Call(sym::SelectPlayerRecord, W().address(), out, out + 4);
  EXPECT_EQ(Peek<uint32_t>(out), row.select);
  EXPECT_EQ(Peek<int32_t>(out + 4), row.index);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SelectPlayerTest,
    ::testing::Values(CallPickRow{"FirstReady", 0, CallPlayer::kReady, CallPlayer::kReady, 1, 0, 1, 0},
                      CallPickRow{"SecondWhenFirstAbsent", 0, CallPlayer::kAbsent, CallPlayer::kReady, 0, 1, 1, 1},
                      CallPickRow{"SecondWhenFirstJobGone", 0, CallPlayer::kJobGone, CallPlayer::kReady, 0, 1, 1, 1},
                      CallPickRow{"SecondWhenFirstBlocked", 0, CallPlayer::kBlocked, CallPlayer::kReady, 0, 1, 1, 1},
                      CallPickRow{"NoneReady", 0, CallPlayer::kAbsent, CallPlayer::kBlocked, 1, 1, 0, -1},
                      CallPickRow{"SelectOnlyFirstZero", 2, CallPlayer::kAbsent, CallPlayer::kAbsent, 0, 1, 0,
                                  0},  // no ready test
                      CallPickRow{"SelectOnlySecondZero", 2, CallPlayer::kReady, CallPlayer::kReady, 1, 0, 0, 1},
                      CallPickRow{"SelectOnlyNeitherZero", 2, CallPlayer::kReady, CallPlayer::kReady, 1, 3, 3, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- starters -----------------------------------------------------------------

struct CallStarterRow {
  const char* name;
  CodeSymbol starter;
  uint8_t select;  // of player 1, the only ready one
  int32_t count;
  DataSymbol table;
  int32_t player;
};

class CallSequenceStarterTest : public CallSequenceTest, public ::testing::WithParamInterface<CallStarterRow> {};

TEST_P(CallSequenceStarterTest, LeavesTheCountTableAndPlayerForTheWorker) {
  const CallStarterRow& row = GetParam();
  SetPlayer(0, CallPlayer::kAbsent, 0);
  SetPlayer(1, CallPlayer::kReady, row.select);
  const uint32_t handle = Start(row.starter);
  Frame();
  EXPECT_EQ(RoutineOf(handle), Addr(sym::CallSequenceWorker));
  const gp<be<int32_t>> b = BlockOf<be<int32_t>>(handle);
  ASSERT_TRUE(b);
  EXPECT_EQ(b[0].get(), 0);
  EXPECT_EQ(b[1].get(), 0);
  EXPECT_EQ(b[2].get(), row.count);
  EXPECT_EQ(static_cast<uint32_t>(b[3].get()), Addr(row.table));
  EXPECT_EQ(b[4].get(), row.player);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CallSequenceStarterTest,
    ::testing::Values(CallStarterRow{"A0", sym::CallSequenceStarterA, 0, 1, sym::CallSequenceTableA, 1},
                      CallStarterRow{"A1", sym::CallSequenceStarterA, 1, 1, sym::CallSequenceTableA, 1},
                      CallStarterRow{"B0", sym::CallSequenceStarterB, 0, 1, sym::CallSequenceTableB0, 1},
                      CallStarterRow{"B1", sym::CallSequenceStarterB, 1, 1, sym::CallSequenceTableB1, 1},
                      // C aims at the first player whoever was picked.
                      CallStarterRow{"C0", sym::CallSequenceStarterC, 0, 1, sym::CallSequenceTableC0, 0},
                      CallStarterRow{"C1", sym::CallSequenceStarterC, 1, 1, sym::CallSequenceTableC1, 0},
                      CallStarterRow{"D0", sym::CallSequenceStarterD, 0, 3, sym::CallSequenceTableD0, 1},
                      CallStarterRow{"D1", sym::CallSequenceStarterD, 1, 3, sym::CallSequenceTableD1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// A select byte that names no table ends the sequence before it runs; so
// does a starter that gets no block.
TEST_F(CallSequenceTest, AStarterEndsAtOnceOnAnUnknownSelectByteOrWithoutTaskMemory) {
  SetTable(sym::CallSequenceTableA, {{0, false}});
  SetPlayer(0, CallPlayer::kReady, 2);
  const uint32_t handle = Start(sym::CallSequenceStarterA);
  RunFrames(1);
  EXPECT_FALSE(Running(handle));

  SetPlayer(0, CallPlayer::kReady, 0);
  FillTaskMemory();
  for (CodeSymbol starter :
       {sym::CallSequenceStarterA, sym::CallSequenceStarterB, sym::CallSequenceStarterC, sym::CallSequenceStarterD}) {
    const uint32_t started = Start(starter);
    Frame();
    EXPECT_FALSE(Running(started));
  }
}

// ---- the worker ---------------------------------------------------------------

// A wait of 2 before each entry calls them on the worker's frames 3, 6 and
// 9, and the task ends with the last call.
TEST_F(CallSequenceTest, CallsEachEntryAfterItsWaitWithItsArguments) {
  SetTable(sym::CallSequenceTableD0, {{2, false}, {2, true}, {2, false}});
  SetPlayer(0, CallPlayer::kReady, 0);
  const uint32_t handle = Start(sym::CallSequenceStarterD);
  Frame();
  const uint32_t b = BlockOf<be<int32_t>>(handle).address();
  const std::vector<EntryCall> calls = RunFrames(11);
  const uint32_t table = Addr(sym::CallSequenceTableD0);
  EXPECT_FALSE(Running(handle));
  const std::vector<EntryCall> expected = {
      {3, plain_, {b, table, 0}}, {6, guarded_, {0, table + 12, 0}}, {9, plain_, {b, table + 24, 0}}};
  EXPECT_EQ(calls, expected);
}

TEST_F(CallSequenceTest, AFirstEntryWithoutAWaitFiresOnTheWorkersFirstFrame) {
  SetTable(sym::CallSequenceTableB0, {{0, false}});
  const uint32_t handle = Start(sym::CallSequenceStarterB);
  const std::vector<EntryCall> calls = RunFrames(3);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].frame, 2);
  EXPECT_FALSE(Running(handle));
}

// A guarded entry makes the ready test itself, even where the pick didn't;
// a player who is not ready ends the sequence there without the call.
TEST_F(CallSequenceTest, AGuardedEntryWhosePlayerIsNotReadyEndsTheSequence) {
  SetWord(sym::SlotModeWord, 2);
  SetTable(sym::CallSequenceTableD0, {{0, false}, {0, true}, {0, false}});
  SetPlayer(0, CallPlayer::kBlocked, 0);
  const uint32_t handle = Start(sym::CallSequenceStarterD);
  const std::vector<EntryCall> calls = RunFrames(6);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].routine, plain_);
  EXPECT_FALSE(Running(handle));
}

TEST_F(CallSequenceTest, WithoutAPlayerTheSequenceEndsOnItsFirstFrameWithoutACall) {
  SetTable(sym::CallSequenceTableA, {{0, false}});
  SetPlayer(0, CallPlayer::kAbsent, 0);
  SetPlayer(1, CallPlayer::kJobGone, 0);
  const uint32_t handle = Start(sym::CallSequenceStarterA);
  Frame();
  EXPECT_TRUE(Running(handle));
  EXPECT_TRUE(RunFrames(1).empty());
  EXPECT_FALSE(Running(handle));
}

}  // namespace
}  // namespace orvane::module
