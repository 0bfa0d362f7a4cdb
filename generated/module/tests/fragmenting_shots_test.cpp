/*
 * Runs the fragmenting shot's spawn, frame walk and hit routines in guest memory and reads back
 * the slots, boxes, sprites and sounds they leave. The fixture fills the table entries of one
 * level and resets both the shots' group and the fragments' group. A shot's life sets the order of
 * calls: a spawn leaves it new, the first walk makes it fly, hits count only from then on, and the
 * walk after its hit points have run out performs the burst, which puts fragments in the second
 * group.
 */
#include <gtest/gtest.h>

#include <string>

#include "generated/module/math/random_angles.h"
#include "generated/module/players/shot_units.h"
#include "generated/module/tests/shot_fixture.h"

namespace orvane::module::fragmenting_shots_test {
namespace {

constexpr int32_t kPx = kUnit;
constexpr uint32_t kLevel = 3;
// The bases lie 1,000 apart, so the id of a drawn sprite tells which table it came from.
constexpr uint32_t kFlashBase = 1000, kBodyBase = 2000, kOverlayBase = 3000, kDebrisBase = 4000;
constexpr int32_t kSpeed = 30;
constexpr int32_t kSideways = 5 * kPx;

class FragmentingShotTest : public ShotUnitTest {
 protected:
  FragmentingShotTest() {
    Poke<uint8_t>(Addr(sym::FragmentingShotBatchSizes) + kLevel, 1);
    SetLimit(4);
    SetWord(sym::FragmentingShotDamagePairs, Words({6, 3}), kLevel);
    // The heading 0x300 + 40 is 808, past the 512 steps of a turn, so the spawn has to mask it:
    // 808 & 511 is 296.
    SetWord(sym::FragmentingShotOffsets,
            Words({static_cast<uint32_t>(4 * kPx), static_cast<uint32_t>(-8 * kPx), 0x300 + 40}), kLevel);
    SetWord(sym::FragmentingShotSpriteSets, Words({1, 0x66}), kLevel);
    SetWord(sym::FragmentingShotHitBoxes, Words({11, 13}), kLevel);
    // Each value holds its own index, so a slot's spread of 0x41 shows that entry 1 was read.
    for (uint32_t i = 0; i < 14; ++i) SetWord(sym::FragmentingShotSpreadTable, 0x40 + i, i);
    SpriteTable(sym::FragmentingShotFlashSprites, kFlashBase);
    SpriteTable(sym::FragmentingShotBodySprites, kBodyBase);
    SpriteTable(sym::FragmentingShotOverlaySprites, kOverlayBase);
    SpriteTable(sym::FragmentingShotDebrisSprites, kDebrisBase);
    // Player 1's sideways step, the word after its position.
    Poke<int32_t>(player_ + Build().player_position + 8, kSideways);
    // The fragments the burst throws out.
    Poke<uint8_t>(Addr(sym::ShotFragmentBatchSizes) + kLevel, 1);
    const uint32_t fragment = Alloc(4);
    Poke<int16_t>(fragment + 2, 12);
    SetWord(sym::ShotFragmentMembers, fragment, kLevel);
    SetWord(sym::ShotFragmentDamagePairs, Words({1, 1}), kLevel);
    SetWord(sym::ShotFragmentSpriteSets, Words({0, 0}), kLevel);
    Call(sym::ResetFragmentingShots);
    Call(sym::ResetShotFragments);
  }

  // Points the level's table entry at a fresh record with the speed at byte 0 and the limit at
  // byte 2. A test may call it again to replace the constructor's limit of 4, but must do so
  // before its spawn.
  void SetLimit(int16_t limit) {
    const uint32_t member = Alloc(4);
    Poke<int16_t>(member, kSpeed);
    Poke<int16_t>(member + 2, limit);
    SetWord(sym::FragmentingShotMembers, member, kLevel);
  }
  // Fills in the request fields the tests depend on: player record at 0, level at 4 as a halfword,
  // x at 16 and y at 20. The result says nothing about room in the group: it is 1 even when the
  // limit keeps the shot out.
  uint32_t Spawn() {
    const uint32_t request = Alloc(36);
    Poke<uint32_t>(request, player_);
    Poke<uint16_t>(request + 4, kLevel);
    Poke<int32_t>(request + 16, 100 * kPx);
    Poke<int32_t>(request + 20, 200 * kPx);
    return Call<uint32_t>(sym::SpawnFragmentingShots, request);
  }
  ShotGroup Group() { return ShotGroupOf(Guest(), kFragmentingShotShape, 1); }
  ShotGroup Fragments() { return ShotGroupOf(Guest(), kShotFragmentShape, 1); }
  gp<ShotSlot> Slot() { return Group().slot(1); }  // the first probe
  // Calls the hit routine directly, with the damage in the second word of the hit record and the
  // slot's address as third argument, the same address the spawn stores at byte 36 of the body.
  uint32_t Hit(int32_t damage) {
    const uint32_t hit = Words({0, static_cast<uint32_t>(damage), 0, 0});
    return Call<uint32_t>(sym::FragmentingShotHit, hit, 0u, Slot().address());
  }
};

// ---- Spawn ------------------------------------------------------------------

TEST_F(FragmentingShotTest, ASpawnPlacesTheShotAtItsOffsetWithOneLaunchSound) {
  EXPECT_EQ(Spawn(), 1u);
  const gp<ShotSlot> slot = Slot();
  EXPECT_EQ(slot->state, kShotNew);
  EXPECT_EQ(slot->x.get(), 104 * kPx);
  EXPECT_EQ(slot->y.get(), 192 * kPx);
  EXPECT_EQ(slot->heading.get(), 296);  // the entry's heading & 511
  EXPECT_EQ(slot->speed.get(), kSpeed);
  EXPECT_EQ(slot->vx.get(), kSpeed * SineAt(296));
  EXPECT_EQ(slot->damage.get(), 6);
  EXPECT_EQ(slot->launch_damage.get(), 6);
  EXPECT_EQ(slot->hit_points.get(), 3);
  EXPECT_EQ(slot->spread, 0x41);
  EXPECT_EQ(slot->frame, 1);
  EXPECT_EQ(slot->reload, 2);
  EXPECT_EQ(slot->sprite_set_b.get(), 0x66);
  EXPECT_EQ(slot->routine.get(), Addr(sym::FragmentingShotStart));
  EXPECT_EQ(Peek<uint32_t>(slot->body + 32), Addr(sym::FragmentingShotHit));
  EXPECT_EQ(Peek<uint32_t>(slot->body + 36), slot.address());
  EXPECT_EQ(body_requests.at(0).list, 5u);
  ASSERT_EQ(Sounds().size(), 1u);
  EXPECT_EQ(Sounds()[0].r[0], 4u);
  EXPECT_EQ(Sounds()[0].r[1], 0x4Fu);
  // The launch leaves its guard raised, and the gate test shows that a nonzero guard keeps a
  // launch quiet.
  EXPECT_EQ(WordAt(sym::SoundRepeatGuardB), 3u);
}

struct GateCase {
  const char* name;
  uint32_t launch_gate, kill_gate;
  bool sounds;
};
class FragmentingShotGateTest : public FragmentingShotTest, public ::testing::WithParamInterface<GateCase> {};

TEST_P(FragmentingShotGateTest, EitherGateHeldKeepsTheLaunchQuiet) {
  const GateCase& row = GetParam();
  SetWord(sym::SoundRepeatGuardB, row.launch_gate);
  SetWord(sym::SoundRepeatGuardA, row.kill_gate);
  Spawn();
  EXPECT_EQ(Slot()->state, kShotNew);
  EXPECT_EQ(Sounds().size(), row.sounds ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Gates, FragmentingShotGateTest,
                         ::testing::Values(GateCase{"BothOpen", 0, 0, true}, GateCase{"LaunchHeld", 2, 0, false},
                                           GateCase{"KillHeld", 0, 1, false}),
                         [](const ::testing::TestParamInfo<GateCase>& info) { return std::string(info.param.name); });

TEST_F(FragmentingShotTest, TwoPlayersCapALimitOfTenAtEightAndAFullGroupStaysQuiet) {
  GameBlock(game_).player_choice_mode() = 2;
  SetLimit(10);
  // Eight live shots are below the limit of 10, so the slot can stay free only because two players
  // lower the limit to 8.
  Group().live(0) = 8;
  EXPECT_EQ(Spawn(), 1u);
  EXPECT_EQ(Slot()->state, kShotFree);
  EXPECT_EQ(Group().live(0).get(), 8);
  EXPECT_TRUE(Sounds().empty());
  EXPECT_EQ(Group().phase().get(), 1);
  EXPECT_EQ(Group().spread().get(), 1);
}

// ---- Flight -----------------------------------------------------------------

TEST_F(FragmentingShotTest, TheFirstFrameSetsTheHitBoxAndTheFlashFollowsThePlayerInTheSecond) {
  Spawn();
  const gp<ShotSlot> slot = Slot();
  Call(sym::WalkFragmentingShots);
  EXPECT_EQ(slot->state, kShotFlying);
  const uint32_t box = Box(slot);
  EXPECT_EQ(Peek<uint32_t>(box + 8), 1u);
  EXPECT_EQ(Peek<int32_t>(box + 32), 11);
  EXPECT_EQ(Peek<int32_t>(box + 40), 13);
  EXPECT_EQ(Peek<uint32_t>(box + 48), 6u);
  EXPECT_EQ(Peek<uint32_t>(box + 60), slot.address() + 8);
  EXPECT_EQ(Peek<uint32_t>(slot->body + 8), 1u);
  // Launch flash, body and overlay, all mirrored past the half turn.
  ASSERT_EQ(sprites.size(), 3u);
  EXPECT_EQ(sprites[0].id, kFlashBase + 10 + slot->variant);
  EXPECT_EQ(sprites[0].layer, 0x97u);
  EXPECT_EQ(sprites[0].x, 104 * kPx);
  // Heading 296 lies past 256, half of the 512-step turn, and the mirroring is bit 26 of the
  // header, 0x04000000, which the three headers share.
  EXPECT_EQ(Header(sprites[0].command), 0x04000000u);
  EXPECT_EQ(sprites[1].id, kBodyBase + 10);
  EXPECT_EQ(Header(sprites[1].command), 0x0621D000u);
  EXPECT_EQ(Peek<uint32_t>(sprites[1].command + 48), 0x008040A0u);
  EXPECT_EQ(Header(sprites[2].command), 0x0613E000u);
  EXPECT_EQ(Peek<uint32_t>(sprites[2].command + 48), 0x00D0E0D0u);
  EXPECT_EQ(WordAt(sym::FrameTallies, 9), 2u);  // the flash is not counted

  sprites.clear();
  Call(sym::WalkFragmentingShots);
  ASSERT_EQ(sprites.size(), 3u);
  EXPECT_EQ(sprites[0].x, 104 * kPx + kSideways);
  sprites.clear();
  Call(sym::WalkFragmentingShots);
  EXPECT_EQ(sprites.size(), 2u);  // the launch is over
}

TEST_F(FragmentingShotTest, AShotLeavingTheFieldIsFreedWithItsBody) {
  Spawn();
  Call(sym::WalkFragmentingShots);
  Slot()->x = 279 * kPx;
  Slot()->vx = 2 * kPx;
  Call(sym::WalkFragmentingShots);
  EXPECT_EQ(Slot()->state, kShotFree);
  EXPECT_EQ(Group().in_use().get(), 0);
  EXPECT_EQ(Group().live(0).get(), 0);
}

TEST_F(FragmentingShotTest, AShotWithoutABodyStillFlies) {
  no_bodies = true;
  Spawn();
  EXPECT_EQ(Slot()->body.get(), 0u);
  Call(sym::WalkFragmentingShots);
  EXPECT_EQ(Slot()->state, kShotFlying);
}

// ---- Hits and the burst -----------------------------------------------------

TEST_F(FragmentingShotTest, HitsScoreUntilTheHitPointsRunOutAndOnlyInFlight) {
  Spawn();
  // The result is 1 here too, but neither score nor hit points change: the 3 points are still
  // whole when the two later hits take them to 1 and then below 0.
  EXPECT_EQ(Hit(2), 1u);  // not flying yet
  EXPECT_TRUE(CallsOf(sym::AwardHitScore).empty());
  Call(sym::WalkFragmentingShots);
  Hit(2);
  EXPECT_EQ(Slot()->hit_points.get(), 1);
  EXPECT_EQ(Slot()->routine.get(), Addr(sym::FragmentingShotFlight));
  Hit(2);
  EXPECT_EQ(Slot()->routine.get(), Addr(sym::FragmentingShotSpent));
  // The body, not its first box, stops taking hits.
  EXPECT_EQ(Peek<uint32_t>(Slot()->body + 8), 0u);
  EXPECT_EQ(Peek<uint32_t>(Box(Slot()) + 8), 1u);
  const auto awards = CallsOf(sym::AwardHitScore);
  ASSERT_EQ(awards.size(), 2u);
  EXPECT_EQ(awards[1].r[1], player_);
  EXPECT_EQ(awards[1].r[2], kLevel);
}

TEST_F(FragmentingShotTest, TheBurstTurnsSlowsSoundsAndThrowsTwoFragments) {
  Spawn();
  Call(sym::WalkFragmentingShots);
  const gp<ShotSlot> slot = Slot();
  // Copied before the burst's frame, because the fragments are placed around this position.
  const int32_t x = slot->x, y = slot->y;
  Hit(5);
  uint32_t seed = WordAt(sym::RandomSeed);
  uint32_t d[7];
  // Each draw is the upper half of the new seed. d[0] gives the heading, d[3] and d[4] place the
  // first fragment, d[5] and d[6] the second; d[1] and d[2] are drawn but not compared.
  for (uint32_t& draw : d) draw = (seed = NextSeed(seed)) >> 16;
  sprites.clear();
  Call(sym::WalkFragmentingShots);  // the spent routine's first frame

  EXPECT_EQ(WordAt(sym::RandomSeed), seed);  // seven draws
  EXPECT_EQ(slot->state, kShotSpent);
  EXPECT_EQ(slot->speed.get(), kSpeed / 3);
  // The remainder runs from 0 to 64, so the heading runs from 0 to 512 in steps of 8. At 512 the
  // shot keeps 512 while the fragments hold 512 & 511, which is 0.
  const int32_t heading = 8 * static_cast<int32_t>(d[0] % 65);
  EXPECT_EQ(slot->heading.get(), heading);
  EXPECT_EQ(slot->vx.get(), 10 * SineAt(static_cast<uint32_t>(heading)));
  EXPECT_EQ(Peek<uint32_t>(Box(slot) + 8), 0u);
  ASSERT_EQ(CallsOf(sym::SpawnParticle).size(), 1u);
  EXPECT_EQ(CallsOf(sym::SpawnParticle)[0].r[2], static_cast<uint32_t>(heading));
  ASSERT_EQ(Sounds().size(), 2u);  // the launch, then the kill
  EXPECT_EQ(Sounds()[1].r[1], 0x50u);

  ASSERT_EQ(Fragments().in_use().get(), 2);
  for (uint32_t i = 0; i < 2; ++i) {
    const gp<ShotSlot> fragment = Fragments().slot(1 + i);
    EXPECT_EQ(fragment->heading.get(), heading & 511);
    EXPECT_EQ(fragment->speed.get(), 10);
    EXPECT_EQ(fragment->x.get(), x + ((static_cast<int32_t>(d[3 + 2 * i] % 9) - 4) << 17));
    EXPECT_EQ(fragment->y.get(), y + ((static_cast<int32_t>(d[4 + 2 * i] % 9) - 4) << 17));
    EXPECT_EQ(fragment->player_record.get(), player_);
  }
  ASSERT_EQ(sprites.size(), 1u);
  EXPECT_EQ(sprites[0].id, kDebrisBase + 10);
  EXPECT_EQ(sprites[0].layer, 152u);
  EXPECT_EQ(Header(sprites[0].command), 0x02218000u);

  // Starts at 1 for the burst's frame already walked, so 8 means seven more walks. The bound of 20
  // ends the loop if the slot is never freed.
  int frames = 1;
  while (Slot()->state != kShotFree && frames < 20) {
    Call(sym::WalkFragmentingShots);
    ++frames;
  }
  EXPECT_EQ(frames, 8);
  EXPECT_EQ(Sounds().size(), 2u);
}

TEST_F(FragmentingShotTest, TheKillGateHoldsTheBurstSound) {
  Spawn();
  Call(sym::WalkFragmentingShots);
  Hit(5);
  // Set only now because this gate would have silenced the launch as well. The one sound left is
  // the launch, and the fragments come out all the same.
  SetWord(sym::SoundRepeatGuardA, 2);
  Call(sym::WalkFragmentingShots);
  EXPECT_EQ(Sounds().size(), 1u);
  EXPECT_EQ(Fragments().in_use().get(), 2);
}

}  // namespace
}  // namespace orvane::module::fragmenting_shots_test
