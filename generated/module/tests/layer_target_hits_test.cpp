// The layer targets' hit routines: damage, the killing hit's killer words,
// sound, score, effects, bursts, pattern, explosions and removal, per type
// and per build.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "generated/module/tests/layer_targets_fixture.h"

namespace orvane::module {
namespace {

// Hits the three layer targets D, F and G through their own hit routines and checks what a
// surviving and a killing hit leave behind. One table row per type gives the work block offsets
// and the expected sound, score and spawn counts, so most tests are a loop over the rows. Init
// must come first in each round, because it points work_ at the block the type has just taken; a
// test then sets the hit points, sends a hit record and reads the results from the work words, the
// object and the fixture's call logs. Those logs keep growing over the loop.
struct HitType {
  const char* name;
  CodeSymbol init, hit;
  // These are offsets into the type's work block, for use with WorkWord, not values.
  uint32_t hit_points, layer, killer_word, killer, hit_entry;
  // The four arguments expected in the killing hit's PushSoundCommandC call, in order.
  uint32_t sound[4];
  uint32_t score;
  size_t bursts, explosions, closing;
  size_t puffs_per_group;
};

// The order of the rows matters: later tests pick D, F and G by index 0, 1 and 2, and some write
// the hit point offsets 24 and 116 directly.
const HitType kHitTypes[] = {
    {"D", sym::Unit29XD_Init, sym::Unit29XD_OnHit, 24, 20, 64, 68, 48, {5, 94, 60, 33}, 3940, 2, 4, 8, 5},
    {"F", sym::Unit29XF_Init, sym::Unit29XF_OnHit, 116, 140, 156, 160, 144, {5, 95, 50, 35}, 6320, 4, 1, 0, 5},
    {"G", sym::Unit29XG_Init, sym::Unit29XG_OnHit, 112, 136, 164, 168, 140, {5, 95, 50, 35}, 5630, 6, 1, 0, 5},
};

class LayerTargetHitTest : public LayerTargetsTest {
 protected:
  explicit LayerTargetHitTest(const BuildDescriptor& build = kSelaRuzareraBuild) : LayerTargetsTest(build) {
    PrepareKill();
    // Puts a recognisable address in row 6 of the pattern table. The kill test looks for it in
    // word 4 of the pattern request, next to the pattern number 6.
    SetWord(sym::EffectPatternAddresses, 0xCAFE0000, 6);
  }
  // Work words written before this call would go to the previous block, so set hit points only
  // after it.
  void Init(const HitType& t) {
    Call(t.init, object_);
    work_ = TakenWork();
  }
  // Builds an eight-word hit record with flags, damage and source first. The routine returns 1
  // when the target is not destroyed by this hit and 0 when it is.
  uint32_t Hit(const HitType& t, uint32_t flags, int32_t damage, uint32_t source) {
    const uint32_t hit = Words({flags, static_cast<uint32_t>(damage), source, 0, 0, 0, 0, 0});
    return Call<uint32_t>(t.hit, hit, 0u, object_);
  }
  size_t Bursts() const { return CallsOf(sym::SetObjectTarget).size() / 11; }
};

TEST_F(LayerTargetHitTest, HitsThatDoNotKill) {
  for (const HitType& t : kHitTypes) {
    Init(t);
    SetWorkWord(t.hit_points, 100);
    // Flag 0x400 makes the hit count without costing points: damage 1000 leaves all 100. The plain
    // hit of 99 that follows leaves 1, one short of a kill.
    EXPECT_EQ(Hit(t, 0x400, 1000, attacker_), 1u) << t.name;  // a hit without damage
    EXPECT_EQ(WorkWord(t.hit_points), 100u) << t.name;
    EXPECT_EQ(Hit(t, 0, 99, attacker_), 1u) << t.name;
    EXPECT_EQ(WorkWord(t.hit_points), 1u) << t.name;
    // With 0 points left, a further hit must not take the count below 0, score again or enlist the
    // object a second time.
    SetWorkWord(t.hit_points, 0);  // already destroyed
    EXPECT_EQ(Hit(t, 0, 5, attacker_), 1u) << t.name;
    EXPECT_EQ(WorkWord(t.hit_points), 0u) << t.name;
    EXPECT_TRUE(CallsOf(sym::AwardKillScore).empty()) << t.name;
    EXPECT_EQ(Enlisted(), 0u) << t.name;
  }
}

TEST_F(LayerTargetHitTest, KillingHitScoresThrowsAndRemoves) {
  for (const HitType& t : kHitTypes) {
    // The logs still hold the calls of the types already tested, so the counts before the kill are
    // kept and subtracted afterwards.
    const size_t links = CallsOf(sym::SetObjectTarget).size(), sounds = CallsOf(sym::PushSoundCommandC).size();
    const size_t explosions = explosions_.size(), effects = effects_.size();
    Init(t);
    SetWorkWord(t.hit_points, 10);
    // Read before the hit, so that the entry's word +8 can be checked for 0 once the target is
    // gone.
    const uint32_t entry = WorkWord(t.hit_entry);
    const uint32_t hit = Words({0, 10, attacker_, 0});
    EXPECT_EQ(Call<uint32_t>(t.hit, hit, 0u, object_), 0u) << t.name;  // exactly 0 destroys
    EXPECT_EQ(WorkWord(t.killer_word), 7u) << t.name;
    EXPECT_EQ(WorkWord(t.killer), attacker_) << t.name;
    EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 0x164u) << t.name;
    EXPECT_EQ(Peek<uint32_t>(object_ + 2332), 0x176u) << t.name;
    const auto sound = CallsOf(sym::PushSoundCommandC).at(sounds);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(sound.r[k], t.sound[k]) << t.name;
    const auto score = CallsOf(sym::AwardKillScore).back();
    EXPECT_EQ(score.r[0], object_);
    EXPECT_EQ(score.r[1], hit);
    EXPECT_EQ(score.r[2], t.score) << t.name;
    // One burst makes 11 SetObjectTarget calls, so D's 2 bursts show up as 22 new calls and G's 6
    // as 66.
    EXPECT_EQ((CallsOf(sym::SetObjectTarget).size() - links) / 11, t.bursts) << t.name;
    // Every piece of every burst carries the credit words.
    const auto link = CallsOf(sym::SetObjectTarget).back();
    EXPECT_EQ(link.r[1], 1u);
    EXPECT_EQ(link.r[2], 7u);
    EXPECT_EQ(link.r[3], attacker_);
    EXPECT_EQ(link.r[4], 0x164u);
    EXPECT_EQ(link.r[5], 0x176u);
    EXPECT_EQ(explosions_.size() - explosions, t.explosions) << t.name;
    EXPECT_EQ(Peek<uint8_t>(explosions_.back() + 24), 1u) << t.name;
    EXPECT_EQ(CallsOf(sym::SpawnExplosion).back().r[1], 52u) << t.name;  // P2 - 2
    EXPECT_EQ(effects_.size() - effects, t.closing) << t.name;
    EXPECT_EQ(Peek<uint32_t>(entry + 8), 0u) << t.name;
    // D switches off its second entry too; F and G leave their own on.
    EXPECT_EQ(Peek<uint32_t>(entries_.back() + 8), std::string(t.name) == "D" ? 0u : 1u) << t.name;
    EXPECT_EQ(WordAt(sym::EffectPatternRequest), 6u);
    EXPECT_EQ(WordAt(sym::EffectPatternRequest, 1), 0u);
    EXPECT_EQ(WordAt(sym::EffectPatternRequest, 4), 0xCAFE0000u);
    EXPECT_EQ(CallsOf(sym::EnlistObject).back().r[0], object_);
    // A later hit of the same frame finds it destroyed.
    EXPECT_EQ(Call<uint32_t>(t.hit, hit, 0u, object_), 1u) << t.name;
  }
  // D gives its closing effects the layer.
  EXPECT_EQ(Peek<uint32_t>(effects_.back() + 16), 1u);
}

TEST_F(LayerTargetHitTest, KillWithoutAttackerClearsTheKillerWords) {
  for (const HitType& t : kHitTypes) {
    Init(t);
    // The stale 9s prove that the kill writes zeros here and doesn't merely skip the words when
    // the source is 0. The score is awarded all the same.
    Poke<uint32_t>(object_ + 2328, 9);
    Poke<uint32_t>(object_ + 2332, 9);
    SetWorkWord(t.hit_points, 1);
    EXPECT_EQ(Hit(t, 0, 1, 0), 0u) << t.name;
    EXPECT_EQ(WorkWord(t.killer_word), 0u) << t.name;
    EXPECT_EQ(WorkWord(t.killer), 0u) << t.name;
    EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 0u) << t.name;
    EXPECT_EQ(Peek<uint32_t>(object_ + 2332), 0u) << t.name;
    EXPECT_EQ(CallsOf(sym::AwardKillScore).back().r[2], t.score) << t.name;
  }
}

// The effect groups and bursts lie along the target: the spawn position of
// each group's first puff, and the random draws per burst point.
TEST_F(LayerTargetHitTest, BurstPointsOfEachType) {
  struct Case {
    // Index into kHitTypes.
    size_t type;
    int32_t clock;
    std::vector<std::pair<int32_t, int32_t>> groups;  // offsets from the position
  };
  // Neighbouring points of F and G are 0x300000, or 48 pixels, apart. G's row depends on the
  // clock: at 500 it runs right from 0 to 0xF00000, at 390 and 1345 it runs left from 0x1400000 to
  // 0x500000.
  const Case cases[] = {
      {0, 0, {{0x380000, 0}, {0x880000, 0x60000}}},
      {1, 0, {{0, 0x300000}, {0, 0x600000}, {0, 0x900000}, {0, 0xC00000}}},
      {2, 500, {{0, 0x300000}, {0x300000, 0x300000}, {0x600000, 0x300000}, {0x900000, 0x300000},
                {0xC00000, 0x300000}, {0xF00000, 0x300000}}},
      {2, 390, {{0x1400000, 0x300000}, {0x1100000, 0x300000}, {0xE00000, 0x300000}, {0xB00000, 0x300000},
                {0x800000, 0x300000}, {0x500000, 0x300000}}},
      {2, 1345, {{0x1400000, 0x300000}, {0x1100000, 0x300000}, {0xE00000, 0x300000}, {0xB00000, 0x300000},
                 {0x800000, 0x300000}, {0x500000, 0x300000}}},
  };
  for (const Case& k : cases) {
    const HitType& t = kHitTypes[k.type];
    SetClock(k.clock);
    Init(t);
    SetWorkWord(t.hit_points, 1);
    std::vector<std::pair<int32_t, int32_t>> firsts;
    int puff = 0;
    // Registered anew for each case, since it captures that round's firsts and puff by reference.
    RegisterRoutine(ThisImage(), sym::SpawnPooledEffect, [&](PPCContext& c, uint8_t*) {
      // Only the groups' puffs are kind 1; the bursts' smoke is the rows'.
      if (c.r3 == 1 && puff++ % 2 == 0) {
        // Subtracting 0x400000 and 0x500000 leaves offsets from the target's position, so the
        // table can list them from 0.
        firsts.emplace_back(Peek<int32_t>(Addr(sym::SpawnParamBlock)) - 0x400000,
                            Peek<int32_t>(Addr(sym::SpawnParamBlock) + 8) - 0x500000);
      }
      c.r3 = 0;
    });
    Hit(t, 0, 1, attacker_);
    EXPECT_EQ(firsts, k.groups) << t.name << " " << k.clock;
  }
}

TEST_F(LayerTargetHitTest, ChainModeKillByAChainPlayerSkipsTheClosingEffects) {
  struct Case {
    uint32_t mode, chain_word;
    size_t closing;
  };
  // The closing effects are skipped just when game word 84 is 1 and the attacker's word +20 is not
  // 0. The other rows change one of the two at a time, and mode 2 shows that a nonzero mode alone
  // is not enough.
  for (const Case& k : {Case{1, 7, 0}, Case{1, 0, 8}, Case{0, 7, 8}, Case{2, 7, 8}}) {
    effects_.clear();
    SetGameWord(84, k.mode);
    Poke<uint32_t>(attacker_ + 20, k.chain_word);
    Init(kHitTypes[0]);
    SetWorkWord(24, 1);
    Hit(kHitTypes[0], 0, 1, attacker_);
    EXPECT_EQ(effects_.size(), k.closing) << k.mode << " " << k.chain_word;
  }
  // The closing effects stand in a row on the target's y, kind 2 at P3 - 1.
  const auto effects = CallsOf(sym::SpawnEffect);
  EXPECT_EQ(effects.back().r[0], 2u);
  EXPECT_EQ(effects.back().r[1], 112u);  // P3 - 1
  EXPECT_EQ(effects.back().r[2], 0u);
}

TEST_F(LayerTargetHitTest, KillWithoutCollisionEntriesOrSpawnsStillEnds) {
  for (const HitType& t : kHitTypes) {
    // The limits are set before Init so that it, too, finds no collision entries. The kill must
    // then cope with missing entries as well as with refused pieces, puffs, explosions and
    // effects.
    entries_left_ = 0;
    pieces_left_ = puffs_left_ = explosions_left_ = effects_left_ = 0;
    Init(t);
    SetWorkWord(t.hit_points, 1);
    // Taken after Init, so the one added enlistment is the hit's own.
    const size_t before = Enlisted();
    EXPECT_EQ(Hit(t, 0, 1, attacker_), 0u) << t.name;
    EXPECT_EQ(Enlisted(), before + 1) << t.name;
  }
}

// The killer's kept words come from where the library's player record keeps
// them (KillerWordPlaces).
class LayerTargetHitBuildTest : public LayerTargetHitTest,
                                public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  LayerTargetHitBuildTest() : LayerTargetHitTest(*GetParam()) {}
};

TEST_P(LayerTargetHitBuildTest, KillerWordsFromTheBuildsOffsets) {
  Init(kHitTypes[1]);
  // Word 116 is F's hit point word, so 1 point of damage kills.
  SetWorkWord(116, 1);
  EXPECT_EQ(Hit(kHitTypes[1], 0, 1, attacker_), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 0x164u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2332), 0x176u);
}

INSTANTIATE_TEST_SUITE_P(Builds, LayerTargetHitBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
