// Enemy type 1a-10's volley steps through their entries: what the shots
// carry. The twin volleys' lines, spacing, sweep and player reset and their
// salvo phases; the pair volleys' opposite pairs, side shots and glow words;
// the spoke rings' spokes, the thinned rings taken from the pool in place,
// the twin-point bursts and the turning stream; the fan bursts' turning
// bursts and widening fans; the mirrored spirals' pairs, closing volleys
// and the wander they install.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "generated/module/tests/group1a_volleys_fixture.h"

namespace orvane::module {
namespace group1a_volley_tests {
namespace {

constexpr uint32_t kSeed = 0x2468ACE;

class Group1aPatternTest : public Group1aVolleyTest {
 protected:
  // Launches `starter` with the seed at kSeed; seed_ then makes the same
  // draws as the task.
  uint32_t Begin(CodeSymbol starter, bool players) {
    SetPlayers(players);
    SetSeed(kSeed);
    seed_ = HostSeed{kSeed};
    return Launch(starter);
  }
  void RunTo(uint32_t handle, int frame) {
    while (frame_ < frame && Alive(handle)) Run(handle);
  }
  // The logged calls of `routine` on `frame`.
  std::vector<Args> On(CodeSymbol routine, int frame) const {
    std::vector<Args> out;
    for (const Logged& l : Of(routine))
      if (l.frame == frame) out.push_back(l.args);
    return out;
  }
  HostSeed seed_{0};
};

// A fired bullet's words after the object: kind, x, y, speed, direction and
// the routine's own words.
Args Without(const Args& a) { return Args(a.begin() + 1, a.end()); }

// ---- sweeping twin volleys --------------------------------------------------------------

TEST_F(Group1aPatternTest, TwinVolleyLinesSpaceTheirBulletsByTheByte) {
  for (bool full : {true, false}) {
    SCOPED_TRACE(full);
    log_.clear();
    const uint32_t handle = Begin(sym::StartSweepingTwinVolleys, full);
    RunTo(handle, 17);
    std::vector<Args> expected;
    const std::vector<int32_t> p20 =
        full ? std::vector<int32_t>{168, 264, 360, 456, 552, 648, 744, 840} : std::vector<int32_t>{168, 344, 520, 696};
    for (uint32_t gun : {kLowerGunA, kLowerGunB}) {
      for (int32_t w : p20) {
        expected.push_back({35, GunX(gun), GunY(gun), -20, gun == kLowerGunA ? 232 : 280, 2, w, 0});
      }
    }
    std::vector<Args> shots;
    for (const Args& a : On(sym::FireEnemyBullet, 17)) shots.push_back(Without(a));
    EXPECT_EQ(shots, expected);
  }
}

// The lines' speed rises by 2 a volley and stops at 6 (+20 as fired); the
// spacing shrinks by 2 to 10 on the 75th volley and then breathes, between
// 0 and 28 with the byte set and between 28 and 56 with it clear.
TEST_F(Group1aPatternTest, TwinVolleySpeedAndSpacingFollowTheirBounds) {
  struct Row {
    bool full;
    int32_t peak, trough;
  };
  for (const Row& row : {Row{true, 28, 0}, Row{false, 56, 28}}) {
    SCOPED_TRACE(row.full);
    log_.clear();
    const uint32_t handle = Begin(sym::StartSweepingTwinVolleys, row.full);
    RunTo(handle, 1000);
    std::vector<int32_t> speeds, spacing;
    int last = 0;
    for (const Logged& l : Of(sym::FireEnemyBullet)) {
      if (l.args[1] != 35 || l.args[2] != GunX(kLowerGunA) || l.frame == last) continue;
      last = l.frame;
      speeds.push_back(l.args[4]);
      spacing.push_back(l.args[7] - 8);
    }
    ASSERT_GT(spacing.size(), 300u);
    for (size_t v = 0; v < 30; ++v) EXPECT_EQ(speeds[v], std::min(-20 + 2 * static_cast<int32_t>(v), 26));
    for (size_t v = 0; v < 75; ++v) EXPECT_EQ(spacing[v], 160 - 2 * static_cast<int32_t>(v));
    EXPECT_EQ(spacing[75], 10);
    const auto peak = std::max_element(spacing.begin() + 75, spacing.end());
    EXPECT_EQ(*peak, row.peak);
    EXPECT_EQ(*std::min_element(peak, spacing.end()), row.trough);
  }
}

// The sweep starts 48 volleys after the spacing reached 10: both lines turn
// together, a step every 4 volleys, 33 volleys' pause at a reversal, gun A's
// line between 176 and 288.
TEST_F(Group1aPatternTest, TwinVolleyLinesSweepTogether) {
  const uint32_t handle = Begin(sym::StartSweepingTwinVolleys, true);
  RunTo(handle, 1556);
  std::vector<int32_t> a, b;
  int last = 0;
  for (const Logged& l : Of(sym::FireEnemyBullet)) {
    if (l.args[1] != 35 || l.frame == last) continue;
    last = l.frame;
    a.push_back(l.args[5]);
  }
  for (const Logged& l : Of(sym::FireEnemyBullet))
    if (l.args[1] == 35 && l.args[2] == GunX(kLowerGunB)) b.push_back(l.args[5]);
  std::vector<size_t> changes;
  for (size_t v = 1; v < a.size(); ++v) {
    EXPECT_GE(a[v], 176);
    EXPECT_LE(a[v], 288);
    if (a[v] != a[v - 1]) {
      EXPECT_EQ(std::abs(a[v] - a[v - 1]), 1);
      changes.push_back(v);
    }
  }
  for (size_t i = 0; i < b.size(); ++i) EXPECT_EQ(b[i], a[i / 8] + 48);
  ASSERT_GT(changes.size(), 60u);
  EXPECT_EQ(changes[0], 123u);  // volley 124
  std::vector<size_t> gaps;
  for (size_t i = 1; i < changes.size(); ++i) gaps.push_back(changes[i] - changes[i - 1]);
  EXPECT_EQ(std::count(gaps.begin(), gaps.end(), 33), 1);
  EXPECT_EQ(std::count(gaps.begin(), gaps.end(), 4), static_cast<long>(gaps.size()) - 1);
}

// While either player's event word is up the lines go on; at the first
// volley after both are down again the lines start over, once.
TEST_F(Group1aPatternTest, TwinVolleyLinesStartOverOnceThePlayersAreBack) {
  const uint32_t handle = Begin(sym::StartSweepingTwinVolleys, true);
  RunTo(handle, 400);
  SetPlayerEvent(1, 1);
  RunTo(handle, 420);
  SetPlayerEvent(1, 0);
  SetPlayerEvent(0, 1);
  RunTo(handle, 430);
  SetPlayerEvent(0, 0);
  RunTo(handle, 440);
  auto first = [&](int frame) {
    const std::vector<Args> shots = On(sym::FireEnemyBullet, frame);
    return shots.empty() ? Args{} : Args{shots[0][5], shots[0][7], shots[8][5]};
  };
  // Volleys on odd runs: the spacing has been breathing since run 167.
  for (int f = 401; f <= 431; f += 2) EXPECT_NE(first(f)[1], 168) << f;
  EXPECT_EQ(first(433), (Args{232, 168, 280}));
  EXPECT_EQ(first(435)[1], 166);
}

// The salvo phases: aimed either side of the player (3, 2) or fixed (1, 0),
// the extra shots after all but phase 0.
TEST_F(Group1aPatternTest, TwinVolleySalvosFollowTheirPhases) {
  for (bool full : {true, false}) {
    SCOPED_TRACE(full);
    log_.clear();
    const uint32_t handle = Begin(sym::StartSweepingTwinVolleys, full);
    int32_t phase = static_cast<int32_t>(seed_.Int(1));
    const int32_t a = Aim(kWorkX, kShotY);
    int frame = 65;
    bool sweep_drawn = false;
    for (int salvo = 0; salvo < 4; ++salvo, frame += full ? 33 : 43) {
      RunTo(handle, frame);
      // The 75th volley (run 165) draws the sweep's sense.
      if (frame > 165 && !sweep_drawn) {
        seed_.Int(1);
        sweep_drawn = true;
      }
      phase = (phase + 1) & 3;
      SCOPED_TRACE(phase);
      std::vector<Args> expected;
      const int32_t s = -25;
      switch (phase) {
        case 3:
        case 2:
          expected.push_back(
              {46, kWorkX, kShotY, s - (full ? 8 : 18), phase == 3 ? a - 8 : a + 8, full ? 11 : 5, full ? 10 : 20, 1});
          break;
        default:
          if (full) {
            expected.push_back({51, kWorkX, kShotY, s - 10, phase == 1 ? 246 : 266, 11, 7, 1});
            expected.push_back({51, kWorkX, kShotY, s - 11, phase == 1 ? 246 : 266, 12, 7, 1});
          } else {
            expected.push_back(
                {51, kWorkX, kShotY, s - (phase == 1 ? 21 : 20), phase == 1 ? 246 : 266, phase == 1 ? 6 : 5, 14, 1});
          }
      }
      std::vector<Args> checked;
      if (phase != 0) {
        const int32_t d = a + static_cast<int32_t>(seed_.Int(15)) - 8;
        if (full) {
          checked.push_back({18, kWorkX, kShotY, -21, d, 2});
          expected.push_back({18, kWorkX, kShotY, -17, d, 2, 8, 2});
          checked.push_back({18, kWorkX, kShotY, -13, d, 2});
        } else {
          expected.push_back({18, kWorkX, kShotY, -32, d, 2, 13, 2});
        }
      }
      std::vector<Args> shots, checked_shots;
      for (const Args& x : On(sym::FireEnemyBullet, frame))
        if (x[1] != 35) shots.push_back(Without(x));
      for (const Args& x : On(sym::FireEnemyBulletChecked, frame)) checked_shots.push_back(Without(x));
      EXPECT_EQ(shots, expected);
      EXPECT_EQ(checked_shots, checked);
    }
  }
}

// Each of the first six cycles of eight salvos leaves the next one's salvos
// one faster: the salvo speed base runs -25 to -19 over the seven cycles.
TEST_F(Group1aPatternTest, TwinVolleySalvosSpeedUpByCycle) {
  const uint32_t handle = Begin(sym::StartSweepingTwinVolleys, true);
  RunTo(handle, 1556);
  std::vector<int32_t> bases;
  int last = 0;
  for (const Logged& l : Of(sym::FireEnemyBullet)) {
    const int32_t kind = l.args[1];
    if ((kind != 46 && kind != 51) || l.frame == last) continue;
    last = l.frame;
    bases.push_back(l.args[4] + (kind == 46 ? 8 : 10));
  }
  ASSERT_EQ(bases.size(), 56u);
  for (size_t i = 0; i < bases.size(); ++i) EXPECT_EQ(bases[i], -25 + static_cast<int32_t>(i / 8)) << i;
}

// ---- random pair volleys -----------------------------------------------------------------

TEST_F(Group1aPatternTest, PairVolleysFlingOppositePairsAndFlipTheTarget) {
  for (bool full : {true, false}) {
    SCOPED_TRACE(full);
    log_.clear();
    Poke<uint32_t>(object_ + 8, 0);
    W()->Tail().glow_switch = 0;
    const uint32_t handle = Begin(sym::StartRandomPairVolleys, full);
    const int32_t s = full ? -2 : -7;
    for (int v = 0; v < 3; ++v) {
      const int frame = 33 + 9 * v;
      RunTo(handle, frame);
      const int32_t d = 4 * static_cast<int32_t>(seed_.Int(127));
      std::vector<Args> shots;
      for (const Args& x : On(sym::FireEnemyBullet, frame)) shots.push_back(Without(x));
      EXPECT_EQ(shots, (std::vector<Args>{{46, GunX(kMainGun), GunY(kMainGun), s, d, 5, 27, 0},
                                          {46, GunX(kMainGun), GunY(kMainGun), s, (d - 256) & 511, 3, 27, 0}}));
      EXPECT_EQ(Peek<uint32_t>(object_ + 8), static_cast<uint32_t>((v + 1) & 1));
    }
    // The pair phase ends with its 15th volley: the glow switch goes on
    // with number 10 and stays on through the burst phase.
    EXPECT_EQ(W()->Tail().glow_switch.get(), 0u);
    RunTo(handle, 159);
    EXPECT_EQ(W()->Tail().glow_switch.get(), 1u);
    EXPECT_EQ(W()->Tail().glow_selector.get(), 10u);
    RunTo(handle, full ? 336 : 568);
    EXPECT_EQ(W()->Tail().glow_switch.get(), 1u);
    RunTo(handle, full ? 337 : 569);
    EXPECT_EQ(W()->Tail().glow_switch.get(), 0u);
    // The second pair phase flies faster (by 10 with the byte set, 5 with it
    // clear) with its p18 one higher.
    RunTo(handle, 700);
    std::vector<Args> pairs;
    for (const Logged& l : Of(sym::FireEnemyBullet))
      if (l.args[1] == 46) pairs.push_back(Without(l.args));
    ASSERT_GT(pairs.size(), 31u);
    EXPECT_EQ(pairs[30][3], full ? 8 : -2);
    EXPECT_EQ(pairs[30][5], 6);
    EXPECT_EQ(pairs[31][5], 4);
  }
}

// A burst shot with its side shots (the burst's second): each side shot
// aimed from its own point, the pattern of gun E2 mirroring E1's in x.
TEST_F(Group1aPatternTest, PairBurstSideShotsAimFromTheirOwnPoints) {
  struct Side {
    uint32_t gun;
    int32_t dx, dy;
    int32_t full_speed, full_turn, thinned_speed, thinned_turn;
  };
  const Side sides[] = {{kSideGunF, -8, -22, -16, 4, -26, -1}, {kSideGunF, 5, -8, -6, 0, -16, -5},
                        {kSideGunF, 15, 8, 4, -4, -6, -9},     {kSideGunE, 8, -22, -16, -4, -26, 1},
                        {kSideGunE, -5, -8, -6, 0, -16, 5},    {kSideGunE, -15, 8, 4, 4, -6, 9}};
  for (bool full : {true, false}) {
    SCOPED_TRACE(full);
    log_.clear();
    const uint32_t handle = Begin(sym::StartRandomPairVolleys, full);
    const int frame = full ? 197 : 205;
    RunTo(handle, frame);
    std::vector<Args> expected;
    for (const Side& s : sides) {
      const int32_t x = GunX(s.gun) + s.dx * kPx, y = GunY(s.gun) + s.dy * kPx;
      expected.push_back(
          {19, x, y, full ? s.full_speed : s.thinned_speed, Aim(x, y) + (full ? s.full_turn : s.thinned_turn), 0});
    }
    std::vector<Args> shots;
    for (const Args& a : On(sym::FireEnemyBulletChecked, frame)) shots.push_back(Without(a));
    ASSERT_EQ(shots.size(), 7u);
    EXPECT_EQ(std::vector<Args>(shots.begin(), shots.begin() + 6), expected);
    // Then the main gun's shot, spread by a draw of 0..24 about the aim.
    const int32_t aim = GunAim(kMainGun);
    EXPECT_GE(shots[6][4], aim - 12);
    EXPECT_LE(shots[6][4], aim + 12);
    EXPECT_EQ(shots[6][3], -11);
  }
}

// ---- spoke rings ---------------------------------------------------------------------------

// The first ring of each gun: the base direction turned by 5 in the ring's
// sense, spokes 51 apart (102 thinned) the ring's way round, two bullets a
// spoke. After ten series the other gun takes over with new base
// directions.
TEST_F(Group1aPatternTest, SpokeRingsTurnTheirBaseAndSpreadTheirSpokes) {
  const uint32_t handle = Begin(sym::StartSpokeRings, true);
  int32_t base_a = 256 + static_cast<int32_t>(seed_.Int(63));
  int32_t base_b = 192 + static_cast<int32_t>(seed_.Int(63));
  const bool ring_a = (seed_.Int(1) & 1) != 0;
  const bool sense = (seed_.Int(1) & 1) != 0;
  for (int frame : {65, 461}) {
    SCOPED_TRACE(frame);
    RunTo(handle, frame);
    const bool a = frame == 65 ? ring_a : !ring_a;
    // Nine flips of the sense between the ten series of a block.
    const bool s = frame == 65 ? sense : !sense;
    if (frame == 461) {
      base_a = 256 + static_cast<int32_t>(seed_.Int(63));
      base_b = 192 + static_cast<int32_t>(seed_.Int(63));
    }
    const int32_t t0 = a ? (s ? base_a + 5 : base_a - 5) & 511 : (s ? base_b - 5 : base_b + 5) & 511;
    const uint32_t gun = a ? kRingGunC : kRingGunD;
    std::vector<Args> expected;
    for (int32_t i = 0; i < 10; ++i) {
      const int32_t t = (t0 + i * (a ? -51 : 51)) & 511;
      expected.push_back({51, GunX(gun), GunY(gun), -29, t, 1});
      expected.push_back({48, GunX(gun), GunY(gun), -29, t, 4});
    }
    std::vector<Args> shots;
    for (const Args& x : On(sym::FireEnemyBulletChecked, frame)) shots.push_back(Without(x));
    EXPECT_EQ(shots, expected);
  }
}

// With the byte clear the ring bullets are taken from the pool in place:
// held back by the no-fire word but not by the height rule, their template
// naming only the enemy (no stale stack bytes), their word +16 set when an
// entry was had.
TEST_F(Group1aPatternTest, ThinnedRingsTakeTheirBulletsFromThePoolInPlace) {
  SetGun(kRingGunC, GunX(kRingGunC), 10 * kPx);
  SetGun(kRingGunD, GunX(kRingGunD), 10 * kPx);
  const uint32_t handle = Begin(sym::StartSpokeRings, false);
  RunTo(handle, 64);
  DirtyStack();
  RunTo(handle, 65);
  const std::vector<Args> taken = On(sym::AllocBullet, 65);
  const std::vector<Args> copies = On(sym::CopyBulletTemplate, 65);
  ASSERT_EQ(taken.size(), 10u);
  ASSERT_EQ(copies.size(), 10u);
  for (size_t i = 0; i < 10; ++i) {
    EXPECT_EQ(taken[i][0], i % 2 == 0 ? 51 : 48);
    EXPECT_EQ(taken[i][2], 10 * kPx);
    EXPECT_EQ(taken[i][3], -29);
    EXPECT_EQ(static_cast<uint32_t>(copies[i][0]), entries_[i]);
    Args words(copies[i].begin() + 2, copies[i].end());
    Args expected(18, 0);
    expected[0] = static_cast<int32_t>(object_);
    EXPECT_EQ(words, expected);
    EXPECT_EQ(Peek<int16_t>(entries_[i] + offsetof(BulletRequest, layer_offset)), i % 2 == 0 ? 1 : 4);
  }
  // A full pool: the template still goes to the routine, with no entry.
  pool_full_ = true;
  RunTo(handle, 68);
  ASSERT_EQ(On(sym::CopyBulletTemplate, 68).size(), 10u);
  EXPECT_EQ(On(sym::CopyBulletTemplate, 68)[0][0], 0);
  // The no-fire word holds the whole ring back.
  pool_full_ = false;
  SetWord(sym::NoFireTimer, 1);
  RunTo(handle, 71);
  EXPECT_TRUE(On(sym::AllocBullet, 71).empty());
  EXPECT_TRUE(On(sym::CopyBulletTemplate, 71).empty());
}

// The first twin-point bursts: gun E's (odd count) and then gun F's, a near
// and a far bullet on the firing frames, at the aims taken on the burst's
// first frame.
TEST_F(Group1aPatternTest, TwinPointBurstsAlternateTheirGuns) {
  for (bool full : {true, false}) {
    SCOPED_TRACE(full);
    log_.clear();
    const uint32_t handle = Begin(sym::StartSpokeRings, full);
    RunTo(handle, 222);
    const int32_t p18 = full ? 3 : 1;
    const int32_t ex = GunX(kSideGunE), ey = GunY(kSideGunE), fx = GunX(kSideGunF), fy = GunY(kSideGunF);
    const int32_t aim_e = GunAim(kSideGunE), aim_f = GunAim(kSideGunF);
    const std::vector<std::pair<int, Args>> expected = {
        {195, {18, ex + 6 * kPx, ey - 22 * kPx, -30, aim_e, 3, 52, p18, 16, 0}},
        {197, {19, ex - 5 * kPx, ey - 8 * kPx, -25, aim_e, 3, 52, p18, 16, 2}},
        {221, {18, fx - 6 * kPx, fy - 22 * kPx, -30, aim_f, 3, 52, p18, 16, 0}},
    };
    for (const auto& [frame, shot] : expected) {
      const std::vector<Args> shots = On(sym::FireEnemyBulletAlt, frame);
      ASSERT_EQ(shots.size(), 1u) << frame;
      EXPECT_EQ(Without(shots[0]), shot) << frame;
    }
  }
}

// The stream's first shot aims straight at the player; later shots turn at
// most 2 units toward the aim. The byte set adds a faster lead bullet.
TEST_F(Group1aPatternTest, SpokeRingStreamFollowsThePlayerSlowly) {
  const uint32_t handle = Begin(sym::StartSpokeRings, true);
  RunTo(handle, 514);
  const int32_t a = Aim(kWorkX, kShotY);
  EXPECT_EQ(Without(On(sym::FireEnemyBullet, 514)[0]), (Args{18, kWorkX, kShotY, -6, a, 11, 14, 3}));
  EXPECT_EQ(Without(On(sym::FireEnemyBullet, 514)[1]), (Args{19, kWorkX, kShotY, 0, a, 11, 16, 5}));
  W()->x = kWorkX + 10 * kPx;  // the aim moves on by 30
  RunTo(handle, 526);
  EXPECT_EQ(On(sym::FireEnemyBullet, 520)[1][5], a + 2);
  EXPECT_EQ(On(sym::FireEnemyBullet, 520)[1][4], 1);
  EXPECT_EQ(On(sym::FireEnemyBullet, 520)[1][6], 13);
  EXPECT_EQ(On(sym::FireEnemyBullet, 526)[1][5], a + 4);
  EXPECT_EQ(On(sym::FireEnemyBullet, 526)[1][6], 15);
  // The second stage flips the target once.
  Poke<uint32_t>(object_ + 8, 0);
  RunTo(handle, 557);
  EXPECT_EQ(Peek<uint32_t>(object_ + 8), 1u);
}

// ---- fan bursts ---------------------------------------------------------------------------

// The bursts: aimed from below gun D at the first shot, turned by the
// starter's step after it, the step's sign changing burst by burst.
TEST_F(Group1aPatternTest, FanBurstsTurnEachShotAndAlternateTheTurn) {
  for (bool full : {true, false}) {
    SCOPED_TRACE(full);
    log_.clear();
    const uint32_t handle = Begin(sym::StartSweepingFanBursts, full);
    seed_.Int(1);
    const int32_t turn = seed_.Int(1) == 1 ? -4 : 4;
    const int next = full ? 30 : 45;
    RunTo(handle, next + 12);
    const int32_t x = GunX(kRingGunD), y = GunY(kRingGunD) + 24 * kPx, aim = Aim(x, y);
    const int32_t s = full ? -32 : -37;
    std::vector<Args> expected;
    for (int32_t i = 0; i < 4; ++i) expected.push_back({58, x, y, s + 3 * i, aim + turn * i, 1});
    for (int32_t i = 0; i < 4; ++i) expected.push_back({58, x, y, s + 3 * i, aim - turn * i, 1});
    std::vector<Args> shots;
    for (const Logged& l : Of(sym::FireEnemyBulletChecked)) shots.push_back(Without(l.args));
    EXPECT_EQ(shots, expected);
  }
}

// The fans: each set's first fan sweeps onto the aim with the set's step,
// wider by 2 a set after the first widening of 1; p18 rises to 6, p20 falls
// by 2. The fan speed grows by one a fan only with the byte set.
TEST_F(Group1aPatternTest, FanSetsWidenTheirFans) {
  for (bool full : {true, false}) {
    SCOPED_TRACE(full);
    log_.clear();
    const uint32_t handle = Begin(sym::StartSweepingFanBursts, full);
    const int32_t sign = seed_.Int(1) == 1 ? -1 : 1;
    RunUntilGone(handle, 3000);
    std::vector<Args> fans;
    for (const Logged& l : Of(sym::FireEnemyBullet)) fans.push_back(Without(l.args));
    std::vector<Args> expected;
    const int32_t x = GunX(kRingGunC), y = GunY(kRingGunC), aim = GunAim(kRingGunC);
    const int32_t steps[] = {4, 5, 7, 9, 11, 13};
    int32_t fan_count = 0;
    for (int32_t set = 0; set < 6; ++set) {
      const int32_t width = std::min((full ? 3 : 1) + set, 8);
      const int32_t p18 = std::min(3 + set, 6), p20 = 48 - 2 * set + (full ? 0 : 15);
      for (int32_t fan = 0; fan < 2; ++fan, ++fan_count) {
        const int32_t step = (fan == 0 ? 1 : -1) * sign * steps[set];
        const int32_t speed = full ? -10 + fan_count - 16 : -31;
        // The thinned set's second fan starts two shots in (a single shot
        // at index -1 when the fan is one step wide).
        const int32_t from = full || fan == 0 ? width : width >= 2 ? width - 2 : -1;
        for (int32_t i = from; i >= std::min(from, 0); --i)
          expected.push_back({19, x, y, speed, aim + i * step, p18, p20, 0});
      }
    }
    EXPECT_EQ(fans, expected);
  }
}

// ---- mirrored spirals ---------------------------------------------------------------------

// Spiral A's pairs mirror about direction 0, wind on 9 (11 thinned) a shot
// without bound and speed up every 14 shots; its last shot is one bullet
// straight down.
TEST_F(Group1aPatternTest, SpiralPairsMirrorAndWindOn) {
  for (bool full : {true, false}) {
    SCOPED_TRACE(full);
    log_.clear();
    const uint32_t handle = Begin(sym::StartMirroredSpiralsA, full);
    RunTo(handle, full ? 681 : 661);
    const std::vector<Logged> pairs = Of(sym::FireEnemyBulletVariant6);
    const int32_t shots = full ? 310 : 120;
    ASSERT_EQ(pairs.size(), static_cast<size_t>(2 * shots));
    const int32_t hx = GunX(kHead), hy = GunY(kHead);
    for (int32_t k = 0; k < shots; ++k) {
      const int32_t d = 4 + (full ? 9 : 11) * k, speed = -25 + k / 14;
      EXPECT_EQ(Without(pairs[2 * k].args), (Args{61, hx, hy, speed, d, 4, 128, 2, -4, 0})) << k;
      EXPECT_EQ(Without(pairs[2 * k + 1].args), (Args{61, hx, hy, speed, -d, 4, 128, 2, -4, 0})) << k;
    }
    EXPECT_EQ(Without(Of(sym::FireEnemyBulletChecked).at(0).args), (Args{61, hx, hy, -25 + shots / 14, 256, 0}));
  }
}

// Spiral B's speed grows every 3 shots up to 45, or 25 with the byte clear.
TEST_F(Group1aPatternTest, SpiralBSpeedStopsAtItsCap) {
  for (bool full : {true, false}) {
    SCOPED_TRACE(full);
    log_.clear();
    const uint32_t handle = Begin(sym::StartMirroredSpiralsB, full);
    RunTo(handle, full ? 659 : 685);
    const std::vector<Logged> shots = Of(sym::FireEnemyBulletChecked);
    ASSERT_FALSE(shots.empty());
    for (size_t k = 0; k < shots.size(); ++k) {
      const int32_t speed = std::min(-25 + static_cast<int32_t>(k / 2 / 3), full ? 45 : 25) - 16;
      if (k + 1 < shots.size()) {
        EXPECT_EQ(shots[k].args[4], speed) << k;
      }
    }
    EXPECT_EQ(shots.back().args[4], (full ? 45 : 25) - 16);
    EXPECT_EQ(shots.back().args[5], 256);
  }
}

// Spiral A's close: a winding shot at the player, the wander restarted in a
// zeroed parameter block, then a fan of templated bullets the module's shot
// level slows; the grey switch goes off as the task ends.
TEST_F(Group1aPatternTest, SpiralAClosesWithAShotTheWanderAndAFan) {
  SetWord(sym::EmitterShotSpeed, 3);
  for (bool full : {true, false}) {
    SCOPED_TRACE(full);
    log_.clear();
    const uint32_t handle = Begin(sym::StartMirroredSpiralsA, full);
    const int close = full ? 722 : 702;
    RunTo(handle, close - 1);
    DirtyStack();
    EXPECT_EQ(W()->Tail().grey_switch.get(), 1u);
    EXPECT_EQ(RunUntilGone(handle, 1000), close + 17);
    const int32_t hx = GunX(kHead), hy = GunY(kHead), a = GunAim(kHead);
    ASSERT_EQ(On(sym::FireEnemyBulletVariant6, close).size(), 1u);
    EXPECT_EQ(Without(On(sym::FireEnemyBulletVariant6, close)[0]), (Args{61, hx, hy, 10, a, 39, 10, 5, -4, 0}));
    const std::vector<Args> wander = On(sym::InitMainTaskRecord, close);
    ASSERT_EQ(wander.size(), 1u);
    EXPECT_EQ(static_cast<uint32_t>(wander[0][0]), manager_);
    EXPECT_EQ(static_cast<uint32_t>(wander[0][1]), Addr(sym::StartMotionWanderC));
    Args block(20, 0);
    const int32_t words[] = {8, 0x780000, 0x10E0000, 0x100000, -0x100000, 0x40000, -0x40000};
    std::copy(std::begin(words), std::end(words), block.begin());
    EXPECT_EQ(Args(wander[0].begin() + 3, wander[0].end()), block);
    std::vector<Args> fan;
    for (const Args& x : On(sym::FireEnemyBulletVariant7, close + 17)) fan.push_back(Without(x));
    std::vector<Args> expected;
    for (int32_t j = 0; j < (full ? 10 : 4); ++j) {
      expected.push_back(full ? Args{61, hx, hy, 27 - 3 - 3 * j, a + 5, 43, 6, 11 - j, 100 - 10 * j, 2}
                              : Args{61, hx, hy, 9 - 3 - 3 * j, a + 5, 43, 6, 5 - j, 40 - 10 * j, 2});
    }
    EXPECT_EQ(fan, expected);
    EXPECT_EQ(W()->Tail().grey_switch.get(), 0u);
  }
}

// Spiral B's close: two plain shots, only the first newly aimed, the
// second faster; the wander at speed 16.
TEST_F(Group1aPatternTest, SpiralBClosesWithTwoShots) {
  for (bool full : {true, false}) {
    SCOPED_TRACE(full);
    log_.clear();
    const uint32_t handle = Begin(sym::StartMirroredSpiralsB, full);
    RunUntilGone(handle, 1000);
    const int32_t hx = GunX(kHead), hy = GunY(kHead), a = GunAim(kHead);
    std::vector<Args> shots;
    for (const Logged& l : Of(sym::FireEnemyBullet)) shots.push_back(Without(l.args));
    EXPECT_EQ(shots, full ? (std::vector<Args>{{37, hx, hy, -6, a, 31, 16, 0}, {37, hx, hy, 24, a + 8, 35, 8, 0}})
                          : (std::vector<Args>{{37, hx, hy, -11, a, 26, 18, 0}, {37, hx, hy, 19, a + 8, 30, 10, 0}}));
    ASSERT_EQ(Of(sym::InitMainTaskRecord).size(), 1u);
    EXPECT_EQ(Of(sym::InitMainTaskRecord)[0].args[3], 16);
    EXPECT_EQ(W()->Tail().grey_switch.get(), 0u);
  }
}

// A spiral ended from outside before its close leaves the grey switch on.
TEST_F(Group1aPatternTest, ASpiralEndedFromOutsideLeavesTheGreySwitchOn) {
  const uint32_t handle = Begin(sym::StartMirroredSpiralsB, true);
  RunTo(handle, 100);
  Call<uint32_t>(sym::KillTask30, manager_, handle);
  EXPECT_EQ(W()->Tail().grey_switch.get(), 1u);
}

}  // namespace
}  // namespace group1a_volley_tests
}  // namespace orvane::module
