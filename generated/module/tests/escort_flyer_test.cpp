// The escort flyer: its steering toward the core's escort point by type and
// distance, the flap push, the update at the core's signal (break-up or
// fade-out), the pause, its hit routine with the death ring and the
// effects' draws, and its draw.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "generated/module/tests/core_escorts_fixture.h"

namespace orvane::module::escort_flyer_tests {
namespace {

// The tests here build one flyer's work block by hand, run one guest routine on it and compare the
// words left behind with the calls and spawned records the fixture captured. These constants are
// byte offsets of 4-byte words in that 192-byte block. Control passes from the update through the
// steering to the core's escort point, which the fixture answers from point_x_ and point_y_, and
// on to DirectionToPoint, answered from angle_. Random outcomes are predicted by drawing from a
// copy of the seed in the routine's own order, so a change in that order fails the tests.
constexpr uint32_t kIndex = 0, kLeaving = 4, kType = 8, kX = 12, kY = 16, kFlap = 36, kFlapCountdown = 40,
                   kFlapReload = 44, kSpeed = 52, kTopSpeed = 56, kHeading = 60, kHealth = 124, kObject = 128,
                   kSteeringOff = 132, kScroll = 140, kEntry = 144, kTint = 148, kStep = 156, kFadeIn = 160,
                   kPushSpeed = 168, kPushDir = 172, kFadeOut = 180, kFadeOutLevel = 188;

class FlyerTest : public CoreEscortTest {
 protected:
  FlyerTest() {
    // The core sits three object strides of 2336 bytes past the flyer. The flyer reaches its
    // signal through ThreePhaseCoreLive and the work pointer at core + 2304, so SetParentWord acts
    // on the flyer only while both are set.
    core_ = object_ + 3 * 2336;
    Poke<uint32_t>(core_, 1);
    Poke<uint32_t>(core_ + 2304, parent_work_);
    SetWord(sym::ThreePhaseCoreLive, core_);
  }
  // A flyer as its init leaves it.
  void Make(int32_t type, int32_t index = 1) {
    // Tests call this once per table row, so the whole block is wiped to keep one row's state out
    // of the next. The captured calls, pieces and particles are not reset here; a looping test
    // clears those it counts.
    std::memset(HostOf(work_), 0, 192);
    entries_.clear();
    SetWorkWord(kIndex, static_cast<uint32_t>(index));
    SetWorkWord(kType, static_cast<uint32_t>(type));
    SetWorkWord(kX, static_cast<uint32_t>(100 * kPx));
    SetWorkWord(kY, static_cast<uint32_t>(120 * kPx));
    SetWorkWord(kSpeed, 10);
    SetWorkWord(kTopSpeed, 12);
    SetWorkWord(kHeading, 100);
    SetWorkWord(kHealth, 512);
    SetWorkWord(kObject, object_);
    SetWorkWord(kScroll, 2);
    // The words at 28 and 32 are a factor and an angle: the update test expects 1536 * SineOf(206)
    // in the word at 20.
    SetWorkWord(28, 1536);
    SetWorkWord(32, 206);
    SetWorkWord(kFlapCountdown, 2);
    SetWorkWord(kFlapReload, 2);
    SetWorkWord(kStep, 7);
    SetWorkWord(kTint, 0x808080);
    if (type == 0) {
      const uint32_t entry = NewHitArea(1);
      entries_.push_back(entry);
      // Set to 1 so that a test can see the flyer switch its hit area off, which writes 0 here.
      Poke<uint32_t>(entry + 8, 1);
      SetWorkWord(kEntry, entry);
      Poke<int32_t>(object_ + 168, 127);
    } else {
      SetWorkWord(kFadeOutLevel, 160);
      Poke<int32_t>(object_ + 168, 121);
    }
    // By default the escort point is the flyer's own position, so a test that needs a distance
    // must move it after calling Make.
    point_x_ = 100 * kPx;
    point_y_ = 120 * kPx;
  }
  void Update() { Call(sym::EscortFlyerUpdate, object_); }
  void Steer() { Call(sym::EscortFlyerSteer, object_); }

  uint32_t core_ = 0;
};

struct SteerRow {
  int32_t type;
  int32_t dx, dy;  // where the escort point lies, in pixels
  int32_t speed, top;
  int32_t speed_after;
  uint32_t turn;  // the turn step toward the point (0: no turn)
};

TEST_F(FlyerTest, SteersTowardItsEscortPointBySpeedBands) {
  for (const SteerRow& row : {
           // Distance is the longer axis plus half the shorter: 16 and 16 give 16 + 8 = 24.0,
           // while 4 and 4 give 6.0, inside the closest band. Type 0 gains 1 when far and loses 2
           // otherwise, so 7 would fall to 5 but is held at 6.
           SteerRow{0, 32, 0, 10, 12, 11, 8},  // exactly 32.0 counts as far
           SteerRow{0, 40, 0, 12, 12, 12, 8},  // never above the top speed
           SteerRow{0, 16, 16, 10, 12, 8, 8},  // 24.0: braking
           SteerRow{0, 16, 16, 7, 12, 6, 8},   // not below 6 while 8.0 or more away
           SteerRow{0, 4, 4, 2, 12, 1, 8},     // not below 1 when closer
           SteerRow{1, 40, 0, 20, 30, 19, 6},  // far: only down toward 16
           SteerRow{1, 40, 0, 16, 30, 16, 6},
           SteerRow{1, 20, 0, 20, 30, 17, 6},  // near: 1 and 2 more
           SteerRow{1, 20, 0, 9, 30, 8, 6},
           SteerRow{1, 4, 0, 2, 30, 1, 6},
           SteerRow{2, 40, 0, 10, 12, 10, 0},
       }) {
    SCOPED_TRACE(row.type * 1000 + row.dx * 10 + row.speed);
    Make(row.type);
    ClearCalls();
    SetWorkWord(kSpeed, static_cast<uint32_t>(row.speed));
    SetWorkWord(kTopSpeed, static_cast<uint32_t>(row.top));
    point_x_ = 100 * kPx + row.dx * kPx;
    point_y_ = 120 * kPx + row.dy * kPx;
    // A full circle is 512 units. Going up from 100 to 400 takes 300, going down takes 212, so
    // type 0 turns by 8 to 92 and type 1 by 6 to 94.
    angle_ = 400;  // from 100 the short way round is down
    Steer();
    EXPECT_EQ(Work(kSpeed), row.speed_after);
    EXPECT_EQ(Work(kHeading), row.turn == 0 ? 100 : 100 - static_cast<int32_t>(row.turn));
    const auto points = CallsOf(sym::ThreePhaseCoreEscortPoint);
    ASSERT_EQ(points.size(), 1u);
    // The point routine gets the flyer's index, 1, and its kStep word, 7, both as Make set them.
    EXPECT_EQ(points[0].r[0], 1u);
    EXPECT_EQ(points[0].r[1], 7u);
    const auto directions = CallsOf(sym::DirectionToPoint);
    ASSERT_EQ(directions.size(), 1u);
    EXPECT_EQ(static_cast<int32_t>(directions[0].r[0]), point_x_);
    EXPECT_EQ(static_cast<int32_t>(directions[0].r[1]), point_y_);
    EXPECT_EQ(static_cast<int32_t>(directions[0].r[2]), 100 * kPx);
  }
}

// The escort point starts from the flyer's own position: a point routine
// that gives none leaves the flyer heading where it stands.
TEST_F(FlyerTest, EscortPointIsPresetToTheFlyersPosition) {
  Make(0);
  // The replacement writes no coordinates, so DirectionToPoint sees whatever the caller had stored
  // beforehand.
  RegisterRoutine(ThisImage(), sym::ThreePhaseCoreEscortPoint, [](PPCContext& c, uint8_t*) { c.r3 = 0; });
  Steer();
  const auto directions = CallsOf(sym::DirectionToPoint);
  ASSERT_EQ(directions.size(), 1u);
  EXPECT_EQ(static_cast<int32_t>(directions[0].r[0]), 100 * kPx);
  EXPECT_EQ(static_cast<int32_t>(directions[0].r[1]), 120 * kPx);
  // A distance of zero lands in the closest band, where type 0 brakes by 2, from 10 to 8.
  EXPECT_EQ(Work(kSpeed), 8);
}

TEST_F(FlyerTest, EveryFlapCyclePushesAlongTheHeadingThenDiesAway) {
  Make(2);  // no steering changes
  int pushed_at = 0;
  for (int frame = 1; frame <= 30 && pushed_at == 0; ++frame) {
    Steer();
    if (Work(kPushSpeed) != 0) pushed_at = frame;
  }
  EXPECT_EQ(pushed_at, 18);
  EXPECT_EQ(Work(kFlap), 0);
  // The push copies the current speed and heading at this moment. It then loses 4 on each steering
  // call and stops at zero: 10, 6, 2, 0.
  EXPECT_EQ(Work(kPushSpeed), 10);
  EXPECT_EQ(Work(kPushDir), 100);
  Steer();
  EXPECT_EQ(Work(kPushSpeed), 6);
  Steer();
  Steer();
  EXPECT_EQ(Work(kPushSpeed), 0);
  // This word stops the whole steering step, flap countdown included, and not just the turn.
  SetWorkWord(kSteeringOff, 1);
  const int32_t countdown = Work(kFlapCountdown);
  ClearCalls();
  Steer();
  EXPECT_EQ(Work(kFlapCountdown), countdown);
  EXPECT_TRUE(CallsOf(sym::ThreePhaseCoreEscortPoint).empty());
}

TEST_F(FlyerTest, UpdateMovesOnlyWhileThePauseWordIsClear) {
  Make(2);
  SetLayer(2, 2 * kPx, 0);
  SetWorkWord(kHeading, 128);
  SetWorkWord(kPushSpeed, 8);
  SetWorkWord(kPushDir, 0);
  Update();
  // Steering runs before the move, so the push of 8 has already dropped to 4. The layer's scroll
  // adds 2 pixels. Y takes the sine a quarter turn (128) further on: heading 128 reads
  // SineOf(256), and push direction 0 reads SineOf(128).
  EXPECT_EQ(Work(kX), 100 * kPx + 2 * kPx + 10 * SineOf(128) + 4 * SineOf(0));
  EXPECT_EQ(Work(kY), 120 * kPx + 10 * SineOf(256) + 4 * SineOf(128));
  EXPECT_EQ(Work(20), 1536 * SineOf(206));
  SetWord(sym::ModulePauseWord, 1);
  const int32_t x = Work(kX);
  ClearCalls();
  Update();
  EXPECT_EQ(Work(kX), x);
  EXPECT_TRUE(CallsOf(sym::ThreePhaseCoreEscortPoint).empty());
}

TEST_F(FlyerTest, CoreSignalBreaksUpTheShootableFlyer) {
  Make(0);
  Poke<int32_t>(object_ + 184, 3);
  SetParentWord(kSignal, 1);
  // These draws must stay in this order, since each one advances the seed. The final seed
  // comparison also catches a draw too many or too few.
  uint32_t seed = WordAt(sym::RandomSeed);
  const uint32_t m = RandomDraw(seed, 14);
  // The two branches leave a gap around zero so the second piece clearly veers off the heading: m
  // = 6 gives -5 and direction 80, m = 7 gives 4 and direction 116.
  const int32_t d = m < 7 ? static_cast<int32_t>(m) - 11 : static_cast<int32_t>(m) - 3;
  const int32_t speed1 = 14 + static_cast<int32_t>(RandomDraw(seed, 4));
  const int32_t dir1 = 100 + static_cast<int32_t>(RandomDraw(seed, 16)) - 8;
  const int32_t dir4 = 8 * static_cast<int32_t>(RandomDraw(seed, 63));
  Update();
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);
  EXPECT_EQ(Enlisted(), 1u);
  EXPECT_EQ(Peek<uint32_t>(Entry() + 8), 0u);
  ASSERT_EQ(pieces_.size(), 4u);
  const uint32_t kinds[4] = {1, 4, 0, 0};
  const int32_t alphas[4] = {64, 144, 80, 64};
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(pieces_[i].kind, kinds[i]) << i;
    // The flyer's layer, 127 from Make, plus the 3 stored at object + 184. The last particle goes
    // one lower, at 129.
    EXPECT_EQ(pieces_[i].parameter, 130u) << i;
    EXPECT_EQ(pieces_[i].x, 100 * kPx) << i;
    EXPECT_EQ(Peek<uint32_t>(pieces_[i].record + 100), 2u) << i;
    EXPECT_EQ(Peek<int32_t>(pieces_[i].record + 140), alphas[i]) << i;
  }
  const auto velocities = CallsOf(sym::SetVelocityFromAngle);
  ASSERT_EQ(velocities.size(), 4u);
  const int32_t speeds[4] = {speed1, 10, 5, 20}, dirs[4] = {dir1, 100 + 4 * d, 100, dir4};
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(velocities[i].r[0], pieces_[i].record) << i;
    EXPECT_EQ(static_cast<int32_t>(velocities[i].r[1]), speeds[i]) << i;
    EXPECT_EQ(static_cast<int32_t>(velocities[i].r[2]), dirs[i]) << i;
  }
  ASSERT_EQ(particles_.size(), 3u);
  EXPECT_EQ(particles_[0].kind, 1u);
  EXPECT_EQ(particles_[2].parameter, 129u);
  // The break-up refreshes the shared spawn words for this particle, whereas a kill leaves them
  // untouched.
  EXPECT_EQ(particles_[2].parameter_word, 129u);
  EXPECT_EQ(particles_[2].kind_word, 0u);
}

TEST_F(FlyerTest, TheFadingFlyerKeepsSteeringAndLeavesAfterItsFade) {
  Make(1);
  SetParentWord(kSignal, 1);
  int enlisted_at = 0;
  for (int frame = 1; frame <= 30 && enlisted_at == 0; ++frame) {
    Update();
    if (Enlisted() != 0) enlisted_at = frame;
  }
  EXPECT_EQ(enlisted_at, 27);
  EXPECT_EQ(WorkWord(kLeaving), 1u);
  EXPECT_EQ(WorkWord(kFadeOut), 1u);
  EXPECT_TRUE(pieces_.empty());
  // One request per frame, so steering goes on through the fade, including the frame on which the
  // flyer leaves.
  EXPECT_EQ(CallsOf(sym::ThreePhaseCoreEscortPoint).size(), 27u);
  // Without a live core there is no signal to read.
  Make(0);
  ClearCalls();
  // The signal is still 1 from above, so only the missing core keeps this type 0 flyer from
  // breaking up.
  SetWord(sym::ThreePhaseCoreLive, 0);
  Update();
  EXPECT_EQ(Enlisted(), 0u);
}

TEST_F(FlyerTest, HitTakesDamageWhileThereIsHealthLeft) {
  // With health already at zero or below, a hit changes nothing and does not count as a kill. The
  // routine still returns 1, as for a flyer that survives.
  for (const int32_t health : {0, -5, 100}) {
    SCOPED_TRACE(health);
    Make(0);
    ClearCalls();
    SetWorkWord(kHealth, static_cast<uint32_t>(health));
    // The second word is the damage.
    const uint32_t hit = Words({0, 40, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(Call<uint32_t>(sym::EscortFlyerHit, hit, Node() + 24, object_), 1u);
    EXPECT_EQ(Work(kHealth), health > 0 ? health - 40 : health);
    EXPECT_EQ(Enlisted(), 0u);
  }
}

TEST_F(FlyerTest, AKillScattersTheFlyerAndRingsAModeOneLead) {
  struct Row {
    uint32_t mode;
    int32_t index;
    bool state_byte;
    int32_t y;
    size_t ring;
  };
  for (const Row& row :
       {Row{1, 4, true, 120 * kPx, 8}, Row{1, 4, false, 160 * kPx - 1, 0}, Row{1, 4, false, 160 * kPx, 8},
        Row{1, 5, true, 120 * kPx, 0}, Row{0, 4, true, 120 * kPx, 0}}) {
    SCOPED_TRACE(row.mode * 100 + row.index * 10 + row.state_byte);
    Make(0, row.index);
    ClearCalls();
    pieces_.clear();
    particles_.clear();
    effects_.clear();
    bullets_.clear();
    SetMode(row.mode, row.state_byte);
    SetWorkWord(kY, static_cast<uint32_t>(row.y));
    Poke<int32_t>(object_ + 184, 3);
    SetWord(sym::CreationWords, 9, 3);  // the spawn words' layer and kind
    SetWord(sym::CreationWords, 77, 4);
    SetWord(sym::EmitterShotSpeed, 100);
    uint32_t seed = WordAt(sym::RandomSeed);
    // A kill leaves out the break-up's first piece, and with it the draws of 4 and 16 for its
    // speed and direction. The five draws of 16 that follow place the effects.
    RandomDraw(seed, 14);
    RandomDraw(seed, 63);
    uint32_t u[5];
    for (uint32_t& v : u) v = RandomDraw(seed, 16);
    // 600 exceeds the 512 health from Make, so a single hit kills and the routine returns 0.
    const uint32_t hit = Words({0, 600, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(Call<uint32_t>(sym::EscortFlyerHit, hit, Node() + 24, object_), 0u);
    EXPECT_EQ(WordAt(sym::RandomSeed), seed);
    EXPECT_EQ(CallsOf(sym::PushSoundCommandB).size(), 1u);
    ASSERT_EQ(pieces_.size(), 3u);
    EXPECT_EQ(pieces_[0].kind, 4u);
    ASSERT_EQ(particles_.size(), 3u);
    EXPECT_EQ(particles_[2].parameter_word, 9u);  // left as they were
    ASSERT_EQ(bullets_.size(), row.ring);
    for (uint32_t i = 0; i < row.ring; ++i) {
      const auto allocs = CallsOf(sym::AllocBullet);
      EXPECT_EQ(allocs[i].r[0], 145u);
      // Eight bullets 64 units apart cover the full circle of 512, the last at 448.
      EXPECT_EQ(allocs[i].r[4], 64u * i);
      EXPECT_EQ(Peek<uint32_t>(bullets_[i] + 32), 1u);
      EXPECT_EQ(Peek<uint32_t>(bullets_[i] + 36), object_);
      EXPECT_EQ(Peek<int32_t>(bullets_[i] + 36 + 8), -3);
      EXPECT_EQ(Peek<uint32_t>(bullets_[i] + 36 + 20), 19u);
      EXPECT_EQ(Peek<uint32_t>(bullets_[i] + 36 + 32), 116u);
      EXPECT_EQ(Peek<uint32_t>(bullets_[i] + 36 + 44), 1u);
    }
    ASSERT_EQ(effects_.size(), 3u);
    // Each effect's X is offset from the one before, not from the flyer. The third uses two draws:
    // 3 and 10 give 16 - 13 = 3 pixels to the right. Its Y returns to that of the first.
    const int32_t x1 = 100 * kPx + (static_cast<int32_t>(u[0]) - 8) * kPx;
    const int32_t x2 = x1 + (static_cast<int32_t>(u[2]) - 8) * kPx;
    const int32_t x3 = x2 + (16 - static_cast<int32_t>(u[3]) - static_cast<int32_t>(u[4])) * kPx;
    EXPECT_EQ(effects_[0].x, x1);
    EXPECT_EQ(effects_[0].y, row.y + (static_cast<int32_t>(u[1]) - 8) * kPx);
    EXPECT_EQ(effects_[1].x, x2);
    EXPECT_EQ(effects_[1].parameter_word, 9u);
    EXPECT_EQ(effects_[2].x, x3);
    EXPECT_EQ(effects_[2].y, effects_[0].y);
    // Only the third effect writes the spawn words; the second still carries the 9 planted above.
    EXPECT_EQ(effects_[2].parameter_word, 140u);
    EXPECT_EQ(effects_[2].kind_word, 0u);
    EXPECT_EQ(Enlisted(), 1u);
    EXPECT_EQ(Peek<uint32_t>(Entry() + 8), 0u);
  }
}

TEST_F(FlyerTest, DeathRingFiresNothingWhileTheNoFireWordIsSet) {
  Make(0);
  SetMode(1, true);
  SetWord(sym::NoFireTimer, 1);
  Call(sym::EscortFlyerDeathRing, object_, 100 * kPx, 120 * kPx);
  EXPECT_TRUE(CallsOf(sym::AllocBullet).empty());
}

TEST_F(FlyerTest, DrawShowsTheFlyerOrItsFadeByTheLeavingSwitch) {
  struct Row {
    uint32_t leaving;
    int32_t type, index;
    size_t sprites;
    uint32_t body_colour;
  };
  // The 0x800000 body needs both type 0 and index 4; changing either one gives 0x806010.
  for (const Row& row : {Row{0, 0, 4, 3, 0x800000}, Row{0, 0, 5, 3, 0x806010}, Row{0, 1, 4, 3, 0x806010},
                         Row{1, 1, 4, 4, 0x806010}, Row{2, 1, 4, 1, 0}}) {
    SCOPED_TRACE(row.leaving * 100 + row.type * 10 + row.index);
    Make(row.type, row.index);
    drawn_.clear();
    Poke<int32_t>(object_ + 184, 3);
    SetWorkWord(kLeaving, row.leaving);
    SetWorkWord(kHeading, 0x35);  // (0x35 >> 4) & 31 = 3
    SetWorkWord(kFlap, 2);
    SetWorkWord(kTint, 0xC0C000);
    SetWorkWord(kFadeOutLevel, 100);
    // Six flap frames per heading step: 3 * 6 + 2 = 20, so the part sprite is 29074 and its signed
    // X and Y offsets are bytes 40 and 41 of the table.
    const uint32_t k = 3 * 6 + 2;
    Poke<int8_t>(Addr(sym::FlyerPartOffsets) + 2 * k, -3);
    Poke<int8_t>(Addr(sym::FlyerPartOffsets) + 2 * k + 1, 6);
    Call(sym::EscortFlyerDraw, object_);
    // Drawing itself advances the fade-in, and does so in the leaving states too.
    EXPECT_EQ(Work(kFadeIn), 4);
    ASSERT_EQ(drawn_.size(), row.sprites);
    const uint32_t layer = static_cast<uint32_t>(Peek<int32_t>(object_ + 168)) + 3;
    EXPECT_EQ(drawn_[0].id, 396u);
    EXPECT_EQ(drawn_[0].layer, layer - 1);
    EXPECT_EQ(Colour(drawn_[0]), 0x505050u);
    EXPECT_EQ(Header(drawn_[0]), kEntryHeader | 0x2070000);
    // With the switch at 2 only the first sprite remains, so there is nothing further to compare.
    if (row.sprites == 1) continue;
    // A leaving flyer is drawn 10 layers higher: for type 1, 121 + 3 + 10 = 134.
    const uint32_t l = row.leaving == 0 ? layer : layer + 10;
    EXPECT_EQ(drawn_[1].id, 396u);
    EXPECT_EQ(drawn_[1].layer, l);
    EXPECT_EQ(Colour(drawn_[1]), row.body_colour);
    EXPECT_EQ(drawn_[2].id, 29054u + k);
    EXPECT_EQ(drawn_[2].x, 100 * kPx - 3 * kPx);
    EXPECT_EQ(drawn_[2].y, 120 * kPx + 6 * kPx);
    EXPECT_EQ(Colour(drawn_[2]), 0xC0C000u);
    if (row.leaving == 0) {
      // The body carries the fade-in level, 4, in bits 8 to 15, while the part has a fixed 0xC0
      // there.
      EXPECT_EQ(Header(drawn_[1]), kEntryHeader | 0x2210000 | 4 << 8);
      EXPECT_EQ(Header(drawn_[2]), kEntryHeader | 0x223C000);
    } else {
      // Once leaving, the fade-out level of 100 replaces both values, and a white fourth sprite
      // shares it.
      EXPECT_EQ(Header(drawn_[1]), kEntryHeader | 0x2210000 | 100 << 8);
      EXPECT_EQ(Header(drawn_[2]), kEntryHeader | 0x2230000 | 100 << 8);
      EXPECT_EQ(Colour(drawn_[3]), 0xFFFFFFu);
      EXPECT_EQ(Header(drawn_[3]), kEntryHeader | 0x2210000 | 100 << 8);
    }
  }
}

}  // namespace
}  // namespace orvane::module::escort_flyer_tests
