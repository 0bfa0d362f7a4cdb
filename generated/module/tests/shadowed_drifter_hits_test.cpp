// The shadowed drifters' hit routines: the hit-point thresholds, the
// killer's bookkeeping and score, A's and B's debris with the random draws
// they take (also with the pool empty), B's sequence-clock bound per build,
// its death volleys and the effect for an uncredited kill.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/tests/drifters_fixture.h"

namespace orvane::module::shadowed_drifter_hit_tests {
namespace {

constexpr uint32_t kHitPoints = 112, kSpeed = 68, kHeading = 76, kKillerWord = 144, kKiller = 148;
// One whole unit in 16.16 fixed point, so 100 * kU is 0x640000.
constexpr int32_t kU = 0x10000;

class DrifterHitTest : public DrifterTest {
 protected:
  explicit DrifterHitTest(const BuildDescriptor& build = kSelaRuzareraBuild) : DrifterTest(build) {
    Poke<int32_t>(object_ + 32, 100 * kU);
    Poke<int32_t>(object_ + 36, 120 * kU);
    // B's debris is expected to carry these two values on: -7 as its speed and 200 as its heading.
    Poke<int32_t>(object_ + 132, -7);
    Poke<uint32_t>(object_ + 136, 200);
    Poke<uint32_t>(object_ + 12, 1);
    player_ = PlayerRecord(0);
    // A killing hit copies these three player words: +20 to the work area's killer word, +164 and
    // +176 to the object at +2328 and +2332. Distinct values make a mix-up visible.
    Poke<uint32_t>(player_ + 20, 0x2020);
    Poke<uint32_t>(player_ + 164, 0x164);
    Poke<uint32_t>(player_ + 176, 0x176);
  }

  // Sets the drifter up, then starts the generator anew for the hit.
  void Init(CodeSymbol init) {
    // The reseed has to follow the init call, so that draws taken during setup cannot shift the
    // ones a test predicts from kSeed. Bullets and templates are not cleared here; the volley
    // tests do that themselves.
    Call(init, object_);
    SetWord(sym::RandomSeed, kSeed);
    ClearCalls();
    pieces_.clear();
  }
  // Delivers one hit through a fresh record with the damage at +4 and the attacker at +8, where 0
  // means nobody is credited. The record stays in hit_ because the score call is expected to
  // receive it. A result of 1 means the drifter stays, 0 that this hit destroyed it.
  uint32_t Hit(CodeSymbol hit, int32_t damage, uint32_t source) {
    const uint32_t record = Alloc(36);
    Poke<int32_t>(record + 4, damage);
    Poke<uint32_t>(record + 8, source);
    hit_ = record;
    return Call<uint32_t>(hit, record, Alloc(4), object_);
  }
  // Signed, so that hit points driven below zero compare as -6 and not as a huge number.
  int32_t W(uint32_t offset) { return static_cast<int32_t>(Peek<uint32_t>(Work() + offset)); }
  // The hit entry: A's work area (172 bytes) keeps it at +168, B's at +172.
  uint32_t Entry() { return HitEntry(Peek<uint32_t>(object_ + 2304 + 12) == 172 ? 168 : 172); }

  // A piece as the routine should have thrown it.
  struct Piece {
    uint32_t kind, parameter;
    int32_t speed;
    uint32_t angle, mirror;
    int32_t alpha;   // -1: left as spawned
    int32_t flags;   // -1: left as spawned
  };
  // Compares the pieces in the order they were thrown. A piece the pool refused has no record, so
  // just its spawn arguments can be checked. Fields marked -1 are compared with 0, the value a
  // spawned record holds until the routine writes it.
  void CheckPieces(const std::vector<Piece>& expected) {
    ASSERT_EQ(pieces_.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k) {
      SCOPED_TRACE(testing::Message() << "piece " << k);
      const SpawnedPiece& p = pieces_[k];
      const Piece& e = expected[k];
      EXPECT_EQ(p.kind, e.kind);
      EXPECT_EQ(p.parameter, e.parameter);
      EXPECT_EQ(p.x, 100 * kU);
      EXPECT_EQ(p.y, 120 * kU);
      if (!p.record) continue;
      EXPECT_EQ(Peek<int32_t>(p.record + 104), e.speed);
      EXPECT_EQ(Peek<uint32_t>(p.record + 108), e.angle);
      // Angles run 512 to a turn, so adding 128 is a quarter turn and gives the other axis. With a
      // sine in 4096ths, a speed of 16 along an axis is 16 * 4096 = 0x10000, one whole unit.
      EXPECT_EQ(Peek<int32_t>(p.record + 36), e.speed * GameSine(e.angle));
      EXPECT_EQ(Peek<int32_t>(p.record + 40), e.speed * GameSine(e.angle + 128));
      EXPECT_EQ(Peek<uint32_t>(p.record + 148), e.mirror);
      EXPECT_EQ(Peek<int32_t>(p.record + 140), e.alpha < 0 ? 0 : e.alpha);
      EXPECT_EQ(Peek<int32_t>(p.record + 100), e.flags < 0 ? 0 : e.flags);
    }
  }
  void CheckTarget(uint32_t record) {
    const auto targets = CallsOf(sym::SetObjectTarget);
    ASSERT_EQ(targets.size(), 1u);
    const std::vector<uint64_t> words = TargetWordsOf(
        {record, Peek<uint32_t>(object_ + 12), static_cast<uint32_t>(W(kKillerWord)), static_cast<uint32_t>(W(kKiller)),
         Peek<uint32_t>(object_ + 2328), Peek<uint32_t>(object_ + 2332)});
    // Compares just as many argument registers as TargetWordsOf returned.
    EXPECT_EQ(std::vector<uint64_t>(targets[0].r, targets[0].r + words.size()), words);
  }

  uint32_t player_ = 0, hit_ = 0;
};

TEST_F(DrifterHitTest, HitPointThresholds) {
  struct Row {
    CodeSymbol init, hit;
    int32_t hit_points, damage;
    uint32_t result;
    int32_t left;
  };
  // Death comes at exactly 0: 4096 - 4095 leaves 1 and the drifter stays, while 4096 - 4096
  // destroys it. Overkill is not clamped, so 4 - 10 is stored as -6.
  const Row rows[] = {
      {sym::Unit28_209A_Init, sym::Unit28_209A_OnHit, 4096, 4095, 1, 1},
      {sym::Unit28_209A_Init, sym::Unit28_209A_OnHit, 4096, 4096, 0, 0},
      {sym::Unit28_209B_Init, sym::Unit28_209B_OnHit, 4, 3, 1, 1},
      {sym::Unit28_209B_Init, sym::Unit28_209B_OnHit, 4, 4, 0, 0},
      {sym::Unit28_209B_Init, sym::Unit28_209B_OnHit, 4, 10, 0, -6},
      // A drifter already at 0 or below takes nothing more.
      {sym::Unit28_209B_Init, sym::Unit28_209B_OnHit, 0, 5, 1, 0},
      {sym::Unit28_209A_Init, sym::Unit28_209A_OnHit, -3, 5, 1, -3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.hit_points << " - " << row.damage);
    // Clearing the object's word and the heap's block map lets each row set up a new work area;
    // otherwise rows would inherit state from the one before.
    Poke<uint32_t>(object_ + 2304, 0);
    std::memset(HostOf(Addr(sym::WorkBlockMap)), 0, 1500);
    Init(row.init);
    // Written after Init so that the row's value replaces whatever the setup stored.
    Poke<int32_t>(Work() + kHitPoints, row.hit_points);
    EXPECT_EQ(Hit(row.hit, row.damage, player_), row.result);
    EXPECT_EQ(W(kHitPoints), row.left);
    // Removal is tied to the result, so a drifter already at 0 or below is not enlisted a second
    // time by a late hit.
    EXPECT_EQ(Calls(sym::EnlistObject), row.result == 0 ? 1u : 0u);
    if (row.result == 1) {
      EXPECT_TRUE(pieces_.empty());
      // An unchanged seed shows that a survived hit takes no random draws.
      EXPECT_EQ(WordAt(sym::RandomSeed), kSeed);
    }
  }
}

TEST_F(DrifterHitTest, AThrowsThreePairsAndCreditsTheFirst) {
  struct Row {
    const char* name;
    uint32_t source, chain_hold;
    bool pool_full;
  };
  const Row rows[] = {
      {"credited", 1, 0x2020, false},
      {"credited without chain word", 1, 0, false},
      {"no killer", 0, 0, false},
      {"pool empty", 1, 0x2020, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Poke<uint32_t>(object_ + 2304, 0);
    std::memset(HostOf(Addr(sym::WorkBlockMap)), 0, 1500);
    Init(sym::Unit28_209A_Init);
    Poke<uint32_t>(player_ + 20, row.chain_hold);
    pool_full_ = row.pool_full;
    const uint32_t source = row.source ? player_ : 0;
    ASSERT_EQ(Hit(sym::Unit28_209A_OnHit, 5000, source), 0u);

    EXPECT_EQ(static_cast<uint32_t>(W(kKillerWord)), row.source ? row.chain_hold : 0);
    EXPECT_EQ(static_cast<uint32_t>(W(kKiller)), source);
    EXPECT_EQ(Peek<uint32_t>(object_ + 2328), row.source ? 0x164u : 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 2332), row.source ? 0x176u : 0u);
    const auto scores = CallsOf(sym::AwardKillScore);
    ASSERT_EQ(scores.size(), row.source ? 1u : 0u);
    if (row.source) {
      EXPECT_EQ(scores[0].r[0], object_);
      EXPECT_EQ(scores[0].r[1], hit_);
      EXPECT_EQ(scores[0].r[2], 75u);
    }

    // Draws in order: kind, speed, angle, coin for each pair, whether or
    // not the pool had room.
    SeedModel m{kSeed};
    std::vector<Piece> expected;
    const int32_t bases[] = {64, 96, 112};
    for (int pair = 0; pair < 3; ++pair) {
      const bool fragment = pair == 2;
      // The third pair uses other kinds and also the opposite order: a draw of 0 picks the lower
      // number, 20, where the first two pairs pick the higher, 19.
      const uint32_t kind = m.Draw(1) == 0 ? (fragment ? 20 : 19) : (fragment ? 21 : 18);
      const int32_t s = static_cast<int32_t>(m.Draw(16)) + bases[pair];
      // Angles move in steps of 4: the first two pairs fall within 192 to 252, the third within
      // the wider 160 to 284.
      const uint32_t a = fragment ? (m.Draw(31) + 40) * 4 : (m.Draw(15) + 48) * 4;
      const uint32_t f = m.Draw(1) == 0 ? 1 : 0;
      // Both pieces of a pair share one set of draws and differ in parameter; just the first has
      // its alpha and flags overwritten.
      expected.push_back({kind, 135, s, a, f, 128, 10});
      expected.push_back({kind, 127, s, a, f, -1, -1});
    }
    // Three pairs of four draws make twelve. The seed must match with the pool empty too, or later
    // random events would depend on how much debris fitted.
    EXPECT_EQ(WordAt(sym::RandomSeed), m.seed);
    CheckPieces(expected);
    // The last far fragment goes out with its own spawn words.
    EXPECT_EQ(pieces_[5].routine_word, expected[5].kind);
    EXPECT_EQ(pieces_[5].parameter_word, 127u);
    CheckTarget(pieces_[0].record);

    // A killer whose word at +20 is 0 still gets the score, but the effect appears as if nobody
    // were credited.
    const bool effect = row.source == 0 || row.chain_hold == 0;
    EXPECT_EQ(Calls(sym::SpawnEffect), effect ? 1u : 0u);
    EXPECT_EQ(Peek<uint32_t>(Entry() + 8), 0u);
    ASSERT_EQ(Calls(sym::EnlistObject), 1u);
    // Enlisting for removal must be the last call, after the routine has finished using the
    // object.
    EXPECT_EQ(CalledAddresses().back(), Addr(sym::EnlistObject));
    EXPECT_EQ(Calls(sym::PushSoundCommandC), 0u);
    // The player record outlives the row, so its word goes back to the fixture's value.
    Poke<uint32_t>(player_ + 20, 0x2020);
    pool_full_ = false;
  }
}

// B's debris by the sequence clock, in every build (the clock lies 4 bytes
// lower from the second character on).
class DrifterHitBuilds : public DrifterHitTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  DrifterHitBuilds() : DrifterHitTest(*GetParam()) {}
};

TEST_P(DrifterHitBuilds, BDebrisFollowsItsFlightAndTheSequenceClock) {
  // The two clocks sit on either side of the bound: 343 still gives the full debris, 344 the
  // reduced set.
  for (int32_t clock : {343, 344}) {
    SCOPED_TRACE(clock);
    Poke<uint32_t>(object_ + 2304, 0);
    std::memset(HostOf(Addr(sym::WorkBlockMap)), 0, 1500);
    Init(sym::Unit28_209B_Init);
    // SetLateWord subtracts the build's shift, so the same 180 reaches the clock in each build.
    SetLateWord(180, static_cast<uint32_t>(clock));
    ASSERT_EQ(Hit(sym::Unit28_209B_OnHit, 4, player_), 0u);

    SeedModel m{kSeed};
    const uint32_t heading = 200;
    const int32_t fast = -10;  // -7 * 3 / 2, truncated toward zero
    std::vector<Piece> expected;
    // These four draws are made before the clock matters, so both branches must leave the same
    // seed.
    const uint32_t f1 = m.Draw(1) == 0 ? 1 : 0;
    const uint32_t kind = m.Draw(1) == 0 ? 20 : 21;
    // The spread is -32 to +28 around the heading, giving 168 to 228. A draw below 8 wraps in
    // unsigned arithmetic, and adding the heading wraps it back.
    const uint32_t a = heading + (m.Draw(15) - 8) * 4;
    const uint32_t f2 = m.Draw(1) == 0 ? 1 : 0;
    if (clock < 344) {
      expected = {{18, 135, -7, heading, f1, 128, 10}, {18, 127, -7, heading, f1, -1, 8},
                  {kind, 135, fast, a, f2, 128, 2}, {kind, 127, fast, a, f2, -1, -1}};
    } else {
      // From 344 on, the second piece of each pair is dropped and the remaining ones get alpha 160
      // instead of 128.
      expected = {{18, 135, -7, heading, f1, 160, 10}, {kind, 135, fast, a, f2, 160, 2}};
    }
    EXPECT_EQ(WordAt(sym::RandomSeed), m.seed);
    CheckPieces(expected);
    EXPECT_EQ(pieces_.back().routine_word, kind);
    EXPECT_EQ(pieces_.back().parameter_word, clock < 344 ? 127u : 135u);
    CheckTarget(pieces_[0].record);
  }
}

INSTANTIATE_TEST_SUITE_P(Builds, DrifterHitBuilds, testing::ValuesIn(AllBuilds()), BuildName);

TEST_F(DrifterHitTest, BEndsWithEffectSoundAndRemoval) {
  Init(sym::Unit28_209B_Init);
  ASSERT_EQ(Hit(sym::Unit28_209B_OnHit, 4, 0), 0u);
  const std::vector<uint32_t> order = CalledAddresses();
  const auto effect = CallsOf(sym::SpawnEffect);
  ASSERT_EQ(effect.size(), 1u);
  EXPECT_EQ(effect[0].r[0], 0u);
  EXPECT_EQ(effect[0].r[1], 140u);
  EXPECT_EQ(effect[0].r[2], 0u);
  const auto sound = CallsOf(sym::PushSoundCommandC);
  ASSERT_EQ(sound.size(), 1u);
  const uint32_t words[] = {5, 93, 40, 32};
  for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(sound[0].r[k], words[k]);
  ASSERT_GE(order.size(), 3u);
  // The last three calls are pinned in order: effect, sound, then removal.
  EXPECT_EQ(order[order.size() - 3], Addr(sym::SpawnEffect));
  EXPECT_EQ(order[order.size() - 2], Addr(sym::PushSoundCommandC));
  EXPECT_EQ(order.back(), Addr(sym::EnlistObject));
  EXPECT_EQ(Peek<uint32_t>(Entry() + 8), 0u);
  EXPECT_EQ(Calls(sym::AwardKillScore), 0u);
  EXPECT_TRUE(bullets_.empty());  // mode 0
}

TEST_F(DrifterHitTest, BFiveShotVolleyWithoutTheFireAnywhereByte) {
  for (uint32_t outside : {0u, 1u}) {
    SCOPED_TRACE(outside);
    Poke<uint32_t>(object_ + 2304, 0);
    std::memset(HostOf(Addr(sym::WorkBlockMap)), 0, 1500);
    SetGameWord(84, 2);
    Init(sym::Unit28_209B_Init);
    // A clock past 344 thins the debris but not its draws, so the replay below still counts four.
    SetLateWord(180, 400);
    bullets_.clear();
    players_outside_ = outside;
    aim_ = 300;
    ASSERT_EQ(Hit(sym::Unit28_209B_OnHit, 4, 0), 0u);

    const auto range = CallsOf(sym::PlayersOutsideRadius);
    ASSERT_EQ(range.size(), 1u);
    EXPECT_EQ(range[0].r[0], static_cast<uint32_t>(100 * kU));
    EXPECT_EQ(range[0].r[1], static_cast<uint32_t>(120 * kU));
    EXPECT_EQ(range[0].r[2], static_cast<uint32_t>(176 * kU));
    SeedModel m{kSeed};
    // Replays the debris draws first, since the volley's aim comes from the same generator; the
    // third is the angle draw with its larger range.
    for (int k = 0; k < 4; ++k) m.Draw(k == 2 ? 15 : 1);  // the debris
    // With a player inside the radius the routine stops before the aim draw, so the seed stays
    // where the debris left it.
    if (!outside) {
      EXPECT_TRUE(bullets_.empty());
      EXPECT_EQ(WordAt(sym::RandomSeed), m.seed);
      continue;
    }
    uint32_t b = 300 + m.Draw(16) - 8;
    EXPECT_EQ(WordAt(sym::RandomSeed), m.seed);
    ASSERT_EQ(bullets_.size(), 5u);
    // Five steps of 102 almost close the 512 circle: from 300 the shots go to 300, 402, 504, 94
    // and 196.
    for (uint32_t k = 0; k < 5; ++k, b += 102) {
      const FiredBullet& f = bullets_[k];
      const uint32_t p = b & 511;
      EXPECT_EQ(f.routine, Addr(sym::FireEnemyBulletChecked));
      EXPECT_EQ(f.shooter, object_);
      EXPECT_EQ(f.kind, 26u);
      // Each shot starts 20 units out from the drifter, as 4096 * 320 is 20 * 0x10000.
      EXPECT_EQ(f.x, 100 * kU + GameSine(p) * 320) << k;
      EXPECT_EQ(f.y, 120 * kU + GameSine(p + 128) * 320) << k;
      EXPECT_EQ(f.speed, -30);
      // The angle is turned by half a circle and the speed is negative, which cancel out: a shot
      // placed at 300 has angle 44 and speed -30, and so flies outward.
      EXPECT_EQ(f.angle, (b - 256) & 511) << k;
      EXPECT_EQ(f.words[0], 0u);
    }
  }
}

TEST_F(DrifterHitTest, BRingVolleyWithTheFireAnywhereByte) {
  struct Row {
    const char* name;
    uint32_t outside, no_fire;
    bool pool_full;
  };
  const Row rows[] = {{"fires", 1, 0, false}, {"no-fire word", 1, 1, false}, {"bullet pool full", 1, 0, true},
                      {"player near", 0, 0, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Poke<uint32_t>(object_ + 2304, 0);
    std::memset(HostOf(Addr(sym::WorkBlockMap)), 0, 1500);
    SetGameWord(84, 2);
    Poke<uint8_t>(game_block_ + 144, 1);
    Init(sym::Unit28_209B_Init);
    bullets_.clear();
    templates_.clear();
    players_outside_ = row.outside;
    bullet_pool_full_ = row.pool_full;
    SetWord(sym::NoFireTimer, row.no_fire);
    aim_ = 40;
    // Leaves junk on the stack, so that a bullet template the routine failed to clear would show
    // up in the word checks below.
    DirtyStack();
    ASSERT_EQ(Hit(sym::Unit28_209B_OnHit, 4, 0), 0u);

    // The fire-anywhere byte shrinks the required distance from 176 units to 96.
    EXPECT_EQ(CallsOf(sym::PlayersOutsideRadius)[0].r[2], static_cast<uint32_t>(96 * kU));
    if (!row.outside) {
      EXPECT_TRUE(bullets_.empty());
      continue;
    }
    SeedModel m{kSeed};
    for (int k = 0; k < 4; ++k) m.Draw(k == 2 ? 15 : 1);
    // 264 is half a turn plus the 8 that centres the draw, so r already points backward. The
    // position p takes off another half turn and lands at 32 to 48 for the first shot, around the
    // aim of 40.
    uint32_t r = 40 + m.Draw(16) - 264;
    const bool taken = row.no_fire == 0;
    // The no-fire word holds back just the AllocBullet shots, leaving the 16 variant shots. A full
    // pool still logs all 32 requests, because the doubles record attempts.
    ASSERT_EQ(bullets_.size(), taken ? 32u : 16u);
    EXPECT_EQ(templates_.size(), taken ? 16u * 18 : 0u);
    size_t at = 0;
    // Sixteen steps of 32 close the circle exactly, and each step places its AllocBullet shot
    // before the variant one.
    for (uint32_t k = 0; k < 16; ++k, r += 32) {
      SCOPED_TRACE(k);
      const uint32_t p = (r - 256) & 511;
      if (taken) {
        const FiredBullet& b = bullets_[at++];
        EXPECT_EQ(b.routine, Addr(sym::AllocBullet));
        EXPECT_EQ(b.kind, 26u);
        EXPECT_EQ(b.x, 100 * kU + GameSine(p) * 320);
        EXPECT_EQ(b.y, 120 * kU + GameSine(p + 128) * 320);
        EXPECT_EQ(b.speed, -45);
        EXPECT_EQ(b.angle, r & 511);
        // Only the template's set words reach the bullet; the rest is zero.
        const uint32_t words[18] = {object_, 1, 2, 48, 3, 0xFFFFFFFF};
        for (uint32_t w = 0; w < 18; ++w) EXPECT_EQ(templates_[18 * k + w], words[w]) << w;
      }
      const FiredBullet& v = bullets_[at++];
      EXPECT_EQ(v.routine, Addr(sym::FireEnemyBulletVariant3));
      EXPECT_EQ(v.shooter, object_);
      EXPECT_EQ(v.kind, 59u);
      // One and a half times the inner radius, 30 units. The division comes last, so the product
      // is truncated just once.
      EXPECT_EQ(v.x, 100 * kU + 3 * GameSine(p) * 320 / 2);
      EXPECT_EQ(v.y, 120 * kU + 3 * GameSine(p + 128) * 320 / 2);
      EXPECT_EQ(v.speed, -45);
      EXPECT_EQ(v.angle, r & 511);
      const uint32_t words[4] = {3, 64, 3, 0xFFFFFFFF};
      for (uint32_t w = 0; w < 4; ++w) EXPECT_EQ(v.words[w], words[w]) << w;
    }
    // One aim draw serves the whole ring; further draws per shot would move the seed past the
    // model.
    EXPECT_EQ(WordAt(sym::RandomSeed), m.seed);
    SetWord(sym::NoFireTimer, 0);
  }
}

}  // namespace
}  // namespace orvane::module::shadowed_drifter_hit_tests
