// The first character's normal module's player-unit shots and what they
// share: the stage level's limits, the score award with its effect, the
// work-record accessors and the curve, the curve shot's flight, drawing and
// hit, its volley, the homing shot, and which library registers which
// version.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "generated/module/entry/module_interface.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/players/option_units.h"
#include "generated/module/players/player_record.h"
#include "generated/module/players/shot_units.h"
#include "generated/module/tests/shot_fixture.h"

namespace orvane::module::slot_unit_shots_test {
namespace {

// Fixed-point one: values carry 16 fraction bits, so 12 * kPx is 0xC0000 and 100 * kPx is
// 0x640000.
constexpr int32_t kPx = 0x10000;

// ---- Stage level ------------------------------------------------------------

class StageLevelTest : public ModuleTest {
 protected:
  // The level update finds its block through the guest pointer, so the address is stored before a
  // test calls it. The callback walk is registered without a body: the tests look at how often it
  // was called and with what, and the two player terms stay as each test sets them.
  StageLevelTest() : ModuleTest(kSelaNormalBuild) {
    game_ = Alloc(4096);
    SetWord(sym::GameBlockPointer, game_);
    RegisterRoutine(ThisImage(), sym::RunCallbackSlotB);
  }
  // The status byte holds 8 bits while the level word holds 32, so a level above 255 shows here as
  // its low byte.
  uint8_t FlowByte() { return StatusBytes(Guest()).stage_byte; }
  uint32_t game_ = 0;
};

// One level update: mode, top word, base and frame count as they stand before the call, then the
// level expected after it. The frame count goes in as the value before the call's own increment.
struct LevelCase {
  const char* name;
  uint32_t mode, top_word;
  int32_t base;
  uint32_t frames_before;
  uint32_t level;
};

class StageLevelModeTest : public StageLevelTest, public ::testing::WithParamInterface<LevelCase> {};

// Runs one update and checks each place the level goes to: the full word, the status byte cut to 8
// bits, and the frame count, which goes up by one in every mode. The 0x1F0 row tells word and byte
// apart, since its byte is 0xF0.
TEST_P(StageLevelModeTest, TheModeSetsTheLimit) {
  const LevelCase& k = GetParam();
  const GameBlock b(game_);
  b->mode = k.mode;
  b.level_top_word() = k.top_word;
  b->level_base = k.base;
  b->level_frames = k.frames_before;
  Call(sym::UpdateStageLevel);
  EXPECT_EQ(WordAt(sym::DifficultyLevel), k.level);
  EXPECT_EQ(FlowByte(), static_cast<uint8_t>(k.level));
  EXPECT_EQ(b->level_frames.get(), k.frames_before + 1);
  // The players' terms are gathered by one walk per update. It is handed the block and the address
  // of the term routine, so a second walk or another routine would fail here.
  const auto walks = CallsOf(sym::RunCallbackSlotB);
  ASSERT_EQ(walks.size(), 1u);
  EXPECT_EQ(walks[0].r[0], game_);
  EXPECT_EQ(walks[0].r[1], Addr(sym::PlayerLevelTerm));
}

// Mode 0 adds 224 and stops at 240: 10 gives 234, and 20 would give 244. With the top word set, or
// in modes 1 and 2, the level is 255 whatever the base. Mode 3 keeps 0x1F0 unlimited. In the last
// row the count goes from 1023 to 1024 before it is divided by 512, so it adds 2 and 5 becomes 7;
// dividing first would give 6.
INSTANTIATE_TEST_SUITE_P(
    Modes, StageLevelModeTest,
    ::testing::Values(LevelCase{"PlainModeRaisedBy224", 0, 0, 10, 0, 234},
                      LevelCase{"PlainModeStopsAt240", 0, 0, 20, 0, 240},
                      LevelCase{"PlainModeWithTopWordIs255", 0, 1, 10, 0, 255},
                      LevelCase{"SecondModeIs255", 1, 0, 3, 0, 255}, LevelCase{"ThirdModeIs255", 2, 0, 3, 0, 255},
                      LevelCase{"FurtherModeKeepsTheSum", 3, 0, 0x1F0, 0, 0x1F0},
                      LevelCase{"FramesAddOneEvery512", 3, 0, 5, 1023, 7}),
    RowName<LevelCase>);

// The terms are compared as signed numbers: of -4 and 2 the update takes 2, so base 5 gives 7. An
// unsigned comparison would pick the -4.
TEST_F(StageLevelTest, TheLargerTermCountsAndTheFreezeStopsEverything) {
  const GameBlock b(game_);
  b->mode = 3;
  b->level_base = 5;
  SetWord(sym::LevelTermPlayer0, static_cast<uint32_t>(-4));
  SetWord(sym::LevelTermPlayer1, 2);
  Call(sym::UpdateStageLevel);
  EXPECT_EQ(WordAt(sym::DifficultyLevel), 7u);

  // 99 is a marker that no update here would produce. Finding it again, with the frame count still
  // at 1 from the first call, shows that a paused update writes neither word.
  SetWord(sym::ModulePauseWord, 1);
  SetWord(sym::DifficultyLevel, 99);
  Call(sym::UpdateStageLevel);
  EXPECT_EQ(WordAt(sym::DifficultyLevel), 99u);
  EXPECT_EQ(b->level_frames.get(), 1u);
}

// The reset is given non-zero frames and terms so that clearing them can be seen. The value it
// finds goes to four places: the return value, the block's base, the level word and the status
// byte.
TEST_F(StageLevelTest, TheStartReadsTheRowsFirstColumnAndTheResetClearsTheTerms) {
  const GameBlock b(game_);
  b->mode = 1;
  b->stage = 2;
  b.sound_hold() = 0;
  // Each stage has four rows, one per mode, and each row four words. Stage 2 in mode 1 is row 9,
  // whose first column is word 36. The 88 in word 37 would come back if the wrong column were
  // read.
  const uint32_t row = 4 * 2 + 1;
  SetWord(sym::LevelTable, 77, 4 * row);
  SetWord(sym::LevelTable, 88, 4 * row + 1);
  b->level_frames = 9;
  SetWord(sym::LevelTermPlayer0, 3);
  SetWord(sym::LevelTermPlayer1, 4);
  EXPECT_EQ(Call<uint32_t>(sym::ResetStageParameter), 77u);
  EXPECT_EQ(b->level_base.get(), 77);
  EXPECT_EQ(WordAt(sym::DifficultyLevel), 77u);
  EXPECT_EQ(FlowByte(), 77u);
  EXPECT_EQ(b->level_frames.get(), 0u);
  EXPECT_EQ(WordAt(sym::LevelTermPlayer0), 0u);
  EXPECT_EQ(WordAt(sym::LevelTermPlayer1), 0u);
}

// ---- Score award with effect --------------------------------------------------

class AwardTest : public ModuleTest {
 protected:
  // The player record lies inside the game block at the build's own offset and points back to that
  // block. The second player's record, which the effect cases also set, is a different offset in
  // the same allocation.
  AwardTest() : ModuleTest(kSelaNormalBuild) {
    RegisterRoutine(ThisImage(), sym::AddScore);
    RegisterRoutine(ThisImage(), sym::SpawnEffect);
    block_ = Alloc(4096);
    record_ = block_ + Build().player_block_a;
    Record()->game_block = block_;
    entry_ = Alloc(40);
    node_ = Alloc(104);
    position_ = Words({static_cast<uint32_t>(12 * kPx), static_cast<uint32_t>(34 * kPx)});
  }
  gp<SlotPlayerRecord> Record() { return gp<SlotPlayerRecord>(record_); }
  // A four-word message. Its last word is the address of the hit entry, and 0 there means the
  // message has none.
  uint32_t Message(uint32_t entry) { return Words({1, 5, 0, entry}); }
  void Award(uint32_t entry, uint32_t level, uint32_t show) {
    Call(sym::AwardScoreWithEffect, Message(entry), record_, level, position_, show);
  }
  uint32_t block_ = 0, record_ = 0, entry_ = 0, node_ = 0, position_ = 0;
};

// Without an entry the award ends before both of its effects: no points and no effect, although
// show is 1.
TEST_F(AwardTest, AMessageWithoutAnEntryDoesNothing) {
  Award(0, 3, 1);
  EXPECT_TRUE(CallsOf(sym::AddScore).empty());
  EXPECT_TRUE(CallsOf(sym::SpawnEffect).empty());
}

// The entry links its node at +28. A non-zero word at +24 of the entry is copied to +64 of the
// node, while a zero leaves the node's 9 in place. Points go out both times: level 4 gives 50 and
// level 0 gives 10, which fits ten points for each level plus ten.
TEST_F(AwardTest, TheHandOverReachesAnExistingNodeAndThePointsGoUnconditionally) {
  Poke<uint32_t>(entry_ + 28, node_);
  Poke<uint32_t>(node_ + 28, 1);  // a tagged shape: the base build would credit nothing
  Poke<uint32_t>(node_ + 64, 9);
  Award(entry_, 4, 0);  // word +24 is 0: the node keeps its word
  EXPECT_EQ(Peek<uint32_t>(node_ + 64), 9u);
  Poke<uint32_t>(entry_ + 24, 0x55);
  Award(entry_, 0, 0);
  EXPECT_EQ(Peek<uint32_t>(node_ + 64), 0x55u);
  const auto scores = CallsOf(sym::AddScore);
  ASSERT_EQ(scores.size(), 2u);
  EXPECT_EQ(scores[0].r[0], record_);
  EXPECT_EQ(scores[0].r[1], 50u);
  EXPECT_EQ(scores[1].r[1], 10u);
  EXPECT_TRUE(CallsOf(sym::SpawnEffect).empty());
}

// One award at level 2. The inputs are the record's flag, the caller's show argument, the link
// word and word 12 of both records. The last three fields say whether an effect appears, of which
// kind, and whether it is handed the record as its owner.
struct EffectCase {
  const char* name;
  uint32_t cost_flag, show, link, first_word_12, second_word_12;
  bool spawned;
  uint32_t kind;
  bool owned;
};

class AwardEffectTest : public AwardTest, public ::testing::WithParamInterface<EffectCase> {};

// The entry here has no node, which must not hold back the points. The position reaches the effect
// through the shared creation words and not as an argument, so both the recorded call and those
// words are checked.
TEST_P(AwardEffectTest, TheEffectsKindAndOwner) {
  const EffectCase& k = GetParam();
  Record()->cost_flag = k.cost_flag;
  Record()->link_word = k.link;
  Record()->word_12 = k.first_word_12;
  gp<SlotPlayerRecord>(block_ + Build().player_block_b)->word_12 = k.second_word_12;
  Award(entry_, 2, k.show);
  ASSERT_EQ(CallsOf(sym::AddScore).size(), 1u);  // no node: the points all the same
  const auto effects = CallsOf(sym::SpawnEffect);
  ASSERT_EQ(effects.size(), k.spawned ? 1u : 0u);
  // With no effect there is no recorded call to read, and effects[0] would be out of range.
  if (!k.spawned) return;
  EXPECT_EQ(effects[0].r[0], k.kind);
  EXPECT_EQ(effects[0].r[1], 125u);
  EXPECT_EQ(effects[0].r[2], k.owned ? record_ : 0u);
  const CreationWords& spawn = *gp<CreationWords>(Addr(sym::EffectSpawnBlock));
  EXPECT_EQ(spawn.x.get(), 12 * kPx);
  EXPECT_EQ(spawn.y.get(), 34 * kPx);
  EXPECT_EQ(spawn.number.get(), 125u);
  EXPECT_EQ(spawn.kind.get(), k.kind);
}

// The cost flag decides first: it spawns kind 4 with an owner even though show is 0. Otherwise
// show 0 means no effect, whatever the other words say. With show set, the link word or word 12 of
// either record is enough for kind 5, and kind 4 is left when all three are 0.
INSTANTIATE_TEST_SUITE_P(Kinds, AwardEffectTest,
                         ::testing::Values(EffectCase{"CostFlagFollowsTheRecord", 1, 0, 1, 0, 0, true, 4, true},
                                           EffectCase{"NoShowNoEffect", 0, 0, 1, 1, 1, false, 0, false},
                                           EffectCase{"LinkedIsFive", 0, 1, 1, 0, 0, true, 5, false},
                                           EffectCase{"FirstRecordWordIsFive", 0, 1, 0, 1, 0, true, 5, false},
                                           EffectCase{"SecondRecordWordIsFive", 0, 1, 0, 0, 1, true, 5, false},
                                           EffectCase{"NoneIsFour", 0, 1, 0, 0, 0, true, 4, false}),
                         RowName<EffectCase>);

// ---- Work records ---------------------------------------------------------------

class WorkTableTest : public ModuleTest {
 protected:
  WorkTableTest() : ModuleTest(kSelaNormalBuild) { RegisterRoutine(ThisImage(), sym::PushSoundCommandE); }
  // Each table holds one record per unit, and the strides differ: 3368, 2352 and 628 bytes. Inside
  // a record the slots are 128 bytes apart, with the record's own words behind them.
  uint32_t TableA(uint32_t unit) { return Addr(sym::PlayerWorkTableA) + 3368 * unit; }
  uint32_t TableB(uint32_t unit) { return Addr(sym::PlayerWorkTableB) + 2352 * unit; }
  uint32_t TableC(uint32_t unit) { return Addr(sym::PlayerWorkTableC) + 628 * unit; }
};

// Fills unit 1's records in all three tables and clears them through the ship's slot clearing. Any
// slot state but 0 becomes 4 and loses its word at +120, so states 1, 3 and 4 end alike and a free
// slot keeps its 0xAB.
TEST_F(WorkTableTest, TheResetsFadeBusySlotsOfTheUnitsRecordsAndClearTheirWords) {
  const uint8_t states[4] = {0, 1, 3, 4};
  for (uint32_t table : {TableA(1), TableB(1), TableC(1)}) {
    for (uint32_t k = 0; k < 4; ++k) {
      Poke<uint8_t>(table + 128 * k + 2, states[k]);
      Poke<uint32_t>(table + 128 * k + 120, 0xAB);
    }
  }
  Poke<uint32_t>(TableA(1) + 544, 1);
  Poke<uint32_t>(TableB(1) + 520, 1);
  Poke<uint32_t>(TableB(1) + 620, 7);
  Poke<uint32_t>(TableB(1) + 624, 8);
  Poke<uint32_t>(TableC(1) + 524, 1);
  // Set in unit 0's record as a guard: a clearing with a wrong stride or unit number would reach
  // it.
  Poke<uint32_t>(TableA(0) + 544, 1);
  // The clearing is given a unit block of which only byte +1, the unit's number, is filled in.
  const uint32_t unit = Alloc(16);
  Poke<uint8_t>(unit + 1, 1);
  Call(sym::ClearShipUnitSlots, unit);  // the ship's slot clearing
  for (uint32_t table : {TableA(1), TableB(1), TableC(1)}) {
    EXPECT_EQ(Peek<uint8_t>(table + 2), 0u);
    EXPECT_EQ(Peek<uint32_t>(table + 120), 0xABu);  // free: untouched
    for (uint32_t k = 1; k < 4; ++k) {
      EXPECT_EQ(Peek<uint8_t>(table + 128 * k + 2), 4u);
      EXPECT_EQ(Peek<uint32_t>(table + 128 * k + 120), 0u);
    }
  }
  EXPECT_EQ(Peek<uint32_t>(TableA(1) + 544), 0u);
  EXPECT_EQ(Peek<uint32_t>(TableB(1) + 520), 0u);
  EXPECT_EQ(Peek<uint32_t>(TableB(1) + 620), 0u);
  EXPECT_EQ(Peek<uint32_t>(TableB(1) + 624), 0u);
  EXPECT_EQ(Peek<uint32_t>(TableC(1) + 524), 0u);
  EXPECT_EQ(Peek<uint32_t>(TableA(0) + 544), 1u);  // unit 0's record is another
}

// The accessors run where the game reaches the base accessors of the option
// blocks, at their symbols; the calls go there.
TEST_F(WorkTableTest, TheStopKeepsTheListUnlessRunningAndAlwaysSounds) {
  // Only a run word of exactly 1 clears the two list words; 0 and 2 both leave them at 5 and 6.
  // The run word itself ends at 0 in each case, and each call sends a sound, hence three sounds
  // for three rounds.
  for (uint32_t run : {0u, 1u, 2u}) {
    Poke<uint32_t>(TableB(1) + 520, run);
    Poke<uint32_t>(TableB(1) + 620, 5);
    Poke<uint32_t>(TableB(1) + 624, 6);
    Call(sym::EndType3Hold, 1u);
    EXPECT_EQ(Peek<uint32_t>(TableB(1) + 520), 0u);
    EXPECT_EQ(Peek<uint32_t>(TableB(1) + 620), run == 1 ? 0u : 5u);
    EXPECT_EQ(Peek<uint32_t>(TableB(1) + 624), run == 1 ? 0u : 6u);
  }
  const auto sounds = CallsOf(sym::PushSoundCommandE);
  ASSERT_EQ(sounds.size(), 3u);
  EXPECT_EQ(sounds[0].r[0], 1u);
}

// The position readers return a slot's words +16 and +20 through two output addresses. Each
// expected number is different, so a mixed-up table, unit or slot shows. The list word is indexed
// from +620 in steps of four: index 2 is +628, which holds 33.
TEST_F(WorkTableTest, TheReadersAndTheTableCSwitches) {
  Poke<int32_t>(TableA(1) + 128 * 2 + 16, 11);
  Poke<int32_t>(TableA(1) + 128 * 2 + 20, 12);
  Poke<int32_t>(TableB(0) + 128 * 3 + 16, 21);
  Poke<int32_t>(TableB(0) + 128 * 3 + 20, 22);
  Poke<uint32_t>(TableB(1) + 620, 31);
  Poke<uint32_t>(TableB(1) + 628, 33);
  const uint32_t out = Alloc(8);
  Call(sym::GetType1OptionPosition, 1u, 2u, out, out + 4);
  EXPECT_EQ(Peek<int32_t>(out), 11);
  EXPECT_EQ(Peek<int32_t>(out + 4), 12);
  Call(sym::GetType3OptionPosition, 0u, 3u, out, out + 4);
  EXPECT_EQ(Peek<int32_t>(out), 21);
  EXPECT_EQ(Peek<int32_t>(out + 4), 22);
  EXPECT_EQ(Call<uint32_t>(sym::GetType3LockTarget, 1u), 31u);
  EXPECT_EQ(Call<uint32_t>(sym::GetType3LockSlot, 1u, 2u), 33u);

  // Starting the hold also clears the word at +516, so a 9 left there must be gone afterwards.
  // Ending the hold drops the run word at +524 again.
  Poke<uint32_t>(TableC(1) + 516, 9);
  Call(sym::StartType0Hold, 1u);
  EXPECT_EQ(Peek<uint32_t>(TableC(1) + 524), 1u);
  EXPECT_EQ(Peek<uint32_t>(TableC(1) + 516), 0u);
  Call(sym::EndType0Hold, 1u);
  EXPECT_EQ(Peek<uint32_t>(TableC(1) + 524), 0u);
}

// The curve is a cubic whose parameter runs from 0 to 128. The ends give the first and last point,
// and the middle weighs the four points 1, 3, 3, 1 over 8: x is (10 + 1500 + 2100 + 2000) / 8 =
// 701 and y is 6250 / 8 = 781, both cut to whole numbers.
TEST_F(WorkTableTest, TheCurveRunsFromItsFirstToItsLastPoint) {
  // A leading word of 1, then four points as x, y pairs: nine words or 36 bytes, the same size as
  // the curves stored in a table B record.
  const uint32_t curve = Words({1, 10, 2047, 500, 600, 700, 800, 2000, 3});
  const uint32_t out = Alloc(8);
  const struct {
    uint32_t t, x, y;
  } rows[] = {{0, 10, 2047}, {128, 2000, 3}, {64, (10 + 3 * 500 + 3 * 700 + 2000) / 8, (2047 + 3 * 600 + 3 * 800 + 3) / 8}};
  for (const auto& row : rows) {
    EXPECT_EQ(Call<uint32_t>(sym::EvaluateCurve, row.t, out, curve), 1u);
    EXPECT_EQ(Peek<uint32_t>(out), row.x) << row.t;
    EXPECT_EQ(Peek<uint32_t>(out + 4), row.y) << row.t;
  }
}

// ---- Curve shots --------------------------------------------------------------

constexpr uint32_t kUnit = 1;
// The two sprite tables start far apart, so a sprite number tells which table it came from.
constexpr uint32_t kBodyBase = 1000, kGlowBase = 2000;

class CurveShotTest : public ShotUnitTest {
 protected:
  // Sets up what a shot step reads: the unit's slot in a record, two sprite tables, the colour
  // ramps and the level colours. Ramp entries carry their own index in the low digits, so a colour
  // read back from a draw command names the entry used. The ramps need 65 entries because the halo
  // that indexes them can reach 64 itself.
  CurveShotTest() : ShotUnitTest(kSelaNormalBuild) {
    record_ = Alloc(sizeof(SlotPlayerRecord));
    gp<SlotPlayerRecord>(record_)->slot(kUnit).vx = 3 * kPx;
    gp<SlotPlayerRecord>(record_)->slot(kUnit).x = 70 * kPx;
    gp<SlotPlayerRecord>(record_)->game_block = game_;
    SpriteTable(sym::BodySpriteBase, kBodyBase);
    SpriteTable(sym::GlowSpriteBase, kGlowBase);
    for (uint32_t i = 0; i <= 64; ++i) {
      SetWord(sym::StageUnitARampA, 0xA000 + i, i);
      SetWord(sym::StageUnitARampB, 0xB000 + i, i);
    }
    for (uint32_t l = 0; l < 8; ++l) SetWord(sym::CurveShotLevelColours, 0xC000 + l, l);
    link_ = Words({0, 0, 0, 1});  // curve entry and work slot 1
    // A fixed answer that no test sets up otherwise, so a heading of 0x1234 can only have come
    // from this call.
    RegisterRoutine(ThisImage(), sym::AngleStep, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0x1234; });
    RegisterRoutine(ThisImage(), sym::AddScore);
    RegisterRoutine(ThisImage(), sym::SpawnEffect);
  }
  // A shot of the tested unit with only the fields a step needs. Callers set started and state
  // themselves: left at 0, started makes the step go through its launch set-up first.
  gp<ShotSlot> Shot(uint8_t curve_flag, uint32_t level) {
    const gp<ShotSlot> shot(Alloc(sizeof(ShotSlot)));
    shot->player = kUnit;
    shot->player_record = record_;
    shot->option_link = link_;
    shot->curve_flag = curve_flag;
    shot->level = static_cast<uint8_t>(level);
    shot->sprite_set = 1;
    shot->speed = 64;
    shot->x = 100 * kPx;
    shot->y = 200 * kPx;
    shot->reload = 2;
    shot->countdown = 2;
    return shot;
  }
  // A hit entry with a node linked at +28, the chain through which a shot reaches its hit box.
  uint32_t Body() {
    const uint32_t body = Alloc(40), node = Alloc(104);
    Poke<uint32_t>(body + 28, node);
    return body;
  }
  // The step answers 1 while the shot keeps its slot and 0 once it is to be removed.
  uint32_t Step(gp<ShotSlot> shot) { return Call<uint32_t>(sym::StepCurveShot, shot.address()); }
  uint32_t record_ = 0, link_ = 0;
};

// The flash takes its place on the first frame and moves with the slot on the nine after it: 100 +
// 9 * 3 = 127 units. By the tenth frame the countdown is 0 and the node has its damage and hit
// box. The box's two values, 6 and 9, each fill two neighbouring words.
TEST_F(CurveShotTest, TheLaunchFlashLastsTenFramesTrailsTheSlotAndThenSetsTheNode) {
  const gp<ShotSlot> shot = Shot(0, 2);
  shot->flash_sprite = 500;
  shot->body = Body();
  shot->damage = 42;
  SetWord(sym::PatternHitBoxA, Words({6, 9}), 2);
  for (int frame = 0; frame < 10; ++frame) {
    sprites.clear();
    ASSERT_EQ(Step(shot), 1u);
    ASSERT_FALSE(sprites.empty());
    EXPECT_EQ(sprites[0].layer, 151u);
    EXPECT_EQ(Header(sprites[0].command) & 0x03FFFF00u, 0x0221FF00u);
  }
  EXPECT_EQ(shot->launch_countdown, 0);
  const uint32_t node = Peek<uint32_t>(shot->body + 28);
  EXPECT_EQ(Peek<uint32_t>(node + 60), shot.address() + 8);
  EXPECT_EQ(Peek<uint32_t>(node + 48), 42u);
  EXPECT_EQ(Peek<uint32_t>(node + 32), 6u);
  EXPECT_EQ(Peek<uint32_t>(node + 36), 6u);
  EXPECT_EQ(Peek<uint32_t>(node + 40), 9u);
  EXPECT_EQ(Peek<uint32_t>(node + 44), 9u);
  EXPECT_EQ(shot->flash_x.get(), 100 * kPx + 9 * 3 * kPx);  // nine frames trailing the slot by 3
  // The eleventh frame draws the shot itself, so its first sprite no longer lies on the flash's
  // layer.
  sprites.clear();
  Step(shot);
  EXPECT_NE(sprites[0].layer, 151u);
}

// The link names work slot 1 of table B, so the shot takes x from there and moves from 100 to 55
// in one step. The halo is 0, which picks entry 0 of both ramps: 0xA000 for the body and 0xB000
// for the glow.
TEST_F(CurveShotTest, AStraightShotDrawsItsLayersAndKeepsToItsSlotsX) {
  Poke<int32_t>(Addr(sym::PlayerWorkTableB) + 2352 * kUnit + 128 * 1 + 16, 55 * kPx);
  const gp<ShotSlot> shot = Shot(0, 3);
  shot->started = 1;
  shot->state = kShotFlying;
  SetWord(sym::StageFrameCounter, 0);
  shot->frame = 0;  // frame counter + unit + frame is odd: the glow shows
  const uint32_t flagged = Flagged();
  ASSERT_EQ(Step(shot), 1u);
  // Body, glow, overlay, straight mark, overlay glow.
  ASSERT_EQ(sprites.size(), 5u);
  EXPECT_EQ(sprites[0].layer, 150u);
  EXPECT_EQ(Peek<uint32_t>(sprites[0].command + 48), 0xA000u);
  EXPECT_EQ(sprites[1].layer, 150u);
  EXPECT_EQ(Header(sprites[1].command) & 0x03FFFF00u, 0x0221FF00u);
  EXPECT_EQ(Peek<uint32_t>(sprites[1].command + 48), 0xB000u);
  EXPECT_EQ(sprites[2].layer, 154u);
  EXPECT_EQ(Header(sprites[2].command) & 0x03FFFF00u, 0x02138000u);
  EXPECT_EQ(sprites[3].id, 397u);
  EXPECT_EQ(Peek<uint32_t>(sprites[3].command + 48), 0x807030u);
  EXPECT_EQ(Peek<uint32_t>(sprites[4].command + 48), 0x8080A0u);
  EXPECT_EQ(Flagged() - flagged, 4u);
  EXPECT_EQ(shot->x.get(), 55 * kPx);
  EXPECT_EQ(shot->path_t.get(), 0);  // a straight shot leaves t alone
}

// The halo rises by 5 a frame from 4: 9, 14, and after twelve frames exactly 64, where it stays.
// It falls by 13 a frame and stops at 0, so 5 must not wrap below zero.
TEST_F(CurveShotTest, TheHaloRisesWhileTheListWordIsSetAndFallsAfter) {
  const gp<ShotSlot> shot = Shot(1, 7);
  shot->started = 1;
  shot->state = kShotFlying;
  shot->halo = 4;
  Poke<uint32_t>(Addr(sym::PlayerWorkTableB) + 2352 * kUnit + 620, 1);
  std::vector<uint32_t> levels;
  for (int frame = 0; frame < 14; ++frame) {
    // Path and height are put back before each step. Otherwise fourteen frames of flight could end
    // the shot before the halo has been watched to its top.
    shot->path_t = 0;
    shot->y = 200 * kPx;
    Step(shot);
    levels.push_back(shot->halo);
  }
  EXPECT_EQ(levels[0], 9u);
  EXPECT_EQ(levels[1], 14u);
  EXPECT_EQ(levels[11], 64u);
  EXPECT_EQ(levels[13], 64u);
  Poke<uint32_t>(Addr(sym::PlayerWorkTableB) + 2352 * kUnit + 620, 0);
  Step(shot);
  EXPECT_EQ(shot->halo, 64u - 13u);
  shot->halo = 5;
  Step(shot);
  EXPECT_EQ(shot->halo, 0u);
}

// A step at this speed moves the path on by 2, as the active-curve test shows, so 127 becomes 129
// and passes the end at 128. The shot keeps its slot and returns 1, but undrawn and with its end
// routine set. Without an entry there is no word +8 to clear.
TEST_F(CurveShotTest, APathPastItsEndEndsTheFlightWithOrWithoutAnEntry) {
  for (bool with_entry : {true, false}) {
    const gp<ShotSlot> shot = Shot(1, 2);
    shot->started = 1;
    shot->state = kShotFlying;
    shot->path_t = 127;
    shot->body = with_entry ? Body() : 0;
    if (with_entry) Poke<uint32_t>(shot->body + 8, 1);
    sprites.clear();
    EXPECT_EQ(Step(shot), 1u);
    EXPECT_EQ(shot->routine.get(), Addr(sym::EndCurveShot));
    EXPECT_EQ(shot->started, 0);
    EXPECT_TRUE(sprites.empty());
    if (with_entry) {
      EXPECT_EQ(Peek<uint32_t>(shot->body + 8), 0u);
    }
  }
}

TEST_F(CurveShotTest, AnActiveCurvePlacesTheShotOnItAndFacesItAlong) {
  // The curves follow the record's other words at +636, one of 36 bytes for each work slot.
  const uint32_t curve = Addr(sym::PlayerWorkTableB) + 2352 * kUnit + 636 + 36 * 1;
  // All four points are the same, so the shot must land on (10, 20) for any parameter. This keeps
  // the position check independent of how far the path moved.
  const uint32_t points[9] = {1, 10, 20, 10, 20, 10, 20, 10, 20};
  for (uint32_t i = 0; i < 9; ++i) Poke<uint32_t>(curve + 4 * i, points[i]);
  const gp<ShotSlot> shot = Shot(1, 2);
  shot->started = 1;
  shot->state = kShotFlying;
  Step(shot);
  EXPECT_EQ(shot->path_t.get(), 2);
  EXPECT_EQ(shot->x.get(), 10 * kPx);
  EXPECT_EQ(shot->y.get(), 20 * kPx);
  EXPECT_EQ(shot->heading.get(), 0x1234);
}

// 0x1580000 is 344 units. With speed 0 the shot stays exactly on that line, which shows that the
// limit itself already counts as outside.
TEST_F(CurveShotTest, AtTheFloorTheShotIsRemovedUndrawn) {
  const gp<ShotSlot> shot = Shot(0, 2);
  shot->started = 1;
  shot->y = 0x1580000;
  shot->speed = 0;
  EXPECT_EQ(Step(shot), 0u);
  EXPECT_TRUE(sprites.empty());
}

// The report takes both hit points, so the shot is spent: its entry's word +8 is cleared and the
// end routine set. As the halo is 5 the award is asked to show its effect. The struck entry equals
// the unit's list word, and the shot's mark receives it.
TEST_F(CurveShotTest, AHitScoresWithTheEffectAndSpendsAMarkedShot) {
  const gp<ShotSlot> shot = Shot(1, 3);
  shot->state = kShotFlying;
  shot->hit_points = 2;
  shot->halo = 5;
  shot->body = Body();
  Poke<uint32_t>(shot->body + 8, 1);
  const uint32_t other = Body();
  Poke<uint32_t>(Addr(sym::PlayerWorkTableB) + 2352 * kUnit + 620, other);  // word j = 1 / 2 = 0
  EXPECT_EQ(Call<uint32_t>(sym::HitCurveShot, Report(2, other), 0u, shot.address()), 1u);
  // The library's award takes the player, the level, the shot's position and
  // the effect, asked for while the halo is up.
  const auto awards = CallsOf(sym::AwardScoreWithEffect);
  ASSERT_EQ(awards.size(), 1u);
  EXPECT_EQ(awards[0].r[1], record_);
  EXPECT_EQ(awards[0].r[2], 3u);
  EXPECT_EQ(awards[0].r[3], shot.address() + offsetof(ShotSlot, x));
  EXPECT_EQ(awards[0].r[4], 1u);
  EXPECT_EQ(shot->mark.get(), other);
  EXPECT_EQ(Peek<uint32_t>(shot->body + 8), 0u);
  EXPECT_EQ(shot->routine.get(), Addr(sym::EndCurveShot));
  EXPECT_EQ(shot->hit_effect.get(), 4);
  EXPECT_TRUE(CallsOf(sym::SpawnParticle).empty());

  // Spent without an entry of its own: nothing is written through none.
  const gp<ShotSlot> bare = Shot(1, 3);
  bare->state = kShotFlying;
  bare->hit_points = 1;
  EXPECT_EQ(Call<uint32_t>(sym::HitCurveShot, Report(1, 0), 0u, bare.address()), 1u);
  EXPECT_EQ(bare->routine.get(), Addr(sym::EndCurveShot));
}

// A hit on a shot that is not flying is still answered with 1, but it costs no hit points and
// gives no award. A new shot gets its effect word set to 4 only if it was 0: the 2 in the last row
// stays. A spent shot's word is left alone.
TEST_F(CurveShotTest, OnlyAFlyingShotScoresAndTheSparkWordIsSetOnce) {
  const struct {
    int8_t state;
    int32_t spark_before, spark_after;
  } rows[] = {{kShotNew, 0, 4}, {kShotSpent, 0, 0}, {kShotNew, 2, 2}};
  for (const auto& row : rows) {
    const gp<ShotSlot> shot = Shot(1, 3);
    shot->state = row.state;
    shot->hit_points = 5;
    shot->hit_effect = row.spark_before;
    EXPECT_EQ(Call<uint32_t>(sym::HitCurveShot, Report(1, Body()), 0u, shot.address()), 1u);
    EXPECT_EQ(shot->hit_points.get(), 5);
    EXPECT_EQ(shot->hit_effect.get(), row.spark_after);
  }
  EXPECT_TRUE(CallsOf(sym::AwardScoreWithEffect).empty());
}

// ---- Curve volley ---------------------------------------------------------------

class CurveVolleyTest : public CurveShotTest {
 protected:
  CurveVolleyTest() {
    // One pattern of two shots. Each pair in the strength table is damage 7 and hit points 3,
    // while the power value 50 is kept far from 7 so that the damage shows which of the two tables
    // it came from.
    constexpr uint32_t kPattern = 2;
    Poke<uint8_t>(Addr(sym::PatternSlotCountA) + kPattern, 2);
    SetWord(sym::PatternSlotDataA, Words({(12u << 16) | 30u, (12u << 16) | 30u}), kPattern);
    SetWord(sym::PatternTypeRecordsA, Words({1, 0, 1, 0}), kPattern);
    SetWord(sym::PatternOffsetsA, Words({0, 0, 0, 0, 0, 0}), kPattern);
    SetWord(sym::PatternStrengthA, Words({7, 3, 7, 3}), kPattern);
    SetWord(sym::PatternPowerA, 50, kPattern);
    Poke<uint8_t>(player_ + 1, 0);  // player index 0
  }
  // Fills the request word by word at its guest offsets: player, pattern row, selector and curve
  // flag first, then the start position, and the unit and its link at +32 and +36. Only the curve
  // flag and the selector vary between the tests.
  uint32_t Volley(uint16_t curve_flag, int16_t selector) {
    const uint32_t request = Alloc(sizeof(ShotRequest));
    Poke<uint32_t>(request, player_);
    Poke<uint16_t>(request + 4, 2);
    Poke<int16_t>(request + 8, selector);
    Poke<uint16_t>(request + 10, curve_flag);
    Poke<int32_t>(request + 16, 100 * kPx);
    Poke<int32_t>(request + 20, 300 * kPx);
    Poke<uint32_t>(request + 32, kUnit);
    Poke<uint32_t>(request + 36, link_);
    return Call<uint32_t>(sym::SpawnCurveShotVolley, request);
  }
  // Looks up the n-th occupied slot of the unit's group and gives a null pointer when fewer are in
  // use. Callers assert the result before reading through it.
  gp<ShotSlot> Placed(uint32_t n) {
    const ShotGroup group = ShotGroupOf(Guest(), kStageUnitAShape, 4 * kUnit);
    uint32_t seen = 0;
    for (uint32_t s = 0; s < 24; ++s) {
      if (group.slot(s)->state != kShotFree && seen++ == n) return group.slot(s);
    }
    return gp<ShotSlot>(0u);
  }
};

// Both shots of the volley are checked, yet a single sound goes out. Gate A stands at 3
// afterwards, which is the value the next test uses to show that a raised gate keeps a volley
// silent.
TEST_F(CurveVolleyTest, EveryShotCarriesTheUnitTheFlagAndTheHaloAndOneSoundGoesOut) {
  EXPECT_EQ(Volley(1, 0), 1u);
  for (uint32_t n = 0; n < 2; ++n) {
    const gp<ShotSlot> shot = Placed(n);
    ASSERT_TRUE(shot) << n;
    EXPECT_EQ(shot->player, kUnit);
    EXPECT_EQ(shot->curve_flag, 1u);
    EXPECT_EQ(shot->halo, 4u);
    EXPECT_EQ(shot->routine.get(), Addr(sym::StartStageObjectA));
    EXPECT_EQ(shot->option_link.get(), link_);
    EXPECT_EQ(shot->hit_points.get(), 3);
    EXPECT_EQ(shot->damage.get(), 7);
    const uint32_t node = Peek<uint32_t>(shot->body + 28);
    EXPECT_EQ(Peek<uint32_t>(node + 100), kUnit);
    EXPECT_EQ(Peek<uint32_t>(node + 28), 1u);
    EXPECT_EQ(Peek<uint32_t>(shot->body + 32), Addr(sym::HitCurveShot));
  }
  ASSERT_EQ(body_requests.size(), 2u);
  EXPECT_EQ(body_requests[0].list, 4u);  // the player's list, not the unit's
  ExpectOneSound(kUnit + 3, 86, 18, 16);
  EXPECT_EQ(WordAt(sym::SoundGateA), 3u);
}

// Each row breaks one condition of the sounding volley above: the selector, the curve flag, gate A
// or gate B. The gates are set again every round, because a volley that does sound raises gate A
// itself.
TEST_F(CurveVolleyTest, NoSoundForOtherSelectorsStraightVolleysOrARaisedGate) {
  const struct {
    uint16_t curve;
    int16_t selector;
    uint32_t gate_a, gate_b;
  } rows[] = {{1, 1, 0, 0}, {0, 0, 0, 0}, {1, 0, 3, 0}, {1, 0, 0, 1}};
  for (const auto& row : rows) {
    SetWord(sym::SoundGateA, row.gate_a);
    SetWord(sym::SoundGateB, row.gate_b);
    Volley(row.curve, row.selector);
  }
  EXPECT_TRUE(Sounds().empty());
}

// With the unit's list word set, damage is the pattern's power of 50 instead of the strength
// table's 7, and the launch damage takes the same value.
TEST_F(CurveVolleyTest, TheUnitsListWordGivesThePatternsValue) {
  Poke<uint32_t>(Addr(sym::PlayerWorkTableB) + 2352 * kUnit + 620, 1);
  Volley(0, 0);
  const gp<ShotSlot> shot = Placed(0);
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->damage.get(), 50);
  EXPECT_EQ(shot->launch_damage.get(), 50);
  EXPECT_EQ(shot->curve_flag, 0u);
}

// A shot that gets no hit entry is still placed and handed its start routine; its body is then 0,
// and whatever reads it has to allow for that.
TEST_F(CurveVolleyTest, ShotsFlyWithoutAnEntryWhenTheListIsFull) {
  no_bodies = true;
  Volley(0, 0);
  const gp<ShotSlot> shot = Placed(0);
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->body.get(), 0u);
  EXPECT_EQ(shot->routine.get(), Addr(sym::StartStageObjectA));
}

// The pattern asks for two shots and the group starts at 20, so a count of 21 and not 22 shows
// that the second one met the limit.
TEST_F(CurveVolleyTest, TwoPlayersKeepTheFullLimit) {
  GameBlock(game_).players_in_game() = 2;
  GameBlock(game_).player_choice_mode() = 2;
  const ShotGroup group = ShotGroupOf(Guest(), kStageUnitAShape, 4 * kUnit);
  group.live(0) = 20;
  Volley(0, 0);
  EXPECT_EQ(group.live(0).get(), 21);
}

// ---- Homing shots ---------------------------------------------------------------

class HomingShotTest : public CurveShotTest {
 protected:
  // The turn double answers with its second argument, the wanted angle, so a homing shot faces its
  // target at once and the tests need no gradual turn.
  HomingShotTest() {
    SpriteTable(sym::StageUnitCFlightSprites, 3000);
    RegisterRoutine(ThisImage(), sym::TurnAngleToward, [](PPCContext& ctx, uint8_t*) { ctx.r3 = ctx.r4; });
  }
  // A flying shot for the homing step: bends 1 is still steering and bends 0 is past it. The
  // velocity of (2, -1) has two different parts, so the trail's x and y cannot be confused.
  gp<ShotSlot> Homing(int32_t bends, int32_t boost) {
    const gp<ShotSlot> shot = Shot(0, 2);
    shot->started = 1;
    shot->state = kShotFlying;
    shot->bends = bends;
    shot->speed_term = boost;
    shot->heading = 0;
    shot->vx = 2 * kPx;
    shot->vy = -kPx;
    return shot;
  }
  // Hides the curve shot's Step of the same name, so the tests below drive the homing routine.
  uint32_t Step(gp<ShotSlot> shot) { return Call<uint32_t>(sym::StepHomingShot, shot.address()); }
};

// The boost grows by 6 as long as it is below 161 before the step: 155 becomes 161, 160 goes past
// it to 166, and 161 stays. The shot aims at the x of the unit's slot, 70. That slot's y was left
// at 0 and the aim's y comes out at 480 units.
TEST_F(HomingShotTest, TheBoostGrowsTo161AndHomesOnTheUnitsSlot) {
  for (const auto& [before, after] : {std::pair{155, 161}, std::pair{160, 166}, std::pair{161, 161}}) {
    const gp<ShotSlot> shot = Homing(1, before);
    Step(shot);
    EXPECT_EQ(shot->speed_term.get(), after);
  }
  const auto aims = CallsOf(sym::AngleStep);
  ASSERT_FALSE(aims.empty());
  EXPECT_EQ(aims[0].r[0], static_cast<uint32_t>(70 * kPx));
  EXPECT_EQ(aims[0].r[1], 0x1E00000u);
}

TEST_F(HomingShotTest, ABoostLeftFromHomingKeepsTheVelocity) {
  const gp<ShotSlot> shot = Homing(0, 100);
  Step(shot);
  EXPECT_EQ(shot->vx.get(), 2 * kPx);
  EXPECT_EQ(shot->vy.get(), -kPx);
}

// A steering shot draws its body and four copies, five sprites. A coasting one adds a glow to each
// copy, nine in all, so the copies sit at every second index. Copy n lies n + 1 or n + 2 steps of
// velocity back. Copies fade 128, 120, 112, 104 when steering and 64, 62, 60, 58 when coasting,
// the glows 32, 28, 24, 20.
TEST_F(HomingShotTest, TheTrailCopiesSitBehindTheShot) {
  for (int32_t bends : {1, 0}) {
    sprites.clear();
    const gp<ShotSlot> shot = Homing(bends, bends ? 170 : 100);
    const uint32_t flagged = Flagged();
    ASSERT_EQ(Step(shot), 1u);
    // Read after the step, because the copies are placed from the position and velocity the step
    // leaves behind.
    const int32_t x = shot->x, y = shot->y, vx = shot->vx, vy = shot->vy;
    ASSERT_EQ(sprites.size(), bends ? 5u : 9u);
    EXPECT_EQ(sprites[0].layer, 150u);
    for (uint32_t n = 0; n < 4; ++n) {
      const int32_t k = static_cast<int32_t>(n) + (bends ? 1 : 2);
      const Sprite& copy = sprites[bends ? 1 + n : 1 + 2 * n];
      EXPECT_EQ(copy.x, x - k * vx);
      EXPECT_EQ(copy.y, y - k * vy);
      EXPECT_EQ(copy.layer, bends ? 149u : 150u);
      const uint32_t fade = bends ? 128 - 8 * n : 64 - 2 * n;
      EXPECT_EQ(Header(copy.command) & 0x03FFFF00u, 0x02230000u | fade << 8);
      EXPECT_EQ(Peek<uint32_t>(copy.command + 48), 0x807090u);
      if (!bends) {
        const Sprite& glow = sprites[2 + 2 * n];
        EXPECT_EQ(glow.id, 388u);
        EXPECT_EQ(Header(glow.command) & 0x03FFFF00u, 0x02210000u | (32 - 4 * n) << 8);
        EXPECT_EQ(Peek<uint32_t>(glow.command + 48), 0x204080u);
      }
    }
    EXPECT_EQ(Flagged() - flagged, bends ? 4u : 8u);
  }
}

// A shot not yet started has its countdown set to 10 and loses one in the same frame, hence 9. The
// other shot begins one unit past the limit; its upward move of one unit brings it just onto
// 0x1580000, which is still outside.
TEST_F(HomingShotTest, TheCountdownStartsAtTenAndALeavingShotIsNotDrawn) {
  const gp<ShotSlot> fresh = Homing(0, 100);
  fresh->started = 0;
  Step(fresh);
  EXPECT_EQ(fresh->launch_countdown, 9);
  const gp<ShotSlot> shot = Homing(0, 100);
  shot->y = 0x1580000 + kPx;
  sprites.clear();
  EXPECT_EQ(Step(shot), 0u);
  EXPECT_TRUE(sprites.empty());
}

// ---- Which library runs which version ----------------------------------------------

class SlotUnitBuildTest : public ModuleTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  SlotUnitBuildTest() : ModuleTest(*GetParam()) {}
};

// Runs for each library and checks the registrations against its name. A routine that a library
// does not run has no entry in its image, so RoutineOf gives null there.
TEST_P(SlotUnitBuildTest, OnlyTheSlotUnitsModuleRegistersItsShotsAndAccessors) {
  const std::string library = GetParam()->library;
  const bool slot_units = library == "orvane_sela_normal";
  const bool own = library.find("ambrel") != std::string::npos;
  for (CodeSymbol s : {sym::HitStageObjectA, sym::SpawnStageObjectsA}) {
    EXPECT_EQ(ThisImage().RoutineOf(s) != nullptr, !own);
  }
  // The third character's objects fly its own curve flight.
  EXPECT_NE(ThisImage().RoutineOf(sym::FlyStageObjectA), nullptr);
  // Every library scores its shots' hits, the third character's with its
  // own award, and the award with effect stands in every library too: the
  // third character's modules' own, the plain hit award elsewhere.
  EXPECT_NE(ThisImage().RoutineOf(sym::AwardHitScore), nullptr);
  EXPECT_NE(ThisImage().RoutineOf(sym::AwardScoreWithEffect), nullptr);
  EXPECT_EQ(ThisImage().RoutineOf(sym::EvaluateCurve) != nullptr, slot_units);
  // The work-record accessors are the base accessors of the option blocks,
  // one symbol each, which every library but the third character's two
  // registers (theirs have no type-0 hold).
  const struct {
    CodeSymbol accessor, base;
    bool type0;
  } accessors[] = {
      {sym::ReadWorkSlotPairA, sym::GetType1OptionPosition, false},
      {sym::ReadWorkSlotPairB, sym::GetType3OptionPosition, false},
      {sym::ReadWorkTableBWord, sym::GetType3LockTarget, false},
      {sym::ReadWorkTableBListWord, sym::GetType3LockSlot, false},
      {sym::StopWorkTableB, sym::EndType3Hold, false},
      {sym::StartWorkTableC, sym::StartType0Hold, true},
      {sym::ClearWorkTableC, sym::EndType0Hold, true},
  };
  for (const auto& a : accessors) {
    // The two names share one address. Registering or calling either of them therefore reaches the
    // same routine, and the base name alone is enough for the registration check.
    EXPECT_EQ(ThisImage().Address(a.accessor), ThisImage().Address(a.base));
    EXPECT_EQ(ThisImage().RoutineOf(a.base) != nullptr, !(a.type0 && own));
  }
}

// The base limits hold outside the slot units' module: mode 1 stops at 232.
TEST_P(SlotUnitBuildTest, TheStageLevelsSecondModeLimit) {
  const uint32_t game = Alloc(4096);
  SetWord(sym::GameBlockPointer, game);
  RegisterRoutine(ThisImage(), sym::RunCallbackSlotB);
  RegisterRoutine(ThisImage(), sym::PlayerLevelTerm);
  GameBlock(game)->mode = 1;
  // 300 lies above both limits, so the result shows the limit alone: 255 for the fixed top and 232
  // otherwise.
  GameBlock(game)->level_base = 300;
  Call(sym::UpdateStageLevel);
  EXPECT_EQ(WordAt(sym::DifficultyLevel), GetParam()->stage_level == StageLevelVersion::kFixedTop ? 255u : 232u);
}

INSTANTIATE_TEST_SUITE_P(Libraries, SlotUnitBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module::slot_unit_shots_test
