/*
 * Drives the budding pod's init, motion, update, draw and release routines one frame at a time and
 * checks the work-area words, object slots and calls they leave behind. The fixture supplies a
 * hand-made parent and stands in for the hit-entry, bullet and aiming routines with handlers that
 * record their arguments. A test sets the mode and player state, makes the pod, and often jumps
 * past its growth before stepping it. The recordings pile up over a whole test, so loops clear
 * them before each case. A second fixture repeats the fire and burst tests for each build, because
 * the builds fire through different routines.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "generated/module/tests/burst_fixture.h"

namespace orvane::module::budding_pod_test {
namespace {

// Work-area words of the budding pod.
constexpr uint32_t kParentWords = 0, kX = 12, kY = 16, kState = 20, kGrowth = 24, kFireCountdown = 34,
                   kFireReload = 36, kVolleysLeft = 38, kVolleys = 40, kFanCountdown = 42,
                   kFanReload = 44, kFans = 48, kFanSpeed = 52, kSpread = 56, kPairCountdown = 68,
                   kTurning = 76, kSide = 80, kWait = 116, kSpeed = 124, kHeading = 132, kLoopFrame = 160,
                   kOwnRecord = 168, kSeen = 184, kEntry = 192;
// The parent's words.
constexpr uint32_t kParentX = 8, kParentY = 12, kEndCode = 15452, kTargets = 15456;

class BuddingPodTest : public BurstTest {
 protected:
  // The parent sits in object slot 0 with its work area hung on its +2304 word. Its first word is
  // 1 while it lives; the burst test zeroes it to free the parent. At (100, 150) pixels, with
  // MakePod's default offset of (8, -4), a pod starts at (108, 146).
  explicit BuddingPodTest(const BuildDescriptor& build = kSelaRuzareraBuild) : BurstTest(build) {
    parent_work_ = Alloc(16000);
    Poke<uint32_t>(parent(), 1);
    Poke<uint32_t>(parent() + 2304, parent_work_);
    Poke<uint32_t>(parent() + 2312, 1);
    Poke<int32_t>(parent_work_ + kParentX, 100 * kPixel);
    Poke<int32_t>(parent_work_ + kParentY, 150 * kPixel);

    // Hands out a new 40-byte entry whose +28 word points to its own node, since the init fills in
    // both. With no_entries set it returns 0 and records nothing.
    RegisterRoutine(ThisImage(), sym::RegisterHitEntry, [this](PPCContext& ctx, uint8_t*) {
      if (no_entries) {
        ctx.r3 = 0;
        return;
      }
      const uint32_t entry = Alloc(40);
      Poke<uint32_t>(entry + 28, Alloc(100));
      entries.push_back({entry, static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4)});
      ctx.r3 = entry;
    });
    // Arguments are taken from r4 on, so r3 is not recorded. Nothing is returned, and the shot
    // exists only in this list.
    RegisterRoutine(ThisImage(), sym::FireEnemyBulletChecked, [this](PPCContext& ctx, uint8_t*) {
      shots.push_back({static_cast<uint32_t>(ctx.r4), static_cast<int32_t>(ctx.r5), static_cast<int32_t>(ctx.r6),
                       static_cast<int32_t>(ctx.r7), static_cast<int32_t>(ctx.r8), static_cast<int32_t>(ctx.r9)});
    });
    // Gives each request its own block, so a test can read what the pod writes into the bullet
    // after the call has returned.
    RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t bullet = Alloc(108);
      taken.push_back({static_cast<uint32_t>(ctx.r3), static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5),
                       static_cast<int32_t>(ctx.r6), static_cast<int32_t>(ctx.r7), bullet});
      ctx.r3 = bullet;
    });
    // Copies the 18 words during the call, because the caller may reuse the memory they lie in for
    // its next bullet.
    RegisterRoutine(ThisImage(), sym::CopyBulletTemplate, [this](PPCContext& ctx, uint8_t*) {
      std::array<uint32_t, 18> words{};
      for (uint32_t k = 0; k < 18; ++k) words[k] = Peek<uint32_t>(static_cast<uint32_t>(ctx.r4) + 4 * k);
      templates.push_back(words);
    });
    // A fixed angle of 300 makes the aimed heading predictable; the growth test expects it for the
    // mode 2 pod.
    RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 300; });
    for (CodeSymbol routine : {sym::SetObjectTarget, sym::SetObjectTargetTwoWords, sym::SpawnEffect}) {
      RegisterRoutine(ThisImage(), routine);
    }
  }

  uint32_t parent() { return ObjectAt(0); }
  uint32_t parent_work() { return parent_work_; }
  // A pod of the current mode, made and set up; side flag and volley start
  // in its spawn words.
  void MakePod(uint32_t side_flag = 0, uint32_t turning = 0, int32_t dx = 8 * kPixel, int32_t dy = -4 * kPixel) {
    // The object starts with the init as its update routine, and the Update at the end runs it.
    // The spawn words must be written between the two, because the init reads them in that call.
    MakeObject(sym::BuddingPodInit);
    Poke<uint32_t>(object() + 132, parent());
    Poke<int32_t>(object() + 136, dx);
    Poke<int32_t>(object() + 140, dy);
    Poke<uint32_t>(object() + 144, side_flag);
    Poke<uint32_t>(object() + 148, turning);
    Update();
  }
  uint32_t Entry() { return static_cast<uint32_t>(WorkWord(kEntry)); }
  // Needs a pod that has a hit entry. With an entry of 0 this would read from address 28.
  uint32_t Node() { return Peek<uint32_t>(Entry() + 28); }
  int16_t Half(uint32_t offset) { return Peek<int16_t>(Work() + offset); }
  void SetHalf(uint32_t offset, int16_t value) { Poke<int16_t>(Work() + offset, value); }
  // The pod flying, past its wait, at (x, y).
  void Fly(int32_t x, int32_t y) {
    // State 1 is where the growth ends, so this skips the 97 frames on the parent. It leaves the
    // growth count, speed, heading and hit entry as they are. A test that wants a wait must set it
    // after this call, which clears it.
    SetWorkWord(kState, 1);
    SetWorkWord(kWait, 0);
    SetWorkWord(kX, x);
    SetWorkWord(kY, y);
  }
  // Angles run 512 to the turn, and the mask wraps them: 459 + 128 = 587 reads entry 75. Adding
  // 128, a quarter turn, gives the cosine used for y.
  int32_t S(uint32_t i) { return static_cast<int32_t>(WordAt(sym::SineTable512, i & 511)); }

  struct Entry_ {
    uint32_t entry, nodes, key;
  };
  std::vector<Entry_> entries;
  // Takes effect only if set before MakePod, because the init is what asks for the entry.
  bool no_entries = false;
  struct Shot {
    uint32_t kind;
    int32_t x, y, speed, direction, extra;
  };
  std::vector<Shot> shots;
  struct Taken {
    uint32_t kind;
    int32_t x, y, speed, direction;
    uint32_t bullet;
  };
  std::vector<Taken> taken;
  // Filled in step with the taken list in the radial volleys: templates[k] is the one copied for
  // taken[k].
  std::vector<std::array<uint32_t, 18>> templates;

 private:
  uint32_t parent_work_ = 0;
};

// ---- Set-up ----------------------------------------------------------------

TEST_F(BuddingPodTest, TheInitSitsThePodOnItsParentWithItsWordsByMode) {
  // Modes 0 and 3 get no motion routine, and the symbol in their rows only fills the field. The
  // turning is the spawn word 7 except in mode 2, which replaces it with -96 for side 1.
  const struct {
    uint32_t mode;
    CodeSymbol motion;
    bool has_motion;
    int16_t fire_reload, fan_countdown, fan_reload;
    int32_t fan_speed, spread, turning;
  } kRows[] = {
      {0, sym::BuddingPodInit, false, 3, 32, 16, 0, 0, 7},
      {1, sym::BuddingPodRadialMotion, true, 3, 32, 16, 0, 0, 7},
      {2, sym::BuddingPodFanMotion, true, 3, 0, 3, -12, 2, -96},
      {3, sym::BuddingPodInit, false, 3, 32, 16, 0, 0, 7},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.mode);
    // Each row makes a new pod that registers another entry, and the check below expects exactly
    // one.
    entries.clear();
    SetMode(row.mode);
    MakePod(0, 7);
    EXPECT_EQ(Peek<uint32_t>(object() + 72), row.has_motion ? Addr(row.motion) : 0u);
    EXPECT_EQ(Peek<uint32_t>(object() + 64), Addr(sym::BuddingPodUpdate));
    EXPECT_EQ(Peek<uint32_t>(object() + 68), Addr(sym::BuddingPodDraw));
    EXPECT_EQ(Peek<uint32_t>(object() + 84), Addr(sym::BuddingPodRelease));
    EXPECT_EQ(Peek<int32_t>(object() + 168), 100);
    EXPECT_EQ(Peek<uint32_t>(object() + 2320), Addr(sym::BuddingPodInit));
    EXPECT_EQ(static_cast<uint32_t>(WorkWord(kParentWords)), parent_work());
    EXPECT_EQ(static_cast<uint32_t>(WorkWord(kOwnRecord)), object());
    EXPECT_EQ(WorkWord(kX), 108 * kPixel);
    EXPECT_EQ(WorkWord(kY), 146 * kPixel);
    EXPECT_EQ(Half(26), 4);
    EXPECT_EQ(Half(kVolleysLeft), 8);
    EXPECT_EQ(Half(kFireReload), row.fire_reload);
    EXPECT_EQ(Half(kFanCountdown), row.fan_countdown);
    EXPECT_EQ(Half(kFanReload), row.fan_reload);
    EXPECT_EQ(WorkWord(kFanSpeed), row.fan_speed);
    EXPECT_EQ(WorkWord(kSpread), row.spread);
    EXPECT_EQ(WorkWord(kSide), 1);
    EXPECT_EQ(WorkWord(kTurning), row.turning);

    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].nodes, 1u);
    EXPECT_EQ(entries[0].key, 21u);
    EXPECT_EQ(Peek<uint32_t>(Entry() + 8), 0u);  // not hittable while it grows
    EXPECT_EQ(Peek<uint32_t>(Entry() + 32), Addr(sym::GuestReturnOne));
    EXPECT_EQ(Peek<uint32_t>(Entry() + 36), Work());
    EXPECT_EQ(Peek<uint32_t>(Node() + 24), 45u);
    // The node holds the address of the pod's position words, not a copy of their values.
    EXPECT_EQ(Peek<uint32_t>(Node() + 60), Work() + kX);
  }
}

TEST_F(BuddingPodTest, ASetSideFlagTurnsThePodTheOtherWay) {
  SetMode(2);
  MakePod(1);
  // The flag changes the side from 1 to -1, and the mode 2 turning follows it from -96 to 96.
  EXPECT_EQ(WorkWord(kSide), -1);
  EXPECT_EQ(WorkWord(kTurning), 96);
}

// ---- Growth ----------------------------------------------------------------

TEST_F(BuddingPodTest, ItGrowsOnItsParentForNinetySevenFramesThenLeavesIt) {
  // The heading it leaves with: the radial flight's by its side, the fan
  // flight's at the targeted player.
  const struct {
    // Radial headings lie 16 units to either side of 256: 240 for side 1 and 272 for side -1. The
    // 300 is what the aiming stub returns.
    uint32_t mode, side_flag, heading;
  } kRows[] = {{1, 0, 240}, {1, 1, 272}, {2, 0, 300}};
  for (const auto& row : kRows) {
    SCOPED_TRACE(testing::Message() << "mode " << row.mode << " side flag " << row.side_flag);
    SetMode(row.mode);
    MakePod(row.side_flag);
    std::vector<int> steps;
    int grown = -1;
    for (int frame = 1; frame <= 100; ++frame) {
      // The parent moves one pixel before each step, so the pod can match its x only by reading
      // the parent's position again every frame. This also brings a later row's pod, made at the
      // place where the last row left the parent, back to the expected track on its first step.
      Poke<int32_t>(parent_work() + kParentX, (100 + frame) * kPixel);
      const int16_t before = Half(kGrowth);
      // Stops once the pod has left, so that no flight frame is stepped or counted as growth.
      if (WorkWord(kState) == 1) break;
      Motion();
      if (Half(kGrowth) != before) steps.push_back(frame);
      if (WorkWord(kState) == 1) {
        grown = frame;
      } else {
        EXPECT_EQ(WorkWord(kX), (108 + frame) * kPixel);  // it follows the parent
      }
    }
    // The first step comes in frame 5 and the others every second frame after it: 5 + 2 * 46 = 97
    // for the 47th, which is also the frame the pod leaves in.
    ASSERT_EQ(steps.size(), 47u);
    EXPECT_EQ(steps[0], 5);
    EXPECT_EQ(steps[1], 7);
    EXPECT_EQ(grown, 97);
    EXPECT_EQ(Half(kGrowth), 47);
    // The hit entry is switched on in the same step that sets the pod free.
    EXPECT_EQ(Peek<uint32_t>(Entry() + 8), 1u);
    EXPECT_EQ(WorkWord(kWait), 40);
    EXPECT_EQ(WorkWord(kSpeed), 0);
    EXPECT_EQ(static_cast<uint32_t>(WorkWord(kHeading)), row.heading);
  }
}

TEST_F(BuddingPodTest, TheSpriteGrowsThroughThirtyOneFramesThenLoopsEight) {
  MakePod();
  for (uint32_t f = 0; f < 31; ++f) {
    // The table holds a signed x and y byte per growth frame, in pixels. Making x equal to the
    // frame number lets the sprite's position show which pair was used, and y is -1 throughout.
    Poke<int8_t>(Addr(sym::BuddingPodGrowthOffsets) + 2 * f, static_cast<int8_t>(f));
    Poke<int8_t>(Addr(sym::BuddingPodGrowthOffsets) + 2 * f + 1, static_cast<int8_t>(-1));
  }
  const struct {
    int16_t growth;
    uint32_t id;
    int32_t dx;
  } kRows[] = {{0, 38874, 0}, {46, 38874 + 30, 30}, {47, 38905 + 1, 0}};
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.growth);
    sprites.clear();
    SetHalf(kGrowth, row.growth);
    DrawObject();
    ASSERT_EQ(sprites.size(), 1u);
    EXPECT_EQ(sprites[0].id, row.id);
    EXPECT_EQ(sprites[0].layer, 210u);
    EXPECT_EQ(sprites[0].x, WorkWord(kX) + row.dx * kPixel);
    EXPECT_EQ(sprites[0].y, WorkWord(kY) - (row.growth < 47 ? kPixel : 0));
  }
  // One loop frame every second frame, from 7 back to 0.
  std::vector<int32_t> frames;
  for (int i = 0; i < 14; ++i) {
    DrawObject();
    frames.push_back(WorkWord(kLoopFrame));
  }
  // The growth 47 row above has already drawn loop frame 1 once, so only one 1 is left at the head
  // of the list.
  EXPECT_EQ(frames, (std::vector<int32_t>{1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 0}));
}

// ---- Radial volleys ----------------------------------------------------------

TEST_F(BuddingPodTest, RadialVolleysComeEveryFourthFrameWithAGapAfterEight) {
  SetMode(1);
  SetPlayerState(1);
  MakePod(0, 10);
  Fly(100 * kPixel, 100 * kPixel);
  std::vector<int> volleys;
  for (int frame = 0; frame < 50; ++frame) {
    const size_t before = shots.size();
    Motion();
    if (shots.size() != before) volleys.push_back(frame);
  }
  // A volley goes off when the countdown is found at 0. A reload of 3 therefore gives one every 4
  // frames, and the pause of 16 after the eighth puts the next at 28 + 17 = 45.
  EXPECT_EQ(volleys, (std::vector<int>{0, 4, 8, 12, 16, 20, 24, 28, 45, 49}));
  // The first volley: eight shots around the turning direction.
  ASSERT_GE(shots.size(), 8u);
  // The turning goes from 10 to 11 before the volley is fired. Each shot starts 512 sine units out
  // from the pod along its own direction, so taking that away must give the same centre x for all
  // eight.
  const int32_t x = shots[0].x - 512 * S(11);
  for (uint32_t k = 0; k < 8; ++k) {
    const uint32_t d = 11 + 64 * k;
    EXPECT_EQ(shots[k].kind, 20u);
    EXPECT_EQ(shots[k].direction, static_cast<int32_t>(d));
    EXPECT_EQ(shots[k].speed, -32);
    EXPECT_EQ(shots[k].extra, -1);
    EXPECT_EQ(shots[k].x - 512 * S(d), x);
  }
}

TEST_F(BuddingPodTest, TheBaseBuildsSoftenedVolleysHaveFourShots) {
  SetMode(1);
  SetPlayerState(0);
  MakePod(0, 10);
  Fly(100 * kPixel, 100 * kPixel);
  Motion();
  ASSERT_EQ(shots.size(), 4u);
  // With the player state at 0 the shots stand a quarter turn apart, 128 units, where the full
  // volley has 64.
  for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(shots[k].direction, static_cast<int32_t>(11 + 128 * k));
}

TEST_F(BuddingPodTest, BelowTheVolleyLineNothingCountsDown) {
  SetMode(1);
  SetPlayerState(1);
  MakePod();
  // One unit short of 64 pixels. Since y grows downwards, this is just above the line on the
  // screen.
  Fly(100 * kPixel, 64 * kPixel - 1);
  SetHalf(kFireCountdown, 2);
  for (int frame = 0; frame < 5; ++frame) Motion();
  EXPECT_TRUE(shots.empty());
  // The countdown is held, not reset, so fire would go on from 2 once the pod is back at the line.
  EXPECT_EQ(Half(kFireCountdown), 2);
  EXPECT_EQ(WorkWord(kTurning), 5);  // the turning goes on
}

TEST_F(BuddingPodTest, TheSpeedRampsEveryThirdFrameAndTheWaitHoldsFire) {
  SetMode(1);
  SetPlayerState(1);
  MakePod();
  Fly(100 * kPixel, 100 * kPixel);
  // Has to follow Fly, which clears the wait.
  SetWorkWord(kWait, 40);
  std::vector<int32_t> speeds;
  for (int frame = 0; frame < 40; ++frame) {
    Motion();
    speeds.push_back(WorkWord(kSpeed));
  }
  EXPECT_TRUE(shots.empty());
  EXPECT_EQ(speeds[2], 1);
  EXPECT_EQ(speeds[4], 1);
  EXPECT_EQ(speeds[5], 2);
  Motion();
  EXPECT_FALSE(shots.empty());  // the 41st frame fires
  for (int frame = 0; frame < 60; ++frame) Motion();
  // After 101 frames a step every third frame would have reached 33, so 24 is the upper limit of
  // the speed. The ramp runs during the wait as well.
  EXPECT_EQ(WorkWord(kSpeed), 24);
}

// ---- Fans and the pair -----------------------------------------------------

TEST_F(BuddingPodTest, FansWidenFromFanToFanAndThePairTurnsAgainstTheSide) {
  SetMode(2);
  SetPlayerState(1);
  MakePod();
  Fly(100 * kPixel, 100 * kPixel);
  SetWorkWord(kHeading, 256);
  std::vector<int32_t> spreads;
  std::vector<std::vector<int32_t>> fans;
  std::vector<int32_t> pairs;
  for (int frame = 0; frame < 12; ++frame) {
    // Read before the step, because the step that fires a fan also widens the spread for the next
    // one.
    const int32_t spread = WorkWord(kSpread);
    shots.clear();
    Motion();
    std::vector<int32_t> fan;
    for (const Shot& s : shots) {
      // Fans and pairs can come in the same frame, and the bullet kind alone tells them apart: 25
      // for a fan, 20 for the pair.
      if (s.kind == 25) fan.push_back(s.direction);
      else pairs.push_back(s.direction);
    }
    if (!fan.empty()) {
      fans.push_back(fan);
      spreads.push_back(spread);
    }
  }
  EXPECT_EQ(spreads, (std::vector<int32_t>{2, 3, 4}));
  ASSERT_EQ(fans.size(), 3u);
  // Spread 2: h 1, q 0, base 7: offsets 6 down to -5. Spread 3 on the odd
  // fan: h 1, q 0. Spread 4: h 2, q 1 on no shift (fan 2 is even), base 14.
  std::vector<int32_t> first, third;
  // The fan is not quite even about its heading of 256. Spread 2 runs from 262 down to 251 in
  // steps of 1, and spread 4 from 268 down to 246 in steps of 2.
  for (int32_t k = 1; k <= 12; ++k) {
    first.push_back(256 + 7 - k);
    third.push_back(256 + 14 - 2 * k);
  }
  EXPECT_EQ(fans[0], first);
  EXPECT_EQ(fans[2], third);
  EXPECT_EQ(WorkWord(kFans), 3);
  // A pair every fourth frame, turned one unit every second frame from the
  // second frame on.
  ASSERT_EQ(pairs.size(), 6u);
  // The two shots of a pair are half a turn, 256 units, apart. The turning has dropped by 2 at
  // each later pair, as two of the four frames between them turn it.
  EXPECT_EQ(pairs[0], -96);
  EXPECT_EQ(pairs[1], -96 + 256);
  EXPECT_EQ(pairs[2], -96 - 2);
  EXPECT_EQ(pairs[4], -96 - 4);
}

TEST_F(BuddingPodTest, SoftenedFansComeOnlyOnEveryFifthFrameAndThereIsNoPair) {
  SetMode(2);
  SetPlayerState(0);
  MakePod();
  Fly(100 * kPixel, 100 * kPixel);
  const struct {
    uint32_t counter;
    size_t shots;
  } kRows[] = {{7, 0}, {10, 12}};
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.counter);
    shots.clear();
    SetWord(sym::StageFrameCounter, row.counter);
    const int32_t fans = WorkWord(kFans), spread = WorkWord(kSpread);
    // Both countdowns at 0 make the fan and the pair due in this one step, so a missing shot comes
    // from the player state and the stage counter.
    SetHalf(kFanCountdown, 0);
    SetHalf(kFireCountdown, 0);
    Motion();
    EXPECT_EQ(shots.size(), row.shots);
    for (const Shot& s : shots) EXPECT_EQ(s.speed, -12 - 15);
    // A skipped fan still counts: at counter 7 nothing is fired, yet the fan count and spread go
    // up and the countdown is reloaded. The next fan is as wide as if this one had been seen.
    EXPECT_EQ(WorkWord(kFans), fans + 1);
    EXPECT_EQ(WorkWord(kSpread), spread + 1);
    EXPECT_EQ(Half(kFireCountdown), 3);
  }
}

// ---- The other libraries' straight fire -------------------------------------

class BuddingPodBuildTest : public BuddingPodTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  BuddingPodBuildTest() : BuddingPodTest(*GetParam()) {}
  // This build fires through FireEnemyBulletChecked, so its bullets land in shots. The other
  // builds take theirs from AllocBullet and fill them with CopyBulletTemplate, so theirs land in
  // taken and templates.
  bool base() const { return GetParam() == &kSelaRuzareraBuild; }
};

TEST_P(BuddingPodBuildTest, EachLibraryRegistersItsOwnFireAndNodeSize) {
  const bool vostik = GetParam() == &kVostikRuzareraBuild || GetParam() == &kVostikNormalBuild;
  SetMode(1);
  SetPlayerState(0);
  MakePod(0, 10);
  EXPECT_EQ(Peek<int32_t>(Node() + 32), vostik ? 16 : 24);
  EXPECT_EQ(Peek<int32_t>(Node() + 44), vostik ? 16 : 24);
  Fly(100 * kPixel, 100 * kPixel);
  // The template must arrive with 17 of its 18 words at zero. Leftover values on the stack would
  // show up there if the routine did not clear the words itself.
  DirtyStack();
  Motion();
  if (base()) {
    EXPECT_EQ(shots.size(), 4u);  // softened by the cleared byte
    EXPECT_TRUE(taken.empty());
    return;
  }
  // Always eight, straight from the pool, at any height.
  EXPECT_TRUE(shots.empty());
  ASSERT_EQ(taken.size(), 8u);
  ASSERT_EQ(templates.size(), 8u);
  for (uint32_t k = 0; k < 8; ++k) {
    const uint32_t d = 11 + 64 * k;
    EXPECT_EQ(taken[k].kind, 20u);
    EXPECT_EQ(taken[k].speed, -32);
    EXPECT_EQ(taken[k].direction, static_cast<int32_t>(d));
    EXPECT_EQ(taken[k].x, 100 * kPixel + 512 * S(d));
    EXPECT_EQ(taken[k].y, 100 * kPixel + 512 * S(d + 128));
    // The same -1 that the checked routine gets as its last argument, here stored as a halfword in
    // the bullet.
    EXPECT_EQ(Peek<uint16_t>(taken[k].bullet + 16), 0xFFFFu);
    std::array<uint32_t, 18> expected{};
    expected[0] = object();
    EXPECT_EQ(templates[k], expected);
  }

  // The mode-2 pod: its fans at the fan speed and its pair, whatever the byte.
  taken.clear();
  SetMode(2);
  MakePod();
  Fly(100 * kPixel, 100 * kPixel);
  SetHalf(kFanCountdown, 0);
  SetHalf(kFireCountdown, 0);
  // With the player state at 0 the base build drops a fan at counter 7, which is no multiple of 5.
  // Here twelve fan shots and then the pair come out all the same, 14 in total, at the plain speed
  // of -12.
  SetWord(sym::StageFrameCounter, 7);
  Motion();
  ASSERT_EQ(taken.size(), 14u);
  EXPECT_EQ(taken[0].kind, 25u);
  EXPECT_EQ(taken[0].speed, -12);
  EXPECT_EQ(Peek<uint16_t>(taken[0].bullet + 16), 0xFFFFu);
  EXPECT_EQ(taken[12].kind, 20u);
  EXPECT_EQ(taken[12].speed, -4);
  EXPECT_EQ(Peek<uint16_t>(taken[12].bullet + 16), 1u);

  // The no-fire word drops every shot.
  taken.clear();
  SetWord(sym::NoFireTimer, 1);
  SetHalf(kFanCountdown, 0);
  SetHalf(kFireCountdown, 0);
  Motion();
  EXPECT_TRUE(taken.empty());
}

// The radial volleys of the libraries that fire straight: one at the volley
// line itself, none above it (nor any counting), and a last volley of its
// group that the no-fire word drops still costs its volley and brings the
// pause.
TEST_P(BuddingPodBuildTest, StraightRadialVolleysAtTheLineAndUnderTheNoFireWord) {
  if (base()) return;  // its volleys go through the checked routine (above)
  // A normal volley takes one from the volleys left and reloads the countdown with 3. The last of
  // a group refills the count to 8 and sets the pause of 16. Above the line both words keep their
  // values.
  const struct {
    const char* name;
    int32_t y;
    uint32_t no_fire;
    int16_t volleys_left;
    size_t taken;
    int16_t countdown, left;
  } kRows[] = {
      {"at the line", 64 * kPixel, 0, 2, 8, 3, 1},
      {"above the line", 64 * kPixel - 1, 0, 2, 0, 0, 2},
      {"last of the group, no-fire word", 100 * kPixel, 1, 1, 0, 16, 8},
  };
  SetMode(1);
  SetPlayerState(0);
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.name);
    MakePod();
    Fly(100 * kPixel, row.y);
    SetHalf(kFireCountdown, 0);
    SetHalf(kVolleysLeft, row.volleys_left);
    SetWord(sym::NoFireTimer, row.no_fire);
    taken.clear();
    Motion();
    EXPECT_EQ(taken.size(), row.taken);
    EXPECT_EQ(Half(kFireCountdown), row.countdown);
    EXPECT_EQ(Half(kVolleysLeft), row.left);
  }
  SetWord(sym::NoFireTimer, 0);
}

// ---- The end -----------------------------------------------------------------

TEST_P(BuddingPodBuildTest, TheParentsEndBurstsThePod) {
  const bool two_words = GetParam() == &kSelaNormalBuild;
  const bool low_effect = two_words || GetParam() == &kAmbrelRuzareraBuild || GetParam() == &kAmbrelNormalBuild;
  // End code 1 links the burst particle to the parent's targets, and adds the effect only when the
  // first target is 0. End code 2 gives the bare burst.
  const struct {
    const char* name;
    uint32_t code, first_target;
    bool parent_freed;
    bool target, effect;
  } kRows[] = {
      {"end 1 without a first target", 1, 0, false, true, true},
      {"end 1 with a first target", 1, 5, false, true, false},
      {"end 2", 2, 0, false, false, false},
      {"parent freed first", 1, 0, true, false, false},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.name);
    Poke<uint32_t>(parent(), 1);
    MakePod();
    Poke<int32_t>(object() + 172, -1);
    Poke<int32_t>(object() + 184, 7);
    // Cleared after the pod is made, so that what is counted below comes from the burst alone.
    pool_a.clear();
    pool_b.clear();
    ClearCalls();
    Poke<uint32_t>(parent_work() + kEndCode, row.code);
    for (uint32_t k = 0; k < 4; ++k) Poke<uint32_t>(parent_work() + kTargets + 4 * k, k == 0 ? row.first_target : 0x70 + k);
    Poke<uint32_t>(object() + 12, 0x12);
    // The end code is still 1 in this row, and yet no target link is expected: the freed parent is
    // checked ahead of its code.
    if (row.parent_freed) Poke<uint32_t>(parent(), 0);
    Update();

    EXPECT_TRUE(Enlisted());
    EXPECT_EQ(Peek<uint32_t>(Entry() + 8), 0u);
    ASSERT_EQ(pool_b.size(), 4u);
    for (const Request& r : pool_b) {
      EXPECT_EQ(r.kind, 0u);
      // The base of 100 is the object's +168 word, set by the init, and 7 is the +184 word set
      // above. That gives 108 for the four pool_b requests and 109 for the single one in pool_a.
      EXPECT_EQ(r.parameter, 100u + 7 + 1);
      EXPECT_EQ(r.x, WorkWord(kX));
    }
    ASSERT_EQ(pool_a.size(), 1u);
    EXPECT_EQ(pool_a[0].kind, 2u);
    EXPECT_EQ(pool_a[0].parameter, 100u + 7 + 2);
    EXPECT_EQ(pool_a[0].spawn_kind, 2u);
    const auto four = CallsOf(sym::SetObjectTarget);
    const auto two = CallsOf(sym::SetObjectTargetTwoWords);
    EXPECT_EQ(four.size(), row.target && !two_words ? 1u : 0u);
    EXPECT_EQ(two.size(), row.target && two_words ? 1u : 0u);
    if (row.target) {
      const auto& link = two_words ? two[0] : four[0];
      // The three-argument link takes the two target words alone.
      const uint32_t first = two_words ? 1 : 2;
      EXPECT_EQ(link.r[0], pool_a[0].particle);
      if (!two_words) {
        EXPECT_EQ(link.r[1], 0x12u);
      }
      EXPECT_EQ(link.r[first], row.first_target);
      EXPECT_EQ(link.r[first + 1], 0x71u);
      if (!two_words) {
        EXPECT_EQ(link.r[5], 0x73u);
      }
    }
    const auto effect = CallsOf(sym::SpawnEffect);
    ASSERT_EQ(effect.size(), row.effect ? 1u : 0u);
    if (row.effect) {
      EXPECT_EQ(effect[0].r[1], low_effect ? 125u : 140u);
      EXPECT_EQ(Peek<uint32_t>(Addr(sym::CreationWords) + 12), low_effect ? 125u : 140u);
    }
    Poke<uint32_t>(parent_work() + kEndCode, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryLibrary, BuddingPodBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

TEST_F(BuddingPodTest, ItLeavesOnlyAfterItHasBeenInView) {
  MakePod();
  const struct {
    const char* name;
    int32_t y;
    bool seen, enlisted;
  } kSteps[] = {
      {"made below the view", 400 * kPixel, false, false},
      {"comes into view", 300 * kPixel, true, false},
      {"leaves it", 340 * kPixel, true, true},
  };
  for (const auto& step : kSteps) {
    SCOPED_TRACE(step.name);
    SetWorkWord(kY, step.y);
    // Switched on by hand before each step, so that a 0 afterwards can only come from the pod's
    // leaving.
    Poke<uint32_t>(Entry() + 8, 1);
    Update();
    EXPECT_EQ(WorkWord(kSeen), step.seen ? 1 : 0);
    EXPECT_EQ(Enlisted(), step.enlisted);
    EXPECT_EQ(Peek<uint32_t>(Entry() + 8), step.enlisted ? 0u : 1u);
  }
}

TEST_F(BuddingPodTest, ItDriftsWithItsScrollLayerUnlessPaused) {
  MakePod();
  SetWord(sym::LayerStepCopy, static_cast<uint32_t>(3 * kPixel), 0);
  for (uint32_t paused : {0u, 1u}) {
    SCOPED_TRACE(paused);
    SetWord(sym::ModulePauseWord, paused);
    const int32_t x = WorkWord(kX);
    Update();
    EXPECT_EQ(WorkWord(kX) - x, paused ? 0 : 3 * kPixel);
  }
}

TEST_F(BuddingPodTest, TheReleaseHandsTheEntryBack) {
  MakePod();
  const uint32_t entry = Entry();
  // Slot 84 is where the init stored the release routine.
  RunSlot(84);
  ASSERT_EQ(WordAt(sym::HitRemovalCount), 1u);
  EXPECT_EQ(WordAt(sym::HitRemovalQueue, 0), entry);
  EXPECT_EQ(Peek<uint32_t>(entry + 8), 0u);
  // A full queue does not take it: it is switched off and loses its hit
  // routine, so no hit reaches the pod's reused record.
  const uint32_t full = Build().sprite_list_entries;
  Poke<uint32_t>(entry + 8, 1);
  ASSERT_NE(Peek<uint32_t>(entry + 32), 0u);
  SetWord(sym::HitRemovalCount, full);
  RunSlot(84);
  EXPECT_EQ(WordAt(sym::HitRemovalCount), full);
  EXPECT_EQ(Peek<uint32_t>(entry + 8), 0u);
  EXPECT_EQ(Peek<uint32_t>(entry + 32), 0u);
}

// ---- Failed allocations --------------------------------------------------------

TEST_F(BuddingPodTest, AnInitWithoutAWorkAreaStaysInItsSlotAndTriesAgain) {
  FailWorkBlocks();
  MakePod();
  EXPECT_EQ(Peek<uint32_t>(object() + 64), Addr(sym::BuddingPodInit));
  EXPECT_EQ(Work(), 0u);
  EXPECT_TRUE(entries.empty());
  EXPECT_FALSE(Enlisted());
  // Puts the working allocator back. The init is still in the update slot and the spawn words are
  // still in the object, so the next Update does the whole set-up again.
  UseModuleRoutine(sym::AllocWorkBlocks);
  Update();
  EXPECT_EQ(Peek<uint32_t>(object() + 64), Addr(sym::BuddingPodUpdate));
}

TEST_F(BuddingPodTest, APodWithoutAHitAreaGrowsFliesBurstsAndGoesWithoutOne) {
  no_entries = true;
  SetMode(1);
  MakePod();
  EXPECT_EQ(Entry(), 0u);
  // 97 frames of growth and three of the wait that follows, which is enough to show that leaving
  // the parent does not need an entry to switch on.
  for (int frame = 0; frame < 100; ++frame) Motion();
  EXPECT_EQ(WorkWord(kState), 1);
  // Out of view and marked as seen, the pod is due to leave. The end code and the release follow,
  // so each path that would touch the hit entry runs with an entry of 0.
  SetWorkWord(kY, 400 * kPixel);
  SetWorkWord(kSeen, 1);
  Update();
  EXPECT_TRUE(Enlisted());
  Poke<uint32_t>(parent_work() + kEndCode, 2);
  Update();
  RunSlot(84);
  EXPECT_EQ(WordAt(sym::HitRemovalCount), 0u);
  Poke<uint32_t>(parent_work() + kEndCode, 0);
}

TEST_F(BuddingPodTest, APodSpawnedWithoutAParentStartsWhereItWasPutAndBursts) {
  // MakePod is passed over because it writes the parent word. With that word empty, the pod takes
  // its place from the object's own +32 and +36 words.
  MakeObject(sym::BuddingPodInit);
  Poke<int32_t>(object() + 32, 30 * kPixel);
  Poke<int32_t>(object() + 36, 40 * kPixel);
  Update();
  EXPECT_EQ(WorkWord(kParentWords), 0);
  EXPECT_EQ(WorkWord(kX), 30 * kPixel);
  EXPECT_EQ(WorkWord(kY), 40 * kPixel);
  // The first Update only set the pod up. This one finds no parent and ends the pod, with no
  // target words to link.
  Update();
  EXPECT_TRUE(Enlisted());
  EXPECT_TRUE(CallsOf(sym::SetObjectTarget).empty());
}

}  // namespace
}  // namespace orvane::module::budding_pod_test
