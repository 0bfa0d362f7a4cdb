// The fire-holding enemy's hit recorder and release: each hit filed under
// the box it struck (a box of another link value files nothing), the last
// attacker's words in every library, and the release that lifts the hold
// on the others' fire, with or without a target to give back. The common
// build of the first character keeps 36-byte hit copies, and the words
// after them 8 bytes further.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kHolderSlots = 20;

class FireHolderTest : public EnemyTest, public testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  FireHolderTest()
      : EnemyTest(*GetParam()),
        copy_(GetParam()->long_hit_messages ? 36 : 32),
        target_(180 + 2 * (copy_ - 32)),
        killer_(316 + 2 * (copy_ - 32)) {
    Poke<uint32_t>(work_, object_);
    attacker_ = Alloc(512);
    Poke<uint32_t>(attacker_ + 20, 7);
    Poke<uint32_t>(attacker_ + GetParam()->hit_source_words.b, 0x164);
    Poke<uint32_t>(attacker_ + GetParam()->hit_source_words.c, 0x176);
  }
  // A hit record of nine words, the attacker third, and a box of link value k.
  uint32_t HitRecordOf(uint32_t first, uint32_t attacker) { return Words({first, 30, attacker, 4, 5, 6, 7, 8, 9}); }
  uint32_t BoxOf(uint32_t k) {
    const uint32_t box = Alloc(100);
    Poke<uint32_t>(box + 64, k);
    return box + 24;
  }
  uint32_t Record(uint32_t hit, uint32_t k) { return Call<uint32_t>(sym::RecordBoxHit, hit, BoxOf(k), work_); }
  std::vector<uint32_t> Slot(uint32_t k) {
    std::vector<uint32_t> words;
    for (uint32_t i = 0; i < copy_ / 4; ++i) words.push_back(WorkWord(kHolderSlots + copy_ * k + 4 * i));
    return words;
  }
  std::vector<uint32_t> Killer() {
    return {WorkWord(killer_),      WorkWord(killer_ + 4),          WorkWord(killer_ + 8),
            WorkWord(killer_ + 12), Peek<uint32_t>(object_ + 2328), Peek<uint32_t>(object_ + 2332)};
  }
  // The words of a hit copy of this library (of the nine-word record).
  std::vector<uint32_t> Copied(std::vector<uint32_t> words) {
    words.resize(copy_ / 4);
    return words;
  }

  const uint32_t copy_, target_, killer_;
  uint32_t attacker_ = 0;
};

TEST_P(FireHolderTest, HitsAreFiledUnderTheirBoxAndKeepTheLastAttacker) {
  const std::vector<uint32_t> empty(copy_ / 4, 0);
  // The second hit on a box within a frame replaces the first.
  EXPECT_EQ(Record(HitRecordOf(0x11, attacker_), 1), 1u);
  EXPECT_EQ(Record(HitRecordOf(0x22, attacker_), 1), 1u);
  EXPECT_EQ(Slot(0), empty);
  EXPECT_EQ(Slot(1), Copied({0x22, 30, attacker_, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(Killer(), (std::vector<uint32_t>{7, attacker_, 0x164, 0x176, 0x164, 0x176}));

  // Without an attacker every word of it is 0.
  EXPECT_EQ(Record(HitRecordOf(0x33, 0), 0), 1u);
  EXPECT_EQ(Slot(0), Copied({0x33, 30, 0, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(Killer(), std::vector<uint32_t>(6, 0));

  // A box of any other link value has no slot: nothing is filed, the words
  // past the slots and the attacker words stay as they were.
  for (uint32_t k : {2u, 5u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(k);
    SetWorkWord(kHolderSlots + 2 * copy_, 0x5A5A5A5A);
    EXPECT_EQ(Record(HitRecordOf(0x44, attacker_), k), 1u);
    EXPECT_EQ(WorkWord(kHolderSlots + 2 * copy_), 0x5A5A5A5Au);
    EXPECT_EQ(Slot(0)[0], 0x33u);
    EXPECT_EQ(Slot(1)[0], 0x22u);
    EXPECT_EQ(Killer(), std::vector<uint32_t>(6, 0));
  }
}

TEST_P(FireHolderTest, ReleaseLiftsTheHoldAndGivesBackTheTarget) {
  const uint32_t capacity = GetParam()->sprite_list_entries;
  struct Row {
    const char* name;
    bool target;
    uint32_t queued;
    bool pushed;
  };
  const Row rows[] = {{"room on the stack", true, 0, true},
                      {"one place left", true, capacity - 1, true},
                      {"stack full", true, capacity, false},
                      {"target already given back", false, 0, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const uint32_t entry = NewHitArea(2);
    Poke<uint32_t>(entry + 8, 1);
    SetWorkWord(target_, row.target ? entry : 0);
    SetWord(sym::HitRemovalCount, row.queued);
    SetWord(sym::ShotHoldWordB, 1);
    Call(sym::ReleaseFireHolder, object_);
    EXPECT_EQ(WordAt(sym::ShotHoldWordB), 0u);
    EXPECT_EQ(WordAt(sym::HitRemovalCount), row.queued + (row.pushed ? 1 : 0));
    if (row.pushed) {
      EXPECT_EQ(WordAt(sym::HitRemovalQueue, row.queued), entry);
    }
    // Queued or not, the target takes no more hits.
    EXPECT_EQ(Peek<uint32_t>(entry + 8), row.target ? 0u : 1u);
  }
}

INSTANTIATE_TEST_SUITE_P(Builds, FireHolderTest, testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
