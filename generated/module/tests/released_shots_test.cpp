/*
 * Tests a released shot from its spawn to the freeing of its slot by calling the guest routines
 * and reading back the slot, its group's counters, the hit box and the recorded sprites and calls.
 * A spawn takes a slot and sets the start routine; the first walk starts the flight, and later
 * walks move the shot until it passes the bottom or a hit makes it spent. Spent shots run through
 * their debris frames and then give back their count. Hits come between walks, and their change of
 * state shows at the next walk.
 */
#include <gtest/gtest.h>

#include <string>

#include "generated/module/math/random_angles.h"
#include "generated/module/players/shot_units.h"
#include "generated/module/tests/released_shot_fixture.h"

namespace orvane::module::released_shots_test {
namespace {

using released_shot_fixture::kDamage;
using released_shot_fixture::kDriftStep;
using released_shot_fixture::kHitPoints;
using released_shot_fixture::kLevel;
using released_shot_fixture::kMember;
using released_shot_fixture::kPx;
using released_shot_fixture::kReleasedBody;
using released_shot_fixture::kReleasedContact;
using released_shot_fixture::kReleasedDebris;
using released_shot_fixture::kReleasedFlash;
using released_shot_fixture::kReleasedSpeed;
using released_shot_fixture::kReleasedTrail;
using released_shot_fixture::kSideways;

// Headings run 512 to the full turn. The x step is speed times SineAt(heading) and the y step is
// speed times SineAt(heading + 128), so heading 0 moves a shot down the screen without any
// sideways step.
constexpr int16_t kHeading = 40;

class ReleasedShotTest : public ReleasedShotFixture {
 protected:
  // The replacement takes its range in r3 and returns its value there too. A range of 24 gives 20
  // and any other gives 5; from these the spark test expects a place 8 pixels across and 5 down
  // from the shot.
  ReleasedShotTest() {
    // The random values of the contact sparks: 20 across, 5 down.
    RegisterRoutine(ThisImage(), sym::RandomInt, [](PPCContext& ctx, uint8_t*) { ctx.r3 = ctx.r3 == 24 ? 20 : 5; });
  }

  // Builds a fresh 36-byte request: player record at +0, level at +4, member at +8, heading at
  // +10, x at +16, y at +20 and drift step at +28. The member is signed so that a test can ask for
  // a group below the pool. The result is 1 even when nothing was placed, so tests must look at
  // the slot or the counters.
  uint32_t Spawn(int16_t member = kMember, int16_t heading = kHeading) {
    const uint32_t request = Alloc(36);
    Poke<uint32_t>(request, player_);
    Poke<uint16_t>(request + 4, kLevel);
    Poke<int16_t>(request + 8, member);
    Poke<int16_t>(request + 10, heading);
    Poke<int32_t>(request + 16, 100 * kPx);
    Poke<int32_t>(request + 20, 200 * kPx);
    Poke<int32_t>(request + 28, kDriftStep);
    return Call<uint32_t>(sym::SpawnReleasedShot, request);
  }
  ShotGroup Group() { return ReleasedGroup(kMember); }
  // The group's next-slot index moves on before it probes, so a freshly reset group fills slot 1
  // first and slot 0 last. After a second spawn this still names the first shot's slot.
  gp<ShotSlot> Slot() { return Group().slot(1); }  // the first probe
  // Calls the hit routine directly with the slot's address as the third argument, the same address
  // that the spawn stores at +36 of the body beside the routine at +32.
  uint32_t Hit() {
    const uint32_t hit = Words({0, 1, 0, 0});
    return Call<uint32_t>(sym::ReleasedShotHit, hit, 0u, Slot().address());
  }
  void Walk() { Call(sym::WalkReleasedShots); }
  // Contact flags left in the first box by the hit tests.
  void Touch(uint32_t flags) { Poke<uint32_t>(Box(Slot()) + 20, flags); }
};

// ---- Spawn and count ----------------------------------------------------------

TEST_F(ReleasedShotTest, ASpawnPlacesTheShotInTheMembersGroupCountedInItsOneWord) {
  // Puts a nonzero pattern in the slot before the spawn. On a slot that was zero already, the
  // check that spawn_cleared is 0 would pass even if the spawn wrote nothing.
  Poke<uint32_t>(Slot().address() + 132, 0xDEADBEEF);
  EXPECT_EQ(Spawn(), 1u);
  const gp<ShotSlot> slot = Slot();
  EXPECT_EQ(slot->state, kShotNew);
  EXPECT_EQ(slot->player, 1);
  EXPECT_EQ(slot->member, kMember);
  EXPECT_EQ(slot->level, kLevel);
  EXPECT_EQ(Group().live(0).get(), 1);
  EXPECT_EQ(Group().in_use().get(), 1);
  EXPECT_EQ(slot->x.get(), 103 * kPx);
  EXPECT_EQ(slot->y.get(), 198 * kPx);
  EXPECT_EQ(slot->speed.get(), kReleasedSpeed);
  EXPECT_EQ(slot->heading.get(), kHeading);
  EXPECT_EQ(slot->vx.get(), kReleasedSpeed * SineAt(kHeading));
  EXPECT_EQ(slot->drift.get(), kDriftStep);
  EXPECT_EQ(slot->drift_frames.get(), 0);
  EXPECT_EQ(slot->launch_damage.get(), kDamage);
  EXPECT_EQ(slot->damage.get(), kDamage);
  EXPECT_EQ(slot->hit_points.get(), kHitPoints);
  EXPECT_EQ(slot->frame, 1);  // the advanced phase counter
  // The spread index has moved from 0 to 1 by now, and the slot keeps the low byte of table entry
  // 1: 0x171 gives 0x71.
  EXPECT_EQ(slot->spread, 0x71);
  EXPECT_EQ(slot->countdown, 0);
  EXPECT_EQ(slot->reload, 2);
  EXPECT_EQ(slot->sprite_set.get(), 1);
  EXPECT_EQ(slot->player_record.get(), player_);
  EXPECT_EQ(slot->spawn_cleared.get(), 0u);
  EXPECT_EQ(slot->routine.get(), Addr(sym::ReleasedShotStart));
  EXPECT_EQ(Peek<uint32_t>(slot->body + 32), Addr(sym::ReleasedShotHit));
  EXPECT_EQ(Peek<uint32_t>(slot->body + 36), slot.address());
  EXPECT_EQ(Peek<uint32_t>(Box(slot) + 28), 0u);
  EXPECT_EQ(body_requests.at(0).list, 5u);
  // The variant counter wraps from 3: seeded 3, it gives 0.
  Group().variant(0) = 3;
  // Starting from 4, the first probe is slot 5, which keeps the second shot apart from the first
  // one in slot 1.
  Group().next_slot() = 4;
  Spawn();
  EXPECT_EQ(Group().slot(5)->variant, 0);
}

class ReleasedShotLimitTest : public ReleasedShotTest, public ::testing::WithParamInterface<ShotLimitCase> {};

// For two players the limit is the smaller of the member's own limit and 8; for one player the
// member's limit stands alone. A shot is placed while the live count is below that. The call gives
// 1 either way, so the slot's state and the count carry the answer.
TEST_P(ReleasedShotLimitTest, TheLiveLimitIsCappedAtEightWhileTwoPlay) {
  const ShotLimitCase& row = GetParam();
  GameBlock(game_).player_choice_mode() = row.players;
  SetReleasedLimit(kMember, row.limit);
  // Only the count word is set and no slot is made busy, so a refusal here can come from the limit
  // alone and not from a lack of free slots.
  Group().live(0) = row.live;
  EXPECT_EQ(Spawn(), 1u);
  EXPECT_EQ(Slot()->state, row.placed ? kShotNew : kShotFree);
  EXPECT_EQ(Group().live(0).get(), row.live + (row.placed ? 1 : 0));
  // The phase counter and the spread index advance either way.
  EXPECT_EQ(Group().phase().get(), 1);
  EXPECT_EQ(Group().spread().get(), 1);
}

// With limit 12, two players are refused at 8 live and served at 7, while one player is served at
// 11 and refused at 12. Limit 7 lies under the cap, so two players are refused at 7 and served at
// 6.
INSTANTIATE_TEST_SUITE_P(
    Limits, ReleasedShotLimitTest,
    ::testing::Values(ShotLimitCase{"TwelveActsAsEightForTwo", 2, 12, 8, false},
                      ShotLimitCase{"BelowTheCapForTwo", 2, 12, 7, true}, ShotLimitCase{"SevenStaysSeven", 2, 7, 7, false},
                      ShotLimitCase{"UnderSevenForTwo", 2, 7, 6, true}, ShotLimitCase{"TwelveForOne", 1, 12, 11, true},
                      ShotLimitCase{"AtTwelveForOne", 1, 12, 12, false}),
    [](const ::testing::TestParamInfo<ShotLimitCase>& info) { return std::string(info.param.name); });

TEST_F(ReleasedShotTest, AGroupWithEverySlotBusyTakesNoSeventeenthProbe) {
  for (uint32_t i = 0; i < 16; ++i) Group().slot(i)->state = kShotFlying;
  // From index 6 the sixteen probes run through slots 7 to 15 and then 0 to 6, so the index ends
  // where it began. A seventeenth probe would leave it at 7.
  Group().next_slot() = 6;
  EXPECT_EQ(Spawn(), 1u);
  EXPECT_EQ(Group().next_slot().get(), 6);  // sixteen probes, once round
  EXPECT_EQ(Group().live(0).get(), 0);
  EXPECT_TRUE(body_requests.empty());
}

TEST_F(ReleasedShotTest, AMemberNumberPastThePoolPlacesNothing) {
  // Player 1 with member 5 would be group 10 of a pool of ten.
  EXPECT_EQ(Spawn(5), 1u);
  // The group number is player times 5 plus member, so member -6 of player 1 asks for group 5 - 6
  // = -1, just below the pool.
  EXPECT_EQ(Spawn(-6), 1u);
  for (uint32_t g = 0; g < 10; ++g) {
    const ShotGroup group = ShotGroupOf(Guest(), kReleasedShotShape, g);
    // Both counters staying at 0 shows that a bad group number is turned away before any probing.
    // A refusal by the live limit differs, as it still advances the phase.
    EXPECT_EQ(group.next_slot().get(), 0) << g;
    EXPECT_EQ(group.phase().get(), 0) << g;
  }
  EXPECT_TRUE(body_requests.empty());
}

struct CountCase {
  uint32_t player, member;
  uint32_t want;
};

TEST_F(ReleasedShotTest, TheCountQueryGivesTheGroupsSlotsInUseAndNothingPastThePool) {
  // Gives each group its own value, 20 to 29, so that a count read from the wrong group shows up
  // as a wrong number.
  for (uint32_t g = 0; g < 10; ++g) ShotGroupOf(Guest(), kReleasedShotShape, g).in_use() = static_cast<int32_t>(g + 20);
  // The last row needs the player number itself to be checked: 0xFFFFFFFF times 5 plus 5 wraps to
  // 0 in 32 bits, so a check of the group number alone would return group 0's 20. In the row {1,
  // 5} the group is 10, just past the last.
  const CountCase rows[] = {{0, 0, 20}, {0, 4, 24}, {1, 0, 25}, {1, 4, 29}, {1, 5, 0}, {2, 0, 0}, {0xFFFFFFFF, 5, 0}};
  for (const CountCase& row : rows) {
    EXPECT_EQ(Call<uint32_t>(sym::CountReleasedShots, row.player, row.member), row.want)
        << row.player << " " << row.member;
  }
}

// ---- Flight ------------------------------------------------------------------

TEST_F(ReleasedShotTest, TheFirstWalkStartsAndFliesAndTheSecondEndsTheLaunch) {
  Spawn();
  const gp<ShotSlot> slot = Slot();
  Walk();
  EXPECT_EQ(slot->state, kShotFlying);
  EXPECT_EQ(slot->launch_countdown, 1);
  EXPECT_EQ(slot->routine.get(), Addr(sym::ReleasedShotFlight));
  const uint32_t box = Box(slot);
  EXPECT_EQ(Peek<int32_t>(box + 32), 16);
  EXPECT_EQ(Peek<int32_t>(box + 44), 16);
  // The word at +60 points into the slot, at the place the box follows. While the launch lasts,
  // the box holds 16s instead of the member's own 11 and 13.
  EXPECT_EQ(Peek<uint32_t>(box + 60), slot.address() + 8);
  EXPECT_EQ(Peek<uint32_t>(box + 64), 1u);
  EXPECT_EQ(Peek<uint32_t>(slot->body + 8), 1u);
  // Launch flash, body and trail.
  ASSERT_EQ(sprites.size(), 3u);
  EXPECT_EQ(sprites[0].id, kReleasedFlash + 10 + slot->variant);
  EXPECT_EQ(sprites[0].layer, 151u);
  EXPECT_EQ(sprites[0].x, 103 * kPx);
  EXPECT_EQ(Header(sprites[0].command), 0x0A218000u);
  const int32_t x = 103 * kPx + kReleasedSpeed * SineAt(kHeading);
  const int32_t vy = kReleasedSpeed * SineAt(kHeading + 128);
  EXPECT_EQ(slot->x.get(), x);
  EXPECT_EQ(sprites[1].id, kReleasedBody + 10 + 2);  // the flight animation's next frame
  EXPECT_EQ(sprites[1].layer, 0x96u);
  EXPECT_EQ(Header(sprites[1].command), 0u);
  EXPECT_EQ(sprites[2].id, kReleasedTrail + 10);
  // The move has already been made when the trail is drawn, so y less one step is the place the
  // shot has just left, here 198 pixels.
  EXPECT_EQ(sprites[2].y, slot->y.get() - vy);
  EXPECT_EQ(Header(sprites[2].command), 0x02218000u);
  // Three sprites were drawn but the tally is 2, because the launch flash is not counted.
  EXPECT_EQ(WordAt(sym::FrameTallies, 9), 2u);

  sprites.clear();
  // Sets a scroll of 2 pixels for the second walk. It is added to the shot's x on top of its own
  // step, while the flash moves only by the player's 5 pixels, from 103 to 108.
  SetWord(sym::SceneScrollWords, static_cast<uint32_t>(2 * kPx), 1);
  Walk();
  ASSERT_EQ(sprites.size(), 3u);
  EXPECT_EQ(sprites[0].x, 103 * kPx + kSideways);  // the flash follows the player sideways
  EXPECT_EQ(slot->launch_countdown, 0);
  EXPECT_EQ(Peek<int32_t>(box + 32), 11);
  EXPECT_EQ(Peek<int32_t>(box + 40), 13);
  EXPECT_EQ(Peek<uint32_t>(box + 48), static_cast<uint32_t>(kDamage));
  EXPECT_EQ(Peek<uint32_t>(box + 64), 0u);
  EXPECT_EQ(slot->x.get(), x + 2 * kPx + kReleasedSpeed * SineAt(kHeading));
  sprites.clear();
  Walk();
  // The launch countdown reached 0 in the walk before, so the flash is gone and only body and
  // trail remain.
  EXPECT_EQ(sprites.size(), 2u);
}

TEST_F(ReleasedShotTest, ADriftPhaseSpeedsTheShotPushesItAndTurnsItDownWhenItEnds) {
  SetDriftFrames(3);
  Spawn();
  const gp<ShotSlot> slot = Slot();
  Walk();
  // A drift frame adds 3 to the stored speed, but the step is not worked out again until the phase
  // ends. This first move therefore still uses speed 40, with the drift step added to x.
  EXPECT_EQ(slot->speed.get(), kReleasedSpeed + 3);
  EXPECT_EQ(slot->drift_frames.get(), 2);
  // A drift frame other than the last: the trail sits 6.0 further up.
  const int32_t vy = kReleasedSpeed * SineAt(kHeading + 128);
  EXPECT_EQ(sprites.back().y, slot->y.get() - (vy + 6 * kPx));
  EXPECT_EQ(slot->x.get(), 103 * kPx + kReleasedSpeed * SineAt(kHeading) + kDriftStep);
  // Uses up the second of the three drift frames. The sprites are cleared afterwards so that the
  // checks see just the walk that ends the phase.
  Walk();
  sprites.clear();
  Walk();
  EXPECT_EQ(slot->drift_frames.get(), 0);
  EXPECT_EQ(slot->speed.get(), kReleasedSpeed + 9);
  EXPECT_EQ(slot->heading.get(), 0);
  EXPECT_EQ(slot->vx.get(), 0);
  // The last drift frame turns the shot to heading 0 and works out the step from speed 40 + 9 =
  // 49, giving 49 * 4096 down. The trail uses that new step without the extra 6 pixels.
  EXPECT_EQ(sprites.back().y, slot->y.get() - ((kReleasedSpeed + 9) << 12));
  // From now on it flies straight down at its new speed.
  const int32_t x = slot->x, y = slot->y;
  Walk();
  // An unchanged x shows that the drift push has ended along with the sideways speed.
  EXPECT_EQ(slot->x.get(), x);
  EXPECT_EQ(slot->y.get(), y + (kReleasedSpeed + 9) * SineAt(128));
}

// The request still carries a drift step here, but with a frame count of 0 it has no effect: the
// heading stays 40 and the speed stays 40 after five walks.
TEST_F(ReleasedShotTest, WithoutDriftFramesTheShotKeepsItsHeading) {
  Spawn();
  for (int i = 0; i < 5; ++i) Walk();
  EXPECT_EQ(Slot()->heading.get(), kHeading);
  EXPECT_EQ(Slot()->speed.get(), kReleasedSpeed);
}

struct ContactCase {
  const char* name;
  uint32_t flags;
  bool contact;
};
class ReleasedShotContactTest : public ReleasedShotTest, public ::testing::WithParamInterface<ContactCase> {};

// Bits 3, 10 and 11 count as contact. Such a frame moves the shot at 40 / 8 = 5 and lowers the
// box's damage to 12 / 5 = 2 in whole numbers. The slot's own speed stays 40, which is what lets
// the shot recover once contact ends.
TEST_P(ReleasedShotContactTest, OnlyTheContactBitsSlowTheShot) {
  const ContactCase& row = GetParam();
  Spawn();
  Walk();
  // The second walk ends the launch and puts the real damage in the box. The flags are set after
  // it, because a walk clears them.
  Walk();
  Touch(row.flags);
  const int32_t x = Slot()->x;
  Walk();
  const int32_t speed = row.contact ? kReleasedSpeed / 8 : kReleasedSpeed;
  EXPECT_EQ(Slot()->x.get(), x + speed * SineAt(kHeading));
  EXPECT_EQ(Slot()->speed.get(), kReleasedSpeed);
  EXPECT_EQ(Peek<uint32_t>(Box(Slot()) + 48), static_cast<uint32_t>(row.contact ? kDamage / 5 : kDamage));
  EXPECT_EQ(Peek<uint32_t>(Box(Slot()) + 20), 0u);  // the flags are taken
  EXPECT_EQ(CallsOf(sym::SpawnParticle).size(), row.contact ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Flags, ReleasedShotContactTest,
                         ::testing::Values(ContactCase{"Bit3", 0x0008, true}, ContactCase{"Bit10", 0x0400, true},
                                           ContactCase{"Bit11", 0x0800, true}, ContactCase{"Bit0", 0x0001, false},
                                           ContactCase{"Bit12", 0x1000, false}),
                         [](const ::testing::TestParamInfo<ContactCase>& info) { return std::string(info.param.name); });

TEST_F(ReleasedShotTest, EveryFourthContactFrameSparksTheOthersPuffAndFullSpeedReturnsAfter) {
  Spawn();
  Walk();
  Walk();
  for (uint32_t frame = 1; frame <= 4; ++frame) {
    Touch(0x08);
    const int32_t x = Slot()->x, y = Slot()->y;
    // Has to be read before the walk, since the contact flash uses the frame number from before
    // the walk advances it.
    const uint32_t frame_before = static_cast<uint32_t>(Slot()->frame);
    sprites.clear();
    Walk();
    const auto effects = CallsOf(sym::SpawnParticle);
    // The recorded calls are never cleared in this loop, so their number equals the number of
    // contact frames so far, and the newest one is at the back.
    ASSERT_EQ(effects.size(), frame);
    const auto& effect = effects.back();
    if (frame < 4) {
      EXPECT_EQ(effect.r[0], 8u) << frame;
      EXPECT_EQ(effect.r[2], static_cast<uint32_t>(kReleasedSpeed));
      EXPECT_EQ(effect.r[3], 0u);
      EXPECT_EQ(static_cast<int32_t>(WordAt(sym::CreationWords, 0)), x);
      EXPECT_EQ(static_cast<int32_t>(WordAt(sym::CreationWords, 2)), y + 16 * kPx);
    } else {
      EXPECT_EQ(effect.r[0], 0u);
      // The spark is sent the opposite way to the shot, half a turn on: 40 + 256 = 296.
      EXPECT_EQ(effect.r[2], static_cast<uint32_t>(kHeading + 256));
      EXPECT_EQ(effect.r[3], 0x40u);
      EXPECT_EQ(static_cast<int32_t>(WordAt(sym::CreationWords, 0)), x + 8 * kPx);
      EXPECT_EQ(static_cast<int32_t>(WordAt(sym::CreationWords, 2)), y + 5 * kPx);
      EXPECT_EQ(CallsOf(sym::RandomInt).size(), 2u);
    }
    EXPECT_EQ(effect.r[1], 0x99u);
    EXPECT_EQ(WordAt(sym::CreationWords, 3), 0x99u);
    EXPECT_EQ(WordAt(sym::CreationWords, 4), effect.r[0]);
    // The contact flash first, at the place before the move.
    ASSERT_EQ(sprites.size(), 3u);
    EXPECT_EQ(sprites[0].id, kReleasedContact + 10 + frame_before);
    EXPECT_EQ(sprites[0].layer, 0x98u);
    EXPECT_EQ(sprites[0].x, x);
    EXPECT_EQ(Header(sprites[0].command), 0x0221FF00u);
  }
  const int32_t x = Slot()->x;
  Walk();
  EXPECT_EQ(Slot()->x.get(), x + kReleasedSpeed * SineAt(kHeading));
  // The contact count keeps its value through a frame without contact, so the cycle of four is not
  // started afresh.
  EXPECT_EQ(Slot()->contact_frames, 4);
}

struct BottomCase {
  const char* name;
  int32_t y_after_move;
  bool stays;
};
class ReleasedShotBottomTest : public ReleasedShotTest, public ::testing::WithParamInterface<BottomCase> {};

TEST_P(ReleasedShotBottomTest, TheShotLeavesPlayWhenItsYReaches344) {
  const BottomCase& row = GetParam();
  Spawn(kMember, 0);
  Walk();
  const int32_t vy = Slot()->vy;
  // Sets y one step short, so that the next walk lands exactly on the row's value. The bound is
  // checked after the move: 0x1580000 is 344 pixels, and one unit less stays in play.
  Slot()->y = row.y_after_move - vy;
  Walk();
  EXPECT_EQ(Slot()->state, row.stays ? kShotFlying : kShotFree);
  // Leaving by the bottom frees the slot and lowers the count in the same walk, with no debris
  // phase in between.
  EXPECT_EQ(Group().live(0).get(), row.stays ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Bottom, ReleasedShotBottomTest,
                         ::testing::Values(BottomCase{"JustAbove", 0x1580000 - 1, true},
                                           BottomCase{"Exactly344", 0x1580000, false},
                                           BottomCase{"Below", 0x1600000, false}),
                         [](const ::testing::TestParamInfo<BottomCase>& info) { return std::string(info.param.name); });

TEST_F(ReleasedShotTest, AShotWithoutABodyIsNeverInContactAndStillFlies) {
  // Must be set before the spawn, because that is when a shot requests its body.
  no_bodies = true;
  Spawn();
  Walk();
  Walk();
  EXPECT_EQ(Slot()->state, kShotFlying);
  EXPECT_TRUE(CallsOf(sym::SpawnParticle).empty());
}

// ---- Hit and debris ------------------------------------------------------------

TEST_F(ReleasedShotTest, TheFirstHitInFlightScoresAndSpendsTheShotAndASecondFindsItSpent) {
  Spawn();
  EXPECT_EQ(Hit(), 1u);  // not flying yet
  EXPECT_TRUE(CallsOf(sym::AwardHitScore).empty());
  Walk();
  // The hit sets the spent routine and clears the box word at +8 at once, but the state changes to
  // kShotSpent only when the next walk runs that routine.
  EXPECT_EQ(Hit(), 1u);
  ASSERT_EQ(CallsOf(sym::AwardHitScore).size(), 1u);
  EXPECT_EQ(CallsOf(sym::AwardHitScore)[0].r[1], player_);
  EXPECT_EQ(CallsOf(sym::AwardHitScore)[0].r[2], kLevel);
  EXPECT_EQ(Peek<uint32_t>(Box(Slot()) + 8), 0u);
  EXPECT_EQ(Slot()->routine.get(), Addr(sym::ReleasedShotSpent));
  // One hit is enough whatever the hit points say: they stay at 4 although the hit carried 1.
  EXPECT_EQ(Slot()->hit_points.get(), kHitPoints);  // not read
  Walk();
  EXPECT_EQ(Slot()->state, kShotSpent);
  Hit();
  EXPECT_EQ(CallsOf(sym::AwardHitScore).size(), 1u);
}

TEST_F(ReleasedShotTest, TheSpentShotSlowsSparksAndShowsEightDebrisFramesThenFreesItsCount) {
  Spawn();
  Walk();
  Hit();
  const gp<ShotSlot> slot = Slot();
  uint32_t seed = WordAt(sym::RandomSeed);
  uint32_t d[3];
  // Predicts the walk's three draws in their order: heading jitter, x offset, y offset. Each is
  // the upper half of the next seed. The seed is compared after the walk, so an added or dropped
  // draw fails the test.
  for (uint32_t& draw : d) draw = (seed = NextSeed(seed)) >> 16;
  const int32_t x = slot->x, y = slot->y;
  sprites.clear();
  Walk();
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);
  EXPECT_EQ(slot->state, kShotSpent);
  // Unlike contact, being spent stores the lowered speed in the slot: 40 / 8 = 5.
  EXPECT_EQ(slot->speed.get(), kReleasedSpeed / 8);
  EXPECT_EQ(slot->heading.get(), kHeading);
  // The jitter takes the heading to an even value from 32 to 50 and goes into the step only, while
  // the stored heading remains 40.
  const uint32_t jittered = (kHeading - 8 + 2 * (d[0] % 10)) & 511;
  EXPECT_EQ(slot->vx.get(), kReleasedSpeed / 8 * SineAt(jittered));
  ASSERT_EQ(CallsOf(sym::SpawnParticle).size(), 1u);
  EXPECT_EQ(CallsOf(sym::SpawnParticle)[0].r[0], 1u);
  EXPECT_EQ(CallsOf(sym::SpawnParticle)[0].r[2], static_cast<uint32_t>(kHeading));
  EXPECT_EQ(static_cast<int32_t>(WordAt(sym::CreationWords, 0)), x + ((static_cast<int32_t>(d[1] % 25) - 12) << 16));
  EXPECT_EQ(static_cast<int32_t>(WordAt(sym::CreationWords, 2)), y + (static_cast<int32_t>(d[2] % 9) << 16));
  ASSERT_EQ(sprites.size(), 1u);
  EXPECT_EQ(sprites[0].id, kReleasedDebris + 10);
  EXPECT_EQ(sprites[0].layer, 0x98u);
  EXPECT_EQ(Header(sprites[0].command), 0x0221FF00u);

  int frames = 1;
  // The bound of 20 ends the loop if the slot is never freed. The count starts at 1 for the walk
  // already made above, so 8 includes both that walk and the one that frees the slot.
  while (slot->state != kShotFree && frames < 20) {
    Walk();
    ++frames;
  }
  EXPECT_EQ(frames, 8);
  // The freed shot of member 2 lowers its group's count word and leaves
  // slot 0 (where a third count word would lie) as it was.
  EXPECT_EQ(Group().live(0).get(), 0);
  EXPECT_EQ(Group().in_use().get(), 0);
  EXPECT_EQ(Peek<uint32_t>(Group().slot(0).address() + 4), 0u);
}

}  // namespace
}  // namespace orvane::module::released_shots_test
