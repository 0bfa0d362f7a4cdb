// The two-bar attacker from its init to its removal, its routines run from
// its record's slots as the frame step runs them: the first bar's grace and
// emptying, the children it launches on the second, the killing hit, the 65
// dying steps, the final burst, and the removal once its last child is gone.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/bullets/bullet_manager.h"
#include "generated/module/tests/two_bar_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kRemoveWhenClear = 2404;

class TwoBarLifeTest : public TwoBarTest {
 protected:
  TwoBarLifeTest() {
    for (CodeSymbol s : {sym::SetObjectTarget, sym::SetRequestWord, sym::ApplyRequestWord}) {
      RegisterRoutine(ThisImage(), s);
    }
    for (uint32_t e = 0; e < 4; ++e) Poke<uint32_t>(Addr(sym::DyingDebrisTable) + 40 * e, 0x100 + e);
    for (uint32_t i = 0; i < 11; ++i) SetWord(sym::FinalBurstKindTable, 0x200 + i, i);
    SetWord(sym::BulletManagerPtr, Alloc(BulletManager::Size()));
    attacker_ = PlayerRecord(0);
    Poke<uint32_t>(attacker_ + 20, 0x20);  // its chain word: the dying steps hand on its request
    Poke<uint32_t>(attacker_ + 176, 50);
    hit_ = Alloc(32);
  }

  // One frame of the record as the frame step runs it: the update, then the
  // attack and the draw while the record isn't enlisted.
  void Frame() {
    ++frame_;
    RunSlot(64);
    if (Peek<uint32_t>(object_ + 112) != 0) return;
    RunSlot(72);
    RunSlot(68);
  }
  void Hit(int32_t damage) {
    Poke<int32_t>(hit_ + 4, damage);
    Poke<uint32_t>(hit_ + 8, attacker_);
    const uint32_t entry = WorkWord(kHitEntry);
    GuestContext c = Guest();
    c.Call<uint32_t>(Peek<uint32_t>(entry + 32), hit_, Peek<uint32_t>(entry + 28) + 24, object_);
  }
  size_t Debris() const {
    size_t n = 0;
    for (const Spawned& s : spawned_) n += s.routine == ThisImage().Address(sym::SpawnListObject);
    return n;
  }

  uint32_t attacker_ = 0, hit_ = 0;
  int frame_ = 0;
};

TEST_F(TwoBarLifeTest, FromTheInitThroughBothBarsAndTheBurstToItsRemoval) {
  Spawn();
  Init(1, 1);
  ASSERT_NE(WorkWord(kHitEntry), 0u);
  EXPECT_EQ(W(kHitPoints), 17408);
  EXPECT_EQ(W(kGraceTimer), 192);

  // The first bar: a hit in the grace period does nothing; once it is over
  // the bar empties and the second one starts with its own grace.
  Frame();
  Hit(17408);
  EXPECT_EQ(W(kHitPoints), 17408);
  while (W(kGraceTimer) != 0) Frame();
  EXPECT_EQ(frame_, 192);
  Hit(17408);
  EXPECT_EQ(W(kSecondBar), 1);
  EXPECT_EQ(W(kHitPoints), 12288);
  EXPECT_EQ(W(kGraceTimer), 96);

  // The second bar's attacks launch seven pairs of children.
  for (int i = 0; i < 140; ++i) Frame();
  EXPECT_EQ(children_.size(), 14u);
  for (uint32_t k = 0; k < 14; ++k) EXPECT_NE(WorkWord(kChildAlive + 4 * k), 0u) << k;

  // The killing hit, then 65 dying steps.
  Hit(12288);
  EXPECT_EQ(W(kDeathState), 1);
  EXPECT_EQ(W(kFinalHit), 1);
  const size_t debris_before = Debris();
  ClearCalls();
  for (int step = 1; step <= 65; ++step) {
    Frame();
    ASSERT_EQ(W(kDeathState), step < 65 ? 2 : 3) << step;
  }
  EXPECT_EQ(Debris() - debris_before, 23u);
  // In the chain mode the killer's request goes out on every step.
  EXPECT_EQ(CallsOf(sym::SetRequestWord).size(), 65u);
  EXPECT_EQ(CallsOf(sym::SetRequestWord)[0].r[1], attacker_);

  // The final burst: 59 pieces and 216 draws.
  const uint32_t seed = WordAt(sym::RandomSeed);
  const size_t debris_dying = Debris();
  Frame();
  EXPECT_EQ(W(kDeathState), 4);
  EXPECT_EQ(WorkWord(kRemoveWhenClear), 1u);
  EXPECT_EQ(Debris() - debris_dying, 59u);
  EXPECT_EQ(WordAt(sym::RandomSeed), SeedAfter(seed, 216));

  // It waits for its children, one slot after another, and leaves on the
  // first frame none is alive.
  for (uint32_t k = 0; k < 14; ++k) {
    Frame();
    EXPECT_TRUE(CallsOf(sym::EnlistObject).empty()) << k;
    SetWorkWord(kChildAlive + 4 * k, 0);
  }
  const int last_child_gone = frame_;
  Frame();
  ASSERT_EQ(CallsOf(sym::EnlistObject).size(), 1u);
  EXPECT_EQ(CallsOf(sym::EnlistObject)[0].r[0], object_);
  EXPECT_EQ(frame_, last_child_gone + 1);
  EXPECT_EQ(Peek<uint32_t>(WorkWord(kHitEntry) + 8), 0u);
}

}  // namespace
}  // namespace orvane::module
