// Enemy41G: its init by game mode, the parent watch (with the mend for a
// parent that has gone), the flight, aim, area and spin, the trailing draw,
// the burst, the hit with its revenge rings by mode, player-state byte and
// library, and the release, with the seed after each routine that draws.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/sprite_pool.h"
#include "generated/module/tests/spinner_walker_fixture.h"

namespace orvane::module::enemy_41g_tests {
namespace {

// The work area.
constexpr uint32_t kParentWork = 0, kOwner = 4, kX = 8, kY = 12, kPhase = 16, kSpeed = 20, kHeading = 24,
                   kAnimTimer = 56, kAnimPeriod = 60, kAnimFrame = 64, kFrameStep = 68, kHitPoints = 128, kTint = 136,
                   kFlashCount = 140, kEntered = 144, kLayer = 148, kHitEntry = 152, kAttackerTag = 224,
                   kGraceTimer = 232, kMode = 236;
// The parent's work-area words.
constexpr uint32_t kParentState = 84, kParentKillWords = 2024;

// Sets up one spinner and a live parent in emulated memory, then drives the routines by symbol.
// Init must run before any helper that touches the work area, since work_ is read back from the
// object only after the init call.
class Enemy41GTest : public SpinnerWalkerTest {
 protected:
  explicit Enemy41GTest(const BuildDescriptor& build = kSelaRuzareraBuild) : SpinnerWalkerTest(build) {
    Poke<int32_t>(object_ + kSpawnX, 100 * kPx);
    Poke<int32_t>(object_ + kSpawnY, 200 * kPx);
    Poke<int32_t>(object_ + kLayerWord, 3);
    Poke<int32_t>(object_ + kParameters + 16, 10);   // speed
    Poke<int32_t>(object_ + kParameters + 20, 128);  // heading
    // The parent sits in the record 2336 bytes past the spinner's. Its first word marks it as
    // live, and the word at 2304 points to its work area, which is where Init reads the address
    // that it keeps in kParentWork.
    parent_ = object_ + 2336;
    parent_work_ = Alloc(2048);
    Poke<uint32_t>(parent_, 1);
    Poke<uint32_t>(parent_ + 2304, parent_work_);
    Poke<uint32_t>(parent_ + 2312, 32);
    Poke<uint32_t>(object_ + kParameters + 12, parent_);
    // Four distinct kill words, 0x2000 to 0x2003, so a check on the credit call can tell a swapped
    // or repeated word from a correct copy.
    for (uint32_t k = 0; k < 4; ++k) Poke<uint32_t>(parent_work_ + kParentKillWords + 4 * k, 0x2000 + k);
  }

  // The state byte is reduced to zero or non-zero here. work_ is fetched anew on each call because
  // tests that loop over rows free the heaps and build another spinner, which leaves the old
  // address stale.
  void Init(uint32_t mode = 1, uint8_t state = 1) {
    SetMode(mode, state != 0);
    Call(sym::Enemy41GInit, object_);
    work_ = Peek<uint32_t>(object_ + 2304);
  }
  void Update() { Call(sym::Enemy41GUpdate, object_); }
  // Calls the hit routine directly with the box and work-area arguments. A result of 1 means that
  // the spinner is still there or the hit was ignored, and 0 means that this hit killed it.
  uint32_t OnHit(uint32_t hit) { return Call<uint32_t>(sym::Enemy41GHitRoutine, hit, Box() + 24, work_); }
  // The damage equals the strength at the time of the call, so it lands on exactly zero: 256
  // points take 256 damage. Call it after Init or Fly, since it reads the work area.
  uint32_t FatalHit(uint32_t attacker = 0) { return Hit(static_cast<int32_t>(WorkWord(kHitPoints)), attacker); }
  // A unit in flight, past its grace and its first aim.
  void Fly(uint32_t mode = 1, uint8_t state = 1) {
    // Phase 1 keeps a later Update from aiming, and a zero grace timer lets hits count. The logs
    // are cleared last, so tests see only the calls made after set-up.
    Init(mode, state);
    SetWorkWord(kPhase, 1);
    SetWorkWord(kGraceTimer, 0);
    ClearLogs();
  }
  // Expects the fragment (kind 18) to be spawned before the shard (kind 21). With a bonus, exactly
  // one credit call must name the shard's record, and the test must have put 0x44 in the object's
  // class word beforehand. A failed ASSERT leaves only this helper, not the test that called it.
  void ExpectBurst(bool bonus) {
    const auto pieces = SpawnsOf(sym::SpawnDelayedEffect);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].kind, 18u);
    EXPECT_EQ(pieces[1].kind, 21u);
    const auto targets = CallsOf(sym::SetObjectTarget);
    ASSERT_EQ(targets.size(), bonus ? 1u : 0u);
    if (!bonus) return;
    EXPECT_EQ(targets[0].r[0], pieces[1].record);
    EXPECT_EQ(targets[0].r[1], 0x44u);  // the record's class word
    for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(targets[0].r[2 + k], 0x2000u + k) << k;
  }

  uint32_t parent_ = 0, parent_work_ = 0;
};

// ---- set-up ----------------------------------------------------------------

TEST_F(Enemy41GTest, InitSetsUpTheSpinner) {
  // Init draws twice. The expected seed is stepped alongside in the same order, and the second
  // draw is the starting frame, so a missing, extra or reordered draw shows up in the seed or in
  // the frame.
  uint32_t seed = Seed();
  Draw(seed, 7);
  const uint32_t frame = Draw(seed, 7);
  // A marker placed before Init, so the later check proves that this slot was left alone and not
  // merely that it holds zero.
  Poke<uint32_t>(object_ + kSecond, 0x1234);
  Init();
  EXPECT_EQ(Seed(), seed);
  ASSERT_NE(work_, 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2304 + 16), 0xFEDCBA98u);
  // 240 bytes is one word past kMode at 236, so a field added after kMode has to raise this size
  // as well.
  EXPECT_EQ(Peek<uint32_t>(object_ + 2304 + 12), 240u);
  EXPECT_EQ(WorkWord(kParentWork), parent_work_);
  EXPECT_EQ(WorkWord(kOwner), object_);
  EXPECT_EQ(WorkWord(kAnimFrame), frame);

  EXPECT_EQ(WorkWord(kHitEntry), entry_);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 1u);
  // The entry carries the hit routine and, in the next word, the argument for it, which is the
  // same work area that OnHit passes as its third argument.
  EXPECT_EQ(Peek<uint32_t>(entry_ + 32), Addr(sym::Enemy41GHitRoutine));
  EXPECT_EQ(Peek<uint32_t>(entry_ + 36), work_);
  EXPECT_EQ(Peek<uint32_t>(Box() + 24), 1u);
  for (uint32_t k : {32u, 36u, 40u, 44u}) EXPECT_EQ(Peek<uint32_t>(Box() + k), 12u) << k;
  EXPECT_EQ(Peek<uint32_t>(Box() + 52), 0u);
  EXPECT_EQ(Peek<uint32_t>(Box() + 56), 0x40000u);
  // The box holds the address of the position in the work area, so it follows the spinner as
  // Update changes kX and kY.
  EXPECT_EQ(Peek<uint32_t>(Box() + 60), work_ + kX);

  EXPECT_EQ(Peek<int32_t>(object_ + kDepth), 217);
  EXPECT_EQ(WorkWord(kX), U(100 * kPx));
  EXPECT_EQ(WorkWord(kY), U(200 * kPx));
  // The spawn layer word 3 becomes layer 2 here, which is why the flight and area tests set the
  // step and offset of layer 2.
  EXPECT_EQ(WorkWord(kLayer), 2u);
  EXPECT_EQ(WorkWord(kSpeed), 10u);
  EXPECT_EQ(WorkWord(kHeading), 128u);
  EXPECT_EQ(WorkWord(kHitPoints), 256u);
  EXPECT_EQ(WorkWord(kAnimPeriod), 0u);
  EXPECT_EQ(WorkWord(kFrameStep), 1u);
  EXPECT_EQ(WorkWord(kPhase), 0u);

  EXPECT_EQ(Peek<uint32_t>(object_ + kUpdate), Addr(sym::Enemy41GUpdate));
  EXPECT_EQ(Peek<uint32_t>(object_ + kDraw), Addr(sym::Enemy41GDraw));
  EXPECT_EQ(Peek<uint32_t>(object_ + kRelease), Addr(sym::Enemy41GRelease));
  // No attack routine and no script.
  EXPECT_EQ(Peek<uint32_t>(object_ + kSecond), 0x1234u);
  EXPECT_EQ(Peek<uint32_t>(object_ + kEvent), 0u);
  EXPECT_TRUE(CallsOf(sym::ScriptInterpreter).empty());
  EXPECT_EQ(Enlisted(), 0u);
}

// Only modes 1 and 2, the ones whose kills fire rings, start with 32 frames of grace. Mode 3 and
// the all-ones value check that out-of-range modes get none.
TEST_F(Enemy41GTest, InitGraceByMode) {
  const struct {
    uint32_t mode;
    uint32_t grace;
  } rows[] = {{0, 0}, {1, 32}, {2, 32}, {3, 0}, {0xFFFFFFFF, 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.mode);
    FreeHeaps();
    Init(r.mode, 0);
    EXPECT_EQ(WorkWord(kMode), r.mode);
    EXPECT_EQ(WorkWord(kGraceTimer), r.grace);
  }
}

TEST_F(Enemy41GTest, InitWithoutWorkAreaOrHitEntryLeaves) { ExpectInitLeavesWithoutRoom(sym::Enemy41GInit); }

// ---- the parent watch --------------------------------------------------------

// The parent's state word ends the spinner at once: a destroyed parent
// passes its killer's credit to the shard and, without a kill word, leaves
// the item effect; any other state bursts it plainly. A parent record that
// was freed or given to another object is a parent that has gone.
TEST_F(Enemy41GTest, UpdateEndsWithTheParent) {
  enum Parent { kLive, kFreed, kReused, kNone };
  const struct {
    Parent parent;
    uint32_t state, kill_word;
    bool ends, bonus, item;
  } rows[] = {
      {kLive, 0, 0, false, false, false},         {kLive, 1, 0, true, true, true},
      {kLive, 1, 7, true, true, false},           {kLive, 2, 0, true, false, false},
      {kLive, 0xFFFFFFFF, 0, true, false, false}, {kFreed, 1, 0, true, false, false},
      {kReused, 1, 0, true, false, false},        {kNone, 0, 0, true, false, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.parent << "/" << r.state << "/" << r.kill_word);
    FreeHeaps();
    // Earlier rows clear the parent's live word or swap its work area, so both are restored before
    // Init. The parent parameter also has to be written first, because Init takes the parent's
    // work area from it.
    Poke<uint32_t>(parent_, 1);
    Poke<uint32_t>(parent_ + 2304, parent_work_);
    Poke<uint32_t>(object_ + kParameters + 12, r.parent == kNone ? 0 : parent_);
    Init();
    Poke<uint32_t>(object_ + kClassWord, 0x44);
    Poke<uint32_t>(parent_work_ + kParentState, r.state);
    Poke<uint32_t>(parent_work_ + kParentKillWords, r.kill_word);
    // Both cases leave state 1 in the old parent work area, which alone would mean a destroyed
    // parent with credit to pass. A freed record is told by its zero first word. A reused one
    // still reads as live, but its work-area pointer no longer matches the one saved at init.
    if (r.parent == kFreed) Poke<uint32_t>(parent_, 0);
    if (r.parent == kReused) Poke<uint32_t>(parent_ + 2304, Alloc(64));
    ClearLogs();
    Update();
    EXPECT_EQ(Enlisted(), r.ends ? 1u : 0u);
    EXPECT_EQ(CallsOf(sym::PushSoundCommandC).size(), r.ends ? 1u : 0u);
    EXPECT_EQ(Peek<uint32_t>(entry_ + 8), r.ends ? 0u : 1u);
    if (!r.ends) {
      EXPECT_TRUE(effect_spawns_.empty());
      // Phase 1 shows that the update went past the parent watch into flight and took its first
      // aim. An ended spinner keeps phase 0, so the watch has to come before the movement.
      EXPECT_EQ(WorkWord(kPhase), 1u);
      continue;
    }
    // It ends where it stands.
    EXPECT_EQ(WorkWord(kX), U(100 * kPx));
    EXPECT_EQ(WorkWord(kPhase), 0u);
    const auto targets = CallsOf(sym::SetObjectTarget);
    ASSERT_EQ(targets.size(), r.bonus ? 1u : 0u);
    if (r.bonus) {
      EXPECT_EQ(targets[0].r[0], SpawnsOf(sym::SpawnDelayedEffect)[1].record);
      EXPECT_EQ(targets[0].r[1], 0x44u);
      // The row's value replaces only the first kill word, so the credit call carries 0 or 7 there
      // and the fixture's 0x2001 to 0x2003 after it.
      EXPECT_EQ(targets[0].r[2], r.kill_word);
      for (uint32_t k = 1; k < 4; ++k) EXPECT_EQ(targets[0].r[2 + k], 0x2000u + k) << k;
    }
    const auto items = SpawnsOf(sym::SpawnEffect);
    ASSERT_EQ(items.size(), r.item ? 1u : 0u);
    if (r.item) {
      EXPECT_EQ(items[0].kind, 0u);
      EXPECT_EQ(items[0].depth, 140);
      EXPECT_EQ(items[0].number_word, 140u);
      EXPECT_EQ(items[0].kind_word, 0u);
      EXPECT_EQ(items[0].x, 100 * kPx);
      EXPECT_EQ(items[0].y, 200 * kPx);
    }
  }
}

// ---- flight ------------------------------------------------------------------

TEST_F(Enemy41GTest, UpdateFliesAimsOnceAndSpeedsUp) {
  Init();
  GameBlock game(game_block_);
  game.layer_step(2) = 3 * kPx;
  aim_ = 0;  // toward +y
  ClearLogs();
  Update();
  // The first frame moves along the spawn heading, then aims.
  EXPECT_EQ(WorkWord(kX), U(103 * kPx + 10 * 4096));
  EXPECT_EQ(WorkWord(kY), U(200 * kPx));
  EXPECT_EQ(WorkWord(kHeading), 0u);
  EXPECT_EQ(WorkWord(kPhase), 1u);
  // The aiming frame does not speed up, so the speed is still the spawn value of 10, while the
  // grace timer has already gone from 32 to 31.
  EXPECT_EQ(WorkWord(kSpeed), 10u);
  EXPECT_EQ(WorkWord(kGraceTimer), 31u);
  const auto aimed = CallsOf(sym::AimAtTargetPlayer);
  ASSERT_EQ(aimed.size(), 1u);
  EXPECT_EQ(aimed[0].r[0], object_);
  // The aim is taken from the position after this frame's move, not from the spawn point.
  EXPECT_EQ(aimed[0].r[1], U(103 * kPx + 10 * 4096));

  // From then on it keeps its heading and speeds up by one a frame; the
  // drift stops while the game is paused.
  aim_ = 128;
  SetWord(sym::ModulePauseWord, 1);
  Update();
  SetWord(sym::ModulePauseWord, 0);
  EXPECT_EQ(WorkWord(kX), U(103 * kPx + 10 * 4096));
  // The pause stops only the drift: y still gains 10 * 4096. It gains by the old speed of 10
  // although the speed then reads 11, so the move comes before the increase.
  EXPECT_EQ(WorkWord(kY), U(200 * kPx + 10 * 4096));
  EXPECT_EQ(WorkWord(kHeading), 0u);
  EXPECT_EQ(WorkWord(kSpeed), 11u);
  EXPECT_EQ(CallsOf(sym::AimAtTargetPlayer).size(), 1u);
  // Two updates from 51 would reach 53 without a limit, and the result of 52 shows the cap.
  SetWorkWord(kSpeed, 51);
  Update();
  Update();
  EXPECT_EQ(WorkWord(kSpeed), 52u);
  // Forty more updates are more than the grace timer has left, so this also checks that it stops
  // at 0 and does not go below it.
  for (int f = 0; f < 40; ++f) Update();
  EXPECT_EQ(WorkWord(kGraceTimer), 0u);
}

// The spin restarts at 0 instead of wrapping: from an odd frame the
// sequence ends 21, 23, 0, 2; a longer period holds each frame.
TEST_F(Enemy41GTest, SpinRestartsAtZero) {
  Fly();
  SetWorkWord(kAnimFrame, 21);
  std::vector<uint32_t> frames;
  for (int f = 0; f < 4; ++f) {
    Update();
    frames.push_back(WorkWord(kAnimFrame));
  }
  // With period 0 the frame moves by 2 on each update. 23 + 2 = 25 is past the last frame, 23, and
  // gives 0, where a wrap by 24 would give 1 and keep the sequence odd.
  EXPECT_EQ(frames, (std::vector<uint32_t>{23, 0, 2, 4}));
  SetWorkWord(kAnimPeriod, 1);
  frames.clear();
  for (int f = 0; f < 4; ++f) {
    Update();
    frames.push_back(WorkWord(kAnimFrame));
  }
  // Period 1 shows each frame for two updates. The count goes on from frame 4, and the change to 6
  // comes on the first of the two.
  EXPECT_EQ(frames, (std::vector<uint32_t>{6, 6, 8, 8}));
}

// The flash needs both a hit bit in the box and an odd count after the increase: an old count of 2
// becomes 3 and tints, while 1 becomes 2 and does not. In the last row the count of 1 is odd but
// there is no hit bit, so the tint stays at 0x808080.
TEST_F(Enemy41GTest, UpdateFlash) {
  Fly();
  const struct {
    uint32_t hit_bits, old_count, tint;
  } rows[] = {{0x1, 1, 0x808080}, {0x1, 2, 0xC0C000}, {0x1, 0, 0xC0C000},  // the new count odd
              {0x1000, 1, 0x808080}, {0, 1, 0x808080}};
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.hit_bits << "/" << r.old_count);
    SetWorkWord(kFlashCount, r.old_count);
    SetWorkWord(kHitPoints, 1);  // no low-strength blink
    Poke<uint32_t>(Box() + 20, r.hit_bits);
    Update();
    EXPECT_EQ(WorkWord(kTint), r.tint);
    // Update clears the hit bits after reading them, so a flash lasts only as long as new hits set
    // them again.
    EXPECT_EQ(Peek<uint32_t>(Box() + 20), 0u);
  }
}

// The flight area, -64 < y < 384 and -104 < x < 344 pixels with the layer's
// offset, at plus and minus one; it is left once entered.
TEST_F(Enemy41GTest, UpdateLeavesTheAreaOnceEntered) {
  // The offset is added to x before the test, so with 10 pixels the limits in the spinner's own x
  // are -114 and 334. The y limits take no offset. Both limits are exclusive: a position exactly
  // on one is outside.
  constexpr int32_t kShift = 10 * kPx;
  const struct {
    int32_t x, y;
    uint32_t entered_before;
    bool inside;
  } rows[] = {
      {100 * kPx, -64 * kPx, 1, false},           {100 * kPx, -64 * kPx + 1, 0, true},
      {100 * kPx, 384 * kPx, 1, false},           {100 * kPx, 384 * kPx - 1, 0, true},
      {-104 * kPx - kShift, 100 * kPx, 1, false}, {-104 * kPx - kShift + 1, 100 * kPx, 0, true},
      {344 * kPx - kShift, 100 * kPx, 1, false},  {344 * kPx - kShift - 1, 100 * kPx, 0, true},
      {344 * kPx - kShift, 100 * kPx, 0, false},
  };
  GameBlock game(game_block_);
  game.layer_x_offset(2) = kShift;
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.x << "," << r.y);
    FreeHeaps();
    Fly();
    // With speed 0 the update's move leaves the position on the chosen edge. Any movement would
    // carry the plus and minus one cases across it.
    SetWorkWord(kSpeed, 0);
    SetWorkWord(kX, U(r.x));
    SetWorkWord(kY, U(r.y));
    SetWorkWord(kEntered, r.entered_before);
    SetWorkWord(kAnimFrame, 4);
    Update();
    // A spinner that is outside but has not entered yet goes on flying, as the last row shows, so
    // one spawned beyond the edge can still come in.
    const bool leaves = !r.inside && r.entered_before == 1;
    EXPECT_EQ(Enlisted(), leaves ? 1u : 0u);
    EXPECT_EQ(WorkWord(kEntered), r.inside ? 1u : r.entered_before);
    // The update ends there, before the spin; the hit entry stays on.
    EXPECT_EQ(WorkWord(kAnimFrame), leaves ? 4u : 6u);
    EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 1u);
  }
}

// ---- drawing -----------------------------------------------------------------

class Enemy41GDrawBuildTest : public Enemy41GTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // The build has to be handed to the base constructor, because the fixture sets itself up there.
  // GetParam() can already be used at this point, since the framework sets the parameter before it
  // constructs the test.
  Enemy41GDrawBuildTest() : Enemy41GTest(*GetParam()) {}
};

// The trail shows the frames 3, 6 and 9 steps back, fading (any frame
// before 0 shows as 23), behind the current frame; the sprites are the same
// in every library.
TEST_P(Enemy41GDrawBuildTest, DrawTrailAndSpinner) {
  Init();
  // Each frame gets its own offset, so a sprite drawn with another frame's entry lands in the
  // wrong place. The bytes are signed: 0xFF is -1 and puts the body at y 199 instead of 200.
  for (uint32_t i = 0; i < 24; ++i) {
    Poke<uint8_t>(Addr(sym::Enemy41GBodyOffsets) + 2 * i, static_cast<uint8_t>(i));
    Poke<uint8_t>(Addr(sym::Enemy41GBodyOffsets) + 2 * i + 1, 0xFF);
    Poke<uint8_t>(Addr(sym::Enemy41GGlowOffsets) + 2 * i, 2);
    Poke<uint8_t>(Addr(sym::Enemy41GGlowOffsets) + 2 * i + 1, static_cast<uint8_t>(i));
  }
  GameBlock game(game_block_);
  game.view_x() = 30 * kPx;  // not taken off
  Poke<int32_t>(object_ + kDepthOffset, 3);
  SetWorkWord(kTint, 0xC0C000);
  const struct {
    uint32_t frame;
    uint32_t trail[3];
  } rows[] = {{1, {23, 20, 17}}, {10, {7, 4, 1}}, {3, {0, 23, 20}}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.frame);
    drawn_.clear();
    SetWorkWord(kAnimFrame, r.frame);
    const uint32_t tallies = WordAt(sym::FrameTallies, kFlaggedSpriteTally);
    Call(sym::Enemy41GDraw, object_);
    // Four pairs of body and glow. The three trail pairs are drawn before the current one, so
    // drawing order puts the spinner last.
    ASSERT_EQ(drawn_.size(), 8u);
    const uint32_t alpha[3] = {0xFF, 0xDF, 0xBF};
    for (uint32_t k = 0; k < 4; ++k) {
      const uint32_t f = k < 3 ? r.trail[k] : r.frame;
      const DrawnSprite& body = drawn_[2 * k];
      const DrawnSprite& glow = drawn_[2 * k + 1];
      // The glow ids start 24 after the body ids, one for each frame, so a frame outside 0 to 23
      // would pick a sprite from the wrong set.
      EXPECT_EQ(body.id, 13379u + f) << k;
      EXPECT_EQ(body.x, static_cast<int32_t>(100 + f) * kPx) << k;
      EXPECT_EQ(body.y, 199 * kPx) << k;
      // Layer 220 is the depth of 217 set by Init plus the depth offset of 3 poked above.
      EXPECT_EQ(body.layer, 220u) << k;
      EXPECT_EQ(glow.id, 13403u + f) << k;
      EXPECT_EQ(glow.x, 98 * kPx) << k;
      EXPECT_EQ(glow.y, static_cast<int32_t>(204 + f) * kPx) << k;
      EXPECT_EQ(glow.layer, 220u) << k;
      EXPECT_EQ(Colour(body), 0xC0C000u) << k;
      EXPECT_EQ(Colour(glow), 0xC0C000u) << k;
      if (k < 3) {
        // The fade level goes into the second-lowest byte of the header. For the middle trail
        // pair, 0xDF gives the bits 0x0223DF00 for the body and 0x0221DF00 for the glow.
        EXPECT_EQ(Header(body), kEntryHeader | 0x02230000u | alpha[k] << 8) << k;
        EXPECT_EQ(Header(glow), kEntryHeader | 0x02210000u | alpha[k] << 8) << k;
      } else {
        EXPECT_EQ(Header(body), kEntryHeader);
        EXPECT_EQ(Header(glow), kEntryHeader | 0x02616000u);
      }
    }
    // Eight sprites are drawn but the tally rises by 7, since the current body is the only one
    // whose header has no extra bits.
    EXPECT_EQ(WordAt(sym::FrameTallies, kFlaggedSpriteTally), tallies + 7);
  }
}

INSTANTIATE_TEST_SUITE_P(AllLibraries, Enemy41GDrawBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// ---- the burst -----------------------------------------------------------------

TEST_F(Enemy41GTest, BurstThrowsTwoFragments) {
  const struct {
    int32_t speed;
    bool pools_full;
  } rows[] = {{30, false}, {-7, false}, {30, true}};
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.speed << "/" << r.pools_full);
    FreeHeaps();
    Fly(1, 1);
    SetWorkWord(kSpeed, U(r.speed));
    SetWorkWord(kHeading, 100);
    SetWorkWord(kX, U(40 * kPx));
    SetWorkWord(kY, U(50 * kPx));
    spawners_full_ = r.pools_full;
    // The seed is read after Fly because Init draws too. The burst then takes exactly one draw,
    // and does so even when the pools are full.
    uint32_t seed = Seed();
    const auto d = static_cast<int32_t>(Draw(seed, 16));
    Call(sym::Enemy41GBurst, work_);
    spawners_full_ = false;
    EXPECT_EQ(Seed(), seed);
    EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 0u);
    const auto pieces = SpawnsOf(sym::SpawnDelayedEffect);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].kind, 18u);
    EXPECT_EQ(pieces[0].depth, 126);
    EXPECT_EQ(pieces[0].x, 40 * kPx);
    EXPECT_EQ(pieces[0].y, 50 * kPx);
    EXPECT_EQ(pieces[1].kind, 21u);
    EXPECT_EQ(pieces[1].depth, 126);
    EXPECT_EQ(pieces[1].number_word, 126u);
    EXPECT_EQ(pieces[1].kind_word, 21u);
    EXPECT_EQ(pieces[1].x, 40 * kPx);
    // The parent lives: no credit passes.
    EXPECT_TRUE(CallsOf(sym::SetObjectTarget).empty());
    // With full pools both spawns are still tried and logged, but there are no records to write
    // the motion into, so the row ends here.
    if (r.pools_full) continue;
    const uint32_t fragment = pieces[0].record, shard = pieces[1].record;
    const int32_t s = r.speed / 3, s2 = r.speed / 2;
    EXPECT_EQ(Peek<int32_t>(fragment + 108), 100);
    EXPECT_EQ(Peek<int32_t>(fragment + 104), s);
    // 228 is the heading of 100 plus a quarter turn of 128, which turns the sine into the cosine
    // for the y part.
    EXPECT_EQ(Peek<int32_t>(fragment + 40), s * GameSine(228));
    EXPECT_EQ(Peek<int32_t>(fragment + 36), s * GameSine(100));
    EXPECT_EQ(Peek<uint32_t>(fragment + 100), 8u);
    // The draw turns the shard's heading in steps of 2 around the spinner's own: a draw of 8 keeps
    // 100 and a draw of 0 gives 84.
    const int32_t h = 100 + 2 * (d - 8);
    EXPECT_EQ(Peek<int32_t>(shard + 108), h);
    EXPECT_EQ(Peek<int32_t>(shard + 104), s2);
    EXPECT_EQ(Peek<int32_t>(shard + 40), s2 * GameSine(static_cast<uint32_t>(h + 128)));
    EXPECT_EQ(Peek<int32_t>(shard + 36), s2 * GameSine(static_cast<uint32_t>(h)));
    EXPECT_EQ(Peek<uint32_t>(shard + 100), 0u);
  }
}

// ---- hits ----------------------------------------------------------------------

TEST_F(Enemy41GTest, HitsIgnoredInGraceOrWhileStrengthLasts) {
  const struct {
    int32_t strength, grace, damage;
    int32_t after;
  } rows[] = {{256, 5, 300, 256}, {256, 0, 255, 1}, {0, 0, 10, 0}, {-3, 0, 10, -3}};
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.strength << "/" << r.grace);
    FreeHeaps();
    Fly();
    SetWorkWord(kHitPoints, U(r.strength));
    SetWorkWord(kGraceTimer, U(r.grace));
    EXPECT_EQ(OnHit(Hit(r.damage)), 1u);
    EXPECT_EQ(WorkWord(kHitPoints), U(r.after));
    EXPECT_TRUE(effect_spawns_.empty());
    EXPECT_EQ(Enlisted(), 0u);
  }
}

class Enemy41GKillBuildTest : public Enemy41GTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  Enemy41GKillBuildTest() : Enemy41GTest(*GetParam()) {}
};

// A kill in mode 0: the burst, the score, and the item effect only without
// a chain word.
TEST_P(Enemy41GKillBuildTest, KillBurstsAndScores) {
  const BuildDescriptor& b = *GetParam();
  for (bool chain : {true, false}) {
    SCOPED_TRACE(chain);
    FreeHeaps();
    Fly(0, 1);
    SetWorkWord(kX, U(40 * kPx));
    SetWorkWord(kY, U(150 * kPx));
    const uint32_t attacker = NumberedAttacker();
    // The word at attacker + 20 is what ends up in kAttackerTag: 0x1014 when left as numbered, 0
    // when cleared. Clearing it is what brings out the item effect.
    if (!chain) Poke<uint32_t>(attacker + 20, 0);
    const uint32_t hit = Hit(256, attacker);
    uint32_t seed = Seed();
    Draw(seed, 16);
    EXPECT_EQ(OnHit(hit), 0u);
    EXPECT_EQ(Seed(), seed);
    EXPECT_EQ(WorkWord(kAttackerTag), chain ? 0x1014u : 0u);
    ExpectKillWords(b);
    ExpectBurst(false);
    const auto score = CallsOf(sym::AwardKillScore);
    ASSERT_EQ(score.size(), 1u);
    // Some builds call the score routine without the object, which moves the hit and the 370
    // points one argument down.
    if (b.short_kill_calls) {
      EXPECT_EQ(score[0].r[0], hit);
      EXPECT_EQ(score[0].r[1], 370u);
    } else {
      EXPECT_EQ(score[0].r[0], object_);
      EXPECT_EQ(score[0].r[1], hit);
      EXPECT_EQ(score[0].r[2], 370u);
    }
    // No rings in mode 0.
    EXPECT_TRUE(CallsOf(sym::IsAwayFromPlayersBy).empty());
    EXPECT_TRUE(shots_.empty());
    const auto items = SpawnsOf(sym::SpawnEffect);
    ASSERT_EQ(items.size(), chain ? 0u : 1u);
    if (!chain) {
      EXPECT_EQ(items[0].depth, static_cast<int32_t>(b.end_effect_value));
      EXPECT_EQ(items[0].number_word, b.end_effect_value);
      EXPECT_EQ(items[0].kind_word, 0u);
      EXPECT_EQ(items[0].x, 40 * kPx);
    }
    // A kill by a hit uses sound routine B with 90, while an end caused by the parent goes through
    // routine C.
    ASSERT_EQ(CallsOf(sym::PushSoundCommandB).size(), 1u);
    EXPECT_EQ(CallsOf(sym::PushSoundCommandB)[0].r[1], 90u);
    EXPECT_EQ(Enlisted(), 1u);
    EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 0u);
  }
}

// The revenge rings by mode, player-state byte and library: their steps and
// bullets, their path (the checked firing routine, or made directly with
// the extra word in the bullet) and the clearance radius.
TEST_P(Enemy41GKillBuildTest, RevengeRings) {
  const BuildDescriptor& b = *GetParam();
  const bool rules = b.player_state_fire_rules;
  const bool ambrel = b.enemy41g_mode2_rings == Enemy41GMode2Rings::kTwoRings;
  struct Bullet {
    uint32_t kind;
    int32_t radius, turn, speed;
    bool aimed;
    int32_t extra;
  };
  struct Form {
    int32_t step;
    std::vector<Bullet> bullets;
  };
  // The step is the angle between ring positions out of 512, so a step of 32 makes 16 positions of
  // two bullets each, 32 in all. The four-bullet form with step 16 makes 128.
  const Form mode1{32, {{45, 192, 0, -16, true, -1}, {20, 384, 32, -10, true, -2}}};
  const Form mode1_held{64, {{45, 192, 0, -16, true, -1}, {20, 384, 32, -10, true, -2}}};
  const Form mode2_held{32, {{45, 192, 0, -16, true, -1}, {20, 384, 0, -27, true, -2}}};
  const Form mode2_four{16,
                        {{45, 192, 0, -16, true, -1},
                         {45, 384, 0, -27, false, 0},
                         {20, 576, 16, -6, true, -2},
                         {21, 768, 16, -9, false, 0}}};
  const Form mode2_two{16, {{45, 128, 0, -16, true, -1}, {20, 384, 16, -6, true, -2}}};
  const struct Row {
    uint32_t mode;
    uint8_t state;
    const Form& form;
    bool checked;
    uint32_t radius;
  } rows[] = {
      {1, 1, mode1, rules, 0x400000},
      {1, 0, rules ? mode1_held : mode1, false, rules ? 0x700000u : 0x400000u},
      {2, 1, ambrel ? mode2_two : mode2_four, rules, 0x400000},
      {2, 0,
       rules    ? mode2_held
       : ambrel ? mode2_two
                : mode2_four,
       false, rules ? 0x700000u : 0x400000u},
  };
  constexpr int32_t kX0 = 40 * kPx, kY0 = 150 * kPx;
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.mode << "/" << int(r.state));
    FreeHeaps();
    Fly(r.mode, r.state);
    SetWorkWord(kX, U(kX0));
    SetWorkWord(kY, U(kY0));
    aim_ = 77;
    // Leaves old values on the stack, so the rest_zero check below shows that the routine clears
    // its bullet template itself.
    DirtyStack();
    EXPECT_EQ(OnHit(FatalHit()), 0u);

    const auto clear = CallsOf(sym::IsAwayFromPlayersBy);
    ASSERT_EQ(clear.size(), 1u);
    EXPECT_EQ(clear[0].r[0], U(kX0));
    EXPECT_EQ(clear[0].r[1], U(kY0));
    EXPECT_EQ(clear[0].r[2], r.radius);

    const auto shots = ShotsOf(r.checked ? sym::FireEnemyBulletChecked : sym::AllocBullet);
    // The two firing paths exclude each other: a ring that mixed them would leave shots under the
    // other symbol.
    EXPECT_TRUE(ShotsOf(r.checked ? sym::AllocBullet : sym::FireEnemyBulletChecked).empty());
    const size_t per_step = r.form.bullets.size();
    ASSERT_EQ(shots.size(), per_step * static_cast<size_t>(512 / r.form.step));
    const auto aims = CallsOf(sym::AimAtTargetPlayer);
    size_t aim = 0;
    for (size_t i = 0; i < shots.size(); ++i) {
      SCOPED_TRACE(i);
      const Bullet& e = r.form.bullets[i % per_step];
      // Shots come position by position, with the form's bullets in order at each. In mode 1, shot
      // 3 is the second bullet of position 1: 1 * 32 + 32 gives angle 64.
      const int32_t a = static_cast<int32_t>(i / per_step) * r.form.step + e.turn;
      const int32_t x = kX0 + e.radius * GameSine(static_cast<uint32_t>(a));
      const int32_t y = kY0 + e.radius * GameSine(static_cast<uint32_t>(a + 128));
      EXPECT_EQ(shots[i].kind, e.kind);
      EXPECT_EQ(shots[i].x, x);
      EXPECT_EQ(shots[i].y, y);
      EXPECT_EQ(shots[i].speed, e.speed);
      // An unaimed bullet points half a turn from its place on the ring, and the sum is not
      // reduced to 0..511. The last kind 21 bullet has angle 496 + 16 = 512 and direction 768.
      EXPECT_EQ(shots[i].direction, e.aimed ? 77u : U(a + 256));
      if (e.aimed) {
        // The aim is taken from the bullet's own position.
        ASSERT_LT(aim, aims.size());
        EXPECT_EQ(aims[aim].r[1], U(x));
        EXPECT_EQ(aims[aim].r[2], U(y));
        ++aim;
      }
      // The checked routine takes the extra word as an argument. On the direct path shots[i].extra
      // is the address of the bullet record, and the word is read as 16 bits at offset 16.
      if (r.checked) {
        EXPECT_EQ(shots[i].extra, U(e.extra));
      } else {
        EXPECT_EQ(Peek<int16_t>(shots[i].extra + 16), e.extra);
      }
    }
    // The number of aims equals the number of aimed bullets, so none is taken for an unaimed one.
    EXPECT_EQ(aim, aims.size());
    if (!r.checked) {
      ASSERT_EQ(templates_.size(), shots.size());
      EXPECT_EQ(templates_[0].owner, object_);
      EXPECT_TRUE(templates_[0].rest_zero);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllLibraries, Enemy41GKillBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// No rings from a wreck near a player or above 96 pixels; the no-fire word
// stops the direct path's bullets, though their aim is still taken; the
// direct path makes bullets above 160 pixels too; a full bullet pool makes
// the ring go on without its extra words.
TEST_F(Enemy41GTest, RingsGates) {
  const struct {
    uint8_t state;
    uint32_t clear, no_fire;
    int32_t y;
    bool bullets_full;
    size_t bullets;
  } rows[] = {
      {1, 0, 0, 150 * kPx, false, 0}, {1, 1, 0, 96 * kPx - 1, false, 0}, {1, 1, 0, 96 * kPx, false, 32},
      {0, 1, 1, 150 * kPx, false, 0}, {0, 1, 0, 150 * kPx, true, 16},    {0, 1, 0, 100 * kPx, false, 16},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << int(r.state) << "/" << r.clear << "/" << r.no_fire << "/" << r.y);
    FreeHeaps();
    Fly(1, r.state);
    SetWorkWord(kY, U(r.y));
    clear_ = r.clear;
    bullets_full_ = r.bullets_full;
    SetWord(sym::NoFireTimer, r.no_fire);
    EXPECT_EQ(OnHit(FatalHit()), 0u);
    // The no-fire word and the full-pool switch are put back straight after the hit, so they do
    // not reach the next row's set-up.
    SetWord(sym::NoFireTimer, 0);
    bullets_full_ = false;
    EXPECT_EQ(shots_.size(), r.bullets);
    if (r.no_fire) {
      EXPECT_EQ(CallsOf(sym::AimAtTargetPlayer).size(), 16u);
    }
    if (r.bullets_full) {
      EXPECT_EQ(templates_.size(), 16u);
    }
    // The gates stop only the rings: the spinner is still killed and enlisted in each row.
    EXPECT_EQ(Enlisted(), 1u);
  }
  clear_ = 1;
}

// A spinner whose parent has gone bursts without the parent's credit.
TEST_F(Enemy41GTest, KillAfterTheParentHasGone) {
  Fly(0, 1);
  // The old work area still says destroyed, but the parent's record is free, so the burst has to
  // check the record before it trusts that state. No Update runs here, which means the hit itself
  // leads to this check and not the parent watch.
  Poke<uint32_t>(parent_work_ + kParentState, 1);
  Poke<uint32_t>(parent_, 0);
  EXPECT_EQ(OnHit(FatalHit()), 0u);
  ExpectBurst(false);
  // With it still there and destroyed, the credit passes.
  FreeHeaps();
  Poke<uint32_t>(parent_, 1);
  Fly(0, 1);
  // ExpectBurst looks for this class word in the credit call, so it is set before the hit.
  Poke<uint32_t>(object_ + kClassWord, 0x44);
  EXPECT_EQ(OnHit(FatalHit()), 0u);
  ExpectBurst(true);
}

TEST_F(Enemy41GTest, ReleaseQueuesTheHitEntry) {
  // 3000 is the full queue: the count stays there, while an empty queue goes from 0 to 1.
  for (uint32_t queued : {0u, 3000u}) {
    SCOPED_TRACE(queued);
    FreeHeaps();
    Init();
    SetWord(sym::HitRemovalCount, queued);
    Call(sym::Enemy41GRelease, object_);
    // With the stack full the entry is switched off all the same.
    EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 0u);
    EXPECT_EQ(WordAt(sym::HitRemovalCount), queued == 0 ? 1u : queued);
  }
  SetWord(sym::HitRemovalCount, 0);
}

}  // namespace
}  // namespace orvane::module::enemy_41g_tests
