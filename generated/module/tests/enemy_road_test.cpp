#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/enemies/type_1a3.h"
#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {
namespace {

constexpr int32_t kRoadT1 = 0x91E80;
constexpr int32_t kRoadHealth = kRoadT1 + 0xCBE80;
constexpr uint32_t kRoadRingEntry = 0xCAFE0;

// One enemy's road: a type 1a-3 enemy with a type 1a-5 child, hit down to
// the end of its first phase, the child bursting on the phase end and
// given back with the next frame step.
class EnemyRoadTest : public EnemyTest {
 protected:
  EnemyRoadTest() {
    RegisterRoutine(ThisImage(), sym::RegisterHitEntry, [this](PPCContext& c, uint8_t*) {
      const uint32_t entry = Alloc(40), cell = Alloc(100);
      Poke<uint32_t>(entry + 20, static_cast<uint32_t>(c.r3));
      Poke<uint32_t>(entry + 28, cell);
      Poke<uint32_t>(cell + 8, 1);
      c.r3 = entry;
    });
    RegisterRoutine(ThisImage(), sym::StartRingEntry, [](PPCContext& c, uint8_t*) { c.r3 = kRoadRingEntry; });
    for (CodeSymbol s : {sym::AwardKillScore, sym::FlagEntriesAndNotify, sym::SetRequestWord,
                         sym::ApplyRequestWord, sym::SetObjectTarget, sym::SpawnEffect, sym::RunCallbackSlotD,
                         sym::AimAtTargetPlayer, sym::FireEnemyBullet, sym::FireEnemyBulletKind2}) {
      RegisterRoutine(ThisImage(), s);
    }
    SetGameWord(328, 1);  // the play-mode word: defeats allowed
    // A body of one cell and a shield of one, both on the body's anchors.
    const uint32_t layout = Alloc(32);
    Poke<uint32_t>(layout + 24, 0);
    Table(0, {0, static_cast<uint32_t>(kRoadHealth), Addr(sym::Type1a3HitEntry), layout, 1});
    Table(1, {1, 4000, Addr(sym::Type1a3ShieldHit), layout, 1});
    for (uint32_t i = 0; i < 3; ++i) SetWord(sym::Type1a3TimeLimits, 600, i);
    SetWord(sym::Type1a3PhaseAScore, 1000);
    // The player whose shots end the phase, with the words it leaves in the
    // phase-end record.
    player_ = PlayerRecord(0);
    Poke<uint32_t>(player_ + 164, 0x11);
    Poke<uint32_t>(player_ + 176, 0x22);
  }
  void Table(uint32_t i, std::vector<uint32_t> v) {
    for (uint32_t w = 0; w < 5; ++w) SetWord(sym::Type1a3PartTable, v[w], 5 * i + w);
  }
  void Hit(int32_t damage) {
    Call(sym::Type1a3Hit, Words({0, static_cast<uint32_t>(damage), player_, 0, 0, 0, 0, 0}), object_);
  }
  uint32_t Gauge(uint32_t bar) { return WordAt(sym::GaugeBlock, (0x48 + 4 * bar) / 4); }
  std::vector<xrt::testkit::RecordedCall> CallsOf(CodeSymbol s) {
    std::vector<xrt::testkit::RecordedCall> out;
    for (const auto& call : calls()) {
      if (call.address == Addr(s)) out.push_back(call);
    }
    return out;
  }
  uint32_t player_ = 0;
};

TEST_F(EnemyRoadTest, APhaseEndedByDamageReleasesTheChildAndItsEntry) {
  Call(sym::Type1a3Init, object_);
  work_ = Peek<uint32_t>(object_ + 2304);

  const uint32_t child = Addr(sym::ObjectTable) + kObjectRecordSize;
  Call(sym::ResetObjectRecord, child);
  Poke<int32_t>(child + 32, 100 << 16);
  Poke<int32_t>(child + 36, 150 << 16);
  Poke<uint32_t>(child + 132, object_);
  Call(sym::Type1a5Init, child);
  const uint32_t child_work = Peek<uint32_t>(child + 2304);
  const uint32_t child_entry = Peek<uint32_t>(child_work + 96);
  ASSERT_EQ(Peek<uint32_t>(child_work), work_);

  // A first hit leaves the enemy in its first phase; the child goes on.
  Hit(0x10000);
  Call(sym::Type1a3Update, object_);
  EXPECT_EQ(Gauge(0), 0xCBE80u - 0x10000);
  EXPECT_EQ(Gauge(1), static_cast<uint32_t>(kRoadT1));
  Call(sym::Type1a5Update, child);
  EXPECT_EQ(Peek<uint32_t>(child + 112), 0u);

  // The second brings the health exactly to T1: the first phase ends by
  // damage and scores.
  Hit(0xCBE80 - 0x10000);
  EXPECT_EQ(WorkWord(1484), 1u);  // phase B
  const auto awards = CallsOf(sym::AwardKillScore);
  ASSERT_EQ(awards.size(), 1u);
  EXPECT_EQ(awards[0].r[0], object_);
  EXPECT_EQ(awards[0].r[2], 1000u);
  EXPECT_EQ(WorkWord(1584 + 8), 1u);  // the phase-end record's kind
  EXPECT_EQ(WorkWord(1584 + 16), player_);
  Call(sym::Type1a3Update, object_);
  EXPECT_EQ(Gauge(0), 0u);
  EXPECT_EQ(Gauge(1), static_cast<uint32_t>(kRoadT1));
  EXPECT_EQ(Gauge(2), 0u);

  // The child sees the phase end: it bursts with the target link and an
  // effect, switches its entry off and enlists itself.
  Call(sym::Type1a5Update, child);
  const auto ring = CallsOf(sym::StartRingEntry);
  ASSERT_EQ(ring.size(), 1u);
  EXPECT_EQ(ring[0].r[1], 218u);
  const auto target = CallsOf(sym::SetObjectTarget);
  ASSERT_EQ(target.size(), 1u);
  EXPECT_EQ(target[0].r[0], kRoadRingEntry);
  EXPECT_EQ(target[0].r[2], 0u);       // the player's chain hold
  EXPECT_EQ(target[0].r[3], player_);  // the source
  EXPECT_EQ(target[0].r[4], 0x11u);
  EXPECT_EQ(target[0].r[5], 0x22u);
  EXPECT_EQ(CallsOf(sym::SpawnEffect).size(), 1u);
  EXPECT_EQ(Peek<uint32_t>(child_entry + 8), 0u);
  EXPECT_EQ(Peek<uint32_t>(child + 112), 1u);
  EXPECT_EQ(WordAt(sym::RemovalList), child);

  // The next frame step frees the record: its removal routine queues the
  // child's entry.
  const uint32_t queued = Peek<uint32_t>(Addr(sym::HitRemovalCount));
  Call(sym::ReleaseObject, child);
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::HitRemovalCount)), queued + 1);
  EXPECT_EQ(WordAt(sym::HitRemovalQueue, queued), child_entry);
  EXPECT_EQ(Peek<uint32_t>(child), 0u);
}

}  // namespace
}  // namespace orvane::module
