// Class J's weapons by mode and player state byte.
#include <cstdint>
#include <string>
#include <vector>

#include "generated/module/tests/class_j_fixture.h"

namespace orvane::module {
namespace {

struct Shot {
  int frame;
  bool checked;  // FireEnemyBulletChecked, else FireEnemyBullet
  uint32_t templ;
  int32_t x, y, speed, angle;
  int32_t a, b;  // FireEnemyBullet's level and b words
};

class ClassJWeaponsTest : public ClassJTest {
 protected:
  ClassJWeaponsTest() {
    RegisterRoutine(ThisImage(), sym::FireEnemyBulletChecked, [this](PPCContext& c, uint8_t*) {
      shots_.push_back({frame_, true, static_cast<uint32_t>(c.r4), static_cast<int32_t>(c.r5),
                        static_cast<int32_t>(c.r6), static_cast<int32_t>(c.r7), static_cast<int32_t>(c.r8), 0, 0});
    });
    RegisterRoutine(ThisImage(), sym::FireEnemyBullet, [this](PPCContext& c, uint8_t*) {
      shots_.push_back({frame_, false, static_cast<uint32_t>(c.r4), static_cast<int32_t>(c.r5),
                        static_cast<int32_t>(c.r6), static_cast<int32_t>(c.r7), static_cast<int32_t>(c.r8),
                        static_cast<int32_t>(c.r9), static_cast<int32_t>(c.r10)});
    });
  }
  // Runs the weapon routine the init installed for `frames` frames.
  void Fire(int frames) {
    const uint32_t weapon = Peek<uint32_t>(object_ + 72);
    for (int f = 0; f < frames; ++f) {
      ++frame_;
      GuestContext c = Guest();
      c.Call(weapon, object_);
    }
  }
  std::vector<Shot> Front() const { return Filter(true); }
  std::vector<Shot> Sides() const { return Filter(false); }
  std::vector<Shot> Filter(bool front) const {
    std::vector<Shot> out;
    for (const Shot& s : shots_) {
      if ((s.y == kY - 0x180000) == front) out.push_back(s);
    }
    return out;
  }

  static constexpr int32_t kX = 0xA00000, kY = 0x800000;
  int frame_ = 0;
  std::vector<Shot> shots_;
};

TEST_F(ClassJWeaponsTest, NothingHappensAtOrAboveTheFiringLine) {
  for (uint32_t mode = 0; mode < 3; ++mode) {
    FreeHeaps();
    Init(mode, 1, kX, 0x700000);
    Fire(300);
    EXPECT_TRUE(shots_.empty()) << mode;
    EXPECT_EQ(W()->weapon_a.countdown.get(), 64);
    EXPECT_TRUE(CallsOf(sym::AimAtTargetPlayer).empty());
  }
}

// Weapon B in mode 1: the first burst on the 49th frame, its 13 volleys 3
// frames apart from the 50th, opening by 18 a volley from 476 and 36.
// Weapon A: aimed shots whose level word starts at 3 and grows after every
// burst up to 5.
TEST_F(ClassJWeaponsTest, Mode1OpensFansAndRaisesTheLevel) {
  Init(1, 1, kX, kY);
  aim_ = 250;
  Fire(49);
  EXPECT_TRUE(Sides().empty());
  EXPECT_EQ(W()->weapon_b.shots_left.get(), 13);
  Fire(400);
  const std::vector<Shot> sides = Sides();
  ASSERT_GE(sides.size(), 26u);
  for (int v = 0; v < 13; ++v) {
    const Shot& l = sides[2 * v];
    const Shot& r = sides[2 * v + 1];
    EXPECT_EQ(l.frame, 50 + 3 * v);
    EXPECT_EQ(r.frame, 50 + 3 * v);
    EXPECT_TRUE(l.checked);
    EXPECT_EQ(l.templ, 18u);
    EXPECT_EQ(l.x, kX - 0x300000);
    EXPECT_EQ(r.x, kX + 0x300000);
    EXPECT_EQ(l.y, kY - 0x100000);
    EXPECT_EQ(l.speed, -16);
    EXPECT_EQ(r.speed, -16);
    EXPECT_EQ(l.angle, 476 - 18 * v);
    EXPECT_EQ(r.angle, 36 + 18 * v);
  }
  // The next burst opens from the start angles again.
  ASSERT_GT(sides.size(), 26u);
  EXPECT_EQ(sides[26].angle, 476);

  const std::vector<Shot> front = Front();
  ASSERT_GE(front.size(), 8u);
  const int frames[] = {66, 72, 111, 117};
  const int32_t levels[] = {3, 3, 4, 4, 5, 5, 5, 5};
  for (size_t i = 0; i < 8; ++i) {
    EXPECT_FALSE(front[i].checked);
    EXPECT_EQ(front[i].templ, 18u);
    EXPECT_EQ(front[i].x, kX);
    EXPECT_EQ(front[i].speed, -4);
    EXPECT_EQ(front[i].angle, 250);
    EXPECT_EQ(front[i].a, levels[i]) << i;
    EXPECT_EQ(front[i].b, 32);
    if (i < 4) {
      EXPECT_EQ(front[i].frame, frames[i]) << i;
    }
  }
}

struct Mode0Row {
  const char* name;
  uint8_t state;
  int32_t a_speed, b_speed;
  int a_reload, b_interval;  // frames between bursts / volleys
};

class ClassJMode0Test : public ClassJWeaponsTest, public ::testing::WithParamInterface<Mode0Row> {};

// Mode 0: weapon B's two aimed streams turned apart by the spread, which
// starts at 112 as a burst starts and closes by 2 a frame down to 48 before
// that frame's volley.
TEST_P(ClassJMode0Test, ConvergingStreamsAndTheCalmerState) {
  const Mode0Row& r = GetParam();
  Init(0, r.state, kX, kY);
  aim_ = 200;
  Fire(600);
  const std::vector<Shot> sides = Sides();
  ASSERT_GE(sides.size(), 4u);
  EXPECT_EQ(sides[0].frame, 98);  // the burst starts on frame 97
  EXPECT_EQ(sides[0].angle, 200 + 110);
  EXPECT_EQ(sides[1].angle, 200 - 110);
  EXPECT_EQ(sides[0].speed, r.b_speed);
  EXPECT_EQ(sides[1].speed, r.b_speed);
  EXPECT_EQ(sides[0].x, kX - 0x300000);
  EXPECT_EQ(sides[1].x, kX + 0x300000);
  EXPECT_EQ(sides[2].frame - sides[0].frame, r.b_interval);
  const int32_t spread = std::max(110 - 2 * r.b_interval, 48);
  EXPECT_EQ(sides[2].angle, 200 + spread);
  EXPECT_EQ(sides[3].angle, 200 - spread);
  for (const Shot& s : sides) EXPECT_EQ(s.templ, 18u);

  const std::vector<Shot> front = Front();
  ASSERT_GE(front.size(), 3u);
  EXPECT_EQ(front[0].frame, 66);
  EXPECT_EQ(front[1].frame, 72);
  EXPECT_EQ(front[2].frame, 73 + r.a_reload + 6);
  for (const Shot& s : front) {
    EXPECT_TRUE(s.checked);
    EXPECT_EQ(s.templ, 19u);
    EXPECT_EQ(s.speed, r.a_speed);
  }
}

INSTANTIATE_TEST_SUITE_P(States, ClassJMode0Test,
                         testing::Values(Mode0Row{"Normal", 1, 4, 4, 16, 7}, Mode0Row{"Calm", 0, -11, -11, 26, 17}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClassJWeaponsTest, Mode0SpreadBottomsOutAt48) {
  Init(0, 1, kX, kY);
  W()->weapon_b.countdown = 10000;
  struct Row {
    int32_t before, after;
  };
  for (const Row& r : {Row{112, 110}, Row{50, 48}, Row{49, 48}, Row{48, 48}, Row{47, 47}, Row{0, 0}}) {
    W()->b_spread = r.before;
    Fire(1);
    EXPECT_EQ(W()->b_spread.get(), r.after) << r.before;
  }
}

struct FanRow {
  const char* name;
  uint8_t state;
  std::vector<std::pair<int32_t, int32_t>> left, right;  // angle from the gun's word, speed
  int32_t step;
  int32_t a_speed, a_b;
  int a_shots;  // in the first burst
};

class ClassJMode2Test : public ClassJWeaponsTest, public ::testing::WithParamInterface<FanRow> {};

// Mode 2: double fans from both guns, the left gun's shots first; the
// angle words start at the aims turned 192 apart and close by the step.
TEST_P(ClassJMode2Test, DoubleFansByThePlayerState) {
  const FanRow& r = GetParam();
  Init(2, r.state, kX, kY);
  aim_ = 300;
  Fire(r.state ? 65 : 97);  // the first burst of weapon B has started
  shots_.clear();
  Fire(1);
  const std::vector<Shot> first = Sides();
  const int32_t left = 300 + 192, right = 300 - 192;
  ASSERT_EQ(first.size(), r.left.size() + r.right.size());
  for (size_t i = 0; i < r.left.size(); ++i) {
    EXPECT_EQ(first[i].x, kX - 0x300000);
    EXPECT_EQ(first[i].angle, left + r.left[i].first) << i;
    EXPECT_EQ(first[i].speed, r.left[i].second) << i;
  }
  for (size_t i = 0; i < r.right.size(); ++i) {
    const Shot& s = first[r.left.size() + i];
    EXPECT_EQ(s.x, kX + 0x300000);
    EXPECT_EQ(s.angle, right + r.right[i].first) << i;
    EXPECT_EQ(s.speed, r.right[i].second) << i;
  }
  EXPECT_EQ(W()->b_left_angle.get(), left - r.step);
  EXPECT_EQ(W()->b_right_angle.get(), right + r.step);

  // The next volley goes on from the turned words, not from new aims.
  aim_ = 100;
  shots_.clear();
  Fire(r.state ? 3 : 11);
  const std::vector<Shot> second = Sides();
  ASSERT_FALSE(second.empty());
  EXPECT_EQ(second[0].angle, left - r.step + r.left[0].first);

  // Weapon A's first burst.
  FreeHeaps();
  shots_.clear();
  frame_ = 0;
  Init(2, r.state, kX, kY);
  Fire(r.state ? 100 : 130);
  const std::vector<Shot> front = Front();
  ASSERT_FALSE(front.empty());
  int in_first_burst = 0;
  for (const Shot& s : front) {
    if (s.frame < front[0].frame + 20) ++in_first_burst;
  }
  EXPECT_EQ(in_first_burst, r.a_shots);
  EXPECT_EQ(front[0].speed, r.a_speed);
  EXPECT_EQ(front[0].b, r.a_b);
  EXPECT_EQ(front[0].a, 5 - (r.state ? 0 : 2));
}

INSTANTIATE_TEST_SUITE_P(
    States, ClassJMode2Test,
    testing::Values(FanRow{"Normal",
                           1,
                           {{2, 0}, {4, -4}, {6, -8}, {8, -12}, {258, 0}, {260, -4}, {262, -8}, {264, -12}},
                           {{-2, 0}, {-4, -4}, {-6, -8}, {-8, -12}, {254, 0}, {252, -4}, {250, -8}, {248, -12}},
                           14,
                           4,
                           20,
                           2},
                    FanRow{"Calm",
                           0,
                           {{4, -14}, {8, -22}, {260, -14}, {264, -22}},
                           {{-4, -14}, {-8, -22}, {252, -14}, {248, -22}},
                           18,
                           -14,
                           36,
                           1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvane::module
