// The small gunners: the spawn gate, the creation pairs and the eight inits
// with the mends for a full heap and a full hit-target pool, the script
// events, the frame step at the visible area's bounds, the aimed shot's
// table, the hit routine with its seed order and parting shots, the draw's
// directions, the eight types' timelines, and the rows per library.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/tests/enemy_fixture.h"
#include "xrt/kit/args.h"

namespace orvane::module::small_gunners_tests {
namespace {

// Runs the gunner routines by symbol on a guest object and its work area, with many of the
// routines they call replaced by doubles that log their arguments. A test gets its unit from
// Create, which runs the creation routine, or from Fly, which writes the work area by hand and
// skips creation. It then calls an update, the frame step, the shot, the hit or the draw, and
// reads the outcome from work words, object words and the logs. Fields such as aim_ and far_ are
// read when a double runs, so they may change between calls. GunnerBuildTest repeats the
// library-dependent parts for each build.
constexpr int32_t kPx = 0x10000;
// Byte offsets into the unit's work area of 144 bytes, one word each: kSerial at 140 is the last.
// Word 0 holds the object's address and has no name here. kX and kY must stay neighbours, because
// the hit box and the part record are handed the address of kX alone.
constexpr uint32_t kX = 8, kY = 12, kSpeed = 16, kHeading = 20, kAnimTick = 24, kAnimReload = 28, kAnimFrame = 32,
                   kFire = 36, kBurstInterval = 40, kTurnTimer = 44, kTurnInterval = 48, kState = 52, kTurnStep = 56,
                   kExit = 60, kGun = 64, kSpeedTimer = 68, kSpeedInterval = 72, kPhase = 76, kBurst = 80, kTurns = 84,
                   kAimInterval = 88, kUnseen = 96, kStage = 100, kDrift = 104, kHp = 108, kTint = 112, kFlash = 116,
                   kSeen = 120, kAttackerWord = 124, kAttacker = 128, kMode = 132, kTarget = 136, kSerial = 140;

// A bullet routine's call: shooter, kind, position, speed, angle, its two
// register words and its stack word.
struct Shot {
  // The fields follow the argument order: r3 to r10 fill shooter to b, and the ninth argument,
  // which has no register left, fills extra. A shot taken from the bullet pool uses the same
  // record with shooter, a, b and extra at 0, so check address before giving those fields a
  // meaning.
  uint32_t address, shooter, kind;
  int32_t x, y, speed;
  uint32_t angle, a, b, extra;
};

struct Spawned {
  // kind and depth come from the call's registers, the other values from the creation words in
  // memory, which is why depth and depth_word can be compared with each other. record is what the
  // double handed back, 0 when the caller got no effect to work on.
  uint32_t kind;
  int32_t depth, x, y;
  uint32_t depth_word, kind_word, record;
};

// The init leaves event at object + 76 and update at object + 64. While creation is still pending,
// + 64 holds the creation routine, so that one word tells the tests whether an init went through.
struct GunnerSymbols {
  CodeSymbol create, mirrored, init, event, update;
};
// Tests pick a type by its index here, 0 for A to 7 for H, often as a literal: Update(3) is D and
// Update(6) is G. Reordering the rows would silently move those tests to another type.
constexpr GunnerSymbols kGunners[8] = {
    {sym::SmallGunnerA_Create, sym::SmallGunnerA_CreateMirrored, sym::SmallGunnerA_Init, sym::SmallGunnerA_AnimEvent,
     sym::SmallGunnerA_Update},
    {sym::SmallGunnerB_Create, sym::SmallGunnerB_CreateMirrored, sym::SmallGunnerB_Init, sym::SmallGunner_AnimEventStop,
     sym::SmallGunnerB_Update},
    {sym::SmallGunnerC_Create, sym::SmallGunnerC_CreateMirrored, sym::SmallGunnerC_Init, sym::SmallGunnerC_AnimEvent,
     sym::SmallGunnerC_Update},
    {sym::SmallGunnerD_Create, sym::SmallGunnerD_CreateMirrored, sym::SmallGunnerD_Init,
     sym::SmallGunner_AnimEventStopD, sym::SmallGunnerD_Update},
    {sym::SmallGunnerE_Create, sym::SmallGunnerE_CreateMirrored, sym::SmallGunnerE_Init,
     sym::SmallGunner_AnimEventStopE, sym::SmallGunnerE_Update},
    {sym::SmallGunnerF_Create, sym::SmallGunnerF_CreateMirrored, sym::SmallGunnerF_Init,
     sym::SmallGunner_AnimEventStopF, sym::SmallGunnerF_Update},
    {sym::SmallGunnerG_Create, sym::SmallGunnerG_CreateMirrored, sym::SmallGunnerG_Init, sym::SmallGunnerG_AnimEvent,
     sym::SmallGunnerG_Update},
    {sym::SmallGunnerH_Create, sym::SmallGunnerH_CreateMirrored, sym::SmallGunnerH_Init,
     sym::SmallGunner_AnimEventStopH, sym::SmallGunnerH_Update},
};

// Work, SetWork, Entry and Box all go through work_, which is the base fixture's area until Create
// points it at the one the init took. The doubles are in place before a test body starts, and a
// test may register its own over one of them, as several do for AimAtTargetPlayer, RandomInt or an
// init.
class GunnerTest : public EnemyTest {
 protected:
  explicit GunnerTest(const BuildDescriptor& build = kSelaRuzareraBuild) : EnemyTest(build) {
    UseGameSineTable();
    // With a known seed a test can repeat a routine's draws on its own copy through Draw, then
    // compare both the values used and the seed left behind.
    SetWord(sym::RandomSeed, 0x2468ACE1);
    Poke<uint32_t>(object_ + 100, 2);  // the object's scroll layer: index 1
    RegisterRoutine(ThisImage(), sym::RegisterHitEntry, [this](PPCContext& c, uint8_t*) {
      // A full pool shows itself to the init as a returned 0. Only entries really handed out are
      // kept, so an empty entries_ means that no unit got a hit target, whether it never asked or
      // was turned down.
      const uint32_t entry = list_full_ ? 0 : NewHitArea(static_cast<uint32_t>(c.r3));
      if (entry) entries_.push_back(entry);
      c.r3 = entry;
    });
    // The script's first step raises one event with the course it sets.
    RegisterRoutine(ThisImage(), sym::ScriptInterpreter, [this](PPCContext& c, uint8_t*) {
      // The event routine is looked up at + 76 on each step and called only while the word at + 96
      // is set. An event that clears + 96 therefore ends its own script, and later steps leave the
      // speed and heading alone. Speed and heading go in as the second and third arguments, the
      // object as the fifth.
      const uint32_t event = Peek<uint32_t>(object_ + 76);
      if (event != 0 && Peek<uint32_t>(object_ + 96) != 0) {
        GuestContext g = Guest();
        g.Call<uint32_t>(event, 0u, script_speed_, script_heading_, 0u, object_);
      }
      c.r3 = 1;
    });
    RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer,
                    [this](PPCContext& c, uint8_t*) { c.r3 = static_cast<uint32_t>(aim_); });
    RegisterRoutine(ThisImage(), sym::AddObjectEmitter, [this](PPCContext& c, uint8_t*) {
      // The nine words are copied while the call runs, so the test does not depend on the caller's
      // block lasting any longer. The previous block is dropped first: part_block_ describes the
      // latest call only.
      part_block_.clear();
      for (uint32_t k = 0; k < 9; ++k) part_block_.push_back(Peek<uint32_t>(static_cast<uint32_t>(c.r4) + 4 * k));
      c.r3 = part_serial_;
    });
    // One double serves three fire routines. It captures the symbol it was registered for, and the
    // address stored in each Shot is all that tells the three apart in shots_.
    for (CodeSymbol fire : {sym::FireEnemyBulletChecked, sym::FireEnemyBullet, sym::FireEnemyBulletVariant5}) {
      RegisterRoutine(ThisImage(), fire, [this, fire](PPCContext& c, uint8_t* base) {
        shots_.push_back({Addr(fire), static_cast<uint32_t>(c.r3), static_cast<uint32_t>(c.r4),
                          static_cast<int32_t>(c.r5), static_cast<int32_t>(c.r6), static_cast<int32_t>(c.r7),
                          static_cast<uint32_t>(c.r8), static_cast<uint32_t>(c.r9), static_cast<uint32_t>(c.r10),
                          static_cast<uint32_t>(xrt::kit::detail::ReadPosition(c, base, 8))});
      });
    }
    RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& c, uint8_t*) {
      // The caller gets a real block of 108 bytes to write to, and its address is kept so that a
      // test can read the bullet's own fields afterwards. This call names no shooter; the object
      // turns up in the template's first word instead.
      const uint32_t bullet = Alloc(108);
      bullets_.push_back(bullet);
      shots_.push_back({Addr(sym::AllocBullet), 0, static_cast<uint32_t>(c.r3), static_cast<int32_t>(c.r4),
                        static_cast<int32_t>(c.r5), static_cast<int32_t>(c.r6), static_cast<uint32_t>(c.r7), 0, 0, 0});
      c.r3 = bullet;
    });
    RegisterRoutine(ThisImage(), sym::CopyBulletTemplate, [this](PPCContext& c, uint8_t*) {
      // Only the last template survives, so after a volley of three bullets the checks on
      // template_words_ speak for the third one.
      template_words_.clear();
      for (uint32_t k = 0; k < 18; ++k) template_words_.push_back(Peek<uint32_t>(static_cast<uint32_t>(c.r4) + 4 * k));
      c.r3 = 1;
    });
    // Builds the double for a spawn routine. With records false it hands back 0 every time, so
    // only SpawnDelayedEffect yields an effect the caller can write to, and effects_full_ turns
    // that one into a failing pool as well. The spawn is logged in either case, which keeps the
    // order of requests visible even when nothing was created.
    auto spawner = [this](bool records) {
      return [this, records](PPCContext& c, uint8_t*) {
        const uint32_t creation = Addr(sym::CreationWords);
        const uint32_t record = records && !effects_full_ ? Alloc(200) : 0;
        spawned_.push_back({static_cast<uint32_t>(c.r3), static_cast<int32_t>(c.r4), Peek<int32_t>(creation),
                            Peek<int32_t>(creation + 8), Peek<uint32_t>(creation + 12), Peek<uint32_t>(creation + 16),
                            record});
        c.r3 = record;
      };
    };
    RegisterRoutine(ThisImage(), sym::SpawnDelayedEffect, spawner(true));
    RegisterRoutine(ThisImage(), sym::SpawnPooledEffect, spawner(false));
    RegisterRoutine(ThisImage(), sym::SpawnEffect, spawner(false));
    RegisterRoutine(ThisImage(), sym::IsAwayFromPlayersBy, [this](PPCContext& c, uint8_t*) { c.r3 = far_; });
    // These take no lambda: the tests look only at how often and with which arguments they were
    // called, through CallsOf. Their effects do not happen, so the velocity and target of a
    // spawned effect have to be checked as arguments and not as words in its record.
    for (CodeSymbol symbol : {sym::EnlistObject, sym::SetVelocityFromAngle, sym::SetObjectTarget,
                              sym::SetObjectTargetTwoWords, sym::AwardKillScore, sym::PushSoundCommandB,
                              sym::SetObjectEmitterPosition, sym::DrawDirectionSpriteB}) {
      RegisterRoutine(ThisImage(), symbol);
    }
  }

  void SetStage(uint32_t stage) { SetGameWord(88, stage); }
  int32_t Work(uint32_t offset) { return static_cast<int32_t>(WorkWord(offset)); }
  void SetWork(uint32_t offset, int32_t value) { SetWorkWord(offset, static_cast<uint32_t>(value)); }
  // Counts since the last ClearCalls, so a test that wants the effect of one call has to clear
  // first. A unit enlists its object when it gives up: on a refused or failed creation, on leaving
  // and on being killed.
  size_t Enlisted() { return CallsOf(sym::EnlistObject).size(); }
  uint32_t Entry() { return Peek<uint32_t>(work_ + kTarget); }
  // Both addresses are followed afresh on every call. They mean something only once kTarget is
  // filled; after a creation that failed on the hit pool Entry is 0 and Box must not be used.
  uint32_t Box() { return Peek<uint32_t>(Entry() + 28); }

  // Runs creation routine `routine` on a fresh object, as the frame step
  // does on its first frame.
  uint32_t Create(CodeSymbol routine) {
    // Each creation starts from empty heaps, so rows in a loop cannot run out of work blocks. It
    // also means that a test of a full heap cannot go through here, since this would free the
    // blocks it had marked.
    FreeHeaps();
    entries_.clear();
    Poke<uint32_t>(object_ + 64, Addr(routine));
    // The event word is cleared so that the script double cannot run the event of an earlier unit
    // before the new init has stored its own.
    Poke<uint32_t>(object_ + 76, 0);
    Call(routine, object_);
    work_ = Peek<uint32_t>(object_ + 2304);
    return work_;
  }

  // A unit in flight in the fixture's work area: in sight at (120, 200)
  // pixels, with its hit target, course and mode.
  void Fly(uint32_t mode = 1) {
    // Zeroed words matter as much as the ones set below: the turn, speed and animation timers, the
    // phase and the state all start at 0, so a timer a test leaves alone has already run out on
    // the first update.
    for (uint32_t k = 0; k < 144; k += 4) SetWorkWord(k, 0);
    Poke<uint32_t>(object_ + 2304, work_);
    SetWorkWord(0, object_);
    SetWork(kX, 120 * kPx);
    SetWork(kY, 200 * kPx);
    SetWork(kAnimReload, 2);
    SetWork(kDrift, 2);
    SetWork(kHp, 64);
    SetWork(kMode, static_cast<int32_t>(mode));
    SetWorkWord(kTarget, NewHitArea(1));
    // Word 8 of the hit target reads 1 after a creation and 0 once the unit has left or been
    // killed. It is set here because no init ran to do it.
    Poke<uint32_t>(Entry() + 8, 1);
    // The player-state byte is set by default, so in the base library the shot's chance draw and
    // the extra 64 frames of waiting stay out of the way unless a test clears it.
    SetMode(mode, 1);
  }
  void Update(size_t type) { Call(kGunners[type].update, object_); }
  // The frames, from 1 to `frames`, on which the updates of `type` fired.
  std::vector<int> FiringFrames(size_t type, int frames) {
    std::vector<int> out;
    for (int frame = 1; frame <= frames; ++frame) {
      const size_t before = shots_.size();
      Update(type);
      if (shots_.size() != before) out.push_back(frame);
    }
    return out;
  }

  std::vector<Shot> ShotsBy(CodeSymbol routine) {
    std::vector<Shot> out;
    for (const Shot& s : shots_) {
      if (s.address == Addr(routine)) out.push_back(s);
    }
    return out;
  }

  // Both are switches for failure paths: list_full_ makes the hit pool answer 0, effects_full_ the
  // delayed effects.
  bool list_full_ = false, effects_full_ = false;
  std::vector<uint32_t> draws_;  // what a RandomInt double was asked
  uint32_t draw_ = 0;
  int32_t script_speed_ = 40, script_heading_ = 0, aim_ = 100;
  uint32_t part_serial_ = 7, far_ = 1;
  std::vector<uint32_t> entries_, part_block_, bullets_, template_words_;
  std::vector<Shot> shots_;
  std::vector<Spawned> spawned_;
};

class GunnerBuildTest : public GunnerTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  GunnerBuildTest() : GunnerTest(*GetParam()) {}
};

// ---- Creation ----------------------------------------------------------------

TEST_F(GunnerTest, TheGateHoldsBackGunnersWhileTheStageHoldsItsFire) {
  struct Row {
    uint32_t stage, veto, hold_b, third;
    bool refused;
  };
  // Each stage listens to its own word. Stage 0 is refused by a veto of 2, but not by a veto of 1
  // or by the third word; stage 2 by hold B alone; stage 4 by the third word and not by the other
  // two. Stages 1 and 5 pass with all three set.
  for (const Row& row : {Row{0, 2, 0, 0, true}, Row{2, 0, 1, 0, true}, Row{3, 2, 1, 0, true}, Row{1, 2, 1, 1, false},
                         Row{0, 1, 0, 0, false}, Row{4, 2, 1, 0, false}, Row{4, 0, 0, 1, true}, Row{0, 0, 0, 1, false},
                         Row{5, 2, 1, 1, false}}) {
    SCOPED_TRACE(testing::Message() << "stage " << row.stage << " veto " << row.veto << " hold " << row.hold_b
                                    << " third " << row.third);
    ClearCalls();
    SetStage(row.stage);
    SetWord(sym::SpawnVetoWord, row.veto);
    SetWord(sym::ShotHoldWordB, row.hold_b);
    SetWord(sym::ThirdHoldWord, row.third);
    EXPECT_EQ(Call<uint32_t>(sym::SmallGunner_SpawnGate, object_), row.refused ? 0u : 1u);
    // Checked before the Create below, whose own pass through the gate enlists a refused unit once
    // more.
    EXPECT_EQ(Enlisted(), row.refused ? 1u : 0u);

    // A refused creation takes no work area and no hit target.
    Create(sym::SmallGunnerA_Create);
    EXPECT_EQ(entries_.empty(), row.refused);
    EXPECT_EQ(Peek<uint32_t>(object_ + 64), row.refused ? Addr(sym::SmallGunnerA_Create) : Addr(kGunners[0].update));
  }
}

// One expected state after creation. gun and exit depend on the aim and heading the test fixes
// before the loop; the remaining columns are the type's counters and intervals, where 0 also
// stands for a word the type leaves unused at creation.
struct InitRow {
  size_t type;
  uint32_t mode;
  uint8_t state_byte;
  int32_t gun, exit;
  int32_t turn_interval, turns, burst, burst_interval, aim_interval, speed_interval;
};

TEST_F(GunnerTest, EachInitSetsUpItsTypeByModeAndPlayerState) {
  // Directions use 512 units to the circle. B, D and F keep only multiples of 32: 0x57 is 87, and
  // 87 & 480 is 64, or 0x40. Their exit fits the heading reversed in the same steps: 0x1A5 rounds
  // down to 0x1A0, half a turn of 0x100 more is 0x2A0, and the low 9 bits leave 0xA0.
  aim_ = 0x57;  // the gun snaps to 0x40
  script_heading_ = 0x1A5;
  for (const InitRow& row :
       {InitRow{0, 1, 1, 0x57, 0, 4, 50, 2, 0, 0, 0}, InitRow{0, 0, 0, 0x57, 0, 4, 50, 1, 0, 0, 0},
        InitRow{1, 1, 1, 0x40, 0xA0, 4, 32, 4, 4, 80, 2}, InitRow{1, 2, 0, 0x40, 0xA0, 4, 32, 4, 68, 80, 2},
        InitRow{1, 0, 0, 0x40, 0xA0, 4, 32, 4, 4, 80, 2}, InitRow{2, 1, 0, 0x57, 0, 0, 0, 0, 0, 0, 0},
        InitRow{3, 2, 1, 0x40, 0xA0, 0, 0, 0, 0, 0, 2}, InitRow{4, 1, 1, 0x57, 0, 1, 10, 0, 0, 0, 2},
        InitRow{5, 1, 1, 0x40, 0xA0, 2, 0, 0, 0, 0, 2}, InitRow{6, 1, 1, 0, 0, 2, 50, 0, 0, 0, 0},
        InitRow{7, 2, 0, 0, 0, 2, 50, 0, 0, 0, 0}}) {
    SCOPED_TRACE(testing::Message() << "type " << row.type << " mode " << row.mode << " byte " << int(row.state_byte));
    SetMode(row.mode, row.state_byte);
    SetStage(1);
    // The wait starts at 36 and loses a sixteenth of this word: 0x50 / 16 is 5, which gives the 31
    // expected for kFire, or 95 with the held-back 64 frames.
    SetWord(sym::DifficultyLevel, 0x50);  // 5 frames off the first wait
    Poke<int32_t>(object_ + 32, 30 * kPx);
    Poke<int32_t>(object_ + 36, -8 * kPx);
    Poke<int32_t>(object_ + 184, 4);  // the depth offset
    // Preset to 1 so that the 0 expected afterwards proves that the init cleared the word.
    Poke<uint32_t>(object_ + 12, 1);
    ClearCalls();
    const uint32_t w = Create(kGunners[row.type].create);
    ASSERT_NE(w, 0u);
    // The longer wait needs both a clear player-state byte and a mode other than 0. Type B's burst
    // interval follows the same rule, which is why its rows read 4, 68 and 4 for modes 1, 2 and 0.
    const bool held = row.state_byte == 0 && row.mode != 0;

    EXPECT_EQ(WorkWord(0), object_);
    EXPECT_EQ(Peek<uint32_t>(object_ + 12), 0u);
    EXPECT_EQ(Peek<int32_t>(object_ + 168), 130);
    EXPECT_EQ(Peek<uint32_t>(object_ + 76), Addr(kGunners[row.type].event));
    EXPECT_EQ(Work(kSpeed), 40);
    EXPECT_EQ(Work(kHeading), 0x1A5);
    EXPECT_EQ(Work(kX), 30 * kPx);
    EXPECT_EQ(Work(kY), -8 * kPx);
    EXPECT_EQ(Work(kStage), 1);
    EXPECT_EQ(Work(kGun), row.gun);
    EXPECT_EQ(Work(kExit), row.exit);
    EXPECT_EQ(Work(kHp), 64);
    EXPECT_EQ(Work(kFire), 31 + (held ? 64 : 0));
    EXPECT_EQ(Work(kTurnInterval), row.turn_interval);
    EXPECT_EQ(Work(kTurnTimer), row.turn_interval);
    EXPECT_EQ(Work(kTurns), row.turns);
    EXPECT_EQ(Work(kBurst), row.burst);
    EXPECT_EQ(Work(kBurstInterval), row.burst_interval);
    EXPECT_EQ(Work(kAimInterval), row.aim_interval);
    EXPECT_EQ(Work(kSpeedInterval), row.speed_interval);
    // Types that change their speed start with the timer at 1, not at the interval of 2, so their
    // first change comes sooner than the later ones.
    EXPECT_EQ(Work(kSpeedTimer), row.speed_interval != 0 ? 1 : 0);
    EXPECT_EQ(Work(kAnimReload), 2);
    EXPECT_EQ(Work(kDrift), 2);
    EXPECT_EQ(Work(kMode), static_cast<int32_t>(row.mode));
    EXPECT_EQ(WorkWord(kTint), 0u);

    // One box of 18 pixels each way in layer 0 that follows x, y.
    ASSERT_EQ(entries_.size(), 1u);
    EXPECT_EQ(CallsOf(sym::RegisterHitEntry)[0].r[0], 1u);
    EXPECT_EQ(CallsOf(sym::RegisterHitEntry)[0].r[1], 0u);
    EXPECT_EQ(WorkWord(kTarget), entries_[0]);
    EXPECT_EQ(Peek<uint32_t>(Entry() + 8), 1u);
    EXPECT_EQ(Peek<uint32_t>(Entry() + 32), Addr(sym::SmallGunner_OnHit));
    EXPECT_EQ(Peek<uint32_t>(Entry() + 36), w);
    EXPECT_EQ(Peek<uint32_t>(Box() + 24), 1u);
    EXPECT_EQ(Peek<uint32_t>(Box() + 28), 1u);
    for (uint32_t k : {32u, 36u, 40u, 44u}) EXPECT_EQ(Peek<uint32_t>(Box() + k), 18u) << k;
    EXPECT_EQ(Peek<uint32_t>(Box() + 60), w + kX);

    EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(kGunners[row.type].update));
    EXPECT_EQ(Peek<uint32_t>(object_ + 68), Addr(sym::SmallGunner_Draw));
    EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(sym::SmallGunner_OnRelease));
    EXPECT_EQ(WorkWord(kSerial), part_serial_);
    EXPECT_EQ(Enlisted(), 0u);
  }
}

TEST_F(GunnerTest, ThePartRecordTakesItsKindAndDepthByStage) {
  struct Row {
    uint32_t stage, kind;
    int32_t depth;
  };
  for (const Row& row :
       {Row{0, 0, 134}, Row{1, 0, 134}, Row{2, 3, 133}, Row{3, 3, 133}, Row{4, 0, 133}, Row{5, 0, 134}}) {
    SCOPED_TRACE(row.stage);
    SetStage(row.stage);
    Poke<int32_t>(object_ + 184, 4);
    DirtyStack();  // the block goes out zeroed but for its words
    const uint32_t w = Create(sym::SmallGunnerC_Create);
    ASSERT_EQ(part_block_.size(), 9u);
    // Two of the nine words are addresses into the work area, of the position and of the gun, so
    // the block stays tied to that area and does not carry the values themselves. The other six
    // words besides kind, position, depth and gun would be wrong if the block went out with stack
    // leftovers.
    const std::vector<uint32_t> expected = {row.kind, w + kX,   0, 0, static_cast<uint32_t>(row.depth),
                                            0,        w + kGun, 0, 0};
    EXPECT_EQ(part_block_, expected);
  }
}

TEST_F(GunnerTest, TheFirstWaitShortensWithTheIntensityWord) {
  struct Row {
    uint32_t level, mode;
    uint8_t state_byte;
    int32_t wait;
  };
  // The level is divided by 16 as an unsigned number: 0x240 gives 36 and a wait of exactly 0, and
  // 0xFFFFFFF0 gives 0x0FFFFFFF and not -1. The result is not held at 0, so the last row ends far
  // below it. The 64 frames for a clear byte are added on top, as 0 + 64 shows.
  for (const Row& row : {Row{0, 1, 1, 36}, Row{0, 1, 0, 100}, Row{0, 0, 0, 36}, Row{0x240, 2, 1, 0},
                         Row{0x240, 2, 0, 64}, Row{0xFFFFFFF0, 1, 1, 36 - 0x0FFFFFFF}}) {
    SCOPED_TRACE(row.level);
    SetMode(row.mode, row.state_byte);
    SetWord(sym::DifficultyLevel, row.level);
    Create(sym::SmallGunnerH_Create);
    EXPECT_EQ(Work(kFire), row.wait);
  }
}

TEST_F(GunnerTest, MirroredCreationMirrorsOnlyX) {
  script_heading_ = 0x60;
  aim_ = 0x30;
  struct Row {
    CodeSymbol routine;
    int32_t x, gun;
  };
  for (const Row& row :
       {Row{sym::SmallGunnerA_CreateMirrored, 288 * kPx, 0x30}, Row{sym::SmallGunnerF_CreateMirrored, 208 * kPx, 0x20},
        Row{sym::SmallGunnerA_Create, 32 * kPx, 0x30}}) {
    Poke<int32_t>(object_ + 32, 32 * kPx);
    Create(row.routine);
    EXPECT_EQ(Work(kX), row.x);
    EXPECT_EQ(Work(kHeading), 0x60);
    EXPECT_EQ(Work(kGun), row.gun);
  }
}

// The creation routines run the init at its type's symbol, where the common
// build's libraries keep their family's init.
TEST_F(GunnerTest, CreationRunsTheInitAtItsSymbol) {
  struct Row {
    CodeSymbol create, init;
  };
  for (const Row& row : {Row{sym::SmallGunnerF_Create, sym::SmallGunnerF_Init},
                         Row{sym::SmallGunnerF_CreateMirrored, sym::SmallGunnerF_Init},
                         Row{sym::SmallGunnerH_Create, sym::SmallGunnerH_Init},
                         Row{sym::SmallGunnerH_CreateMirrored, sym::SmallGunnerH_Init}}) {
    std::vector<uint32_t> inits;
    // The double stands in for the whole init and notes the object it was given. It captures the
    // row's own vector, so every row registers it again, also where the same init symbol comes
    // twice.
    RegisterRoutine(ThisImage(), row.init, [&inits](PPCContext& c, uint8_t*) {
      inits.push_back(static_cast<uint32_t>(c.r3));
      c.r3 = 0;  // no work area: nothing to mirror
    });
    Create(row.create);
    EXPECT_EQ(inits, std::vector<uint32_t>{object_});
  }
}

// Type F's creation routines ask the gate once more after the init.
TEST_F(GunnerTest, TypeFAsksTheGateAgain) {
  SetStage(0);
  Create(sym::SmallGunnerF_Create);
  EXPECT_EQ(Enlisted(), 0u);
  // A gate that refuses the second time enlists the new unit.
  RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer, [this](PPCContext& c, uint8_t*) {
    SetWord(sym::SpawnVetoWord, 2);
    c.r3 = 0;
  });
  ClearCalls();
  Create(sym::SmallGunnerF_CreateMirrored);
  EXPECT_NE(WorkWord(kTarget), 0u);
  EXPECT_EQ(Enlisted(), 1u);
}

// Without a work area or a hit target the unit is enlisted at once and
// installs nothing more.
TEST_F(GunnerTest, AFullHeapOrAFullHitPoolEndsTheUnit) {
  FreeHeaps();
  // Marking every block of the map as taken makes the work area allocation fail. The creation
  // routine is called directly because Create would free the map again.
  std::memset(HostOf(Addr(sym::WorkBlockMap)), 1, 1500);
  Poke<uint32_t>(object_ + 64, Addr(sym::SmallGunnerA_CreateMirrored));
  Call(sym::SmallGunnerA_CreateMirrored, object_);
  EXPECT_EQ(Enlisted(), 1u);
  EXPECT_TRUE(entries_.empty());
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::SmallGunnerA_CreateMirrored));

  ClearCalls();
  list_full_ = true;
  Poke<int32_t>(object_ + 32, 32 * kPx);
  // Create frees the heaps, so this time the work area is there and only the hit target is
  // missing. The unit must stop in between: x stays unmirrored, the release routine at + 84 is not
  // installed and no part is added.
  Create(sym::SmallGunnerB_CreateMirrored);
  EXPECT_EQ(Enlisted(), 1u);
  EXPECT_EQ(WorkWord(kTarget), 0u);
  EXPECT_EQ(Work(kX), 32 * kPx);  // nothing mirrored
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::SmallGunnerB_CreateMirrored));
  EXPECT_EQ(Peek<uint32_t>(object_ + 84), 0u);
  EXPECT_TRUE(CallsOf(sym::AddObjectEmitter).empty());
}

TEST_F(GunnerTest, ScriptEventsSetTheCourseAndEndTheScript) {
  struct Row {
    CodeSymbol event;
    int32_t heading;
    uint32_t running, engaged;
  };
  for (const Row& row :
       {Row{sym::SmallGunnerA_AnimEvent, 511, 1, 0}, Row{sym::SmallGunnerA_AnimEvent, 512, 0, 0},
        Row{sym::SmallGunnerC_AnimEvent, 600, 1, 0}, Row{sym::SmallGunnerG_AnimEvent, 100, 1, 0},
        Row{sym::SmallGunnerG_AnimEvent, 0x210, 0, 1}, Row{sym::SmallGunner_AnimEventStop, 3, 0, 0},
        Row{sym::SmallGunner_AnimEventStopD, 3, 0, 0}, Row{sym::SmallGunner_AnimEventStopE, 3, 0, 0},
        Row{sym::SmallGunner_AnimEventStopF, 3, 0, 0}, Row{sym::SmallGunner_AnimEventStopH, 3, 0, 0}}) {
    SCOPED_TRACE(row.heading);
    Fly();
    SetWork(kState, 0);
    Poke<uint32_t>(object_ + 96, 1);
    EXPECT_EQ(Call<uint32_t>(row.event, 4u, 24, row.heading, 0u, object_), 1u);
    EXPECT_EQ(Work(kSpeed), 24);
    EXPECT_EQ(Work(kHeading), row.heading);
    EXPECT_EQ(Peek<uint32_t>(object_ + 96), row.running);
    EXPECT_EQ(WorkWord(kState), row.engaged);
  }
}

// ---- The frame step --------------------------------------------------------

TEST_F(GunnerTest, TheFrameStepLeavesAtTheVisibleAreasBounds) {
  struct Row {
    int32_t x, y, layer_offset;
    bool inside;
  };
  for (const Row& row :
       {Row{100 * kPx, -0x100000, 0, false}, Row{100 * kPx, -0xFFFFF, 0, true}, Row{100 * kPx, 0x1500000, 0, false},
        Row{100 * kPx, 0x14FFFFF, 0, true}, Row{-0x380000, 100 * kPx, 0, false}, Row{-0x37FFFF, 100 * kPx, 0, true},
        Row{0x1280000, 100 * kPx, 0, false}, Row{0x127FFFF, 100 * kPx, 0, true},
        Row{0x1180000, 100 * kPx, 0x100000, false}, Row{0x1180000, 100 * kPx, 0xFFFFF, true}}) {
    SCOPED_TRACE(testing::Message() << row.x << " " << row.y);
    // Being outside ends only a unit that has been seen. One that has not come in yet stays alive
    // and counts the frame in kUnseen, so units may start beyond the edge.
    for (uint32_t seen : {0u, 1u}) {
      Fly();
      ClearCalls();
      SetGameWord(228, static_cast<uint32_t>(row.layer_offset));
      SetWork(kX, row.x);
      SetWork(kY, row.y);
      SetWorkWord(kSeen, seen);
      const bool leaves = !row.inside && seen == 1;
      EXPECT_EQ(Call<uint32_t>(sym::SmallGunner_Step, object_, work_), leaves ? 0u : 1u);
      EXPECT_EQ(Enlisted(), leaves ? 1u : 0u);
      EXPECT_EQ(Peek<uint32_t>(Entry() + 8), leaves ? 0u : 1u);
      EXPECT_EQ(WorkWord(kSeen), row.inside ? 1u : seen);
      EXPECT_EQ(Work(kUnseen), row.inside || seen == 1 ? 0 : 1);
    }
  }
}

TEST_F(GunnerTest, AUnitThatNeverCameInLeavesAfter300Frames) {
  Fly();
  SetWork(kY, -40 * kPx);
  Poke<uint32_t>(Entry() + 8, 1);
  // At y = -40 pixels the unit is outside and unseen, so each step adds one to its count. The
  // first 299 calls must return 1; the next, number 300, gives up and also switches the hit target
  // off.
  for (int frame = 1; frame < 300; ++frame) ASSERT_EQ(Call<uint32_t>(sym::SmallGunner_Step, object_, work_), 1u);
  EXPECT_EQ(Enlisted(), 0u);
  EXPECT_EQ(Call<uint32_t>(sym::SmallGunner_Step, object_, work_), 0u);
  EXPECT_EQ(Enlisted(), 1u);
  EXPECT_EQ(Peek<uint32_t>(Entry() + 8), 0u);
}

TEST_F(GunnerTest, TheFrameStepFlashesOnHitsAndAnimates) {
  struct Row {
    uint32_t flags;
    int32_t count;
    uint32_t tint;
    int32_t count_after;
  };
  // Flags 0x1 and 0x800 count as hits, 0x400 does not. On a hit the bright tint goes with an odd
  // count before the step, so a stream of hits blinks: counts 0, 1 and 2 give plain, bright and
  // plain. The box's flags are cleared on each step, or one hit would flash again on the next
  // frame.
  for (const Row& row : {Row{0x1, 0, 0x808080, 1}, Row{0x1, 1, 0xC0C000, 2}, Row{0x800, 3, 0xC0C000, 4},
                         Row{0x400, 1, 0x808080, 1}, Row{0, 1, 0x808080, 1}}) {
    SCOPED_TRACE(row.flags);
    Fly();
    SetWork(kFlash, row.count);
    Poke<uint32_t>(Box() + 20, row.flags);
    Call<uint32_t>(sym::SmallGunner_Step, object_, work_);
    EXPECT_EQ(WorkWord(kTint), row.tint);
    EXPECT_EQ(Work(kFlash), row.count_after);
    EXPECT_EQ(Peek<uint32_t>(Box() + 20), 0u);
    EXPECT_EQ(WorkWord(0), object_);
  }
  // A new frame every third frame, 0 to 5.
  Fly();
  // The reload of 2 makes a picture last three frames: one step changes it, two more count the
  // timer down. As the timer starts at 0, the very first step already moves from picture 0 to 1.
  std::vector<int32_t> frames;
  for (int k = 0; k < 19; ++k) {
    Call<uint32_t>(sym::SmallGunner_Step, object_, work_);
    frames.push_back(Work(kAnimFrame));
  }
  EXPECT_EQ(frames, (std::vector<int32_t>{1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 0, 0, 0, 1}));
}

// ---- The aimed shot ----------------------------------------------------------

TEST_F(GunnerTest, TheShotFollowsTheModeStageAndPlayerState) {
  // Replaces the random numbers by the row's value and records each range asked for. That way the
  // rows check not only the shot but also that no number is drawn where the outcome does not
  // depend on chance, which would shift every later draw.
  RegisterRoutine(ThisImage(), sym::RandomInt, [this](PPCContext& c, uint8_t*) {
    draws_.push_back(static_cast<uint32_t>(c.r3));
    c.r3 = draw_;
  });
  struct Row {
    uint32_t mode, stage;
    uint8_t state_byte;
    int32_t y;
    uint32_t draw;
    std::vector<uint32_t> asked;
    CodeSymbol routine;  // the symbol the shot goes to, none for no shot
    int32_t value;
    uint32_t kind;
  };
  // Only a marker for "no shot": the routine under test is never the target of its own shot, so
  // its symbol cannot be mistaken for a real one.
  const CodeSymbol none = sym::SmallGunner_FireShot;
  // All rows pass a speed of 20. With the byte set, mode 0 keeps it, mode 1 takes off 14 and mode
  // 2 takes off 6. With it clear, most cases fire only on a draw of 0, mode 2 needs y at 160
  // pixels or more before it even draws, and mode 1 on stage 4 fires without a draw. Mode 3 never
  // fires. Kind 15 belongs to stages 0 and 1, kind 18 to the later ones.
  const std::vector<Row> rows = {
      {0, 1, 1, 0, 0, {}, sym::FireEnemyBulletChecked, 20, 15},
      {0, 0, 0, 0, 0, {3}, sym::FireEnemyBulletChecked, -15, 15},
      {0, 2, 0, 0, 0, {6}, sym::FireEnemyBulletChecked, -15, 18},
      {0, 2, 0, 0, 1, {6}, none, 0, 0},
      {1, 3, 1, 0, 0, {}, sym::FireEnemyBulletChecked, 6, 18},
      {1, 4, 0, 0, 1, {}, sym::FireEnemyBulletChecked, 11, 18},
      {1, 1, 0, 0, 0, {4}, sym::FireEnemyBulletChecked, 6, 15},
      {1, 1, 0, 0, 2, {4}, none, 0, 0},
      {2, 0, 1, 0, 0, {}, sym::FireEnemyBulletVariant5, 14, 15},
      {2, 0, 0, 0x9FFFFF, 0, {}, none, 0, 0},
      {2, 5, 0, 0xA00000, 0, {3}, sym::FireEnemyBulletVariant5, -6, 18},
      {2, 5, 0, 0xA00000, 3, {3}, none, 0, 0},
      {3, 0, 1, 0, 0, {}, none, 0, 0},
      {3, 0, 0, 0xA00000, 0, {}, none, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "mode " << row.mode << " stage " << row.stage << " byte " << int(row.state_byte)
                                    << " draw " << row.draw);
    Fly(row.mode);
    SetMode(row.mode, row.state_byte);
    SetWork(kStage, static_cast<int32_t>(row.stage));
    shots_.clear();
    draws_.clear();
    draw_ = row.draw;
    Call(sym::SmallGunner_FireShot, work_, object_, 5 * kPx, row.y, 20, 77u);
    EXPECT_EQ(draws_, row.asked);
    if (Addr(row.routine) == Addr(none)) {
      EXPECT_TRUE(shots_.empty());
      continue;
    }
    ASSERT_EQ(shots_.size(), 1u);
    const Shot& s = shots_[0];
    EXPECT_EQ(s.address, Addr(row.routine));
    EXPECT_EQ(s.shooter, object_);
    EXPECT_EQ(s.kind, row.kind);
    EXPECT_EQ(s.x, 5 * kPx);
    EXPECT_EQ(s.y, row.y);
    EXPECT_EQ(s.speed, row.value);
    EXPECT_EQ(s.angle, 77u);
    const bool burst = Addr(row.routine) == Addr(sym::FireEnemyBulletVariant5);
    EXPECT_EQ(s.a, burst ? 2u : 0u);
    if (burst) {
      EXPECT_EQ(s.b, 3u);
      EXPECT_EQ(s.extra, 0u);
    }
  }
}

// ---- The hit routine ---------------------------------------------------------

TEST_F(GunnerTest, HitsThatDoNotKillKeepTheBox) {
  struct Row {
    uint32_t flags;
    int32_t hp, damage, hp_after;
  };
  // The unit has 64 points, so 63 of damage leaves 1 and the unit alive. Flag 0x400 does no damage
  // even with 80. A unit already at 0 or below ignores further hits, so it cannot be killed and
  // scored twice. A return of 1 keeps the box.
  for (const Row& row : {Row{0x400, 64, 80, 64}, Row{0x1, 0, 5, 0}, Row{0x1, -3, 5, -3}, Row{0x1, 64, 63, 1}}) {
    SCOPED_TRACE(row.hp);
    Fly();
    ClearCalls();
    SetWork(kHp, row.hp);
    const uint32_t hit = Words({row.flags, static_cast<uint32_t>(row.damage), 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(Call<uint32_t>(sym::SmallGunner_OnHit, hit, Box() + 24, work_), 1u);
    EXPECT_EQ(Work(kHp), row.hp_after);
    EXPECT_TRUE(CallsOf(sym::AwardKillScore).empty());
    EXPECT_EQ(Enlisted(), 0u);
  }
}

TEST_F(GunnerTest, AKillBurstsInOrderWithTheSeed) {
  const uint32_t player = PlayerRecord(0);
  // Three different values are planted in the attacker's record so that each copy can be traced to
  // its source: + 164 ends up at object + 2328 and + 176 at object + 2332.
  Poke<uint32_t>(player + 20, 0);  // no chain word: the explosion follows
  Poke<uint32_t>(player + 164, 0x1640);
  Poke<uint32_t>(player + 176, 0x1760);
  for (uint32_t stage : {1u, 3u}) {
    SCOPED_TRACE(stage);
    Fly(0);
    ClearCalls();
    spawned_.clear();
    SetWork(kStage, static_cast<int32_t>(stage));
    SetWork(kSpeed, 40);
    SetWork(kHeading, 100);
    Poke<int32_t>(object_ + 168, 130);
    Poke<int32_t>(object_ + 184, 2);
    Poke<uint32_t>(object_ + 12, 9);
    uint32_t seed = WordAt(sym::RandomSeed);
    // The draws are repeated here in the routine's own order, since each one moves the seed. The
    // debris is pushed at least 4 steps off the heading: a draw of 7 gives 0 and then 4, a draw of
    // 6 gives -1 and then -5. A step is 4 units of angle.
    int32_t d = static_cast<int32_t>(Draw(seed, 14)) - 7;
    d += d >= 0 ? 4 : -4;
    const int32_t r = 100 + 2 * (static_cast<int32_t>(Draw(seed, 63)) - 32);
    // The third number is drawn only below stage 3. Comparing the seed after the call therefore
    // also catches a draw too many on stage 3.
    const int32_t spread = stage <= 2 ? static_cast<int32_t>(Draw(seed, 16)) : 0;

    const uint32_t hit = Words({0x1, 70, player, 0, 0, 0, 0, 0});
    EXPECT_EQ(Call<uint32_t>(sym::SmallGunner_OnHit, hit, Box() + 24, work_), 0u);
    EXPECT_EQ(WordAt(sym::RandomSeed), seed);
    EXPECT_EQ(WorkWord(kAttackerWord), 0u);
    EXPECT_EQ(WorkWord(kAttacker), player);
    EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 0x1640u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 2332), 0x1760u);
    EXPECT_EQ(Peek<uint32_t>(Entry() + 8), 0u);
    ASSERT_EQ(CallsOf(sym::AwardKillScore).size(), 1u);
    EXPECT_EQ(CallsOf(sym::AwardKillScore)[0].r[2], 240u);
    const auto sound = CallsOf(sym::PushSoundCommandB);
    ASSERT_EQ(sound.size(), 1u);
    EXPECT_EQ((std::vector<uint64_t>{sound[0].r[0], sound[0].r[1], sound[0].r[2], sound[0].r[3]}),
              (std::vector<uint64_t>{5, 90, 40, 32}));

    // Debris, a trail and smoke; below stage 3 a puff and a spark; two
    // sparks; the explosion.
    std::vector<std::pair<uint32_t, int32_t>> kinds;
    for (const Spawned& s : spawned_) kinds.push_back({s.kind, s.depth});
    std::vector<std::pair<uint32_t, int32_t>> expected = {{8, 131}, {0, 131}, {0, 131}};
    if (stage <= 2) expected.insert(expected.end(), {{0, 131}, {0, 130}});
    // Depths are relative to the object's 130: most of the burst lies one above it, the sparks
    // level with it and the explosion 10 above. The list fixes the order too, as later checks find
    // the effects by their position in spawned_.
    expected.insert(expected.end(), {{0, 130}, {0, 130}, {0, 140}});
    EXPECT_EQ(kinds, expected);
    for (const Spawned& s : spawned_) {
      EXPECT_EQ(s.x, 120 * kPx);
      EXPECT_EQ(s.y, 200 * kPx);
    }
    EXPECT_EQ(spawned_.back().depth_word, 140u);
    EXPECT_EQ(spawned_[spawned_.size() - 2].depth_word, 130u);

    const auto velocity = CallsOf(sym::SetVelocityFromAngle);
    ASSERT_EQ(velocity.size(), stage <= 2 ? 4u : 3u);
    EXPECT_EQ(static_cast<int32_t>(velocity[0].r[1]), 40);
    EXPECT_EQ(static_cast<int32_t>(velocity[0].r[2]), 100 + 4 * d);
    EXPECT_EQ(static_cast<int32_t>(velocity[1].r[1]), 30);
    EXPECT_EQ(static_cast<int32_t>(velocity[1].r[2]), 100);
    EXPECT_EQ(static_cast<int32_t>(velocity[2].r[1]), 16);
    EXPECT_EQ(static_cast<int32_t>(velocity[2].r[2]), r);
    if (stage <= 2) {
      EXPECT_EQ(static_cast<int32_t>(velocity[3].r[2]), r + 4 * spread);
    }
    const auto target = CallsOf(sym::SetObjectTarget);
    ASSERT_EQ(target.size(), 1u);
    EXPECT_EQ(target[0].r[0], spawned_[0].record);
    // The 9 is the object's word at + 12, set above. The debris is linked to the attacker with
    // both copied words, so later hits by it can be credited.
    EXPECT_EQ((std::vector<uint64_t>{target[0].r[1], target[0].r[2], target[0].r[3], target[0].r[4], target[0].r[5]}),
              (std::vector<uint64_t>{9, 0, player, 0x1640, 0x1760}));

    // The effects' look words: +100, +112, +148 and the alpha at +140.
    const auto look = [&](size_t k) {
      const uint32_t e = spawned_[k].record;
      return std::vector<uint32_t>{Peek<uint32_t>(e + 100), Peek<uint32_t>(e + 112), Peek<uint32_t>(e + 148),
                                   Peek<uint32_t>(e + 140)};
    };
    EXPECT_EQ(look(1), (std::vector<uint32_t>{0, 2, 0, 0}));
    EXPECT_EQ(look(2), (std::vector<uint32_t>{2, 1, 1, 80}));
    if (stage <= 2) {
      EXPECT_EQ(look(3), (std::vector<uint32_t>{2, 1, 0, 48}));
    }
    EXPECT_EQ(Enlisted(), 1u);
  }
}

TEST_F(GunnerTest, AKillWithFullPoolsStillDrawsItsNumbers) {
  Fly(0);
  effects_full_ = true;
  SetWork(kStage, 0);
  SetWork(kSpeed, 72);
  uint32_t seed = WordAt(sym::RandomSeed);
  // The same three ranges as in a normal kill on a stage below 3, with the values thrown away. The
  // random numbers must not depend on whether an effect found room, or the same game would run
  // differently once a pool is full.
  for (uint32_t n : {14u, 63u, 16u}) Draw(seed, n);
  const uint32_t hit = Words({0x1, 70, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(Call<uint32_t>(sym::SmallGunner_OnHit, hit, Box() + 24, work_), 0u);
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);
  // A kill without an attacker keeps no attribution and leaves the explosion.
  EXPECT_EQ(WorkWord(kAttacker), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 0u);
  EXPECT_EQ(CallsOf(sym::SpawnEffect).size(), 1u);
}

TEST_F(GunnerTest, TheSmokeIsSkippedForAFastUnitOnStage3) {
  Fly(0);
  // Speed 72 against the 40 of the ordered kill above: there the burst on stage 3 asks for more
  // delayed effects, here a single one is left, while the two pooled sparks stay.
  SetWork(kStage, 3);
  SetWork(kSpeed, 72);
  const uint32_t hit = Words({0x1, 70, 0, 0, 0, 0, 0, 0});
  Call<uint32_t>(sym::SmallGunner_OnHit, hit, Box() + 24, work_);
  EXPECT_EQ(CallsOf(sym::SpawnDelayedEffect).size(), 1u);
  EXPECT_EQ(CallsOf(sym::SpawnPooledEffect).size(), 2u);
}

TEST_F(GunnerTest, PartingShotsByModeDistanceAndType) {
  struct Row {
    uint32_t mode;
    uint8_t state_byte;
    uint32_t stage, type, far;
    std::vector<uint32_t> kinds;
    std::vector<int32_t> speeds;
    uint32_t distance;  // asked of the distance test, 0 for none
  };
  for (const Row& row :
       {Row{2, 1, 0, 0, 1, {29, 31, 32}, {-2, 1, 4}, 0x200000}, Row{2, 1, 0, 0, 0, {}, {}, 0x200000},
        Row{2, 0, 0, 0, 1, {}, {}, 0}, Row{1, 1, 2, 22, 1, {50}, {-20}, 0x400000}, Row{1, 1, 2, 21, 1, {}, {}, 0},
        Row{1, 1, 3, 22, 1, {}, {}, 0}, Row{1, 0, 2, 22, 1, {}, {}, 0}, Row{3, 1, 2, 22, 1, {}, {}, 0}}) {
    SCOPED_TRACE(testing::Message() << "mode " << row.mode << " type " << row.type << " far " << row.far);
    Fly(row.mode);
    SetMode(row.mode, row.state_byte);
    ClearCalls();
    shots_.clear();
    far_ = row.far;
    aim_ = 0x44;
    SetWork(kStage, static_cast<int32_t>(row.stage));
    Poke<uint32_t>(object_ + 4, row.type);
    const uint32_t hit = Words({0x1, 70, 0, 0, 0, 0, 0, 0});
    Call<uint32_t>(sym::SmallGunner_OnHit, hit, Box() + 24, work_);
    const auto asked = CallsOf(sym::IsAwayFromPlayersBy);
    EXPECT_EQ(asked.size(), row.distance ? 1u : 0u);
    if (row.distance && !asked.empty()) {
      EXPECT_EQ(asked[0].r[2], row.distance);
    }
    std::vector<uint32_t> kinds;
    std::vector<int32_t> speeds;
    for (const Shot& s : shots_) {
      EXPECT_EQ(s.address, Addr(sym::FireEnemyBulletChecked));
      EXPECT_EQ(s.angle, 0x44u);
      EXPECT_EQ(s.x, 120 * kPx);
      kinds.push_back(s.kind);
      speeds.push_back(s.speed);
    }
    EXPECT_EQ(kinds, row.kinds);
    EXPECT_EQ(speeds, row.speeds);
  }
}

// ---- The draw ------------------------------------------------------------------

TEST_F(GunnerTest, TheDrawFoldsTheGunsDirection) {
  struct Row {
    int32_t gun;
    uint32_t k;
    bool mirrored;
    uint32_t k2;
  };
  // The tables' pairs: shadow (k, -k), body (1, 2) everywhere.
  for (uint32_t k = 0; k < 17; ++k) {
    // The shadow pairs differ for every direction, so the drawn position alone shows which entry
    // was read and whether its x was negated for a mirrored sprite.
    Poke<int8_t>(Addr(sym::SmallGunnerShadowOffsets) + 2 * k, static_cast<int8_t>(k));
    Poke<int8_t>(Addr(sym::SmallGunnerShadowOffsets) + 2 * k + 1, static_cast<int8_t>(-static_cast<int>(k)));
  }
  for (const auto& [table, pairs] :
       {std::pair{sym::SmallGunnerBodyOffsets, 68u}, std::pair{sym::SmallGunnerBodyOffsetsB, 128u},
        std::pair{sym::SmallGunnerBodyOffsetsC, 68u}}) {
    for (uint32_t i = 0; i < pairs; ++i) {
      Poke<int8_t>(Addr(table) + 2 * i, 1);
      Poke<int8_t>(Addr(table) + 2 * i + 1, 2);
    }
  }
  for (uint32_t f = 0; f < 6; ++f) SetWord(sym::SmallGunnerAnimFrames, f % 4, f);
  // The gun is rounded to 32 directions of 16 units, (gun + 8) / 16: 240 gives 15, 248 gives 16,
  // 264 gives 17 and 504 gives 32, which wraps to 0. From 16 on the sprite is mirrored and k folds
  // back, 32 - 17 = 15, while k2 keeps the 17.
  for (const Row& row : {Row{0, 0, false, 0}, Row{240, 15, false, 15}, Row{248, 16, true, 16}, Row{264, 15, true, 17},
                         Row{504, 0, false, 0}}) {
    for (uint32_t stage : {0u, 2u, 3u, 4u}) {
      SCOPED_TRACE(testing::Message() << "gun " << row.gun << " stage " << stage);
      Fly(stage == 4 ? 0 : 1);
      drawn_.clear();
      ClearCalls();
      SetWork(kGun, row.gun);
      SetWork(kStage, static_cast<int32_t>(stage));
      SetWork(kAnimFrame, 5);
      SetWorkWord(kTint, 0xC0C000);
      SetWorkWord(kSerial, 7);
      Poke<int32_t>(object_ + 168, 130);
      SetWord(sym::FrameTallies, 0, 9);
      SetWord(sym::ArrivalMarkerCounter, 1);
      SetWord(sym::ChainModeCounter, 2);
      Call(sym::SmallGunner_Draw, object_);

      ASSERT_EQ(drawn_.size(), 2u);
      const int32_t s = row.mirrored ? -1 : 1;
      const DrawnSprite& shadow = drawn_[0];
      EXPECT_EQ(shadow.id, 15785 + row.k);
      EXPECT_EQ(shadow.x, 120 * kPx + (s * static_cast<int32_t>(row.k) + 24) * kPx);
      EXPECT_EQ(shadow.y, 200 * kPx + (-static_cast<int32_t>(row.k) - 88) * kPx);
      EXPECT_EQ(shadow.layer, 129u);
      EXPECT_EQ(Header(shadow), kEntryHeader | 0x02060000u | (row.mirrored ? 0x04000000u : 0));
      EXPECT_EQ(WordAt(sym::FrameTallies, 9), 1u);

      const DrawnSprite& body = drawn_[1];
      // Stages 2 and 3 have a sprite for each of the 32 directions, so they use k2 and are never
      // mirrored. For gun 264 that is 12145 + 4 * 17 + 1 = 12214, while stage 0 takes 9983 + 4 *
      // 15 + 1 = 10044 and flips it. The last 1 is the animation table's entry for picture 5.
      const bool turns = stage == 2 || stage == 3;
      const uint32_t first = stage == 4 ? 15206 : turns ? 12145 : 9983;
      EXPECT_EQ(body.id, first + 4 * (turns ? row.k2 : row.k) + 1);
      EXPECT_EQ(body.x, 120 * kPx + (turns ? 1 : s) * kPx);
      EXPECT_EQ(body.y, 202 * kPx);
      EXPECT_EQ(body.layer, 130u);
      EXPECT_EQ(Header(body), kEntryHeader | (row.mirrored && !turns ? 0x04000000u : 0));
      EXPECT_EQ(Colour(body), 0xC0C000u);
      EXPECT_EQ(WordAt(sym::ArrivalMarkerCounter), stage == 4 ? 151u : 1u);
      EXPECT_EQ(WordAt(sym::ChainModeCounter), stage == 4 ? 102u : 2u);
      EXPECT_EQ(CallsOf(sym::DrawDirectionSpriteB).size(), stage == 4 ? 1u : 0u);

      // The part points away from the gun, 192 units out.
      const auto part = CallsOf(sym::SetObjectEmitterPosition);
      ASSERT_EQ(part.size(), 1u);
      EXPECT_EQ(part[0].r[1], 7u);
      // Subtracting 256 turns the direction by half a circle and may wrap below 0 as an unsigned
      // number; that is harmless because 512 units divide the word's range evenly. The second
      // component reads the sine a quarter circle, 128 units, further on.
      const uint32_t back = static_cast<uint32_t>(row.gun - 256);
      EXPECT_EQ(static_cast<int32_t>(part[0].r[2]), 192 * GameSine(back));
      EXPECT_EQ(static_cast<int32_t>(part[0].r[3]), 192 * GameSine(back + 128));
    }
  }
}

TEST_F(GunnerTest, TheStage4OverlayIsDrawnWithoutTheBody) {
  Fly(1);
  SetWork(kStage, 4);
  SetWork(kGun, 40);
  SetWorkWord(kTint, 0x808080);
  // The sprite draws are made to fail, yet the overlay must still go out, 8 pixels below the
  // unit's y, with the gun's direction and the tint.
  draw_fails_ = true;
  Call(sym::SmallGunner_Draw, object_);
  const auto overlay = CallsOf(sym::DrawDirectionSpriteB);
  ASSERT_EQ(overlay.size(), 1u);
  EXPECT_EQ((std::vector<uint64_t>{overlay[0].r[0], overlay[0].r[1], overlay[0].r[2], overlay[0].r[4]}),
            (std::vector<uint64_t>{120u * kPx, 208u * kPx, 40, 0x808080}));
  EXPECT_EQ(WordAt(sym::FrameTallies, 9), 0u);
}

// ---- The eight types' updates ------------------------------------------------

// Every update runs the frame step, then moves along the low 9 bits of its
// heading and drifts with scroll layer 2; a unit that left moves no more.
TEST_F(GunnerTest, EveryUpdateMovesAndDriftsAfterTheFrameStep) {
  for (size_t type = 0; type < 8; ++type) {
    for (bool leaves : {false, true}) {
      SCOPED_TRACE(testing::Message() << "type " << type << (leaves ? " leaving" : ""));
      Fly();
      ClearCalls();
      SetGameWord(216, static_cast<uint32_t>(3 * kPx));
      SetWork(kSpeed, 16);
      // 512 + 64 must move like 64, and 64 + 128 = 192 gives the y part. The scroll of 3 pixels is
      // added to x only. A start at y = 400 pixels on a unit already seen makes the frame step
      // give up, and then even the drift has to stay out.
      SetWork(kHeading, 512 + 64);
      SetWork(kFire, 100);
      SetWorkWord(kSeen, 1);
      if (leaves) SetWork(kY, 400 * kPx);
      Update(type);
      const int32_t y0 = leaves ? 400 * kPx : 200 * kPx;
      EXPECT_EQ(Work(kX), leaves ? 120 * kPx : 120 * kPx + 16 * GameSine(64) + 3 * kPx);
      EXPECT_EQ(Work(kY), leaves ? y0 : y0 + 16 * GameSine(192));
      EXPECT_EQ(Enlisted(), leaves ? 1u : 0u);
    }
  }
}

// A to D fire as their counter reaches 0, E to H a frame later as it drops
// below 0.
TEST_F(GunnerTest, EachTypeFiresOnItsFrame) {
  struct Row {
    size_t type;
    // The words each type needs to be in its firing state, or to keep its speed changes from
    // getting in the way: a timer of 50 cannot run out within four frames. G fires only when
    // engaged with turns left.
    std::vector<std::pair<uint32_t, int32_t>> words;
    int frame;
  };
  for (const Row& row : {Row{0, {{kBurst, 2}}, 2}, Row{1, {{kTurns, 2}, {kSpeedTimer, 50}}, 2}, Row{2, {}, 2},
                         Row{3, {{kSpeedTimer, 50}}, 2}, Row{4, {{kSpeed, 40}, {kSpeedTimer, 50}}, 3},
                         Row{5, {{kSpeed, 40}, {kSpeedTimer, 50}}, 3}, Row{6, {{kState, 1}, {kTurns, 50}}, 3},
                         Row{7, {{kTurns, 50}}, 3}}) {
    SCOPED_TRACE(row.type);
    Fly(0);
    shots_.clear();
    SetWork(kFire, 2);
    SetWork(kTurnTimer, 50);
    SetWork(kAimInterval, 80);
    for (const auto& [offset, value] : row.words) SetWork(offset, value);
    // Every type but G (whose spread is its own) fires through the shot's
    // symbol, where the libraries of the common build run their family's
    // shot.
    const RecompiledFunction shot = ThisImage().RoutineOf(sym::SmallGunner_FireShot);
    ASSERT_NE(shot, nullptr);
    int through = 0;
    // The wrapper counts the call and passes it on to the routine that was registered before, so
    // the shot still happens. It refers to variables of this row, which is why the old routine is
    // put back before the row ends.
    RegisterRoutine(ThisImage(), sym::SmallGunner_FireShot, [&](PPCContext& ctx, uint8_t* base) {
      ++through;
      shot(ctx, base);
    });
    int fired = 0;
    for (int frame = 1; frame <= 4 && fired == 0; ++frame) {
      Update(row.type);
      if (!shots_.empty()) fired = frame;
    }
    EXPECT_EQ(fired, row.frame);
    EXPECT_EQ(through > 0, row.type != 6);
    RegisterRoutine(ThisImage(), sym::SmallGunner_FireShot, shot);
  }
}

// A negative aim or the no-fire word skips the shot but keeps the reload.
TEST_F(GunnerTest, ASkippedShotKeepsItsReload) {
  for (bool no_fire : {false, true}) {
    Fly(1);
    shots_.clear();
    aim_ = no_fire ? 100 : -1;
    SetWord(sym::NoFireTimer, no_fire ? 1 : 0);
    // H fires as the counter drops below 0, so from 0 the first update is already its firing
    // frame. The reload of 38 has to be in place even though no bullet left.
    SetWork(kFire, 0);
    SetWork(kTurnTimer, 50);
    Update(7);
    EXPECT_TRUE(shots_.empty());
    EXPECT_EQ(Work(kFire), 38);
  }
}

TEST_F(GunnerTest, TypeAFiresTwoShotBurstsAndTracksBetweenThem) {
  Fly(1);
  SetWork(kFire, 1);
  SetWork(kBurst, 2);
  SetWork(kState, 1);
  SetWork(kTurnInterval, 4);
  SetWork(kTurns, 50);
  SetWork(kSpeed, 0);
  SetWord(sym::DifficultyLevel, 0x40);  // 8 frames off the burst's wait
  aim_ = 200;
  // Shots in a burst are 4 frames apart, the next burst starts 30 frames after the last shot. Here
  // 0x40 takes 8 frames off, one for every 8 units, twice the rate at which the first wait
  // shrinks. The asked speed of 12 then loses mode 1's 14.
  EXPECT_EQ(FiringFrames(0, 40), (std::vector<int>{1, 5, 35, 39}));
  for (const Shot& s : shots_) {
    EXPECT_EQ(s.address, Addr(sym::FireEnemyBulletChecked));
    EXPECT_EQ(s.speed, 12 - 14);
  }
  // It turns only while tracking: 5 frames a turn, at most 8 units.
  EXPECT_EQ(Work(kTurns), 50 - 1 - 6);
  EXPECT_EQ(WorkWord(kState), 1u);
}

TEST_F(GunnerTest, TypeDBrakesWaitsAndAcceleratesTo64) {
  Fly(1);
  SetWork(kSpeed, 4);
  SetWork(kSpeedTimer, 0);
  SetWork(kSpeedInterval, 2);
  SetWork(kExit, 0x120);
  SetWork(kFire, 500);
  std::vector<int32_t> speeds;
  for (int frame = 0; frame < 120; ++frame) {
    Update(3);
    speeds.push_back(Work(kSpeed));
  }
  // 4, then 2 three frames on, then the stop with its turn to the exit.
  EXPECT_EQ(speeds[0], 2);
  EXPECT_EQ(speeds[3], 0);
  EXPECT_EQ(Work(kHeading), 0x120);
  EXPECT_EQ(Work(kPhase), 1);
  // 48 frames of waiting, then 4 more every third frame up to 64.
  std::vector<int32_t> after(speeds.begin() + 3, speeds.end());
  // The frame of the stop and the 48 waiting frames make 49 zeros, so index 49 is the first frame
  // with speed again. Fifteen more gains of 4, three frames apart, reach 4 + 60 = 64, which is
  // then held to the end.
  EXPECT_EQ(std::count(after.begin(), after.end(), 0), 49);
  EXPECT_EQ(after[49], 4);
  EXPECT_EQ(after[52], 8);
  EXPECT_EQ(after[49 + 3 * 15], 64);
  EXPECT_EQ(speeds.back(), 64);
}

TEST_F(GunnerTest, TheExitTurnOfTypesBAndF) {
  struct Row {
    size_t type;
    int32_t heading, exit, step;
    int frames;  // to the end of the turn: its first step at once, eight steps for a half turn
  };
  for (const Row& row :
       {Row{1, 0, 256, 32, 36}, Row{5, 0, 256, 32, 22}, Row{1, 256, 0, -32, 36}, Row{5, 0x100, 0x100, 0, 1}}) {
    SCOPED_TRACE(testing::Message() << "type " << row.type << " exit " << row.exit);
    Fly(1);
    SetWork(kPhase, 1);
    SetWork(kSpeed, 56);
    SetWork(kHeading, row.heading);
    SetWork(kExit, row.exit);
    SetWork(kTurnStep, row.step);
    SetWork(kTurnInterval, row.type == 1 ? 4 : 2);
    int frames = 0;
    while (WorkWord(kState) == 0 && frames < 100) {
      Update(row.type);
      ++frames;
    }
    EXPECT_EQ(frames, row.frames);
    EXPECT_EQ(Work(kHeading), row.exit);
    EXPECT_EQ(Work(kGun), row.exit);
  }
}

// At the stop B faces its gun rounded to 32 units and picks the side of its
// exit turn, then fires its burst of 4.
TEST_F(GunnerTest, TypeBStopsFiresItsBurstAndTurnsBack) {
  struct Row {
    int32_t gun, exit, step;
  };
  // The step takes the shorter way round from the rounded heading. From 0x40 to 0x100 is 192 units
  // up, so +32; from 0x40 to 0x20 is 32 down, so -32; 0x47 rounds to 0x40, which is the exit
  // already, so 0.
  for (const Row& row : {Row{0x57, 0x100, 32}, Row{0x57, 0x20, -32}, Row{0x47, 0x40, 0}}) {
    SCOPED_TRACE(row.exit);
    Fly(1);
    shots_.clear();
    aim_ = row.gun;
    SetWork(kGun, row.gun);
    // Speed 2 with an expired timer makes the next update the one that brakes to a stop.
    SetWork(kSpeed, 2);
    SetWork(kSpeedTimer, 0);
    SetWork(kTurns, 500);
    SetWork(kBurst, 4);
    SetWork(kBurstInterval, 4);
    SetWork(kExit, row.exit);
    Update(1);
    EXPECT_EQ(Work(kPhase), 1);
    EXPECT_EQ(Work(kHeading), row.gun & 480);
    EXPECT_EQ(Work(kTurnStep), row.step);
    EXPECT_EQ(Work(kTurnTimer), 48);
    EXPECT_EQ(FiringFrames(1, 20), (std::vector<int>{1, 5, 9, 13}));
  }
}

// Once engaged, G turns 50 times, one every third frame, and fires only
// while turns are left; H makes its 50 turns from the start, with its gun
// along the heading.
TEST_F(GunnerTest, TypeGFiresWhileItsTurnsLast) {
  for (size_t type : {6u, 7u}) {
    SCOPED_TRACE(type);
    Fly(1);
    shots_.clear();
    SetWork(kState, 1);
    SetWork(kTurns, 50);
    SetWork(kTurnInterval, 2);
    SetWork(kTurnTimer, 2);
    SetWork(kFire, type == 6 ? 0 : 1000);
    aim_ = 64;
    int last_turn = 0;
    for (int frame = 1; frame <= 200; ++frame) {
      const int32_t before = Work(kTurns);
      Update(type);
      if (Work(kTurns) != before) last_turn = frame;
    }
    // With the timer starting at 2 the turns fall on frames 3, 6 and so on up to 3 * 50 = 150. H
    // gets a fire counter of 1000 so that it stays quiet throughout.
    EXPECT_EQ(last_turn, 150);
    EXPECT_EQ(Work(kTurns), 0);
    EXPECT_EQ(Work(kGun), Work(kHeading));
  }
  Fly(1);
  shots_.clear();
  SetWork(kState, 1);
  SetWork(kTurns, 50);
  SetWork(kTurnInterval, 2);
  SetWork(kTurnTimer, 2);
  SetWork(kFire, 0);
  for (int frame = 1; frame <= 200; ++frame) Update(6);
  const auto spreads = ShotsBy(sym::FireEnemyBullet);
  // The shots are 133 frames apart. A third would come after frame 200 in any case and after the
  // last turn at 150. Heading and gun are still 0 on frame 1, so the angle of 64 can only be the
  // aim, and the spread starts 120 units of sine out along it.
  ASSERT_EQ(spreads.size(), 2u);  // frames 1 and 134
  const Shot& s = spreads[0];
  EXPECT_EQ(s.kind, 15u);
  EXPECT_EQ(s.speed, 8);
  EXPECT_EQ(s.angle, 64u);
  EXPECT_EQ((std::vector<uint32_t>{s.a, s.b, s.extra}), (std::vector<uint32_t>{3, 24, 0}));
  EXPECT_EQ(s.x, 120 * kPx + 120 * GameSine(64));
  EXPECT_EQ(s.y, 200 * kPx + 120 * GameSine(192));
}

TEST_F(GunnerTest, TypeCFollowsItsScriptAndHoldsFireInMode1) {
  for (uint32_t mode : {0u, 1u}) {
    Fly(mode);
    shots_.clear();
    SetWork(kFire, 1);
    for (int frame = 0; frame < 140; ++frame) Update(2);
    EXPECT_EQ(shots_.size(), mode == 1 ? 0u : 2u);
    // In mode 1 the counter is not even run down. In mode 0 it reaches 0 on frame 1 and is set to
    // 132, runs out again 132 frames later on frame 133, and has lost 7 of the second 132 by frame
    // 140, leaving 125.
    EXPECT_EQ(Work(kFire), mode == 1 ? 1 : 132 - 139 + 132);
  }
}

TEST_F(GunnerTest, TypeEDashesWithTenHomingTurns) {
  Fly(1);
  SetWork(kPhase, 1);
  SetWork(kSpeed, 0);
  SetWork(kSpeedInterval, 2);
  SetWork(kTurnTimer, 48);
  SetWork(kTurnInterval, 1);
  SetWork(kTurns, 10);
  aim_ = 200;
  // The 48 frames of waiting must not use up a turn. Frame 49 makes the first, which moves the
  // heading by no more than 8 units towards the aim of 200. The interval of 1 allows a turn every
  // second frame, so 40 more frames are plenty for the other nine.
  for (int frame = 0; frame < 48; ++frame) Update(4);
  EXPECT_EQ(Work(kTurns), 10);
  Update(4);
  EXPECT_EQ(Work(kTurns), 9);
  EXPECT_EQ(Work(kHeading), 8);
  EXPECT_EQ(Work(kGun), 8);
  for (int frame = 0; frame < 40; ++frame) Update(4);
  EXPECT_EQ(Work(kTurns), 0);
  EXPECT_EQ(Work(kSpeed), 60);
  // The fire counter started at 0, so the silence comes from the phase and not from a running
  // wait.
  EXPECT_TRUE(shots_.empty());
}

// ---- Rows per library ----------------------------------------------------------

// Only the base library reads the player-state byte: the others fire as for
// a set byte, straight from the bullet pool, held back by the no-fire word
// alone.
TEST_P(GunnerBuildTest, TheShotAndTheWaitsByLibrary) {
  const BuildDescriptor& build = *GetParam();
  const bool base = build.player_state_fire_rules;
  for (bool no_fire : {false, true}) {
    SCOPED_TRACE(no_fire);
    Fly(1);
    // Mode 1 with the byte clear is the case in which the libraries part: the base library leaves
    // the shot to chance, the others go ahead and take off the 14 of a set byte, hence the speed
    // of 6.
    SetMode(1, 0);
    SetWork(kStage, 0);
    shots_.clear();
    bullets_.clear();
    SetWord(sym::NoFireTimer, no_fire ? 1 : 0);
    const uint32_t seed = WordAt(sym::RandomSeed);
    // Leftovers on the stack would show up in the template if its 17 words after the object were
    // not really cleared.
    DirtyStack();
    Call(sym::SmallGunner_FireShot, work_, object_, 5 * kPx, 7 * kPx, 20, 77u);
    if (base) {
      EXPECT_NE(WordAt(sym::RandomSeed), seed);  // the byte's chance is drawn
      EXPECT_TRUE(bullets_.empty());
      continue;
    }
    EXPECT_EQ(WordAt(sym::RandomSeed), seed);
    if (no_fire) {
      EXPECT_TRUE(shots_.empty());
      continue;
    }
    ASSERT_EQ(shots_.size(), 1u);
    EXPECT_EQ(shots_[0].address, Addr(sym::AllocBullet));
    EXPECT_EQ((std::vector<int32_t>{static_cast<int32_t>(shots_[0].kind), shots_[0].x, shots_[0].y, shots_[0].speed}),
              (std::vector<int32_t>{15, 5 * kPx, 7 * kPx, 6}));
    ASSERT_EQ(template_words_.size(), 18u);
    EXPECT_EQ(template_words_[0], object_);
    for (size_t k = 1; k < 18; ++k) EXPECT_EQ(template_words_[k], 0u) << k;
  }
  SetMode(1, 0);
  Create(sym::SmallGunnerB_Create);
  // With the byte still clear, only the base library adds its 64 frames, to the first wait of 36
  // and to B's burst interval of 4.
  EXPECT_EQ(Work(kFire), base ? 100 : 36);
  EXPECT_EQ(Work(kBurstInterval), base ? 68 : 4);
}

// G's spread straight from the pool carries its count and spacing.
TEST_P(GunnerBuildTest, TypeGsSpreadByLibrary) {
  const bool base = GetParam()->player_state_fire_rules;
  Fly(2);
  SetWork(kState, 1);
  SetWork(kTurns, 50);
  // A turn timer of 5 keeps the heading still on the one update that is run, so nothing but the
  // shot happens to the gun's course.
  SetWork(kTurnTimer, 5);
  SetWork(kFire, 0);
  aim_ = 64;
  Update(6);
  ASSERT_EQ(shots_.size(), 1u);
  EXPECT_EQ(shots_[0].address, Addr(base ? sym::FireEnemyBullet : sym::AllocBullet));
  if (!base) {
    ASSERT_EQ(bullets_.size(), 1u);
    EXPECT_EQ(Peek<uint8_t>(bullets_[0]), 2u);
    // A count of 3 at + 18 and a spacing of 24 at + 20: the base library passes the same two
    // numbers to FireEnemyBullet as arguments, the others write them into the bullet themselves.
    EXPECT_EQ(Peek<uint16_t>(bullets_[0] + 18), 3u);
    EXPECT_EQ(Peek<uint16_t>(bullets_[0] + 20), 24u);
  }
}

// The libraries' sprite ids and layer offsets.
TEST_P(GunnerBuildTest, SpritesAndLayerOffsetsByLibrary) {
  const BuildDescriptor& build = *GetParam();
  Fly(1);
  SetWork(kStage, 1);
  Call(sym::SmallGunner_Draw, object_);
  ASSERT_EQ(drawn_.size(), 2u);
  // Gun 0 and stage 1 select the first sprite of both sets, so the difference between libraries is
  // the shift alone.
  EXPECT_EQ(drawn_[0].id, static_cast<uint32_t>(15785 + LibrarySpriteShift(build)));
  EXPECT_EQ(drawn_[1].id, static_cast<uint32_t>(9983 + LibrarySpriteShift(build)));

  ClearCalls();
  SetWorkWord(kSeen, 1);
  SetWork(kX, 0x1180000);
  // The object sits in scroll layer index 1, one word into the library's table. 280 pixels plus
  // this 16 lands exactly on the right bound of 296, so the step ends the unit only if the offset
  // was read from the right place.
  SetGameWord(build.layer_x_offsets + 4, 0x100000);
  EXPECT_EQ(Call<uint32_t>(sym::SmallGunner_Step, object_, work_), 0u);
}

// Every library's kill keeps the attacker's words at the library's offsets;
// with the player-state byte clear the base library fires no parting shot,
// the others fire them as for a set byte, straight from the bullet pool,
// held back by the no-fire word alone.
TEST_P(GunnerBuildTest, AKillsAttackerWordsAndPartingShotsByLibrary) {
  const AttackerWords& lib = LibraryAttackerWords(GetParam());
  const bool base = GetParam()->player_state_fire_rules;
  const uint32_t player = PlayerRecord(0);
  // Every word holds its own offset, so the copies in the object reveal which words of the
  // attacker's record the library reads.
  for (uint32_t w = 160; w < 200; w += 4) Poke<uint32_t>(player + w, w);
  struct Kill {
    uint32_t mode, stage, type;
    std::vector<uint32_t> kinds;
    std::vector<int32_t> speeds;
  };
  for (const Kill& k : {Kill{2, 0, 0, {29, 31, 32}, {-2, 1, 4}}, Kill{1, 2, 22, {50}, {-20}}}) {
    for (bool no_fire : {false, true}) {
      SCOPED_TRACE(testing::Message() << "mode " << k.mode << " no-fire " << no_fire);
      Fly(k.mode);
      SetMode(k.mode, false);
      SetWork(kStage, static_cast<int32_t>(k.stage));
      // Values unlike Fly's 120 and 200, so a shot placed from anything but the unit's current
      // position would be noticed.
      SetWork(kX, 121 * kPx);
      SetWork(kY, 203 * kPx);
      Poke<uint32_t>(object_ + 4, k.type);
      SetWord(sym::NoFireTimer, no_fire ? 1 : 0);
      shots_.clear();
      bullets_.clear();
      aim_ = 0x45;
      ClearCalls();
      const uint32_t hit = Words({0x1, 70, player, 0, 0, 0, 0, 0});
      EXPECT_EQ(Call<uint32_t>(sym::SmallGunner_OnHit, hit, Box() + 24, work_), 0u);
      EXPECT_EQ(Peek<uint32_t>(object_ + 2332), lib.a);
      EXPECT_EQ(Peek<uint32_t>(object_ + 2328), lib.b);
      // The debris takes the kill in the library's form of the link: the
      // first character's normal module by the attacker's word and the
      // attacker alone.
      const bool two_words = GetParam()->target_link == TargetLinkVersion::kTwoWords;
      // Exactly one of the two link routines may be called. Their arguments differ, so the
      // attacker sits in position 2 of the two-word form and in position 3 of the longer one,
      // which also carries the copied word.
      const auto links = CallsOf(two_words ? sym::SetObjectTargetTwoWords : sym::SetObjectTarget);
      ASSERT_EQ(links.size(), 1u);
      EXPECT_EQ(CallsOf(two_words ? sym::SetObjectTarget : sym::SetObjectTargetTwoWords).size(), 0u);
      EXPECT_EQ(links[0].r[two_words ? 2 : 3], player);
      if (!two_words) {
        EXPECT_EQ(links[0].r[4], lib.b);
      }
      if (base || no_fire) {
        EXPECT_TRUE(shots_.empty());
        continue;
      }
      std::vector<uint32_t> kinds;
      std::vector<int32_t> speeds;
      for (const Shot& s : shots_) {
        EXPECT_EQ(s.address, Addr(sym::AllocBullet));
        EXPECT_EQ(s.x, 121 * kPx);
        EXPECT_EQ(s.y, 203 * kPx);
        EXPECT_EQ(s.angle, 0x45u);
        kinds.push_back(s.kind);
        speeds.push_back(s.speed);
      }
      EXPECT_EQ(kinds, k.kinds);
      EXPECT_EQ(speeds, k.speeds);
      ASSERT_EQ(template_words_.size(), 18u);
      EXPECT_EQ(template_words_[0], object_);
      // Only the low half of the second word is checked for zero; nothing is required of its upper
      // half or of the words after it.
      EXPECT_EQ(template_words_[1] & 0xFFFF, 0u);
    }
  }
  SetWord(sym::NoFireTimer, 0);
}

INSTANTIATE_TEST_SUITE_P(Builds, GunnerBuildTest, testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module::small_gunners_tests
