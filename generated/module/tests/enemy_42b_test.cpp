// Enemy42B through its entries: the set-up by game mode, player-state byte
// and library with the seed's draws, the script's course and switches, the
// drawing with its shaken shell, the frame (return volley, leave countdown,
// ride, view bounds, group timer, drone release), the rings, and the hit
// routine's shake and destruction with the libraries' scorer words and
// points.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/sprites/sprite_pool.h"
#include "generated/module/tests/enemy_42_fixture.h"

namespace orvane::module {
namespace enemy_42b_test {

using namespace enemy_42;

// Adds the unit under test to the shared fixture. A test prepares `object_`, runs the set-up, and
// then works on the address it returns: the `kB` fields are read and written there through `W`,
// `SW` and `SetW`, while words of the object itself are reached by plain offset. The later entries
// differ in what they take: the frame, drawing, rings and script get `object_`, but the hit
// routine gets the work area.
class Enemy42BTest : public Enemy42Test {
 protected:
  // The default build is what every plain TEST_F case runs on, so the fixed numbers in those cases
  // belong to it alone; the library suite passes its own descriptor instead.
  explicit Enemy42BTest(const BuildDescriptor& build = kSelaRuzareraBuild) : Enemy42Test(build) {}

  // Returns whatever the set-up returns: the work area, or 0 when none could be had. The spawn
  // word packs two things, the group in the bits from 4 up and the attachment kind below them, so
  // 0x21 is group 2 with attachment 1 and the default 0x20 is group 2 with attachment 0.
  uint32_t NewUnit(uint32_t spawn_word = 0x20) {
    Poke<uint32_t>(object_ + 32, 120 * kPx);
    Poke<uint32_t>(object_ + 36, 200 * kPx);
    Poke<uint32_t>(object_ + 164, spawn_word);
    return Init(sym::Enemy42BInit);
  }
  // A unit set up by hand in view, alive and waiting.
  uint32_t Unit(uint32_t mode = 0, uint32_t group = 2) {
    // Rows in a loop set up the same `object_` again and again, so the heaps are freed first. A
    // test that prepares heap state of its own must call `NewUnit` instead, or this would come
    // after its preparation.
    FreeHeaps();
    SetMode(mode);
    // Shifting the group leaves the attachment kind 0, so group 3 gives 0x30. Tests that need
    // another kind write `kBSpawnWord` afterwards.
    const uint32_t w = NewUnit(group << 4);
    SetW(w, kBSeen, 1);
    return w;
  }
  // Runs one frame. The rings are not part of it: they have an entry of their own, which tests
  // call directly.
  void Update() { Call(sym::Enemy42BUpdate, object_); }
};

// Sets up one unit per row, checks the object and work area against the row, then replays the
// random draws from the same seed to predict the ring fields. The final seed must match too, so an
// extra or missing draw fails the row even when the fields agree.
TEST_F(Enemy42BTest, TheSetUpTakesItsStrengthAndRingsByModeAndPlayerStateByte) {
  struct Row {
    uint32_t mode;
    bool state_byte;
    int32_t strength;
    bool rings;
  };
  // Mode 2 is the one mode listed with both byte values, 12800 with the byte and 9216 without.
  // Mode 3 gets strength 0 and no rings, so rings belong to mode 2 and not to every mode from 2
  // up.
  for (const Row& r : {Row{0, true, 9728, false}, Row{1, false, 10240, false}, Row{2, true, 12800, true},
                       Row{2, false, 9216, true}, Row{3, true, 0, false}}) {
    SCOPED_TRACE(testing::Message() << "mode " << r.mode << " byte " << r.state_byte);
    FreeHeaps();
    asked_.clear();
    SetWord(sym::RandomSeed, kSeed);
    // A non-zero start value, so that the zero expected below can only come from the set-up
    // clearing the timer of group 2.
    SetGroupTimer(2, 9);
    Poke<uint32_t>(object_ + 12, 1);  // the score link, which this set-up keeps
    // `object_` is shared by the rows. Without this, the ring entry stored by a mode 2 row could
    // still be there when the mode 3 row expects none.
    Poke<uint32_t>(object_ + 72, 0);
    Poke<uint32_t>(object_ + 80, 0x55);  // the script word, cleared before the first step
    SetMode(r.mode, r.state_byte);
    const uint32_t w = NewUnit(0x21);
    ASSERT_NE(w, 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 2320), Addr(sym::Enemy42BInit));  // the work area's tag
    EXPECT_EQ(W(w, 0), object_);
    EXPECT_EQ(SW(w, kBHitPoints), r.strength);
    EXPECT_EQ(W(w, kBMode), r.mode);
    EXPECT_EQ(SW(w, kBX), 120 * kPx);
    EXPECT_EQ(SW(w, kBGroundY), 200 * kPx);
    EXPECT_EQ(W(w, kBLayer), 1u);
    EXPECT_EQ(W(w, kBSpawnWord), 0x21u);
    EXPECT_EQ(W(w, kBGroup), 2u);
    EXPECT_EQ(GroupTimer(2), 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 168), 48u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 12), 1u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 76), Addr(sym::Enemy42BAnimEvent));
    EXPECT_EQ(Peek<uint32_t>(object_ + 96), 1u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 80), 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::Enemy42BUpdate));
    EXPECT_EQ(Peek<uint32_t>(object_ + 68), Addr(sym::Enemy42BDraw));
    EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(sym::Unit29XI_ReleaseTwinA));
    EXPECT_EQ(Peek<uint32_t>(object_ + 72), r.rings ? Addr(sym::Enemy42BMotion) : 0u);
    ExpectHitTarget(W(w, kBTarget), sym::Enemy42BHitRoutine, w, 0, {56, 56, 40, 40}, w + kBX);

    // Mode 2 draws its ring start and turns, then every mode steps the seed.
    uint32_t seed = kSeed;
    if (r.rings) {
      // The order of these four draws is part of the check: both angles first, then both signs.
      // Swapping two lines would leave the final seed right but give the wrong values.
      const int32_t position = 64 + static_cast<int32_t>(Draw(seed, 127));
      const int32_t direction = 128 + static_cast<int32_t>(Draw(seed, 255));
      // The draw only decides the sign; the size of the turn stays 9 for the position and 5 for
      // the direction.
      const int32_t position_step = Draw(seed, 1) != 0 ? -9 : 9;
      const int32_t direction_step = Draw(seed, 1) != 0 ? -5 : 5;
      EXPECT_EQ(SW(w, kBRingPos), position);
      EXPECT_EQ(SW(w, kBRingDir), direction);
      EXPECT_EQ(SW(w, kBRingPosStep), position_step);
      EXPECT_EQ(SW(w, kBRingDirStep), direction_step);
      // This is the pause between rings: the delay restarts at 2 after a ring, and 2, 1, 0 makes
      // every third call fire.
      EXPECT_EQ(SW(w, kBReload), 2);
    }
    // For modes without rings this is the only step, so the seed ends exactly one step after
    // `kSeed`. Later tests that do not reset the seed have to count it.
    EXPECT_EQ(WordAt(sym::RandomSeed), NextSeed(seed));
  }
}

// Spawn word 0xF3 means group 15 and attachment 3. The group is stored as it is, yet neither the
// set-up nor a frame that answers a hit may write to the timers.
TEST_F(Enemy42BTest, TheRightAttachmentDrawsOverAndAGroupPastTheTimersTouchesNone) {
  SetMode(0);
  const uint32_t timers = Addr(sym::Enemy42GroupTimers);
  // Watches sixteen bytes, so index 15 is covered as well. A filler of 0x33 shows both a
  // countdown, which would give 0x32, and a clear or a fresh value.
  for (uint32_t k = 0; k < 16; ++k) Poke<uint8_t>(timers + k, 0x33);
  const uint32_t w = NewUnit(0xF3);
  EXPECT_EQ(Peek<uint32_t>(object_ + 168), 51u);
  EXPECT_EQ(W(w, kBGroup), 15u);
  // Its frames count no timer down and its hits set none.
  SetW(w, kBSeen, 1);
  // A raised hit flag takes the frame down the path that sets the group timer to 5 for an ordinary
  // group. The reaction of 1 checked below proves that the path really ran.
  SetW(w, kBHitFlag, 1);
  Update();
  EXPECT_EQ(W(w, kBReaction), 1u);
  for (uint32_t k = 0; k < 16; ++k) EXPECT_EQ(Peek<uint8_t>(timers + k), 0x33u) << k;
}

// Two failures with different results. Without a hit target the set-up still returns its work
// area, but stores no draw or release entry and never starts the script; without a work area it
// returns 0. Both leave the object enlisted, the same state the leave countdown ends in.
TEST_F(Enemy42BTest, WithoutAWorkAreaOrHitTargetTheSetUpEndsEnlisted) {
  SetMode(0);
  target_fails_ = true;
  const uint32_t w = NewUnit();
  ASSERT_NE(w, 0u);
  EXPECT_TRUE(Enlisted(object_));
  EXPECT_EQ(W(w, kBTarget), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 68), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 84), 0u);
  EXPECT_TRUE(CallsOf(sym::ScriptInterpreter).empty());

  FreeHeaps();
  target_fails_ = false;
  // Marks the blocks as taken, so that no work area can be found. It has to follow `FreeHeaps`,
  // and the set-up then goes through `NewUnit`, which does not free the heaps again.
  std::memset(HostOf(Addr(sym::WorkBlockMap)), 1, 1500);
  EXPECT_EQ(NewUnit(), 0u);
  EXPECT_TRUE(Enlisted(object_));
  EXPECT_EQ(Peek<uint32_t>(object_ + 68), 0u);
}

// Runs its cases once for each build descriptor. The parameter is a pointer, and the tests tell
// builds apart by comparing addresses, so it has to point at the named descriptors themselves and
// not at copies.
class Enemy42BLibraryTest : public Enemy42BTest, public testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  Enemy42BLibraryTest() : Enemy42BTest(*GetParam()) {}
};

// The first character's normal style has mode 2's full strength always,
// each sign drawn after its angle.
TEST_P(Enemy42BLibraryTest, ModeTwoSetsUpByTheLibrarysRules) {
  // With the byte off, the builds differ in strength: one keeps 12800, the value the default build
  // has only with the byte on, and the others drop to 9216.
  SetMode(2, false);
  const uint32_t w = NewUnit();
  uint32_t seed = kSeed;
  const bool fixed = GetParam() == &kSelaNormalBuild;
  const int32_t position = 64 + static_cast<int32_t>(Draw(seed, 127));
  int32_t position_step = 9, direction_step = 5;
  // `fixed` stands first in the condition on purpose: `Draw` steps the seed, and the short circuit
  // keeps that step from happening here for the other builds. They draw the same sign after the
  // direction instead. Either way four draws are made, so the final seed cannot reveal a wrong
  // order; the ring fields do.
  if (fixed && Draw(seed, 1) != 0) position_step = -9;
  const int32_t direction = 128 + static_cast<int32_t>(Draw(seed, 255));
  if (!fixed && Draw(seed, 1) != 0) position_step = -9;
  if (Draw(seed, 1) != 0) direction_step = -5;
  EXPECT_EQ(SW(w, kBHitPoints), fixed ? 12800 : 9216);
  EXPECT_EQ(SW(w, kBRingPos), position);
  EXPECT_EQ(SW(w, kBRingDir), direction);
  EXPECT_EQ(SW(w, kBRingPosStep), position_step);
  EXPECT_EQ(SW(w, kBRingDirStep), direction_step);
  EXPECT_EQ(WordAt(sym::RandomSeed), NextSeed(seed));
}

TEST_F(Enemy42BTest, TheScriptSteersOrHoldsTheUnitAndSwitchesItsTarget) {
  const uint32_t w = Unit();
  const uint32_t target = W(w, kBTarget);
  struct Row {
    uint32_t event, value, angle;
    int32_t speed;
    uint32_t hittable;
  };
  // The rows share one unit, so their order counts. Event 5 switches the target off and event 4
  // switches it on, while events 0 and 3 leave the word as the row before set it. The angle
  // decides about movement: up to 511 the value becomes the speed, 512 holds the unit at speed 0,
  // and 0xFFFFFFFF still steers, so it counts as -1 and not as a large number.
  for (const Row& r : {Row{5, 7, 511, 7, 0}, Row{0, 7, 512, 0, 0}, Row{4, 9, 0xFFFFFFFF, 9, 1}, Row{3, 4, 100, 4, 1}}) {
    SCOPED_TRACE(r.angle);
    EXPECT_EQ(Call<uint32_t>(sym::Enemy42BAnimEvent, r.event, r.value, r.angle, 0u, object_), 1u);
    // The angle is stored unmasked, even 512 and -1; it is the frame that cuts it to 9 bits.
    EXPECT_EQ(W(w, kBDirection), r.angle);
    EXPECT_EQ(SW(w, kBSpeed), r.speed);
    EXPECT_EQ(Peek<uint32_t>(target + 8), r.hittable);
  }
}

TEST_F(Enemy42BTest, TheDrawShowsTheShellShakenByTheLastHitUntilTheUnitIsAWreck) {
  const uint32_t w = Unit();
  // On screen x is 120 - 10 = 110 and y is 200 + 3 = 203. The negative offset checks the direction
  // of the cut: it goes toward zero to -3, where rounding down would give -4 and a y of 204.
  SetGameWord(160, 10 * kPx + 0x8000);  // whole pixels of the view offset count
  SetGameWord(164, static_cast<uint32_t>(-3 * kPx - 0x8000));
  // Added to the 48 that the set-up stored for attachment 0, this gives draw order 50, with 51 for
  // the two middle shell sprites.
  Poke<uint32_t>(object_ + 184, 2);
  SetW(w, kBShakeX, static_cast<uint32_t>(-5));  // the thirds and halves truncate toward zero
  SetW(w, kBShakeY, 7);
  Call(sym::Enemy42BDraw, object_);
  const int32_t x = 110 * kPx, y = 203 * kPx;
  ASSERT_EQ(drawn_.size(), 4u);
  struct Expected {
    uint32_t id;
    int32_t x, y;
    uint32_t layer, header;
  };
  // Sprite 1225 stays put while the three shell sprites move by a half, two thirds and the whole
  // of the shake. For -5 and 7 the halves are -2 and 3. The thirds multiply first: -10 / 3 is -3
  // and 14 / 3 is 4, whereas dividing first would turn the -3 into -2.
  const Expected expected[] = {{1225, x, y, 50, kEntryHeader},
                               {1223, x - 2, y + 3, 51, kEntryHeader | 0x02234000},
                               {1223, x - 3, y + 4, 51, kEntryHeader | 0x02218000},
                               {1224, x - 5, y + 7, 50, kEntryHeader | 0x0223C000}};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(drawn_[i].id, expected[i].id);
    EXPECT_EQ(drawn_[i].x, expected[i].x);
    EXPECT_EQ(drawn_[i].y, expected[i].y);
    EXPECT_EQ(drawn_[i].layer, expected[i].layer);
    EXPECT_EQ(Header(drawn_[i]), expected[i].header);
  }
  // Counts the three shell sprites, which carry extra header bits, and not the plain 1225.
  EXPECT_EQ(WordAt(sym::FrameTallies, kFlaggedSpriteTally), 3u);

  drawn_.clear();
  // This flag alone drops the shell; the life word is still 0 here.
  SetW(w, kBDestroyed, 1);
  Call(sym::Enemy42BDraw, object_);
  ASSERT_EQ(drawn_.size(), 1u);
  EXPECT_EQ(drawn_[0].id, 1225u);
}

TEST_F(Enemy42BTest, TheFrameRidesTheLayerAtTheAttachmentsOffsetAndPassesTheShakeOn) {
  struct Row {
    uint32_t kind;
    int32_t dx;
  };
  // Attachment 2 subtracts its channel's offset and attachment 3 adds its own, so 3 pixels become
  // -3 while 5 stay 5. Attachment 0 ignores both, although both channels are filled in every row.
  for (const Row& r : {Row{0, 0}, Row{2, -3 * kPx}, Row{3, 5 * kPx}}) {
    SCOPED_TRACE(r.kind);
    const uint32_t w = Unit();
    SetW(w, kBSpawnWord, 0x20 | r.kind);
    SetWord(sym::MotionChannelTable, static_cast<uint32_t>(3 * kPx), 48);  // channel 2's x offset
    SetWord(sym::MotionChannelTable, static_cast<uint32_t>(5 * kPx), 50);  // channel 3's
    SetW(w, kBSpeed, 4);
    // 640 & 511 is 128, a quarter of the 512-step circle, where the sine is full and the cosine
    // zero. Speed 4 therefore moves x by 4 * 65536 and leaves y alone.
    SetW(w, kBDirection, 128 + 512);  // only the low 9 bits steer
    SetW(w, kBNextShakeX, 0x20000);
    SetW(w, kBNextShakeY, 0xFFFF0000);
    // Drops the calls made by the set-up, so that exactly one scroll call can be expected from the
    // frame.
    ClearCalls();
    Update();
    // The ground position takes the movement only. The attachment offset goes into `kBX`, derived
    // anew from it; added to the ground x, it would pile up frame after frame.
    EXPECT_EQ(SW(w, kBGroundX), 120 * kPx + 4 * 65536);
    EXPECT_EQ(SW(w, kBGroundY), 200 * kPx);
    EXPECT_EQ(SW(w, kBX), 120 * kPx + 4 * 65536 + r.dx);
    EXPECT_EQ(SW(w, kBY), 200 * kPx);
    EXPECT_EQ(W(w, kBShakeX), 0x20000u);
    EXPECT_EQ(W(w, kBShakeY), 0xFFFF0000u);
    // The pending shake is moved into the drawn one and then cleared, so a single hit shakes the
    // shell for one frame.
    EXPECT_EQ(W(w, kBNextShakeX), 0u);
    const auto scrolls = CallsOf(sym::ApplyLayerScroll);
    ASSERT_EQ(scrolls.size(), 1u);
    EXPECT_EQ(scrolls[0].r[0], 1u);
    EXPECT_EQ(scrolls[0].r[1], w + kBGroundX);
    EXPECT_EQ(scrolls[0].r[2], w + kBGroundX);
    EXPECT_EQ(scrolls[0].r[3], w + kBGroundY);
  }
}

TEST_F(Enemy42BTest, TheViewHoldsTheUnitWithinItsBoundsAndALeavingOneCountsDownToItsRemoval) {
  struct Row {
    int32_t ground_y, x;
    bool in_view;
  };
  // Each pair lies one unit on either side of a bound, and the bounds themselves are already
  // outside: y must be above -16 and below 336 pixels, x above -56 and below 296. The other
  // coordinate is 0, well within view, so only one bound is tested at a time.
  const Row rows[] = {{-16 * kPx + 1, 0, true}, {-16 * kPx, 0, false}, {336 * kPx - 1, 0, true}, {336 * kPx, 0, false},
                      {0, -56 * kPx + 1, true}, {0, -56 * kPx, false}, {0, 296 * kPx - 1, true}, {0, 296 * kPx, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.ground_y << " " << r.x);
    const uint32_t w = Unit();
    SetGameWord(228, static_cast<uint32_t>(-4 * kPx));  // layer 1's x offset
    // The x bounds apply after the layer's offset is added. Placing the unit 4 pixels further
    // right cancels the layer's -4, so `r.x` is the position that gets compared.
    Poke<uint32_t>(object_ + 32, static_cast<uint32_t>(r.x + 4 * kPx));
    SetW(w, kBGroundX, static_cast<uint32_t>(r.x + 4 * kPx));
    SetW(w, kBGroundY, static_cast<uint32_t>(r.ground_y));
    SetW(w, kBHitFlag, 1);
    Update();
    // The life word is 0 for a live unit, 1 for a wreck and 2 for a unit on its way out.
    EXPECT_EQ(W(w, kBLife), r.in_view ? 0u : 2u);
    EXPECT_EQ(Peek<uint32_t>(W(w, kBTarget) + 8), r.in_view ? 1u : 0u);
    EXPECT_EQ(W(w, kBReaction), r.in_view ? 1u : 0u);  // a leaving unit ends its frame
  }

  // The leave countdown: sixteen frames, then the removal; nothing moves.
  const uint32_t w = Unit();
  SetW(w, kBGroundY, static_cast<uint32_t>(400 * kPx));
  SetW(w, kBSpeed, 3);
  Update();
  EXPECT_EQ(SW(w, kBLeave), 16);
  int frames = 0;
  // The limit of 40 only keeps the test from hanging if the removal never comes. The frame that
  // starts the countdown is not counted, so 16 means the sixteenth `Update` after it enlists the
  // object.
  while (!Enlisted(object_) && frames < 40) {
    Update();
    ++frames;
  }
  EXPECT_EQ(frames, 16);
  // The single step of 3 comes from the first frame, which moves the unit before it checks the
  // bounds. The sixteen countdown frames add nothing.
  EXPECT_EQ(SW(w, kBGroundY), 400 * kPx + 3 * 65536);

  // A wreck leaving the view keeps its state and its record.
  const uint32_t wreck = Unit();
  SetW(wreck, kBLife, 1);
  SetW(wreck, kBGroundY, static_cast<uint32_t>(400 * kPx));
  // Thirty frames are well past the sixteen a live unit needs, so a countdown that ran for a wreck
  // would have removed it by now. Its leave word stays at 16 instead of falling.
  for (int i = 0; i < 30; ++i) Update();
  EXPECT_EQ(W(wreck, kBLife), 1u);
  EXPECT_EQ(SW(wreck, kBLeave), 16);
  EXPECT_FALSE(Enlisted(object_));
}

TEST_F(Enemy42BTest, EveryUnitOfAGroupCountsItsTimerDownToZero) {
  struct Row {
    uint8_t before, after;
  };
  // The last row treats the byte as signed: 0xFD is -3, already below zero, and is brought up to
  // 0, where a plain decrement would give 0xFC.
  for (const Row& r : {Row{5, 4}, Row{2, 1}, Row{1, 0}, Row{0, 0}, Row{0xFD, 0}}) {
    SCOPED_TRACE(static_cast<int>(r.before));
    Unit(0, 6);
    SetGroupTimer(6, r.before);
    Update();
    EXPECT_EQ(GroupTimer(6), r.after);
  }
}

// The answer takes two frames. The first consumes the hit flag, moves the reaction to 1, sets the
// reload by mode and puts 5 in the group timer; the second starts the drone and loads the delay
// from the reload.
TEST_F(Enemy42BTest, AHitIsAnsweredByOneDroneBesideTheUnitThenTheUnitWaitsAgain) {
  struct Row {
    uint32_t mode;
    int32_t reload;
    int32_t y;
    uint32_t after;  // the state after the release
  };
  // The last two rows straddle a height limit in mode 1: at 0x600000 the unit goes back to
  // waiting, one unit less and it turns passive with reaction 2. The drone is released in both
  // cases.
  for (const Row& r : {Row{0, 4, 200 * kPx, 0}, Row{1, 3, 0x600000, 0}, Row{1, 3, 0x600000 - 1, 2}}) {
    SCOPED_TRACE(testing::Message() << r.mode << " " << r.y);
    const uint32_t w = Unit(r.mode, 3);
    SetW(w, kBGroundY, static_cast<uint32_t>(r.y));
    SetW(w, kBHitFlag, 1);
    Update();
    EXPECT_EQ(W(w, kBHitFlag), 0u);
    EXPECT_EQ(W(w, kBReaction), 1u);
    EXPECT_EQ(SW(w, kBReload), r.reload);
    EXPECT_EQ(GroupTimer(3), 5u);
    EXPECT_TRUE(CallsOf(sym::StartListedObject).empty());

    // Resetting the seed here makes the draws of the release frame predictable, whatever the
    // frames before it used.
    SetWord(sym::RandomSeed, kSeed);
    Update();
    uint32_t seed = kSeed;
    // Two draws scatter the start point in steps of 0x80000 around the unit, so a draw of 0 gives
    // -0x100000 and a draw of 2 gives no shift.
    const int32_t dx = (static_cast<int32_t>(Draw(seed, 4)) - 2) * 0x80000;
    const int32_t dy = (static_cast<int32_t>(Draw(seed, 4)) - 2) * 0x80000;
    // The third draw picks the drone's target angle. Its value is not needed here, but leaving it
    // out would put the expected seed one step behind.
    Draw(seed, 16);
    EXPECT_EQ(WordAt(sym::RandomSeed), seed);
    const auto starts = CallsOf(sym::StartListedObject);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].r[0], 79u);
    EXPECT_EQ(static_cast<int32_t>(starts[0].r[1]), 120 * kPx + dx);
    EXPECT_EQ(static_cast<int32_t>(starts[0].r[2]), r.y + dy);
    EXPECT_EQ(W(w, kBReaction), r.after);
    EXPECT_EQ(SW(w, kBDelay), r.reload);
    ClearCalls();
  }
}

TEST_F(Enemy42BTest, TheDroneBlockNamesTheTargetPointGroupAndParentOnAZeroedBlock) {
  const uint32_t w = Unit(0, 5);
  std::vector<uint32_t> block;
  // Replaces the start routine with one that copies the eleven words behind r6 during the call.
  // The caller's block need not survive the call, so reading it afterwards would prove nothing.
  RegisterRoutine(ThisImage(), sym::StartListedObject, [&](PPCContext& c, uint8_t*) {
    for (uint32_t k = 0; k < 11; ++k) block.push_back(Peek<uint32_t>(static_cast<uint32_t>(c.r6) + 4 * k));
  });
  // Puts the unit straight into the release state with no delay left, so the next frame starts the
  // drone without a hit.
  SetW(w, kBReaction, 1);
  SetW(w, kBDelay, 0);
  // Leaves junk on the stack beforehand, so the words expected to be zero must have been cleared
  // by the unit.
  DirtyStack();
  Update();
  uint32_t seed = kSeed;
  seed = NextSeed(seed);  // the set-up's step
  Draw(seed, 4);
  Draw(seed, 4);
  // Yields one of sixteen directions, 32 steps apart on the 512-step circle: a draw of 5 gives
  // 160, and a draw of 16 wraps to 0.
  const uint32_t a = (Draw(seed, 16) & 15) * 32;
  ASSERT_EQ(block.size(), 11u);
  // The target point lies on a circle round the unit: x uses the sine at the angle, y the sine a
  // quarter turn further on, and both are scaled by 0x380.
  EXPECT_EQ(static_cast<int32_t>(block[3]),
            120 * kPx + static_cast<int32_t>(static_cast<uint32_t>(WordAt(sym::SineTable512, a)) * 0x380));
  EXPECT_EQ(
      static_cast<int32_t>(block[4]),
      200 * kPx + static_cast<int32_t>(static_cast<uint32_t>(WordAt(sym::SineTable512, (a + 128) & 511)) * 0x380));
  EXPECT_EQ(block[5], 5u);
  EXPECT_EQ(block[6], object_);
  for (uint32_t k : {0u, 1u, 2u, 7u, 8u, 9u, 10u}) EXPECT_EQ(block[k], 0u) << k;
}

TEST_F(Enemy42BTest, ThePassiveUnitReleasesNoMoreDrones) {
  const uint32_t w = Unit(0);
  // Reaction 2 is the passive state, entered after a low release in mode 1 or on destruction. The
  // hit flag stays raised because only a waiting unit consumes it.
  SetW(w, kBReaction, 2);
  SetW(w, kBHitFlag, 1);
  for (int i = 0; i < 5; ++i) Update();
  EXPECT_TRUE(CallsOf(sym::StartListedObject).empty());
  EXPECT_EQ(W(w, kBHitFlag), 1u);
}

// The wreck's return volley, by mode, player-state byte and height.
TEST_F(Enemy42BTest, TheWreckFiresItsReturnVolleyOnceWhenItsCountdownRunsOut) {
  struct Row {
    uint32_t mode;
    bool state_byte;
    int32_t y;
    int frames;  // updates to the volley, 0 for none within 40
  };
  // The volley needs the byte and a y of at least 0x500000, and the frame of the shots equals the
  // starting count: 18 in mode 1, 34 in mode 2. Mode 0 has a count of 0, which means no volley at
  // all.
  for (const Row& r : {Row{1, true, 0x500000, 18}, Row{2, true, 300 * kPx, 34}, Row{1, false, 300 * kPx, 0},
                       Row{1, true, 0x500000 - 1, 0}, Row{0, true, 300 * kPx, 0}}) {
    SCOPED_TRACE(testing::Message() << r.mode << " " << r.state_byte << " " << r.y);
    const uint32_t w = Unit(r.mode);
    SetMode(r.mode, r.state_byte);
    SetW(w, kBLife, 1);
    SetW(w, kBReaction, 2);
    // Writes the counts that the fatal hit would leave for each mode, since this wreck is made by
    // hand.
    SetW(w, kBVolley, r.mode == 0 ? 0 : r.mode == 1 ? 18 : 34);
    SetW(w, kBGroundY, static_cast<uint32_t>(r.y));
    SetW(w, kBY, static_cast<uint32_t>(r.y));
    shots_.clear();
    int frame = 0;
    for (int i = 1; i <= 40 && shots_.empty(); ++i) {
      // The seed is reset before each frame, so the angle drawn in the firing frame always starts
      // from `kSeed`, whichever frame that is.
      SetWord(sym::RandomSeed, kSeed);
      Update();
      if (!shots_.empty()) frame = i;
    }
    EXPECT_EQ(frame, r.frames);
    if (r.frames == 0) continue;
    EXPECT_EQ(SW(w, kBVolley), 0);
    uint32_t seed = kSeed;
    const uint32_t a = Draw(seed, 255) * 2;
    struct Fan {
      uint32_t kind;
      int32_t speed;
      uint32_t angle, ways, step;
    };
    // Each fan closes the circle, 32 * 16 = 512 and 64 * 8 = 512. The fans offset by 8 or 4 are
    // turned by half a step, so their bullets fly through the gaps of the others.
    const std::vector<Fan> fans =
        r.mode == 1
            ? std::vector<Fan>{{59, -12, a, 32, 16}, {42, -18, a + 8, 32, 16}}
            : std::vector<Fan>{{59, 10, a, 64, 8}, {59, 0, a + 4, 64, 8}, {59, -10, a, 64, 8}, {59, -20, a + 4, 64, 8}};
    ASSERT_EQ(shots_.size(), fans.size());
    for (size_t i = 0; i < fans.size(); ++i) {
      EXPECT_EQ(shots_[i].routine, Addr(sym::FireEnemyBullet));
      EXPECT_EQ(shots_[i].kind, fans[i].kind);
      EXPECT_EQ(shots_[i].x, 120 * kPx);
      EXPECT_EQ(shots_[i].y, r.y);
      EXPECT_EQ(shots_[i].speed, fans[i].speed);
      EXPECT_EQ(shots_[i].angle, fans[i].angle);
      EXPECT_EQ(shots_[i].ways, fans[i].ways);
      EXPECT_EQ(shots_[i].step, fans[i].step);
      EXPECT_EQ(shots_[i].extra, 0u);
    }
    shots_.clear();
    // A count that has reached 0 must stay spent, so further frames fire nothing.
    for (int i = 0; i < 5; ++i) Update();
    EXPECT_TRUE(shots_.empty());
  }
}

// Mode 2's rings: every third frame while alive, by player-state byte and
// height.
TEST_F(Enemy42BTest, TheRingsTurnBetweenVolleysAndWaitForHeightWhileTheByteHoldsFire) {
  struct Row {
    bool state_byte;
    int32_t y;
    bool fired;
    int32_t speed;
  };
  // With the byte on, the ring fires at any of these heights at speed -10. With it off, the ring
  // waits until y reaches 0xC00000 and then flies at -42; one unit less holds it back.
  for (const Row& r :
       {Row{true, 10 * kPx, true, -10}, Row{false, 0xC00000, true, -42}, Row{false, 0xC00000 - 1, false, 0}}) {
    SCOPED_TRACE(testing::Message() << r.state_byte << " " << r.y);
    const uint32_t w = Unit(2);
    SetMode(2, r.state_byte);
    SetW(w, kBY, static_cast<uint32_t>(r.y));
    // The first call only counts the delay from 1 to 0; the second finds 0, fires and reloads it
    // to 2. The reload and both turns happen even in the row where the ring is held back.
    SetW(w, kBDelay, 1);
    SetW(w, kBRingPos, 500);
    SetW(w, kBRingPosStep, static_cast<uint32_t>(-9));
    SetW(w, kBRingDir, 510);
    SetW(w, kBRingDirStep, 5);
    shots_.clear();
    Call(sym::Enemy42BMotion, object_);
    EXPECT_TRUE(shots_.empty());
    EXPECT_EQ(SW(w, kBDelay), 0);
    Call(sym::Enemy42BMotion, object_);
    EXPECT_EQ(SW(w, kBDelay), 2);
    // The position step is subtracted and the direction step added: 500 - (-9) is 509, while 510 +
    // 5 is 515 and wraps to 3.
    EXPECT_EQ(SW(w, kBRingPos), (500 + 9) & 511);
    EXPECT_EQ(SW(w, kBRingDir), (510 + 5) & 511);
    ASSERT_EQ(shots_.size(), r.fired ? 24u : 0u);
    for (uint32_t k = 0; k < shots_.size(); ++k) {
      SCOPED_TRACE(k);
      // The ring uses the angles from before the turn, 500 and 510. Bullets stand 21 steps apart,
      // so the second one starts at 521 & 511 = 9. The start positions wrap at 512, but the flight
      // angle is passed on unwrapped, 531 for that same bullet.
      const uint32_t p = (500 + 21 * k) & 511;
      EXPECT_EQ(shots_[k].routine, Addr(sym::FireEnemyBulletChecked));
      EXPECT_EQ(shots_[k].kind, 35u);
      // The factors 576 across and 432 down place the bullets on an ellipse wider than it is high.
      EXPECT_EQ(shots_[k].x, 120 * kPx + static_cast<int32_t>(WordAt(sym::SineTable512, p) * 576));
      EXPECT_EQ(shots_[k].y, r.y + static_cast<int32_t>(WordAt(sym::SineTable512, (p + 128) & 511) * 432));
      EXPECT_EQ(shots_[k].speed, r.speed);
      EXPECT_EQ(shots_[k].angle, 510 + 21 * k);
      EXPECT_EQ(shots_[k].extra, 1u);
    }
  }
  // A wreck skips the whole routine: a delay of 0 would otherwise have fired and gone back to 2.
  const uint32_t w = Unit(2);
  SetW(w, kBLife, 1);
  SetW(w, kBDelay, 0);
  Call(sym::Enemy42BMotion, object_);
  EXPECT_EQ(SW(w, kBDelay), 0);
}

// The other libraries make the volley's and the rings' bullets straight from
// the pool, held back only by the no-fire word; the second character's
// modules have no volley.
TEST_P(Enemy42BLibraryTest, TheLibrarysVolleyAndRingsComeFromItsOwnFiring) {
  // Three outcomes follow. The default build is held back because the byte is off, a build without
  // a volley leaves the count at 1, and the others fire their four fans by taking bullets from the
  // pool.
  const bool base = GetParam() == &kSelaRuzareraBuild;
  const bool volley = GetParam()->enemy_42b_return_volley;
  const uint32_t w = Unit(2);
  SetMode(2, false);
  SetW(w, kBLife, 1);
  SetW(w, kBVolley, 1);
  SetW(w, kBGroundY, static_cast<uint32_t>(300 * kPx));
  SetW(w, kBY, static_cast<uint32_t>(300 * kPx));
  Update();
  if (base) {
    EXPECT_TRUE(shots_.empty());  // held back by the byte
  } else if (!volley) {
    EXPECT_TRUE(shots_.empty());
    EXPECT_EQ(SW(w, kBVolley), 1);
  } else {
    ASSERT_EQ(shots_.size(), 4u);
    for (const Shot& s : shots_) {
      EXPECT_EQ(s.routine, Addr(sym::AllocBullet));
      EXPECT_EQ(s.kind, 59u);
      // Here the bullet record itself is checked, since no firing call carries the values: 64
      // ways, a step of 8 and an extra of 0 match what mode 2 passes in the default build.
      EXPECT_EQ(Peek<uint8_t>(s.bullet), 2u);
      EXPECT_EQ(Peek<uint16_t>(s.bullet + 18), 64u);
      EXPECT_EQ(Peek<uint16_t>(s.bullet + 20), 8u);
      EXPECT_EQ(Peek<uint16_t>(s.bullet + 16), 0u);
    }
    EXPECT_EQ(shots_[3].speed, -20);
    EXPECT_EQ(CallsOf(sym::CopyBulletTemplate).size(), 4u);
  }

  // The rings: at any height and byte.
  SetW(w, kBLife, 0);
  SetW(w, kBY, 0);
  SetW(w, kBDelay, 0);
  shots_.clear();
  Call(sym::Enemy42BMotion, object_);
  if (base) {
    EXPECT_TRUE(shots_.empty());
    return;
  }
  ASSERT_EQ(shots_.size(), 24u);
  EXPECT_EQ(shots_[0].routine, Addr(sym::AllocBullet));
  // With the byte off these builds still fire at -10, the speed the default build uses only with
  // the byte on.
  EXPECT_EQ(shots_[0].speed, -10);
  EXPECT_EQ(Peek<uint8_t>(shots_[0].bullet), 1u);
  EXPECT_EQ(Peek<uint16_t>(shots_[0].bullet + 16), 1u);

  SetWord(sym::NoFireTimer, 1);
  // The ring just fired has reloaded the delay to 2. Without this reset the call would only count
  // down, and the empty list would say nothing about the no-fire word.
  SetW(w, kBDelay, 0);
  shots_.clear();
  Call(sym::Enemy42BMotion, object_);
  EXPECT_TRUE(shots_.empty());
}

// ---- hits and destruction ---------------------------------------------------

TEST_F(Enemy42BTest, AHitItSurvivesShakesItAndRaisesTheHitFlag) {
  struct Row {
    int32_t strength, damage;
    uint32_t result;
    bool shaken;
  };
  // 100 - 99 leaves 1, so the unit survives and is shaken. A strength already at 0 or below makes
  // the routine return 1 at once, with no change to the strength and no seed step.
  for (const Row& r : {Row{100, 99, 1, true}, Row{0, 5, 1, false}, Row{-4, 5, 1, false}}) {
    SCOPED_TRACE(r.strength);
    const uint32_t w = Unit();
    SetW(w, kBHitPoints, static_cast<uint32_t>(r.strength));
    SetWord(sym::RandomSeed, kSeed);
    EXPECT_EQ(Call<uint32_t>(sym::Enemy42BHitRoutine, Hit(r.damage), 0u, w), r.result);
    EXPECT_EQ(W(w, kBHitFlag), r.shaken ? 1u : 0u);
    if (!r.shaken) {
      EXPECT_EQ(SW(w, kBHitPoints), r.strength);
      EXPECT_EQ(WordAt(sym::RandomSeed), kSeed);
      continue;
    }
    const uint32_t s1 = NextSeed(kSeed), s2 = NextSeed(s1);
    // The first draw gives x and the second y, each from -2 to 2 pixels: a remainder of 0 is -2
    // and a remainder of 4 is 2.
    EXPECT_EQ(SW(w, kBNextShakeX), (static_cast<int32_t>((s1 >> 16) % 5) - 2) * kPx);
    EXPECT_EQ(SW(w, kBNextShakeY), (static_cast<int32_t>((s2 >> 16) % 5) - 2) * kPx);
    EXPECT_EQ(SW(w, kBHitPoints), 1);
    EXPECT_TRUE(spawned_.empty());
  }
}

// The destruction against its timeline: the spawns in order with their
// spawn words and the fields the unit gives them, the seed's draws, the
// bullet cancel and the wreck's state.
TEST_F(Enemy42BTest, TheFatalHitPlaysTheDestructionInOrder) {
  UseGameSineTable();
  const uint32_t w = Unit(0);
  Poke<uint32_t>(object_ + 184, 10);  // base draw order 58
  Poke<uint32_t>(object_ + 172, 30);  // the second group's order: 30 + 4
  Poke<uint32_t>(object_ + 188, 4);
  Poke<uint32_t>(object_ + 12, 0x77);
  SetW(w, kBSpawnWord, 0x22);
  // The damage equals the strength, so this also shows that exactly 0 left is fatal, which the
  // routine reports by returning 0.
  SetW(w, kBHitPoints, 50);
  const uint32_t scorer = Scorer(0);
  const uint32_t hit = Hit(50, scorer);
  SetWord(sym::RandomSeed, kSeed);
  EXPECT_EQ(Call<uint32_t>(sym::Enemy42BHitRoutine, hit, 0u, w), 0u);

  const int32_t x = 120 * kPx, y = 200 * kPx;
  const uint32_t base = 58;
  EXPECT_EQ(W(w, kBKillerWord), 0u);
  EXPECT_EQ(W(w, kBKiller), scorer);
  // The expected word contains its own offset in the scorer's record, 0x1000 + 164, so a copy from
  // the wrong place would show. Both words are kept in the work area and in the object.
  EXPECT_EQ(W(w, kBKillerWordA), 0x1000u + 164);
  EXPECT_EQ(W(w, kBKillerWordB), 0x1000u + 176);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 0x1000u + 164);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2332), 0x1000u + 176);
  const auto sounds = CallsOf(sym::PushSoundCommandC);
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0].r[0], 5u);
  EXPECT_EQ(sounds[0].r[1], 94u);
  EXPECT_EQ(sounds[0].r[2], 60u);
  EXPECT_EQ(sounds[0].r[3], 33u);
  const auto awards = CallsOf(sym::AwardKillScore);
  ASSERT_EQ(awards.size(), 1u);
  EXPECT_EQ(awards[0].r[0], object_);
  EXPECT_EQ(awards[0].r[1], hit);
  EXPECT_EQ(awards[0].r[2], 21330u);

  // The seed: the two shake draws, then the debris's.
  uint32_t seed = NextSeed(NextSeed(kSeed));
  const auto draw = [&](uint32_t n) {
    seed = NextSeed(seed);
    return static_cast<int32_t>((seed >> 16) % n);
  };
  struct Piece {
    uint32_t kind, value;
    int32_t dy;
    int32_t speed, angle;  // speed 0: no course given
    uint32_t flags, alpha, delay;
  };
  std::vector<Piece> pieces;
  pieces.push_back({6, 34 + 7, -8, 0, 0, 8, 0, 0});
  // A draw of 0 to 8 spreads the angle evenly round a centre: 508 to 516 round 512, and 252 to 260
  // round 256 for the next piece. The first piece has no course and takes no draw.
  pieces.push_back({6, base + 52, -8, 4, 508 + draw(9), 8, 0, 0});
  pieces.push_back({1, base + 52, -24, 2, 252 + draw(9), 2, 128, 5});
  // Each pass adds two pieces, the second one 2 faster and one frame later: speeds 10 and 12, then
  // 12 and 14, then 14 and 16. Their angles run from -128 to 128 in steps of 8.
  for (int32_t k = 1; k <= 3; ++k) {
    pieces.push_back({6, base + 51, 0, 10 + 2 * k - 2, draw(33) * 8 - 128, 2, 96, static_cast<uint32_t>(k)});
    pieces.push_back({5, base + 52, 0, 10 + 2 * k, draw(33) * 8 - 128, 10, 96, static_cast<uint32_t>(k + 1)});
  }
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);

  const auto sparks = SpawnedBy(sym::SpawnPooledEffect);
  ASSERT_EQ(sparks.size(), 4u);
  for (const Spawned& s : sparks) {
    EXPECT_EQ(s.kind, 0u);
    EXPECT_EQ(s.value, base + 51);
    EXPECT_EQ(s.x, x);
    EXPECT_EQ(s.y, y);
  }
  const auto debris = SpawnedBy(sym::SpawnDelayedEffect);
  ASSERT_EQ(debris.size(), pieces.size());
  for (size_t i = 0; i < pieces.size(); ++i) {
    SCOPED_TRACE(i);
    const Piece& p = pieces[i];
    const uint32_t r = debris[i].record;
    EXPECT_EQ(debris[i].kind, p.kind);
    EXPECT_EQ(debris[i].value, p.value);
    EXPECT_EQ(debris[i].x, x);
    EXPECT_EQ(debris[i].y, y + p.dy * kPx);
    EXPECT_EQ(Peek<uint32_t>(r + 144), 1u);
    EXPECT_EQ(Peek<uint32_t>(r + 100), p.flags);
    EXPECT_EQ(Peek<uint32_t>(r + 140), p.alpha);
    EXPECT_EQ(Peek<uint32_t>(r + 112), p.delay);
    EXPECT_EQ(SW(r, 104), p.speed);
    // Without a course only the zero speed is checked; the angle and the two movement words are
    // not.
    if (p.speed == 0) continue;
    EXPECT_EQ(SW(r, 108), p.angle);
    // Angles are stored as they come, even negative or past 511, and wrapped only for the table:
    // -128 reads entry 384 and 516 reads entry 4.
    const auto a = static_cast<uint32_t>(p.angle) & 511;
    EXPECT_EQ(SW(r, 36), GameSine(a) * p.speed);
    EXPECT_EQ(SW(r, 40), GameSine(a + 128) * p.speed);
  }
  // The bonus of the first, third and every first piece of a pass.
  const auto bonuses = CallsOf(sym::SetObjectTarget);
  const size_t with_bonus[] = {0, 2, 3, 5, 7};
  ASSERT_EQ(bonuses.size(), std::size(with_bonus));
  for (size_t i = 0; i < bonuses.size(); ++i) {
    EXPECT_EQ(bonuses[i].r[0], debris[with_bonus[i]].record);
    EXPECT_EQ(bonuses[i].r[1], 0x77u);
    EXPECT_EQ(bonuses[i].r[2], 0u);
    EXPECT_EQ(bonuses[i].r[3], scorer);
    EXPECT_EQ(bonuses[i].r[4], 0x1000u + 164);
    EXPECT_EQ(bonuses[i].r[5], 0x1000u + 176);
  }

  // The large blast follows channel 2 for the left attachment.
  const auto blasts = SpawnedBy(sym::SpawnLayerSprite);
  ASSERT_EQ(blasts.size(), 1u);
  EXPECT_EQ(blasts[0].kind, 2u);
  EXPECT_EQ(blasts[0].value, base);
  EXPECT_EQ(blasts[0].y, y - 8 * kPx);
  EXPECT_EQ(blasts[0].number, base);
  EXPECT_EQ(blasts[0].kind_word, 2u);
  EXPECT_EQ(Peek<uint8_t>(blasts[0].record + 24), 1u);
  // Channels lie 8 bytes apart in the table, so channel 2 starts at 16 and channel 3 at 24.
  EXPECT_EQ(Peek<uint32_t>(blasts[0].record + 36), Addr(sym::MotionChannelTable) + 16);

  // Mode 0: the cancel with value 16 and five blast effects round the wreck.
  const auto cancels = CallsOf(sym::SetRequestWord);
  ASSERT_EQ(cancels.size(), 1u);
  EXPECT_EQ(cancels[0].r[0], 16u);
  EXPECT_EQ(cancels[0].r[1], 0u);
  EXPECT_EQ(cancels[0].r[2], 0u);
  EXPECT_EQ(cancels[0].r[3], 0u);
  const auto effects = SpawnedBy(sym::SpawnEffect);
  ASSERT_EQ(effects.size(), 5u);
  const int32_t d = 0x130000;
  // One effect in the centre, then the four corners of a square, the left pair before the right
  // and the lower corner of each pair first.
  const int32_t at[5][2] = {{x, y}, {x - d, y + d}, {x - d, y - d}, {x + d, y + d}, {x + d, y - d}};
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(effects[i].kind, 3u);
    EXPECT_EQ(effects[i].value, base - 1);
    EXPECT_EQ(effects[i].x, at[i][0]);
    EXPECT_EQ(effects[i].y, at[i][1]);
    EXPECT_EQ(Peek<uint32_t>(effects[i].record + 16), 1u);
  }
  EXPECT_EQ(effects[4].number, base - 1);
  EXPECT_EQ(effects[4].kind_word, 3u);

  EXPECT_EQ(SW(w, kBVolley), 0);
  EXPECT_EQ(Peek<uint32_t>(W(w, kBTarget) + 8), 0u);
  EXPECT_EQ(W(w, kBReaction), 2u);
  EXPECT_EQ(W(w, kBDestroyed), 1u);
  EXPECT_EQ(W(w, kBLife), 1u);
  EXPECT_EQ(SW(w, kBLeave), 0);
  EXPECT_EQ(W(w, kBHitFlag), 1u);

  // A wreck takes no more hits.
  spawned_.clear();
  // The return value of 1 is the same as for a hit that was survived, so the empty spawn list is
  // what shows that the destruction does not run twice.
  EXPECT_EQ(Call<uint32_t>(sym::Enemy42BHitRoutine, Hit(50, scorer), 0u, w), 1u);
  EXPECT_TRUE(spawned_.empty());
}

TEST_F(Enemy42BTest, TheCancelAndTheReturnVolleyFollowTheModeAndTheScorersChainWord) {
  struct Row {
    uint32_t mode, chain_word;
    uint32_t value;
    bool by_scorer;
    int32_t volley;
    uint32_t kind;    // the attachment kind
    uint32_t follow;  // the large blast's side-offset word: its offset in the channel table, 0 for none
  };
  // Only mode 1 with a non-zero chain word hands the cancel to the scorer, and then the five blast
  // effects are left out. Mode 2 doubles the value to 32 and ignores the chain word, as mode 0
  // does with its 16. The blast follows a channel for attachments 2 and 3 only.
  for (const Row& r : {Row{1, 0, 16, false, 18, 0, 0}, Row{1, 6, 16, true, 18, 3, 24}, Row{2, 6, 32, false, 34, 2, 16},
                       Row{0, 6, 16, false, 0, 1, 0}}) {
    SCOPED_TRACE(testing::Message() << r.mode << " " << r.chain_word);
    const uint32_t w = Unit(r.mode);
    SetW(w, kBSpawnWord, 0x20 | r.kind);
    SetW(w, kBHitPoints, 1);
    spawned_.clear();
    ClearCalls();
    const uint32_t scorer = Scorer(r.chain_word);
    Call<uint32_t>(sym::Enemy42BHitRoutine, Hit(1, scorer), 0u, w);
    const auto cancels = CallsOf(sym::SetRequestWord);
    ASSERT_EQ(cancels.size(), 1u);
    EXPECT_EQ(cancels[0].r[0], r.value);
    EXPECT_EQ(cancels[0].r[1], r.by_scorer ? scorer : 0u);
    EXPECT_EQ(cancels[0].r[2], r.by_scorer ? r.chain_word : 0u);
    EXPECT_EQ(cancels[0].r[3], r.by_scorer ? 0x1000u + 176 : 0u);
    EXPECT_EQ(SpawnedBy(sym::SpawnEffect).size(), r.by_scorer ? 0u : 5u);
    EXPECT_EQ(SW(w, kBVolley), r.volley);
    const auto blasts = SpawnedBy(sym::SpawnLayerSprite);
    ASSERT_EQ(blasts.size(), 1u);
    EXPECT_EQ(Peek<uint32_t>(blasts[0].record + 36), r.follow ? Addr(sym::MotionChannelTable) + r.follow : 0u);
  }
}

// With every spawn failing, the random stream must still advance as usual: two shake draws, two
// for the first pieces and six for the three passes, ten in all. The bonus call is made too, with
// a record of 0.
TEST_F(Enemy42BTest, FullPoolsSkipTheFieldsButNotTheDrawsOrTheBonus) {
  const uint32_t w = Unit(0);
  SetW(w, kBHitPoints, 1);
  spawns_fail_ = true;
  SetWord(sym::RandomSeed, kSeed);
  EXPECT_EQ(Call<uint32_t>(sym::Enemy42BHitRoutine, Hit(1), 0u, w), 0u);
  EXPECT_EQ(WordAt(sym::RandomSeed), Steps(kSeed, 2 + 2 + 6));
  const auto bonuses = CallsOf(sym::SetObjectTarget);
  ASSERT_EQ(bonuses.size(), 5u);
  for (const auto& b : bonuses) {
    EXPECT_EQ(b.r[0], 0u);
    EXPECT_EQ(b.r[3], 0u);  // no scorer
  }
  EXPECT_EQ(W(w, kBLife), 1u);
}

// The scorer's words by the library's player record layout, and the kill's
// points and the form of its award.
TEST_P(Enemy42BLibraryTest, TheKillKeepsTheLibrarysScorerWordsAndAwardsItsPoints) {
  const uint32_t w = Unit(0);
  SetW(w, kBHitPoints, 1);
  const uint32_t scorer = Scorer(0);
  const uint32_t hit = Hit(1, scorer);
  Call<uint32_t>(sym::Enemy42BHitRoutine, hit, 0u, w);
  const BuildDescriptor& b = *GetParam();
  // The offsets of the scorer's words come from the build descriptor here, where the destruction
  // test has 164 and 176 written out for the default build.
  EXPECT_EQ(W(w, kBKillerWordA), 0x1000u + b.hit_source_words.b);
  EXPECT_EQ(W(w, kBKillerWordB), 0x1000u + b.hit_source_words.c);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 0x1000u + b.hit_source_words.b);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2332), 0x1000u + b.hit_source_words.c);
  const auto awards = CallsOf(sym::AwardKillScore);
  ASSERT_EQ(awards.size(), 1u);
  const uint32_t points = &b == &kVostikRuzareraBuild || &b == &kVostikNormalBuild ? 420 : 21330;
  // One build's award call takes no object, so the hit and the points each move up by one
  // argument.
  if (&b == &kSelaNormalBuild) {
    EXPECT_EQ(awards[0].r[0], hit);
    EXPECT_EQ(awards[0].r[1], points);
  } else {
    EXPECT_EQ(awards[0].r[0], object_);
    EXPECT_EQ(awards[0].r[1], hit);
    EXPECT_EQ(awards[0].r[2], points);
  }
}

// Runs every TEST_P above once per build, so a descriptor added to `AllBuilds` is tested without
// further changes here, and falls into the "other" branch wherever a test compares addresses.
INSTANTIATE_TEST_SUITE_P(Libraries, Enemy42BLibraryTest, testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace enemy_42b_test
}  // namespace orvane::module
