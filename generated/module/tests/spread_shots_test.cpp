/*
 * Tests two shot units, spread and pulled, through one parameterised suite, so that shared
 * behaviour is stated once and differences hang on the pulled flag. The fixture fills the tables
 * for one level and then resets the unit. From there a shot's life runs from spawn, which claims
 * slots and requests bodies, through the walk, which runs each slot's routine, to hits that use up
 * its points and a spent routine that shows debris until it returns 0. Some tests go through that
 * whole path, while others prepare slot 0 directly and call a single routine. Group counters,
 * sound guards and the random seed are state shared between these steps.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/players/shot_units.h"
#include "generated/module/tests/shot_fixture.h"

namespace orvane::module::spread_shots_test {
namespace {

constexpr int32_t kPx = kUnit;
constexpr uint32_t kLevel = 1;

// The two units as the tests drive them.
struct SpreadCase {
  // Holds the routines and sound numbers that differ between the units. In kSpread, start and
  // flight are the same routine, so a spread shot keeps its routine on the first walk, while a
  // pulled shot changes from its start routine to its flight routine.
  const char* name;
  bool pulled;
  ShotUnitShape shape;
  CodeSymbol spawn, walk, start, flight, hit, spent;
  uint32_t launch_sound, kill_sound;
};
const SpreadCase kSpread{"Spread", false, kSpreadShotShape, sym::SpawnSpreadShots, sym::WalkSpreadShots,
                         sym::SpreadShotFlight, sym::SpreadShotFlight, sym::SpreadShotHit, sym::SpreadShotSpent,
                         70, 71};
const SpreadCase kPulled{"Pulled", true, kPulledShotShape, sym::SpawnPulledShots, sym::WalkPulledShots,
                         sym::PulledShotStart, sym::PulledShotFlight, sym::PulledShotHit, sym::PulledShotSpent,
                         75, 76};
std::string CaseName(const ::testing::TestParamInfo<SpreadCase>& info) { return info.param.name; }

// The level tables: member k starts (k, -k) pixels off the request with
// heading kHeadings[k], damage 10 + k and 2 hit points, sprite set k AND 1.
constexpr int32_t kHeadings[] = {0, 16, 0x3F0};  // the last masked to 496
constexpr int32_t kSpeed = 32;
// Bases a thousand apart make a sprite id show both its table and its index: 3010 can only be
// debris entry 10.
constexpr uint32_t kFlashBase = 1000, kBodyBase = 2000, kDebrisBase = 3000;
constexpr int32_t kSizeA = 5, kSizeB = 6;

class SpreadShotTest : public ShotUnitTest, public ::testing::WithParamInterface<SpreadCase> {
 protected:
  SpreadShotTest() {
    // The tables are filled before the reset runs, and a test that needs another batch size or
    // limit changes it afterwards through SetBatch.
    Tables(GetParam().pulled);
    Call(GetParam().pulled ? sym::ResetPulledShots : sym::ResetSpreadShots);
  }

  void Tables(bool pulled) {
    const auto list = [this](std::initializer_list<uint32_t> words) { return Words(words); };
    // Pairs of damage and hit points, one for each of five members. The batch size is 3, so the
    // last two pairs, like the zero offsets below, are spare room.
    const uint32_t damage = list({10, 2, 11, 2, 12, 2, 13, 2, 14, 2});
    const uint32_t offsets = list({0, 0, static_cast<uint32_t>(kHeadings[0]), uint32_t(kPx), uint32_t(-kPx),
                                   static_cast<uint32_t>(kHeadings[1]), uint32_t(2 * kPx), uint32_t(-2 * kPx),
                                   static_cast<uint32_t>(kHeadings[2]), 0, 0, 0, 0, 0, 0});
    const uint32_t sets = list({0, 7, 1, 7, 0, 7, 1, 7, 0, 7});
    const uint32_t boxes = list({kSizeA, kSizeB, kSizeA, kSizeB, kSizeA, kSizeB, kSizeA, kSizeB, kSizeA, kSizeB});
    if (pulled) {
      Poke<uint8_t>(Addr(sym::PulledShotBatchSizes) + kLevel, 3);
      const uint32_t members = Alloc(20);
      for (uint32_t k = 0; k < 5; ++k) {
        // The pulled unit keeps a speed and a live limit for each member, 4 bytes together, so
        // five members fill the 20 bytes. The spread unit has one speed and one limit for the
        // whole level.
        Poke<int16_t>(members + 4 * k, kSpeed);
        Poke<int16_t>(members + 4 * k + 2, 4);
      }
      SetWord(sym::PulledShotMembers, members, kLevel);
      SetWord(sym::PulledShotDamagePairs, damage, kLevel);
      SetWord(sym::PulledShotOffsets, offsets, kLevel);
      SetWord(sym::PulledShotSpriteSets, sets, kLevel);
      SetWord(sym::PulledShotHitBoxes, boxes, kLevel);
      // The entries are wider than a byte on purpose: a slot keeps the low 8 bits, so entry 3,
      // 0x103, is stored as 3.
      for (uint32_t i = 0; i < 14; ++i) SetWord(sym::PulledShotSpreadTable, 0x100 + i, i);
      SpriteTable(sym::PulledShotFlashSprites, kFlashBase);
      SpriteTable(sym::PulledShotBodySprites, kBodyBase);
      SpriteTable(sym::PulledShotDebrisSprites, kDebrisBase);
      return;
    }
    Poke<uint8_t>(Addr(sym::SpreadShotBatchSizes) + kLevel, 3);
    Poke<uint8_t>(Addr(sym::SpreadShotLimits) + kLevel, 4);
    Poke<uint16_t>(Addr(sym::SpreadShotSpeeds) + 2 * kLevel, kSpeed);
    SetWord(sym::SpreadShotDamagePairs, damage, kLevel);
    SetWord(sym::SpreadShotOffsets, offsets, kLevel);
    SetWord(sym::SpreadShotSpriteSets, sets, kLevel);
    SetWord(sym::SpreadShotHitBoxes, boxes, kLevel);
    for (uint32_t i = 0; i < 8; ++i) SetWord(sym::SpreadShotSpreadTable, 0x100 + i, i);
    SpriteTable(sym::SpreadShotFlashSprites, kFlashBase);
    SpriteTable(sym::SpreadShotBodySprites, kBodyBase);
    SpriteTable(sym::SpreadShotDebrisSprites, kDebrisBase);
  }
  // Sets the batch size and, for every member, the live limit.
  void SetBatch(int8_t n, int16_t limit) {
    if (GetParam().pulled) {
      Poke<uint8_t>(Addr(sym::PulledShotBatchSizes) + kLevel, static_cast<uint8_t>(n));
      const uint32_t members = WordAt(sym::PulledShotMembers, kLevel);
      // The limit goes to all five members, so a test can treat the pulled unit as if it had a
      // single limit like the spread unit.
      for (uint32_t k = 0; k < 5; ++k) Poke<int16_t>(members + 4 * k + 2, limit);
    } else {
      Poke<uint8_t>(Addr(sym::SpreadShotBatchSizes) + kLevel, static_cast<uint8_t>(n));
      Poke<uint8_t>(Addr(sym::SpreadShotLimits) + kLevel, static_cast<uint8_t>(limit));
    }
  }

  uint32_t Spawn(int32_t x = 100 * kPx, int32_t y = 200 * kPx) {
    // The routine gets the address of a request block: the player record at 0, a 16-bit level at 4
    // and the position at 16 and 20.
    const uint32_t request = Alloc(36);
    Poke<uint32_t>(request, player_);
    Poke<uint16_t>(request + 4, kLevel);
    Poke<int32_t>(request + 16, x);
    Poke<int32_t>(request + 20, y);
    return Call<uint32_t>(GetParam().spawn, request);
  }
  ShotGroup Group() { return ShotGroupOf(Guest(), GetParam().shape, 1); }
  gp<ShotSlot> Slot(uint32_t i) { return Group().slot(i); }
  // A flying slot at (x, y) with velocity (vx, vy), its first frame done.
  gp<ShotSlot> Flying(int32_t x, int32_t y, int32_t vx = 0, int32_t vy = 0, int32_t heading = 0) {
    // Repeated calls reuse slot 0, and fields not assigned here, such as the frame, countdown and
    // body, keep what they held. Tests that depend on those set them after this call. With started
    // at 1, the flight routine skips its first-frame work.
    const gp<ShotSlot> slot = Slot(0);
    slot->state = kShotFlying;
    slot->started = 1;
    slot->player = 1;
    slot->player_record = player_;
    slot->x = x;
    slot->y = y;
    slot->vx = vx;
    slot->vy = vy;
    slot->heading = heading;
    slot->reload = 2;
    return slot;
  }

};

// ---- Spawn ------------------------------------------------------------------

TEST_P(SpreadShotTest, SpawnPlacesEveryMemberFromTheLevelTables) {
  const SpreadCase& unit = GetParam();
  // Spawning advances these counters before using them, so the values are read first and raised by
  // one. The sum leaves out the phase's wrap to 0 after 2, and so relies on the reset leaving the
  // phase below 2.
  const int32_t phase = Group().phase() + 1, spread = Group().spread() + 1;
  const int32_t variant0 = Group().variant(0);
  EXPECT_EQ(Spawn(), 1u);

  ASSERT_EQ(body_requests.size(), 3u);
  for (uint32_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const gp<ShotSlot> slot = Slot(k + 1);  // the search starts past index 0
    // The mask keeps headings within the 512-unit turn: 0x3F0 is 1008, which becomes 496.
    const int32_t heading = kHeadings[k] & 511;
    EXPECT_EQ(slot->state, kShotNew);
    EXPECT_EQ(slot->member, k);
    EXPECT_EQ(slot->player, 1u);
    EXPECT_EQ(slot->player_record.get(), player_);
    EXPECT_EQ(slot->level, kLevel);
    EXPECT_EQ(slot->x.get(), 100 * kPx + static_cast<int32_t>(k) * kPx);
    EXPECT_EQ(slot->y.get(), 200 * kPx - static_cast<int32_t>(k) * kPx);
    EXPECT_EQ(slot->heading.get(), heading);
    EXPECT_EQ(slot->speed.get(), kSpeed);
    EXPECT_EQ(slot->launch_damage.get(), 10 + static_cast<int32_t>(k));
    EXPECT_EQ(slot->damage.get(), 10 + static_cast<int32_t>(k));
    EXPECT_EQ(slot->hit_points.get(), 2);
    EXPECT_EQ(slot->vx.get(), kSpeed * static_cast<int32_t>(WordAt(sym::SineTable512, heading)));
    // The y speed reads the sine table a quarter turn on, wrapped to its 512 entries: heading 496
    // uses entry 624 & 511 = 112.
    EXPECT_EQ(slot->vy.get(), kSpeed * static_cast<int32_t>(WordAt(sym::SineTable512, (heading + 128) & 511)));
    EXPECT_EQ(slot->frame, phase);
    EXPECT_EQ(slot->spread, static_cast<uint8_t>(0x100 + spread));
    EXPECT_EQ(slot->reload, 2u);
    EXPECT_EQ(slot->sprite_set.get(), static_cast<int32_t>(k & 1));
    EXPECT_EQ(slot->sprite_set_b.get(), 7);
    EXPECT_EQ(Peek<uint32_t>(Box(slot) + 28), 1u);
    EXPECT_EQ(Peek<uint32_t>(slot->body + 32), Addr(unit.hit));
    // The body carries the hit routine and, next to it, the slot address that the routine takes as
    // its last argument, which is how a collision finds its shot.
    EXPECT_EQ(Peek<uint32_t>(slot->body + 36), slot.address());
    EXPECT_EQ(slot->routine.get(), Addr(unit.start));
    // Live shots are counted per member, and that count is what the limit is compared with, while
    // in_use counts the group's slots together.
    EXPECT_EQ(Group().live(k).get(), 1);
    EXPECT_EQ(body_requests[k].boxes, 1u);
    EXPECT_EQ(body_requests[k].list, 5u);
  }
  EXPECT_EQ(Slot(1)->variant, static_cast<uint8_t>(variant0 >= 2 ? 0 : variant0 + 1));
  EXPECT_EQ(Group().in_use().get(), 3);
  // One launch sound, and the launch gate held.
  ASSERT_EQ(Sounds().size(), 1u);
  EXPECT_EQ(Sounds()[0].r[0], 4u);
  EXPECT_EQ(Sounds()[0].r[1], unit.launch_sound);
  EXPECT_EQ(WordAt(sym::SoundRepeatGuardB), 3u);
}

TEST_P(SpreadShotTest, ABatchOfNoneAdvancesTheCountersAndQueuesNoSound) {
  SetBatch(0, 4);
  // With slot 1 busy, the search moves on to slot 2 even though the batch is empty, so next_slot
  // shows that the search ran. The phase and spread counters advance as well.
  Slot(1)->state = kShotFlying;
  const int32_t phase = Group().phase(), spread = Group().spread();
  Spawn();
  EXPECT_EQ(Group().next_slot().get(), 2);
  EXPECT_EQ(Group().phase().get(), phase >= 2 ? 0 : phase + 1);
  EXPECT_EQ(Group().spread().get(), spread + 1);
  EXPECT_TRUE(Sounds().empty());
  EXPECT_TRUE(body_requests.empty());
}

TEST_P(SpreadShotTest, ClosedGatesKeepTheLaunchSilent) {
  for (DataSymbol gate : {sym::SoundRepeatGuardA, sym::SoundRepeatGuardB}) {
    // Both guards are cleared in each round and then one is set, which proves that either of them
    // alone silences the launch.
    SetWord(sym::SoundRepeatGuardA, 0);
    SetWord(sym::SoundRepeatGuardB, 0);
    SetWord(gate, 1);
    Spawn();
    EXPECT_TRUE(Sounds().empty());
  }
}

TEST_P(SpreadShotTest, TwoPlayersLowerALimitAboveTheCap) {
  const int32_t cap = GetParam().pulled ? 6 : 7;
  struct Row {
    uint32_t players;
    int16_t limit;
    int32_t live;
    bool placed;
  };
  // For the spread unit, with a cap of 7: two players turn a limit of 9 into 7, so seven live
  // shots block the spawn, but one player keeps 9 and it succeeds. A limit of 7 still admits a
  // shot at six live, and a limit of 6 isn't raised to the cap.
  for (const Row& row : {Row{2, 9, cap, false}, Row{1, 9, cap, true}, Row{2, static_cast<int16_t>(cap), cap - 1, true},
                         Row{2, static_cast<int16_t>(cap - 1), cap - 1, false}}) {
    SCOPED_TRACE(testing::Message() << row.players << " players, limit " << row.limit);
    // The reset empties the group between rows; otherwise a shot placed by one row would still
    // count in the next row's in_use.
    Call(GetParam().pulled ? sym::ResetPulledShots : sym::ResetSpreadShots);
    GameBlock(game_).player_choice_mode() = row.players;
    SetBatch(1, row.limit);
    Group().live(0) = row.live;
    Spawn();
    EXPECT_EQ(Group().in_use().get(), row.placed ? 1 : 0);
  }
}

TEST_P(SpreadShotTest, AShotWithoutABodyFliesAndLeavesPlayUntouched) {
  no_bodies = true;
  SetBatch(1, 4);
  Spawn(100 * kPx, 300 * kPx);
  const gp<ShotSlot> slot = Slot(1);
  EXPECT_EQ(slot->body.get(), 0u);
  Call(GetParam().walk);
  EXPECT_EQ(slot->state, kShotFlying);
  EXPECT_FALSE(sprites.empty());
  // The shot was spawned at y 300, and 60 pixels in one step take it to the field's bound at 360.
  // The walk must then free the slot and lower in_use without a body to release.
  slot->vy = 60 * kPx;
  Call(GetParam().walk);
  EXPECT_EQ(slot->state, kShotFree);
  EXPECT_EQ(Group().in_use().get(), 0);
}

// ---- First frame and flight -----------------------------------------------------

TEST_P(SpreadShotTest, TheFirstWalkSetsTheBoxOnTheShotAndShowsTheLaunchFlash) {
  const SpreadCase& unit = GetParam();
  SetBatch(1, 4);
  Spawn();
  const gp<ShotSlot> slot = Slot(1);
  const int32_t x0 = slot->x, y0 = slot->y;
  Call(unit.walk);

  const uint32_t box = Box(slot);
  EXPECT_EQ(slot->state, kShotFlying);
  EXPECT_EQ(slot->routine.get(), Addr(unit.flight));
  EXPECT_EQ(slot->started, 1u);
  EXPECT_EQ(slot->launch_countdown, 1);
  EXPECT_EQ(Peek<uint32_t>(slot->body + 8), 1u);
  // The size pair is written out twice over, A to the first two words and B to the next two.
  // Damage and a pointer 8 bytes into the slot complete the box.
  EXPECT_EQ(Peek<int32_t>(box + 32), kSizeA);
  EXPECT_EQ(Peek<int32_t>(box + 36), kSizeA);
  EXPECT_EQ(Peek<int32_t>(box + 40), kSizeB);
  EXPECT_EQ(Peek<int32_t>(box + 44), kSizeB);
  EXPECT_EQ(Peek<uint32_t>(box + 48), 10u);
  EXPECT_EQ(Peek<uint32_t>(box + 60), slot.address() + 8);
  if (unit.pulled) {
    EXPECT_EQ(Peek<uint32_t>(box + 8), 1u);
  }
  EXPECT_EQ(slot->flash_x.get(), x0);
  EXPECT_EQ(slot->flash_y.get(), y0);
  EXPECT_EQ(slot->flash_sprite.get(), kFlashBase + slot->variant);
  // Flash and glow, then body and trail.
  ASSERT_EQ(sprites.size(), 4u);
  EXPECT_EQ(sprites[0].id, kFlashBase + slot->variant);
  EXPECT_EQ(sprites[0].layer, 151u);
  EXPECT_EQ(Header(sprites[0].command), 0x02138000u);
  EXPECT_EQ(sprites[1].id, 397u + 2 * kLevel);
  EXPECT_EQ(sprites[1].y, y0 - 2 * kPx);
  EXPECT_EQ(Peek<uint32_t>(sprites[1].command + 48), 0x00106080u);
  EXPECT_EQ(sprites[2].layer, 150u);
  // The trail is drawn one step of velocity behind the body.
  EXPECT_EQ(sprites[3].x, slot->x.get() - slot->vx.get());
  EXPECT_EQ(Peek<uint32_t>(sprites[3].command + 48), 0x00808080u);
  EXPECT_EQ(WordAt(sym::FrameTallies, 9), 3u);
}

TEST_P(SpreadShotTest, LaterFramesAddTheDriftAndMoveTheFlashWithThePlayer) {
  const gp<ShotSlot> slot = Flying(100 * kPx, 200 * kPx, kPx, -kPx);
  slot->launch_countdown = 1;
  slot->flash_x = 50 * kPx;
  // Matching the player's x to the shot's position after its move makes the pull zero, so both
  // units can share the expectation: 100 pixels + 1 of velocity + 0x8000 of scroll.
  Poke<int32_t>(player_ + 64, 101 * kPx + 0x8000);  // on the shot's x after its move
  Poke<int32_t>(player_ + 72, 3 * kPx);
  Word(Guest(), sym::SceneScrollWords, 1) = 0x8000;
  EXPECT_EQ(Call<uint32_t>(GetParam().flight, slot.address()), 1u);
  EXPECT_EQ(slot->x.get(), 101 * kPx + 0x8000);
  EXPECT_EQ(slot->y.get(), 199 * kPx);
  // During the launch countdown the flash follows the player's own movement, 50 + 3 = 53 pixels,
  // rather than the shot's.
  EXPECT_EQ(slot->flash_x.get(), 53 * kPx);
  EXPECT_EQ(slot->launch_countdown, 0);
}

TEST_P(SpreadShotTest, ThePulledShotMovesAStepOfASixteenthTowardThePlayer) {
  if (!GetParam().pulled) GTEST_SKIP() << "the spread shot is not pulled";
  struct Row {
    int32_t away, moved;
  };
  // The pull divides the distance by 16 and rounds toward zero: 32 pixels give 2, and both 15 and
  // -15 units give 0. An arithmetic shift would turn -15 into -1 and fail the third row.
  for (const Row& row : {Row{0, 0}, Row{15, 0}, Row{-15, 0}, Row{32 * kPx, 2 * kPx}, Row{-32 * kPx, -2 * kPx}}) {
    const gp<ShotSlot> slot = Flying(100 * kPx, 200 * kPx);
    Poke<int32_t>(player_ + 64, 100 * kPx + row.away);
    Call<uint32_t>(sym::PulledShotFlight, slot.address());
    EXPECT_EQ(slot->x.get(), 100 * kPx + row.moved) << row.away;
  }
}

TEST_P(SpreadShotTest, AShotOnTheFieldsEdgeEnds) {
  struct Row {
    int32_t x, y;
    uint32_t kept;
  };
  // The side and bottom bounds are inclusive: x 280, x -40 and y 360 end the shot, while one unit
  // inside either side keeps it. Far above the field, at y -900 pixels, it still flies on.
  for (const Row& row : {Row{280 * kPx, 100 * kPx, 0}, Row{-40 * kPx, 100 * kPx, 0}, Row{100 * kPx, 360 * kPx, 0},
                         Row{280 * kPx - 1, 100 * kPx, 1}, Row{-40 * kPx + 1, 100 * kPx, 1},
                         Row{100 * kPx, -900 * kPx, 1}}) {
    const gp<ShotSlot> slot = Flying(row.x, row.y);
    // Placing the player at the shot's x removes the pull, which could otherwise move a pulled
    // shot across the bound being tested.
    Poke<int32_t>(player_ + 64, row.x);
    EXPECT_EQ(Call<uint32_t>(GetParam().flight, slot.address()), row.kept) << row.x << ", " << row.y;
  }
}

TEST_P(SpreadShotTest, HeadingsFromHalfATurnDrawMirrored) {
  struct Row {
    int32_t heading;
    uint32_t flip, rows;
  };
  // The spread body has three sprites for each row of 8 heading units, and from 256 on the row is
  // counted back from a full turn: 255 / 8 gives 31, (512 - 256) / 8 gives 32 and (512 - 400) / 8
  // gives 14. The pulled body uses the same sprites at any of these headings.
  for (const Row& row : {Row{255, 0, 3 * 31}, Row{256, 1, 3 * 32}, Row{400, 1, 3 * 14}}) {
    sprites.clear();
    const gp<ShotSlot> slot = Flying(100 * kPx, 200 * kPx, 0, 0, row.heading);
    slot->frame = 0;
    // A countdown of 1 holds the animation on frame 0 for this call, so the sprite id depends on
    // the heading alone.
    slot->countdown = 1;
    Poke<int32_t>(player_ + 64, 100 * kPx);
    Call<uint32_t>(GetParam().flight, slot.address());
    ASSERT_EQ(sprites.size(), 2u);
    EXPECT_EQ(sprites[0].id, kBodyBase + (GetParam().pulled ? 0 : row.rows)) << row.heading;
    EXPECT_EQ(Header(sprites[0].command), row.flip << 26) << row.heading;
    EXPECT_EQ(Header(sprites[1].command), row.flip << 26 | 0x02138000u) << row.heading;
  }
}

TEST_P(SpreadShotTest, TheAnimationStepsEveryThirdFrameAndWrapsAfterFrameTwo) {
  const gp<ShotSlot> slot = Flying(100 * kPx, 200 * kPx);
  Poke<int32_t>(player_ + 64, 100 * kPx);
  slot->frame = 1;
  // With the countdown at 0, the first call steps from 1 to 2 at once. That frame then lasts three
  // calls before wrapping to 0.
  slot->countdown = 0;
  std::vector<int> frames;
  for (int i = 0; i < 7; ++i) {
    Call<uint32_t>(GetParam().flight, slot.address());
    frames.push_back(slot->frame);
  }
  EXPECT_EQ(frames, (std::vector<int>{2, 2, 2, 0, 0, 0, 1}));
}

// ---- Hit and spent ----------------------------------------------------------------

TEST_P(SpreadShotTest, HitsScoreWhileFlyingAndSpendTheShotAtNoHitPointsLeft) {
  SetBatch(1, 4);
  Spawn();
  const gp<ShotSlot> slot = Slot(1);
  Call(GetParam().walk);
  // The shot starts with 2 hit points and each of these hits takes one, so the second hit is the
  // one that spends it.
  const uint32_t hit = Words({0, 1, 0, 0});
  const uint32_t box = Box(slot);

  EXPECT_EQ(Call<uint32_t>(GetParam().hit, hit, box + 24, slot.address()), 1u);
  EXPECT_EQ(slot->hit_points.get(), 1);
  EXPECT_EQ(slot->routine.get(), Addr(GetParam().flight));
  Call<uint32_t>(GetParam().hit, hit, box + 24, slot.address());
  EXPECT_EQ(slot->hit_points.get(), 0);
  EXPECT_EQ(Peek<uint32_t>(box + 8), 0u);
  // Clearing started makes the spent routine do its own first-frame work on the next walk, and the
  // box word cleared with it switches the shot's collision off.
  EXPECT_EQ(slot->started, 0u);
  EXPECT_EQ(slot->routine.get(), Addr(GetParam().spent));
  const auto scores = CallsOf(sym::AwardHitScore);
  ASSERT_EQ(scores.size(), 2u);
  EXPECT_EQ(scores[0].r[0], hit);
  EXPECT_EQ(scores[0].r[1], player_);
  EXPECT_EQ(scores[0].r[2], kLevel);

  // Once spent, a further hit changes nothing and scores nothing.
  Call(GetParam().walk);
  EXPECT_EQ(slot->state, kShotSpent);
  Call<uint32_t>(GetParam().hit, hit, box + 24, slot.address());
  EXPECT_EQ(slot->hit_points.get(), 0);
  EXPECT_EQ(CallsOf(sym::AwardHitScore).size(), 2u);
}

TEST_P(SpreadShotTest, TheSpentShotSlowsJittersSparksAndShowsEightDebrisFrames) {
  const SpreadCase& unit = GetParam();
  const gp<ShotSlot> slot = Flying(100 * kPx, 200 * kPx, 0, 0, 40);
  slot->started = 0;  // as the hit that spent it left it
  slot->speed = 41;
  slot->sprite_set = 1;
  slot->body = Alloc(40);
  const uint32_t box = Alloc(100);
  Poke<uint32_t>(slot->body + 28, box);
  Poke<uint32_t>(box + 8, 1);
  SetWord(sym::RandomSeed, kSeed);
  uint32_t seed = kSeed;
  std::vector<uint32_t> d;
  // One draw turns the heading and two place each spark, so the pulled unit with one spark needs 3
  // and the spread unit with two needs 5. Replaying them here gives the seed the routine must
  // leave behind.
  for (int i = 0; i < (unit.pulled ? 3 : 5); ++i) d.push_back((seed = NextSeed(seed)) >> 16);

  uint32_t result = 1;
  int frames = 0;
  for (; result != 0 && frames < 20; ++frames) result = Call<uint32_t>(unit.spent, slot.address());

  EXPECT_EQ(frames, 8);
  EXPECT_EQ(slot->state, kShotSpent);
  EXPECT_EQ(Peek<uint32_t>(box + 8), 0u);
  // The pulled shot keeps half its speed and the spread shot a quarter, both rounded down: 41
  // becomes 20 or 10.
  const int32_t speed = unit.pulled ? 20 : 10;
  EXPECT_EQ(slot->speed.get(), speed);
  // The jitter runs from -8 to +10 in steps of 2, so heading 40 yields 32 to 50. It affects the
  // velocity alone; the slot's stored heading stays 40.
  const uint32_t heading = (40 + 2 * (d[0] % 10) - 8) & 511;
  EXPECT_EQ(slot->vx.get(), speed * static_cast<int32_t>(WordAt(sym::SineTable512, heading)));
  EXPECT_EQ(slot->heading.get(), 40);
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);

  const auto sparks = CallsOf(sym::SpawnParticle);
  ASSERT_EQ(sparks.size(), unit.pulled ? 1u : 2u);
  EXPECT_EQ(sparks[0].r[0], 1u);
  EXPECT_EQ(sparks[0].r[1], 153u);
  EXPECT_EQ(sparks[0].r[2], 40u);
  EXPECT_EQ(sparks[0].r[3], 64u);
  // CreationWords holds the last particle created, so the spread case checks its second spark,
  // whose x comes from the fourth draw and lies within 4 pixels. The pulled spark scatters up to
  // 12 pixels.
  const int32_t last_dx = unit.pulled ? static_cast<int32_t>(d[1] % 25) - 12 : static_cast<int32_t>(d[3] % 9) - 4;
  EXPECT_EQ(static_cast<int32_t>(WordAt(sym::CreationWords, 0)), 100 * kPx + last_dx * kPx);
  EXPECT_EQ(WordAt(sym::CreationWords, 3), 153u);

  const auto sounds = Sounds();
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0].r[1], unit.kill_sound);
  EXPECT_EQ(WordAt(unit.pulled ? sym::SoundRepeatGuardA : sym::SoundRepeatGuardB), 3u);

  // Debris frames 0 to 7 with their glow.
  ASSERT_EQ(sprites.size(), 16u);
  for (uint32_t f = 0; f < 8; ++f) {
    // Sprite set 1 selects the debris entries from 10 on, so the eight frames run from 3010 to
    // 3017, each followed by its glow.
    EXPECT_EQ(sprites[2 * f].id, kDebrisBase + 10 + f);
    EXPECT_EQ(sprites[2 * f + 1].id, 401u + 4);
  }
}

TEST_P(SpreadShotTest, TheKillSoundWaitsForItsGates) {
  // The guard differs by unit, A for pulled and B for spread. Any nonzero value drops the sound,
  // but the sparks still appear.
  SetWord(GetParam().pulled ? sym::SoundRepeatGuardA : sym::SoundRepeatGuardB, 2);
  const gp<ShotSlot> slot = Flying(100 * kPx, 200 * kPx);
  slot->started = 0;
  Call<uint32_t>(GetParam().spent, slot.address());
  EXPECT_TRUE(Sounds().empty());
  EXPECT_EQ(CallsOf(sym::SpawnParticle).size(), GetParam().pulled ? 1u : 2u);
}

// CaseName turns the name field into the test suffix, so the names must stay unique and limited to
// characters GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(Units, SpreadShotTest, ::testing::Values(kSpread, kPulled), CaseName);

}  // namespace
}  // namespace orvane::module::spread_shots_test
