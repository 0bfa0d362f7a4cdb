/*
 * Runs the guest routines that reset, spawn, step, fly, hit, break up and release one stage unit's
 * pooled objects, and checks the guest memory they leave behind. The base fixture builds the
 * pattern tables, replaces the path, angle and random helpers with stubs, and resets the pool, so
 * a test needs just a spawn request. An object starts at its first step, flies until its path or
 * durability runs out, breaks up, and is freed by the walk once its routine returns 0. Derived
 * fixtures call the flight, hit and break-up routines directly to look at single frames. A
 * parameterised test at the end repeats the library-dependent checks for each build.
 */
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/players/option_units.h"
#include "generated/module/players/shot_units.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/tests/shot_fixture.h"

namespace orvane::module::stage_unit_a_test {
namespace {

constexpr int32_t kPx = kUnit;
constexpr uint32_t kPattern = 3;
// A spawn request carries this number, not the group index; the group comes out as 4 * player +
// sub-group, here 4 * 1 + 2 = 6.
constexpr int16_t kSubGroup = 2;
constexpr uint32_t kGroup = 4 * 1 + kSubGroup;  // player 1's third option
constexpr uint32_t kFlaggedTally = 9;

// Shared fixture: player 1, pattern 3, one slot of speed 512 and cap 20 unless a test calls
// SetPattern again. The build argument has a default so that plain tests need no constructor,
// while the per-library fixture can pass its own.
class StageUnitATest : public ShotUnitTest {
 protected:
  explicit StageUnitATest(const BuildDescriptor& build = kSelaRuzareraBuild) : ShotUnitTest(build) {
    link_ = Alloc(24);
    // The spawn takes this link into the slot. The word at +12 holds the option number, and option
    // 1 goes with lock[0] of the block, which is the word the lock tests write.
    Poke<int32_t>(link_ + 12, 1);  // option 1: lock word 0
    SetPattern(1, {{512, 20}});
    RegisterRoutine(ThisImage(), sym::EvalPathSegment, [this](PPCContext& ctx, uint8_t*) {
      const int32_t t = static_cast<int32_t>(ctx.r5);
      if (!curve) {
        ctx.r3 = 0;
        return;
      }
      Poke<int32_t>(static_cast<uint32_t>(ctx.r6), 40 + t);
      Poke<int32_t>(static_cast<uint32_t>(ctx.r6) + 4, 300 - 2 * t);
      ctx.r3 = 1;
    });
    // A constant angle makes it visible that the heading was taken from this helper: after a frame
    // on the curve it reads 77 whatever it was before.
    RegisterRoutine(ThisImage(), sym::AngleStep, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 77; });
    // Hands out the queued draws in order and then 0, so tests that don't care about random values
    // need not queue them.
    RegisterRoutine(ThisImage(), sym::RandomInt, [this](PPCContext& ctx, uint8_t*) {
      ctx.r3 = draws.empty() ? 0 : draws.front();
      if (!draws.empty()) draws.pop_front();
    });
    // Every table gets its own thousand and every index its own hundred, so a sprite id names its
    // source: 2100 can only be entry 1 of the body table, 4100 entry 1 of the break-up table.
    for (uint32_t q = 0; q < 4; ++q) {
      Poke<uint16_t>(Addr(sym::MarkerSpriteBase) + 2 * q, static_cast<uint16_t>(1000 + 100 * q));
      Poke<uint16_t>(Addr(sym::BodySpriteBase) + 2 * q, static_cast<uint16_t>(2000 + 100 * q));
      Poke<uint16_t>(Addr(sym::GlowSpriteBase) + 2 * q, static_cast<uint16_t>(3000 + 100 * q));
      Poke<uint16_t>(Addr(sym::BreakSpriteBase) + 2 * q, static_cast<uint16_t>(4000 + 100 * q));
    }
    // Direction entry for heading 77 (index 10): frame step 2, attribute 1.
    SetWord(sym::DirectionFrames, 0x00020001, 10);
    // The two powers differ from each other and from the slot powers (5 and up) and the lock power
    // (66), so a damage value shows which rule chose it.
    SetWord(sym::PatternBreakPowerA, 40, kPattern);
    SetWord(sym::PatternMarkedPowerA, 90, kPattern);
    // The flight test reads the first word back as the right and left extent (6) and the second as
    // the up and down extent (10).
    SetWord(sym::PatternHitBoxA, Words({6, 10, 7, 11}), kPattern);
    Call(sym::ResetStageUnitA);
    SetWord(sym::StageFrameCounter, 0);
  }

  struct SlotRow {
    int16_t speed, cap;
  };
  // Pattern kPattern with `slots` slots: type record (slot + 1, 0x50 + slot),
  // offset (16 px right, 0), strength (power 5 + slot, durability 3).
  void SetPattern(int8_t count, std::vector<SlotRow> slots) {
    // The count is set apart from the rows, so a pattern can have a count of 0 with its tables
    // still in place. The counts are bytes, hence the plain index, unlike the word tables set
    // through SetWord below.
    Poke<int8_t>(Addr(sym::PatternSlotCountA) + kPattern, count);
    // At least one row is allocated, so an empty pattern still points at real tables.
    const uint32_t n = static_cast<uint32_t>(slots.empty() ? 1 : slots.size());
    const uint32_t data = Alloc(4 * n), types = Alloc(8 * n), offsets = Alloc(12 * n), strength = Alloc(8 * n);
    for (uint32_t i = 0; i < slots.size(); ++i) {
      Poke<int16_t>(data + 4 * i, slots[i].speed);
      Poke<int16_t>(data + 4 * i + 2, slots[i].cap);
      Poke<uint32_t>(types + 8 * i, i + 1);
      Poke<uint32_t>(types + 8 * i + 4, 0x50 + i);
      Poke<int32_t>(offsets + 12 * i, 16 * kPx);
      Poke<uint32_t>(strength + 8 * i, 5 + i);
      Poke<uint32_t>(strength + 8 * i + 4, 3);
    }
    SetWord(sym::PatternSlotDataA, data, kPattern);
    SetWord(sym::PatternTypeRecordsA, types, kPattern);
    SetWord(sym::PatternOffsetsA, offsets, kPattern);
    SetWord(sym::PatternStrengthA, strength, kPattern);
    SetWord(sym::PatternPowerA, 66, kPattern);
  }
  // Builds a fresh request at 100, 200 px and returns the routine's result. That result doesn't
  // tell whether anything was placed: it is 1 even for a group outside the pool, so tests look at
  // the slot and the counters instead.
  uint32_t Spawn(int16_t heading = 0, int16_t sub_group = kSubGroup) {
    const uint32_t request = Alloc(36);
    Poke<uint32_t>(request, player_);
    Poke<uint16_t>(request + 4, kPattern);
    Poke<int16_t>(request + 6, heading);
    Poke<int16_t>(request + 8, sub_group);
    Poke<int32_t>(request + 16, 100 * kPx);
    Poke<int32_t>(request + 20, 200 * kPx);
    Poke<uint32_t>(request + 32, link_);
    return Call<uint32_t>(sym::SpawnStageObjectsA, request);
  }
  ShotGroup Group() { return ShotGroupOf(Guest(), kStageUnitAShape, kGroup); }
  // The cursor moves on before it probes, so with next_slot at 0 the first object lands in slot 1,
  // not slot 0. This holds only for the first spawn after a reset.
  gp<ShotSlot> First() { return Group().slot(1); }  // the first probe after a reset
  gp<Type3OptionBlock> Block() { return Type3BlockOf(Guest(), 1); }
  // The slot keeps its hit entry as a plain guest address; this gives it a type, and Shape follows
  // the entry on to its first box.
  gp<HitEntry> Body(gp<ShotSlot> slot) { return gp<HitEntry>(slot->body.get()); }
  gp<HitShape> Shape(gp<ShotSlot> slot) { return gp<HitShape>(Body(slot)->first_shape.get()); }
  uint32_t Flagged() { return WordAt(sym::FrameTallies, kFlaggedTally); }
  uint32_t Removals() { return WordAt(sym::HitRemovalCount); }

  uint32_t link_ = 0;
  // Read by the path stub at each call; false makes the path lookup fail.
  bool curve = true;
  std::deque<uint32_t> draws;
};

// ---- Reset ------------------------------------------------------------------

TEST_F(StageUnitATest, TheResetClearsThePoolAndSeedsEachGroupFromTwoDraws) {
  const uint32_t pool = Addr(sym::StageUnitAPool);
  // 31680 bytes are 8 groups of 3960. The step of 97 shares no factor with 3960, so the samples
  // fall on different offsets in each group instead of the same few fields.
  for (uint32_t offset = 0; offset < 31680; offset += 97) Poke<uint8_t>(pool + offset, 0xAA);
  SetWord(sym::RandomSeed, kSeed);
  Call(sym::ResetStageUnitA);

  // Replays the generator beside the guest. The order matters: for each group the first draw gives
  // the variant from bits 16 and 17, the second the phase from bits 24 and 25, so both lie in 0 to
  // 3.
  uint32_t seed = kSeed;
  for (uint32_t g = 0; g < 8; ++g) {
    const ShotGroup group = ShotGroupOf(Guest(), kStageUnitAShape, g);
    seed = NextSeed(seed);
    EXPECT_EQ(group.variant(0).get(), static_cast<int32_t>(seed >> 16 & 3)) << g;
    seed = NextSeed(seed);
    EXPECT_EQ(group.phase().get(), static_cast<int32_t>(seed >> 24 & 3)) << g;
    EXPECT_EQ(group.next_slot().get(), 0);
    EXPECT_EQ(group.in_use().get(), 0);
    EXPECT_EQ(group.slot(0)->state, kShotFree);
  }
  // The seeds match only if the reset made exactly two draws per group, 16 in all.
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);
  for (uint32_t offset = 0; offset < 31680; offset += 97) {
    const uint32_t in_group = offset % 3960;
    if (in_group == 3944 || in_group == 3948) continue;
    EXPECT_EQ(Peek<uint8_t>(pool + offset), 0) << offset;
  }
}

// ---- Spawn ------------------------------------------------------------------

TEST_F(StageUnitATest, ASpawnPlacesTheObjectTurnedOnTheRequestAndRegistersItsEntry) {
  // Both values are random after the reset and the spawn changes them, so they have to be read
  // before it.
  const int32_t rotation = Group().variant(0);
  const int32_t phase = Group().phase();
  const int16_t heading = 128;
  EXPECT_EQ(Spawn(heading), 1u);

  const gp<ShotSlot> slot = First();
  EXPECT_EQ(slot->state, kShotNew);
  EXPECT_EQ(slot->player, 1);
  EXPECT_EQ(slot->member, 0);
  EXPECT_EQ(slot->level, kPattern);
  EXPECT_EQ(slot->player_record.get(), player_);
  EXPECT_EQ(slot->option_link.get(), link_);
  // The variant steps on before it is used and wraps from 3 to 0; the phase below does the same,
  // and its low bit becomes the hit phase.
  EXPECT_EQ(slot->variant, static_cast<uint8_t>(rotation == 3 ? 0 : rotation + 1));
  const int32_t next_phase = phase == 3 ? 0 : phase + 1;
  EXPECT_EQ(Group().phase().get(), next_phase);
  EXPECT_EQ(Group().spread().get(), 1);  // the call counter
  EXPECT_EQ(slot->frame, next_phase);
  EXPECT_EQ(slot->hit_phase, next_phase & 1);
  EXPECT_EQ(slot->countdown, 2);
  EXPECT_EQ(slot->reload, 2);
  EXPECT_EQ(slot->sprite_set.get(), 1);
  EXPECT_EQ(slot->sprite_set_b.get(), 0x50);
  // The offset of 16 px to the right, turned by the heading's quarter turn:
  // 16 px up the screen.
  const int32_t c = SineAt((0u - heading + 128) & 511), s = SineAt((0u - heading) & 511);
  const int32_t l = 16 * kPx / 256;
  EXPECT_EQ(slot->x.get(), 100 * kPx + (16 * c * l) / 256);
  EXPECT_EQ(slot->y.get(), 200 * kPx + (16 * s * l) / 256);
  EXPECT_EQ(slot->y.get(), 184 * kPx);
  EXPECT_EQ(slot->heading.get(), heading);
  EXPECT_EQ(slot->path_t.get(), 0);
  EXPECT_EQ(slot->speed.get(), 512);
  // The velocity takes the sine of the heading for x and of the heading plus 128, a quarter turn,
  // for y; at heading 128 the motion is all sideways.
  EXPECT_EQ(slot->vx.get(), 512 * SineAt(128));
  EXPECT_EQ(slot->vy.get(), 512 * SineAt(256));
  EXPECT_EQ(slot->damage.get(), 5);
  EXPECT_EQ(slot->launch_damage.get(), 5);
  EXPECT_EQ(slot->hit_points.get(), 3);
  EXPECT_EQ(Group().live(0).get(), 1);
  EXPECT_EQ(Group().in_use().get(), 1);

  ASSERT_EQ(body_requests.size(), 1u);
  EXPECT_EQ(body_requests[0].boxes, 1u);
  EXPECT_EQ(body_requests[0].list, 5u);  // the shots' list of side 1
  EXPECT_EQ(Shape(slot)->params.tag.get(), 1u);
  // The entry points back at its slot and names the hit routine, which is how a contact report
  // finds the object it belongs to.
  EXPECT_EQ(Body(slot)->context.get(), slot.address());
  EXPECT_EQ(Body(slot)->handler.get(), Addr(sym::HitStageObjectA));
  EXPECT_EQ(slot->routine.get(), Addr(sym::StartStageObjectA));
  EXPECT_EQ(slot->started, 0);
}

TEST_F(StageUnitATest, WhileTheSideHoldsALockTheObjectTakesThePatternsLockPower) {
  // Any nonzero lock word will do here. The lock replaces the slot's own power 5 with the
  // pattern's 66, while the durability still comes from the strength record.
  Block()->lock[0] = 0x1234;
  Spawn();
  EXPECT_EQ(First()->damage.get(), 66);
  EXPECT_EQ(First()->launch_damage.get(), 66);
  EXPECT_EQ(First()->hit_points.get(), 3);
}

// An object is placed while the live count is below the cap, and with two players the cap is the
// smaller of 12 and the slot's own. So a cap of 20 refuses at 12 live, but a cap of 11 still
// refuses at 11.
TEST_F(StageUnitATest, TwoPlayersLowerASlotsCapToTwelve) {
  struct Row {
    const char* name;
    uint32_t players;
    int16_t cap;
    int32_t live;
    bool placed;
  };
  for (const Row& row : {Row{"one player, cap 20", 1, 20, 19, true}, Row{"two players, cap 20", 2, 20, 11, true},
                         Row{"two players, cap 20 at 12", 2, 20, 12, false},
                         Row{"two players, cap 11 at 10", 2, 11, 10, true},
                         Row{"two players, cap 11 at 11", 2, 11, 11, false},
                         Row{"one player, at the cap", 1, 5, 5, false}}) {
    SCOPED_TRACE(row.name);
    // The reset brings the cursor back so that First() finds this row's slot. It also clears the
    // live counts, so the row's count has to be written after it.
    Call(sym::ResetStageUnitA);
    GameBlock(game_).player_choice_mode() = row.players;
    SetPattern(1, {{512, row.cap}});
    Group().live(0) = row.live;
    Spawn();
    EXPECT_EQ(First()->state, row.placed ? kShotNew : kShotFree);
    EXPECT_EQ(Group().live(0).get(), row.live + (row.placed ? 1 : 0));
  }
}

TEST_F(StageUnitATest, APatternWithoutSlotsOnlyAdvancesTheGroupsCounters) {
  SetPattern(0, {});
  const int32_t phase = Group().phase();
  Spawn();
  EXPECT_EQ(Group().phase().get(), phase == 3 ? 0 : phase + 1);
  EXPECT_EQ(Group().spread().get(), 1);
  EXPECT_EQ(Group().in_use().get(), 0);
  EXPECT_TRUE(body_requests.empty());
  // The call counter runs 0 to 13.
  for (int i = 0; i < 13; ++i) Spawn();
  EXPECT_EQ(Group().spread().get(), 0);
}

TEST_F(StageUnitATest, AFullGroupTurnsTheCursorOnceAndSpawnsNothing) {
  // All 24 slots are taken, so the search probes each of them once and the cursor ends where it
  // began, at 5.
  for (uint32_t i = 0; i < 24; ++i) Group().slot(i)->state = kShotFlying;
  Group().next_slot() = 5;
  Spawn();
  EXPECT_EQ(Group().next_slot().get(), 5);
  EXPECT_TRUE(body_requests.empty());
}

TEST_F(StageUnitATest, ARequestNamingAGroupPastThePoolSpawnsNothing) {
  const uint32_t after = Addr(sym::StageUnitARampB);
  const uint32_t ramp = WordAt(sym::StageUnitARampB);
  // For player 1 these give group 4 + 4 = 8, one past the last, and 4 - 5 = -1, one before the
  // first. The ramp word and the call counters of all eight groups must stay untouched.
  for (const int16_t sub_group : {int16_t{4}, int16_t{-5}}) {
    EXPECT_EQ(Spawn(0, sub_group), 1u) << sub_group;
  }
  EXPECT_TRUE(body_requests.empty());
  EXPECT_EQ(Peek<uint32_t>(after), ramp);
  for (uint32_t g = 0; g < 8; ++g) EXPECT_EQ(ShotGroupOf(Guest(), kStageUnitAShape, g).spread().get(), 0) << g;
}

TEST_F(StageUnitATest, EachSlotOfAPatternCountsInItsOwnWord) {
  // The live count is kept per pattern slot and the in-use count per group, so two placed slots
  // give 1, 1 and 2. The second slot's power is 5 + 1 = 6.
  SetPattern(2, {{512, 20}, {256, 20}});
  Spawn();
  const gp<ShotSlot> first = Group().slot(1), second = Group().slot(2);
  EXPECT_EQ(first->member, 0);
  EXPECT_EQ(second->member, 1);
  EXPECT_EQ(second->speed.get(), 256);
  EXPECT_EQ(second->damage.get(), 6);
  EXPECT_EQ(Group().live(0).get(), 1);
  EXPECT_EQ(Group().live(1).get(), 1);
  EXPECT_EQ(Group().in_use().get(), 2);
  // Freed by the walk, each lowers its own count again.
  Poke<uint32_t>(Addr(sym::HitRemovalCount), 0);
  // A routine that returns 0 tells the walk that its object has ended; this one ends at once.
  const uint32_t end = NewRoutine([](PPCContext& ctx, uint8_t*) { ctx.r3 = 0; });
  first->routine = end;
  first->state = kShotFlying;
  second->routine = end;
  second->state = kShotFlying;
  Call(sym::StepStageUnitA);
  EXPECT_EQ(Group().live(0).get(), 0);
  EXPECT_EQ(Group().live(1).get(), 0);
  EXPECT_EQ(Group().in_use().get(), 0);
}

TEST_F(StageUnitATest, ASpawnTheRegistryCannotServeLeavesTheSlotFree) {
  // Without a hit entry the spawn has to leave no trace: a slot marked new or a raised count would
  // stay behind with no object to lower it.
  no_bodies = true;
  Spawn();
  EXPECT_EQ(First()->state, kShotFree);
  EXPECT_EQ(Group().live(0).get(), 0);
  EXPECT_EQ(Group().in_use().get(), 0);
  Call(sym::StepStageUnitA);  // nothing runs
  EXPECT_TRUE(CallsOf(sym::DrawSpriteById).empty());
}

// ---- Walk and release -------------------------------------------------------

TEST_F(StageUnitATest, ANewObjectStartsAndFliesInItsFirstFrame) {
  Spawn();
  Call(sym::StepStageUnitA);
  const gp<ShotSlot> slot = First();
  EXPECT_EQ(slot->state, kShotFlying);
  EXPECT_EQ(slot->routine.get(), Addr(sym::FlyStageObjectA));
  EXPECT_EQ(slot->flash_sprite.get(), 1100u + slot->variant);
  // One flight frame looks up the path twice, so two calls show that the start and the first
  // flight both ran within one step.
  EXPECT_EQ(CallsOf(sym::EvalPathSegment).size(), 2u);
}

// The removal queue holds 3000 entries. When it is full the entry is not queued and the count
// stays, yet the object is still freed, its entry disabled and the group's counts lowered.
TEST_F(StageUnitATest, AnEndedObjectIsFreedItsEntryQueuedAndItsMarkCleared) {
  struct Row {
    const char* name;
    uint32_t queued;
    bool queues;
  };
  for (const Row& row : {Row{"room in the queue", 7, true}, Row{"a full queue", 3000, false}}) {
    SCOPED_TRACE(row.name);
    Call(sym::ResetStageUnitA);
    Spawn();
    const gp<ShotSlot> slot = First();
    // The start is skipped by putting the slot straight into flight; the ending routine then makes
    // the walk free it on this step.
    slot->state = kShotFlying;
    slot->mark = 0x5555;
    slot->routine = NewRoutine([](PPCContext& ctx, uint8_t*) { ctx.r3 = 0; });
    Body(slot)->enabled = 1;
    SetWord(sym::HitRemovalCount, row.queued);
    Call(sym::StepStageUnitA);
    EXPECT_EQ(slot->state, kShotFree);
    EXPECT_EQ(slot->mark.get(), 0u);
    EXPECT_EQ(Body(slot)->enabled.get(), 0u);
    EXPECT_EQ(Removals(), row.queued + (row.queues ? 1 : 0));
    if (row.queues) {
      // The entry goes to the index the count had before it was raised: with 7 queued it is
      // written at 7 and the count becomes 8.
      EXPECT_EQ(WordAt(sym::HitRemovalQueue, row.queued), slot->body.get());
    }
    EXPECT_EQ(Group().live(0).get(), 0);
    EXPECT_EQ(Group().in_use().get(), 0);
  }
}

// Releasing clears the slot and mark and queues the entry, but the live and in-use counts belong
// to the walk. A caller that releases an object directly must account for them itself.
TEST_F(StageUnitATest, AReleaseFreesTheObjectButLeavesTheCounts) {
  Spawn();
  const gp<ShotSlot> slot = First();
  slot->mark = 9;
  SetWord(sym::HitRemovalCount, 0);
  Call(sym::ReleaseStageObjectA, slot.address());
  EXPECT_EQ(slot->state, kShotFree);
  EXPECT_EQ(slot->mark.get(), 0u);
  EXPECT_EQ(WordAt(sym::HitRemovalQueue, 0), slot->body.get());
  EXPECT_EQ(Group().live(0).get(), 1);
  EXPECT_EQ(Group().in_use().get(), 1);
}

// ---- Flight -----------------------------------------------------------------

class StageObjectAFlightTest : public StageUnitATest {
 protected:
  // Runs the start routine by hand instead of through the walk, so no flight frame has passed yet.
  // Tests that depend on the slot's state set it themselves.
  gp<ShotSlot> Started(int16_t speed) {
    SetPattern(1, {{speed, 20}});
    Spawn();
    Call<uint32_t>(sym::StartStageObjectA, First().address());
    return First();
  }
  uint32_t Fly(gp<ShotSlot> slot) { return Call<uint32_t>(sym::FlyStageObjectA, slot.address()); }
};

TEST_F(StageObjectAFlightTest, TheStartBoxesTheMarkerAndSwitchesToFlight) {
  const gp<ShotSlot> slot = Started(512);
  const HitShapeParams& params = Shape(slot)->params;
  EXPECT_EQ(params.extent_right.get(), 8);
  EXPECT_EQ(params.extent_up.get(), 8);
  // The box holds the address of a position inside the slot, not a copy, so it moves with that
  // position. At the start this is +32; once the marker is done the flight points it at +8.
  EXPECT_EQ(params.position.get(), slot.address() + 32);
  EXPECT_EQ(params.value.get(), 5u);
  EXPECT_EQ(params.copy_word.get(), 1u);
  EXPECT_EQ(Body(slot)->enabled.get(), 1u);
  EXPECT_EQ(slot->flash_x.get(), slot->x.get());
  EXPECT_EQ(slot->flash_y.get(), slot->y.get());
  EXPECT_EQ(slot->flash_sprite.get(), 1100u + slot->variant);
}

TEST_F(StageObjectAFlightTest, TheObjectFollowsItsPathUntilItsParameterPassesTheEnd) {
  const gp<ShotSlot> slot = Started(512);  // t advances by 16 a frame
  for (int call = 1; call <= 8; ++call) {
    SCOPED_TRACE(call);
    EXPECT_EQ(Fly(slot), 1u);
    EXPECT_EQ(slot->path_t.get(), 16 * call);
    EXPECT_EQ(slot->x.get(), (40 + 16 * call) * kPx);
    EXPECT_EQ(slot->y.get(), (300 - 32 * call) * kPx);
    EXPECT_EQ(slot->heading.get(), 77);
  }
  const auto angles = CallsOf(sym::AngleStep);
  ASSERT_FALSE(angles.empty());
  // The angle is taken from two points on the path: the new one at t = 128 and the one before it
  // at t = 112.
  EXPECT_EQ(angles.back().r[0], static_cast<uint32_t>((40 + 128) * kPx));
  EXPECT_EQ(angles.back().r[2], static_cast<uint32_t>((40 + 112) * kPx));
  // The end test is strict: t = 128 still flies, t = 144 doesn't. This call returns 1 all the
  // same, as it only hands the slot to the break-up, which runs from the next frame; started goes
  // back to 0 for its first-call setup.
  EXPECT_EQ(Fly(slot), 1u);  // the ninth call passes 128
  EXPECT_EQ(slot->routine.get(), Addr(sym::BreakStageObjectA));
  EXPECT_EQ(slot->started, 0);
  EXPECT_EQ(Body(slot)->enabled.get(), 0u);
}

TEST_F(StageObjectAFlightTest, ASlowObjectAdvancesItsParameterInWholeSteps) {
  // The step is the speed divided by 32 in whole numbers: 512 gives 16, 32 gives 1, and 31 gives
  // 0, so such an object never gets along its path. A negative speed runs it backwards, -64 giving
  // -2.
  for (const auto& [speed, step] : {std::pair<int16_t, int32_t>{31, 0}, {32, 1}, {-64, -2}}) {
    SCOPED_TRACE(speed);
    Call(sym::ResetStageUnitA);
    const gp<ShotSlot> slot = Started(speed);
    Fly(slot);
    EXPECT_EQ(slot->path_t.get(), step);
  }
}

TEST_F(StageObjectAFlightTest, WithoutACurveTheObjectFliesStraightWithItsSidesDrift) {
  curve = false;
  const gp<ShotSlot> slot = Started(512);
  // The drift table is indexed by side, so entry 1 is the one this player's object adds to x. It
  // is added on top of the velocity and y gets none.
  SetWord(sym::SideStepX, static_cast<uint32_t>(3 * kPx), 1);
  const int32_t x = slot->x, y = slot->y;
  Fly(slot);
  EXPECT_EQ(slot->vx.get(), 512 * SineAt(0));
  EXPECT_EQ(slot->vy.get(), 512 * SineAt(128));
  EXPECT_EQ(slot->x.get(), x + 3 * kPx + slot->vx.get());
  EXPECT_EQ(slot->y.get(), y + slot->vy.get());
  EXPECT_TRUE(CallsOf(sym::AngleStep).empty());
}

TEST_F(StageObjectAFlightTest, TheMarkerShowsTwiceThenTheBoxMovesOntoTheObject) {
  const gp<ShotSlot> slot = Started(512);
  SetWord(sym::StageFrameCounter, 0);
  Fly(slot);
  ASSERT_GE(sprites.size(), 1u);
  EXPECT_EQ(sprites[0].id, slot->flash_sprite + 4u * 2);
  EXPECT_EQ(sprites[0].layer, 151u);
  // On its first frame the marker is drawn at the object's new position. On the second it moves by
  // the player's flash step from where it was, not with the object.
  EXPECT_EQ(sprites[0].x, slot->x.get());
  EXPECT_EQ(Header(sprites[0].command), 0x0221FF00u | 1u << 26);
  EXPECT_EQ(slot->launch_countdown, 1);
  EXPECT_EQ(Shape(slot)->params.position.get(), slot.address() + 32);

  PlayerBlock(player_).flash_step() = 2 * kPx;
  const int32_t marker_x = slot->flash_x;
  sprites.clear();
  Fly(slot);
  EXPECT_EQ(sprites[0].x, marker_x + 2 * kPx);
  // When the countdown reaches 0 the box switches to the object's own position and takes the
  // pattern's extents, 6 by 10, in place of the marker's 8.
  EXPECT_EQ(slot->launch_countdown, 0);
  const HitShapeParams& params = Shape(slot)->params;
  EXPECT_EQ(params.position.get(), slot.address() + 8);
  EXPECT_EQ(params.extent_right.get(), 6);
  EXPECT_EQ(params.extent_left.get(), 6);
  EXPECT_EQ(params.extent_down.get(), 10);
  EXPECT_EQ(params.extent_up.get(), 10);
  EXPECT_EQ(params.value.get(), 5u);
  EXPECT_EQ(params.copy_word.get(), 0u);

  sprites.clear();
  Fly(slot);
  for (const Sprite& sprite : sprites) EXPECT_NE(sprite.layer, 151u);
}

TEST_F(StageObjectAFlightTest, TheEntryTakesContactsEveryOtherFrame) {
  const gp<ShotSlot> slot = Started(512);
  std::vector<uint32_t> enabled;
  for (int i = 0; i < 4; ++i) {
    Fly(slot);
    enabled.push_back(Body(slot)->enabled);
  }
  // Which frame comes first depends on the random phase from the reset, so the sequence is
  // compared with its own first value instead of a fixed one.
  const uint32_t first = enabled[0];
  EXPECT_EQ(enabled, (std::vector<uint32_t>{first, 1 - first, first, 1 - first}));
}

TEST_F(StageObjectAFlightTest, AnObjectBelowTheFieldEnds) {
  curve = false;
  // The two values lie on either side of the edge, which itself counts as outside. Speed 0 keeps
  // the flight from moving y before the test is made.
  for (const auto& [y, alive] : {std::pair<int32_t, bool>{0x157FFFF, true}, {0x1580000, false}}) {
    const gp<ShotSlot> slot = Started(0);
    slot->heading = 0;
    slot->y = y;
    EXPECT_EQ(Fly(slot), alive ? 1u : 0u) << y;
  }
}

TEST_F(StageObjectAFlightTest, TheBodyAndItsGlowFollowTheDirectionAndTheFrame) {
  const gp<ShotSlot> slot = Started(512);
  // With the launch countdown at 0 no marker is drawn, so the body is the first sprite and the
  // glow the second.
  slot->launch_countdown = 0;
  slot->started = 1;
  slot->frame = 1;
  slot->countdown = 0;  // the frame advances to 2 this call
  SetWord(sym::StageFrameCounter, 0);  // 0 + side 1 + frame 2: odd
  Fly(slot);
  ASSERT_EQ(sprites.size(), 2u);
  EXPECT_EQ(sprites[0].id, 2100u + 8 - 2 + 3);
  EXPECT_EQ(sprites[0].layer, 150u);
  EXPECT_EQ(Header(sprites[0].command), 1u << 26);
  EXPECT_EQ(sprites[1].id, 3100u + 8 - 2 + 3);
  EXPECT_EQ(Header(sprites[1].command), 0x0221FF00u | 1u << 26);
  EXPECT_EQ(Peek<uint32_t>(sprites[1].command + 48), 0x008080A0u);
  EXPECT_EQ(Flagged(), 1u);

  sprites.clear();
  SetWord(sym::StageFrameCounter, 1);  // even: no glow
  // A countdown of 1 holds the frame at 2, so the sum is 1 + 1 + 2 = 4 and the glow is left out.
  slot->countdown = 1;
  Fly(slot);
  EXPECT_EQ(sprites.size(), 1u);
}

// ---- Hits -------------------------------------------------------------------

class StageObjectAHitTest : public StageObjectAFlightTest {
 protected:
  // The report carries the damage in its second word and the other entry in its fourth; the slot
  // itself is passed as the context.
  uint32_t Hit(gp<ShotSlot> slot, uint32_t value, uint32_t other) {
    const uint32_t report = Words({0, value, 0, other, 0, 0, 0, 0});
    return Call<uint32_t>(sym::HitStageObjectA, report, 0u, slot.address());
  }
};

TEST_F(StageObjectAHitTest, OnlyAFlyingObjectScoresAndLosesDurability) {
  for (const int8_t state : {kShotNew, kShotFlying, kShotSpent}) {
    SCOPED_TRACE(state);
    Call(sym::ResetStageUnitA);
    const gp<ShotSlot> slot = Started(512);
    slot->state = state;
    // The call log keeps growing over the rows, so awards are counted as a difference. Only the
    // flying row adds one, so the last award read after the loop is that row's.
    const size_t awards = CallsOf(sym::AwardHitScore).size();
    EXPECT_EQ(Hit(slot, 1, 0), 1u);
    const bool flying = state == kShotFlying;
    EXPECT_EQ(CallsOf(sym::AwardHitScore).size(), awards + (flying ? 1 : 0));
    EXPECT_EQ(slot->hit_points.get(), flying ? 2 : 3);
  }
  const auto award = CallsOf(sym::AwardHitScore).back();
  EXPECT_EQ(award.r[1], player_);
  EXPECT_EQ(award.r[2], kPattern);
}

TEST_F(StageObjectAHitTest, UsedUpDurabilityBreaksTheObjectMarkedOnItsLockTarget) {
  struct Row {
    const char* name;
    uint32_t damage, lock, other;
    bool broken;
    uint32_t mark;
  };
  // Durability starts at 3: damage 2 leaves 1 and the flight goes on, damage 3 leaves 0 and breaks
  // the object. The mark is set only if the entry that was hit is the one in the lock word; any
  // other leaves it 0.
  for (const Row& row : {Row{"durability left", 2, 0, 0, false, 0}, Row{"exactly used up", 3, 0, 0, true, 0},
                         Row{"on the lock target", 5, 0x7000, 0x7000, true, 0x7000},
                         Row{"on another entry", 5, 0x7000, 0x7100, true, 0}}) {
    SCOPED_TRACE(row.name);
    Call(sym::ResetStageUnitA);
    Block()->lock[0] = row.lock;
    const gp<ShotSlot> slot = Started(512);
    slot->state = kShotFlying;
    Body(slot)->enabled = 1;
    Hit(slot, row.damage, row.other);
    EXPECT_EQ(slot->routine.get(), Addr(row.broken ? sym::BreakStageObjectA : sym::FlyStageObjectA));
    EXPECT_EQ(Body(slot)->enabled.get(), row.broken ? 0u : 1u);
    EXPECT_EQ(slot->mark.get(), row.mark);
  }
}

TEST_F(StageObjectAHitTest, TheFirstContactSparksOnceAndOnlyOnAnEvenFrame) {
  const gp<ShotSlot> slot = Started(512);
  slot->state = kShotNew;  // a hit before the flight still sparks
  slot->heading = 100;
  // The draws are used in this order: 3 turns the spark by 8 * 3 - 16 = 8 from heading 100 to 108,
  // then 5 and 6 shift it by that many pixels in x and y.
  draws = {3, 5, 6};
  SetWord(sym::StageFrameCounter, 2);
  Hit(slot, 1, 0);
  const auto sparks = CallsOf(sym::SpawnParticle);
  ASSERT_EQ(sparks.size(), 1u);
  EXPECT_EQ(sparks[0].r[0], 0u);
  EXPECT_EQ(sparks[0].r[1], 153u);
  EXPECT_EQ(sparks[0].r[2], 100u + 8 * 3 - 16);
  EXPECT_EQ(sparks[0].r[3], 104u);
  const CreationWords& block = *gp<CreationWords>(Addr(sym::EffectSpawnBlock));
  EXPECT_EQ(block.x.get(), slot->x.get() + 5 * kPx);
  EXPECT_EQ(block.y.get(), slot->y.get() + 6 * kPx);
  // The first contact sets this field whether or not a spark appears, and a nonzero value keeps
  // later contacts from sparking. That is why the object first hit on frame 3 shows nothing on
  // frame 4 either.
  EXPECT_EQ(slot->hit_effect.get(), 4);
  Hit(slot, 1, 0);
  EXPECT_EQ(CallsOf(sym::SpawnParticle).size(), 1u);

  // An odd frame at the first contact: never a spark for that object.
  Call(sym::ResetStageUnitA);
  const gp<ShotSlot> other = Started(512);
  other->state = kShotFlying;
  SetWord(sym::StageFrameCounter, 3);
  Hit(other, 1, 0);
  SetWord(sym::StageFrameCounter, 4);
  Hit(other, 1, 0);
  EXPECT_EQ(CallsOf(sym::SpawnParticle).size(), 1u);
  EXPECT_EQ(other->hit_effect.get(), 4);
}

// ---- Break-up ---------------------------------------------------------------

class StageObjectABreakTest : public StageObjectAHitTest {
 protected:
  uint32_t Break(gp<ShotSlot> slot) { return Call<uint32_t>(sym::BreakStageObjectA, slot.address()); }
  gp<ShotSlot> Breaking() {
    const gp<ShotSlot> slot = Started(512);
    slot->state = kShotFlying;
    // The break-up does its setup, slowing and jitter included, on the call that finds started at
    // 0.
    slot->started = 0;
    slot->heading = 200;
    slot->routine = Addr(sym::BreakStageObjectA);
    return slot;
  }
  // Calls the break-up until it ends; gives the calls it took.
  int Frames(gp<ShotSlot> slot) {
    // The limit of 20 calls turns a break-up that never ends into a result of -1 instead of a
    // hang.
    for (int call = 1; call <= 20; ++call) {
      if (Break(slot) == 0) return call;
    }
    return -1;
  }
};

TEST_F(StageObjectABreakTest, TheBreakUpSlowsJittersAndFadesOverNineFrames) {
  const gp<ShotSlot> slot = Breaking();
  SetWord(sym::RandomSeed, kSeed);
  // The jitter uses the seeded generator directly, not the stubbed random helper. r is 0 to 9, so
  // the direction turns by -8 to +10; only the velocity takes the turn, the stored heading stays
  // 200.
  const uint32_t r = (NextSeed(kSeed) >> 16) % 10;
  Body(slot)->enabled = 1;
  EXPECT_EQ(Break(slot), 1u);
  EXPECT_EQ(WordAt(sym::RandomSeed), NextSeed(kSeed));
  EXPECT_EQ(slot->state, kShotSpent);
  // The speed drops to a quarter, 512 / 4 = 128.
  EXPECT_EQ(slot->speed.get(), 128);
  EXPECT_EQ(slot->heading.get(), 200);
  const uint32_t h = (200 + 2 * r - 8) & 511;
  EXPECT_EQ(slot->vx.get(), 128 * SineAt(h));
  EXPECT_EQ(slot->vy.get(), 128 * SineAt(h + 128));
  EXPECT_EQ(Body(slot)->enabled.get(), 0u);
  ASSERT_EQ(sprites.size(), 1u);
  EXPECT_EQ(sprites[0].id, 4100u);
  EXPECT_EQ(sprites[0].layer, 152u);
  EXPECT_EQ(Header(sprites[0].command), 0x02210000u | (8 * 16) << 8);
  EXPECT_EQ(slot->frame, 1);

  sprites.clear();
  EXPECT_EQ(Frames(slot), 8);  // frames 1 to 8; the call that shows frame 8 ends it
  std::vector<uint32_t> ids;
  for (const Sprite& sprite : sprites) ids.push_back(sprite.id);
  // Sprites are drawn on even frames only, with the frame added to the base id, so the eight calls
  // for frames 1 to 8 leave four.
  EXPECT_EQ(ids, (std::vector<uint32_t>{4102, 4104, 4106, 4108}));
  EXPECT_TRUE(Sounds().empty());
}

TEST_F(StageObjectABreakTest, WhileTheSideHoldsALockTheBreakUpHitsForTwoFrames) {
  // With a lock held the break-up itself does damage: 40 normally, 90 for a marked object. Without
  // a lock the entry is switched off on the first call, as the test above shows.
  for (const auto& [mark, power] : {std::pair<uint32_t, uint32_t>{0, 40}, {0x7000, 90}}) {
    SCOPED_TRACE(mark);
    Call(sym::ResetStageUnitA);
    Block()->lock[0] = 0x7000;
    const gp<ShotSlot> slot = Breaking();
    slot->mark = mark;
    Break(slot);
    EXPECT_EQ(Shape(slot)->params.value.get(), power);
    EXPECT_EQ(Body(slot)->enabled.get(), 1u);
    Break(slot);
    EXPECT_EQ(Body(slot)->enabled.get(), 0u);  // off as frame 1 ends
  }
}

TEST_F(StageObjectABreakTest, AMarkedObjectShowsItsMarksAroundTheFadingBody) {
  const gp<ShotSlot> slot = Breaking();
  slot->mark = 0x7000;
  Break(slot);
  // The order of drawing matters: one mark goes before the body and one after it, so the body lies
  // between them. The mark alone brings them out, as no lock is held here.
  ASSERT_EQ(sprites.size(), 3u);
  EXPECT_EQ(sprites[0].id, 403u);
  EXPECT_EQ(Header(sprites[0].command), 0x02218000u);
  EXPECT_EQ(Peek<uint32_t>(sprites[0].command + 48), 0x00202080u);  // pattern 3
  EXPECT_EQ(sprites[1].id, 4100u);
  EXPECT_EQ(sprites[2].id, 387u);
  EXPECT_EQ(Header(sprites[2].command), 0x0221C000u);
  EXPECT_EQ(Peek<uint32_t>(sprites[2].command + 48), 0x00707080u);
  EXPECT_EQ(Flagged(), 3u);
}

// Follows one object through the walk alone. Step 1 starts it and flies to t = 16, step 8 reaches
// 128, step 9 passes it, steps 10 to 18 are the nine break-up frames, and the walk frees the slot
// within step 18.
TEST_F(StageObjectABreakTest, AnObjectFliesItsPathBreaksUpAndIsFreedByTheWalk) {
  SetPattern(1, {{512, 20}});
  Spawn();
  const gp<ShotSlot> slot = First();
  SetWord(sym::HitRemovalCount, 0);
  std::vector<int> breaking;
  int freed = -1;
  for (int frame = 1; frame <= 30 && freed < 0; ++frame) {
    Call(sym::StepStageUnitA);
    if (slot->state == kShotSpent) breaking.push_back(frame);
    if (slot->state == kShotFree) freed = frame;
  }
  // Eight flight frames reach t = 128, the ninth passes it, and the
  // break-up's nine frames follow.
  ASSERT_FALSE(breaking.empty());
  EXPECT_EQ(breaking.front(), 10);
  EXPECT_EQ(freed, 18);
  EXPECT_EQ(Group().live(0).get(), 0);
  EXPECT_EQ(Group().in_use().get(), 0);
  EXPECT_EQ(Removals(), 1u);
  EXPECT_EQ(WordAt(sym::HitRemovalQueue, 0), slot->body.get());
}

// ---- A row per library ------------------------------------------------------

class StageUnitABuildTest : public StageUnitATest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // GetParam is static and gtest sets the parameter before it builds the fixture, so it can be
  // used here although the parameter interface is constructed after the first base.
  StageUnitABuildTest() : StageUnitATest(*GetParam()) {}
};

TEST_P(StageUnitABuildTest, EachLibraryHasItsRampsAndBreakUp) {
  const std::string library = GetParam()->library;
  const bool own = library == "orvane_sela_normal" || library.find("ambrel") != std::string::npos;

  Call(sym::ResetStageUnitA);
  for (const uint32_t i : {0u, 1u, 7u, 64u}) {
    SCOPED_TRACE(i);
    // Whole-number division rounds these down: i = 7 gives a = 3, b = 5, c = 13 and d = 1. At i =
    // 64 the shared ramp A ends at 0x00B08080, and ramp B at 0x00FF70A0, or 0x00FF7040 for the
    // libraries with their own.
    const uint32_t a = 32 * i / 64, b = 48 * i / 64, c = 127 * i / 64, d = 16 * i / 64;
    EXPECT_EQ(WordAt(sym::StageUnitARampA, i), own ? 0xFFFFFFE0u - a : (128 + b) << 16 | 128 << 8 | (160 - a));
    EXPECT_EQ(WordAt(sym::StageUnitARampB, i), (128 + c) << 16 | (128 - d) << 8 | ((own ? 32 : 128) + a));
  }

  // The first character's normal module has its own curve shots there.
  const bool third = library.find("ambrel") != std::string::npos;
  for (CodeSymbol routine : {sym::SpawnStageObjectsA, sym::HitStageObjectA}) {
    EXPECT_EQ(ThisImage().RoutineOf(routine) != nullptr, !third);
  }
  EXPECT_NE(ThisImage().RoutineOf(sym::FlyStageObjectA), nullptr);
  EXPECT_NE(ThisImage().RoutineOf(sym::BreakStageObjectA), nullptr);

  // The break-up of a marked object on option 0, its sound free to play.
  const gp<ShotSlot> slot = Group().slot(3);
  slot->state = kShotFlying;
  slot->player = 1;
  slot->player_record = player_;
  slot->level = kPattern;
  slot->sprite_set = 1;
  slot->speed = 512;
  slot->mark = 0x7000;
  slot->option_link = link_;
  Poke<int32_t>(link_ + 12, 0);
  slot->body = 0;
  SetWord(sym::StageUnitABreakSoundCooldown, 0);
  int calls = 0;
  while (calls < 20 && Call<uint32_t>(sym::BreakStageObjectA, slot.address()) != 0) ++calls;
  // The loop counts the calls that returned nonzero; the ending call adds one more, for 8 or 9
  // frames in all.
  EXPECT_EQ(calls + 1, own ? 8 : 9);
  ASSERT_GE(sprites.size(), 1u);
  EXPECT_EQ(Peek<uint32_t>(sprites[0].command + 48), own ? 0x00800000u : 0x00202080u);
  const auto sounds = Sounds();
  ASSERT_EQ(sounds.size(), own ? 1u : 0u);
  if (own) {
    EXPECT_EQ(sounds[0].r[0], 4u);
    EXPECT_EQ(sounds[0].r[1], 87u);
    EXPECT_EQ(sounds[0].r[2], 22u);
    EXPECT_EQ(sounds[0].r[3], 17u);
    // Playing the sound sets the cooldown to 3, which keeps the next break-up silent until it has
    // run down to 0.
    EXPECT_EQ(WordAt(sym::StageUnitABreakSoundCooldown), 3u);
  }

  // A held cooldown, or an object of another option, keeps the break-up silent.
  for (const auto& [option, cooldown] : {std::pair<int32_t, uint32_t>{0, 2}, {1, 0}}) {
    SetWord(sym::StageUnitABreakSoundCooldown, cooldown);
    Poke<int32_t>(link_ + 12, option);
    // Makes the routine take its first-call path again on the same slot. The sound log still holds
    // the earlier sound, so the expected size stays at 1 instead of dropping to 0.
    slot->started = 0;
    Call<uint32_t>(sym::BreakStageObjectA, slot.address());
    EXPECT_EQ(Sounds().size(), own ? 1u : 0u);
    EXPECT_EQ(WordAt(sym::StageUnitABreakSoundCooldown), cooldown);
  }
}

// Gives each build its own test case, named after the build, so a failure shows which library
// differs.
INSTANTIATE_TEST_SUITE_P(Libraries, StageUnitABuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module::stage_unit_a_test
