// The two-bar attacker's attack routines as frame timelines: when each runs
// at all, the first bar's series and bursts with their bullets, the side
// volleys, the second bar's sweeps, volleys, child pairs and volley cycle,
// and the children that the object table has no room for.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/tests/two_bar_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kShotsLeft = 200, kSpreadOffset = 216, kBurstCount = 224, kSideParamA = 252, kSideParamB = 256;
constexpr uint32_t kSideTimer = 236, kSweepCount = 272, kSweepSpread = 276, kVolleyShotsLeft = 524;
constexpr uint32_t kVolleyShots = 528, kVolleyShotCount = 532, kChildPairsLeft = 544, kChildSlot = 552;
constexpr uint32_t kVolleyPulse = 556, kVolleyCycleTimer = 560, kVolleyCyclePeriod = 564, kVolleyParam = 1788;
constexpr uint32_t kVolleyTimer = 512;

class TwoBarAttackTest : public TwoBarTest {
 protected:
  // An attacker of `mode` inside the play field, its first frame done.
  void Start(uint32_t mode, uint8_t state, bool second_bar = false) {
    Spawn(100 * kUnit, 200 * kUnit);
    Init(mode, state);
    SetWorkWord(kAttackEnabled, 1);
    if (second_bar) SetWorkWord(kSecondBar, 1);
    ClearShots();
  }
  // The second bar with a two-shot volley due on the next frame, no sweep,
  // child or volley cycle on its way.
  void StartVolley(uint32_t mode, uint8_t state) {
    Start(mode, state, true);
    SetWorkWord(264, 100000);
    SetWorkWord(kChildPairsLeft, 0);
    SetWorkWord(kVolleyShotsLeft, 2);
    SetWorkWord(kVolleyShots, 2);
    SetWorkWord(kVolleyTimer, 0);
    SetWorkWord(kVolleyCycleTimer, 1000);
  }
  // One frame of the attack routine; the calls it made.
  std::vector<TwoBarShot> Frame() {
    ClearShots();
    RunSlot(72);
    return shots_;
  }
  static constexpr int32_t kX = 100 * kUnit, kY = 200 * kUnit;
};

constexpr CodeSymbol kAttacks[] = {sym::Unit29_132_AttackMode0, sym::Unit29_132_AttackMode1,
                                   sym::Unit29_132_AttackMode2};

// Nothing before the attacker has been inside the play field, nor once its
// destruction starts.
TEST_F(TwoBarAttackTest, AttackRunsOnlyWhileEnabledAndAlive) {
  struct Row {
    uint32_t enabled;
    int32_t death_state;
    bool runs;
  };
  for (uint32_t mode = 0; mode < 3; ++mode) {
    for (const Row& r : {Row{0, 0, false}, Row{1, 1, false}, Row{1, 4, false}, Row{1, 0, true}, Row{1, -1, true}}) {
      Start(mode, 1);
      SetWorkWord(kAttackEnabled, r.enabled);
      SetWorkWord(kDeathState, static_cast<uint32_t>(r.death_state));
      const int32_t timer = W(184);
      EXPECT_EQ(Peek<uint32_t>(object_ + 72), Addr(kAttacks[mode]));
      Frame();
      EXPECT_EQ(W(184) != timer, r.runs) << mode << " " << r.enabled << " " << r.death_state;
      for (uint32_t b = 0; b < 1500; ++b) Poke<uint8_t>(Addr(sym::WorkBlockMap) + b, 0);
    }
  }
}

// Modes 1 and 2: the first series starts after 33 frames and shoots from the
// next; a burst's shots come every third frame, and the next burst of the
// series follows at once (mode 1) or five frames later (mode 2).
TEST_F(TwoBarAttackTest, SeriesTimelineOfModes1And2) {
  struct Row {
    uint32_t mode;
    CodeSymbol bullet;
    std::vector<uint32_t> shot_frames;
  };
  const Row rows[] = {
      {1, sym::FireEnemyBulletChecked, {34, 37, 40, 43, 46, 49, 52, 53, 56, 59}},
      {2, sym::FireEnemyBullet, {34, 37, 40, 43, 46, 49, 52, 57, 60}},
  };
  for (const Row& r : rows) {
    for (uint32_t b = 0; b < 1500; ++b) Poke<uint8_t>(Addr(sym::WorkBlockMap) + b, 0);
    Start(r.mode, 1);
    std::vector<uint32_t> aims, shots;
    for (uint32_t f = 1; f <= 60; ++f) {
      Frame();
      for (const TwoBarShot& s : shots_) {
        // Burst shots are the kind-34 bullets.
        if (s.routine == Addr(r.bullet) && s.args[1] == 34 && (shots.empty() || shots.back() != f)) shots.push_back(f);
      }
      if (f == 33) aims.push_back(static_cast<uint32_t>(ShotsOf(sym::AimAngleToPlayer).size()));
    }
    EXPECT_EQ(shots, r.shot_frames) << r.mode;
    ASSERT_EQ(aims.size(), 1u);
    EXPECT_GE(aims[0], 1u);  // the series aims as it starts
    EXPECT_EQ(W(kBurstCount), 1) << r.mode;
  }
}

// Mode 1's burst shots: two bullets 110 units further apart with the
// player-state byte 0, four otherwise; the first series spreads from 64
// inward, the second from -64 outward.
TEST_F(TwoBarAttackTest, Mode1BurstBullets) {
  struct Row {
    uint8_t state;
    std::vector<std::pair<int32_t, int32_t>> bullets;  // (x from the centre, angle - aim)
  };
  const Row rows[] = {
      {0, {{32, -64 - 110}, {-32, 64 + 110}}},
      {1, {{32, -64}, {32, -64 - 80}, {-32, 64}, {-32, 64 + 80}}},
  };
  for (const Row& r : rows) {
    for (uint32_t b = 0; b < 1500; ++b) Poke<uint8_t>(Addr(sym::WorkBlockMap) + b, 0);
    Start(1, r.state);
    for (int f = 0; f < 33; ++f) Frame();
    EXPECT_EQ(W(kSpreadOffset), 64);
    const auto bullets = [&] {
      Frame();
      return ShotsOf(sym::FireEnemyBulletChecked);
    }();
    ASSERT_EQ(bullets.size(), r.bullets.size()) << int(r.state);
    for (size_t i = 0; i < bullets.size(); ++i) {
      const std::vector<uint32_t> args(bullets[i].args, bullets[i].args + 7);
      EXPECT_EQ(args, (std::vector<uint32_t>{object_, 34, static_cast<uint32_t>(kX + r.bullets[i].first * kUnit),
                                             static_cast<uint32_t>(kY + 16 * kUnit), 0,
                                             static_cast<uint32_t>(100 + r.bullets[i].second), 0}))
          << i;
    }
  }
  // The second series: odd count, spread -64 moving outward by 24 a burst.
  SetWorkWord(kShotsLeft, 0);
  SetWorkWord(184, 0);
  Frame();
  EXPECT_EQ(W(kSpreadOffset), -64);
  EXPECT_EQ(W(220), 1);
  EXPECT_EQ(W(kBurstCount), 2);
}

// The side volley opens with a burst's first shot, from the centre gun:
// mode 1's and mode 2's words and bullets, and the longer reload with the
// player-state byte 0 (the series stopped, so that no burst opens it anew).
TEST_F(TwoBarAttackTest, SideVolleyOfModes1And2) {
  struct Row {
    uint32_t mode;
    uint8_t state;
    uint32_t reload;  // frames to the next side shot
    std::vector<uint32_t> first, second;  // words 4..7 of the two shots' FireEnemyBullet calls
  };
  const Row rows[] = {
      {1, 1, 9, {static_cast<uint32_t>(-8), 100, 5, 28}, {0, 100, 6, 28}},
      {1, 0, 69, {static_cast<uint32_t>(-20), 100, 6, 38}, {static_cast<uint32_t>(-20), 100, 6, 38}},
      {2, 1, 9, {static_cast<uint32_t>(-12), 100, 13, 16}, {static_cast<uint32_t>(-4), 100, 14, 16}},
      {2, 0, 24, {static_cast<uint32_t>(-20), 100, 4, 36}, {static_cast<uint32_t>(-20), 100, 4, 36}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "mode " << r.mode << " state " << int(r.state));
    for (uint32_t b = 0; b < 1500; ++b) Poke<uint8_t>(Addr(sym::WorkBlockMap) + b, 0);
    Start(r.mode, r.state);
    for (int f = 0; f < 33; ++f) Frame();
    std::vector<uint32_t> frames;
    std::vector<std::vector<uint32_t>> words;
    for (uint32_t f = 1; f <= 100 && frames.size() < 2; ++f) {
      Frame();
      if (f == 1) {
        SetWorkWord(kShotsLeft, 0);
        SetWorkWord(184, 100000);
        // Mode 2's volley is a single shot with the byte 0: one more shot
        // shows its reload.
        if (W(244) == 0) SetWorkWord(244, 1);
      }
      for (const TwoBarShot& s : ShotsOf(sym::FireEnemyBullet)) {
        if (s.args[1] != 18) continue;
        frames.push_back(f);
        words.push_back({s.args[4], s.args[5], s.args[6], s.args[7]});
        EXPECT_EQ(s.Arg(2), kX);
        EXPECT_EQ(s.Arg(3), kY - 4 * kUnit);
      }
    }
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0], 1u);  // with the burst's first shot
    EXPECT_EQ(frames[1] - frames[0], r.reload);
    EXPECT_EQ(words[0], r.first);
    EXPECT_EQ(words[1], r.second);
  }
}

// Mode 2's side bullet word with the player-state byte 0 is the side word
// divided by three, truncated.
TEST_F(TwoBarAttackTest, Mode2SideWordDividesTruncating) {
  for (const auto& [side_a, word] : std::vector<std::pair<int32_t, uint32_t>>{{13, 4}, {14, 4}, {15, 5}, {-4, static_cast<uint32_t>(-1)}}) {
    for (uint32_t b = 0; b < 1500; ++b) Poke<uint8_t>(Addr(sym::WorkBlockMap) + b, 0);
    Start(2, 0);
    SetWorkWord(kShotsLeft, 3);
    SetWorkWord(192, 5);
    SetWorkWord(244, 1);
    SetWorkWord(248, 2);
    SetWorkWord(kSideTimer, 0);
    SetWorkWord(kSideParamA, static_cast<uint32_t>(side_a));
    Frame();
    const auto s = ShotsOf(sym::FireEnemyBullet);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].args[6], word) << side_a;
  }
}

// Mode 1's sweeps take turns by the count, each from its own side with a
// drawn step; mode 2 starts one on each side, further out with the
// player-state byte 0, and draws nothing.
TEST_F(TwoBarAttackTest, SweepStartsOfModes1And2) {
  struct Row {
    uint32_t mode;
    uint8_t state;
    int32_t count;
    bool left, right;
    int32_t left_angle, right_angle;
    bool draws;
  };
  const Row rows[] = {
      {1, 1, 0, false, true, 0, 100 - 32 - 108, true},
      {1, 1, 1, true, false, 100 + 32 + 108, 0, true},
      {2, 1, 0, true, true, 100 + 32 + 108, 100 - 32 - 108, false},
      {2, 0, 1, true, true, 100 + 32 + 138, 100 - 32 - 138, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "mode " << r.mode << " count " << r.count);
    for (uint32_t b = 0; b < 1500; ++b) Poke<uint8_t>(Addr(sym::WorkBlockMap) + b, 0);
    Start(r.mode, r.state, true);
    SetWorkWord(kSweepCount, static_cast<uint32_t>(r.count));
    SetWorkWord(264, 0);
    SetWorkWord(kChildPairsLeft, 0);
    const uint32_t seed = WordAt(sym::RandomSeed);
    Frame();
    const auto aims = ShotsOf(sym::AimAngleToPlayer);
    ASSERT_GE(aims.size(), 1u);
    EXPECT_EQ(static_cast<int32_t>(aims[0].args[2]), kY + 16 * kUnit);
    EXPECT_EQ(Peek<uint16_t>(work_ + kSweepLeft) != 0, r.left);
    EXPECT_EQ(Peek<uint16_t>(work_ + kSweepRight) != 0, r.right);
    const uint32_t after = SeedAfter(seed, r.draws ? 1 : 0);
    EXPECT_EQ(WordAt(sym::RandomSeed), after);
    const int32_t coin = static_cast<int32_t>((after >> 16) % 2);
    // The emitters have already taken their first step.
    if (r.mode == 1 && r.right) {
      EXPECT_EQ(Peek<int16_t>(work_ + kSweepRight + 2), r.right_angle + (3 - coin));
      EXPECT_EQ(Peek<int16_t>(work_ + kSweepRight + 4), 3 - coin);
    }
    if (r.mode == 1 && r.left) {
      EXPECT_EQ(Peek<int16_t>(work_ + kSweepLeft + 2), r.left_angle + (coin - 3));
      EXPECT_EQ(Peek<int16_t>(work_ + kSweepLeft + 4), coin - 3);
    }
    if (r.mode == 2) {
      EXPECT_EQ(Peek<int16_t>(work_ + kSweepLeft + 2), r.left_angle);
      EXPECT_EQ(Peek<int16_t>(work_ + kSweepLeft + 4), -2);
      EXPECT_EQ(Peek<int16_t>(work_ + kSweepRight + 2), r.right_angle);
      EXPECT_EQ(Peek<int16_t>(work_ + kSweepRight + 4), 2);
    }
    EXPECT_EQ(W(kSweepCount), r.count + 1);
  }
}

// The sweeps' spread decays by one a frame: to 0 in mode 1, to 28 in mode 2.
TEST_F(TwoBarAttackTest, SweepSpreadDecays) {
  struct Row {
    uint32_t mode;
    std::vector<int32_t> spreads;
  };
  for (const Row& r : {Row{1, {31, 30, 29, 28, 27}}, Row{2, {31, 30, 29, 28, 28}}}) {
    for (uint32_t b = 0; b < 1500; ++b) Poke<uint8_t>(Addr(sym::WorkBlockMap) + b, 0);
    Start(r.mode, 1, true);
    std::vector<int32_t> spreads;
    for (size_t f = 0; f < r.spreads.size(); ++f) {
      Frame();
      spreads.push_back(W(kSweepSpread));
    }
    EXPECT_EQ(spreads, r.spreads) << r.mode;
  }
  SetWorkWord(kSweepSpread, 1);
  Frame();
  EXPECT_EQ(W(kSweepSpread), 28);  // mode 2 never goes below 28
}

// Seven pairs of type-11 children, one every 13 frames after 49, their
// slots 0 to 13 and their blocks, zeroed but for the words they are given.
TEST_F(TwoBarAttackTest, ChildPairsAndTheirBlocks) {
  for (uint32_t mode = 0; mode < 3; ++mode) {
    SCOPED_TRACE(mode);
    for (uint32_t b = 0; b < 1500; ++b) Poke<uint8_t>(Addr(sym::WorkBlockMap) + b, 0);
    Start(mode, 1, true);
    children_.clear();
    DirtyStack();
    std::vector<uint32_t> frames;
    for (uint32_t f = 1; f <= 160; ++f) {
      const size_t before = children_.size();
      Frame();
      if (children_.size() > before) frames.push_back(f);
    }
    EXPECT_EQ(frames, (std::vector<uint32_t>{49, 62, 75, 88, 101, 114, 127}));
    ASSERT_EQ(children_.size(), 14u);
    for (uint32_t i = 0; i < 14; ++i) {
      const Child& ch = children_[i];
      const uint32_t side = i % 2;
      EXPECT_EQ(ch.kind, 11u);
      EXPECT_EQ(ch.x, kX + (side ? 48 : -48) * kUnit);
      EXPECT_EQ(ch.y, kY);
      const uint32_t words[11] = {0, 0, 0, 0, side ? 240u : 288u, i / 2, object_, side, i, 0, 0};
      for (uint32_t k = 0; k < 11; ++k) EXPECT_EQ(ch.words[k], words[k]) << i << " " << k;
      EXPECT_EQ(WorkWord(kChildAlive + 4 * i), 1u) << i;
    }
    EXPECT_EQ(W(kChildrenLaunched), 1);
    EXPECT_EQ(W(kChildPairsLeft), 0);
    EXPECT_EQ(W(kChildSlot), 14);
  }
}

// A child the object table has no room for still marks its slot, which
// then stays set; the slots move on.
TEST_F(TwoBarAttackTest, ChildWithoutARecordStillMarksItsSlot) {
  Start(1, 1, true);
  table_full_ = true;
  for (int f = 0; f < 49; ++f) Frame();
  ASSERT_EQ(children_.size(), 2u);
  EXPECT_EQ(WorkWord(kChildAlive), 1u);
  EXPECT_EQ(WorkWord(kChildAlive + 4), 1u);
  EXPECT_EQ(W(kChildSlot), 2);
  table_full_ = false;
  for (int f = 0; f < 13; ++f) Frame();
  EXPECT_EQ(WorkWord(kChildAlive + 8), 1u);
  EXPECT_EQ(WorkWord(kChildAlive + 12), 1u);
}

// Modes 1 and 2: the volley cycle sizes the volley by the live children.
TEST_F(TwoBarAttackTest, VolleyCycleCountsLiveChildren) {
  struct Row {
    uint32_t live;
    int32_t shots, period, timer;
  };
  const Row rows[] = {{0, 0, 64, 72}, {3, 0, 64, 72}, {4, 1, 64, 72}, {7, 1, 64, 72},
                      {8, 2, 64, 72}, {13, 2, 64, 72}, {14, 2, 32, 32}};
  for (uint32_t mode : {1u, 2u}) {
    for (const Row& r : rows) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << " live " << r.live);
      for (uint32_t b = 0; b < 1500; ++b) Poke<uint8_t>(Addr(sym::WorkBlockMap) + b, 0);
      Start(mode, 1, true);
      SetWorkWord(kChildPairsLeft, 0);
      SetWorkWord(264, 1000);
      for (uint32_t i = 0; i < 14; ++i) SetWorkWord(kChildAlive + 4 * i, i < r.live ? 1 : 0);
      SetWorkWord(kVolleyCycleTimer, 0);
      Frame();
      EXPECT_EQ(W(kVolleyPulse), 1);
      EXPECT_EQ(W(kVolleyShotsLeft), r.shots);
      EXPECT_EQ(W(kVolleyShots), r.shots);
      EXPECT_EQ(W(kVolleyCyclePeriod), r.period);
      EXPECT_EQ(W(kVolleyCycleTimer), r.timer);
      EXPECT_EQ(W(kVolleyTimer), 8);
      Frame();
      EXPECT_EQ(W(kVolleyPulse), 0);
      // No volley follows an empty cycle.
      bool fired = false;
      for (int f = 0; f < 20; ++f) fired |= !Frame().empty() && !ShotsOf(sym::FireEnemyBullet).empty();
      EXPECT_EQ(fired, r.shots != 0);
    }
  }
}

// The cycle's period shrinks by 8 a cycle down to 32, and waits for fewer
// than five pairs left.
TEST_F(TwoBarAttackTest, VolleyCycleWaitsAndShrinks) {
  Start(1, 1, true);
  SetWorkWord(264, 100000);
  SetWorkWord(kChildPairsLeft, 5);
  SetWorkWord(536, 100000);
  Frame();
  EXPECT_EQ(W(kVolleyCycleTimer), 0);
  SetWorkWord(kChildPairsLeft, 4);
  std::vector<int32_t> periods;
  for (int f = 0; f < 400 && periods.size() < 6; ++f) {
    Frame();
    if (W(kVolleyPulse) == 1) periods.push_back(W(kVolleyCyclePeriod));
  }
  EXPECT_EQ(periods, (std::vector<int32_t>{64, 56, 48, 40, 32, 32}));
}

// Mode 1's volley: four aimed bullets around the aim with the first shot,
// one a shot after, its word varied by the drawn count's low bit.
TEST_F(TwoBarAttackTest, Mode1Volley) {
  StartVolley(1, 1);
  aim_ = 200;
  const uint32_t seed = WordAt(sym::RandomSeed);
  Frame();
  const uint32_t coin = (SeedAfter(seed, 1) >> 16) % 2;
  const auto shots = ShotsOf(sym::FireEnemyBullet);
  ASSERT_EQ(shots.size(), 5u);
  const int32_t turns[4] = {2, -2, 6, -6};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(shots[i].Arg(4), -6);
    EXPECT_EQ(shots[i].Arg(5), 200 + turns[i]);
    EXPECT_EQ(shots[i].args[6], 5u);
    EXPECT_EQ(shots[i].args[7], 28u);
  }
  EXPECT_EQ(shots[4].Arg(4), 6);
  EXPECT_EQ(shots[4].Arg(5), 200);
  EXPECT_EQ(shots[4].args[6], 13u + coin);
  EXPECT_EQ(shots[4].args[7], 12u);
  aim_ = 7;  // the aim of the first shot holds
  for (int f = 0; f < 9; ++f) Frame();
  const auto next = ShotsOf(sym::FireEnemyBullet);
  ASSERT_EQ(next.size(), 1u);
  EXPECT_EQ(next[0].Arg(5), 200);
  EXPECT_EQ(next[0].args[6], 13u + (coin + 1) % 2);
  EXPECT_EQ(W(kVolleyShotsLeft), 0);
}

// Mode 2's volley: three slower bullets open it, three a shot follow; with
// the player-state byte 0 their word is 19 or 20 halved, and the reload is
// 15 frames longer.
TEST_F(TwoBarAttackTest, Mode2Volley) {
  struct Row {
    uint8_t state;
    std::vector<std::vector<int32_t>> opener;  // a, c, d
    std::vector<int32_t> a;
    uint32_t word, d;
    uint32_t reload;
  };
  const Row rows[] = {
      {0, {{-15, 2, 84}, {-25, 2, 84}, {-35, 2, 84}}, {-15, -25, -35}, 19, 24, 24},
      {1, {{-16, 5, 28}, {-26, 4, 28}, {-36, 5, 28}}, {-8, -18, -28}, 19, 8, 9},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(int(r.state));
    for (uint32_t b = 0; b < 1500; ++b) Poke<uint8_t>(Addr(sym::WorkBlockMap) + b, 0);
    StartVolley(2, r.state);
    const uint32_t seed = WordAt(sym::RandomSeed);
    Frame();
    const uint32_t b = (SeedAfter(seed, 1) >> 16) % 2;
    const auto alt = ShotsOf(sym::FireEnemyBulletAlt);
    ASSERT_EQ(alt.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
      const std::vector<uint32_t> args(alt[i].args, alt[i].args + 11);
      EXPECT_EQ(args, (std::vector<uint32_t>{object_, 18, static_cast<uint32_t>(kX),
                                             static_cast<uint32_t>(kY - 4 * kUnit),
                                             static_cast<uint32_t>(r.opener[i][0]), 100,
                                             static_cast<uint32_t>(r.opener[i][1]),
                                             static_cast<uint32_t>(r.opener[i][2]), 7, 3, 0}));
    }
    const auto shots = ShotsOf(sym::FireEnemyBullet);
    ASSERT_EQ(shots.size(), 3u);
    const uint32_t word = r.state ? r.word + b : (r.word + b) / 2;
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(shots[i].Arg(4), r.a[i]);
      EXPECT_EQ(shots[i].args[6], word);
      EXPECT_EQ(shots[i].args[7], r.d);
    }
    uint32_t f = 0;
    while (ShotsOf(sym::FireEnemyBullet).empty() || f == 0) {
      ++f;
      Frame();
      ASSERT_LT(f, 100u);
    }
    EXPECT_EQ(f, r.reload);
  }
}

// Mode 0's bursts: the first from the right gun (the count is 1 once it
// starts), the next from the left; two bullets 8 apart in their +12 word,
// or one with 15 off it with the player-state byte 0.
TEST_F(TwoBarAttackTest, Mode0BurstsAlternateSides) {
  struct Row {
    uint8_t state;
    uint32_t shots;  // per burst
    std::vector<std::pair<CodeSymbol, int32_t>> bullets;  // routine, +12 word for n = 7 (5)
  };
  const Row rows[] = {
      {1, 7, {{sym::FireEnemyBulletChecked, -2 - 28}, {sym::FireEnemyBullet, -2 - 36}}},
      {0, 5, {{sym::FireEnemyBulletChecked, -2 - 20 - 15}}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(int(r.state));
    for (uint32_t b = 0; b < 1500; ++b) Poke<uint8_t>(Addr(sym::WorkBlockMap) + b, 0);
    Start(0, r.state);
    const uint32_t seed = WordAt(sym::RandomSeed);
    for (int f = 0; f < 113; ++f) Frame();
    EXPECT_EQ(W(kBurstCount), 1);
    EXPECT_EQ(W(kShotsLeft), static_cast<int32_t>(r.shots));
    EXPECT_EQ(WordAt(sym::RandomSeed), SeedAfter(seed, 1));  // the burst's coin
    Frame();
    const auto aim = ShotsOf(sym::AimAngleToPlayer);
    ASSERT_EQ(aim.size(), 1u);
    EXPECT_EQ(aim[0].Arg(1), kX + 32 * kUnit);
    EXPECT_EQ(aim[0].Arg(2), kY + 16 * kUnit);
    ASSERT_EQ(shots_.size(), 1 + r.bullets.size());
    for (size_t i = 0; i < r.bullets.size(); ++i) {
      const TwoBarShot& s = shots_[1 + i];
      EXPECT_EQ(s.routine, Addr(r.bullets[i].first));
      EXPECT_EQ(s.args[1], 39u);
      EXPECT_EQ(s.Arg(2), kX + 32 * kUnit);
      EXPECT_EQ(s.Arg(4), r.bullets[i].second);
      EXPECT_EQ(s.Arg(5), 100);
    }
    // The rest of the burst, then the next one from the left.
    while (W(kShotsLeft) != 0) Frame();
    while (W(kShotsLeft) == 0) Frame();
    EXPECT_EQ(W(kBurstCount), 2);
    while (ShotsOf(sym::AimAngleToPlayer).empty()) Frame();
    EXPECT_EQ(ShotsOf(sym::AimAngleToPlayer)[0].Arg(1), kX - 32 * kUnit);
  }
}

// Mode 0's spread base changes only as a burst ends, by the player-state
// byte of that moment.
TEST_F(TwoBarAttackTest, Mode0SpreadBaseAtTheBurstsEnd) {
  struct Row {
    uint8_t state;
    int32_t base, after;
  };
  const Row rows[] = {{0, 12, 16}, {0, 30, 16}, {0, 4, 8}, {1, 16, 24}, {1, 30, 32}, {1, -2, 6}};
  for (const Row& r : rows) {
    for (uint32_t b = 0; b < 1500; ++b) Poke<uint8_t>(Addr(sym::WorkBlockMap) + b, 0);
    Start(0, r.state);
    SetWorkWord(kSideParamB, static_cast<uint32_t>(r.base));
    SetWorkWord(kShotsLeft, 2);
    SetWorkWord(192, 0);
    Frame();
    EXPECT_EQ(W(kSideParamB), r.base) << r.base;  // not at the last-but-one shot
    while (W(kShotsLeft) != 0) Frame();
    EXPECT_EQ(W(kSideParamB), r.after) << int(r.state) << " " << r.base;
  }
}

// Mode 0's second bar: a cycle every period + 1 frames, the period down by
// 3 to 16; each cycle one volley shot with the word -4.
TEST_F(TwoBarAttackTest, Mode0VolleyCycle) {
  Start(0, 1, true);
  SetWorkWord(kChildPairsLeft, 0);
  std::vector<uint32_t> pulses, shot_frames;
  std::vector<int32_t> periods, words;
  for (uint32_t f = 1; f <= 200; ++f) {
    Frame();
    if (W(kVolleyPulse) == 1) {
      pulses.push_back(f);
      periods.push_back(W(kVolleyCyclePeriod));
    }
    for (const TwoBarShot& s : ShotsOf(sym::FireEnemyBullet)) {
      shot_frames.push_back(f);
      words.push_back(s.Arg(4));
      EXPECT_EQ(s.args[1], 19u);
      EXPECT_EQ(s.args[7], 16u);
    }
  }
  ASSERT_GE(pulses.size(), 6u);
  EXPECT_EQ(pulses[0], 9u);
  EXPECT_EQ(pulses[1], 9u + 33);
  EXPECT_EQ(pulses[2], 9u + 33 + 30);
  EXPECT_EQ((std::vector<int32_t>(periods.begin(), periods.begin() + 6)), (std::vector<int32_t>{29, 26, 23, 20, 17, 16}));
  ASSERT_FALSE(shot_frames.empty());
  EXPECT_EQ(shot_frames[0], pulses[0] + 9);
  for (int32_t w : words) EXPECT_EQ(w, -4);
  EXPECT_EQ(shot_frames.size(), pulses.size() - (shot_frames.back() < pulses.back() ? 1 : 0));
}

// Mode 0's volley with the player-state byte 0: a fixed bullet.
TEST_F(TwoBarAttackTest, Mode0VolleyWithoutThePlayerState) {
  Start(0, 0, true);
  SetWorkWord(kChildPairsLeft, 0);
  SetWorkWord(kVolleyShotsLeft, 1);
  SetWorkWord(kVolleyShots, 1);
  SetWorkWord(kVolleyTimer, 0);
  aim_ = 300;
  Frame();
  const auto s = ShotsOf(sym::FireEnemyBullet);
  ASSERT_EQ(s.size(), 1u);
  const std::vector<uint32_t> args(s[0].args, s[0].args + 9);
  EXPECT_EQ(args, (std::vector<uint32_t>{object_, 19, static_cast<uint32_t>(kX), static_cast<uint32_t>(kY - 4 * kUnit),
                                         static_cast<uint32_t>(-20), 300, 4, 46, 0}));
  EXPECT_EQ(W(kVolleyParam), 4);
}

}  // namespace
}  // namespace orvane::module
