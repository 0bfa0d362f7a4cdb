// The common build's swing-stream, rotating emitter and launcher, and turret burst shot
// tasks, run frame by frame on a block written as their starters leave it:
// the stream and the swing-end shots against the sweep's timeline, the set
// pause, the displayed gun angle; the emitter's spawns, part-sequence starts
// and shortening shot pairs; the launcher's slower value climb and its pair
// series with long pauses; the turret's placement, swung bursts and
// cycle; held fire, tasks without task memory and the libraries' rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "generated/module/composites/common_attack_tasks.h"
#include "generated/module/composites/g2c_sub_tasks.h"
#include "generated/module/tests/sub_task_fixture.h"

namespace orvane::module {
namespace {

using sub_task_tests::Aim;
using sub_task_tests::Args;
using sub_task_tests::kAnchorX;
using sub_task_tests::kAnchorY;
using sub_task_tests::Logged;

constexpr int32_t kGunX = 70 * kPx, kGunY = 90 * kPx;
constexpr int32_t kCentreX = 30 * kPx, kCentreY = 40 * kPx;
constexpr uint32_t kSequenceManager = 0x1234;

struct Entry {  // what a pool entry held after the frame
  int frame;
  int32_t kind, x, y, speed, angle;
  uint32_t state = 0, has_template = 0, template_owner = 0;
  uint32_t word_18 = 0, word_20 = 0, word_26 = 0, word_28 = 0;
};

class CommonShotTaskTest : public sub_task_tests::SubTaskTest {
 protected:
  explicit CommonShotTaskTest(const BuildDescriptor& build = kSelaNormalBuild) : SubTaskTest(build) {
    SetRampSine();
    entry_ = Alloc(108);
    RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& ctx, uint8_t*) {
      Settle();
      if (pool_full_) {
        ctx.r3 = 0;
        return;
      }
      for (uint32_t at = 0; at < 108; at += 4) Poke<uint32_t>(entry_ + at, 0);
      pending_ = Entry{frame_, static_cast<int32_t>(ctx.r3), static_cast<int32_t>(ctx.r4),
                       static_cast<int32_t>(ctx.r5), static_cast<int16_t>(ctx.r6), static_cast<int32_t>(ctx.r7)};
      has_pending_ = true;
      ctx.r3 = entry_;
    });
    Record(sym::CopyBulletTemplate, 2, [this](Logged& l) {
      if (l.args[0] != 0) {
        Poke<uint32_t>(entry_ + 32, 1);
        for (uint32_t at = 0; at < 72; at += 4) Poke<uint32_t>(entry_ + 36 + at, Peek<uint32_t>(static_cast<uint32_t>(l.args[1]) + at));
      }
    });
    Record(sym::StartTask20, 3);
    Record(sym::StartListedObject, 4, [this](Logged& l) {
      for (uint32_t i = 3; i < 7; ++i) l.args.push_back(Peek<int32_t>(static_cast<uint32_t>(l.args[3]) + 4 * i));
    });
    Poke<int32_t>(area_ + 7988 + 12, kGunX);
    Poke<int32_t>(area_ + 7988 + 16, kGunY);
    Poke<uint32_t>(area_ + 36, kSequenceManager);
    Poke<int32_t>(area_ + 6812, kCentreX);
    Poke<int32_t>(area_ + 6816, kCentreY);
  }

  // The last entry handed out, as the routine left it.
  void Settle() {
    if (!has_pending_) return;
    Entry& e = pending_;
    e.state = Peek<uint8_t>(entry_);
    e.has_template = Peek<uint32_t>(entry_ + 32);
    e.template_owner = Peek<uint32_t>(entry_ + 36);
    e.word_18 = Peek<uint16_t>(entry_ + 18);
    e.word_20 = Peek<uint16_t>(entry_ + 20);
    e.word_26 = Peek<uint16_t>(entry_ + 26);
    e.word_28 = Peek<uint16_t>(entry_ + 28);
    entries_.push_back(e);
    has_pending_ = false;
  }
  // A task of `worker` on the 30-pool with the block `words` (offset, value)
  // of `bytes` bytes.
  uint32_t StartWith(CodeSymbol worker, uint32_t bytes, const std::vector<std::pair<uint32_t, int32_t>>& words) {
    const uint32_t handle = Call<uint32_t>(sym::StartTask30, manager_, Addr(worker), Alloc(80));
    const uint32_t block = Call<uint32_t>(sym::AllocTaskMemory30, manager_, handle, bytes);
    for (uint32_t at = 0; at < bytes; at += 4) Poke<uint32_t>(block + at, 0);
    for (const auto& [offset, value] : words) Poke<int32_t>(block + offset, value);
    frame_ = 0;
    return handle;
  }
  // Runs frames until the task is gone (each returning 1); the last frame,
  // or 0 within `limit`.
  int RunUntilGone(uint32_t handle, int limit) {
    while (frame_ < limit && Record30(handle) != 0) {
      EXPECT_EQ(Run(handle), 1u);
      if (Record30(handle) == 0) break;
    }
    Settle();
    return Record30(handle) == 0 ? frame_ : 0;
  }
  std::vector<int> Frames(const std::vector<Entry>& entries) const {
    std::vector<int> out;
    for (const Entry& e : entries) out.push_back(e.frame);
    return out;
  }
  std::vector<int> Frames(CodeSymbol routine) const {
    std::vector<int> out;
    for (const Logged& l : Of(routine)) out.push_back(l.frame);
    return out;
  }
  void SetNoFire(bool held) { SetWord(sym::NoFireTimer, held ? 3u : 0u); }
  void FillTaskMemory30() {
    const uint32_t hog = Call<uint32_t>(sym::StartTask30, manager_, Addr(sym::GuestReturnOne), 0u);
    ASSERT_NE(Call<uint32_t>(sym::AllocTaskMemory30, manager_, hog, 399u * 64u), 0u);
  }

  uint32_t entry_ = 0;
  bool pool_full_ = false, has_pending_ = false;
  Entry pending_{};
  std::vector<Entry> entries_;
};

// ---- the swing stream ---------------------------------------------------------------

constexpr int32_t kFirstAim = 200;

class SwingStreamShotTaskTest : public CommonShotTaskTest {
 protected:
  uint32_t Swing(int32_t ends, int32_t step = 5, int32_t sets = 1) {
    return StartWith(sym::SwingStreamShotTask, 84,
                     {{4, 3}, {12, 4}, {20, step}, {24, kFirstAim}, {32, ends}, {36, ends}, {44, sets}, {48, 9},
                      {52, 2}, {64, 64}, {68, -10}, {72, -18}});
  }
};

TEST_F(SwingStreamShotTaskTest, SweepsStreamsAndFiresTheAimedExtrasAtTheSecondAndThirdSwingEnds) {
  const uint32_t handle = Swing(3);
  EXPECT_EQ(RunUntilGone(handle, 200), 100);
  // A stream bullet every fifth frame from frame 1, at the aim plus the
  // sweep before the frame's step; re-aimed at the first swing end.
  std::vector<int> expected_frames;
  for (int f = 1; f <= 96; f += 5) expected_frames.push_back(f);
  ASSERT_EQ(Frames(entries_), expected_frames);
  const int32_t aim = Aim(kGunX, kGunY);
  const std::vector<std::pair<int, int32_t>> angles = {{1, kFirstAim}, {6, kFirstAim + 25}, {16, kFirstAim + 75},
                                                      {21, aim + 100}, {61, aim - 100}, {96, aim + 75}};
  for (const auto& [frame, angle] : angles) {
    SCOPED_TRACE(frame);
    const Entry& e = entries_[static_cast<size_t>((frame - 1) / 5)];
    EXPECT_EQ(e.kind, 26);
    EXPECT_EQ(e.x, kGunX);
    EXPECT_EQ(e.y, kGunY - 8 * kPx);
    EXPECT_EQ(e.speed, -10);
    EXPECT_EQ(e.angle, angle & 0xFFFF);
    EXPECT_EQ(e.template_owner, object_);
    // The third swing's bullets come in steps.
    const bool late = frame > 60;
    EXPECT_EQ(e.state, late ? 2u : 0u);
    EXPECT_EQ(e.word_26, late ? 2u : 0u);
    EXPECT_EQ(e.word_28, late ? 4u : 0u);
  }
  // The late bullets are attached by hand; the others through the copy.
  EXPECT_EQ(Of(sym::CopyBulletTemplate).size(), 12u);
  const int32_t my = kGunY - 8 * kPx, a = Aim(kGunX, my);
  const auto extras = Of(sym::FireEnemyBullet);
  ASSERT_EQ(Frames(sym::FireEnemyBullet), (std::vector<int>{60, 100}));
  EXPECT_EQ(extras[0].args, (Args{static_cast<int32_t>(object_), 52, kGunX, my, 4, a, 5, 24, 1}));
  EXPECT_EQ(extras[1].args, (Args{static_cast<int32_t>(object_), 52, kGunX, my, -10, a, 7, 20, 1}));
}

TEST_F(SwingStreamShotTaskTest, OneSwingEndEndsTheTaskAtTheFirstSwingEnd) {
  struct Case {
    const char* name;
    int32_t step;
  };
  for (const Case& k : {Case{"sweep up", 5}, Case{"sweep down", -5}}) {
    SCOPED_TRACE(k.name);
    log_.clear();
    entries_.clear();
    const uint32_t handle = Swing(1, k.step);
    EXPECT_EQ(RunUntilGone(handle, 100), 20);
    EXPECT_EQ(entries_.size(), 4u);
    EXPECT_TRUE(Of(sym::FireEnemyBullet).empty());
  }
}

TEST_F(SwingStreamShotTaskTest, ACompletedSetPausesSixtyFourFramesAndTheNextSetIsLonger) {
  const uint32_t handle = Swing(1, 5, 2);
  for (int f = 0; f < 20; ++f) Run(handle);
  EXPECT_EQ(BlockWord(handle, 28), 64);
  EXPECT_EQ(BlockWord(handle, 32), 2);
  EXPECT_EQ(BlockWord(handle, 36), 2);
  const size_t before = log_.size();
  for (int f = 0; f < 64; ++f) Run(handle);
  EXPECT_EQ(log_.size(), before);
  EXPECT_EQ(BlockWord(handle, 28), 0);
  Run(handle);  // frame 85: the sweep goes on
  EXPECT_EQ(BlockWord(handle, 16), 95);
}

TEST_F(SwingStreamShotTaskTest, HeldFireStopsTheEarlyStreamsButNotTheLateOnes) {
  SetNoFire(true);
  const uint32_t handle = Swing(3);
  EXPECT_EQ(RunUntilGone(handle, 200), 100);
  std::vector<int> late;
  for (int f = 61; f <= 96; f += 5) late.push_back(f);
  EXPECT_EQ(Frames(entries_), late);
  EXPECT_TRUE(Of(sym::CopyBulletTemplate).empty());
  EXPECT_EQ(Of(sym::FireEnemyBullet).size(), 2u);
}

TEST_F(SwingStreamShotTaskTest, TheShownGunAngleStaysBetween192And320) {
  struct Case {
    int32_t aim, sweep;
    int32_t shown;
  };
  const Case cases[] = {{256, 0, 261}, {100, 0, 192}, {400, 0, 320}, {500, 20, 192}, {300, 15, 320}, {190, 0, 195}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.aim);
    const uint32_t handle = Swing(5);
    Poke<int32_t>(Block(handle) + 24, k.aim);
    Poke<int32_t>(Block(handle) + 16, k.sweep);
    Poke<int32_t>(area_ + 60, 0);
    Run(handle);
    EXPECT_EQ(Peek<int32_t>(area_ + 56), k.shown);
    EXPECT_EQ(Peek<int32_t>(area_ + 60), 3);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
  }
}

// ---- the rotating emitter -------------------------------------------------------------

class RotatingEmitterTaskTest : public CommonShotTaskTest {
 protected:
  explicit RotatingEmitterTaskTest(const BuildDescriptor& build = kSelaNormalBuild) : CommonShotTaskTest(build) {}
  // Eight emissions 12 frames apart, shots from reload 20, a turn of 4 every
  // second frame from 100.
  uint32_t Emitter() {
    return StartWith(sym::RotatingEmitterTask, 76,
                     {{4, 11}, {16, 8}, {28, 20}, {36, 1}, {48, 100}, {52, 4}, {56, 33}, {64, 120}, {72, 4}});
  }
  static int32_t AngleAt(int frame) { return 100 + 4 * ((frame + 1) / 2); }
};

TEST_F(RotatingEmitterTaskTest, EmitsOnTheCircleAndFiresShorteningPairsAboutTheAngle) {
  const uint32_t handle = Emitter();
  EXPECT_EQ(RunUntilGone(handle, 200), 85);
  // Emissions every 12 frames; the last one's frame still fires its pair.
  EXPECT_EQ(Frames(sym::StartListedObject), (std::vector<int>{1, 13, 25, 37, 49, 61, 73, 85}));
  const auto spawns = Of(sym::StartListedObject);
  const uint32_t a = static_cast<uint32_t>(AngleAt(1));
  EXPECT_EQ(spawns[0].args, (Args{162, kCentreX + 512 * Sin(a), kCentreY + 512 * Sin(a + 128),
                                  spawns[0].args[3], static_cast<int32_t>(area_), AngleAt(1), 120, 0}));
  EXPECT_EQ(spawns[1].args[6], 128);  // +8 a spawn, at most 128
  EXPECT_EQ(Peek<int32_t>(area_ + 76), AngleAt(85));
  EXPECT_EQ(Peek<int32_t>(area_ + 80), 1);
  // Pairs at reloads 20, 17, 14, 11, 8, 8, ...
  std::vector<int> pair_frames;
  for (int f : {1, 22, 40, 55, 67, 76, 85}) pair_frames.insert(pair_frames.end(), {f, f});
  ASSERT_EQ(Frames(entries_), pair_frames);
  const int32_t speeds[] = {8, 16, 24, 32, 32, 32, 32};
  for (size_t i = 0; i < entries_.size(); ++i) {
    SCOPED_TRACE(i);
    const Entry& e = entries_[i];
    const int32_t angle = AngleAt(e.frame) + (i % 2 == 0 ? 96 : -96);
    EXPECT_EQ(e.kind, 33);
    EXPECT_EQ(e.x, kCentreX);
    EXPECT_EQ(e.y, kCentreY + 24 * kPx);
    EXPECT_EQ(e.speed, speeds[i / 2]);
    EXPECT_EQ(e.angle, angle & 0xFFFF);
    EXPECT_EQ(e.state, 2u);
    EXPECT_EQ(e.word_18, 4u);
    EXPECT_EQ(e.word_20, 20u);
    EXPECT_EQ(e.has_template, 1u);
    EXPECT_EQ(e.template_owner, object_);
  }
}

// The emitter's first emission and the launcher's first volley both hand
// their angle to the unit and start its part sequence only while it idles.
TEST_F(RotatingEmitterTaskTest, OnlyAnIdlePartSequenceIsStarted) {
  for (const bool launcher : {false, true}) {
    for (const auto& [state, starts] :
         std::vector<std::pair<int32_t, bool>>{{0, true}, {2, true}, {1, false}, {3, false}}) {
      SCOPED_TRACE(std::string(launcher ? "launcher, state " : "emitter, state ") + std::to_string(state));
      log_.clear();
      Poke<int32_t>(area_ + 6864, state);
      Poke<int32_t>(area_ + 76, 0);
      Poke<int32_t>(area_ + 80, 0);
      const uint32_t handle = launcher ? StartWith(sym::RotatingLauncherTask, 84, {{48, 216}}) : Emitter();
      Run(handle);
      EXPECT_EQ(Peek<int32_t>(area_ + 76), launcher ? 216 : AngleAt(1));
      EXPECT_EQ(Peek<int32_t>(area_ + 80), 1);
      const auto started = Of(sym::StartTask20);
      ASSERT_EQ(started.size(), starts ? 1u : 0u);
      if (starts) {
        EXPECT_EQ(started[0].args, (Args{static_cast<int32_t>(kSequenceManager),
                                         static_cast<int32_t>(Addr(sym::StartPartSequenceTask)), 0}));
      }
      Call<uint32_t>(sym::KillAllTasks30, manager_);
    }
  }
}

TEST_F(RotatingEmitterTaskTest, HeldFireOrAFullPoolPlacesNoBulletButTheTimersRunOn) {
  SetNoFire(true);
  uint32_t handle = Emitter();
  EXPECT_EQ(RunUntilGone(handle, 200), 85);
  EXPECT_TRUE(entries_.empty());
  EXPECT_TRUE(Of(sym::CopyBulletTemplate).empty());
  EXPECT_EQ(Of(sym::StartListedObject).size(), 8u);
  SetNoFire(false);
  pool_full_ = true;
  log_.clear();
  handle = Emitter();
  Run(handle);
  const auto copies = Of(sym::CopyBulletTemplate);
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_EQ(copies[0].args[0], 0);
}

// ---- the rotating launcher -------------------------------------------------------------

// The launcher as its starter leaves it, the objects' value from 116 so that
// its climb shows, and a +72 that the launcher's pairs must not read.
class RotatingLauncherTaskTest : public CommonShotTaskTest {
 protected:
  explicit RotatingLauncherTaskTest(const BuildDescriptor& build = kSelaNormalBuild) : CommonShotTaskTest(build) {}
  uint32_t Launcher(int32_t direction, int32_t step) {
    return StartWith(sym::RotatingLauncherTask, 84,
                     {{0, 64}, {4, 4}, {8, 2}, {12, 3}, {16, 60}, {24, 96}, {28, 12}, {32, 64}, {36, 3},
                      {48, direction}, {52, step}, {56, 19}, {60, 4}, {64, 116}, {72, 4}});
  }
};

TEST_F(RotatingLauncherTaskTest, TurnsLaunchesAndFiresPairsInSeriesWithLongPauses) {
  for (const auto& [direction, step] : std::vector<std::pair<int32_t, int32_t>>{{216, 1}, {296, -1}}) {
    SCOPED_TRACE(direction);
    log_.clear();
    entries_.clear();
    // The direction turns first in the 65th frame, then every 4th.
    const auto angle_at = [&](int frame) { return direction + (frame < 65 ? 0 : step * ((frame - 65) / 4 + 1)); };
    const uint32_t handle = Launcher(direction, step);
    EXPECT_EQ(RunUntilGone(handle, 400), 360);
    const auto launches = Of(sym::StartListedObject);
    ASSERT_EQ(launches.size(), 60u);
    const int32_t values[] = {116, 120, 124, 128, 128};
    for (size_t k = 0; k < launches.size(); ++k) {
      SCOPED_TRACE(k);
      const int frame = 65 + 5 * static_cast<int>(k);
      const auto a = static_cast<uint32_t>(angle_at(frame));
      EXPECT_EQ(launches[k].frame, frame);
      EXPECT_EQ(launches[k].args, (Args{162, kCentreX + 512 * Sin(a), kCentreY + 512 * Sin(a + 128),
                                        launches[k].args[3], static_cast<int32_t>(area_), angle_at(frame),
                                        values[std::min<size_t>(k, 4)], 1}));
    }
    EXPECT_EQ(Peek<int32_t>(area_ + 76), angle_at(360));
    // Three quick pairs, then series of five 4 frames apart, 13 frames
    // after the last pair of the series before.
    std::vector<int> pair_frames = {97, 101, 105};
    for (int start = 118; start < 360; start += 29) {
      for (int f = start; f <= start + 16 && f < 360; f += 4) pair_frames.push_back(f);
    }
    std::vector<int> entry_frames;
    for (int f : pair_frames) entry_frames.insert(entry_frames.end(), {f, f});
    ASSERT_EQ(Frames(entries_), entry_frames);
    for (size_t i = 0; i < entries_.size(); ++i) {
      SCOPED_TRACE(i);
      const Entry& e = entries_[i];
      EXPECT_EQ(e.kind, 19);
      EXPECT_EQ(e.x, kCentreX);
      EXPECT_EQ(e.y, kCentreY + 24 * kPx);
      EXPECT_EQ(e.speed, 4);
      EXPECT_EQ(e.angle, (angle_at(e.frame) + (i % 2 == 0 ? 80 : -80)) & 0xFFFF);
      EXPECT_EQ(e.state, 2u);
      EXPECT_EQ(e.word_18, 7u);
      EXPECT_EQ(e.word_20, 24u);
      EXPECT_EQ(e.template_owner, object_);
    }
  }
}

TEST_F(RotatingLauncherTaskTest, HeldFireDropsThePairsButNotTheLaunchesAndTheLastVolleyEndsTheTask) {
  SetNoFire(true);
  const uint32_t handle = StartWith(sym::RotatingLauncherTask, 84, {{16, 1}, {24, 0}, {48, 216}, {64, 116}});
  EXPECT_EQ(RunUntilGone(handle, 10), 1);
  EXPECT_TRUE(entries_.empty());
  EXPECT_TRUE(Of(sym::CopyBulletTemplate).empty());
  EXPECT_EQ(Of(sym::StartListedObject).size(), 1u);
  // A task started with no volleys left ends at its first volley.
  log_.clear();
  EXPECT_EQ(RunUntilGone(StartWith(sym::RotatingLauncherTask, 84, {{48, 216}}), 10), 1);
  EXPECT_EQ(Of(sym::StartListedObject).size(), 1u);
}

// ---- the turret burst ------------------------------------------------------------------

constexpr int32_t kPartX = 100 * kPx, kPartY = 120 * kPx;

class TurretBurstTaskTest : public CommonShotTaskTest {
 protected:
  TurretBurstTaskTest() {
    Poke<int32_t>(Part() + 8, kPartX);
    Poke<int32_t>(Part() + 12, kPartY);
    Poke<int32_t>(Part() + 88, 256);
    // A draw of 0..n gives n; the turn goes at most `step` units toward the
    // target.
    RegisterRoutine(ThisImage(), sym::RandomInt, [this](PPCContext& ctx, uint8_t*) {
      log_.push_back({frame_, Addr(sym::RandomInt), {static_cast<int32_t>(ctx.r3)}});
    });
    RegisterRoutine(ThisImage(), sym::TurnAngleToward, [](PPCContext& ctx, uint8_t*) {
      const auto target = static_cast<int32_t>(ctx.r3), current = static_cast<int32_t>(ctx.r4);
      const auto step = static_cast<int32_t>(ctx.r5);
      ctx.r3 = static_cast<uint32_t>(current + std::clamp(target - current, -step, step));
    });
    RegisterRoutine(ThisImage(), sym::GetNearestPlayerPosition, [this](PPCContext& ctx, uint8_t*) {
      log_.push_back({frame_, Addr(sym::GetNearestPlayerPosition), {static_cast<int32_t>(ctx.r4)}});
      Poke<int32_t>(static_cast<uint32_t>(ctx.r5), near_x_);
      ctx.r3 = found_;
    });
    RegisterRoutine(ThisImage(), sym::GetTaskWord30, [this](PPCContext& ctx, uint8_t*) { ctx.r3 = stop_; });
  }
  uint32_t Part() const { return area_ + 100 + 372; }
  uint32_t Turret() {
    return StartWith(sym::TurretBurstTask, 104,
                     {{0, 1}, {4, 2}, {12, 10 * kPx}, {16, 20 * kPx}, {32, 5}, {40, 1}, {48, 3}, {76, 41}, {80, 30},
                      {100, 6}});
  }
  // Runs the frames up to `last`, the part's mover reporting arrival from
  // frame 4 on, a frame after each move order; the results of the frames.
  std::vector<uint32_t> RunTo(uint32_t handle, int last) {
    std::vector<uint32_t> results;
    while (frame_ < last && Record30(handle) != 0) {
      if (frame_ >= 4 && Peek<int32_t>(Part() + 48) == 0) Poke<int32_t>(Part() + 48, 4);
      results.push_back(Run(handle));
    }
    Settle();
    return results;
  }
  int32_t MuzzleX(int32_t a) const { return kPartX + 512 * Sin(static_cast<uint32_t>(a)); }
  int32_t MuzzleY(int32_t a) const { return kPartY + 512 * Sin(static_cast<uint32_t>(a) + 128) + 8 * kPx; }

  int32_t near_x_ = 152 * kPx;
  uint32_t found_ = 1, stop_ = 0;
};

TEST_F(TurretBurstTaskTest, PlacesThePartThenFiresThreeSwungBurstsWithAFarPlayerShotAfterEach) {
  const uint32_t handle = Turret();
  const std::vector<uint32_t> results = RunTo(handle, 35);
  EXPECT_EQ(results, std::vector<uint32_t>(35, 1u));
  // The move, on frame 3 after the wait, to the offset and the drawn
  // jitter: the part record's move order (speed, target, pacing), which
  // the mover answers with 4 in the mode word the order cleared.
  EXPECT_EQ(Peek<int32_t>(Part() + 44), 16);
  EXPECT_EQ(Peek<int32_t>(Part() + 52), kAnchorX + 10 * kPx + 4 * 8 * kPx);
  EXPECT_EQ(Peek<int32_t>(Part() + 56), kAnchorY + 20 * kPx + 3 * 8 * kPx);
  EXPECT_EQ(Peek<int32_t>(Part() + 64), 4);
  // The part turns 2 units a frame toward the aim (420) except inside a
  // burst: bursts at facings 268, 280 and 292.
  struct Shot {
    int frame;
    int32_t muzzle, angle, speed;
    uint32_t state, word_18, word_20;
  };
  const Shot far = {0, 0, 48 + 344, 70, 2, 13, 8};
  std::vector<Shot> want;
  for (const auto& [frames, muzzle, angle] : std::vector<std::tuple<std::vector<int>, int32_t, int32_t>>{
           {{7, 9, 11}, 268, 268}, {{19, 21, 23}, 280 - 64, 280 - 12}, {{31, 33, 35}, 292 + 64, 292 + 12}}) {
    for (const int f : frames) want.push_back({f, muzzle, angle, 34, 0, 0, 0});
    Shot extra = far;
    extra.frame = frames.back();
    extra.muzzle = muzzle;
    want.push_back(extra);
  }
  ASSERT_EQ(entries_.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    const Entry& e = entries_[i];
    EXPECT_EQ(e.frame, want[i].frame);
    EXPECT_EQ(e.kind, 41);
    EXPECT_EQ(e.x, MuzzleX(want[i].muzzle));
    EXPECT_EQ(e.y, MuzzleY(want[i].muzzle));
    EXPECT_EQ(e.speed, want[i].speed);
    EXPECT_EQ(e.angle, want[i].angle);
    EXPECT_EQ(e.state, want[i].state);
    EXPECT_EQ(e.word_18, want[i].word_18);
    EXPECT_EQ(e.word_20, want[i].word_20);
    EXPECT_EQ(e.template_owner, object_);
  }
  EXPECT_EQ(Of(sym::GetNearestPlayerPosition)[0].args[0], static_cast<int32_t>(area_ + 8));
  // The cycle's end: a longer burst, the speed lowered to 24, a pause of
  // 12 and a new placement; the part stops tracking.
  EXPECT_EQ(BlockWord(handle, 8), 0);
  EXPECT_EQ(BlockWord(handle, 48), 4);
  EXPECT_EQ(BlockWord(handle, 80), 24);
  EXPECT_EQ(BlockWord(handle, 28), 12);
  EXPECT_EQ(Peek<int32_t>(Part() + 92), 0);
  // The next frame's move order clears the mode word the mover had set, so
  // the next bursts wait for the part to arrive again.
  EXPECT_EQ(Run(handle), 1u);
  EXPECT_EQ(BlockWord(handle, 8), 1);
  EXPECT_EQ(Peek<int32_t>(Part() + 48), 0);
  // The owner's stop word ends the task at the next cycle's end.
  stop_ = 1;
  Poke<int32_t>(Block(handle) + 80, 30);
  const std::vector<uint32_t> next = RunTo(handle, 200);
  EXPECT_EQ(Record30(handle), 0u);
  EXPECT_EQ(next.back(), 0u);
}

TEST_F(TurretBurstTaskTest, TheCarryingPathGivesExtraWordsAndANearPlayerGetsNoExtraShot) {
  Poke<int32_t>(area_ + 9108, 1);
  near_x_ = 152 * kPx - 1;
  const uint32_t handle = Turret();
  RunTo(handle, 35);
  ASSERT_EQ(entries_.size(), 9u);
  for (const Entry& e : entries_) {
    EXPECT_EQ(e.speed, 30 - 6 - 8);
    EXPECT_EQ(e.state, 2u);
    EXPECT_EQ(e.word_18, 1u);
    EXPECT_EQ(e.word_20, 28u);
  }
  EXPECT_EQ(BlockWord(handle, 96), 1);
  EXPECT_EQ(BlockWord(handle, 48), 3);
}

TEST_F(TurretBurstTaskTest, HeldFireKeepsTheTimingAndAPartThatNeverArrivesKeepsWaiting) {
  SetNoFire(true);
  uint32_t handle = Turret();
  RunTo(handle, 35);
  EXPECT_TRUE(entries_.empty());
  EXPECT_TRUE(Of(sym::CopyBulletTemplate).empty());
  EXPECT_EQ(BlockWord(handle, 8), 0);
  EXPECT_EQ(BlockWord(handle, 48), 4);
  Call<uint32_t>(sym::KillAllTasks30, manager_);
  SetNoFire(false);
  Poke<int32_t>(Part() + 48, 0);
  handle = Turret();
  for (int f = 0; f < 60; ++f) Run(handle);
  EXPECT_EQ(BlockWord(handle, 8), 1);
  EXPECT_EQ(Peek<int32_t>(Part() + 92), 1);
  EXPECT_TRUE(entries_.empty());
}

// ---- the burst shot -------------------------------------------------------------------

class BurstShotTaskTest : public CommonShotTaskTest {
 protected:
  explicit BurstShotTaskTest(const BuildDescriptor& build = kSelaNormalBuild) : CommonShotTaskTest(build) {
    unit_ = Alloc(16384);
    Poke<uint32_t>(object_ + 2304, unit_);
    SetUnit(kUnitX, kUnitY);
    SetWord(sym::EmitterShotSpeed, 7);  // the spawn speed level
    // A draw of 0..n gives n.
    RegisterRoutine(ThisImage(), sym::RandomInt, [](PPCContext&, uint8_t*) {});
  }
  void SetUnit(int32_t x, int32_t y) {
    Poke<int32_t>(unit_ + 14664, x);
    Poke<int32_t>(unit_ + 14668, y);
  }
  uint32_t Burst(int32_t mode, int32_t speed, int32_t side) {
    return StartWith(sym::BurstShotTask, 64,
                     {{0, mode}, {8, 12}, {12, 4}, {16, 2}, {24, 5}, {36, 100}, {40, 19}, {44, speed}, {48, 10}, {52, 77},
                      {56, side}});
  }
  static constexpr int32_t kUnitX = 80 * kPx, kUnitY = 150 * kPx;
  uint32_t unit_ = 0;
};

TEST_F(BurstShotTaskTest, FiresFiveVolleysInTheFirstVolleysDirectionWithASecondBulletEveryOtherVolley) {
  struct Case {
    const char* name;
    int32_t mode, speed, side;
    std::vector<int32_t> speeds;  // of the bullets in order
    int32_t reach;                // the spawn's x offset
  };
  const Case cases[] = {
      {"mode 1, from -20", 1, -20, 1, {-20, -18, -8, -16, -14, -4, -12}, 20 * kPx},
      {"mode 2, from 20, other side", 2, 20, -1, {20, 22, 32, 24, 24, 32, 24}, -36 * kPx},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    log_.clear();
    SetUnit(kUnitX, kUnitY);
    const uint32_t handle = Burst(k.mode, k.speed, k.side);
    // The target moves after the first volley: the burst keeps its first aim.
    int frame = 0;
    while (Record30(handle) != 0 && frame < 40) {
      EXPECT_EQ(Run(handle), 1u);
      frame = frame_;
      if (frame == 6) SetUnit(kUnitX + 3 * kPx, kUnitY);
    }
    EXPECT_EQ(frame, 18);  // the first volley 5 frames into the burst, then every 3
    EXPECT_EQ(Frames(sym::StartListedObject), (std::vector<int>{6, 9, 12, 15, 18}));
    const auto spawns = Of(sym::StartListedObject);
    EXPECT_EQ(spawns[0].args, (Args{194, kUnitX + k.reach, kUnitY - 44 * kPx, spawns[0].args[3], k.mode,
                                    100 + 4 * 8, 10 + 7 - 4, static_cast<int32_t>(object_)}));
    const int32_t aim = Aim(kUnitX, kUnitY - 68 * kPx);
    const auto shots = Of(sym::FireEnemyBullet);
    ASSERT_EQ(shots.size(), k.speeds.size());
    const std::vector<int> frames = {6, 9, 9, 12, 15, 15, 18};
    for (size_t i = 0; i < shots.size(); ++i) {
      SCOPED_TRACE(i);
      const bool second = i == 2 || i == 5;
      EXPECT_EQ(shots[i].frame, frames[i]);
      const int32_t x = i == 0 ? kUnitX : kUnitX + 3 * kPx;
      EXPECT_EQ(shots[i].args, (Args{static_cast<int32_t>(object_), 19, x, kUnitY - 68 * kPx, k.speeds[i], aim,
                                     k.mode + (second ? 4 : 3), 64, 0}));
    }
  }
}

TEST_F(BurstShotTaskTest, AModeOutsideZeroToFourSpawnsButFiresNothing) {
  const uint32_t handle = Burst(5, 0, 1);
  for (int f = 0; f < 18; ++f) Run(handle);
  EXPECT_EQ(Record30(handle), 0u);
  EXPECT_EQ(Of(sym::StartListedObject).size(), 5u);
  EXPECT_TRUE(Of(sym::FireEnemyBullet).empty());
}

// ---- without task memory, and the libraries ---------------------------------------------

// A worker without its block writes nothing and ends its task at once.
TEST_F(CommonShotTaskTest, WorkersWithoutTheirBlockWriteNothingAndEndTheirTask) {
  FillTaskMemory30();
  // (The turret burst is the part volleys' barrage worker, which ends its
  // task without a block as they all do.)
  for (const CodeSymbol worker :
       {sym::SwingStreamShotTask, sym::RotatingEmitterTask, sym::RotatingLauncherTask, sym::BurstShotTask}) {
    const uint32_t handle = Call<uint32_t>(sym::StartTask30, manager_, Addr(worker), Alloc(80));
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(Run(handle), 0u);
    EXPECT_EQ(Record30(handle), 0u);
  }
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(Peek<int32_t>(area_ + 56), 0);
  EXPECT_EQ(Peek<int32_t>(area_ + 80), 0);
}

class CommonShotTaskLibraryTest : public RotatingEmitterTaskTest,
                                  public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  CommonShotTaskLibraryTest() : RotatingEmitterTaskTest(*GetParam()) {}
};

TEST_P(CommonShotTaskLibraryTest, EveryLibraryButTheBaseCarriesThemWithTheFourthCharactersOwnPair) {
  const std::string library = BuildName({GetParam(), 0});
  const bool base = GetParam() == &kSelaRuzareraBuild;
  const bool vostik = library.find("vostik") != std::string::npos;
  // The swing stream stands at the emitter's sweeping volley worker.
  ASSERT_NE(ThisImage().RoutineOf(sym::SweepVolleyWorker), nullptr);
  EXPECT_EQ((ThisImage().RoutineOf(sym::SweepVolleyWorker) == &xrt::kit::Entry<&SwingStreamShotTask, &ThisImage>),
            !base);
  // The rotating emitter stands at the second sweeping turret's worker.
  ASSERT_NE(ThisImage().RoutineOf(sym::SweepingTurretWorkerB), nullptr);
  EXPECT_EQ((ThisImage().RoutineOf(sym::SweepingTurretWorkerB) == &xrt::kit::Entry<&RotatingEmitterTask, &ThisImage>),
            !base);
  // The rotating launcher stands at the first sweeping turret's worker,
  // which the base library keeps.
  ASSERT_NE(ThisImage().RoutineOf(sym::SweepingTurretWorker), nullptr);
  EXPECT_EQ((ThisImage().RoutineOf(sym::SweepingTurretWorker) == &xrt::kit::Entry<&RotatingLauncherTask, &ThisImage>),
            !base);
  // The turret burst is the roaming part's barrage worker, which the base
  // library has in its own form; the fourth character's libraries run a
  // worker of their own there (its fans are tested with the roaming gunner).
  EXPECT_NE(ThisImage().RoutineOf(sym::TurretBurstTask), nullptr);
  {
    SCOPED_TRACE("sweeping turret B, byte 0");
    // An earlier task leaves 6 at +72 of the memory that starter B takes
    // next; the starter writes no +72.
    const uint32_t earlier = StartWith(sym::GuestReturnOne, 88, {{72, 6}});
    const uint32_t memory = Block(earlier);
    Call<uint32_t>(sym::KillTask30, manager_, earlier);
    SetPlayers(false);
    const uint32_t handle = Launch(sym::SweepingTurretStarterB, {0});
    ASSERT_EQ(Block(handle), memory);
    for (int f = 0; f < 97; ++f) Run(handle);
    Settle();
    // The base worker holds its pairs back while the byte is 0; the
    // emitter fires its first one at frame 97, kind 19, speed 8, 96 (72)
    // either side of the swept angle, +20 the spacing less the 6.
    EXPECT_TRUE(Of(sym::FireEnemyBullet).empty());
    ASSERT_EQ(entries_.size(), base ? 0u : 2u);
    const int32_t side = vostik ? 72 : 96;
    for (size_t i = 0; i < entries_.size(); ++i) {
      const Entry& e = entries_[i];
      EXPECT_EQ((std::vector<int32_t>{e.frame, e.kind, e.speed, e.angle}),
                (std::vector<int32_t>{97, 19, 8, 216 + 9 + (i == 0 ? side : -side)}));
      EXPECT_EQ(e.word_20, vostik ? 8u : 18u);
    }
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    entries_.clear();
    log_.clear();
  }
  {
    SCOPED_TRACE("sweeping volley, byte 0");
    // The shared starter's block (speed word 8 - 18); the base worker's
    // first stream shot goes through the checked service 20 slower, the
    // swing stream takes it from the pool at the block's speed.
    Record(sym::FireEnemyBulletChecked, 7);
    Poke<uint32_t>(area_, object_);
    const uint32_t handle = Launch(sym::SweepVolleyStarter, {3, 9, 8});
    Run(handle);
    Settle();
    const auto checked = Of(sym::FireEnemyBulletChecked);
    ASSERT_EQ(checked.size(), base ? 1u : 0u);
    ASSERT_EQ(entries_.size(), base ? 0u : 1u);
    const int32_t speed = base ? checked[0].args[4] : entries_[0].speed;
    const int32_t kind = base ? checked[0].args[1] : entries_[0].kind;
    EXPECT_EQ((std::vector<int32_t>{kind, speed}), (std::vector<int32_t>{26, base ? -30 : -10}));
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    entries_.clear();
    log_.clear();
    SetPlayers(true);
  }
  if (base) return;
  Run(Emitter());
  Settle();
  ASSERT_EQ(entries_.size(), 2u);
  const int32_t side = vostik ? 72 : 96;
  EXPECT_EQ(entries_[0].angle, AngleAt(1) + side);
  EXPECT_EQ(entries_[1].angle, AngleAt(1) - side);
  for (const Entry& e : entries_) {
    EXPECT_EQ(e.word_18, vostik ? 7u : 4u);
    EXPECT_EQ(e.word_20, vostik ? 10u : 20u);
  }
  // The launcher's pair is the same in every library that carries it.
  entries_.clear();
  Run(StartWith(sym::RotatingLauncherTask, 84, {{0, 5}, {48, 216}, {56, 19}, {60, 4}, {72, 4}}));
  Settle();
  ASSERT_EQ(entries_.size(), 2u);
  EXPECT_EQ(entries_[0].angle, 296);
  EXPECT_EQ(entries_[1].angle, 136);
  for (const Entry& e : entries_) {
    EXPECT_EQ(e.word_18, 7u);
    EXPECT_EQ(e.word_20, 24u);
  }
}

class BurstShotTaskLibraryTest : public BurstShotTaskTest,
                                 public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  BurstShotTaskLibraryTest() : BurstShotTaskTest(*GetParam()) {}
};

TEST_P(BurstShotTaskLibraryTest, TheFourthCharactersBurstTurnsTowardTheAimAndFiresSlowerWords) {
  const bool base = GetParam() == &kSelaRuzareraBuild;
  const bool vostik = BuildName({GetParam(), 0}).find("vostik") != std::string::npos;
  // The burst shot runs at the G2C drop spawn volley's worker, and that
  // worker's starter fills the burst shot's block there.
  ASSERT_NE(ThisImage().RoutineOf(sym::G2CDropSpawnVolley), nullptr);
  EXPECT_EQ((ThisImage().RoutineOf(sym::BurstShotTask) == &xrt::kit::Entry<&BurstShotTask, &ThisImage>), !base);
  RegisterRoutine(ThisImage(), sym::GetTargetPlayerPosition, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0; });
  const uint32_t params = Alloc(80);
  for (const auto& [at, word] : {std::pair{0u, 5u}, {4u, 1u}, {8u, 3u}}) Poke<uint32_t>(params + at, word);
  const uint32_t started = Call<uint32_t>(sym::StartTask30, manager_, Addr(sym::G2CDropSpawnVolleyStarter), params);
  EXPECT_EQ(Run(started), 1u);
  EXPECT_EQ(Peek<uint32_t>(Record30(started) + offsetof(TaskRecord, routine)), Addr(sym::G2CDropSpawnVolley));
  const uint32_t block = Call<uint32_t>(sym::AllocTaskMemory30, manager_, started, 0u);
  EXPECT_EQ(Peek<int32_t>(block + 0), 3);
  EXPECT_EQ(Peek<int32_t>(block + 24), 5);
  EXPECT_EQ(Peek<int32_t>(block + 44), base ? -4 : -20);
  EXPECT_EQ(Peek<int32_t>(block + 56), base ? 80 : 1);
  Call<uint32_t>(sym::KillTask30, manager_, started);
  if (base) return;
  const uint32_t handle = Burst(1, -20, 1);
  for (int f = 0; f < 18; ++f) Run(handle);
  const auto shots = Of(sym::FireEnemyBullet);
  ASSERT_EQ(shots.size(), 7u);
  const int32_t aim = Aim(kUnitX, kUnitY - 68 * kPx);
  // The fourth character's direction: from 256 toward the aim, 2 a volley.
  const std::vector<int32_t> turned = {258, 260, 260, 262, 264, 264, 266};
  for (size_t i = 0; i < shots.size(); ++i) {
    EXPECT_EQ(shots[i].args[5], vostik ? turned[i] : aim) << i;
    EXPECT_EQ(shots[i].args[7], vostik ? 36 : 64) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, BurstShotTaskLibraryTest, ::testing::ValuesIn(AllBuilds()), BuildName);

INSTANTIATE_TEST_SUITE_P(Libraries, CommonShotTaskLibraryTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
