// The side shots' test against the points, called on its own with a shot
// (the tested object): the rectangle test, the distance test of the
// two-slot library for a shot of the other slot, the messages both handlers
// get, the refusals that stop further hits, and the libraries that test by
// rectangle alone.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "generated/module/objects/game_block.h"
#include "generated/module/players/player_record.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace collision_entry_hit_test {

constexpr int32_t kUnit = 0x10000;
// The hit group of the points that side shots hit.
constexpr uint32_t kPointGroup = 20;

class EntryHitTest : public ModuleTest {
 protected:
  // The object sits at (100, 50); its rectangle reaches 10 to each side and
  // 4 below it, 6 above.
  static constexpr int32_t kObjectX = 100, kObjectY = 50;

  struct Heard {
    uint32_t node;  // the node + 24 the handler was given
    uint32_t context;
    std::array<uint32_t, 9> message;
  };

  explicit EntryHitTest(const BuildDescriptor& build = kSelaNormalBuild) : ModuleTest(build) {
    game_block_ = Alloc(4096);
    SetWord(sym::GameBlockPointer, game_block_);
    record_ = GameBlock(game_block_).player(1).address();
    RegisterRoutine(ThisImage(), sym::SelectModeConstants, [this](PPCContext& c, uint8_t*) { c.r3 = mode_constant_; });
    entry_handler_ = NewRoutine([this](PPCContext& c, uint8_t*) { c.r3 = Hear(c, entry_heard_, entry_answer_); });
    object_handler_ = NewRoutine([this](PPCContext& c, uint8_t*) { c.r3 = Hear(c, object_heard_, object_answer_); });

    // The side's record as the collision pass placed it.
    SetWord(sym::SideRecordPointers, record_, 1);
    object_ = NewEntry(1, object_handler_, 0x0B0B);
    SetPoint(Node(object_, 0), kObjectX * kUnit, kObjectY * kUnit);
    box_ = Words({kObjectX + 10, kObjectX - 10, kObjectY + 4, kObjectY - 6});
  }

  uint32_t Hear(PPCContext& c, std::vector<Heard>& heard, uint32_t answer) {
    Heard h{static_cast<uint32_t>(c.r4), static_cast<uint32_t>(c.r5), {}};
    for (uint32_t i = 0; i < 9; ++i) h.message[i] = Peek<uint32_t>(static_cast<uint32_t>(c.r3) + 4 * i);
    heard.push_back(h);
    return answer;
  }

  // A collision entry with `nodes` live 104-byte nodes, enabled; Append
  // links it into the point group's list (the tested object is kept off
  // it).
  gp<HitEntry> NewEntry(uint32_t nodes, uint32_t handler, uint32_t context) {
    const gp<HitEntry> entry(Alloc(sizeof(HitEntry)));
    entry->enabled = 1;
    entry->handler = handler;
    entry->context = context;
    uint32_t previous = 0;
    for (uint32_t i = 0; i < nodes; ++i) {
      const gp<LongHitShape> node(Alloc(sizeof(LongHitShape)));
      node->shape.enabled = 1;
      node->shape.active = 1;
      node->shape.params.position = Alloc(8);
      if (previous == 0) {
        entry->first_shape = node.address();
      } else {
        gp<HitShape>(previous)->next = node.address();
      }
      previous = node.address();
    }
    return entry;
  }
  void Append(gp<HitEntry> entry) {
    if (!last_) {
      gp<HitGroupHead>(Addr(sym::HitGroupHeads) + sizeof(HitGroupHead) * kPointGroup)->first = entry.address();
    } else {
      last_->next = entry.address();
    }
    last_ = entry;
  }
  static gp<LongHitShape> Node(gp<HitEntry> entry, uint32_t i) {
    uint32_t n = entry->first_shape;
    while (i-- > 0) n = gp<HitShape>(n)->next;
    return gp<LongHitShape>(n);
  }
  void SetPoint(gp<LongHitShape> node, int32_t x, int32_t y) {
    Poke<int32_t>(node->shape.params.position, x);
    Poke<int32_t>(node->shape.params.position + 4, y);
  }
  // The object's node names slot `slot`; the side's current slot is `current`.
  void SetSlots(uint32_t slot, uint32_t current) {
    Node(object_, 0)->side = slot;
    if (PlayerRecordSize() == kSlotPlayerRecordSize) gp<SlotPlayerRecord>(record_)->current_slot = current;
  }
  uint32_t Test(int32_t object_y = kObjectY) {
    return Call<uint32_t>(sym::TestHitEntriesInRect, 1u, box_, object_.address(), object_y);
  }

  uint32_t game_block_ = 0, record_ = 0, box_ = 0;
  uint32_t entry_handler_ = 0, object_handler_ = 0;
  uint32_t mode_constant_ = 55, entry_answer_ = 1, object_answer_ = 1;
  gp<HitEntry> object_, last_;
  std::vector<Heard> entry_heard_, object_heard_;
};

// The object's node of the side's current slot: a node is hit when its
// whole-unit point lies in the rectangle, edges included.
TEST_F(EntryHitTest, TheCurrentSlotsObjectIsHitInsideItsRectangle) {
  SetSlots(1, 1);
  struct Row {
    const char* what;
    int32_t x, y;  // 16.16
    bool hit;
  };
  const std::vector<Row> rows = {
      {"centre", kObjectX * kUnit, kObjectY * kUnit, true},    {"right edge", 110 * kUnit + 0xFFFF, 50 * kUnit, true},
      {"past the right edge", 111 * kUnit, 50 * kUnit, false}, {"left edge", 90 * kUnit, 44 * kUnit, true},
      {"above the top", 100 * kUnit, 44 * kUnit - 1, false},   {"bottom edge", 100 * kUnit, 54 * kUnit, true},
      {"below the bottom", 100 * kUnit, 55 * kUnit, false},
  };
  const gp<HitEntry> entry = NewEntry(static_cast<uint32_t>(rows.size()), entry_handler_, 0xE0E0);
  Append(entry);
  for (uint32_t i = 0; i < rows.size(); ++i) SetPoint(Node(entry, i), rows[i].x, rows[i].y);

  EXPECT_EQ(Test(), 1u);
  std::vector<uint32_t> hit_nodes;
  for (uint32_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].what);
    EXPECT_EQ(Node(entry, i)->shape.contact_flags.get(), rows[i].hit ? 1u : 0u);
    if (rows[i].hit) hit_nodes.push_back(Node(entry, i).address() + 24);
  }
  ASSERT_EQ(entry_heard_.size(), hit_nodes.size());
  ASSERT_EQ(object_heard_.size(), hit_nodes.size());
  for (size_t k = 0; k < hit_nodes.size(); ++k) {
    EXPECT_EQ(entry_heard_[k].node, hit_nodes[k]);
    EXPECT_EQ(entry_heard_[k].context, 0xE0E0u);
    EXPECT_EQ(object_heard_[k].node, Node(object_, 0).address() + 24);
    EXPECT_EQ(object_heard_[k].context, 0x0B0Bu);
  }
  EXPECT_TRUE(CallsOf(sym::SelectModeConstants).size() == 1u);
}

// Both messages, of a node hit at the whole point (5, -2).
TEST_F(EntryHitTest, TheMessagesTellTheRecordTheSlotAndWhereTheNodeWasHit) {
  SetSlots(1, 1);
  box_ = Words({10, 0, 0, static_cast<uint32_t>(-10)});
  const gp<HitEntry> entry = NewEntry(1, entry_handler_, 0);
  Append(entry);
  SetPoint(Node(entry, 0), 5 * kUnit + 0x8000, -2 * kUnit);
  Test(-5);
  ASSERT_EQ(entry_heard_.size(), 1u);
  ASSERT_EQ(object_heard_.size(), 1u);
  EXPECT_EQ(entry_heard_[0].message, (std::array<uint32_t, 9>{1, 0, record_, 0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(object_heard_[0].message, (std::array<uint32_t, 9>{16, 0, 0, 0, 0, 0x00050000, 0xFFFE0000, 0, 0}));
}

// The object's node of the other slot: a node is hit by its rough distance
// (the longer leg plus half the shorter, whole units) within the mode's
// share of the object's lower extent, whatever the rectangle says.
TEST_F(EntryHitTest, TheOtherSlotsObjectIsHitByDistance) {
  SetSlots(0, 1);
  struct Row {
    const char* what;
    uint32_t mode_constant;
    int32_t object_y;  // the rectangle's bottom is 54
    int32_t dx, dy;    // 16.16, from the object's point
    bool hit;
    bool object_point = true;  // the object's node has its position word
  };
  for (const Row& row : std::vector<Row>{
           // 55 x 300 / 100 = 165 per cent of an extent of 4: 6 units.
           {"3, 4 is 5 units: within 6", 55, 50, 3 * kUnit, 4 * kUnit, true},
           {"-3, -4 the same", 55, 50, -3 * kUnit, -4 * kUnit, true},
           {"3, 4 against an extent of 3 (4 units)", 55, 51, 3 * kUnit, 4 * kUnit, false},
           {"1.5, 0 is 1 unit", 55, 53, kUnit + kUnit / 2, 0, true},
           {"6 units exactly", 55, 50, 0, 6 * kUnit, true},
           {"6 units and a fraction", 55, 50, 0, 7 * kUnit - 1, true},
           {"7 units", 55, 50, 7 * kUnit, 0, false},
           {"the same point, no extent", 55, 54, 0, 0, true},
           {"the same point, a negative extent", 55, 55, 0, 0, false},
           // 10 x 3 = 30 per cent of 4: 1 unit; outside the rectangle's reach
           // or not, only the distance counts.
           {"mode constant 10: 1 unit", 10, 50, kUnit, 0, true},
           {"mode constant 10: 2 units", 10, 50, 2 * kUnit, 0, false},
           {"far outside the rectangle but near", 63, 0, 0, 20 * kUnit, true},
           // Without a point of its own the object is measured from nowhere,
           // not from (0, 0).
           {"an object without its point, a node at (0, 0)", 63, 0, -kObjectX * kUnit, -kObjectY * kUnit, false,
            false},
       }) {
    SCOPED_TRACE(row.what);
    ClearCalls();
    entry_heard_.clear();
    last_ = gp<HitEntry>();
    mode_constant_ = row.mode_constant;
    if (!row.object_point) Node(object_, 0)->shape.params.position = 0;
    const gp<HitEntry> entry = NewEntry(1, entry_handler_, 0);
    Append(entry);
    SetPoint(Node(entry, 0), kObjectX * kUnit + row.dx, kObjectY * kUnit + row.dy);
    Test(row.object_y);
    EXPECT_EQ(entry_heard_.size(), row.hit ? 1u : 0u);
    ASSERT_EQ(CallsOf(sym::SelectModeConstants).size(), 1u);
    EXPECT_EQ(static_cast<uint32_t>(CallsOf(sym::SelectModeConstants)[0].r[0]), game_block_);
  }
}

// Switched-off entries and nodes, and nodes a handler refused, are passed
// over; a refusal clears the refused node's live word; once the object
// refuses, no later node or entry is tested against it. An entry without a
// handler is flagged and the object still hears of the hit.
TEST_F(EntryHitTest, RefusalsAndSwitchedOffRecordsStopTheHits) {
  SetSlots(1, 1);
  const gp<HitEntry> off = NewEntry(1, entry_handler_, 1);
  off->enabled = 0;
  const gp<HitEntry> mixed = NewEntry(3, entry_handler_, 2);
  Node(mixed, 0)->shape.enabled = 0;
  Node(mixed, 1)->shape.active = 0;
  const gp<HitEntry> silent = NewEntry(1, 0, 3);
  const gp<HitEntry> later = NewEntry(2, entry_handler_, 4);
  const gp<HitEntry> last = NewEntry(1, entry_handler_, 5);
  for (const gp<HitEntry> e : {off, mixed, silent, later, last}) {
    Append(e);
    for (uint32_t n = e->first_shape; n != 0; n = gp<HitShape>(n)->next) {
      SetPoint(gp<LongHitShape>(n), kObjectX * kUnit, kObjectY * kUnit);
    }
  }
  entry_answer_ = 0;  // every entry refuses further hits
  // The object refuses at its third hit: the first node of `later`.
  RegisterRoutine(object_handler_, [this](PPCContext& c, uint8_t*) {
    c.r3 = Hear(c, object_heard_, object_heard_.size() == 2 ? 0 : 1);
  });

  Test();
  EXPECT_EQ(Node(off, 0)->shape.contact_flags.get(), 0u);
  EXPECT_EQ(Node(mixed, 0)->shape.contact_flags.get(), 0u);
  EXPECT_EQ(Node(mixed, 1)->shape.contact_flags.get(), 0u);
  EXPECT_EQ(Node(mixed, 2)->shape.contact_flags.get(), 1u);
  EXPECT_EQ(Node(mixed, 2)->shape.active.get(), 0u);
  EXPECT_EQ(Node(silent, 0)->shape.contact_flags.get(), 1u);
  EXPECT_EQ(Node(silent, 0)->shape.active.get(), 1u);  // no handler to refuse
  EXPECT_EQ(Node(later, 0)->shape.contact_flags.get(), 1u);
  EXPECT_EQ(Node(later, 1)->shape.contact_flags.get(), 0u);
  EXPECT_EQ(Node(last, 0)->shape.contact_flags.get(), 0u);
  EXPECT_EQ(Node(object_, 0)->shape.active.get(), 0u);

  ASSERT_EQ(entry_heard_.size(), 2u);
  EXPECT_EQ(entry_heard_[0].context, 2u);
  EXPECT_EQ(entry_heard_[1].context, 4u);
  EXPECT_EQ(object_heard_.size(), 3u);
}

// An object without a node of its own is hit by nothing (its node's slot
// word would be read through address 0).
TEST_F(EntryHitTest, AnObjectWithoutANodeIsNotTested) {
  const gp<HitEntry> entry = NewEntry(1, entry_handler_, 0);
  Append(entry);
  SetPoint(Node(entry, 0), kObjectX * kUnit, kObjectY * kUnit);
  object_->first_shape = 0;
  EXPECT_EQ(Test(), 1u);
  EXPECT_EQ(Node(entry, 0)->shape.contact_flags.get(), 0u);
  EXPECT_TRUE(entry_heard_.empty());
  EXPECT_TRUE(object_heard_.empty());
}

// --- Libraries -------------------------------------------------------------------

class EntryHitBuildTest : public EntryHitTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  EntryHitBuildTest() : EntryHitTest(*GetParam()) {}
};

// A node near the object but outside its rectangle, with the object's slot
// word naming the other slot: only the two-slot library hits it (by
// distance); a node inside the rectangle is hit everywhere, and the other
// libraries' messages carry the kind and the side's record alone.
TEST_P(EntryHitBuildTest, OnlyTheTwoSlotLibraryTestsByDistance) {
  const bool two_slots = GetParam() == &kSelaNormalBuild;
  // The side shots' point test, under the name its other callers give it.
  ExpectSameRoutine(sym::TestHitEntriesInRect, sym::CollideSidePointGroup);
  SetSlots(1, 0);
  mode_constant_ = 63;  // 189 per cent of 4: 7 units
  const gp<HitEntry> entry = NewEntry(2, entry_handler_, 0);
  Append(entry);
  SetPoint(Node(entry, 0), kObjectX * kUnit, (kObjectY - 7) * kUnit);  // above the rectangle, 7 away
  SetPoint(Node(entry, 1), (kObjectX + 9) * kUnit, kObjectY * kUnit);  // inside it, 9 away

  Test();
  EXPECT_EQ(Node(entry, 0)->shape.contact_flags.get(), two_slots ? 1u : 0u);
  EXPECT_EQ(Node(entry, 1)->shape.contact_flags.get(), two_slots ? 0u : 1u);
  EXPECT_EQ(CallsOf(sym::SelectModeConstants).size(), two_slots ? 1u : 0u);
  ASSERT_EQ(entry_heard_.size(), 1u);
  ASSERT_EQ(object_heard_.size(), 1u);
  EXPECT_EQ(entry_heard_[0].message[0], 1u);
  EXPECT_EQ(entry_heard_[0].message[2], record_);
  // The other libraries' messages end before the slot word.
  if (two_slots) {
    EXPECT_EQ(entry_heard_[0].message[8], 1u);
  }
  EXPECT_EQ(object_heard_[0].message[0], 16u);
  EXPECT_EQ(object_heard_[0].message[5], two_slots ? static_cast<uint32_t>(kObjectX) << 16 : 0u);
}

INSTANTIATE_TEST_SUITE_P(Libraries, EntryHitBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace collision_entry_hit_test
}  // namespace orvane::module
