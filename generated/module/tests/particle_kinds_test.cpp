// The particle kinds with a known seed: what each first-frame routine draws
// and sets, and how the per-frame routines fade, count down, animate, draw
// and end their particles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/module/tests/layer_sprites_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kKindSeed = 0x1090;
constexpr uint32_t kFill = 0xEE;
constexpr int64_t kKept = -1;  // the field keeps what was there

// Holds one particle record in guest memory and calls start or step routines on it directly,
// without the pool or its update. Each routine gets the record's address and returns 1 to keep the
// particle or 0 to end it.
class ParticleKindsTest : public EffectDrawTest {
 protected:
  explicit ParticleKindsTest(const BuildDescriptor& build = kSelaRuzareraBuild) : EffectDrawTest(build) {
    // 56 bytes is the longer of the two record sizes, so this block also covers the 52-byte
    // layout. Fields from offset 30 up must be reached through TailOffset, because the longer
    // record keeps other data there.
    record_ = Alloc(56);
    // The low three bytes of a row become phase, frame and frame limit, and distinct values show
    // which row and table were read. Row 9 of the first table gives 19, 29, 39, as case K expects;
    // row 9 of the second gives 59, 69, 79, as case C expects.
    for (uint32_t k = 0; k < 16; ++k) {
      Poke<uint32_t>(Addr(sym::ParticleLooksA) + 4 * k, (k << 24) | (10 + k) << 16 | (20 + k) << 8 | (30 + k));
      Poke<uint32_t>(Addr(sym::ParticleLooksB) + 4 * k, (k << 24) | (50 + k) << 16 | (60 + k) << 8 | (70 + k));
    }
  }

  // A particle as the spawn leaves it over a used record.
  void NewParticle(uint8_t in_use, uint16_t angle, int16_t spread) {
    // The fill goes in first, so a field that a start routine leaves alone still reads 0xEE in
    // every byte and can be told from one set to 0.
    for (uint32_t b = 0; b < 56; ++b) Poke<uint8_t>(record_ + b, kFill);
    Poke<uint8_t>(record_, in_use);
    Poke<uint16_t>(record_ + TailOffset(32), angle);
    Poke<int16_t>(record_ + TailOffset(38), spread);
    Poke<uint16_t>(record_ + TailOffset(36), 0);
    Poke<int32_t>(record_ + 12, Px(100));
    Poke<int32_t>(record_ + 16, Px(200));
    // As a signed 16-bit value this is -16; the drawn sprites are expected to carry it
    // sign-extended, as 0xFFFFFFF0.
    Poke<uint16_t>(record_ + 28, 0xFFF0);
  }
  uint32_t Run(CodeSymbol routine) { return Call<uint32_t>(routine, record_); }
  int16_t Level() { return Peek<int16_t>(record_ + TailOffset(34)); }
  void SetLevel(int16_t level) { Poke<int16_t>(record_ + TailOffset(34), level); }
  uint8_t Phase() { return Peek<uint8_t>(record_ + 3); }

  uint32_t record_ = 0;
};

// One start routine with the record it gets and the fields it must leave. A numeric field set to
// kKept must still hold the fill afterwards.
struct StartCase {
  const char* name;
  CodeSymbol routine;
  // 1 is a freshly spawned particle. 5 is what SetParticleVelocity leaves in this byte, and the
  // rows that use it expect vx and vy to stay as they were.
  uint8_t in_use;
  int16_t spread;
  int64_t timer, reload, phase, level, speed, vx, vy;
  int64_t frames;  // offset into the named table, or kKept
  DataSymbol frame_table;
  int64_t frame, frame_limit, flash;
  // This has no kKept form: NewParticle clears the word, so 0 covers both a routine that clears it
  // and one that leaves it.
  uint16_t mirror;
  uint32_t draws;
};

// Only fills the column in rows whose frames value is kKept; the test then never takes this
// table's address.
const DataSymbol kNoTable = sym::ParticleFramesShort;

// All rows start at angle 100. Without spread, and apart from F, vx and vy are one factor times
// 1100 and 1228: J's speed 18432 gives 20275200 and 22634496, while C's 6912 / 256 = 27 gives
// 29700 and 33156. GSpread4 has 61 times 1101 and 1229, the products for an angle one higher.
const StartCase kStarts[] = {
    {"A", sym::ParticleStartA, 1, 0, kKept, kKept, 0, 0, kKept, 60500, 67540, kKept, kNoTable, kKept, kKept, kKept, 0, 1},
    {"ATwin", sym::ParticleStartATwin, 1, 0, kKept, kKept, 0, 0, kKept, 60500, 67540, kKept, kNoTable, kKept, kKept, kKept, 0, 1},
    {"B", sym::ParticleStartB, 1, 0, 3, 3, 0, 0, 23, 67100, 74908, kKept, kNoTable, 0, kKept, kKept, 0, 2},
    {"C", sym::ParticleStartC, 1, 0, 2, 2, 59, 192, 6912, 29700, 33156, 96, sym::ParticleFramesLong, 69, 79, kKept, 1, 4},
    {"CGiven", sym::ParticleStartCTwin, 5, 0, 2, 2, 53, 192, kKept, kKept, kKept, 0, sym::ParticleFramesLong, 63, 73, kKept, 1, 3},
    {"F", sym::ParticleStartF, 1, 0, kKept, kKept, kKept, 127, kKept, 0, 100, kKept, kNoTable, kKept, kKept, kKept, 0, 0},
    {"GSpread4", sym::ParticleStartG, 1, 4, 20, 20, 17, 244, kKept, 67161, 74969, kKept, kNoTable, kKept, kKept, kKept, 0, 4},
    {"HGiven", sym::ParticleStartH, 5, 4, 20, 20, 24, 244, kKept, kKept, kKept, kKept, kNoTable, kKept, kKept, kKept, 0, 2},
    // No spread: no draw for it, and the third draw chooses the frame table.
    {"I", sym::ParticleStartI, 1, 0, 3, 3, kKept, 252, kKept, 71500, 79820, 48, sym::ParticleFramesShort, kKept, kKept, kKept, 1, 4},
    // A spread of 1: r mod 2 is added and nothing subtracted.
    {"ISpread1", sym::ParticleStartI, 1, 1, 3, 3, kKept, 252, kKept, 71565, 79885, 24, sym::ParticleFramesShort, kKept, kKept, kKept, 1, 5},
    // A spread of -1 would divide by zero: the whole draw is the offset.
    {"ISpreadMinus1", sym::ParticleStartI, 1, -1, 3, 3, kKept, 252, kKept, 97045, 72085, 24, sym::ParticleFramesShort, kKept, kKept, kKept, 1, 5},
    {"J", sym::ParticleStartJ, 1, 0, 1, 2, kKept, kKept, 18432, 20275200, 22634496, 0, sym::ParticleFramesSingle, kKept, kKept, 1, 1, 4},
    {"K", sym::ParticleStartK, 1, 0, 2, 2, 19, kKept, 13312, 14643200, 16347136, 48, sym::ParticleFramesLong, 29, 39, 1, 1, 5},
    {"L", sym::ParticleStartL, 1, 0, 20, 20, 6, 244, kKept, 134200, 149816, 48, sym::ParticleFramesShort, kKept, kKept, kKept, 1, 4},
    {"MGiven", sym::ParticleStartM, 5, 0, 3, 3, 6, 244, kKept, kKept, kKept, 0, sym::ParticleFramesShort, kKept, kKept, kKept, 1, 3},
};

class ParticleStartTest : public ParticleKindsTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(ParticleStartTest, SetsItsFieldsFromItsDrawsInOrder) {
  const StartCase& k = GetParam();
  NewParticle(k.in_use, 100, k.spread);
  SetWord(sym::RandomSeed, kKindSeed);
  EXPECT_EQ(Run(k.routine), 1u);

  uint32_t seed = kKindSeed;
  // Replays the generator from the same seed. Equal end states show that the routine drew exactly
  // this many times, so an added or dropped draw fails here even if the fields happen to match.
  for (uint32_t d = 0; d < k.draws; ++d) Draw(seed);
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);
  // Swaps kKept for the fill as that field's own type reads it. Signed fields therefore need the
  // cast: 0xEEEE read as int16_t is -4370, not 61166.
  auto expect = [&](const char* field, int64_t expected, int64_t actual, int64_t fill) {
    EXPECT_EQ(actual, expected == kKept ? fill : expected) << field;
  };
  expect("timer", k.timer, Peek<uint8_t>(record_ + 4), kFill);
  expect("reload", k.reload, Peek<uint8_t>(record_ + 5), kFill);
  expect("phase", k.phase, Peek<uint8_t>(record_ + 3), kFill);
  expect("level", k.level, Peek<int16_t>(record_ + TailOffset(34)), static_cast<int16_t>(0xEEEE));
  expect("speed", k.speed, Peek<uint16_t>(record_ + TailOffset(30)), 0xEEEE);
  expect("vx", k.vx, Peek<int32_t>(record_ + 20), static_cast<int32_t>(0xEEEEEEEE));
  expect("vy", k.vy, Peek<int32_t>(record_ + 24), static_cast<int32_t>(0xEEEEEEEE));
  // kKept has to be tested before the table address is added, or the marker would turn into the
  // address one byte below the table.
  expect("frames", k.frames == kKept ? kKept : Addr(k.frame_table) + k.frames, Peek<uint32_t>(record_ + 8),
         0xEEEEEEEE);
  expect("frame", k.frame, Peek<uint8_t>(record_ + TailOffset(40)), kFill);
  expect("frame limit", k.frame_limit, Peek<uint8_t>(record_ + TailOffset(41)), kFill);
  expect("flash", k.flash, Peek<uint8_t>(record_ + TailOffset(42)), kFill);
  EXPECT_EQ(Peek<uint16_t>(record_ + TailOffset(36)), k.mirror);
}

// The row names become test name suffixes, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Kinds, ParticleStartTest, ::testing::ValuesIn(kStarts),
                         [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

TEST_F(ParticleKindsTest, StartsAFreshSeedsLevelsAtTheirTops) {
  // From seed 0 a single draw leaves 12345 in the seed word, and both levels come from that draw.
  // Phase 0 is a real write, since the record was filled with 0xEE.
  for (auto [routine, level] : {std::pair{sym::ParticleStartD, 47}, std::pair{sym::ParticleStartE, 79}}) {
    NewParticle(1, 0, 0);
    SetWord(sym::RandomSeed, 0);
    Run(routine);
    EXPECT_EQ(Level(), level);
    EXPECT_EQ(WordAt(sym::RandomSeed), 12345u);
    EXPECT_EQ(Phase(), 0u);
  }
}

TEST_F(ParticleKindsTest, FadesUpToItsPeakThenDownAndEnds) {
  NewParticle(1, 0, 0);
  Poke<uint8_t>(record_ + 3, 0);
  // The step adds 12, so 180 lands exactly on the peak of 192 and phase turns to 1. The flags
  // carry the level in bits 8 to 15: 192 is 0xC0, hence 0x0221C000.
  SetLevel(180);
  EXPECT_EQ(Run(sym::ParticleStepA), 1u);
  EXPECT_EQ(Level(), 192);
  EXPECT_EQ(Phase(), 1u);
  ASSERT_EQ(drawn_.size(), 1u);
  // The item address is compared with itself, so only the id, position and priority are checked.
  EXPECT_EQ(drawn_[0], (DrawnSprite{44292, Px(100), Px(200), 0xFFFFFFF0, drawn_[0].item}));
  EXPECT_EQ(ItemColour(0), 0x008080C0u);
  EXPECT_EQ(ItemFlags(0), 0x0221C000u);
  EXPECT_EQ(BlendCount(), 1u);

  // Phase is still 1 from the step before, so the level now falls. It stops at 0 instead of going
  // negative, and the particle ends without a second sprite.
  SetLevel(2);
  EXPECT_EQ(Run(sym::ParticleStepA), 0u);
  EXPECT_EQ(Level(), 0);
  EXPECT_EQ(drawn_.size(), 1u);
}

TEST_F(ParticleKindsTest, EndsAfterItsTwelfthFrameWithoutDrawing) {
  NewParticle(1, 0, 0);
  Poke<uint8_t>(record_ + 3, 11);
  // A timer of 0 runs out on this call, which moves phase from 11 to 12. The frame pointer is
  // still fill, so the routine has to end before it looks up a frame.
  Poke<int8_t>(record_ + 4, 0);
  EXPECT_EQ(Run(sym::ParticleStepI), 0u);
  EXPECT_EQ(Phase(), 12u);
  EXPECT_TRUE(drawn_.empty());
}

TEST_F(ParticleKindsTest, KeepsAParticleWhoseDrawWasRefused) {
  list_full_ = true;
  for (CodeSymbol step : {sym::ParticleStepA, sym::ParticleStepF, sym::ParticleStepI, sym::ParticleStepJ}) {
    NewParticle(1, 0, 0);
    Poke<uint8_t>(record_ + 3, 0);
    // Some of these steps read their sprite id through this pointer, so it needs a real table even
    // though no sprite gets listed.
    Poke<uint32_t>(record_ + 8, Addr(sym::ParticleFramesShort));
    SetLevel(100);
    EXPECT_EQ(Run(step), 1u);
  }
  EXPECT_EQ(BlendCount(), 0u);
}

TEST_F(ParticleKindsTest, CountsTheTwoSpritesOfBInOppositeDirections) {
  NewParticle(1, 0, 0);
  Poke<uint8_t>(record_ + 3, 0);
  Poke<int8_t>(record_ + 4, 0);
  // With timer and reload both 0 the frame advances on every call, and before drawing: the second
  // sprite starts at 44277, one past its frame 0 id of 44276.
  Poke<uint8_t>(record_ + 5, 0);
  Poke<uint8_t>(record_ + TailOffset(40), 0);
  Poke<uint16_t>(record_ + TailOffset(30), 10);
  SetLevel(0);
  for (int f = 0; f < 3; ++f) EXPECT_EQ(Run(sym::ParticleStepB), 1u);
  ASSERT_EQ(drawn_.size(), 6u);
  EXPECT_EQ(drawn_[0].id, 402u);
  EXPECT_EQ(drawn_[1].id, 44277u);
  EXPECT_EQ(drawn_[4].id, 400u);
  // After three calls the level is 3 * 16 = 48, or 0x30 in the flags of the second sprite, and
  // half of it, 24 or 0x18, in the first.
  EXPECT_EQ(drawn_[5].id, 44279u);
  // The first sprite at half the level, red; the second at the level, white.
  EXPECT_EQ(ItemFlags(4), 0x02211800u);
  EXPECT_EQ(ItemColour(4), 0x00FF4040u);
  EXPECT_EQ(ItemFlags(5), 0x02213000u);
  EXPECT_EQ(ItemColour(5), 0x00FFFFFFu);
  // The speed word falls by one a frame and sets the rise.
  EXPECT_EQ(Peek<uint16_t>(record_ + TailOffset(30)), 7u);
  // The rise uses the speed before it is lowered: the third call starts at 8, stores -8 * 4096 and
  // leaves 7.
  EXPECT_EQ(Peek<int32_t>(record_ + 24), -8 * 4096);
}

TEST_F(ParticleKindsTest, CyclesThroughItsLookRoundsAndEndsWhenTheyRunOut) {
  const uint32_t frames = Alloc(16);
  for (uint32_t f = 0; f < 8; ++f) Poke<uint16_t>(frames + 2 * f, 900 + f);
  NewParticle(1, 0, 0);
  Poke<uint32_t>(record_ + 8, frames);
  Poke<uint8_t>(record_ + 3, 2);
  Poke<int8_t>(record_ + 4, 0);
  Poke<uint8_t>(record_ + 5, 0);
  Poke<uint8_t>(record_ + TailOffset(40), 1);
  Poke<uint8_t>(record_ + TailOffset(41), 0);
  Poke<uint16_t>(record_ + TailOffset(36), 1);
  SetLevel(100);
  // +40 1 -> 0: the next frame; then +40 runs out: a new round at 3 with
  // the rounds at -1, and the particle ends.
  EXPECT_EQ(Run(sym::ParticleStepD), 1u);
  EXPECT_EQ(Phase(), 3u);
  EXPECT_EQ(drawn_.back().id, 903u);
  EXPECT_EQ(ItemFlags(0), 0x04000000u | 0x02216000u);
  EXPECT_EQ(ItemColour(0), 0x00FFFFFFu);
  EXPECT_EQ(Level(), 96);
  EXPECT_EQ(Run(sym::ParticleStepH), 0u);
  EXPECT_EQ(Peek<uint8_t>(record_ + TailOffset(40)), 3u);
  // The level falls by 4 on the ending call too, although nothing is drawn.
  EXPECT_EQ(Level(), 92);
  EXPECT_EQ(drawn_.size(), 1u);
}

TEST_F(ParticleKindsTest, FlashesEveryEighthFrameWithoutABlend) {
  const uint32_t frames = Alloc(32);
  NewParticle(1, 0, 0);
  Poke<uint32_t>(record_ + 8, frames);
  Poke<uint8_t>(record_ + 3, 0);
  Poke<int8_t>(record_ + 4, 100);
  // The counter goes 6, 7, 0, 1 over the three calls, and the call that wraps it to 0 is the red
  // one. The timer of 100 keeps the animation still meanwhile.
  Poke<uint8_t>(record_ + TailOffset(42), 6);
  std::vector<uint32_t> colours;
  for (int f = 0; f < 3; ++f) {
    Run(sym::ParticleStepJ);
    colours.push_back(ItemColour(drawn_.size() - 1));
  }
  EXPECT_EQ(colours, (std::vector<uint32_t>{0x00505050, 0x00FF0000, 0x00505050}));
  EXPECT_EQ(Peek<uint8_t>(record_ + TailOffset(42)), 1u);
  EXPECT_EQ(BlendCount(), 0u);
  // The counter runs while nothing is drawn too.
  list_full_ = true;
  Run(sym::ParticleStepK);
  EXPECT_EQ(Peek<uint8_t>(record_ + TailOffset(42)), 2u);
}

TEST_F(ParticleKindsTest, DrawsTheFramesOfEAtTheirOffsets) {
  const uint32_t offsets = Addr(sym::ParticleFrameOffsets);
  // Each frame has two signed bytes, x then y, so frame 1 sits at +2 and +3. The first step moves
  // to frame 1 and draws at 100 - 3 = 97 and 200 + 5 = 205.
  Poke<int8_t>(offsets + 2, -3);
  Poke<int8_t>(offsets + 3, 5);
  NewParticle(1, 0, 0);
  Poke<uint8_t>(record_ + 3, 0);
  Poke<int8_t>(record_ + 4, 0);
  Poke<uint8_t>(record_ + 5, 1);
  SetLevel(10);
  for (CodeSymbol step : {sym::ParticleStepE, sym::ParticleStepETwin}) EXPECT_EQ(Run(step), 1u);
  EXPECT_EQ(drawn_[0], (DrawnSprite{12089, Px(97), Px(205), 0xFFFFFFF0, drawn_[0].item}));
  EXPECT_EQ(drawn_[1].id, 12089u);  // the timer held the frame
  EXPECT_EQ(Level(), 8);
  EXPECT_EQ(ItemFlags(1), 0x02210800u);
}

TEST_F(ParticleKindsTest, DrawsTheTwoSpritesOfGAndTheSpriteOfF) {
  NewParticle(1, 0, 0);
  Poke<uint8_t>(record_ + 3, 6);
  Poke<int8_t>(record_ + 4, 0);
  Poke<uint8_t>(record_ + 5, 0);
  SetLevel(50);
  EXPECT_EQ(Run(sym::ParticleStepG), 1u);
  // The level drops from 50 to 42. The first sprite uses half of that, 21, both for its flags
  // (0x15) and its id, 372 + 5 = 377; the second takes its id from the new phase, 372 + 7.
  EXPECT_EQ(drawn_[0].id, 372u + 21 / 4);
  EXPECT_EQ(ItemColour(0), 0x00008000u);
  EXPECT_EQ(ItemFlags(0), 0x02211500u);
  EXPECT_EQ(drawn_[1].id, 379u);
  EXPECT_EQ(ItemFlags(1), 0x02212A00u);
  // F takes 16 off, which would give -1; the level is held at 0 and the particle ends.
  SetLevel(15);
  EXPECT_EQ(Run(sym::ParticleStepF), 0u);
  EXPECT_EQ(Level(), 0);
}

TEST_F(ParticleKindsTest, DrawsTheFrameOfLThroughTheParticleSprite) {
  const uint32_t frames = Alloc(32);
  // Entries are 16 bits wide. Phase goes from 3 to 4 before the lookup, so entry 4 is the one
  // drawn.
  Poke<uint16_t>(frames + 2 * 4, 777);
  NewParticle(1, 0, 0);
  Poke<uint32_t>(record_ + 8, frames);
  Poke<uint8_t>(record_ + 3, 3);
  Poke<int8_t>(record_ + 4, 0);
  Poke<uint8_t>(record_ + 5, 0);
  Poke<uint16_t>(record_ + TailOffset(36), 1);
  SetLevel(44);
  EXPECT_EQ(Run(sym::ParticleStepL), 1u);
  EXPECT_EQ(drawn_[0].id, 777u);
  EXPECT_EQ(ItemFlags(0), 0x04000000u | 0x02212800u);
  EXPECT_EQ(ItemColour(0), 0u);  // no colour of its own
  const uint32_t item = Call<uint32_t>(sym::DrawParticleSprite, record_, 5u);
  EXPECT_EQ(item, drawn_.at(1).item);
  list_full_ = true;
  // A refused draw returns 0 in place of the item address, so callers must check before using it.
  EXPECT_EQ(Call<uint32_t>(sym::DrawParticleSprite, record_, 5u), 0u);
}

// Every library's kinds: their own sprites, the layout of their records and,
// in one, the red cycling kind.
class ParticleKindsByLibraryTest : public ParticleKindsTest,
                                   public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // Passing the build to the base makes TailOffset and the symbol addresses follow the library
  // under test.
  ParticleKindsByLibraryTest() : ParticleKindsTest(*GetParam()) {}
};

TEST_P(ParticleKindsByLibraryTest, DrawsTheLibrarysSpritesOverItsLayout) {
  struct Ids {
    uint32_t steps_a_c, step_b_second, step_e_first, step_f;
  };
  const std::string library = GetParam()->library;
  const Ids ids = library.find("ambrel") != std::string::npos ? Ids{44499, 44483, 12088, 44024}
                  : library.find("vostik") != std::string::npos ? Ids{44290, 44274, 12086, 43815}
                                                  : Ids{44292, 44276, 12088, 43817};
  NewParticle(1, 0, 0);
  Poke<uint8_t>(record_ + 3, 0);
  // A timer of 5 outlasts the four steps below, so each draws its frame 0 sprite and the ids are
  // the library's base ids.
  Poke<int8_t>(record_ + 4, 5);
  Poke<uint8_t>(record_ + TailOffset(40), 0);
  SetLevel(20);
  Run(sym::ParticleStepC);
  Run(sym::ParticleStepB);
  Run(sym::ParticleStepE);
  Run(sym::ParticleStepF);
  // B adds two sprites, so C is at 0, B at 1 and 2, E at 3 and F at 4.
  ASSERT_EQ(drawn_.size(), 5u);
  EXPECT_EQ(drawn_[0].id, ids.steps_a_c);
  EXPECT_EQ(drawn_[2].id, ids.step_b_second);
  EXPECT_EQ(drawn_[3].id, ids.step_e_first);
  EXPECT_EQ(drawn_[4].id, ids.step_f);
  // The four steps share one record, so their changes add up to 31 in call order.
  EXPECT_EQ(Level(), 20 + 12 + 16 - 1 - 16);

  const bool red = GetParam() == &kSelaNormalBuild;
  EXPECT_EQ(ThisImage().RoutineOf(sym::ParticleStepRed) != nullptr, red);
  // The other libraries have no such routine, so calling it there must be avoided.
  if (!red) return;
  const uint32_t frames = Alloc(8);
  Poke<uint16_t>(frames, 333);
  Poke<uint32_t>(record_ + 8, frames);
  Poke<uint8_t>(record_ + 3, 0);
  Poke<int8_t>(record_ + 4, 3);
  SetLevel(30);
  EXPECT_EQ(Run(sym::ParticleStepRed), 1u);
  EXPECT_EQ(drawn_.back().id, 333u);
  EXPECT_EQ(ItemColour(5), 0x00FF0000u);
  EXPECT_EQ(ItemFlags(5), 0x02231A00u);
}

INSTANTIATE_TEST_SUITE_P(Libraries, ParticleKindsByLibraryTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
