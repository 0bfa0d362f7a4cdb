// The common build's firing motions of the sixteen-piece formation and the
// zigzag shooter, on a recording bullet pool.

#include "generated/module/enemies/formation_zigzag_shots.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "generated/module/objects/object_table.h"
#include "generated/module/tests/direct_shots_fixture.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

struct Shot {
  uint32_t kind;
  int32_t x, y, speed;
  uint32_t direction;
  bool operator==(const Shot&) const = default;
};

// A formation (or zigzag shooter) object with its work area, on a bullet
// pool that records every request.
class FormationShotTest : public DirectShotsTest<ModuleTest> {
 protected:
  explicit FormationShotTest(const BuildDescriptor& build = kSelaNormalBuild)
      : DirectShotsTest<ModuleTest>(build), object_(Alloc(sizeof(ObjectRecord))), work_(Alloc(1024)) {
    Poke<uint32_t>(object_ + offsetof(ObjectRecord, work_address), work_);
    SetWord(sym::NoFireWord, 0);
  }
  uint32_t Piece(uint32_t i) const { return work_ + 168 + Build().formation_piece_bytes * i; }
  void SetPiece(uint32_t i, uint32_t direction) {
    Poke<uint32_t>(Piece(i), 1);
    Poke<uint32_t>(Piece(i) + 4, direction);
    Poke<int32_t>(Piece(i) + 16, static_cast<int32_t>(0x10000 * (i + 1)));
    Poke<int32_t>(Piece(i) + 20, static_cast<int32_t>(0x20000 * (i + 1)));
  }
  // A formation firing with a burst due this frame.
  void FiringNow(int32_t interval) {
    Poke<int32_t>(work_ + 88, 1);
    Poke<int32_t>(work_ + 80, 0);
    Poke<int32_t>(work_ + 84, interval);
  }
  std::vector<Shot> Shots() const {
    std::vector<Shot> out;
    for (const PoolShot& s : pool_shots_) out.push_back({s.kind, s.x, s.y, s.first, s.second});
    return out;
  }
  int32_t At(uint32_t offset) { return Peek<int32_t>(work_ + offset); }

  uint32_t object_, work_;
};

TEST_F(FormationShotTest, TheIdleCountdownStartsTheFiringAsItRunsOut) {
  for (const CodeSymbol motion : {sym::FormationSideShotMotion, sym::FormationSpreadMotion}) {
    Poke<int32_t>(work_ + 52, 1);
    Poke<int32_t>(work_ + 88, 0);
    Poke<int32_t>(work_ + 72, 1);
    Poke<int32_t>(work_ + 76, 9);
    Poke<int32_t>(work_ + 92, 5);
    Call(motion, object_);
    EXPECT_EQ(At(72), 0);
    EXPECT_EQ(At(88), 0);
    Call(motion, object_);
    EXPECT_EQ(At(72), 9);
    EXPECT_EQ(At(88), 5);
  }
  // The spread motion idles without counting while +52 is 0.
  Poke<int32_t>(work_ + 52, 0);
  Poke<int32_t>(work_ + 88, 0);
  Poke<int32_t>(work_ + 72, 0);
  Call(sym::FormationSpreadMotion, object_);
  EXPECT_EQ(At(72), 0);
  EXPECT_EQ(At(88), 0);
  EXPECT_TRUE(pool_shots_.empty());
}

TEST_F(FormationShotTest, ASideBurstFiresEveryAlivePieceAQuarterTurnFromItsEvenHeading) {
  SetPiece(0, 511);  // made even it wraps to 0
  SetPiece(3, 6);
  SetPiece(7, 0x10201);  // the low half: 0x201, even 0x002
  Poke<uint32_t>(Piece(5) + 4, 100);  // not alive
  Poke<int32_t>(work_ + 972, 0x1234);
  Poke<int32_t>(work_ + 976, 0x7FFEFFE0);  // speed -32
  for (const int32_t side : {1, 0}) {
    pool_shots_.clear();
    Poke<int32_t>(work_ + 948, side);
    FiringNow(4);
    Call(sym::FormationSideShotMotion, object_);
    const uint32_t r = side > 0 ? 128 : 0xFF80;
    EXPECT_EQ(Shots(), (std::vector<Shot>{{0x34, 0x10000, 0x20000, -32, r},
                                          {0x34, 0x40000, 0x80000, -32, (6 + (side > 0 ? 128 : -128)) & 0xFFFFu},
                                          {0x34, 0x80000, 0x100000, -32, (2 + (side > 0 ? 128 : -128)) & 0xFFFFu}}));
    EXPECT_EQ(At(80), 4);
    for (const PoolShot& s : pool_shots_) {
      EXPECT_EQ(s.shooter, object_);
      EXPECT_EQ(s.stray, 0u);
    }
  }
  // The next frames count the interval down and fire on the fifth.
  pool_shots_.clear();
  for (int frame = 0; frame < 4; ++frame) Call(sym::FormationSideShotMotion, object_);
  EXPECT_TRUE(pool_shots_.empty());
  Call(sym::FormationSideShotMotion, object_);
  EXPECT_EQ(pool_shots_.size(), 3u);
}

TEST_F(FormationShotTest, ASpreadBurstAddsItsThirdBulletEveryOtherBurst) {
  SetPiece(2, 500);
  for (const int32_t count : {0, 1}) {
    pool_shots_.clear();
    Poke<int32_t>(work_ + 96, count);
    FiringNow(0);
    Call(sym::FormationSpreadMotion, object_);
    std::vector<Shot> expected{{27, 0x30000, 0x60000, -20, 500}, {27, 0x30000, 0x60000, -24, 532}};
    if (count == 1) expected.push_back({55, 0x30000, 0x60000, -28, 756});
    EXPECT_EQ(Shots(), expected) << count;
    EXPECT_EQ(At(96), count + 1);
  }
}

// With the no-fire word set a burst places nothing but still reloads (and
// the spread still counts it); a full pool skips single bullets only.
TEST_F(FormationShotTest, HeldAndRefusedBurstsKeepTheirCounts) {
  for (uint32_t i = 0; i < 16; ++i) SetPiece(i, 0);
  SetWord(sym::NoFireWord, 224);
  for (const CodeSymbol motion : {sym::FormationSideShotMotion, sym::FormationSpreadMotion}) {
    Poke<int32_t>(work_ + 96, 2);
    FiringNow(6);
    Call(motion, object_);
    EXPECT_TRUE(pool_shots_.empty());
    EXPECT_EQ(At(80), 6);
  }
  EXPECT_EQ(At(96), 3);

  SetWord(sym::NoFireWord, 0);
  entries_left_ = 1;
  FiringNow(6);
  Call(sym::FormationSideShotMotion, object_);
  EXPECT_EQ(pool_shots_.size(), 16u);
  EXPECT_EQ(Copied(), 1u);
}

class ZigzagShotTest : public FormationShotTest {
 protected:
  ZigzagShotTest() {
    Poke<int32_t>(work_ + 16, 0x500000);
    Poke<int32_t>(work_ + 20, 0x300000);
    Poke<int32_t>(work_ + 60, 256);
    Poke<int32_t>(work_ + 88, 0);
    Poke<int32_t>(work_ + 92, 2);
    Poke<int32_t>(work_ + 96, 1);
    Poke<int32_t>(work_ + 108, 3);
    Poke<int32_t>(work_ + 124, 3);
  }
};

TEST_F(ZigzagShotTest, ShotsAlternateAcrossTheBaseDirection) {
  // Frame by frame: a shot at once, then every third frame.
  std::vector<uint32_t> directions;
  for (int frame = 0; frame < 7; ++frame) Call(sym::ZigzagShotMotion, object_);
  for (const PoolShot& s : pool_shots_) {
    directions.push_back(s.second);
    EXPECT_EQ(s.kind, 28u);
    EXPECT_EQ(s.first, -36);
    EXPECT_EQ(s.x, 0x500000);
    EXPECT_EQ(s.y, 0x300000);
    EXPECT_EQ(EntryHalf(s, 16), -1);
  }
  EXPECT_EQ(directions, (std::vector<uint32_t>{280, 232, 280}));
  EXPECT_EQ(At(108), -3);
}

TEST_F(ZigzagShotTest, TheOffsetFlipsAlsoWithoutABullet) {
  struct Case {
    const char* name;
    int32_t phase, firing;
    uint32_t no_fire;
    uint32_t entries;
    size_t requests;
    int32_t zigzag;
  } const cases[] = {
      {"before phase 3", 2, 1, 0, 9, 0, 3},
      {"switched off", 3, 0, 0, 9, 0, 3},
      {"no-fire word", 3, 1, 1, 9, 0, -3},
      {"full pool", 3, 1, 0, 0, 1, -3},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    pool_shots_.clear();
    entries_left_ = k.entries;
    Poke<int32_t>(work_ + 124, k.phase);
    Poke<int32_t>(work_ + 96, k.firing);
    Poke<int32_t>(work_ + 108, 3);
    Poke<int32_t>(work_ + 88, 0);
    SetWord(sym::NoFireWord, k.no_fire);
    Call(sym::ZigzagShotMotion, object_);
    EXPECT_EQ(pool_shots_.size(), k.requests);
    EXPECT_EQ(At(108), k.zigzag);
    EXPECT_EQ(Copied(), 0u);
  }
}

// Every library but the base carries the spread and the zigzag; the fourth
// character's spread steps through 36-byte pieces and its sideways motion is
// its own (its tests are the fourth character's formation's); the third character's zigzag turns 4 units per offset.
class FormationShotLibraryTest : public FormationShotTest,
                                 public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  FormationShotLibraryTest() : FormationShotTest(*GetParam()) {}
};

TEST_P(FormationShotLibraryTest, EachLibraryCarriesItsMotions) {
  const std::string library = GetParam()->library;
  const bool base = library == "orvane_sela_ruzarera";
  const bool vostik = library.find("vostik") != std::string::npos;
  const bool ambrel = library.find("ambrel") != std::string::npos;
  // The spread, sideways and zigzag motions stand at the segment ring's and
  // the pivot dasher's routines, which the base library keeps.
  ASSERT_NE(ThisImage().RoutineOf(sym::SegmentRingVolleyA), nullptr);
  EXPECT_EQ((ThisImage().RoutineOf(sym::SegmentRingVolleyA) == &xrt::kit::Entry<&FormationSpreadMotion, &ThisImage>),
            !base);
  ASSERT_NE(ThisImage().RoutineOf(sym::SegmentRingVolleyB), nullptr);
  ASSERT_NE(ThisImage().RoutineOf(sym::PivotDasherWobbleShot), nullptr);
  const RecompiledFunction sideways = vostik ? &xrt::kit::Entry<&FourthFormationSideShotMotion, &ThisImage>
                                             : &xrt::kit::Entry<&FormationSideShotMotion, &ThisImage>;
  EXPECT_EQ(ThisImage().RoutineOf(sym::SegmentRingVolleyB) == sideways, !base);
  EXPECT_EQ((ThisImage().RoutineOf(sym::PivotDasherWobbleShot) == &xrt::kit::Entry<&ZigzagShotMotion, &ThisImage>),
            !base);
  if (base) return;

  SetPiece(1, 8);
  FiringNow(0);
  Call(sym::SegmentRingVolleyA, object_);  // where the ring's init stores it in mode 2
  ASSERT_EQ(pool_shots_.size(), 2u);
  EXPECT_EQ(pool_shots_[0].x, 0x20000);
  EXPECT_EQ(Piece(1) - Piece(0), vostik ? 36u : 48u);

  pool_shots_.clear();
  Poke<int32_t>(work_ + 16, 0);
  Poke<int32_t>(work_ + 60, 100);
  Poke<int32_t>(work_ + 88, 0);
  Poke<int32_t>(work_ + 96, 1);
  Poke<int32_t>(work_ + 108, 5);
  Poke<int32_t>(work_ + 124, 3);
  Call(sym::ZigzagShotMotion, object_);
  ASSERT_EQ(pool_shots_.size(), 1u);
  EXPECT_EQ(pool_shots_[0].second, ambrel ? 120u : 140u);
}

INSTANTIATE_TEST_SUITE_P(Libraries, FormationShotLibraryTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
