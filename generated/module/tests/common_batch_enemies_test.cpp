// The common build's routines of the first two enemy batches: the drifting
// pair gunner's frame and the nose-gun enemy's two weapons, run frame by
// frame on synthetic guest memory. The pool, the aiming and the removal are
// doubles: the pool's requests come back as (frame, kind, x, y, speed word,
// angle, state byte, words +16 to +28, template owner).

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "generated/module/bullets/bullet_template.h"
#include "generated/module/enemies/batch1_drifting_gunner.h"
#include "generated/module/enemies/batch1_shrinking_ring.h"
#include "generated/module/enemies/batch2_family.h"
#include "generated/module/enemies/batch2_nose_gunner.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/tests/module_fixture.h"
#include "xrt/kit/args.h"

namespace orvane::module {
namespace {

// Positions are 16.16 fixed point: 100 * kPx is 100 whole units, and shifting right by 16 gives
// the whole part back.
constexpr int32_t kPx = 0x10000;

// A sine table with a distinct value at every index, and the aim double's
// angle from a point.
int32_t Sin(uint32_t a) { return 1000 * static_cast<int32_t>(a & 511) - 256000; }
// The weights 3 and 1 make swapped coordinates show up. The mask wraps the result to 0 to 511,
// also for negative sums. From (120, 176) it gives 360 + 176 = 536, wrapped to 24.
int32_t Aim(int32_t x, int32_t y) { return (3 * (x >> 16) + (y >> 16)) & 511; }

// One bullet request. The fields up to the angle are taken when the pool is asked; the rest keep
// their defaults unless the template copy for that request follows, so a false `taken` means that
// no bullet was set up.
struct Shot {
  int frame;
  int32_t kind, x, y, speed, angle;
  bool taken = false;
  int32_t state = 0;
  // Index k holds the signed 16-bit word at entry offset 16 + 2k, so words[1] is +18 and words[2]
  // is +20.
  std::array<int32_t, 7> words{};  // +16 to +28
  uint32_t owner = 0;
  bool clean_template = false;  // every template byte but the owner word 0
};

class BatchEnemyTest : public ModuleTest {
 protected:
  // The doubles capture `this` and read the pool state at call time, so a test can flip pool_full_
  // between frames. Derived fixtures may register their own routine for the same symbol
  // afterwards, which then takes this one's place.
  explicit BatchEnemyTest(const BuildDescriptor& build = kSelaNormalBuild) : ModuleTest(build) {
    block_ = Alloc(4096);
    SetWord(sym::GameBlockPointer, block_);
    object_ = Alloc(sizeof(ObjectRecord));
    pool_ = Alloc(sizeof(BulletRequest) * kPoolEntries);
    // All 512 entries are filled from the same function the expectations use, so a routine that
    // reads a wrong index, for instance without the quarter turn of 128, lands on a different
    // coordinate.
    for (uint32_t a = 0; a < 512; ++a) SetWord(sym::SineTable512, static_cast<uint32_t>(Sin(a)), a);

    // The request is recorded before the pool's state is looked at, so a full pool still shows how
    // many bullets were asked for. Speed and angle are cut to signed 16 bits: a speed of -30 comes
    // back as -30 whatever the upper register half holds.
    RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& ctx, uint8_t*) {
      Shot s{frame_,
             static_cast<int32_t>(ctx.r3),
             static_cast<int32_t>(ctx.r4),
             static_cast<int32_t>(ctx.r5),
             static_cast<int16_t>(ctx.r6),
             static_cast<int16_t>(ctx.r7)};
      shots_.push_back(s);
      // r3 is both the first argument and the return value, so the kind has to be saved before the
      // result is preset to 0, the answer of a full pool.
      const uint8_t kind = static_cast<uint8_t>(ctx.r3);
      ctx.r3 = 0;
      if (pool_full_) return;
      // The shot is already in the list, so the first request gets entry 1 and the 64th gets entry
      // 0. After 64 requests entries are reused, which does no harm because the copy double takes
      // its snapshot before the next request.
      const uint32_t entry = pool_ + sizeof(BulletRequest) * (shots_.size() % kPoolEntries);
      for (uint32_t i = 0; i < sizeof(BulletRequest); i += 4) Poke<uint32_t>(entry + i, 0);
      // State byte 1 is what a fresh entry holds. A shot whose state is expected to be 1 may have
      // been left alone, while an expected 2 must have been written by the routine under test.
      Poke<uint8_t>(entry, 1);
      Poke<uint8_t>(entry + 1, kind);
      // Sets the words at +18, +22 and +26 to 1. A routine that forgets to write +18 or +20
      // therefore reports 1 or 0 there, not the value its test expects.
      for (uint32_t k = 18; k <= 26; k += 4) Poke<uint16_t>(entry + k, 1);
      ctx.r3 = entry;
    });
    // Takes the snapshot of the entry as the routine left it when it hands over the template.
    // Words written to the entry after this call aren't seen. The copy is credited to the latest
    // request, so a routine must finish one bullet before it asks for the next.
    RegisterRoutine(ThisImage(), sym::CopyBulletTemplate, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t entry = static_cast<uint32_t>(ctx.r3), tmpl = static_cast<uint32_t>(ctx.r4);
      ctx.r3 = 0;
      // With a full pool the entry is 0; the shot then stays untaken, which is what the full-pool
      // tests look for.
      if (shots_.empty() || entry == 0 || tmpl == 0) return;
      Shot& s = shots_.back();
      s.taken = true;
      s.state = Peek<uint8_t>(entry);
      for (uint32_t k = 0; k < 7; ++k) s.words[k] = Peek<int16_t>(entry + 16 + 2 * k);
      s.owner = Peek<uint32_t>(tmpl);
      s.clean_template = true;
      // The first four bytes are the owner word and are skipped. One nonzero byte anywhere after
      // them turns the flag off for good.
      for (uint32_t i = 4; i < sizeof(BulletTemplate); ++i) s.clean_template &= Peek<uint8_t>(tmpl + i) == 0;
    });
    // Logs where the aim was taken from as well as answering it, so a test can tell one aim from
    // two on the same frame.
    RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer, [this](PPCContext& ctx, uint8_t*) {
      aims_.push_back({frame_, static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5)});
      ctx.r3 = static_cast<uint32_t>(Aim(static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5)));
    });
    // Only notes the request. The object stays usable, so a test can go on running frames on it
    // after it has asked to be removed.
    RegisterRoutine(ThisImage(), sym::EnlistObject, [this](PPCContext& ctx, uint8_t*) {
      enlisted_.push_back(static_cast<uint32_t>(ctx.r3));
    });
  }

  // Runs `routine` on the object for `frames` frames, `before` ahead of each.
  template <typename Before = void (*)(int)>
  void RunFrames(CodeSymbol routine, int frames, Before before = [](int) {}) {
    // Frames count from 1 in each call, so a second RunFrames starts again at 1 and doesn't carry
    // on from the first. `before` runs with frame_ already set but ahead of the routine, so it
    // sees the state left by frame f - 1.
    for (int f = 1; f <= frames; ++f) {
      frame_ = f;
      before(f);
      Call(routine, object_);
    }
  }
  std::vector<Shot> ShotsOn(int frame) const {
    std::vector<Shot> out;
    for (const Shot& s : shots_) {
      if (s.frame == frame) out.push_back(s);
    }
    return out;
  }
  // Lists the frame of each request in order, taken or not; a frame with several bullets appears
  // several times.
  std::vector<int> ShotFrames() const {
    std::vector<int> out;
    for (const Shot& s : shots_) out.push_back(s.frame);
    return out;
  }

  // Guest memory dirtied below the stack pointer, as earlier calls leave it.
  void DirtyStack() {
    // Fills the 4096 bytes under r1 with a pattern that has no zero byte. A routine that builds
    // its bullet template on the stack without clearing it then fails the clean-template check,
    // where fresh zeroed memory would hide the omission.
    const uint32_t sp = static_cast<uint32_t>(ctx().r1);
    for (uint32_t a = sp - 4096; a < sp; a += 4) Poke<uint32_t>(a, 0xA5A5A5A5);
  }

  static constexpr uint32_t kPoolEntries = 64;
  uint32_t block_ = 0, object_ = 0, pool_ = 0;
  // The frame number the doubles stamp on what they record. RunFrames sets it; a test that calls a
  // routine directly has to set it itself.
  int frame_ = 0;
  bool pool_full_ = false;
  std::vector<Shot> shots_;
  struct AimCall {
    int frame;
    int32_t x, y;
  };
  std::vector<AimCall> aims_;
  std::vector<uint32_t> enlisted_;
};

// ---------------------------------------------------------------------------
// The drifting pair gunner.

class DriftingGunnerTest : public BatchEnemyTest {
 protected:
  // Builds a gunner that shoots and has no start delay, with a live parent. Its work area is
  // reached through the object's work address, as the update receives only the object.
  explicit DriftingGunnerTest(const BuildDescriptor& build = kSelaNormalBuild) : BatchEnemyTest(build) {
    work_ = Alloc(sizeof(Batch1EnemyIWorkArea));
    parent_ = Alloc(sizeof(Batch1EnemyIParent));
    entry_ = Alloc(sizeof(HitEntry));
    Poke<uint32_t>(object_ + offsetof(ObjectRecord, work_address), work_);
    W()->parent = parent_;
    W()->x = kX;
    W()->y = kY;
    W()->heading = kHeading;
    W()->shoots = 1;
    W()->shot_owner = kShotOwner;
    // A countdown of 100 keeps the animation frame still in the tests that run only a few frames;
    // those that watch the animation set their own.
    W()->frame_countdown = 100;
    W()->frame_reload = 100;
    W()->entry = entry_;
    Poke<uint32_t>(entry_ + offsetof(HitEntry, enabled), kInitEnabled);
    // Keeps both arguments, the work area and a flag word. The tests expect 1 in the flag when the
    // parent has ended and 0 when a player record asks for the break-up.
    RegisterRoutine(ThisImage(), sym::Batch1EnemyIBreakUp, [this](PPCContext& ctx, uint8_t*) {
      break_ups_.push_back({static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4)});
    });
  }
  gp<Batch1EnemyIWorkArea> W() { return gp<Batch1EnemyIWorkArea>(work_); }
  uint32_t Enabled() { return Peek<uint32_t>(entry_ + offsetof(HitEntry, enabled)); }

  static constexpr int32_t kX = 100 * kPx, kY = 150 * kPx, kHeading = 10;
  static constexpr uint32_t kShotOwner = 0x4455;
  // Differs from both values the update writes, 1 when the start delay ends and 0 on leaving play,
  // so an untouched entry can be told from either.
  static constexpr uint32_t kInitEnabled = 7;  // as the init left it
  uint32_t work_ = 0, parent_ = 0, entry_ = 0;
  std::vector<std::array<uint32_t, 2>> break_ups_;
};

// The pair on a firing frame: out of both sides, 320 units along the
// side's direction, flying sideways.
TEST_F(DriftingGunnerTest, FiresAPairOutOfItsSidesOnTwoFramesOfEveryThirtyTwo) {
  struct Row {
    uint32_t counter;
    bool fires;
  };
  // The counter's low five bits decide: 0 and 1 fire, 2 to 31 don't. The last two rows have the
  // top bit set. 0xFFFFFFE1 has low bits 1 and fires, 0xFFFFFFE2 has 2 and doesn't; a signed
  // remainder would give -31 and -30 instead and treat both alike.
  for (const Row& row : std::vector<Row>{{0, true}, {1, true}, {2, false}, {16, false}, {30, false}, {31, false},
                                         {32, true}, {33, true}, {0xFFFFFFE1, true}, {0xFFFFFFE2, false}}) {
    SCOPED_TRACE(row.counter);
    shots_.clear();
    W()->x = kX;
    W()->y = kY;
    SetWord(sym::StageFrameCounter, row.counter);
    DirtyStack();
    RunFrames(sym::Batch1EnemyIUpdate, 1);
    if (!row.fires) {
      EXPECT_TRUE(shots_.empty());
      continue;
    }
    ASSERT_EQ(shots_.size(), 2u);
    // The heading plus and minus a quarter turn: 10 + 128 = 138, and 138 - 256 = -118, which wraps
    // to 394.
    const uint32_t sides[2] = {kHeading + 128, (kHeading + 128 - 256) & 511};
    for (uint32_t n = 0; n < 2; ++n) {
      const Shot& s = shots_[n];
      EXPECT_EQ(s.kind, 61);
      // For the first side this is kX + Sin(138) * 320, with Sin(138) = 138000 - 256000 = -118000.
      // The y below reads the table a quarter turn further on, at 266, where the value is 10000.
      EXPECT_EQ(s.x, kX + Sin(sides[n]) * 320);
      EXPECT_EQ(s.y, kY + Sin(sides[n] + 128) * 320);
      EXPECT_EQ(s.speed, -30);
      // The angles come out as 138 and 394, so each bullet's angle is the direction of the side it
      // leaves from.
      EXPECT_EQ(s.angle, kHeading + 128 + 256 * static_cast<int32_t>(n));
      EXPECT_TRUE(s.taken);
      EXPECT_EQ(s.state, 1);
      EXPECT_EQ(s.owner, kShotOwner);
      EXPECT_TRUE(s.clean_template);
    }
  }
}

TEST_F(DriftingGunnerTest, NoFireWordAndFullPoolDropOnlyTheBullets) {
  struct Row {
    uint32_t no_fire;
    bool pool_full;
    size_t requests;
  };
  // The two causes differ in the request count: the no-fire word stops the gunner before it asks
  // the pool, while a full pool is asked for both bullets and refuses them.
  for (const Row& row : std::vector<Row>{{1, false, 0}, {0, true, 2}}) {
    SCOPED_TRACE(row.requests);
    shots_.clear();
    SetWord(sym::NoFireTimer, row.no_fire);
    pool_full_ = row.pool_full;
    // The tally is added to, not set, so it must go back to 0 for each row.
    SetWord(sym::FrameTallies, 0, kObjectLoadTally);
    // A countdown of 0 makes the animation step on this very frame, from 3 to 4. That shows the
    // update carries on past the firing when no bullet comes of it.
    W()->frame_countdown = 0;
    W()->frame = 3;
    RunFrames(sym::Batch1EnemyIUpdate, 1);
    EXPECT_EQ(shots_.size(), row.requests);
    for (const Shot& s : shots_) EXPECT_FALSE(s.taken);
    EXPECT_EQ(W()->frame.get(), 4);
    EXPECT_EQ(WordAt(sym::FrameTallies, kObjectLoadTally), 100u);
  }
}

// Follows three counters over the same six frames: the delay that switches the hit entry on, the
// animation countdown, and the load tally, which grows by 100 a frame from 50 to 650.
TEST_F(DriftingGunnerTest, StartDelayAnimationAndPresenceTotal) {
  SetWord(sym::StageFrameCounter, 2);  // no shots
  W()->start_delay = 2;
  W()->frame_countdown = 1;
  W()->frame_reload = 2;
  SetWord(sym::FrameTallies, 50, kObjectLoadTally);
  std::vector<uint32_t> enabled;
  std::vector<int32_t> frames;
  RunFrames(sym::Batch1EnemyIUpdate, 6, [&](int f) {
    // Frame f's hook records the result of frame f - 1, so the first call has nothing to record
    // and the sixth result is added after the loop.
    if (f > 1) {
      enabled.push_back(Enabled());
      frames.push_back(W()->frame.get());
    }
  });
  enabled.push_back(Enabled());
  frames.push_back(W()->frame.get());
  // The entry takes part once the delay has run down; the frame steps every
  // third frame (countdown 1, reload 2).
  EXPECT_EQ(enabled, (std::vector<uint32_t>{kInitEnabled, 1, 1, 1, 1, 1}));
  // Frame 1 uses up the countdown of 1, and frame 2 finds 0, steps to 1 and reloads 2. Frames 3
  // and 4 run that down and frame 5 steps to 2.
  EXPECT_EQ(frames, (std::vector<int32_t>{0, 1, 1, 1, 2, 2}));
  EXPECT_EQ(W()->start_delay.get(), 0);
  EXPECT_EQ(WordAt(sym::FrameTallies, kObjectLoadTally), 650u);
}

// The entry is switched on at the moment a running delay reaches 0, not whenever the delay is 0. A
// gunner without a delay therefore depends on its init for the entry's value.
TEST_F(DriftingGunnerTest, ZeroStartDelayLeavesTheEntryAsTheInitLeftIt) {
  RunFrames(sym::Batch1EnemyIUpdate, 3);
  EXPECT_EQ(Enabled(), kInitEnabled);
  EXPECT_EQ(W()->start_delay.get(), 0);
}

// Well off any edge it leaves play that frame: entry out, enlisted, nothing
// else done. The edges are signed comparisons of the margin-shifted values.
TEST_F(DriftingGunnerTest, LeavesPlayWellOffScreenAndDoesNothingElseThatFrame) {
  struct Row {
    int32_t x, y;
    bool leaves;
  };
  // The margin is 32 whole units. With it the gunner leaves at y -32 and 352 and at x -72 and 312,
  // each limit included; one fixed-point step inside, it stays.
  const int32_t m = 0x200000;
  for (const Row& row : std::vector<Row>{{kX, -m, true},
                                         {kX, -m + 1, false},
                                         {kX, 0x1400000 + m, true},
                                         {kX, 0x1400000 + m - 1, false},
                                         {-0x280000 - m, kY, true},
                                         {-0x280000 - m + 1, kY, false},
                                         {0x1180000 + m, kY, true},
                                         {0x1180000 + m - 1, kY, false}}) {
    SCOPED_TRACE(testing::Message() << row.x << " " << row.y);
    shots_.clear();
    enlisted_.clear();
    W()->x = row.x;  // speed 0: the gunner stays put
    W()->y = row.y;
    W()->frame = 0;
    W()->frame_countdown = 0;
    // With delay 1, countdown 0 and stage counter 0, the same frame would switch the entry on,
    // step the animation and fire. Each of these can then be checked as not having happened when
    // the gunner leaves.
    W()->start_delay = 1;
    Poke<uint32_t>(entry_ + offsetof(HitEntry, enabled), kInitEnabled);
    SetWord(sym::StageFrameCounter, 0);
    SetWord(sym::FrameTallies, 0, kObjectLoadTally);
    RunFrames(sym::Batch1EnemyIUpdate, 1);
    EXPECT_EQ(!enlisted_.empty(), row.leaves);
    if (row.leaves) {
      EXPECT_EQ(enlisted_, std::vector<uint32_t>{object_});
      EXPECT_EQ(Enabled(), 0u);
      EXPECT_TRUE(shots_.empty());
      EXPECT_EQ(W()->frame.get(), 0);
      EXPECT_EQ(W()->start_delay.get(), 1);
      EXPECT_EQ(WordAt(sym::FrameTallies, kObjectLoadTally), 0u);
    } else {
      EXPECT_EQ(shots_.size(), 2u);
      EXPECT_EQ(W()->frame.get(), 1);
      EXPECT_EQ(Enabled(), 1u);
    }
  }
}

// The stage counter stands on a firing frame, so the empty shot list and the zero tally show that
// the update stops at the parent check.
TEST_F(DriftingGunnerTest, ParentEndBreaksItUpBeforeAnythingElse) {
  Poke<uint32_t>(parent_ + offsetof(Batch1EnemyIParent, ended), 1);
  SetWord(sym::StageFrameCounter, 0);
  RunFrames(sym::Batch1EnemyIUpdate, 1);
  EXPECT_EQ(break_ups_, (std::vector<std::array<uint32_t, 2>>{{work_, 1}}));
  EXPECT_EQ(enlisted_, std::vector<uint32_t>{object_});
  EXPECT_TRUE(shots_.empty());
  EXPECT_EQ(W()->x.get(), kX);
  EXPECT_EQ(WordAt(sym::FrameTallies, kObjectLoadTally), 0u);
}

// Per library: the registration, the player records' break-up words, the
// scroll word of the gunner's layer and the x offsets its edges use.
struct GunnerLayout {
  // All offsets are in bytes from the start of the game block. A row with `built` false carries no
  // usable offsets, and its test returns before reading them.
  const BuildDescriptor* build;
  bool built;
  uint32_t break_words[2];
  uint32_t scroll_words;  // + 4 x layer
  uint32_t x_offsets;     // + 4 x (layer - 1)
};
// Needs one row for each build the suite runs over, as LibraryRow looks the current build up here.
// Add a row when a build is added.
const std::vector<GunnerLayout> kGunnerLayouts = {
    {&kSelaRuzareraBuild, false, {}, 0, 0},
    {&kSelaNormalBuild, true, {1724, 2592}, 208, 224},
    {&kTamoRuzareraBuild, true, {1460, 1656}, 204, 220},
    {&kTamoNormalBuild, true, {1460, 1656}, 204, 220},
    {&kAmbrelRuzareraBuild, true, {1712, 1928}, 204, 220},
    {&kAmbrelNormalBuild, true, {1712, 1928}, 204, 220},
    {&kVostikRuzareraBuild, true, {1460, 1656}, 204, 220},
    {&kVostikNormalBuild, true, {1460, 1656}, 204, 220},
};

// Hands the build parameter down to the fixture's constructor, so the routine doubles are
// registered in the image of the build under test.
class DriftingGunnerLibraryTest : public DriftingGunnerTest,
                                  public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  DriftingGunnerLibraryTest() : DriftingGunnerTest(*GetParam()) {}
  const GunnerLayout& Layout() { return LibraryRow(kGunnerLayouts, GetParam()); }
};

TEST_P(DriftingGunnerLibraryTest, ReadsTheLibrarysPlayerBlockLayout) {
  const GunnerLayout& l = Layout();
  if (!l.built) return;

  // Layer 2: its scroll word moves the gunner while play runs, not paused.
  W()->scroll_layer = 2;
  // Speed 1 at heading 0 moves the gunner by Sin(0) = -256000 in x and Sin(128) = -128000 in y
  // each frame, which separates its own motion from the scroll.
  W()->speed = 1;
  W()->heading = 0;
  // Layer 2 lies at 4 * 2 = 8 bytes past the first scroll word. The layer used for this is the one
  // in the work area.
  Poke<int32_t>(block_ + l.scroll_words + 8, 5 * kPx);
  SetWord(sym::StageFrameCounter, 2);
  RunFrames(sym::Batch1EnemyIUpdate, 1);
  EXPECT_EQ(W()->x.get(), kX + Sin(0) + 5 * kPx);
  EXPECT_EQ(W()->y.get(), kY + Sin(128));
  // Pausing stops the scroll but not the gunner: the second frame adds Sin(0) again while the five
  // scrolled units stay as they were.
  SetWord(sym::ModulePauseWord, 1);
  RunFrames(sym::Batch1EnemyIUpdate, 1);
  EXPECT_EQ(W()->x.get(), kX + 2 * Sin(0) + 5 * kPx);
  SetWord(sym::ModulePauseWord, 0);
  W()->speed = 0;
  Poke<int32_t>(block_ + l.scroll_words + 8, 0);

  // The object's layer 2 picks the second x offset: pushed past the right
  // edge there, the gunner leaves play.
  Poke<int32_t>(object_ + offsetof(ObjectRecord, scroll_layer), 2);
  // The offset table counts layers from 1, so layer 2 is 4 bytes in, and the layer comes from the
  // object, not from the work area. The value puts the shifted x at 0x1380000, that is 312 units,
  // exactly on the right limit.
  Poke<int32_t>(block_ + l.x_offsets + 4, 0x1380000 - W()->x.get());
  RunFrames(sym::Batch1EnemyIUpdate, 1);
  EXPECT_EQ(enlisted_, std::vector<uint32_t>{object_});
  EXPECT_TRUE(break_ups_.empty());

  // Either player record's break-up request breaks it up.
  Poke<int32_t>(block_ + l.x_offsets + 4, 0);
  for (uint32_t k = 0; k < 2; ++k) {
    enlisted_.clear();
    break_ups_.clear();
    Poke<uint32_t>(block_ + l.break_words[k], 1);
    RunFrames(sym::Batch1EnemyIUpdate, 1);
    EXPECT_EQ(break_ups_, (std::vector<std::array<uint32_t, 2>>{{work_, 0}}));
    EXPECT_EQ(enlisted_, std::vector<uint32_t>{object_});
    // Cleared again so that the second pass proves the second record's word on its own.
    Poke<uint32_t>(block_ + l.break_words[k], 0);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryLibrary, DriftingGunnerLibraryTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// ---------------------------------------------------------------------------
// The nose-gun enemy's weapons.

class NoseGunnerTest : public BatchEnemyTest {
 protected:
  // Places the enemy at y 200, low enough to fire; the test that holds fire moves it to 112.
  explicit NoseGunnerTest(const BuildDescriptor& build = kSelaNormalBuild) : BatchEnemyTest(build) {
    work_ = Alloc(sizeof(Batch2EnemyAWorkArea));
    Poke<uint32_t>(object_ + offsetof(ObjectRecord, work_address), work_);
    W()->x = kX;
    W()->y = kY;
    // No volley and no fan unless a test starts one.
    W()->volley_countdown = 1000;
    W()->fan_countdown = 1000;
  }
  gp<Batch2EnemyAWorkArea> W() { return gp<Batch2EnemyAWorkArea>(work_); }
  // Reads the work area as raw words in the half-open byte range from `from` to `to`. Comparing
  // raw words also catches changes in fields the test doesn't name.
  std::vector<int32_t> Words(uint32_t from, uint32_t to) {
    std::vector<int32_t> out;
    for (uint32_t o = from; o < to; o += 4) out.push_back(Peek<int32_t>(work_ + o));
    return out;
  }
  // A volley of `shots` shots, one every `gap` + 1 frames, starting after
  // `wait` + 1 frames.
  void SetVolley(int32_t wait, int32_t gap, int32_t shots, int32_t count) {
    W()->volley_countdown = wait;
    // A reload of 1000 keeps a second volley from starting within a test; a test that wants one
    // lowers it after this call.
    W()->volley_reload = 1000;
    W()->volley_shot_countdown = 0;
    W()->volley_shot_reload = gap;
    W()->volley_shots = shots;
    W()->volley_count = count;
  }
  // The fan starts on the next frame and its first shot comes on the frame after. The fan angles
  // are left alone, as the weapons set them. The long reload keeps to one fan per call.
  void SetFan(int32_t shots, int32_t gap) {
    W()->fan_countdown = 0;
    W()->fan_reload = 1000;
    W()->fan_shot_countdown = 0;
    W()->fan_shot_reload = gap;
    W()->fan_shots = shots;
  }

  static constexpr int32_t kX = 120 * kPx, kY = 200 * kPx;
  // 24 units less than the enemy's y, so 200 - 24 = 176.
  static constexpr int32_t kNoseY = kY - 0x180000;
  // The fan points lie 48 units to each side and 16 less in y: x 72 and 168, y 184.
  static constexpr int32_t kLeftX = kX - 0x300000, kRightX = kX + 0x300000, kSideY = kY - 0x100000;
  uint32_t work_ = 0;
};

TEST_F(NoseGunnerTest, HoldsFireAndCountdownsDownToItsFiringLine) {
  for (CodeSymbol weapon : {sym::Batch2EnemyAMotion1, sym::Batch2EnemyAMotion2}) {
    // Both countdowns are at 0, so without the line at least one pattern would start on the first
    // frame and change the compared words.
    SetVolley(0, 0, 3, 0);
    SetFan(2, 0);
    W()->y = 0x700000;
    const std::vector<int32_t> before = Words(0, 120);
    RunFrames(weapon, 3);
    EXPECT_EQ(Words(0, 120), before);
    EXPECT_TRUE(shots_.empty());
    EXPECT_TRUE(aims_.empty());
  }
}

// A volley: it starts when its countdown runs out, fires its shots from the
// nose one every gap + 1 frames, each aimed afresh and carrying the volley
// counter, and ends raising the counter (at most 5).
TEST_F(NoseGunnerTest, VolleysFireAimedShotsFromTheNoseAndCountUpToFive) {
  struct Row {
    CodeSymbol weapon;
    int32_t speed, word;
  };
  for (const Row& row : std::vector<Row>{{sym::Batch2EnemyAMotion1, -4, 32}, {sym::Batch2EnemyAMotion2, 4, 20}}) {
    shots_.clear();
    aims_.clear();
    // Frame 1 uses up the wait of 1. The volley countdown stands still while a volley runs, so the
    // reload of 2 is used up on frames 8 and 9.
    SetVolley(1, 1, 3, 4);
    W()->volley_reload = 2;
    W()->volley_ended = 0;
    DirtyStack();
    RunFrames(row.weapon, 16);
    // Starts on frame 2; shots on 3, 5, 7; the next volley starts on frame
    // 10 (its countdown reloaded with 2) and, the shot countdown still at
    // its reload, fires on 12, 14, 16.
    EXPECT_EQ(ShotFrames(), (std::vector<int>{3, 5, 7, 12, 14, 16}));
    // The third shot still carries 4, because the counter is raised after a volley's last shot.
    // The second volley carries 5, and its end leaves the counter at the cap of 5.
    const int32_t counts[] = {4, 4, 4, 5, 5, 5};
    for (size_t i = 0; i < shots_.size(); ++i) {
      const Shot& s = shots_[i];
      EXPECT_EQ(s.kind, 18);
      EXPECT_EQ(s.x, kX);
      EXPECT_EQ(s.y, kNoseY);
      EXPECT_EQ(s.speed, row.speed);
      EXPECT_EQ(s.angle, Aim(kX, kNoseY));
      // The weapon writes this state itself, as a fresh pool entry holds 1.
      EXPECT_EQ(s.state, 2);
      EXPECT_EQ(s.words[1], counts[i]);  // +18
      EXPECT_EQ(s.words[2], row.word);   // +20
      EXPECT_EQ(s.owner, object_);
      EXPECT_TRUE(s.clean_template);
    }
    EXPECT_EQ(W()->volley_count.get(), 5);
    EXPECT_EQ(W()->volley_ended.get(), 1);
    EXPECT_EQ(W()->volley_first_aim.get(), Aim(kX, kNoseY));
    // The first shot of a volley aims twice: once for the kept angle.
    std::vector<int> aim_frames;
    // Only the frames are compared here; the point aimed from is covered by each shot's angle.
    for (const AimCall& a : aims_) aim_frames.push_back(a.frame);
    EXPECT_EQ(aim_frames, (std::vector<int>{3, 3, 5, 7, 12, 12, 14, 16}));
  }
}

// Without bullets the pattern runs exactly as with them.
TEST_F(NoseGunnerTest, NoFireWordAndFullPoolLeaveThePatternAlone) {
  // Runs the same volley and fan from the same start and returns the first 120 bytes of the work
  // area, so the runs can be compared word for word.
  auto run = [&](uint32_t no_fire, bool full) {
    shots_.clear();
    SetWord(sym::NoFireTimer, no_fire);
    pool_full_ = full;
    W()->x = kX;
    W()->y = kY;
    SetVolley(0, 1, 3, 2);
    SetFan(3, 1);
    // These words keep values from the run before and aren't set by the helpers. Left as they
    // were, they would make two runs differ even though the pattern behaved the same.
    for (uint32_t o : {40u, 60u, 68u, 72u, 96u, 104u, 108u, 112u, 116u}) Poke<int32_t>(work_ + o, 0);
    RunFrames(sym::Batch2EnemyAMotion2, 12);
    return Words(0, 120);
  };
  const std::vector<int32_t> firing = run(0, false);
  const size_t requests = shots_.size();
  // Three volley shots, plus three fan shots of 16 bullets each: 3 + 48 = 51 requests.
  EXPECT_EQ(requests, 3u + 3u * 16u);
  EXPECT_EQ(run(1, false), firing);
  EXPECT_TRUE(shots_.empty());
  EXPECT_EQ(run(0, true), firing);
  EXPECT_EQ(shots_.size(), requests);
  for (const Shot& s : shots_) EXPECT_FALSE(s.taken);
}

// The fans' first values are replaced on the first shot, then sweep inward
// by the weapon's step, the fan word rising by 9 a shot.
TEST_F(NoseGunnerTest, FanAnglesAreSetOnTheFirstShotAndSweepInward) {
  SetFan(2, 0);
  RunFrames(sym::Batch2EnemyAMotion1, 1);
  // The words from +96 are the fan's shots left, its shot count, the left and right angles, a shot
  // counter and the fan word. The frame that starts a fan only sets them up and fires nothing.
  EXPECT_EQ(Words(96, 120), (std::vector<int32_t>{2, 2, 320, 192, 0, 16}));
  EXPECT_TRUE(shots_.empty());
  RunFrames(sym::Batch2EnemyAMotion1, 1);
  // The first shot swaps the starting 320 and 192 for 476 and 36 and then steps by 18, leaving 458
  // and 54. Bullets leave at the angle before the step.
  EXPECT_EQ(Words(96, 120), (std::vector<int32_t>{1, 2, 476 - 18, 36 + 18, 1, 25}));
  RunFrames(sym::Batch2EnemyAMotion1, 1);
  EXPECT_EQ(Words(96, 120), (std::vector<int32_t>{0, 2, 476 - 36, 36 + 36, 2, 34}));
  EXPECT_EQ(shots_.size(), 4u);

  shots_.clear();
  SetFan(1, 0);
  RunFrames(sym::Batch2EnemyAMotion2, 2);
  // The aims here are 72 * 3 + 184 = 400 on the left and 688, wrapped to 176, on the right. This
  // makes the fan angles 592 and -16: they are kept unwrapped.
  const int32_t left = Aim(kLeftX, kSideY) + 192, right = Aim(kRightX, kSideY) - 192;
  // The counter at +112 runs on from the fan before, from 2 to 3, while the fan word starts again
  // at 16 and reaches 25 after one shot.
  EXPECT_EQ(Words(96, 120), (std::vector<int32_t>{0, 1, left - 14, right + 14, 3, 25}));
}

// One fan step per library: (from the right point, speed, angle) of each
// shot, in order, with the fan angles as the first shot sets them.
struct FanShotRow {
  bool right;
  // `turn` is the bullet's angle less the fan angle of its side, so one table serves libraries
  // whose fans start from different angles.
  int32_t speed, turn;
  bool operator==(const FanShotRow&) const = default;
};
struct NoseGunLayout {
  const BuildDescriptor* build;
  bool built;
  int32_t second_volley_speed;
  bool first_aimed;  // the first weapon's fans start from the aims
  std::vector<FanShotRow> first, second;
};
const std::vector<FanShotRow> kTwoShots = {{false, -16, 0}, {true, -16, 0}};
const std::vector<FanShotRow> kSixShots = {{false, -14, 0}, {false, -16, 0}, {false, -18, 0},
                                           {true, -14, 0},  {true, -16, 0},  {true, -18, 0}};
// Each side fires two groups of four half a turn apart. Within a group the speed drops by 4 as the
// turn grows by 2, and the right side turns the opposite way to the left.
const std::vector<FanShotRow> kSixteenShots = {
    {false, 0, 2},   {false, -4, 4},   {false, -8, 6},   {false, -12, 8},  {false, 0, 258}, {false, -4, 260},
    {false, -8, 262}, {false, -12, 264}, {true, 0, -2},    {true, -4, -4},   {true, -8, -6},  {true, -12, -8},
    {true, 0, 254},  {true, -4, 252},  {true, -8, 250},  {true, -12, 248}};
const std::vector<FanShotRow> kEightShots = {{false, -6, 0},  {false, -8, 0},  {false, -6, 256}, {false, -8, 256},
                                             {true, -6, -2},  {true, -8, -4},  {true, -6, 254},  {true, -8, 252}};
// Two things vary with the library: the speed of the second weapon's volley and the bullets of
// each weapon's fan step. In the last two rows the first weapon's fans also start from the aims.
const std::vector<NoseGunLayout> kNoseGunLayouts = {
    {&kSelaRuzareraBuild, false, 0, false, {}, {}},
    {&kSelaNormalBuild, true, 4, false, kTwoShots, kSixteenShots},
    {&kTamoRuzareraBuild, true, 4, false, kTwoShots, kSixteenShots},
    {&kTamoNormalBuild, true, 4, false, kTwoShots, kSixteenShots},
    {&kAmbrelRuzareraBuild, true, -10, false, kTwoShots, kEightShots},
    {&kAmbrelNormalBuild, true, -10, false, kTwoShots, kEightShots},
    {&kVostikRuzareraBuild, true, 4, true, kSixShots, kSixteenShots},
    {&kVostikNormalBuild, true, 4, true, kSixShots, kSixteenShots},
};

class NoseGunnerLibraryTest : public NoseGunnerTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  NoseGunnerLibraryTest() : NoseGunnerTest(*GetParam()) {}
  // Starts a one-shot fan and runs the two frames it takes, set-up and shot. `left` and `right`
  // are the fan angles expected at that shot; a wrong one shows up as a shifted turn in every row
  // of its side.
  std::vector<FanShotRow> FanStep(CodeSymbol weapon, int32_t left, int32_t right) {
    shots_.clear();
    SetFan(1, 0);
    RunFrames(weapon, 2);
    std::vector<FanShotRow> out;
    for (const Shot& s : shots_) {
      // The side is judged from x alone, and the check that follows fails for a bullet that left
      // from neither point.
      const bool from_right = s.x == kRightX;
      EXPECT_EQ(s.x, from_right ? kRightX : kLeftX);
      EXPECT_EQ(s.y, kSideY);
      EXPECT_EQ(s.kind, 18);
      EXPECT_EQ(s.state, 1);
      EXPECT_EQ(s.owner, object_);
      out.push_back({from_right, s.speed, s.angle - (from_right ? right : left)});
    }
    return out;
  }
};

TEST_P(NoseGunnerLibraryTest, FiresTheLibrarysVolleysAndFans) {
  const NoseGunLayout& l = LibraryRow(kNoseGunLayouts, GetParam());
  if (!l.built) return;

  const int32_t aimed_left = Aim(kLeftX, kSideY) + 192, aimed_right = Aim(kRightX, kSideY) - 192;
  EXPECT_EQ(FanStep(sym::Batch2EnemyAMotion1, l.first_aimed ? aimed_left : 476, l.first_aimed ? aimed_right : 36),
            l.first);
  EXPECT_EQ(W()->left_fan_angle.get(), (l.first_aimed ? aimed_left : 476) - 18);
  EXPECT_EQ(FanStep(sym::Batch2EnemyAMotion2, aimed_left, aimed_right), l.second);
  // The second weapon steps by 14, where the first steps by 18: 592 becomes 578.
  EXPECT_EQ(W()->left_fan_angle.get(), aimed_left - 14);

  shots_.clear();
  // The last fan reloaded its countdown with 1000, so these two frames fire the single volley shot
  // and no fan bullets mix in.
  SetVolley(0, 0, 1, 0);
  RunFrames(sym::Batch2EnemyAMotion2, 2);
  ASSERT_EQ(shots_.size(), 1u);
  EXPECT_EQ(shots_[0].speed, l.second_volley_speed);
  EXPECT_EQ(shots_[0].words[2], 20);
}

INSTANTIATE_TEST_SUITE_P(EveryLibrary, NoseGunnerLibraryTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// ---------------------------------------------------------------------------
// The shrinking ring.

class ShrinkingRingTest : public BatchEnemyTest {
 protected:
  // The ring starts open and still: radius 10, a shrink countdown of 1000 and three parts. Volleys
  // and closing are set up by the tests that need them.
  explicit ShrinkingRingTest(const BuildDescriptor& build = kSelaNormalBuild) : BatchEnemyTest(build) {
    work_ = Alloc(sizeof(Batch1EnemyBWorkArea));
    // Large enough to hold the parent's end word, which lies past offset 35000 in the builds
    // tested here.
    parent_ = Alloc(36000);
    Poke<uint32_t>(object_ + offsetof(ObjectRecord, work_address), work_);
    W()->parent = parent_;
    W()->x = kX;
    W()->y = kY;
    W()->radius = 10;
    W()->shrink_countdown = 1000;
    W()->part_count = 3;
    W()->spin = 5;
    W()->part_shot_speed = -7;
    W()->closing_shot_speed = -9;
    W()->closing_word_18 = 11;
    W()->closing_word_20 = 12;
    // Every slot gets its own position and an angle above 511, so a shot from a wrong part, or
    // with its angle wrapped, is told apart.
    for (uint32_t i = 0; i < Batch1EnemyBWorkArea::kParts; ++i) {
      W()->parts[i].x = PartX(i);
      W()->parts[i].y = PartY(i);
      W()->parts[i].angle = 600 + static_cast<int32_t>(i);
    }
    RegisterRoutine(ThisImage(), sym::Batch1EnemyBBreakUp, [this](PPCContext& ctx, uint8_t*) {
      break_ups_.push_back(static_cast<uint32_t>(ctx.r3));
    });
    // Two firing routines are doubled by one lambda. The basic one is logged with the contents of
    // its parameter block, the other with its nine arguments.
    for (const bool basic : {false, true}) {
      const CodeSymbol fire = basic ? sym::FireEnemyBulletBasic : sym::FireEnemyBullet;
      RegisterRoutine(ThisImage(), fire, [this, basic](PPCContext& ctx, uint8_t* b) {
        std::vector<int32_t> args{frame_};
        for (unsigned i = 0; i < 9; ++i) {
          // Fetches the arguments by position. It takes guest memory as well as the registers,
          // because nine arguments don't fit the eight argument registers.
          args.push_back(static_cast<int32_t>(xrt::kit::detail::ReadPosition(ctx, b, i)));
        }
        if (basic) {
          // Keeps the frame and seven arguments; args[7] is the guest address of the parameter
          // block. Its 18 words are copied during the call, as the caller may reuse that memory
          // afterwards, and end up at indexes 8 to 25.
          args.resize(8);
          for (uint32_t k = 0; k < 18; ++k) args.push_back(Peek<int32_t>(static_cast<uint32_t>(args[7]) + 4 * k));
          basic_.push_back(args);
        } else {
          closing_.push_back(args);
        }
      });
    }
  }
  gp<Batch1EnemyBWorkArea> W() { return gp<Batch1EnemyBWorkArea>(work_); }
  static int32_t PartX(uint32_t i) { return (40 + 10 * static_cast<int32_t>(i)) * kPx; }
  static int32_t PartY(uint32_t i) { return (70 + 3 * static_cast<int32_t>(i)) * kPx; }
  // A countdown of 0 makes the next frame fire. One of the two volleys is then left, and the
  // countdown stands at its reload of 4.
  void StartVolley(int32_t mode) {
    W()->play_mode = mode;
    W()->volley_countdown = 0;
    W()->volley_reload = 4;
    W()->volleys_left = 2;
  }

  static constexpr int32_t kX = 120 * kPx, kY = 100 * kPx;
  uint32_t work_ = 0, parent_ = 0;
  std::vector<uint32_t> break_ups_;
  std::vector<std::vector<int32_t>> basic_, closing_;  // frame, then the arguments
};

// A volley from the parts as they stand: straight pool shots in mode 0,
// curving bullets with the ring's spin in modes 1 and 2, none above.
TEST_F(ShrinkingRingTest, VolleysFireFromEveryPartByPlayMode) {
  for (int32_t mode : {0, 1, 2, 3}) {
    SCOPED_TRACE(mode);
    shots_.clear();
    basic_.clear();
    StartVolley(mode);
    W()->heading_spin = 0;
    // Each update lays the parts out anew after firing, so they have to be put back before every
    // mode. The expected positions below are the ones from before that layout.
    for (uint32_t i = 0; i < 3; ++i) {
      W()->parts[i].x = PartX(i);
      W()->parts[i].y = PartY(i);
      W()->parts[i].angle = 600 + static_cast<int32_t>(i);
    }
    DirtyStack();
    RunFrames(sym::Batch1EnemyBUpdate, 1);
    EXPECT_EQ(W()->volleys_left.get(), 1);
    EXPECT_EQ(W()->volley_countdown.get(), 4);
    if (mode == 0) {
      ASSERT_EQ(shots_.size(), 3u);
      for (uint32_t i = 0; i < 3; ++i) {
        const Shot& s = shots_[i];
        EXPECT_EQ(std::vector<int32_t>({s.kind, s.x, s.y, s.speed, s.angle}),
                  std::vector<int32_t>({18, PartX(i), PartY(i), -7, 600 + static_cast<int32_t>(i)}));
        EXPECT_EQ(s.state, 1);
        EXPECT_EQ(s.words[0], 3);  // +16
        EXPECT_EQ(s.owner, object_);
        EXPECT_TRUE(s.clean_template);
      }
    } else {
      EXPECT_TRUE(shots_.empty());
    }
    if (mode == 1 || mode == 2) {
      ASSERT_EQ(basic_.size(), 3u);
      for (uint32_t i = 0; i < 3; ++i) {
        const std::vector<int32_t>& a = basic_[i];
        // Index 0 is the frame and index 7 the block's address, which depends on the stack; both
        // are left out of the comparison.
        EXPECT_EQ(std::vector<int32_t>(a.begin() + 1, a.begin() + 7),
                  std::vector<int32_t>({static_cast<int32_t>(object_), 69, PartX(i), PartY(i), 0,
                                        600 + static_cast<int32_t>(i)}));
        std::vector<int32_t> block(18, 0);
        // Word 2 of the block takes the ring's spin of 5. Word 3 is the one thing that separates
        // mode 2 from mode 1.
        block[2] = 5;
        block[3] = mode == 2 ? 1 : 0;
        EXPECT_EQ(std::vector<int32_t>(a.begin() + 8, a.end()), block);
      }
    } else {
      EXPECT_TRUE(basic_.empty());
    }
  }
}

TEST_F(ShrinkingRingTest, NoFireWordAndFullPoolDropOnlyTheStraightShots) {
  SetWord(sym::NoFireTimer, 1);
  StartVolley(0);
  RunFrames(sym::Batch1EnemyBUpdate, 1);
  EXPECT_TRUE(shots_.empty());
  // A volley counts as spent even when the no-fire word suppresses all its bullets.
  EXPECT_EQ(W()->volleys_left.get(), 1);
  SetWord(sym::NoFireTimer, 0);
  pool_full_ = true;
  StartVolley(0);
  RunFrames(sym::Batch1EnemyBUpdate, 1);
  EXPECT_EQ(shots_.size(), 3u);
  for (const Shot& s : shots_) EXPECT_FALSE(s.taken);
  EXPECT_EQ(W()->volleys_left.get(), 1);
}

// The layout: the ring angle turned by the spin, the parts spread evenly
// from it at 30 x the radius factor, their angles unwrapped.
TEST_F(ShrinkingRingTest, LaysThePartsOutAroundTheCentre) {
  struct Row {
    int32_t count, phase;
  };
  // Covers the open ring and phase 2, then a single part and none at all; the last row would
  // divide by zero if the step were worked out blindly.
  for (const Row& row : std::vector<Row>{{3, 0}, {3, 2}, {1, 0}, {0, 0}}) {
    SCOPED_TRACE(testing::Message() << row.count << " " << row.phase);
    W()->part_count = row.count;
    W()->phase = row.phase;
    W()->ring_angle = 1000;
    // No laid-out part can get -1 here, so it marks the slots past the count as untouched.
    for (uint32_t i = 0; i < 3; ++i) W()->parts[i].angle = -1;
    RunFrames(sym::Batch1EnemyBUpdate, 1);
    EXPECT_EQ(W()->ring_angle.get(), 1005);
    // The step is a whole-number division: three parts give 512 / 3 = 170, so the angles are 1005,
    // 1175 and 1345.
    const int32_t step = row.count == 0 ? 0 : 512 / row.count;
    for (int32_t i = 0; i < 3; ++i) {
      if (i >= row.count) {
        EXPECT_EQ(W()->parts[i].angle.get(), -1);
        continue;
      }
      const int32_t t = 1005 + step * i;
      EXPECT_EQ(W()->parts[i].angle.get(), t);
      // The radius of 10 times 30 gives the 300. Only the table index wraps at 512; the stored
      // angle doesn't.
      EXPECT_EQ(W()->parts[i].x.get(), Sin(static_cast<uint32_t>(t)) * 300 + kX);
      EXPECT_EQ(W()->parts[i].y.get(), Sin(static_cast<uint32_t>(t) + 128) * 300 + kY);
    }
  }
}

// A count above the 33 slots lays out and fires from the 33 parts alone:
// the centre and the words after the slots stay the ring's own.
TEST_F(ShrinkingRingTest, APartCountAboveTheSlotsStaysInsideThem) {
  W()->part_count = 40;
  StartVolley(0);
  RunFrames(sym::Batch1EnemyBUpdate, 1);
  EXPECT_EQ(shots_.size(), 33u);
  EXPECT_EQ(W()->x.get(), kX);
  EXPECT_EQ(W()->y.get(), kY);
  EXPECT_EQ(W()->radius.get(), 10);
  // The step still comes from the count as given, 512 / 40 = 12, so the last slot stands at 5 + 32
  // * 12 = 389. Only the number of parts visited is limited to 33.
  EXPECT_EQ(W()->parts[32].angle.get(), 5 + 32 * (512 / 40));
}

// Closing: the radius reaches 0, the ring holds 128 frames' countdown, and
// on the next frame fires its closing shot (mode 0 only) and is removed.
TEST_F(ShrinkingRingTest, ClosesThenFiresItsLastShotAndLeaves) {
  for (int32_t mode : {0, 1, 2, 3}) {
    SCOPED_TRACE(mode);
    closing_.clear();
    enlisted_.clear();
    W()->play_mode = mode;
    W()->heading_spin = 0;
    W()->phase = 0;
    // Radius 3 with step 2 shrinks to 1 on the first frame. The reload of 1 makes the second frame
    // a wait, and on the third 1 - 2 would be -1, so the radius stops at 0 and the phase moves to
    // 1.
    W()->radius = 3;
    W()->radius_step = 2;
    W()->shrink_countdown = 0;
    W()->shrink_reload = 1;
    W()->closed_countdown = 0;
    RunFrames(sym::Batch1EnemyBUpdate, 1);
    EXPECT_EQ(W()->radius.get(), 1);
    EXPECT_EQ(W()->phase.get(), 0);
    RunFrames(sym::Batch1EnemyBUpdate, 2);
    EXPECT_EQ(W()->radius.get(), 0);
    EXPECT_EQ(W()->phase.get(), 1);
    EXPECT_EQ(W()->closed_countdown.get(), 128);
    EXPECT_TRUE(enlisted_.empty());
    EXPECT_EQ(W()->parts[0].x.get(), kX);  // a closed ring's parts sit on the centre

    // The frame is set by hand because RunFrames would start again at 1, and the expected record
    // begins with 3.
    frame_ = 3;
    Call(sym::Batch1EnemyBUpdate, object_);
    EXPECT_EQ(enlisted_, std::vector<uint32_t>{object_});
    if (mode == 0) {
      ASSERT_EQ(closing_.size(), 1u);
      // After the frame come the nine arguments in order. The angle is aimed from the centre: 3 *
      // 120 + 100 = 460.
      EXPECT_EQ(closing_[0], (std::vector<int32_t>{3, static_cast<int32_t>(object_), 52, kX, kY, -9, Aim(kX, kY), 11,
                                                   12, 2}));
    } else {
      // Modes 1 to 3 leave play on the same frame, just without the closing shot.
      EXPECT_TRUE(closing_.empty());
    }
  }
}

TEST_F(ShrinkingRingTest, CentreDriftsAtHalfSpeedAndTurnsInModeOne) {
  // Cosine -3 at heading 0: the half of -3 x speed 1 rounds toward zero.
  SetWord(sym::SineTable512, static_cast<uint32_t>(-3), 128);
  W()->speed = 1;
  W()->heading = 492;
  W()->heading_spin = 20;
  W()->play_mode = 1;
  W()->closed_countdown = 1;
  RunFrames(sym::Batch1EnemyBUpdate, 1);
  // 492 + 20 = 512 wraps to 0. The move on this frame still used 492, as the turn comes after it.
  EXPECT_EQ(W()->heading.get(), 0);
  EXPECT_EQ(W()->x.get(), kX + Sin(492));
  const int32_t y = kY - Sin(620 & 511) / 2;
  EXPECT_EQ(W()->y.get(), y);
  RunFrames(sym::Batch1EnemyBUpdate, 1);
  // The half of -3 is -1 when rounded toward zero, and y subtracts it, giving + 1. A shift would
  // give -2 and move y by 2.
  EXPECT_EQ(W()->y.get(), y + 1);
  EXPECT_EQ(W()->heading.get(), 20);
  EXPECT_EQ(W()->closed_countdown.get(), 0);
  W()->play_mode = 0;
  RunFrames(sym::Batch1EnemyBUpdate, 1);
  // Outside mode 1 the heading stays as it is although heading_spin is still 20.
  EXPECT_EQ(W()->heading.get(), 20);
}

// Per library: the registration, the parent's end word and the scroll word.
struct RingLayout {
  const BuildDescriptor* build;
  bool common;  // the symbol runs the common build's frame (the base library class B's own)
  // The end word is a byte offset into the parent, not the game block; the scroll words lie in the
  // game block at 4 bytes a layer.
  uint32_t end_word, scroll_words;
};
const std::vector<RingLayout> kRingLayouts = {
    {&kSelaRuzareraBuild, false, 0, 0},          {&kSelaNormalBuild, true, 35180, 208},
    {&kTamoRuzareraBuild, true, 35176, 204},     {&kTamoNormalBuild, true, 35176, 204},
    {&kAmbrelRuzareraBuild, true, 35176, 204},   {&kAmbrelNormalBuild, true, 35176, 204},
    {&kVostikRuzareraBuild, true, 35176, 204},   {&kVostikNormalBuild, true, 35176, 204},
};

class ShrinkingRingLibraryTest : public ShrinkingRingTest,
                                 public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  ShrinkingRingLibraryTest() : ShrinkingRingTest(*GetParam()) {}
};

TEST_P(ShrinkingRingLibraryTest, ReadsTheLibrarysParentAndScrollWords) {
  const RingLayout& l = LibraryRow(kRingLayouts, GetParam());
  // The ring's init installs class B's update; the common build's frame runs
  // at that symbol in every library but the base one.
  ASSERT_NE(ThisImage().RoutineOf(sym::Batch1EnemyBUpdate), nullptr);
  EXPECT_EQ(ThisImage().Address(sym::Batch1EnemyBUpdate), ThisImage().Address(sym::UnitBUpdate));
  if (!l.common) return;
  // Layer 1 reads the word 4 bytes past the first scroll word.
  W()->scroll_layer = 1;
  Poke<int32_t>(block_ + l.scroll_words + 4, 6 * kPx);
  RunFrames(sym::Batch1EnemyBUpdate, 1);
  EXPECT_EQ(W()->x.get(), kX + 6 * kPx);
  SetWord(sym::ModulePauseWord, 1);
  RunFrames(sym::Batch1EnemyBUpdate, 1);
  // Paused, the ring takes no scroll, so x is the same after the second frame.
  EXPECT_EQ(W()->x.get(), kX + 6 * kPx);
  // The other build's end word is not this library's.
  Poke<uint32_t>(parent_ + (l.end_word == 35180 ? 35176 : 35180), 1);
  RunFrames(sym::Batch1EnemyBUpdate, 1);
  EXPECT_TRUE(break_ups_.empty());
  Poke<uint32_t>(parent_ + l.end_word, 1);
  const int32_t x = W()->x.get();
  RunFrames(sym::Batch1EnemyBUpdate, 1);
  EXPECT_EQ(break_ups_, std::vector<uint32_t>{work_});
  EXPECT_EQ(enlisted_, std::vector<uint32_t>{object_});
  EXPECT_EQ(W()->x.get(), x);
}

INSTANTIATE_TEST_SUITE_P(EveryLibrary, ShrinkingRingLibraryTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// ---------------------------------------------------------------------------
// The batch-2 family's inits.

class FamilyInitTest : public BatchEnemyTest {
 protected:
  // Replaces the aim and removal doubles of the base fixture with ones that log to calls_, so that
  // one list shows the order of all calls an init makes.
  explicit FamilyInitTest(const BuildDescriptor& build = kSelaNormalBuild) : BatchEnemyTest(build) {
    work_ = Alloc(sizeof(Batch2FamilyWorkArea));
    Poke<int32_t>(object_ + offsetof(ObjectRecord, x), kX);
    Poke<int32_t>(object_ + offsetof(ObjectRecord, y), kY);
    Poke<uint32_t>(block_ + 88, 3);  // the stage
    RegisterRoutine(ThisImage(), sym::AllocWorkBlocks, [this](PPCContext& ctx, uint8_t*) {
      calls_.push_back({Addr(sym::AllocWorkBlocks), uint32_t(ctx.r3), uint32_t(ctx.r4), uint32_t(ctx.r5)});
      ctx.r3 = 0;
      if (heap_full_) return;
      // The block is handed out full of garbage, so any word the init neither clears nor sets
      // shows up in the comparison of the whole work area.
      for (uint32_t i = 0; i < sizeof(Batch2FamilyWorkArea); i += 4) Poke<uint32_t>(work_ + i, 0xDEADBEEF);
      // The allocator stores the work address in the object itself and answers with 1 or 0. When
      // the heap is full the object is left untouched.
      Poke<uint32_t>(object_ + offsetof(ObjectRecord, work_address), work_);
      ctx.r3 = 1;
    });
    RegisterRoutine(ThisImage(), sym::ScriptInterpreter, [this](PPCContext& ctx, uint8_t*) {
      calls_.push_back({Addr(sym::ScriptInterpreter), uint32_t(ctx.r3), 0, 0});
      // The first step's events: speed and heading.
      Poke<int32_t>(work_ + 16, 40);
      Poke<int32_t>(work_ + 20, kHeading);
    });
    RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer, [this](PPCContext& ctx, uint8_t*) {
      calls_.push_back({Addr(sym::AimAtTargetPlayer), uint32_t(ctx.r3), uint32_t(ctx.r4), uint32_t(ctx.r5)});
      ctx.r3 = kAim;
    });
    RegisterRoutine(ThisImage(), sym::Batch2FamilySetUp, [this](PPCContext& ctx, uint8_t*) {
      // The fourth value is the burst word at +80 as it stands at this call, which pins that the
      // init sets it before the set-up runs.
      calls_.push_back({Addr(sym::Batch2FamilySetUp), uint32_t(ctx.r3), uint32_t(ctx.r4), Peek<uint32_t>(work_ + 80)});
      Poke<uint32_t>(work_ + 132, 1);  // the set-up copies the mode word
    });
    RegisterRoutine(ThisImage(), sym::EnlistObject, [this](PPCContext& ctx, uint8_t*) {
      calls_.push_back({Addr(sym::EnlistObject), uint32_t(ctx.r3), 0, 0});
    });
  }
  int32_t WorkWord(uint32_t offset) { return Peek<int32_t>(work_ + offset); }
  uint32_t ObjectWord(uint32_t offset) { return Peek<uint32_t>(object_ + offset); }

  static constexpr int32_t kX = 90 * kPx, kY = 30 * kPx, kHeading = 300;
  // Has low bits set so that masking shows: 0x1F7 & 0x1E0 is 0x1E0, or 480, a multiple of 32.
  static constexpr uint32_t kAim = 0x1F7;
  uint32_t work_ = 0;
  bool heap_full_ = false;
  std::vector<std::array<uint32_t, 4>> calls_;
};

struct InitRow {
  CodeSymbol init, anim_event, update;
  // `aims` members store an aim at +64. `masked` ones round it down to a multiple of 32 and also
  // keep the reversed heading at +60. `constants` maps the remaining work area offsets to their
  // values.
  bool aims, masked;
  std::map<uint32_t, int32_t> constants;
};

TEST_F(FamilyInitTest, EachMemberSetsUpItsWorkAreaSlotsAndTimers) {
  // Heading 300 turned by half a circle is 44, and the mask rounds it down to 32.
  const uint32_t kReturn = (kHeading - 256) & 0x1E0;
  const std::vector<InitRow> rows = {
      {sym::Batch2EnemyEInit, sym::Batch2FamilyAnimEventA, sym::Batch2EnemyEUpdate, true, false,
       {{48, 4}, {44, 4}, {84, 50}, {80, 1}}},
      {sym::Batch2EnemyFInit, sym::Batch2FamilyAnimEventB, sym::Batch2EnemyFUpdate, true, true,
       {{68, 1}, {40, 4}, {28, 2}, {48, 4}, {44, 4}, {80, 4}, {84, 32}, {88, 80}, {72, 2}}},
      {sym::Batch2EnemyGInit, sym::Batch2FamilyAnimEventC, sym::Batch2EnemyGUpdate, true, false,
       {{68, 1}, {48, 2}, {44, 2}, {84, 50}, {72, 2}}},
      {sym::Batch2EnemyHInit, sym::Batch2FamilyAnimEventB, sym::Batch2EnemyHUpdate, true, true,
       {{48, 1}, {44, 1}, {84, 50}, {68, 1}, {72, 2}}},
      {sym::Batch2EnemyIInit, sym::Batch2FamilyAnimEventB, sym::Batch2EnemyIUpdate, true, false,
       {{48, 1}, {44, 1}, {84, 10}, {68, 1}, {72, 2}}},
      {sym::Batch2EnemyJInit, sym::Batch2FamilyAnimEventB, sym::Batch2EnemyJUpdate, true, true,
       {{68, 1}, {48, 2}, {40, 80}, {44, 2}, {72, 2}, {84, 50}}},
      {sym::Batch2EnemyKInit, sym::Batch2FamilyAnimEventD, sym::Batch2EnemyKUpdate, false, false,
       {{48, 2}, {44, 2}, {84, 50}}},
      {sym::Batch2EnemyLInit, sym::Batch2FamilyAnimEventB, sym::Batch2EnemyLUpdate, false, false,
       {{48, 2}, {44, 2}, {84, 50}}},
  };
  SetWord(sym::DifficultyLevel, 0x250);  // the level word the first shot delay shortens by
  for (const InitRow& row : rows) {
    SCOPED_TRACE(row.constants.size());
    calls_.clear();
    EXPECT_EQ(Call<uint32_t>(row.init, object_), work_);
    // The work area: cleared, then the member's words.
    std::map<uint32_t, int32_t> expected = row.constants;
    expected[0] = static_cast<int32_t>(object_);
    expected[8] = kX;
    expected[12] = kY;
    expected[16] = 40;
    expected[20] = kHeading;
    // The level word is divided by 16: 0x250 gives 0x25 = 37, so the delay is 36 - 37 = -1.
    expected[36] = 36 - 0x25;  // the subtraction is not clamped
    expected[100] = 3;
    expected[108] = 64;
    expected[132] = 1;
    if (row.aims) expected[64] = row.masked ? static_cast<int32_t>(kAim & 0x1E0) : static_cast<int32_t>(kAim);
    if (row.masked) expected[60] = static_cast<int32_t>(kReturn);
    for (uint32_t o = 0; o < sizeof(Batch2FamilyWorkArea); o += 4) {
      // Offsets without an expected value must read 0, so a stray write fails here just as a
      // missing one does.
      EXPECT_EQ(WorkWord(o), expected.count(o) ? expected[o] : 0) << "+" << o;
    }
    EXPECT_EQ(ObjectWord(64), Addr(row.update));
    EXPECT_EQ(ObjectWord(76), Addr(row.anim_event));
    EXPECT_EQ(ObjectWord(80), 0u);
    EXPECT_EQ(ObjectWord(96), 1u);
    EXPECT_EQ(ObjectWord(168), 130u);
    std::vector<std::array<uint32_t, 4>> order = {
        {Addr(sym::AllocWorkBlocks), object_, 144, 0xFEDCBA98}, {Addr(sym::ScriptInterpreter), object_, 0, 0}};
    // The aim comes after the script step and before the set-up, and members that don't aim skip
    // the call altogether.
    if (row.aims) {
      order.push_back({Addr(sym::AimAtTargetPlayer), object_, static_cast<uint32_t>(kX), static_cast<uint32_t>(kY)});
    }
    order.push_back({Addr(sym::Batch2FamilySetUp), object_, work_, static_cast<uint32_t>(expected.count(80) ? expected[80] : 0)});
    EXPECT_EQ(calls_, order);
  }
}

// Member E's first burst: 2 shots when the script's first step set the mode
// copy, else 1; the shot rank word 0 gives the first shot delay 36.
TEST_F(FamilyInitTest, MemberEBurstFollowsTheModeCopyAtThatPoint) {
  // Sets the mode copy at +132 to 2 during the script call. The set-up double writes 1 there
  // later, so a burst of 2 proves that the init reads the word before the set-up.
  RegisterRoutine(ThisImage(), sym::ScriptInterpreter, [this](PPCContext&, uint8_t*) { Poke<uint32_t>(work_ + 132, 2); });
  Call<uint32_t>(sym::Batch2EnemyEInit, object_);
  EXPECT_EQ(WorkWord(80), 2);
  EXPECT_EQ(WorkWord(36), 36);
}

// A full heap: the init gives up, the object is enlisted for removal, and
// nothing is written to the object or through the missing work area.
TEST_F(FamilyInitTest, AFullHeapGivesTheEnemyUp) {
  heap_full_ = true;
  // One member that aims and one that doesn't: both must stop right after the failed allocation.
  for (CodeSymbol init : {sym::Batch2EnemyEInit, sym::Batch2EnemyKInit}) {
    calls_.clear();
    EXPECT_EQ(Call<uint32_t>(init, object_), 0u);
    EXPECT_EQ(calls_, (std::vector<std::array<uint32_t, 4>>{{Addr(sym::AllocWorkBlocks), object_, 144, 0xFEDCBA98},
                                                            {Addr(sym::EnlistObject), object_, 0, 0}}));
    EXPECT_EQ(ObjectWord(64), 0u);
    EXPECT_EQ(ObjectWord(168), 0u);
  }
}

struct FamilyLayout {
  const BuildDescriptor* build;
  bool built;
  // The value each init stores in the object's word at +168.
  uint32_t draw_order;
  bool own_g_update;
};
const std::vector<FamilyLayout> kFamilyLayouts = {
    {&kSelaRuzareraBuild, false, 0, false},   {&kSelaNormalBuild, true, 130, false},
    {&kTamoRuzareraBuild, true, 130, false},  {&kTamoNormalBuild, true, 130, false},
    {&kAmbrelRuzareraBuild, true, 141, false}, {&kAmbrelNormalBuild, true, 141, false},
    {&kVostikRuzareraBuild, true, 130, true}, {&kVostikNormalBuild, true, 130, true},
};

class FamilyInitLibraryTest : public FamilyInitTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  FamilyInitLibraryTest() : FamilyInitTest(*GetParam()) {}
};

TEST_P(FamilyInitLibraryTest, SetsTheLibrarysDrawOrderAndGUpdate) {
  const FamilyLayout& l = LibraryRow(kFamilyLayouts, GetParam());
  // The small gunners' creation routines run the family's inits where the
  // library carries them, at the gunners' init symbols.
  struct InitAt {
    CodeSymbol gunner;
    RecompiledFunction family;
  };
  for (const InitAt& i : std::vector<InitAt>{{sym::SmallGunnerA_Init, &xrt::kit::Entry<&Batch2EnemyEInit, &ThisImage>},
                                             {sym::SmallGunnerB_Init, &xrt::kit::Entry<&Batch2EnemyFInit, &ThisImage>},
                                             {sym::SmallGunnerC_Init, &xrt::kit::Entry<&Batch2EnemyGInit, &ThisImage>},
                                             {sym::SmallGunnerD_Init, &xrt::kit::Entry<&Batch2EnemyHInit, &ThisImage>},
                                             {sym::SmallGunnerE_Init, &xrt::kit::Entry<&Batch2EnemyIInit, &ThisImage>},
                                             {sym::SmallGunnerF_Init, &xrt::kit::Entry<&Batch2EnemyJInit, &ThisImage>},
                                             {sym::SmallGunnerG_Init, &xrt::kit::Entry<&Batch2EnemyKInit, &ThisImage>},
                                             {sym::SmallGunnerH_Init, &xrt::kit::Entry<&Batch2EnemyLInit, &ThisImage>}}) {
    ASSERT_NE(ThisImage().RoutineOf(i.gunner), nullptr);
    // Checked in both directions: a library with the family must run its init at the gunner's
    // symbol, and one without it must have something else there.
    EXPECT_EQ(ThisImage().RoutineOf(i.gunner) == i.family, l.built);
  }
  if (!l.built) return;
  Call<uint32_t>(sym::Batch2EnemyGInit, object_);
  EXPECT_EQ(ObjectWord(168), l.draw_order);
  // Enemy G's update slot holds its frame routine's symbol in every library;
  // the fourth character's own version stands there, and isn't built.
  EXPECT_EQ(ObjectWord(64), Addr(sym::Batch2EnemyGUpdate));
  // The slot holds an address either way; in the libraries marked own_g_update no routine is
  // registered for it.
  EXPECT_EQ(ThisImage().RoutineOf(sym::Batch2EnemyGUpdate) == nullptr, l.own_g_update);
  // Runs on the same object, so the H update has to replace the one that G's init left in the
  // slot.
  Call<uint32_t>(sym::Batch2EnemyHInit, object_);
  EXPECT_EQ(ObjectWord(64), Addr(sym::Batch2EnemyHUpdate));
}

INSTANTIATE_TEST_SUITE_P(EveryLibrary, FamilyInitLibraryTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
