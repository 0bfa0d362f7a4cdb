// Unit B: the reset's seeds, the spawn with its slot search, caps, counters,
// cooldown, launch sound and mends, the flight with its marker, glow, body
// and trail, the contacts that fill the type-3 lock words and score, the
// break-up frame by frame, the walk's removal of finished objects, and the
// libraries' own cooldown, marker and hit score.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "generated/module/math/random_angles.h"
#include "generated/module/players/shot_units.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "generated/module/sprites/sprite_pool.h"
#include "generated/module/tests/shot_fixture.h"

namespace orvane::module::stage_unit_b_test {
namespace {

constexpr int32_t kPx = kUnit;
// Fixture choices shared by the tests: the pattern the spawns ask for, the speed of its records,
// and a type number that differs from the pattern, so a lookup by the wrong one of the two gives
// another sprite.
constexpr uint32_t kPattern = 2;
constexpr int16_t kSpeed = 12;
constexpr int32_t kType = 1;
// The bases lie 1000 apart, so a sprite number in an expectation tells at once which table it was
// read from.
constexpr uint32_t kMarkerBase = 1000, kSideBase = 2000, kBreakBase = 3000, kGlowBase = 4000;
constexpr uint32_t kPower = 12, kDurability = 3;
constexpr uint32_t kGlowReload = 5;
// Number of records built per pattern table. It can stay at 16 even for a pattern of 127 slot
// numbers, because a spawn probes each of the group's sixteen entries once and so never reaches
// slot number 16.
constexpr uint32_t kRecords = 16;

// Fixture for the tests below. It fills guest memory with one pattern, the sprite tables and one
// glow record, then drives the unit through its entry points: the spawn, the walk, or a single
// object routine called directly on a hand-made object. Most checks read the object, its group's
// counters, the recorded sprites or the recorded sounds.
class StageUnitBTest : public ShotUnitTest {
 protected:
  // The tables are written first and the reset runs last, so each test starts from an empty pool
  // with no cooldown. A test that needs another cap or slot count calls SetPattern again, which
  // points the pattern at fresh tables.
  explicit StageUnitBTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ShotUnitTest(build) {
    SetPattern(kPattern, 1, 6);
    // Fourteen words match the range 0 to 13 of the group's spread counter. Each value is wider
    // than a byte, so a test can tell that just the low byte reaches the object: word 1 is 0x141
    // and gives 0x41.
    for (uint32_t i = 0; i < 14; ++i) SetWord(sym::FrameOffsetsB, 0x140 + i, i);
    SpriteTable(sym::MarkerSpriteBaseB, kMarkerBase);
    SpriteTable(sym::SideSpriteBaseB, kSideBase);
    SpriteTable(sym::BreakSpriteBaseB, kBreakBase);
    SetGlow(3, kGlowReload);
    Call(sym::ResetStageUnitB);
  }

  // Type kType's glow: step q's sprites start at kGlowBase + 100q; only the
  // reload word's low byte counts.
  void SetGlow(int32_t steps, uint32_t reload) {
    const uint32_t record = Addr(sym::TypeGlowRecords) + 16 * kType;
    Poke<uint32_t>(record, Words({kGlowBase, kGlowBase + 100, kGlowBase + 200, kGlowBase + 300}));
    Poke<int32_t>(record + 8, steps);
    // Bit 8 is set on purpose. If the whole word were taken as the reload, the glow would step far
    // later than the glow tests expect.
    Poke<uint32_t>(record + 12, 0x100 | reload);
  }

  // Pattern `pattern`: `slots` slot numbers; slot i of speed kSpeed and cap
  // `cap`, of type kType, power kPower and durability kDurability, placed
  // (8 + i) pixels right and 4 up of the request at heading 300 (given as
  // 812), with a hit box of 6 by 9.
  void SetPattern(uint32_t pattern, int8_t slots, int16_t cap) {
    // The count is a signed byte, so 127 is the largest number of slots a test can ask for here.
    Poke<int8_t>(Addr(sym::PatternSlotCountB) + pattern, slots);
    const uint32_t data = Alloc(4 * kRecords), types = Alloc(8 * kRecords), strength = Alloc(8 * kRecords);
    const uint32_t offsets = Alloc(12 * kRecords), boxes = Alloc(8 * kRecords);
    for (uint32_t i = 0; i < kRecords; ++i) {
      Poke<int16_t>(data + 4 * i, kSpeed);
      Poke<int16_t>(data + 4 * i + 2, cap);
      Poke<int32_t>(types + 8 * i, kType);
      // A marker value for the record's second word, which the spawn test finds again in
      // sprite_set_b.
      Poke<uint32_t>(types + 8 * i + 4, 0x55);
      Poke<uint32_t>(strength + 8 * i, kPower);
      Poke<uint32_t>(strength + 8 * i + 4, kDurability);
      // The offset grows by a pixel per slot number, so an object's x shows which record placed
      // it: 108 pixels for slot number 0 and 109 for slot number 1, with the request at x 100.
      Poke<int32_t>(offsets + 12 * i, static_cast<int32_t>(8 + i) * kPx);
      Poke<int32_t>(offsets + 12 * i + 4, -4 * kPx);
      // A full turn is 512 steps, so 812 has to come out as 812 - 512 = 300.
      Poke<uint32_t>(offsets + 12 * i + 8, 812);
      // Width and height differ, so a box built with the two swapped fails the size checks.
      Poke<int32_t>(boxes + 8 * i, 6);
      Poke<int32_t>(boxes + 8 * i + 4, 9);
    }
    SetWord(sym::PatternSlotDataB, data, pattern);
    SetWord(sym::PatternTypeRecordsB, types, pattern);
    SetWord(sym::PatternStrengthB, strength, pattern);
    SetWord(sym::PatternOffsetsB, offsets, pattern);
    SetWord(sym::PatternHitBoxB, boxes, pattern);
  }

  // The result is 1 for every call the cooldown lets through, even if no object could be placed,
  // and 0 for a call it refuses. With no owner given the objects go to side 1's group; a test
  // passes another block as owner to reach side 0.
  uint32_t Spawn(uint32_t owner = 0) { return SpawnPattern(sym::SpawnStageObjectsB, kPattern, owner); }
  ShotGroup Group(uint32_t side = 1) { return ShotGroupOf(Guest(), kStageUnitBShape, side); }
  // The first entry a spawn after the reset takes.
  gp<ShotSlot> Slot() { return Group().slot(1); }
  void Walk() { Call(sym::StepStageUnitB); }
  // A body with its first box switched on.
  void GiveBody(gp<ShotSlot> slot) {
    // The body holds its box's address at byte 28, and the box's word at byte 8 is its switch. The
    // hit and break-up tests need it on beforehand, so that switching it off can be seen.
    const uint32_t box = Alloc(100);
    Poke<uint32_t>(box + 8, 1);
    slot->body = Alloc(40);
    Poke<uint32_t>(slot->body + 28, box);
  }
  // Entry 0 of player 1's group as an object in flight past its marker, of
  // type kType at (100, 200), with its glow at step 0 and `reload` to go.
  gp<ShotSlot> FlyingObject(uint32_t reload = kGlowReload) {
    const gp<ShotSlot> slot = FlyingShot(Group().slot(0), kPattern, 0);
    // With no marker frames left the marker is not drawn, which makes the glow the first sprite of
    // a flight frame. Tests that want the marker set this field themselves.
    slot->launch_countdown = 0;
    slot->glow_step = 0;
    slot->glow_countdown = static_cast<int8_t>(reload);
    slot->frame = 0;
    // A countdown and reload of 1 let the frame number move on during flight, so the tests read
    // slot->frame after the call rather than assume a value.
    slot->countdown = 1;
    slot->reload = 1;
    slot->routine = Addr(sym::MoveStageObjectB);
    GiveBody(slot);
    return slot;
  }
  // Sprites pile up over frames until a test clears the list, so a count from here covers every
  // frame since the last clear, in drawing order.
  std::vector<Sprite> SpritesOn(uint32_t layer) {
    std::vector<Sprite> on;
    for (const Sprite& s : sprites) {
      if (s.layer == layer) on.push_back(s);
    }
    return on;
  }
};

// ---- Reset and spawn --------------------------------------------------------

TEST_F(StageUnitBTest, TheResetClearsThePoolAndDrawsEachSidesRotation) {
  // Dirty both groups first, so that zeros after the reset are its own work and not what the
  // fixture left behind.
  for (uint32_t side = 0; side < 2; ++side) {
    Group(side).slot(3)->state = kShotFlying;
    Group(side).in_use() = 5;
    Group(side).spawn_cooldown() = 2;
    Group(side).phase() = 4;
  }
  SetWord(sym::RandomSeed, kSeed);
  Call(sym::ResetStageUnitB);
  // Replays the generator beside the guest. Side 0 takes the first draw and side 1 the second,
  // each reduced to 0, 1 or 2.
  uint32_t seed = kSeed;
  for (uint32_t side = 0; side < 2; ++side) {
    SCOPED_TRACE(side);
    EXPECT_EQ(static_cast<uint32_t>(Group(side).variant(0).get()), NextDraw(seed) % 3);
    EXPECT_EQ(Group(side).slot(3)->state, kShotFree);
    EXPECT_EQ(Group(side).in_use().get(), 0);
    EXPECT_EQ(Group(side).spawn_cooldown().get(), 0);
    EXPECT_EQ(Group(side).phase().get(), 0);
  }
  // Equal seeds prove that the reset drew exactly twice, once per side; an extra draw would shift
  // every later random choice.
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);
}

TEST_F(StageUnitBTest, ASpawnFillsItsObjectFromThePatternAndSoundsTheLaunch) {
  const int32_t rotation = Group().variant(0);
  // A nonzero value put in beforehand, so the zero checked below shows that the spawn writes this
  // field.
  Slot()->spawn_cleared = 7;
  EXPECT_EQ(Spawn(), 1u);
  const gp<ShotSlot> slot = Slot();
  EXPECT_EQ(slot->state, kShotNew);
  EXPECT_EQ(slot->player, 1u);
  EXPECT_EQ(slot->player_record.get(), player_);
  EXPECT_EQ(slot->member, 0u);
  EXPECT_EQ(slot->level, kPattern);
  // The slot's rotation is stepped before it is copied, so a rotation of 2 gives the object
  // variant 0.
  EXPECT_EQ(static_cast<int32_t>(slot->variant), (rotation + 1) % 3);
  EXPECT_EQ(slot->frame, 1);      // the call rotation after its step
  EXPECT_EQ(slot->spread, 0x41);  // frame offset word 1's low byte
  EXPECT_EQ(slot->countdown, 1);
  EXPECT_EQ(slot->reload, 1);
  EXPECT_EQ(slot->glow_countdown, static_cast<int8_t>(kGlowReload));
  EXPECT_EQ(slot->glow_step, 0);
  EXPECT_EQ(slot->sprite_set.get(), kType);
  EXPECT_EQ(slot->sprite_set_b.get(), 0x55);
  EXPECT_EQ(slot->x.get(), 108 * kPx);
  // The request is at y 300 and the record's offset is -4 pixels, which gives 296.
  EXPECT_EQ(slot->y.get(), 296 * kPx);
  EXPECT_EQ(slot->speed.get(), kSpeed);
  EXPECT_EQ(slot->heading.get(), 300);
  EXPECT_EQ(slot->launch_damage.get(), static_cast<int32_t>(kPower));
  // The power is stored twice, in launch_damage and in damage; both start equal.
  EXPECT_EQ(slot->damage.get(), static_cast<int32_t>(kPower));
  EXPECT_EQ(slot->hit_points.get(), static_cast<int32_t>(kDurability));
  // A quarter turn is 128 steps, so the vertical part reads the sine table 128 steps further on
  // than the horizontal part.
  EXPECT_EQ(slot->vy.get(), kSpeed * SineAt(300 + 128));
  EXPECT_EQ(slot->vx.get(), kSpeed * SineAt(300));
  EXPECT_EQ(slot->spawn_cleared.get(), 0u);
  // The object does not move during the spawn. It is left with the start routine, which the next
  // walk runs.
  EXPECT_EQ(slot->routine.get(), Addr(sym::StartStageObjectB));
  EXPECT_EQ(slot->started, 0);
  ASSERT_EQ(body_requests.size(), 1u);
  EXPECT_EQ(body_requests[0].boxes, 1u);
  EXPECT_EQ(body_requests[0].list, 5u);
  EXPECT_EQ(Peek<uint32_t>(slot->body + 32), Addr(sym::HitStageObjectB));
  // The body carries the hit routine at byte 32 and the object's own address at byte 36, so a
  // contact can be led back to this object.
  EXPECT_EQ(Peek<uint32_t>(slot->body + 36), slot.address());
  EXPECT_EQ(Peek<uint32_t>(Box(slot) + 28), 1u);  // the box's tag

  EXPECT_EQ(Group().live(0).get(), 1);
  EXPECT_EQ(Group().in_use().get(), 1);
  EXPECT_EQ(Group().phase().get(), 1);
  EXPECT_EQ(Group().spread().get(), 1);
  EXPECT_EQ(Group().spawn_cooldown().get(), 2);
  // The other side's group keeps its counters, as both sides share the code but not the state.
  EXPECT_EQ(Group(0).in_use().get(), 0);
  EXPECT_EQ(Group(0).spawn_cooldown().get(), 0);

  ASSERT_EQ(Sounds().size(), 1u);
  EXPECT_EQ(Sounds()[0].r[0], 4u);
  EXPECT_EQ(Sounds()[0].r[1], 86u);
  EXPECT_EQ(Sounds()[0].r[2], 18u);
  EXPECT_EQ(Sounds()[0].r[3], 16u);
  // Playing the launch sound also shuts its gate with 3, which keeps further launches quiet while
  // the value is nonzero.
  EXPECT_EQ(WordAt(sym::SoundGateA), 3u);
}

TEST_F(StageUnitBTest, ACallInTheCooldownDoesNothingAndTheWalkCountsItDown) {
  EXPECT_EQ(Spawn(), 1u);
  // The refused call must leave the search cursor and both call counters as they were; otherwise
  // calls made too early would change which entry and frame the next real spawn takes.
  const uint32_t cursor = static_cast<uint32_t>(Group().next_slot().get());
  EXPECT_EQ(Spawn(), 0u);
  EXPECT_EQ(Group().phase().get(), 1);
  EXPECT_EQ(Group().spread().get(), 1);
  EXPECT_EQ(static_cast<uint32_t>(Group().next_slot().get()), cursor);
  EXPECT_EQ(body_requests.size(), 1u);
  EXPECT_EQ(Group().spawn_cooldown().get(), 2);

  // The other side's group has a cooldown of its own.
  const uint32_t other = Alloc(512);
  EXPECT_EQ(Spawn(other), 1u);
  EXPECT_EQ(Group(0).in_use().get(), 1);

  // A spawn sets the cooldown to 2 and each walk takes one off: 2, then 1 with a spawn still
  // refused, then 0. A further walk leaves it at 0 instead of going negative.
  Walk();
  EXPECT_EQ(Group().spawn_cooldown().get(), 1);
  EXPECT_EQ(Spawn(), 0u);
  Walk();
  EXPECT_EQ(Group().spawn_cooldown().get(), 0);
  Walk();
  EXPECT_EQ(Group().spawn_cooldown().get(), 0);
  EXPECT_EQ(Spawn(), 1u);
  EXPECT_EQ(Group().in_use().get(), 2);
}

TEST_F(StageUnitBTest, APatternOfNoSlotsStillCoolsDownAndAdvancesItsCounters) {
  SetPattern(kPattern, 0, 6);
  // The gate is open here, so the silence below comes from the lack of objects and not from a shut
  // gate.
  SetWord(sym::SoundGateA, 0);
  EXPECT_EQ(Spawn(), 1u);
  EXPECT_EQ(Group().spawn_cooldown().get(), 2);
  EXPECT_EQ(Group().phase().get(), 1);
  EXPECT_EQ(Group().spread().get(), 1);
  // Without a slot number to place, the search never starts, so the cursor stays put while the
  // cooldown and the call counters still move.
  EXPECT_EQ(Group().next_slot().get(), 0);
  EXPECT_TRUE(body_requests.empty());
  EXPECT_TRUE(Sounds().empty());
  EXPECT_EQ(WordAt(sym::SoundGateA), 0u);
}

TEST_F(StageUnitBTest, TheCallCountersWrapAfterSevenAndThirteen) {
  // These are the last values of both counters. The phase runs from 0 to 7 and the spread from 0
  // to 13, and the spread is the index into the fourteen frame offset words.
  Group().phase() = 7;
  Group().spread() = 13;
  // Word 0 is the one read after the wrap, which shows that the counter steps before it is used.
  // Its low byte 0xFF has to arrive unsigned.
  SetWord(sym::FrameOffsetsB, 0x1FF, 0);
  Spawn();
  EXPECT_EQ(Group().phase().get(), 0);
  EXPECT_EQ(Group().spread().get(), 0);
  EXPECT_EQ(Slot()->frame, 0);
  EXPECT_EQ(Slot()->spread, 0xFF);
}

// One row of gate values at the time of a spawn, with whether the launch is heard. Zero means
// open.
struct GateCase {
  const char* name;
  uint32_t launch_gate, kill_gate;
  bool sounds;
};
class StageUnitBGateTest : public StageUnitBTest, public ::testing::WithParamInterface<GateCase> {};

TEST_P(StageUnitBGateTest, TheFirstObjectSoundsOnlyWhileBothGatesAreOpen) {
  // Three objects are placed but one sound at most is expected, because the first launch shuts the
  // gate for the two after it.
  SetPattern(kPattern, 3, 6);
  SetWord(sym::SoundGateA, GetParam().launch_gate);
  SetWord(sym::SoundGateB, GetParam().kill_gate);
  Spawn();
  EXPECT_EQ(Group().in_use().get(), 3);
  EXPECT_EQ(Sounds().size(), GetParam().sounds ? 1u : 0u);
  EXPECT_EQ(WordAt(sym::SoundGateA), GetParam().sounds ? 3u : GetParam().launch_gate);
  // The launch reads the second gate but does not write it; the break-up is what shuts that one.
  EXPECT_EQ(WordAt(sym::SoundGateB), GetParam().kill_gate);
}

INSTANTIATE_TEST_SUITE_P(Gates, StageUnitBGateTest,
                         ::testing::Values(GateCase{"BothOpen", 0, 0, true}, GateCase{"LaunchGateSet", 2, 0, false},
                                           GateCase{"KillGateSet", 0, 1, false}),
                         RowName<GateCase>);

class StageUnitBCapTest : public StageUnitBTest, public ::testing::WithParamInterface<ShotLimitCase> {};

TEST_P(StageUnitBCapTest, ASlotTakesAnObjectBelowItsCapEightWithTwoPlayers) {
  const ShotLimitCase& row = GetParam();
  GameBlock(game_).player_choice_mode() = row.players;
  SetPattern(kPattern, 1, row.limit);
  // The live count is preset directly instead of being built up by spawns, so each row tests one
  // count against the cap on its own.
  Group().live(0) = row.live;
  Spawn();
  EXPECT_EQ(Slot()->state, row.placed ? kShotNew : kShotFree);
  EXPECT_EQ(Group().live(0).get(), row.live + (row.placed ? 1 : 0));
  EXPECT_EQ(Sounds().size(), row.placed ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Caps, StageUnitBCapTest,
                         ::testing::ValuesIn(CapOfEightRows()), RowName<ShotLimitCase>);

TEST_F(StageUnitBTest, EveryFreeEntryUsesUpASlotNumberAndBusyEntriesArePassedOver) {
  // Slot 0 at its cap still uses up the first free entry: slot 1 takes the
  // second.
  SetPattern(kPattern, 2, 6);
  // The count equals the cap of 6, so slot number 0 is refused, yet the search has already moved
  // past entry 1. The x of 109 pixels confirms that the object in entry 2 used slot number 1's
  // record.
  Group().live(0) = 6;
  Spawn();
  EXPECT_EQ(Group().slot(1)->state, kShotFree);
  EXPECT_EQ(Group().slot(2)->state, kShotNew);
  EXPECT_EQ(Group().slot(2)->member, 1u);
  EXPECT_EQ(Group().slot(2)->x.get(), 109 * kPx);

  // A busy entry takes no slot number.
  Call(sym::ResetStageUnitB);
  // Unlike the capped case above, an entry in use is skipped before a slot number is spent on it,
  // so slot number 0 moves on to entry 2 and slot number 1 to entry 3.
  Group().slot(1)->state = kShotFlying;
  Spawn();
  EXPECT_EQ(Group().slot(2)->member, 0u);
  EXPECT_EQ(Group().slot(2)->x.get(), 108 * kPx);
  EXPECT_EQ(Group().slot(3)->member, 1u);
  EXPECT_EQ(Group().slot(3)->x.get(), 109 * kPx);
  // Slot number 1's rotation word is the call rotation: its object's step
  // moves the call rotation on once more, and its frame is read after that.
  EXPECT_EQ(Group().phase().get(), 2);
  // The call takes the phase from 0 to 1, which entry 2 gets as its frame. Slot number 1's own
  // step then takes the same word to 2, so entry 3 has both variant 2 and frame 2.
  EXPECT_EQ(Group().slot(3)->variant, 2u);
  EXPECT_EQ(Group().slot(3)->frame, 2);
  EXPECT_EQ(Group().slot(2)->frame, 1);
}

TEST_F(StageUnitBTest, APatternOfMoreSlotNumbersThanEntriesProbesEachEntryOnce) {
  // Side 0's group, whose rotation words stay inside the pool; four entries
  // are free.
  const uint32_t side0 = Alloc(512);
  // The slot count and the cap are both far above the pool size, so the number of probes is the
  // one thing that can end the search.
  SetPattern(kPattern, 127, 100);
  // Entry 0 is left free and is reached last: the cursor starts at 0 and steps before each probe,
  // so the order is 1 to 15 and then 0.
  for (uint32_t i = 1; i < 16; ++i) Group(0).slot(i)->state = kShotFlying;
  for (uint32_t i : {4u, 9u, 15u}) Group(0).slot(i)->state = kShotFree;
  EXPECT_EQ(Spawn(side0), 1u);
  EXPECT_EQ(body_requests.size(), 4u);
  EXPECT_EQ(Group(0).in_use().get(), 4);
  EXPECT_EQ(Group(0).next_slot().get(), 0);  // sixteen probes, round to the start
  for (uint32_t i : {0u, 4u, 9u, 15u}) EXPECT_EQ(Group(0).slot(i)->state, kShotNew) << i;
}

TEST_F(StageUnitBTest, AnObjectWithoutAnEntryIsGivenBackAndTheNextOneSounds) {
  SetPattern(kPattern, 2, 6);
  int registrations = 0;
  // Refuses the first body and hands out a usable one afterwards. The box's address at byte 28 has
  // to be set, because the spawn writes a tag into the box.
  RegisterRoutine(ThisImage(), sym::AddCollisionBody, [&](PPCContext& ctx, uint8_t*) {
    if (registrations++ == 0) {
      ctx.r3 = 0;
      return;
    }
    const uint32_t body = Alloc(40);
    Poke<uint32_t>(body + 28, Alloc(100));
    ctx.r3 = body;
  });
  const int32_t rotation = Group().variant(0);
  EXPECT_EQ(Spawn(), 1u);
  EXPECT_EQ(Slot()->state, kShotFree);
  // The live count is back at 0 and in_use counts the second object alone, so an object that gets
  // no body does not use up its cap.
  EXPECT_EQ(Group().live(0).get(), 0);
  EXPECT_EQ(Group().in_use().get(), 1);
  EXPECT_EQ(Group().variant(0).get(), (rotation + 1) % 3);  // the rotation stays advanced
  EXPECT_EQ(Group().slot(2)->state, kShotNew);
  EXPECT_EQ(Sounds().size(), 1u);
  EXPECT_EQ(WordAt(sym::SoundGateA), 3u);

  // With no entry at all nothing is counted or sounded.
  Call(sym::ResetStageUnitB);
  // This handler refuses every body but records the requests. The earlier handler recorded none,
  // so the count below starts from zero.
  RegisterRoutine(ThisImage(), sym::AddCollisionBody, [this](PPCContext& ctx, uint8_t*) {
    body_requests.push_back({static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4)});
    ctx.r3 = 0;
  });
  // The first half left the gate at 3, which alone would keep the spawn quiet. Opening it shows
  // that the silence comes from having no object.
  SetWord(sym::SoundGateA, 0);
  EXPECT_EQ(Spawn(), 1u);
  // Two requests show that the first failure does not end the loop: slot number 1 is still tried.
  EXPECT_EQ(body_requests.size(), 2u);
  EXPECT_EQ(Group().in_use().get(), 0);
  EXPECT_EQ(Group().live(0).get(), 0);
  // The single sound is the one from the first half of the test.
  EXPECT_EQ(Sounds().size(), 1u);
  EXPECT_EQ(WordAt(sym::SoundGateA), 0u);
  EXPECT_EQ(Group().slot(1)->state, kShotFree);
  EXPECT_EQ(Group().slot(2)->state, kShotFree);
}

TEST_F(StageUnitBTest, TheClearOfUnitCsPoolZeroesItsWholeTable) {
  const uint32_t pool = Addr(sym::StageUnitCTable);
  Poke<uint32_t>(pool, 0x11111111);
  Poke<uint32_t>(pool + 21148, 0x22222222);
  // The table ends at byte 21152, so the word at 21148 is its last. The word after it is a guard
  // that must survive the clear.
  Poke<uint32_t>(pool + 21152, 0x33333333);
  Call(sym::ClearStageUnitCPool);
  EXPECT_EQ(Peek<uint32_t>(pool), 0u);
  EXPECT_EQ(Peek<uint32_t>(pool + 21148), 0u);
  EXPECT_EQ(Peek<uint32_t>(pool + 21152), 0x33333333u);
}

// ---- Flight -------------------------------------------------------------------

TEST_F(StageUnitBTest, TheStartOpensTheBodyOnTheObjectAndSetsUpTheMarker) {
  Spawn();
  const gp<ShotSlot> slot = Slot();
  // A value put in before the start, to show that the start leaves this one word of the box alone.
  Poke<uint32_t>(Box(slot) + 64, 0x77);
  EXPECT_EQ(Call<uint32_t>(sym::StartStageObjectB, slot.address()), 1u);
  const uint32_t box = Box(slot);
  // The start gives the box a provisional extent of 32 on all four sides. The pattern's 6 by 9
  // replaces it in the first flight frame.
  for (uint32_t extent = 32; extent <= 44; extent += 4) EXPECT_EQ(Peek<int32_t>(box + extent), 32) << extent;
  EXPECT_EQ(Peek<uint32_t>(box + 48), kPower);
  // The box gets an address inside the object instead of a copied position, so it stays tied to
  // the object as that moves.
  EXPECT_EQ(Peek<uint32_t>(box + 60), slot.address() + 8);
  EXPECT_EQ(Peek<uint32_t>(box + 64), 0x77u);  // the box word is left alone
  EXPECT_EQ(Peek<uint32_t>(slot->body + 8), 1u);
  EXPECT_EQ(slot->routine.get(), Addr(sym::MoveStageObjectB));
  // The start swaps in the flight routine but leaves started at 0, so the flight can still do its
  // own first-frame work, such as sizing the box.
  EXPECT_EQ(slot->started, 0);
  EXPECT_EQ(slot->flash_x.get(), 108 * kPx);
  EXPECT_EQ(slot->flash_y.get(), 296 * kPx);
  EXPECT_EQ(slot->flash_sprite.get(), kMarkerBase + 10 + slot->variant);
}

TEST_F(StageUnitBTest, TheFirstFramesSizeTheBoxShowTheMarkerTwiceAndDrawBodyAndTrail) {
  // Side 1's drift of 2 pixels and the owner's step of 3 pixels are different, so the checks can
  // tell which of them moved the object and which moved the marker.
  SetWord(sym::SideStepX, 2 * kPx, 1);
  Poke<int32_t>(player_ + Build().player_position + 8, 3 * kPx);
  Spawn();
  const gp<ShotSlot> slot = Slot();
  // Read before the first walk, as the expected places of the object and of its trail are worked
  // out from them.
  const int32_t vx = slot->vx, vy = slot->vy;
  Walk();  // the start and the first flight frame
  EXPECT_EQ(slot->state, kShotFlying);
  EXPECT_EQ(slot->started, 1);
  const uint32_t box = Box(slot);
  EXPECT_EQ(Peek<uint32_t>(box + 8), 1u);
  EXPECT_EQ(Peek<int32_t>(box + 32), 6);
  EXPECT_EQ(Peek<int32_t>(box + 36), 6);
  EXPECT_EQ(Peek<int32_t>(box + 40), 9);
  EXPECT_EQ(Peek<int32_t>(box + 44), 9);
  EXPECT_EQ(Peek<uint32_t>(box + 48), kPower);
  EXPECT_EQ(slot->launch_countdown, 1);
  // The first frame adds the velocity alone. The side's drift joins in from the second frame on.
  const int32_t x = 108 * kPx + vx, y = 296 * kPx + vy;
  EXPECT_EQ(slot->x.get(), x);
  EXPECT_EQ(slot->y.get(), y);

  ASSERT_EQ(sprites.size(), 5u);
  EXPECT_EQ(sprites[0].id, kMarkerBase + 10 + slot->variant);
  EXPECT_EQ(sprites[0].x, 108 * kPx);
  EXPECT_EQ(sprites[0].layer, 151u);
  // Heading 300 lies in the mirrored half from 256 to 511. The intensity is the byte above the
  // lowest one, here full at 0xFF.
  EXPECT_EQ(Header(sprites[0].command), kMirrorBit | 0x0221FF00u);  // heading 300
  EXPECT_EQ(Peek<uint32_t>(sprites[0].command + 48), 0x00202080u);
  EXPECT_EQ(sprites[1].id, kGlowBase + 1);  // glow step 0, frame 1
  EXPECT_EQ(sprites[1].x, x);
  EXPECT_EQ(sprites[1].layer, 150u);
  // The glow is drawn but its command is not changed, which is why five sprites give a flagged
  // count of 4.
  EXPECT_EQ(Header(sprites[1].command), 0u);
  EXPECT_EQ(sprites[2].id, kSideBase + 10 + 1);
  EXPECT_EQ(sprites[2].layer, 150u);
  EXPECT_EQ(Header(sprites[2].command), 0x0221CF00u);
  EXPECT_EQ(Peek<uint32_t>(sprites[2].command + 48), 0x00606060u);
  for (uint32_t k = 1; k <= 2; ++k) {
    SCOPED_TRACE(k);
    const Sprite& trail = sprites[2 + k];
    // The trail's sprite numbers come from the type: 405 for the nearer copy and 403 for the
    // farther one. Each copy lies one more velocity step behind the object, with intensity 0x80
    // and then 0x70.
    EXPECT_EQ(trail.id, 403u + 2 * kType - 2 * (k - 1));
    EXPECT_EQ(trail.x, x - static_cast<int32_t>(k) * vx);
    EXPECT_EQ(trail.y, y - static_cast<int32_t>(k) * vy);
    EXPECT_EQ(trail.layer, 149u);
    EXPECT_EQ(Header(trail.command), k == 1 ? 0x02218000u : 0x02217000u);
    EXPECT_EQ(Peek<uint32_t>(trail.command + 48), 0x00104080u);
  }
  EXPECT_EQ(Flagged(), 4u);

  // The second frame drifts with the side and shows the marker once more,
  // trailing the owner's step; the third shows none.
  Walk();
  EXPECT_EQ(slot->x.get(), x + 2 * kPx + vx);
  ASSERT_EQ(SpritesOn(151).size(), 2u);
  // The marker started at 108 pixels and has moved by the owner's 3, not by the object's velocity
  // or the side's drift.
  EXPECT_EQ(SpritesOn(151)[1].x, 111 * kPx);
  EXPECT_EQ(slot->launch_countdown, 0);
  Walk();
  // The list was not cleared, so two sprites still on this layer means that the third frame added
  // no marker.
  EXPECT_EQ(SpritesOn(151).size(), 2u);
}

struct FloorCase {
  const char* name;
  int32_t y;
  uint32_t result;
};
class StageUnitBFloorTest : public StageUnitBTest, public ::testing::WithParamInterface<FloorCase> {};

TEST_P(StageUnitBFloorTest, TheFlightEndsOncePastTheFieldsFloor) {
  const gp<ShotSlot> slot = FlyingObject();
  // With no vertical speed the y under test is the y the routine compares, so the row at 0x157FFFF
  // really tests one unit short of the floor.
  slot->vy = 0;
  slot->y = GetParam().y;
  slot->x = -500 * kPx;  // no side bound
  EXPECT_EQ(Call<uint32_t>(sym::MoveStageObjectB, slot.address()), GetParam().result);
  // An object that ends draws nothing in that same frame.
  EXPECT_EQ(sprites.empty(), GetParam().result == 0);
}

INSTANTIATE_TEST_SUITE_P(Floor, StageUnitBFloorTest,
                         ::testing::Values(FloorCase{"JustAbove", 0x157FFFF, 1}, FloorCase{"AtTheFloor", 0x1580000, 0},
                                           FloorCase{"Below", 0x1600000, 0}, FloorCase{"HighAbove", -0x400000, 1}),
                         RowName<FloorCase>);

// One row for the glow animation: the number of steps, the frames between them, and the step
// expected after each of four flight frames.
struct GlowCase {
  const char* name;
  int32_t steps;
  uint32_t reload;
  uint8_t expected[4];
};
class StageUnitBGlowTest : public StageUnitBTest, public ::testing::WithParamInterface<GlowCase> {};

TEST_P(StageUnitBGlowTest, TheGlowStepsUpToTheTypesLastStep) {
  const GlowCase& row = GetParam();
  SetGlow(row.steps, row.reload);
  // The object's countdown starts at the row's reload, just as a spawn would leave it.
  const gp<ShotSlot> slot = FlyingObject(row.reload);
  for (uint32_t frame = 0; frame < 4; ++frame) {
    SCOPED_TRACE(frame);
    sprites.clear();
    Call<uint32_t>(sym::MoveStageObjectB, slot.address());
    EXPECT_EQ(slot->glow_step, row.expected[frame]);
    ASSERT_FALSE(sprites.empty());
    // The glow sprite is base + 100 * step + frame, so taking off the frame, which changes during
    // flight, leaves the step's base.
    EXPECT_EQ(sprites[0].id - static_cast<uint32_t>(slot->frame), kGlowBase + 100u * row.expected[frame]);
  }
}

// With three steps the last step is 2, and it is held, not wrapped. A reload of 0 steps every
// frame, giving 1, 2, 2, 2; a reload of 1 steps every second frame, giving 0, 1, 1, 2. A single
// step never leaves 0.
INSTANTIATE_TEST_SUITE_P(Glow, StageUnitBGlowTest,
                         ::testing::Values(GlowCase{"OneStepStaysAtZero", 1, 0, {0, 0, 0, 0}},
                                           GlowCase{"CountsUpToTheLastStep", 3, 0, {1, 2, 2, 2}},
                                           GlowCase{"ReloadSpacesTheSteps", 3, 1, {0, 1, 1, 2}}),
                         RowName<GlowCase>);

struct MirrorCase {
  const char* name;
  int32_t heading;
  bool mirrored;
};
class StageUnitBMirrorTest : public StageUnitBTest, public ::testing::WithParamInterface<MirrorCase> {};

TEST_P(StageUnitBMirrorTest, TheMarkerIsMirroredFromHeading256On) {
  const gp<ShotSlot> slot = FlyingObject();
  slot->heading = GetParam().heading;
  // The three flash fields are set by hand, so the marker's sprite and place must come from them
  // and not from the object's own position.
  slot->flash_sprite = 77;
  slot->flash_x = 5 * kPx;
  slot->flash_y = 6 * kPx;
  Call(sym::DrawStageObjectB, slot.address());
  ASSERT_EQ(sprites.size(), 1u);
  EXPECT_EQ(sprites[0].id, 77u);
  EXPECT_EQ(sprites[0].x, 5 * kPx);
  EXPECT_EQ(sprites[0].y, 6 * kPx);
  EXPECT_EQ(sprites[0].layer, 151u);
  EXPECT_EQ(Header(sprites[0].command), (GetParam().mirrored ? kMirrorBit : 0u) | 0x0221FF00u);
  EXPECT_EQ(Flagged(), 1u);
}

// The rows at 255 and 256 hold the boundary between the halves, and 0 and 511 hold the two ends of
// the circle.
INSTANTIATE_TEST_SUITE_P(Headings, StageUnitBMirrorTest,
                         ::testing::Values(MirrorCase{"Heading255", 255, false}, MirrorCase{"Heading256", 256, true},
                                           MirrorCase{"Heading0", 0, false}, MirrorCase{"Heading511", 511, true}),
                         RowName<MirrorCase>);

TEST_F(StageUnitBTest, AFailedDrawPatchesAndCountsNothing) {
  // A draw that returns 0 gives no command to change, so the code has to test the result before it
  // writes a header or counts the sprite.
  RegisterRoutine(ThisImage(), sym::DrawSpriteById, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0; });
  const gp<ShotSlot> slot = FlyingObject();
  // One marker frame is left, so the marker's draw is tried and fails as well.
  slot->launch_countdown = 1;
  EXPECT_EQ(Call<uint32_t>(sym::MoveStageObjectB, slot.address()), 1u);
  EXPECT_EQ(Flagged(), 0u);
}

// ---- Hits ---------------------------------------------------------------------

struct LockCase {
  const char* name;
  int8_t state;
  int32_t hold;
  uint32_t lock0, lock1;
  bool other_present, other_enabled;
  bool fills;   // empty words take the other entry
  bool timers;  // both timers set to 16
};
class StageUnitBLockTest : public StageUnitBTest, public ::testing::WithParamInterface<LockCase> {};

TEST_P(StageUnitBLockTest, ContactsFillTheEmptyLockWordsWhileTheHoldIsOne) {
  const LockCase& row = GetParam();
  const gp<ShotSlot> slot = FlyingObject();
  slot->state = row.state;
  Poke<int32_t>(Type3(520), row.hold);
  Poke<uint32_t>(Type3(620), row.lock0);
  Poke<uint32_t>(Type3(624), row.lock1);
  // The timers start at two different values, neither of them 16, so a timer that was left alone
  // can be told from one that was set.
  Poke<uint32_t>(Type3(628), 3);
  Poke<uint32_t>(Type3(632), 4);
  uint32_t other = 0;
  if (row.other_present) {
    other = Alloc(40);
    Poke<uint32_t>(other + 8, row.other_enabled ? 1 : 0);
  }
  EXPECT_EQ(Call<uint32_t>(sym::HitStageObjectB, Report(1, other), 0u, slot.address()), 1u);
  // A lock word that is already taken keeps its entry. An empty one takes the other entry only if
  // that entry exists and is switched on; otherwise it stays 0.
  EXPECT_EQ(Peek<uint32_t>(Type3(620)), row.lock0 != 0 || !row.fills ? row.lock0 : other);
  EXPECT_EQ(Peek<uint32_t>(Type3(624)), row.lock1 != 0 || !row.fills ? row.lock1 : other);
  // The timers follow the hold alone: a hold of exactly 1 sets both to 16 even if nothing was
  // captured.
  EXPECT_EQ(Peek<uint32_t>(Type3(628)), row.timers ? 16u : 3u);
  EXPECT_EQ(Peek<uint32_t>(Type3(632)), row.timers ? 16u : 4u);
  // The other side's block is untouched.
  EXPECT_EQ(Peek<uint32_t>(Type3(620) - sizeof(Type3OptionBlock)), 0u);
  EXPECT_EQ(Peek<uint32_t>(Type3(628) - sizeof(Type3OptionBlock)), 0u);
  // Only an object in flight scores and takes damage.
  EXPECT_EQ(CallsOf(sym::AwardHitScore).size(), row.state == kShotFlying ? 1u : 0u);
  // The durability starts at 0 here, so one accepted hit of 1 leaves -1. In the other states the
  // hit does not touch it.
  EXPECT_EQ(slot->hit_points.get(), row.state == kShotFlying ? -1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Locks, StageUnitBLockTest,
    ::testing::Values(LockCase{"FirstContactFillsBothWords", kShotFlying, 1, 0, 0, true, true, true, true},
                      LockCase{"AFilledWordStays", kShotFlying, 1, 0x7000, 0, true, true, true, true},
                      LockCase{"ADisabledEntryOnlyKeepsTheTimersUp", kShotFlying, 1, 0, 0, true, false, false, true},
                      LockCase{"NoOtherEntryOnlyKeepsTheTimersUp", kShotFlying, 1, 0, 0, false, false, false, true},
                      LockCase{"NoHoldTakesNothing", kShotFlying, 0, 0, 0, true, true, false, false},
                      LockCase{"AnotherHoldValueTakesNothing", kShotFlying, 2, 0, 0, true, true, false, false},
                      LockCase{"ANewObjectCapturesWithoutScoring", kShotNew, 1, 0, 0, true, true, true, true},
                      LockCase{"ABreakingObjectCapturesWithoutScoring", kShotSpent, 1, 0, 0x7100, true, true, true,
                               true}),
    RowName<LockCase>);

TEST_F(StageUnitBTest, EachAcceptedHitScoresAndTheLastDurabilityStartsTheBreakUp) {
  const gp<ShotSlot> slot = FlyingObject();
  // A report of 2 leaves 3 - 2 = 1 and the flight goes on; the next report of 1 reaches 0 and
  // starts the break-up. Both hits score, the last one included.
  slot->hit_points = 3;
  const uint32_t first = Report(2, 0);
  Call<uint32_t>(sym::HitStageObjectB, first, 0u, slot.address());
  auto awards = CallsOf(sym::AwardHitScore);
  ASSERT_EQ(awards.size(), 1u);
  EXPECT_EQ(awards[0].r[0], first);
  EXPECT_EQ(awards[0].r[1], player_);
  EXPECT_EQ(awards[0].r[2], kPattern);
  EXPECT_EQ(slot->hit_points.get(), 1);
  EXPECT_EQ(slot->routine.get(), Addr(sym::MoveStageObjectB));
  EXPECT_EQ(Peek<uint32_t>(Box(slot) + 8), 1u);

  // Set as in a real flight, to show that the last hit clears it. The break-up relies on that 0 to
  // do its one-time setup.
  slot->started = 1;
  Call<uint32_t>(sym::HitStageObjectB, Report(1, 0), 0u, slot.address());
  EXPECT_EQ(CallsOf(sym::AwardHitScore).size(), 2u);
  EXPECT_EQ(slot->hit_points.get(), 0);
  EXPECT_EQ(Peek<uint32_t>(Box(slot) + 8), 0u);
  EXPECT_EQ(slot->started, 0);
  EXPECT_EQ(slot->routine.get(), Addr(sym::BreakStageObjectB));
}

// ---- Break-up -----------------------------------------------------------------

TEST_F(StageUnitBTest, TheBreakUpSparksSoundsAndFadesOverEightFrames) {
  const gp<ShotSlot> slot = FlyingObject();
  slot->state = kShotSpent;
  slot->started = 0;
  slot->heading = 70;
  slot->speed = 100;
  slot->frame = 5;
  // These values are left over from the flight and must not slow the break-up, whose frame moves
  // on with every call.
  slot->countdown = 3;
  slot->reload = 3;
  uint32_t seed = WordAt(sym::RandomSeed);
  uint32_t u[7];
  // Seven draws in the guest's order: one for the heading, then an x and a y for each of three
  // sparks, so the third spark uses u[5] and u[6].
  for (uint32_t& draw : u) draw = NextDraw(seed);

  EXPECT_EQ(Call<uint32_t>(sym::BreakStageObjectB, slot.address()), 1u);
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);
  EXPECT_EQ(Peek<uint32_t>(Box(slot) + 8), 0u);
  EXPECT_EQ(slot->started, 1);
  EXPECT_EQ(slot->speed.get(), 33);  // pattern 2: a third
  EXPECT_EQ(slot->heading.get(), 70);
  EXPECT_EQ(slot->spread, 5);  // the flight's frame
  // The draw turns the path by an even amount from -8 to +10, and the mask keeps it within the
  // 512-step circle. Only the velocity uses this turned heading; the stored one stays 70.
  const uint32_t h = (70 + 2 * (u[0] % 10) - 8) & 511;
  EXPECT_EQ(slot->vx.get(), 33 * SineAt(h));
  EXPECT_EQ(slot->vy.get(), 33 * SineAt(h + 128));
  // The setup frame already moves the object, with its new, slower velocity.
  EXPECT_EQ(slot->x.get(), 100 * kPx + slot->vx);

  const auto sparks = CallsOf(sym::SpawnParticle);
  ASSERT_EQ(sparks.size(), 3u);
  for (const auto& spark : sparks) {
    EXPECT_EQ(spark.r[0], 1u);
    EXPECT_EQ(spark.r[1], 153u);
    EXPECT_EQ(spark.r[2], 70u);
    EXPECT_EQ(spark.r[3], 64u);
  }
  // The block holds the third spark's place and the whole spawn words.
  EXPECT_EQ(Peek<int32_t>(Addr(sym::CreationWords)), 100 * kPx + (static_cast<int32_t>(u[5] % 25) - 12) * kPx);
  EXPECT_EQ(Peek<int32_t>(Addr(sym::CreationWords) + 8), 200 * kPx + static_cast<int32_t>(u[6] % 9) * kPx);
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::CreationWords) + 4), 70u);
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::CreationWords) + 12), 153u);
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::CreationWords) + 16), 1u);
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::CreationWords) + 20), 64u);
  ASSERT_EQ(Sounds().size(), 1u);
  EXPECT_EQ(Sounds()[0].r[0], 4u);
  EXPECT_EQ(Sounds()[0].r[1], 87u);
  EXPECT_EQ(Sounds()[0].r[2], 22u);
  EXPECT_EQ(Sounds()[0].r[3], 17u);
  EXPECT_EQ(WordAt(sym::SoundGateB), 3u);

  // Frame 0: the glow, four echoes at half intensity and the frame itself.
  const int32_t x = slot->x, y = slot->y;
  ASSERT_EQ(sprites.size(), 6u);
  // The sprite number follows the pattern here, while the trail in flight follows the type.
  EXPECT_EQ(sprites[0].id, 403u + 2 * kPattern);
  EXPECT_EQ(sprites[0].layer, 151u);
  EXPECT_EQ(Header(sprites[0].command), 0x0221FF00u);
  EXPECT_EQ(Peek<uint32_t>(sprites[0].command + 48), 0x00104080u);
  // These are the four diagonals, an odd number of eighths of a turn each, so the echoes stand
  // around the object at equal distances.
  const uint32_t turns[] = {64, 192, 320, 448};
  for (uint32_t e = 0; e < 4; ++e) {
    SCOPED_TRACE(e);
    const Sprite& echo = sprites[1 + e];
    EXPECT_EQ(echo.id, kBreakBase + 10 + 5);
    EXPECT_EQ(echo.x, x + SineAt(turns[e]) * 256);
    EXPECT_EQ(echo.y, y + SineAt(turns[e] + 128) * 256);
    EXPECT_EQ(echo.layer, 152u);
    EXPECT_EQ(Header(echo.command), 0x02217F00u);
    EXPECT_EQ(Peek<uint32_t>(echo.command + 48), 0x00808080u);
  }
  EXPECT_EQ(sprites[5].id, kBreakBase + 10 + 5);
  EXPECT_EQ(sprites[5].x, x);
  EXPECT_EQ(Header(sprites[5].command), 0x0221FF00u);
  EXPECT_EQ(Peek<uint32_t>(sprites[5].command + 48), 0x00FFFFFFu);
  EXPECT_EQ(Flagged(), 6u);

  // Frames 1 to 7: odd frames show the glow only; the call that shows frame
  // 7 (intensity 31) ends the object. No more sparks or sounds.
  struct Frame {
    uint32_t sprites, intensity, result;
  };
  // The intensity is 255 - 32 * f: 223 in frame 1 down to 31 in frame 7. Even frames show all six
  // sprites. The last call still draws and then returns 0.
  const Frame frames[] = {{1, 223, 1}, {6, 191, 1}, {1, 159, 1}, {6, 127, 1}, {1, 95, 1}, {6, 63, 1}, {1, 31, 0}};
  for (uint32_t f = 1; f <= 7; ++f) {
    SCOPED_TRACE(f);
    sprites.clear();
    EXPECT_EQ(Call<uint32_t>(sym::BreakStageObjectB, slot.address()), frames[f - 1].result);
    ASSERT_EQ(sprites.size(), frames[f - 1].sprites);
    EXPECT_EQ(Header(sprites[0].command), 0x02210000u | frames[f - 1].intensity << 8);
    if (sprites.size() > 1) {
      // The picture goes on from the flight's frame 5 and wraps after 7, so frame 2 shows 7 and
      // frame 4 shows 1.
      EXPECT_EQ(sprites[5].id, kBreakBase + 10 + (5 + f) % 8);
    }
  }
  EXPECT_EQ(CallsOf(sym::SpawnParticle).size(), 3u);
  EXPECT_EQ(Sounds().size(), 1u);
}

// One row for the first break-up frame: the pattern, the speed before and after, and the intensity
// of the glow.
struct SlowdownCase {
  const char* name;
  uint32_t pattern;
  int32_t speed, slowed;
  uint32_t glow;  // the first sprite's intensity
};
class StageUnitBSlowdownTest : public StageUnitBTest, public ::testing::WithParamInterface<SlowdownCase> {};

TEST_P(StageUnitBSlowdownTest, TheBreakUpSlowsByPatternAndPatternSevenGlowsAtHalf) {
  const SlowdownCase& row = GetParam();
  const gp<ShotSlot> slot = FlyingObject();
  slot->started = 0;
  // The pattern is kept in the object's level field, and both the slowdown and the glow's sprite
  // number follow it.
  slot->level = static_cast<uint8_t>(row.pattern);
  slot->speed = row.speed;
  SetWord(sym::SoundGateB, 1);
  Call<uint32_t>(sym::BreakStageObjectB, slot.address());
  EXPECT_EQ(slot->speed.get(), row.slowed);
  ASSERT_FALSE(sprites.empty());
  EXPECT_EQ(sprites[0].id, 403 + 2 * row.pattern);
  EXPECT_EQ(Header(sprites[0].command), 0x02210000u | row.glow << 8);
  EXPECT_TRUE(Sounds().empty());  // a closed gate keeps the break quiet
  EXPECT_EQ(WordAt(sym::SoundGateB), 1u);
}

// Division drops the fraction towards zero: 100 / 3 is 33, 101 / 2 is 50, 9 / 2 is 4 and -7 / 3 is
// -2, where rounding down would give -3.
INSTANTIATE_TEST_SUITE_P(Patterns, StageUnitBSlowdownTest,
                         ::testing::Values(SlowdownCase{"Pattern3ThirdSpeed", 3, 100, 33, 255},
                                           SlowdownCase{"Pattern4HalfSpeed", 4, 101, 50, 255},
                                           SlowdownCase{"NegativeSpeedTruncatesTowardZero", 0, -7, -2, 255},
                                           SlowdownCase{"Pattern7HalfIntensity", 7, 9, 4, 127}),
                         RowName<SlowdownCase>);

// ---- The walk -----------------------------------------------------------------

TEST_F(StageUnitBTest, AFinishedObjectIsFreedAndItsEntryQueuedOrSwitchedOffWhenTheQueueIsFull) {
  for (const bool full : {false, true}) {
    SCOPED_TRACE(full);
    Spawn();
    const gp<ShotSlot> slot = Slot();
    Walk();
    // Read the body before the object is freed, as the checks below look at the body itself.
    const uint32_t body = slot->body;
    // A count equal to the capacity stands for a full removal queue. It must then stay unchanged,
    // with no entry written past the end.
    const uint32_t queued = full ? Build().sprite_list_entries : 0;
    SetWord(sym::HitRemovalCount, queued);
    // This y is past the floor, so the flight routine returns 0 in the next walk and the walk
    // removes the object.
    slot->y = 400 * kPx;
    Walk();
    EXPECT_EQ(slot->state, kShotFree);
    EXPECT_EQ(Group().live(0).get(), 0);
    EXPECT_EQ(Group().in_use().get(), 0);
    // The body is switched off in both cases, so even one that found no room in the queue can make
    // no more contacts.
    EXPECT_EQ(Peek<uint32_t>(body + 8), 0u);
    EXPECT_EQ(WordAt(sym::HitRemovalCount), full ? queued : 1u);
    if (!full) {
      EXPECT_EQ(WordAt(sym::HitRemovalQueue, 0), body);
    }
    Call(sym::ResetStageUnitB);
  }
}

// ---- The libraries ------------------------------------------------------------

class StageUnitBBuildTest : public StageUnitBTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // GetParam is a static function in GoogleTest and its value is set before the test object is
  // built, so the base class can take the build from it here.
  StageUnitBBuildTest() : StageUnitBTest(*GetParam()) {}
};

TEST_P(StageUnitBBuildTest, EachLibraryHasItsCooldownMarkerAndHitScore) {
  const std::string library = GetParam()->library;
  // The library's name decides which of the differing values apply; all other expectations are the
  // same for every build.
  const bool fourth = library.find("vostik") != std::string::npos;
  const bool long_marker = library == "orvane_sela_normal";

  // The cooldown: a spawn every second frame, every third in the fourth
  // character's modules.
  EXPECT_EQ(Spawn(), 1u);
  std::vector<uint32_t> results;
  for (int frame = 0; frame < 4; ++frame) {
    Walk();
    results.push_back(Spawn());
  }
  // Each round walks and then tries to spawn. A cooldown of 2 lets every second try through; a
  // cooldown of 3 lets the third one through, and the fourth falls in the next cooldown.
  const std::vector<uint32_t> expected = fourth ? std::vector<uint32_t>{0, 0, 1, 0} : std::vector<uint32_t>{0, 1, 0, 1};
  EXPECT_EQ(results, expected);

  // The marker: two frames, or ten in the first character's normal module,
  // shown only on the last.
  Call(sym::ResetStageUnitB);
  sprites.clear();
  Spawn();
  // Twelve frames outlast even the ten-frame marker, so the count below is final for both kinds.
  for (int frame = 0; frame < 12; ++frame) Walk();
  EXPECT_EQ(SpritesOn(151).size(), long_marker ? 1u : 2u);

  // The hit score's values.
  const gp<ShotSlot> slot = FlyingObject();
  ExpectLaunchHitScore(sym::HitStageObjectB, slot);
}

INSTANTIATE_TEST_SUITE_P(Libraries, StageUnitBBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module::stage_unit_b_test
