// The status panel: its bump and slide as frame timelines, its phases, the
// icons, fixed pieces and column strips it draws for the two players, its
// accessors, and the player records and strip sprites per build.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/objects/game_block.h"
#include "generated/module/screens/status_overlay.h"
#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {
namespace {

constexpr int32_t kPanelPx = 0x10000;
constexpr uint32_t kPanelState = 0, kPanelFrames = 4, kPanelScroll = 8, kPanelPriority = 12, kPanelBump = 16, kPanelSlide = 20, kPanelHold = 24,
                   kPanelSlowPhase = 28, kPanelFastPhase = 29;

class StatusPanelTest : public EnemyTest {
 protected:
  explicit StatusPanelTest(const BuildDescriptor& build = kSelaRuzareraBuild) : EnemyTest(build) {
    // What the display family's set-up leaves.
    SetPanel(kPanelPriority, 240);
    SetPanel(kPanelSlide, static_cast<uint32_t>(-16 * kPanelPx));
    SetPanel(32, game_block_);
  }
  int32_t Panel(uint32_t offset) { return Peek<int32_t>(Addr(sym::StatusPanelBlock) + offset); }
  uint8_t PanelByte(uint32_t offset) { return Peek<uint8_t>(Addr(sym::StatusPanelBlock) + offset); }
  void SetPanel(uint32_t offset, uint32_t value) { Poke<uint32_t>(Addr(sym::StatusPanelBlock) + offset, value); }
  void SetPanelByte(uint32_t offset, uint8_t value) { Poke<uint8_t>(Addr(sym::StatusPanelBlock) + offset, value); }
  uint32_t Player(uint32_t n) {
    return game_block_ + Build().player_block_a + n * (Build().player_block_b - Build().player_block_a);
  }
  void SetPlayer(uint32_t n, uint8_t flags, int8_t columns, uint8_t kind) {
    Poke<uint8_t>(Player(n), flags);
    Poke<int8_t>(Player(n) + 6, columns);
    Poke<uint8_t>(Player(n) + 8, kind);
  }
  // A frame of the panel as the status overlay runs it.
  void Step() {
    drawn_.clear();
    GuestContext c = Guest();
    StepStatusPanel(c, game_block_);
  }
  std::vector<uint32_t> Ids() {
    std::vector<uint32_t> ids;
    for (const DrawnSprite& s : drawn_) ids.push_back(s.id);
    return ids;
  }
};

// The bump's offset after each call from a request, and the state it ends in.
TEST_F(StatusPanelTest, BumpRisesAndSinksBackAsFrameTimelines) {
  Step();
  EXPECT_EQ(Panel(kPanelState), 1);
  SetPanel(kPanelState, 2);
  std::vector<int32_t> rising;
  do {
    Step();
    rising.push_back(Panel(kPanelBump) / kPanelPx);
  } while (Panel(kPanelState) == 3);
  // -8.0 itself steps once more before it is clamped.
  EXPECT_EQ(rising, (std::vector<int32_t>{-1, -2, -3, -4, -5, -6, -7, -8, -8}));
  EXPECT_EQ(Panel(kPanelState), 1);
  SetPanel(kPanelState, 4);
  Step();
  EXPECT_EQ(Panel(kPanelState), 5);  // the first step in the requesting call
  EXPECT_EQ(Panel(kPanelBump), -8 * kPanelPx + kPanelPx / 2);
  uint32_t calls = 1;
  while (Panel(kPanelState) == 5) {
    Step();
    ++calls;
  }
  EXPECT_EQ(calls, 16u);
  EXPECT_EQ(Panel(kPanelBump), 0);
  SetPanel(kPanelState, 6);
  Step();
  EXPECT_EQ(Panel(kPanelState), 6);
  EXPECT_EQ(Panel(kPanelFrames), 27);
}

TEST_F(StatusPanelTest, SlideFollowsTheHoldUnlessFrozen) {
  struct Row {
    uint32_t hold, freeze;
    int32_t start, after;
  };
  const Row rows[] = {
      {0, 0, -15 * kPanelPx, -16 * kPanelPx},  // hidden
      {0, 0, -16 * kPanelPx, -16 * kPanelPx},
      {1, 0, -16 * kPanelPx, -15 * kPanelPx},  // coming back
      {1, 0, -kPanelPx / 2, 0},
      {1, 1, -9 * kPanelPx, -9 * kPanelPx},    // frozen where it is
      {0, 1, -9 * kPanelPx, -10 * kPanelPx},   // the freeze only stops it coming back
  };
  for (const Row& r : rows) {
    SetPanel(kPanelHold, r.hold);
    GameBlock::Fixed(Guest())->flow_word_136 = r.freeze;
    SetPanel(kPanelSlide, static_cast<uint32_t>(r.start));
    Step();
    EXPECT_EQ(Panel(kPanelSlide), r.after) << r.hold << r.freeze << " " << r.start;
  }
  SetPanel(kPanelBump, static_cast<uint32_t>(-3 * kPanelPx));
  EXPECT_EQ(static_cast<int32_t>(Call<uint32_t>(sym::GetStatusPanelOffset)), -13 * kPanelPx);
  Call(sym::SetStatusPanelHold, 7u);
  EXPECT_EQ(Panel(kPanelHold), 7);
  Call(sym::ResetStatusPanel);
  EXPECT_EQ(Panel(kPanelState), 0);
}

TEST_F(StatusPanelTest, PhasesAndScrollWrap) {
  SetPanelByte(kPanelSlowPhase, 63);
  SetPanelByte(kPanelFastPhase, 63);
  SetPanel(kPanelScroll, 240 * kPanelPx - 0x5555);
  std::vector<uint32_t> slow, fast;
  for (uint32_t f = 0; f < 4; ++f) {
    Step();
    slow.push_back(PanelByte(kPanelSlowPhase));
    fast.push_back(PanelByte(kPanelFastPhase));
  }
  EXPECT_EQ(slow, (std::vector<uint32_t>{0, 0, 1, 1}));
  EXPECT_EQ(fast, (std::vector<uint32_t>{0, 1, 2, 3}));
  EXPECT_EQ(Panel(kPanelScroll), 3 * 0x5555);
}

TEST_F(StatusPanelTest, DrawsIconsPiecesAndOnlyStripsOfActivePlayers) {
  SetPanel(kPanelState, 1);
  SetPanel(kPanelBump, static_cast<uint32_t>(-2 * kPanelPx));
  SetPlayer(0, 1, 0, 0);   // active without columns: the icon only
  SetPlayer(1, 0, 3, 1);   // inactive: the icon only
  Step();
  const int32_t y = -2 * kPanelPx - 16 * kPanelPx;
  EXPECT_EQ(Ids(), (std::vector<uint32_t>{5208, 5207, 5203, 5206}));
  ASSERT_EQ(drawn_.size(), 4u);
  EXPECT_EQ(drawn_[0].x, 60 * kPanelPx);
  EXPECT_EQ(drawn_[0].y, y + 8 * kPanelPx);
  EXPECT_EQ(Header(drawn_[0]), 0x11000000u | 0x0223C000u);
  EXPECT_EQ(drawn_[1].x, 180 * kPanelPx);
  EXPECT_EQ(Header(drawn_[1]), 0x11000000u | 0x0623C000u);
  EXPECT_EQ(drawn_[2].y, y + 12 * kPanelPx);
  EXPECT_EQ(drawn_[2].layer, 236u);
  EXPECT_EQ(Header(drawn_[3]), 0x11000000u);
  EXPECT_EQ(WordAt(sym::FrameTallies, 9), 3u);
}

// The column sprites of a strip: narrow strips on the slow phase with the
// 32-wide sets, wide ones on the fast phase with the 64-wide sets.
TEST_F(StatusPanelTest, StripColumnsFollowTheirPhaseAndWidth) {
  struct Row {
    uint8_t kind;
    uint8_t slow, fast;  // the phases before the step
    std::vector<uint32_t> ids;
    int32_t second_x;
  };
  // Both phases move on in the first step: slow 10 -> 11, fast 20 -> 21.
  const Row rows[] = {
      {0, 10, 20, {5212 + 11, 5212 + 27, 5244 + 2, 5244 + 11, 5212 + 15, 5212 + 31, 5244 + 6, 5244 + 15}, 17 + 17},
      {1, 10, 20, {5292 + 21, 5292 + 53, 5260 + 4, 5260 + 21, 5292 + 29, 5292 + 61, 5260 + 12, 5260 + 29}, 17 + 17},
  };
  for (const Row& r : rows) {
    SetPanelByte(kPanelSlowPhase, r.slow);
    SetPanelByte(kPanelFastPhase, r.fast);
    Poke<uint16_t>(Addr(sym::StatusPanelBlock) + 30, 0);
    SetPlayer(0, 1, 2, r.kind);
    SetPlayer(1, 0, 0, 0);
    Step();
    std::vector<DrawnSprite> strip(drawn_.begin() + 1, drawn_.begin() + 9);
    std::vector<uint32_t> ids;
    for (const DrawnSprite& s : strip) ids.push_back(s.id);
    EXPECT_EQ(ids, r.ids) << int(r.kind);
    EXPECT_EQ(strip[0].x, 17 * kPanelPx);
    EXPECT_EQ(strip[4].x, r.second_x * kPanelPx);
    EXPECT_EQ(strip[0].y, -16 * kPanelPx + 6 * kPanelPx);
    EXPECT_EQ(strip[0].layer, 240u);
    EXPECT_EQ(strip[2].layer, 241u);
    EXPECT_EQ(Header(strip[1]), 0x11000000u | 0x06133C00u);
    EXPECT_EQ(Colour(strip[1]), 0x545454u);
    EXPECT_EQ(Colour(strip[2]), 0x606060u);
    EXPECT_EQ(Colour(strip[3]), 0x787878u);
    EXPECT_EQ(Colour(strip[0]), 0x808080u);
  }
}

TEST_F(StatusPanelTest, SecondStripRunsLeftward) {
  SetPlayer(0, 0, 0, 0);
  SetPlayer(1, 1, 2, 0);
  Step();
  ASSERT_EQ(drawn_.size(), 2u + 8u + 2u);
  EXPECT_EQ(drawn_[2].x, 226 * kPanelPx);
  EXPECT_EQ(drawn_[6].x, (226 - 17) * kPanelPx);
}

class StatusPanelBuilds : public StatusPanelTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  StatusPanelBuilds() : StatusPanelTest(*GetParam()) {}
};

// Each build's player records, and the third character's strip sets 16 higher.
TEST_P(StatusPanelBuilds, PlayerRecordsAndStripSpritesOfTheBuild) {
  const BuildDescriptor* b = GetParam();
  const bool third = b == &kAmbrelRuzareraBuild || b == &kAmbrelNormalBuild;
  if (b == &kTamoRuzareraBuild || b == &kTamoNormalBuild) {
    EXPECT_EQ(Player(0) - game_block_, 1448u);
  }
  if (b == &kSelaRuzareraBuild) {
    EXPECT_EQ(Player(1) - game_block_, 1648u);
  }
  SetPlayer(0, 1, 1, 0);
  SetPlayer(1, 1, 1, 1);
  Step();
  const uint32_t shift = third ? 16 : 0;
  std::vector<uint32_t> ids = Ids();
  ASSERT_EQ(ids.size(), 2u + 8u + 2u);
  EXPECT_EQ(ids[0], 5208u);
  EXPECT_EQ(ids[1] - (5212 + shift), 1u);  // slow phase 1 after the first step
  EXPECT_EQ(ids[6] - (5292 + shift), 1u);  // fast phase 1
  EXPECT_EQ(ids[5], 5207u);
}

// The panel waits for the game block's freeze word, the one the flow's
// control-lock accessor sets: a panel asked back stays where it is while
// the lock holds and comes back once it is lifted.
TEST_P(StatusPanelBuilds, TheFlowsControlLockHoldsThePanelWhereItIs) {
  SetPanel(kPanelHold, 1);
  SetPanel(kPanelSlide, static_cast<uint32_t>(-9 * kPanelPx));
  Call(sym::SetControlLock, 1u);
  Step();
  EXPECT_EQ(Panel(kPanelSlide), -9 * kPanelPx);
  Call(sym::SetControlLock, 0u);
  Step();
  EXPECT_EQ(Panel(kPanelSlide), -8 * kPanelPx);
}

// The first character's normal module runs its own panel there, the side
// panel of its slots (its tests are beside its status display's).
std::vector<const BuildDescriptor*> PlayerRecordPanelBuilds() {
  std::vector<const BuildDescriptor*> builds;
  for (const BuildDescriptor* b : AllBuilds()) {
    if (b != &kSelaNormalBuild) builds.push_back(b);
  }
  return builds;
}

INSTANTIATE_TEST_SUITE_P(Builds, StatusPanelBuilds, testing::ValuesIn(PlayerRecordPanelBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
