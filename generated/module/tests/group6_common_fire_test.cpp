// The group-6 units' fire sub-tasks as the common build's libraries carry
// them, run frame by frame on the owner's 30-record pool with a recording
// pool of bullet requests: the converging twin streams, the turning fan
// stream, the twin-gun volleys, the wing and the sweeping line volleys and
// the turret spawners. Each library registers its own version or none.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "generated/module/composites/group6_line_turret_volleys.h"
#include "generated/module/composites/group6_twin_gun_volleys.h"
#include "generated/module/tests/request_pool_fixture.h"
#include "generated/module/tests/sub_task_fixture.h"

namespace orvane::module {
namespace sub_task_tests {
namespace {

// The words of a template that a request got: owner, +6, +8, +12, +16, +20.
struct TemplateWords {
  uint32_t owner;
  uint16_t w6;
  int32_t w8, w12, w16, w20;
};

class Group6CommonFireTest : public WithRequestPool<SubTaskTest>,
                             public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  Group6CommonFireTest() : WithRequestPool<SubTaskTest>(*GetParam()) {
    UseModuleRoutine(sym::TurnAngleToward);
    // The player-state byte is clear: the common build never reads it.
    SetPlayers(false);
    SetRampSine();
    RegisterRoutine(ThisImage(), sym::CopyBulletTemplate, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t entry = static_cast<uint32_t>(ctx.r3), source = static_cast<uint32_t>(ctx.r4);
      ++copies_;
      ctx.r3 = 0;
      if (entry == 0) return;
      templates_.push_back({Peek<uint32_t>(source), Peek<uint16_t>(source + 6), Peek<int32_t>(source + 8),
                            Peek<int32_t>(source + 12), Peek<int32_t>(source + 16), Peek<int32_t>(source + 20)});
      Poke<uint32_t>(entry + 32, 1);
      std::memcpy(HostOf(entry + 36), HostOf(source), 72);
      ctx.r3 = 1;
    });
    Record(sym::StartTask20, 3);
  }
  bool Common() const { return GetParam() != &kSelaRuzareraBuild; }
  bool Vostik() const { return GetParam() == &kVostikRuzareraBuild || GetParam() == &kVostikNormalBuild; }

  // Starts `worker` on a dirty block holding `words` (offset, value).
  uint32_t StartOn(CodeSymbol worker, uint32_t size, const std::vector<std::pair<uint32_t, int32_t>>& words) {
    DirtyTaskMemory();
    const uint32_t handle = Call<uint32_t>(sym::StartTask30, manager_, Addr(worker), Alloc(80));
    EXPECT_NE(handle, 0u);
    block_ = Call<uint32_t>(sym::AllocTaskMemory30, manager_, handle, size);
    for (const auto& [offset, value] : words) Poke<int32_t>(block_ + offset, value);
    frame_ = 0;
    return handle;
  }
  // Runs up to `frames` frames; every request, with the frame on which the
  // task was gone (0 while it lives) and what that frame returned.
  std::vector<PoolRequest> RunFor(uint32_t handle, int frames) {
    std::vector<PoolRequest> all;
    ended_ = 0;
    for (int f = 0; f < frames && ended_ == 0; ++f) {
      if (before_frame_) before_frame_(frame_ + 1);
      const uint32_t result = Run(handle);
      for (const PoolRequest& r : Collect(frame_)) all.push_back(r);
      if (Record30(handle) == 0) {
        ended_ = frame_;
        end_result_ = result;
      } else {
        EXPECT_EQ(result, 1u) << frame_;
      }
    }
    return all;
  }
  int32_t B(uint32_t offset) { return Peek<int32_t>(block_ + offset); }
  // Raises the task's end request (the word at +8 of its record).
  void RequestEnd(uint32_t handle) { Poke<uint16_t>(Record30(handle) + 8, 1); }
  // Leaves the task memory with no room.
  void FillTaskMemory() {
    const uint32_t hog = Call<uint32_t>(sym::StartTask30, manager_, Addr(sym::GuestReturnOne), 0u);
    ASSERT_NE(Call<uint32_t>(sym::AllocTaskMemory30, manager_, hog, 399u * 64u), 0u);
  }

  uint32_t block_ = 0;
  int ended_ = 0;
  uint32_t end_result_ = 0;
  int copies_ = 0;
  std::vector<TemplateWords> templates_;
  std::function<void(int)> before_frame_;
};

std::string BuildName(const ::testing::TestParamInfo<const BuildDescriptor*>& info) {
  return "library" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(AllLibraries, Group6CommonFireTest, ::testing::ValuesIn(AllBuilds()), BuildName);

uint16_t U16(int32_t a) { return static_cast<uint16_t>(a); }

// A request row: frame, kind, x, y, speed, angle, state, +18, +20.
struct Want {
  int frame;
  uint32_t kind;
  int32_t x, y;
  int16_t v12;
  uint16_t angle;
  uint8_t state;
  uint16_t w18, w20;
};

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
    EXPECT_EQ(r.v12, w.v12);
    EXPECT_EQ(r.angle, w.angle);
    EXPECT_EQ(r.state, w.state);
    EXPECT_EQ(r.w16, 0);
    EXPECT_EQ(r.w18, w.w18);
    EXPECT_EQ(r.w20, w.w20);
    // The words the workers leave alone keep the pool's start values.
    EXPECT_EQ(r.w22, 1);
    EXPECT_EQ(r.w24, 0);
    EXPECT_EQ(r.w26, 1);
    EXPECT_EQ(r.w28, 0);
    EXPECT_EQ(r.owner, owner);
    EXPECT_FALSE(r.fired);
  }
}

// ---- which library registers what ----------------------------------------------------

// The converging streams and the wing volley keep their symbols in all
// eight libraries, the base library with its own body.
TEST_P(Group6CommonFireTest, EachLibraryRegistersItsVersion) {
  // The turret spawners and the wing volley B run at the base tasks'
  // symbols, the base library's own bodies there.
  for (const CodeSymbol routine :
       {sym::ConvergingTwinStreamWorker, sym::ConvergingTwinStreamWorkerB, sym::ConvergingTwinStreamWorkerC,
        sym::WingVolleyStarter, sym::WingVolleyWorker, sym::WingVolleyStarterB, sym::WingVolleyWorkerB,
        sym::TurretSpawnSweepStarter, sym::TurretSpawnSweepWorker, sym::TurretSpawnArcStarter,
        sym::TurretSpawnArcWorker}) {
    EXPECT_NE(ThisImage().RoutineOf(routine), nullptr);
  }
  EXPECT_EQ(ThisImage().RoutineOf(sym::ConvergingTwinStreamWorker),
            ThisImage().RoutineOf(sym::ConvergingTwinStreamWorkerC));
  // The crossing quad shot, the locked and the widening twin fans stand at
  // the four-part unit's quad volley, twin aimed burst and growing pair
  // burst, the turning fan stream at the mounted part's homing burst and
  // the sweeping line volley at the boss's twin-muzzle fan, all of which the
  // base library keeps.
  const struct {
    CodeSymbol symbol;
    RecompiledFunction common;
  } kStandIns[] = {
      {sym::BodyQuadVolleyWorker, &xrt::kit::Entry<&CrossingQuadShotWorker, &ThisImage>},
      {sym::BodyTwinAimedBurstWorker, &xrt::kit::Entry<&LockedTwinFanWorker, &ThisImage>},
      {sym::BodyGrowingPairBurstWorker, &xrt::kit::Entry<&WideningTwinFanWorker, &ThisImage>},
      {sym::PartHomingBurstWorker, &xrt::kit::Entry<&TurningFanStreamWorker, &ThisImage>},
      {sym::TwinMuzzleFanStarter, &xrt::kit::Entry<&SweepingLineVolleyStarter, &ThisImage>},
      {sym::TwinMuzzleFanWorker, &xrt::kit::Entry<&SweepingLineVolleyWorker, &ThisImage>},
  };
  for (const auto& row : kStandIns) {
    SCOPED_TRACE(ThisImage().Address(row.symbol));
    ASSERT_NE(ThisImage().RoutineOf(row.symbol), nullptr);
    EXPECT_EQ(ThisImage().RoutineOf(row.symbol) == row.common, Common());
  }
  // The fourth character's sweep-assault starter switches to a worker of
  // its own, not built; its barrage starter switches to a roaming gunner of
  // its own. Its object drop is the common one.
  EXPECT_EQ(ThisImage().RoutineOf(sym::PartSweepGunWorker) == nullptr, Vostik());
  EXPECT_NE(ThisImage().RoutineOf(sym::PartVolleyWorkerB), nullptr);
  for (const CodeSymbol routine : {sym::PartVolleyStarterB, sym::PartSweepGunStarter, sym::PartSpawnBurstStarter,
                                   sym::PartSpawnBurstWorker}) {
    EXPECT_NE(ThisImage().RoutineOf(routine), nullptr);
  }
}

// With the player-state byte clear the base library's starters take the
// clear byte's values; the common starters that stand there in the other
// libraries (the crossing quad shot's, the widening twin fans', the
// sweeping line volley's, the turning fan stream's) always write the set
// byte's.
TEST_P(Group6CommonFireTest, TheBaseStartersWriteTheSetBytesValuesOutsideTheBaseLibrary) {
  using Words = std::vector<std::pair<uint32_t, int32_t>>;
  const struct {
    const char* name;
    CodeSymbol starter;
    std::vector<uint32_t> params;
    Words base, common;
  } kRows[] = {
      {"quad volley", sym::StartBodyQuadVolley, {},
       {{4, 32}, {12, 12}, {20, 14}, {56, 19}, {60, 4}}, {{4, 16}, {12, 6}, {20, 28}, {56, 19}, {60, 4}}},
      {"growing pair burst", sym::StartBodyGrowingPairBurst, {},
       {{0, 112}, {4, 128}, {8, 0}, {12, 32}, {16, 0}, {20, 1}, {24, 1}, {36, 25}, {40, 8}, {52, 4}},
       {{0, 56}, {4, 64}, {8, 0}, {12, 16}, {16, 0}, {20, 2}, {24, 2}, {36, 25}, {40, 8}, {52, 4}}},
      {"twin-muzzle fan", sym::TwinMuzzleFanStarter, {2},
       {{4, 4}, {12, 1}, {20, 2}, {24, 2}, {44, 40}, {48, -4}, {72, 6}, {76, 48}},
       {{4, 4}, {12, 1}, {20, 2}, {24, 2}, {44, 40}, {48, -4}, {72, 12}, {76, 24}}},
      {"turning fan stream", sym::TurningFanStreamStarter, {0x5000},
       {{0, 0}, {4, 8}, {8, 40}, {12, 1}, {16, 0}, {20, 8}, {32, 256}, {36, 61}, {40, -38}, {68, 0x5000}},
       {{0, 0}, {4, 8}, {8, 40}, {12, 1}, {16, 0}, {20, 12}, {32, 256}, {36, 61}, {40, -28}, {68, 0x5000}}},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.name);
    const uint32_t handle = Launch(row.starter, row.params);
    for (const auto& [offset, value] : Common() ? row.common : row.base) {
      EXPECT_EQ(BlockWord(handle, offset), value) << "+" << offset;
    }
  }
}

// Without task memory the starters and workers end their task on their
// first frame, with no call beyond the task manager's and no draw.
TEST_P(Group6CommonFireTest, WithoutTaskMemoryTheTaskEndsAndNothingIsWritten) {
  if (!Common()) GTEST_SKIP();
  for (const CodeSymbol routine :
       {sym::ConvergingTwinStreamWorker, sym::TurningFanStreamWorker, sym::CrossingQuadShotWorker,
        sym::LockedTwinFanWorker, sym::WideningTwinFanWorker, sym::SweepingLineVolleyStarter,
        sym::SweepingLineVolleyWorker, sym::TurretSpawnSweepWorker, sym::TurretSpawnArcWorker, sym::WingVolleyStarter,
        sym::WingVolleyWorker}) {
    SCOPED_TRACE(routine.index);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    Call<uint32_t>(sym::KillAllTasks20, manager_);
    FillTaskMemory();
    log_.clear();
    SetSeed(99);
    Poke<uint32_t>(object_ + 8, 1);
    const uint32_t params = Alloc(80);
    Poke<uint32_t>(params, 2);
    const uint32_t handle = Call<uint32_t>(sym::StartTask30, manager_, Addr(routine), params);
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(Run(handle), 0u);
    EXPECT_EQ(Record30(handle), 0u);
    EXPECT_TRUE(log_.empty());
    EXPECT_EQ(Seed(), 99u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 8), 1u);
    EXPECT_EQ(copies_, 0);
  }
}

// ---- the converging twin streams ------------------------------------------------------

constexpr int32_t kGunY = kAnchorY + 32 * kPx;

// The block as a starter leaves it: a wait of 2, a volley every second
// frame, two volleys a burst, kind 19 at speed -8.
std::vector<std::pair<uint32_t, int32_t>> StreamBlock(int32_t wait) {
  return {{0, wait}, {4, 2}, {8, 0}, {12, 1}, {16, 0}, {20, 2}, {76, 0x113}, {80, 0x1FFF8}};
}

// Waits, aims from the guns' height, fires pairs that close in by 12 a
// volley, waits again and re-aims; the end request is seen at the next
// volley, which still fires, and the task ends returning 0. All three
// members run the same steps.
TEST_P(Group6CommonFireTest, ConvergingStreamsCloseInAndEndAtTheRequest) {
  if (!Common()) GTEST_SKIP();
  for (const CodeSymbol member :
       {sym::ConvergingTwinStreamWorker, sym::ConvergingTwinStreamWorkerB, sym::ConvergingTwinStreamWorkerC}) {
    SCOPED_TRACE(member.index);
    const uint32_t handle = StartOn(member, 84, StreamBlock(0));
    before_frame_ = [&](int f) {
      if (f == 5) Poke<int32_t>(area_ + 8, kAnchorX + 10 * kPx);
      if (f == 8) RequestEnd(handle);
    };
    const std::vector<PoolRequest> got = RunFor(handle, 20);
    before_frame_ = nullptr;
    const int32_t a = Aim(kAnchorX, kGunY), b = Aim(kAnchorX + 10 * kPx, kGunY);
    const int32_t x = kAnchorX, x2 = kAnchorX + 10 * kPx, g = 4 * kPx;
    // Frame 1 starts the burst (a countdown starting at 0 runs out at
    // once); volleys on 2 and 4; the wait of 2 ends on 7; the volley
    // countdown, left at 1, runs out on 9.
    Expect(got,
           {{2, 19, x - g, kGunY, -8, U16(a - 128), 1, 1, 0},
            {2, 19, x + g, kGunY, -8, U16(a + 128), 1, 1, 0},
            {4, 19, x - g, kGunY, -8, U16(a - 116), 1, 1, 0},
            {4, 19, x + g, kGunY, -8, U16(a + 116), 1, 1, 0},
            {9, 19, x2 - g, kGunY, -8, U16(b - 128), 1, 1, 0},
            {9, 19, x2 + g, kGunY, -8, U16(b + 128), 1, 1, 0}},
           object_);
    EXPECT_EQ(ended_, 9);
    EXPECT_EQ(end_result_, 0u);
    Poke<int32_t>(area_ + 8, kAnchorX);
    log_.clear();
  }
}

// With the no-fire word set no bullet is taken, but the offsets close in
// and the volleys count; after twelve volleys the streams have crossed.
TEST_P(Group6CommonFireTest, ConvergingStreamsCountVolleysWithoutFire) {
  if (!Common()) GTEST_SKIP();
  SetWord(sym::NoFireTimer, 1);
  std::vector<std::pair<uint32_t, int32_t>> words = StreamBlock(0);
  words[5].second = 12;
  const uint32_t handle = StartOn(sym::ConvergingTwinStreamWorker, 84, words);
  EXPECT_TRUE(RunFor(handle, 1 + 2 * 12 - 1).empty());
  EXPECT_EQ(B(32), -128 + 12 * 12);
  EXPECT_EQ(B(36), 128 - 12 * 12);
  EXPECT_EQ(B(16), 0);
  EXPECT_EQ(copies_, 0);
  EXPECT_EQ(ended_, 0);
}

// ---- the turning fan stream ------------------------------------------------------------

// With the starter's values: the first fan on call 42, then one every
// second call, twelve seven-way fans 24 apart whose speed rises by 3; the
// centre turns at most 2 a fan toward an aim that moved; the task ends on
// the last fan's call, returning 1.
TEST_P(Group6CommonFireTest, TurningFanStreamTrailsTheAimAndSpeedsUp) {
  if (!Common()) GTEST_SKIP();
  const uint32_t source = Alloc(16);
  const int32_t sx = 30 * kPx, sy = 40 * kPx;
  Poke<int32_t>(source + 8, sx);
  Poke<int32_t>(source + 12, sy);
  const uint32_t handle = StartOn(sym::TurningFanStreamWorker, 72,
                                  {{0, 0}, {4, 8}, {8, 40}, {12, 1}, {16, 0}, {20, 12}, {32, 256}, {36, 61},
                                   {40, -28}, {68, static_cast<int32_t>(source)}});
  // After the first fan the point moves: the aim jumps by 30 units.
  before_frame_ = [&](int f) {
    if (f == 43) Poke<int32_t>(source + 8, sx + 10 * kPx);
  };
  const std::vector<PoolRequest> got = RunFor(handle, 100);
  before_frame_ = nullptr;
  std::vector<Want> want;
  const int32_t first = Aim(sx, sy);
  for (int i = 0; i < 12; ++i) {
    const int32_t centre = i == 0 ? first : first + 2 * i;
    want.push_back({42 + 2 * i, 61, i == 0 ? sx : sx + 10 * kPx, sy, static_cast<int16_t>(-28 + 3 * i), U16(centre),
                    2, 7, 24});
  }
  Expect(got, want, object_);
  EXPECT_EQ(ended_, 64);
  EXPECT_EQ(end_result_, 1u);
}

// One fan a burst: fired at that frame's aim, the task ending on the same
// call; a full pool takes nothing and the fan still counts.
TEST_P(Group6CommonFireTest, TurningFanStreamSingleFanAndFullPool) {
  if (!Common()) GTEST_SKIP();
  const uint32_t source = Alloc(16);
  Poke<int32_t>(source + 8, 30 * kPx);
  Poke<int32_t>(source + 12, 40 * kPx);
  for (const size_t room : {size_t{1000}, size_t{0}}) {
    SCOPED_TRACE(room);
    room_ = room;
    const uint32_t handle = StartOn(sym::TurningFanStreamWorker, 72,
                                    {{0, 0}, {4, 8}, {8, 0}, {12, 1}, {16, 0}, {20, 1}, {32, 256}, {36, 61},
                                     {40, 5}, {68, static_cast<int32_t>(source)}});
    const std::vector<PoolRequest> got = RunFor(handle, 10);
    ASSERT_EQ(got.size(), room == 0 ? 0u : 1u);
    if (room != 0) {
      EXPECT_EQ(got[0].angle, U16(Aim(30 * kPx, 40 * kPx)));
    }
    EXPECT_EQ(ended_, 2);
  }
}

// ---- the twin-gun volleys ---------------------------------------------------------------

// This unit keeps its position at +4 and +8 of its work area.
constexpr int32_t kUnitX = 200 * kPx, kUnitY = 300 * kPx;

// Twenty-eight volleys 7 frames apart of four single bullets that cross;
// with the no-fire word set nothing is taken and the task ends all the same.
TEST_P(Group6CommonFireTest, CrossingQuadShotCrossesAndEndsAfterItsBurst) {
  if (!Common()) GTEST_SKIP();
  for (const uint32_t no_fire : {0u, 1u}) {
    SCOPED_TRACE(no_fire);
    SetWord(sym::NoFireTimer, no_fire);
    Poke<int32_t>(area_ + 4, kUnitX);
    Poke<int32_t>(area_ + 8, kUnitY);
    const uint32_t handle = StartOn(sym::CrossingQuadShotWorker, 80,
                                    {{0, 0}, {4, 16}, {8, 0}, {12, 6}, {16, 0}, {20, 28}, {56, 19}, {60, 4}});
    const std::vector<PoolRequest> got = RunFor(handle, 400);
    EXPECT_EQ(ended_, 2 + 27 * 7);
    EXPECT_EQ(end_result_, 1u);
    EXPECT_EQ(Of(sym::AimAtTargetPlayer).size(), 28u);
    if (no_fire != 0) {
      EXPECT_TRUE(got.empty());
      continue;
    }
    ASSERT_EQ(got.size(), 28u * 4);
    const int32_t y = kUnitY - 24 * kPx, a = Aim(kUnitX, y), l = kUnitX - 68 * kPx, r = kUnitX + 68 * kPx;
    Expect(std::vector<PoolRequest>(got.begin(), got.begin() + 4),
           {{2, 19, l, y, 4, U16(a - 72), 1, 1, 0},
            {2, 19, l, y, 4, U16(a + 40), 1, 1, 0},
            {2, 19, r, y, 4, U16(a - 40), 1, 1, 0},
            {2, 19, r, y, 4, U16(a + 72), 1, 1, 0}},
           object_);
    log_.clear();
  }
  SetWord(sym::NoFireTimer, 0);
}

// Eight volleys 4 frames apart of three-way fans 32 apart from both guns,
// all along the aims of the first volley though the unit moved.
TEST_P(Group6CommonFireTest, LockedTwinFanKeepsTheFirstAims) {
  if (!Common()) GTEST_SKIP();
  Poke<int32_t>(area_ + 4, kUnitX);
  Poke<int32_t>(area_ + 8, kUnitY);
  const uint32_t handle = StartOn(sym::BodyTwinAimedBurstWorker, 48,
                                  {{0, 0}, {4, 32}, {8, 0}, {12, 3}, {16, 0}, {20, 8}, {40, 19}, {44, 10}});
  before_frame_ = [&](int f) {
    if (f == 3) Poke<int32_t>(area_ + 4, kUnitX + 50 * kPx);
  };
  const std::vector<PoolRequest> got = RunFor(handle, 100);
  before_frame_ = nullptr;
  EXPECT_EQ(ended_, 30);
  const int32_t y = kUnitY - 24 * kPx;
  const int32_t la = Aim(kUnitX - 68 * kPx, y), ra = Aim(kUnitX + 68 * kPx, y);
  std::vector<Want> want;
  for (int v = 0; v < 8; ++v) {
    const int32_t x = v == 0 ? kUnitX : kUnitX + 50 * kPx;
    want.push_back({2 + 4 * v, 19, x - 68 * kPx, y, 10, U16(la), 2, 3, 32});
    want.push_back({2 + 4 * v, 19, x + 68 * kPx, y, 10, U16(ra), 2, 3, 32});
  }
  Expect(got, want, object_);
  EXPECT_EQ(B(16), 0);
}

// Waits 57 frames, two volleys of four-way fans 17 apart, waits 65 (the
// volley countdown, reloaded with 16 by the last volley, then runs first),
// four volleys of six-way fans, and ends.
TEST_P(Group6CommonFireTest, WideningTwinFanGrowsFromBurstToBurst) {
  if (!Common()) GTEST_SKIP();
  Poke<int32_t>(area_ + 4, kUnitX);
  Poke<int32_t>(area_ + 8, kUnitY);
  const uint32_t handle =
      StartOn(sym::BodyGrowingPairBurstWorker, 56,
              {{0, 56}, {4, 64}, {8, 0}, {12, 16}, {16, 0}, {20, 2}, {24, 2}, {36, 25}, {40, 8}, {52, 4}});
  const std::vector<PoolRequest> got = RunFor(handle, 400);
  const int32_t y = kUnitY + 16 * kPx, l = kUnitX - 24 * kPx, r = kUnitX + 24 * kPx;
  std::vector<Want> want;
  for (const auto& [frame, ways] :
       {std::pair{58, 4}, std::pair{75, 4}, std::pair{157, 6}, std::pair{174, 6}, std::pair{191, 6},
        std::pair{208, 6}}) {
    want.push_back({frame, 25, l, y, 8, U16(Aim(l, y)), 2, static_cast<uint16_t>(ways), 4});
    want.push_back({frame, 25, r, y, 8, U16(Aim(r, y)), 2, static_cast<uint16_t>(ways), 4});
  }
  Expect(got, want, object_);
  EXPECT_EQ(ended_, 208);
  EXPECT_EQ(B(52), 8);
}

// ---- the wing volley ------------------------------------------------------------------------

// The starter over a dirty block and stack: the words the worker reads,
// five volleys a burst in the vostik libraries and three elsewhere, the
// target player flipped and one draw for the side.
TEST_P(Group6CommonFireTest, WingVolleyStarterWritesItsBlock) {
  if (!Common()) GTEST_SKIP();
  DirtyStack();
  const uint32_t handle = LaunchStarter(sym::WingVolleyStarter, sym::WingVolleyWorker, {32, 2, 0, 8}, false, 1, 1);
  block_ = Block(handle);
  const int32_t side = static_cast<int32_t>((SeedAfter(kStarterSeed, 1) >> 16) % 2);
  // The aims and the words no starter writes keep what the task memory held.
  const int32_t held = static_cast<int32_t>(kTaskMemoryGarbage);
  const std::vector<std::pair<uint32_t, int32_t>> want = {
      {0, 32},  {4, 8},  {8, 0},  {12, 2},    {16, 0},  {20, Vostik() ? 5 : 3}, {24, 2},  {28, held},
      {32, held}, {36, held}, {40, 49}, {44, 8}, {48, 8}, {52, held}, {56, side}, {60, 2}, {64, held}, {68, 0}};
  for (const auto& [offset, value] : want) EXPECT_EQ(B(offset), value) << offset;
}

// The aimed bullet from the side's gun and, once the pattern has grown,
// wing pairs across the aim; the speed is reloaded after each burst; after
// the last burst the task ends and both side-part tasks start. Task A
// (80.0 out, 120.0 up) adds a volley and a pair a side every second burst,
// fires twice its pair count and turns its pairs 16 further out each. The
// common sub-task G is task B: from the outer muzzles (94.0 out, 148.0 up),
// every burst of the same length, one pair a side more every second burst,
// each pair turned 36 further out. With the no-fire word set nothing is
// fired, but the bursts run their course and the side parts start.
TEST_P(Group6CommonFireTest, WingVolleyGrowsAndStartsTheSidePartsAtTheEnd) {
  if (!Common()) GTEST_SKIP();
  const struct {
    const char* name;
    CodeSymbol worker;
    int32_t dx, dy;
    std::vector<int> third_burst;  // its volleys' frames
    int32_t pairs, turn;           // in the third burst
    int ended;
    bool no_fire;
  } kRows[] = {
      {"A", sym::WingVolleyWorker, 80, 120, {10, 11, 12, 13}, 2, 16, 13, false},
      {"G", sym::SubTaskG, 94, 148, {10, 11, 12}, 1, 36, 12, false},
      {"G without fire", sym::SubTaskG, 94, 148, {}, 0, 0, 12, true},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.name);
    log_.clear();
    SetWord(sym::NoFireTimer, row.no_fire ? 1 : 0);
    const uint32_t handle = StartOn(row.worker, 72,
                                    {{0, 0}, {4, 0}, {8, 0}, {12, 0}, {16, 0}, {20, 3}, {24, 3}, {40, 49},
                                     {44, -6}, {48, -6}, {56, 0}, {60, 2}, {68, 0}});
    const std::vector<PoolRequest> got = RunFor(handle, 100);
    // Bursts of three volleys (task A's third of four), a volley a frame
    // after a wait of one.
    const int32_t y = kAnchorY - row.dy * kPx, right = kAnchorX + row.dx * kPx, left = kAnchorX - row.dx * kPx;
    const int32_t ra = Aim(right, y), la = Aim(left, y);
    size_t i = 0;
    auto expect_main = [&](int frame, int32_t x, int32_t a) {
      ASSERT_LT(i, got.size());
      EXPECT_EQ(got[i].frame, frame);
      EXPECT_EQ(got[i].kind, 49u);
      EXPECT_EQ(got[i].x, x);
      EXPECT_EQ(got[i].y, y);
      EXPECT_EQ(got[i].angle, U16(a));
      EXPECT_EQ(got[i].v12, -6);
      ++i;
    };
    if (!row.no_fire) {
      for (int f : {2, 3, 4}) expect_main(f, right, ra);
      for (int f : {6, 7, 8}) expect_main(f, left, la);
    }
    for (int f : row.third_burst) {
      expect_main(f, right, ra);
      for (int32_t j = 1; j <= row.pairs; ++j) {
        const uint32_t b1 = static_cast<uint32_t>(ra + 384) & 511, b2 = static_cast<uint32_t>(ra + 128) & 511;
        for (const auto& [b, turn] : {std::pair{b1, -row.turn}, std::pair{b2, row.turn}}) {
          ASSERT_LT(i, got.size());
          EXPECT_EQ(got[i].x, right + 128 * j * Sin(b));
          EXPECT_EQ(got[i].y, y + 128 * j * Cos(b));
          EXPECT_EQ(got[i].angle, U16(ra + turn * j));
          EXPECT_EQ(got[i].v12, -6 - 4 * j);
          EXPECT_EQ(got[i].state, 1);
          ++i;
        }
      }
    }
    EXPECT_EQ(i, got.size());
    EXPECT_EQ(ended_, row.ended);
    EXPECT_EQ(end_result_, 1u);
    const std::vector<Logged> starts = Of(sym::StartTask20);
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0].args,
              (Args{static_cast<int32_t>(manager_), static_cast<int32_t>(Addr(sym::StartAnimCountDownA)), 0}));
    EXPECT_EQ(starts[1].args,
              (Args{static_cast<int32_t>(manager_), static_cast<int32_t>(Addr(sym::StartAnimCountDownB)), 0}));
  }
}

// ---- the sweeping line volley ----------------------------------------------------------------

// The starter over a dirty block: its words, the target flipped, one draw.
TEST_P(Group6CommonFireTest, SweepingLineVolleyStarterWritesItsBlock) {
  if (!Common()) GTEST_SKIP();
  DirtyStack();
  const uint32_t handle =
      LaunchStarter(sym::TwinMuzzleFanStarter, sym::TwinMuzzleFanWorker, {2}, false, 0, 1);
  block_ = Block(handle);
  const int32_t side = static_cast<int32_t>((SeedAfter(kStarterSeed, 1) >> 16) % 2);
  // The aims, the sweep and the words no starter writes keep what the task
  // memory held.
  const int32_t held = static_cast<int32_t>(kTaskMemoryGarbage);
  const std::vector<std::pair<uint32_t, int32_t>> want = {
      {0, 0},    {4, 4},    {8, 0},    {12, 1},   {16, 0},    {20, 2},    {24, 2},   {28, held},
      {32, held}, {36, held}, {40, held}, {44, 40}, {48, -4},   {52, held}, {56, held}, {60, side},
      {64, held}, {68, 0},   {72, 12},  {76, 24}};
  for (const auto& [offset, value] : want) EXPECT_EQ(B(offset), value) << offset;
}

// Lines around the locked aims pushed by 8, then 8 + 1, and the opening
// fans on each burst's first volley; the next burst is longer, its lines
// denser and tighter and pushed the other way; the vostik libraries' left
// line record carries 1 at +16.
TEST_P(Group6CommonFireTest, SweepingLineVolleySweepsAndGrows) {
  if (!Common()) GTEST_SKIP();
  SetWord(sym::BulletSpeedWord, 3);
  const uint32_t handle =
      StartOn(sym::TwinMuzzleFanWorker, 80,
              {{0, 0}, {4, 0}, {8, 0}, {12, 0}, {16, 0}, {20, 2}, {24, 2}, {44, 40}, {48, -4}, {60, 0}, {68, 0},
               {72, 3}, {76, 24}});
  // The unit moves after the first volley: the aims stay locked.
  Poke<int32_t>(area_ + 16, 2 * kPx);
  before_frame_ = [&](int f) {
    if (f == 3) Poke<int32_t>(area_ + 8, kAnchorX + 40 * kPx);
  };
  const std::vector<PoolRequest> got = RunFor(handle, 20);
  before_frame_ = nullptr;
  const int32_t y = kAnchorY + 2 * kPx - 160 * kPx;
  const int32_t la = Aim(kAnchorX - 80 * kPx, y), ra = Aim(kAnchorX + 80 * kPx, y);
  std::vector<Want> want;
  auto line = [&](int frame, int32_t x, int32_t aim, int n, int s, int push) {
    for (int k = 0; k < n; ++k) want.push_back({frame, 40, x, y, -3, U16(aim - s * (n / 2) + k * s + push), 1, 1, 0});
  };
  auto fan = [&](int frame, int32_t x, int32_t aim) { want.push_back({frame, 46, x, y, -4, U16(aim), 2, 9, 16}); };
  const int32_t x0 = kAnchorX, x1 = kAnchorX + 40 * kPx, g = 80 * kPx;
  // Burst 1 (frames 2 and 3): 3 bullets 24 apart, pushed +8 then +9.
  line(2, x0 - g, la, 3, 24, 8);
  fan(2, x0 - g, la);
  line(2, x0 + g, ra, 3, 24, 8);
  fan(2, x0 + g, ra);
  line(3, x1 - g, la, 3, 24, 9);
  line(3, x1 + g, ra, 3, 24, 9);
  // Burst 2 (frames 5 to 7): 4 bullets 20 apart, pushed -8, -10, -12.
  for (const auto& [frame, push] : {std::pair{5, -8}, std::pair{6, -10}, std::pair{7, -12}}) {
    line(frame, x1 - g, la, 4, 20, push);
    if (frame == 5) fan(frame, x1 - g, la);
    line(frame, x1 + g, ra, 4, 20, push);
    if (frame == 5) fan(frame, x1 + g, ra);
  }
  Expect(got, want, object_);
  EXPECT_EQ(ended_, 7);
  // The line records: +6 1, +8 1, +12 16, +16 2 left (1 in the vostik
  // libraries) and 1 right, +20 -1; the opening fans the same gun's record
  // with +6 0.
  ASSERT_EQ(templates_.size(), got.size());
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    const TemplateWords& t = templates_[i];
    const bool left_gun = got[i].x < kAnchorX;
    EXPECT_EQ(t.owner, object_);
    EXPECT_EQ(t.w6, got[i].kind == 46 ? 0 : 1);
    EXPECT_EQ(t.w8, 1);
    EXPECT_EQ(t.w12, 16);
    EXPECT_EQ(t.w16, left_gun && !Vostik() ? 2 : 1);
    EXPECT_EQ(t.w20, -1);
  }
}

// ---- the turret spawners ---------------------------------------------------------------------

constexpr uint32_t kTurret = 6800;
constexpr int32_t kPivotX = 120 * kPx, kPivotY = 90 * kPx;

class Group6TurretTest : public Group6CommonFireTest {
 protected:
  Group6TurretTest() {
    Poke<int32_t>(area_ + kTurret + 12, kPivotX);
    Poke<int32_t>(area_ + kTurret + 16, kPivotY);
    Poke<uint32_t>(area_ + 36, kTurretManager);
  }
  void SetTurretState(int32_t state) { Poke<int32_t>(area_ + kTurret + 64, state); }
  static constexpr uint32_t kTurretManager = 0x00C0DE00;
};

INSTANTIATE_TEST_SUITE_P(AllLibraries, Group6TurretTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// The starters write their workers' blocks, set the turret's angle and mode
// words, start the turret's task while the turret is closed (state 0 or 2)
// and flip the target player; the sweep draws its first shot's width, the
// arc starts from the far side when its parameter word is set.
TEST_P(Group6TurretTest, StartersWriteTheBlocksAndTheTurretWords) {
  if (!Common()) GTEST_SKIP();
  struct Row {
    const char* name;
    CodeSymbol starter, worker;
    std::vector<uint32_t> params;
    int32_t turret_state;
    int draws;
    int32_t angle, mode;
    std::vector<std::pair<uint32_t, int32_t>> words;
  };
  const int32_t bit = static_cast<int32_t>((SeedAfter(kStarterSeed, 1) >> 16) & 1);
  const std::vector<Row> rows = {
      {"sweep",
       sym::TurretSpawnSweepStarter,
       sym::TurretSpawnSweepWorker,
       {},
       2,
       1,
       256,
       2,
       {{0, 64},
        {4, 4},
        {16, 12},
        {20, 12},
        {28, 96},
        {32, 32},
        {36, 4},
        {44, 256},
        {52, 0},
        {56, 19},
        {60, -4},
        {64, 48},
        {72, 0},
        {80, bit}}},
      {"arc",
       sym::TurretSpawnArcStarter,
       sym::TurretSpawnArcWorker,
       {0},
       0,
       0,
       216,
       4,
       {{0, 64},
        {4, 4},
        {16, 60},
        {24, 96},
        {28, 40},
        {32, 64},
        {36, 3},
        {48, 216},
        {52, 1},
        {56, 19},
        {60, -2},
        {64, 16}}},
      {"arc back", sym::TurretSpawnArcStarter, sym::TurretSpawnArcWorker, {1}, 1, 0, 296, 4, {{48, 296}, {52, -1}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    log_.clear();
    SetTurretState(row.turret_state);
    const uint32_t handle = LaunchStarter(row.starter, row.worker, row.params, false, 0, row.draws);
    block_ = Block(handle);
    for (const auto& [offset, value] : row.words) EXPECT_EQ(B(offset), value) << offset;
    EXPECT_EQ(Peek<int32_t>(area_ + 76), row.angle);
    EXPECT_EQ(Peek<int32_t>(area_ + 80), row.mode);
    EXPECT_EQ(Of(sym::StartTask20).size(), row.turret_state == 1 ? 0u : 1u);
  }
}

// The tracked turret stays in its cone; each spawn starts type 162 from 512
// table units along the barrel with the work area, the angle and the spawn
// word; the turret's task starts while its state is 0 or 2; the fans leave
// in pairs 96 apart (80 in the vostik libraries) from below the pivot.
TEST_P(Group6TurretTest, SweepTracksInsideTheConeSpawnsAndFires) {
  if (!Common()) GTEST_SKIP();
  SetTurretState(2);
  // The target far to the side: the aim double gives 100 from the pivot.
  RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 100; });
  const uint32_t handle =
      StartOn(sym::TurretSpawnSweepWorker, 84,
              {{0, 1}, {4, 4}, {16, 2}, {20, 2}, {28, 0}, {32, 14}, {36, 1}, {44, 194}, {52, 0}, {56, 19}, {60, 7},
               {64, 140}, {72, 0}, {80, 1}});
  const std::vector<PoolRequest> got = RunFor(handle, 20);
  // Frame 1: the turret turns 194 -> 193 and shoots; frame 2: 192 and the
  // first spawn; frames 3 to 6 don't track; frame 7: the second spawn ends
  // the last sweep, and the task with it.
  EXPECT_EQ(ended_, 7);
  EXPECT_EQ(end_result_, 1u);
  EXPECT_EQ(Peek<int32_t>(area_ + 76), 192);
  EXPECT_EQ(Peek<int32_t>(area_ + 80), 1);
  const std::vector<Logged> spawns = Of(sym::StartListedObject);
  ASSERT_EQ(spawns.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    const Args& s = spawns[i].args;
    EXPECT_EQ(s[0], 162);
    EXPECT_EQ(s[1], kPivotX + 512 * Sin(192));
    EXPECT_EQ(s[2], kPivotY + 512 * Cos(192));
    EXPECT_EQ(s[4 + 3], static_cast<int32_t>(area_));
    EXPECT_EQ(s[4 + 4], 192);
    EXPECT_EQ(s[4 + 5], i == 0 ? 140 : 144);
    EXPECT_EQ(s[4 + 6], 0);
  }
  EXPECT_EQ(spawns[0].frame, 2);
  EXPECT_EQ(spawns[1].frame, 7);
  // A turret-task start on each tracking frame (1 and 2), none after.
  const std::vector<Logged> starts = Of(sym::StartTask20);
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(starts[0].args[0], static_cast<int32_t>(kTurretManager));
  EXPECT_EQ(starts[0].args[1], static_cast<int32_t>(Addr(sym::PartSlot0Opener)));
  // A shot on frame 1 (odd counter: one way more); the next would come
  // after the end.
  const int32_t spread = Vostik() ? 80 : 96, spacing = Vostik() ? 16 : 24;
  const uint16_t ways = Vostik() ? 9 : 7;
  const int32_t fy = kPivotY + 24 * kPx;
  Expect(got,
         {{1, 19, kPivotX, fy, 8, U16(193 + spread), 2, ways, static_cast<uint16_t>(spacing)},
          {1, 19, kPivotX, fy, 8, U16(193 - spread), 2, ways, static_cast<uint16_t>(spacing)}},
         object_);
  EXPECT_EQ(B(32), 12);
  EXPECT_EQ(B(80), 2);
}

// The arc turns the turret a step every fourth frame, spawns every fifth,
// points the turret at each spawn and ends with its last spawn, the shot
// step still running on that frame; the vostik libraries add 3 to the
// speed at each shot and fire seven-way fans 16 apart.
TEST_P(Group6TurretTest, ArcTurnsOnItsTimerAndEndsWithTheLastSpawn) {
  if (!Common()) GTEST_SKIP();
  SetTurretState(1);
  const uint32_t handle =
      StartOn(sym::TurretSpawnArcWorker, 68,
              {{0, 4}, {4, 4}, {16, 2}, {24, 9}, {28, 40}, {32, 0}, {36, 3}, {48, 216}, {52, -1}, {56, 19}, {60, 31},
               {64, 124}});
  const std::vector<PoolRequest> got = RunFor(handle, 20);
  EXPECT_EQ(ended_, 10);
  const std::vector<Logged> spawns = Of(sym::StartListedObject);
  ASSERT_EQ(spawns.size(), 2u);
  // Turns on frames 1, 5 and 9 (before the spawn step): 214 at the spawn
  // of frame 5, 213 at that of frame 10.
  EXPECT_EQ(spawns[0].frame, 5);
  EXPECT_EQ(spawns[0].args[4 + 4], 214);
  EXPECT_EQ(spawns[0].args[4 + 5], 124);
  EXPECT_EQ(spawns[1].frame, 10);
  EXPECT_EQ(spawns[1].args[4 + 4], 213);
  EXPECT_EQ(spawns[1].args[4 + 5], 128);
  EXPECT_EQ(Peek<int32_t>(area_ + 76), 213);
  // The turret is busy (state 1): no turret task is started.
  EXPECT_TRUE(Of(sym::StartTask20).empty());
  const int32_t speed = Vostik() ? 32 : 31, spacing = Vostik() ? 16 : 24;
  const uint16_t ways = Vostik() ? 7 : 6;
  const int32_t fy = kPivotY + 24 * kPx;
  Expect(got,
         {{10, 19, kPivotX, fy, static_cast<int16_t>(speed), U16(213 + 80), 2, ways, static_cast<uint16_t>(spacing)},
          {10, 19, kPivotX, fy, static_cast<int16_t>(speed), U16(213 - 80), 2, ways,
           static_cast<uint16_t>(spacing)}},
         object_);
}

// ---- the roaming part gunner ---------------------------------------------------------------

constexpr uint32_t kPart0 = 100;
constexpr int32_t kPartX = 30 * kPx, kPartY = 40 * kPx;

class Group6GunnerTest : public Group6CommonFireTest {
 protected:
  Group6GunnerTest() {
    Poke<int32_t>(area_ + kPart0 + 8, kPartX);
    Poke<int32_t>(area_ + kPart0 + 12, kPartY);
    // The barrel already points at the target: the turn keeps it there.
    Poke<uint32_t>(area_ + kPart0 + 88, static_cast<uint32_t>(Aim(kPartX, kPartY)));
    RegisterRoutine(ThisImage(), sym::RandomInt, [this](PPCContext& ctx, uint8_t*) {
      draws_.push_back(static_cast<uint32_t>(ctx.r3));
      ctx.r3 = 1;
    });
  }
  // The block as the starter leaves it, for part `part`.
  uint32_t StartGunner(int32_t part, CodeSymbol worker = sym::PartVolleyWorkerC) {
    return StartOn(worker, 104,
                   {{0, part}, {4, 1}, {8, 0}, {12, -70 * kPx}, {16, -100 * kPx}, {28, 0}, {32, 4}, {36, 2},
                    {40, 2}, {44, 0}, {48, 3}, {60, 3}, {76, 52}, {80, 4}, {96, 0}, {100, 0}});
  }
  std::vector<uint32_t> draws_;
};

INSTANTIATE_TEST_SUITE_P(AllLibraries, Group6GunnerTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// A cycle: the delay, the move order to a drawn spot near the home offset,
// the wait for the part's arrival, then three salvos of three fans from the
// muzzle at the barrel angle and 64 either side, skewed 0, -12 and +12;
// the end request is seen when the cycle ends, which frees the part and
// returns 0. The alternation flag picks the fan: each library's own
// shapes, the alternate one 2 slower a salvo.
TEST_P(Group6GunnerTest, CyclesThroughItsSalvosAndEndsAtTheRequest) {
  if (!Common()) GTEST_SKIP();
  const RoamingGunnerShapes& own = GetParam()->roaming_gunner_shapes;
  const bool ambrel = GetParam() == &kAmbrelRuzareraBuild || GetParam() == &kAmbrelNormalBuild;
  EXPECT_EQ(own.clear_ways, Vostik() ? 5 : 17);
  EXPECT_EQ(own.clear_per_line, ambrel ? 1 : 2);
  EXPECT_EQ(own.set_extra_ways, Vostik() ? 3 : 15);
  EXPECT_EQ(own.set_spacing, ambrel || Vostik() ? 8 : 4);
  // The fourth character's barrage worker is a second gunner: three ways
  // 32 apart, one bullet a line; the way base and three more, 8 apart.
  const RoamingGunnerShapes kVostikSecond = {3, 32, 1, 0, 3, 8};
  struct Gunner {
    CodeSymbol worker;
    const RoamingGunnerShapes& shape;
  };
  std::vector<Gunner> gunners = {{sym::PartVolleyWorkerC, own}};
  if (Vostik()) gunners.push_back({sym::PartVolleyWorkerB, kVostikSecond});
  for (const auto& [flag, gunner] : [&] {
         std::vector<std::pair<int32_t, Gunner>> runs;
         for (const Gunner& g : gunners) {
           for (const int32_t f : {0, 1}) runs.push_back({f, g});
         }
         return runs;
       }()) {
    SCOPED_TRACE(flag);
    SCOPED_TRACE(ThisImage().Address(gunner.worker));
    const RoamingGunnerShapes& shape = gunner.shape;
    Poke<int32_t>(area_ + 9108, flag);
    Poke<int32_t>(area_ + kPart0 + 48, 7);
    draws_.clear();
    const uint32_t handle = StartGunner(0, gunner.worker);
    before_frame_ = [&](int f) {
      if (f == 4) Poke<int32_t>(area_ + kPart0 + 48, 4);
      if (f == 30) RequestEnd(handle);
    };
    const std::vector<PoolRequest> got = RunFor(handle, 60);
    before_frame_ = nullptr;
    // The spot: draws of 0..7 and 0..5 (the double gives 1 each).
    EXPECT_EQ(draws_, (std::vector<uint32_t>{8, 6}));
    EXPECT_EQ(Peek<int32_t>(area_ + kPart0 + 52), kAnchorX - 70 * kPx - 3 * 8 * kPx);
    EXPECT_EQ(Peek<int32_t>(area_ + kPart0 + 56), kAnchorY - 100 * kPx - 2 * 8 * kPx);
    EXPECT_EQ(Peek<int32_t>(area_ + kPart0 + 44), 16);
    EXPECT_EQ(Peek<int32_t>(area_ + kPart0 + 64), 4);
    EXPECT_EQ(ended_, 42);
    EXPECT_EQ(end_result_, 0u);
    EXPECT_EQ(Peek<int32_t>(area_ + kPart0 + 92), 0);
    const int32_t c = Aim(kPartX, kPartY);
    const int frames[9] = {8, 11, 14, 22, 25, 28, 36, 39, 42};
    const int32_t muzzle[3] = {c, c - 64, c + 64}, skew[3] = {0, -12, 12};
    ASSERT_EQ(got.size(), 9u);
    for (size_t i = 0; i < 9; ++i) {
      SCOPED_TRACE(i);
      const size_t salvo = i / 3;
      const uint32_t m = static_cast<uint32_t>(muzzle[salvo]) & 511;
      const PoolRequest& r = got[i];
      EXPECT_EQ(r.frame, frames[i]);
      EXPECT_EQ(r.kind, 52u);
      EXPECT_EQ(r.x, kPartX + 512 * Sin(m));
      EXPECT_EQ(r.y, kPartY + 512 * Cos(m) + 8 * kPx);
      EXPECT_EQ(r.angle, U16(c + skew[salvo]));
      EXPECT_EQ(r.state, 2);
      EXPECT_EQ(r.owner, object_);
      if (flag == 0) {
        EXPECT_EQ(r.v12, 0);
        EXPECT_EQ(r.w18, shape.clear_ways);
        EXPECT_EQ(r.w20, shape.clear_spacing);
        EXPECT_EQ(r.w26, shape.clear_per_line);
        EXPECT_EQ(r.w28, shape.clear_speed_step);
      } else {
        EXPECT_EQ(r.v12, -6 - 2 * static_cast<int32_t>(salvo));
        EXPECT_EQ(r.w18, shape.set_extra_ways);
        EXPECT_EQ(r.w20, shape.set_spacing);
        EXPECT_EQ(r.w26, 1);
        EXPECT_EQ(r.w28, 0);
      }
    }
    EXPECT_EQ(B(100), 6);
    log_.clear();
  }
}

// A part number beyond the work area's parts leaves every frame idle: no
// aim, no draw, no write to the part table, no shot; the task lives on.
TEST_P(Group6GunnerTest, PartNumberOutsideThePartsIsSkipped) {
  if (!Common()) GTEST_SKIP();
  for (const int32_t part : {24, -1}) {
    SCOPED_TRACE(part);
    draws_.clear();
    const uint32_t handle = StartGunner(part);
    EXPECT_TRUE(RunFor(handle, 10).empty());
    EXPECT_EQ(ended_, 0);
    EXPECT_TRUE(draws_.empty());
    EXPECT_TRUE(Of(sym::AimAtTargetPlayer).empty());
    EXPECT_EQ(B(8), 0);
    EXPECT_EQ(B(4), 1);
  }
}

// The common build's starter takes the set byte's values whatever the byte
// holds, starts the speed loss and the way base at 0, and leaves the words
// it doesn't write as the task memory held them.
TEST_P(Group6GunnerTest, StarterTakesTheSetValuesAndStartsTheWayBaseAt0) {
  if (!Common()) GTEST_SKIP();
  const uint32_t handle = LaunchStarter(sym::PartVolleyStarterC, sym::PartVolleyWorkerC, {1}, false, 0, 2);
  block_ = Block(handle);
  EXPECT_EQ(B(0), 1);
  EXPECT_EQ(B(12), 70 * kPx);
  EXPECT_EQ(B(16), -100 * kPx);
  EXPECT_EQ(B(32), 4);
  EXPECT_EQ(B(80), 4);
  EXPECT_EQ(B(96), 0);
  EXPECT_EQ(B(100), 0);
  const int32_t held = static_cast<int32_t>(kTaskMemoryGarbage);
  for (const uint32_t offset : {20u, 24u, 52u, 56u, 64u, 68u, 72u, 84u, 88u, 92u}) EXPECT_EQ(B(offset), held) << offset;
}

// The part pattern starters of the common build write the set byte's
// values whatever the byte holds; the vostik libraries' own barrage and
// sweep-assault starters write their own words (the barrage's worker is
// their second roaming gunner, the sweep assault's is not built here).
TEST_P(Group6GunnerTest, PartPatternStartersWriteTheSetValues) {
  if (!Common()) GTEST_SKIP();
  struct Row {
    const char* name;
    CodeSymbol starter, worker;
    std::vector<uint32_t> params;
    int32_t alternate;
    int draws;
    std::vector<std::pair<uint32_t, int32_t>> want;
  };
  const bool vostik = Vostik();
  const int32_t side = (SeedAfter(kStarterSeed, 1) >> 16 & 1) != 0 ? 384 : 128;
  const Row rows[] = {
      {"barrage",
       sym::PartVolleyStarterB,
       sym::PartVolleyWorkerB,
       {1},
       0,
       2,
       {{0, 1}, {8, 0}, {12, 70 * kPx}, {16, -100 * kPx}, {32, 4}, {36, 3}, {40, 3}, {44, 0}, {48, 3}, {60, 3},
        {76, 52}, {80, vostik ? 2 : 0}, {96, static_cast<int32_t>(kTaskMemoryGarbage)}, {100, 0}}},
      {"barrage, alternate",
       sym::PartVolleyStarterB,
       sym::PartVolleyWorkerB,
       {0},
       1,
       2,
       {{0, 0}, {12, -70 * kPx}, {32, 14}, {48, 1}, {96, 2}, {80, vostik ? 2 : 0}}},
      {"object drop",
       sym::PartSpawnBurstStarter,
       sym::PartSpawnBurstWorker,
       {1, 77, 9},
       0,
       0,
       {{0, 1}, {4, 77}, {8, 9}, {12, 0}, {16, 4}, {20, 3}, {32, 0}}},
      {"sweep assault",
       sym::PartSweepGunStarter,
       sym::PartSweepGunWorker,
       {0, 20},
       0,
       1,
       {{0, 0}, {4, 0}, {8, 0}, {32, -64}, {56, 19}, {60, 12}, {64, 64}, {68, vostik ? 36 : 56}, {72, side}, {132, 0},
        {136, 0}, {140, 1}, {152, vostik ? 0 : 48}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Poke<int32_t>(area_ + 9108, row.alternate);
    const uint32_t handle = LaunchStarter(row.starter, row.worker, row.params, false, 1, row.draws);
    block_ = Block(handle);
    for (const auto& [offset, value] : row.want) EXPECT_EQ(B(offset), value) << offset;
  }
}

}  // namespace
}  // namespace sub_task_tests
}  // namespace orvane::module
