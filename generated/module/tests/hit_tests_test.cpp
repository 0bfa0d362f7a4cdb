/*
 * Runs the overlap passes over sprite lists built by hand and checks who is told of a hit, with
 * which words, and what is left on the nodes. A probe box is tested against the nodes of one list;
 * on a hit the node's handler is called first and the probe's after it, and an answer of 0 counts
 * as a refusal. The fixture's single handler records both calls in messages_, so tests read hits
 * as pairs in list order. Tests steer it through refuse_node_ and by writing fields at their byte
 * offsets. PlayerHitTest repeats the passes that depend on the game block for one row per library.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/module/sprites/hit_registry.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

// Sprite lists built in the pool's memory: entries with one node each, a
// probe entry with its probe node, and handlers that record the messages
// they get and answer what the test says.
class HitTestTest : public ModuleTest {
 protected:
  explicit HitTestTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ModuleTest(build) {
    game_block_ = Alloc(4096);
    SetWord(sym::GameBlockPointer, game_block_);
    SetWord(sym::HitGameBlockPointer, game_block_);
    // The registers carry the message address, the node's params and the entry's context word. The
    // nine words are copied out during the call, so later checks don't depend on the message's
    // memory. With refuse_node_ at 0 every hit is accepted.
    handler_ = NewRoutine([this](PPCContext& c, uint8_t*) {
      Message m;
      for (uint32_t i = 0; i < 9; ++i)
        m.words[i] = Peek<uint32_t>(static_cast<uint32_t>(c.r3) + 4 * i);
      // The handler is given the params, 24 bytes into the node, so the subtraction gets back to
      // the node itself.
      m.node = static_cast<uint32_t>(c.r4) - 24;
      m.argument = static_cast<uint32_t>(c.r5);
      messages_.push_back(m);
      c.r3 = refuse_node_ == m.node ? 0 : 1;
    });
    // 99 is not a list number, so the probe entry stays out of the lists unless a test links it.
    probe_entry_ = NewEntry(99);
    probe_ = Peek<uint32_t>(probe_entry_ + 28);
    Poke<uint32_t>(probe_ + 48, 10);
    // The words are high then low for one axis, then the same for the other; 0xFFFFFFFB is -5.
    box_ = Words({5, 0xFFFFFFFBu, 5, 0xFFFFFFFBu});  // -5..5 both ways
  }
  struct Message {
    uint32_t words[9];
    uint32_t node;
    uint32_t argument;
  };
  // An active entry with one active, enabled node whose box is 1 unit
  // around (cx, cy); `list` < 22 links it into that list.
  uint32_t NewEntry(uint32_t list, int16_t cx = 0, int16_t cy = 0, uint32_t value = 0) {
    const uint32_t entry = Alloc(40);
    const uint32_t node = Alloc(104);
    Poke<uint32_t>(entry + 8, 1);
    Poke<uint32_t>(entry + 28, node);
    Poke<uint32_t>(entry + 32, handler_);
    // The context word is the entry's own address, so a message's argument tells which entry was
    // hit.
    Poke<uint32_t>(entry + 36, entry);
    Poke<uint32_t>(node + 8, 1);
    Poke<uint32_t>(node + 12, 1);
    for (uint32_t extent = 32; extent < 48; extent += 4) Poke<uint32_t>(node + extent, 1);
    Poke<uint32_t>(node + 48, value);
    Poke<int16_t>(node + 52, cx);
    Poke<int16_t>(node + 56, cy);
    if (list < kHitGroups) {
      const uint32_t head = Addr(sym::HitGroupHeads) + 12 * list;
      if (Peek<uint32_t>(head + 4) == 0) {
        Poke<uint32_t>(head + 4, entry);
      } else {
        Poke<uint32_t>(Peek<uint32_t>(head + 8), entry);
      }
      Poke<uint32_t>(head + 8, entry);
    }
    return entry;
  }
  uint32_t NodeOf(uint32_t entry) { return Peek<uint32_t>(entry + 28); }

  uint32_t game_block_ = 0, handler_ = 0, probe_entry_ = 0, probe_ = 0, box_ = 0;
  uint32_t refuse_node_ = 0;
  std::vector<Message> messages_;
};

TEST_F(HitTestTest, HitsOverlappingNodesAndTellsBothSides) {
  // With an extent of 1 this node spans 5 to 7 and meets the probe's edge at 5, which counts as a
  // hit. The next one spans 6 to 8 and misses.
  const uint32_t touching = NewEntry(3, 6, 0, 33);  // its low x edge is the probe's high x
  const uint32_t apart = NewEntry(3, 7, 0);
  const uint32_t own = probe_entry_;
  // Relinks the list as probe entry, touching, apart. The probe's own node overlaps the box as
  // well, yet only two messages come, so a pass leaves out its own entry.
  Poke<uint32_t>(Addr(sym::HitGroupHeads) + 12 * 3 + 4, own);
  Poke<uint32_t>(own, touching);
  Poke<uint32_t>(touching, apart);
  EXPECT_EQ(Call<uint32_t>(sym::CollideHostileShape, 3u, box_, probe_, probe_entry_, 0xFFFF0002u), 1u);
  ASSERT_EQ(messages_.size(), 2u);
  EXPECT_EQ(messages_[0].node, NodeOf(touching));
  EXPECT_EQ(messages_[0].words[0], 0x400u);
  EXPECT_EQ(messages_[0].words[1], 10u);
  EXPECT_EQ(messages_[0].argument, touching);
  EXPECT_EQ(messages_[1].node, probe_);
  // Of the 0xFFFF0002 passed in, only the low half arrives, as 2. The two sides also swap values:
  // the node is sent the probe's 10 and the probe the node's 33.
  EXPECT_EQ(messages_[1].words[0], 2u);
  EXPECT_EQ(messages_[1].words[1], 33u);
  EXPECT_EQ(Peek<uint32_t>(NodeOf(touching) + 20), 0x400u);
  EXPECT_EQ(Peek<uint32_t>(probe_ + 20), 2u);
  EXPECT_EQ(Peek<uint32_t>(NodeOf(apart) + 20), 0u);
}

TEST_F(HitTestTest, AHandlerAnsweringZeroSwitchesItsNodeOff) {
  const uint32_t first = NewEntry(4);
  const uint32_t second = NewEntry(4);
  refuse_node_ = NodeOf(first);
  Call(sym::CollideHostileShape, 4u, box_, probe_, probe_entry_, 1u);
  EXPECT_EQ(Peek<uint32_t>(NodeOf(first) + 12), 0u);
  // A refusal does not cut the pair short: the probe is still told about the first node, and the
  // second node is tested as usual, giving 2 + 2 messages.
  EXPECT_EQ(messages_.size(), 4u);
  messages_.clear();
  Call(sym::CollideHostileShape, 4u, box_, probe_, probe_entry_, 1u);
  EXPECT_EQ(messages_.size(), 2u);  // the switched-off node is left out
  // A probe switched off ends the pass at once.
  refuse_node_ = probe_;
  messages_.clear();
  // The first node is switched on again so that it is hit first. Its pair of messages then ends
  // the pass before the second node is reached.
  Poke<uint32_t>(NodeOf(first) + 12, 1);
  Call(sym::CollideHostileShape, 4u, box_, probe_, probe_entry_, 1u);
  EXPECT_EQ(messages_.size(), 2u);
  EXPECT_EQ(Peek<uint32_t>(probe_ + 12), 0u);
  EXPECT_EQ(Peek<uint32_t>(NodeOf(second) + 20), 0x400u);  // from the earlier passes only
}

TEST_F(HitTestTest, RecordsAcceptedHitsForTheCollisionManager) {
  const uint32_t hit = NewEntry(8, 0, 0, 44);
  Poke<uint32_t>(NodeOf(hit) + 28, 0x77);
  Poke<uint32_t>(NodeOf(hit) + 12, 0);  // disabled nodes are still tested here
  // Word 1 of the table is the limit chosen by PassThresholdIndex. The first call passes 50 and
  // records a value of 0; the second passes 49, below the limit, and records the node's 44.
  Poke<int32_t>(Addr(sym::SideThresholdTable) + 4, 50);
  SetWord(sym::PassThresholdIndex, 1);
  Call(sym::CollideWithSlotGroup, 0u, box_, probe_, 0x99u, 50, 8u, 1u);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].words[3], 0x99u);
  // Offsets 68 to 80 receive the four words of the probe's box, so the first is 5 and the last,
  // checked below, is -5.
  EXPECT_EQ(Peek<uint32_t>(NodeOf(hit) + 68), 5u);
  EXPECT_EQ(Peek<uint32_t>(NodeOf(hit) + 92), 1u);
  // List 8 fills slot 2 of side 0, and list 9 would fill slot 3, which is why the refused hit is
  // looked for there.
  EXPECT_EQ(WordAt(sym::DeferredSlotShapesSide0, 2), probe_);
  EXPECT_EQ(WordAt(sym::DeferredSlotEntriesSide0, 2), 0x99u);
  EXPECT_EQ(WordAt(sym::DeferredSlotTagsSide0, 2), 0x77u);
  EXPECT_EQ(WordAt(sym::DeferredSlotValuesSide0, 2), 0u);  // at the limit
  Call(sym::CollideWithSlotGroup, 0u, box_, probe_, 0x99u, 49, 8u, 1u);
  EXPECT_EQ(WordAt(sym::DeferredSlotValuesSide0, 2), 44u);
  // Refused: the box is recorded, the hit is not.
  const uint32_t refused = NewEntry(9);
  refuse_node_ = NodeOf(refused);
  Call(sym::CollideWithSlotGroup, 0u, box_, probe_, 0x55u, 0, 9u, 0u);
  EXPECT_EQ(Peek<uint32_t>(NodeOf(refused) + 80), 0xFFFFFFFBu);
  EXPECT_EQ(Peek<uint32_t>(NodeOf(refused) + 92), 0u);
  EXPECT_EQ(WordAt(sym::DeferredSlotShapesSide0, 3), 0u);
}

TEST_F(HitTestTest, PointProbesTestTheNodesPosition) {
  const uint32_t inside = NewEntry(20);
  const uint32_t outside = NewEntry(20);
  // Node +60 holds the address of a position in 16.16 fixed point. (5, -5) lies on the box's edges
  // and is hit; x = 6 lies outside.
  Poke<uint32_t>(NodeOf(inside) + 60, Words({0x50000, 0xFFFB0000u}));
  Poke<uint32_t>(NodeOf(outside) + 60, Words({0x60000, 0}));
  // A node without a position address is taken at (0, 0), inside the box.
  const uint32_t unplaced = NewEntry(20);
  Call(sym::CollideHostilePointGroup, box_, probe_, probe_entry_, 3, 4);
  ASSERT_EQ(messages_.size(), 4u);
  // The node's message carries the probe's point, 3 shifted to fixed point, and the probe's
  // message carries the node's position.
  EXPECT_EQ(messages_[0].words[5], 3u << 16);
  EXPECT_EQ(messages_[1].words[0], 0x10u);
  EXPECT_EQ(messages_[1].words[6], 0xFFFB0000u);
  EXPECT_EQ(messages_[2].node, NodeOf(unplaced));
  EXPECT_EQ(messages_[3].words[0], 0x10u);
  EXPECT_EQ(messages_[3].words[5], 0u);
  EXPECT_EQ(messages_[3].words[6], 0u);
}

TEST_F(HitTestTest, CountsTheLiveNodesOfActiveEntries) {
  NewEntry(5);
  const uint32_t off = NewEntry(5);
  // One entry is switched off and another has a node whose word at +8 is 0, so two of the four are
  // counted.
  Poke<uint32_t>(off + 8, 0);
  const uint32_t dead_node = NewEntry(5);
  Poke<uint32_t>(NodeOf(dead_node) + 8, 0);
  NewEntry(5);
  EXPECT_EQ(Call<uint32_t>(sym::CountEnabledHitShapes, Addr(sym::HitGroupHeads) + 12 * 5), 2u);
}

struct PlayerHitRow {
  const BuildDescriptor* build;
  // Offsets into the game block: the block sent for side 0, the block sent for side 1, and the
  // mode word. weak_of_ten is what a probe value of 10 becomes in mode 2.
  uint32_t block_a, block_b, mode_word, weak_of_ten;
  // What the group 19 pass leaves in the hit node's contact flags, and the first word it sends to
  // the probe.
  uint32_t b_flag, b_kind;
  // Whether the probe node's word at +100 travels as the ninth message word; otherwise that word
  // is 0.
  bool ninth_word;
};
const PlayerHitRow kPlayerHitRows[] = {
    {&kSelaRuzareraBuild, 1452, 1648, 328, 7, 0x80, 128, false},
    {&kSelaNormalBuild, 1712, 2580, 328, 2, 0x01, 64, true},
    {&kTamoRuzareraBuild, 1448, 1644, 324, 7, 0x80, 128, false},
    {&kTamoNormalBuild, 1448, 1644, 324, 7, 0x80, 128, false},
    {&kAmbrelRuzareraBuild, 1700, 1916, 324, 7, 0x80, 128, false},
    {&kAmbrelNormalBuild, 1700, 1916, 324, 7, 0x80, 128, false},
    {&kVostikRuzareraBuild, 1448, 1644, 324, 7, 0x80, 128, false},
    {&kVostikNormalBuild, 1448, 1644, 324, 7, 0x80, 128, false},
};

class PlayerHitTest : public HitTestTest, public ::testing::WithParamInterface<PlayerHitRow> {
 protected:
  // GetParam is static in GoogleTest, so it can choose the build before the parameter base is
  // constructed.
  PlayerHitTest() : HitTestTest(*GetParam().build) {}
};

TEST_P(PlayerHitTest, SendsThePlayerBlockAndWeakensHitsInModeTwo) {
  const PlayerHitRow& row = GetParam();
  const uint32_t gated = NewEntry(2);
  const uint32_t open = NewEntry(2);
  Poke<uint32_t>(NodeOf(open) + 24, 1);
  Poke<uint32_t>(probe_ + 100, 0xABCD);
  Poke<uint32_t>(game_block_ + row.mode_word, 2);
  // The sixth argument is the mode gate: with 1, a node needs bit 0 in its word at +24. The last
  // one, 0xFFFF, reaches the probe sign-extended as 0xFFFFFFFF.
  Call(sym::CollideSideAttack, 2u, 1u, box_, probe_, probe_entry_, 1u, 32u, 0xFFFFu);
  ASSERT_EQ(messages_.size(), 2u);  // the gate leaves out the node without mode bit 0
  EXPECT_EQ(messages_[0].node, NodeOf(open));
  EXPECT_EQ(messages_[0].words[1], row.weak_of_ten);
  EXPECT_EQ(messages_[0].words[2], game_block_ + row.block_b);
  EXPECT_EQ(messages_[0].words[8], row.ninth_word ? 0xABCDu : 0u);
  EXPECT_EQ(messages_[1].words[0], 0xFFFFFFFFu);
  EXPECT_EQ(Peek<uint32_t>(NodeOf(open) + 20), 32u);
  EXPECT_EQ(Peek<uint32_t>(NodeOf(gated) + 20), 0u);
  // A probe value of 1 still sends 1.
  Poke<uint32_t>(probe_ + 48, 1);
  messages_.clear();
  // A gate of 0 lets both nodes through, hence four messages, and side 0 selects the other block.
  // Weakening never brings the 1 down to 0.
  Call(sym::CollideSideAttack, 2u, 0u, box_, probe_, probe_entry_, 0u, 32u, 0u);
  ASSERT_EQ(messages_.size(), 4u);
  EXPECT_EQ(messages_[0].words[1], 1u);
  EXPECT_EQ(messages_[0].words[2], game_block_ + row.block_a);
}

TEST_P(PlayerHitTest, TheSecondPlayerPassUsesTheEntrysFirstNode) {
  const PlayerHitRow& row = GetParam();
  const uint32_t hit = NewEntry(19);
  Poke<uint32_t>(NodeOf(hit) + 68, 0x66);
  // No probe node is passed: the routine takes it from the entry, and the probe is sent the hit
  // node's word at +68 as its value.
  EXPECT_EQ(Call<uint32_t>(sym::CollideSideShotGroup19, 0u, box_, probe_entry_), 1u);
  ASSERT_EQ(messages_.size(), 2u);
  EXPECT_EQ(messages_[0].words[2], game_block_ + row.block_a);
  EXPECT_EQ(messages_[1].words[0], row.b_kind);
  EXPECT_EQ(messages_[1].words[1], 0x66u);
  EXPECT_EQ(Peek<uint32_t>(NodeOf(hit) + 20), row.b_flag);
}

// Naming the cases after their library makes a failure show which build it belongs to.
INSTANTIATE_TEST_SUITE_P(EveryLibrary, PlayerHitTest, ::testing::ValuesIn(kPlayerHitRows),
                         [](const auto& info) { return std::string(info.param.build->library); });

}  // namespace
}  // namespace orvane::module
