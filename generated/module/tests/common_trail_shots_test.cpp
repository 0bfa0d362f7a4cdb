// The trail shot tasks of the eight-attack composite as the common build
// carries them (the starters of the ring bursts and the chained bursts,
// ring burst A's worker, the two aimed streams and ring burst B's worker),
// run on the owner's 30-record pool with a pool
// of fire requests and a row per common library. The player-state byte is
// clear throughout: the common build takes the set byte's values.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include "generated/module/tests/request_pool_fixture.h"
#include "generated/module/tests/sub_task_fixture.h"

namespace orvane::module {
namespace sub_task_tests {
namespace {

constexpr uint32_t kRandomTurn = 100, kRandomShake = 3;  // what the RandomInt double draws

class CommonTrailShotTest : public WithRequestPool<SubTaskTest>,
                            public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  CommonTrailShotTest() : WithRequestPool<SubTaskTest>(*GetParam()) {
    UseModuleRoutine(sym::TurnAngleToward);
    RegisterRoutine(ThisImage(), sym::RandomInt, [](PPCContext& c, uint8_t*) {
      c.r3 = c.r3 == 511 ? kRandomTurn : c.r3 == 8 ? kRandomShake : 0;
    });
    SetPlayers(false);
    SetWord(sym::GameBlockPointer, state_);
  }
  bool Common() const { return GetParam() != &kSelaRuzareraBuild; }

  // Runs the worker until it ends; the requests of every frame.
  std::vector<PoolRequest> RunAll(uint32_t handle) {
    std::vector<PoolRequest> all;
    end_ = 0;
    while (frame_ < 3000) {
      const uint32_t more = Run(handle);
      for (const PoolRequest& r : Collect(frame_)) all.push_back(r);
      if (more == 0) {
        end_ = frame_;
        break;
      }
      last_block_ = Block(handle);
    }
    return all;
  }
  static std::vector<PoolRequest> Fired(const std::vector<PoolRequest>& all, bool fired) {
    std::vector<PoolRequest> out;
    for (const PoolRequest& r : all) {
      if (r.fired == fired) out.push_back(r);
    }
    return out;
  }
  int32_t Last(uint32_t offset) { return Peek<int32_t>(last_block_ + offset); }

  int end_ = 0;
  uint32_t last_block_ = 0;
};

// TurnAngleToward, as the host computes it.
int32_t Turn(int32_t target, int32_t current, int32_t step) {
  const int32_t d = (target - current) & 511;
  if (d == 0) return current & 511;
  if (d < 256) return step < d ? (current + step) & 511 : target & 511;
  return step < 512 - d ? (current - step) & 511 : target & 511;
}

// ---- the starters ---------------------------------------------------------------

// The ring bursts' and the chained bursts' starters fill every word of the
// common build's lists, the wait reload +4 among them (the ring bursts'
// workers reload their wait from it), and ring burst A's takes the
// byte-set interval and steps whatever the byte holds.
TEST_P(CommonTrailShotTest, StartersFillTheCommonBlocks) {
  struct Case {
    const char* name;
    CodeSymbol starter, worker;
    std::vector<uint32_t> params;
    int draws;
    std::map<uint32_t, int32_t> words;  // kSign: the sign the random bit picks
  };
  constexpr int32_t kSign = -101;
  const std::vector<Case> cases = {
      {"ring burst A", sym::CompositeUnit1AShotStarterB, sym::CompositeUnit1AShotWorkerB, {7}, 1,
       {{0, 64}, {4, 64}, {8, 0}, {12, 14}, {16, 0}, {20, 10}, {24, 0},
        {28, -1}, {32, kSign}, {48, 256}, {52, 7}, {88, 46}, {92, -20}, {96, -20}}},
      {"ring burst B", sym::CompositeUnit1AShotStarterF, sym::CompositeUnit1AShotWorkerF, {5}, 1,
       {{0, 64}, {4, 64}, {8, 0}, {12, 14}, {16, 0}, {20, 10}, {24, 0},
        {28, -1}, {32, kSign}, {48, 256}, {52, 5}, {88, 46}, {92, -16}, {96, -16}}},
      {"scissor burst", sym::CompositeUnit1AShotStarterA, sym::CompositeUnit1AShotWorkerA,
       {4, 7, static_cast<uint32_t>(-4), 200, 2, 1}, 0,
       {{0, 0}, {4, 64}, {8, 0}, {12, 1}, {16, 0}, {20, 10}, {24, 4},
        {28, 200}, {32, 200}, {40, 1}, {48, -6}, {76, 26}, {80, -17}, {84, -17}}},
      {"fan burst", sym::CompositeUnit1AShotStarterE, sym::CompositeUnit1AShotWorkerE,
       {5, 3, static_cast<uint32_t>(-2), 120, 1}, 0,
       {{0, 0}, {4, 64}, {8, 0}, {12, 2}, {16, 0}, {20, 6},
        {24, 5}, {28, 120}, {40, -2}, {68, 46}, {72, -5}, {76, -5}}},
  };
  HostSeed s{kStarterSeed};
  const int32_t sign = s.Next() % 2 == 1 ? -1 : 1;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const uint32_t handle = LaunchStarter(k.starter, k.worker, k.params, false, 1, k.draws);
    for (const auto& [offset, value] : k.words) {
      SCOPED_TRACE(offset);
      EXPECT_EQ(BlockWord(handle, offset), value == kSign ? sign : value);
    }
  }
}

// ---- ring burst A ---------------------------------------------------------------

// After the wait, ten volleys 15 frames apart, one trail point further each:
// the random ring through FireEnemyBullet (extra word -1) and the two aimed
// side shots from the pool itself, 16 units to the right and the left (kind
// 34 in the second character's modules).
TEST_P(CommonTrailShotTest, RingBurstAVolleys) {
  const uint32_t handle =
      LaunchStarter(sym::CompositeUnit1AShotStarterB, sym::CompositeUnit1AShotWorkerB, {0}, false, 0, 1);
  const int32_t sign = BlockWord(handle, 32);
  const std::vector<PoolRequest> all = RunAll(handle);
  EXPECT_EQ(end_, 65 + 1 + 9 * 15);
  ASSERT_EQ(all.size(), 30u);
  const uint32_t side_kind = GetParam() == &kAmbrelRuzareraBuild || GetParam() == &kAmbrelNormalBuild ? 34 : 33;
  for (int32_t v = 0; v < 10; ++v) {
    SCOPED_TRACE(v);
    const int32_t x = SegX(v + 1), y = SegY(v + 1);
    const PoolRequest& r = all[3 * v];
    EXPECT_EQ(r.frame, 66 + 15 * v);
    EXPECT_TRUE(r.fired);
    EXPECT_EQ(r.kind, 46u);
    EXPECT_EQ(r.x, x);
    EXPECT_EQ(r.y, y);
    EXPECT_EQ(r.v12, -20 + v);
    EXPECT_EQ(r.angle, kRandomTurn + kRandomShake - 4);
    EXPECT_EQ(r.w16, 0xFFFF);
    EXPECT_EQ(r.w18, 64);
    EXPECT_EQ(r.w20, 8);
    for (int side = 0; side < 2; ++side) {
      const PoolRequest& a = all[3 * v + 1 + side];
      const int32_t sx = x + (side == 0 ? 16 : -16) * kPx;
      EXPECT_FALSE(a.fired);
      EXPECT_EQ(a.kind, side_kind);
      EXPECT_EQ(a.x, sx);
      EXPECT_EQ(a.y, y);
      EXPECT_EQ(a.v12, -12);
      EXPECT_EQ(a.angle, Aim(sx, y));
      EXPECT_EQ(a.state, 2);
      EXPECT_EQ(a.w16, 0);
      EXPECT_EQ(a.w18, 64);
      EXPECT_EQ(a.w20, 8);
      EXPECT_EQ(a.owner, object_);
    }
  }
  // The wait was reloaded as the volley began; the sign flipped ten times.
  EXPECT_EQ(Last(0), 64);
  EXPECT_EQ(Last(32), sign);
}

// ---- the aimed streams ---------------------------------------------------------

// The words the starters don't set (the wave steps +20 among them) keep what
// the task memory held.
TEST_P(CommonTrailShotTest, AimedStreamStartersWriteTheirWordsOnly) {
  struct Case {
    CodeSymbol starter, worker;
    uint32_t size;
    std::map<uint32_t, int32_t> words;
  };
  const std::vector<Case> cases = {
      {sym::CompositeUnit1AShotStarterC,
       sym::CompositeUnit1AShotWorkerC,
       124,
       {{0, 64}, {4, 16}, {8, 0}, {12, 16}, {16, 0}, {24, 0}, {40, 256}, {44, 3}, {80, 33}, {84, -8}, {88, -8},
        {92, 0}, {96, -20}, {100, 2}, {104, 0}}},
      {sym::CompositeUnit1AShotStarterG,
       sym::CompositeUnit1AShotWorkerG,
       116,
       {{0, 64}, {4, 16}, {8, 0}, {12, 16}, {16, 0}, {24, 0}, {40, 256}, {44, 3}, {80, 33}, {84, -8}, {88, -8},
        {92, 0}, {96, -12}, {100, 0}}},
  };
  for (const Case& k : cases) {
    const uint32_t handle = LaunchStarter(k.starter, k.worker, {3}, false, 0, k.size == 124 ? 1 : 0);
    for (uint32_t offset = 0; offset < k.size; offset += 4) {
      SCOPED_TRACE(offset);
      if (offset == 116 && k.size == 124) continue;  // the random bit
      const auto it = k.words.find(offset);
      EXPECT_EQ(BlockWord(handle, offset), it == k.words.end() ? static_cast<int32_t>(kTaskMemoryGarbage) : it->second);
    }
  }
}

// Stream C, one burst: the 19 aimed fans through FireEnemyBullet (extra
// word 1) straight at the aim; ten chained scissor bursts whose angle word
// is the sweep, which turns from 256 by 4 a volley and is never set to the
// aim (the wave steps +20 hold what the task memory held, no step count); the four layered fans from the pool with their
// layer count (+26) 2 to 5 and speed step 4 (+28).
TEST_P(CommonTrailShotTest, StreamCBurst) {
  const uint32_t handle =
      LaunchStarter(sym::CompositeUnit1AShotStarterC, sym::CompositeUnit1AShotWorkerC, {1}, false, 0, 1);
  const std::vector<PoolRequest> all = RunAll(handle);
  EXPECT_EQ(end_, 65 + 1 + 18 * 17);
  const std::vector<PoolRequest> fans = Fired(all, true), layered = Fired(all, false);
  ASSERT_EQ(fans.size(), 19u);
  ASSERT_EQ(layered.size(), 4u);
  int32_t sweep = 256;
  std::vector<int32_t> sweeps;
  for (int32_t v = 0; v < 19; ++v) {
    SCOPED_TRACE(v);
    const int32_t aim = AimAt(v + 1);
    sweep = Turn(aim, sweep, 4);
    sweeps.push_back(sweep);
    EXPECT_EQ(fans[v].frame, 66 + 17 * v);
    EXPECT_EQ(fans[v].kind, 33u);
    EXPECT_EQ(fans[v].v12, -8);
    EXPECT_EQ(fans[v].angle, aim);
    EXPECT_EQ(fans[v].w16, 1);
    EXPECT_EQ(fans[v].w18, 9);
    EXPECT_EQ(fans[v].w20, 18);
  }
  for (int32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const int32_t k = 15 + i;
    const PoolRequest& r = layered[i];
    EXPECT_EQ(r.frame, 66 + 17 * k);
    EXPECT_EQ(r.kind, 19u);
    EXPECT_EQ(r.x, SegX(k + 1));
    EXPECT_EQ(r.v12, -20 + 32 + 2);
    EXPECT_EQ(r.angle, AimAt(k + 1));
    EXPECT_EQ(r.state, 2);
    EXPECT_EQ(r.w16, 0);
    EXPECT_EQ(r.w18, 19 + (k & 1));
    EXPECT_EQ(r.w20, 8);
    EXPECT_EQ(r.w26, 2 + i);
    EXPECT_EQ(r.w28, 4);
  }
  const std::vector<Args> bursts = TasksOf(sym::CompositeUnit1AShotStarterA, 6);
  ASSERT_EQ(bursts.size(), 10u);
  const int32_t bit = static_cast<int32_t>(HostSeed{kStarterSeed}.Next() % 2);
  for (int32_t i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    const int32_t v = i + 1;
    EXPECT_EQ(bursts[i], (Args{v, 0, (-9) / 2, sweeps[v], 0, (bit + i) & 1}));
  }
}

// Stream G, one burst: the 19 aimed fans, the four 6-way fans and the four
// closing fans all from the pool itself; eleven chained fan bursts.
TEST_P(CommonTrailShotTest, StreamGBurst) {
  const uint32_t handle =
      LaunchStarter(sym::CompositeUnit1AShotStarterG, sym::CompositeUnit1AShotWorkerG, {1}, false, 0, 0);
  const std::vector<PoolRequest> all = RunAll(handle);
  EXPECT_TRUE(Fired(all, true).empty());
  ASSERT_EQ(all.size(), 27u);
  size_t i = 0;
  for (int32_t v = 0; v < 19; ++v) {
    SCOPED_TRACE(v);
    const PoolRequest& r = all[i++];
    EXPECT_EQ(r.kind, 33u);
    EXPECT_EQ(r.v12, -8);
    EXPECT_EQ(r.angle, AimAt(v + 1));
    EXPECT_EQ(r.state, 2);
    EXPECT_EQ(r.w16, 0);
    EXPECT_EQ(r.w18, 9);
    EXPECT_EQ(r.w20, 18);
    if (v < 11) continue;
    const PoolRequest& late = all[i++];
    EXPECT_EQ(late.frame, r.frame);
    EXPECT_EQ(late.angle, AimAt(v + 1));
    if (v < 15) {
      EXPECT_EQ(late.kind, 18u);
      EXPECT_EQ(late.v12, -12 + 8 * (v - 11));
      EXPECT_EQ(late.w18, 6);
      EXPECT_EQ(late.w20, 4);
    } else {
      EXPECT_EQ(late.kind, 19u);
      EXPECT_EQ(late.v12, 22);
      EXPECT_EQ(late.w18, 11 + (v & 1));
      EXPECT_EQ(late.w20, 12);
    }
  }
  const std::vector<Args> bursts = TasksOf(sym::CompositeUnit1AShotStarterE, 5);
  ASSERT_EQ(bursts.size(), 11u);
  const int32_t turns[11] = {-3, -2, -1, -1, 0, 0, 1, 1, 2, 3, 3};
  for (int32_t b = 0; b < 11; ++b) {
    EXPECT_EQ(bursts[b][1], b);
    EXPECT_EQ(bursts[b][2], turns[b]);
  }
}

// ---- ring burst B ---------------------------------------------------------------

// Each volley: the random ring through FireEnemyBullet, then three shots
// from the pool along the direction the first point had (words 16 and 32),
// turned away by a growing step to alternate sides.
TEST_P(CommonTrailShotTest, RingBurstBFans) {
  const uint32_t handle =
      LaunchStarter(sym::StartRingBurstTaskB, sym::CompositeUnit1AShotWorkerF, {}, false, 0, 1);
  const int32_t sign = BlockWord(handle, 32);
  const std::vector<PoolRequest> all = RunAll(handle);
  ASSERT_EQ(all.size(), 40u);
  const int32_t angle = 301;  // the direction of trail point 1
  for (int32_t v = 0; v < 10; ++v) {
    SCOPED_TRACE(v);
    const PoolRequest& ring = all[4 * v];
    EXPECT_TRUE(ring.fired);
    EXPECT_EQ(ring.kind, 46u);
    EXPECT_EQ(ring.v12, -16 + v);
    EXPECT_EQ(ring.w16, 0xFFFF);
    EXPECT_EQ(ring.w18, 32);
    EXPECT_EQ(ring.w20, 16);
    const int32_t k = (v % 2 == 0 ? sign : -sign) * (v + 2);
    const int32_t directions[3] = {angle, angle - k, angle - 2 * k};
    const int16_t speeds[3] = {-20, -18, -16};
    for (int s = 0; s < 3; ++s) {
      const PoolRequest& r = all[4 * v + 1 + s];
      EXPECT_FALSE(r.fired);
      EXPECT_EQ(r.kind, 33u);
      EXPECT_EQ(r.x, SegX(v + 1));
      EXPECT_EQ(r.v12, speeds[s]);
      EXPECT_EQ(r.angle, static_cast<uint16_t>(directions[s]));
      EXPECT_EQ(r.w18, 16);
      EXPECT_EQ(r.w20, 32);
    }
  }
}

// ---- no fire, full pool ---------------------------------------------------------

// With the no-fire word set, or no room in the pool, no worker makes a
// request, and each counts on to the same end: C's layer count and G's
// late speed still grow, the ring bursts' speeds still rise.
TEST_P(CommonTrailShotTest, NoFireAndFullPoolMakeNoRequests) {
  struct Case {
    const char* name;
    CodeSymbol starter, worker;
    int draws;
    uint32_t offset;
    int32_t value;
  };
  const Case cases[] = {
      {"ring A", sym::CompositeUnit1AShotStarterB, sym::CompositeUnit1AShotWorkerB, 1, 92, -10},
      {"stream C", sym::CompositeUnit1AShotStarterC, sym::CompositeUnit1AShotWorkerC, 1, 100, 6},
      {"stream G", sym::CompositeUnit1AShotStarterG, sym::CompositeUnit1AShotWorkerG, 0, 96, 20},
      {"ring B", sym::StartRingBurstTaskB, sym::CompositeUnit1AShotWorkerF, 1, 36, 10},
  };
  for (const Case& k : cases) {
    for (bool no_fire : {true, false}) {
      SCOPED_TRACE(testing::Message() << k.name << (no_fire ? " no-fire" : " full pool"));
      SetWord(sym::NoFireTimer, no_fire ? 1 : 0);
      room_ = no_fire ? 1000 : 0;
      const uint32_t handle = LaunchStarter(k.starter, k.worker, {1}, false, 0, k.draws);
      EXPECT_TRUE(RunAll(handle).empty());
      EXPECT_NE(end_, 0);
      EXPECT_EQ(Last(k.offset), k.value);
    }
  }
  SetWord(sym::NoFireTimer, 0);
}

INSTANTIATE_TEST_SUITE_P(CommonLibraries, CommonTrailShotTest, ::testing::ValuesIn(CommonBuilds()), BuildName);

}  // namespace
}  // namespace sub_task_tests
}  // namespace orvane::module
