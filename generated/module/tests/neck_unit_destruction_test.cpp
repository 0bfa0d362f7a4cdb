// The segmented neck unit's destruction as a frame timeline, its pieces,
// sounds, explosions and effects, the random steps it takes whether or not
// the pools have records, and the piece thrower.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/tests/neck_unit_fixture.h"

namespace orvane::module {
namespace {

class NeckDestructionTest : public NeckUnitTest {
 protected:
  // Brings the body to the moment after its defeat. It is marked as emerged and vulnerable before
  // the hit, and the calls recorded so far are dropped so that later counts cover the destruction
  // alone. A failed ASSERT here leaves this function but not the calling test.
  void Defeat(uint32_t mode = 0) {
    Init(mode, 1, 0x780000, 0x800000);
    W()->emerged = 1;
    W()->vulnerable = 1;
    ASSERT_EQ(Hit(100000), 0u);
    ClearCalls();
  }
  // Runs frames until the body has enlisted itself; the frame each state
  // began.
  std::vector<std::pair<int, int32_t>> RunToTheEnd() {
    std::vector<std::pair<int, int32_t>> states;
    // Read before the first update, so a change made by that update is listed as frame 0.
    int32_t state = W()->state;
    // Ends after the update that enlists the object, or after 300 frames if that does not happen.
    for (int f = 0; f < 300 && CallsOf(sym::EnlistObject).empty(); ++f) {
      Update();
      if (W()->state.get() != state) {
        state = W()->state;
        states.push_back({f, state});
      }
    }
    return states;
  }
  std::vector<std::vector<uint32_t>> SoundArgs() {
    std::vector<std::vector<uint32_t>> out;
    for (const auto& s : Sounds()) {
      out.push_back({static_cast<uint32_t>(s.r[0]), static_cast<uint32_t>(s.r[1]), static_cast<uint32_t>(s.r[2]),
                     static_cast<uint32_t>(s.r[3])});
    }
    return out;
  }
};

TEST_F(NeckDestructionTest, StagesRunTheirFrames) {
  Defeat();
  const auto states = RunToTheEnd();
  // Each pair is the update's index and the state it entered. State 3, the wait, runs from frame
  // 84 to frame 107, which is 23 updates.
  const std::vector<std::pair<int, int32_t>> expected = {{0, 2}, {84, 3}, {107, 4}, {116, 5}, {121, 6}};
  EXPECT_EQ(states, expected);
  ASSERT_EQ(CallsOf(sym::EnlistObject).size(), 1u);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 0u);
  // The body whitens a step a frame while the debris flies and the pieces
  // follow, but not while the second burst waits.
  EXPECT_EQ(W()->fade_level.get(), 255);
  EXPECT_EQ(W()->tint.get(), 0x808080u);  // the update's neutral tint: the stages are over

  const auto sounds = SoundArgs();
  ASSERT_EQ(sounds.size(), 1u + 9u + 1u + 2u);
  EXPECT_EQ(sounds[0], (std::vector<uint32_t>{5, 92, 70, 34}));
  for (size_t k = 1; k <= 9; ++k) {
    // Each rumble picks one of two sounds by a random step, so either is accepted.
    EXPECT_TRUE(sounds[k] == (std::vector<uint32_t>{5, 91, 30, 33}) || sounds[k] == (std::vector<uint32_t>{5, 94, 50, 33}));
  }
  EXPECT_EQ(sounds[10], (std::vector<uint32_t>{5, 95, 50, 35}));
  EXPECT_EQ(sounds[11], (std::vector<uint32_t>{5, 96, 70, 37}));
  EXPECT_EQ(sounds[12], (std::vector<uint32_t>{6, 100, 95, 50}));

  // The first burst's 9 pieces, 29 debris pieces, the second burst's 5.
  EXPECT_EQ(CallsOf(sym::SpawnListObject).size(), 9u + 29u + 5u);
  EXPECT_EQ(CallsOf(sym::SetObjectTarget).size(), 9u + 29u + 5u);
  // Two pooled effects go with each debris piece.
  EXPECT_EQ(CallsOf(sym::SpawnPooledEffect).size(), 2u * 29u);
  ASSERT_EQ(CallsOf(sym::SpawnTablePiecesB).size(), 1u);
  ASSERT_EQ(CallsOf(sym::SpawnTablePiecesA).size(), 1u);
  EXPECT_EQ(CallsOf(sym::SpawnTablePiecesA)[0].r[0], work_ + 4);
  EXPECT_EQ(CallsOf(sym::SpawnTablePiecesA)[0].r[2], 2u);
  EXPECT_EQ(WordAt(sym::EffectPatternRequest), 4u);
  // The fixture put 0x4444 in word 4 of the kind words, the index that the request's first word
  // names.
  EXPECT_EQ(WordAt(sym::EffectPatternRequest, 4), 0x4444u);
  EXPECT_EQ(blasts_.size(), 5u);
  for (uint32_t b : blasts_) EXPECT_EQ(Peek<uint8_t>(b + 24), 2u);
  // Five effects at set places and ten scattered ones.
  EXPECT_EQ(effects_.size(), 15u);
  for (uint32_t e : effects_) EXPECT_EQ(Peek<uint32_t>(e + 16), 2u);
}

// The body whitens by a fade step a frame while the debris flies; the
// second burst's wait leaves it as it is until its own frame.
TEST_F(NeckDestructionTest, FadeStepsWhitenTheTint) {
  Defeat();
  struct Row {
    // Counted from the previous row, so the three checks fall after 1, 2 and 85 updates.
    int frames;  // updates before the check
    int32_t level;
    uint32_t tint;
  };
  // The level gains 6 an update and stops at 255. Each tint byte is 0x80 plus half the level: 6
  // gives 0x83, 12 gives 0x86, and 255 gives 0xFF with the half dropped.
  const Row rows[] = {{1, 6, 0x838383}, {1, 12, 0x868686}, {83, 255, 0xFFFFFF}};
  for (const Row& r : rows) {
    for (int f = 0; f < r.frames; ++f) Update();
    EXPECT_EQ(W()->fade_level.get(), r.level) << r.frames;
    EXPECT_EQ(W()->tint.get(), r.tint) << r.frames;
  }
  ASSERT_EQ(W()->state.get(), 3);
  // A level below the top, so that a step taken during the wait would be seen; at 255 it would be
  // hidden by the limit.
  W()->fade_level = 100;
  // One update short of the 23 that the wait lasts.
  for (int f = 0; f < 22; ++f) Update();
  EXPECT_EQ(W()->fade_level.get(), 100);
  EXPECT_EQ(W()->tint.get(), 0x808080u);
  Update();
  EXPECT_EQ(W()->state.get(), 4);
  // One step on from 100, and half of 106 is 53: 0x80 + 53 = 0xB5.
  EXPECT_EQ(W()->fade_level.get(), 106);
  EXPECT_EQ(W()->tint.get(), 0xB5B5B5u);
}

TEST_F(NeckDestructionTest, DebrisAlternatesItsTablesStartingWithTheSecond) {
  Defeat();
  Poke<int32_t>(object_ + 172, 40);  // the debris' own draw order
  Poke<int32_t>(object_ + 188, 5);
  Update();
  const auto pieces = CallsOf(sym::SpawnListObject);
  // Nine pieces of the first burst, then the first debris piece at index 9.
  ASSERT_EQ(pieces.size(), 10u);
  // The fixture numbers the second table's kinds from 400 and the first's from 300, so the kind
  // tells which table was used.
  EXPECT_GE(pieces[9].r[0], 400u);
  EXPECT_EQ(pieces[9].r[1], 45u + 3);
  const uint32_t p = pieces_.back();
  EXPECT_EQ(Peek<int32_t>(p + 140), 112);
  EXPECT_EQ(Peek<int32_t>(p + 112), 2);
  // The low four bits carry the random row, so they are masked out; the 0x10 marks the second
  // table.
  EXPECT_EQ(Peek<uint32_t>(p + 100) & 0xFFF0u, 0x0010u);
  EXPECT_EQ(Peek<int32_t>(p + 144), 2);
  // Three more updates bring exactly one more debris piece, this time from the first table.
  for (int f = 0; f < 3; ++f) Update();
  const auto later = CallsOf(sym::SpawnListObject);
  ASSERT_EQ(later.size(), 11u);
  EXPECT_LT(later[10].r[0], 400u);
  EXPECT_EQ(later[10].r[1], 45u + 2);
  EXPECT_EQ(Peek<int32_t>(pieces_.back() + 140), 192);
}

TEST_F(NeckDestructionTest, FirstBurstPiecesTakeTheirRows) {
  // Row 2 of the 40-byte rows, chosen so that a wrong row size or index misses the values. It is
  // filled before the update that throws the burst.
  const uint32_t row = Addr(sym::NeckFirstBurstRows) + 40 * 2;
  Poke<uint32_t>(row, 77);
  Poke<uint32_t>(row + 4, 0x12345678);
  Poke<int32_t>(row + 8, 0x30000);
  Poke<int32_t>(row + 12, -0x20000);
  Poke<int32_t>(row + 16, 5);
  Poke<int32_t>(row + 20, 128);
  Poke<int32_t>(row + 24, 9);
  Poke<uint32_t>(row + 36, 3);
  Defeat();
  Poke<int32_t>(object_ + 184, 4);
  Update();
  const auto pieces = CallsOf(sym::SpawnListObject);
  ASSERT_GE(pieces.size(), 3u);
  EXPECT_EQ(pieces[2].r[0], 77u);
  EXPECT_EQ(pieces[2].r[1], 101u + 4 + 1);
  const uint32_t p = pieces_[2];
  EXPECT_EQ(Peek<int32_t>(p + 140), 192);
  EXPECT_EQ(Peek<int32_t>(p + 108), 128);
  EXPECT_EQ(Peek<int32_t>(p + 104), 5);
  // With speed 5 and angle 128, one axis gets the sine table's full 4096 times 5 and the other
  // gets nothing.
  EXPECT_EQ(Peek<int32_t>(p + 36), 5 * 4096);
  EXPECT_EQ(Peek<int32_t>(p + 40), 0);
  EXPECT_EQ(Peek<uint32_t>(p + 148), 3u);
  // The low half of the row's 0x12345678.
  EXPECT_EQ(Peek<uint32_t>(p + 100), 0x5678u);
  EXPECT_EQ(Peek<int32_t>(p + 112), 9);
  EXPECT_EQ(Peek<int32_t>(p + 144), 2);
  const auto targets = CallsOf(sym::SetObjectTarget);
  ASSERT_GE(targets.size(), 3u);
  EXPECT_EQ(targets[2].r[0], p);
}

// The seed moves the same whether or not the pools hand out records, and
// every link is still asked for (with no record).
TEST_F(NeckDestructionTest, RandomStepsDoNotDependOnThePools) {
  std::vector<uint32_t> seeds;
  for (bool empty : {false, true}) {
    SetWord(sym::RandomSeed, kSeed);
    // The pools are stocked while the body starts and is hit, and empty for the destruction alone.
    pools_empty_ = false;
    Defeat();
    pools_empty_ = empty;
    // Set again after Defeat, so that both rounds count their steps from the same seed.
    SetWord(sym::RandomSeed, kSeed);
    RunToTheEnd();
    seeds.push_back(WordAt(sym::RandomSeed));
    EXPECT_EQ(CallsOf(sym::SetObjectTarget).size(), 9u + 29u + 5u);
    if (empty) {
      for (const auto& t : CallsOf(sym::SetObjectTarget)) EXPECT_EQ(t.r[0], 0u);
    }
    EXPECT_EQ(CallsOf(sym::EnlistObject).size(), 1u);
  }
  EXPECT_EQ(seeds[0], seeds[1]);
  // 29 debris bursts of 7 steps, 9 rumbles and 10 scattered effects of 2.
  NeckDraws d{kSeed};
  // 203 + 9 + 20 = 232 steps. A change in the number or order of draws in the destruction shows up
  // here even if no piece looks different.
  for (int k = 0; k < 29 * 7 + 9 + 20; ++k) d.Step();
  EXPECT_EQ(seeds[0], d.seed);
}

TEST_F(NeckDestructionTest, AChainKillInMode1LeavesNoRingOfEffects) {
  struct Row {
    uint32_t mode;
    uint32_t chain;
    size_t effects;
  };
  // The effects are left out when the mode is 1 and the chain word is not zero; either condition
  // alone keeps all 15. The five explosions come in every case.
  for (const Row& r : {Row{1, 0, 15}, Row{1, 7, 0}, Row{0, 7, 15}, Row{2, 7, 15}}) {
    // effects_ keeps growing over the rounds, unlike the recorded calls, which Defeat clears.
    effects_.clear();
    Defeat(r.mode);
    W()->killer_word = r.chain;
    RunToTheEnd();
    EXPECT_EQ(effects_.size(), r.effects) << r.mode << " " << r.chain;
    EXPECT_EQ(CallsOf(sym::SpawnExplosion).size(), 5u);
  }
}

TEST_F(NeckDestructionTest, ExplosionsAndEffectsStandAroundTheBase) {
  Defeat();
  Poke<int32_t>(object_ + 176, 50);
  Poke<int32_t>(object_ + 192, 1);
  std::vector<std::pair<int32_t, int32_t>> blast_at, effect_at;
  // Replaces the fixture's double to read the position during the call, because the spawns share
  // the creation words and each one overwrites the last. The answer 0 means no record, which the
  // destruction has to get past.
  RegisterRoutine(ThisImage(), sym::SpawnExplosion, [&](PPCContext& c, uint8_t*) {
    blast_at.push_back({Peek<int32_t>(Addr(sym::CreationWords)), Peek<int32_t>(Addr(sym::CreationWords) + 8)});
    EXPECT_EQ(c.r4, 49u);
    c.r3 = 0;
  });
  RegisterRoutine(ThisImage(), sym::SpawnEffect, [&](PPCContext& c, uint8_t*) {
    effect_at.push_back({Peek<int32_t>(Addr(sym::CreationWords)), Peek<int32_t>(Addr(sym::CreationWords) + 8)});
    EXPECT_EQ(c.r4, 100u);
    EXPECT_EQ(c.r5, 0u);
    c.r3 = 0;
  });
  RunToTheEnd();
  const int32_t x = W()->pos_x, y = W()->pos_y;
  // 0x10000 is one pixel, so the first explosion stands 32 pixels along x and 16 along y from the
  // base.
  const std::vector<std::pair<int32_t, int32_t>> blasts = {
      {x + 0x200000, y + 0x100000}, {x - 0x200000, y + 0x80000}, {x, y - 0x380000},
      {x - 0x300000, y - 0x280000}, {x + 0x280000, y - 0x180000}};
  EXPECT_EQ(blast_at, blasts);
  EXPECT_EQ(WordAt(sym::CreationWords, 4), 2u);  // the scatter's routine word
  ASSERT_EQ(effect_at.size(), 15u);
  EXPECT_EQ(effect_at[1], (std::pair<int32_t, int32_t>{x - 19 * 0x10000, y + 19 * 0x10000}));
  // The scattered effects lie from 32 pixels below the base's x to 31 above it, 64 possible
  // places.
  for (size_t k = 5; k < 15; ++k) {
    EXPECT_GE(effect_at[k].first, x - 32 * 0x10000);
    EXPECT_LE(effect_at[k].first, x + 31 * 0x10000);
  }
  const auto kinds = CallsOf(sym::SpawnEffect);
  EXPECT_EQ(kinds[0].r[0], 3u);
  EXPECT_EQ(kinds[5].r[0], 2u);
}

TEST_F(NeckDestructionTest, BurstPiecesThrowAPieceAndASparkPerRow) {
  Init(3);
  // Room for two 36-byte rows, of which the call is told to use one.
  const uint32_t rows = Alloc(72);
  Poke<uint32_t>(rows, 33);
  Poke<int32_t>(rows + 8, 0x10000);
  Poke<int32_t>(rows + 12, 0x20000);
  Poke<int32_t>(rows + 16, 6);
  Poke<int32_t>(rows + 20, 3);
  Poke<int32_t>(rows + 24, 10);
  Poke<uint32_t>(rows + 28, 8);
  Poke<int32_t>(rows + 32, 2);
  const uint32_t point = Words({0x500000, 0x600000});
  Call(sym::Unit28_201_BurstPieces, rows, 1u, point, 77u, 3u);
  NeckDraws d{kSeed};
  // The draws have to be taken in this order: the piece's angle, its +112 word, then the same two
  // for the spark. Init must leave the seed at kSeed for them to match.
  const uint32_t w1 = d.Step(), w2 = d.Step(), w3 = d.Step(), w4 = d.Step();
  ASSERT_EQ(pieces_.size(), 2u);
  const uint32_t p = pieces_[0], s = pieces_[1];
  // An angle from 32 to 48.
  EXPECT_EQ(Peek<int32_t>(p + 108), static_cast<int32_t>(32 + w1 % 17));
  EXPECT_EQ(Peek<int32_t>(p + 104), 6);
  EXPECT_EQ(Peek<int32_t>(p + 144), 3);
  EXPECT_EQ(Peek<int32_t>(p + 140), 112);
  EXPECT_EQ(Peek<int32_t>(p + 112), static_cast<int32_t>(10 + 2 * (w2 & 1)));
  // From -128 to 128, both ends included.
  const int32_t b = static_cast<int32_t>(w3 % 257) - 128;
  EXPECT_EQ(Peek<int32_t>(s + 108), b);
  EXPECT_EQ(Peek<int32_t>(s + 104), 64);
  EXPECT_EQ(Peek<int32_t>(s + 144), 3);
  EXPECT_EQ(Peek<int32_t>(s + 112), static_cast<int32_t>(10 + 2 * (w4 & 1) + 2));
  const auto spawned = CallsOf(sym::SpawnListObject);
  EXPECT_EQ(spawned[0].r[0], 33u);
  EXPECT_EQ(spawned[1].r[0], 14u);
  EXPECT_EQ(spawned[1].r[1], 77u);
  const auto sparks = CallsOf(sym::SpawnPooledEffect);
  ASSERT_EQ(sparks.size(), 2u);
  EXPECT_EQ(sparks[0].r[0], 8u);
  // The point plus the row's offset: 0x500000 + 0x10000, and below it 0x600000 + 0x20000.
  EXPECT_EQ(WordAt(sym::CreationWords), 0x510000u);
  EXPECT_EQ(WordAt(sym::CreationWords, 2), 0x620000u);
  EXPECT_EQ(WordAt(sym::CreationWords, 3), 77u);
  EXPECT_EQ(WordAt(sym::CreationWords, 4), 8u);
  // Four steps and no more for one row.
  EXPECT_EQ(WordAt(sym::RandomSeed), d.seed);
}

TEST_F(NeckDestructionTest, BurstPiecesWithoutRowsLeaveTheSpawnWordsAlone) {
  Init(3);
  // Word 3 is where a call with a row leaves its 77, so it would show a write made before the row
  // count is looked at.
  SetWord(sym::CreationWords, 0x1234, 3);
  const uint32_t seed = WordAt(sym::RandomSeed);
  Call(sym::Unit28_201_BurstPieces, Alloc(36), 0u, Words({1, 2}), 77u, 3u);
  EXPECT_EQ(WordAt(sym::CreationWords, 3), 0x1234u);
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);
  EXPECT_TRUE(CallsOf(sym::SpawnListObject).empty());
}

}  // namespace
}  // namespace orvane::module
