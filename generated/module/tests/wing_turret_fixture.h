#pragma once
// The wing-and-turret unit's sub-task fixture: the unit's work area with
// its points laid out as the library under test has them, a game block
// with both players' end signals, a recording bullet pool and doubles of
// the part animation starters, on the landed task manager.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "generated/module/bullets/bullet_template.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/tests/sub_task_fixture.h"

namespace orvane::module {
namespace wing_turret_tests {
namespace {

using sub_task_tests::Aim;
using Row = std::vector<int32_t>;

// The unit and its points, in pixels.
constexpr int32_t kUnitX = 100 * kPx, kUnitY = 50 * kPx;
constexpr int32_t kBodyX = kUnitX, kBodyY = kUnitY + 52 * kPx;
constexpr int32_t kWingAX = 60 * kPx, kWingAY = 70 * kPx, kWingBX = 140 * kPx, kWingBY = 72 * kPx;
constexpr int32_t kTurretAX = 80 * kPx, kTurretAY = 90 * kPx, kTurretBX = 120 * kPx, kTurretBY = 94 * kPx;
constexpr int32_t kSpiralAX = 90 * kPx, kSpiralAY = 60 * kPx, kSpiralBX = 110 * kPx, kSpiralBY = 62 * kPx;
constexpr int32_t kMirrorX = 100 * kPx, kMirrorY = 40 * kPx;

// Where a library keeps the points and the mirror-sweep flag: the first
// character's normal module 4 bytes further than the others.
uint32_t PointShift(const BuildDescriptor& build) { return &build == &kSelaNormalBuild ? 4 : 0; }

class WingTurretTest : public sub_task_tests::SubTaskTest {
 public:
  explicit WingTurretTest(const BuildDescriptor& build = kSelaNormalBuild) : SubTaskTest(build), build_(build) {
    area_ = Alloc(10400);
    Poke<uint32_t>(object_ + 2304, area_);
    Poke<int32_t>(area_ + 8, kUnitX);
    Poke<int32_t>(area_ + 12, kUnitY);
    link_ = Alloc(64);
    Poke<uint32_t>(area_ + 9736, link_);
    const uint32_t p = area_ + PointShift(build) - 4;
    const std::pair<uint32_t, std::pair<int32_t, int32_t>> points[] = {
        {10120, {kTurretAX, kTurretAY}}, {10128, {kTurretBX, kTurretBY}}, {10152, {kWingAX, kWingAY}},
        {10160, {kWingBX, kWingBY}},     {10184, {kMirrorX, kMirrorY}},   {10192, {kSpiralAX, kSpiralAY}},
        {10200, {kSpiralBX, kSpiralBY}}};
    for (const auto& [offset, xy] : points) {
      Poke<int32_t>(p + offset, xy.first);
      Poke<int32_t>(p + offset + 4, xy.second);
    }
    game_ = Alloc(4096);
    SetWord(sym::GameBlockPointer, game_);
    RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& ctx, uint8_t*) {
      ++pool_calls_;
      if (pool_full_) {
        ctx.r3 = 0;
        return;
      }
      const uint32_t r = Alloc(sizeof(BulletRequest));
      for (uint32_t i = 0; i < sizeof(BulletRequest); i += 4) Poke<uint32_t>(r + i, 0x5A5A5A5A);
      Poke<uint8_t>(r, 1);
      Poke<uint8_t>(r + 1, static_cast<uint8_t>(ctx.r3));
      Poke<int32_t>(r + 4, static_cast<int32_t>(ctx.r4));
      Poke<int32_t>(r + 8, static_cast<int32_t>(ctx.r5));
      Poke<int16_t>(r + 12, static_cast<int16_t>(ctx.r6));
      Poke<uint16_t>(r + 14, static_cast<uint16_t>(ctx.r7));
      const uint16_t defaults[] = {0, 1, 0, 1, 0, 1, 0, 0};
      for (uint32_t i = 0; i < 8; ++i) Poke<uint16_t>(r + 16 + 2 * i, defaults[i]);
      Poke<uint32_t>(r + 32, 0);
      requests_.push_back({frame_, r});
      ctx.r3 = r;
    });
    RegisterRoutine(ThisImage(), sym::CopyBulletTemplate, [this](PPCContext& ctx, uint8_t*) {
      if (ctx.r3 != 0 && ctx.r4 != 0) {
        Poke<uint32_t>(ctx.r3 + 32, 1);
        for (uint32_t i = 0; i < 72; i += 4) Poke<uint32_t>(ctx.r3 + 36 + i, Peek<uint32_t>(ctx.r4 + i));
      }
      ctx.r3 = 0;
    });
    Record(sym::StartTask20, 3);
  }
  void TestBody() override {}

  static int32_t Draw(uint32_t seed, int k, uint32_t m) {
    return static_cast<int32_t>((SeedAfter(seed, k) >> 16) % m);
  }
  // Starts `starter` on dirty task memory and a soiled stack, target player
  // 0, seed kStarterSeed.
  // With `no_memory` the task memory then gives no block.
  uint32_t Start(CodeSymbol starter, bool no_memory = false) {
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    DirtyTaskMemory();
    if (no_memory) RegisterRoutine(ThisImage(), sym::AllocTaskMemory30, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0; });
    DirtyStack();
    Poke<uint32_t>(object_ + 8, 0);
    SetSeed(kStarterSeed);
    return Launch(starter);
  }
  // The requests made on `frame`, each checked for its whole template.
  std::vector<Row> Shots(int frame) {
    std::vector<Row> out;
    for (const auto& [f, r] : requests_) {
      if (f != frame) continue;
      Row row{Peek<uint8_t>(r + 1), Peek<int32_t>(r + 4), Peek<int32_t>(r + 8), Peek<int16_t>(r + 12),
              Peek<uint16_t>(r + 14), Peek<uint8_t>(r)};
      for (uint32_t h = 16; h <= 28; h += 2) row.push_back(Peek<int16_t>(r + h));
      row.push_back(static_cast<int32_t>(Peek<uint32_t>(r + 32)));
      row.push_back(static_cast<int32_t>(Peek<uint32_t>(r + 36)));
      for (uint32_t i = 4; i < 72; i += 4) EXPECT_EQ(Peek<uint32_t>(r + 36 + i), 0u) << "template word " << i;
      out.push_back(row);
    }
    return out;
  }
  // The frames on which requests came from (x, y).
  std::vector<int> FramesFrom(int32_t x, int32_t y) {
    std::vector<int> out;
    for (const auto& [f, r] : requests_) {
      if (Peek<int32_t>(r + 4) == x && Peek<int32_t>(r + 8) == y && (out.empty() || out.back() != f)) {
        out.push_back(f);
      }
    }
    return out;
  }
  void SetBlock(uint32_t handle, uint32_t offset, int32_t value) { Poke<int32_t>(Block(handle) + offset, value); }
  std::vector<int32_t> BlockWords(uint32_t handle, uint32_t size) {
    std::vector<int32_t> out;
    for (uint32_t o = 0; o < size; o += 4) out.push_back(BlockWord(handle, o));
    return out;
  }
  bool Running(uint32_t handle) { return Record30(handle) != 0; }
  // Runs the worker until its task is gone; the last frame run.
  int RunUntilGone(uint32_t handle, int limit = 4000) {
    while (frame_ < limit && Running(handle)) Run(handle);
    return Running(handle) ? 0 : frame_;
  }
  // The players' end signals (the reset watch), where each library keeps
  // them in the game block.
  void SetEndSignal(uint32_t player, uint32_t value) {
    uint32_t first = 1460, second = 1656;
    if (&build_ == &kSelaNormalBuild) first = 1724, second = 2592;
    if (&build_ == &kAmbrelRuzareraBuild || &build_ == &kAmbrelNormalBuild) first = 1712, second = 1928;
    Poke<uint32_t>(game_ + (player == 0 ? first : second), value);
  }
  std::vector<Row> PartStarts() {
    std::vector<Row> out;
    for (const auto& l : Of(sym::StartTask20)) {
      out.push_back({l.frame, l.args[1] == static_cast<int32_t>(Addr(sym::PartModeOneStarter))     ? 1
                              : l.args[1] == static_cast<int32_t>(Addr(sym::PartModeThreeStarter)) ? 3
                                                                                                   : -1,
                     l.args[2]});
    }
    return out;
  }
  uint32_t Owner() const { return object_; }

  const BuildDescriptor& build_;
  uint32_t link_ = 0, game_ = 0;
  std::vector<std::pair<int, uint32_t>> requests_;
  bool pool_full_ = false;
  int pool_calls_ = 0;

  using SubTaskTest::Addr;
  using SubTaskTest::area_;
  using SubTaskTest::kStarterSeed;
  using SubTaskTest::kTaskMemoryGarbage;
  using SubTaskTest::Block;
  using SubTaskTest::BlockWord;
  using SubTaskTest::Call;
  using SubTaskTest::frame_;
  using SubTaskTest::log_;
  using SubTaskTest::manager_;
  using SubTaskTest::Of;
  using SubTaskTest::object_;
  using SubTaskTest::Peek;
  using SubTaskTest::Poke;
  using SubTaskTest::Record30;
  using SubTaskTest::RegisterRoutine;
  using SubTaskTest::Run;
  using SubTaskTest::Seed;
  using SubTaskTest::SetPlayers;
  using SubTaskTest::SetSeed;
  using SubTaskTest::SetWord;
  using SubTaskTest::starter_result_;
};

}  // namespace
}  // namespace wing_turret_tests
}  // namespace orvane::module
