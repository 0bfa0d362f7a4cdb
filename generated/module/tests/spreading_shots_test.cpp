/*
 * Calls the spreading-shot routines by symbol on guest memory and checks the slots, side blocks,
 * collision boxes, sprites and sounds they leave behind. The fixture fills the tables of one level
 * and a player record, then runs the reset; a test next spawns through a request or prepares a
 * slot that is already flying. A shot goes from its start routine to flight, and a hit that uses
 * up its hit points switches it to the spent routine, which draws the debris. Tables must be
 * written before the call that reads them, and recorded sprites pile up across calls until a test
 * clears them. The last suite repeats spawn, launch and hit score for each build.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/module/math/random_angles.h"
#include "generated/module/players/shot_units.h"
#include "generated/module/tests/shot_fixture.h"

namespace orvane::module::spreading_shots_test {
namespace {

constexpr int32_t kPx = kUnit;
constexpr uint32_t kLevel = 3;
// The bases lie far enough apart that a sprite id shows which table it came from: a body in frame
// 1 has id 2000 + 10 + 1 = 2011.
constexpr uint32_t kFlashBase = 1000, kBodyBase = 2000, kDebrisBase = 3000;
constexpr int32_t kSpeed = 12;
constexpr int32_t kDamage = 5, kHitPoints = 9;
constexpr int32_t kBoxA = 6, kBoxB = 10;
constexpr uint16_t kDelay = 3;
constexpr int32_t kGrowth = 16;
constexpr int32_t kFanAngle = 40, kBoxGrowth = 3;
// The three moves differ in size, so an expected position shows which one was applied: the scene's
// drift for the shot, the player's own move for the flash, or the sub-entry's move for the flash
// in the common build.
constexpr int32_t kDrift = 3 * kPx, kOwnMove = 2 * kPx, kSubEntryMove = 5 * kPx;
constexpr uint32_t kFanSprite = 5000, kCentreSprite = 6000;

class SpreadingShotTest : public ShotUnitTest {
 protected:
  // Gives the five member rows the same values, so a test that needs one to differ overwrites it
  // afterwards, through Member or a kept table address such as damage_. The reset comes last,
  // which leaves the pool free and the phase at 0 when the test body starts.
  explicit SpreadingShotTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ShotUnitTest(build) {
    // A record long enough for the common build's sub-entries.
    player_ = Alloc(1024);
    // The byte at +1 is the player number. It picks the shot group, here group 1, except in the
    // common build, where the request names the group.
    Poke<uint8_t>(player_ + 1, 1);
    PlayerBlock(player_).own_move_x() = kOwnMove;
    PlayerBlock(player_).sub_entry_move_x(1) = kSubEntryMove;

    Batch(1);
    // Five rows of two 16-bit words, speed and live limit, make the 20 bytes.
    members_ = Alloc(20);
    for (uint32_t k = 0; k < 5; ++k) Member(k, kSpeed, 4);
    SetWord(sym::SpreadingShotMembers, members_, kLevel);
    const uint32_t damage = Alloc(40), offsets = Alloc(60), sets = Alloc(40), boxes = Alloc(40);
    for (uint32_t k = 0; k < 5; ++k) {
      Poke<int32_t>(damage + 8 * k, kDamage);
      Poke<int32_t>(damage + 8 * k + 4, kHitPoints);
      // The offset is added to the request's position: x 100 + 16 gives 116 pixels and y 200 - 8
      // gives 192.
      Poke<int32_t>(offsets + 12 * k, 16 * kPx);
      Poke<int32_t>(offsets + 12 * k + 4, -8 * kPx);
      // The heading is stored one whole turn of 512 too high, so the spawn has to reduce it: 532
      // must arrive in the slot as 20.
      Poke<int32_t>(offsets + 12 * k + 8, 512 + 20);
      Poke<int32_t>(sets + 8 * k, 1);
      Poke<int32_t>(sets + 8 * k + 4, 7);
      Poke<int32_t>(boxes + 8 * k, kBoxA);
      Poke<int32_t>(boxes + 8 * k + 4, kBoxB);
    }
    offsets_ = offsets;
    damage_ = damage;
    SetWord(sym::SpreadingShotDamagePairs, damage, kLevel);
    SetWord(sym::SpreadingShotOffsets, offsets, kLevel);
    SetWord(sym::SpreadingShotSpriteSets, sets, kLevel);
    SetWord(sym::SpreadingShotHitBoxes, boxes, kLevel);
    // Delay and growth form a pair per level, so level 3 uses words 6 and 7.
    SetWord(sym::SpreadingShotFanSteps, kDelay, 2 * kLevel);
    SetWord(sym::SpreadingShotFanSteps, kGrowth, 2 * kLevel + 1);
    // These values do not fit in a byte and the slot shows only the low one: after the first
    // spawn, entry 1 (0x141) appears as 0x41.
    for (uint32_t i = 0; i < 14; ++i) SetWord(sym::SpreadingShotSpreadTable, 0x140 + i, i);
    SpriteTable(sym::SpreadingShotFlashSprites, kFlashBase);
    SpriteTable(sym::SpreadingShotBodySprites, kBodyBase);
    SpriteTable(sym::SpreadingShotDebrisSprites, kDebrisBase);
    // Sprite set 1's fan: one element each side and the shot itself.
    elements_ = Words({kFanSprite, 2, kCentreSprite, 0, kFanSprite + 100, static_cast<uint32_t>(-3)});
    // Sprite set 1 owns words 2 and 3, the address of the element rows and their count. A row is a
    // sprite base and a signed distance from the shot; a negative distance opens to the opposite
    // side.
    SetWord(sym::SpreadingShotFanPatterns, elements_, 2);
    SetWord(sym::SpreadingShotFanPatterns, 3, 3);
    SetWord(sym::SpreadingShotFanAngles, kFanAngle, 1);
    SetWord(sym::SpreadingShotBoxGrowth, kBoxGrowth, 1);
    SetWord(sym::SceneScrollWords, static_cast<uint32_t>(kDrift), 1);
    Call(sym::ResetSpreadingShots);
  }

  void Batch(int8_t n) { Poke<int8_t>(Addr(sym::SpreadingShotBatchSizes) + kLevel, n); }
  // A limit of 0 makes the spawn refuse this member, because a shot is placed only while the
  // member's live count is below its limit.
  void Member(uint32_t k, int16_t speed, int16_t limit) {
    Poke<int16_t>(members_ + 4 * k, speed);
    Poke<int16_t>(members_ + 4 * k + 2, limit);
  }
  // The level at +4 selects the table rows. The word at +32 decides the group only in the common
  // build; elsewhere it has no effect on which group is used.
  uint32_t Request(uint32_t group_word = 0) {
    const uint32_t request = Alloc(36);
    Poke<uint32_t>(request, player_);
    Poke<uint16_t>(request + 4, kLevel);
    Poke<int32_t>(request + 16, 100 * kPx);
    Poke<int32_t>(request + 20, 200 * kPx);
    Poke<uint32_t>(request + 32, group_word);
    return request;
  }
  // The default group word equals the fixture's player number, so a plain Spawn reaches group 1
  // whichever of the two the build goes by.
  uint32_t Spawn(uint32_t group_word = 1) { return Call<uint32_t>(sym::SpawnSpreadingShots, Request(group_word)); }
  // The number of slots differs between builds, so the group is located through the running
  // build's shape and not a fixed layout.
  ShotGroup Group(uint32_t index = 1) { return ShotGroupOf(Guest(), SpreadingShotShapeOfBuild(), index); }
  // The slot the next probe of player 1's group finds.
  gp<ShotSlot> Slot(uint32_t index = 1) { return Group().slot(index); }
  // The cast to uint16_t drops the sign extension of the stored word. A caller that needs the
  // signed width casts the result back to int16_t.
  uint32_t SideWidth(gp<ShotSlot> slot) { return static_cast<uint16_t>(Peek<int16_t>(slot->side_block)); }
  uint16_t SideDelay(gp<ShotSlot> slot) { return Peek<uint16_t>(slot->side_block + 2); }
  void SetSide(gp<ShotSlot> slot, int16_t width, uint16_t delay) {
    Poke<int16_t>(slot->side_block, width);
    Poke<uint16_t>(slot->side_block + 2, delay);
  }
  // A flying shot of player 1 past its launch, its fan open to `width`.
  gp<ShotSlot> Flying(int32_t heading, int16_t width, uint16_t delay = 0) {
    // This slot has not been through a spawn, so the fields the spawn would fill are set by hand.
    // With the default delay of 0 the fan opens on the first flight call; a positive delay keeps
    // the plain body first.
    const gp<ShotSlot> slot = FlyingShot(Slot(), kLevel, heading);
    slot->reload = 2;
    slot->countdown = 2;
    SetSide(slot, width, delay);
    return slot;
  }

  uint32_t members_ = 0, offsets_ = 0, damage_ = 0, elements_ = 0;
};

// ---- Spawn ------------------------------------------------------------------

TEST_F(SpreadingShotTest, ASpawnFillsTheSlotItsSideBlockAndItsCollisionEntry) {
  // Read before the spawn because the spawn advances it. The reset seeds this counter, so the
  // expectation is the next step modulo 3 and not a fixed number.
  const uint32_t variant = static_cast<uint32_t>(Group().variant(0).get());
  EXPECT_EQ(Spawn(), 1u);
  const gp<ShotSlot> slot = Slot();
  EXPECT_EQ(slot->state, kShotNew);
  EXPECT_EQ(slot->player, 1);
  EXPECT_EQ(slot->level, kLevel);
  EXPECT_EQ(slot->member, 0);
  EXPECT_EQ(slot->variant, (variant + 1) % 3);  // the reset's seeded counter, advanced
  EXPECT_EQ(slot->x.get(), 116 * kPx);
  EXPECT_EQ(slot->y.get(), 192 * kPx);
  EXPECT_EQ(slot->heading.get(), 20);
  EXPECT_EQ(slot->speed.get(), kSpeed);
  EXPECT_EQ(slot->vx.get(), kSpeed * SineAt(20));
  EXPECT_EQ(slot->vy.get(), kSpeed * SineAt(20 + 128));
  // The launch value is three times the base, 15 against 5. The box deals it during the launch
  // frames and the plain damage after them.
  EXPECT_EQ(slot->launch_damage.get(), 3 * kDamage);
  EXPECT_EQ(slot->damage.get(), kDamage);
  EXPECT_EQ(slot->hit_points.get(), kHitPoints);
  EXPECT_EQ(slot->sprite_set.get(), 1);
  EXPECT_EQ(slot->sprite_set_b.get(), 7);
  EXPECT_EQ(slot->frame, 1);       // the phase advanced once from 0
  EXPECT_EQ(slot->spread, 0x41);   // so did the spread index
  EXPECT_EQ(slot->countdown, 0);
  EXPECT_EQ(slot->reload, 2);
  EXPECT_EQ(slot->routine.get(), Addr(sym::SpreadingShotStart));
  EXPECT_EQ(slot->side_block.get(), Group().side_block(1));
  EXPECT_EQ(SideWidth(slot), 0u);
  EXPECT_EQ(SideDelay(slot), kDelay);
  EXPECT_EQ(Peek<int32_t>(slot->side_block + 4), 1);  // the toggle, (0 - 1) & 1
  ASSERT_EQ(body_requests.size(), 1u);
  EXPECT_EQ(body_requests[0].list, 5u);
  EXPECT_EQ(Peek<uint32_t>(slot->body + 32), Addr(sym::SpreadingShotHit));
  EXPECT_EQ(Peek<uint32_t>(slot->body + 36), slot.address());
  EXPECT_EQ(Peek<uint32_t>(Box(slot) + 28), 0u);
  // The live count is kept per member, while in_use counts the slots of the whole group.
  EXPECT_EQ(Group().live(0).get(), 1);
  EXPECT_EQ(Group().in_use().get(), 1);
}

TEST_F(SpreadingShotTest, TheLaunchDamageIsTripledInUnsignedWords) {
  Poke<int32_t>(damage_, static_cast<int32_t>(0x60000000));
  Spawn();
  // The product wraps at 32 bits before the division: 0x60000000 * 300 leaves 0x80000000, and
  // dividing by 100 gives 21474836. Signed arithmetic would turn the same bits into a negative
  // damage.
  EXPECT_EQ(static_cast<uint32_t>(Slot()->launch_damage.get()), 0x60000000u * 300u / 100u);
}

TEST_F(SpreadingShotTest, TheCountersAndTheSideToggleAdvanceOncePerCallPlacedOrNot) {
  // With the slots all busy no spawn can place a shot, so whatever moves below moves because of
  // the call itself. After 14 calls the phase stands at 14 % 3 = 2 and the spread index has come
  // back to 0.
  for (uint32_t i = 0; i < 40; ++i) Group().slot(i)->state = kShotFlying;
  std::vector<int32_t> toggles;
  for (int i = 0; i < 14; ++i) {
    Spawn();
    toggles.push_back(Group().side_toggle());
  }
  EXPECT_TRUE(body_requests.empty());
  EXPECT_EQ(Group().phase().get(), 14 % 3);
  EXPECT_EQ(Group().spread().get(), 0);  // 14 steps of 0..13
  EXPECT_EQ(toggles[0], 1);
  EXPECT_EQ(toggles[1], 0);
  EXPECT_EQ(toggles[2], 1);
}

struct LimitCase {
  const char* name;
  uint32_t players;
  int16_t limit;
  int32_t live;
  bool placed;
};
class SpreadingShotLimitTest : public SpreadingShotTest, public ::testing::WithParamInterface<LimitCase> {};

// With two players a limit above four is lowered to four, so limit 6 refuses at 4 live shots and
// accepts at 3. A smaller limit stays as it is: 3 refuses at 3. With one player, 6 still accepts
// at 5.
TEST_P(SpreadingShotLimitTest, TwoPlayersCapTheLiveLimitAtFour) {
  const LimitCase& row = GetParam();
  GameBlock(game_).player_choice_mode() = row.players;
  Member(0, kSpeed, row.limit);
  Group().live(0) = row.live;
  Spawn();
  EXPECT_EQ(Slot()->state, row.placed ? kShotNew : kShotFree);
}

INSTANTIATE_TEST_SUITE_P(Limits, SpreadingShotLimitTest,
                         ::testing::Values(LimitCase{"OnePlayerKeepsSix", 1, 6, 5, true},
                                           LimitCase{"TwoPlayersLowerSix", 2, 6, 4, false},
                                           LimitCase{"TwoPlayersBelowTheCap", 2, 6, 3, true},
                                           LimitCase{"ThreeStaysThree", 2, 3, 3, false},
                                           LimitCase{"BelowThree", 2, 3, 2, true}),
                         [](const ::testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

TEST_F(SpreadingShotTest, ABatchPastTheMembersPlacesFiveAndALaterMemberTakesTheNextFreeSlot) {
  // Seven are asked for but there are five member rows, so the batch ends after member 4. A
  // refused member uses up its probe and leaves that slot free, while a busy slot makes the same
  // member try the next one.
  Batch(7);
  Member(1, kSpeed, 0);  // member 1 is at its limit
  Group().slot(3)->state = kShotFlying;
  Spawn();
  std::vector<uint32_t> members;
  for (uint32_t i = 0; i < 40; ++i) {
    const gp<ShotSlot> slot = Group().slot(i);
    if (slot->state == kShotNew) members.push_back(slot->member);
  }
  // Probes at 1, 2 (member 1 refused), 3 busy, then 4, 5, 6: members 0, 2, 3, 4.
  EXPECT_EQ(members, (std::vector<uint32_t>{0, 2, 3, 4}));
  EXPECT_EQ(Group().slot(2)->state, kShotFree);
  // Four shots were placed although the cursor moved six slots, because one probe was refused and
  // one met a busy slot.
  EXPECT_EQ(Group().in_use().get(), 4);
  EXPECT_EQ(Group().next_slot().get(), 6);
}

struct GateCase {
  const char* name;
  uint32_t launch_gate, kill_gate;
  bool sound;
};
class SpreadingShotGateTest : public SpreadingShotTest, public ::testing::WithParamInterface<GateCase> {};

TEST_P(SpreadingShotGateTest, TheLaunchSoundWaitsForBothGatesPlacedOrNot) {
  const GateCase& row = GetParam();
  // An empty batch places no shot, which shows that the sound depends on the two guards alone.
  // When both are 0 it plays and guard B becomes 3; otherwise guard B keeps its value.
  Batch(0);
  SetWord(sym::SoundRepeatGuardB, row.launch_gate);
  SetWord(sym::SoundRepeatGuardA, row.kill_gate);
  EXPECT_EQ(Spawn(), 1u);
  const auto sounds = Sounds();
  ASSERT_EQ(sounds.size(), row.sound ? 1u : 0u);
  if (row.sound) {
    EXPECT_EQ(WordAt(sym::SoundRepeatGuardB), 3u);
    EXPECT_EQ(sounds[0].r[0], 4u);
    EXPECT_EQ(sounds[0].r[1], 73u);
    EXPECT_EQ(sounds[0].r[2], 10u);
    EXPECT_EQ(sounds[0].r[3], 16u);
  } else {
    EXPECT_EQ(WordAt(sym::SoundRepeatGuardB), row.launch_gate);
  }
}

INSTANTIATE_TEST_SUITE_P(Gates, SpreadingShotGateTest,
                         ::testing::Values(GateCase{"BothOpen", 0, 0, true}, GateCase{"LaunchHeld", 1, 0, false},
                                           GateCase{"KillHeld", 0, 2, false}),
                         [](const ::testing::TestParamInfo<GateCase>& info) { return std::string(info.param.name); });

TEST_F(SpreadingShotTest, APlayerPastThePoolPlacesNothingAndPlaysNothing) {
  // Number 2 lies past groups 0 and 1. The call still returns 1 but leaves the phase counters
  // alone, unlike a full pool, where they advance.
  Poke<uint8_t>(player_ + 1, 2);
  EXPECT_EQ(Spawn(), 1u);
  EXPECT_TRUE(body_requests.empty());
  EXPECT_TRUE(Sounds().empty());
  EXPECT_EQ(Group(0).phase().get(), 0);
  EXPECT_EQ(Group(1).phase().get(), 0);
}

// ---- Start and flight ------------------------------------------------------------

TEST_F(SpreadingShotTest, TheFirstWalkStartsTheShotAndFliesItsFirstLaunchFrame) {
  Spawn();
  const gp<ShotSlot> slot = Slot();
  // Kept before the walk, because one walk runs the start routine and the first flight step
  // together and so already moves the shot.
  const int32_t x = slot->x, y = slot->y;
  Call(sym::WalkSpreadingShots);
  const uint32_t box = Box(slot);
  EXPECT_EQ(Peek<int32_t>(box + 32), kBoxA);
  EXPECT_EQ(Peek<int32_t>(box + 40), kBoxB);
  // The box starts with the launch damage of 15 and drops to 5 on the second walk, when the launch
  // countdown reaches 0.
  EXPECT_EQ(Peek<uint32_t>(box + 48), static_cast<uint32_t>(3 * kDamage));
  EXPECT_EQ(Peek<uint32_t>(box + 60), slot.address() + 8);
  EXPECT_EQ(Peek<uint32_t>(slot->body + 8), 1u);
  EXPECT_EQ(slot->routine.get(), Addr(sym::SpreadingShotFlight));
  EXPECT_EQ(slot->state, kShotFlying);
  EXPECT_EQ(slot->launch_countdown, 1);
  EXPECT_EQ(slot->flash_sprite, kFlashBase + 10 + slot->variant);
  EXPECT_EQ(slot->flash_x.get(), x);  // no drift on the first frame
  EXPECT_EQ(slot->x.get(), x + kSpeed * SineAt(20));
  EXPECT_EQ(slot->y.get(), y + kSpeed * SineAt(148));
  // The delay goes from 3 to 2. While it is above 0 the shot is drawn as a body with an echo, and
  // the fan stays closed.
  EXPECT_EQ(SideDelay(slot), kDelay - 1);
  // Flash and glow, then the body and its echo.
  ASSERT_EQ(sprites.size(), 4u);
  EXPECT_EQ(sprites[0].id, slot->flash_sprite);
  EXPECT_EQ(sprites[0].layer, 151u);
  EXPECT_EQ(Header(sprites[0].command), 0x02138000u);
  EXPECT_EQ(sprites[1].id, 403u + kLevel);
  EXPECT_EQ(Header(sprites[1].command), 0x02218000u);
  EXPECT_EQ(Peek<uint32_t>(sprites[1].command + 48), 0x00608020u);
  EXPECT_EQ(sprites[2].id, kBodyBase + 10 + static_cast<uint32_t>(slot->frame));
  EXPECT_EQ(Header(sprites[2].command), 0u);
  EXPECT_EQ(Peek<uint32_t>(sprites[2].command + 48), 0x00A080FFu);
  // The echo is drawn one velocity step behind the body.
  EXPECT_EQ(sprites[3].x, slot->x.get() - slot->vx.get());
  EXPECT_EQ(Header(sprites[3].command), 0x02218000u);
  EXPECT_EQ(Peek<uint32_t>(sprites[3].command + 48), 0x00404080u);

  // The second launch frame: the flash follows the player's own movement,
  // and after it the box deals the damage base.
  sprites.clear();
  Call(sym::WalkSpreadingShots);
  EXPECT_EQ(slot->launch_countdown, 0);
  // The flash moves by the player's 2 pixels and takes neither the shot's velocity nor the scene's
  // drift.
  EXPECT_EQ(slot->flash_x.get(), x + kOwnMove);
  EXPECT_EQ(Peek<uint32_t>(box + 48), static_cast<uint32_t>(kDamage));
  // Two steps of velocity but one drift, since the first frame leaves the drift out.
  EXPECT_EQ(slot->x.get(), x + 2 * kSpeed * SineAt(20) + kDrift);
  EXPECT_EQ(sprites.size(), 4u);
  sprites.clear();
  Call(sym::WalkSpreadingShots);
  EXPECT_EQ(sprites.size(), 2u);  // the launch is over
}

struct FanCase {
  const char* name;
  int32_t heading;
  int16_t width;        // before the frame
  int32_t growth;
  int16_t next_width;   // after it
  int32_t base_angle;   // the fan's, after any mirror
  uint32_t flip;
};
class SpreadingShotFanTest : public SpreadingShotTest, public ::testing::WithParamInterface<FanCase> {};

// Each flight call adds the growth to the width and stops at 128, a quarter of the 512-step turn:
// 40 + 16 gives 56, while 120 + 16 is held at 128. The elements are then placed with the new
// width, so the expected sine uses next_width and not the width before the frame.
TEST_P(SpreadingShotFanTest, TheFanGrowsToItsFullWidthAndOpensAroundItsBaseAngle) {
  const FanCase& row = GetParam();
  SetWord(sym::SpreadingShotFanSteps, static_cast<uint32_t>(row.growth), 2 * kLevel + 1);
  const gp<ShotSlot> slot = Flying(row.heading, row.width);
  EXPECT_EQ(Call<uint32_t>(sym::SpreadingShotFlight, slot.address()), 1u);
  EXPECT_EQ(static_cast<int16_t>(SideWidth(slot)), row.next_width);
  const int32_t x = slot->x, y = slot->y;
  const int32_t sine = SineAt(static_cast<uint32_t>(row.next_width));
  const uint32_t frame = static_cast<uint32_t>(slot->frame);
  // Three elements and one echo; the echo belongs to the centre element, and the outer two are
  // drawn without one.
  ASSERT_EQ(sprites.size(), 4u);
  // Distance 2 opens ahead of the base angle, -3 behind it.
  const uint32_t ahead = static_cast<uint32_t>(row.base_angle + 160) & 511;
  // The shift is done unsigned because the sine may be negative or the product may overflow. The
  // signed division rounds toward zero, where a right shift would round down and differ for
  // negative values.
  const int32_t m_ahead = static_cast<int32_t>(static_cast<uint32_t>(sine * 2) << 8) / 65536;
  EXPECT_EQ(sprites[0].id, kFanSprite + frame);
  EXPECT_EQ(sprites[0].x, x + m_ahead * SineAt(ahead));
  EXPECT_EQ(sprites[0].y, y + m_ahead * SineAt(ahead + 128));
  EXPECT_EQ(Header(sprites[0].command), row.flip << 26);
  EXPECT_EQ(Peek<uint32_t>(sprites[0].command + 48), 0x00A080FFu);
  // The shot itself, with its echo.
  EXPECT_EQ(sprites[1].id, kCentreSprite + frame);
  EXPECT_EQ(sprites[1].x, x);
  EXPECT_EQ(sprites[2].y, y - slot->vy.get());
  EXPECT_EQ(Header(sprites[2].command), row.flip << 26 | 0x02218000u);
  // Masking with 511 keeps the angle within one turn: 40 - 160 = -120 becomes 392. For the
  // mirrored fan, 472 - 160 gives 312.
  const uint32_t behind = static_cast<uint32_t>(row.base_angle - 160) & 511;
  const int32_t m_behind = static_cast<int32_t>(static_cast<uint32_t>(sine * 3) << 8) / 65536;
  EXPECT_EQ(sprites[3].id, kFanSprite + 100 + frame);
  EXPECT_EQ(sprites[3].x, x + m_behind * SineAt(behind));
  EXPECT_EQ(sprites[3].y, y + m_behind * SineAt(behind + 128));
}

INSTANTIATE_TEST_SUITE_P(
    Fans, SpreadingShotFanTest,
    ::testing::Values(FanCase{"Opening", 0, 40, 16, 56, kFanAngle, 0},
                      FanCase{"StopsAtFullWidth", 0, 120, 16, 128, kFanAngle, 0},
                      FanCase{"StaysAtFullWidth", 0, 128, 16, 128, kFanAngle, 0},
                      // Heading 256 flips the sprites but keeps the angle.
                      FanCase{"HeadingBackFlipsOnly", 256, 40, 16, 56, kFanAngle, 1},
                      FanCase{"PastHalfATurnMirrors", 257, 40, 16, 56, 512 - kFanAngle, 1}),
    [](const ::testing::TestParamInfo<FanCase>& info) { return std::string(info.param.name); });

TEST_F(SpreadingShotTest, TheBoxGrowsWithTheFanOnOddCounterFramesOnly) {
  const gp<ShotSlot> slot = Flying(0, 40);
  // A slot made by Flying gets its collision entry here: the word at +28 of the body points to the
  // box that flight resizes.
  slot->body = Alloc(40);
  const uint32_t box = Alloc(100);
  Poke<uint32_t>(slot->body + 28, box);
  SetWord(sym::StageFrameCounter, 2);
  Call<uint32_t>(sym::SpreadingShotFlight, slot.address());
  EXPECT_EQ(Peek<int32_t>(box + 32), 0);
  SetWord(sym::StageFrameCounter, 3);
  Call<uint32_t>(sym::SpreadingShotFlight, slot.address());
  // Width grows on both calls, 40 to 56 to 72, though the box changes only on the second. That is
  // why the extension comes from the sine at 72.
  const int32_t ext = static_cast<int32_t>(static_cast<uint32_t>(SineAt(72) * kBoxGrowth) << 4) / 65536;
  EXPECT_GT(ext, 0);
  EXPECT_EQ(Peek<int32_t>(box + 32), kBoxA + ext);
  EXPECT_EQ(Peek<int32_t>(box + 36), kBoxA + ext);
  EXPECT_EQ(Peek<int32_t>(box + 40), kBoxB + ext);
  EXPECT_EQ(Peek<int32_t>(box + 44), kBoxB + ext);
}

struct EdgeCase {
  const char* name;
  int32_t x, y;  // after the move
  uint32_t result;
};
class SpreadingShotEdgeTest : public SpreadingShotTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(SpreadingShotEdgeTest, OnlyTheBottomAndTheSidesEndAShot) {
  const EdgeCase& row = GetParam();
  const gp<ShotSlot> slot = Flying(0, 128);
  // Starts the shot one frame back, so that after flight adds the drift and the velocity it stands
  // at the case's position. A result of 0 ends the shot and 1 keeps it; far above the top it is
  // kept.
  slot->x = row.x - kDrift;
  slot->y = row.y + kPx;
  EXPECT_EQ(Call<uint32_t>(sym::SpreadingShotFlight, slot.address()), row.result);
}

INSTANTIATE_TEST_SUITE_P(Edges, SpreadingShotEdgeTest,
                         ::testing::Values(EdgeCase{"Inside", 100 * kPx, 200 * kPx, 1},
                                           EdgeCase{"FarAboveTheTop", 100 * kPx, -400 * kPx, 1},
                                           EdgeCase{"Bottom", 100 * kPx, 360 * kPx, 0},
                                           EdgeCase{"Left", -40 * kPx, 200 * kPx, 0},
                                           EdgeCase{"Right", 280 * kPx, 200 * kPx, 0}),
                         [](const ::testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

// ---- Hit and spent ----------------------------------------------------------------

TEST_F(SpreadingShotTest, HitsThatUseUpTheHitPointsSpendTheShotOnce) {
  Spawn();
  Call(sym::WalkSpreadingShots);
  const gp<ShotSlot> slot = Slot();
  const uint32_t box = Box(slot);
  // The 9 in the hit words equals the shot's hit points, so this one hit uses them up, switches
  // the routine and clears the box word at +8.
  EXPECT_EQ(Call<uint32_t>(sym::SpreadingShotHit, Words({0, 9}), box + 24, slot.address()), 1u);
  EXPECT_EQ(slot->routine.get(), Addr(sym::SpreadingShotSpent));
  EXPECT_EQ(Peek<uint32_t>(box + 8), 0u);
  // The spent routine has not run yet, so its state is set by hand. A second hit must then still
  // return 1 without awarding the score again.
  slot->state = kShotSpent;
  EXPECT_EQ(Call<uint32_t>(sym::SpreadingShotHit, Words({0, 9}), box + 24, slot.address()), 1u);
  EXPECT_EQ(CallsOf(sym::AwardHitScore).size(), 1u);
}

struct SpentCase {
  const char* name;
  int8_t launch_countdown;
  int32_t speed, heading;  // after the first frame
  int32_t steps;           // of the old velocity before the new one
  uint32_t fade, fade_drop, echo_colour;
  int32_t glow_y;
  uint32_t glow_colour;
};
class SpreadingShotSpentTest : public SpreadingShotTest, public ::testing::WithParamInterface<SpentCase> {};

// A shot hit during its launch keeps its heading and slows from 21 to 10. One hit later moves once
// more with its old velocity, then turns back by half a turn, 40 to 296, at speed 2.
TEST_P(SpreadingShotSpentTest, ASpentShotBreaksIntoEightFramesOfDebris) {
  const SpentCase& row = GetParam();
  const gp<ShotSlot> slot = Flying(40, 128);
  slot->started = 0;
  slot->launch_countdown = row.launch_countdown;
  slot->speed = 21;
  slot->vx = 7 * kPx;
  slot->vy = -5 * kPx;
  // Repeats the generator's three draws in the order the routine takes them: heading jitter, spark
  // x, spark y. Comparing the final seed also catches an extra or missing draw.
  uint32_t seed = WordAt(sym::RandomSeed);
  const uint32_t d1 = (seed = NextSeed(seed)) >> 16;
  const uint32_t d2 = (seed = NextSeed(seed)) >> 16;
  const uint32_t d3 = (seed = NextSeed(seed)) >> 16;
  EXPECT_EQ(Call<uint32_t>(sym::SpreadingShotSpent, slot.address()), 1u);
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);
  EXPECT_EQ(slot->state, kShotSpent);
  EXPECT_EQ(slot->speed.get(), row.speed);
  EXPECT_EQ(slot->heading.get(), row.heading);
  // The jitter is an even number from -8 to 10, so heading 40 gives 32 to 50. It affects the
  // velocity only; the slot and the spark keep the plain heading.
  const uint32_t jittered = static_cast<uint32_t>(row.heading + 2 * static_cast<int32_t>(d1 % 10) - 8) & 511;
  EXPECT_EQ(slot->vx.get(), row.speed * SineAt(jittered));
  EXPECT_EQ(slot->vy.get(), row.speed * SineAt(jittered + 128));
  // The spark appears where the shot stands before the new velocity is applied, so the slot ends
  // the frame one velocity step further on.
  const int32_t spark_x = 100 * kPx + row.steps * 7 * kPx;
  EXPECT_EQ(slot->x.get(), spark_x + slot->vx.get());
  const auto sparks = CallsOf(sym::SpawnParticle);
  ASSERT_EQ(sparks.size(), 1u);
  EXPECT_EQ(sparks[0].r[0], 1u);
  EXPECT_EQ(sparks[0].r[2], static_cast<uint32_t>(row.heading));
  EXPECT_EQ(Peek<int32_t>(Addr(sym::CreationWords)), spark_x + ((static_cast<int32_t>(d2 % 25) - 12) << 16));
  EXPECT_EQ(Peek<int32_t>(Addr(sym::CreationWords) + 8),
            200 * kPx - row.steps * 5 * kPx + (static_cast<int32_t>(d3 % 9) << 16));
  const auto sounds = Sounds();
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0].r[0], 4u);
  EXPECT_EQ(sounds[0].r[1], 74u);
  EXPECT_EQ(WordAt(sym::SoundRepeatGuardA), 3u);

  const int32_t x = slot->x, y = slot->y;
  ASSERT_EQ(sprites.size(), 4u);
  EXPECT_EQ(sprites[0].id, kDebrisBase + 10);
  EXPECT_EQ(sprites[0].layer, 152u);
  EXPECT_EQ(Header(sprites[0].command), 0u);
  EXPECT_EQ(Peek<uint32_t>(sprites[0].command + 48), 0x00A080FFu);
  EXPECT_EQ(sprites[1].x, x + slot->vx.get());
  EXPECT_EQ(Header(sprites[1].command), row.fade << 8 | 1u << 26 | 0x02130000u);
  EXPECT_EQ(Peek<uint32_t>(sprites[1].command + 48), row.echo_colour);
  EXPECT_EQ(sprites[2].y, y + 2 * slot->vy.get());
  EXPECT_EQ(Header(sprites[2].command), (row.fade - row.fade_drop) << 8 | 0x02130000u);
  EXPECT_EQ(sprites[3].id, 407u);
  EXPECT_EQ(sprites[3].layer, 153u);
  EXPECT_EQ(sprites[3].y, y + row.glow_y);
  EXPECT_EQ(Peek<uint32_t>(sprites[3].command + 48), row.glow_colour);

  // The count starts at 1 for the call made above. The loop adds the calls that return 1, and the
  // last call, which returns 0, makes the eighth; the bound of 20 stops a routine that would not
  // end.
  uint32_t frames = 1;
  while (Call<uint32_t>(sym::SpreadingShotSpent, slot.address()) == 1 && frames < 20) ++frames;
  EXPECT_EQ(frames + 1, 8u);
  // The seven later calls each move the debris, the final one included, and the scene's drift is
  // not added.
  EXPECT_EQ(slot->x.get(), x + 7 * slot->vx.get());
  EXPECT_EQ(Sounds().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Debris, SpreadingShotSpentTest,
    ::testing::Values(SpentCase{"HitInItsLaunch", 1, 10, 40, 0, 128, 24, 0x00C080DF, 0x80000, 0x00802000},
                      SpentCase{"HitLater", 0, 2, 40 + 256, 1, 8, 2, 0x00080808, 0, 0x00208060}),
    [](const ::testing::TestParamInfo<SpentCase>& info) { return std::string(info.param.name); });

TEST_F(SpreadingShotTest, AHeldKillGateSilencesTheDebris) {
  const gp<ShotSlot> slot = Flying(40, 128);
  slot->started = 0;
  SetWord(sym::SoundRepeatGuardA, 1);
  // The guard keeps its value of 1 when the sound is held back; only a sound that plays sets it to
  // 3.
  Call<uint32_t>(sym::SpreadingShotSpent, slot.address());
  EXPECT_TRUE(Sounds().empty());
  EXPECT_EQ(WordAt(sym::SoundRepeatGuardA), 1u);
}

TEST_F(SpreadingShotTest, AShotWithoutACollisionEntryFliesAndIsSpent) {
  // No collision entry can be had, yet the shot must still be placed, fly and reach its debris, so
  // the start, flight and spent routines have to cope without a body.
  no_bodies = true;
  Spawn();
  Call(sym::WalkSpreadingShots);
  EXPECT_EQ(Slot()->state, kShotFlying);
  Slot()->started = 0;
  EXPECT_EQ(Call<uint32_t>(sym::SpreadingShotSpent, Slot().address()), 1u);
}

// ---- A row per library -----------------------------------------------------

class SpreadingShotBuildTest : public SpreadingShotTest,
                               public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // GetParam is static, so the build can be read here although the parameter base is constructed
  // after SpreadingShotTest.
  SpreadingShotBuildTest() : SpreadingShotTest(*GetParam()) {}
};

TEST_P(SpreadingShotBuildTest, EachLibraryGroupsLaunchesAndDelaysItsWay) {
  const std::string library = GetParam()->library;
  const bool ambrel = library.find("ambrel") != std::string::npos;
  const bool common = library == "orvane_sela_normal";
  const uint32_t slots = ambrel || common ? 30 : 40;
  EXPECT_EQ(SpreadingShotShapeOfBuild().slots, slots);

  // The group: player 1's, or, in the common build, the one request word
  // +32 names, whose owner also takes the launch sound; no cap there.
  GameBlock(game_).player_choice_mode() = 2;
  // Both groups hold 4 live shots of a member limited to 6. The two-player cap lowers that to 4
  // and refuses the shot, while the common build, without the cap, places it in group 0.
  Member(0, kSpeed, 6);
  Group(0).live(0) = 4;
  Group(1).live(0) = 4;
  EXPECT_EQ(Spawn(0), 1u);
  const uint32_t owner = common ? 0 : 1;
  EXPECT_EQ(Group(owner).in_use().get(), common ? 1 : 0);
  EXPECT_EQ(Group(1 - owner).in_use().get(), 0);
  ASSERT_EQ(Sounds().size(), 1u);
  // The first sound argument is the owning group plus 3, so 3 in the common build and 4 in the
  // others, even though no shot was placed there.
  EXPECT_EQ(Sounds()[0].r[0], owner + 3);
  if (common) {
    // A request word past the pool places nothing.
    EXPECT_EQ(Spawn(2), 1u);
    EXPECT_EQ(body_requests.size(), 1u);
  }

  // The launch and the delay of one shot, frame by frame.
  const gp<ShotSlot> slot = Flying(0, 0, 5);
  slot->started = 0;
  slot->flash_x = 50 * kPx;
  std::vector<size_t> drawn;
  std::vector<int32_t> flash_x;
  for (int frame = 0; frame < 12; ++frame) {
    sprites.clear();
    EXPECT_EQ(Call<uint32_t>(sym::SpreadingShotFlight, slot.address()), 1u);
    drawn.push_back(sprites.size());
    flash_x.push_back(slot->flash_x.get());
  }
  // In these builds the delay of 5 is not counted down, so the fan stays closed for the twelve
  // frames and the body is drawn without an echo.
  const bool held = ambrel || common;
  const uint32_t body = held ? 1 : 2;  // with its echo where the delay counts
  std::vector<size_t> expected_drawn;
  std::vector<int32_t> expected_flash;
  for (int frame = 0; frame < 12; ++frame) {
    const int launch = common ? 10 : 2;
    const bool flash = frame < launch && (!common || frame == 9);
    // Five frames of delay count down, then the fan's three elements and echo.
    const bool delaying = held || frame < 5;
    // This gives 4, 4, 2, 2, 2 and then 4s where the delay counts, 3, 3 and then 1s for ambrel,
    // and nine 1s, a 3 and two 1s for the common build, whose flash shows only on the last of ten
    // launch frames.
    expected_drawn.push_back((flash ? 2 : 0) + (delaying ? body : 4));
    // The common build adds 5 pixels per launch frame after the first, up to 45. The others add
    // the player's 2 pixels once, because their launch ends on the second frame.
    const int32_t trail = common ? std::min(frame, 9) * kSubEntryMove : (frame >= 1 ? kOwnMove : 0);
    expected_flash.push_back(50 * kPx + trail);
  }
  EXPECT_EQ(drawn, expected_drawn);
  EXPECT_EQ(flash_x, expected_flash);
  EXPECT_EQ(SideDelay(slot), held ? 5 : 0);

  // The hit score: also the shot's position and its launch flag where the
  // library's hit handler hands them.
  EXPECT_EQ(GetParam()->slot_unit_shots != SlotUnitShotsVersion::kBase, ambrel || common);
  ExpectLaunchHitScore(sym::SpreadingShotHit, slot);
}

INSTANTIATE_TEST_SUITE_P(Libraries, SpreadingShotBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module::spreading_shots_test
