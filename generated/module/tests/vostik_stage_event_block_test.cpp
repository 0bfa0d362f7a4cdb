// The fourth character's start of the twin routines' stage event: the work
// block's layout and ring, the entry check, the chosen player, the stage
// tables by selection, the node's words, and a failed allocation that
// leaves the node alone; carried by the fourth character's modules alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/events/event_scheduler.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

// Runs the event's start against doubled callees, then reads the outcome from guest memory and the
// recorded calls. The fixture builds one stage block with two players, one event node and one
// physical buffer, and the doubles hand those out, so a test steers the start by changing a member
// or a stage field before Start(). Table rows share one fixture, so recorded calls are cleared
// between them. A separate parameterized suite checks which builds contain the routine at all.
constexpr uint32_t kBlockSize = 71200;
constexpr uint32_t kId = 0x77;
constexpr uint32_t kKeys[2] = {0x4400, 0x4401};

class VostikStageEventBlock : public ModuleTest {
 protected:
  VostikStageEventBlock() : ModuleTest(kVostikNormalBuild) {
    block_ = Alloc(4096);
    node_ = Alloc(sizeof(EventNode));
    physical_ = Alloc(kBlockSize + 16);
    // Both player blocks point back to the same stage block. Their kind bytes start as 0 for
    // player 0 and 1 for player 1, so the selection byte found in the work block also tells which
    // player was chosen.
    for (uint32_t k = 0; k < 2; ++k) {
      const PlayerBlock p = Stage().player(k);
      p.game_block() = block_;
      p->number = static_cast<int8_t>(k);
      p->kind = static_cast<uint8_t>(k == 0 ? 0 : 1);
      Stage()->player_jobs[k] = kKeys[k];
    }
    // The doubles capture this and read physical_, node_ and alive_ when they are called, not when
    // they are registered. A test can therefore zero physical_ or change alive_ after construction
    // and still steer the next Start().
    RegisterRoutine(ThisImage(), sym::AllocPhysicalBlock, [this](PPCContext& ctx, uint8_t*) { ctx.r3 = physical_; });
    RegisterRoutine(ThisImage(), sym::FindEventNode, [this](PPCContext& ctx, uint8_t*) {
      ctx.r3 = static_cast<uint32_t>(ctx.r3) == kId ? node_ : 0;
    });
    RegisterRoutine(ThisImage(), sym::EventTableLookup, [this](PPCContext& ctx, uint8_t*) {
      ctx.r3 = static_cast<uint32_t>(ctx.r3) == kKeys[0] ? alive_[0] : alive_[1];
    });
    // The result is 0x9000 plus the table number, so table 3 comes back as 0x9003. A word found
    // later in the block then names the load it came from.
    RegisterRoutine(ThisImage(), sym::LoadStageTable, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0x9000 + ctx.r3; });
    RegisterRoutine(ThisImage(), sym::CopyStageTableRun);
    // Run rows are 16 bytes apart. The first word gets a value marked by its table, from 0xA000 or
    // 0xB000 on, and the second the row's own index, so the first and last recorded copies prove
    // the table, the starting row and the count.
    for (uint32_t k = 0; k < 19; ++k) {
      Poke<uint32_t>(Addr(sym::StageTableRunsA) + 16 * k, 0xA000 + k);
      Poke<uint32_t>(Addr(sym::StageTableRunsA) + 16 * k + 4, k);
    }
    for (uint32_t k = 0; k < 17; ++k) {
      Poke<uint32_t>(Addr(sym::StageTableRunsB) + 16 * k, 0xB000 + k);
      Poke<uint32_t>(Addr(sym::StageTableRunsB) + 16 * k + 4, k);
    }
    SetWord(sym::StageTwinWordSources, 11, 0);
    SetWord(sym::StageTwinWordSources, 22, 1);
  }
  GameBlock Stage() { return GameBlock(block_); }
  void Start() { Call(sym::InitStageEventBlock, kId, block_); }
  uint32_t W(uint32_t offset) { return Peek<uint32_t>(physical_ + offset); }
  std::vector<uint32_t> Loaded() {
    std::vector<uint32_t> tables;
    for (const auto& call : CallsOf(sym::LoadStageTable)) tables.push_back(static_cast<uint32_t>(call.r[0]));
    return tables;
  }

  uint32_t block_ = 0, node_ = 0, physical_ = 0;
  uint32_t alive_[2] = {1, 1};
};

TEST_F(VostikStageEventBlock, LaysOutTheBlockAndHandsItToTheNode) {
  // The junk fill gives the zero checks below their meaning: a word that reads 0 afterwards was
  // cleared by the start and not left over from the allocation.
  for (uint32_t offset = 0; offset < kBlockSize; offset += 4) Poke<uint32_t>(physical_ + offset, 0xEEEEEEEE);
  Start();
  ASSERT_EQ(CallsOf(sym::AllocPhysicalBlock).size(), 1u);
  EXPECT_EQ(static_cast<uint32_t>(CallsOf(sym::AllocPhysicalBlock)[0].r[0]), kBlockSize);
  EXPECT_EQ(static_cast<uint32_t>(CallsOf(sym::AllocPhysicalBlock)[0].r[1]), 16u);
  EXPECT_EQ(W(0), block_);
  // The two ends checked here fit 1024 addresses in 32-byte steps: entry i points to 34172 + 32 *
  // i, and i = 1023 gives 34172 + 32736 = 66908.
  EXPECT_EQ(W(66944), physical_ + 34172);
  EXPECT_EQ(W(66944 + 4 * 1023), physical_ + 66908);
  EXPECT_EQ(W(34168), 255u);
  EXPECT_EQ(W(12884), 0u);
  EXPECT_EQ(Peek<uint16_t>(physical_ + 12890), 0u);
  EXPECT_EQ(W(71040) | W(71044) | W(34160) | W(34172) | W(71196), 0u);
  const gp<EventNode> node(node_);
  EXPECT_EQ(node->argument.get(), physical_);
  EXPECT_EQ(node->end_argument.get(), physical_);
  EXPECT_EQ(node->end_routine.get(), Addr(sym::StageEventBlockRelease));
  EXPECT_EQ(node->routine.get(), Addr(sym::StageTwinDriver));
  EXPECT_EQ(WordAt(sym::StageTwinLiveWords, 0), 11u);
  EXPECT_EQ(WordAt(sym::StageTwinLiveWords, 1), 22u);
}

// The event's release is the screen's: it releases stage tables 3 to 6 and
// then frees the block it is handed; its frame routine is the screen's.
TEST_F(VostikStageEventBlock, TheEventEndsAndRunsAsTheScreen) {
  RegisterRoutine(ThisImage(), sym::ReleaseStageTable);
  RegisterRoutine(ThisImage(), sym::FreePhysicalBlock);
  Call(sym::StageEventBlockRelease, kId, physical_);
  std::vector<uint32_t> released;
  for (const auto& call : CallsOf(sym::ReleaseStageTable)) released.push_back(static_cast<uint32_t>(call.r[0]));
  EXPECT_EQ(released, (std::vector<uint32_t>{3, 4, 5, 6}));
  ASSERT_EQ(CallsOf(sym::FreePhysicalBlock).size(), 1u);
  EXPECT_EQ(static_cast<uint32_t>(CallsOf(sym::FreePhysicalBlock)[0].r[0]), physical_);
  EXPECT_NE(ThisImage().RoutineOf(sym::StageTwinDriver), nullptr);
}

// The selection byte of the chosen player picks the tables: 0 table 3 and
// 19 runs, 1 table 4 and 17 runs, any other only table 6. The current
// player is chosen while its event is alive and it scores.
TEST_F(VostikStageEventBlock, TheChosenPlayersSelectionPicksTheTables) {
  const struct Row {
    const char* name;
    int32_t current;
    uint32_t alive, no_score;  // of the current player
    uint8_t kinds[2];
    uint32_t selection;
    std::vector<uint32_t> tables;
    uint32_t runs, first_run;
  } rows[] = {
      {"player 0, selection 0", 0, 1, 0, {0, 1}, 0, {3, 6}, 19, 0xA000},
      {"player 1, selection 1", 1, 1, 0, {0, 1}, 1, {4, 6}, 17, 0xB000},
      {"event gone: the other player", 0, 0, 0, {0, 1}, 1, {4, 6}, 17, 0xB000},
      {"no score: the other player", 1, 1, 1, {0, 1}, 0, {3, 6}, 19, 0xA000},
      {"selection 2: table 6 only", 0, 1, 0, {2, 1}, 2, {6}, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ClearCalls();
    Stage()->current_player = row.current;
    alive_[0] = alive_[1] = 1;
    // Both events are alive first and the current player's flag is overwritten after that, so a
    // row can take away the current player's event without touching the other's. The hold word
    // below is set by the same pattern.
    alive_[row.current] = row.alive;
    for (uint32_t k = 0; k < 2; ++k) {
      Stage().player(k)->kind = row.kinds[k];
      Stage().player(k).event_hold() = k == static_cast<uint32_t>(row.current) ? row.no_score : 0;
    }
    Start();
    // The selection is a byte at the start of a big-endian word, so selection 1 reads back as
    // 0x01000000. The comparison also requires the three bytes after it to be zero.
    EXPECT_EQ(W(34128), row.selection << 24);
    EXPECT_EQ(Loaded(), row.tables);
    for (const auto& call : CallsOf(sym::LoadStageTable)) EXPECT_EQ(call.r[1], 1u);
    const auto runs = CallsOf(sym::CopyStageTableRun);
    ASSERT_EQ(runs.size(), row.runs);
    if (row.runs != 0) {
      EXPECT_EQ(static_cast<uint32_t>(runs[0].r[0]), row.first_run);
      EXPECT_EQ(static_cast<uint32_t>(runs.back().r[1]), row.runs - 1);
    }
    // Word 34120 keeps the result for the selection's own table and 34124 the one for table 6. The
    // buffer is reused, so in the last row 34120 has to be cleared again after the values the
    // earlier rows put there.
    EXPECT_EQ(W(34120), row.runs == 0 ? 0u : 0x9000 + row.tables[0]);
    EXPECT_EQ(W(34124), 0x9006u);
  }
  // A current index of 2 stands for player 1; when that player's event is
  // gone the other is the inverted low bit of 2, player 1 again.
  Stage()->current_player = 2;
  alive_[0] = alive_[1] = 0;
  Stage().player(0)->kind = 0;
  Stage().player(1)->kind = 1;
  Stage().player(0).event_hold() = 0;
  Stage().player(1).event_hold() = 0;
  Start();
  EXPECT_EQ(W(34128), 1u << 24);
}

TEST_F(VostikStageEventBlock, TheStateWordAndTheEntryModeSetTheirWords) {
  const struct Row {
    const char* name;
    uint32_t state, progress, mode, mode_kind;
    uint32_t resume, entry;
    bool loads;
  } rows[] = {
      {"entry mode", 0, 2, 1, 5, 0, 1, true},
      {"progress below 2", 0, 1, 1, 5, 0, 0, true},
      {"another mode kind", 0, 2, 1, 4, 0, 0, true},
      {"a mode past the table", 0, 2, 7, 5, 0, 0, true},
      {"state word set", 3, 2, 1, 5, 2, 0, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ClearCalls();
    Stage().fourth_stage_state() = static_cast<int32_t>(row.state);
    Stage()->segment_word_104 = row.progress;
    Stage()->mode = row.mode;
    // The three 24-byte rows are cleared first, so a kind written for an earlier row can't count.
    // Mode 7 has no row among them, and the entry word must then stay 0.
    for (uint32_t m = 0; m < 3; ++m) Poke<uint32_t>(Addr(sym::StageEntryModeTable) + 24 * m, 0);
    if (row.mode < 3) Poke<uint32_t>(Addr(sym::StageEntryModeTable) + 24 * row.mode, row.mode_kind);
    Start();
    EXPECT_EQ(Peek<uint16_t>(physical_ + 12890), row.resume);
    EXPECT_EQ(W(12884), row.entry);
    EXPECT_EQ(CallsOf(sym::LoadStageTable).empty(), !row.loads);
    // A set state word resumes at 2 and skips the loads, so both table words must read 0 even
    // though the rows before had filled them.
    if (!row.loads) {
      EXPECT_EQ(W(34120) | W(34124), 0u);
    }
  }
}

// Without physical memory the node keeps its words and nothing is loaded;
// an id no node carries leaves the nodes alone, with the block laid out.
TEST_F(VostikStageEventBlock, AFailedAllocationLeavesTheNodeAlone) {
  const gp<EventNode> node(node_);
  node->argument = 0x5A5A;
  node->routine = 0x1111;
  physical_ = 0;
  Start();
  EXPECT_EQ(node->argument.get(), 0x5A5Au);
  EXPECT_EQ(node->routine.get(), 0x1111u);
  EXPECT_TRUE(CallsOf(sym::LoadStageTable).empty());

  physical_ = Alloc(kBlockSize);
  Call(sym::InitStageEventBlock, kId + 1, block_);
  EXPECT_EQ(node->argument.get(), 0x5A5Au);
  EXPECT_EQ(W(0), block_);
  // The failed start loaded nothing, so this list is the second start's alone. Tables 3 and 6 are
  // those of selection 0, loaded although no node took the block.
  EXPECT_EQ(Loaded(), (std::vector<uint32_t>{3, 6}));
}

class VostikStageEventLibraries : public ModuleTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  VostikStageEventLibraries() : ModuleTest(*GetParam()) {}
};

TEST_P(VostikStageEventLibraries, OnlyTheFourthCharactersModulesCarryTheStart) {
  const bool fourth = GetParam() == &kVostikRuzareraBuild || GetParam() == &kVostikNormalBuild;
  EXPECT_EQ(ThisImage().RoutineOf(sym::InitStageEventBlock) != nullptr, fourth);
}

INSTANTIATE_TEST_SUITE_P(EveryLibrary, VostikStageEventLibraries, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
