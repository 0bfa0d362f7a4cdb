// The common build's burst-fire shots and spread gunner volleys, run frame
// by frame on synthetic guest memory in each library. The pool, the
// distance and area tests are doubles; the pool's requests come back as
// (frame, kind, x, y, speed word, angle, state byte, words +18 and +20).

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "generated/module/bullets/bullet_template.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

constexpr int32_t kPx = 0x10000;
// Reading 0x1111 back from +18 or +20 proves that a routine left the word alone; a zero could also
// have been written by it.
constexpr uint16_t kUntouched = 0x1111;  // what the pool double leaves in the shaped words

// A straight ramp stands in for the sine, so all 512 entries differ and a wrong table index shows
// up as a wrong position. The mask wraps the angle: Sin(496 + 128) is Sin(112), or -144000.
int32_t Sin(uint32_t a) { return 1000 * static_cast<int32_t>(a & 511) - 256000; }

// The first six fields come from the AllocBullet request. The rest are filled in when the same
// shot's template is copied, and keep their defaults if that never happens.
struct Shot {
  int frame;
  int32_t kind, x, y, speed, angle;
  bool taken = false;  // the template went to a request
  int32_t state = 0, w18 = 0, w20 = 0;
  bool clean_template = false;  // owner word, then zeros
};

// Compares the request alone, so expected shots can be written with six values. State byte, shaped
// words and template need checks of their own.
bool operator==(const Shot& a, const Shot& b) {
  return a.frame == b.frame && a.kind == b.kind && a.x == b.x && a.y == b.y && a.speed == b.speed &&
         a.angle == b.angle;
}

// Sets up an object with its work area and doubles the two pool calls. A routine first asks
// AllocBullet, which records the request, then hands entry and template to CopyBulletTemplate,
// which completes that record. Derived fixtures place positions and countdowns at their unit's own
// offsets.
class VolleyFixture : public ModuleTest {
 protected:
  explicit VolleyFixture(const BuildDescriptor& build) : ModuleTest(build) {
    block_ = Alloc(4096);
    SetWord(sym::GameBlockPointer, block_);
    object_ = Alloc(sizeof(ObjectRecord));
    work_ = Alloc(512);
    // The routines are given the object alone and reach the work area through this pointer.
    Poke<uint32_t>(object_ + 2304, work_);
    entry_ = Alloc(64);
    // Word +8 at 1 switches the unit on; tests set it to 0 to freeze the routine. The fixtures
    // that need the entry link it into the work area themselves.
    Poke<uint32_t>(entry_ + 8, 1);
    pool_ = Alloc(96 * 64);
    for (uint32_t a = 0; a < 512; ++a) SetWord(sym::SineTable512, static_cast<uint32_t>(Sin(a)), a);
    RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& ctx, uint8_t*) {
      // Recorded before the pool is tested, so shots_ also counts requests that a full pool turns
      // down. The speed is sign-extended from its low 16 bits, while the angle stays as passed: 40
      // - 128 arrives as 0xFFA8.
      shots_.push_back({frame_, static_cast<int32_t>(ctx.r3), static_cast<int32_t>(ctx.r4),
                        static_cast<int32_t>(ctx.r5), static_cast<int16_t>(ctx.r6), static_cast<int32_t>(ctx.r7)});
      ctx.r3 = 0;
      if (pool_full_) {
        entries_.push_back(0);
        return;
      }
      // The size already includes this shot, so the first one takes slot 1 and slot 0 comes up at
      // the 64th. Slots are reused after that, hence the clearing below.
      const uint32_t entry = pool_ + 96 * (shots_.size() % 64);
      for (uint32_t i = 0; i < 96; i += 4) Poke<uint32_t>(entry + i, 0);
      // 1 is the state of a plain shot; a routine that shapes its shot raises it to 2.
      Poke<uint8_t>(entry, 1);
      Poke<uint16_t>(entry + 18, kUntouched);
      Poke<uint16_t>(entry + 20, kUntouched);
      entries_.push_back(entry);
      ctx.r3 = entry;
    });
    // Reads the entry at the moment of the copy, so state and shaped words count only if the
    // routine wrote them beforehand. It fills in the latest shot, which relies on a copy following
    // its own request before the next request is made.
    RegisterRoutine(ThisImage(), sym::CopyBulletTemplate, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t entry = static_cast<uint32_t>(ctx.r3), t = static_cast<uint32_t>(ctx.r4);
      copies_.push_back(entry);
      // A routine may pass on the 0 of a full pool. That call is kept in copies_, but there is no
      // entry to read and the shot stays untaken.
      if (shots_.empty() || entry == 0) return;
      Shot& s = shots_.back();
      s.taken = true;
      s.state = Peek<uint8_t>(entry);
      s.w18 = Peek<uint16_t>(entry + 18);
      s.w20 = Peek<uint16_t>(entry + 20);
      // The first word must be the owner and every later byte of the template zero, which catches
      // stack bytes that were never cleared.
      s.clean_template = Peek<uint32_t>(t) == object_;
      for (uint32_t i = 4; i < sizeof(BulletTemplate); ++i) s.clean_template &= Peek<uint8_t>(t + i) == 0;
    });
  }

  // Frames count from 1 in each call of Run, so a second Run numbers its shots from 1 again
  // although the routine's countdowns carry on.
  void Run(CodeSymbol routine, int frames) {
    for (int f = 1; f <= frames; ++f) {
      frame_ = f;
      Call(routine, object_);
    }
  }
  std::vector<int> ShotFrames() const {
    std::vector<int> out;
    for (const Shot& s : shots_) out.push_back(s.frame);
    return out;
  }
  void W(uint32_t offset, int32_t value) { Poke<int32_t>(work_ + offset, value); }
  int32_t W(uint32_t offset) { return Peek<int32_t>(work_ + offset); }
  // Stale bytes under the stack pointer, which a template must not carry.
  void DirtyStack() {
    // The stack grows down from r1, so the routine's own frame, and a template built in it, land
    // on these bytes.
    const uint32_t sp = static_cast<uint32_t>(ctx().r1);
    for (uint32_t a = sp - 4096; a < sp; a += 4) Poke<uint32_t>(a, 0xA5A5A5A5);
  }

  uint32_t block_ = 0, object_ = 0, work_ = 0, entry_ = 0, pool_ = 0;
  int frame_ = 0;
  bool pool_full_ = false;
  std::vector<Shot> shots_;
  std::vector<uint32_t> copies_;
  // Index i matches shots_[i] as long as both lists are cleared together; several tests clear
  // shots_ alone and then do not use this one.
  std::vector<uint32_t> entries_;  // the request each AllocBullet gave (0: none)
};

// Builds are told apart by address, so the argument must point at the global descriptor and not at
// a copy.
bool IsVostik(const BuildDescriptor* b) { return b == &kVostikRuzareraBuild || b == &kVostikNormalBuild; }
bool IsAmbrel(const BuildDescriptor* b) { return b == &kAmbrelRuzareraBuild || b == &kAmbrelNormalBuild; }

// The common libraries (the base build fires its own routines).
std::vector<const BuildDescriptor*> CommonBuilds() {
  std::vector<const BuildDescriptor*> out;
  for (const BuildDescriptor* b : AllBuilds()) {
    if (b != &kSelaRuzareraBuild) out.push_back(b);
  }
  return out;
}

// ---------------------------------------------------------------------------
// The burst-fire enemy.

class BurstFireShots : public VolleyFixture, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // Puts the unit at (100, 200) pixels, below the firing line, with one shot in the burst (+64)
  // and the countdown (+56) run out, so the first call fires. Both position tests answer yes until
  // a test changes far_ or inside_.
  BurstFireShots() : VolleyFixture(*GetParam()) {
    RegisterRoutine(ThisImage(), sym::IsAwayFromPlayers, [this](PPCContext& ctx, uint8_t*) {
      distance_calls_.push_back({static_cast<int32_t>(ctx.r3), static_cast<int32_t>(ctx.r4)});
      ctx.r3 = far_;
    });
    RegisterRoutine(ThisImage(), sym::IsInActiveArea, [this](PPCContext& ctx, uint8_t*) {
      area_calls_.push_back({static_cast<int32_t>(ctx.r3), static_cast<int32_t>(ctx.r4)});
      ctx.r3 = inside_;
    });
    W(4, 100 * kPx);
    W(8, 200 * kPx);
    Poke<uint32_t>(work_ + 104, entry_);
    W(64, 1);
    W(56, 0);
  }
  struct Point {
    int32_t x, y;
  };
  uint32_t far_ = 1, inside_ = 1;
  std::vector<Point> distance_calls_, area_calls_;
};

// The facing is rounded to the nearest of 32 directions, (facing + 8) & 0x1F0. So 503 gives 511
// and then 496, while 504 gives 512, which wraps to 0.
TEST_P(BurstFireShots, EachRoutineFiresAlongTheSnappedFacingFromTheMuzzle) {
  struct Row {
    uint32_t facing, snapped;
  };
  const Row rows[] = {{508, 0}, {505, 0}, {504, 0}, {503, 496}, {500, 496}, {496, 496}, {7, 0}, {8, 16}, {130, 128}};
  struct Routine {
    CodeSymbol symbol;
    int32_t speed;
  };
  const Routine routines[] = {
      {sym::BurstFireShotA, -16}, {sym::BurstFireShotB, -16}, {sym::BurstFireShotC, -4}};
  for (const Routine& routine : routines) {
    for (const Row& r : rows) {
      SCOPED_TRACE(r.facing);
      shots_.clear();
      W(28, static_cast<int32_t>(r.facing));
      // The shot before left a pause here; without the reset the next call would only count it
      // down.
      W(56, 0);
      DirtyStack();
      frame_ = 1;
      Call(routine.symbol, object_);
      ASSERT_EQ(shots_.size(), 1u);
      const Shot& s = shots_[0];
      EXPECT_EQ(s.kind, 15);
      // The muzzle lies along the snapped facing. The y offset takes the table a quarter turn
      // (128) further on, where a real sine table holds the cosine.
      EXPECT_EQ(s.x, 100 * kPx + Sin(r.snapped) * 128);
      EXPECT_EQ(s.y, 200 * kPx + Sin(r.snapped + 128) * 128);
      EXPECT_EQ(s.speed, routine.speed);
      EXPECT_EQ(s.angle, static_cast<int32_t>(r.snapped));
      EXPECT_TRUE(s.taken);
      EXPECT_TRUE(s.clean_template);
      EXPECT_EQ(s.state, 1);  // a plain shot
      EXPECT_EQ(W(112), 32);
      // Flipping bit 8 turns the angle by half of 512, so the recoil points backwards: 16 gives
      // 272 and 496 gives 240.
      EXPECT_EQ(W(116), static_cast<int32_t>(r.snapped ^ 256));
    }
  }
}

// The pause is 72 less a quarter of the intensity, and shots come pause + 1 frames apart. At 100
// that is 72 - 25 = 47, so frames 1, 49 and 97. A pause of zero or less fires on the next frame.
TEST_P(BurstFireShots, ThePauseShortensWithTheIntensity) {
  struct Row {
    uint32_t intensity;
    std::vector<int> frames;  // of the first shots
  };
  const Row rows[] = {
      {0, {1, 74, 147}},    // 72 - 0: every 73 frames
      {100, {1, 49, 97}},   // 72 - 25
      {288, {1, 2, 3}},     // 0: the next frame
      {299, {1, 2, 3}},     // -2
      {320, {1, 2, 3}},     // -8
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.intensity);
    shots_.clear();
    SetWord(sym::DifficultyLevel, r.intensity);
    W(56, 0);
    // The run ends on the last expected shot, so a shot that comes too early adds a frame to the
    // list and one that comes too late is missing from it.
    Run(sym::BurstFireShotA, r.frames.back());
    EXPECT_EQ(ShotFrames(), r.frames);
  }
}

TEST_P(BurstFireShots, ABurstFiresFiveFramesApartAndThenPauses) {
  W(64, 3);
  // 90 frames reach past 89, where a second shot would fall if the burst that starts at 84 still
  // had three.
  Run(sym::BurstFireShotB, 90);
  EXPECT_EQ(ShotFrames(), (std::vector<int>{1, 6, 11, 84}));  // 11 + 72 + 1
  EXPECT_EQ(W(64), 1);  // bursts of one from then on
  EXPECT_EQ(W(40), 0);
}

TEST_P(BurstFireShots, HoldsAndTestsKeepTheShotBack) {
  if (IsVostik(GetParam())) GTEST_SKIP() << "the height test is the area test there";
  // A quarter of 40 takes 10 off the pause, which is the 72 - 10 expected below.
  SetWord(sym::DifficultyLevel, 40);
  // Switched off: nothing at all moves.
  Poke<uint32_t>(entry_ + 8, 0);
  // Any value but 0 or the pause would do: 7 must still be 7 after three frames, neither counted
  // down nor reloaded.
  W(56, 7);
  Run(sym::BurstFireShotA, 3);
  EXPECT_EQ(W(56), 7);
  Poke<uint32_t>(entry_ + 8, 1);

  // The scene hold and the hold-fire word keep the countdown at the pause.
  for (auto [scene, hold] : {std::pair<uint32_t, uint32_t>{2, 0}, {0, 1}}) {
    SetWord(sym::SpawnVetoWord, scene);
    SetWord(sym::Unit29_132Word, hold);
    W(56, 0);
    Run(sym::BurstFireShotA, 3);
    EXPECT_EQ(W(56), 72 - 10);
  }
  // The scene word at 1 does not hold the unit: the steps below get as far as the position tests.
  SetWord(sym::SpawnVetoWord, 1);
  SetWord(sym::Unit29_132Word, 0);

  // Above the firing line, then too near a player: a retry 5 frames on.
  W(8, 0xA00000 - 1);
  W(56, 0);
  Run(sym::BurstFireShotA, 1);
  // 4 left means a new try on the fifth frame, just as a pause of 72 fires on the 73rd.
  EXPECT_EQ(W(56), 4);
  EXPECT_TRUE(distance_calls_.empty());
  W(8, 0xA00000);
  far_ = 0;
  W(56, 0);
  Run(sym::BurstFireShotA, 1);
  EXPECT_EQ(W(56), 4);
  ASSERT_EQ(distance_calls_.size(), 1u);
  EXPECT_EQ(distance_calls_[0].y, 0xA00000);
  EXPECT_TRUE(shots_.empty());
  EXPECT_TRUE(area_calls_.empty());
}

// With the no-fire word set no request is made, yet the burst counts down as if it had fired. Two
// shots five frames apart fall on frames 1 and 6, hence the six frames.
TEST_P(BurstFireShots, TheNoFireWordAndAFullPoolStillCountTheShots) {
  W(64, 2);
  SetWord(sym::NoFireTimer, 1);
  Run(sym::BurstFireShotC, 6);
  EXPECT_TRUE(shots_.empty());
  EXPECT_EQ(W(64), 1);  // the burst ran its course
  EXPECT_EQ(W(40), 0);
  EXPECT_EQ(W(112), 32);  // the recoil still shows

  SetWord(sym::NoFireTimer, 0);
  pool_full_ = true;
  W(56, 0);
  Run(sym::BurstFireShotC, 1);
  // A full pool is still asked, and its 0 goes on to the copy routine.
  ASSERT_EQ(shots_.size(), 1u);
  EXPECT_FALSE(shots_[0].taken);
  EXPECT_EQ(copies_.back(), 0u);
}

TEST_P(BurstFireShots, TheFourthCharacterAsksTheFiringAreaInsteadOfTheHeight) {
  // 16 pixels down, where the height test of the other libraries refuses at once.
  W(8, 0x100000);  // far above the height line
  W(56, 0);
  Run(sym::BurstFireShotA, 1);
  if (!IsVostik(GetParam())) {
    EXPECT_TRUE(shots_.empty());
    EXPECT_TRUE(area_calls_.empty());
    return;
  }
  ASSERT_EQ(shots_.size(), 1u);
  ASSERT_EQ(area_calls_.size(), 1u);
  EXPECT_EQ(area_calls_[0].x, 100 * kPx);
  EXPECT_EQ(area_calls_[0].y, 0x100000);
  inside_ = 0;
  W(56, 0);
  Run(sym::BurstFireShotA, 1);
  EXPECT_EQ(shots_.size(), 1u);
  // Still the one call from the first run: a refusal by the area test ends the attempt before the
  // distance is asked.
  EXPECT_EQ(distance_calls_.size(), 1u);  // the area test comes first
}

TEST_P(BurstFireShots, TheLibraryRegistersTheCommonRoutines) {
  for (CodeSymbol s : {sym::BurstFireShotA, sym::BurstFireShotB, sym::BurstFireShotC, sym::SpreadGunnerModeOneMotion,
                       sym::SpreadGunnerModeTwoMotion}) {
    EXPECT_NE(ThisImage().RoutineOf(s), nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, BurstFireShots, ::testing::ValuesIn(CommonBuilds()), BuildName);


// ---------------------------------------------------------------------------
// The spread gunner.

class SpreadGunnerVolleys : public VolleyFixture, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  SpreadGunnerVolleys() : VolleyFixture(*GetParam()) {
    W(8, 100 * kPx);
    W(12, 200 * kPx);
    W(128, 40);  // the heading
    W(100, 16);
  }
  // The init's values of a game mode.
  void ModeValues(int32_t wait, int32_t interval, int32_t steps, int32_t spread, int32_t speed) {
    // Spread and speed are stored twice: +132 and +172 are the running values that the steps
    // change, +136 and +176 the ones a burst starts from. The running countdowns +100, +108 and
    // +116 are not set here.
    W(104, wait);
    W(112, interval);
    W(120, steps);
    W(132, spread);
    W(136, spread);
    W(172, speed);
    W(176, speed);
  }
};

TEST_P(SpreadGunnerVolleys, ModeOneFiresAVolleyEveryEighteenthFrame) {
  ModeValues(16, 0, 1, 16, -16);
  W(172, 77);  // left from an earlier burst: each burst starts from +176
  Run(sym::SpreadGunnerModeOneMotion, 54);
  const bool five = IsVostik(GetParam());
  const size_t per_volley = five ? 5 : 3;
  ASSERT_EQ(shots_.size(), 3 * per_volley);
  EXPECT_EQ(shots_[0].frame, 18);
  EXPECT_EQ(shots_[per_volley].frame, 36);
  EXPECT_EQ(shots_[2 * per_volley].frame, 54);
  const int32_t x = 100 * kPx, y = 200 * kPx;
  // Order matters: the two side shots a quarter turn either way come first, then the one straight
  // ahead. 40 - 128 is -88, passed as the 16-bit 0xFFA8.
  std::vector<Shot> want = {{18, 40, x, y, -16, 168}, {18, 40, x, y, -16, 0xFFFF & (40 - 128)},
                            {18, 40, x, y, -16, 40}};
  if (five) {
    want.push_back({18, 40, x, y, -16, 40 + 16});
    want.push_back({18, 40, x, y, -16, 40 - 16});
  }
  for (size_t i = 0; i < per_volley; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(shots_[i], want[i]);
    EXPECT_TRUE(shots_[i].clean_template);
    // The shot straight ahead is the shaped one; the others keep state 1 and the double's marker
    // words.
    const bool shaped = i == 2;
    EXPECT_EQ(shots_[i].state, shaped ? 2 : 1);
    EXPECT_EQ(shots_[i].w18, shaped ? (five ? 3 : 5) : kUntouched);
    EXPECT_EQ(shots_[i].w20, shaped ? (five ? 8 : 16) : kUntouched);
  }
  EXPECT_EQ(W(132), 16);  // opened by 32 and closed again at the burst's end
  EXPECT_EQ(W(172), -16);
}

// Each step fires with the current spread and speed and then raises both. The form differs by
// library: a fan of two, a fan of two plus two side shots, or one shaped shot along the heading
// without a fan.
TEST_P(SpreadGunnerVolleys, ModeTwoWidensAndSpeedsUpItsVolleysInTheLibrarysForm) {
  ModeValues(8, 1, 6, 16, -24);
  W(172, 5);  // left from an earlier burst: the burst starts from +176
  Run(sym::SpreadGunnerModeTwoMotion, 28);  // the wait (17), then six steps 2 frames apart
  const BuildDescriptor* b = GetParam();
  const int32_t speed_step = IsVostik(b) ? 2 : 1, spread_step = IsVostik(b) ? 4 : 12;
  const size_t per_step = IsVostik(b) ? 4 : IsAmbrel(b) ? 1 : 2;
  ASSERT_EQ(shots_.size(), 6 * per_step);
  for (int step = 0; step < 6; ++step) {
    SCOPED_TRACE(step);
    const int frame = 18 + 2 * step;
    // At the sixth step a spread step of 12 gives 16 + 60 = 76, so the pair flies at 116 and at
    // -36, passed as 0xFFDC.
    const int32_t speed = -24 + speed_step * step, spread = 16 + spread_step * step;
    const int32_t x = 100 * kPx, y = 200 * kPx;
    std::vector<Shot> want;
    if (IsAmbrel(b)) {
      want = {{frame, 34, x, y, speed, 40}};
    } else if (IsVostik(b)) {
      want = {{frame, 34, x, y, speed, 168},
              {frame, 34, x, y, speed, 0xFFFF & (40 - 128)},
              {frame, 34, x, y, speed, 40 + spread},
              {frame, 34, x, y, speed, 0xFFFF & (40 - spread)}};
    } else {
      want = {{frame, 34, x, y, speed, 40 + spread}, {frame, 34, x, y, speed, 0xFFFF & (40 - spread)}};
    }
    for (size_t i = 0; i < per_step; ++i) {
      const Shot& s = shots_[step * per_step + i];
      EXPECT_EQ(s, want[i]);
      EXPECT_EQ(s.state, IsAmbrel(b) ? 2 : 1);
      EXPECT_EQ(s.w18, IsAmbrel(b) ? 8 : kUntouched);
      EXPECT_EQ(s.w20, IsAmbrel(b) ? 64 : kUntouched);
    }
  }
  EXPECT_EQ(W(116), 0);
  EXPECT_EQ(W(132), 16);  // closed again
  // The speed ends one step beyond the last shot's: with a step of 1 that shot flew at -19 and -18
  // is left.
  EXPECT_EQ(W(172), -24 + 6 * speed_step);
}

TEST_P(SpreadGunnerVolleys, StepsAboveTheLineOrWithoutFireStillAdvance) {
  struct Row {
    const char* name;
    int32_t y;
    uint32_t no_fire;
  };
  const Row rows[] = {{"above the line", 0xA00000 - 1, 0}, {"no-fire word", 0xA00000, 1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    shots_.clear();
    W(12, r.y);
    SetWord(sym::NoFireTimer, r.no_fire);
    // ModeValues leaves the running countdowns alone, so the three words below are cleared by
    // hand; otherwise the row before would shift the burst.
    ModeValues(8, 1, 6, 16, -24);
    W(100, 0);
    W(108, 0);
    W(116, 0);
    // With the wait at 0 the burst starts on frame 1 and steps on frame 2. The next step would
    // come on frame 4, so exactly one of six is used up.
    Run(sym::SpreadGunnerModeTwoMotion, 3);  // burst start, then the first step
    EXPECT_TRUE(shots_.empty());
    EXPECT_EQ(W(116), 5);
    EXPECT_EQ(W(172), -24 + (IsVostik(GetParam()) ? 2 : 1));
    EXPECT_EQ(W(132), 16 + (IsVostik(GetParam()) ? 4 : 12));
    ModeValues(16, 0, 1, 16, -16);
    W(100, 0);
    W(108, 0);
    W(116, 0);
    Run(sym::SpreadGunnerModeOneMotion, 2);
    EXPECT_TRUE(shots_.empty());
    EXPECT_EQ(W(116), 0);
  }
}

// Each refused request is still followed by one copy call with entry 0, so both lists have the
// same length.
TEST_P(SpreadGunnerVolleys, AFullPoolLeavesTheShapedWordsAlone) {
  pool_full_ = true;
  ModeValues(16, 0, 1, 16, -16);
  W(100, 0);
  Run(sym::SpreadGunnerModeOneMotion, 2);
  ASSERT_FALSE(shots_.empty());
  for (const Shot& s : shots_) EXPECT_FALSE(s.taken);
  ASSERT_EQ(copies_.size(), shots_.size());
  for (uint32_t entry : copies_) EXPECT_EQ(entry, 0u);
}

INSTANTIATE_TEST_SUITE_P(Libraries, SpreadGunnerVolleys, ::testing::ValuesIn(CommonBuilds()), BuildName);


// ---------------------------------------------------------------------------
// The swivel turret.

class SwivelTurretBursts : public VolleyFixture, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  SwivelTurretBursts() : VolleyFixture(*GetParam()) {
    RegisterRoutine(ThisImage(), sym::RandomInt, [this](PPCContext& ctx, uint8_t*) {
      random_args_.push_back(static_cast<uint32_t>(ctx.r3));
      ctx.r3 = random_bit_;
    });
    Poke<uint32_t>(work_ + 172, entry_);
    W(12, 100 * kPx);
    W(16, 0xA00000);
    W(28, 40);  // the gun
    W(92, 1);   // the wait
    W(96, 10);
    W(100, 0);
  }
  void Burst(int32_t interval, int32_t shots) {
    // +104 is the gap between shots and +112 the burst's size; +108, the shots left, is loaded by
    // the routine when a burst starts.
    W(104, interval);
    W(112, shots);
  }
  // The muzzle follows the gun's exact angle, 40 and 40 + 128 = 168, with no rounding to 16 units
  // as the burst-fire enemy does. MuzzleY reads the current y, so it follows a test that moves the
  // turret.
  int32_t MuzzleX() { return 100 * kPx + Sin(40) * 128; }
  int32_t MuzzleY() { return W(16) + Sin(168) * 128; }
  uint32_t random_bit_ = 1;
  std::vector<uint32_t> random_args_;
};

const CodeSymbol kSwivelModes[] = {sym::SwivelTurretModeZeroMotion, sym::SwivelTurretModeOneMotion,
                                   sym::SwivelTurretModeTwoMotion};

// Three shots 4 frames apart make a burst, and the second opens 14 frames after the last shot of
// the first.
TEST_P(SwivelTurretBursts, ModeZeroFiresShapedShotsAndLetsTheGunTurn) {
  Burst(4, 3);
  W(40, 1);
  Run(sym::SwivelTurretModeZeroMotion, 32);
  EXPECT_EQ(ShotFrames(), (std::vector<int>{2, 6, 10, 24, 28, 32}));
  const bool vostik = IsVostik(GetParam());
  for (const Shot& s : shots_) {
    EXPECT_EQ(s, (Shot{s.frame, 19, MuzzleX(), MuzzleY(), -4, 40}));
    EXPECT_EQ(s.state, 2);
    EXPECT_EQ(s.w18, vostik ? 3 : 1);
    EXPECT_EQ(s.w20, vostik ? 6 : 4);
    EXPECT_TRUE(s.clean_template);
  }
  EXPECT_EQ(W(116), 24);
  EXPECT_EQ(W(40), 0);  // cleared after the burst, never set
}

TEST_P(SwivelTurretBursts, ModeOneHoldsTheGunWhileItFires) {
  Burst(4, 12);
  Run(sym::SwivelTurretModeOneMotion, 2);
  ASSERT_EQ(shots_.size(), 1u);
  EXPECT_EQ(shots_[0], (Shot{2, 18, MuzzleX(), MuzzleY(), 4, 40}));
  EXPECT_EQ(shots_[0].state, 1);
  EXPECT_EQ(shots_[0].w18, kUntouched);
  // The hold is up from the first shot and must stay until the burst is over, so the gun keeps its
  // angle for all twelve.
  EXPECT_EQ(W(40), 1);
  EXPECT_EQ(W(116), 24);
  // Eleven more shots at 4 frames each take 44 frames, so this run ends on the last one.
  Run(sym::SwivelTurretModeOneMotion, 44);
  EXPECT_EQ(shots_.size(), 12u);
  EXPECT_EQ(W(40), 0);
  EXPECT_EQ(W(108), 0);
}

// One draw per burst picks the shape, kept at +128; the shapes listed are those for a drawn 1.
// Five shots from frame 2, 3 frames apart, end on frame 14.
TEST_P(SwivelTurretBursts, ModeTwoDrawsItsShapeAndSpeedsUpInTheLibrarysForm) {
  const BuildDescriptor* b = GetParam();
  struct Form {
    int32_t shape, word_20, speed_step;
  };
  const Form form = IsAmbrel(b) ? Form{7, 24, 4} : IsVostik(b) ? Form{10, 16, 8} : Form{9, 24, 8};
  Burst(3, 5);
  Run(sym::SwivelTurretModeTwoMotion, 14);
  EXPECT_EQ(random_args_, std::vector<uint32_t>{1});
  EXPECT_EQ(W(128), 1);
  ASSERT_EQ(shots_.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const Shot& s = shots_[i];
    // With a step of 8 the speeds run -16, -8, 0, 8, 16, and with 4 they run from -16 to 0.
    EXPECT_EQ(s, (Shot{2 + 3 * i, 18, MuzzleX(), MuzzleY(), -16 + form.speed_step * i, 40}));
    EXPECT_EQ(s.w18, form.shape);
    EXPECT_EQ(s.w20, form.word_20);
  }
  EXPECT_EQ(W(132), -16 + 5 * form.speed_step);
  EXPECT_EQ(W(40), 0);
}

TEST_P(SwivelTurretBursts, NothingMovesBelowTheFiringLineOrWhileTheTurretCannotBeHit) {
  const BuildDescriptor* b = GetParam();
  // The line depends on the mode: 160, 152 and 144 pixels, or 160, 112 and 112 in the fourth
  // character's libraries.
  const int32_t lines[] = {0xA00000, IsVostik(b) ? 0x700000 : 0x980000, IsVostik(b) ? 0x700000 : 0x900000};
  for (int mode = 0; mode < 3; ++mode) {
    SCOPED_TRACE(mode);
    Burst(3, 5);
    W(92, 1);
    W(108, 0);
    W(16, lines[mode] - 1);
    Run(kSwivelModes[mode], 2);
    // The wait itself stands still above or off the line, so no time is saved up for when the
    // turret may act.
    EXPECT_EQ(W(92), 1);
    W(16, lines[mode]);
    Poke<uint32_t>(entry_ + 8, 0);
    Run(kSwivelModes[mode], 2);
    EXPECT_EQ(W(92), 1);
    Poke<uint32_t>(entry_ + 8, 1);
    Run(kSwivelModes[mode], 1);
    EXPECT_EQ(W(108), 5);  // the burst starts at the line
  }
  // A burst's first shot comes one frame after its start, and each mode was run for just that
  // starting frame.
  EXPECT_TRUE(shots_.empty());
}

TEST_P(SwivelTurretBursts, HeldBackShotsStillCountAndAFullPoolWritesNoWords) {
  SetWord(sym::NoFireTimer, 1);
  Burst(3, 5);
  Run(sym::SwivelTurretModeTwoMotion, 14);
  EXPECT_TRUE(shots_.empty());
  EXPECT_EQ(W(108), 0);
  // The speed goes up for shots that were held back too, so lifting the no-fire word mid-burst
  // would not restart the ramp.
  EXPECT_EQ(W(132), -16 + 5 * (IsAmbrel(GetParam()) ? 4 : 8));

  SetWord(sym::NoFireTimer, 0);
  pool_full_ = true;
  W(92, 1);
  W(100, 0);
  Run(sym::SwivelTurretModeZeroMotion, 2);
  ASSERT_EQ(shots_.size(), 1u);
  EXPECT_FALSE(shots_[0].taken);
  EXPECT_EQ(copies_.back(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Libraries, SwivelTurretBursts, ::testing::ValuesIn(CommonBuilds()), BuildName);

// ---------------------------------------------------------------------------
// The spiral gunship.

int32_t AimFrom(int32_t x, int32_t y) { return (3 * (x >> 16) + (y >> 16)) & 511; }

// The aim double mixes x and y with different weights, so each muzzle gets an aim of its own: 38
// for the centre, 416 for the left arm and 192 for the right. The work area holds the ship at +4
// and one emitter each at +12 and +20.
class SpiralGunshipAttacks : public VolleyFixture, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  SpiralGunshipAttacks() : VolleyFixture(*GetParam()) {
    RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer, [this](PPCContext& ctx, uint8_t*) {
      ctx.r3 = static_cast<uint32_t>(AimFrom(static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5)));
    });
    // Adding one unit per call makes the number of turns readable from the shot's angle; target
    // and step are checked through turns_.
    RegisterRoutine(ThisImage(), sym::TurnAngleToward, [this](PPCContext& ctx, uint8_t*) {
      turns_.push_back({static_cast<int32_t>(ctx.r3), static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5)});
      ctx.r3 = static_cast<uint32_t>(static_cast<int32_t>(ctx.r4) + 1);  // one unit on, whatever the target
    });
    // These shots bypass the pool doubles, so all eight argument registers are kept, in order from
    // r3 to r10.
    RegisterRoutine(ThisImage(), sym::FireEnemyBullet, [this](PPCContext& ctx, uint8_t*) {
      fired_.push_back({static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4), static_cast<uint32_t>(ctx.r5),
                        static_cast<uint32_t>(ctx.r6), static_cast<uint32_t>(ctx.r7), static_cast<uint32_t>(ctx.r8),
                        static_cast<uint32_t>(ctx.r9), static_cast<uint32_t>(ctx.r10)});
    });
    W(4, 120 * kPx);
    W(8, 240 * kPx);
    W(12, 100 * kPx);
    W(16, 200 * kPx);
    W(20, 140 * kPx);
    W(24, 200 * kPx);
  }
  bool Own() const { return IsVostik(GetParam()); }
  // Signed, since some of these words are negative, such as the -6 at +28.
  int32_t Word16(uint32_t entry, uint32_t offset) { return Peek<int16_t>(entry + offset); }
  struct Turn {
    int32_t target, current, step;
  };
  std::vector<Turn> turns_;
  std::vector<std::vector<uint32_t>> fired_;
  // Muzzles relative to the ship: the volley leaves 50 pixels above it, the arms 48 pixels to
  // either side and 40 above.
  static constexpr int32_t kCx = 120 * kPx, kCy = 240 * kPx - 0x320000;
  static constexpr int32_t kLx = 120 * kPx - 0x300000, kRx = 120 * kPx + 0x300000, kSideY = 240 * kPx - 0x280000;
};

const CodeSymbol kSpiralModes[] = {sym::SpiralGunshipModeZeroMotion, sym::SpiralGunshipModeOneMotion};

TEST_P(SpiralGunshipAttacks, AStateWordOrAPhaseAboveThreeStopsEverything) {
  for (CodeSymbol routine : kSpiralModes) {
    // A set state word stops phase 0, and phases 4 and -1 are both out of range. The level at +156
    // would move in a running phase 0.
    for (auto [state, phase] : {std::pair<int32_t, int32_t>{1, 0}, {0, 4}, {0, -1}}) {
      W(328, state);
      W(280, phase);
      W(156, 5);
      Run(routine, 3);
      EXPECT_EQ(W(156), 5);
      EXPECT_EQ(W(280), phase);
    }
  }
}

// Levels end at 15: the step from 14 to 15 completes phase 0, and likewise phase 2, while a level
// already at 15 stays there.
TEST_P(SpiralGunshipAttacks, TheLevelsRiseFallAndMoveThePhasesOn) {
  W(280, 0);
  W(156, 0);
  W(160, 0);
  W(164, 14);
  Run(sym::SpiralGunshipModeZeroMotion, 1);
  EXPECT_EQ(W(164), 15);
  EXPECT_EQ(W(280), 1);

  W(280, 2);
  W(80, 0);
  W(96, 0);
  W(88, 15);
  W(104, 13);
  W(108, 14);
  Run(sym::SpiralGunshipModeOneMotion, 1);
  EXPECT_EQ(W(164), 14);
  EXPECT_EQ(W(88), 15);
  EXPECT_EQ(W(108), 15);
  EXPECT_EQ(W(280), 3);
}

TEST_P(SpiralGunshipAttacks, ModeZeroVolleysFireAtTheFreshAim) {
  W(280, 1);
  W(168, 100);  // no emitter shot
  W(256, 0);
  W(240, 0);
  W(244, 9);
  W(260, 2);
  W(264, 1);
  W(276, 6);
  // This frame only loads the burst: two shots and the start speed. The delays are then zeroed so
  // that the shots fall on the next two frames.
  Run(sym::SpiralGunshipModeZeroMotion, 1);
  EXPECT_EQ(W(272), -16);
  EXPECT_EQ(W(256), 2);
  W(248, 0);
  W(252, 0);
  Run(sym::SpiralGunshipModeZeroMotion, 2);
  const int32_t a = AimFrom(kCx, kCy);
  EXPECT_EQ(W(268), a);
  const std::vector<int> frames = Own() ? std::vector<int>{1, 2} : std::vector<int>{1, 1, 2, 2};
  ASSERT_EQ(ShotFrames(), frames);
  for (size_t i = 0; i < shots_.size(); ++i) {
    SCOPED_TRACE(i);
    const Shot& s = shots_[i];
    // Outside the fourth character's libraries a shaped shot at -16 is paired with a plain one at
    // -12, so odd indices are the plain ones.
    const bool plain = !Own() && i % 2 == 1;
    EXPECT_EQ(s, (Shot{s.frame, 19, kCx, kCy, plain ? -12 : -16, a}));
    EXPECT_EQ(s.w18, plain ? kUntouched : Own() ? 6 : 2);
    EXPECT_EQ(s.w20, plain ? kUntouched : Own() ? 8 : 4);
  }
  // That was the last burst of the phase, so the gunship moves on to phase 2.
  EXPECT_EQ(W(264), 0);
  EXPECT_EQ(W(280), 2);
}

TEST_P(SpiralGunshipAttacks, ModeOneVolleysFlyAlongTheFirstAim) {
  W(280, 1);
  W(168, 100);
  W(256, 3);
  W(260, 3);
  W(248, 0);
  W(252, 0);
  W(264, 2);
  W(272, -8);
  W(276, 6);
  // A stale aim: as the burst is still full (3 of 3), the first shot must replace it with the
  // fresh one.
  W(268, 77);
  Run(sym::SpiralGunshipModeOneMotion, 3);
  const int32_t a = AimFrom(kCx, kCy);
  ASSERT_EQ(shots_.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // The aim is 38, so the turning form flies at 39, 40 and 41 and the other at 38 throughout.
    const int32_t along = Own() ? a + 1 + i : a;  // the double turns one unit a shot
    EXPECT_EQ(shots_[i], (Shot{i + 1, 19, kCx, kCy, -8 + 4 * i, along}));
    EXPECT_EQ(shots_[i].w18, 6);
    EXPECT_EQ(shots_[i].w20, Own() ? 32 : 48);
  }
  EXPECT_EQ(turns_.size(), Own() ? 3u : 0u);
  EXPECT_EQ(W(276), 8);
  EXPECT_EQ(W(264), 1);
  EXPECT_EQ(W(280), 1);
}

TEST_P(SpiralGunshipAttacks, EmitterShotsIgnoreTheNoFireWord) {
  SetWord(sym::NoFireTimer, 1);
  for (int mode = 0; mode < 2; ++mode) {
    SCOPED_TRACE(mode);
    shots_.clear();
    entries_.clear();
    W(280, 1);
    W(256, 0);
    // The volley's wait is kept long and the emitters' at 0, so the two shots are theirs alone.
    W(240, 100);
    W(168, 0);
    W(52, 40);
    W(68, 300);
    Run(kSpiralModes[mode], 1);
    ASSERT_EQ(shots_.size(), 2u);
    // The muzzle is placed by the rounded angle while the shot flies along the exact one: 40 is
    // placed at 48, and 300 at 304.
    const int32_t qa = (40 + 8) & 0x1F0, qb = (300 + 8) & 0x1F0;
    EXPECT_EQ(shots_[0], (Shot{1, 33, 100 * kPx + Sin(qa) * 128, 200 * kPx + Sin(qa + 128) * 128, mode ? -8 : 6, 40}));
    EXPECT_EQ(shots_[1], (Shot{1, 33, 140 * kPx + Sin(qb) * 128, 200 * kPx + Sin(qb + 128) * 128, mode ? -8 : 6, 300}));
    // Emitter shots get their words directly and no template, so the Shot record has nothing of
    // them and the entries are read after the run.
    for (uint32_t e : entries_) {
      EXPECT_EQ(Peek<uint8_t>(e), 2u);
      EXPECT_EQ(Word16(e, 26), 4);
      EXPECT_EQ(Word16(e, 28), mode ? 4 : -6);
      EXPECT_EQ(Peek<uint32_t>(e + 32), 1u);
      EXPECT_EQ(Peek<uint32_t>(e + 36), object_);
    }
    EXPECT_TRUE(copies_.empty());
    EXPECT_EQ(W(28), 32);
    // The recoil points the opposite way, wrapped to 512: 40 - 256 becomes 296. The emitter then
    // turns on by 24 units.
    EXPECT_EQ(W(32), (40 - 256) & 511);
    EXPECT_EQ(W(52), 64);
    EXPECT_EQ(W(40), (300 - 256) & 511);
    EXPECT_EQ(W(68), 324);
  }
  // A full pool: no words, no template, the turn goes on.
  pool_full_ = true;
  W(168, 0);
  Run(sym::SpiralGunshipModeZeroMotion, 1);
  EXPECT_EQ(W(52), 88);
}

TEST_P(SpiralGunshipAttacks, ModeZeroArmsTurnTowardThePlayerAndBurstsGrow) {
  W(280, 3);
  W(208, 0);
  W(192, 0);
  W(196, 50);
  W(212, 3);
  W(224, 99);
  // Loads the burst without firing. The fourth character's libraries leave the speed word at 99
  // and fire at a fixed speed instead.
  Run(sym::SpiralGunshipModeZeroMotion, 1);
  EXPECT_EQ(W(224), Own() ? 99 : -12);
  EXPECT_EQ(W(232), 40);
  EXPECT_EQ(W(228), 7);
  EXPECT_EQ(W(208), 3);
  W(200, 0);
  W(204, 0);
  Run(sym::SpiralGunshipModeZeroMotion, 3);
  ASSERT_EQ(shots_.size(), 6u);
  const int32_t l = AimFrom(kLx, kSideY), r = AimFrom(kRx, kSideY);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const int32_t speed = -12;  // the burst's start value, or the fixed speed
    EXPECT_EQ(shots_[2 * i], (Shot{i + 1, 46, kLx, kSideY, speed, l + 1 + i}));
    EXPECT_EQ(shots_[2 * i + 1], (Shot{i + 1, 46, kRx, kSideY, speed, r + 1 + i}));
    // Left and right arm alternate, so even indices are the left arm's entries.
    const uint32_t e = entries_[2 * i];
    EXPECT_EQ(Peek<uint8_t>(e), 2u);
    EXPECT_EQ(Word16(e, 18), Own() ? 4 : 5);
    EXPECT_EQ(Word16(e, 20), Own() ? 40 : 28);
    EXPECT_EQ(Word16(e, 22), 2);
    EXPECT_EQ(Word16(e, 24), Own() ? 12 : 5);
  }
  EXPECT_EQ(turns_.size(), 6u);
  EXPECT_EQ(turns_[0].step, 4);
  EXPECT_EQ(W(212), 4);
  W(212, 4);
  W(208, 4);
  SetWord(sym::NoFireTimer, 1);
  shots_.clear();
  // A whole burst of four, held back by the no-fire word, still counts as fired and reaches the
  // point where the size would grow.
  Run(sym::SpiralGunshipModeZeroMotion, 4);
  EXPECT_TRUE(shots_.empty());
  EXPECT_EQ(W(212), 4);  // never more than four
}

TEST_P(SpiralGunshipAttacks, ModeOneArmsHoldTheirFirstAimAndCloseWithAnAimedPair) {
  W(280, 3);
  W(208, 2);
  W(212, 2);
  W(200, 0);
  W(204, 0);
  W(224, -12);
  W(228, 7);
  W(232, 40);
  Run(sym::SpiralGunshipModeOneMotion, 2);
  const int32_t l = AimFrom(kLx, kSideY), r = AimFrom(kRx, kSideY);
  // Two frames with two arms each; index 3 is the right arm's second shot. The last frame adds the
  // closing pair, which goes through the pool.
  ASSERT_EQ(fired_.size(), 4u);
  EXPECT_EQ(fired_[0], (std::vector<uint32_t>{object_, 25, static_cast<uint32_t>(kLx), static_cast<uint32_t>(kSideY),
                                               static_cast<uint32_t>(-12), static_cast<uint32_t>(l), 7, 40}));
  EXPECT_EQ(fired_[3][2], static_cast<uint32_t>(kRx));
  EXPECT_EQ(fired_[3][5], static_cast<uint32_t>(r));
  EXPECT_TRUE(turns_.empty());
  ASSERT_EQ(shots_.size(), 2u);
  EXPECT_EQ(shots_[0], (Shot{2, 46, kLx, kSideY, -16, l}));
  EXPECT_EQ(shots_[1], (Shot{2, 46, kRx, kSideY, -16, r}));
  EXPECT_EQ(Word16(entries_[1], 20), 32);
  EXPECT_EQ(Word16(entries_[1], 24), 12);
  // Unlike in mode zero, the burst size does not grow here.
  EXPECT_EQ(W(212), 2);
}

INSTANTIATE_TEST_SUITE_P(Libraries, SpiralGunshipAttacks, ::testing::ValuesIn(CommonBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
