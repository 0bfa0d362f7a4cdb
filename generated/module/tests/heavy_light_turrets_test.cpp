// The heavy and the light turret: the set-up by game mode (with the seed's
// order of draws, and without room or hit target), the frame's flash, blink,
// leaving, turret turn, treads and recoil, the drawing in every library, the
// bursts of the six attack routines frame by frame, and the two losses with
// their debris, in every library's form of the kill calls.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/math/random_angles.h"
#include "generated/module/sprites/sprite_pool.h"
#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {
namespace heavy_light_turrets_test {

// Runs the routines of two turret enemies against doubled game calls and checks the words they
// leave behind. One set of tests serves both turrets, because each test takes a Turret table
// holding its routines, tuning values and differing offsets. Init builds the work record and a hit
// target, and the update, draw, attack and hit routines then share that record: a hit marks the
// turret lost, which changes what is drawn and stops the attack. Tests therefore call Init first,
// overwrite the words they care about, clear the recorded calls and only then run the routine
// under test. The constants here are byte offsets into the work record.
constexpr uint32_t kX = 4, kY = 8, kAnchorX = 12, kAnchorY = 16, kSpeed = 20, kDirection = 24, kTurret = 28,
                   kAimCountdown = 32, kAimInterval = 36, kBurst = 40, kTreadCountdown = 44, kTreadInterval = 48,
                   kTreadFrame = 52, kShotCountdown = 56, kShotsLeft = 64, kLost = 68, kStrength = 72, kSecond = 76,
                   kMax = 80, kColour = 84, kHitCount = 88, kSeen = 92, kLayer = 96, kKillerWord = 120, kKiller = 124;
// One pixel in 16.16 fixed point, the unit of the position words.
constexpr int32_t kPx = 0x10000;

// The words the two turrets keep at different places.
struct Layout {
  // Both turrets use the five words at 100 to 116, but in a different order: 100 is the hit target
  // in the heavy turret and the contact bits in the light one. A test must go through this layout,
  // as a fixed offset would read another word for the other turret.
  uint32_t hit_target, link, recoil, recoil_direction, contacts;
};

// What a test needs to treat the two turrets alike. The initialisers below are positional, so a
// new field has to be added to both at the same place.
struct Turret {
  const char* name;
  CodeSymbol init, update, draw, hit, event, release;
  // Indexed by game mode 0 to 2; Init is expected to install the matching entry as the object's
  // attack routine.
  CodeSymbol modes[3];
  Layout at;
  // Where the turret sits relative to the body. The heavy one at body (50, 60) has its anchor at
  // (46, 72).
  int32_t anchor_dx, anchor_dy;  // pixels
  // strength is the turret's own and second the body's, which replaces it once the turret is lost.
  // shots is the length of a burst, and interval the value its countdown is reloaded with between
  // shots, so the shots come interval + 1 frames apart.
  int32_t strength, second, shots, interval;
  // The wait after a burst for each mode, before a quarter of the difficulty level is taken off:
  // 68 at level 8 gives 66.
  int32_t pauses[3];
};
const Turret kHeavy = {
    "heavy",
    sym::HeavyTurretEnemy_Init,
    sym::HeavyTurretEnemy_Update,
    sym::HeavyTurretEnemy_Draw,
    sym::HeavyTurretEnemy_HitHandler,
    sym::HeavyTurretEnemy_AnimEvent,
    sym::HeavyTurretEnemy_MessageHandler,
    {sym::HeavyTurretEnemy_AttackMode0, sym::HeavyTurretEnemy_AttackMode1, sym::HeavyTurretEnemy_AttackMode2},
    {100, 104, 108, 112, 116},
    -4,
    12,
    176,
    176,
    2,
    3,
    {68, 68, 68}};
const Turret kLight = {
    "light",
    sym::LightTurretEnemy_Init,
    sym::LightTurretEnemy_Update,
    sym::LightTurretEnemy_Draw,
    sym::LightTurretEnemy_HitHandler,
    sym::LightTurretEnemy_AnimEvent,
    sym::LightTurretEnemy_MessageHandler,
    {sym::LightTurretEnemy_AttackMode0, sym::LightTurretEnemy_AttackMode1, sym::LightTurretEnemy_AttackMode2},
    {104, 108, 112, 116, 100},
    0,
    6,
    84,
    80,
    1,
    4,
    {68, 72, 72}};

class TurretTest : public EnemyTest {
 protected:
  // Installs the doubles before any routine runs. The symbols in the first loop get no behaviour
  // of their own here; the tests look at their recorded calls.
  explicit TurretTest(const BuildDescriptor& build = kSelaRuzareraBuild) : EnemyTest(build) {
    for (CodeSymbol s : {sym::EnlistObject, sym::ApplyLayerScroll, sym::PushSoundCommandB, sym::PushSoundCommandC,
                         sym::AwardKillScore, sym::SetObjectTarget, sym::SetObjectTargetTwoWords,
                         sym::SetVelocityFromAngle, sym::FireEnemyBulletChecked, sym::DrawDirectionSpriteB}) {
      RegisterRoutine(ThisImage(), s);
    }
    // The script's first step steers the turret through its event routine,
    // whose double keeps the course as the shared one does.
    UseScriptCourseDouble(course_);
    // Both event routines are covered because Init installs a different one for each turret.
    UseCourseKeepingEvents({sym::HeavyTurretEnemy_AnimEvent, sym::LightTurretEnemy_AnimEvent});
    UseHitEntryDouble();
    // These three doubles read the members when called, not when registered, so a test can change
    // aim_, inside_ or clear_ between two frames without registering again.
    RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer, [this](PPCContext& c, uint8_t*) { c.r3 = aim_; });
    RegisterRoutine(ThisImage(), sym::IsInActiveArea, [this](PPCContext& c, uint8_t*) { c.r3 = inside_; });
    RegisterRoutine(ThisImage(), sym::IsAwayFromPlayers, [this](PPCContext& c, uint8_t*) { c.r3 = clear_; });
    // Copies the seven words of the argument block during the call, since the caller may reuse
    // that memory afterwards. The returned 7 is a marker that the hit test looks for in the link
    // word.
    RegisterRoutine(ThisImage(), sym::AddObjectOverlay, [this](PPCContext& c, uint8_t*) {
      overlay_.clear();
      for (uint32_t i = 0; i < 28; i += 4) overlay_.push_back(Peek<uint32_t>(static_cast<uint32_t>(c.r4) + i));
      c.r3 = 7;
    });
    UseSpawnerDoubles({sym::SpawnDelayedEffect, sym::SpawnPooledEffect, sym::SpawnLayerSprite, sym::SpawnEffect});
    Poke<uint32_t>(object_ + 2300, game_block_);
    // The object's start position, (50, 60) pixels, which Init copies into the work record.
    Poke<uint32_t>(object_ + 32, 50 * kPx);
    Poke<uint32_t>(object_ + 36, 60 * kPx);
    // The record counts layers from 1 and the work record from 0, so this 2 becomes layer 1 there.
    Poke<int32_t>(object_ + 100, 2);  // layer 1
  }

  void Init(const Turret& k) { InitFresh(k.init); }
  // Follows two pointers, from the work record to the hit target and from there to its box. It
  // needs a successful Init, as a zero hit-target word would send the second read to a meaningless
  // address.
  uint32_t Box(const Turret& k) { return Peek<uint32_t>(WorkWord(k.at.hit_target) + 28); }

  // The speed and direction the script double hands to the event routine; the set-up test finds
  // them again as speed 3 and, in mode 0, turret direction 100.
  ScriptCourse course_{3, 100};
  uint32_t aim_ = 256, inside_ = 1, clear_ = 1;
  std::vector<uint32_t> overlay_;
};

// ---- set-up ---------------------------------------------------------------------

TEST_F(TurretTest, InitSetsUpByModeInTheSeedsOrder) {
  struct Row {
    const Turret* k;
    uint32_t mode;
    int32_t variant;  // the record's 1-based layer
    int32_t depth;
  };
  // Modes 3 and 7 lie outside the three attack modes and expect an unarmed turret. The layers
  // cover the different depths: 3 gives 100 for both turrets, while 4 gives 111 for the light one
  // but 70 for the heavy one.
  const std::vector<Row> rows = {
      {&kHeavy, 0, 1, 70},  {&kHeavy, 1, 3, 100}, {&kHeavy, 2, 4, 70},  {&kHeavy, 3, 0, 70},
      {&kLight, 0, 4, 111}, {&kLight, 1, 2, 70},  {&kLight, 2, 3, 100}, {&kLight, 7, 4, 111},
  };
  constexpr uint32_t kSeed = 0x2468ACE1;
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.k->name << " mode " << r.mode << " layer " << r.variant);
    SetMode(r.mode, false);
    SetWord(sym::DifficultyLevel, 41);  // a quarter: 10
    SetWord(sym::RandomSeed, kSeed);
    Poke<int32_t>(object_ + 100, r.variant);
    // Nonzero values are planted in words 12 and 72 so the checks can tell a write from a word
    // left alone: 12 must be cleared, and 72 must keep 0x1234 when no attack routine is installed.
    Poke<uint32_t>(object_ + 12, 1);
    Poke<uint32_t>(object_ + 72, 0x1234);
    aim_ = 300;
    Init(*r.k);
    ASSERT_NE(work_, 0u);

    // The tread frame's inline step, then the first shot's draw.
    uint32_t seed = NextSeed(kSeed);
    EXPECT_EQ(W(kTreadFrame), static_cast<int32_t>((seed >> 16) % 6));
    const bool armed = r.mode < 3;
    // An unarmed turret must not take this draw, otherwise the seed comparison below fails. The
    // order matters too, as the tread frame uses up the first step of the seed.
    const int32_t r63 = armed ? static_cast<int32_t>(Draw(seed, 63)) : 0;
    EXPECT_EQ(WordAt(sym::RandomSeed), seed);
    EXPECT_EQ(W(kStrength), armed ? r.k->strength : 0);
    EXPECT_EQ(W(kSecond), armed ? r.k->second : 0);
    EXPECT_EQ(W(kMax), W(kStrength));
    EXPECT_EQ(W(kShotsLeft), armed ? r.k->shots : 0);
    // Half the draw, less a quarter of the level, plus 80: at level 41 a draw of 20 gives 10 - 10
    // + 80 = 80 frames.
    EXPECT_EQ(W(kShotCountdown), armed ? r63 / 2 - 10 + 80 : 0);
    EXPECT_EQ(W(kAimCountdown), armed ? 1 : 0);
    EXPECT_EQ(W(kAimInterval), armed ? 1 : 0);
    // Mode 0 starts the turret along the script's course, 100, without asking for an aim; modes 1
    // and 2 ask once and take the 300 set above.
    EXPECT_EQ(WorkWord(kTurret), r.mode == 0 ? 100u : armed ? 300u : 0u);
    EXPECT_EQ(CallsOf(sym::AimAtTargetPlayer).size(), r.mode == 1 || r.mode == 2 ? 1u : 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 72), armed ? Addr(r.k->modes[r.mode]) : 0x1234u);

    EXPECT_EQ(W(kSpeed), 3);
    EXPECT_EQ(W(kX), 50 * kPx);
    EXPECT_EQ(W(kAnchorX), (50 + r.k->anchor_dx) * kPx);
    EXPECT_EQ(W(kAnchorY), (60 + r.k->anchor_dy) * kPx);
    EXPECT_EQ(W(kTreadInterval), r.k == &kHeavy ? 3 : 4);
    // Layers 0 and 1 of the record both end as 0, so the conversion does not go negative.
    EXPECT_EQ(W(kLayer), r.variant > 1 ? r.variant - 1 : 0);
    EXPECT_EQ(Peek<int32_t>(object_ + 168), r.depth);

    // The hit target: the object record is its argument; one box of 18.
    const uint32_t entry = WorkWord(r.k->at.hit_target);
    ASSERT_NE(entry, 0u);
    EXPECT_EQ(Peek<uint32_t>(entry + 8), 1u);
    EXPECT_EQ(Peek<uint32_t>(entry + 32), Addr(r.k->hit));
    EXPECT_EQ(Peek<uint32_t>(entry + 36), object_);
    EXPECT_EQ(Peek<uint32_t>(Box(*r.k) + 28), 1u);
    for (uint32_t e = 0; e < 4; ++e) EXPECT_EQ(Peek<uint32_t>(Box(*r.k) + 32 + 4 * e), 18u);
    // The box holds a pointer to the position words, not a copy, so it follows the turret as the
    // update moves it.
    EXPECT_EQ(Peek<uint32_t>(Box(*r.k) + 60), work_ + kX);

    EXPECT_EQ(Peek<uint32_t>(object_ + 12), 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(r.k->update));
    EXPECT_EQ(Peek<uint32_t>(object_ + 68), Addr(r.k->draw));
    EXPECT_EQ(Peek<uint32_t>(object_ + 76), Addr(r.k->event));
    EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(r.k->release));
    EXPECT_EQ(Peek<uint32_t>(object_ + 96), 1u);
    EXPECT_EQ(WorkWord(0), object_);
    // The calls would otherwise add up over the rows and spoil the count of aim requests.
    ClearCalls();
  }
}

TEST_F(TurretTest, InitWithoutRoomOrHitTargetLeavesAtOnce) {
  for (const Turret* k : {&kHeavy, &kLight}) {
    SCOPED_TRACE(k->name);
    // The first function is the set-up to try and the second the extra checks afterwards. Word 76
    // is zeroed beforehand so that finding it still zero shows that Init left before installing
    // the event routine. The work record is read only when heap is false.
    ExpectInitLeavesAtOnce(
        [&] {
          Poke<uint32_t>(object_ + 76, 0);
          Init(*k);
        },
        [&](bool heap) {
          EXPECT_EQ(Peek<uint32_t>(object_ + 76), 0u);
          if (!heap) {
            EXPECT_EQ(WorkWord(k->at.hit_target), 0u);
          }
        });
  }
}

// ---- the frame ----------------------------------------------------------------

class TurretUpdateTest : public TurretTest {
 protected:
  TurretUpdateTest() { UseGameSineTable(); }
  // Stands the turret still at (100, 100) pixels, well inside the field, so that a test sees just
  // the motion it asks for, and drops the calls Init made.
  void SetUp(const Turret& k) {
    SetMode(1);
    Init(k);
    SetW(kSpeed, 0);
    SetW(kX, 100 * kPx);
    SetW(kY, 100 * kPx);
    ClearCalls();
  }
};

TEST_F(TurretUpdateTest, ContactsFlashFromTheFirstFrameAndTheLostTurretBlinks) {
  struct Row {
    uint32_t bits;
    int32_t count;
    uint32_t lost;
    int32_t strength;
    uint32_t frame;
    uint32_t colour;
    int32_t count_after;
  };
  // The reference is 80: below 20 blinks on frames with bits 1 to 3 clear.
  const std::vector<Row> rows = {
      {1, 0, 0, 80, 0, 0xC0C000, 1},    {1, 1, 0, 80, 0, 0x808080, 2}, {0x800, 2, 1, 5, 0, 0xC0C000, 3},
      {0x400, 0, 1, 5, 0, 0xFF1010, 0}, {0, 0, 0, 5, 0, 0x808080, 0},  {0, 0, 1, 19, 16, 0xFF1010, 0},
      {0, 0, 1, 20, 0, 0x808080, 0},    {0, 0, 1, 19, 2, 0x808080, 0},
  };
  for (const Turret* k : {&kHeavy, &kLight}) {
    SetUp(*k);
    // The set-up runs once per turret, so each row must write all the words it depends on; a row
    // would otherwise inherit the count or colour of the one before.
    for (const Row& r : rows) {
      SCOPED_TRACE(testing::Message() << k->name << " bits " << r.bits << " strength " << r.strength);
      Poke<uint32_t>(Box(*k) + 20, r.bits);
      SetW(kHitCount, r.count);
      SetW(kLost, static_cast<int32_t>(r.lost));
      SetW(kStrength, r.strength);
      SetW(kMax, 80);
      SetWord(sym::StageFrameCounter, r.frame);
      Call(k->update, object_);
      EXPECT_EQ(WorkWord(kColour), r.colour);
      EXPECT_EQ(W(kHitCount), r.count_after);
      // The update moves the bits from the box to the work record, where the attack routine looks
      // at them later, and empties the box so that one contact is not counted again on the next
      // frame.
      EXPECT_EQ(WorkWord(k->at.contacts), r.bits);
      EXPECT_EQ(Peek<uint32_t>(Box(*k) + 20), 0u);
    }
  }
}

TEST_F(TurretUpdateTest, LeavesOnceSeenAndOutOfSight) {
  for (const Turret* k : {&kHeavy, &kLight}) {
    // Both bounds are tested on the limit and one unit inside it: exactly -16 or 336 pixels is
    // outside.
    for (const int32_t y : {-16 * kPx, -16 * kPx + 1, 336 * kPx - 1, 336 * kPx}) {
      for (uint32_t seen : {0u, 1u}) {
        SCOPED_TRACE(testing::Message() << k->name << " y " << y << " seen " << seen);
        SetUp(*k);
        SetW(kY, y);
        // An anchor value the update would overwrite. If it survives, the routine returned before
        // it reached the anchor.
        SetW(kAnchorX, 1);
        SetW(kSeen, static_cast<int32_t>(seen));
        Call(k->update, object_);
        const bool inside = y > -16 * kPx && y < 336 * kPx;
        const bool leaves = !inside && seen != 0;
        EXPECT_EQ(CallsOf(sym::EnlistObject).size(), leaves ? 1u : 0u);
        EXPECT_EQ(Peek<uint32_t>(WorkWord(k->at.hit_target) + 8), leaves ? 0u : 1u);
        // The seen word latches: being inside sets it and being outside leaves it as it was. A
        // turret that starts beyond the edge can thus come in without being removed.
        EXPECT_EQ(WorkWord(kSeen), inside ? 1u : seen);
        // The frame ends where it leaves: the anchor stays.
        EXPECT_EQ(W(kAnchorX), leaves ? 1 : (100 + k->anchor_dx) * kPx);
      }
    }
  }
}

TEST_F(TurretUpdateTest, MovesTurnsTheTurretAndStepsTreadsAndRecoil) {
  for (const Turret* k : {&kHeavy, &kLight}) {
    SCOPED_TRACE(k->name);
    SetUp(*k);
    SetW(kSpeed, 2);
    SetW(kDirection, 512 + 128);  // along +x: only the low 9 bits count
    SetW(kTurret, 100);
    SetW(kAimCountdown, 0);
    SetW(kAimInterval, 1);
    // With the countdown at 0 and frame 5, the first update steps the treads at once and wraps
    // them from 5 to 0.
    SetW(kTreadCountdown, 0);
    SetW(kTreadFrame, 5);
    SetW(k->at.recoil, 32);
    aim_ = 90;
    std::vector<uint32_t> turret, recoil;
    std::vector<int32_t> treads;
    for (int frame = 0; frame < 6; ++frame) {
      // The burst frame also stops the aim countdown. The turret turns on frames 0 and 2, is held
      // on 3, counts on 4 and turns again on 5. That last turn covers 2 units instead of 4,
      // stopping on the aim of 90 rather than passing it to 88.
      SetW(kBurst, frame == 3 ? 1 : 0);  // a burst holds the turret still
      Call(k->update, object_);
      turret.push_back(WorkWord(kTurret));
      treads.push_back(W(kTreadFrame));
      recoil.push_back(WorkWord(k->at.recoil));
    }
    // The turret turns 4 units every second frame toward the aim.
    EXPECT_EQ(turret, (std::vector<uint32_t>{96, 96, 92, 92, 92, 90}));
    const int32_t i = k == &kHeavy ? 3 : 4;
    std::vector<int32_t> expected_treads = {0, 0, 0, 0, 0, 0};
    // The next tread step comes interval + 1 frames after the first: frame 4 for the heavy turret,
    // frame 5 for the light one.
    for (int f = i + 1; f < 6; ++f) expected_treads[static_cast<size_t>(f)] = 1;
    EXPECT_EQ(treads, expected_treads);
    // The recoil shrinks by 8 a frame and stays at 0 once it gets there.
    EXPECT_EQ(recoil, (std::vector<uint32_t>{24, 16, 8, 0, 0, 0}));
    EXPECT_EQ(W(kX), 100 * kPx + 6 * 2 * GameSine(128));
    EXPECT_EQ(W(kAnchorX), W(kX) + k->anchor_dx * kPx);
    const auto scrolls = CallsOf(sym::ApplyLayerScroll);
    ASSERT_EQ(scrolls.size(), 6u);
    EXPECT_EQ(scrolls[0].r[0], 1u);
    EXPECT_EQ(scrolls[0].r[1], work_ + kX);
    EXPECT_EQ(scrolls[0].r[3], work_ + kY);
  }
}

// ---- drawing ------------------------------------------------------------------

class TurretLibraryTest : public TurretTest, public testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  TurretLibraryTest() : TurretTest(*GetParam()) {}
  // The sprite numbers are the same in every library apart from one constant shift: the heavy base
  // in sector 6 is 15753 + 6 = 15759 without a shift, 15778 with 19 and 15757 with -2.
  int32_t IdShift() const {
    const BuildDescriptor* b = GetParam();
    if (b == &kAmbrelRuzareraBuild || b == &kAmbrelNormalBuild) return 19;
    if (b == &kVostikRuzareraBuild || b == &kVostikNormalBuild) return -2;
    return 0;
  }
};

TEST_P(TurretLibraryTest, DrawsBaseHullAndTheRecoilingOrLostTurret) {
  struct Looks {
    const Turret* k;
    DataSymbol base, hull;
    uint32_t base_id, hull_id;
    int32_t extra_x, extra_y, wreck_x, wreck_y;
  };
  const Looks kLooks[] = {
      {&kHeavy, sym::HeavyTurretBaseOffsets, sym::HeavyTurretHullOffsets, 15753, 15014, -2, -12, -4, 4},
      {&kLight, sym::LightTurretBaseOffsets, sym::LightTurretHullOffsets, 15721, 14822, 4, -6, 0, -2},
  };
  // Writes entry i of an offset table, two signed bytes for x and y. Only the entries the draw
  // should pick are filled, so a wrong index would give a wrong position.
  auto pair = [this](DataSymbol table, uint32_t i, int8_t dx, int8_t dy) {
    Poke<uint8_t>(Addr(table) + 2 * i, static_cast<uint8_t>(dx));
    Poke<uint8_t>(Addr(table) + 2 * i + 1, static_cast<uint8_t>(dy));
  };
  UseGameSineTable();
  const int32_t shift = IdShift();
  // The view at 3.5 and -2.5 pixels: 3 and -2 whole pixels come off.
  SetGameWord(Build().view_offsets, 0x38000);
  SetGameWord(Build().view_offsets + 4, static_cast<uint32_t>(-0x28000));
  // Words 168 and 184 add up to the drawing depth, 103: the hull and the turret use it, and the
  // base goes one lower, to 102.
  Poke<int32_t>(object_ + 168, 100);
  Poke<int32_t>(object_ + 184, 3);
  for (const Looks& l : kLooks) {
    for (uint32_t lost : {0u, 1u}) {
      SCOPED_TRACE(testing::Message() << l.k->name << " lost " << lost);
      drawn_.clear();
      ClearCalls();
      SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
      SetW(kDirection, 100);  // sector 6
      SetW(kTreadFrame, 2);   // hull frame 38
      SetW(kX, 100 * kPx);
      SetW(kY, 200 * kPx);
      // The anchor differs from the body in both axes, so the checks can tell which one a sprite
      // was placed by: the turret uses the anchor; base, hull and wreck use the body.
      SetW(kAnchorX, 101 * kPx);
      SetW(kAnchorY, 204 * kPx);
      SetW(kTurret, 77);
      SetW(l.k->at.recoil, 24);
      SetW(l.k->at.recoil_direction, 512 + 128);  // pushed along +x
      SetW(kColour, 0xC0C000);
      SetW(kLost, static_cast<int32_t>(lost));
      pair(l.base, 6, -5, 7);
      pair(l.hull, 38, 9, -8);
      Call(l.k->draw, object_);
      ASSERT_EQ(drawn_.size(), lost ? 3u : 2u);
      const DrawnSprite& base = drawn_[0];
      EXPECT_EQ(base.id, static_cast<uint32_t>(static_cast<int32_t>(l.base_id) + 6 + shift));
      // For the heavy turret this is 100 - 3 - 5 - 2 = 90: the body less the whole view pixels,
      // then the table's offset, then the fixed offset of the base.
      EXPECT_EQ(base.x, (100 - 3 - 5 + l.extra_x) * kPx);
      EXPECT_EQ(base.y, (200 + 2 + 7 + l.extra_y) * kPx);
      EXPECT_EQ(base.layer, 102u);
      EXPECT_EQ(Header(base), kEntryHeader | 0x02060000u);
      EXPECT_EQ(Colour(base), kEntryColour);
      EXPECT_EQ(WordAt(sym::FrameTallies, kFlaggedSpriteTally), 1u);
      const DrawnSprite& hull = drawn_[1];
      EXPECT_EQ(hull.id, static_cast<uint32_t>(static_cast<int32_t>(l.hull_id) + 38 + shift));
      EXPECT_EQ(hull.x, (100 - 3 + 9) * kPx);
      EXPECT_EQ(hull.y, (200 + 2 - 8) * kPx);
      EXPECT_EQ(hull.layer, 103u);
      EXPECT_EQ(Colour(hull), 0xC0C000u);
      const auto turrets = CallsOf(sym::DrawDirectionSpriteB);
      // A lost turret is replaced by a third sprite, the wreck, and the direction sprite must not
      // be drawn as well.
      if (lost) {
        const DrawnSprite& wreck = drawn_[2];
        EXPECT_EQ(wreck.id, static_cast<uint32_t>(15306 + shift));
        EXPECT_EQ(wreck.x, (100 - 3 + l.wreck_x) * kPx);
        EXPECT_EQ(wreck.y, (200 + 2 + l.wreck_y) * kPx);
        EXPECT_EQ(Colour(wreck), 0xC0C000u);
        EXPECT_TRUE(turrets.empty());
        continue;
      }
      ASSERT_EQ(turrets.size(), 1u);
      // Pushed back by trunc(sine * 24 / 65536) whole pixels.
      EXPECT_EQ(static_cast<int32_t>(turrets[0].r[0]), (101 - 3 + GameSine(128) * 24 / kPx) * kPx);
      EXPECT_EQ(static_cast<int32_t>(turrets[0].r[1]), (204 + 2) * kPx);
      EXPECT_EQ(turrets[0].r[2], 77u);
      EXPECT_EQ(turrets[0].r[3], 103u);
      EXPECT_EQ(turrets[0].r[4], 0xC0C000u);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryLibrary, TurretLibraryTest, testing::ValuesIn(AllBuilds()), BuildName);

// ---- bursts -------------------------------------------------------------------

class TurretBurstTest : public TurretTest {
 protected:
  TurretBurstTest() { UseGameSineTable(); }
  // Leaves the turret one call away from firing: countdown 0 and direction 100, which is
  // deliberately not a multiple of 16, so that snapped and unsnapped directions differ. Init comes
  // before these writes because it sets the same words.
  void SetUp(const Turret& k, uint32_t mode, bool state) {
    SetMode(mode, state);
    SetWord(sym::DifficultyLevel, 8);  // a quarter: 2
    Init(k);
    SetW(kAnchorX, 100 * kPx);
    SetW(kAnchorY, 200 * kPx);
    SetW(kTurret, 100);
    SetW(kShotCountdown, 0);
    ClearCalls();
  }
  // The shots of one frame: kind, x, y, speed and direction.
  std::vector<std::vector<int32_t>> Shots() {
    // Empties the call record after reading it, so each use gives the shots since the last one.
    // Calls of other routines are dropped with them, so a test that wants those must look first.
    std::vector<std::vector<int32_t>> out;
    for (const auto& call : CallsOf(sym::FireEnemyBulletChecked)) {
      EXPECT_EQ(call.r[0], object_);
      EXPECT_EQ(call.r[6], 0u);
      out.push_back({static_cast<int32_t>(call.r[1]), static_cast<int32_t>(call.r[2]), static_cast<int32_t>(call.r[3]),
                     static_cast<int32_t>(call.r[4]), static_cast<int32_t>(call.r[5])});
    }
    ClearCalls();
    return out;
  }
};

TEST_F(TurretBurstTest, EachMemberFiresItsBurstFrameByFrame) {
  struct Row {
    const Turret* k;
    uint32_t mode;
    std::vector<std::vector<int32_t>> shots;  // kind, speed, direction per shot of a pass
  };
  // Turret direction 100 snaps to 96.
  const std::vector<Row> rows = {
      {&kHeavy, 2, {{17, -16, 96}, {18, -14, 96}}}, {&kHeavy, 1, {{18, -16, 96}}}, {&kHeavy, 0, {{18, 4, 100}}},
      {&kLight, 2, {{17, -16, 96}, {15, -14, 96}}}, {&kLight, 1, {{15, -16, 96}}}, {&kLight, 0, {{15, -2, 100}}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.k->name << " mode " << r.mode);
    SetUp(*r.k, r.mode, true);
    // The muzzle lies on a circle around the anchor, with the quarter turn of 128 units giving the
    // y part.
    const int32_t mx = 100 * kPx + (GameSine(96) << 7), my = 200 * kPx + (GameSine(96 + 128) << 7);
    std::vector<int> fired_frames;
    for (int frame = 0; frame < 12; ++frame) {
      Call(r.k->modes[r.mode], object_);
      const auto shots = Shots();
      if (shots.empty()) continue;
      fired_frames.push_back(frame);
      ASSERT_EQ(shots.size(), r.shots.size());
      for (size_t i = 0; i < shots.size(); ++i) {
        EXPECT_EQ(shots[i], (std::vector<int32_t>{r.shots[i][0], mx, my, r.shots[i][1], r.shots[i][2]}));
      }
      EXPECT_EQ(W(r.k->at.recoil), 32);
      // The recoil points half a turn back from the shot. For the snapped 96, flipping bit 8 gives
      // 352, the same as adding 256; mode 0 gives 100 + 256 = 356.
      EXPECT_EQ(WorkWord(r.k->at.recoil_direction), r.mode == 0 ? 100u + 256 : 96u ^ 256);
    }
    // The first shot at once, the burst's next ones every interval + 1
    // frames, then the pause of pause base - level/4.
    const int32_t i = r.k->interval;
    std::vector<int> expected = {0};
    if (r.k->shots == 2) expected.push_back(i + 1);
    EXPECT_EQ(fired_frames, expected);
    // The heavy turret's last shot falls on frame 4, where the countdown becomes 68 - 2 = 66; the
    // seven frames left bring it to 59. The refilled shot count and the cleared burst word show
    // that the burst is over.
    EXPECT_EQ(W(kShotCountdown), r.k->pauses[r.mode] - 2 - (12 - 1 - expected.back()));
    EXPECT_EQ(W(kShotsLeft), r.k->shots);
    EXPECT_EQ(WorkWord(kBurst), 0u);
  }
}

TEST_F(TurretBurstTest, WithThePlayerStateByteClearTheShotsMayBeSkipped) {
  struct Row {
    const Turret* k;
    uint32_t mode;
    uint32_t odds;  // 0: no draw
    int32_t speed;
  };
  // Where odds are given, a shot is fired only on a draw of 0. The other rows must leave the seed
  // alone, which the comparison below checks. Mode 0 also fires at a speed 10 lower than with the
  // state byte set: -6 against 4 and -12 against -2.
  for (const Row& r : {Row{&kHeavy, 0, 2, -6}, Row{&kLight, 0, 2, -12}, Row{&kLight, 1, 3, -16},
                       Row{&kHeavy, 1, 0, -16}, Row{&kHeavy, 2, 0, -16}}) {
    SCOPED_TRACE(testing::Message() << r.k->name << " mode " << r.mode);
    for (uint32_t seed : {0u, 1u, 2u, 3u, 5u, 8u}) {
      SetUp(*r.k, r.mode, false);
      SetWord(sym::RandomSeed, seed);
      // Two shots left keep this pass from being the last. The light turret's normal burst of one
      // would end here, refilling the count and clearing the burst word.
      SetW(kShotsLeft, 2);
      Call(r.k->modes[r.mode], object_);
      uint32_t s = seed;
      const bool fires = r.odds == 0 || Draw(s, r.odds) == 0;
      EXPECT_EQ(WordAt(sym::RandomSeed), s);
      const auto shots = Shots();
      ASSERT_EQ(shots.size(), fires ? (r.mode == 2 ? 2u : 1u) : 0u);
      if (fires) {
        EXPECT_EQ(shots[0][3], r.speed);
      }
      // A pass counts as a shot of the burst, fired or not.
      EXPECT_EQ(W(kShotsLeft), 1);
      EXPECT_EQ(WorkWord(kBurst), 1u);
    }
  }
}

TEST_F(TurretBurstTest, HoldsFireAndWaitsOnTheFieldAndPlayerTests) {
  struct Row {
    const char* name;
    uint32_t contacts, veto, hold_a, hold_b, lost, active;
    uint32_t inside, clear;
    int32_t countdown;  // after the frame, from 0
    bool fires;
  };
  const std::vector<Row> rows = {
      {"contact 0x400", 0x400, 0, 0, 0, 0, 1, 1, 1, 68 - 2, false},
      {"no-spawn word 2", 0, 2, 0, 0, 0, 1, 1, 1, 68 - 2, false},
      {"no-spawn word 1", 0, 1, 0, 0, 0, 1, 1, 1, 3, true},
      {"hold-fire A", 0, 0, 1, 0, 0, 1, 1, 1, 68 - 2, false},
      {"hold-fire B", 0, 0, 0, 1, 0, 1, 1, 1, 68 - 2, false},
      {"turret lost", 0, 0, 0, 0, 1, 1, 1, 1, 0, false},
      {"inactive", 0, 0, 0, 0, 0, 0, 1, 1, 0, false},
      {"outside the field", 0, 0, 0, 0, 0, 1, 0, 1, 3, false},
      {"near a player", 0, 0, 0, 0, 0, 1, 1, 0, 3, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    SetUp(kHeavy, 1, true);
    SetW(kHeavy.at.contacts, static_cast<int32_t>(r.contacts));
    SetWord(sym::SpawnVetoWord, r.veto);
    SetWord(sym::Unit29_132Word, r.hold_a);
    SetWord(sym::ThirdHoldWord, r.hold_b);
    SetW(kLost, static_cast<int32_t>(r.lost));
    Poke<uint32_t>(WorkWord(kHeavy.at.hit_target) + 8, r.active);
    inside_ = r.inside;
    clear_ = r.clear;
    Call(kHeavy.modes[1], object_);
    EXPECT_EQ(W(kShotCountdown), r.countdown);
    EXPECT_EQ(Shots().size(), r.fires ? 1u : 0u);
    SetWord(sym::SpawnVetoWord, 0);
    SetWord(sym::Unit29_132Word, 0);
    SetWord(sym::ThirdHoldWord, 0);
  }
  inside_ = clear_ = 1;
  // The field test first; the player test only inside the field.
  SetUp(kLight, 2, true);
  inside_ = 0;
  Call(kLight.modes[2], object_);
  EXPECT_EQ(CallsOf(sym::IsInActiveArea).size(), 1u);
  EXPECT_TRUE(CallsOf(sym::IsAwayFromPlayers).empty());
}

TEST_F(TurretBurstTest, TheMuzzleSnapsToTheNearestOf32Directions) {
  for (const auto& [turret, snapped] :
       std::vector<std::pair<uint32_t, uint32_t>>{{7, 0}, {8, 16}, {504, 0}, {503, 496}, {511, 0}}) {
    SCOPED_TRACE(turret);
    SetUp(kHeavy, 1, true);
    SetW(kTurret, static_cast<int32_t>(turret));
    Call(kHeavy.modes[1], object_);
    const auto shots = Shots();
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0][1], 100 * kPx + (GameSine(snapped) << 7));
    EXPECT_EQ(shots[0][2], 200 * kPx + (GameSine(snapped + 128) << 7));
    EXPECT_EQ(shots[0][4], static_cast<int32_t>(snapped));
  }
  // A level of 272 or more leaves no pause after the heavy turret's burst.
  SetUp(kHeavy, 2, true);
  SetWord(sym::DifficultyLevel, 280);
  // One shot left makes this pass end the burst. A quarter of 280 is 70, so the stored countdown
  // is -2 and is not raised to 0.
  SetW(kShotsLeft, 1);
  Call(kHeavy.modes[2], object_);
  EXPECT_EQ(W(kShotCountdown), 68 - 70);
}

// ---- hits -----------------------------------------------------------------------

class TurretHitTest : public TurretTest {
 protected:
  explicit TurretHitTest(const BuildDescriptor& build = kSelaRuzareraBuild) : TurretTest(build) {
    player_ = PlayerRecord(0);
    Poke<uint32_t>(player_ + 20, 9);  // the chain word
    // Each word holds its own offset, so a value copied from the player record tells where it was
    // read: 164 and 176 turn up again in the kill checks.
    for (uint32_t w = 164; w <= 196; w += 4) Poke<uint32_t>(player_ + w, w);
    hit_ = Alloc(32);
    Poke<int32_t>(object_ + 168, 100);  // S = 103
    Poke<int32_t>(object_ + 184, 3);
    Poke<int32_t>(object_ + 172, 50);  // d = 52
    Poke<int32_t>(object_ + 188, 2);
    Poke<int32_t>(object_ + 176, 60);  // w = 60 + 4 - 2
    Poke<int32_t>(object_ + 192, 4);
    Poke<int32_t>(object_ + 100, 3);  // layer 2
  }
  // Puts the body at (100, 200) and the anchor at (110, 220), so that each debris position shows
  // which of them it started from. Strength and the lost word are written after Init, which would
  // overwrite them.
  void SetUp(const Turret& k, int32_t strength, uint32_t lost, uint32_t mode = 0) {
    SetMode(mode);
    Init(k);
    SetW(kStrength, strength);
    SetW(kLost, static_cast<int32_t>(lost));
    SetW(kX, 100 * kPx);
    SetW(kY, 200 * kPx);
    SetW(kAnchorX, 110 * kPx);
    SetW(kAnchorY, 220 * kPx);
    effect_spawns_.clear();
    ClearCalls();
  }
  // Builds a hit of flags, damage and source and passes it to the handler together with the box's
  // inner part, 24 bytes in. One hit record is reused, so a second hit overwrites the first.
  uint32_t Hit(const Turret& k, int32_t damage, uint32_t source, uint32_t flags = 0) {
    Poke<uint32_t>(hit_, flags);
    Poke<int32_t>(hit_ + 4, damage);
    Poke<uint32_t>(hit_ + 8, source);
    return Call<uint32_t>(k.hit, hit_, Box(k) + 24, object_);
  }
  uint32_t player_ = 0, hit_ = 0;
};

TEST_F(TurretHitTest, TheTurretFallsFirstThenTheBody) {
  struct Row {
    const Turret* k;
    int32_t strength;
    uint32_t lost, flags;
    int32_t damage;
    int32_t strength_after;
    int32_t score;  // 0: none
  };
  // Damage equal to the strength is enough for a loss. Surplus damage is not carried over: 84 - 90
  // costs the light turret its gun, and the body starts with its full 80. The body's last value is
  // stored unclamped, 80 - 81 = -1. A strength already at or below 0 ignores further hits, so no
  // loss is scored twice.
  const std::vector<Row> rows = {
      {&kHeavy, 176, 0, 0, 175, 1, 0},       {&kHeavy, 176, 0, 0, 176, 176, 320}, {&kHeavy, 176, 1, 0, 176, 0, 460},
      {&kHeavy, 176, 0, 0x400, 500, 176, 0}, {&kHeavy, 0, 0, 0, 5, 0, 0},         {&kLight, 84, 0, 0, 90, 80, 230},
      {&kLight, 80, 1, 0, 81, -1, 360},      {&kLight, -3, 1, 0, 9, -3, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.k->name << " " << r.strength << " lost " << r.lost << " -" << r.damage);
    SetUp(*r.k, r.strength, r.lost);
    SetW(kSecond, r.k->second);
    DirtyStack();  // the flames' block goes out zeroed but for its words
    EXPECT_EQ(Hit(*r.k, r.damage, player_, r.flags), 1u);
    EXPECT_EQ(W(kStrength), r.strength_after);
    const auto scores = CallsOf(sym::AwardKillScore);
    ASSERT_EQ(scores.size(), r.score ? 1u : 0u);
    if (!r.score) {
      EXPECT_EQ(WorkWord(kLost), r.lost);
      continue;
    }
    EXPECT_EQ(scores[0].r[0], object_);
    EXPECT_EQ(scores[0].r[1], hit_);
    EXPECT_EQ(static_cast<int32_t>(scores[0].r[2]), r.score);
    EXPECT_EQ(WorkWord(kKillerWord), 9u);
    EXPECT_EQ(WorkWord(kKiller), player_);
    EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 164u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 2332), 176u);
    EXPECT_EQ(WorkWord(kLost), 1u);
    const bool first = r.lost == 0;
    if (first) {
      // The body's strength becomes the new reference, which the blink test compares against, and
      // goes into the box as well, so the two have to stay equal.
      EXPECT_EQ(W(kMax), r.k->second);
      EXPECT_EQ(Peek<uint32_t>(Box(*r.k) + 48), static_cast<uint32_t>(r.k->second));
      EXPECT_EQ(WorkWord(r.k->at.link), 7u);
      // The flames follow the body.
      EXPECT_EQ(overlay_,
                (std::vector<uint32_t>{0, 0, 0, work_ + kX, static_cast<uint32_t>(r.k == &kHeavy ? -4 * kPx : 0),
                                       static_cast<uint32_t>((r.k == &kHeavy ? 16 : 10) * kPx), 104}));
    }
    EXPECT_EQ(CallsOf(first ? sym::PushSoundCommandB : sym::PushSoundCommandC).size(), 1u);
    EXPECT_EQ(CallsOf(sym::EnlistObject).size(), first ? 0u : 1u);
    EXPECT_EQ(Peek<uint32_t>(WorkWord(r.k->at.hit_target) + 8), first ? 1u : 0u);
  }
}

TEST_F(TurretHitTest, TheLossesThrowTheirDebrisInOrder) {
  // One expected spawn. The last four fields are read from the spawned record, and a layer of -1
  // skips them for the chips, which are checked by position and depth alone.
  struct Spawn {
    CodeSymbol spawner;
    uint32_t kind;
    int32_t depth, x, y;  // pixels
    int32_t layer;        // -1: not a piece
    uint32_t start_delay, flags, alpha;
  };
  const CodeSymbol P = sym::SpawnDelayedEffect, C = sym::SpawnPooledEffect;
  struct Row {
    const Turret* k;
    uint32_t lost;
    std::vector<Spawn> spawns;
    std::vector<int32_t> speeds;
  };
  // The anchor at (110, 220), the body at (100, 200); d = 52; layer 2.
  const Spawn chip_body = {C, 0, 53, 100, 200, -1, 0, 0, 0};
  const std::vector<Row> rows = {
      {&kHeavy,
       0,
       {{P, 8, 53, 110, 220, 2, 0, 1, 255},
        {P, 0, 53, 110, 220, 1, 2, 2, 80},
        {C, 0, 53, 110, 220, -1, 0, 0, 0},
        {C, 0, 53, 110, 220, -1, 0, 0, 0}},
       {12, 36}},
      {&kLight,
       0,
       {{P, 7, 53, 110, 218, 2, 0, 1, 255}, {P, 0, 53, 110, 218, 2, 2, 1, 255}, {C, 0, 53, 110, 220, -1, 0, 0, 0}},
       {24}},
      {&kHeavy,
       1,
       {chip_body,
        chip_body,
        chip_body,
        chip_body,
        chip_body,
        chip_body,
        {P, 1, 54, 100, 200, 2, 0, 1, 255},
        {P, 9, 54, 100, 224, 2, 0, 1, 255},
        {P, 0, 54, 100, 204, 2, 2, 2, 80}},
       {12, 36}},
      {&kLight, 1, {chip_body, chip_body, {P, 8, 54, 100, 198, 2, 0, 1, 255}, {P, 0, 54, 100, 198, 2, 2, 2, 80}}, {24}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.k->name << " lost " << r.lost);
    SetUp(*r.k, 1, r.lost);
    SetWord(sym::RandomSeed, 0x13579BDF);
    // The pieces as the ring hands them out.
    RegisterRoutine(ThisImage(), sym::SpawnDelayedEffect, [this](PPCContext& c, uint8_t*) {
      // The record starts with flags 1 and alpha 255, so an expected 2 or 80 can only come from a
      // write by the hit handler.
      const uint32_t record = Alloc(200);
      Poke<uint32_t>(record + 100, 1);
      Poke<uint32_t>(record + 140, 255);
      const uint32_t creation = Addr(sym::CreationWords);
      // The creation words are shared by the spawners, so they are copied at each call, before the
      // next spawn overwrites them.
      effect_spawns_.push_back({Addr(sym::SpawnDelayedEffect), static_cast<uint32_t>(c.r3), static_cast<int32_t>(c.r4),
                                Peek<int32_t>(creation), Peek<int32_t>(creation + 8), Peek<uint32_t>(creation + 12),
                                Peek<uint32_t>(creation + 16), record});
      c.r3 = record;
    });
    EXPECT_EQ(Hit(*r.k, 1, player_), 1u);
    std::vector<EffectSpawn> spawns;
    for (const EffectSpawn& s : effect_spawns_) {
      // Keeps just the two spawners the table lists. The body's wreck sprite and explosion come
      // from other routines and would upset the order.
      if (s.routine == Addr(P) || s.routine == Addr(C)) spawns.push_back(s);
    }
    ASSERT_EQ(spawns.size(), r.spawns.size());
    for (size_t i = 0; i < spawns.size(); ++i) {
      SCOPED_TRACE(i);
      const Spawn& e = r.spawns[i];
      const EffectSpawn& s = spawns[i];
      EXPECT_EQ(s.routine, Addr(e.spawner));
      EXPECT_EQ(s.kind, e.kind);
      EXPECT_EQ(s.depth, e.depth);
      EXPECT_EQ(s.x, e.x * kPx);
      EXPECT_EQ(s.y, e.y * kPx);
      if (e.layer < 0) continue;
      EXPECT_EQ(Peek<int32_t>(s.record + 144), e.layer);
      EXPECT_EQ(Peek<uint32_t>(s.record + 112), e.start_delay);
      EXPECT_EQ(Peek<uint32_t>(s.record + 100), e.flags);
      EXPECT_EQ(Peek<uint32_t>(s.record + 140), e.alpha);
    }
    // The last chip of a turret's loss clears spawn parameter B and sets A.
    if (r.lost == 0) {
      EXPECT_EQ(spawns.back().kind_word, 0u);
      EXPECT_EQ(spawns.back().number_word, 53u);
    }
    uint32_t seed = 0x13579BDF;
    const auto velocities = CallsOf(sym::SetVelocityFromAngle);
    ASSERT_EQ(velocities.size(), r.speeds.size());
    for (size_t i = 0; i < velocities.size(); ++i) {
      EXPECT_EQ(static_cast<int32_t>(velocities[i].r[1]), r.speeds[i]);
      // Each moving piece takes one draw, turned into a direction in steps of 8 units. The seed
      // must match afterwards, so a further draw anywhere in the handler would fail here.
      EXPECT_EQ(velocities[i].r[2], Draw(seed, 63) * 8);
    }
    EXPECT_EQ(WordAt(sym::RandomSeed), seed);
    const auto targets = CallsOf(sym::SetObjectTarget);
    ASSERT_EQ(targets.size(), r.lost);
    if (r.lost) {
      // The credited piece is the first one after the chips: index 9 - 3 = 6 for the heavy turret
      // and 4 - 2 = 2 for the light one. Losing just the turret credits none.
      EXPECT_EQ(targets[0].r[0], spawns[spawns.size() - (r.k == &kHeavy ? 3 : 2)].record);
      EXPECT_EQ(std::vector<uint64_t>(targets[0].r + 1, targets[0].r + 6),
                (std::vector<uint64_t>{0, 9, player_, 164, 176}));
    }
  }
}

TEST_F(TurretHitTest, TheBodysEndLeavesAWreckAndAnExplosionUnlessAChainKillInMode1) {
  struct Row {
    uint32_t mode;
    uint32_t source;
    bool blast;
  };
  // The player's chain word is 9 here, so a hit with a player as source counts as a chain kill.
  // The explosion is dropped only when that meets mode 1; the same mode without a source keeps it.
  for (const Row& r : {Row{0, 1, true}, Row{1, 1, false}, Row{1, 0, true}, Row{2, 1, true}}) {
    SCOPED_TRACE(testing::Message() << "mode " << r.mode << " killer " << r.source);
    SetUp(kLight, 1, 1, r.mode);
    EXPECT_EQ(Hit(kLight, 1, r.source ? player_ : 0), 1u);
    // With a null source, the killer word and the object's copied source word stay 0.
    if (!r.source) {
      EXPECT_EQ(WorkWord(kKillerWord), 0u);
      EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 0u);
    }
    const auto wrecks = SpawnsOf(sym::SpawnLayerSprite);
    ASSERT_EQ(wrecks.size(), 1u);
    EXPECT_EQ(wrecks[0].kind, 1u);
    EXPECT_EQ(wrecks[0].depth, 62);
    EXPECT_EQ(wrecks[0].kind_word, 1u);
    EXPECT_EQ(wrecks[0].number_word, 62u);
    EXPECT_EQ(wrecks[0].y, 198 * kPx);
    // The layer is stored as a byte at 24 in the wreck and as a word at 16 in the explosion, hence
    // the different reads of the same value 2.
    EXPECT_EQ(Peek<uint8_t>(wrecks[0].record + 24), 2u);
    const auto blasts = SpawnsOf(sym::SpawnEffect);
    ASSERT_EQ(blasts.size(), r.blast ? 1u : 0u);
    if (!r.blast) continue;
    EXPECT_EQ(blasts[0].kind, 2u);
    EXPECT_EQ(blasts[0].depth, 102);
    EXPECT_EQ(blasts[0].kind_word, 2u);
    EXPECT_EQ(blasts[0].number_word, 102u);
    EXPECT_EQ(blasts[0].y, 196 * kPx);
    EXPECT_EQ(Peek<uint32_t>(blasts[0].record + 16), 2u);
  }
}

class TurretHitLibraryTest : public TurretHitTest, public testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  TurretHitLibraryTest() : TurretHitTest(*GetParam()) {}
};

TEST_P(TurretHitLibraryTest, TheKillKeepsTheLibrarysKillerWordsAndCreditsInItsForm) {
  const BuildDescriptor& b = *GetParam();
  SetUp(kHeavy, 1, 1);
  EXPECT_EQ(Hit(kHeavy, 1, player_), 1u);
  // The player words contain their own offsets, so the library's offsets serve directly as the
  // expected values.
  EXPECT_EQ(Peek<uint32_t>(object_ + 2328), b.hit_source_words.b);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2332), b.hit_source_words.c);
  const auto full = CallsOf(sym::SetObjectTarget);
  const auto short_form = CallsOf(sym::SetObjectTargetTwoWords);
  // This library's call has no room for the two copied player words and passes just the chain word
  // and the player; the others pass all of them. Exactly one form may be called, or the kill would
  // be credited twice.
  if (&b == &kSelaNormalBuild) {
    ASSERT_TRUE(full.empty());
    ASSERT_EQ(short_form.size(), 1u);
    EXPECT_EQ(short_form[0].r[1], 9u);
    EXPECT_EQ(short_form[0].r[2], player_);
  } else {
    ASSERT_EQ(full.size(), 1u);
    EXPECT_TRUE(short_form.empty());
    EXPECT_EQ(full[0].r[4], b.hit_source_words.b);
    EXPECT_EQ(full[0].r[5], b.hit_source_words.c);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryLibrary, TurretHitLibraryTest, testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace heavy_light_turrets_test
}  // namespace orvane::module
