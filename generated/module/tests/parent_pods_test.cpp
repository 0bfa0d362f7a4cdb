/*
 * Checks the hit, release and burst routines that three pod classes have in common, on each build
 * in turn. A table pairs every class's routines with its member offsets, so one helper can lay out
 * a work area for whichever class is under test. The routines are called directly on that
 * hand-made state, without running a set-up or a frame step. Results are read from the parent's
 * work area, the hit entry, the guest's global words and the fixture's call logs. Where builds
 * differ, the expected value is chosen from the build descriptor.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "generated/module/objects/creation_words.h"
#include "generated/module/tests/parent_pods_fixture.h"

namespace orvane::module {
namespace {

// The three classes' family routines with their offsets.
struct PodClass {
  const char* name;
  CodeSymbol hit, release, burst;
  const PodMember& member;
};
const PodClass kPodClasses[] = {
    {"sweep pod", sym::SweepPodHit, sym::SweepPodRelease, sym::SweepPodBurst, kSweepPodMember},
    {"grapple chain", sym::GrappleChainHit, sym::GrappleChainRelease, sym::GrappleChainBurst,
     kGrappleChainMember},
    {"satellite ring", sym::SatelliteRingHit, sym::SatelliteRingRelease, sym::SatelliteRingBurst,
     kSatelliteRingMember},
};

constexpr int32_t kPodX = 0x500000;
constexpr int32_t kPodY = 0x680000;
// Placed in the word after the parent's last-hit copy. It differs from the word NewHit puts after
// its record, which shows whether that extra word was copied.
constexpr uint32_t kLastHitTail = 0xA5A5A5A5;
constexpr uint32_t kEntryHandler = 0x82001230;  // the entry's hit routine word

class PodFamilyTest : public PodBuildTest {
 protected:
  // A class's work area as its set-up leaves it, with a one-node entry.
  uint32_t NewPodWork(const PodMember& m) {
    // The init symbol only fills the update word, and no test here steps the object, so the same
    // one serves all three classes.
    owner_ = NewChild(sym::SweepPodInit, {});
    const uint32_t work = Alloc(276);
    // The work area address and the parent's record are stored as neighbouring words, and both
    // must belong to the same parent.
    Poke<uint32_t>(work + m.parent, parent_work_);
    Poke<uint32_t>(work + m.parent + 4, parent_);
    Poke<uint32_t>(work + m.own_record, owner_);
    Poke<int32_t>(work + m.position, kPodX);
    Poke<int32_t>(work + m.position + 4, kPodY);
    entry_ = Alloc(sizeof(HitEntry));
    // Enabled with a known handler, so that switching off and clearing can each be seen.
    gp<HitEntry>(entry_)->enabled = 1;
    gp<HitEntry>(entry_)->handler = kEntryHandler;
    Poke<uint32_t>(work + m.entry, entry_);
    return work;
  }
  uint32_t NewHit(uint32_t flags, int32_t damage) {
    const uint32_t hit = Alloc(48);
    Poke<uint32_t>(hit, flags);
    Poke<int32_t>(hit + 4, damage);
    // Each word holds its own offset plus 0x1000, from 0x1008 at byte 8 to 0x101C at byte 28, so a
    // shifted or partial copy fails the comparison.
    for (uint32_t i = 8; i < 32; i += 4) Poke<uint32_t>(hit + i, 0x1000 + i);
    Poke<uint32_t>(hit + 32, 0x0BADF00D);  // the guest word after the record
    return hit;
  }

  // Only the first character's normal style links with its own two-word
  // target routine.
  bool TwoWordLink() const { return std::string(GetParam()->library) == "orvane_sela_normal"; }

  uint32_t owner_ = 0;
  uint32_t entry_ = 0;
};

TEST_P(PodFamilyTest, HitsGoToTheParentUnlessTheClassSkipsReducedHits) {
  // The total runs on through all classes and flags because they share one parent: nine hits of 7
  // make 63 if none is skipped, and each skipped hit takes 7 off.
  int32_t total = 0;
  for (const PodClass& pod : kPodClasses) {
    for (uint32_t flags : {0u, kReducedScoreHit, 0x400u}) {
      SCOPED_TRACE(testing::Message() << pod.name << " flags " << flags);
      const uint32_t work = NewPodWork(pod.member);
      Parent()->last_hit_tail = kLastHitTail;
      const uint32_t hit = NewHit(flags, 7);
      // The routine answers 1 for a skipped hit as well, so the answer alone does not tell whether
      // the parent was reached.
      EXPECT_EQ(Call<uint32_t>(pod.hit, hit, 0u, work), 1u);
      const bool skipped = pod.member.may_skip_reduced &&
                           GetParam()->chain_ring_ignore_flagged_hits && flags == kReducedScoreHit;
      if (skipped) {
        EXPECT_EQ(Parent()->damage.get(), total);
        EXPECT_NE(Parent()->last_hit.flags.get(), flags);
        continue;
      }
      total += 7;
      // Damage adds up over every child and every hit; nothing clears it.
      EXPECT_EQ(Parent()->damage.get(), total);
      EXPECT_EQ(std::memcmp(&Parent()->last_hit, HostOf(hit), 32), 0);
      // Builds with long hit messages copy 36 bytes, which brings in the word after the record;
      // the others stop at 32 and leave the tail as it was set.
      EXPECT_EQ(Parent()->last_hit_tail.get(),
                GetParam()->long_hit_messages ? 0x0BADF00Du : kLastHitTail);
      // Overwrites the copied flags, so that a skipped hit that was copied after all would show
      // its own flags here.
      Parent()->last_hit.flags = 0xFFFF;
    }
  }
}

TEST_P(PodFamilyTest, AHitAfterTheParentHasGoneChangesNothing) {
  const uint32_t work = NewPodWork(kSweepPodMember);
  Parent()->damage = 5;
  FreeParent();
  // The damage would be 14 if the hit were still added. parent_work_ keeps its address after the
  // free, so the word can still be read.
  EXPECT_EQ(Call<uint32_t>(sym::SweepPodHit, NewHit(0, 9), 0u, work), 1u);
  EXPECT_EQ(Parent()->damage.get(), 5);
}

struct BurstRow {
  const char* what;
  uint32_t code;
  uint32_t first_target;
  bool parent_gone;
  bool linked, effect;
};
// The last row has the same code and target as the first, so only the missing parent can account
// for its different result.
const BurstRow kBurstRows[] = {
    {"linked, no first target word: link and end effect", 1, 0, false, true, true},
    {"linked with a first target word: link only", 1, 77, false, true, false},
    {"plain end code", 2, 0, false, false, false},
    {"any other code", 0x80000000, 0, false, false, false},
    {"a parent that has gone ends plainly", 1, 0, true, false, false},
};

TEST_P(PodFamilyTest, TheBurstFollowsTheParentsEndCode) {
  const BuildDescriptor& build = *GetParam();
  for (const PodClass& pod : kPodClasses) {
    for (const BurstRow& row : kBurstRows) {
      SCOPED_TRACE(testing::Message() << pod.name << ": " << row.what);
      // Fifteen bursts share one fixture, and the size checks below would count earlier ones if
      // the logs were not emptied.
      ClearCalls();
      particles_a_.clear();
      const uint32_t work = NewPodWork(pod.member);
      const gp<PodEndRecord> end = End(pod.member.end_record);
      end->code = row.code;
      end->target[0] = row.first_target;
      end->target[1] = 2;
      end->target[2] = 3;
      end->target[3] = 4;
      // Replaces the 1 from NewChild, so the class word can be recognised among the link's
      // arguments.
      Record(owner_)->class_word = 0x55;
      if (row.parent_gone) FreeParent();

      Call(pod.burst, work);

      const auto sound = CallsOf(sym::PushSoundCommandC);
      ASSERT_EQ(sound.size(), 1u);
      EXPECT_EQ(sound[0].r[0], 5u);
      EXPECT_EQ(sound[0].r[1], 93u);
      EXPECT_EQ(sound[0].r[2], 40u);
      EXPECT_EQ(sound[0].r[3], 32u);
      // The depth comes from the draw order (130) with no override.
      const auto sparks = CallsOf(sym::AllocParticleB);
      // Sparks go one step beyond the pod's depth and the big particle two: 130 gives 131 and 132.
      ASSERT_EQ(sparks.size(), 4u);
      for (const auto& spark : sparks) {
        EXPECT_EQ(spark.r[0], 0u);
        EXPECT_EQ(spark.r[1], 131u);
      }
      const auto big = CallsOf(sym::AllocParticleA);
      ASSERT_EQ(big.size(), 1u);
      EXPECT_EQ(big[0].r[0], 4u);
      EXPECT_EQ(big[0].r[1], 132u);
      ASSERT_EQ(particles_a_.size(), 1u);
      EXPECT_EQ(Peek<int32_t>(particles_a_[0] + 144), 0) << "the pod's scroll layer";

      const auto four = CallsOf(sym::SetObjectTarget);
      const auto two = CallsOf(sym::SetObjectTargetTwoWords);
      const bool two_words = TwoWordLink();
      // A build uses one link routine or the other, so the unused one must show no call even when
      // the burst links.
      EXPECT_EQ(four.size(), row.linked && !two_words ? 1u : 0u);
      EXPECT_EQ(two.size(), row.linked && two_words ? 1u : 0u);
      const auto& link = two_words ? two : four;
      // The size checks above do not stop the test, so an empty log must be kept from being
      // indexed.
      if (row.linked && !link.empty()) {
        // The three-argument link takes the two target words alone.
        const uint32_t word = two_words ? 1 : 2;
        EXPECT_EQ(link[0].r[0], particles_a_[0]);
        if (!two_words) {
          EXPECT_EQ(link[0].r[1], 0x55u);
        }
        EXPECT_EQ(link[0].r[word], row.first_target);
        EXPECT_EQ(link[0].r[word + 1], 2u);
        if (!two_words) {
          EXPECT_EQ(link[0].r[4], 3u);
          EXPECT_EQ(link[0].r[5], 4u);
        }
      }

      const auto effect = CallsOf(sym::SpawnEffect);
      // These words hold the latest creation. With an end effect they show its number and kind 0;
      // without one they still show the big particle's 132 and 4. The position is the pod's in
      // both cases.
      const CreationWords& spawn = *Guest().Data<CreationWords>(sym::CreationWords);
      EXPECT_EQ(spawn.x.get(), kPodX);
      EXPECT_EQ(spawn.y.get(), kPodY);
      if (row.effect) {
        ASSERT_EQ(effect.size(), 1u);
        EXPECT_EQ(effect[0].r[0], 0u);
        EXPECT_EQ(effect[0].r[1], build.end_effect_value);
        EXPECT_EQ(effect[0].r[2], 0u);
        EXPECT_EQ(spawn.number.get(), build.end_effect_value);
        EXPECT_EQ(spawn.kind.get(), 0u);
      } else {
        EXPECT_TRUE(effect.empty());
        EXPECT_EQ(spawn.number.get(), 132u);
        EXPECT_EQ(spawn.kind.get(), 4u);
      }
      EXPECT_EQ(gp<HitEntry>(entry_)->enabled.get(), 0u);
      // The next class starts with a row that needs a live parent, so a freed one is replaced
      // here.
      if (row.parent_gone) {
        parent_ = NewParent();
        parent_work_ = WorkOf(parent_);
      }
    }
  }
}

TEST_P(PodFamilyTest, TheBurstTakesAnOverriddenDepthAndSurvivesEmptyPools) {
  const uint32_t work = NewPodWork(kGrappleChainMember);
  // The override and its offset replace the draw order of 130: 20 + 3 = 23, so the sparks get 24
  // and the big particle 25.
  Record(owner_)->draw_order_overrides[0] = 20;
  Record(owner_)->draw_order_offsets[0] = 3;
  Poke<uint32_t>(work + kGrappleChainMember.entry, 0);  // no hit area was had
  End(kGrappleChainMember.end_record)->code = 1;
  particles_a_full_ = true;
  Call(sym::GrappleChainBurst, work);
  EXPECT_EQ(CallsOf(sym::AllocParticleB)[0].r[1], 24u);
  EXPECT_EQ(CallsOf(sym::AllocParticleA)[0].r[1], 25u);
  // The link is still asked for; it does nothing for a missing particle.
  const auto link = TwoWordLink()
                        ? CallsOf(sym::SetObjectTargetTwoWords)
                        : CallsOf(sym::SetObjectTarget);
  ASSERT_EQ(link.size(), 1u);
  EXPECT_EQ(link[0].r[0], 0u);
}

TEST_P(PodFamilyTest, TheReleaseHandsTheEntryBackOrSwitchesItOffWhenTheListIsFull) {
  const uint32_t capacity = GetParam()->sprite_list_entries;
  struct Row {
    uint32_t queued;
    bool handed_back;
  };
  for (const PodClass& pod : kPodClasses) {
    // The rows cover an empty list, one with a single free place and a full one, since the outcome
    // changes exactly at the capacity.
    for (const Row& row : {Row{0, true}, Row{capacity - 1, true}, Row{capacity, false}}) {
      SCOPED_TRACE(testing::Message() << pod.name << " with " << row.queued << " queued");
      const uint32_t work = NewPodWork(pod.member);
      // Release is given the object's record, unlike burst, and has to find the work area through
      // this word.
      Record(owner_)->work_address = work;
      Word(Guest(), sym::HitRemovalCount) = row.queued;
      Call(pod.release, owner_);
      // A full list cannot take the entry: it is switched off and loses its
      // hit routine, so no hit reaches the pod's reused record.
      EXPECT_EQ(gp<HitEntry>(entry_)->enabled.get(), 0u);
      EXPECT_EQ(gp<HitEntry>(entry_)->handler.get(), row.handed_back ? kEntryHandler : 0u);
      EXPECT_EQ(Word(Guest(), sym::HitRemovalCount).get(),
                row.queued + (row.handed_back ? 1 : 0));
      if (row.handed_back) {
        // The entry goes into the slot numbered by the old count, at four bytes a slot, so the
        // earlier entries stay where they are.
        EXPECT_EQ(Peek<uint32_t>(Addr(sym::HitRemovalQueue) + 4 * row.queued), entry_);
      }
    }
  }
  // Without an entry nothing is queued.
  const uint32_t work = NewPodWork(kSatelliteRingMember);
  Poke<uint32_t>(work + kSatelliteRingMember.entry, 0);
  Record(owner_)->work_address = work;
  Word(Guest(), sym::HitRemovalCount) = 0;
  Call(sym::SatelliteRingRelease, owner_);
  EXPECT_EQ(Word(Guest(), sym::HitRemovalCount).get(), 0u);
}

// The tests run once for each build in AllBuilds(), and GetParam() gives the current one.
INSTANTIATE_TEST_SUITE_P(Builds, PodFamilyTest, testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
