/*
 * Drives a guest chain object one frame at a time and checks its work words, hit nodes, sprites
 * and shots against expected numbers. The chain's set-up runs in its first step, and the state
 * word then moves from 1, with the tip flying, to 2 once the tip is anchored. After that the body
 * is pulled along in state 3, or in game mode 2 rings of shots are fired. A chain can end by
 * leaving the screen or by bursting with its parent. The tests run on several builds, and the
 * softened mode 2 numbers apply just where the build reads the player-state byte.
 */
#include <gtest/gtest.h>

#include <vector>

#include "generated/module/sprites/sprite_pool.h"
#include "generated/module/tests/parent_pods_fixture.h"

namespace orvane::module {
namespace {

// One pixel in the chain's fixed-point positions; the low 16 bits hold the fraction.
constexpr int32_t kChainUnit = 0x10000;

// Work words of the grapple chain.
enum GrappleWord : uint32_t {
  // Byte offsets, not word indexes: the set-up test adds kBodyX to the work area's address to get
  // the place a node's position pointer must hold.
  kChainState = 8, kBodyX = 12, kBodyY = 16, kTipX = 52, kTipY = 56, kTipAnchored = 60,
  kTipSpeed = 64, kBodySpeed = 108, kChainHeading = 116, kChainColour = 160, kFlashes = 164,
  kRingCountdown = 176, kRingReload = 180, kRingsLeft = 184, kRingSpeed = 192, kChainEntry = 200,
};

class GrappleChainTest : public PodBuildTest {
 protected:
  // Returns a chain whose set-up has run and nothing more. The position must be written before the
  // step, because the set-up copies it into the tip. Start word 3 carries the heading and word 5
  // the parent.
  uint32_t StartChain(int32_t x, int32_t y, uint32_t heading) {
    const uint32_t chain = NewChild(sym::GrappleChainInit, {{3, heading}, {5, parent_}});
    Record(chain)->x = x;
    Record(chain)->y = y;
    Step(chain);
    return chain;
  }
  // Gives 0 when the hit list had no entry left, so the result can be handed to NodeOf only in
  // tests that leave entries available.
  uint32_t EntryOf(uint32_t chain) { return static_cast<uint32_t>(Work(chain, kChainEntry)); }
  // Tells whether the build reads the player-state byte at all; the softened values also need mode
  // 2 and a byte of 0.
  bool Softens() const { return GetParam()->player_state_fire_rules; }
};

TEST_P(GrappleChainTest, TheSetUpLaysOutEightNodesAtTheBodyByMode) {
  for (uint32_t mode : {0u, 1u, 2u}) {
    for (uint8_t byte : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << " byte " << int(byte));
      SetMode(mode, byte);
      const uint32_t chain = StartChain(50 * kChainUnit, 60 * kChainUnit, 100);
      const uint32_t w = WorkOf(chain);
      // Of the six mode and byte pairs just mode 2 with byte 0 is softened, and then only on
      // builds with the rule.
      const bool soft = mode == 2 && byte == 0 && Softens();
      EXPECT_EQ(Record(chain)->work_tag.get(), Addr(sym::GrappleChainInit));
      EXPECT_EQ(Record(chain)->draw_order.get(), 100);
      EXPECT_EQ(Record(chain)->second_update.get(),
                mode == 1   ? Addr(sym::GrappleChainMode1Motion)
                : mode == 2 ? Addr(sym::GrappleChainMode2Motion)
                            : 0);
      EXPECT_EQ(Record(chain)->release.get(), Addr(sym::GrappleChainRelease));
      EXPECT_EQ(Work(chain, 0), static_cast<int32_t>(parent_work_));
      EXPECT_EQ(Work(chain, 4), static_cast<int32_t>(parent_));
      EXPECT_EQ(Work(chain, kTipX), 50 * kChainUnit);
      EXPECT_EQ(Work(chain, kTipY), 60 * kChainUnit);
      EXPECT_EQ(Work(chain, kChainHeading), 100);
      // A countdown of 8 lets eight frames pass, so the first ring comes in the ninth frame after
      // anchoring.
      EXPECT_EQ(Work(chain, kRingCountdown), mode == 2 ? 8 : 0);
      // Rings come reload + 1 frames apart: 1 gives a ring each second frame, 3 one each fourth.
      EXPECT_EQ(Work(chain, kRingReload), mode == 2 ? (soft ? 3 : 1) : 0);
      EXPECT_EQ(Work(chain, kRingsLeft), mode == 2 ? (soft ? 5 : 8) : 0);
      EXPECT_EQ(Work(chain, kRingSpeed), mode == 2 ? (soft ? -36 : -16) : 0);
      const uint32_t entry = EntryOf(chain);
      EXPECT_EQ(gp<HitEntry>(entry)->handler.get(), Addr(sym::GrappleChainHit));
      for (uint32_t k = 0; k < 8; ++k) {
        const gp<HitShape> node = NodeOf(entry, k);
        // Node 0 is the body and nodes 1 to 7 are the links, so the first box is the large one;
        // mode 2 shrinks both sizes.
        const int32_t extent = k == 0 ? (mode == 2 ? 16 : 20) : (mode == 2 ? 4 : 6);
        EXPECT_EQ(node->params.flags.get(), 1u);
        EXPECT_EQ(node->params.extent_right.get(), extent);
        EXPECT_EQ(node->params.extent_up.get(), extent);
        // The nodes share a pointer to the body's coordinates rather than holding copies, so they
        // move with the body without being rewritten.
        EXPECT_EQ(node->params.position.get(), w + kBodyX);
      }
    }
  }
}

// A tip moving straight down anchors at y = 320; the body follows and is
// removed once its y reaches 384.
TEST_P(GrappleChainTest, ModeOneShootsTheTipToTheEdgeAndPullsTheBodyOut) {
  const uint32_t chain = StartChain(120 * kChainUnit, 200 * kChainUnit, 0);
  Step(chain);
  EXPECT_EQ(Work(chain, kChainState), 1) << "no wait";
  std::vector<int32_t> tip_speeds;
  // The cap of 500 steps turns a tip that fails to anchor into failed checks instead of an endless
  // loop.
  while (Work(chain, kChainState) == 1 && tip_speeds.size() < 500) {
    Step(chain);
    tip_speeds.push_back(Work(chain, kTipSpeed));
  }
  // The tip gains 1 speed per step, so index 0 holds 1 and index 2 holds 3, up to the limit of 32.
  EXPECT_EQ(tip_speeds[0], 1);
  EXPECT_EQ(tip_speeds[2], 3);
  EXPECT_LE(tip_speeds.back(), 32);
  EXPECT_EQ(Work(chain, kTipY), 320 * kChainUnit);
  EXPECT_EQ(Work(chain, kTipX), 120 * kChainUnit);
  EXPECT_EQ(Work(chain, kTipAnchored), 1);
  EXPECT_EQ(Work(chain, kChainState), 2);
  // The links' nodes sit at j sevenths of the way, truncated.
  const int32_t sy = (320 * kChainUnit - Work(chain, kBodyY)) / 7;
  // The division comes before the multiplication, so the error grows with j. For a body at y = 200
  // the span is 7864320, a seventh is 1123474, and node 7 lands at 7864318, two units short of the
  // tip.
  for (uint32_t j = 1; j < 8; ++j) {
    const uint32_t node = NodeOf(EntryOf(chain), j).address();
    EXPECT_EQ(Peek<int32_t>(node + 56), static_cast<int32_t>(j) * sy);
    EXPECT_EQ(Peek<int32_t>(node + 52), 0);
  }
  EXPECT_EQ(Peek<int32_t>(NodeOf(EntryOf(chain), 0).address() + 56), 0);
  Step(chain);
  EXPECT_EQ(Work(chain, kChainState), 3);
  EXPECT_EQ(Work(chain, kBodySpeed), 1);
  int frames = 0;
  while (!Removed(chain) && frames < 1000) {
    Step(chain);
    ++frames;
  }
  EXPECT_TRUE(Removed(chain));
  EXPECT_GE(Work(chain, kBodyY), 384 * kChainUnit);
  EXPECT_EQ(Work(chain, kTipY), 320 * kChainUnit);
  EXPECT_EQ(gp<HitEntry>(EntryOf(chain))->enabled.get(), 0u);
  // Leaving by the edge makes no sound, unlike the burst of a chain without a parent.
  EXPECT_EQ(Calls(sym::PushSoundCommandC), 0u);
}

TEST_P(GrappleChainTest, ATipReachingACornerIsClampedInBothCoordinatesAtOnce) {
  // Heading 64 runs evenly along +x and +y: 5 pixels from both edges.
  const uint32_t chain = StartChain(235 * kChainUnit, 315 * kChainUnit, 64);
  int frames = 0;
  // Until the anchor flag is set both coordinates must lie strictly inside, so a frame that
  // touched one edge without clamping the other would fail here.
  while (Work(chain, kTipAnchored) == 0 && frames < 100) {
    Step(chain);
    ++frames;
    if (Work(chain, kTipAnchored) == 0) {
      EXPECT_LT(Work(chain, kTipX), 240 * kChainUnit);
      EXPECT_LT(Work(chain, kTipY), 320 * kChainUnit);
    }
  }
  EXPECT_EQ(Work(chain, kTipX), 240 * kChainUnit);
  EXPECT_EQ(Work(chain, kTipY), 320 * kChainUnit);
}

TEST_P(GrappleChainTest, HitsOnFollowingFramesAlternateTheFlash) {
  SetMode(0);
  const uint32_t chain = StartChain(100 * kChainUnit, 100 * kChainUnit, 0);
  struct Frame {
    // The frames run in order on one chain, and the hit count carries over from row to row.
    uint32_t node, flags;
    uint32_t colour;
  };
  const Frame frames[] = {
      {3, 0x1, 0xC0C000},    // first hit: flash
      {0, 0x800, 0x808080},  // second hit: normal
      {7, 0x20, 0xC0C000},   // third: flash
      {0, 0, 0x808080},      // no hit
      {2, 0x1000, 0x808080}, // a flag that is no hit
  };
  for (const Frame& f : frames) {
    // The step must consume the word: it is expected to read 0 afterwards, even for the flag that
    // counts as no hit. A leftover flag would count again in the next frame.
    Poke<uint32_t>(NodeOf(EntryOf(chain), f.node).address() + 20, f.flags);
    Step(chain);
    EXPECT_EQ(static_cast<uint32_t>(Work(chain, kChainColour)), f.colour) << f.flags;
    EXPECT_EQ(Peek<uint32_t>(NodeOf(EntryOf(chain), f.node).address() + 20), 0u);
  }
  // Five frames ran but three had hits, so this word counts hits and not the frames shown in the
  // flash colour.
  EXPECT_EQ(Work(chain, kFlashes), 3);
}

TEST_P(GrappleChainTest, TheDrawShowsBodyGlowsAndLinksTowardTheTip) {
  SetMode(0);
  const uint32_t chain = StartChain(100 * kChainUnit, 100 * kChainUnit, 0);
  // The extra 71 units are not a multiple of 7, so the link positions show the truncation: 71 / 7
  // gives 10.
  SetWork(chain, kTipX, 100 * kChainUnit + 71);
  SetWork(chain, kTipY, 170 * kChainUnit);
  SetWork(chain, kChainColour, 0xC0C000);
  Poke<int8_t>(Addr(sym::PodOpeningOffsets), 3);
  Poke<int8_t>(Addr(sym::PodOpeningOffsets) + 1, -2);
  const uint32_t flagged = Peek<uint32_t>(Addr(sym::FrameTallies) + 4 * kFlaggedSpriteTally);
  sprites_.clear();
  // The draw is called directly, because an update step could move the tip and colour set above.
  Guest().Call(sym::GrappleChainDraw, chain);

  const int32_t shift = LibrarySpriteShift(*GetParam());
  const int32_t x = 100 * kChainUnit, y = 100 * kChainUnit, g = 4 * kChainUnit;
  struct Expected {
    uint32_t id;
    int32_t x, y;
    uint32_t layer;
    uint32_t colour;
    bool glow;
  };
  // The list is in drawing order, since the sprites are compared index by index. The library shift
  // applies to the body and link ids but not to glows 419 and 401.
  std::vector<Expected> expected = {
      {static_cast<uint32_t>(34409 + shift), x + 3 * kChainUnit, y - 2 * kChainUnit, 210,
       0xC0C000, false},
      {419, x, y + g, 210, 0x800040, true},
      {419, x, y - g, 210, 0x800040, true},
      {419, x + g, y, 210, 0x800040, true},
      {419, x - g, y, 210, 0x800040, true},
  };
  for (int32_t j = 1; j <= 7; ++j) {
    const int32_t px = x + j * 10, py = y + j * 10 * kChainUnit;  // 71 / 7 = 10
    const bool odd = (j & 1) != 0;
    expected.push_back({static_cast<uint32_t>((odd ? 34441 : 34442) + shift), px, py,
                        odd ? 212u : 211u, 0xC0C000, false});
    expected.push_back({401, px, py, 212, 0x800040, true});
  }
  // One body, four glows and seven links with a glow apiece make 19 sprites.
  ASSERT_EQ(sprites_.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(sprites_[i].id, expected[i].id);
    EXPECT_EQ(sprites_[i].x, expected[i].x);
    EXPECT_EQ(sprites_[i].y, expected[i].y);
    EXPECT_EQ(sprites_[i].layer, expected[i].layer);
    EXPECT_EQ(Peek<uint32_t>(sprites_[i].entry + 48), expected[i].colour);
    EXPECT_EQ(Peek<uint32_t>(sprites_[i].entry), expected[i].glow ? 0x13218000u : 0x11000000u);
  }
  // The four body glows and seven link glows raise the tally by 11; the plain sprites leave it
  // alone.
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::FrameTallies) + 4 * kFlaggedSpriteTally), flagged + 11);
}

TEST_P(GrappleChainTest, ModeTwoFiresItsRingsOnceTheTipHolds) {
  for (uint8_t byte : {1, 0}) {
    SCOPED_TRACE(testing::Message() << "byte " << int(byte));
    SetMode(2, byte);
    const bool soft = byte == 0 && Softens();
    // Heading 20: mostly down, a little along +x.
    const uint32_t chain = StartChain(120 * kChainUnit, 300 * kChainUnit, 20);
    for (int frame = 0; Work(chain, kChainState) != 2 && frame < 500; ++frame) Step(chain);
    ClearCalls();
    bullets_.clear();
    std::vector<int> fired;
    for (int frame = 1; frame <= 30 && !Removed(chain); ++frame) {
      const size_t before = Calls(sym::FireEnemyBullet) + bullets_.size();
      // The counts are cleared just before the first ring so that the one-shot check sees that
      // ring alone.
      if (frame == 9) {
        ClearCalls();
        bullets_.clear();
      }
      Step(chain);
      if (frame == 9) {
        // The first ring: 16 shots from angle 0 whatever the heading, or
        // softened 10 along it.
        const ShotRoute route = Softens() ? ShotRoute::kFireEnemyBullet : ShotRoute::kDirect;
        // The last two numbers are the shot count and the angle step: 16 shots 32 apart fill the
        // 512-step circle, while 10 shots 51 apart cover 510.
        ExpectOneShot(chain, route,
                      soft ? PodShot{27, -36, 20, 10, 51} : PodShot{27, -16, 0, 16, 32});
        fired.push_back(frame);
      } else if (Calls(sym::FireEnemyBullet) + bullets_.size() != before) {
        fired.push_back(frame);
      }
    }
    const std::vector<int> rings = {9, 11, 13, 15, 17, 19, 21, 23};
    const std::vector<int> softened_rings = {9, 13, 17, 21, 25};
    EXPECT_EQ(fired, soft ? softened_rings : rings);
    EXPECT_EQ(Work(chain, kRingsLeft), 0);
    // The speed changes after each ring: five softened rings take -36 to -31 by ones, and eight
    // normal ones take -16 to 0 by twos.
    EXPECT_EQ(Work(chain, kRingSpeed), soft ? -31 : 0);
    Record(chain)->active = 0;
  }
}

TEST_P(GrappleChainTest, ParentEndsAndGoneParentsBurstTheChain) {
  SetMode(1);
  const uint32_t chain = StartChain(100 * kChainUnit, 100 * kChainUnit, 0);
  Steps(chain, 3);
  End(15736)->code = 1;
  Step(chain);
  EXPECT_TRUE(Removed(chain));
  // Either target routine will do, as long as the two together are called exactly once.
  EXPECT_EQ(Calls(sym::SetObjectTarget) + Calls(sym::SetObjectTargetTwoWords), 1u);

  // A chain started with no parent at word 5 bursts plainly.
  ClearCalls();
  const uint32_t orphan = NewChild(sym::GrappleChainInit, {{3, 0}});
  // The first step is the set-up, so the burst is due in the second.
  Step(orphan);
  Step(orphan);
  EXPECT_TRUE(Removed(orphan));
  EXPECT_EQ(Calls(sym::PushSoundCommandC), 1u);
  EXPECT_EQ(Calls(sym::SetObjectTarget) + Calls(sym::SetObjectTargetTwoWords), 0u);
}

TEST_P(GrappleChainTest, WithoutAHitAreaTheChainFliesWithoutNodes) {
  entries_left_ = 0;
  const uint32_t chain = StartChain(100 * kChainUnit, 100 * kChainUnit, 0);
  // With no entry the chain still flies, and the loop below shows that it reaches its removal
  // without nodes to update.
  EXPECT_EQ(EntryOf(chain), 0u);
  int frames = 0;
  while (!Removed(chain) && frames < 1000) {
    Step(chain);
    ++frames;
  }
  EXPECT_TRUE(Removed(chain));
}

TEST_P(GrappleChainTest, AFailedWorkAreaLeavesTheSetUpToRunAgain) {
  const uint32_t chain = NewChild(sym::GrappleChainInit, {{3, 0}, {5, parent_}});
  fails_work_blocks_ = true;
  Step(chain);
  // The update slot still holds the set-up, which makes the next step a retry. No hit entry has
  // been asked for yet, so the failed attempt leaves none taken.
  EXPECT_EQ(Record(chain)->update.get(), Addr(sym::GrappleChainInit));
  EXPECT_TRUE(asked_nodes_.empty());
  fails_work_blocks_ = false;
  Step(chain);
  EXPECT_EQ(Record(chain)->update.get(), Addr(sym::GrappleChainUpdate));
}

INSTANTIATE_TEST_SUITE_P(Builds, GrappleChainTest, testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
