// The turret carrier: its set-up by game mode (and the two-box carrier's),
// without room or hit target, the frame's flash, blink, travel, leaving and
// animation counters, the drawing, the attack routines frame by frame, the
// destruction with its effects and debris, and which library registers
// which version of each routine.

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "generated/module/math/random_angles.h"
#include "generated/module/sprites/sprite_pool.h"
#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {
namespace turret_carrier_test {

constexpr uint32_t kX = 4, kY = 8, kAnchorX = 12, kAnchorY = 16, kSpeed = 20, kDirection = 24, kTurret = 28,
                   kBurst = 40, kBodyFrame = 52, kSideCountdown = 56, kSideFrameA = 64, kSideFrameB = 68,
                   kLowerFrame = 80, kTopFrame = 92, kBurstWait = 96, kBurstWaitInterval = 100, kShotCountdown = 104,
                   kShotInterval = 108, kShotsLeft = 112, kShotsPerBurst = 116, kTurretSpeed = 128, kGunCountdown = 152,
                   kGunInterval = 156, kGunShotsLeft = 160, kGunShotsPerVolley = 164, kGunAim = 168, kGunFiring = 176,
                   kGunAimCountdown = 180;
// One pixel in 16.16 fixed point, the unit of the position words; 50 * kPx is 50 pixels, and
// adding 1 moves by 1/65536 of a pixel, which the boundary cases rely on.
constexpr int32_t kPx = 0x10000;

// The words from +184 on, which the two-box carrier keeps 16 bytes later.
struct Late {
  // Byte offsets into the work area, not values. The defaults are the common layout; tests go
  // through at_ so that the same code reads either layout.
  uint32_t gun_aim_interval = 184, strength = 196, max = 200, colour = 204, hit_count = 208, seen = 212, layer = 216,
           hit_target = 224, killer_word = 960, killer = 964;
  // Returns a copy with 16 added to every offset, so strength 196 becomes 212 and hit_target 224
  // becomes 240. The list names the fields one by one: a field added to Late but not to this list
  // would keep its common offset for the two-box carrier.
  Late Shifted() const {
    Late l = *this;
    for (uint32_t* w : {&l.gun_aim_interval, &l.strength, &l.max, &l.colour, &l.hit_count, &l.seen, &l.layer,
                        &l.hit_target, &l.killer_word, &l.killer}) {
      *w += 16;
    }
    return l;
  }
};

class CarrierTest : public EnemyTest {
 protected:
  // The layout choice depends on the build alone, so at_ is settled before any test body runs. The
  // default argument lets plain TEST_F fixtures use one build while the parameterised ones pass
  // their own.
  explicit CarrierTest(const BuildDescriptor& build = kSelaRuzareraBuild) : EnemyTest(build) {
    two_boxes_ = build.turret_carrier == TurretCarrierVersion::kTwoBoxes;
    at_ = two_boxes_ ? Late().Shifted() : Late();
    for (CodeSymbol s : {sym::EnlistObject, sym::PushSoundCommandC, sym::AwardKillScore, sym::SetObjectTarget,
                         sym::SetObjectTargetTwoWords, sym::SetVelocityFromAngle, sym::DrawDirectionSpriteA,
                         sym::TurretCarrierEnemy_DefaultsSetup}) {
      RegisterRoutine(ThisImage(), s);
    }
    // The number is how many argument words are kept per call. It sets the length of the logged
    // vectors that the attack tests compare: nine words here, eleven for the Alt routine, whose
    // pattern has two more values.
    Log(sym::FireEnemyBullet, 9);
    Log(sym::FireEnemyBulletAlt, 11);
    // The script's first step steers the carrier through its event routine.
    UseScriptCourseDouble(course_);
    UseCourseKeepingEvents({sym::TurretCarrierEnemy_AnimEvent});
    UseHitEntryDouble();
    // The lambda reads aim_ through this at call time, so a test can change the aim after
    // construction, as the attack set-up does with 100.
    RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer, [this](PPCContext& c, uint8_t*) { c.r3 = aim_; });
    UseSpawnerDoubles({sym::SpawnDelayedEffect, sym::SpawnPooledEffect, sym::SpawnEffect});
    // Start position x 50, y 60 pixels. The set-up test expects x unchanged and the anchor 12
    // pixels below y, at 72.
    Poke<uint32_t>(object_ + 32, 50 * kPx);
    Poke<uint32_t>(object_ + 36, 60 * kPx);
    Poke<int32_t>(object_ + 100, 2);  // layer 1
  }

  void Init() { InitFresh(sym::TurretCarrierEnemy_Init); }
  // Reads the hit target address that Init stored, through the layout's offset; before a
  // successful Init there is no entry to find here.
  uint32_t Entry() { return WorkWord(at_.hit_target); }
  // Follows the entry's box list: the word at +28 is the first box and a box's first word links to
  // the next. There is no end check, so k must be below the number of boxes: 0 for the common
  // carrier, 0 or 1 for the two-box one.
  uint32_t Box(uint32_t k = 0) {
    uint32_t box = Peek<uint32_t>(Entry() + 28);
    for (uint32_t i = 0; i < k; ++i) box = Peek<uint32_t>(box);
    return box;
  }

  bool two_boxes_ = false;
  Late at_;
  ScriptCourse course_{3, 100};
  uint32_t aim_ = 256;
};

// ---- set-up ---------------------------------------------------------------------

class CarrierLibraryTest : public CarrierTest, public testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  CarrierLibraryTest() : CarrierTest(*GetParam()) {}
};

TEST_P(CarrierLibraryTest, InitSetsUpByModeWithTheLibrarysBoxesAndNumbers) {
  struct Row {
    uint32_t mode;
    int32_t strength, first_wait, wait_interval, shot_interval, shots, gun_interval, gun_shots;
  };
  // Level 41: a quarter is 10.
  const std::vector<Row> rows = two_boxes_ ? std::vector<Row>{{0, 3072, 86, 106, 3, 1, 3, 2},
                                                              {1, 4096, 86, 90, 3, 6, 8, 3},
                                                              {2, 4096, 86, 90, 2, 6, 2, 5},
                                                              {3, 3072, 0, 0, 0, 0, 0, 0}}
                                           : std::vector<Row>{{0, 3072, 86, 106, 3, 1, 3, 2},
                                                              {1, 4096, 86, 90, 3, 6, 8, 3},
                                                              {2, 4096, 86, 90, 2, 9, 1, 18},
                                                              {3, 3072, 0, 0, 0, 0, 0, 0}};
  // Indexed by mode, with no entry for mode 3; the check on object word 72 tests r.mode < 3 before
  // it indexes.
  constexpr CodeSymbol kModes[3] = {sym::TurretCarrierEnemy_AttackMode0, sym::TurretCarrierEnemy_AttackMode1,
                                    sym::TurretCarrierEnemy_AttackMode2};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "mode " << r.mode);
    SetMode(r.mode);
    SetWord(sym::DifficultyLevel, 41);
    // The seed is set again for each row because the two-box carrier's Init draws from it; without
    // this the later rows would start from a different value than the local seed below.
    SetWord(sym::RandomSeed, 0x2468ACE1);
    Poke<uint32_t>(object_ + 12, 5);
    // A marker in the attack routine's word. Modes 0 to 2 must replace it, and mode 3 must leave
    // it as it was, which shows that Init installs no attack there.
    Poke<uint32_t>(object_ + 72, 0x1234);
    ClearCalls();
    Init();
    ASSERT_NE(work_, 0u);
    EXPECT_EQ(W(at_.strength), r.strength);
    EXPECT_EQ(W(at_.max), r.strength);
    EXPECT_EQ(W(kBurstWait), r.first_wait);
    EXPECT_EQ(W(kBurstWaitInterval), r.wait_interval);
    EXPECT_EQ(W(kShotInterval), r.shot_interval);
    EXPECT_EQ(W(kShotsPerBurst), r.shots);
    EXPECT_EQ(W(kGunInterval), r.gun_interval);
    EXPECT_EQ(W(kGunShotsPerVolley), r.gun_shots);
    EXPECT_EQ(W(at_.gun_aim_interval), r.mode < 3 ? 1 : 0);
    EXPECT_EQ(Peek<uint32_t>(object_ + 72), r.mode < 3 ? Addr(kModes[r.mode]) : 0x1234u);

    EXPECT_EQ(W(kX), 50 * kPx);
    EXPECT_EQ(W(kAnchorY), 72 * kPx);
    EXPECT_EQ(WorkWord(kTurret), 100u);
    EXPECT_EQ(WorkWord(kGunAim), 100u);
    // Eight of these are countdowns that start at 1. The last, 68, is kSideFrameB: that side's
    // animation starts on frame 1.
    for (uint32_t w : {44u, 48u, 56u, 60u, 72u, 76u, 84u, 88u, 68u}) EXPECT_EQ(WorkWord(w), 1u) << w;
    EXPECT_EQ(W(at_.layer), 1);
    // The object's base depth. Drawing adds the object's word at +184 to it, so the scene below
    // gets 130 - 2 = 128 for its sprites.
    EXPECT_EQ(Peek<int32_t>(object_ + 168), 130);
    // The carrier keeps the record's score link.
    EXPECT_EQ(Peek<uint32_t>(object_ + 12), 5u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::TurretCarrierEnemy_Update));
    EXPECT_EQ(Peek<uint32_t>(object_ + 68), Addr(sym::TurretCarrierEnemy_Draw));
    EXPECT_EQ(Peek<uint32_t>(object_ + 76), Addr(sym::TurretCarrierEnemy_AnimEvent));
    EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(sym::ReleaseHitEntryMessageHandlerB));
    const auto defaults = CallsOf(sym::TurretCarrierEnemy_DefaultsSetup);
    ASSERT_EQ(defaults.size(), 1u);
    EXPECT_EQ(defaults[0].r[0], object_);

    const uint32_t entry = Entry();
    ASSERT_NE(entry, 0u);
    EXPECT_EQ(Peek<uint32_t>(entry + 8), 1u);
    EXPECT_EQ(Peek<uint32_t>(entry + 32), Addr(sym::TurretCarrierEnemy_HitHandler));
    EXPECT_EQ(Peek<uint32_t>(entry + 36), object_);
    struct BoxRow {
      uint32_t extents[4];
      uint32_t offset_y;
    };
    // Offsets are negative 16.16 values, so the boxes lie above the carrier's y: 0xFFEF0000 is -17
    // pixels, 0xFFF60000 is -10 and 0xFFF40000 is -12.
    const std::vector<BoxRow> boxes =
        two_boxes_ ? std::vector<BoxRow>{{{40, 40, 10, 10}, 0xFFEF0000}, {{12, 12, 30, 24}, 0xFFF60000}}
                   : std::vector<BoxRow>{{{40, 40, 30, 24}, 0xFFF40000}};
    for (uint32_t k = 0; k < boxes.size(); ++k) {
      SCOPED_TRACE(k);
      const uint32_t box = Box(k);
      ASSERT_NE(box, 0u);
      EXPECT_EQ(Peek<uint32_t>(box + 24), 1u);
      EXPECT_EQ(Peek<uint32_t>(box + 28), 0u);
      for (uint32_t e = 0; e < 4; ++e) EXPECT_EQ(Peek<uint32_t>(box + 32 + 4 * e), boxes[k].extents[e]);
      EXPECT_EQ(Peek<uint32_t>(box + 56), boxes[k].offset_y);
      // The box holds the address of the carrier's x word rather than a copy of the position, so
      // it needs no rewriting when the carrier moves.
      EXPECT_EQ(Peek<uint32_t>(box + 60), work_ + kX);
    }
    // The two-box carrier's draw angle: one draw, a multiple of 8.
    uint32_t seed = 0x2468ACE1;
    if (two_boxes_) {
      EXPECT_EQ(WorkWord(984), Draw(seed, 63) * 8);
    }
    // For the one-box carrier the local seed was not advanced, so this also proves that its Init
    // draws no random number at all.
    EXPECT_EQ(WordAt(sym::RandomSeed), seed);
  }
}

TEST_P(CarrierLibraryTest, RegistersTheLibrarysVersions) {
  const TurretCarrierVersion v = GetParam()->turret_carrier;
  struct Row {
    CodeSymbol routine;
    bool registered;
  };
  for (const Row& r : {Row{sym::TurretCarrierEnemy_Init, true}, Row{sym::TurretCarrierEnemy_Update, true},
                       Row{sym::TurretCarrierEnemy_HitHandler, true}, Row{sym::TurretCarrierEnemy_Draw, true},
                       Row{sym::TurretCarrierEnemy_AttackMode0, v != TurretCarrierVersion::kCommon},
                       Row{sym::TurretCarrierEnemy_AttackMode1, v != TurretCarrierVersion::kCommon},
                       Row{sym::TurretCarrierEnemy_AttackMode2, v != TurretCarrierVersion::kCommon}}) {
    EXPECT_EQ(ThisImage().RoutineOf(r.routine) != nullptr, r.registered) << Addr(r.routine);
  }
  // The two-box carrier runs the third character's one attack in every mode.
  if (v != TurretCarrierVersion::kTwoBoxes) return;
  // The loop above has already required these routines to be registered for this version, so the
  // equality cannot be met by two null pointers.
  for (CodeSymbol attack : {sym::TurretCarrierEnemy_AttackMode0, sym::TurretCarrierEnemy_AttackMode1,
                            sym::TurretCarrierEnemy_AttackMode2}) {
    EXPECT_EQ(ThisImage().RoutineOf(attack), ThisImage().RoutineOf(sym::AmbrelAttackLargeEnemyD)) << Addr(attack);
  }
}

// The release queues the carrier's own hit entry in every library (the
// two-box carrier's lies 16 bytes later, where the other layout keeps the
// hit count).
TEST_P(CarrierLibraryTest, TheReleaseQueuesTheCarriersOwnEntry) {
  SetMode(0);
  Init();
  ASSERT_NE(work_, 0u);
  // In the two-box layout hit_count is 208 + 16 = 224, the very word where the common layout keeps
  // the hit target. With 5 there, a release that read the common offset would queue 5 instead of
  // the entry.
  SetWorkWord(at_.hit_count, 5);
  SetWord(sym::HitRemovalCount, 0);
  Call(sym::ReleaseHitEntryMessageHandlerB, object_);
  ASSERT_EQ(WordAt(sym::HitRemovalCount), 1u);
  EXPECT_EQ(WordAt(sym::HitRemovalQueue), Entry());
  // Queuing the entry also clears its active word, the one Init set to 1.
  EXPECT_EQ(Peek<uint32_t>(Entry() + 8), 0u);
}

TEST_F(CarrierTest, InitWithoutRoomOrHitTargetLeavesAtOnce) {
  ExpectInitLeavesAtOnce(
      [&] {
        // A full Init writes the event routine's address to this word. Clearing it first means
        // that the later zero proves Init left before that step, and not that the word was never
        // touched.
        Poke<uint32_t>(object_ + 76, 0);
        Init();
      },
      [&](bool) {
        EXPECT_TRUE(CallsOf(sym::TurretCarrierEnemy_DefaultsSetup).empty());
        EXPECT_EQ(Peek<uint32_t>(object_ + 76), 0u);
      });
}

// ---- the frame ----------------------------------------------------------------

class CarrierUpdateTest : public CarrierTest {
 protected:
  void SetUp() override {
    UseGameSineTable();
    SetMode(1);
    Init();
    // With no speed of its own and a round position, any change in x or y comes from what a test
    // sets up. The calls made by Init are cleared so that counts refer to Update alone.
    SetW(kSpeed, 0);
    SetW(kX, 100 * kPx);
    SetW(kY, 100 * kPx);
    ClearCalls();
  }
};

// The limit for blinking is a quarter of the maximum, 3072 / 4 = 768, and it is strict: 767 blinks
// and 768 does not. Frames 0 and 16 have bits 1 to 3 clear and show the blink colour, while frame
// 4 has bit 2 set and shows the plain 0x808080. Contact bit 0x400 with a hit count of 0 gives the
// flash colour 0xC0C000; bit 0x1000 gives no flash, so low strength still shows.
TEST_F(CarrierUpdateTest, ContactsFlashAndLowStrengthBlinks) {
  struct Row {
    uint32_t bits;
    int32_t count;
    int32_t strength;
    uint32_t frame;
    uint32_t colour;
  };
  // 3072 at start: below 768 blinks on frames with bits 1 to 3 clear.
  for (const Row& r : {Row{0x400, 0, 3000, 0, 0xC0C000}, Row{1, 1, 3000, 0, 0x808080}, Row{0, 0, 767, 16, 0xFF1010},
                       Row{0, 0, 768, 0, 0x808080}, Row{0, 0, 767, 4, 0x808080}, Row{0x1000, 0, 767, 0, 0xFF1010}}) {
    SCOPED_TRACE(testing::Message() << "bits " << r.bits << " strength " << r.strength);
    // Written again for every row because Update consumes the contact bits, as the last check of
    // the row confirms.
    Poke<uint32_t>(Box() + 20, r.bits);
    SetW(at_.hit_count, r.count);
    SetW(at_.strength, r.strength);
    SetW(at_.max, 3072);
    SetWord(sym::StageFrameCounter, r.frame);
    Call(sym::TurretCarrierEnemy_Update, object_);
    EXPECT_EQ(WorkWord(at_.colour), r.colour);
    EXPECT_EQ(Peek<uint32_t>(Box() + 20), 0u);
  }
}

TEST_F(CarrierUpdateTest, TravelsWithItsLayerAndLeavesTheWiderAreaOnceSeen) {
  // The layer's scroll word moves it unless paused.
  SetGameWord(Build().layer_step_words + 4, 3 * kPx);
  SetW(kSpeed, 2);
  // A quarter turn, since the y part of a direction is taken 128 steps further on in the sine
  // table. The carrier therefore moves in x alone, and the anchor stays at 100 + 12 = 112 pixels
  // in y.
  SetW(kDirection, 128);
  Call(sym::TurretCarrierEnemy_Update, object_);
  EXPECT_EQ(W(kX), 100 * kPx + 2 * GameSine(128) + 3 * kPx);
  EXPECT_EQ(W(kAnchorX), W(kX));
  EXPECT_EQ(W(kAnchorY), 112 * kPx);
  // The layer's scroll word still holds 3 pixels here. Speed is set to 0 so that this word is the
  // one thing that could move the carrier, and an unchanged x shows that the pause holds it back.
  SetWord(sym::ModulePauseWord, 1);
  SetW(kSpeed, 0);
  Call(sym::TurretCarrierEnemy_Update, object_);
  SetWord(sym::ModulePauseWord, 0);
  EXPECT_EQ(W(kX), 100 * kPx + 2 * GameSine(128) + 3 * kPx);
  SetGameWord(Build().layer_step_words + 4, 0);

  struct Row {
    int32_t x, y;
    bool inside;
  };
  // Layer 1 is 10 pixels to the right: x lies inside from -82 to 302 pixels.
  const std::vector<Row> rows = {
      {100 * kPx, -32 * kPx, false},    {100 * kPx, -32 * kPx + 1, true}, {100 * kPx, 352 * kPx - 1, true},
      {100 * kPx, 352 * kPx, false},    {-82 * kPx, 100 * kPx, false},    {-82 * kPx + 1, 100 * kPx, true},
      {302 * kPx - 1, 100 * kPx, true}, {302 * kPx, 100 * kPx, false},
  };
  // The layer offset is added before the test, so the limits for x + 10 are -72 and 312 pixels.
  // Both ends are outside: x = -82 pixels fails and one 16.16 unit more passes. For y the limits
  // are -32 and 352 with no offset.
  SetGameWord(Build().layer_x_offsets + 4, 10 * kPx);
  for (uint32_t seen : {0u, 1u}) {
    for (const Row& r : rows) {
      SCOPED_TRACE(testing::Message() << "seen " << seen << " at " << r.x << ", " << r.y);
      ClearCalls();
      // Leaving clears the entry's active word, so it has to be set again before the next row or
      // later rows would see the zero of an earlier one.
      Poke<uint32_t>(Entry() + 8, 1);
      SetW(kX, r.x);
      SetW(kY, r.y);
      // A marker to show how far Update gets. A carrier that leaves returns before the anchor is
      // refreshed, so the 1 survives; otherwise the anchor takes the new x.
      SetW(kAnchorX, 1);
      SetW(at_.seen, static_cast<int32_t>(seen));
      Call(sym::TurretCarrierEnemy_Update, object_);
      // Being outside is not enough: a carrier that has not yet been inside may approach from
      // beyond the edge. The first frame inside sets seen to 1, and after that the same outside
      // position makes it leave.
      const bool leaves = !r.inside && seen != 0;
      EXPECT_EQ(CallsOf(sym::EnlistObject).size(), leaves ? 1u : 0u);
      EXPECT_EQ(Peek<uint32_t>(Entry() + 8), leaves ? 0u : 1u);
      EXPECT_EQ(WorkWord(at_.seen), r.inside ? 1u : seen);
      EXPECT_EQ(W(kAnchorX), leaves ? 1 : r.x);
    }
  }
}

TEST_F(CarrierUpdateTest, TheCountersStepEverySecondFrameAndWrapAt16) {
  // Starting the counters at 14, 15 and 0 makes the wrap fall on different frames, so a counter
  // that wrongly shared another's value would show up.
  SetW(kBodyFrame, 14);
  SetW(kSideFrameA, 15);
  SetW(kSideFrameB, 0);
  std::vector<int32_t> body, side_a, side_b, lower;
  for (int frame = 0; frame < 6; ++frame) {
    Call(sym::TurretCarrierEnemy_Update, object_);
    body.push_back(W(kBodyFrame));
    side_a.push_back(W(kSideFrameA));
    side_b.push_back(W(kSideFrameB));
    lower.push_back(W(kLowerFrame));
  }
  // The countdowns start at 1: the first step comes on the second frame.
  EXPECT_EQ(body, (std::vector<int32_t>{14, 15, 15, 0, 0, 1}));
  EXPECT_EQ(side_a, (std::vector<int32_t>{15, 0, 0, 1, 1, 2}));
  EXPECT_EQ(side_b, (std::vector<int32_t>{0, 1, 1, 2, 2, 3}));
  EXPECT_EQ(lower, (std::vector<int32_t>{0, 1, 1, 2, 2, 3}));
  EXPECT_EQ(W(kTopFrame), 3);
  // Six frames make three steps, and the countdown is reloaded with 1 at each step, so it ends
  // where it began.
  EXPECT_EQ(W(kSideCountdown), 1);
}

// ---- drawing ------------------------------------------------------------------

class CarrierDrawTest : public CarrierTest, public testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  CarrierDrawTest() : CarrierTest(*GetParam()) {}

  // The scene both draw tests share: the carrier at negative x (drawn as it
  // stands), its turret, its five frames, its colour and three part offsets.
  void SetUpScene() {
    // A table entry is two signed bytes, x first and then y, so entry i starts at 2 * i. The casts
    // keep the bit pattern of negative offsets.
    const auto pair = [this](DataSymbol table, uint32_t i, int8_t dx, int8_t dy) {
      Poke<uint8_t>(Addr(table) + 2 * i, static_cast<uint8_t>(dx));
      Poke<uint8_t>(Addr(table) + 2 * i + 1, static_cast<uint8_t>(dy));
    };
    Poke<int32_t>(object_ + 168, 130);
    Poke<int32_t>(object_ + 184, -2);
    SetW(kX, -10 * kPx);
    SetW(kY, 200 * kPx);
    SetW(kAnchorX, 5 * kPx);
    SetW(kAnchorY, 212 * kPx);
    SetW(kTurret, 77);
    SetW(kBodyFrame, 3);
    SetW(kLowerFrame, 4);
    SetW(kSideFrameA, 5);
    SetW(kSideFrameB, 6);
    SetW(kTopFrame, 7);
    SetW(at_.colour, 0xC0C000);
    // The entries filled are those the scene's frames select: 4 is the lower frame, 5 side frame A
    // and 6 side frame B. Different offsets in each table make a mixed-up index or table visible
    // in the sprite positions.
    pair(sym::TurretCarrierPartAOffsets, 4, -1, 2);
    pair(sym::TurretCarrierPartBOffsets, 5, 3, -4);
    pair(sym::TurretCarrierPartCOffsets, 6, -5, 6);
  }
};

TEST_P(CarrierDrawTest, DrawsItsSevenSpritesAndTheTurret) {
  if (two_boxes_) GTEST_SKIP();
  // Compares descriptor addresses, not contents, so it relies on the parameters pointing at the
  // named build objects themselves. In these two builds all the sprite ids are 2 lower.
  const int32_t shift = GetParam() == &kVostikRuzareraBuild || GetParam() == &kVostikNormalBuild ? -2 : 0;
  SetUpScene();
  Call(sym::TurretCarrierEnemy_Draw, object_);
  struct Expect {
    uint32_t id;
    int32_t x, y;  // pixels
    uint32_t depth;
  };
  // Positions are the carrier's (-10, 200) plus a fixed part offset plus the table's pair. Side A,
  // for example, is at -10 + 24 + 3 = 17 and 200 - 12 - 4 = 184; the lower part is at -10 - 1 =
  // -11 and 200 + 16 + 2 = 218. The first sprite's depth is one less than the others'.
  const std::vector<Expect> expected = {
      {15785, 14, 112, 127},      {14741 + 3, -10, 212, 128}, {14757 + 4, -11, 218, 128}, {14773 + 5, 17, 184, 128},
      {14789 + 6, -39, 194, 128}, {14805, -10, 200, 128},     {14806 + 7, -10, 180, 128},
  };
  ASSERT_EQ(drawn_.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(drawn_[i].id, static_cast<uint32_t>(static_cast<int32_t>(expected[i].id) + shift));
    EXPECT_EQ(drawn_[i].x, expected[i].x * kPx);
    EXPECT_EQ(drawn_[i].y, expected[i].y * kPx);
    EXPECT_EQ(drawn_[i].layer, expected[i].depth);
    // The first sprite keeps the entry's default colour and so does not follow the carrier's flash
    // or blink; the other six take the colour word.
    EXPECT_EQ(Colour(drawn_[i]), i == 0 ? kEntryColour : 0xC0C000u);
  }
  EXPECT_EQ(Header(drawn_[0]), kEntryHeader | 0x02060000u);
  // The turret is placed by the anchor words (5, 212), not by the carrier's own x and y, and gets
  // its direction, the depth and the same colour word.
  const auto turrets = CallsOf(sym::DrawDirectionSpriteA);
  ASSERT_EQ(turrets.size(), 1u);
  EXPECT_EQ(std::vector<uint64_t>(turrets[0].r, turrets[0].r + 5),
            (std::vector<uint64_t>{5u * kPx, 212u * kPx, 77, 128, 0xC0C000}));
}

// The two-box carrier draws the same seven sprites from the third
// character's table, in its own colour word and moved by its displacement
// words, the turret strip at its pivot moved by half of them (rounded toward
// zero), and two green glows beside the body where it stands, each flagged
// and counted.
TEST_P(CarrierDrawTest, TheTwoBoxCarrierDrawsItsBodyMovedAndTwoGlows) {
  if (!two_boxes_) GTEST_SKIP();
  constexpr uint32_t kShiftX = 988, kShiftY = 992;
  // The extra -1 makes the y shift odd, so the rounding shows: -327681 / 2 toward zero is -163840,
  // or -0x28000, while an arithmetic shift right would give -163841.
  constexpr int32_t kDx = 3 * kPx, kDy = -5 * kPx - 1;
  SetUpScene();
  SetW(204, 0x123456);  // the common work area's colour word: not this carrier's
  SetW(kShiftX, kDx);
  SetW(kShiftY, kDy);
  // Read before the draw because the tally is compared as a difference: the shadow and the two
  // glows add 3.
  const uint32_t flagged = WordAt(sym::FrameTallies, kFlaggedSpriteTally);
  Call(sym::TurretCarrierEnemy_Draw, object_);
  struct Expect {
    uint32_t id;
    int32_t x, y;  // 16.16
    uint32_t depth, colour, pattern;
  };
  const auto moved = [&](int32_t x, int32_t y) { return std::pair{x * kPx + kDx, y * kPx + kDy}; };
  const auto part = [&](uint32_t id, int32_t x, int32_t y, uint32_t depth = 128) {
    const auto [mx, my] = moved(x, y);
    return Expect{id, mx, my, depth, 0xC0C000, 0};
  };
  Expect shadow = part(15804, 14, 112, 127);
  shadow.colour = kEntryColour;
  shadow.pattern = 0x02060000;
  // The first seven ids are each 19 above the unshifted ones of the common carrier. The glows
  // bypass moved(): they stand at -10 - 20 and -10 + 20 in x and 200 - 10 in y, whatever the
  // displacement words hold.
  const std::vector<Expect> expected = {
      shadow,
      part(14760 + 3, -10, 212),
      part(14776 + 4, -11, 218),
      part(14792 + 5, 17, 184),
      part(14808 + 6, -39, 194),
      part(14824, -10, 200),
      part(14825 + 7, -10, 180),
      {419, -30 * kPx, 190 * kPx, 128, 0x20C020, 0x0221A000},
      {419, 10 * kPx, 190 * kPx, 128, 0x20C020, 0x0221A000},
  };
  ASSERT_EQ(drawn_.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(drawn_[i].id, expected[i].id);
    EXPECT_EQ(drawn_[i].x, expected[i].x);
    EXPECT_EQ(drawn_[i].y, expected[i].y);
    EXPECT_EQ(drawn_[i].layer, expected[i].depth);
    EXPECT_EQ(Colour(drawn_[i]), expected[i].colour);
    EXPECT_EQ(Header(drawn_[i]), kEntryHeader | expected[i].pattern);
  }
  EXPECT_EQ(WordAt(sym::FrameTallies, kFlaggedSpriteTally), flagged + 3);
  const auto turrets = CallsOf(sym::DrawDirectionSpriteA);
  ASSERT_EQ(turrets.size(), 1u);
  EXPECT_EQ(std::vector<uint64_t>(turrets[0].r, turrets[0].r + 5),
            (std::vector<uint64_t>{5u * kPx + 0x18000, 212u * kPx - 0x28000, 77, 128, 0xC0C000}));
}

INSTANTIATE_TEST_SUITE_P(EveryLibrary, CarrierLibraryTest, testing::ValuesIn(AllBuilds()), BuildName);
// Every build runs both drawing tests, and the skip at the top of each leaves exactly one of them
// active for a given build.
INSTANTIATE_TEST_SUITE_P(EveryLibrary, CarrierDrawTest, testing::ValuesIn(AllBuilds()), BuildName);

// ---- attacks ------------------------------------------------------------------

class CarrierAttackTest : public CarrierTest {
 protected:
  // This takes arguments, so the framework does not call it: a test has to call it itself, and may
  // do so again to start afresh with another mode or state byte.
  void SetUp(uint32_t mode, bool state) {
    UseGameSineTable();
    SetMode(mode, state);
    SetWord(sym::DifficultyLevel, 0);
    Init();
    SetW(kY, 200 * kPx);
    SetW(kAnchorX, 50 * kPx);
    SetW(kAnchorY, 212 * kPx);
    SetW(kTurret, 100);
    // Turret, gun and aim all point to 100, so neither has anything to turn toward and the
    // directions in the logged shots are exact.
    SetW(kGunAim, 100);
    aim_ = 100;
    ClearCalls();
  }
};

TEST_F(CarrierAttackTest, Mode0BurstsArmAVolleyOfTheSecondGun) {
  SetUp(0, true);
  SetW(kBurstWait, 0);
  std::vector<int> turret, gun;
  for (int f = 0; f < 20; ++f) {
    // Taking the log's length before the call lets the loop below stamp the frame number on just
    // the shots this frame added. Kind 19 is the turret's shot; the rest are the gun's.
    const size_t before = Logged(sym::FireEnemyBullet).size();
    Call(sym::TurretCarrierEnemy_AttackMode0, object_);
    const auto calls = Logged(sym::FireEnemyBullet);
    for (size_t i = before; i < calls.size(); ++i) (calls[i][1] == 19 ? turret : gun).push_back(f);
  }
  // The burst starts on frame 0; its one shot comes on frame 1 (the
  // countdown starts at 0); the volley 12 frames later, its two shots every
  // 4 frames.
  EXPECT_EQ(turret, (std::vector<int>{1}));
  EXPECT_EQ(gun, (std::vector<int>{13, 17}));
  const auto calls = Logged(sym::FireEnemyBullet);
  // The muzzle lies 128 sine units out from the anchor, at direction 96 although the turret stands
  // at 100, while the shot itself flies along 100. The gun's shot starts at the carrier's own
  // position, at 200 - 20 = 180 pixels in y.
  const uint32_t mx = static_cast<uint32_t>(50 * kPx + (GameSine(96) << 7));
  const uint32_t my = static_cast<uint32_t>(212 * kPx + (GameSine(96 + 128) << 7));
  // The turret speed value (0) with the byte set, along the turret's own
  // direction; the gun from 20 pixels above the centre along its aim.
  EXPECT_EQ(calls[0], (std::vector<uint32_t>{object_, 19, mx, my, 0, 100, 5, 24, 1}));
  EXPECT_EQ(calls[1],
            (std::vector<uint32_t>{object_, 21, static_cast<uint32_t>(50 * kPx), static_cast<uint32_t>(180 * kPx),
                                   static_cast<uint32_t>(-6), 100, 3, 4, static_cast<uint32_t>(-1)}));
  EXPECT_EQ(WorkWord(kGunFiring), 0u);  // the gun keeps turning in mode 0

  // Byte 0: the slower turret shot and gun volley.
  SetUp(0, false);
  SetW(kBurstWait, 0);
  // Fourteen frames, 0 to 13, just reach the turret's shot on frame 1 and the volley's first shot
  // on frame 13. The checks count from the end of the log, so shots logged earlier in this test do
  // not matter.
  for (int f = 0; f < 14; ++f) Call(sym::TurretCarrierEnemy_AttackMode0, object_);
  const auto slow = Logged(sym::FireEnemyBullet);
  ASSERT_GE(slow.size(), 2u);
  EXPECT_EQ(static_cast<int32_t>(slow[slow.size() - 2][4]), -15);
  EXPECT_EQ(slow[slow.size() - 2][7], 44u);
  EXPECT_EQ(static_cast<int32_t>(slow.back()[4]), -11);
  EXPECT_EQ(slow.back()[6], 1u);
}

TEST_F(CarrierAttackTest, TheGunsStaySilentAboveTheLineAndWhileInactive) {
  // 0x700000 is 112 pixels. At exactly that height the carrier holds its fire, and one 16.16 unit
  // lower it starts.
  for (const int32_t y : {0x700000, 0x700001}) {
    SCOPED_TRACE(y);
    SetUp(1, true);
    SetW(kY, y);
    // Set to 1 beforehand so that the quiet case shows the routine clearing the burst flag, rather
    // than finding it clear.
    SetW(kBurst, 1);
    SetW(kBurstWait, 0);
    Call(sym::TurretCarrierEnemy_AttackMode1, object_);
    const bool quiet = y == 0x700000;
    EXPECT_EQ(WorkWord(kBurst), quiet ? 0u : 1u);
    EXPECT_EQ(W(kShotsLeft), quiet ? 0 : 6);
    // The volley's first shot comes in the frame that arms it.
    EXPECT_EQ(W(kGunShotsLeft), quiet ? 0 : 2);
    EXPECT_EQ(W(kTurretSpeed), quiet ? 0 : 8);
  }
  SetUp(2, true);
  Poke<uint32_t>(Entry() + 8, 0);
  SetW(kBurstWait, 0);
  Call(sym::TurretCarrierEnemy_AttackMode2, object_);
  EXPECT_TRUE(CallsOf(sym::AimAtTargetPlayer).empty());
  // The wait was already 0, which would start a burst, so an unchanged 0 and no aiming call show
  // that the routine returns before both when the hit entry is inactive.
  EXPECT_EQ(W(kBurstWait), 0);
}

TEST_F(CarrierAttackTest, Modes1And2FireByThePlayerStateByteWithASpreadVolley) {
  struct Row {
    uint32_t mode;
    bool state;
    std::vector<int32_t> turret;  // speed, pattern values, extra
    std::vector<int32_t> gun;     // speed, pattern values, extra
  };
  const std::vector<Row> rows = {
      {1, true, {8, 5, 26, -2}, {-4, 5, 26, -1}},
      {1, false, {8, 6, 26, -2}, {-4, 5, 26, -1}},
      {2, true, {8, 2, 4, 5, 30, -2}, {-4, 5, 30, -1}},
      {2, false, {-20, 2, 4, 5, 45, -2}, {-25, 5, 45, -1}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "mode " << r.mode << " state " << r.state);
    SetUp(r.mode, r.state);
    // Cleared after the set-up so that the single gun shot of the first attack frame can be found
    // by position, at index 0.
    log_.clear();
    SetWord(sym::RandomSeed, 0x1234567);
    SetW(kBurstWait, 0);
    const CodeSymbol attack = r.mode == 1 ? sym::TurretCarrierEnemy_AttackMode1 : sym::TurretCarrierEnemy_AttackMode2;
    Call(attack, object_);
    // The burst's start arms the volley, whose first shot comes at once,
    // spread by a fresh draw.
    const auto guns = Logged(sym::FireEnemyBullet);
    ASSERT_EQ(guns.size(), 1u);
    uint32_t seed = 0x1234567;
    const uint32_t spread = Draw(seed, 8);
    EXPECT_EQ(WordAt(sym::RandomSeed), seed);
    EXPECT_EQ(guns[0][1], 39u);
    EXPECT_EQ(static_cast<int32_t>(guns[0][3]), 180 * kPx);
    // The draw is centred by subtracting 4, so a draw of 0 fires at 96 and a draw of 4 straight
    // along the aim of 100.
    EXPECT_EQ(guns[0][5], 100 + spread - 4);
    std::vector<int32_t> gun;
    for (size_t i : {4u, 6u, 7u, 8u}) gun.push_back(static_cast<int32_t>(guns[0][i]));
    EXPECT_EQ(gun, r.gun);
    EXPECT_EQ(WorkWord(kGunFiring), 1u);
    // The second frame brings the turret's first shot. Mode 1 sends both guns through the same
    // routine, so the log is emptied and the kind, 33, is checked to be sure that entry 0 is the
    // turret's.
    log_.clear();
    Call(attack, object_);
    const auto turret = Logged(r.mode == 1 ? sym::FireEnemyBullet : sym::FireEnemyBulletAlt);
    ASSERT_FALSE(turret.empty());
    EXPECT_EQ(turret[0][1], 33u);
    EXPECT_EQ(turret[0][5], 100u);
    std::vector<int32_t> got = {static_cast<int32_t>(turret[0][4])};
    // Starts at 6 because word 5, the direction, was checked above. Nine logged words leave three
    // values and the Alt routine's eleven leave five, which matches the length of the rows.
    for (size_t i = 6; i < turret[0].size(); ++i) got.push_back(static_cast<int32_t>(turret[0][i]));
    EXPECT_EQ(got, r.turret);
    EXPECT_EQ(WorkWord(kBurst), 1u);
  }
}

// ---- hits -----------------------------------------------------------------------

class CarrierHitTest : public CarrierTest {
 protected:
  explicit CarrierHitTest(const BuildDescriptor& build = kSelaRuzareraBuild) : CarrierTest(build) {
    player_ = PlayerRecord(0);
    Poke<uint32_t>(player_ + 20, 9);
    // Each word holds its own offset, so a value copied to the object tells which player word it
    // came from: 164 found at +2328 means that the word at +164 was read.
    for (uint32_t w = 164; w <= 196; w += 4) Poke<uint32_t>(player_ + w, w);
    hit_ = Alloc(32);
    Poke<int32_t>(object_ + 184, 3);
    Poke<int32_t>(object_ + 172, -1);  // P = S = 103 (the set-up's depth is moved to 100)
  }
  void SetUp(int32_t strength) {
    SetMode(1);
    Init();
    // Init writes 130 here, so the depth has to be moved afterwards. With 3 at +184 the debris
    // depths then count from 103: 104, 105 and 106 are 1, 2 and 3 above it.
    Poke<int32_t>(object_ + 168, 100);
    SetW(at_.strength, strength);
    SetW(kX, 100 * kPx);
    SetW(kY, 200 * kPx);
    effect_spawns_.clear();
    ClearCalls();
  }
  // Fills a hit record (flags, damage, source) and calls the handler, whose second argument is the
  // address 24 bytes into the box, not the box itself. The result is 0 when the hit destroys the
  // carrier and 1 otherwise.
  uint32_t Hit(int32_t damage, uint32_t source, uint32_t flags = 0) {
    Poke<uint32_t>(hit_, flags);
    Poke<int32_t>(hit_ + 4, damage);
    Poke<uint32_t>(hit_ + 8, source);
    return Call<uint32_t>(sym::TurretCarrierEnemy_HitHandler, hit_, Box() + 24, object_);
  }
  uint32_t player_ = 0, hit_ = 0;
};

// Strength is not clamped: 100 - 150 stays at -50. Flag 0x400 makes even 500 damage leave the 100
// untouched, and a carrier already at 0 ignores a further hit, so it cannot be destroyed twice.
TEST_F(CarrierHitTest, DamageDestroysAtZeroOrBelow) {
  struct Row {
    int32_t strength, damage;
    uint32_t flags;
    uint32_t result;
    int32_t after;
  };
  for (const Row& r : {Row{100, 99, 0, 1, 1}, Row{100, 100, 0, 0, 0}, Row{100, 500, 0x400, 1, 100}, Row{0, 5, 0, 1, 0},
                       Row{100, 150, 0, 0, -50}}) {
    SCOPED_TRACE(testing::Message() << r.strength << " -" << r.damage);
    // Needed for every row, because a destruction deactivates the hit entry and leaves the
    // strength at or below zero.
    SetUp(r.strength);
    EXPECT_EQ(Hit(r.damage, player_, r.flags), r.result);
    EXPECT_EQ(W(at_.strength), r.after);
    EXPECT_EQ(CallsOf(sym::EnlistObject).size(), r.result == 0 ? 1u : 0u);
    EXPECT_EQ(Peek<uint32_t>(Entry() + 8), r.result == 0 ? 0u : 1u);
  }
}

TEST_F(CarrierHitTest, TheDestructionThrowsEffectsAndDebrisInOrder) {
  for (const bool killer : {true, false}) {
    SCOPED_TRACE(killer ? "killer" : "no killer");
    SetUp(1);
    SetWord(sym::RandomSeed, 0x13579BDF);
    spawners_full_ = false;
    EXPECT_EQ(Hit(1, killer ? player_ : 0), 0u);
    EXPECT_EQ(WorkWord(at_.killer_word), killer ? 9u : 0u);
    EXPECT_EQ(WorkWord(at_.killer), killer ? player_ : 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 2328), killer ? 164u : 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 2332), killer ? 176u : 0u);
    const auto sounds = CallsOf(sym::PushSoundCommandC);
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(std::vector<uint64_t>(sounds[1].r, sounds[1].r + 4), (std::vector<uint64_t>{6, 102, 60, 50}));
    const auto scores = CallsOf(sym::AwardKillScore);
    ASSERT_EQ(scores.size(), 1u);
    EXPECT_EQ(scores[0].r[2], 6890u);

    uint32_t seed = 0x13579BDF;
    const auto chips = SpawnsOf(sym::SpawnPooledEffect);
    ASSERT_EQ(chips.size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
      // In each group of four the first two chips draw their kind and the last two are fixed at
      // 11. The conditional draws just for the former, four times in all, which keeps the local
      // seed in step with the game's.
      const bool drawn = i % 4 < 2;
      EXPECT_EQ(chips[i].kind, drawn ? 10 + Draw(seed, 1) : 11u) << i;
      EXPECT_EQ(chips[i].depth, 106);
      EXPECT_EQ(chips[i].x, 100 * kPx);
    }
    struct Piece {
      uint32_t kind;
      int32_t depth, x, y;
      int32_t speed, direction;  // direction -1: a random turn
      uint32_t flags;
    };
    // Offsets from the carrier's (100, 200) can be read off directly: the second piece, at (116,
    // 180), is 16 right and 20 up. The one piece without speed has to stay last, because the loop
    // uses the same index for pieces and velocity calls.
    const std::vector<Piece> pieces = {{10, 104, 100, 200, 6, -1, 8}, {4, 105, 116, 180, 6, -1, 10},
                                       {5, 105, 84, 182, 6, -1, 2},   {5, 104, 118, 156, 6, -1, 10},
                                       {2, 104, 132, 196, 5, 96, 2},  {2, 104, 68, 168, 3, 432, 2},
                                       {10, 106, 100, 192, 0, 0, 10}};
    const auto spawned = SpawnsOf(sym::SpawnDelayedEffect);
    const auto velocities = CallsOf(sym::SetVelocityFromAngle);
    ASSERT_EQ(spawned.size(), pieces.size());
    ASSERT_EQ(velocities.size(), 6u);
    for (size_t i = 0; i < pieces.size(); ++i) {
      SCOPED_TRACE(i);
      const Piece& p = pieces[i];
      EXPECT_EQ(spawned[i].kind, p.kind);
      EXPECT_EQ(spawned[i].depth, p.depth);
      EXPECT_EQ(spawned[i].x, p.x * kPx);
      EXPECT_EQ(spawned[i].y, p.y * kPx);
      EXPECT_EQ(Peek<uint32_t>(spawned[i].record + 100), p.flags);
      if (p.speed == 0) continue;
      EXPECT_EQ(velocities[i].r[0], spawned[i].record);
      EXPECT_EQ(static_cast<int32_t>(velocities[i].r[1]), p.speed);
      const int32_t d = p.direction < 0 ? static_cast<int32_t>(Draw(seed, 31)) - 16 : p.direction;
      EXPECT_EQ(static_cast<int32_t>(velocities[i].r[2]), d);
    }
    // Four draws for the chips, then four for the pieces with a random turn. A draw added, dropped
    // or moved in the routine would break this check or a value above.
    EXPECT_EQ(WordAt(sym::RandomSeed), seed);
    EXPECT_EQ(Peek<uint32_t>(spawned[1].record + 112), 6u);
    EXPECT_EQ(Peek<uint32_t>(spawned[1].record + 140), 192u);
    EXPECT_EQ(Peek<uint32_t>(spawned[6].record + 140), 112u);
    EXPECT_EQ(spawned[6].kind_word, 10u);
    EXPECT_EQ(spawned[6].number_word, 106u);
    // Every piece but the first is credited to the killer.
    const auto targets = CallsOf(sym::SetObjectTarget);
    // One fewer than the seven pieces; the first credited record being the second spawned shows
    // which one is left out.
    ASSERT_EQ(targets.size(), 6u);
    EXPECT_EQ(targets[0].r[0], spawned[1].record);
    // Without a chain word the end effect is made.
    const auto ends = SpawnsOf(sym::SpawnEffect);
    ASSERT_EQ(ends.size(), killer ? 0u : 1u);
    if (!killer) {
      EXPECT_EQ(ends[0].kind, 0u);
      EXPECT_EQ(ends[0].depth, 140);
      EXPECT_EQ(ends[0].kind_word, 0u);
      EXPECT_EQ(ends[0].number_word, 140u);
    }
  }
  // Full pools: nothing written, the calls made all the same.
  SetUp(1);
  // With no records to be had the carrier must still be destroyed, and the call counts stay at
  // six, the same as with room in the pools.
  spawners_full_ = true;
  EXPECT_EQ(Hit(1, player_), 0u);
  EXPECT_EQ(CallsOf(sym::SetVelocityFromAngle).size(), 6u);
  EXPECT_EQ(CallsOf(sym::SetObjectTarget).size(), 6u);
  spawners_full_ = false;
}

class CarrierHitLibraryTest : public CarrierHitTest, public testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  CarrierHitLibraryTest() : CarrierHitTest(*GetParam()) {}
};

TEST_P(CarrierHitLibraryTest, TheKillUsesTheLibrarysWordsAndCallForms) {
  const BuildDescriptor& b = *GetParam();
  SetUp(1);
  EXPECT_EQ(Hit(1, player_), 0u);
  EXPECT_EQ(WorkWord(at_.killer), player_);
  // The player's words hold their own offsets, so the build's offset can be compared directly with
  // the value copied to the object.
  EXPECT_EQ(Peek<uint32_t>(object_ + 2328), b.hit_source_words.b);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2332), b.hit_source_words.c);
  const auto scores = CallsOf(sym::AwardKillScore);
  ASSERT_EQ(scores.size(), 1u);
  // The short form of the score call passes no object, so the hit moves up to the first argument
  // and the score to the second. The credit then goes through the two-word routine, and the longer
  // one must not be called at all.
  if (b.short_kill_calls) {
    EXPECT_EQ(scores[0].r[0], hit_);
    EXPECT_EQ(scores[0].r[1], 6890u);
    EXPECT_TRUE(CallsOf(sym::SetObjectTarget).empty());
    EXPECT_EQ(CallsOf(sym::SetObjectTargetTwoWords).size(), 6u);
  } else {
    EXPECT_EQ(scores[0].r[0], object_);
    EXPECT_EQ(scores[0].r[1], hit_);
    EXPECT_EQ(scores[0].r[2], 6890u);
    const auto targets = CallsOf(sym::SetObjectTarget);
    ASSERT_EQ(targets.size(), 6u);
    EXPECT_EQ(targets[0].r[4], b.hit_source_words.b);
    EXPECT_EQ(targets[0].r[5], b.hit_source_words.c);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryLibrary, CarrierHitLibraryTest, testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace turret_carrier_test
}  // namespace orvane::module
