// The twin-gun cannon and its pods through the module's frame step: the
// cannon's second form launches pods (the start service's double starts
// the pod's init in a free record of the object table), the pods' hits
// reach the cannon once a frame, the destroyed cannon bursts its pods and
// then itself, and the removal step's release frees its wreck parts, its
// hold-fire word and its hit entry.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/objects/object_table.h"
#include "generated/module/tests/scripted_unit_fixture.h"

namespace orvane::module::twin_gun_cannon_chain_tests {
namespace {

using scripted_unit_tests::kPx;
using scripted_unit_tests::U;

constexpr uint32_t kForm = 384, kHitPoints = 388, kRemovalState = 456, kDeathState = 428, kPartLink = 424, kEntry = 420,
                   kSecondState = 300;
constexpr uint32_t kPodParent = 0, kPodHitPoints = 72, kPodEntry = 96;

class CannonChainTest : public scripted_unit_tests::ScriptedUnitTest {
 protected:
  CannonChainTest() : ScriptedUnitTest(kSelaRuzareraBuild) {
    for (CodeSymbol s : {sym::EnlistObject, sym::AddObjectOverlay}) UseModuleRoutine(s);
    for (CodeSymbol s : {sym::DrawDirectionSpriteB, sym::SetObjectTargetTwoWords, sym::SetVelocityFromAngleB}) {
      RegisterRoutine(ThisImage(), s);
    }
    // The start service: the first free record, reset, with the kind's
    // start routine (the pod's init) in its update slot and the block
    // copied in; the init runs as the record's first update.
    RegisterRoutine(ThisImage(), sym::StartListedObject, [this](PPCContext& c, uint8_t*) {
      c.r3 = 0;
      for (uint32_t i = 1; i < kObjectCount; ++i) {
        const uint32_t record = Addr(sym::ObjectTable) + kObjectRecordSize * i;
        if (Peek<uint32_t>(record) != 0) continue;
        GuestContext g = Guest();
        ResetObjectRecord(g, gp<ObjectRecord>(record));
        Poke<uint32_t>(record + 4, static_cast<uint32_t>(c.r3));
        Poke<uint32_t>(record + 32, static_cast<uint32_t>(c.r4));
        Poke<uint32_t>(record + 36, static_cast<uint32_t>(c.r5));
        Poke<uint32_t>(record + 64, Addr(sym::LaunchedPodEnemy_Init));
        for (uint32_t k = 0; k < 44; k += 4) {
          Poke<uint32_t>(record + 120 + k, Peek<uint32_t>(static_cast<uint32_t>(c.r6) + k));
        }
        pods_.push_back(record);
        c.r3 = record;
        return;
      }
    });
    SetMode(1, 1);
    // The cannon starts in the table's first record.
    GuestContext g = Guest();
    ResetObjectRecord(g, gp<ObjectRecord>(object_));
    Poke<int32_t>(object_ + 32, 100 * kPx);
    Poke<int32_t>(object_ + 36, 240 * kPx);
    Poke<uint32_t>(object_ + 64, Addr(sym::TwinGunCannonEnemy_Init));
    Frame();
    work_ = Peek<uint32_t>(object_ + 2304);
  }
  void Frame() {
    GuestContext g = Guest();
    RunFrameStep(g);
  }
  uint32_t Hit(int32_t damage) {
    const uint32_t contact = Alloc(32);
    Poke<int32_t>(contact + 4, damage);
    return contact;
  }
  uint32_t PodWork(size_t k) { return Peek<uint32_t>(pods_.at(k) + 2304); }

  std::vector<uint32_t> pods_;
};

TEST_F(CannonChainTest, LaunchesItsPodsAndGoesWithThem) {
  ASSERT_NE(work_, 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::TwinGunCannonEnemy_Update));
  EXPECT_EQ(WordAt(sym::HoldFireWordA), 1u);

  // The first form ends: two wreck parts follow the body.
  EXPECT_EQ(Call<uint32_t>(sym::TwinGunCannonEnemy_HitHandler, Hit(24064), Box() + 24, object_), 1u);
  EXPECT_EQ(WorkWord(kForm), 1u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2288), 2u);
  const uint32_t link = WorkWord(kPartLink);
  EXPECT_EQ(Peek<uint32_t>(object_ + 1808 + 48 + 16), link);

  // The second form opens and its launcher starts a pod, whose init runs
  // on the next frame.
  for (int n = 0; n < 40 && pods_.empty(); ++n) Frame();
  ASSERT_EQ(pods_.size(), 1u);
  EXPECT_EQ(WorkWord(kSecondState), 2u);
  Frame();
  const uint32_t pod = pods_[0];
  ASSERT_EQ(Peek<uint32_t>(pod + 64), Addr(sym::LaunchedPodEnemy_Update));
  EXPECT_EQ(Peek<uint32_t>(pod + 72), Addr(sym::PairShooterFireMode1));
  EXPECT_EQ(Peek<uint32_t>(PodWork(0) + kPodParent), work_);

  // Two hits on the pod in one frame reach the cannon as one contact on
  // its next update.
  const uint32_t pod_work = PodWork(0);
  const uint32_t pod_box = Peek<uint32_t>(Peek<uint32_t>(pod_work + kPodEntry) + 28);
  const int32_t before = static_cast<int32_t>(WorkWord(kHitPoints));
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(Call<uint32_t>(sym::LaunchedPodEnemy_HitHandler, Hit(100), pod_box + 24, pod_work), 1u);
  }
  EXPECT_EQ(Peek<int32_t>(pod_work + kPodHitPoints), 5120 - 200);
  Frame();
  EXPECT_EQ(static_cast<int32_t>(WorkWord(kHitPoints)), before - 200);
  Frame();
  EXPECT_EQ(static_cast<int32_t>(WorkWord(kHitPoints)), before - 200);

  // The second form ends: the pod bursts on its next update with the
  // cannon's credit and is removed; the cannon plays its destruction.
  EXPECT_EQ(Call<uint32_t>(sym::TwinGunCannonEnemy_HitHandler, Hit(before), Box() + 24, object_), 0u);
  EXPECT_EQ(WorkWord(kRemovalState), 1u);
  EXPECT_EQ(WordAt(sym::HoldFireWordA), 0u);
  ClearLogs();
  const uint32_t queued = WordAt(sym::HitRemovalCount);
  Frame();
  ASSERT_EQ(CallsOf(sym::SetObjectTarget).size(), 2u) << "the cannon's first debris, then the pod's ring entry";
  EXPECT_EQ(CallsOf(sym::SetObjectTarget)[1].r[0], SpawnsOf(sym::SpawnDelayedEffect).at(1).record);
  Frame();
  EXPECT_EQ(Peek<uint32_t>(pod), 0u);
  EXPECT_EQ(WordAt(sym::HitRemovalCount), queued + 1);

  SetWord(sym::HoldFireWordA, 1);
  for (int n = 0; n < 200 && Peek<uint32_t>(object_) != 0; ++n) Frame();
  EXPECT_EQ(Peek<uint32_t>(object_), 0u);
  EXPECT_EQ(SpawnsOf(sym::SpawnLayerSprite).size(), 4u) << "the final burst";
  EXPECT_EQ(WordAt(sym::HitRemovalCount), queued + 2);
  EXPECT_EQ(WordAt(sym::HoldFireWordA), 0u);
  for (uint32_t k = 0; k < 2; ++k) EXPECT_EQ(Peek<uint32_t>(object_ + 1808 + 48 * k), 0u) << k;
}

}  // namespace
}  // namespace orvane::module::twin_gun_cannon_chain_tests
