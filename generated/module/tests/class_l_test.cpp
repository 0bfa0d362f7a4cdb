// The large swaying enemy: its attacks per mode and player-state byte (the
// side volleys, the streams, their heights and ends), its shot routine, its
// kill with the seed's draws, its set-up per library and mode, its
// suppression and its set-up without room or hit entry.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {
namespace class_l_test {

// Byte offsets into the enemy's work block, read and written through W() and SetW(). kX and kY are
// 16.16 fixed point, so 100 pixels is stored as 100 << 16. kPhase is 0 while side volleys run and
// 1 while a stream runs.
constexpr uint32_t kX = 4, kY = 8, kHitPoints = 20, kEncounter = 24, kVolleyCountdown = 36, kVolleysLeft = 40,
                   kVolleysReload = 44, kGunHold = 56, kPhase = 60, kLeftGun = 72, kRightGun = 76,
                   kStreamCountdown = 84, kModeWord = 88, kStreamLeft = 92, kStreamReload = 96, kStreamCount = 100,
                   kStreamAngle = 104, kModeCopy = 148, kProtection = 168, kKillerWord = 172, kGroup = 180;
// Sets only the top byte of game word 144. On big-endian PowerPC that is the byte at the word's
// own address.
constexpr uint32_t kStateByte = 0x01000000;

// One recorded bullet call. Tests compare args as a whole vector, so its length also tells how
// many arguments the routine was recorded with.
struct Fired {
  uint32_t routine;
  std::vector<int32_t> args;  // from the bullet kind on; x and y in pixels
};

// Replaces the three bullet routines with recorders and the aiming routine with a fixed answer, so
// one attack step can be checked as a list of calls. The constructor also builds the minimal work
// state: the owning object, a hit group and a position of (100, 200).
class ClassLTest : public EnemyTest {
 protected:
  explicit ClassLTest(const BuildDescriptor& build = kSelaRuzareraBuild) : EnemyTest(build) {
    // The number is how many arguments to keep, counted from the bullet kind.
    const std::pair<CodeSymbol, uint32_t> shooters[] = {
        {sym::FireEnemyBullet, 8}, {sym::FireEnemyBulletChecked, 6}, {sym::AllocBullet, 5}};
    for (const auto& [routine, count] : shooters) {
      const uint32_t at = Addr(routine);
      const uint32_t n = count;
      RegisterRoutine(ThisImage(), routine, [this, at, n, routine](PPCContext& c, uint8_t*) {
        const uint64_t r[] = {c.r3, c.r4, c.r5, c.r6, c.r7, c.r8, c.r9, c.r10};
        Fired f{at, {}};
        // The two firing routines take one argument ahead of the bullet kind, which is skipped.
        // AllocBullet starts with the kind itself, in r3.
        const uint32_t first = Addr(routine) == Addr(sym::AllocBullet) ? 0 : 1;
        for (uint32_t i = first; i < first + n && i < 8; ++i) f.args.push_back(static_cast<int32_t>(r[i]));
        // Only r3 to r10 carry arguments. FireEnemyBullet's eight recorded arguments start at r4,
        // so the first seven come from registers and the last from the caller's stack frame at r1
        // + 84.
        if (first + n > 8) f.args.push_back(static_cast<int32_t>(Peek<uint32_t>(static_cast<uint32_t>(c.r1) + 84)));
        // Drops the fraction of the 16.16 position, so the tables can state whole pixels: 70 << 16
        // is recorded as 70.
        f.args[1] >>= 16;
        f.args[2] >>= 16;
        fired_.push_back(f);
        c.r3 = 0;
      });
    }
    // aim_ is read when the routine is called, not when it is registered, so a test can still
    // change it after construction.
    RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer, [this](PPCContext& c, uint8_t*) { c.r3 = aim_; });
    group_ = NewHitArea(2);
    // Starts at 1 so that the kill and leave tests can see the enemy clear it to 0.
    Poke<uint32_t>(group_ + 8, 1);
    SetWorkWord(kGroup, group_);
    SetWorkWord(0, object_);
    SetWorkWord(kX, 100 << 16);
    SetWorkWord(kY, 200 << 16);
  }
  // Sets the mode copy before calling the matching routine, because the shot routine chooses its
  // bullet by that copy. The mode indexes a three-entry array and must be 0 to 2.
  void Attack(uint32_t mode) {
    const CodeSymbol routines[] = {sym::UnitLAttackMode0, sym::UnitLAttackMode1, sym::UnitLAttackMode2};
    SetWorkWord(kModeCopy, mode);
    Call(routines[mode], object_);
  }
  // Signed view of a work word, needed for counters that may be negative, such as the -1 volleys
  // left in one row.
  int32_t W(uint32_t offset) { return static_cast<int32_t>(WorkWord(offset)); }
  void SetW(uint32_t offset, int32_t v) { SetWorkWord(offset, static_cast<uint32_t>(v)); }

  uint32_t group_ = 0;
  // Differs from the 240 that the stream test stores as the stream angle, so an expected angle
  // shows whether it was aimed afresh or taken from the stored one.
  uint32_t aim_ = 250;
  std::vector<Fired> fired_;
};

// Runs one due volley per row. The guns sit 30 pixels either side of x 100 and one above y 200,
// hence 70, 130 and 199. In mode 0 with the byte set, each gun fires twice, the second shot 4
// angle units inward or outward of the first: 300 and 304 on the left, 320 and 316 on the right.
TEST_F(ClassLTest, SideVolleysPerModeAndStateByte) {
  const uint32_t kChecked = Addr(sym::FireEnemyBulletChecked), kBullet = Addr(sym::FireEnemyBullet),
                 kAlloc = Addr(sym::AllocBullet);
  struct Row {
    uint32_t mode;
    bool b;
    int32_t volleys_left;  // before the volley
    std::vector<Fired> shots;
    bool to_stream;
    int32_t rest;  // the volley countdown after it (level 64)
  };
  const std::vector<Row> rows = {
      {0,
       true,
       1,
       {{kChecked, {25, 70, 199, 8, 300, 0}},
        {kChecked, {25, 70, 199, 8, 304, 0}},
        {kChecked, {25, 130, 199, 8, 320, 0}},
        {kChecked, {25, 130, 199, 8, 316, 0}}},
       true,
       31},
      {0, false, 2, {}, false, 4},
      {1, true, 1, {{kAlloc, {25, 70, 199, 10, 300}}, {kAlloc, {25, 130, 199, 10, 320}}}, false, 4},
      {1, false, 2, {{kAlloc, {25, 70, 199, 10, 300}}, {kAlloc, {25, 130, 199, 10, 320}}}, false, 4},
      {2, true, 1, {{kBullet, {25, 70, 199, 4, 300, 5, 18, 0}}, {kBullet, {25, 130, 199, 4, 320, 5, 18, 0}}}, false, 4},
      {2, false, -1, {}, false, 4},
  };
  // The rows share one work block, so each pass rewrites the words that the previous volley
  // changed.
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.mode << " " << r.b);
    SetGameWord(144, r.b ? kStateByte : 0);
    SetWord(sym::StageLevelWord, 64);
    // Only the mode 2 row with the byte clear is placed at y 150, where the volley must be held
    // back. The other rows stay at 200.
    SetW(kY, (r.mode == 2 && !r.b ? 150 : 200) << 16);
    fired_.clear();
    SetW(kPhase, 0);
    // A countdown of 0 makes the volley due on this very call.
    SetW(kVolleyCountdown, 0);
    SetW(kVolleysLeft, r.volleys_left);
    SetW(kVolleysReload, 7);
    SetW(kLeftGun, 300);
    SetW(kRightGun, 320);
    Attack(r.mode);
    // Has to stop the test on a mismatch, since the loop below indexes both lists by the same i.
    ASSERT_EQ(fired_.size(), r.shots.size());
    for (size_t i = 0; i < fired_.size(); ++i) {
      EXPECT_EQ(fired_[i].routine, r.shots[i].routine) << i;
      EXPECT_EQ(fired_[i].args, r.shots[i].args) << i;
    }
    // The volley that switches to the stream releases the gun hold and refills the volley count
    // from the reload value 7. Otherwise the phase stays 0 and the hold is set, even in rows where
    // no bullet leaves.
    EXPECT_EQ(W(kPhase), r.to_stream ? 1 : 0);
    EXPECT_EQ(W(kGunHold), r.to_stream ? 0 : 1);
    EXPECT_EQ(W(kVolleyCountdown), r.rest);
    // Below the height a volley only reloads its countdown.
    EXPECT_EQ(W(kVolleysLeft), r.to_stream ? 7 : r.mode == 2 && !r.b ? -1 : r.volleys_left - 1);
  }
}

// Runs one due stream step per row, with bullets leaving 16 pixels above the enemy's y of 200.
// Rows where left equals reload are the first shot of a stream and expect the aimed 250. Later
// shots expect an angle based on the stored 240.
TEST_F(ClassLTest, StreamsPerModeAndStateByte) {
  const uint32_t kChecked = Addr(sym::FireEnemyBulletChecked), kBullet = Addr(sym::FireEnemyBullet);
  struct Row {
    uint32_t mode;
    bool b;
    int32_t left, reload;
    std::vector<Fired> shots;
    bool ends;
  };
  const std::vector<Row> rows = {
      {0, true, 2, 2, {{kChecked, {18, 100, 184, 10, 250, 0}}}, false},
      {0, true, 0, 2, {{kChecked, {18, 100, 184, 10, 244, 0}}}, true},
      {0, false, 2, 2, {{kChecked, {18, 100, 184, 0, 250, 0}}}, true},
      {1, true, 4, 4, {{kBullet, {18, 100, 184, 6, 250, 3, 2, 0}}}, false},
      {1, true, 1, 4, {{kBullet, {18, 100, 184, 4, 240, 2, 16, 0}}, {kBullet, {18, 100, 184, 4, 240, 2, 8, 0}}}, false},
      {1, false, 0, 4, {{kBullet, {18, 100, 184, 4, 240, 2, 16, 0}}, {kBullet, {18, 100, 184, 4, 240, 2, 8, 0}}}, true},
      {2, false, 3, 4, {{kBullet, {18, 100, 184, -11, 240, 3, 2, 0}}}, false},
      {2, true, 6, 6, {{kBullet, {18, 100, 184, 4, 250, 3, 8, 0}}}, false},
      {2, true, 0, 6, {{kBullet, {18, 100, 184, 0, 240, 2, 80, 0}}, {kBullet, {18, 100, 184, 0, 240, 2, 64, 0}}}, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.mode << " " << r.b << " " << r.left);
    SetGameWord(144, r.b ? kStateByte : 0);
    SetWord(sym::StageLevelWord, 128);
    fired_.clear();
    SetW(kPhase, 1);
    SetW(kStreamCountdown, 0);
    SetW(kStreamLeft, r.left);
    SetW(kStreamReload, r.reload);
    SetW(kStreamCount, 3);
    SetW(kStreamAngle, 240);
    Attack(r.mode);
    ASSERT_EQ(fired_.size(), r.shots.size());
    for (size_t i = 0; i < fired_.size(); ++i) EXPECT_EQ(fired_[i].args, r.shots[i].args) << i;
    for (size_t i = 0; i < fired_.size(); ++i) EXPECT_EQ(fired_[i].routine, r.shots[i].routine) << i;
    // Counts steps, not bullets: it goes from 3 to 4 even in the rows that fire two bullets at
    // once.
    EXPECT_EQ(W(kStreamCount), 4);
    EXPECT_EQ(W(kPhase), r.ends ? 0 : 1);
    // Both arrays are indexed by mode. In mode 0, a step within a stream waits 4, while the step
    // that ends it waits 30 before the next attack.
    const int32_t intervals[] = {4, 3, 3};
    const int32_t pauses[] = {30, 14, r.b ? 14 : 16};
    EXPECT_EQ(W(kStreamCountdown), r.ends ? pauses[r.mode] : intervals[r.mode]);
    // Ending refills the count, so a row with 0 left and a reload of 6 ends at 6. A continuing
    // stream only counts down, from 4 to 3. The mode 0 row with the byte clear ends after its
    // first shot and so keeps 2.
    EXPECT_EQ(W(kStreamLeft), r.ends ? r.reload : r.left - 1);
  }
  // Not below the stream height: the countdown reloads, no shot is used.
  fired_.clear();
  SetW(kY, 112 << 16);
  SetW(kPhase, 1);
  SetW(kStreamCountdown, 0);
  SetW(kStreamLeft, 3);
  // The state byte and level are still those of the last row. The step waits mode 2's usual
  // interval of 3 and tries again, with the stream's remaining shots intact.
  Attack(2);
  EXPECT_TRUE(fired_.empty());
  EXPECT_EQ(W(kStreamLeft), 3);
  EXPECT_EQ(W(kStreamCountdown), 3);
}

// Calls the shot routine directly, so only the mode copy, the state byte and the position can
// decide the bullet. The values -11 and 77 must reach the bullet call unchanged. Eight recorded
// arguments mean FireEnemyBullet and five mean AllocBullet.
TEST_F(ClassLTest, ShotRoutineFiresByTheModeCopy) {
  struct Row {
    uint32_t mode_copy;
    bool b;
    int32_t y;
    std::vector<int32_t> args;  // empty: nothing fired
  };
  const std::vector<Row> rows = {
      {2, true, 10, {25, 5, 10, -11, 77, 5, 18, 0}},
      {2, false, 10, {25, 5, 10, -11, 77, 3, 72, 0}},
      {0, false, 150, {}},
      {1, false, 170, {25, 5, 170, -11, 77}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.mode_copy);
    SetGameWord(144, r.b ? kStateByte : 0);
    SetW(kModeCopy, static_cast<int32_t>(r.mode_copy));
    fired_.clear();
    Call(sym::UnitLFire, work_, object_, 5 << 16, r.y << 16, -11, 77u);
    ASSERT_EQ(fired_.size(), r.args.empty() ? 0u : 1u);
    if (!r.args.empty()) {
      EXPECT_EQ(fired_[0].args, r.args);
    }
  }
}

class ClassLHitTest : public ClassLTest {
 protected:
  explicit ClassLHitTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ClassLTest(build) {
    // Hands out records until movers_left_ is used up, then returns 0 as if none were free. Failed
    // requests are stored too, so the size of movers_ is the number of requests, not of records.
    RegisterRoutine(ThisImage(), sym::SpawnDelayedEffect, [this](PPCContext& c, uint8_t*) {
      c.r3 = movers_left_-- > 0 ? Alloc(176) : 0;
      movers_.push_back(static_cast<uint32_t>(c.r3));
    });
    for (CodeSymbol s : {sym::PushSoundCommandC, sym::SpawnPooledEffect, sym::SetVelocityFromAngle,
                         sym::SetObjectTarget, sym::AwardKillScore, sym::SpawnEffect, sym::EnlistObject}) {
      RegisterRoutine(ThisImage(), s);
    }
    Poke<int32_t>(object_ + 168, 130);
    Poke<int32_t>(object_ + 172, -1);
    Poke<int32_t>(object_ + 184, 2);
  }
  // Builds the eight-word hit record with the damage in the second word and passes it with the
  // work block. The result is 0 when this hit kills and 1 when the enemy stays as it was or
  // survives.
  uint32_t Hit(int32_t damage, uint32_t source = 0) {
    return Call<uint32_t>(sym::UnitLHit, Words({0, static_cast<uint32_t>(damage), source, 0, 0, 0, 0, 0}), 0u, work_);
  }
  int movers_left_ = 6;
  std::vector<uint32_t> movers_;
};

// Three hits that must not kill: 200 damage under protection leaves 100 points, a hit on an enemy
// already at 0 does not start a second death, and 99 damage leaves 1 point.
TEST_F(ClassLHitTest, HitsCountOnlyAfterTheProtection) {
  struct Row {
    int32_t hit_points, protection, damage;
    uint32_t result;
    int32_t left;
  };
  for (const Row& r : {Row{100, 5, 200, 1, 100}, Row{0, 0, 5, 1, 0}, Row{100, 0, 99, 1, 1}}) {
    SCOPED_TRACE(r.hit_points);
    SetW(kHitPoints, r.hit_points);
    SetW(kProtection, r.protection);
    EXPECT_EQ(Hit(r.damage), r.result);
    EXPECT_EQ(W(kHitPoints), r.left);
  }
  EXPECT_TRUE(CallsOf(sym::EnlistObject).empty());
}

TEST_F(ClassLHitTest, KillRunsTheDeathSequence) {
  constexpr uint32_t kSeed = 0x2468ACE1;
  SetWord(sym::RandomSeed, kSeed);
  // Damage equal to the remaining points must already kill. With the encounter countdown at 0, the
  // kill also raises the encounter flag.
  SetW(kHitPoints, 10);
  SetW(kEncounter, 0);
  SetWord(sym::UnitLEncounterFlag, 0);
  movers_left_ = 5;  // the last mover finds no record
  EXPECT_EQ(Hit(10), 0u);
  EXPECT_EQ(WordAt(sym::UnitLEncounterFlag), 1u);
  EXPECT_EQ(Peek<uint32_t>(group_ + 8), 0u);
  const auto sounds = CallsOf(sym::PushSoundCommandC);
  ASSERT_EQ(sounds.size(), 2u);
  EXPECT_EQ(sounds[0].r[1], 91u);
  EXPECT_EQ(sounds[1].r[1], 102u);

  // Four draws for the particles' kinds, then one per randomly flung mover.
  uint32_t seed = kSeed;
  // Repeats the generator beside the routine: a linear congruential step wrapping at 32 bits, with
  // the upper 16 bits as the draw. Seven draws are needed, four for the particles and three for
  // the movers.
  std::vector<uint32_t> draws;
  for (int i = 0; i < 7; ++i) {
    seed = seed * 1103515245u + 12345u;
    draws.push_back(seed >> 16);
  }
  const auto particles = CallsOf(sym::SpawnPooledEffect);
  ASSERT_EQ(particles.size(), 8u);
  for (uint32_t i = 0; i < 8; ++i) {
    // The particles come in two groups of four, and only the first two of each group use a draw.
    // Particles 0, 1, 4 and 5 therefore take draws 0 to 3, in that order.
    const uint32_t k = i % 4;
    EXPECT_EQ(particles[i].r[0], k < 2 ? draws[(i / 4) * 2 + k] % 2 : 0u) << i;
    EXPECT_EQ(particles[i].r[1], k < 2 ? 133u : 133u) << i;
  }
  const auto velocities = CallsOf(sym::SetVelocityFromAngle);
  ASSERT_EQ(velocities.size(), 5u);
  for (uint32_t i = 0; i < 3; ++i) {
    // A draw modulo 32 minus 16 gives an angle from -16 to 15. The cast to signed comes before the
    // subtraction so that low draws turn negative instead of wrapping.
    EXPECT_EQ(static_cast<int32_t>(velocities[i].r[2]), static_cast<int32_t>(draws[4 + i] % 32) - 16) << i;
  }
  EXPECT_EQ(velocities[3].r[2], 96u);
  // An equal seed proves that the kill made exactly these seven draws. One more or less would
  // shift later random results.
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);
  // The sixth request is still made although it gets no record, and only the five real movers are
  // given a velocity.
  ASSERT_EQ(movers_.size(), 6u);
  EXPECT_EQ(Peek<uint32_t>(movers_[0] + 112), 6u);
  EXPECT_EQ(Peek<uint32_t>(movers_[4] + 112), 0u);  // row 5 leaves it
  EXPECT_EQ(Peek<uint32_t>(movers_[4] + 140), 128u);
  EXPECT_EQ(CallsOf(sym::SetObjectTarget).size(), 6u);
  ASSERT_EQ(CallsOf(sym::AwardKillScore).size(), 1u);
  EXPECT_EQ(CallsOf(sym::AwardKillScore)[0].r[2], 1800u);
  ASSERT_EQ(CallsOf(sym::SpawnEffect).size(), 1u);
  EXPECT_EQ(CallsOf(sym::SpawnEffect)[0].r[1], 140u);
  EXPECT_EQ(CallsOf(sym::EnlistObject).size(), 1u);
}

// The set-up per library and mode (level 64) and its failures.
class ClassLInitTest : public ClassLTest, public testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  ClassLInitTest() : ClassLTest(*GetParam()) {
    for (CodeSymbol s : {sym::ScriptInterpreter, sym::AddObjectAttachment, sym::EnlistObject}) {
      RegisterRoutine(ThisImage(), s);
    }
    // Returns a fresh hit area, or 0 when entry_fails_ is set. The flag is read at call time, so a
    // test can switch it between set-ups.
    RegisterRoutine(ThisImage(), sym::RegisterHitEntry,
                    [this](PPCContext& c, uint8_t*) { c.r3 = entry_fails_ ? 0 : NewHitArea(2); });
  }
  // Reloads work_ from the object, because the set-up allocates its own block and W() must read
  // that one instead of the fixture's. It becomes 0 if the set-up stored no block.
  void Init() {
    FreeHeaps();
    Call(sym::UnitLInit, object_);
    work_ = Peek<uint32_t>(object_ + 2304);
  }
  bool entry_fails_ = false;
};

TEST_P(ClassLInitTest, ModeSetUpFollowsTheLibrary) {
  struct Expect {
    int32_t volleys, streams, mode_word, volley_wait, stream_wait, encounter;
  };
  struct Row {
    const BuildDescriptor* build;
    Expect mode2_clear;  // mode 2 with the player-state byte clear
  };
  // Shared by the three libraries whose values agree. The other rows are written out in full.
  const Expect set = {5, 6, 3, 58, 15, 256};
  const std::vector<Row> rows = {
      {&kSelaRuzareraBuild, {3, 4, 5, 128, 16, 256}},
      {&kSelaNormalBuild, set},
      {&kTamoRuzareraBuild, set},
      {&kTamoNormalBuild, set},
      {&kAmbrelRuzareraBuild, {5, 4, 3, 58, 15, 256}},
      {&kAmbrelNormalBuild, {5, 4, 3, 58, 15, 256}},
      {&kVostikRuzareraBuild, {5, 6, 4, 58, 15, 256}},
      {&kVostikNormalBuild, {5, 6, 4, 58, 15, 256}},
  };
  const Expect& e = LibraryRow(rows, GetParam()).mode2_clear;
  // Game word 84 selects the mode, and the cleared word 144 selects the column this table
  // describes.
  SetGameWord(84, 2);
  SetGameWord(144, 0);
  SetWord(sym::StageLevelWord, 64);
  Init();
  // Must stop the test here, since the checks below read at offsets from work_.
  ASSERT_NE(work_, 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2320), 0xFEDCBA98u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 72), Addr(sym::UnitLAttackMode2));
  // The set-up fills the current count and its reload alike, so the first round of volleys is as
  // long as later ones.
  EXPECT_EQ(W(kVolleysLeft), e.volleys);
  EXPECT_EQ(W(kVolleysReload), e.volleys);
  EXPECT_EQ(W(kStreamLeft), e.streams);
  EXPECT_EQ(W(kModeWord), e.mode_word);
  EXPECT_EQ(W(kVolleyCountdown), e.volley_wait);
  EXPECT_EQ(W(kStreamCountdown), e.stream_wait);
  EXPECT_EQ(W(kEncounter), e.encounter);
  EXPECT_EQ(W(kHitPoints), 832);
  EXPECT_EQ(W(kProtection), 48);
  EXPECT_EQ(CallsOf(sym::AddObjectAttachment).size(), 2u);
}

// Covers the reasons not to appear and their counterparts. The special phase suppresses the enemy
// only in section 0, and the encounter flag only counts together with the object's marker. A
// failed allocation or hit entry must end the same way as suppression.
TEST_P(ClassLInitTest, SuppressedOrWithoutRoomTheEnemyLeaves) {
  struct Row {
    const char* what;
    uint32_t section, special, marker, met;
    bool heap_fails, entry_fails;
    bool set_up;
  };
  for (const Row& r :
       {Row{"special phase", 0, 2, 0, 0, false, false, false},
        Row{"special phase later", 1, 2, 0, 0, false, false, true}, Row{"met", 1, 0, 1, 1, false, false, false},
        Row{"not met", 1, 0, 1, 0, false, false, true}, Row{"no room", 1, 0, 0, 0, true, false, false},
        Row{"no entry", 1, 0, 0, 0, false, true, false}}) {
    SCOPED_TRACE(r.what);
    ClearCalls();
    SetGameWord(88, r.section);
    SetWord(sym::SpecialPhaseWord, r.special);
    Poke<uint32_t>(object_ + 164, r.marker);
    SetWord(sym::UnitLEncounterFlag, r.met);
    entry_fails_ = r.entry_fails;
    // A marker value, so that finding the update routine's address here proves that this set-up
    // wrote it.
    Poke<uint32_t>(object_ + 64, 0x1111);
    if (r.heap_fails) {
      // Simulates a full heap for this row only. The module's own routine is put back after
      // Init(), because the following row needs a working allocation to reach the hit entry
      // failure.
      RegisterRoutine(ThisImage(), sym::AllocWorkBlocks, [](PPCContext& c, uint8_t*) { c.r3 = 0; });
    }
    Init();
    if (r.heap_fails) UseModuleRoutine(sym::AllocWorkBlocks);
    EXPECT_EQ(CallsOf(sym::EnlistObject).size(), r.set_up ? 0u : 1u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 64) == Addr(sym::UnitLUpdate), r.set_up);
    // Attachments must exist exactly when the enemy was set up: the two sides differ both for a
    // full set-up and for none.
    EXPECT_TRUE(CallsOf(sym::AddObjectAttachment).empty() != r.set_up);
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, ClassLInitTest, testing::ValuesIn(AllBuilds()), BuildName);

// What differs between the libraries: which of the enemy's routines (and
// the walking machine's mode-0 weapon) each registers, the ids it draws and
// the effect its kill leaves.
class ClassLLibraryTest : public ClassLHitTest, public testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  ClassLLibraryTest() : ClassLHitTest(*GetParam()) {}
};

// Checks that the enemy's routines are registered in each build, then that drawn ids carry the
// build's shift and that the kill leaves the build's own effect.
TEST_P(ClassLLibraryTest, RoutinesIdsAndEndEffectFollowTheLibrary) {
  struct Row {
    const BuildDescriptor* build;
    int32_t id_shift;
    uint32_t end_effect;
  };
  const std::vector<Row> rows = {
      {&kSelaRuzareraBuild, 0, 140},     {&kSelaNormalBuild, 0, 125},
      {&kTamoRuzareraBuild, 0, 140},     {&kTamoNormalBuild, 0, 140},
      {&kAmbrelRuzareraBuild, 19, 125},  {&kAmbrelNormalBuild, 19, 125},
      {&kVostikRuzareraBuild, -2, 140}, {&kVostikNormalBuild, -2, 140},
  };
  const Row& r = LibraryRow(rows, GetParam());
  // The base build's weapons here, the common build's in the others.
  for (CodeSymbol s : {sym::UnitLAttackMode0, sym::UnitLAttackMode1, sym::UnitLAttackMode2}) {
    EXPECT_NE(ThisImage().RoutineOf(s), nullptr);
  }
  EXPECT_NE(ThisImage().RoutineOf(sym::UnitLHit), nullptr);
  EXPECT_NE(ThisImage().RoutineOf(sym::UnitLFire), nullptr);

  // The turret sprite: 17 ids over the clamped arc.
  for (const auto& [angle, id] : {std::pair{100u, 10291u}, std::pair{256u, 10299u}, std::pair{400u, 10307u}}) {
    drawn_.clear();
    // Work word 108 is the turret's angle. The middle value 256 gives the middle id 10299, while
    // 100 and 400 give the two end ids, 8 below and 8 above it.
    SetWorkWord(108, angle);
    Call(sym::UnitLDraw, object_);
    ASSERT_EQ(drawn_.size(), 8u);
    // The turret is the last of the eight draws. The sum is done signed because a shift can be
    // negative: 10291 with -2 becomes 10289.
    EXPECT_EQ(drawn_[7].id, static_cast<uint32_t>(static_cast<int32_t>(id) + r.id_shift)) << angle;
    EXPECT_EQ(drawn_[0].id, static_cast<uint32_t>(10308 + r.id_shift));
  }
  SetW(kHitPoints, 1);
  EXPECT_EQ(Hit(1), 0u);
  ASSERT_EQ(CallsOf(sym::SpawnEffect).size(), 1u);
  EXPECT_EQ(CallsOf(sym::SpawnEffect)[0].r[1], r.end_effect);
}

INSTANTIATE_TEST_SUITE_P(Libraries, ClassLLibraryTest, testing::ValuesIn(AllBuilds()), BuildName);

// Runs three updates in a row on one enemy: a normal one, a frozen one and one outside the field.
// Each relies on the state left by the one before.
TEST_F(ClassLTest, UpdateSwaysScrollsTurnsAndLeaves) {
  for (CodeSymbol s : {sym::EnlistObject}) RegisterRoutine(ThisImage(), s);
  SetGameWord(208 + 8, static_cast<uint32_t>(3 * 65536));  // layer 2's step
  // Picks the scroll layer whose step was stored above, at 208 plus 4 bytes per layer. That step
  // of 3 pixels moves x from 100 to 103.
  SetWorkWord(164, 2);
  SetWorkWord(108, 256);
  SetW(kHitPoints, 832);
  aim_ = 400;
  SetWord(sym::ModulePauseWord, 0);
  Call(sym::UnitLUpdate, object_);
  // The turret turns by 2 toward the clamped 320; the history takes the
  // scrolled position before the sway.
  EXPECT_EQ(WorkWord(108), 258u);
  EXPECT_EQ(Peek<int32_t>(work_ + 760), 103 * 65536);
  EXPECT_EQ(W(kX), 103 * 65536 + Peek<int32_t>(work_ + 188) / 80);
  // History entries lie 8 bytes apart. An update moves the newest one down a slot and scrolls it
  // along, so the initial 0 arrives here as 3 pixels.
  EXPECT_EQ(Peek<int32_t>(work_ + 768), 3 * 65536);
  // A frozen frame adds no scroll to the history.
  SetWord(sym::ModulePauseWord, 1);
  // Has to be read before the call, which moves this entry to offset 768 and writes a new one in
  // its place. While frozen it must arrive there unchanged.
  const int32_t before = Peek<int32_t>(work_ + 760);
  Call(sym::UnitLUpdate, object_);
  EXPECT_EQ(Peek<int32_t>(work_ + 768), before);
  SetWord(sym::ModulePauseWord, 0);
  // Leaving after having been inside: the flag is raised once the
  // encounter countdown has run out.
  EXPECT_EQ(W(160), 1);
  // The enemy has been marked as inside by the earlier updates, so placing it at y 400 now counts
  // as leaving. With the countdown at 0 this must raise the flag.
  SetW(kEncounter, 0);
  SetWord(sym::UnitLEncounterFlag, 0);
  SetW(kY, 400 << 16);
  Call(sym::UnitLUpdate, object_);
  // The count covers all three updates, so it also shows that neither of the first two retired the
  // enemy.
  EXPECT_EQ(CallsOf(sym::EnlistObject).size(), 1u);
  EXPECT_EQ(WordAt(sym::UnitLEncounterFlag), 1u);
  EXPECT_EQ(Peek<uint32_t>(group_ + 8), 0u);
}

}  // namespace class_l_test
}  // namespace orvane::module
