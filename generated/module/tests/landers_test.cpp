/*
 * Drives the init, update, hit and release routines of two lander variants and checks the memory
 * and calls they leave behind. A test usually runs init on a prepared object, overwrites a few
 * words of the new work block to reach the wanted state, calls one routine and compares the
 * results. Expected random values come from a HostSeed that starts at the seed given to the tested
 * code and draws in the same order, so a missing, extra or swapped draw shows up. Variant
 * differences sit in the Twin records and the case tables, which lets one test body serve both.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "generated/module/tests/killer_words.h"
#include "generated/module/tests/two_block_child_fixture.h"

namespace orvane::module {
namespace landers_tests {

// Work-area offsets of the landers.
constexpr uint32_t kParentWork = 0, kObject = 4, kX = 8, kY = 12, kTargetX = 16, kTargetY = 20, kHeight = 28,
                   kDistance = 32, kWait = 36, kCloseness = 40, kAimFrames = 48, kSpeed = 52, kDirection = 56,
                   kLeaveDirection = 60, kAim = 64, kWord72 = 72, kPhase = 76, kWord80 = 80, kWord104 = 104,
                   kMotionCountdown = 116, kMotionPeriod = 120, kMotionFrame = 124, kAirCountdown = 140,
                   kAirPeriod = 144, kAirFrame = 148, kLandingCountdown = 152, kLandingPeriod = 156,
                   kLandingFrame = 160, kPosture = 164, kMode = 168, kHitPoints = 172, kStartHitPoints = 176,
                   kTint = 180, kHitFrames = 184, kSeen = 188, kLayer = 192, kEntry = 196, kHitterWord20 = 204,
                   kHitter = 208;
constexpr uint32_t kStartSeed = 0x13579BDF;
// The aim routine is replaced by one that returns this value, so shot directions can be computed
// without a player. For a plain aimed shot the expected direction is exactly 200.
constexpr uint32_t kAimDirection = 200;

// The routines of one variant under test. `lobbed` picks the expectations and phase numbers that
// differ: true for A, whose flight has a height, and false for B, which falls first and moves in
// later.
struct Twin {
  const char* name;
  CodeSymbol init, update, hit, release;
  bool lobbed;
};
const Twin kA{"A", sym::LanderAInit, sym::LanderAUpdate, sym::LanderAHit, sym::ReleaseListedEntryQ, true};
const Twin kB{"B", sym::LanderBInit, sym::LanderBUpdate, sym::LanderBHit, sym::ReleaseListedEntryQTwin, false};

class LanderTest : public TwoBlockChildTest {
 protected:
  // Writes the object words that init reads. The start is (100, 50) and the target (130, 150) in
  // pixels; with the layer offset of 30 taken off, the target x becomes 100 as well, so the line
  // from start to target is vertical and 100 pixels long.
  explicit LanderTest(const BuildDescriptor& build = kSelaRuzareraBuild) : TwoBlockChildTest(build) {
    UseGameSineTable();
    RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer, [](PPCContext& c, uint8_t*) { c.r3 = kAimDirection; });
    Poke<int32_t>(object_ + 32, 100 * kPx);
    Poke<int32_t>(object_ + 36, 50 * kPx);
    Poke<int32_t>(object_ + 132, 130 * kPx);  // the target, before the layer's offset
    Poke<int32_t>(object_ + 136, 150 * kPx);
    Poke<uint32_t>(object_ + 140, 0x140);
    Poke<uint32_t>(object_ + 144, 0x144);
    Poke<uint32_t>(object_ + 148, parent_);
    SetGameWord(224, static_cast<uint32_t>(30 * kPx));
  }
  // Starts a case from a new work block. Mode and seed must be set before the call because init
  // reads both: mode 3 leaves the lander without hit points, and the draws begin at kStartSeed.
  // The block's address is known only once init has stored it in object word 2304, so work_ is
  // fetched last.
  void Init(const Twin& t, uint32_t mode = 0) {
    FreshWorkHeap();
    SetGameWord(84, mode);
    SetWord(sym::RandomSeed, kStartSeed);
    Call(t.init, object_);
    work_ = Peek<uint32_t>(object_ + 2304);
  }
  int32_t Work(uint32_t offset) { return static_cast<int32_t>(WorkWord(offset)); }
  void Set(uint32_t offset, int32_t value) { SetWorkWord(offset, static_cast<uint32_t>(value)); }
  // Follows the entry pointer in the work block and reads the entry's word 8, which is 1 while the
  // hit group is switched on and 0 while it is off.
  uint32_t EntryActive() { return Peek<uint32_t>(Entry(kEntry) + 8); }
  // Puts the lander where its next approach step lands it: straight above
  // the target point, `gap` short of it.
  void AboveTarget(int32_t gap) {
    // Equal x words make the direction to the target 0, straight down, so a step changes y alone.
    // A gap of 2 pixels, for instance, puts the lander at y 148 under a target at 150.
    Set(kTargetX, 100 * kPx);
    Set(kTargetY, 150 * kPx);
    Set(kX, 100 * kPx);
    Set(kY, 150 * kPx - gap);
  }
};

TEST_F(LanderTest, SetsUpEitherTwin) {
  struct Case {
    const Twin& t;
    uint32_t entry_active;
    int32_t speed, aim_frames, hit_points;
  };
  // The twins start differently: A with its hit group off, speed 14 and 256 aim frames, B with its
  // group on, speed 48 and no aim frames.
  const Case cases[] = {{kA, 0, 14, 256, 320}, {kB, 1, 48, 0, 256}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.t.name);
    // A nonzero value beforehand, so that the 0 expected below proves init cleared the word.
    Poke<uint32_t>(object_ + 12, 0x1212);
    Init(k.t);
    EXPECT_EQ(Peek<uint32_t>(object_ + 2320), 0xFEDCBA98u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 12), 0u);
    EXPECT_EQ(WorkWord(kObject), object_);
    EXPECT_EQ(WorkWord(kParentWork), parent_work_);
    const uint32_t entry = Entry(kEntry);
    EXPECT_EQ(group_requests_.back(), 1u);
    EXPECT_EQ(CallsOf(sym::RegisterHitEntry).back().r[1], 0u);
    EXPECT_EQ(Peek<uint32_t>(entry + 8), k.entry_active);
    EXPECT_EQ(Peek<uint32_t>(entry + 32), Addr(k.t.hit));
    EXPECT_EQ(Peek<uint32_t>(entry + 36), work_);
    const uint32_t node = Node(entry, 0);
    EXPECT_EQ(Peek<uint32_t>(node + 28), 1u);
    for (uint32_t w = 32; w <= 44; w += 4) EXPECT_EQ(Peek<uint32_t>(node + w), 18u);
    EXPECT_EQ(Peek<uint32_t>(node + 60), work_ + kX);
    EXPECT_EQ(Peek<int32_t>(object_ + 168), 43);
    EXPECT_EQ(Work(kX), 100 * kPx);
    EXPECT_EQ(Work(kY), 50 * kPx);
    EXPECT_EQ(Work(kTargetX), 100 * kPx);
    EXPECT_EQ(Work(kTargetY), 150 * kPx);
    EXPECT_EQ(Work(kLeaveDirection), 0x140);
    EXPECT_EQ(Work(kWord72), 0x144);
    // The straight distance from start to target, 150 - 50 = 100 pixels. Lander A's height later
    // turns at half of this.
    EXPECT_EQ(Work(kDistance), 100 * kPx);
    EXPECT_EQ(Work(kSpeed), k.speed);
    EXPECT_EQ(Work(kAimFrames), k.aim_frames);
    EXPECT_EQ(Work(kMotionPeriod), 2);
    EXPECT_EQ(Work(kLandingCountdown), 16);
    EXPECT_EQ(Work(kLandingPeriod), 3);
    EXPECT_EQ(Work(kHitPoints), k.hit_points);
    EXPECT_EQ(Work(kStartHitPoints), k.hit_points);
    EXPECT_EQ(Work(kMode), 0);
    EXPECT_EQ(Work(kLayer), 0);
    // Replays init's draws. A takes one, B three: direction, air period and word 80, in that
    // order. The comparison of the final seed catches a draw too many or too few.
    HostSeed s{kStartSeed};
    if (k.t.lobbed) {
      EXPECT_EQ(Work(kDirection), 0);  // straight down to the target
      EXPECT_EQ(WorkWord(kAirPeriod), s.Int(2));
      EXPECT_EQ(Work(kWord104), 0);
    } else {
      // The draw is doubled and shifted to spread around 0: a draw of 5 gives -6, a draw of 8
      // gives 0. Word 104 must hold the same number, so it comes from this draw and not from a
      // second one.
      const int32_t start = 2 * static_cast<int32_t>(s.Int(16)) - 16;
      EXPECT_EQ(Work(kDirection), start);
      EXPECT_EQ(WorkWord(kAirPeriod), s.Int(2));
      EXPECT_EQ(Work(kWord80), 80 + static_cast<int32_t>(s.Int(16)));
      EXPECT_EQ(Work(kWord104), start);
    }
    EXPECT_EQ(WordAt(sym::RandomSeed), s.seed);
    EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(k.t.update));
    EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(k.t.release));
  }
  // From mode 3 on neither has hit points.
  Init(kA, 3);
  EXPECT_EQ(Work(kHitPoints), 0);
  EXPECT_EQ(Work(kStartHitPoints), 0);
}

TEST_F(LanderTest, WithoutWorkOrGroupNothingIsWrittenThroughThem) {
  // The request for a hit group now fails, so the entry word stays 0 and update and release have
  // to get by without following it.
  no_group_ = true;
  Init(kB);
  EXPECT_EQ(Entry(kEntry), 0u);
  Set(kPhase, 3);
  Call(kB.update, object_);  // no contacts to read, no group to switch
  SetRequest(1);
  Call(kB.update, object_);
  EXPECT_TRUE(Enlisted());
  SetRequest(0);
  // With no entry to hand back, the removal list must stay empty.
  Call(kB.release, object_);
  EXPECT_EQ(ReleaseCount(), 0u);

  // Marks the whole block map as taken, so init gets no work block. Words 2304, 112 and 64 are
  // cleared first because the earlier init filled this same object; the update word still being 0
  // at the end then shows that init gave up before installing it.
  std::memset(HostOf(Addr(sym::WorkBlockMap)), 1, 1500);
  Poke<uint32_t>(object_ + 2304, 0);
  Poke<uint32_t>(object_ + 112, 0);
  Poke<uint32_t>(object_ + 64, 0);
  Call(kA.init, object_);
  EXPECT_TRUE(Enlisted());
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), 0u);
}

// The landing shot by twin, mode and player-state byte; the aim and the
// draws come in this order.
TEST_F(LanderTest, FiresItsLandingShot) {
  // Where a shot's direction comes from: kRandom is a draw of its own, kAimed is the aim routine's
  // result, and kSpread is that result plus a drawn offset.
  enum Base { kRandom, kAimed, kSpread };
  // One expected call of FireEnemyBullet. `turn` is added to the direction shared by the shots of
  // a landing; the last two words are the call's seventh and eighth arguments.
  struct Shot {
    uint32_t kind;
    int32_t speed, turn;
    uint32_t word_18, word_20;
  };
  struct Case {
    const char* name;
    const Twin& t;
    uint32_t mode;
    uint8_t player;
    Base base;
    std::vector<Shot> shots;
  };
  // B in mode 2 with the player byte set fires twice from a single draw, the first shot turned by
  // 8 and the second not. B in mode 0 without the byte has an empty list but still counts as
  // firing below, because it aims and draws all the same.
  const Case cases[] = {
      {"A mode 0", kA, 0, 0, kRandom, {{38, 2, 0, 16, 32}}},
      {"A mode 1", kA, 1, 1, kAimed, {{35, -36, 0, 21, 14}}},
      {"A mode 2 player", kA, 2, 1, kAimed, {{48, -26, 0, 65, 6}}},
      {"A mode 2", kA, 2, 0, kAimed, {{48, -36, 0, 16, 32}}},
      {"A mode 3", kA, 3, 1, kRandom, {}},
      {"B mode 0 player", kB, 0, 1, kSpread, {{38, -32, 0, 8, 32}}},
      {"B mode 0", kB, 0, 0, kSpread, {}},
      {"B mode 1", kB, 1, 0, kRandom, {{38, -25, 0, 16, 32}}},
      {"B mode 2 player", kB, 2, 1, kRandom, {{35, -32, 8, 32, 16}, {35, -28, 0, 32, 16}}},
      {"B mode 2", kB, 2, 0, kRandom, {{35, -40, 32, 8, 64}}},
      {"B mode 4", kB, 4, 0, kRandom, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Init(k.t, k.mode);
    // The tested code reads a single byte. In big-endian memory the byte at offset 144 is the top
    // one of the word, hence the shift by 24.
    SetGameWord(144, static_cast<uint32_t>(k.player) << 24);
    // The approach phase, from which a close enough step lands: 0 for A, and 1 for B, whose phase
    // 0 is the fall.
    Set(kPhase, k.t.lobbed ? 0 : 1);
    AboveTarget(2 * kPx);
    const size_t before = CallsOf(sym::FireEnemyBullet).size();
    const size_t aims = CallsOf(sym::AimAtTargetPlayer).size();
    // Init has already drawn from the seed, so it is put back to make the landing's draws start
    // where the HostSeed below does.
    SetWord(sym::RandomSeed, kStartSeed);
    Call(k.t.update, object_);
    EXPECT_EQ(Work(kPosture), 1);

    HostSeed s{kStartSeed};
    int32_t direction = kAimDirection;
    const bool fires = k.mode < 3;
    if (fires && k.base == kRandom) direction = static_cast<int32_t>(s.Int(511));
    // With a draw of 10 the direction is 200 + 80 - 64 = 216; a draw of 8 leaves the aim
    // unchanged.
    if (fires && k.base == kSpread) direction += 8 * static_cast<int32_t>(s.Int(16)) - 64;
    // Both kAimed and kSpread ask for the aim once, even for a landing with two shots or none.
    // Random directions and modes from 3 on must not ask at all.
    EXPECT_EQ(CallsOf(sym::AimAtTargetPlayer).size() - aims, fires && k.base != kRandom ? 1u : 0u);
    EXPECT_EQ(WordAt(sym::RandomSeed), s.seed);
    const auto calls = CallsOf(sym::FireEnemyBullet);
    // Stops here on a wrong count, since the loop below indexes the recorded calls by the expected
    // ones.
    ASSERT_EQ(calls.size() - before, k.shots.size());
    for (size_t i = 0; i < k.shots.size(); ++i) {
      const auto& r = calls[before + i].r;
      const Shot& shot = k.shots[i];
      EXPECT_EQ(r[0], object_);
      EXPECT_EQ(r[1], shot.kind);
      EXPECT_EQ(static_cast<int32_t>(r[2]), Work(kX));
      EXPECT_EQ(static_cast<int32_t>(r[3]), Work(kY));
      EXPECT_EQ(static_cast<int32_t>(r[4]), shot.speed);
      EXPECT_EQ(static_cast<int32_t>(r[5]), direction + shot.turn);
      EXPECT_EQ(r[6], shot.word_18);
      EXPECT_EQ(r[7], shot.word_20);
    }
  }
}

// One approach step of lander A: it flies straight at the point while its
// height rises and falls, and lands at 4.0 or closer with its height added.
TEST_F(LanderTest, LanderAApproachesAndLands) {
  // 14 * 4096 = 57344, or 0.875 of a pixel. Lander A moves first and measures afterwards, so the
  // gaps that probe the 4.0 limit have this step added.
  constexpr int32_t kStep = 14 * 4096;  // one frame at speed 14, straight down
  struct Case {
    const char* name;
    int32_t gap, height;
    int32_t new_height, closeness;
    bool lands;
  };
  // The height changes by (rest - half the start distance) / 16. From 90 pixels the rest is
  // 89.125, so it rises by 39.125 / 16; from 20 the rest is 19.125 and it sinks by 30.875 / 16.
  // Closeness is (128 - whole pixels left) / 16: 39 / 16 = 2 in the first row, 8 with less than a
  // pixel left, and held at 0 beyond 128.
  const Case cases[] = {
      {"far, first half", 90 * kPx, 0, (90 * kPx - kStep - 50 * kPx) / 16, (128 - (90 * kPx - kStep) / kPx) / 16,
       false},
      {"far, second half", 20 * kPx, 30 * kPx, 30 * kPx + (20 * kPx - kStep - 50 * kPx) / 16, 6, false},
      {"beyond 128", 200 * kPx, 0, (200 * kPx - kStep - 50 * kPx) / 16, 0, false},
      {"just past 4.0", 4 * kPx + kStep + 1, 3 * kPx, 3 * kPx + (4 * kPx + 1 - 50 * kPx) / 16, 7, false},
      {"at 4.0", 4 * kPx + kStep, 3 * kPx, 0, 7, true},
      {"under 1.0", kStep + 0x8000, 5 * kPx, 0, 8, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Init(kA, 3);
    AboveTarget(k.gap);
    // Fixed at 100 pixels whatever the gap, so the turning point between rising and sinking is 50
    // in each row.
    Set(kDistance, 100 * kPx);
    Set(kHeight, k.height);
    Call(kA.update, object_);
    EXPECT_EQ(Work(kDirection), 0);
    EXPECT_EQ(Work(kCloseness), k.closeness);
    EXPECT_EQ(Work(kHeight), k.new_height);
    const int32_t y = 150 * kPx - k.gap + kStep;
    // Landing folds the height into y and clears it. In the row at 4.0 the step ends at 146 and
    // the height of 3 makes it 149.
    EXPECT_EQ(Work(kY), k.lands ? y + k.height : y);
    EXPECT_EQ(Work(kPhase), k.lands ? 1 : 0);
    EXPECT_EQ(Work(kPosture), k.lands ? 1 : 0);
    // A cannot be hit while approaching: init leaves its group off and the landing switches it on.
    EXPECT_EQ(EntryActive(), k.lands ? 1u : 0u);
  }
}

// Lander B falls to its line, jumps to the target's x, waits 80 frames and
// moves in, measuring before its move.
TEST_F(LanderTest, LanderBFallsWaitsAndMovesIn) {
  Init(kB, 3);
  // Init gave B a random direction; 0 makes the fall vertical, so x stays put and y grows by the
  // full speed.
  Set(kDirection, 0);
  // One step of 48 * 4096 from here ends a single unit short of the line at 0x1800000, so the
  // first update must stay in phase 0 and the second must cross.
  Set(kY, 0x1800000 - 48 * 4096 - 1);
  Call(kB.update, object_);
  EXPECT_EQ(Work(kPhase), 0);
  EXPECT_EQ(Work(kX), 100 * kPx);
  Call(kB.update, object_);
  EXPECT_EQ(Work(kPhase), 1);
  EXPECT_EQ(Work(kX), 100 * kPx);  // the target's x, less the layer's offset
  EXPECT_EQ(Work(kWait), 80);
  EXPECT_EQ(Work(kSpeed), 40);

  // Shortens the 80 frame wait. Two updates count it down to 0 without moving, and the third is
  // the first to move.
  Set(kWait, 2);
  const int32_t y = Work(kY);
  Call(kB.update, object_);
  Call(kB.update, object_);
  EXPECT_EQ(Work(kWait), 0);
  EXPECT_EQ(Work(kY), y);
  Call(kB.update, object_);
  EXPECT_LT(Work(kY), y);  // up toward the target point

  // At 4.0 before the move it lands and stops where it is.
  AboveTarget(4 * kPx);
  Call(kB.update, object_);
  EXPECT_EQ(Work(kPhase), 2);
  EXPECT_EQ(Work(kSpeed), 0);
  // The distance was taken before the step, so a gap of exactly 4.0 already lands, yet this
  // frame's move at speed 40 is still made: 146 + 2.5 = 148.5 pixels. Only then does the speed
  // drop to 0.
  EXPECT_EQ(Work(kY), 146 * kPx + 40 * 4096);
  EXPECT_EQ(Work(kCloseness), 7);
}

// From landing to moving off: the frames of each phase, the take-off words
// and the top speed.
TEST_F(LanderTest, LandsCrouchesAndTakesOff) {
  struct Case {
    const Twin& t;
    int32_t landing_phase;
    int32_t leave_base, leave_step;
    int32_t top_speed;
  };
  const Case cases[] = {{kA, 1, 248, 1, 10}, {kB, 2, 240, 2, 12}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.t.name);
    Init(k.t, 3);
    Set(kPhase, k.landing_phase);
    Set(kPosture, 1);
    Set(kSpeed, 0);
    AboveTarget(0);
    std::vector<int> frames;
    int frame = 0;
    int32_t phase = k.landing_phase;
    uint32_t seed_before_take_off = 0;
    // Runs until two phases have passed, the landing and the crouch. The seed is noted before each
    // update, so after the loop it is the one the take-off drew from. The limit of 200 ends the
    // loop if a phase never changes.
    while (phase < k.landing_phase + 2 && frame < 200) {
      seed_before_take_off = WordAt(sym::RandomSeed);
      Call(k.t.update, object_);
      ++frame;
      if (Work(kPhase) != phase) {
        frames.push_back(frame);
        phase = Work(kPhase);
      }
    }
    // Frame 1 of the landing every fourth frame after the first 17; the
    // crouch holds 17 frames.
    EXPECT_EQ(frames, (std::vector<int>{33, 50}));
    // The countdown of 16 lasts 17 frames and the period of 3 lasts 4, so the landing frame steps
    // on frames 17, 21, 25, 29 and 33. Reaching 5 on frame 33 ends the phase; 17 more frames of
    // crouch give 50.
    EXPECT_EQ(Work(kLandingFrame), 5);
    EXPECT_EQ(Work(kPosture), 2);
    // Directions have 512 units to the circle with 0 pointing down, so 256 is straight up.
    EXPECT_EQ(Work(kDirection), 256);
    HostSeed s{seed_before_take_off};
    EXPECT_EQ(Work(kLeaveDirection), k.leave_base + k.leave_step * static_cast<int32_t>(s.Int(16)));
    EXPECT_EQ(WordAt(sym::RandomSeed), s.seed);
    // A stores an aim at take-off to turn toward later; B turns toward its leave direction instead
    // and keeps 0 here.
    EXPECT_EQ(Work(kAim), k.t.lobbed ? static_cast<int32_t>(kAimDirection) : 0);
    for (int i = 0; i < 20; ++i) Call(k.t.update, object_);
    EXPECT_EQ(Work(kSpeed), k.top_speed);
  }
}

// Taken off, lander A turns toward its aim one unit a frame for its aim
// frames, then toward 256; lander B turns toward its leave direction by 4.
TEST_F(LanderTest, TurnsAfterTakeOff) {
  struct Case {
    const Twin& t;
    int32_t direction, aim, leave, aim_frames;
    int32_t new_direction, new_aim_frames;
  };
  // The second row shows that A follows the stored aim word: it turns up toward 260, while the aim
  // routine's 200 would have given 255. With the aim frames used up, 250 goes back to 251 and 256
  // stays. B goes from 256 to 252 on its way to 246, but stops at 254 when that is nearer than a
  // full step of 4.
  const Case cases[] = {
      {kA, 256, 250, 0, 2, 255, 1}, {kA, 256, 260, 0, 1, 257, 0}, {kA, 250, 200, 0, 0, 251, 0},
      {kA, 256, 200, 0, 0, 256, 0}, {kB, 256, 0, 246, 0, 252, 0}, {kB, 256, 0, 254, 0, 254, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.t.name) + std::to_string(k.direction));
    Init(k.t, 3);
    Set(kPhase, k.t.lobbed ? 3 : 4);
    Set(kPosture, 2);
    Set(kSpeed, 0);
    Set(kDirection, k.direction);
    Set(kAim, k.aim);
    Set(kLeaveDirection, k.leave);
    Set(kAimFrames, k.aim_frames);
    const size_t aims = CallsOf(sym::AimAtTargetPlayer).size();
    Call(k.t.update, object_);
    EXPECT_EQ(Work(kDirection), k.new_direction);
    EXPECT_EQ(Work(kAimFrames), k.new_aim_frames);
    // One aim call an update for either twin, even where the result has no part in the turn.
    EXPECT_EQ(CallsOf(sym::AimAtTargetPlayer).size(), aims + 1);
  }
}

// The tint of a frame: a flash on every other frame with contact, the red
// warning below a quarter of the hit points on two counts in sixteen.
TEST_F(LanderTest, FlashesWhenHitAndBlinksWhenLow) {
  struct Case {
    const char* name;
    uint32_t contacts;
    int32_t hit_points;
    uint32_t counter;
    int32_t hit_frames, new_hit_frames;
    uint32_t tint;
  };
  // B starts with 256 hit points, so 63 is below a quarter and 64 is not. The red shows on counts
  // 0 and 1 of sixteen, which 16 and 17 are again. A contact comes before the warning: with 10 hit
  // points left, an even contact frame gets the plain tint and not the red. Flags 0x20 and 0x800
  // count as contact, 0x1000 does not.
  const Case cases[] = {
      {"low, count 0", 0, 63, 16, 0, 0, 0xFF1010},    {"low, count 1", 0, 63, 17, 0, 0, 0xFF1010},
      {"low, count 2", 0, 63, 2, 0, 0, 0x808080},     {"a quarter", 0, 64, 0, 0, 0, 0x808080},
      {"contact, odd", 0x20, 10, 0, 0, 1, 0xC0C000},  {"contact, even", 0x800, 10, 0, 1, 2, 0x808080},
      {"other flags", 0x1000, 63, 0, 0, 0, 0xFF1010},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Init(kB);
    Set(kPhase, 5);
    Set(kSpeed, 0);
    Set(kHitPoints, k.hit_points);
    Set(kHitFrames, k.hit_frames);
    Poke<uint32_t>(Node(Entry(kEntry), 0) + 20, k.contacts);
    SetWord(sym::StageFrameCounter, k.counter);
    Call(kB.update, object_);
    EXPECT_EQ(WorkWord(kTint), k.tint);
    EXPECT_EQ(Work(kHitFrames), k.new_hit_frames);
    // Update clears the contact flags after reading them; otherwise one touch would go on flashing
    // on later frames.
    EXPECT_EQ(Peek<uint32_t>(Node(Entry(kEntry), 0) + 20), 0u);
  }
}

// The screen box counts from landing on for lander A, from take-off on for
// lander B, and only once the lander has been inside.
TEST_F(LanderTest, LeavesTheScreenOnlyAfterHavingBeenOnIt) {
  struct Case {
    const Twin& t;
    int32_t posture;
    int32_t y;
    uint32_t seen;
    uint32_t new_seen;
    bool removed;
  };
  // The phase is the same in all rows, so it is the posture that switches the box on: from 1 for
  // A, from 2 for B. The third row starts outside and unseen and must survive, as a lander still
  // on its way in would.
  const Case cases[] = {
      {kA, 0, -20 * kPx, 1, 1, false}, {kA, 1, 100 * kPx, 0, 1, false}, {kA, 1, -20 * kPx, 0, 0, false},
      {kA, 1, -20 * kPx, 1, 1, true},  {kB, 1, -20 * kPx, 1, 1, false}, {kB, 2, 340 * kPx, 1, 1, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.t.name) + std::to_string(k.posture) + "/" + std::to_string(k.y / kPx));
    Init(k.t, 3);
    Set(kPhase, 9);
    Set(kPosture, k.posture);
    Set(kSpeed, 0);
    Set(kY, k.y);
    Set(kSeen, static_cast<int32_t>(k.seen));
    // Switches the group on by hand because A's init leaves it off; without this, the 0 expected
    // after a removal would prove nothing for A.
    Poke<uint32_t>(Entry(kEntry) + 8, 1);
    Call(k.t.update, object_);
    EXPECT_EQ(WorkWord(kSeen), k.new_seen);
    EXPECT_EQ(Enlisted(), k.removed);
    EXPECT_EQ(EntryActive(), k.removed ? 0u : 1u);
    // Leaving the screen is a quiet removal, with no break-up fragment.
    EXPECT_TRUE(objects_.empty());
  }
}

// The contact routine at both addresses: no hit points, not enough damage,
// and damage that uses the rest up, with or without a hitter.
TEST_F(LanderTest, HitsTakeHitPointsAndTheLastBreaksItUp) {
  const uint32_t player = Alloc(2048);
  Poke<uint32_t>(player + 20, 0x20);
  Poke<uint32_t>(player + 164, 0x164);
  Poke<uint32_t>(player + 176, 0x176);
  struct Case {
    const Twin& t;
    int32_t hit_points, damage;
    uint32_t source;
    uint32_t result;
    int32_t new_hit_points;
  };
  // Result 0 means destroyed, 1 means the lander stays. Hit points of 0 or less ignore the hit and
  // are left as they are, so a destroyed lander cannot be destroyed twice. Exactly 40 - 40 = 0
  // destroys, and 40 - 50 is stored as -10 without being raised to 0.
  const Case cases[] = {
      {kA, 0, 10, player, 1, 0}, {kB, 100, 40, player, 1, 60}, {kA, 40, 40, player, 0, 0},
      {kB, 40, 50, 0, 0, -10},   {kB, -5, 1, player, 1, -5},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.t.name) + std::to_string(k.hit_points) + "-" + std::to_string(k.damage));
    Init(k.t);
    objects_.clear();
    Set(kHitPoints, k.hit_points);
    Poke<uint32_t>(Entry(kEntry) + 8, 1);
    Poke<uint32_t>(object_ + 2328, 0xEEEE);
    // The hit record holds the damage in its word 4 and the hitter in its word 8.
    const uint32_t hit = Words({0, static_cast<uint32_t>(k.damage), k.source, 0, 0, 0, 0, 0});
    EXPECT_EQ(Call<uint32_t>(k.t.hit, hit, 0u, work_), k.result);
    EXPECT_EQ(Work(kHitPoints), k.new_hit_points);
    const bool destroyed = k.result == 0;
    EXPECT_EQ(Enlisted(), destroyed);
    EXPECT_EQ(EntryActive(), destroyed ? 0u : 1u);
    EXPECT_EQ(objects_.size(), destroyed ? 1u : 0u);
    if (!destroyed) {
      EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 0xEEEEu);
      continue;
    }
    // A hit may come without a hitter. The copied words must then be 0, replacing the 0xEEEE
    // marker, and not whatever lies at small addresses.
    const bool by_player = k.source != 0;
    EXPECT_EQ(WorkWord(kHitter), k.source);
    EXPECT_EQ(WorkWord(kHitterWord20), by_player ? 0x20u : 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 2328), by_player ? 0x164u : 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 2332), by_player ? 0x176u : 0u);
  }
}

// The killing hitter's words, read where each library's player record
// keeps them.
class LanderLibraryTest : public LanderTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // Sets the fixture up on the parameter's build in place of the default one.
  LanderLibraryTest() : LanderTest(*GetParam()) {}
};

TEST_P(LanderLibraryTest, TheLastHitKeepsTheHittersWordsOfItsLibrary) {
  const KillerWordsRow& row = KillerWordsOf(GetParam());
  const uint32_t player = Alloc(2048);
  // Each candidate word holds 0x1000 plus its own offset, so a copied value tells where it was
  // read: 0x1014 can only have come from word 20.
  for (uint32_t w : kKillerWordOffsets) Poke<uint32_t>(player + w, 0x1000 + w);
  Init(kA);
  Set(kHitPoints, 10);
  const uint32_t hit = Words({0, 10, player, 0, 0, 0, 0, 0});
  EXPECT_EQ(Call<uint32_t>(kA.hit, hit, 0u, work_), 0u);
  EXPECT_EQ(WorkWord(kHitter), player);
  EXPECT_EQ(WorkWord(kHitterWord20), 0x1014u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 0x1000u + row.word_b);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2332), 0x1000u + row.word_c);
}

INSTANTIATE_TEST_SUITE_P(Libraries, LanderLibraryTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// The break-up: the fragment always, the debris once landed, then by the
// request or the hit: the target link, the effect and the sound.
TEST_F(LanderTest, BreaksUpByRequestOrHit) {
  struct Case {
    const char* name;
    uint32_t request, hitter_word_20;  // the core's request
    bool shot_down;
    uint32_t mode;
    uint32_t own_hitter_word_20;
    int32_t phase;
    bool linked, effect, sound, debris;
  };
  // A core request of 1 links the fragment and shows the effect, 3 links only, and 2 does neither.
  // A lander shot down itself is not linked but gets effect and sound, unless the core has timed
  // out. A nonzero hitter word suppresses the effect in mode 1 but not in mode 0. Debris needs a
  // phase past 0, that is, a lander on the ground.
  const Case cases[] = {
      {"request by a hit", 1, 0, false, 0, 0, 2, true, true, false, true},
      {"request, mode 1 hitter word", 1, 5, false, 1, 0, 2, true, false, false, true},
      {"request, mode 0 hitter word", 1, 5, false, 0, 0, 2, true, true, false, true},
      {"request of another kind", 3, 0, false, 0, 0, 2, true, false, false, true},
      {"timed out", 2, 0, false, 0, 0, 0, false, false, false, false},
      {"shot down", 0, 0, true, 0, 0, 1, false, true, true, true},
      {"shot down, mode 1 hitter word", 0, 0, true, 1, 7, 1, false, false, true, true},
      {"shot down while the core timed out", 2, 0, true, 0, 0, 1, false, false, false, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Init(kA);
    objects_.clear();
    effects_.clear();
    debris_.clear();
    const size_t links = CallsOf(sym::SetObjectTarget).size();
    const size_t sounds = CallsOf(sym::PushSoundCommandC).size();
    SetGameWord(84, k.mode);
    SetRequest(k.request, k.hitter_word_20);
    Set(kPhase, k.phase);
    Set(kHeight, 6 * kPx);
    // Wider than a byte on purpose: the fragment and the effect must receive the whole 0x1F3,
    // while the debris keeps just the low byte, 0xF3.
    Set(kLayer, 0x1F3);
    Set(kHitterWord20, static_cast<int32_t>(k.own_hitter_word_20));
    Poke<uint32_t>(object_ + 12, 0xAB);
    Poke<int32_t>(object_ + 168, 40);
    Poke<int32_t>(object_ + 184, 3);
    Poke<int32_t>(object_ + 172, -1);  // the fragment's layer follows the base
    Poke<int32_t>(object_ + 176, 60);  // the debris' its own
    Poke<int32_t>(object_ + 192, 5);
    SetWord(sym::RandomSeed, kStartSeed);
    if (k.shot_down) {
      Set(kHitPoints, 1);
      const uint32_t hit = Words({0, 1, 0, 0, 0, 0, 0, 0});
      Set(kHitterWord20, 0);
      // The hitter word the break-up reads comes from the hit: a record
      // whose word +20 is set.
      uint32_t source = 0;
      // Without a record the hit has no hitter, and its word counts as 0. The work word was
      // cleared above, so a nonzero value can reach the break-up only through the hit routine.
      if (k.own_hitter_word_20 != 0) {
        source = Alloc(2048);
        Poke<uint32_t>(source + 20, k.own_hitter_word_20);
        Poke<uint32_t>(hit + 8, source);
      }
      EXPECT_EQ(Call<uint32_t>(kA.hit, hit, 0u, work_), 0u);
    } else {
      Call(kA.update, object_);
    }
    EXPECT_TRUE(Enlisted());

    ASSERT_EQ(objects_.size(), 1u);
    const Spawned& f = objects_[0];
    EXPECT_EQ(f.kind, 0u);
    // The fragment's own layer is -1, so it takes the base 40 plus 5. The debris has its own 60
    // and gets 60 + 3 = 63.
    EXPECT_EQ(f.layer, 45u);
    EXPECT_EQ(f.block_layer, 45u);
    // The fragment appears where the lander is seen, y 50 plus height 6; the debris below stays at
    // the ground position, 50.
    EXPECT_EQ(f.y, 56 * kPx);
    HostSeed s{kStartSeed};
    const uint32_t a = 508 + s.Int(8);
    EXPECT_EQ(WordAt(sym::RandomSeed), s.seed);
    EXPECT_EQ(Peek<uint32_t>(f.record + 144), 0x1F3u);
    EXPECT_EQ(Peek<uint32_t>(f.record + 104), 4u);
    EXPECT_EQ(Peek<uint32_t>(f.record + 108), a);
    // The velocity is speed 4 along direction a, with the cosine read a quarter turn (128) further
    // on in the sine table. The mask wraps the index: a = 510 gives 638, which becomes 126.
    EXPECT_EQ(Peek<int32_t>(f.record + 40), 4 * GameSine((a + 128) & 511));
    EXPECT_EQ(Peek<int32_t>(f.record + 36), 4 * GameSine(a & 511));
    EXPECT_EQ(Peek<uint32_t>(f.record + 140), 96u);
    EXPECT_EQ(Peek<uint32_t>(f.record + 100), 2u);

    ASSERT_EQ(debris_.size(), k.debris ? 1u : 0u);
    if (k.debris) {
      EXPECT_EQ(debris_[0].kind, 12u);
      EXPECT_EQ(debris_[0].layer, 63u);
      EXPECT_EQ(debris_[0].y, 50 * kPx);
      EXPECT_EQ(Peek<uint8_t>(debris_[0].record + 24), 0xF3u);
    }
    const auto all_links = CallsOf(sym::SetObjectTarget);
    ASSERT_EQ(all_links.size() - links, k.linked ? 1u : 0u);
    if (k.linked) {
      // The link carries the fragment, the object's word 12 poked above and the core's hitter
      // word, not the lander's own.
      EXPECT_EQ(std::vector<uint64_t>(all_links.back().r, all_links.back().r + 6),
                (std::vector<uint64_t>{f.record, 0xAB, k.hitter_word_20, 0x701, 0x702, 0x703}));
    }
    const auto all_sounds = CallsOf(sym::PushSoundCommandC);
    ASSERT_EQ(all_sounds.size() - sounds, k.sound ? 1u : 0u);
    if (k.sound) {
      EXPECT_EQ(std::vector<uint64_t>(all_sounds.back().r, all_sounds.back().r + 4),
                (std::vector<uint64_t>{5, 93, 40, 32}));
    }
    ASSERT_EQ(effects_.size(), k.effect ? 1u : 0u);
    if (k.effect) {
      EXPECT_EQ(effects_[0].kind, 2u);
      EXPECT_EQ(effects_[0].layer, 42u);
      EXPECT_EQ(effects_[0].block_kind, 2u);
      EXPECT_EQ(Peek<uint32_t>(effects_[0].record + 16), 0x1F3u);
    }
  }
}

// A lander whose core has gone breaks up as at a time-out.
TEST_F(LanderTest, ACoreThatHasGoneEndsTheLander) {
  Init(kB);
  // Gives the parent a different work block from the one the lander noted at init. The mismatch is
  // how the lander notices that its core is gone; it leaves a fragment but no effect and no link.
  Poke<uint32_t>(parent_ + 2304, Alloc(64));
  Call(kB.update, object_);
  EXPECT_TRUE(Enlisted());
  EXPECT_EQ(objects_.size(), 1u);
  EXPECT_TRUE(effects_.empty());
  EXPECT_TRUE(CallsOf(sym::SetObjectTarget).empty());
}

TEST_F(LanderTest, BothReleasesHandTheGroupBack) {
  for (const Twin* t : {&kA, &kB}) {
    SCOPED_TRACE(t->name);
    Init(*t);
    const uint32_t entry = Entry(kEntry);
    Poke<uint32_t>(entry + 8, 1);
    // Starts the list at 3 entries, so the release has to append at index 3 and raise the count to
    // 4, not write to the front.
    SetWord(sym::HitRemovalCount, 3);
    Call(t->release, object_);
    EXPECT_EQ(ReleaseCount(), 4u);
    EXPECT_EQ(Released(3), entry);
    EXPECT_EQ(Peek<uint32_t>(entry + 8), 0u);
    // A full list takes nothing, and the group is switched off all the same.
    Poke<uint32_t>(entry + 8, 1);
    SetWord(sym::HitRemovalCount, Build().sprite_list_entries);
    Call(t->release, object_);
    EXPECT_EQ(ReleaseCount(), Build().sprite_list_entries);
    EXPECT_EQ(Peek<uint32_t>(entry + 8), 0u);
  }
}

}  // namespace landers_tests
}  // namespace orvane::module
