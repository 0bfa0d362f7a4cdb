// The walking machine: its weapons per mode and player-state byte (the
// volley set-ups, the gun and hatch shots, the band, the timing and mode 0's
// kept angle), its script motion, the update's flash, rest, turret and
// leaving, its set-up without room or hit entry, and its kill.

#include <gtest/gtest.h>

#include <cstdint>
#include <tuple>
#include <utility>
#include <vector>

#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {
namespace class_k_test {

// Drives the walking machine's routines one call at a time and compares the words they leave
// behind with worked-out values. These constants are byte offsets into the object's work area,
// which the tests poke before a call and read after it. The routines that fire, aim, spawn and
// remove are replaced by recorders, so a shot shows up as an entry in a list instead of a new
// object. The weapon tests start from a work area filled in by hand; the body tests build on the
// same class and add recorders for the set-up, the update and the kill. State carries over between
// calls and between table rows, so each row first resets the words it depends on.
constexpr uint32_t kX = 4, kY = 8, kSpeed = 16, kWalkAngle = 20, kTurret = 24, kHitPoints = 28, kStartHp = 32,
                   kTint = 36, kVisited = 44, kGroup = 60, kRestCountdown = 76, kLimbs = 84, kHatchCountdown = 100,
                   kHatchPeriod = 104, kHatchFrame = 108, kState = 112, kShots = 116, kFirstShot = 120,
                   kShotCountdown = 124, kShotPeriod = 128, kAim = 132, kTimer = 140, kHatchSpeed = 144, kSwing = 148;
// Written to game word 144. Guest memory is big-endian, so the set bit makes the byte at 144 equal
// to 1 and leaves the three after it 0.
constexpr uint32_t kStateByte = 0x01000000;

// One recorded call. Keeping the routine's address beside the words lets a test tell two firing
// routines apart even when their arguments agree.
struct Shot {
  uint32_t routine;
  std::vector<int32_t> args;  // kind, x, y (pixels), speed, angle, then the further words
};

class ClassKTest : public EnemyTest {
 protected:
  // The recorders go in before any test body runs, and they capture the fixture itself, so a test
  // may change aim_ between two calls and the next aim returns the new value.
  explicit ClassKTest(const BuildDescriptor& build = kSelaRuzareraBuild) : EnemyTest(build) {
    for (CodeSymbol s : {sym::FireEnemyBullet, sym::FireEnemyBulletAlt, sym::FireEnemyBulletVariant6}) {
      RegisterRoutine(ThisImage(), s, [this, s](PPCContext& c, uint8_t*) {
        Shot shot{Addr(s), {}};
        // Counts the arguments after the first one in r3. FireEnemyBullet has 8, seven in
        // registers and one on the stack; the other two routines have 10, so three come from the
        // stack.
        const uint32_t words = Addr(s) == Addr(sym::FireEnemyBullet) ? 8 : 10;
        for (uint32_t i = 1; i < 8; ++i) shot.args.push_back(static_cast<int32_t>(Reg(c, i)));
        // The recorder has not moved r1, so it is still the caller's. The words read lie at r1 +
        // 84, 92 and 100, four bytes into 8-byte slots, where a big-endian 32-bit value sits.
        for (uint32_t i = 8; i <= words; ++i) shot.args.push_back(static_cast<int32_t>(StackArg(c, i - 8)));
        // Positions arrive as 16.16 fixed point; the shift drops the fraction, so the expected
        // tables can be written in whole pixels.
        shot.args[1] >>= 16;
        shot.args[2] >>= 16;
        shots_.push_back(shot);
      });
    }
    // Returns the angle held in aim_ and notes the point aimed from, so a test can count the aims
    // and check their origin.
    RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer, [this](PPCContext& c, uint8_t*) {
      aims_.push_back({static_cast<int32_t>(c.r4) >> 16, static_cast<int32_t>(c.r5) >> 16});
      c.r3 = aim_;
    });
    // Gives the weapon, script and update tests a hit area and an owner without running the init.
    // A later init allocates its own pair, and group_ then still names this first one.
    group_ = NewHitArea(1);
    SetWorkWord(kGroup, group_);
    SetWorkWord(0, object_);
  }
  // Index 0 is r3 and index 7 is r10; i must stay within 0 to 7, since nothing checks it.
  static uint64_t Reg(PPCContext& c, uint32_t i) {
    const uint64_t r[] = {c.r3, c.r4, c.r5, c.r6, c.r7, c.r8, c.r9, c.r10};
    return r[i];
  }
  // Argument 9 + i, from the caller's parameter save area.
  uint32_t StackArg(PPCContext& c, uint32_t i) { return Peek<uint32_t>(static_cast<uint32_t>(c.r1) + 84 + 8 * i); }
  // Calls the mode's weapon routine directly for one frame, without going through the pointer the
  // init stores in the object.
  void Weapon(uint32_t mode) {
    const CodeSymbol routines[] = {sym::UnitKFireMode0, sym::UnitKFireMode1, sym::UnitKFireMode2};
    Call(routines[mode], object_);
  }
  int32_t W(uint32_t offset) { return static_cast<int32_t>(WorkWord(offset)); }
  void SetW(uint32_t offset, int32_t v) { SetWorkWord(offset, static_cast<uint32_t>(v)); }

  uint32_t group_ = 0;
  uint32_t aim_ = 200;
  std::vector<Shot> shots_;
  std::vector<std::pair<int32_t, int32_t>> aims_;
};

// State 0 arms the guns and goes to 1; states 2 and 3 arm the hatch and go to 4. One call does the
// whole set-up, so the words can be checked right after it.
TEST_F(ClassKTest, VolleySetUpsFollowModeAndStateByte) {
  struct Row {
    uint32_t mode;
    bool b;
    int32_t state;
    int32_t shots, period, third, timer;
  };
  // The column called third is the hatch speed. In the gun rows it is -1 and goes unread, because
  // arming the guns must leave the 99 poked below as it is.
  const std::vector<Row> rows = {
      // Re-arming the guns: burst, period, aiming time.
      {0, true, 0, 2, 10, -1, 32},
      {1, false, 0, 4, 4, -1, 32},
      {2, true, 0, 6, 4, -1, 32},
      {2, false, 0, 3, 12, -1, 64},
      // The hatch volleys: burst, period, hatch speed, pause.
      {0, false, 2, 4, 6, 4, 32},
      {0, true, 3, 4, 6, 4, 72},
      {1, true, 2, 3, 16, 7, 32},
      {1, false, 3, 3, 16, 7, 72},
      {2, true, 2, 3, 16, -8, 32},
      {2, false, 2, 2, 32, -8, 32},
      {2, true, 3, 6, 16, -4, 72},
      {2, false, 3, 4, 32, -4, 104},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.mode << " " << r.b << " " << r.state);
    SetGameWord(144, r.b ? kStateByte : 0);
    SetW(kY, 200 << 16);
    SetW(kState, r.state);
    // Starts at 9 so that the reset to 0 is visible. With the countdown at 0, the first shot is
    // due as soon as the pause or aiming time has run out.
    SetW(kShotCountdown, 9);
    SetW(kFirstShot, 0);
    SetW(kHatchSpeed, 99);
    Weapon(r.mode);
    EXPECT_EQ(W(kState), r.state == 0 ? 1 : 4);
    EXPECT_EQ(W(kShots), r.shots);
    EXPECT_EQ(W(kShotPeriod), r.period);
    EXPECT_EQ(W(kTimer), r.timer);
    EXPECT_EQ(W(kShotCountdown), 0);
    EXPECT_EQ(W(kHatchSpeed), r.state == 0 ? 99 : r.third);
    // Mode 0 also stores the burst's full length when it arms the hatch: four shots give 4 here.
    // In the other cases the 0 poked above must survive.
    EXPECT_EQ(W(kFirstShot), r.state != 0 && r.mode == 0 ? r.shots : 0);
  }
}

// Each row sets up a moment when a volley is due and makes one call. The shots leave 16 pixels
// below the centre, 200 + 16 = 216, and the paired guns stand 16 pixels to either side, at 84 and
// 116.
TEST_F(ClassKTest, GunAndHatchShotsFollowModeAndStateByte) {
  const CodeSymbol kB = sym::FireEnemyBullet, kAlt = sym::FireEnemyBulletAlt, kV6 = sym::FireEnemyBulletVariant6;
  struct Row {
    uint32_t mode;
    bool b;
    bool gun;  // the gun step, else the hatch shot (hatch speed 10)
    std::vector<CodeSymbol> routine;
    std::vector<std::vector<int32_t>> shots;
    int32_t hatch_speed_after;
  };
  // The last column is the hatch speed after the shot. The bullet takes the word as it was, 10,
  // and the word then grows: by 2 in mode 1, and in mode 2 by 4 with the state byte set or 1
  // without. Mode 0 leaves it at 10, even when its shot flies at -5.
  const std::vector<Row> rows = {
      {0, true, true, {kB}, {{19, 100, 216, 10, 300, 5, 30, 0}}, 10},
      {0, false, true, {kB}, {{19, 100, 216, -5, 300, 3, 45, 0}}, 10},
      {1, true, true, {kB, kB}, {{18, 84, 216, 4, 300, 5, 24, 0}, {18, 116, 216, 4, 310, 5, 24, 0}}, 10},
      {2, false, true, {kB, kB}, {{18, 84, 216, -8, 300, 5, 32, 0}, {18, 116, 216, -8, 310, 5, 32, 0}}, 10},
      {2,
       true,
       true,
       {kAlt, kAlt},
       {{18, 84, 216, 2, 300, 9, 16, 3, 32, 0}, {18, 116, 216, 2, 310, 9, 16, 3, 32, 0}},
       10},
      {0, true, false, {kB}, {{18, 100, 216, 10, 300, 3, 40, 0}}, 10},
      {0, false, false, {kB}, {{18, 100, 216, -5, 300, 2, 55, 0}}, 10},
      {1, false, false, {kB}, {{19, 100, 216, 10, 300, 5, 24, 0}}, 12},
      {2, true, false, {kV6}, {{18, 100, 216, 10, 300, 7, 12, 3, 8, 0}}, 14},
      {2, false, false, {kV6}, {{18, 100, 216, 10, 300, 3, 24, 2, 4, 0}}, 11},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.mode << " " << r.b << " " << r.gun);
    SetGameWord(144, r.b ? kStateByte : 0);
    shots_.clear();
    SetW(kX, 100 << 16);
    SetW(kY, 200 << 16);
    SetW(kState, r.gun ? 1 : 4);
    SetW(kTimer, 0);
    SetW(kShotCountdown, 0);
    SetW(kShots, 3);
    // Equal to the shots left, which marks the shot as the first of its burst; mode 0 then takes a
    // fresh angle from the aim.
    SetW(kFirstShot, 3);
    SetW(kHatchFrame, 7);
    SetW(kHatchSpeed, 10);
    // The two guns hold separate angles in neighbouring words. Giving them 300 and 310 shows that
    // each gun reads its own.
    SetW(kAim, 300);
    SetW(kAim + 4, 310);
    aim_ = 300;
    Weapon(r.mode);
    ASSERT_EQ(shots_.size(), r.shots.size());
    for (size_t i = 0; i < shots_.size(); ++i) {
      EXPECT_EQ(shots_[i].routine, Addr(r.routine[i]));
      EXPECT_EQ(shots_[i].args, r.shots[i]) << i;
    }
    // A volley counts once, so the shots left fall from 3 to 2 even where two bullets were fired.
    EXPECT_EQ(W(kShots), 2);
    EXPECT_EQ(W(kHatchSpeed), r.hatch_speed_after);
  }
}

// The aim moves by one unit between shots: mode 0 must repeat 100, 100, 100, while mode 1 follows
// with 100, 101, 102.
TEST_F(ClassKTest, ModeZeroHatchBurstKeepsTheFirstAngle) {
  for (uint32_t mode : {0u, 1u}) {
    SCOPED_TRACE(mode);
    SetGameWord(144, kStateByte);
    shots_.clear();
    SetW(kY, 200 << 16);
    SetW(kState, mode == 0 ? 2 : 3);
    // This call only arms the hatch. It sets the pause, the period and the burst length, so the
    // words poked next have to come after it.
    Weapon(mode);
    SetW(kTimer, 0);
    SetW(kHatchFrame, 7);
    // With a period of 0 a shot falls due on each call. Three calls fit into both bursts, which
    // hold 4 shots in mode 0 and 3 in mode 1.
    SetW(kShotPeriod, 0);
    for (uint32_t f = 0; f < 3; ++f) {
      aim_ = 100 + f;
      Weapon(mode);
    }
    ASSERT_EQ(shots_.size(), 3u);
    for (uint32_t f = 0; f < 3; ++f) EXPECT_EQ(shots_[f].args[4], mode == 0 ? 100 : static_cast<int32_t>(100 + f));
  }
}

// Runs a whole gun volley. Calls 1 to 32 aim, call 33 fires, and the period of 10 puts ten waiting
// calls before the second shot on call 44.
TEST_F(ClassKTest, GunVolleyTimingAndTheBand) {
  SetGameWord(144, kStateByte);
  SetW(kY, 200 << 16);
  SetW(kState, 0);
  Weapon(0);  // burst 2, period 10, 32 frames of aiming
  std::vector<uint32_t> fired;
  for (uint32_t f = 1; f <= 60 && W(kState) == 1; ++f) {
    const size_t before = shots_.size();
    Weapon(0);
    if (shots_.size() != before) fired.push_back(f);
  }
  EXPECT_EQ(fired, (std::vector<uint32_t>{33, 44}));
  EXPECT_EQ(W(kState), 3);
  // One aim for each aiming frame and none while firing: the shots use the angle kept from the
  // last aim.
  EXPECT_EQ(aims_.size(), 32u);
  EXPECT_EQ(aims_[0], std::make_pair(0, 216));

  // Outside the band nothing runs, not even the timers.
  struct Row {
    uint32_t mode;
    int32_t y;
  };
  // The limits themselves lie outside the band: a centre exactly at 192, 160 or 144 for modes 0, 1
  // and 2, or at 320 in mode 0, leaves the pause at 5.
  for (const Row& r : {Row{0, 192}, Row{1, 160}, Row{2, 144}, Row{0, 320}}) {
    SCOPED_TRACE(r.y);
    SetW(kY, r.y << 16);
    SetW(kState, 4);
    SetW(kTimer, 5);
    Weapon(r.mode);
    EXPECT_EQ(W(kTimer), 5);
  }
  SetW(kY, 200 << 16);
  // Inside the band again, but in a state past the last one, 4: the routine must do nothing there
  // either.
  SetW(kState, 5);
  SetW(kTimer, 5);
  Weapon(1);
  EXPECT_EQ(W(kTimer), 5);
}

TEST_F(ClassKTest, HatchClosesInThePauseAndOpensBeforeTheVolley) {
  SetGameWord(144, kStateByte);
  SetW(kY, 200 << 16);
  SetW(kState, 4);
  SetW(kTimer, 2);
  SetW(kHatchFrame, 3);
  SetW(kHatchCountdown, 0);
  // A period of 1 means one waiting call between hatch steps. The pause counts down on each call
  // regardless, which is why the second call changes the timer but not the hatch.
  SetW(kHatchPeriod, 1);
  Weapon(1);
  EXPECT_EQ(W(kHatchFrame), 2);
  EXPECT_EQ(W(kTimer), 1);
  Weapon(1);  // the hatch steps every second frame
  EXPECT_EQ(W(kHatchFrame), 2);
  EXPECT_EQ(W(kTimer), 0);
  std::vector<int32_t> frames;
  for (uint32_t f = 0; f < 12; ++f) {
    Weapon(1);
    frames.push_back(W(kHatchFrame));
  }
  // Once the pause is over the hatch opens by one frame on every second call, from 2 up to 7, and
  // stays there. Frame 7 is fully open.
  EXPECT_EQ(frames, (std::vector<int32_t>{3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 7, 7}));
  EXPECT_FALSE(shots_.empty());
}

// Adds the recorders that the init, update and kill need, with switches to make the hit entry or
// the spawned movers fail.
class ClassKBodyTest : public ClassKTest {
 protected:
  explicit ClassKBodyTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ClassKTest(build) {
    for (CodeSymbol s : {sym::ScriptInterpreter, sym::EnlistObject, sym::ApplyLayerScroll, sym::PushSoundCommandC,
                         sym::SpawnPooledEffect, sym::SetObjectTarget, sym::AwardKillScore}) {
      RegisterRoutine(ThisImage(), s);
    }
    RegisterRoutine(ThisImage(), sym::RegisterHitEntry,
                    [this](PPCContext& c, uint8_t*) { c.r3 = entry_fails_ ? 0 : NewHitArea(1); });
    RegisterRoutine(ThisImage(), sym::SpawnDelayedEffect, [this](PPCContext& c, uint8_t*) {
      // Hands out movers until the allowance is used up and returns 0 from then on. The failed
      // results are recorded too, so the list length counts attempts.
      c.r3 = movers_left_-- > 0 ? Alloc(176) : 0;
      movers_.push_back(static_cast<uint32_t>(c.r3));
    });
    RegisterRoutine(ThisImage(), sym::SpawnLayerSprite, [this](PPCContext& c, uint8_t*) { c.r3 = blast_; });
    RegisterRoutine(ThisImage(), sym::SpawnEffect, [this](PPCContext& c, uint8_t*) {
      c.r3 = Alloc(32);
      effects_.push_back(static_cast<uint32_t>(c.r3));
    });
    // The init copies this type word into the work area at +12, where the drawing looks it up.
    Poke<uint32_t>(object_ + 4, 66);
  }
  // The heaps are emptied first so that repeated set-ups start alike. work_ must be read again
  // afterwards, because W and SetW would otherwise still address the earlier area.
  void Init() {
    FreeHeaps();
    Call(sym::UnitKInit, object_);
    work_ = Peek<uint32_t>(object_ + 2304);
  }
  void Update() { Call(sym::UnitKUpdate, object_); }
  bool entry_fails_ = false;
  int movers_left_ = 11;
  std::vector<uint32_t> movers_;
  uint32_t blast_ = 0;
  std::vector<uint32_t> effects_;
};

TEST_F(ClassKBodyTest, InitSetsUpByModeAndLeavesWithoutRoomOrEntry) {
  struct Row {
    uint32_t mode;
    int32_t hit_points;
    CodeSymbol weapon;
  };
  // Mode 3 has no weapon: its row's weapon field goes unread and the object's word is expected to
  // be 0. Clearing that word before each init keeps the previous row's pointer from showing
  // through.
  for (const Row& r : {Row{0, 1536, sym::UnitKFireMode0}, Row{1, 1536, sym::UnitKFireMode1},
                       Row{2, 1536, sym::UnitKFireMode2}, Row{3, 0, sym::UnitKInit}}) {
    SCOPED_TRACE(r.mode);
    SetGameWord(84, r.mode);
    Poke<uint32_t>(object_ + 72, 0);
    Poke<int32_t>(object_ + 100, 2);
    Init();
    ASSERT_NE(work_, 0u);
    EXPECT_EQ(W(12), 66);
    EXPECT_EQ(W(kHitPoints), r.hit_points);
    EXPECT_EQ(W(kStartHp), r.hit_points);
    EXPECT_EQ(Peek<uint32_t>(object_ + 72), r.mode < 3 ? Addr(r.weapon) : 0u);
    // The layer index is the spawn layer less one: 2 gives 1.
    EXPECT_EQ(W(48), 1);
    EXPECT_EQ(W(kState), 2);
    EXPECT_EQ(W(kSwing), 344);
    // The swing records are 72 bytes apart, so this is the phase of the ninth.
    EXPECT_EQ(W(kSwing + 72 * 8), 432);
    EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::UnitKUpdate));
    EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(sym::UnitKRelease));
    const uint32_t entry = W(kGroup);
    EXPECT_EQ(Peek<uint32_t>(entry + 36), work_);
    EXPECT_EQ(Peek<uint32_t>(entry + 8), 1u);
  }
  // The first pass fails the allocation, the second the hit entry. In both the object must be
  // enlisted once, and the marker 0x1111 must remain, which proves that no update routine was
  // installed.
  for (bool heap : {true, false}) {
    SCOPED_TRACE(heap);
    ClearCalls();
    entry_fails_ = !heap;
    Poke<uint32_t>(object_ + 64, 0x1111);
    if (heap) RegisterRoutine(ThisImage(), sym::AllocWorkBlocks, [](PPCContext& c, uint8_t*) { c.r3 = 0; });
    Init();
    // Puts the real allocator back, so that the second pass gets its work area and fails at the
    // hit entry alone.
    if (heap) UseModuleRoutine(sym::AllocWorkBlocks);
    EXPECT_EQ(CallsOf(sym::EnlistObject).size(), 1u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 64), 0x1111u);
    EXPECT_TRUE(CallsOf(sym::ScriptInterpreter).empty());
  }
}

TEST_F(ClassKBodyTest, ScriptMotionStoresTheWalkAndSwitchesHits) {
  struct Row {
    uint32_t event;
    int32_t speed, angle;
    int32_t walk_speed;
    uint32_t active;
  };
  // Event 4 switches the hits on and event 5 off. An angle of 512 or more stops the walk by
  // storing speed 0, yet the angle word itself is kept.
  for (const Row& r : {Row{0, 3, 511, 3, 7}, Row{3, 3, 512, 0, 7}, Row{4, 2, 10, 2, 1}, Row{5, 2, 10, 2, 0}}) {
    SCOPED_TRACE(r.event);
    // The 7 is neither on nor off, so an event that should not touch the flag leaves it
    // recognisable.
    Poke<uint32_t>(group_ + 8, 7);
    EXPECT_EQ(Call<uint32_t>(sym::UnitKScriptMotion, r.event, r.speed, r.angle, 0u, object_), 1u);
    EXPECT_EQ(W(kSpeed), r.walk_speed);
    EXPECT_EQ(W(kWalkAngle), r.angle);
    EXPECT_EQ(Peek<uint32_t>(group_ + 8), r.active);
  }
}

TEST_F(ClassKBodyTest, UpdateFlashesTurnsTheTurretAndLeavesOnceSeen) {
  const uint32_t box = Peek<uint32_t>(group_ + 28);
  SetW(kY, 100 << 16);
  SetW(kX, 100 << 16);
  SetW(kStartHp, 1536);
  // Hits on consecutive frames alternate the flash, from the neutral tint.
  std::vector<uint32_t> tints;
  for (uint32_t f = 0; f < 3; ++f) {
    // Set anew for each frame because the update uses up the hit bits; the calls further down set
    // none and expect no flash.
    Poke<uint32_t>(box + 20, 1);
    SetW(kHitPoints, 1536);
    Update();
    tints.push_back(WorkWord(kTint));
  }
  EXPECT_EQ(tints, (std::vector<uint32_t>{0x808080, 0xC0C000, 0x808080}));
  // A quarter of 1536 is 384, so 383 blinks red and 384 does not. Counter 0 falls in the lit part
  // of the blink, counter 2 in the dark part.
  for (const auto& [hp, counter, tint] :
       {std::tuple{383, 0u, 0xFF1010u}, std::tuple{383, 2u, 0x808080u}, std::tuple{384, 0u, 0x808080u}}) {
    SetW(kHitPoints, hp);
    SetWord(sym::StageFrameCounter, counter);
    Update();
    EXPECT_EQ(WorkWord(kTint), tint) << hp << " " << counter;
  }
  // The turret: a target of 100 clamps to 144.
  aim_ = 100;
  // The turret turns by 2 a frame and must not pass its target: 143 stops at 144 instead of going
  // on to 145.
  for (const auto& [from, to] :
       {std::pair{0u, 2u}, std::pair{143u, 144u}, std::pair{144u, 144u}, std::pair{300u, 298u}}) {
    SetW(kTurret, static_cast<int32_t>(from));
    Update();
    EXPECT_EQ(WorkWord(kTurret), to) << from;
  }
  // Standing: the first leg settles the short way round.
  SetW(kSpeed, 0);
  // The leg has a cycle of 32 frames and rests at 0. From 5 it steps back, from 17 it goes forward
  // because 15 steps are fewer than 17, and 31 wraps to 0.
  for (const auto& [from, to] : {std::pair{5, 4}, std::pair{17, 18}, std::pair{31, 0}, std::pair{0, 0}}) {
    SetW(kLimbs, from);
    // Makes the next step due at once; otherwise the countdown could hold the leg for some frames.
    SetW(kRestCountdown, 0);
    Update();
    EXPECT_EQ(W(kLimbs), to) << from;
  }
  // Below the screen before it was ever in: it stays; once seen it leaves.
  SetW(kVisited, 0);
  SetW(kY, 368 << 16);
  Update();
  EXPECT_TRUE(CallsOf(sym::EnlistObject).empty());
  SetW(kY, 100 << 16);
  Update();
  EXPECT_EQ(W(kVisited), 1);
  SetW(kY, 368 << 16);
  Update();
  EXPECT_EQ(CallsOf(sym::EnlistObject).size(), 1u);
  // Leaving also switches the hit area off, so the machine cannot be hit after it has been
  // enlisted for removal.
  EXPECT_EQ(Peek<uint32_t>(group_ + 8), 0u);
}

TEST_F(ClassKBodyTest, KillRunsTheDeathSequenceByMode) {
  // Fills the eleven debris entries of 40 bytes with known values: the speed 2 at +16 and the
  // angle 128 at +20, from which the first mover's velocity is worked out below.
  for (uint32_t i = 0; i < 11; ++i) {
    Poke<uint32_t>(Addr(sym::UnitKDebrisTable) + 40 * i, i + 1);
    Poke<uint32_t>(Addr(sym::UnitKDebrisTable) + 40 * i + 20, 128);
    Poke<int32_t>(Addr(sym::UnitKDebrisTable) + 40 * i + 16, 2);
  }
  Poke<int32_t>(object_ + 168, 100);
  Poke<int32_t>(object_ + 172, -1);
  Poke<int32_t>(object_ + 176, -1);
  const uint32_t player = Alloc(256);
  Poke<uint32_t>(player + 20, 1);
  struct Row {
    uint32_t mode;
    uint32_t source;
    size_t effects;
  };
  // The five extra effects appear in mode 0, and in mode 1 when the hit has no source; a kill by a
  // player in mode 1 spawns none.
  for (const Row& r : {Row{0, player, 5}, Row{1, player, 0}, Row{1, 0, 5}}) {
    SCOPED_TRACE(r.mode);
    ClearCalls();
    movers_.clear();
    // One fewer than the debris table has entries, so the eleventh spawn returns 0 and the
    // sequence has to carry on past it.
    movers_left_ = 10;
    blast_ = Alloc(48);
    SetGameWord(84, r.mode);
    SetW(48, 1);
    // At 0 hit points the machine is already dead: the hit returns 1 and awards nothing, so a kill
    // cannot be scored twice.
    SetW(kHitPoints, 0);
    EXPECT_EQ(Call<uint32_t>(sym::UnitKHit, Words({0, 5, r.source, 0, 0, 0, 0, 0}), 0u, work_), 1u);
    EXPECT_TRUE(CallsOf(sym::AwardKillScore).empty());
    SetW(kHitPoints, 5);
    Poke<uint32_t>(group_ + 8, 1);
    EXPECT_EQ(Call<uint32_t>(sym::UnitKHit, Words({0, 5, r.source, 0, 0, 0, 0, 0}), 0u, work_), 0u);
    EXPECT_EQ(CallsOf(sym::AwardKillScore)[0].r[2], 2600u);
    EXPECT_EQ(CallsOf(sym::SpawnPooledEffect).size(), 6u);
    // Follows from the 100 poked at object + 168: the pooled effects take one more, 101, and the
    // layer sprite one less, 99.
    EXPECT_EQ(CallsOf(sym::SpawnPooledEffect)[0].r[1], 101u);
    ASSERT_EQ(movers_.size(), 11u);
    EXPECT_EQ(movers_[10], 0u);
    EXPECT_EQ(CallsOf(sym::SetObjectTarget).size(), 11u);
    // The angle 256 is the entry's 128 plus a quarter turn of 128.
    EXPECT_EQ(Peek<int32_t>(movers_[0] + 40), 2 * GameSine(256) * 16);  // the sine table is 16.16
    EXPECT_EQ(CallsOf(sym::SpawnEffect).size(), r.effects);
    for (uint32_t e : effects_) EXPECT_EQ(Peek<uint32_t>(e + 16), 1u);
    effects_.clear();
    EXPECT_EQ(Peek<uint8_t>(blast_ + 24), 1u);
    EXPECT_EQ(CallsOf(sym::SpawnLayerSprite)[0].r[1], 99u);
    EXPECT_EQ(Peek<uint32_t>(group_ + 8), 0u);
    EXPECT_EQ(CallsOf(sym::EnlistObject).size(), 1u);
  }
}

// The killer's two words go to the record where the library's player
// records keep them (+168 and +184 in the first character's normal module).
class ClassKLibraryTest : public ClassKBodyTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  ClassKLibraryTest() : ClassKBodyTest(*GetParam()) {}
};

TEST_P(ClassKLibraryTest, AKillKeepsTheKillersWordsOfTheLibrarysRecord) {
  const AttackerWords& row = LibraryAttackerWords(GetParam());
  const uint32_t killer = Alloc(512);
  // Each word of the record holds 0x1000 plus its own offset, so a copied value tells which offset
  // it was read from.
  for (uint32_t k = 0; k < 128; ++k) Poke<uint32_t>(killer + 4 * k, 0x1000 + 4 * k);
  SetW(48, 1);
  SetW(kHitPoints, 5);
  Poke<uint32_t>(group_ + 8, 1);
  EXPECT_EQ(Call<uint32_t>(sym::UnitKHit, Words({0, 5, killer, 0, 0, 0, 0, 0}), 0u, work_), 0u);
  // The two words are stored in crossed order: b goes to +2328 and a to +2332.
  EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 0x1000u + row.b);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2332), 0x1000u + row.a);
}

INSTANTIATE_TEST_SUITE_P(Libraries, ClassKLibraryTest, ::testing::ValuesIn(AllBuilds()), BuildName);

TEST_F(ClassKBodyTest, DrawingPicksTheViewAndItsLooks) {
  // Group 3 gets a different, negative swing, so that a part which reads the wrong group lands
  // visibly elsewhere.
  for (uint32_t g = 0; g < 8; ++g) SetW(kSwing + 8 + 72 * g, g == 3 ? -19 : 190);
  SetW(kX, 100 << 16);
  SetW(kY, 50 << 16);
  SetWorkWord(kTint, 0x123456);
  SetW(kTurret, 300);
  Poke<uint32_t>(object_ + 2300, game_block_);
  SetGameWord(160, static_cast<uint32_t>(-0x18000));  // a camera x of -1.5: SX = x + 1.0
  struct Row {
    uint32_t type;
    size_t parts;
    uint32_t turret_id;
    uint32_t glow_header;
  };
  // The turret is drawn last in each view, and the tint reaches the second part. Type 70 matches
  // no view and must draw nothing.
  for (const Row& r :
       {Row{66, 12, 10443, 0x02060000}, Row{68, 12, 10443, 0x06060000}, Row{67, 14, 10487 + 6, 0}, Row{70, 0, 0, 0}}) {
    SCOPED_TRACE(r.type);
    drawn_.clear();
    SetW(12, static_cast<int32_t>(r.type));
    Call(sym::UnitKDraw, object_);
    ASSERT_EQ(drawn_.size(), r.parts);
    if (r.parts == 0) continue;
    EXPECT_EQ(drawn_.back().id, r.turret_id);
    EXPECT_EQ(Colour(drawn_[1]), 0x123456u);
    if (r.glow_header != 0) {
      EXPECT_EQ(Header(drawn_[0]), kEntryHeader | r.glow_header);
    }
  }
  // Type 66's third part: the swing of group 3 (-19 / 10 = -1) once in x,
  // twice in y.
  SetW(12, 66);
  drawn_.clear();
  Call(sym::UnitKDraw, object_);
  // The division rounds toward zero, so -19 / 10 gives -1, not -2. In x that makes 97 pixels less
  // one 65536th, and in y 70 pixels less two.
  EXPECT_EQ(drawn_[2].x, (100 + 1 - 4) * 65536 - 1);
  EXPECT_EQ(drawn_[2].y, (50 + 20) * 65536 - 2);
}

}  // namespace class_k_test
}  // namespace orvane::module
