#include <gtest/gtest.h>

#include <cstdint>
#include <tuple>
#include <vector>

#include "generated/module/tests/direct_shots_fixture.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kShooterRecordBytes = 2312;

// An object record with its work area, a sine table whose entry a is a
// (so every angle can be read back off a position) and a curve point
// double that keeps the control points it is handed, on the recording
// bullet pool.
class DirectShotStepsTest : public DirectShotsTest<ModuleTest> {
 protected:
  explicit DirectShotStepsTest(const BuildDescriptor& build = kSelaNormalBuild) : DirectShotsTest(build) {
    for (uint32_t i = 0; i < 512; ++i) SetWord(sym::SineTable512, i, i);
    object_ = Alloc(kShooterRecordBytes);
    work_ = Alloc(1024);
    Poke<uint32_t>(object_ + 2304, work_);
    RegisterRoutine(ThisImage(), sym::ClampedBlend, [this](PPCContext& c, uint8_t*) {
      blend_t_.push_back(static_cast<uint32_t>(c.r3));
      std::vector<int32_t> controls;
      for (const uint64_t p : {c.r4, c.r5, c.r6, c.r7}) {
        controls.push_back(Peek<int32_t>(static_cast<uint32_t>(p)));
        controls.push_back(Peek<int32_t>(static_cast<uint32_t>(p) + 4));
      }
      blend_controls_.push_back(controls);
      Poke<int32_t>(static_cast<uint32_t>(c.r8), point_x_);
      Poke<int32_t>(static_cast<uint32_t>(c.r8) + 4, point_y_);
    });
  }

  // A unit ready to fire on this call: deep enough, armed and started, its
  // countdown run out, four curve points; the curve's three points are
  // (1, 2) at +12, (5, 6) at +20 and (3, 4) at +28.
  void ReadyUnit() {
    Poke<int32_t>(work_ + 8, 0x640000);
    for (const auto& [at, x, y] : {std::tuple{12u, 1, 2}, std::tuple{20u, 5, 6}, std::tuple{28u, 3, 4}}) {
      Poke<int32_t>(work_ + at, x);
      Poke<int32_t>(work_ + at + 4, y);
    }
    Poke<int32_t>(work_ + 36, 0x20205);  // push angle 5, direction 0x0205
    Poke<int32_t>(work_ + 52, 4);
    Poke<uint32_t>(work_ + 84, 0);
    Poke<uint32_t>(work_ + 96, 1);
    Poke<uint32_t>(work_ + 100, 1);
    Poke<uint32_t>(work_ + 108, 0);
    Poke<int32_t>(work_ + 120, 0);
    Poke<int32_t>(work_ + 124, 3);
    Poke<int32_t>(work_ + 176, 5);
  }
  // The shot step runs where the neck unit's init puts its mode-0 head gun.
  void Shoot() { Call(sym::Unit28_201_HeadGunMode0, object_); }
  int32_t ShotCount() { return Peek<int32_t>(work_ + 176); }

  uint32_t object_ = 0, work_ = 0;
  int32_t point_x_ = 100, point_y_ = 200;
  std::vector<uint32_t> blend_t_;
  std::vector<std::vector<int32_t>> blend_controls_;  // the four points' words, in order
};

// The shot's point: the curve point in whole units pushed 640 along the
// angle (sine entry 5, cosine entry 133).
constexpr int32_t kShotX = (100 << 16) + 640 * 5;
constexpr int32_t kShotY = (200 << 16) + 640 * 133;

TEST_F(DirectShotStepsTest, UnitShotPlacesOneCountedBullet) {
  ReadyUnit();
  Shoot();
  ASSERT_EQ(pool_shots_.size(), 1u);
  const PoolShot& s = pool_shots_[0];
  EXPECT_EQ(s.kind, 19u);
  EXPECT_EQ(s.x, kShotX);
  EXPECT_EQ(s.y, kShotY);
  EXPECT_EQ(s.first, 8);
  EXPECT_EQ(s.second, 0x0205u);
  EXPECT_EQ(EntryByte(s, 0), 2);
  EXPECT_EQ(EntryHalf(s, 18), 5);             // the shot counter
  EXPECT_EQ(EntryHalf(s, 20), 2 * (5 + 8));
  EXPECT_EQ(s.shooter, object_);
  EXPECT_EQ(s.stray, 0u);
  EXPECT_EQ(blend_t_, (std::vector<uint32_t>{7 * (127 / 3)}));
  // The first point, the middle one twice, the last.
  EXPECT_EQ(blend_controls_, (std::vector<std::vector<int32_t>>{{1, 2, 3, 4, 3, 4, 5, 6}}));
  EXPECT_EQ(Peek<int32_t>(work_ + 120), 3);  // reloaded
  EXPECT_EQ(ShotCount(), 6);

  // The next calls count the countdown down first.
  Shoot();
  EXPECT_EQ(pool_shots_.size(), 1u);
  EXPECT_EQ(Peek<int32_t>(work_ + 120), 2);
}

TEST_F(DirectShotStepsTest, UnitShotGatesAndCounts) {
  const struct {
    const char* name;
    uint32_t offset;
    int32_t value;
    uint32_t no_fire, entries;
    size_t allocs, copies;
    int32_t count;
  } cases[] = {
      {"held", 84, 1, 0, 100, 0, 0, 5},
      {"too high", 8, 0x63FFFF, 0, 100, 0, 0, 5},
      {"not armed", 96, 0, 0, 100, 0, 0, 5},
      {"not started", 100, 0, 0, 100, 0, 0, 5},
      {"no-fire word: counted, not placed", 0, 0, 224, 100, 0, 0, 6},
      {"full pool: counted, the template still handed on", 0, 0, 0, 0, 1, 1, 6},
  };
  for (const auto& k : cases) {
    ReadyUnit();
    pool_shots_.clear();
    const size_t copies = Copied();
    if (k.offset != 0) Poke<int32_t>(work_ + k.offset, k.value);
    SetWord(sym::NoFireTimer, k.no_fire);
    entries_left_ = k.entries;
    Shoot();
    EXPECT_EQ(pool_shots_.size(), k.allocs) << k.name;
    EXPECT_EQ(Copied() - copies, k.copies) << k.name;
    EXPECT_EQ(ShotCount(), k.count) << k.name;
    if (k.copies != 0) {
      EXPECT_EQ(CallsOf(sym::CopyBulletTemplate).back().r[0], 0u);
    }
  }
}

TEST_F(DirectShotStepsTest, UnitShotStartDelay) {
  ReadyUnit();
  Poke<uint32_t>(work_ + 100, 0);
  Poke<uint32_t>(work_ + 108, 1);
  Poke<int32_t>(work_ + 104, 2);
  Shoot();  // 2 -> 1: not started yet
  EXPECT_EQ(Peek<int32_t>(work_ + 104), 1);
  EXPECT_EQ(pool_shots_.size(), 0u);
  Shoot();  // runs out: started, and the shot goes on the same call
  EXPECT_EQ(Peek<int32_t>(work_ + 104), 0);
  EXPECT_EQ(Peek<uint32_t>(work_ + 100), 1u);
  EXPECT_EQ(pool_shots_.size(), 1u);
  // One point on the curve: its first point.
  Poke<int32_t>(work_ + 52, 1);
  Poke<int32_t>(work_ + 120, 0);
  Shoot();
  EXPECT_EQ(blend_t_.back(), 0u);
}

// ---- A row per library ------------------------------------------------------

struct ShotStepRow {
  const BuildDescriptor* build;
  bool unit_shot;
  int32_t speed, height_limit;
};

const std::vector<ShotStepRow>& ShotStepRows() {
  static const std::vector<ShotStepRow> rows = {
      {&kSelaRuzareraBuild, false, 0, 0},
      {&kSelaNormalBuild, true, 8, 0x1B80000},
      {&kTamoRuzareraBuild, true, 8, 0x1B80000},
      {&kTamoNormalBuild, true, 8, 0x1B80000},
      {&kAmbrelRuzareraBuild, true, 8, 0x1B80000},
      {&kAmbrelNormalBuild, true, 8, 0x1B80000},
      {&kVostikRuzareraBuild, true, 16, 0x1400000},
      {&kVostikNormalBuild, true, 16, 0x1400000},
  };
  return rows;
}

class DirectShotStepLibraries : public DirectShotStepsTest,
                                public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  DirectShotStepLibraries() : DirectShotStepsTest(*GetParam()) {}
};

TEST_P(DirectShotStepLibraries, EachLibraryFiresByItsValues) {
  const ShotStepRow& row = LibraryRow(ShotStepRows(), GetParam());
  if (!row.unit_shot) return;
  // The player-state byte clear: the shot step never reads it.
  const uint32_t game_block = Alloc(2048);
  SetWord(sym::GameBlockPointer, game_block);
  Poke<uint8_t>(game_block + 144, 0);
  // Pushed straight down (cosine entry 256: 640 x 256), the shot lands just
  // above the library's limit (fires), then past it (held back, uncounted).
  constexpr int32_t kPush = 640 * 256;
  for (int32_t extra : {0, 1}) {
    ReadyUnit();
    pool_shots_.clear();
    Poke<int32_t>(work_ + 36, 128);
    point_y_ = ((row.height_limit - kPush) >> 16) + extra;
    Shoot();
    const bool fires = extra == 0;
    ASSERT_EQ(pool_shots_.size(), fires ? 1u : 0u) << extra;
    EXPECT_EQ(ShotCount(), fires ? 6 : 5);
    if (fires) {
      EXPECT_EQ(pool_shots_[0].first, row.speed);
      EXPECT_EQ(pool_shots_[0].y, (point_y_ << 16) + kPush);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllLibraries, DirectShotStepLibraries, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
