// The fourth character's sixteen-piece formation: its straight burst from
// every piece, and the hit of a single piece, which bursts alone.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "generated/module/enemies/formation_zigzag_shots.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/tests/direct_shots_fixture.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kPieceBytes = 36;
constexpr uint32_t kDamageTotal = 35052, kLastShot = 35056;

// A formation object with its work area, damage block, score object and
// the chain of the pieces' handler records, on a recording bullet pool and
// a kill ring that hands out entries while it has room.
class FourthFormationTest : public DirectShotsTest<ModuleTest> {
 protected:
  struct RingCall {
    uint32_t kind, value;
    int32_t x, y;
    uint32_t value_word, flag_word;
    uint32_t entry;
  };

  FourthFormationTest()
      : DirectShotsTest<ModuleTest>(kVostikNormalBuild),
        object_(Alloc(sizeof(ObjectRecord))),
        work_(Alloc(1024)),
        damage_(Alloc(kLastShot + 64)),
        scorer_(Alloc(sizeof(ObjectRecord))),
        holder_(Alloc(sizeof(ObjectRecord))),
        shot_(Alloc(64)) {
    Poke<uint32_t>(object_ + offsetof(ObjectRecord, work_address), work_);
    Poke<uint32_t>(work_, damage_);
    Poke<uint32_t>(work_ + 108, scorer_);
    Poke<uint32_t>(work_ + 124, holder_);
    Poke<int32_t>(scorer_ + 168, 300);
    Poke<int32_t>(scorer_ + 184, 20);
    // Sixteen handler records, each showing its piece.
    uint32_t next = 0;
    for (int k = 15; k >= 0; --k) {
      handlers_[k] = Alloc(48);
      Poke<uint32_t>(handlers_[k], next);
      Poke<uint32_t>(handlers_[k] + 8, 1);
      Poke<uint32_t>(handlers_[k] + 40, static_cast<uint32_t>(k));
      next = handlers_[k];
    }
    Poke<uint32_t>(holder_ + 28, handlers_[0]);
    for (uint32_t k = 0; k < 16; ++k) {
      Poke<uint32_t>(Piece(k), 1);
      Poke<int32_t>(Piece(k) + 16, static_cast<int32_t>(0x10000 * (k + 1)));
      Poke<int32_t>(Piece(k) + 20, static_cast<int32_t>(0x20000 * (k + 1)));
      Poke<int32_t>(Piece(k) + 24, 10);
    }
    for (uint32_t i = 0; i < 36; ++i) Poke<uint8_t>(shot_ + i, static_cast<uint8_t>(i + 1));
    Poke<int32_t>(shot_ + 4, 4);
    SetWord(sym::NoFireWord, 0);
    RegisterRoutine(ThisImage(), sym::PushSoundCommandB);
    RegisterRoutine(ThisImage(), sym::AddKillEntry, [this](PPCContext& c, uint8_t*) {
      const uint32_t origin = Addr(sym::CreationWords);
      const uint32_t entry = ring_room_ > 0 ? Alloc(192) : 0;
      if (ring_room_ > 0) --ring_room_;
      ring_.push_back({static_cast<uint32_t>(c.r3), static_cast<uint32_t>(c.r4), Peek<int32_t>(origin),
                       Peek<int32_t>(origin + 8), Peek<uint32_t>(origin + 12), Peek<uint32_t>(origin + 16), entry});
      c.r3 = entry;
    });
  }
  uint32_t Piece(uint32_t k) const { return work_ + 168 + kPieceBytes * k; }
  int32_t HitPoints(uint32_t k) { return Peek<int32_t>(Piece(k) + 24); }
  // A hit as the collision code delivers it, through the routine the ring's
  // init stores in the handler records.
  uint32_t Hit(uint32_t k) { return Call<uint32_t>(sym::SegmentRingHit, shot_, handlers_[k], object_); }

  uint32_t object_, work_, damage_, scorer_, holder_, shot_;
  uint32_t handlers_[16] = {};
  std::vector<RingCall> ring_;
  uint32_t ring_room_ = 128;
};

TEST_F(FourthFormationTest, ABurstFiresEveryAlivePieceStraightAlongItsHeading) {
  for (uint32_t k = 0; k < 16; ++k) Poke<uint32_t>(Piece(k), k == 2 || k == 9 ? 1 : 0);
  Poke<uint32_t>(Piece(2) + 4, 0x10123);  // the low half is the direction
  Poke<uint32_t>(Piece(9) + 4, 7);
  Poke<int32_t>(work_ + 88, 1);
  Poke<int32_t>(work_ + 80, 0);
  Poke<int32_t>(work_ + 84, 3);
  Call(sym::FormationSideShotMotion, object_);
  ASSERT_EQ(pool_shots_.size(), 2u);
  EXPECT_EQ(pool_shots_[0].kind, 27u);
  EXPECT_EQ(pool_shots_[0].x, 0x30000);
  EXPECT_EQ(pool_shots_[0].y, 0x60000);
  EXPECT_EQ(pool_shots_[0].first, -20);
  EXPECT_EQ(pool_shots_[0].second, 0x123u);
  EXPECT_EQ(pool_shots_[1].second, 7u);
  EXPECT_EQ(pool_shots_[1].x, 0xA0000);
  for (const PoolShot& s : pool_shots_) EXPECT_EQ(s.shooter, object_);
  EXPECT_EQ(Peek<int32_t>(work_ + 80), 3);

  // Counting down to the next burst, and a burst the no-fire word holds
  // back whole (it still reloads).
  pool_shots_.clear();
  Call(sym::FormationSideShotMotion, object_);
  EXPECT_TRUE(pool_shots_.empty());
  Poke<int32_t>(work_ + 80, 0);
  SetWord(sym::NoFireWord, 1);
  Call(sym::FormationSideShotMotion, object_);
  EXPECT_TRUE(pool_shots_.empty());
  EXPECT_EQ(Peek<int32_t>(work_ + 80), 3);

  // Idle: the idle countdown's end switches the firing on.
  Poke<int32_t>(work_ + 88, 0);
  Poke<int32_t>(work_ + 72, 0);
  Poke<int32_t>(work_ + 76, 12);
  Poke<int32_t>(work_ + 92, 4);
  Call(sym::FormationSideShotMotion, object_);
  EXPECT_EQ(Peek<int32_t>(work_ + 72), 12);
  EXPECT_EQ(Peek<int32_t>(work_ + 88), 4);
}

// Every hit counts toward the damage total and leaves a copy of the shot's
// first 32 bytes; only a piece with hit points left takes it.
TEST_F(FourthFormationTest, HitsCountAndTakeHitPointsUnlessTheFormationIsShielded) {
  struct Case {
    const char* name;
    int32_t hit_points;
    uint32_t shielded;
    int32_t hit_points_after;
    uint32_t hit_flag;
  } const cases[] = {
      {"a plain hit", 10, 0, 6, 1},
      {"a shielded formation", 10, 1, 10, 1},
      {"a piece already spent", 0, 0, 0, 0},
      {"a piece below zero", -3, 0, -3, 0},
  };
  int32_t total = 100;
  Poke<int32_t>(damage_ + kDamageTotal, total);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Poke<int32_t>(Piece(5) + 24, k.hit_points);
    Poke<uint32_t>(Piece(5) + 28, 0);
    Poke<uint32_t>(work_ + 776, k.shielded);
    Poke<uint8_t>(damage_ + kLastShot + 32, 0xEE);
    EXPECT_EQ(Hit(5), 1u);
    total += 4;
    EXPECT_EQ(Peek<int32_t>(damage_ + kDamageTotal), total);
    for (uint32_t i = 0; i < 32; ++i) EXPECT_EQ(Peek<uint8_t>(damage_ + kLastShot + i), Peek<uint8_t>(shot_ + i));
    EXPECT_EQ(Peek<uint8_t>(damage_ + kLastShot + 32), 0xEE);  // 32 bytes, not 36
    EXPECT_EQ(HitPoints(5), k.hit_points_after);
    EXPECT_EQ(Peek<uint32_t>(Piece(5) + 28), k.hit_flag);
    EXPECT_EQ(Peek<uint32_t>(Piece(5)), 1u);
  }
  EXPECT_TRUE(ring_.empty());
  EXPECT_TRUE(CallsOf(sym::PushSoundCommandB).empty());
}

TEST_F(FourthFormationTest, ALethalHitBurstsThatPieceAloneAndHidesItsSprite) {
  Poke<int32_t>(Piece(3) + 24, 4);
  EXPECT_EQ(Hit(3), 1u);
  EXPECT_EQ(Peek<uint32_t>(Piece(3)), 0u);
  const auto sounds = CallsOf(sym::PushSoundCommandB);
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0].r[0], 5u);
  EXPECT_EQ(sounds[0].r[1], 90u);
  EXPECT_EQ(sounds[0].r[2], 40u);
  EXPECT_EQ(sounds[0].r[3], 32u);
  // Worth the score words plus one; the second entry gets its flag and value
  // words first.
  ASSERT_EQ(ring_.size(), 2u);
  EXPECT_EQ(ring_[0].kind, 20u);
  EXPECT_EQ(ring_[0].value, 321u);
  EXPECT_EQ(ring_[0].x, 0x40000);
  EXPECT_EQ(ring_[0].y, 0x80000);
  EXPECT_EQ(ring_[1].kind, 21u);
  EXPECT_EQ(ring_[1].value, 321u);
  EXPECT_EQ(ring_[1].x, 0x40000);
  EXPECT_EQ(ring_[1].flag_word, 21u);
  EXPECT_EQ(ring_[1].value_word, 321u);
  EXPECT_EQ(Peek<uint32_t>(ring_[0].entry + 100), 8u);
  EXPECT_EQ(Peek<uint32_t>(ring_[1].entry + 100), 2u);
  EXPECT_EQ(Peek<uint32_t>(ring_[1].entry + 140), 144u);
  // The other fifteen stay alive and shown.
  for (uint32_t k = 0; k < 16; ++k) {
    EXPECT_EQ(Peek<uint32_t>(Piece(k)), k == 3 ? 0u : 1u) << k;
    EXPECT_EQ(Peek<uint32_t>(handlers_[k] + 8), k == 3 ? 0u : 1u) << k;
  }
  EXPECT_TRUE(pool_shots_.empty());
}

TEST_F(FourthFormationTest, AFullRingOrAShortChainLeavesOnlyTheirOwnWritesOut) {
  // A full ring: no entry words, the burst goes on.
  ring_room_ = 0;
  Poke<int32_t>(Piece(0) + 24, 1);
  Hit(0);
  EXPECT_EQ(ring_.size(), 2u);
  EXPECT_EQ(Peek<uint32_t>(Piece(0)), 0u);
  EXPECT_EQ(Peek<uint32_t>(handlers_[0] + 8), 0u);

  // A chain shorter than the piece's place hides nothing.
  ring_room_ = 2;
  Poke<uint32_t>(handlers_[9], 0);
  Poke<int32_t>(Piece(12) + 24, 1);
  Hit(12);
  EXPECT_EQ(Peek<uint32_t>(Piece(12)), 0u);
  for (uint32_t k = 1; k < 16; ++k) EXPECT_EQ(Peek<uint32_t>(handlers_[k] + 8), 1u) << k;
}

// A handler record naming a piece past the sixteen counts the hit and
// touches no piece.
TEST_F(FourthFormationTest, AHandlerPastTheSixteenPiecesOnlyCountsTheHit) {
  for (const uint32_t piece : {16u, 0xFFFFFFFFu}) {
    Poke<uint32_t>(handlers_[15] + 40, piece);
    const int32_t before = Peek<int32_t>(damage_ + kDamageTotal);
    EXPECT_EQ(Hit(15), 1u);
    EXPECT_EQ(Peek<int32_t>(damage_ + kDamageTotal), before + 4);
    for (uint32_t k = 0; k < 16; ++k) EXPECT_EQ(HitPoints(k), 10) << k;
    EXPECT_EQ(Peek<uint32_t>(work_ + 168 + kPieceBytes * 16 + 28), 0u);
  }
  EXPECT_TRUE(ring_.empty());
}

// Only the fourth character's two libraries run the single-piece hit at the
// ring's hit; the others keep the ring's own.
class FourthFormationLibraries : public ModuleTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  FourthFormationLibraries() : ModuleTest(*GetParam()) {}
};

TEST_P(FourthFormationLibraries, OnlyTheFourthCharacterRunsThePieceHitAtTheRingsHit) {
  const std::string library = GetParam()->library;
  ASSERT_NE(ThisImage().RoutineOf(sym::SegmentRingHit), nullptr);
  EXPECT_EQ((ThisImage().RoutineOf(sym::SegmentRingHit) == &::xrt::kit::Entry<&FormationPieceHit, &ThisImage>),
            library.find("vostik") != std::string::npos);
  ExpectSameRoutine(sym::FormationPieceHit, sym::SegmentRingHit);
}

INSTANTIATE_TEST_SUITE_P(Libraries, FourthFormationLibraries, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace

}  // namespace orvane::module
