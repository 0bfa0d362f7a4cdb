// The sprite effect kinds over a seeded random word: what each first-frame
// routine gives a record in every library, the per-frame routines' life,
// frame and timer rules, their drawings and glows, and the two drawings.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "generated/module/tests/effect_pools_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kKindSeed = 0x0BADF00D;
// Header bits shared by the blended sprites. The tests OR in the level at bit 8 and the record's
// mode at bit 26.
constexpr uint32_t kAdditive = 0x02210000;

// The arguments of one intercepted DrawSpriteById call, in register order from r3 to r6.
struct Drawn {
  uint32_t id;
  int32_t x, y;
  uint32_t layer;
  bool operator==(const Drawn&) const = default;
};

// Repeats the module's random step: the seed advances with wrapping 32-bit arithmetic and its
// upper 16 bits are the result. A test must draw as often and in the same order as the routine it
// predicts, or seed and values drift apart.
uint32_t NextDraw(uint32_t& seed) {
  seed = seed * 1103515245u + 12345u;
  return seed >> 16;
}

// Runs one effect routine at a time on a single spawned record, without the pool's update.
// DrawSpriteById is replaced by a recorder that hands back a blank 52-byte command, so the header
// and colour that a routine writes afterwards can be read from items_.
class SpriteEffectKindsTest : public EffectPoolsTest {
 protected:
  explicit SpriteEffectKindsTest(const BuildDescriptor& build = kSelaRuzareraBuild) : EffectPoolsTest(build) {
    RegisterRoutine(ThisImage(), sym::DrawSpriteById, [this](PPCContext& c, uint8_t*) {
      drawn_.push_back({static_cast<uint32_t>(c.r3), static_cast<int32_t>(c.r4), static_cast<int32_t>(c.r5),
                        static_cast<uint32_t>(c.r6)});
      // With list_full_ set the recorder answers 0, as for a refused sprite. That 0 is pushed too,
      // so drawn_[i] and items_[i] belong to the same call.
      c.r3 = list_full_ ? 0 : Alloc(52);
      items_.push_back(static_cast<uint32_t>(c.r3));
    });
    SetWord(sym::RandomSeed, kKindSeed);
    Call(sym::ResetManagerA, stage_);
    SetSpawnPosition(Px(40), Px(50));
    // The spawn copies the position set just before it, so SetSpawnPosition has to come first. The
    // parameter 321 ends up at +32 and comes back as the layer of the drawings.
    record_ = Call<uint32_t>(sym::SpawnSpriteEffect, 0u, 321u, 0);
  }
  // Offsets used by the tests: 16 and 20 position, 32 parameter, 48 frame, 52 mode, 56 timer, 60
  // timer reload, 72 life, 76 sprite base, 80 colour.
  int32_t At(uint32_t offset) { return Peek<int32_t>(record_ + offset); }
  void Set(uint32_t offset, int32_t value) { Poke<int32_t>(record_ + offset, value); }
  uint32_t Step(CodeSymbol routine) { return Call<uint32_t>(routine, record_); }
  // This tally goes up by one for each blended sprite that was really drawn, so a refused one
  // leaves it unchanged.
  uint32_t Blended() { return WordAt(sym::FrameTallies, 9); }
  // A variant row is three words: sprite base, glow number and the change added to the record's
  // parameter.
  void SetVariant(uint32_t row, uint32_t base, uint32_t glow, uint32_t change) {
    const uint32_t at = Addr(sym::SpriteEffectVariants) + 12 * row;
    Poke<uint32_t>(at, base);
    Poke<uint32_t>(at + 4, glow);
    Poke<uint32_t>(at + 8, change);
  }

  uint32_t record_ = 0;
  std::vector<Drawn> drawn_;
  std::vector<uint32_t> items_;
  bool list_full_ = false;
};

// ---- first-frame routines, in every library -------------------------------

struct KindBuildRow {
  // What differs between the libraries. The two high ids move by other amounts than base_shift,
  // +207 or -2 where that is 16 or 0, so they are listed and not derived.
  const BuildDescriptor* build;
  int32_t base_shift;           // of the sprite bases from 1,000 on
  uint32_t high_a, high_b;      // the two ids of the 43,6xx range
};
const KindBuildRow kKindBuilds[] = {
    {&kSelaRuzareraBuild, 0, 43704, 43688},   {&kSelaNormalBuild, 0, 43704, 43688},
    {&kTamoRuzareraBuild, 0, 43704, 43688},   {&kTamoNormalBuild, 0, 43704, 43688},
    {&kAmbrelRuzareraBuild, 16, 43911, 43895}, {&kAmbrelNormalBuild, 16, 43911, 43895},
    {&kVostikRuzareraBuild, 0, 43702, 43686}, {&kVostikNormalBuild, 0, 43702, 43686},
};

// The fields one start routine writes. An empty optional means that the routine must leave the
// field alone; life has no such case, because each listed routine sets it. A row has either a
// fixed frame, a mask for a random one, or neither.
struct StartCase {
  CodeSymbol routine;
  std::optional<int32_t> reload = {};
  int32_t life = 0;
  std::optional<uint32_t> base = {};    // as the first character's modules have it
  std::optional<int32_t> frame = {};
  std::optional<uint32_t> mask = {};    // a random frame
  std::optional<uint32_t> colour = {};
};
const StartCase kStartCases[] = {
    {sym::StartSpriteEffectTeal47, 1, 160, 372, 47, {}, 0x00208070},
    {sym::StartSpriteEffectTeal35, 1, 160, 372, 35, {}, 0x00208070},
    {sym::StartSpriteEffectTeal25, 1, 160, 372, 25, {}, 0x00208070},
    {sym::StartSpriteEffectRed47, 1, 160, 372, 47, {}, 0x00802020},
    {sym::StartSpriteEffectRed35, 1, 160, 372, 35, {}, 0x00802020},
    {sym::StartSpriteEffectRed25, 1, 160, 372, 25, {}, 0x00802020},
    {sym::StartSpriteEffectLife128, 1, 128},
    {sym::StartSpriteEffectLife128B, 1, 128},
    {sym::StartSpriteEffectLife32, 1, 32},
    {sym::StartSpriteEffectLife32B, 1, 32},
    {sym::StartSpriteEffectLife112, 1, 112},
    {sym::StartSpriteEffect5044, 1, 96, 5044},
    {sym::StartSpriteEffect5028, 1, 96, 5028},
    {sym::StartSpriteEffect5012, 1, 96, 5012},
    {sym::StartSpriteEffect5292, {}, 255, 5292, {}, 63},
    {sym::StartSpriteEffect5260, {}, 255, 5260, {}, 31},
    {sym::StartSpriteEffect5212, {}, 255, 5212, {}, 31},
    {sym::StartSpriteEffect5244, {}, 255, 5244, {}, 15},
    {sym::StartSpriteEffect4964, 2, 128, 4964, {}, 15},
    {sym::StartSpriteEffect4948, 2, 128, 4948, {}, 15},
    {sym::StartSpriteEffect4932, 2, 128, 4932, {}, 15},
};

class SpriteEffectKindBuildTest : public SpriteEffectKindsTest, public ::testing::WithParamInterface<KindBuildRow> {
 protected:
  SpriteEffectKindBuildTest() : SpriteEffectKindsTest(*GetParam().build) {}
};

TEST_P(SpriteEffectKindBuildTest, FirstFrameRoutinesGiveTheirRowsFieldsAndLeaveTheRest) {
  // A pattern unlike the values the routines write, so an untouched field can be told from one
  // that was set. It is written again for each routine, because they all share one record.
  constexpr int32_t kLeft = 0x5A5A5A5A;
  for (const StartCase& k : kStartCases) {
    SCOPED_TRACE(code_space().Describe(Addr(k.routine)));
    for (uint32_t offset : {48u, 60u, 72u, 76u, 80u}) Set(offset, kLeft);
    SetWord(sym::RandomSeed, kKindSeed);
    EXPECT_EQ(Step(k.routine), 1u);

    uint32_t seed = kKindSeed;
    const int32_t frame = k.mask ? static_cast<int32_t>(NextDraw(seed) & *k.mask) : k.frame.value_or(kLeft);
    // A masked frame costs exactly one draw; the other routines must leave the seed where it was.
    EXPECT_EQ(WordAt(sym::RandomSeed), k.mask ? seed : kKindSeed);
    EXPECT_EQ(At(48), frame);
    EXPECT_EQ(At(60), k.reload.value_or(kLeft));
    EXPECT_EQ(At(72), k.life);
    // Bases below 1,000 are the same in every library. With a shift of 16, 5044 becomes 5060 while
    // 372 stays 372.
    const uint32_t base = !k.base ? kLeft : *k.base < 1000 ? *k.base : *k.base + GetParam().base_shift;
    EXPECT_EQ(static_cast<uint32_t>(At(76)), base);
    EXPECT_EQ(static_cast<uint32_t>(At(80)), k.colour.value_or(kLeft));
  }
}

TEST_F(SpriteEffectKindsTest, TheVariantStartTakesItsBaseAndParameterFromARandomRow) {
  for (uint32_t row = 0; row < 5; ++row) SetVariant(row, 1815 + row, 10 * row, 100 + row);
  EXPECT_EQ(Step(sym::StartSpriteEffectVariant), 1u);
  uint32_t seed = kKindSeed;
  // The frame is drawn first and the row second. Swapping the two draws here would predict other
  // values from the same seed.
  const int32_t frame = static_cast<int32_t>(NextDraw(seed) & 31);
  const uint32_t row = NextDraw(seed) % 5;
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);
  EXPECT_EQ(At(48), frame);
  EXPECT_EQ(At(72), 255);
  EXPECT_EQ(static_cast<uint32_t>(At(76)), 1815 + row);
  // The row's third word is added to the parameter from the spawn, not stored in its place.
  EXPECT_EQ(static_cast<uint32_t>(At(32)), 321 + 100 + row);
}

// ---- per-frame routines ------------------------------------------------------

TEST_F(SpriteEffectKindsTest, ALifeOf160UnderStepTwoDraws80TimesAndEndsInThe81st) {
  // The life drops by 2 before each drawing, so the 80 drawn lives run from 158 down to 0. The
  // 81st step would reach -2; it returns 0 without drawing or storing that value.
  Set(72, 160);
  Set(76, 600);
  Set(48, 3);
  Set(52, 2);
  std::vector<int32_t> lives;
  uint32_t result = 1, frames = 0;
  while ((result = Step(sym::StepSpriteEffectPlain)) != 0) {
    lives.push_back(At(72));
    ++frames;
  }
  EXPECT_EQ(frames, 80u);
  EXPECT_EQ(lives.front(), 158);
  EXPECT_EQ(lives.back(), 0);
  EXPECT_EQ(At(72), 0);
  ASSERT_EQ(drawn_.size(), 80u);
  // The sprite id is base plus frame, 600 + 3. Mode 2 gives the 0x08000000 in the header below.
  EXPECT_EQ(drawn_[0], (Drawn{603, Px(40), Px(50), 321}));
  EXPECT_EQ(Peek<uint32_t>(items_[0]), 0x08000000u | 158u << 8 | kAdditive);
  EXPECT_EQ(Peek<uint32_t>(items_[79]), 0x08000000u | kAdditive);
  EXPECT_EQ(Blended(), 80u);
}

TEST_F(SpriteEffectKindsTest, TheUndrawnKindOnlyCountsItsLife) {
  Set(72, 1);
  // A life of 1 lasts one more frame: it falls to 0, which still counts as alive, and the next
  // step ends the effect.
  EXPECT_EQ(Step(sym::StepSpriteEffectUndrawn), 1u);
  EXPECT_EQ(Step(sym::StepSpriteEffectUndrawn), 0u);
  EXPECT_TRUE(drawn_.empty());
}

// The glowing kinds: the frame cycles, the record's picture and a glow sprite
// in a colour of its own with the life (or half of it) as its level.
struct GlowCase {
  // One glowing kind. glow_first tells which of the two sprites is drawn first, and so which of
  // them has index 0 in drawn_ and items_.
  CodeSymbol routine;
  int32_t life_step, last_frame;
  uint32_t glow;
  bool half_level;
  uint32_t colour;
  bool glow_first;
};

TEST_F(SpriteEffectKindsTest, GlowingKindsCycleTheirFramesAndDrawTheirGlows) {
  const GlowCase cases[] = {
      {sym::StepSpriteEffectGlow397, 6, 63, 397, false, 0x00801010, false},
      {sym::StepSpriteEffectGlow382, 6, 31, 382, false, 0x00801010, false},
      {sym::StepSpriteEffectGlow397B, 8, 31, 397, true, 0x00108010, false},
      {sym::StepSpriteEffectGlow387, 7, 15, 387, true, 0x00108010, true},
  };
  for (const GlowCase& k : cases) {
    SCOPED_TRACE(code_space().Describe(Addr(k.routine)));
    // High enough to outlast the longest case, 65 steps of 6. The level is the low byte of the
    // life: after the first step of 6 it is 2994 & 0xFF = 178.
    Set(72, 3000);
    Set(76, 2000);
    Set(48, 0);
    // Differs from the glow colours in the table, so a glow tinted with the record's colour would
    // be noticed.
    Set(80, 0x00123456);
    std::vector<int32_t> frames;
    // Two steps more than last_frame, so that the wrap to 0 and the frame after it are both seen.
    for (int32_t f = 0; f <= k.last_frame + 1; ++f) {
      drawn_.clear();
      items_.clear();
      ASSERT_EQ(Step(k.routine), 1u);
      frames.push_back(At(48));
      ASSERT_EQ(drawn_.size(), 2u);
      const size_t glow = k.glow_first ? 0 : 1;
      EXPECT_EQ(drawn_[1 - glow].id, 2000u + static_cast<uint32_t>(At(48)));
      EXPECT_EQ(drawn_[glow], (Drawn{k.glow, Px(40), Px(50), 321}));
      const int32_t life = At(72);
      const uint32_t level = static_cast<uint32_t>(k.half_level ? life / 2 : life) & 0xFF;
      EXPECT_EQ(Peek<uint32_t>(items_[glow]), kAdditive | level << 8);
      EXPECT_EQ(Peek<uint32_t>(items_[glow] + 48), k.colour);
    }
    // The frame advances before the drawing: the first one shows frame 1, and frame 0 comes up
    // only after last_frame.
    EXPECT_EQ(frames.front(), 1);
    EXPECT_EQ(frames[static_cast<size_t>(k.last_frame) - 1], k.last_frame);
    EXPECT_EQ(frames[static_cast<size_t>(k.last_frame)], 0);
    EXPECT_EQ(At(72), 3000 - k.life_step * (k.last_frame + 2));
  }
}

// The variant glow names its glow by the record's variant row, the row its
// sprite base stands for (whose first base moves with the library).
TEST_P(SpriteEffectKindBuildTest, TheVariantGlowDrawsTheGlowOfTheRecordsVariantRow) {
  // The table's bases are zero on purpose, which shows that the row is worked out from the
  // record's base and not searched for in the table. Base 1815 plus shift plus 3 means row 3,
  // whose glow number is 7 * 3 + 1 = 22.
  for (uint32_t row = 0; row < 5; ++row) SetVariant(row, 0, 7 * row + 1, 0);
  Set(72, 101);
  Set(76, 1815 + GetParam().base_shift + 3);
  Set(48, 31);
  ASSERT_EQ(Step(sym::StepSpriteEffectVariantGlow), 1u);
  EXPECT_EQ(At(48), 0);
  ASSERT_EQ(drawn_.size(), 2u);
  EXPECT_EQ(drawn_[0].id, 1815u + GetParam().base_shift + 3);
  EXPECT_EQ(drawn_[1].id, 372u + 22);
  // The life goes from 101 to 93 and is halved with the remainder dropped.
  EXPECT_EQ(Peek<uint32_t>(items_[1]), kAdditive | 46u << 8);  // half of 93
  EXPECT_EQ(Peek<uint32_t>(items_[1] + 48), 0x00108010u);
}

// The two kinds of the 43,6xx range: the library's id plus the frame, with
// the mode bits, the life's level and the record's colour.
TEST_P(SpriteEffectKindBuildTest, TheHighIdKindsDrawTheLibrarysIdInTheRecordsColour) {
  struct Case {
    CodeSymbol routine;
    int32_t life_step;
    uint32_t id;
  };
  // These kinds take no sprite base from the record, so +76 is not set here; the id comes from the
  // library and the frame, 5, is added.
  const Case cases[] = {{sym::StepSpriteEffectHigh43704, 3, GetParam().high_a},
                        {sym::StepSpriteEffectHigh43688, 1, GetParam().high_b}};
  for (const Case& k : cases) {
    drawn_.clear();
    items_.clear();
    Set(72, 303);
    Set(48, 5);
    Set(52, 1);
    Set(80, 0x00ABCDEF);
    ASSERT_EQ(Step(k.routine), 1u);
    ASSERT_EQ(drawn_.size(), 1u);
    EXPECT_EQ(drawn_[0], (Drawn{k.id + 5, Px(40), Px(50), 321}));
    // Mode 1 gives 0x04000000. The levels are the low bytes of the reduced lives: 300 gives 44 and
    // 302 gives 46.
    EXPECT_EQ(Peek<uint32_t>(items_[0]),
              0x04000000u | kAdditive | static_cast<uint32_t>((303 - k.life_step) & 0xFF) << 8);
    EXPECT_EQ(Peek<uint32_t>(items_[0] + 48), 0x00ABCDEFu);
  }
}

TEST_F(SpriteEffectKindsTest, TheCountdownKindEndsWhenItsFrameStepsBelowZeroWithLifeLeft) {
  // Timer 0 and reload 1 make the timer run out in steps 1 and 3. Step 1 takes the frame from 1 to
  // 0, step 2 leaves it, and step 3 would take it to -1, which ends the effect.
  Set(72, 1000);
  Set(76, 700);
  Set(48, 1);
  Set(56, 0);
  Set(60, 1);
  Set(80, 0x00445566);
  std::vector<int32_t> frames;
  uint32_t result;
  while ((result = Step(sym::StepSpriteEffectFrameCountdown)) != 0) frames.push_back(At(48));
  // The timer runs out in the first frame (frame 0), then every second.
  EXPECT_EQ(frames, (std::vector<int32_t>{0, 0}));
  EXPECT_EQ(At(48), 0);
  // The life is stored before the frame is tested, so the ending step counts as well, while the
  // negative frame is not stored.
  EXPECT_EQ(At(72), 1000 - 3 * 3);
  ASSERT_EQ(drawn_.size(), 2u);
  EXPECT_EQ(drawn_[1].id, 700u);
  EXPECT_EQ(Peek<uint32_t>(items_[0]), kAdditive | ((1000 - 3) & 0xFF) << 8);
  EXPECT_EQ(Peek<uint32_t>(items_[0] + 48), 0x00445566u);
}

TEST_F(SpriteEffectKindsTest, TheTimedFrameKindStepsItsFrameEachTimeTheTimerRunsOut) {
  Set(72, 4000);
  Set(76, 800);
  Set(48, 14);
  // With timer and reload at 0 the timer runs out in every step. The frame wraps after 15, and the
  // life loses 4 a step whatever the timer does.
  Set(56, 0);
  Set(60, 0);
  std::vector<int32_t> frames;
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(Step(sym::StepSpriteEffectTimedFrame), 1u);
    frames.push_back(At(48));
  }
  EXPECT_EQ(frames, (std::vector<int32_t>{15, 0, 1}));
  EXPECT_EQ(At(72), 4000 - 12);
  EXPECT_EQ(drawn_.back().id, 801u);
}

TEST_P(SpriteEffectKindBuildTest, TheTimedLifeKindStepsItsLifeOnlyWhenTheTimerRunsOut) {
  Set(72, 1);
  Set(48, 2);
  // The timer runs out in every second step: the life stays 1, falls to 0, stays 0, and the fourth
  // step would make it -1 and ends the effect.
  Set(56, 1);
  Set(60, 1);
  std::vector<int32_t> lives;
  uint32_t result;
  while ((result = Step(sym::StepSpriteEffectTimedLife)) != 0) lives.push_back(At(72));
  EXPECT_EQ(lives, (std::vector<int32_t>{1, 0, 0}));
  ASSERT_EQ(drawn_.size(), 3u);
  // The frame stays at 2 throughout, and the base is the library's own, as +76 is not set.
  EXPECT_EQ(drawn_[0].id, 4932u + GetParam().base_shift + 2);
}

// The bank kind draws its frame through the sprite bank, by whole pixels
// with y before x, and places the picture by its corner.
TEST_F(SpriteEffectKindsTest, TheBankKindPlacesTheBanksPictureByItsCorner) {
  std::vector<std::vector<uint32_t>> calls;
  RegisterRoutine(ThisImage(), sym::DrawSpriteBankItem, [&](PPCContext& c, uint8_t*) {
    calls.push_back({static_cast<uint32_t>(c.r3), static_cast<uint32_t>(c.r4), static_cast<uint32_t>(c.r5),
                     static_cast<uint32_t>(c.r6)});
    // Unlike the fixture's recorder, this one pushes nothing when it refuses, so items_ holds real
    // items only.
    if (list_full_) {
      c.r3 = 0;
      return;
    }
    const uint32_t item = Alloc(52);
    Poke<uint32_t>(item + 12, 0x00110000);
    Poke<uint32_t>(item + 16, 0x00220000);
    Poke<uint32_t>(item + 40, 7);
    items_.push_back(item);
    c.r3 = item;
  });
  // Half a pixel beyond a whole one on either side of zero. The fraction is dropped toward zero,
  // so -1.5 becomes -1, passed as 0xFFFF, and 300.5 becomes 300.
  Set(16, -Px(1) - 0x8000);
  Set(20, Px(300) + 0x8000);
  // The parameter and the frame carry bits above the low half; the bank gets just the low 16 bits,
  // 0x2345 and 9.
  Set(32, 0x12345);
  Set(48, 0x10009);
  Set(52, 3);
  Set(72, 260);
  ASSERT_EQ(Step(sym::StepSpriteEffectBank), 1u);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], (std::vector<uint32_t>{9, 300, 0xFFFF, 0x2345}));
  EXPECT_EQ(Peek<uint32_t>(items_[0] + 4), 0x00110000u);
  // Half of the 7 at +40, rounded down to 3, comes off the y kept at +16, while x is taken over
  // from +12 unchanged.
  EXPECT_EQ(Peek<uint32_t>(items_[0] + 8), 0x00220000u - 3);
  // Mode 3 gives 0x0C000000. The life falls by 4 to 256, whose low byte is 0, so the level is 0
  // although the effect is still alive.
  EXPECT_EQ(Peek<uint32_t>(items_[0]), 0x0C000000u | kAdditive | 0u << 8);
  EXPECT_EQ(Blended(), 1u);

  list_full_ = true;
  EXPECT_EQ(Step(sym::StepSpriteEffectBank), 1u);
  EXPECT_EQ(Blended(), 1u);
  Set(72, 3);
  EXPECT_EQ(Step(sym::StepSpriteEffectBank), 0u);
  // The ending step does not reach the bank, so the two calls are the drawn one and the refused
  // one.
  EXPECT_EQ(calls.size(), 2u);
}

// ---- the two drawings ----------------------------------------------------------

TEST_F(SpriteEffectKindsTest, TheDrawingsFlagAndCountOnlyADrawnSprite) {
  Set(72, 300);
  // Just the low two bits of the mode reach the header: 0x41 counts as 1. The level is 300 & 0xFF
  // = 44.
  Set(52, 0x41);
  Set(80, 0x00CCDDEE);
  Call(sym::DrawSpriteEffect, record_, 4321u);
  Call(sym::DrawSpriteEffectTinted, record_, 4322u);
  ASSERT_EQ(items_.size(), 2u);
  EXPECT_EQ(drawn_[0], (Drawn{4321, Px(40), Px(50), 321}));
  EXPECT_EQ(Peek<uint32_t>(items_[0]), 0x04000000u | kAdditive | 44u << 8);
  EXPECT_EQ(Peek<uint32_t>(items_[0] + 48), 0u);
  // The tinted drawing leaves the mode bits out and writes the record's colour at +48; the plain
  // one does the opposite.
  EXPECT_EQ(Peek<uint32_t>(items_[1]), kAdditive | 44u << 8);
  EXPECT_EQ(Peek<uint32_t>(items_[1] + 48), 0x00CCDDEEu);
  EXPECT_EQ(Blended(), 2u);

  // A refused sprite gets nothing and counts nothing; the record lives on.
  list_full_ = true;
  Call(sym::DrawSpriteEffect, record_, 1u);
  Call(sym::DrawSpriteEffectTinted, record_, 1u);
  // Both sprites of the glowing kind are refused here, yet the step still returns 1, because the
  // life alone decides when that effect ends.
  EXPECT_EQ(Step(sym::StepSpriteEffectGlow397), 1u);
  EXPECT_EQ(Blended(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Builds, SpriteEffectKindBuildTest, ::testing::ValuesIn(kKindBuilds),
                         [](const auto& info) { return std::string(info.param.build->library); });

}  // namespace
}  // namespace orvane::module
