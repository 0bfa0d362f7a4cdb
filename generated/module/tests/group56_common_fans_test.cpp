// The group-5 and group-6 composites' fan workers, arm sweep and launch trio
// as the common build carries them, on the owner's real task manager with a
// pool of fire requests, a ramp sine table and the module's real seed word:
// each worker's frames as the requests (and listed objects) they make, the
// starters' blocks over dirty task memory, held fire, a full pool, the end
// request, and a row per library where the libraries differ.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "generated/module/objects/task_manager.h"
#include "generated/module/tests/request_pool_fixture.h"
#include "generated/module/tests/sub_task_fixture.h"

namespace orvane::module {
namespace sub_task_tests {
namespace {

constexpr int32_t kCentreX = 120 * kPx, kCentreY = 200 * kPx;  // group 5: work area +14664/+14668
constexpr int32_t kTipX = 90 * kPx, kTipY = 170 * kPx;         // group 6: arm tip, +8000/+8004
constexpr int32_t kBodyX = 70 * kPx, kBodyY = 150 * kPx;       // group 6: body, +8/+12
constexpr uint32_t kNoFire = 0;

using BlockWords = std::map<uint32_t, int32_t>;  // block offset -> value

uint16_t U16(int32_t v) { return static_cast<uint16_t>(v); }

class Group56Test : public WithRequestPool<SubTaskTest> {
 protected:
  explicit Group56Test(const BuildDescriptor& build = kSelaNormalBuild) : WithRequestPool<SubTaskTest>(build) {
    area_ = Alloc(16384);
    Poke<uint32_t>(object_ + 2304, area_);
    Poke<uint32_t>(area_, object_);  // the linked part: the unit's own record
    Poke<int32_t>(area_ + 8, kBodyX);
    Poke<int32_t>(area_ + 12, kBodyY);
    Poke<int32_t>(area_ + 8000, kTipX);
    Poke<int32_t>(area_ + 8004, kTipY);
    Poke<int32_t>(area_ + 14664, kCentreX);
    Poke<int32_t>(area_ + 14668, kCentreY);
    SetRampSine();
    SetPlayers(false);  // the common build never reads it
    SetSeed(kStarterSeed);
  }

  // Starts `worker` on a dirty block of `bytes` holding `words`.
  uint32_t StartOn(CodeSymbol worker, uint32_t bytes, const BlockWords& words) {
    DirtyTaskMemory();
    const uint32_t handle = Call<uint32_t>(sym::StartTask30, manager_, Addr(worker), Alloc(80));
    EXPECT_NE(handle, 0u);
    const uint32_t block = Call<uint32_t>(sym::AllocTaskMemory30, manager_, handle, bytes);
    for (const auto& [offset, value] : words) Poke<int32_t>(block + offset, value);
    return handle;
  }
  // Runs frames until the task is gone or `frames` have run; every request
  // made. `each` runs before every frame.
  template <typename Each = void (*)(int)>
  std::vector<PoolRequest> RunFor(
      uint32_t handle, int frames, Each each = [](int) {}) {
    std::vector<PoolRequest> all;
    ended_ = 0;
    for (int f = 0; f < frames && ended_ == 0; ++f) {
      each(frame_ + 1);
      DirtyStack();
      last_result_ = Run(handle);
      for (const PoolRequest& r : Collect(frame_)) all.push_back(r);
      if (Record30(handle) == 0) ended_ = frame_;
    }
    return all;
  }
  void SetStop(uint32_t handle) { Poke<uint16_t>(Record30(handle) + offsetof(TaskRecord, mark), 1); }

  int ended_ = 0;
  uint32_t last_result_ = 0;
};

struct Want {
  int frame;
  uint32_t kind;
  int32_t x, y;
  int16_t speed;
  uint16_t angle;
  uint16_t w16, w18, w20, w22, w24, w26, w28;
  bool fired;
};

// A fan of the worker's own: state 2, the pool's start words elsewhere.
Want OwnFan(int frame, uint32_t kind, int32_t x, int32_t y, int32_t speed, int32_t angle, int32_t n, int32_t s) {
  return {frame, kind, x, y, static_cast<int16_t>(speed), U16(angle), 0, U16(n), U16(s), 1, 0, 1, 0, false};
}
// A fan through the firing service with its extra word.
Want ServiceFan(int frame, uint32_t kind, int32_t x, int32_t y, int32_t speed, int32_t angle, int32_t n, int32_t s,
                int32_t extra) {
  return {frame, kind, x, y, static_cast<int16_t>(speed), U16(angle), U16(extra), U16(n), U16(s), 1, 0, 1, 0, true};
}

void Expect(const std::vector<PoolRequest>& got, const std::vector<Want>& want, uint32_t owner) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    const PoolRequest& r = got[i];
    const Want& w = want[i];
    EXPECT_EQ(r.frame, w.frame);
    EXPECT_EQ(r.kind, w.kind);
    EXPECT_EQ(r.x, w.x);
    EXPECT_EQ(r.y, w.y);
    EXPECT_EQ(r.v12, w.speed);
    EXPECT_EQ(r.angle, w.angle);
    EXPECT_EQ(r.state, 2);
    EXPECT_EQ(r.w16, w.w16);
    EXPECT_EQ(r.w18, w.w18);
    EXPECT_EQ(r.w20, w.w20);
    EXPECT_EQ(r.w22, w.w22);
    EXPECT_EQ(r.w24, w.w24);
    EXPECT_EQ(r.w26, w.w26);
    EXPECT_EQ(r.w28, w.w28);
    EXPECT_EQ(r.owner, owner);
    EXPECT_EQ(r.fired, w.fired);
  }
}

// ---- the mirrored fan pair ----------------------------------------------------------

// The starter's block, with the extra fan on and its side counter at 0.
BlockWords MirroredPairWords(int32_t bursts, int32_t extra) {
  return {{4, 24},      {8, 2},  {12, 0},     {16, 4},  {20, 0},  {24, 3}, {28, 0},
          {32, bursts}, {36, 0}, {40, 256},   {44, 18}, {48, -4}, {52, 0}, {56, 3},
          {60, 40},     {64, 1}, {68, extra}, {72, 0},  {76, 2},  {80, 2}, {84, 0}};
}

class MirroredFanPairForms : public Group56Test {};

// Two bursts: the first starts in call 25 with volleys on 26, 31 and 36,
// the second 3 frames after it ends with four volleys from 44; the extra
// fan comes on the task's first volley and every third after it, right
// point first; the task ends with the second burst.
TEST_F(MirroredFanPairForms, FiresMirroredBurstsThatGrowAndEnds) {
  const uint32_t handle = StartOn(sym::MirroredFanPairWorker, 88, MirroredPairWords(2, 1));
  const auto got = RunFor(handle, 200);
  EXPECT_EQ(ended_, 59);
  EXPECT_EQ(last_result_, 1u);
  const int32_t y = kCentreY - 72 * kPx;
  const int32_t a1 = Aim(kCentreX, y);
  std::vector<Want> want;
  const int frames[2][4] = {{26, 31, 36, 0}, {44, 49, 54, 59}};
  int volley = 0;
  for (int burst = 0; burst < 2; ++burst) {
    for (int v = 0; v < 3 + burst; ++v, ++volley) {
      const int32_t speed = -4 + 4 * v, n = 3 + burst;
      want.push_back(OwnFan(frames[burst][v], 18, kCentreX + 8 * kPx, y, speed, -a1, n, 40));
      want.push_back(OwnFan(frames[burst][v], 18, kCentreX - 8 * kPx, y, speed, a1, n, 40));
      if (volley % 3 == 0) {
        const int32_t x = (volley / 3) % 2 == 0 ? kCentreX + 8 * kPx : kCentreX - 8 * kPx;
        want.push_back(ServiceFan(frames[burst][v], 19, x, y, -10, a1, 9, 24, 1));
      }
    }
  }
  Expect(got, want, object_);
}

// Held fire and a full pool: no requests, but the bursts run on (the
// speeds, the extra fan's counters and the bursts left as if fired).
TEST_F(MirroredFanPairForms, HeldFireAndAFullPoolStillCount) {
  for (const bool held : {true, false}) {
    SCOPED_TRACE(held);
    SetWord(sym::NoFireTimer, held ? 1 : kNoFire);
    room_ = held ? 1000 : 0;
    const uint32_t handle = StartOn(sym::MirroredFanPairWorker, 88, MirroredPairWords(3, 1));
    frame_ = 0;
    EXPECT_TRUE(RunFor(handle, 36).empty());
    EXPECT_EQ(BlockWord(handle, 48), 8);  // three volleys' speed steps
    EXPECT_EQ(BlockWord(handle, 24), 4);  // one volley more
    EXPECT_EQ(BlockWord(handle, 56), 4);  // one bullet more
    EXPECT_EQ(BlockWord(handle, 32), 2);  // a burst done
    EXPECT_EQ(BlockWord(handle, 84), 1);  // one extra fan
    EXPECT_EQ(BlockWord(handle, 72), 0);  // two volleys since it
    Call(sym::KillTask30, manager_, handle);
  }
  SetWord(sym::NoFireTimer, kNoFire);
}

// Without the parameter's extra fan its counters never move.
TEST_F(MirroredFanPairForms, NoExtraFanWithoutTheParameter) {
  const uint32_t handle = StartOn(sym::MirroredFanPairWorker, 88, MirroredPairWords(1, 0));
  const auto got = RunFor(handle, 200);
  EXPECT_EQ(ended_, 36);
  EXPECT_EQ(got.size(), 6u);
  for (const PoolRequest& r : got) EXPECT_FALSE(r.fired);
}

class MirroredFanPairLibraries : public Group56Test, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  MirroredFanPairLibraries() : Group56Test(*GetParam()) { SetPlayers(true); }
};

// The task's first volley in each library (the player-state byte set, so
// the base library fires the same fans): the base library's main fans go
// through the firing service and its extra fan starts from the left point;
// the common build makes its main fans itself and starts from the right.
TEST_P(MirroredFanPairLibraries, FirstVolleyPerLibrary) {
  const bool base = GetParam() == &kSelaRuzareraBuild;
  const uint32_t handle = StartOn(sym::MirroredFanPairWorker, 88, MirroredPairWords(1, 1));
  const auto got = RunFor(handle, 26);
  const int32_t y = kCentreY - 72 * kPx, a = Aim(kCentreX, y);
  const int32_t right = kCentreX + 8 * kPx, left = kCentreX - 8 * kPx;
  std::vector<Want> want;
  if (base) {
    want = {ServiceFan(26, 18, right, y, -4, -a, 3, 40, 0), ServiceFan(26, 18, left, y, -4, a, 3, 40, 0),
            ServiceFan(26, 19, left, y, -10, a, 9, 24, 1)};
  } else {
    want = {OwnFan(26, 18, right, y, -4, -a, 3, 40), OwnFan(26, 18, left, y, -4, a, 3, 40),
            ServiceFan(26, 19, right, y, -10, a, 9, 24, 1)};
  }
  Expect(got, want, object_);
}

INSTANTIATE_TEST_SUITE_P(Libraries, MirroredFanPairLibraries, ::testing::ValuesIn(AllBuilds()));

// ---- the swinging line spawns ----------------------------------------------------------

class SwingLineSpawnForms : public Group56Test {
 protected:
  int32_t Swing(int frame) const { return 256 + ((15 * Sin(static_cast<uint32_t>(4 * frame))) >> 10); }
};

// The first burst starts in call 1 and fires 10 volleys 9 frames apart, each
// a listed object near the aim and a line of 2 bullets along the swing; it
// fires while fire is held. The second burst's first volley comes after a
// wait of 65 frames, with lines of 3 from speed 8.
TEST_F(SwingLineSpawnForms, LinesAndObjectsAlongTheSwingEvenWhileFireIsHeld) {
  SetWord(sym::NoFireTimer, 1);
  const uint32_t handle =
      StartOn(sym::SwingLineSpawnWorker, 68,
              {{4, 0}, {8, 64}, {12, 0}, {16, 8}, {20, 0}, {24, 10}, {32, 2}, {44, 19}, {48, -8}, {56, 2}, {64, 0}});
  const auto got = RunFor(handle, 157);
  SetWord(sym::NoFireTimer, kNoFire);
  EXPECT_EQ(ended_, 0);
  const int32_t y = kCentreY - 72 * kPx;
  std::vector<Want> want;
  std::vector<int> frames;
  for (int k = 0; k < 10; ++k) frames.push_back(2 + 9 * k);
  for (const int f : frames) {
    want.push_back({f, 19, kCentreX, y, -8, U16(Swing(f)), 0, 1, 0, 1, 0, 2, U16(-4), false});
  }
  want.push_back({157, 19, kCentreX, y, 8, U16(Swing(157)), 0, 1, 0, 1, 0, 3, U16(-4), false});
  frames.push_back(157);
  Expect(got, want, object_);

  // The listed objects: type 195 at the gun, their angle aim + 2 (r - 8)
  // and parameter 48 + r' from two draws each, the swing and the owner.
  const auto spawns = Of(sym::StartListedObject);
  ASSERT_EQ(spawns.size(), frames.size());
  HostSeed seed{kStarterSeed};
  const int32_t aim = Aim(kCentreX, y);
  for (size_t i = 0; i < frames.size(); ++i) {
    SCOPED_TRACE(i);
    const Args& s = spawns[i].args;
    EXPECT_EQ(spawns[i].frame, frames[i]);
    EXPECT_EQ(s[0], 195);
    EXPECT_EQ(s[1], kCentreX);
    EXPECT_EQ(s[2], y);
    const int32_t r = static_cast<int32_t>(seed.Int(16)), r2 = static_cast<int32_t>(seed.Int(24));
    EXPECT_EQ(s[4 + 0], 0);  // the owner word is written after the start
    EXPECT_EQ(s[4 + 3], 0);
    EXPECT_EQ(s[4 + 4], aim + 2 * (r - 8));
    EXPECT_EQ(s[4 + 5], 48 + r2);
    EXPECT_EQ(s[4 + 6], Swing(frames[i]));
    EXPECT_EQ(s[4 + 7], static_cast<int32_t>(object_));
  }
  EXPECT_EQ(Seed(), seed.seed);
}

// The bursts' growth: volleys 10, 20, 30, 30; bullets per line 2, 3, 4, 4;
// the volley reload 8, 4, 0, 0; the speed 16 more each burst.
TEST_F(SwingLineSpawnForms, BurstsGrowToTheirLimitsAndTheTaskEnds) {
  const uint32_t handle =
      StartOn(sym::SwingLineSpawnWorker, 68,
              {{4, 0}, {8, 64}, {12, 0}, {16, 8}, {20, 0}, {24, 10}, {32, 4}, {44, 19}, {48, -8}, {56, 2}, {64, 0}});
  std::vector<std::vector<int32_t>> ends;
  int32_t last = 0;
  RunFor(handle, 3000, [&](int) {
    if (Record30(handle) == 0) return;
    const int32_t left = BlockWord(handle, 32);
    if (left != last && left != 4)
      ends.push_back({BlockWord(handle, 24), BlockWord(handle, 56), BlockWord(handle, 16), BlockWord(handle, 48)});
    last = left;
  });
  const std::vector<std::vector<int32_t>> want = {{20, 3, 4, 8}, {30, 4, 0, 24}, {30, 4, 0, 40}};
  EXPECT_EQ(ends, want);
  EXPECT_NE(ended_, 0);
  EXPECT_EQ(last_result_, 1u);
}

// The single-shot sister: one plain request a volley along the swing, at
// the line's times, speed 0 in the first burst and 8 in the second.
TEST_F(SwingLineSpawnForms, SingleShotsAlongTheSwing) {
  const uint32_t handle =
      StartOn(sym::SwingShotSpawnWorker, 68,
              {{4, 0}, {8, 64}, {12, 0}, {16, 8}, {20, 0}, {24, 10}, {32, 2}, {44, 19}, {48, 0}, {56, 1}, {64, 0}});
  const auto got = RunFor(handle, 157);
  std::vector<int> frames;
  for (int k = 0; k < 10; ++k) frames.push_back(2 + 9 * k);
  frames.push_back(157);
  ASSERT_EQ(got.size(), frames.size());
  EXPECT_EQ(Of(sym::StartListedObject).size(), frames.size());
  for (size_t i = 0; i < frames.size(); ++i) {
    SCOPED_TRACE(i);
    const PoolRequest& r = got[i];
    EXPECT_EQ(r.frame, frames[i]);
    EXPECT_EQ(r.kind, 19u);
    EXPECT_EQ(r.x, kCentreX);
    EXPECT_EQ(r.y, kCentreY - 72 * kPx);
    EXPECT_EQ(r.v12, i < 10 ? 0 : 8);
    EXPECT_EQ(r.angle, U16(Swing(frames[i])));
    EXPECT_EQ(r.state, 1);
    EXPECT_EQ(r.owner, object_);
    EXPECT_FALSE(r.fired);
  }
}

// The two swing starters' blocks (with 2 bursts) but for their drawn side:
// the first bullet's speed and the bullets per line differ.
BlockWords SwingStarterWords(int32_t speed, int32_t per_line) {
  return {{4, 0},  {8, 64},   {12, 0},  {16, 8},      {20, 0}, {24, 10},       {28, 0}, {32, 2},
          {36, 2}, {40, 256}, {44, 19}, {48, speed}, {52, 0}, {56, per_line}, {64, 0}};
}

// The arm's two series' blocks as their starters write them, with the
// bursts and the fan width from the parameter words.
BlockWords FanGroupWords(int32_t bursts, int32_t width) {
  return {{0, 16},     {4, 4},   {8, 0},  {12, 5},      {16, 0},  {20, 4},   {24, 0},
          {28, width}, {32, 44}, {36, 0}, {40, bursts}, {44, 61}, {48, -22}, {52, -22}};
}
BlockWords OpeningDoubleFanWords(int32_t bursts, int32_t width) {
  return {{0, 0},      {4, 4},   {8, 0},  {12, 3},      {16, 0},  {20, 5},  {24, 0},
          {28, width}, {32, 32}, {36, 0}, {40, bursts}, {44, 33}, {48, -4}, {52, -4}};
}

// The starters over dirty task memory: each block with its one draw (bit 16
// or bit 24 of the stepped seed, as a sign or as the side counter) or none,
// the worker switched in and the owner's target left alone or flipped.
struct SwingStarterRow {
  const char* name;
  CodeSymbol starter, worker;
  BlockWords words;    // every word but the drawn one
  uint32_t drawn;      // the drawn word's offset
  int bit;             // -1: the starter draws nothing
  bool sign;           // -1 for a set bit, else 1; otherwise the bit itself
  bool flips = false;  // the owner's target word goes from 0 to 1
};

class Group56Starters : public Group56Test, public ::testing::WithParamInterface<SwingStarterRow> {};

TEST_P(Group56Starters, FillTheirBlocks) {
  const SwingStarterRow& row = GetParam();
  DirtyTaskMemory();
  Poke<uint32_t>(object_ + 8, 0);
  const uint32_t handle = Launch(row.starter, {2, 3});
  EXPECT_EQ(starter_result_, 1u);
  EXPECT_EQ(Peek<uint32_t>(Record30(handle) + offsetof(TaskRecord, routine)), Addr(row.worker));
  EXPECT_EQ(Peek<uint32_t>(object_ + 8), row.flips ? 1u : 0u);
  HostSeed seed{kStarterSeed};
  BlockWords want = row.words;
  if (row.bit >= 0) {
    seed.Next();
    const int32_t bit = static_cast<int32_t>((seed.seed >> row.bit) & 1);
    want[row.drawn] = row.sign ? (bit != 0 ? -1 : 1) : bit;
  }
  EXPECT_EQ(Seed(), seed.seed);
  for (const auto& [offset, value] : want) {
    SCOPED_TRACE(offset);
    EXPECT_EQ(BlockWord(handle, offset), value);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Starters, Group56Starters,
    ::testing::Values(SwingStarterRow{"SwingShot",
                                      sym::SwingShotSpawnStarter,
                                      sym::SwingShotSpawnWorker,
                                      SwingStarterWords(0, 1),
                                      60,
                                      16,
                                      true},
                      SwingStarterRow{"SwingLine",
                                      sym::SwingLineSpawnStarter,
                                      sym::SwingLineSpawnWorker,
                                      SwingStarterWords(-8, 2),
                                      60,
                                      24,
                                      true},
                      SwingStarterRow{"SideFan",
                                      sym::AlternatingSideFanStarter,
                                      sym::AlternatingSideFanWorker,
                                      {{4, 16},
                                       {8, 4},
                                       {12, 0},
                                       {16, 4},
                                       {20, 0},
                                       {24, 4},
                                       {28, 1},
                                       {32, 4},
                                       {36, 4},
                                       {40, 256},
                                       {52, 19},
                                       {56, -8},
                                       {60, 0},
                                       {64, 1},
                                       {68, 24},
                                       {80, 0}},
                                      72,
                                      24,
                                      false},
                      // The arm's two series, with the player-state byte
                      // clear: the byte-set values, the aim, +36 and +52
                      // written too.
                      SwingStarterRow{"FanGroups",
                                      sym::FanGroupBurstStarter,
                                      sym::FanGroupBurstWorker,
                                      FanGroupWords(2, 3),
                                      0,
                                      -1,
                                      false,
                                      true},
                      SwingStarterRow{"OpeningDoubleFans",
                                      sym::OpeningDoubleFanStarter,
                                      sym::OpeningDoubleFanWorker,
                                      OpeningDoubleFanWords(2, 3),
                                      0,
                                      -1,
                                      false,
                                      true}),
    [](const ::testing::TestParamInfo<SwingStarterRow>& info) { return info.param.name; });

// ---- the alternating side guns ------------------------------------------------------------

BlockWords SideFanWords(int32_t side) {
  return {{4, 16},   {8, 4},   {12, 0},  {16, 4}, {20, 0}, {24, 4},  {28, 1},    {32, 4}, {36, 4},
          {40, 256}, {52, 19}, {56, -8}, {60, 0}, {64, 1}, {68, 24}, {72, side}, {80, 0}};
}

class AlternatingSideFanForms : public Group56Test {};

// The first burst starts in call 17: four one-bullet volleys 5 frames apart
// from the starting side's gun, aimed from that gun once; the next burst,
// from the other gun, starts 5 frames after the last volley. An end request
// made during the second burst ends the task at that burst's end (0).
TEST_F(AlternatingSideFanForms, BurstsAlternateGunsAndEndOnRequest) {
  for (const int32_t side : {0, 1}) {
    SCOPED_TRACE(side);
    frame_ = 0;
    const uint32_t handle = StartOn(sym::AlternatingSideFanWorker, 84, SideFanWords(side));
    const auto got = RunFor(handle, 200, [&](int f) {
      if (f == 44) SetStop(handle);
    });
    EXPECT_EQ(ended_, 58);
    EXPECT_EQ(last_result_, 0u);
    const int32_t y = kCentreY + 41 * kPx;
    std::vector<Want> want;
    for (int burst = 0; burst < 2; ++burst) {
      const int32_t x = ((side + burst) & 1) == 0 ? kCentreX + 45 * kPx : kCentreX - 45 * kPx;
      for (int v = 0; v < 4; ++v) want.push_back(OwnFan(18 + 25 * burst + 5 * v, 19, x, y, -8, Aim(x, y), 1, 24));
    }
    Expect(got, want, object_);
  }
}

// A step's end (after 4 bursts): 5 bursts a step, fans of 2 and a wait 32
// longer; the count stops at 3 and the step at 6 bursts.
TEST_F(AlternatingSideFanForms, StepsGrowToTheirLimits) {
  const uint32_t handle = StartOn(sym::AlternatingSideFanWorker, 84, SideFanWords(0));
  std::vector<std::vector<int32_t>> steps;
  int32_t last = 4;
  RunFor(handle, 4000, [&](int) {
    const int32_t left = BlockWord(handle, 32);
    if (left > last) steps.push_back({BlockWord(handle, 36), BlockWord(handle, 64), BlockWord(handle, 4)});
    last = left;
  });
  ASSERT_GE(steps.size(), 4u);
  const std::vector<std::vector<int32_t>> want = {{5, 2, 36}, {6, 3, 36}, {6, 3, 36}, {6, 3, 36}};
  EXPECT_EQ(std::vector<std::vector<int32_t>>(steps.begin(), steps.begin() + 4), want);
}

// ---- the arm's shot series ----------------------------------------------------------------

class ArmSeriesForms : public Group56Test, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  ArmSeriesForms() : Group56Test(*GetParam()) {}
  int32_t Packing() const { return GetParam()->group56_fan_forms == Group56FanFormVersion::kAmbrel ? 2 : 3; }
};

// Fan groups: the first burst starts in call 17 with volleys 6 frames apart,
// the opening one n - 1 groups of 13 packed bullets (2 apart in the third
// character's libraries, else 3), the later ones n-way fans; after the last
// volley one bullet wider and 3 faster, and the next burst 5 frames later
// (its first volley when the volley countdown next runs out, at 47).
TEST_P(ArmSeriesForms, FanGroupsOpenEachBurst) {
  const uint32_t handle = StartOn(sym::FanGroupBurstWorker, 56, FanGroupWords(2, 3));
  const auto got = RunFor(handle, 200);
  EXPECT_EQ(ended_, 65);
  EXPECT_EQ(last_result_, 0u);
  const int32_t y = kTipY - 8 * kPx, aim = Aim(kTipX, kTipY);
  std::vector<Want> want;
  for (int burst = 0; burst < 2; ++burst) {
    const int32_t n = 3 + burst, speed = -22 + 3 * burst;
    const int first = 18 + 29 * burst;
    want.push_back({first, 61, kTipX, y, static_cast<int16_t>(speed), U16(aim), 0, 13, U16(Packing()), U16(n - 1), 44,
                    1, 0, false});
    for (int v = 1; v < 4; ++v) want.push_back(OwnFan(first + 6 * v, 61, kTipX, y, speed, aim, n, 44));
  }
  Expect(got, want, object_);
}

// The opening double fan: the burst's aim from the tip with an even error
// of at most 16 from one draw, five volleys 4 frames apart from call 2; the
// opening one adds a fan one wider and 12 slower.
TEST_P(ArmSeriesForms, OpeningDoubleFanAddsASlowerWiderFan) {
  const uint32_t handle = StartOn(sym::OpeningDoubleFanWorker, 56, OpeningDoubleFanWords(1, 2));
  const auto got = RunFor(handle, 100);
  EXPECT_EQ(ended_, 18);
  EXPECT_EQ(last_result_, 0u);
  HostSeed seed{kStarterSeed};
  const int32_t aim = Aim(kTipX, kTipY) + 2 * (static_cast<int32_t>(seed.Int(16)) - 8);
  EXPECT_EQ(Seed(), seed.seed);
  const int32_t y = kTipY - 8 * kPx;
  std::vector<Want> want = {OwnFan(2, 33, kTipX, y, -16, aim, 3, 32)};
  for (int v = 0; v < 5; ++v) want.push_back(OwnFan(2 + 4 * v, 33, kTipX, y, -4, aim, 2, 32));
  Expect(got, want, object_);
}

INSTANTIATE_TEST_SUITE_P(Libraries, ArmSeriesForms, ::testing::ValuesIn(CommonBuilds()));

// ---- the arm sweep ----------------------------------------------------------------------------

class ArmSweepForms : public Group56Test, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  ArmSweepForms() : Group56Test(*GetParam()) { SetPlayers(true); }
  Group56FanFormVersion Version() const { return GetParam()->group56_fan_forms; }
};

// The first shot of each library: the base library's three streams through
// the firing service (the set byte's), the common build's three of its own,
// the third character's two at spacing 2; the wide fan through the service.
TEST_P(ArmSweepForms, FirstShotPerLibrary) {
  const uint32_t handle = StartOn(
      sym::SweepingTripleStreamWorker, 76,
      {{0, 0}, {4, 4}, {8, 0}, {12, 4}, {16, 0}, {20, 3}, {24, 256}, {28, 0}, {32, 1}, {36, 1}, {40, 1}, {44, 2}});
  const auto got = RunFor(handle, 1);
  const int32_t y = kTipY - 4 * kPx;
  std::vector<Want> want;
  const Group56FanFormVersion v = Version();
  const std::vector<int32_t> speeds =
      v == Group56FanFormVersion::kAmbrel ? std::vector<int32_t>{-20, -10} : std::vector<int32_t>{-30, -20, -10};
  for (const int32_t s : speeds) {
    if (v == Group56FanFormVersion::kBase) {
      want.push_back(ServiceFan(1, 59, kTipX, y, s, 256, 2, 4, 0));
    } else {
      want.push_back(OwnFan(1, 59, kTipX, y, s, 256, 2, v == Group56FanFormVersion::kAmbrel ? 2 : 4));
    }
  }
  want.push_back(ServiceFan(1, 15, kTipX, kTipY - 8 * kPx, -34, 256, 9, 45, 1));
  Expect(got, want, object_);
}

INSTANTIATE_TEST_SUITE_P(Libraries, ArmSweepForms, ::testing::ValuesIn(AllBuilds()));

class ArmSweepFrames : public Group56Test {
 protected:
  uint32_t StartSweep(int32_t step, int32_t aim, int32_t reversals) {
    return StartOn(sym::SweepingTripleStreamWorker, 76,
                   {{0, 0},
                    {4, 4},
                    {8, 0},
                    {12, 4},
                    {16, 0},
                    {20, step},
                    {24, aim},
                    {28, 0},
                    {32, reversals},
                    {36, reversals},
                    {40, 1},
                    {44, 2}});
  }
};

// The starter over dirty task memory, one draw for the sweep's direction,
// the aim from the tip, the owner's target flipped.
TEST_F(ArmSweepFrames, StarterFillsItsBlock) {
  const uint32_t handle =
      LaunchStarter(sym::SweepingTripleStreamStarter, sym::SweepingTripleStreamWorker, {5}, false, 1, 1);
  HostSeed seed{kStarterSeed};
  const int32_t step = (seed.Next() & 1) != 0 ? -3 : 3;
  const BlockWords want = {{0, 0},  {4, 4},  {8, 0},  {12, 4}, {16, 0}, {20, step}, {24, Aim(kTipX, kTipY)},
                           {28, 0}, {32, 5}, {36, 5}, {40, 1}, {44, 2}};
  for (const auto& [offset, value] : want) {
    SCOPED_TRACE(offset);
    EXPECT_EQ(BlockWord(handle, offset), value);
  }
}

// Shots every 5 frames on the aim plus the sweep; the arm asked for the
// fire's angle within 192..320; the first reversal at the 32nd frame, with
// a fresh aim; one reversal ends the task there (0).
TEST_F(ArmSweepFrames, SweepsTurnsTheArmAndEndsAtItsReversals) {
  const uint32_t handle = StartSweep(3, 200, 1);
  std::vector<int32_t> arm;
  const auto got = RunFor(handle, 100, [&](int f) {
    if (f > 1) arm.push_back(Peek<int32_t>(area_ + 56));
  });
  arm.push_back(Peek<int32_t>(area_ + 56));
  EXPECT_EQ(ended_, 32);
  EXPECT_EQ(last_result_, 0u);
  EXPECT_EQ(Peek<int32_t>(area_ + 60), 3);
  ASSERT_EQ(arm.size(), 32u);
  for (int f = 1; f <= 32; ++f) EXPECT_EQ(arm[f - 1], std::clamp(200 + 3 * f, 192, 320)) << f;
  ASSERT_EQ(got.size(), 7u * 4u);
  for (size_t i = 0; i < got.size(); ++i) {
    const int shot = static_cast<int>(i / 4);
    EXPECT_EQ(got[i].frame, 1 + 5 * shot);
    EXPECT_EQ(got[i].angle, U16(200 + 3 * 5 * shot));
  }
}

// Below 192 and above 320 the arm is held at the limit while the fire goes
// on along the unclamped angle; held fire fires nothing, the sweep runs on.
TEST_F(ArmSweepFrames, ArmHeldAtItsLimitsAndHeldFire) {
  struct Row {
    int32_t aim, step, arm;
  };
  for (const Row& row : {Row{10, 3, 192}, Row{400, -3, 320}}) {
    SCOPED_TRACE(row.aim);
    SetWord(sym::NoFireTimer, 1);
    const uint32_t handle = StartSweep(row.step, row.aim, 3);
    const auto got = RunFor(handle, 10);
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(Peek<int32_t>(area_ + 56), row.arm);
    EXPECT_EQ(BlockWord(handle, 16), 10 * row.step);
    Call(sym::KillTask30, manager_, handle);
  }
  SetWord(sym::NoFireTimer, kNoFire);
}

// With no linked part (work area word 0 is 0) nothing is turned and the
// sweep goes on.
TEST_F(ArmSweepFrames, NoLinkedPartTurnsNothing) {
  Poke<uint32_t>(area_, 0);
  Poke<int32_t>(area_ + 56, 77);
  const uint32_t handle = StartSweep(3, 256, 1);
  RunFor(handle, 5);
  EXPECT_EQ(Peek<int32_t>(area_ + 56), 77);
  EXPECT_EQ(BlockWord(handle, 16), 15);
}

// ---- the launch trio -------------------------------------------------------------------------

class LaunchTrioForms : public Group56Test {};

TEST_F(LaunchTrioForms, StarterFillsItsBlock) {
  const uint32_t handle = LaunchStarter(sym::TripleObjectVolleyStarter, sym::TripleObjectVolleyWorker, {}, false, 0, 1);
  HostSeed seed{kStarterSeed};
  const int32_t bit = static_cast<int32_t>(seed.Next() & 1);
  const BlockWords want = {{0, 0}, {4, 80}, {8, 0}, {12, 168}, {16, 0}, {20, 2}, {28, bit}};
  for (const auto& [offset, value] : want) {
    SCOPED_TRACE(offset);
    EXPECT_EQ(BlockWord(handle, offset), value);
  }
}

// The wait runs out in call 1, the first volley comes in call 2 and then
// every 169 frames, for good: three objects of type 10 at (x - 14, y + 16)
// aimed from there, with parity bits p, 1 - p, p and the three triples.
TEST_F(LaunchTrioForms, ThreeObjectsEveryVolleyForGood) {
  const uint32_t handle =
      StartOn(sym::TripleObjectVolleyWorker, 32, {{0, 0}, {4, 80}, {8, 0}, {12, 168}, {16, 0}, {20, 2}, {28, 1}});
  RunFor(handle, 2 + 169 * 3);
  EXPECT_EQ(ended_, 0);
  const auto spawns = Of(sym::StartListedObject);
  ASSERT_EQ(spawns.size(), 12u);
  const int32_t x = kBodyX - 14 * kPx, y = kBodyY + 16 * kPx;
  const int32_t triples[3][3] = {{624, 16, 15}, {416, 11, 10}, {208, 6, 5}};
  for (size_t i = 0; i < spawns.size(); ++i) {
    SCOPED_TRACE(i);
    const Args& s = spawns[i].args;
    EXPECT_EQ(spawns[i].frame, 2 + 169 * static_cast<int>(i / 3));
    EXPECT_EQ(s[0], 10);
    EXPECT_EQ(s[1], x);
    EXPECT_EQ(s[2], y);
    const Args want = {0,
                       0,
                       0,
                       8,
                       Aim(x, y),
                       static_cast<int32_t>((1 + i) & 1),
                       static_cast<int32_t>(object_),
                       triples[i % 3][0],
                       triples[i % 3][1],
                       triples[i % 3][2],
                       0};
    EXPECT_EQ(Args(s.begin() + 4, s.end()), want);
  }
}

// ---- held fire --------------------------------------------------------------------------

struct HeldFireRow {
  const char* name;
  CodeSymbol worker;
  uint32_t bytes;
  BlockWords start;
  int frames;
  BlockWords after;  // the words after the first burst, as if it had fired
  int draws;
};

class Group56HeldFire : public Group56Test, public ::testing::WithParamInterface<HeldFireRow> {};

// While fire is held no request is made, but aims, draws, sides, widths and
// speeds move on as if the bursts had fired.
TEST_P(Group56HeldFire, CountsOnWithoutRequests) {
  const HeldFireRow& row = GetParam();
  SetWord(sym::NoFireTimer, 1);
  const uint32_t handle = StartOn(row.worker, row.bytes, row.start);
  EXPECT_TRUE(RunFor(handle, row.frames).empty());
  for (const auto& [offset, value] : row.after) {
    SCOPED_TRACE(offset);
    EXPECT_EQ(BlockWord(handle, offset), value);
  }
  EXPECT_EQ(Seed(), SeedAfter(kStarterSeed, row.draws));
  EXPECT_FALSE(Of(sym::AimAtTargetPlayer).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Workers, Group56HeldFire,
    ::testing::Values(HeldFireRow{"SwingShot",
                                  sym::SwingShotSpawnWorker,
                                  68,
                                  SwingStarterWords(0, 1),
                                  83,
                                  {{20, 0}, {16, 6}, {24, 20}, {48, 8}, {56, 2}, {32, 1}},
                                  20},
                      HeldFireRow{"SideFan",
                                  sym::AlternatingSideFanWorker,
                                  84,
                                  SideFanWords(0),
                                  34,
                                  {{72, 1}, {32, 3}, {40, Aim(kCentreX + 45 * kPx, kCentreY + 41 * kPx)}, {20, 0}},
                                  0},
                      HeldFireRow{"FanGroup",
                                  sym::FanGroupBurstWorker,
                                  56,
                                  {{0, 16},
                                   {4, 4},
                                   {8, 0},
                                   {12, 5},
                                   {16, 0},
                                   {20, 4},
                                   {24, 0},
                                   {28, 3},
                                   {32, 44},
                                   {40, 2},
                                   {44, 61},
                                   {48, -22}},
                                  37,
                                  {{28, 4}, {48, -19}, {40, 1}, {24, Aim(kTipX, kTipY)}},
                                  0},
                      HeldFireRow{"DoubleFan",
                                  sym::OpeningDoubleFanWorker,
                                  56,
                                  {{0, 0},
                                   {4, 4},
                                   {8, 0},
                                   {12, 3},
                                   {16, 0},
                                   {20, 5},
                                   {24, 0},
                                   {28, 2},
                                   {32, 32},
                                   {40, 2},
                                   {44, 33},
                                   {48, -4}},
                                  18,
                                  {{28, 3}, {48, 0}, {40, 1}},
                                  1}),
    [](const ::testing::TestParamInfo<HeldFireRow>& info) { return info.param.name; });

// ---- without task memory -----------------------------------------------------------------

struct NoBlockRow {
  const char* name;
  CodeSymbol routine;
};

class Group56NoBlock : public Group56Test, public ::testing::WithParamInterface<NoBlockRow> {};

// With the task memory full, a starter that gets no block and a worker
// that finds none end the task at once: nothing written, no draw, the owner's target kept.
TEST_P(Group56NoBlock, EndsTheTaskAndWritesNothing) {
  const NoBlockRow& row = GetParam();
  Poke<uint32_t>(object_ + 8, 1);
  FillTaskMemory();
  const uint32_t handle = Call<uint32_t>(sym::StartTask30, manager_, Addr(row.routine), Alloc(80));
  ASSERT_NE(handle, 0u);
  EXPECT_EQ(Run(handle), 0u);
  EXPECT_EQ(Record30(handle), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 8), 1u);
  EXPECT_EQ(Seed(), kStarterSeed);
  EXPECT_TRUE(Collect(1).empty());
  EXPECT_TRUE(Of(sym::StartListedObject).empty());
}

INSTANTIATE_TEST_SUITE_P(Routines, Group56NoBlock,
                         ::testing::Values(NoBlockRow{"SwingShotStarter", sym::SwingShotSpawnStarter},
                                           NoBlockRow{"SweepStarter", sym::SweepingTripleStreamStarter},
                                           NoBlockRow{"TrioStarter", sym::TripleObjectVolleyStarter},
                                           NoBlockRow{"MirroredPair", sym::MirroredFanPairWorker},
                                           NoBlockRow{"SwingLine", sym::SwingLineSpawnWorker},
                                           NoBlockRow{"SideFan", sym::AlternatingSideFanWorker},
                                           NoBlockRow{"FanGroup", sym::FanGroupBurstWorker},
                                           NoBlockRow{"Sweep", sym::SweepingTripleStreamWorker},
                                           NoBlockRow{"Trio", sym::TripleObjectVolleyWorker},
                                           NoBlockRow{"DoubleFan", sym::OpeningDoubleFanWorker}),
                         [](const ::testing::TestParamInfo<NoBlockRow>& info) { return info.param.name; });

}  // namespace
}  // namespace sub_task_tests
}  // namespace orvane::module
