// The hit routines of the structures H, J and K: damage on the hit points
// their inits set, and on the killing hit the killer's words, sound, score,
// debris, bursts, the break pattern, the hit entry switched off, J's and
// K's items or H's follow-up and drops, and the removal.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "generated/module/tests/layer_targets_fixture.h"

namespace orvane::module {
namespace {


// One row per structure lets the same test body run for all of them. hit_points, variant,
// killer_word and hit_entry are byte offsets into the work area, while start_points and score are
// the values expected there or in the award call. The killer's address is kept in the word after
// killer_word.
struct StructureType {
  const char* name;
  CodeSymbol init, hit;
  uint32_t hit_points, variant, killer_word, hit_entry;
  int32_t start_points;
  uint32_t score;
  size_t bursts;
  int32_t item_dx;  // items around (x + item_dx, y); 0: none
};

// The order matters: tests take row 0 as H and rows 1 and 2 as the structures that leave items.
const StructureType kStructures[] = {
    {"H", sym::Unit29XH_Init, sym::Unit29XH_OnHit, 112, 136, 160, 144, 0x1800, 2950, 2, 0},
    {"J", sym::Unit29XJ_Init, sym::Unit29XJ_OnHit, 112, 136, 160, 140, 0x3800, 4890, 1, 0x380000},
    {"K", sym::Unit29XK_Init, sym::Unit29XK_OnHit, 116, 140, 160, 144, 0x2000, 3620, 1, 0x3C0000},
};

class StructureHitTest : public LayerTargetsTest {
 protected:
  // The build is a parameter so that a derived fixture can run the same helpers against another
  // module.
  explicit StructureHitTest(const BuildDescriptor& build = kSelaRuzareraBuild) : LayerTargetsTest(build) {
    RegisterRoutine(ThisImage(), sym::SpawnItem);
    PrepareKill();
    // Gives entry 6 of the address table a recognisable value; the killing test expects both the
    // number 6 and this address in the pattern request.
    SetWord(sym::EffectPatternAddresses, 0xCAFE0000, 6);
  }
  // One object is reused for every row, so the word at +2304 is cleared before each init. work_
  // must then be fetched again, because WorkWord and SetWorkWord would otherwise still refer to
  // the previous row's area.
  void Init(const StructureType& t) {
    Poke<uint32_t>(object_ + 2304, 0);
    Call(t.init, object_);
    work_ = TakenWork();
  }
  // Builds the eight-word hit record with flags at +0, damage at +4 and the attacker's address at
  // +8, and passes the object as the third argument. The result is 0 only for the hit that
  // destroys; surviving hits and hits on something already destroyed give 1.
  uint32_t Hit(const StructureType& t, uint32_t flags, int32_t damage, uint32_t source) {
    return Call<uint32_t>(t.hit, Words({flags, static_cast<uint32_t>(damage), source, 0, 0, 0, 0, 0}), 0u, object_);
  }
};

TEST_F(StructureHitTest, HitsThatDoNotKill) {
  for (const StructureType& t : kStructures) {
    Init(t);
    // The hit points the init gave are the ones the hits take.
    EXPECT_EQ(static_cast<int32_t>(WorkWord(t.hit_points)), t.start_points) << t.name;
    // Flag 0x400 makes the hit harmless: 0x10000 exceeds every row's start points, yet the next
    // check finds them unchanged.
    EXPECT_EQ(Hit(t, 0x400, 0x10000, attacker_), 1u) << t.name;
    EXPECT_EQ(static_cast<int32_t>(WorkWord(t.hit_points)), t.start_points) << t.name;
    // Leaves exactly one point, for H 6144 - 6143 = 1, so the next hit of 1 tests the boundary at
    // zero.
    EXPECT_EQ(Hit(t, 0, t.start_points - 1, attacker_), 1u) << t.name;
    EXPECT_EQ(WorkWord(t.hit_points), 1u) << t.name;
    EXPECT_EQ(Hit(t, 0, 1, attacker_), 0u) << t.name;  // exactly 0 destroys
    EXPECT_EQ(Hit(t, 0, 1, attacker_), 1u) << t.name;  // a second hit finds it destroyed
    EXPECT_EQ(CallsOf(sym::AwardKillScore).size(), 1u) << t.name;
    // The award count above must be 1 for each structure, so the log is emptied before the next
    // row.
    ClearCalls();
  }
}

TEST_F(StructureHitTest, KillingHitScoresBreaksAndRemoves) {
  for (const StructureType& t : kStructures) {
    // On course 1 a killer with a nonzero chain word gets no items from J and K, so course 0 is
    // set to keep the five items checked below.
    SetGameWord(84, 0);
    Init(t);
    SetWorkWord(t.hit_points, 10);
    SetWorkWord(t.variant, 2);
    // The entry address and the effect count are taken before the hit: the entry is inspected
    // afterwards, and effects_ keeps growing from row to row, so only the difference belongs to
    // this kill.
    const uint32_t entry = WorkWord(t.hit_entry);
    const size_t effects = effects_.size();
    ClearCalls();
    EXPECT_EQ(Hit(t, 0, 10, attacker_), 0u) << t.name;
    EXPECT_EQ(WorkWord(t.killer_word), 7u) << t.name;
    EXPECT_EQ(WorkWord(t.killer_word + 4), attacker_) << t.name;
    EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 0x164u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 2332), 0x176u);
    const auto sound = CallsOf(sym::PushSoundCommandC).back();
    EXPECT_EQ((std::vector<uint64_t>{sound.r[0], sound.r[1], sound.r[2], sound.r[3]}),
              (std::vector<uint64_t>{5, 95, 50, 35}));
    EXPECT_EQ(CallsOf(sym::AwardKillScore).back().r[2], t.score) << t.name;
    // The debris: kinds 1, 1, 0, 0, 0 at layer L + 3, L being the init's
    // layer plus its offset.
    const uint32_t layer = Peek<uint32_t>(object_ + 168) + 3;
    std::vector<uint64_t> kinds;
    for (const auto& call : CallsOf(sym::SpawnPooledEffect)) {
      // Pooled effects on other layers are left out, and the order of the calls is kept.
      if (call.r[1] == layer + 3) kinds.push_back(call.r[0]);
    }
    EXPECT_EQ(kinds, (std::vector<uint64_t>{1, 1, 0, 0, 0})) << t.name;
    // Eleven target calls make one burst, and the integer division drops up to ten further calls:
    // 22 to 32 calls all count as H's two bursts.
    EXPECT_EQ(CallsOf(sym::SetObjectTarget).size() / 11, t.bursts) << t.name;
    EXPECT_EQ(WordAt(sym::EffectPatternRequest), 6u);
    EXPECT_EQ(WordAt(sym::EffectPatternRequest, 4), 0xCAFE0000u);
    EXPECT_EQ(Peek<uint32_t>(entry + 8), 0u) << t.name;
    EXPECT_EQ(CallsOf(sym::EnlistObject).back().r[0], object_);
    if (t.item_dx != 0) {
      ASSERT_EQ(effects_.size() - effects, 5u) << t.name;
      const auto items = CallsOf(sym::SpawnEffect);
      for (const auto& call : items) {
        EXPECT_EQ(call.r[0], 3u);
        EXPECT_EQ(call.r[1], layer - 1);
      }
      for (size_t i = effects; i < effects_.size(); ++i) EXPECT_EQ(Peek<uint32_t>(effects_[i] + 16), 2u);
      // The last item's spawn point and words.
      EXPECT_EQ(Peek<int32_t>(Addr(sym::CreationWords)), kKillX + t.item_dx + 19 * 0x10000);
      EXPECT_EQ(Peek<int32_t>(Addr(sym::CreationWords) + 8), kKillY - 19 * 0x10000);
      EXPECT_EQ(Peek<uint32_t>(Addr(sym::CreationWords) + 12), layer - 1);
      EXPECT_EQ(Peek<uint32_t>(Addr(sym::CreationWords) + 16), 3u);
    }
  }
}

TEST_F(StructureHitTest, ItemsOfJAndKAroundTheirCentres) {
  for (const StructureType& t : {kStructures[1], kStructures[2]}) {
    Init(t);
    SetWorkWord(t.hit_points, 1);
    std::vector<std::pair<int32_t, int32_t>> points;
    // Replaces the spawner with one that reads the creation words during each call, the only
    // moment when every item's own point is visible. Subtracting item_dx leaves offsets from the
    // centre of the group.
    RegisterRoutine(ThisImage(), sym::SpawnEffect, [&](PPCContext& c, uint8_t*) {
      points.emplace_back(Peek<int32_t>(Addr(sym::CreationWords)) - kKillX - t.item_dx,
                          Peek<int32_t>(Addr(sym::CreationWords) + 8) - kKillY);
      c.r3 = 0;  // no item: nothing is marked
    });
    Hit(t, 0, 1, attacker_);
    const int32_t d = 19 * 0x10000;
    // The centre comes first, then the two points at x - 19, then the two at x + 19. The vector
    // comparison checks this order as well as the points.
    EXPECT_EQ(points, (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {-d, d}, {-d, -d}, {d, d}, {d, -d}}))
        << t.name;
  }
}

TEST_F(StructureHitTest, ChainCourseKillByAChainPlayerGivesNoItems) {
  struct Case {
    uint32_t course, chain_word;
    size_t items;
  };
  for (const StructureType& t : {kStructures[1], kStructures[2]}) {
    // Only course 1 together with a nonzero chain word suppresses the items; changing either one
    // brings all five back.
    for (const Case& k : {Case{1, 7, 0}, Case{1, 0, 5}, Case{0, 7, 5}, Case{2, 7, 5}}) {
      effects_.clear();
      SetGameWord(84, k.course);
      Poke<uint32_t>(attacker_ + 20, k.chain_word);
      Init(t);
      SetWorkWord(t.hit_points, 1);
      Hit(t, 0, 1, attacker_);
      EXPECT_EQ(effects_.size(), k.items) << t.name << " " << k.course << " " << k.chain_word;
    }
  }
}

TEST_F(StructureHitTest, HLeavesAFollowUpAndDropsItems) {
  const StructureType& h = kStructures[0];
  Init(h);
  SetWorkWord(h.hit_points, 1);
  // The bit above the low byte is set on purpose: 0x102 must arrive in the follow-up's byte as 2.
  SetWorkWord(h.variant, 0x102);
  Hit(h, 0, 1, attacker_);
  // The follow-up at the follow-up layer (50 + 4) less 2, above the
  // structure, marked with the variant's low byte.
  EXPECT_EQ(CallsOf(sym::SpawnExplosion).back().r[0], 1u);
  EXPECT_EQ(CallsOf(sym::SpawnExplosion).back().r[1], 52u);
  EXPECT_EQ(Peek<uint8_t>(explosions_.back() + 24), 2u);

  struct Case {
    const char* name;
    uint8_t player_state;
    uint32_t course, last_window, end_a, end_b;
    std::vector<int32_t> drops;  // x offsets of the kind-3 drops
  };
  // Two drops need course 2 and a clear player state; otherwise there is one, at 56 units, midway
  // between the pair at 36 and 76. Outside the last window, or once either player has ended,
  // nothing drops.
  const Case cases[] = {
      {"third course", 0, 2, 1, 0, 0, {0x240000, 0x4C0000}},
      {"other course", 0, 1, 1, 0, 0, {0x380000}},
      {"player state set", 1, 2, 1, 0, 0, {0x380000}},
      {"not the last window", 0, 2, 0, 0, 0, {}},
      {"player 0 ended", 0, 2, 1, 1, 0, {}},
      {"player 1 ended", 0, 1, 1, 0, 1, {}},
  };
  for (const Case& k : cases) {
    Init(h);
    SetWorkWord(h.hit_points, 1);
    SetWorkWord(168, k.last_window);
    Poke<uint8_t>(game_block_ + 144, k.player_state);
    SetGameWord(84, k.course);
    SetGameWord(Build().player_block_a + 12, k.end_a);
    SetGameWord(Build().player_block_b + 12, k.end_b);
    // The log is not cleared between cases, so this count marks where the current kill's calls
    // begin.
    const size_t before = CallsOf(sym::SpawnItem).size();
    Hit(h, 0, 1, attacker_);
    const auto calls = CallsOf(sym::SpawnItem);
    // Must be an ASSERT, since the loop below indexes the calls by the expected number of drops.
    ASSERT_EQ(calls.size() - before, k.drops.size()) << k.name;
    for (size_t i = 0; i < k.drops.size(); ++i) {
      const auto& call = calls[before + i];
      EXPECT_EQ(call.r[0], 3u);
      EXPECT_EQ(static_cast<int32_t>(call.r[1]), kKillX + k.drops[i]) << k.name;
      EXPECT_EQ(static_cast<int32_t>(call.r[2]), kKillY + 0x300000) << k.name;
    }
  }
}

// The first character's normal module's structure H: one drop on every
// course and in every player state, its killer's words from the slot
// player record and the two-argument award.
class SlotRecordStructureHitTest : public StructureHitTest {
 protected:
  SlotRecordStructureHitTest() : StructureHitTest(kSelaNormalBuild) {}
};

TEST_F(SlotRecordStructureHitTest, OneDropAndTheSlotRecordsKillerWords) {
  const StructureType& h = kStructures[0];
  struct Case {
    const char* name;
    uint8_t player_state;
    uint32_t course, last_window, end_a, end_b;
    size_t drops;
  };
  const Case cases[] = {
      {"third course", 0, 2, 1, 0, 0, 1},       {"player state set", 1, 2, 1, 0, 0, 1},
      {"other course", 0, 0, 1, 0, 0, 1},       {"not the last window", 0, 2, 0, 0, 0, 0},
      {"player 1 ended", 0, 2, 1, 0, 1, 0},
  };
  // Each value spells its own offset in hex digits, so a word copied from the wrong place shows in
  // the failure message.
  Poke<uint32_t>(attacker_ + 168, 0x168);
  Poke<uint32_t>(attacker_ + 184, 0x184);
  for (const Case& k : cases) {
    Init(h);
    SetWorkWord(h.hit_points, 1);
    SetWorkWord(168, k.last_window);
    Poke<uint8_t>(game_block_ + 144, k.player_state);
    SetGameWord(84, k.course);
    SetGameWord(Build().player_block_a + 12, k.end_a);
    SetGameWord(Build().player_block_b + 12, k.end_b);
    ClearCalls();
    EXPECT_EQ(Hit(h, 0, 1, attacker_), 0u) << k.name;
    const auto drops = CallsOf(sym::SpawnItem);
    ASSERT_EQ(drops.size(), k.drops) << k.name;
    if (k.drops) {
      EXPECT_EQ(drops[0].r[0], 3u);
      EXPECT_EQ(static_cast<int32_t>(drops[0].r[1]), kKillX + 0x380000) << k.name;
      EXPECT_EQ(static_cast<int32_t>(drops[0].r[2]), kKillY + 0x300000) << k.name;
    }
    EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 0x168u) << k.name;
    EXPECT_EQ(Peek<uint32_t>(object_ + 2332), 0x184u) << k.name;
    const auto awards = CallsOf(sym::AwardKillScore);
    ASSERT_EQ(awards.size(), 1u) << k.name;
    // The award record is the hit: its word +8 is the attacker it credits.
    EXPECT_EQ(Peek<uint32_t>(static_cast<uint32_t>(awards[0].r[0]) + 8), attacker_) << k.name;
    // This award takes the score as its second argument; the other build's award has it as the
    // third.
    EXPECT_EQ(awards[0].r[1], 2950u);
  }
}

TEST_F(StructureHitTest, KillWithoutEntriesOrEffectsStillEnds) {
  entries_left_ = 0;
  // Every spawner is exhausted as well as the entry list, so the kill has to run to its end with
  // each allocation failing.
  puffs_left_ = pieces_left_ = explosions_left_ = effects_left_ = 0;
  for (const StructureType& t : kStructures) {
    Init(t);
    EXPECT_EQ(WorkWord(t.hit_entry), 0u) << t.name;
    SetWorkWord(t.hit_points, 1);
    // The source is 0 here, so the killer's word must stay 0.
    EXPECT_EQ(Hit(t, 0, 1, 0), 0u) << t.name;
    EXPECT_EQ(WorkWord(t.killer_word), 0u) << t.name;
    EXPECT_EQ(CallsOf(sym::EnlistObject).back().r[0], object_) << t.name;
  }
}

// Every body of the shootable types: the hit routine and object on the
// first, both active, one box each with its reach, following the position
// pair (G's the pair of its far end), the second box of class 58.
TEST_F(StructureHitTest, InitsGiveEveryBodyItsBox) {
  // Reaches from the position to each side, in the order of the box words +32 to +44. A negative
  // reach puts that edge on the other side of the position, as D's above of -4 does.
  struct Extents {
    int32_t right, left, below, above;
  };
  struct Case {
    const char* name;
    CodeSymbol init, hit;
    int32_t clock;
    uint32_t hit_entry, shadow_entry, position;
    Extents hit_box, shadow_box;
  };
  // The four G rows pin both ends of a clock range: from 391 to 1344 inclusive the long reach of
  // 340 is on the right, and at 390 and 1345 it is on the left.
  const Case cases[] = {
      {"D", sym::Unit29XD_Init, sym::Unit29XD_OnHit, 0, 48, 52, 4, {188, 0, 64, -4}, {188, 0, 64, -4}},
      {"F", sym::Unit29XF_Init, sym::Unit29XF_OnHit, 0, 144, 148, 4, {100, 100, 240, 32}, {90, 90, 240, 32}},
      {"G early", sym::Unit29XG_Init, sym::Unit29XG_OnHit, 390, 140, 144, 152, {32, 340, 156, 0}, {32, 340, 156, -8}},
      {"G", sym::Unit29XG_Init, sym::Unit29XG_OnHit, 391, 140, 144, 152, {340, 32, 156, 0}, {340, 32, 156, -8}},
      {"G late", sym::Unit29XG_Init, sym::Unit29XG_OnHit, 1344, 140, 144, 152, {340, 32, 156, 0}, {340, 32, 156, -8}},
      {"G last", sym::Unit29XG_Init, sym::Unit29XG_OnHit, 1345, 140, 144, 152, {32, 340, 156, 0}, {32, 340, 156, -8}},
      {"H", sym::Unit29XH_Init, sym::Unit29XH_OnHit, 0, 144, 140, 4, {140, 32, 136, 24}, {140, 32, 136, 16}},
      {"J", sym::Unit29XJ_Init, sym::Unit29XJ_OnHit, 0, 140, 144, 4, {136, 32, 72, 24}, {136, 32, 72, 24}},
      {"K", sym::Unit29XK_Init, sym::Unit29XK_OnHit, 0, 144, 148, 4, {112, 18, 160, 48}, {112, 0, 100, 48}},
  };
  for (const Case& k : cases) {
    // The clock has to be set before the init, which chooses G's reaches from it.
    SetClock(k.clock);
    Poke<uint32_t>(object_ + 2304, 0);
    Call(k.init, object_);
    work_ = TakenWork();
    for (const bool shadow : {false, true}) {
      const uint32_t entry = WorkWord(shadow ? k.shadow_entry : k.hit_entry);
      const uint32_t box = Peek<uint32_t>(entry + 28);
      const Extents& e = shadow ? k.shadow_box : k.hit_box;
      const std::string where = std::string(k.name) + (shadow ? " second" : " first");
      EXPECT_EQ(Peek<uint32_t>(entry + 8), 1u) << where;
      // The second body carries no hit routine, although its owner word still names the object.
      EXPECT_EQ(Peek<uint32_t>(entry + 32), shadow ? 0u : Addr(k.hit)) << where;
      EXPECT_EQ(Peek<uint32_t>(entry + 36), object_) << where;
      EXPECT_EQ(Peek<uint32_t>(box + 24), shadow ? 58u : 0u) << where;
      EXPECT_EQ(Peek<int32_t>(box + 32), e.right) << where;
      EXPECT_EQ(Peek<int32_t>(box + 36), e.left) << where;
      EXPECT_EQ(Peek<int32_t>(box + 40), e.below) << where;
      EXPECT_EQ(Peek<int32_t>(box + 44), e.above) << where;
      EXPECT_EQ(Peek<uint32_t>(box + 60), work_ + k.position) << where;
    }
  }
  // The second body is of group 21, the first of group 0.
  const auto groups = CallsOf(sym::AddCollisionEntry);
  // Nothing clears the log in this test, so calls 0 and 1 belong to the first row, D, whose init
  // adds the first body before the second.
  EXPECT_EQ(groups[0].r[1], 0u);
  EXPECT_EQ(groups[1].r[1], 21u);
  // K keeps the spawn's word that picks its open sprite set.
  Poke<uint32_t>(object_ + 164, 6);
  Poke<uint32_t>(object_ + 2304, 0);
  Call(sym::Unit29XK_Init, object_);
  EXPECT_EQ(Peek<uint32_t>(TakenWork() + 108), 6u);
}

}  // namespace
}  // namespace orvane::module
