// Class J's hit routine and destruction.
#include <cstdint>
#include <string>
#include <vector>

#include "generated/module/tests/class_j_fixture.h"

namespace orvane::module {
namespace {

// One hit and its outcome. The result is 0 when this hit destroys the object and 1 otherwise, and
// left is the hit points remaining, which may be negative.
struct HitRow {
  const char* name;
  int32_t hit_points;
  // Any hit while this is 1 leaves the hit points alone, even 500 damage against 100.
  int32_t protection;
  int32_t damage;
  uint32_t result;
  int32_t left;
};

class ClassJHitTest : public ClassJTest, public ::testing::WithParamInterface<HitRow> {};

TEST_P(ClassJHitTest, TakesDamageOutsideTheProtectionAndDestroysAtZero) {
  const HitRow& r = GetParam();
  Init(1);
  W()->hit_points = r.hit_points;
  W()->protection = r.protection;
  EXPECT_EQ(Hit(r.damage), r.result);
  EXPECT_EQ(W()->hit_points.get(), r.left);
  EXPECT_EQ(CallsOf(sym::EnlistObject).size(), r.result == 0 ? 1u : 0u);
  // The hit entry's word at +8 stays 1 while the object lives and is cleared by the destruction.
  EXPECT_EQ(Peek<uint32_t>(entry_ + 8), r.result == 0 ? 0u : 1u);
  EXPECT_EQ(CallsOf(sym::AwardKillScore).size(), r.result == 0 ? 1u : 0u);
}

// Destruction needs hit points above zero before the hit and at or below zero after it. An object
// already at 0 or -3 returns 1 and is left unchanged, so no second score is awarded. Overkill is
// not clamped: 10 - 50 leaves -40.
INSTANTIATE_TEST_SUITE_P(Hits, ClassJHitTest,
                         testing::Values(HitRow{"Protected", 100, 1, 500, 1, 100}, HitRow{"Survives", 100, 0, 99, 1, 1},
                                         HitRow{"ExactlyZero", 100, 0, 100, 0, 0}, HitRow{"LastPoint", 1, 0, 1, 0, 0},
                                         HitRow{"Overkill", 10, 0, 50, 0, -40},
                                         HitRow{"AlreadyDestroyed", 0, 0, 5, 1, 0},
                                         HitRow{"BelowZero", -3, 0, 5, 1, -3}),
                         [](const auto& info) { return std::string(info.param.name); });

// The destruction's spawns as worked out apart: kinds, depths, positions,
// velocities and the 63 random draws in their order.
struct ExpectedMover {
  uint32_t kind;
  int32_t x, y;
  int32_t speed, angle;
  // False when the record's delay, flags and alpha are expected to stay 0.
  bool words;
  int32_t delay, flags, alpha;
};

// Takes the seed by reference and advances it exactly as the routine must, so the order of draws
// here is part of the expectation. It makes 61 draws: one for the first mover and five for each of
// the 12 debris pieces.
std::vector<ExpectedMover> DestructionMovers(uint32_t& seed, int32_t x, int32_t y) {
  const auto draw = [&](uint32_t n) { return static_cast<int32_t>(ClassJRandomDraw(seed, n)); };
  std::vector<ExpectedMover> out;
  // The draw of 0..31 gives an angle from -16 to 15, compared as a signed number without wrapping.
  out.push_back({3, x, y + 0x180000, 0, draw(31) - 16, true, 6, 10, 192});
  // One column: a fixed mover followed by two debris pieces. g is the delay they share, ox the
  // debris offset in x, r1 and r2 the ranges of the speed draws, b1 and b2 their minimums, and a1
  // the lowest angle of the first piece.
  struct Column {
    uint32_t kind;
    int32_t dx, angle, g, ox, r1, b1, a1, r2, b2;
  };
  // The last three columns mirror the first three: dx changes sign and the angle becomes 512 minus
  // it, as 48 becomes 464. ox is dx - 8, which centres the 0..16 draw on the column. The speed
  // ranges are not mirrored: the first piece gets 8..12 on one side and 4..12 on the other.
  const Column columns[] = {{2, 20, 48, 3, 12, 4, 8, 40, 16, 24},     {5, 40, 64, 6, 32, 4, 8, 56, 16, 24},
                            {1, 60, 80, 9, 52, 4, 8, 72, 16, 24},     {2, -20, 464, 3, -28, 8, 4, -56, 24, 16},
                            {5, -40, 448, 6, -48, 8, 4, -72, 24, 16}, {1, -60, 432, 9, -68, 8, 4, -88, 24, 16}};
  for (const Column& c : columns) {
    out.push_back({c.kind, x + c.dx * 0x10000, y, 5, c.angle, true, c.g, 10, 160});
    for (int k = 0; k < 2; ++k) {
      // Declarators are evaluated left to right, so x is drawn before y, then come kind, speed and
      // angle.
      const int32_t rx = draw(16), ry = draw(16);
      const uint32_t rk = static_cast<uint32_t>(draw(7));
      // Only the chosen branch runs, so each piece costs one speed draw.
      const int32_t speed =
          k == 0 ? draw(static_cast<uint32_t>(c.r1)) + c.b1 : draw(static_cast<uint32_t>(c.r2)) + c.b2;
      const int32_t r = draw(8);
      // The angle spans 16 in steps of 2: the first column's first piece gets 40..56, around the
      // column's 48, and second pieces get 248..264. Kinds start at 300 because the fixture filled
      // the debris table that way.
      out.push_back({300 + rk, x + (rx + c.ox) * 0x10000, y + (ry - 8) * 0x10000, speed, 2 * r + (k == 0 ? c.a1 : 248),
                     true, c.g, 2, 160});
    }
  }
  // The closing mover uses no random draw.
  out.push_back({5, x - 0x40000, y - 0x200000, 3, 432, false, 0, 0, 0});
  return out;
}

class ClassJDestructionTest : public ClassJTest, public ::testing::WithParamInterface<bool> {};

// Runs with free and with full pools: the sequence, its calls and its draws must be the same even
// when no record is handed out.
TEST_P(ClassJDestructionTest, RunsTheSequenceInItsOrderWithTheSeedAfter63Draws) {
  const bool pools_full = GetParam();
  const int32_t x = 0xA08000, y = 0x904000;
  Init(1, 1, x, y);
  W()->protection = 0;
  W()->hit_points = 10;
  // Must follow Init(), which writes -1 here. With the offset 5 below, the second depth becomes
  // 155, the q used further down.
  Poke<int32_t>(object_ + 172, 150);  // the second depth: its override and offset
  Poke<int32_t>(object_ + 188, 5);
  Poke<uint32_t>(object_ + 12, 0x77);
  pools_full_ = pools_full;
  const uint32_t player = NewAttacker(0, 0x1111, 0x2222);
  ASSERT_EQ(Hit(10, player), 0u);

  const auto sounds = CallsOf(sym::PushSoundCommandC);
  ASSERT_EQ(sounds.size(), 2u);
  EXPECT_EQ(sounds[0].r[0], 5u);
  EXPECT_EQ(sounds[0].r[1], 91u);
  EXPECT_EQ(sounds[0].r[2], 60u);
  EXPECT_EQ(sounds[0].r[3], 33u);
  EXPECT_EQ(sounds[1].r[0], 6u);
  EXPECT_EQ(sounds[1].r[1], 103u);
  EXPECT_EQ(sounds[1].r[2], 70u);
  EXPECT_EQ(sounds[1].r[3], 50u);

  // The attacker's words: no chain word, so the end effect is left too.
  EXPECT_EQ(W()->killer_word.get(), 0u);
  EXPECT_EQ(W()->killer.get(), player);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 0x1111u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2332), 0x2222u);

  uint32_t seed = kSeed;
  const uint32_t p = 130, q = 155;
  // A braced list is evaluated left to right, so these two draws precede those of the movers; the
  // last two kinds are fixed at 0.
  std::vector<uint32_t> particle_kinds = {ClassJRandomDraw(seed, 1), ClassJRandomDraw(seed, 1), 0, 0};
  const std::vector<ExpectedMover> movers = DestructionMovers(seed, x, y);
  // The generator advances once per draw whatever its range, so this match confirms the count of 2
  // + 61 draws, while the positions and speeds below confirm their order.
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);

  ASSERT_EQ(spawned_.size(), 4u + movers.size() + 1u);
  for (uint32_t i = 0; i < 4; ++i) {
    const Spawned& s = spawned_[i];
    EXPECT_EQ(s.spawner, kParticle);
    EXPECT_EQ(s.a, particle_kinds[i]);
    // The first two particles lie at 130 + 1, the other two at 155 + 1.
    EXPECT_EQ(s.b, i < 2 ? p + 1 : q + 1);
    EXPECT_EQ(s.x, x);
    EXPECT_EQ(s.y, y);
  }
  const auto velocities = CallsOf(sym::SetVelocityFromAngle);
  const auto links = CallsOf(sym::SetObjectTarget);
  ASSERT_EQ(velocities.size(), movers.size());
  ASSERT_EQ(links.size(), movers.size());
  for (size_t i = 0; i < movers.size(); ++i) {
    const ExpectedMover& m = movers[i];
    // The four particles come first, so mover i is spawn 4 + i.
    const Spawned& s = spawned_[4 + i];
    EXPECT_EQ(s.spawner, kMover) << i;
    EXPECT_EQ(s.a, m.kind) << i;
    EXPECT_EQ(s.b, q + 2) << i;
    EXPECT_EQ(s.x, m.x) << i;
    EXPECT_EQ(s.y, m.y) << i;
    // With full pools the record is 0, and the velocity and target calls are still expected with
    // that 0.
    EXPECT_EQ(velocities[i].r[0], s.record) << i;
    EXPECT_EQ(static_cast<int32_t>(velocities[i].r[1]), m.speed) << i;
    EXPECT_EQ(static_cast<int32_t>(velocities[i].r[2]), m.angle) << i;
    EXPECT_EQ(links[i].r[0], s.record) << i;
    EXPECT_EQ(links[i].r[1], 0x77u);
    EXPECT_EQ(links[i].r[2], 0u);
    EXPECT_EQ(links[i].r[3], player);
    EXPECT_EQ(links[i].r[4], 0x1111u);
    EXPECT_EQ(links[i].r[5], 0x2222u);
    // Without a record there are no words to read.
    if (s.record == 0) continue;
    EXPECT_EQ(Peek<int32_t>(s.record + 112), m.words ? m.delay : 0) << i;
    EXPECT_EQ(Peek<int32_t>(s.record + 100), m.words ? m.flags : 0) << i;
    EXPECT_EQ(Peek<int32_t>(s.record + 140), m.words ? m.alpha : 0) << i;
  }
  const Spawned& last = spawned_[4 + movers.size() - 1];
  EXPECT_EQ(last.word_12, q + 2);
  EXPECT_EQ(last.word_16, 5u);

  const Spawned& effect = spawned_.back();
  EXPECT_EQ(effect.spawner, kEffect);
  EXPECT_EQ(effect.a, 0u);
  EXPECT_EQ(effect.b, 140u);
  EXPECT_EQ(effect.x, x);
  EXPECT_EQ(effect.y, y);
  EXPECT_EQ(effect.word_12, 140u);
  EXPECT_EQ(effect.word_16, 0u);

  const auto score = CallsOf(sym::AwardKillScore);
  ASSERT_EQ(score.size(), 1u);
  EXPECT_EQ(score[0].r[0], object_);
  EXPECT_EQ(score[0].r[2], 4800u);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 0u);
  ASSERT_EQ(CallsOf(sym::EnlistObject).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Pools, ClassJDestructionTest, testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "PoolsFull" : "PoolsFree"); });

TEST_F(ClassJTest, AttackerWithAChainWordLeavesNoEndEffect) {
  struct Row {
    bool attacker;
    uint32_t chain;
    bool effect;
  };
  // No attacker and an attacker with chain word 0 behave alike; a nonzero chain word suppresses
  // the effect.
  for (const Row& r : {Row{false, 0, true}, Row{true, 0, true}, Row{true, 9, false}}) {
    FreeHeaps();
    // Cleared for each row, so that back() below is this row's last spawn; without the effect,
    // that is a mover.
    spawned_.clear();
    Init(1);
    W()->protection = 0;
    const uint32_t player = r.attacker ? NewAttacker(r.chain, 1, 2) : 0;
    ASSERT_EQ(Hit(5000, player), 0u);
    EXPECT_EQ(W()->killer_word.get(), r.chain);
    EXPECT_EQ(Peek<uint32_t>(object_ + 2328), r.attacker ? 1u : 0u);
    EXPECT_EQ(spawned_.back().spawner == kEffect, r.effect) << r.attacker << " " << r.chain;
  }
}

}  // namespace
}  // namespace orvane::module
