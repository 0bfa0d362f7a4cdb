// The quad ring part: its set-up per mode, its place beside the parent and
// its orbs, the end through the parent's link and the visible area, the
// grow phase, the three modes' attacks as frame timelines and its drawing.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/tests/part_objects_fixture.h"

namespace orvane::module::quad_ring_part_tests {
namespace {

// Drives one ring object through set-up, update, motion and drawing, and checks its fields, its
// work area and the calls it makes. The constants are byte offsets into that work area, which the
// tests also overwrite to start a case at a chosen state instead of waiting through the growth.
// Set-up has to come first, since it makes the work area. The update then derives the centre and
// the orbs' places from the parent, and the motions fire from those stored places, so a case that
// compares shot positions runs an update beforehand.
constexpr uint32_t kParentObject = 4, kState = 8, kCentreX = 12, kCentreY = 16, kOrbs = 20, kOrbAngles = 52,
                   kPause = 72, kPausePeriod = 76, kVolley = 80, kVolleyInterval = 84, kVolleysLeft = 88, kSetSize = 92,
                   kSize = 96, kAimedParam = 100, kShotSpeed = 112, kGlow = 116, kPattern = 120, kBurstPause = 124,
                   kBurstPauseReload = 128, kTrack = 132, kTrackReload = 136, kBurstLeft = 140, kBurstLength = 144,
                   kBurstParam = 148, kBurstParamStart = 152, kRadius = 172, kSpin = 176, kLoopTimer = 180,
                   kOwner = 188, kShown = 192;

class QuadRingTest : public PartObjectTest {
 protected:
  // The mode and the side have to be in place before the set-up routine runs, because it picks the
  // timings, the motion routine and the stored side from them.
  void SetUpRing(uint32_t mode, uint32_t side = 1) {
    SetMode(mode);
    Spawn(100 * kU, 150 * kU, {side});
    Call(sym::QuadRingInit, object_);
    ASSERT_NE(Work(), 0u);
  }
  // Writes into the parent's work area, not the ring's. The ring's centre follows with its next
  // update, so that call has to come before the centre is read.
  void SetParentAt(int32_t x, int32_t y) {
    Poke<int32_t>(parent_work_ + 8, x);
    Poke<int32_t>(parent_work_ + 12, y);
  }
  void Motion(CodeSymbol motion, int frames) {
    for (int i = 0; i < frames; ++i) Call(motion, object_);
  }
  // Ring shots fired per call of `motion` over `frames` calls.
  std::vector<size_t> ShotsPerFrame(CodeSymbol motion, int frames) {
    std::vector<size_t> out;
    for (int i = 0; i < frames; ++i) {
      // Taking the difference lets earlier shots stay in starts_: a volley from four orbs counts 4
      // on its frame, a quiet frame 0.
      const size_t before = starts_.size();
      Call(motion, object_);
      out.push_back(starts_.size() - before);
    }
    return out;
  }
  // The frames (1-based) on which shots went out.
  static std::vector<int> ShotFrames(const std::vector<size_t>& shots) {
    std::vector<int> frames;
    for (size_t i = 0; i < shots.size(); ++i) {
      if (shots[i] != 0) frames.push_back(static_cast<int>(i) + 1);
    }
    return frames;
  }
};

TEST_F(QuadRingTest, SetUpPerMode) {
  const struct {
    uint32_t mode;
    int32_t pause, period, interval, set_size;
    uint32_t motion;  // 0 for none
  } kRows[] = {
      {0, 16, 32, 8, 0, 1},
      {1, 64, 64, 2, 3, 2},
      {2, 64, 96, 16, 3, 3},
      {3, 0, 0, 0, 0, 0},
  };
  // Indexed with motion - 1, which leaves 0 free for the mode that installs none.
  const CodeSymbol kMotions[] = {sym::QuadRingMotionA, sym::QuadRingMotionB, sym::QuadRingMotionC};
  for (const auto& row : kRows) {
    SetStrong(false);
    // The marker tells a slot left alone from one written: after mode 3 it must still read 0xAAAA.
    Poke<uint32_t>(object_ + 72, 0xAAAA);
    SetUpRing(row.mode, 7);
    EXPECT_EQ(W(0), static_cast<int32_t>(parent_work_));
    EXPECT_EQ(W(kParentObject), static_cast<int32_t>(parent_));
    EXPECT_EQ(W(kCentreX), 100 * kU);
    EXPECT_EQ(W(kCentreY), 142 * kU);
    EXPECT_EQ(W(68), 7);
    EXPECT_EQ(W(kOwner), static_cast<int32_t>(object_));
    EXPECT_EQ(W(kPause), row.pause) << row.mode;
    EXPECT_EQ(W(kPausePeriod), row.period) << row.mode;
    EXPECT_EQ(W(kVolleyInterval), row.interval) << row.mode;
    EXPECT_EQ(W(kSetSize), row.set_size) << row.mode;
    EXPECT_EQ(W(kShotSpeed), row.motion ? 32 : 0) << row.mode;
    EXPECT_EQ(W(kBurstPause), row.mode == 1 ? 64 : 0);
    EXPECT_EQ(W(kBurstPauseReload), row.mode == 1 ? 128 : 0);
    EXPECT_EQ(W(kTrackReload), row.mode == 1 ? 2 : 0);
    EXPECT_EQ(W(kBurstLength), row.mode == 1 ? 5 : 0);
    EXPECT_EQ(W(kBurstParam), row.mode == 1 ? -8 : 0);
    EXPECT_EQ(W(kBurstParamStart), row.mode == 1 ? -8 : 0);
    EXPECT_EQ(Peek<int32_t>(object_ + 168), 130);
    EXPECT_EQ(Peek<uint32_t>(object_ + 72), row.motion ? Addr(kMotions[row.motion - 1]) : 0xAAAAu) << row.mode;
    EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::QuadRingUpdate));
    EXPECT_EQ(Peek<uint32_t>(object_ + 68), Addr(sym::QuadRingDraw));
    EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(sym::EmptyModuleRoutine));
  }
  // With the player-state byte, mode 1's bursts are 20 volleys long.
  SetStrong(true);
  SetUpRing(1);
  EXPECT_EQ(W(kBurstLength), 20);
}

// SetUpRing can't serve here, as it insists on a work area. Without one, set-up enlists the object
// once and leaves both the marker at 64 and the empty motion slot at 72 as they were.
TEST_F(QuadRingTest, FullHeapEnlistsAndInstallsNothing) {
  FillHeap();
  Spawn(100 * kU, 150 * kU, {1});
  Poke<uint32_t>(object_ + 64, 0xAAAA);
  Call(sym::QuadRingInit, object_);
  EXPECT_EQ(Calls(sym::EnlistObject), 1u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), 0xAAAAu);
  EXPECT_EQ(Peek<uint32_t>(object_ + 72), 0u);
}

TEST_F(QuadRingTest, RidesBesideTheParentWithItsOrbsOnTheRing) {
  const struct {
    uint32_t side;
    int32_t dx;
    uint32_t spin;
  } kRows[] = {{0, -72, static_cast<uint32_t>(-4)}, {1, 72, 4}};
  for (const auto& row : kRows) {
    SetUpRing(0, row.side);
    SetParentAt(120 * kU, 100 * kU);
    // Set by hand because no motion routine has grown the ring. At radius 0 the four orbs would
    // share the centre and a wrong angle would not show.
    SetW(kRadius, 47);
    Call(sym::QuadRingUpdate, object_);
    EXPECT_EQ(W(kCentreX), (120 + row.dx) * kU);
    EXPECT_EQ(W(kCentreY), 132 * kU);
    EXPECT_EQ(static_cast<uint32_t>(W(kSpin)), row.spin);
    for (uint32_t k = 0; k < 4; ++k) {
      // The sum is unsigned and not reduced to one turn: for side 0, orb 0 holds 0xFFFFFFFC while
      // orb 1 wraps round to 124.
      const uint32_t a = row.spin + 128 * k;
      EXPECT_EQ(W(kOrbs + 8 * k), (120 + row.dx) * kU + 12 * 47 * GameSine(a)) << k;
      EXPECT_EQ(W(kOrbs + 8 * k + 4), 132 * kU + 12 * 47 * GameSine(a + 128)) << k;
      EXPECT_EQ(static_cast<uint32_t>(W(kOrbAngles + 4 * k)), a);
    }
  }
}

// The first update puts the centre at 120 + 72 = 192 and 100 + 32 = 132 and the spin at 4. With
// the link word at 2, the next one leaves a single piece at that centre and enlists the object,
// without the spin going on to 8.
TEST_F(QuadRingTest, ParentLinkBreaksItUp) {
  SetUpRing(1);
  SetParentAt(120 * kU, 100 * kU);
  Call(sym::QuadRingUpdate, object_);
  SetLink(kSecondLink, {2, 0, 0, 0, 0});
  Call(sym::QuadRingUpdate, object_);
  ASSERT_EQ(pieces_.size(), 1u);
  EXPECT_EQ(pieces_[0].kind, 6u);
  EXPECT_EQ(pieces_[0].x, 192 * kU);
  EXPECT_EQ(pieces_[0].y, 132 * kU);
  EXPECT_EQ(Calls(sym::EnlistObject), 1u);
  EXPECT_EQ(W(kSpin), 4);  // the end frame moves nothing
}

// Two things are needed in this order: an update with the centre in view, which sets kShown, then
// one with it out of view. A parent at y 400 puts the centre at 432, where three updates do
// nothing to a ring not yet shown.
TEST_F(QuadRingTest, LeavesOnlyAfterHavingBeenInside) {
  SetUpRing(0);
  SetParentAt(120 * kU, 400 * kU);
  for (int i = 0; i < 3; ++i) Call(sym::QuadRingUpdate, object_);
  EXPECT_EQ(Calls(sym::EnlistObject), 0u);
  SetParentAt(120 * kU, 100 * kU);
  Call(sym::QuadRingUpdate, object_);
  EXPECT_EQ(W(kShown), 1);
  SetParentAt(120 * kU, 400 * kU);
  Call(sym::QuadRingUpdate, object_);
  EXPECT_EQ(Calls(sym::EnlistObject), 1u);
}

// With its grow period 0 the ring grows a step a frame; the 47th step
// reaches size 47 and moves on in the same call.
TEST_F(QuadRingTest, GrowsIn47Steps) {
  const struct {
    CodeSymbol motion;
    int32_t aimed_param;  // held at 16 while mode 0's ring grows
  } kRows[] = {{sym::QuadRingMotionA, 16}, {sym::QuadRingMotionB, 0}, {sym::QuadRingMotionC, 0}};
  for (const auto& [motion, aimed_param] : kRows) {
    // All three motions run on mode 0's block, so their growth starts from the same values. They
    // are called directly and need not be the routine that set-up installed.
    SetUpRing(0);
    Motion(motion, 46);
    EXPECT_EQ(W(kSize), 46);
    EXPECT_EQ(W(kState), 0);
    Motion(motion, 1);
    EXPECT_EQ(W(kSize), 47);
    EXPECT_EQ(W(kState), 1);
    EXPECT_EQ(W(kRadius), 47);
    EXPECT_EQ(W(kGlow), 128);
    EXPECT_EQ(W(kAimedParam), aimed_param);
    EXPECT_TRUE(starts_.empty());
  }
}

// Runs both sets back to back, so pause, speed, pattern and seed carry over from the first to the
// second. The state byte changes between them without a new set-up, and the second set has to
// follow the new value.
TEST_F(QuadRingTest, Mode0AimedSetThenRadialSet) {
  SetStrong(true);
  SetUpRing(0);
  SetParentAt(120 * kU, 100 * kU);
  Call(sym::QuadRingUpdate, object_);
  SetW(kSize, 47);
  SetW(kAimedParam, 16);
  SetW(kState, 1);
  aim_ = 300;
  SeedModel model{kSeed};

  // State 1 lasts a frame; the first set starts after 17 frames of state 2.
  std::vector<size_t> shots = ShotsPerFrame(sym::QuadRingMotionA, 1 + 17 + 19);
  EXPECT_EQ(W(kState), 1);
  // The new pause is the old period of 32 plus a draw, although the period itself already reads 24
  // by now. The model is stepped once per set to keep its seed level with the game's.
  const uint32_t r = model.Draw(8);
  EXPECT_EQ(W(kPause), 32 + static_cast<int32_t>(r));  // untouched while the set ran
  EXPECT_EQ(ShotFrames(shots), (std::vector<int>{19, 28, 37}));
  EXPECT_EQ(W(kPausePeriod), 24);
  EXPECT_EQ(W(kShotSpeed), 36);
  EXPECT_EQ(W(kPattern), 1);
  EXPECT_EQ(W(kAimedParam), 20);
  // Three volleys of four orbs. An interval of 8 counts down through 0, which puts the volleys 9
  // frames apart, the last on the final call made.
  ASSERT_EQ(starts_.size(), 12u);
  for (uint32_t k = 0; k < 4; ++k) {
    const ListedStart& s = starts_[k];
    EXPECT_EQ(s.kind, 214u);
    EXPECT_EQ(s.x, W(kOrbs + 8 * k));
    EXPECT_EQ(s.y, W(kOrbs + 8 * k + 4));
    EXPECT_EQ(s.words[0], parent_);
    EXPECT_EQ(s.words[1], 52u);
    EXPECT_EQ(s.words[2], 300u);
    EXPECT_EQ(s.words[3], 47u);
    EXPECT_EQ(s.words[4], 16u);
    EXPECT_EQ(s.words[5], 0u);
  }
  EXPECT_EQ(Calls(sym::AimAtPlayer), 12u);
  EXPECT_EQ(CallsOf(sym::AimAtPlayer)[1].r[1], static_cast<uint32_t>(W(kOrbs + 8)));

  // The radial set without the state byte: 8 volleys 12 frames apart at
  // half speed, along the orbs' angles; the first comes as the volley
  // countdown, reloaded to 8 by the last aimed volley, runs out.
  SetStrong(false);
  starts_.clear();
  const int32_t pause = W(kPause);
  // With a pause of 32 this makes 1 + 33 + 9 + 91 = 134 calls: the first volley falls on call 43,
  // the eighth 7 * 13 calls later on 134.
  shots = ShotsPerFrame(sym::QuadRingMotionA, 1 + (pause + 1) + 9 + 7 * 13);
  EXPECT_EQ(ShotFrames(shots).size(), 8u);
  EXPECT_EQ(ShotFrames(shots)[1] - ShotFrames(shots)[0], 13);
  EXPECT_EQ(starts_[0].words[1], 40u / 2);
  EXPECT_EQ(starts_[0].words[2], static_cast<uint32_t>(W(kOrbAngles)));
  EXPECT_EQ(starts_[0].words[4], 0u);
  EXPECT_EQ(starts_[0].words[5], 2u);
  EXPECT_EQ(W(kPattern), 2);
  EXPECT_EQ(W(kAimedParam), 24);
  model.Draw(8);
  EXPECT_EQ(WordAt(sym::RandomSeed), model.seed);
}

// The first volley takes the aim as it stands, 100. The later ones turn by 2 toward the new aim,
// while the speed climbs by 2 from -8 to 0. The 13 frames hold five volleys, on frames 1, 4, 7, 10
// and 13.
TEST_F(QuadRingTest, Mode1TrackingBurstTurnsItsGunsTowardThePlayer) {
  SetUpRing(1);
  SetParentAt(120 * kU, 100 * kU);
  Call(sym::QuadRingUpdate, object_);
  SetW(kSize, 47);
  SetW(kState, 1);
  aim_ = 100;
  // The pause of 64 runs out on the 65th frame; the volleys follow every
  // 3rd frame from the next.
  Motion(sym::QuadRingMotionB, 65);
  EXPECT_EQ(W(kBurstLeft), 5);
  EXPECT_TRUE(bullets_.empty());
  std::vector<uint32_t> guns;
  std::vector<int32_t> params;
  for (int frame = 1; frame <= 13; ++frame) {
    const size_t before = bullets_.size();
    Call(sym::QuadRingMotionB, object_);
    if (bullets_.size() != before) {
      EXPECT_EQ(bullets_.size(), before + 4);
      guns.push_back(bullets_.back().angle);
      params.push_back(bullets_.back().speed);
      // Moved after the first volley, so that turning by steps can be told from aiming afresh,
      // which would give 200 in the second volley.
      aim_ = 200;
    }
  }
  EXPECT_EQ(guns, (std::vector<uint32_t>{100, 102, 104, 106, 108}));
  EXPECT_EQ(params, (std::vector<int32_t>{-8, -6, -4, -2, 0}));
  EXPECT_EQ(W(kState), 2);
  EXPECT_EQ(W(kBurstParam), 2);
  const FiredBullet& b = bullets_[0];
  EXPECT_EQ(b.routine, Addr(sym::FireEnemyBulletChecked));
  EXPECT_EQ(b.kind, 55u);
  EXPECT_EQ(b.x, W(kOrbs));
  EXPECT_EQ(b.words[0], 0xFFFFFFFFu);
  EXPECT_EQ(W(kTrack), 2);
}

// Ring sets grow by a volley up to 3 in mode 1 and 4 in mode 2.
TEST_F(QuadRingTest, RingSetsGrowToTheirModesLimit) {
  const struct {
    uint32_t mode;
    CodeSymbol motion;
    std::vector<int> volleys;
  } kRows[] = {{1, sym::QuadRingMotionB, {3, 3}}, {2, sym::QuadRingMotionC, {3, 4, 4}}};
  for (const auto& row : kRows) {
    SetUpRing(row.mode);
    SetW(kSize, 47);
    std::vector<int> volleys;
    for (size_t set = 0; set < row.volleys.size(); ++set) {
      // Forcing state 2 goes straight to the ring set and skips the mode's other attack. The block
      // is kept, so the size one set reaches carries over: mode 2 goes from 3 to 4 and stays
      // there.
      SetW(kState, 2);
      int n = 0;
      for (int frame = 0; frame < 400 && W(kState) == 2; ++frame) {
        const size_t before = starts_.size();
        Call(row.motion, object_);
        if (starts_.size() != before) ++n;
      }
      volleys.push_back(n);
    }
    EXPECT_EQ(volleys, row.volleys) << row.mode;
    EXPECT_EQ(starts_[0].words[1], 32u);
    EXPECT_EQ(starts_[0].words[4], 0u);
    EXPECT_EQ(starts_[0].words[5], 0u);
    starts_.clear();
  }
}

TEST_F(QuadRingTest, DrawsFourOrbsWithTheirGlow) {
  SetUpRing(0);
  SetParentAt(120 * kU, 100 * kU);
  SetW(kRadius, 47);
  Call(sym::QuadRingUpdate, object_);
  // The value is wider than 8 bits: its low byte, 0xA5, has to land in bits 8 to 15 of the glow's
  // header and the 0x100 has to be dropped.
  SetW(kGlow, 0x1A5);
  const uint32_t flagged = FlaggedSprites();
  for (const int32_t size : {47, 47, 20}) {
    SetW(kSize, size);
    drawn_.clear();
    Call(sym::QuadRingDraw, object_);
    ASSERT_EQ(drawn_.size(), 8u);
    for (uint32_t k = 0; k < 4; ++k) {
      const DrawnSprite& core = drawn_[2 * k];
      const DrawnSprite& glow = drawn_[2 * k + 1];
      EXPECT_EQ(core.layer, 210u);
      EXPECT_EQ(Header(core), kEntryHeader);
      EXPECT_EQ(glow.id, 419u);
      EXPECT_EQ(glow.x, W(kOrbs + 8 * k));
      EXPECT_EQ(glow.layer, 211u);
      EXPECT_EQ(Header(glow), kEntryHeader | 0x02210000u | 0xA5u << 8);
      EXPECT_EQ(Colour(glow), 0x00FF00FFu);
    }
    // The loop moves on once a frame, the four orbs showing one frame.
    const uint32_t id = size == 47 ? 38905 + static_cast<uint32_t>(Peek<int32_t>(Work() + 184)) : 38874 + 13;
    for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(drawn_[2 * k].id, id);
  }
  // Three passes with four more flagged sprites each make 12.
  EXPECT_EQ(FlaggedSprites(), flagged + 12);
  EXPECT_EQ(W(kLoopTimer), 0);
}

}  // namespace
}  // namespace orvane::module::quad_ring_part_tests
