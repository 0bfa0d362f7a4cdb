// `StageUnitD`: the spawn with its slot choice, caps, counters, sound and
// the mends (no collision entry, patterns of more slots), the flight with
// its flash, drift, field and drawing, the hits with the option unit's mark,
// the break-up, and the walk's removal of finished shots.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "generated/module/math/random_angles.h"
#include "generated/module/players/shot_units.h"
#include "generated/module/sprites/sprite_pool.h"
#include "generated/module/tests/shot_fixture.h"

namespace orvane::module::stage_unit_d_test {
namespace {

// Builds the shot's pattern tables in emulated memory with values chosen by the tests, runs the
// game routines against them, and reads back slots, group counters, collision entries, sounds and
// drawn sprites. The fixture's constructor writes the tables and resets the group; Spawn then
// places a shot and Walk advances it a frame. Flight, hit and break-up tests mostly bypass the
// spawn: they put a ready-made flying shot in slot 0 and call the routine directly, so its return
// value, 1 to go on and 0 to end, can be checked. Random results are checked by replaying the same
// draws from a copy of the seed.
constexpr int32_t kPx = kUnit;
constexpr uint32_t kPattern = 2;
constexpr int16_t kSpeed = 12;
// The bases lie 1000 apart, so the id of a drawn sprite shows which of the three tables it came
// from. The tests expect base + 10 + an index, as in 3017 for the last break-up picture.
constexpr uint32_t kFlashBase = 1000, kFlightBase = 2000, kBreakBase = 3000;
constexpr uint32_t kValue = 12, kHitPoints = 3;

// Side 1 is the side under test throughout; side 0 is read in a few places to show that it keeps
// its own state.
class StageUnitDTest : public ShotUnitTest {
 protected:
  StageUnitDTest() {
    SetPattern(1, 6);
    // Each variant word differs, so the value a shot receives tells which word was read: word 1 is
    // 0x141, whose low byte 0x41 the spawn test expects in the slot.
    for (uint32_t i = 0; i < 14; ++i) SetWord(sym::StageUnitDVariants, 0x140 + i, i);
    SpriteTable(sym::StageUnitDFlashSprites, kFlashBase);
    SpriteTable(sym::StageUnitDFlightSprites, kFlightBase);
    SpriteTable(sym::StageUnitDBreakSprites, kBreakBase);
    // The reset comes last and also draws random numbers. It leaves the counters at zero, which
    // the expectations of 1 after one spawn rely on.
    Call(sym::ResetStageUnitD);
  }

  // Pattern kPattern: `slots` slots, each of speed kSpeed and cap `cap`,
  // 8 pixels right and 4 up of the request at heading 0 (slot 1 at 300).
  void SetPattern(int8_t slots, int16_t cap) {
    // Slot counts are single bytes indexed by pattern, while the tables below hold one address per
    // pattern, each leading to that pattern's own rows.
    Poke<int8_t>(Addr(sym::StageUnitDSlotCounts) + kPattern, slots);
    const uint32_t speeds = Alloc(16);
    // Each row is 4 bytes, a 16-bit speed followed by a 16-bit cap, so four rows fill the 16 bytes
    // allocated. The offset, value, sprite and extent tables get two rows each.
    for (uint32_t i = 0; i < 4; ++i) {
      Poke<int16_t>(speeds + 4 * i, kSpeed);
      Poke<int16_t>(speeds + 4 * i + 2, cap);
    }
    SetWord(sym::StageUnitDSpeeds, speeds, kPattern);
    // A row is x, y and heading. The first heading is written as 512 + 0, a full turn too much, so
    // that the spawn has to reduce it to 0.
    SetWord(sym::StageUnitDOffsets,
            Words({static_cast<uint32_t>(8 * kPx), static_cast<uint32_t>(-4 * kPx), 512 + 0,
                   0, 0, 300}),
            kPattern);
    // Rows are pairs of damage and hit points. The sprite sets and extents that follow are pairs
    // too, and the two members of each pair differ so that a swap would show.
    SetWord(sym::StageUnitDValues, Words({kValue, kHitPoints, kValue, kHitPoints}), kPattern);
    SetWord(sym::StageUnitDSpriteSets, Words({1, 0x77, 1, 0x77}), kPattern);
    SetWord(sym::StageUnitDExtents, Words({6, 9, 6, 9}), kPattern);
  }

  uint32_t Spawn() { return SpawnPattern(sym::SpawnStageObjectsD, kPattern); }
  ShotGroup Group(uint32_t side = 1) { return ShotGroupOf(Guest(), kStageUnitDShape, side); }
  // The first slot a spawn after the reset takes.
  gp<ShotSlot> Slot() { return Group().slot(1); }
  void Walk() { Call(sym::StepStageUnitD); }
};

// ---- Spawn ------------------------------------------------------------------

TEST_F(StageUnitDTest, ASpawnFillsItsShotFromThePatternAndSoundsOnce) {
  // Read before the spawn, because the spawn advances this word. The shot gets the advanced value
  // modulo 4, so a selector of 3 gives variant 0.
  const uint32_t selector = static_cast<uint32_t>(Group().variant(0).get());
  EXPECT_EQ(Spawn(), 1u);
  const gp<ShotSlot> slot = Slot();
  EXPECT_EQ(slot->state, kShotNew);
  EXPECT_EQ(slot->player, 1u);
  EXPECT_EQ(slot->player_record.get(), player_);
  EXPECT_EQ(slot->member, 0u);
  EXPECT_EQ(slot->level, kPattern);
  EXPECT_EQ(static_cast<uint32_t>(slot->variant), (selector + 1) & 3);
  EXPECT_EQ(slot->frame, 1);                 // the cycle counter after its first step
  EXPECT_EQ(slot->spread, 0x41);             // variant word 1's low byte
  EXPECT_EQ(slot->countdown, 3);
  EXPECT_EQ(slot->reload, 3);
  EXPECT_EQ(slot->sprite_set.get(), 1);
  EXPECT_EQ(slot->sprite_set_b.get(), 0x77);
  // The request is at 100, 300 pixels; the pattern's offset of 8 right and 4 up gives 108, 296.
  EXPECT_EQ(slot->x.get(), 108 * kPx);
  EXPECT_EQ(slot->y.get(), 296 * kPx);
  EXPECT_EQ(slot->heading.get(), 0);         // the table's 512 taken to a turn
  EXPECT_EQ(slot->speed.get(), kSpeed);
  EXPECT_EQ(slot->launch_damage.get(), static_cast<int32_t>(kValue));
  EXPECT_EQ(slot->damage.get(), static_cast<int32_t>(kValue));
  EXPECT_EQ(slot->hit_points.get(), static_cast<int32_t>(kHitPoints));
  // A turn has 512 steps, so heading 0 takes its vertical part from the sine a quarter turn on, at
  // 128. The whole speed goes into y and none into x.
  EXPECT_EQ(slot->vy.get(), kSpeed * SineAt(128));
  EXPECT_EQ(slot->vx.get(), 0);
  ExpectAttachedBody(slot, sym::HitStageObjectD, sym::StartStageObjectD, 5);
  EXPECT_EQ(Group().live(0).get(), 1);
  EXPECT_EQ(Group().in_use().get(), 1);
  EXPECT_EQ(Group().phase().get(), 1);
  EXPECT_EQ(Group().spread().get(), 1);
  EXPECT_EQ(Group(0).in_use().get(), 0);

  ExpectOneSound(4, 83, 14, 16);
  // The spawn leaves this guard nonzero, and that is what silences the second spawn below while
  // its shot is still placed.
  EXPECT_EQ(WordAt(sym::SoundRepeatGuardB), 3u);
  // The second spawn of the frame finds the gate set.
  Spawn();
  EXPECT_EQ(Group().in_use().get(), 2);
  EXPECT_EQ(Sounds().size(), 1u);
}

TEST_F(StageUnitDTest, TheResetDrawsEachSidesFrameSelectorAndTheFirstShotTakesTheNext) {
  // A known seed lets the loop below replay the draws. The reset has to run again after it, since
  // the constructor's reset used the earlier seed.
  SetWord(sym::RandomSeed, kSeed);
  Call(sym::ResetStageUnitD);
  uint32_t seed = kSeed;
  for (uint32_t side = 0; side < 2; ++side) {
    EXPECT_EQ(static_cast<uint32_t>(Group(side).variant(0).get()), NextDraw(seed) & 3) << side;
    EXPECT_EQ(Group(side).phase().get(), 0);
    EXPECT_EQ(Group(side).in_use().get(), 0);
  }
  // The seeds match only if the reset made exactly one draw per side, in the order side 0, side 1.
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);
  Spawn();
  // Side 1 is drawn last, so its selector can be recovered from the upper half of the final seed.
  // The shot takes the one after it: 2 gives 3, and 3 gives 0.
  EXPECT_EQ(static_cast<uint32_t>(Slot()->variant), (((seed >> 16) & 3) + 1) & 3);
}

TEST_F(StageUnitDTest, TheCopyWordOfANewEntryReachesItsBoxWhoseTagIsCleared) {
  GiveBodiesCopyWord(0x66, 9);
  Spawn();
  EXPECT_EQ(Peek<uint32_t>(Box(Slot()) + 64), 0x66u);
  EXPECT_EQ(Peek<uint32_t>(Box(Slot()) + 28), 0u);
}

// The launch gate is SoundRepeatGuardB, which a sounding spawn sets, and the kill gate is
// SoundRepeatGuardA, which a sounding break-up sets. A spawn has to find both at zero to sound.
struct GateCase {
  const char* name;
  uint32_t launch_gate, kill_gate;
  bool sounds;
};
class StageUnitDGateTest : public StageUnitDTest, public ::testing::WithParamInterface<GateCase> {};

TEST_P(StageUnitDGateTest, EitherGateSetAtTheStartKeepsTheSpawnQuiet) {
  SetWord(sym::SoundRepeatGuardB, GetParam().launch_gate);
  SetWord(sym::SoundRepeatGuardA, GetParam().kill_gate);
  Spawn();
  // The gates affect the sound alone; the shot is placed in every row.
  EXPECT_EQ(Group().in_use().get(), 1);
  EXPECT_EQ(Sounds().size(), GetParam().sounds ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Gates, StageUnitDGateTest,
                         ::testing::Values(GateCase{"BothOpen", 0, 0, true}, GateCase{"LaunchGateSet", 2, 0, false},
                                           GateCase{"KillGateSet", 0, 1, false}),
                         [](const ::testing::TestParamInfo<GateCase>& info) { return std::string(info.param.name); });

class StageUnitDCapTest : public StageUnitDTest, public ::testing::WithParamInterface<ShotLimitCase> {};

TEST_P(StageUnitDCapTest, ASlotTakesAShotBelowItsCapEightWithTwoPlayers) {
  const ShotLimitCase& row = GetParam();
  GameBlock(game_).player_choice_mode() = row.players;
  SetPattern(1, row.limit);
  // The live count is written directly and no slots are occupied, so the cap decides the outcome
  // and not a lack of free slots.
  Group().live(0) = row.live;
  Spawn();
  EXPECT_EQ(Slot()->state, row.placed ? kShotNew : kShotFree);
  EXPECT_EQ(Sounds().size(), row.placed ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Caps, StageUnitDCapTest, ::testing::ValuesIn(CapOfEightRows()), RowName<ShotLimitCase>);

TEST_F(StageUnitDTest, AFullGroupPlacesNothingYetItsCountersAdvance) {
  // Marking all sixteen slots as flying leaves none to take, while the live count stays untouched
  // and the cap cannot be the reason for the refusal.
  for (uint32_t i = 0; i < 16; ++i) Group().slot(i)->state = kShotFlying;
  Spawn();
  // No collision entry is requested when there is no slot, so nothing has to be returned.
  EXPECT_TRUE(body_requests.empty());
  EXPECT_TRUE(Sounds().empty());
  EXPECT_EQ(Group().phase().get(), 1);
  EXPECT_EQ(Group().spread().get(), 1);
  // The counters wrap: the cycle after 8 spawns, the variant after 14.
  for (int k = 0; k < 13; ++k) Spawn();
  // Fourteen spawns in all: the cycle has wrapped once and stands at 14 - 8 = 6, and the variant
  // counter has just returned to 0.
  EXPECT_EQ(Group().phase().get(), 14 % 8);
  EXPECT_EQ(Group().spread().get(), 0);
}

TEST_F(StageUnitDTest, AShotWithoutACollisionEntryGivesItsSlotBack) {
  // The spawn finds a free slot but gets no collision entry. Slot, live count and in-use count
  // must all end as they were, or the failed shot would go on counting against the cap.
  no_bodies = true;
  Spawn();
  EXPECT_EQ(Slot()->state, kShotFree);
  EXPECT_EQ(Group().live(0).get(), 0);
  EXPECT_EQ(Group().in_use().get(), 0);
  EXPECT_TRUE(Sounds().empty());
  // The cycle counter is not rolled back; it advances for the attempt, as it does with a full
  // group.
  EXPECT_EQ(Group().phase().get(), 1);
  // Nothing of it runs in the walk.
  Walk();
  EXPECT_TRUE(sprites.empty());
  // With entries again the next spawn places its shot.
  no_bodies = false;
  Spawn();
  EXPECT_EQ(Group().in_use().get(), 1);
}

TEST_F(StageUnitDTest, APatternOfMoreSlotsPlacesItsFirstSlotOnly) {
  SetPattern(3, 6);
  // Kept from before the spawn. With three slots in the pattern the selector must still move by
  // one step, not three, and the same holds for the two counters checked last.
  const int32_t frame_selector = Group().variant(0);
  Spawn();
  EXPECT_EQ(body_requests.size(), 1u);
  EXPECT_EQ(Group().live(0).get(), 1);
  EXPECT_EQ(Group().in_use().get(), 1);
  EXPECT_EQ(Group().slot(2)->state, kShotFree);
  // The words after the slots keep their meaning.
  EXPECT_EQ(Group().variant(0).get(), (frame_selector + 1) & 3);
  EXPECT_EQ(Group().phase().get(), 1);
  EXPECT_EQ(Group().spread().get(), 1);
}

// ---- Flight -------------------------------------------------------------------

TEST_F(StageUnitDTest, TheFirstFrameStartsFliesAndShowsTheFlash) {
  Spawn();
  const gp<ShotSlot> slot = Slot();
  // The sideways step is set before the first walk, so the unchanged x further down shows that the
  // first frame leaves it out.
  SetWord(sym::SideStepX, static_cast<uint32_t>(5 * kPx), 1);
  // One walk both starts the shot and flies it: the entry and its box are switched on and given
  // extents and damage, the routine is changed to the flight, and the first move and drawing
  // follow in the same frame.
  Walk();
  const uint32_t box = Box(slot);
  EXPECT_EQ(Peek<uint32_t>(slot->body + 8), 1u);
  EXPECT_EQ(Peek<uint32_t>(box + 8), 1u);
  // The pattern's extents 6 and 9 are each stored twice, 6 in the first two words and 9 in the
  // next two.
  EXPECT_EQ(Peek<int32_t>(box + 32), 6);
  EXPECT_EQ(Peek<int32_t>(box + 36), 6);
  EXPECT_EQ(Peek<int32_t>(box + 40), 9);
  EXPECT_EQ(Peek<int32_t>(box + 44), 9);
  EXPECT_EQ(Peek<uint32_t>(box + 48), kValue);
  EXPECT_EQ(Peek<uint32_t>(box + 60), slot.address() + 8);
  EXPECT_EQ(slot->state, kShotFlying);
  EXPECT_EQ(slot->routine.get(), Addr(sym::FlyStageObjectD));
  // The flash is shown while this counter runs. One is left after the first frame and none after
  // the second, so the third frame draws no flash or glow.
  EXPECT_EQ(slot->launch_countdown, 1);
  // No drift on the first frame; the flash stays where the shot started.
  EXPECT_EQ(slot->x.get(), 108 * kPx);
  EXPECT_EQ(slot->y.get(), 296 * kPx + kSpeed * SineAt(128));
  EXPECT_EQ(slot->flash_x.get(), 108 * kPx);
  EXPECT_EQ(slot->flash_y.get(), 296 * kPx);
  EXPECT_EQ(slot->flash_sprite.get(), kFlashBase + 10 + static_cast<uint32_t>(slot->variant));
  // The order is flash, glow, body, trail. The glow sits 2 pixels above the flash, at 294 against
  // 296.
  ASSERT_EQ(sprites.size(), 4u);
  EXPECT_EQ(sprites[0].id, slot->flash_sprite.get());
  EXPECT_EQ(sprites[0].layer, 151u);
  EXPECT_EQ(Header(sprites[0].command), 0x02218000u);
  EXPECT_EQ(sprites[1].id, 401u + 2 * kPattern);
  EXPECT_EQ(sprites[1].y, 294 * kPx);
  EXPECT_EQ(Header(sprites[1].command), 0x0221E000u);
  EXPECT_EQ(Peek<uint32_t>(sprites[1].command + 48), 0x00102080u);
  EXPECT_EQ(sprites[2].layer, 150u);
  EXPECT_EQ(Flagged(), 3u);  // the flash, its glow and the trail

  // The second frame drifts, and the flash trails the player's own step.
  Poke<int32_t>(player_ + 72, 2 * kPx);
  Walk();
  EXPECT_EQ(slot->x.get(), 113 * kPx);
  EXPECT_EQ(slot->flash_x.get(), 110 * kPx);
  EXPECT_EQ(slot->launch_countdown, 0);
  sprites.clear();
  Walk();
  // Just body and trail remain.
  EXPECT_EQ(sprites.size(), 2u);
}

// The trail lies one and a half steps behind the body, against its vertical speed, and the
// division drops the fraction towards zero: vy -3 gives 4 rather than 4.5, and vy 5 gives -7 where
// rounding down would give -8. Mirroring begins at heading 256, half a turn.
struct DrawCase {
  const char* name;
  int32_t heading;
  int32_t vy;
  uint32_t mirror;
  int32_t trail_offset;  // trail y - y
};
class StageUnitDDrawTest : public StageUnitDTest, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(StageUnitDDrawTest, BodyAndTrailAreDrawnMirroredInTheSecondHalfTurn) {
  const DrawCase& row = GetParam();
  const gp<ShotSlot> slot = FlyingShot(Group().slot(0), kPattern, row.heading);
  slot->vy = row.vy;
  // A countdown of zero makes this frame advance the animation and refill the countdown from
  // reload. Starting at frame 7, the last, the same call also covers the wrap.
  slot->countdown = 0;
  slot->reload = 3;
  slot->frame = 7;
  EXPECT_EQ(Call<uint32_t>(sym::FlyStageObjectD, slot.address()), 1u);
  EXPECT_EQ(slot->frame, 0);  // the animation wraps from 7 to 0
  EXPECT_EQ(slot->countdown, 3);
  ASSERT_EQ(sprites.size(), 2u);
  EXPECT_EQ(sprites[0].id, kFlightBase + 10);
  // The mirror flag is bit 26 of the header. The trail's header has the same flag added to its
  // fixed bits, so both pictures turn together.
  EXPECT_EQ(Header(sprites[0].command), row.mirror << 26);
  EXPECT_EQ(sprites[1].y - sprites[0].y, row.trail_offset);
  EXPECT_EQ(Header(sprites[1].command), row.mirror << 26 | 0x02218000u);
  EXPECT_EQ(Peek<uint32_t>(sprites[1].command + 48), 0x00404080u);
  EXPECT_EQ(Flagged(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Headings, StageUnitDDrawTest,
                         ::testing::Values(DrawCase{"Down", 0, -kPx, 0, 3 * kPx / 2},
                                           DrawCase{"LastBeforeMirror", 255, -3, 0, 4},
                                           DrawCase{"HalfTurnMirrored", 256, -kPx, 1, 3 * kPx / 2},
                                           DrawCase{"OddStepTruncates", 400, 5, 1, -7}),
                         [](const ::testing::TestParamInfo<DrawCase>& info) { return std::string(info.param.name); });

// The bottom, right and left bounds count as outside: y of 360 pixels ends the shot and one unit
// less keeps it, and likewise at x of 280 and -40. There is no bound at the top, as the row at
// -2000 shows.
struct FieldCase {
  const char* name;
  int32_t x, y;  // after the move
  bool kept;
};
class StageUnitDFieldTest : public StageUnitDTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(StageUnitDFieldTest, AShotEndsTheFrameItLeavesTheField) {
  const gp<ShotSlot> slot = FlyingShot(Group().slot(0), kPattern, 0);
  slot->x = GetParam().x;
  slot->y = GetParam().y;
  // With no vertical speed the flight's own move leaves y where the row put it, so the exact edge
  // value is what gets tested.
  slot->vy = 0;
  EXPECT_EQ(Call<uint32_t>(sym::FlyStageObjectD, slot.address()), GetParam().kept ? 1u : 0u);
  // The bounds are checked before drawing: a shot that ends this frame adds no sprite.
  EXPECT_EQ(sprites.empty(), !GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(Edges, StageUnitDFieldTest,
                         ::testing::Values(FieldCase{"Bottom", 100 * kPx, 360 * kPx, false},
                                           FieldCase{"JustAboveBottom", 100 * kPx, 360 * kPx - 1, true},
                                           FieldCase{"Right", 280 * kPx, 100 * kPx, false},
                                           FieldCase{"JustLeftOfRight", 280 * kPx - 1, 100 * kPx, true},
                                           FieldCase{"Left", -40 * kPx, 100 * kPx, false},
                                           FieldCase{"JustRightOfLeft", -40 * kPx + 1, 100 * kPx, true},
                                           FieldCase{"FarAboveHasNoBound", 100 * kPx, -2000 * kPx, true}),
                         [](const ::testing::TestParamInfo<FieldCase>& info) { return std::string(info.param.name); });

// ---- Hits -------------------------------------------------------------------

struct MarkCase {
  const char* name;
  uint32_t state;     // the option unit's state word
  uint32_t mark;      // mark word 0 before
  bool other, other_enabled;
  uint32_t timer;     // the timer word after
  bool marked;        // mark word 0 is the other entry after
};
class StageUnitDMarkTest : public StageUnitDTest, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(StageUnitDMarkTest, AHitMarksWhatItTouchedForTheSidesOptionUnit) {
  const MarkCase& row = GetParam();
  Poke<uint32_t>(Type3(520), row.state);
  Poke<uint32_t>(Type3(620), row.mark);
  uint32_t other = 0;
  // Without an entry the report carries address 0, and the hit must leave the mark alone. Word 8
  // of an entry is its enabled flag.
  if (row.other) {
    other = Alloc(40);
    Poke<uint32_t>(other + 8, row.other_enabled ? 1 : 0);
  }
  const gp<ShotSlot> slot = FlyingShot(Group().slot(0), kPattern, 0);
  // Enough hit points to survive the hit: 50 less the reported 2 leaves 48, and the routine word
  // stays as it was.
  slot->hit_points = 50;
  EXPECT_EQ(Call<uint32_t>(sym::HitStageObjectD, Report(2, other), 0u, slot.address()), 1u);
  EXPECT_EQ(Peek<uint32_t>(Type3(628)), row.timer);
  EXPECT_EQ(Peek<uint32_t>(Type3(620)), row.marked ? other : row.mark);
  // Side 0's block is never touched.
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::Type3OptionBlock) + 628), 0u);
  // The hit still scores and takes its damage, short of the break-up.
  EXPECT_EQ(CallsOf(sym::AwardHitScore).size(), 1u);
  EXPECT_EQ(slot->hit_points.get(), 48);
  EXPECT_EQ(slot->routine.get(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Marks, StageUnitDMarkTest,
                         ::testing::Values(MarkCase{"MarksAnEnabledEntry", 0, 0, true, true, 16, true},
                                           MarkCase{"KeepsAnEarlierMark", 0, 0x1234, true, true, 16, false},
                                           MarkCase{"SkipsADisabledEntry", 0, 0, true, false, 16, false},
                                           MarkCase{"SkipsAMissingEntry", 0, 0, false, false, 16, false},
                                           MarkCase{"BusyUnitTakesNoMark", 2, 0, true, true, 0, false}),
                         [](const ::testing::TestParamInfo<MarkCase>& info) { return std::string(info.param.name); });

TEST_F(StageUnitDTest, OnlyAFlyingShotScoresAndItsLastHitPointsStartTheBreakUp) {
  const gp<ShotSlot> slot = FlyingShot(Group().slot(0), kPattern, 0);
  slot->hit_points = 3;
  // A hand-made entry with an enabled box, linked through word 28, gives the hit routine something
  // to switch off when the shot breaks up.
  const uint32_t box = Alloc(100);
  Poke<uint32_t>(box + 8, 1);
  slot->body = Alloc(40);
  Poke<uint32_t>(slot->body + 28, box);
  slot->state = kShotNew;
  // The damage of 5 would more than use up the 3 hit points, so an unchanged count shows that a
  // shot not yet flying ignores the hit.
  Call<uint32_t>(sym::HitStageObjectD, Report(5, 0), 0u, slot.address());
  EXPECT_TRUE(CallsOf(sym::AwardHitScore).empty());
  EXPECT_EQ(slot->hit_points.get(), 3);

  slot->state = kShotFlying;
  const uint32_t report = Report(3, 0);
  Call<uint32_t>(sym::HitStageObjectD, report, 0u, slot.address());
  const auto awards = CallsOf(sym::AwardHitScore);
  ASSERT_EQ(awards.size(), 1u);
  EXPECT_EQ(awards[0].r[0], report);
  EXPECT_EQ(awards[0].r[1], player_);
  EXPECT_EQ(awards[0].r[2], kPattern);
  // Reaching exactly zero is enough to start the break-up; the count need not go below it.
  EXPECT_EQ(slot->hit_points.get(), 0);
  EXPECT_EQ(Peek<uint32_t>(box + 8), 0u);
  EXPECT_EQ(slot->routine.get(), Addr(sym::BreakStageObjectD));
  // The started flag is cleared so that the break-up routine carries out its own first-frame work,
  // the sparks and the sound, when it next runs.
  EXPECT_EQ(slot->started, 0);
}

TEST_F(StageUnitDTest, TheBreakUpSparksTwiceSoundsAndShowsEightFrames) {
  const gp<ShotSlot> slot = FlyingShot(Group().slot(0), kPattern, 70);
  const uint32_t box = Alloc(100);
  Poke<uint32_t>(box + 8, 1);
  slot->body = Alloc(40);
  Poke<uint32_t>(slot->body + 28, box);
  slot->started = 0;
  // A leftover flight frame. The first picture must still be the table's first, so the break-up
  // has to restart the frame count.
  slot->frame = 5;
  slot->reload = 3;
  uint32_t seed = WordAt(sym::RandomSeed);
  // Two draws per spark, x before y. The x offset is the remainder by 25 less 12, from -12 to 12
  // pixels; the cast to signed before the subtraction keeps small remainders negative, so 3 gives
  // -9. The draws are replayed before the call, which moves the seed on.
  uint32_t draws[4];
  for (uint32_t& d : draws) d = NextDraw(seed);

  EXPECT_EQ(Call<uint32_t>(sym::BreakStageObjectD, slot.address()), 1u);
  EXPECT_EQ(slot->state, kShotSpent);
  EXPECT_EQ(Peek<uint32_t>(box + 8), 0u);
  // Equal seeds mean the first frame took exactly four draws.
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);
  const auto sparks = CallsOf(sym::SpawnParticle);
  ASSERT_EQ(sparks.size(), 2u);
  for (const auto& spark : sparks) {
    EXPECT_EQ(spark.r[0], 1u);
    EXPECT_EQ(spark.r[1], 153u);
    EXPECT_EQ(spark.r[2], 70u);
    EXPECT_EQ(spark.r[3], 64u);
  }
  // The block holds the second spark's place and the whole spawn words.
  EXPECT_EQ(Peek<int32_t>(Addr(sym::CreationWords)),
            100 * kPx + (static_cast<int32_t>(draws[2] % 25) - 12) * kPx);
  // The y offset goes one way, 0 to 8 pixels added to the shot's 200.
  EXPECT_EQ(Peek<int32_t>(Addr(sym::CreationWords) + 8), 200 * kPx + static_cast<int32_t>(draws[3] % 9) * kPx);
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::CreationWords) + 4), 70u);
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::CreationWords) + 12), 153u);
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::CreationWords) + 16), 1u);
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::CreationWords) + 20), 64u);
  ExpectOneSound(4, 84, 22, 17);
  EXPECT_EQ(WordAt(sym::SoundRepeatGuardA), 3u);
  ASSERT_EQ(sprites.size(), 2u);
  EXPECT_EQ(sprites[0].id, kBreakBase + 10);
  EXPECT_EQ(sprites[0].layer, 152u);
  EXPECT_EQ(Header(sprites[0].command), 0x0223C000u);
  EXPECT_EQ(Peek<uint32_t>(sprites[0].command + 48), 0x00808080u);
  EXPECT_EQ(sprites[1].id, 413u + 2);
  EXPECT_EQ(sprites[1].y, 198 * kPx);
  EXPECT_EQ(Header(sprites[1].command), 0x02218000u);

  // Seven frames more, in place, then the end; no more sparks or sounds.
  for (int frame = 1; frame < 7; ++frame) EXPECT_EQ(Call<uint32_t>(sym::BreakStageObjectD, slot.address()), 1u);
  // The eighth call draws its picture and then reports the end, so the last frame is seen before
  // the walk can free the slot.
  EXPECT_EQ(Call<uint32_t>(sym::BreakStageObjectD, slot.address()), 0u);
  // Each call adds two sprites, the break-up picture first, so the last picture is second from the
  // end.
  EXPECT_EQ(sprites[sprites.size() - 2].id, kBreakBase + 10 + 7);
  EXPECT_EQ(slot->x.get(), 100 * kPx);
  EXPECT_EQ(CallsOf(sym::SpawnParticle).size(), 2u);
  EXPECT_EQ(Sounds().size(), 1u);
}

TEST_F(StageUnitDTest, AClosedKillGateKeepsTheBreakUpQuiet) {
  const gp<ShotSlot> slot = FlyingShot(Group().slot(0), kPattern, 0);
  slot->started = 0;
  SetWord(sym::SoundRepeatGuardA, 1);
  Call<uint32_t>(sym::BreakStageObjectD, slot.address());
  EXPECT_TRUE(Sounds().empty());
  // The sparks do not depend on the gate.
  EXPECT_EQ(CallsOf(sym::SpawnParticle).size(), 2u);
}

// ---- The walk -----------------------------------------------------------------

TEST_F(StageUnitDTest, AFinishedShotIsFreedAndItsEntryQueuedOrSwitchedOffWhenTheQueueIsFull) {
  // Both passes take the same path up to the removal; the only difference is whether the removal
  // queue has room.
  for (const bool full : {false, true}) {
    Spawn();
    const gp<ShotSlot> slot = Slot();
    Walk();
    // The first walk has switched the entry on, so a zero in its enabled word later is the
    // removal's doing. The address is kept here because it is needed after the slot has been
    // freed.
    const uint32_t body = slot->body;
    const uint32_t queued = full ? Build().sprite_list_entries : 0;
    SetWord(sym::HitRemovalCount, queued);
    // Below the bottom bound of 360 pixels, so the flight reports the end and the walk frees the
    // slot.
    slot->y = 400 * kPx;
    Walk();
    EXPECT_EQ(slot->state, kShotFree) << full;
    EXPECT_EQ(Group().live(0).get(), 0) << full;
    EXPECT_EQ(Group().in_use().get(), 0) << full;
    EXPECT_EQ(Peek<uint32_t>(body + 8), 0u) << full;
    // With room the count goes from 0 to 1 and the entry lands in place 0. When full the count
    // stays put and nothing is written past the queue's end; the entry is just switched off.
    EXPECT_EQ(WordAt(sym::HitRemovalCount), full ? queued : 1u) << full;
    if (!full) {
      EXPECT_EQ(WordAt(sym::HitRemovalQueue, 0), body);
    }
    // Returns the group to its starting point, so that the second pass again finds its shot in the
    // slot that Slot() reads.
    Call(sym::ResetStageUnitD);
  }
}

}  // namespace
}  // namespace orvane::module::stage_unit_d_test
