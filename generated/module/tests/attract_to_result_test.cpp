#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/entry/module_interface.h"
#include "generated/module/input/pad_state.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/sprite_pool.h"
#include "generated/module/stage/attract_flow.h"
#include "generated/module/tests/game_flow_fixture.h"

namespace orvane::module {
namespace attract_to_result_test {

constexpr uint32_t kStart = 0x8000;
constexpr uint32_t kTiles = 80;
constexpr uint32_t kDemoRoutines[] = {0, 0x88200010, 0x88200020, 0x88200030};
constexpr uint32_t kScore = 850;

// The attract flow and the game flow with the real routines of the flow, the
// segments and the player records, over the game flow's doubles of the other
// subsystems; the sprite drawing hands out records of a scratch pool, and the
// result report keeps what it was given.
class AttractToResultTest : public GameFlowTest {
 protected:
  AttractToResultTest() {
    for (uint32_t n = 1; n <= 3; ++n) SetWord(sym::DemoJobTable, kDemoRoutines[n], n);
    SetWord(sym::PhasePrefetchRequest, 0xFFFFFFFF);
    // The stored high scores of course 0: 900 down to 500.
    for (uint32_t place = 0; place < 5; ++place) Poke<uint32_t>(Addr(sym::WorkingRankingTable) + 16 * place, 900 - 100 * place);
    RegisterRoutine(ThisImage(), sym::ReportGameResult, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t record = static_cast<uint32_t>(ctx.r3);
      std::vector<uint8_t> bytes(record == 0 ? 0 : 24);
      if (record != 0) std::memcpy(bytes.data(), HostOf(record), bytes.size());
      reports_.push_back(bytes);
    });
    sprites_ = Alloc(kTiles * kSpriteCommandSize);
    RegisterRoutine(ThisImage(), sym::DrawSpriteById, [this](PPCContext& ctx, uint8_t*) {
      ctx.r3 = sprites_ + (drawn_++ % kTiles) * kSpriteCommandSize;
    });
    for (CodeSymbol neighbour :
         {sym::RunJobs, sym::ResetJobList, sym::QueryTickCounter, sym::HostChannelRequest64,
          sym::SendStartChannelTriple, sym::SendChannelLoop, sym::StartStageParams, sym::RequestArchiveReset,
          sym::RequestArchivePurge, sym::PrefetchEntry, sym::ReleaseSprite, sym::RunListedObjects}) {
      RegisterRoutine(ThisImage(), neighbour);
    }
  }

  uint32_t AttractMode() { return AttractHead(Guest())->mode.get(); }
  void Frame() { Call(sym::RunAttractFlow); }
  void Press(uint32_t pad, uint32_t buttons) { Pad(Guest(), pad).pressed = buttons; }
  // Ends the latest job of `routine`; false when none was started.
  bool EndLatest(uint32_t routine) {
    for (auto job = started_.rbegin(); job != started_.rend(); ++job) {
      if (job->routine != routine) continue;
      End(job->id);
      return true;
    }
    return false;
  }
  bool EndLatest(CodeSymbol routine) { return EndLatest(Addr(routine)); }
  uint32_t Packed(uint32_t place) { return Peek<uint32_t>(Addr(sym::WorkingRankingTable) + 16 * place); }
  // Runs frames while the game flow stays in `mode`, at most `limit`, and
  // notes each mode the game flow enters.
  void RunWhileFlowIn(uint16_t mode, uint32_t limit) {
    for (uint32_t frame = 0; frame < limit && Mode() == mode && AttractMode() == kAttractPlay; ++frame) {
      Frame();
      Seen();
    }
  }
  void Seen() {
    if (AttractMode() == kAttractPlay && (modes_.empty() || modes_.back() != Mode())) modes_.push_back(Mode());
  }

  uint32_t sprites_ = 0;
  uint32_t drawn_ = 0;
  std::vector<std::vector<uint8_t>> reports_;
  std::vector<uint16_t> modes_;
};

TEST_F(AttractToResultTest, FromTheTitleThroughAGameToItsResultAndBack) {
  // The attract flow: start-up, the first job, the title with its first
  // demo, and a start press that hands over to the game flow.
  Call(sym::InitAttractFlow);
  Frame();
  ASSERT_EQ(AttractMode(), kAttractFirstJob);
  ASSERT_TRUE(EndLatest(sym::InitPageSequence));
  Frame();
  ASSERT_EQ(AttractMode(), kAttractCycle);
  Frame();
  ASSERT_EQ(AttractHead(Guest())->demo_counter.get(), 1u);
  EXPECT_EQ(started_.back().routine, kDemoRoutines[1]);
  Press(0, kStart);
  Frame();
  Press(0, 0);
  ASSERT_EQ(AttractMode(), kAttractPlay);
  ASSERT_EQ(Mode(), 0);
  EXPECT_EQ(StatusBytes(Guest()).pair[0], kAttractPlay);

  // The game flow's modes 0 and 1: the play jobs, then player 0 presses
  // start.
  Seen();
  RunWhileFlowIn(0, 1);
  RunWhileFlowIn(1, 2);
  Press(0, kStart);
  Frame();
  Press(0, 0);
  RunWhileFlowIn(1, 2);
  // Modes 2 and 3: once the stage's job opens the start gate, the start is
  // recorded, the player spawned and the countdown runs.
  RunWhileFlowIn(2, 2);
  ASSERT_EQ(Mode(), 2);
  GameBlock(block_)->start_gate = 0;
  RunWhileFlowIn(2, 2);
  RunWhileFlowIn(3, 70);
  ASSERT_EQ(Mode(), 4);
  const PlayerBlock player = GameBlock(block_).player(0);
  EXPECT_EQ(player->flags, 1);

  // Mode 4: the player's last life ends; the game freezes, the player
  // leaves with a high score and play ends.
  player.score() = kScore;
  player.stock() = 0;
  ASSERT_TRUE(EndLatest(sym::PlayerJob));
  RunWhileFlowIn(4, 20);
  ASSERT_EQ(Mode(), 5);
  EXPECT_EQ(player->flags, 0);

  // Mode 5 waits for the end job; mode 6 for the record job, which stores
  // the high scores back packed.
  ASSERT_TRUE(EndLatest(sym::PlayEndJob));
  RunWhileFlowIn(5, 2);
  ASSERT_EQ(Mode(), 6);
  EXPECT_EQ(Packed(1), 800u);
  ASSERT_TRUE(EndLatest(sym::RecordJob));
  RunWhileFlowIn(6, 2);
  EXPECT_EQ((std::vector<uint32_t>{Packed(0), Packed(1), Packed(2), Packed(3), Packed(4)}),
            (std::vector<uint32_t>{900, kScore, 800, 700, 600}));

  // Mode 8 reports the game: 24 bytes, the last 4 of them 0; the attract
  // flow goes through its full reset back to the title.
  ASSERT_EQ(Mode(), 8);
  Poke<uint32_t>(block_ + 44, 0x77);  // the record job's slot
  Frame();
  EXPECT_EQ(modes_, (std::vector<uint16_t>{0, 1, 2, 3, 4, 5, 6, 8}));
  ASSERT_EQ(reports_.size(), 1u);
  ASSERT_EQ(reports_[0].size(), 24u);
  EXPECT_EQ(reports_[0][18], 0);  // the segment the game ended in
  EXPECT_EQ((std::vector<uint8_t>(reports_[0].begin() + 20, reports_[0].end())), (std::vector<uint8_t>{0, 0, 0, 0}));
  EXPECT_EQ(AttractMode(), kAttractFullReset);
  EXPECT_EQ(StatusBytes(Guest()).pair[0], kAttractFullReset);
  Frame();
  EXPECT_EQ(AttractMode(), kAttractCycle);
  EXPECT_EQ(StatusBytes(Guest()).pair[0], kAttractCycle);
  EXPECT_EQ(started_.back().routine, Addr(sym::TitleJobRoutine));
}

}  // namespace attract_to_result_test
}  // namespace orvane::module
