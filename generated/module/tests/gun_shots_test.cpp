/*
 * Runs the gun shots' spawn, flight, hit and spent routines on guest memory and compares the
 * slots, hit boxes, sprites, sounds and calls they leave with figures worked out by hand. The
 * fixture first fills the tables for one level and one gun; Spawn then has the module place a shot
 * in that gun's group, and WalkGunShots moves it on frame by frame. Some tests write a slot
 * themselves and call one routine directly. The last suite needs no gun tables: it checks what
 * several hit handlers pass to the score award in each build.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/module/math/random_angles.h"
#include "generated/module/players/shot_units.h"
#include "generated/module/tests/shot_fixture.h"

namespace orvane::module::gun_shots_test {
namespace {

constexpr int32_t kPx = kUnit;
constexpr uint32_t kLevel = 2;
constexpr uint32_t kGun = 2;
// The bases lie 1000 apart, so a sprite's id shows which table it came from: 3010 is debris, 5010
// a launch hit.
constexpr uint32_t kFlashBase = 1000, kBodyBase = 2000, kTrailBase = 4000, kDebrisBase = 3000, kLaunchHitBase = 5000;
constexpr int32_t kSpeed = 16;
constexpr int32_t kGunX = 120 * kPx, kGunY = 250 * kPx;

// The per-level tables are filled for level 2 only, and just gun 2 of player 1 gets a position. A
// test that wants a shot at another level or from another gun must fill those entries first.
class GunShotTest : public ShotUnitTest {
 protected:
  explicit GunShotTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ShotUnitTest(build) {
    // Batch sizes are single bytes, so the level is added to the address unscaled; the 1 makes a
    // spawn place one shot.
    Poke<uint8_t>(Addr(sym::GunShotBatchSizes) + kLevel, 1);
    const uint32_t members = Alloc(4);
    Poke<int16_t>(members, kSpeed);
    Poke<int16_t>(members + 2, 4);
    SetWord(sym::GunShotMembers, members, kLevel);
    // The first word of the pair is what the tests expect back as damage: a real shot carries the
    // 12 unchanged, a probe only 2.
    SetWord(sym::GunShotDamagePairs, Words({damage_word_, 9}), kLevel);
    // The two offsets differ in size and sign, so a swapped axis or a lost sign shows up in the
    // start position.
    SetWord(sym::GunShotOffsets, Words({static_cast<uint32_t>(16 * kPx), static_cast<uint32_t>(-8 * kPx), 0}),
            kLevel);
    SetWord(sym::GunShotSpriteSets, Words({1, 0}), kLevel);
    SetWord(sym::GunShotHitBoxes, Words({7, 9}), kLevel);
    for (uint32_t i = 0; i < 14; ++i) SetWord(sym::GunShotSpreadTable, 0x40 + i, i);
    SpriteTable(sym::GunShotFlashSprites, kFlashBase);
    SpriteTable(sym::GunShotBodySprites, kBodyBase);
    SpriteTable(sym::GunShotTrailSprites, kTrailBase);
    SpriteTable(sym::GunShotDebrisSprites, kDebrisBase);
    SpriteTable(sym::GunShotLaunchHitSprites, kLaunchHitBase);
    // Each entry is two halfwords, the direction's own number and a flag that is 1 for the upper
    // half, 32 to 63.
    for (uint32_t d = 0; d < 64; ++d) {
      Poke<uint16_t>(Addr(sym::GunShotDirections) + 4 * d, static_cast<uint16_t>(d));
      Poke<uint16_t>(Addr(sym::GunShotDirections) + 4 * d + 2, static_cast<uint16_t>(d >= 32 ? 1 : 0));
    }
    // Player 1's gun 2.
    const uint32_t gun = Addr(sym::Type1OptionBlock) + 3768 + 128 * kGun;
    Poke<int32_t>(gun + 16, kGunX);
    Poke<int32_t>(gun + 20, kGunY);
    // The fourth word is the one the lock must hand on; 0x33 makes it recognisable among the
    // call's arguments.
    gun_record_ = Words({0, 0, 0, 0x33});
    // After the reset the first spawn lands in slot 1 of its group, which is where Slot() looks.
    Call(sym::ResetGunShots);
  }

  // Lays out the request by byte offset and returns the module's own result. The gun record and
  // option link are read from the fixture's fields at the moment of the call, so a test that
  // varies them must set them beforehand.
  uint32_t Spawn(uint32_t mode, int16_t heading = 0, int16_t gun = kGun) {
    const uint32_t request = Alloc(40);
    Poke<uint32_t>(request, player_);
    Poke<uint16_t>(request + 4, kLevel);
    Poke<int16_t>(request + 6, heading);
    Poke<int16_t>(request + 8, gun);
    Poke<int32_t>(request + 16, 100 * kPx);
    Poke<int32_t>(request + 20, 200 * kPx);
    Poke<uint32_t>(request + 28, mode);
    Poke<uint32_t>(request + 32, gun_record_);
    Poke<uint32_t>(request + 36, option_link_);
    return Call<uint32_t>(sym::SpawnGunShots, request);
  }
  // A probe struck on `target` with its box word at `box_word` (1 while it
  // sits on the gun): the hit handler's calls of the lock.
  std::vector<xrt::testkit::RecordedCall> LocksOfAProbeHit(uint32_t target, uint32_t box_word = 1) {
    // One walk puts the probe's box on the gun, and a second would already free the slot, so the
    // hit has to follow the first walk directly.
    Spawn(0);
    const gp<ShotSlot> slot = Slot();
    Call(sym::WalkGunShots);
    const uint32_t box = Box(slot);
    // Written after the walk, because the walk itself sets this word to 1.
    Poke<uint32_t>(box + 64, box_word);
    // The target is the fourth word of the hit record, and the handler takes the box from its byte
    // 24 on.
    EXPECT_EQ(Call<uint32_t>(sym::GunShotHit, Words({0, 1, 0, target}), box + 24, slot.address()), 1u);
    return CallsOf(sym::LockGunOnTarget);
  }
  // Player 1's groups follow the four of the player before, so gun 2 is group 4 + 2 = 6 of the
  // eight.
  ShotGroup Group(uint32_t index = 4 + kGun) { return ShotGroupOf(Guest(), kGunShotShape, index); }
  gp<ShotSlot> Slot() { return Group().slot(1); }

  uint32_t damage_word_ = 12;
  uint32_t gun_record_ = 0;
  uint32_t option_link_ = 0;  // behind the request, where the options have an owner block
};

// ---- Spawn ------------------------------------------------------------------

struct PlaceCase {
  const char* name;
  uint32_t mode;
  int16_t heading;
  int32_t x, y;  // where the shot starts
  int32_t damage, hit_points;
};
class GunShotPlaceTest : public GunShotTest, public ::testing::WithParamInterface<PlaceCase> {};

// The same checks serve real shots and probes; the mode decides only the start, the damage, the
// hit points and whether a sound is heard.
TEST_P(GunShotPlaceTest, ShotsAndProbesStartWhereTheirModeSays) {
  const PlaceCase& row = GetParam();
  EXPECT_EQ(Spawn(row.mode, row.heading), 1u);
  const gp<ShotSlot> slot = Slot();
  EXPECT_EQ(slot->state, kShotNew);
  EXPECT_EQ(slot->x.get(), row.x);
  EXPECT_EQ(slot->y.get(), row.y);
  EXPECT_EQ(slot->damage.get(), row.damage);
  EXPECT_EQ(slot->launch_damage.get(), row.damage);
  EXPECT_EQ(slot->hit_points.get(), row.hit_points);
  EXPECT_EQ(slot->heading.get(), static_cast<uint16_t>(row.heading));
  // The sideways speed is 16 times the sine of the heading: nothing at heading 0, the full speed
  // at 128.
  EXPECT_EQ(slot->vx.get(), kSpeed * SineAt(static_cast<uint16_t>(row.heading)));
  EXPECT_EQ(slot->gun.get(), static_cast<int32_t>(kGun));
  EXPECT_EQ(slot->gun_record.get(), gun_record_);
  // A fresh slot still points at the start routine, which a later walk will run, while the hit
  // handler is already on the body.
  EXPECT_EQ(slot->routine.get(), Addr(sym::GunShotStart));
  EXPECT_EQ(Peek<uint32_t>(slot->body + 32), Addr(sym::GunShotHit));
  EXPECT_EQ(Peek<uint32_t>(Box(slot) + 28), 1u);
  EXPECT_EQ(body_requests.at(0).list, 5u);
  EXPECT_EQ(Group().in_use().get(), 1);
  // Only real shots sound.
  EXPECT_EQ(Sounds().size(), row.mode == 1 ? 1u : 0u);
}

// The offset (16, -8) added to the request's (100, 200) gives (116, 192). Turned by 128, a quarter
// of the 512 heading units, it becomes (-8, -16) and gives (92, 184). Mode 2 skips the offset, so
// its heading leaves the start alone.
INSTANTIATE_TEST_SUITE_P(
    Modes, GunShotPlaceTest,
    ::testing::Values(
        // Heading 0 leaves the offset as it stands; a quarter turn turns it.
        PlaceCase{"RealShotAtTheOffset", 1, 0, 116 * kPx, 192 * kPx, 12, 1},
        PlaceCase{"RealShotTurned", 1, 128, 92 * kPx, 184 * kPx, 12, 1},
        PlaceCase{"ProbeAtTheOffset", 0, 0, 116 * kPx, 192 * kPx, 2, 0},
        PlaceCase{"ProbeOnTheRequest", 2, 128, 100 * kPx, 200 * kPx, 2, 0},
        PlaceCase{"ProbeOfAnOddMode", 5, 0, 116 * kPx, 192 * kPx, 2, 0}),
    [](const ::testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

TEST_F(GunShotTest, ARealShotSoundsEvenWithNoSlotFreeButNotThroughClosedGates) {
  // Only the states are written and the in-use count stays 0, yet nothing is placed: a full group
  // is recognised by its slots.
  for (uint32_t i = 0; i < 16; ++i) Group().slot(i)->state = kShotFlying;
  Spawn(1);
  ASSERT_EQ(Sounds().size(), 1u);
  EXPECT_EQ(Sounds()[0].r[0], 4u);
  EXPECT_EQ(Sounds()[0].r[1], 77u);
  EXPECT_EQ(WordAt(sym::SoundRepeatGuardB), 3u);
  EXPECT_TRUE(body_requests.empty());
  // No frame passes between the two spawns, so the guard still holds its 3 and the second spawn is
  // silent.
  Spawn(1);
  EXPECT_EQ(Sounds().size(), 1u);
}

// A damage word of 12 leaves a probe 2, while 4 leaves it 0 and not a negative figure. The pair is
// replaced before the spawn, which is when the damage is fixed.
TEST_F(GunShotTest, SmallDamageWordsGiveProbesNoDamage) {
  SetWord(sym::GunShotDamagePairs, Words({4, 9}), kLevel);
  Spawn(0);
  EXPECT_EQ(Slot()->damage.get(), 0);
}

TEST_F(GunShotTest, AGunNumberPastThePoolPlacesNothing) {
  // Just outside the eight groups on either side: for player 1, gun 4 would be group 8 and gun -5
  // group -1.
  for (int16_t gun : {int16_t{4}, int16_t{-5}}) {
    Spawn(1, 0, gun);
    EXPECT_TRUE(body_requests.empty()) << gun;
    EXPECT_TRUE(Sounds().empty()) << gun;
  }
  // Looks through the whole pool, since a wrong index could have placed the shot in another gun's
  // group.
  for (uint32_t g = 0; g < 8; ++g) EXPECT_EQ(Group(g).in_use().get(), 0);
}

// ---- Flight -------------------------------------------------------------------

TEST_F(GunShotTest, AProbeSitsOnTheGunForTwoFramesAndEnds) {
  Spawn(0);
  const gp<ShotSlot> slot = Slot();
  Call(sym::WalkGunShots);
  const uint32_t box = Box(slot);
  EXPECT_EQ(slot->state, kShotFlying);
  // The word at +60 is the address of the position the box follows, here the flash's, which sits
  // on the gun, and not the shot's own at slot + 8.
  EXPECT_EQ(Peek<uint32_t>(box + 60), slot.address() + 32);
  EXPECT_EQ(Peek<int32_t>(box + 32), 25);
  EXPECT_EQ(Peek<uint32_t>(box + 64), 1u);
  EXPECT_EQ(Peek<uint32_t>(slot->body + 8), 1u);
  EXPECT_EQ(slot->flash_x.get(), kGunX);
  EXPECT_EQ(slot->flash_y.get(), kGunY);
  EXPECT_EQ(slot->x.get(), 116 * kPx);  // probes don't move
  ASSERT_EQ(sprites.size(), 2u);        // the flash and its glow
  EXPECT_EQ(sprites[1].id, 402u);
  EXPECT_EQ(Peek<uint32_t>(sprites[1].command + 48), 0x00308020u);

  // The second walk ends the probe, which must both free the slot and bring the group's count back
  // to 0.
  Call(sym::WalkGunShots);
  EXPECT_EQ(slot->state, kShotFree);
  EXPECT_EQ(Group().in_use().get(), 0);
}

// The first walk leaves the box on the gun. The second moves its position pointer from slot + 32
// to slot + 8, clears the word at +64 and fills in the level's box pair (7, 9) and the damage 12.
TEST_F(GunShotTest, ARealShotTakesItsFlightBoxWhenTheLaunchEnds) {
  Spawn(1, 16);
  const gp<ShotSlot> slot = Slot();
  Call(sym::WalkGunShots);
  const uint32_t box = Box(slot);
  EXPECT_EQ(Peek<uint32_t>(box + 64), 1u);
  EXPECT_EQ(Peek<uint32_t>(box + 60), slot.address() + 32);
  // Read between the walks, so the last check measures one frame of movement only.
  const int32_t y = slot->y;
  Call(sym::WalkGunShots);
  EXPECT_EQ(Peek<uint32_t>(box + 64), 0u);
  EXPECT_EQ(Peek<uint32_t>(box + 60), slot.address() + 8);
  EXPECT_EQ(Peek<int32_t>(box + 32), 7);
  EXPECT_EQ(Peek<int32_t>(box + 40), 9);
  EXPECT_EQ(Peek<uint32_t>(box + 48), 12u);
  EXPECT_EQ(slot->state, kShotFlying);
  // The vertical speed uses the sine a quarter turn further on, in other words the cosine of
  // heading 16.
  EXPECT_EQ(slot->y.get(), y + kSpeed * SineAt(16 + 128));
}

TEST_F(GunShotTest, OnlyAShotHeadingStraightIsPulledTowardTheGun) {
  struct Row {
    int32_t heading, x_after;
  };
  // The pull closes an eighth of the distance: from 100 pixels toward the gun at 120 the shot
  // moves 20 / 8 = 2.5, to 102.5. At heading 16 it stays at 100.
  for (const Row& row : {Row{0, 100 * kPx + (kGunX - 100 * kPx) / 8}, Row{16, 100 * kPx}}) {
    const gp<ShotSlot> slot = Slot();
    slot->state = kShotFlying;
    slot->started = 1;
    slot->player_record = player_;
    slot->player = 1;
    slot->gun = kGun;
    slot->hit_points = 1;
    slot->heading = row.heading;
    slot->x = 100 * kPx;
    slot->y = 200 * kPx;
    // With no velocity of its own, the pull is the only thing that can move the shot.
    slot->vx = 0;
    slot->vy = 0;
    EXPECT_EQ(Call<uint32_t>(sym::GunShotFlight, slot.address()), 1u);
    EXPECT_EQ(slot->x.get(), row.x_after) << row.heading;
  }
}

TEST_F(GunShotTest, AShotOnTheFieldsTopOrBottomEdgeEnds) {
  // Both limits are inclusive: a shot exactly at -40 or 360 pixels already gets 0, the result that
  // ends it.
  for (const int32_t y : {-40 * kPx, 360 * kPx}) {
    const gp<ShotSlot> slot = Slot();
    slot->state = kShotFlying;
    slot->started = 1;
    slot->player_record = player_;
    slot->hit_points = 1;
    // Any heading other than straight would do; 16 keeps the pull toward the gun out of this test.
    slot->heading = 16;
    slot->x = 100 * kPx;
    slot->y = y;
    EXPECT_EQ(Call<uint32_t>(sym::GunShotFlight, slot.address()), 0u) << y;
  }
}

// ---- Hit and spent ----------------------------------------------------------------

struct LockCase {
  const char* name;
  uint32_t box_word;
  bool gun_record;
  bool locks;
};
class GunShotLockTest : public GunShotTest, public ::testing::WithParamInterface<LockCase> {};

TEST_P(GunShotLockTest, AHitOnABoxStillOnTheGunLocksTheGun) {
  const LockCase& row = GetParam();
  // Cleared before the probe is spawned, because the slot takes its gun record from the request.
  if (!row.gun_record) gun_record_ = 0;
  const uint32_t target = Alloc(40);
  const auto locks = LocksOfAProbeHit(target, row.box_word);
  ASSERT_EQ(locks.size(), row.locks ? 1u : 0u);
  if (row.locks) {
    // The lock gets the player, the fourth word of the gun record and the target, in that order.
    EXPECT_EQ(locks[0].r[0], player_);
    EXPECT_EQ(locks[0].r[1], 0x33u);
    EXPECT_EQ(locks[0].r[2], target);
  }
  // A probe has no hit points: any hit scores and spends it.
  EXPECT_EQ(CallsOf(sym::AwardHitScore).size(), 1u);
  EXPECT_EQ(Slot()->routine.get(), Addr(sym::GunShotSpent));
}

INSTANTIATE_TEST_SUITE_P(Boxes, GunShotLockTest,
                         ::testing::Values(LockCase{"OnTheGun", 1, true, true},
                                           LockCase{"FollowingTheShot", 0, true, false},
                                           LockCase{"WithoutAGunRecord", 1, false, false}),
                         [](const ::testing::TestParamInfo<LockCase>& info) { return std::string(info.param.name); });

// Where the options reach their owner through an owner block, their shots
// carry the side where the others carry the option's link, and the link
// behind the request; that library's lock takes the touched entry and the
// option's own entry, in the side's block the link lies in.
struct OwnerBlockLockCase {
  const char* name;
  uint32_t side, option;
};
class GunShotOwnerBlockLockTest : public GunShotTest, public ::testing::WithParamInterface<OwnerBlockLockCase> {
 protected:
  GunShotOwnerBlockLockTest() : GunShotTest(kSelaNormalBuild) {}
};

TEST_P(GunShotOwnerBlockLockTest, TheLockTakesTheTargetAndTheOptionOfTheShotsLink) {
  const OwnerBlockLockCase& row = GetParam();
  const uint32_t block = Addr(sym::Type1OptionBlock) + 3368 * row.side;
  // For side 1 and option 1 the link lies 3368 + 3260 + 24 = 6652 bytes into the option blocks,
  // and the entry expected in the lock call at 3368 + 128 = 3496.
  option_link_ = block + 3260 + 24 * row.option;
  Poke<int32_t>(option_link_ + 12, static_cast<int32_t>(row.option));
  // Here the field holds the side, so 0 is a valid value and must still lock, whereas a gun record
  // of 0 in the other build prevents it.
  gun_record_ = row.side;
  const uint32_t target = Alloc(40);
  const auto locks = LocksOfAProbeHit(target);
  ASSERT_EQ(locks.size(), 1u);
  EXPECT_EQ(locks[0].r[0], target);
  EXPECT_EQ(locks[0].r[1], block + 128 * row.option);
}

INSTANTIATE_TEST_SUITE_P(Options, GunShotOwnerBlockLockTest,
                         ::testing::Values(OwnerBlockLockCase{"FirstSideThirdOption", 0, 2},
                                           OwnerBlockLockCase{"SecondSideSecondOption", 1, 1}),
                         [](const ::testing::TestParamInfo<OwnerBlockLockCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(GunShotTest, AShotStruckInItsLaunchShowsTheLaunchDebrisBesideItsOwn) {
  for (const int8_t launch : {int8_t{1}, int8_t{0}}) {
    // Sprites are counted per round, but the sounds are left to add up, since the check after the
    // loop is about both rounds together.
    sprites.clear();
    const gp<ShotSlot> slot = Slot();
    slot->state = kShotFlying;
    slot->started = 0;
    slot->player = 1;
    slot->sprite_set = 1;
    slot->speed = 21;
    slot->heading = 40;
    slot->launch_countdown = launch;
    slot->x = 100 * kPx;
    slot->y = 200 * kPx;
    // Read afresh in each round, as the routine's own draws move the generator on.
    uint32_t seed = WordAt(sym::RandomSeed);
    const uint32_t d1 = (seed = NextSeed(seed)) >> 16;
    EXPECT_EQ(Call<uint32_t>(sym::GunShotSpent, slot.address()), 1u);
    EXPECT_EQ(slot->state, kShotSpent);
    EXPECT_EQ(slot->speed.get(), 5);
    // The speed has dropped from 21 to 5, and the draw turns the heading by -8 to +10 in steps of
    // two, so 40 becomes an even number from 32 to 50.
    EXPECT_EQ(slot->vx.get(), 5 * SineAt(40 + 2 * (d1 % 10) - 8));
    ASSERT_EQ(sprites.size(), launch ? 2u : 1u);
    if (launch) {
      EXPECT_EQ(sprites[0].id, kLaunchHitBase + 10);
      EXPECT_EQ(sprites[0].x, slot->x.get() + 0x5A800);
      EXPECT_EQ(Header(sprites[0].command), 0x02216000u);
    }
    // During the launch even the shot's own debris comes from the launch-hit table, so both
    // sprites share an id and differ in their headers.
    EXPECT_EQ(sprites.back().id, (launch ? kLaunchHitBase : kDebrisBase) + 10);
    EXPECT_EQ(Header(sprites.back().command), 0x02218000u);
  }
  const auto sounds = Sounds();
  ASSERT_EQ(sounds.size(), 1u);  // the kill gate holds the second
  EXPECT_EQ(sounds[0].r[1], 78u);
}

// ---- The hit score in every library -----------------------------------------

// Every unit's hit handler hands the award the hit, the player's record and
// the level, and, where the library's award also takes a position and a
// flag, the shot's position; the handlers of the stage object units add
// whether the shot is still launching, the plain shot units' handlers an
// ordinary hit's 0.
class ShotHitScoreTest : public ShotUnitTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  ShotHitScoreTest() : ShotUnitTest(*GetParam()) {}
};

TEST_P(ShotHitScoreTest, EveryUnitsHitHandsTheAwardWhatItsHandlerPasses) {
  const std::string library = GetParam()->library;
  // Pins down which builds use a slot-unit version other than the base one, so that a changed
  // build description fails here first.
  EXPECT_EQ(GetParam()->slot_unit_shots != SlotUnitShotsVersion::kBase,
            library == "orvane_sela_normal" || library.find("ambrel") != std::string::npos);
  struct Handler {
    CodeSymbol hit;
    const char* what;
    bool launch_form;
  };
  const Handler handlers[] = {
      {sym::GunShotHit, "gun shot", false},
      {sym::SpreadShotHit, "spread shot", false},
      {sym::PulledShotHit, "pulled shot", false},
      {sym::ReleasedShotHit, "released shot", false},
      {sym::ReleasingShotHit, "releasing shot", false},
      {sym::FragmentingShotHit, "fragmenting shot", false},
      {sym::HitStageObjectC, "stage object C", true},
  };
  for (const Handler& handler : handlers) {
    SCOPED_TRACE(handler.what);
    // The calls recorded for one handler must not count toward the next.
    ClearCalls();
    // A bare block of memory stands for the slot, so handlers of different units can be checked
    // without their pools or spawn routines.
    const gp<ShotSlot> slot(Alloc(sizeof(ShotSlot)));
    slot->player_record = player_;
    slot->level = kLevel;
    slot->hit_points = 100;
    ExpectLaunchHitScore(handler.hit, slot, Alloc(64), handler.launch_form);
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, ShotHitScoreTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module::gun_shots_test
