// The barrage cycle's third-set fire tasks, which are the third composite
// group's attack family: the words each starter keeps as the cycle starts
// it, the routine it hands its task to, the target player it flips, and the
// opening the first finale fire asks for.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <tuple>
#include <utility>
#include <vector>

#include "generated/module/tests/g2b_sub_task_fixture.h"

namespace orvane::module {
namespace {
namespace barrage_fire_starters_tests {

constexpr int32_t kEdge = -101;  // the spawn's random table entry

class BarrageFireStartersTest : public g2b_sub_task_tests::G2BSubTaskTest {
 protected:
  BarrageFireStartersTest() { Poke<uint32_t>(area_ + 36, manager_); }
};

struct FlippingCase {
  const char* name;
  CodeSymbol starter, worker;
  std::vector<uint32_t> params;
  int draws;
  std::vector<std::pair<uint32_t, int32_t>> words;
};

TEST_F(BarrageFireStartersTest, StartersKeepTheirWordsFlipTheTargetPlayerAndHandOver) {
  const std::vector<FlippingCase> cases = {
      {"cover fire", sym::CycleCoverFire2, sym::CycleCoverFire2Worker, {7, 8}, 0, {{0, 0}, {4, 0}}},
      {"stream fire", sym::CycleStreamFire2, sym::CycleStreamFire2Worker, {7, 8}, 0, {}},
      {"burst", sym::CycleBurst2, sym::CycleBurst2Worker, {5, 9}, 0, {{12, 9}, {20, 5}}},
      {"shift fire", sym::CycleShiftFire2, sym::CycleShiftFire2Worker, {3}, 1, {{24, 3}}},
      {"shift spawn, slow", sym::CycleShiftSpawn2, sym::CycleShiftSpawn2Worker, {0, 32}, 1,
       {{0, 32}, {4, 3}, {16, 100}, {52, kEdge}}},
      {"shift spawn, dense", sym::CycleShiftSpawn2, sym::CycleShiftSpawn2Worker, {1}, 1,
       {{0, 32}, {4, 2}, {16, 184}, {52, kEdge}}},
  };
  for (const FlippingCase& k : cases) {
    SCOPED_TRACE(k.name);
    const uint32_t handle = LaunchStarter(k.starter, k.worker, k.params, true, 0, k.draws);
    HostSeed drawn{kStarterSeed};
    const uint32_t upper = drawn.Next();
    for (const auto& [offset, value] : k.words) {
      SCOPED_TRACE(offset);
      EXPECT_EQ(BlockWord(handle, offset), value == kEdge ? static_cast<int32_t>(upper % 30) : value);
    }
    EXPECT_TRUE(Pool20Routines().empty());
  }
}

// The finale fires flip the target player like the family's other
// starters. The first opens the first animation record while it is idle or
// falling; the second starts its sweep by its side word.
TEST_F(BarrageFireStartersTest, FinaleFiresOpenTheirPieceOrSetTheirSweep) {
  for (const auto& [mode, opens] : std::vector<std::pair<int32_t, bool>>{{0, true}, {1, false}, {2, true}, {3, false}}) {
    SCOPED_TRACE(mode);
    Call<uint32_t>(sym::KillAllTasks20, manager_);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    Poke<int32_t>(area_ + 6864, mode);
    Poke<uint32_t>(object_ + 8, 1);
    const uint32_t handle = Launch(sym::CycleFinaleFire2A, {1});
    EXPECT_EQ(starter_result_, 1u);
    EXPECT_EQ(Peek<uint32_t>(Record30(handle) + offsetof(TaskRecord, routine)), Addr(sym::CycleFinaleFire2AWorker));
    EXPECT_EQ(Peek<uint32_t>(object_ + 8), 0u);
    EXPECT_EQ(Pool20Routines(), opens ? std::vector<uint32_t>{Addr(sym::StartAnimOpen)} : std::vector<uint32_t>{});
  }
  for (const auto& [side, start, turn] : std::vector<std::tuple<uint32_t, int32_t, int32_t>>{{0, 216, 1}, {3, 296, -1}}) {
    SCOPED_TRACE(side);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    Poke<uint32_t>(object_ + 8, 0);
    const uint32_t handle = Launch(sym::CycleFinaleFire2B, {side});
    EXPECT_EQ(starter_result_, 1u);
    EXPECT_EQ(Peek<uint32_t>(Record30(handle) + offsetof(TaskRecord, routine)), Addr(sym::CycleFinaleFire2BWorker));
    EXPECT_EQ(Peek<uint32_t>(object_ + 8), 1u);
    EXPECT_EQ(BlockWord(handle, 48), start);
    EXPECT_EQ(BlockWord(handle, 52), turn);
  }
}

// Without task memory a starter ends its task and touches nothing.
TEST_F(BarrageFireStartersTest, StartersWithoutTaskMemoryEndAndWriteNothing) {
  Poke<int32_t>(area_ + 6864, 0);
  for (const CodeSymbol starter : {sym::CycleCoverFire2, sym::CycleStreamFire2, sym::CycleBurst2, sym::CycleShiftFire2,
                                   sym::CycleShiftSpawn2, sym::CycleFinaleFire2A, sym::CycleFinaleFire2B}) {
    CheckEndsWithoutTaskMemory(starter);
  }
  EXPECT_TRUE(Pool20Routines().empty());
}

}  // namespace barrage_fire_starters_tests
}  // namespace
}  // namespace orvane::module
