/*
 * Drives one sweep pod, a child object of a parent, frame by frame through doubles that record its
 * shots, sounds and sprites. The set-up runs on the pod's first step and reads the mode and player
 * byte, so a test sets both before it creates the pod. After that the pod opens on its parent,
 * climbs in state 10 up to the line at y 32 and sweeps sideways in state 20. The tests read its
 * progress from its work words, or force those words to reach a single frame directly. Expected
 * values branch on the build, because builds differ in hit nodes, shot routes and softened fire.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "generated/module/tests/parent_pods_fixture.h"

namespace orvane::module {
namespace {

// One pixel in 16.16 fixed point: 0x800 is 1/32 pixel, and 128 * kSweepUnit is y 128.
constexpr int32_t kSweepUnit = 0x10000;
constexpr uint32_t kSweepHeading = 256;  // mode 2 climbs toward smaller y
// Handed over in start word 5; the set-up copies it into the work area's side word.
constexpr uint32_t kSweepSide = 1;

// Work words of the sweep pod.
enum SweepWord : uint32_t {
  // These are byte offsets from the start of the work area. kX and kY must stay adjacent and in
  // this order, because the hit nodes are given the address of kX as their position.
  kState = 12, kX = 16, kY = 20, kShotCountdown = 36, kShotReload = 40, kStreamStep = 48,
  kStreamSpeed = 52, kBurstCountdown = 56, kBurstReload = 60, kBurstsLeft = 64, kBurstSpeed = 72,
  kAim = 76, kOpening = 92, kClimbStep = 96, kSide = 100, kShotAngle = 104, kSpeed = 148,
  kHeading = 156, kOwnRecord = 192, kEntry = 212,
};

// Places the parent at x 100, y 200 with a recognisable colour. The pod opens 72 pixels above it,
// which is why the tests expect y 128 at the start.
class SweepPodTest : public PodBuildTest {
 protected:
  SweepPodTest() {
    Parent()->x = 100 * kSweepUnit;
    Parent()->y = 200 * kSweepUnit;
    Parent()->colour = 0x00123456;
  }
  // The new pod has not run yet: its update routine is still the set-up, so its work area doesn't
  // exist until the first Step. A parent record of 0 makes a pod without a parent.
  uint32_t NewPod(uint32_t parent_record) {
    return NewChild(sym::SweepPodInit,
                    {{3, parent_record}, {4, kSweepHeading}, {5, kSweepSide}});
  }
  // The one step here is spent on the set-up, so frames counted by a test afterwards begin with
  // the first real update.
  uint32_t StartPod() {
    const uint32_t pod = NewPod(parent_);
    Step(pod);
    return pod;
  }
  uint16_t Half(uint32_t pod, uint32_t offset) { return Peek<uint16_t>(WorkOf(pod) + offset); }
  // True for builds that read the player byte in their fire rules. Softened fire needs this and a
  // byte of 0 together; in other builds the byte changes nothing.
  bool Softens() const { return GetParam()->player_state_fire_rules; }
  // Runs frames until the pod reaches `state` (at most `limit`); the frames run.
  int RunUntilState(uint32_t pod, uint32_t state, int limit = 400) {
    int frames = 0;
    while (static_cast<uint32_t>(Work(pod, kState)) != state && frames < limit && !Removed(pod)) {
      Step(pod);
      ++frames;
    }
    return frames;
  }
};

TEST_P(SweepPodTest, TheSetUpTakesItsModesPatternAndHitNodes) {
  const BuildDescriptor& build = *GetParam();
  for (uint32_t mode : {0u, 1u, 2u, 3u}) {
    for (uint8_t byte : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << " byte " << int(byte));
      SetMode(mode, byte);
      // Cleared for each pod because the check below compares the whole list, which must hold this
      // pod's single request.
      asked_nodes_.clear();
      const uint32_t pod = StartPod();
      const uint32_t w = WorkOf(pod);
      const bool two = mode == 2;
      // At set-up softening shows only in mode 2: with the byte at 0 the first shot waits 12
      // frames instead of 4, and 6 bursts are loaded instead of 12. Mode 1 has the same set-up
      // words either way.
      const bool soft = two && byte == 0 && Softens();

      EXPECT_EQ(Record(pod)->work_tag.get(), Addr(sym::SweepPodInit));
      EXPECT_EQ(Record(pod)->draw_order.get(), 100);
      EXPECT_EQ(Record(pod)->update.get(), Addr(sym::SweepPodUpdate));
      EXPECT_EQ(Record(pod)->draw.get(), Addr(sym::SweepPodDraw));
      EXPECT_EQ(Record(pod)->release.get(), Addr(sym::SweepPodRelease));
      // Modes 0 and 3 get no motion routine, so their second update stays 0.
      EXPECT_EQ(Record(pod)->second_update.get(),
                mode == 1 ? Addr(sym::SweepPodMode1Motion)
                : two     ? Addr(sym::SweepPodMode2Motion)
                          : 0);
      EXPECT_EQ(Work(pod, 0), static_cast<int32_t>(parent_work_));
      EXPECT_EQ(Work(pod, 4), static_cast<int32_t>(parent_));
      EXPECT_EQ(Work(pod, kOwnRecord), static_cast<int32_t>(pod));
      EXPECT_EQ(Work(pod, kX), 100 * kSweepUnit);
      EXPECT_EQ(Work(pod, kY), 128 * kSweepUnit);
      EXPECT_EQ(Work(pod, kSide), 1);
      EXPECT_EQ(Half(pod, 24), 4);
      EXPECT_EQ(Half(pod, 26), 1);
      EXPECT_EQ(Work(pod, kSpeed), 0);
      // Mode 1 ignores the heading it was started with and begins at 128; the other modes keep the
      // start word.
      EXPECT_EQ(Work(pod, kHeading), mode == 1 ? 128 : static_cast<int32_t>(kSweepHeading));
      EXPECT_EQ(Work(pod, kShotCountdown), soft ? 12 : 4);
      EXPECT_EQ(Work(pod, kShotReload), two ? 2 : 5);
      EXPECT_EQ(Work(pod, kShotAngle), two ? static_cast<int32_t>(kSweepHeading) : 0);
      EXPECT_EQ(Work(pod, kStreamSpeed), two ? (soft ? -30 : -24) : 0);
      EXPECT_EQ(Work(pod, kBurstReload), two ? (soft ? 8 : 4) : 0);
      EXPECT_EQ(Work(pod, kBurstsLeft), two ? (soft ? 6 : 12) : 0);
      EXPECT_EQ(Work(pod, kBurstSpeed), two ? (soft ? -26 : -16) : 0);
      // A full turn is 512, so six shots lie 512 / 6 = 85 apart, rounded down. Builds with two
      // nodes leave this word at 0, although their stream still spreads by 128.
      EXPECT_EQ(Work(pod, kStreamStep), two && build.sweep_pod_single_node ? 85 : 0);

      ASSERT_EQ(asked_nodes_, std::vector<uint32_t>{build.sweep_pod_single_node ? 1u : 2u});
      const uint32_t entry = static_cast<uint32_t>(Work(pod, kEntry));
      EXPECT_EQ(gp<HitEntry>(entry)->enabled.get(), 1u);
      EXPECT_EQ(gp<HitEntry>(entry)->handler.get(), Addr(sym::SweepPodHit));
      EXPECT_EQ(gp<HitEntry>(entry)->context.get(), w);
      const gp<HitShape> body = NodeOf(entry, 0);
      EXPECT_EQ(body->params.flags.get(), 0u);
      EXPECT_EQ(body->params.extent_right.get(), 24);
      EXPECT_EQ(body->params.extent_up.get(), 24);
      // The node points at the pod's own x and y words, so it follows the pod without being
      // rewritten each frame.
      EXPECT_EQ(body->params.position.get(), w + kX);
      if (!build.sweep_pod_single_node) {
        const gp<HitShape> cap = NodeOf(entry, 1);
        EXPECT_EQ(cap->params.flags.get(), 1u);
        EXPECT_EQ(cap->params.extent_right.get(), 19);
        EXPECT_EQ(cap->params.extent_left.get(), 19);
        EXPECT_EQ(cap->params.extent_down.get(), 12);
        EXPECT_EQ(cap->params.extent_up.get(), 12);
        EXPECT_EQ(cap->params.position.get(), w + kX);
      }
    }
  }
}

// The update routine is replaced only once the work area exists, so a failed allocation simply
// repeats the set-up on the next frame. Hit nodes are not asked for before that, which keeps the
// failed try from using any up.
TEST_P(SweepPodTest, AFailedWorkAreaLeavesTheSetUpToRunAgain) {
  const uint32_t pod = NewPod(parent_);
  fails_work_blocks_ = true;
  Step(pod);
  EXPECT_EQ(Record(pod)->update.get(), Addr(sym::SweepPodInit));
  EXPECT_EQ(Record(pod)->draw.get(), 0u);
  EXPECT_TRUE(asked_nodes_.empty());
  fails_work_blocks_ = false;
  Step(pod);
  EXPECT_EQ(Record(pod)->update.get(), Addr(sym::SweepPodUpdate));
  EXPECT_EQ(asked_nodes_.size(), 1u);
}

// An entry word of 0 means that no hit area was had. Motion and the burst must both cope with it;
// the single sound shows that the burst still ran.
TEST_P(SweepPodTest, WithoutAHitAreaThePodFliesAndBurstsWithoutEntryWrites) {
  entries_left_ = 0;
  const uint32_t pod = StartPod();
  EXPECT_EQ(Work(pod, kEntry), 0);
  Steps(pod, 30);
  End(15696)->code = 1;
  Step(pod);
  EXPECT_TRUE(Removed(pod));
  EXPECT_EQ(Calls(sym::PushSoundCommandC), 1u);
}

// With no parent to copy from, the position comes from the pod's own record. The first step is the
// set-up and the second already bursts the pod, with no target set and no effect spawned.
TEST_P(SweepPodTest, APodWithoutAParentKeepsItsStartAndBurstsPlainly) {
  const uint32_t pod = NewPod(0);
  Record(pod)->x = 40 * kSweepUnit;
  Record(pod)->y = 50 * kSweepUnit;
  Step(pod);
  EXPECT_EQ(Work(pod, 0), 0);
  EXPECT_EQ(Work(pod, kX), 40 * kSweepUnit);
  EXPECT_EQ(Work(pod, kY), 50 * kSweepUnit);
  Step(pod);
  EXPECT_TRUE(Removed(pod));
  EXPECT_EQ(Calls(sym::PushSoundCommandC), 1u);
  EXPECT_EQ(Calls(sym::SetObjectTarget) + Calls(sym::SetObjectTargetTwoWords), 0u);
  EXPECT_EQ(Calls(sym::SpawnEffect), 0u);
}

TEST_P(SweepPodTest, AParentFreedFirstBurstsThePodPlainlyAndNoLongerColoursIt) {
  const uint32_t pod = StartPod();
  Steps(pod, 3);
  End(15696)->code = 1;  // left behind in the freed area
  FreeParent();
  // Pausing separates the draw from the update: the pod would otherwise remove itself in the same
  // step, before its fallback colour 0x808080 could be seen.
  Poke<uint32_t>(Addr(sym::ModulePauseWord), 1);
  sprites_.clear();
  Step(pod);  // paused: no update, but the draw
  ASSERT_EQ(sprites_.size(), 1u);
  EXPECT_EQ(Peek<uint32_t>(sprites_[0].entry + 48), 0x808080u);
  Poke<uint32_t>(Addr(sym::ModulePauseWord), 0);
  Step(pod);
  EXPECT_TRUE(Removed(pod));
  EXPECT_EQ(Calls(sym::SetObjectTarget) + Calls(sym::SetObjectTargetTwoWords), 0u);
}

TEST_P(SweepPodTest, TheEndCodeBurstsThePodBeforeItMoves) {
  SetMode(2);
  const uint32_t pod = StartPod();
  // Zeroed after the set-up so that only updates count. Each one adds 90000: two give 180000, and
  // the burst frame makes it 270000.
  SetWord(sym::TallyWord, 0);
  Steps(pod, 2);
  EXPECT_EQ(WordAt(sym::TallyWord), 180000u);
  const int32_t y = Work(pod, kY);
  End(15696)->code = 2;
  Step(pod);
  EXPECT_TRUE(Removed(pod));
  EXPECT_EQ(Work(pod, kY), y);
  // The burst frame is counted as well.
  EXPECT_EQ(WordAt(sym::TallyWord), 270000u);
}

TEST_P(SweepPodTest, TheDrawOpensThroughTheOffsetTableInTheParentsColour) {
  const uint32_t pod = StartPod();
  // The table holds 32 pairs of signed bytes, x then y. Filling pair k with k and -k lets the
  // sprite's position tell which pair was read.
  for (uint32_t k = 0; k < 32; ++k) {
    Poke<int8_t>(Addr(sym::PodOpeningOffsets) + 2 * k, static_cast<int8_t>(k));
    Poke<int8_t>(Addr(sym::PodOpeningOffsets) + 2 * k + 1, static_cast<int8_t>(-int(k)));
  }
  struct Row {
    int32_t opening, frame, pair;
  };
  // The rows agree with frame = opening * 31 / 47 rounded down and pair = 31 - frame. For opening
  // 24 that is 15.8, so frame 15 and pair 16: the sprite id drops by 15 while the offsets are 16
  // pixels right and 16 up.
  for (const Row& row : {Row{0, 0, 31}, Row{24, 15, 16}, Row{47, 31, 0}}) {
    SCOPED_TRACE(row.opening);
    sprites_.clear();
    SetWork(pod, kOpening, row.opening);
    GuestContext c = Guest();
    // Calling the draw routine directly keeps the opening word as set, since no update runs in
    // between.
    c.Call(sym::SweepPodDraw, pod);
    ASSERT_EQ(sprites_.size(), 1u);
    EXPECT_EQ(sprites_[0].id,
              static_cast<uint32_t>(34440 + LibrarySpriteShift(*GetParam()) - row.frame));
    EXPECT_EQ(sprites_[0].x, Work(pod, kX) + row.pair * kSweepUnit);
    EXPECT_EQ(sprites_[0].y, Work(pod, kY) - row.pair * kSweepUnit);
    EXPECT_EQ(sprites_[0].layer, 210u);
    EXPECT_EQ(Peek<uint32_t>(sprites_[0].entry + 48), 0x00123456u);
  }
}

// Mode 1: 24 frames on the parent, then the climb, then the sweep.
TEST_P(SweepPodTest, ModeOneOpensOnTheParentClimbsToTheTopLineAndSweepsOut) {
  const uint32_t pod = StartPod();
  Parent()->x = 90 * kSweepUnit;  // the pod rides along
  // The opening takes 24 updates after the set-up, and the pod copies the parent's position during
  // it: x ends at 90, not at the 100 it started from.
  EXPECT_EQ(RunUntilState(pod, 10), 24);
  EXPECT_EQ(Work(pod, kOpening), 47);
  EXPECT_EQ(Work(pod, kX), 90 * kSweepUnit);
  EXPECT_EQ(Work(pod, kY), 128 * kSweepUnit);

  // The first climbing frame does not move it; then 1/32 pixel more each frame.
  for (int32_t step : {0, 0x800, 0x1000}) {
    const int32_t y = Work(pod, kY);
    Step(pod);
    EXPECT_EQ(y - Work(pod, kY), step);
  }
  RunUntilState(pod, 20);
  EXPECT_EQ(Work(pod, kY), 32 * kSweepUnit);
  // Arriving at x 90, left of the middle at 120, keeps heading 128, so the sweep goes toward
  // larger x.
  EXPECT_EQ(Work(pod, kHeading), 128);

  // The sweep: faster every second frame up to 20, the shot angle turning by
  // 4 a frame, until x reaches 300.
  int frames = 0;
  int32_t top_speed = 0;
  while (!Removed(pod) && frames < 2000) {
    Step(pod);
    ++frames;
    top_speed = std::max(top_speed, Work(pod, kSpeed));
    if (frames == 5) {
      EXPECT_EQ(Work(pod, kSpeed), 1);
    } else if (frames == 7) {
      EXPECT_EQ(Work(pod, kSpeed), 2);
    }
  }
  EXPECT_TRUE(Removed(pod));
  EXPECT_GE(Work(pod, kX), 300 * kSweepUnit);
  EXPECT_EQ(top_speed, 20);
  // The angle turns on the last frame too, the one that removes the pod, so the product uses the
  // full frame count.
  EXPECT_EQ(Work(pod, kShotAngle), 4 * frames);
  EXPECT_EQ(gp<HitEntry>(static_cast<uint32_t>(Work(pod, kEntry)))->enabled.get(), 0u);
  EXPECT_EQ(Calls(sym::PushSoundCommandC), 0u) << "the flight's end is no burst";
}

// Exactly 120 belongs to the far half, giving heading 384 and a shot angle that falls by 4 a
// frame. The two exits, 300 and -60, are both 180 pixels from the middle.
TEST_P(SweepPodTest, ModeOneReachingTheTopAtTheMiddleSweepsTowardSmallerX) {
  Parent()->x = 120 * kSweepUnit;
  const uint32_t pod = StartPod();
  RunUntilState(pod, 20);
  EXPECT_EQ(Work(pod, kHeading), 384);
  int frames = 0;
  while (!Removed(pod) && frames < 2000) {
    Step(pod);
    ++frames;
  }
  EXPECT_LE(Work(pod, kX), -60 * kSweepUnit);
  EXPECT_EQ(Work(pod, kShotAngle), -4 * frames);
}

// The mode-1 sweep's shots over its first 40 frames, by build and byte.
TEST_P(SweepPodTest, ModeOneFiresAFanEverySixthFrameOrSingleShotsWhenSoftened) {
  for (uint8_t byte : {1, 0}) {
    for (bool no_fire : {false, true}) {
      SCOPED_TRACE(testing::Message() << "byte " << int(byte) << " no-fire " << no_fire);
      SetMode(1, byte);
      SetWord(sym::NoFireTimer, no_fire ? 1 : 0);
      const uint32_t pod = StartPod();
      RunUntilState(pod, 20);
      ClearCalls();
      bullets_.clear();
      std::vector<int> fired;
      for (int frame = 1; frame <= 40; ++frame) {
        // Builds fire by different routes, so the calls to the checked routine and the bullets
        // made directly are added; a change in the sum marks a firing frame.
        const size_t before = Calls(sym::FireEnemyBulletChecked) + bullets_.size();
        Step(pod);
        if (Calls(sym::FireEnemyBulletChecked) + bullets_.size() != before) fired.push_back(frame);
      }
      const bool soft = byte == 0 && Softens();
      // The countdown starts at 4 and a shot comes on the frame after it reaches 0, so on frame 5;
      // a reload of 5 then gives 11, 17 and so on. The no-fire timer empties the list except where
      // shots pass through the checked routine, which is still called.
      const std::vector<int> expected =
          no_fire && !(Softens() && !soft) ? std::vector<int>{}
          : soft                           ? std::vector<int>{5, 21, 37}
                                           : std::vector<int>{5, 11, 17, 23, 29, 35};
      EXPECT_EQ(fired, expected);
      if (Softens() && !soft) {
        // Through the fire routine, which applies the rules itself.
        const auto shots = CallsOf(sym::FireEnemyBulletChecked);
        ASSERT_EQ(shots.size(), 18u);
        for (uint32_t i = 0; i < 3; ++i) {
          EXPECT_EQ(shots[i].r[0], pod);
          EXPECT_EQ(shots[i].r[1], 51u);
          EXPECT_EQ(static_cast<int32_t>(shots[i].r[4]), -40);
          // By frame 5 the angle has turned four times, 4 * 4 = 16, so the shot leaves before that
          // frame's own turn. The fan is 170 apart, a third of 512 rounded down: 16, 186 and 356.
          EXPECT_EQ(shots[i].r[5], 16 + 170 * i);
          EXPECT_EQ(shots[i].r[6], 0u);
        }
        EXPECT_TRUE(bullets_.empty());
      } else if (!no_fire) {
        EXPECT_EQ(Calls(sym::FireEnemyBulletChecked), 0u);
        ASSERT_EQ(bullets_.size(), soft ? 3u : 18u);
        for (size_t i = 0; i < bullets_.size(); ++i) {
          EXPECT_EQ(bullets_[i].kind, 51u);
          EXPECT_EQ(bullets_[i].speed, -40);
          EXPECT_EQ(bullets_[i].template_object, pod);
          EXPECT_EQ(Peek<uint8_t>(bullets_[i].entry), 1u) << "left unmarked";
        }
        EXPECT_EQ(bullets_[0].angle, 16u);
        if (!soft) {
          EXPECT_EQ(bullets_[2].angle, 16u + 340);
        }
      }
      Record(pod)->active = 0;
    }
  }
  SetWord(sym::NoFireTimer, 0);
}

// The mode-1 sweep's far sides: it leaves at x 300.0 sweeping toward larger
// x and at -60.0 toward smaller x; a heading of neither side turns nothing
// and never leaves. Its fan's angles run on past 511.
TEST_P(SweepPodTest, ModeOneSweepLeavesRightAtItsFarSide) {
  GuestContext c = Guest();
  const uint32_t fan = StartPod();
  SetWork(fan, kState, 20);
  // A countdown of 0 makes the very next call fire, so one direct call yields the whole fan.
  SetWork(fan, kShotCountdown, 0);
  SetWork(fan, kShotAngle, 500);
  ClearCalls();
  bullets_.clear();
  c.Call(sym::SweepPodMode1Motion, fan);
  std::vector<uint32_t> angles;
  // Gathers the angles from both routes, because which one is filled depends on the build.
  for (const PodBullet& b : bullets_) angles.push_back(b.angle);
  for (const auto& shot : CallsOf(sym::FireEnemyBulletChecked)) angles.push_back(static_cast<uint32_t>(shot.r[5]));
  EXPECT_EQ(angles, (std::vector<uint32_t>{500, 670, 840}));
  Record(fan)->active = 0;

  const struct {
    uint32_t heading;
    int32_t x, turned;
    bool leaves;
  } kRows[] = {
      {128, 300 * kSweepUnit - 1, 4, false}, {128, 300 * kSweepUnit, 4, true},
      {384, -60 * kSweepUnit + 1, -4, false}, {384, -60 * kSweepUnit, -4, true},
      {0, 0x7FFFFFFF, 0, false},
  };
  SetWord(sym::NoFireTimer, 1);
  for (const auto& row : kRows) {
    SCOPED_TRACE(testing::Message() << "heading " << row.heading << " x " << row.x);
    const uint32_t pod = StartPod();
    SetWork(pod, kState, 20);
    SetWork(pod, kHeading, static_cast<int32_t>(row.heading));
    SetWork(pod, kX, row.x);
    SetWork(pod, kShotAngle, 100);
    c.Call(sym::SweepPodMode1Motion, pod);
    EXPECT_EQ(Work(pod, kShotAngle), 100 + row.turned);
    EXPECT_EQ(Removed(pod), row.leaves);
    EXPECT_EQ(gp<HitEntry>(static_cast<uint32_t>(Work(pod, kEntry)))->enabled.get(), row.leaves ? 0u : 1u);
    Record(pod)->active = 0;
  }
  SetWord(sym::NoFireTimer, 0);
}

// Mode 2 climbs firing aimed bursts, then sweeps streaming.
TEST_P(SweepPodTest, ModeTwoBurstsWhileClimbingAndStreamsWhileSweeping) {
  const BuildDescriptor& build = *GetParam();
  for (uint8_t byte : {1, 0}) {
    SCOPED_TRACE(testing::Message() << "byte " << int(byte));
    SetMode(2, byte);
    aim_ = 300;
    const uint32_t pod = StartPod();
    RunUntilState(pod, 10);
    ClearCalls();
    bullets_.clear();
    const bool soft = byte == 0 && Softens();
    const ShotRoute route = soft       ? ShotRoute::kVariant8
                            : Softens() ? ShotRoute::kFireEnemyBullet
                                        : ShotRoute::kDirect;

    // The first climbing frame fires at once: the aim starts at 256 and turns
    // toward the target.
    Step(pod);
    EXPECT_EQ(Work(pod, kSpeed), 1);
    // The target angle is 300, but the aim turns at most 4 a burst, or 1 when softened: 256
    // becomes 260 or 257.
    EXPECT_EQ(Work(pod, kAim), soft ? 257 : 260);
    EXPECT_EQ(Work(pod, kBurstSpeed), soft ? -25 : -12);
    EXPECT_EQ(Work(pod, kBurstsLeft), soft ? 5 : 11);
    EXPECT_EQ(Work(pod, kBurstCountdown), soft ? 8 : 4);
    // The shot carries the aim after its turn but the burst speed from before its change: it
    // leaves at -16 while the word already reads -12, or at -26 with -25 when softened.
    ExpectOneShot(pod, route, soft ? PodShot{19, -26, 257, 3, 4} : PodShot{19, -16, 260, 5, 8});

    RunUntilState(pod, 20);
    EXPECT_EQ(Work(pod, kY), 32 * kSweepUnit);
    EXPECT_EQ(Work(pod, kSpeed), 0);
    EXPECT_EQ(Work(pod, kShotAngle), 368);
    EXPECT_EQ(Work(pod, kHeading), 384);

    ClearCalls();
    bullets_.clear();
    // These are the countdown values the set-up stored, so the stream's first shot falls on the
    // step after them.
    Steps(pod, soft ? 12 : 4);
    EXPECT_EQ(Work(pod, kShotAngle), 368) << "it turns only when it fires";
    Step(pod);
    EXPECT_EQ(Work(pod, kShotAngle), 370);
    EXPECT_EQ(Work(pod, kStreamSpeed), soft ? -29 : -23);
    const uint32_t count = build.sweep_pod_single_node ? 6 : 4;
    const uint32_t step = build.sweep_pod_single_node ? 85 : 128;
    // The shot uses angle 368 and the old stream speed, and both words move on afterwards. Each
    // spread covers about a full turn of 512: 6 * 85 = 510, 4 * 128 = 512, and softened 3 * 170 =
    // 510.
    ExpectOneShot(pod, route,
                  soft ? PodShot{27, -30, 368, 3, 170} : PodShot{27, -24, 368, count, step});
    // The stream speeds up to its cap: 0, or -10 when softened.
    Steps(pod, 200);
    EXPECT_EQ(Work(pod, kStreamSpeed), soft ? -10 : 0);
    EXPECT_LE(Work(pod, kSpeed), 11);
    Record(pod)->active = 0;
  }
}

// State 10 ends on reaching the top line, and heading 0 moves away from it. The pod therefore
// stays in the climb, gains 1 speed on each of the 300 frames with no cap, uses up its bursts and
// is not removed.
TEST_P(SweepPodTest, AModeTwoPodThatNeverReachesTheTopFiresOnlyItsBursts) {
  SetMode(2);
  // Heading 0 climbs downward.
  const uint32_t pod = NewChild(sym::SweepPodInit, {{3, parent_}, {4, 0}, {5, 0}});
  Step(pod);
  RunUntilState(pod, 10);
  Steps(pod, 300);
  EXPECT_EQ(Work(pod, kState), 10);
  EXPECT_EQ(Work(pod, kSpeed), 300);
  EXPECT_EQ(Work(pod, kBurstsLeft), 0);
  EXPECT_FALSE(Removed(pod));
}

// Runs each test above once per build; GetParam gives the descriptor from which the expected
// values are chosen.
INSTANTIATE_TEST_SUITE_P(Builds, SweepPodTest, testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
