/*
 * Checks the volleys of scene group 2: a spawn fills up to 15 free elements of its side's block
 * from per-kind tables, updates fly them until they leave the field, and hits take their hit
 * points until they burst. Setup runs in its own test alone; the others start from a zeroed pool,
 * and loops over cases zero it again so that the ring starts over and element 1 is taken first.
 * Both sides share the tables and the spawn record, while the counters and the ring belong to a
 * side's block.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "generated/module/math/random_angles.h"
#include "generated/module/tests/scene_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kVolleyKind = 1;
constexpr uint32_t kVolleyBlockSize = 12436;
constexpr int32_t kVolleyX = 0x500000;
constexpr int32_t kVolleyY = 0x600000;
constexpr uint32_t kVolleySet = 1;

// Element j of a volley: its start offset, angle, values and sprite words.
struct VolleyRow {
  int32_t dx, dy;
  uint32_t angle;
  uint32_t value;
  int32_t hit_points;
};
// Row 0 has an angle beyond one turn, which must come out as 128. Row 2 has a value that overflows
// 32 bits when multiplied by 100.
const VolleyRow kVolley[] = {
    {0x10000, 0, 512 + 128, 300, 5},
    {0, 0x20000, 300, 7, 2},
    {-0x10000, 0, 0, 0x50000000, 1},
};

class SceneGroup2Test : public SceneTest {
 protected:
  SceneGroup2Test() {
    SetWord(sym::RandomSeed, 0x13579BDF);
    // Three elements per volley and four volleys give a limit of 12 active elements on a side.
    // Speed 2 is 2 / 65536 of a pixel per update.
    SetVolley(3, 4, 2);
    std::vector<uint32_t> sprites, positions, values;
    for (const VolleyRow& row : kVolley) {
      sprites.insert(sprites.end(), {kVolleySet, 0xAB});
      positions.insert(positions.end(),
                       {static_cast<uint32_t>(row.dx), static_cast<uint32_t>(row.dy), row.angle});
      values.insert(values.end(), {row.value, static_cast<uint32_t>(row.hit_points)});
    }
    SetWord(sym::SceneGroup2SpriteTable, Block(sprites), kVolleyKind);
    SetWord(sym::SceneGroup2PositionTable, Block(positions), kVolleyKind);
    SetWord(sym::SceneGroup2ValueTable, Block(values), kVolleyKind);
    // Two words per volley index, so index 2 reads 10 and 11; the flying test finds the 10 in
    // extent_right.
    SetWord(sym::SceneGroup2BoxTable, Block({4, 6, 8, 9, 10, 11}), kVolleyKind);
    Half(sym::SceneGroup2FlashBases, kVolleySet, 500);
    Half(sym::SceneGroup2FlyBases, kVolleySet, 600);
    Half(sym::SceneGroup2BurstBases, kVolleySet, 700);
    // The entries are wider than the byte kept in an element: entry 5 is 0x105 and arrives in
    // table_byte as 0x05.
    for (uint32_t i = 0; i < 14; ++i) SetWord(sym::SceneGroup2ByteTable, 0x100 + i, i);
    // sin(128) = 1, so that angle 128 flies along +x; cos(0) = 1.
    SetWord(sym::SineTable512, 0x1, 128);
    for (uint32_t side = 0; side < 2; ++side) {
      // Byte 1 of an owner is its side. The block must reach past offset 72, where the owner's
      // horizontal shift for flying elements is kept.
      owners_[side] = Alloc(80);
      Poke<uint8_t>(owners_[side] + 1, static_cast<uint8_t>(side));
    }
    record_ = Alloc(sizeof(SceneSpawnRecord));
  }
  // Copies the words into new guest memory and returns its address. The overload that takes a side
  // is unrelated: it gives that side's block in the pool.
  uint32_t Block(const std::vector<uint32_t>& words) {
    const uint32_t block = Alloc(static_cast<uint32_t>(4 * words.size()));
    for (size_t i = 0; i < words.size(); ++i)
      Poke<uint32_t>(block + 4 * static_cast<uint32_t>(i), words[i]);
    return block;
  }
  void SetVolley(uint8_t n, uint8_t volleys, int16_t speed) {
    Poke<uint8_t>(Addr(sym::SceneGroup2Counts) + kVolleyKind, n);
    Poke<uint8_t>(Addr(sym::SceneGroup2Volleys) + kVolleyKind, volleys);
    Poke<int16_t>(Addr(sym::SceneGroup2Speeds) + 2 * kVolleyKind, speed);
  }
  void Half(DataSymbol table, uint32_t index, uint16_t value) {
    Poke<uint16_t>(Addr(table) + 2 * index, value);
  }
  gp<SceneGroup2Block> Block(uint32_t side) {
    return gp<SceneGroup2Block>(Addr(sym::SceneGroup2Pool) + kVolleyBlockSize * side);
  }
  // A block is 60 bytes, then 75 elements of 164 bytes, then 76 bytes: 60 + 12300 + 76 = 12436.
  // This guest address must stay in step with E, which reaches the same element through the
  // struct.
  uint32_t Element(uint32_t side, uint32_t i) {
    return Addr(sym::SceneGroup2Pool) + kVolleyBlockSize * side + 60 + 164 * i;
  }
  SceneElement& E(uint32_t side, uint32_t i) { return Block(side)->elements[i].head; }
  uint32_t Spawn(uint32_t side) {
    const gp<SceneSpawnRecord> s(record_);
    s->owner = owners_[side];
    s->kind = kVolleyKind;
    s->x = kVolleyX;
    s->y = kVolleyY;
    return Call<uint32_t>(sym::SceneGroup2Spawn, record_);
  }
  void Update() { Call(sym::SceneGroup2Update); }
  // A nonzero state marks an element in use, so the list shows which places of the ring a volley
  // took.
  std::vector<uint32_t> Started(uint32_t side) {
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < 75; ++i) {
      if (E(side, i).state != 0) out.push_back(i);
    }
    return out;
  }
  // Calls the hit handler directly. The damage goes at contact + 4, and the element's entry, read
  // at offset 128, leads to the cell that is passed on.
  uint32_t Hit(uint32_t element, int32_t damage) {
    const uint32_t contact = Alloc(32);
    Poke<int32_t>(contact + 4, damage);
    const uint32_t cell = CellOf(Peek<uint32_t>(element + 128)).address();
    return Call<uint32_t>(sym::SceneGroup2Hit, contact, cell + 24, element);
  }

  uint32_t owners_[2] = {};
  uint32_t record_ = 0;
};

TEST_F(SceneGroup2Test, SetupClearsBothBlocksAndSeedsTheVolleyCountersInOrder) {
  std::fill_n(HostOf(Addr(sym::SceneGroup2Pool)), 2 * kVolleyBlockSize, 0x5A);
  Call(sym::SceneGroup2Setup);
  uint32_t seed = 0x13579BDF;
  for (uint32_t side = 0; side < 2; ++side) {
    for (uint32_t j = 0; j < 15; ++j) {
      // The 30 draws form one seed sequence, side 0 before side 1, and the remainder keeps a
      // counter within 0 to 2.
      seed = NextSeed(seed);
      EXPECT_EQ(Block(side)->volley_counter[j].get(), (seed >> 16) % 3);
    }
    EXPECT_EQ(Block(side)->active.get(), 0u);
    EXPECT_EQ(Block(side)->ring.get(), 0u);
    EXPECT_EQ(E(side, 74).state, 0u);
  }
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);
}

TEST_F(SceneGroup2Test, AVolleyFillsItsElementsFromTheKindsRecords) {
  // Both counters start one step before a visible change: volley_counter[1] wraps from 2 to 0, and
  // counter14 goes from 4 to 5, the index of the byte table entry checked below.
  Block(1)->volley_counter[1] = 2;
  Block(1)->counter14 = 4;
  ASSERT_EQ(Spawn(1), 1u);
  // The ring advances before an element is tried, so a zeroed block hands out 1, 2 and 3 and not
  // 0.
  ASSERT_EQ(Started(1), (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(Block(1)->active.get(), 3u);
  EXPECT_EQ(Block(1)->counter3.get(), 1u);
  EXPECT_EQ(Block(1)->counter14.get(), 5u);
  EXPECT_EQ(added_layers_, (std::vector<uint32_t>{5, 5, 5}));
  for (uint32_t j = 0; j < 3; ++j) {
    const VolleyRow& row = kVolley[j];
    const uint32_t o = Element(1, j + 1);
    const SceneElement& e = E(1, j + 1);
    EXPECT_EQ(Block(1)->use_count[j].get(), 1u);
    EXPECT_EQ(e.slot, j);
    EXPECT_EQ(e.state, 1u);
    EXPECT_EQ(e.side, 1u);
    EXPECT_EQ(e.kind, kVolleyKind);
    EXPECT_EQ(e.x.get(), kVolleyX + row.dx);
    EXPECT_EQ(e.y.get(), kVolleyY + row.dy);
    EXPECT_EQ(e.angle.get(), static_cast<int32_t>(row.angle & 511));
    // For 0x50000000 the value is stored whole, but value_b loses the high bits: times 100 leaves
    // 0x40000000 in 32 bits, and dividing by 100 gives 10737418.
    EXPECT_EQ(e.value.get(), row.value);
    // The rescaled value is a 32-bit product divided again.
    EXPECT_EQ(e.value_b.get(), row.value * 100u / 100u);
    EXPECT_EQ(e.hit_points.get(), row.hit_points);
    EXPECT_EQ(e.growth.get(), 2);
    EXPECT_EQ(e.frame, 1u);
    EXPECT_EQ(e.table_byte, 0x05u);
    EXPECT_EQ(e.reload, 2u);
    EXPECT_EQ(e.sprite_set.get(), kVolleySet);
    EXPECT_EQ(e.sprite_word.get(), 0xABu);
    EXPECT_EQ(e.owner.get(), owners_[1]);
    // The element copies the counter after it has advanced, so element 2 holds the wrapped 0 and
    // not the 2 set above.
    EXPECT_EQ(e.flicker, Block(1)->volley_counter[j].get());
    EXPECT_EQ(e.routine.get(), Addr(sym::SceneGroup2Main));
    EXPECT_EQ(EntryAt(e.entry)->handler.get(), Addr(sym::SceneGroup2Hit));
    EXPECT_EQ(EntryAt(e.entry)->context.get(), o);
  }
  EXPECT_EQ(Block(1)->volley_counter[1].get(), 0u);  // 2 wraps to 0
  // Angle 128 flies along +x, angle 0 along +y.
  EXPECT_EQ(E(1, 1).velocity_x.get(), 2);
  EXPECT_EQ(E(1, 1).velocity_y.get(), 0);
  EXPECT_EQ(E(1, 3).velocity_y.get(), 2);
}

TEST_F(SceneGroup2Test, TheBlocksLimitIsElementsTimesVolleysAndPlainModeAllowsTwoVolleys) {
  struct Row {
    uint32_t mode;
    uint8_t volleys;
    uint32_t active;
    uint32_t result;
  };
  // The limit is 3 * volleys, or 3 * 2 in mode 2, and is compared with the count before the volley
  // is added. So 14 under a limit of 15 still admits three more and ends at 17, and 5 under 6 ends
  // at 8.
  const Row rows[] = {
      {0, 4, 9, 1}, {0, 4, 12, 0}, {2, 5, 6, 0}, {2, 5, 5, 1}, {0, 5, 14, 1},
  };
  for (const Row& row : rows) {
    std::fill_n(HostOf(Addr(sym::SceneGroup2Pool)), 2 * kVolleyBlockSize, 0);
    Poke<uint32_t>(game_block_ + 328, row.mode);
    SetVolley(3, row.volleys, 2);
    // Just the count is set and the elements stay free, so a refusal comes from the limit and not
    // from a lack of elements.
    Block(0)->active = row.active;
    EXPECT_EQ(Spawn(0), row.result) << row.mode << " " << int(row.volleys) << " " << row.active;
    EXPECT_EQ(Block(0)->active.get(), row.active + 3 * row.result);
    EXPECT_EQ(Block(0)->counter3.get(), row.result);  // a refused call changes no counter
    EXPECT_EQ(Block(0)->ring.get(), 3 * row.result);
  }
}

TEST_F(SceneGroup2Test, ConsecutiveVolleysTakeTheNextFreeElementsOfTheRing) {
  Spawn(0);
  // With element 5 busy the second volley takes 4, 6 and 7, so its index 1 lands on element 6 and
  // the ring stops at 7.
  E(0, 5).state = 2;
  Block(0)->use_count[0] = 1;
  Spawn(0);
  EXPECT_EQ(Started(0), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(E(0, 6).slot, 1u);
  EXPECT_EQ(Block(0)->ring.get(), 7u);
}

TEST_F(SceneGroup2Test, AVolleyStartsAtMostFifteenElementsAndOnlyThoseFound) {
  // The count of 20 is cut to 15, which is also the number of volley counters in a block.
  SetVolley(20, 1, 2);
  ASSERT_EQ(Spawn(0), 1u);
  EXPECT_EQ(Block(0)->active.get(), 15u);
  EXPECT_EQ(Started(0).size(), 15u);

  // All but two elements busy: only the two found start.
  std::fill_n(HostOf(Addr(sym::SceneGroup2Pool) + kVolleyBlockSize), kVolleyBlockSize, 0);
  // The search passes the busy elements and takes 10 and 40 as indices 0 and 1. It finds no third,
  // and after 75 steps the ring is back where it began.
  for (uint32_t i = 0; i < 75; ++i) E(1, i).state = i == 10 || i == 40 ? 0 : 2;
  SetVolley(3, 30, 2);
  ASSERT_EQ(Spawn(1), 1u);
  EXPECT_EQ(E(1, 10).slot, 0u);
  EXPECT_EQ(E(1, 40).slot, 1u);
  EXPECT_EQ(Block(1)->active.get(), 2u);
  EXPECT_EQ(Block(1)->use_count[0].get(), 1u);
  EXPECT_EQ(Block(1)->use_count[1].get(), 1u);
  EXPECT_EQ(Block(1)->use_count[2].get(), 0u);
  EXPECT_EQ(Block(1)->ring.get(), 0u);  // all 75 steps taken
}

TEST_F(SceneGroup2Test, AnElementWithoutADisplayEntryEndsAtOnce) {
  // The spawn still returns 1, because element 1 got the entry. Elements 2 and 3 go back to state
  // 0 and are left out of the counts.
  entries_left_ = 1;
  ASSERT_EQ(Spawn(0), 1u);
  EXPECT_EQ(Started(0), std::vector<uint32_t>{1});
  EXPECT_EQ(Block(0)->active.get(), 1u);
  EXPECT_EQ(Block(0)->use_count[1].get(), 0u);
  EXPECT_EQ(Block(0)->use_count[2].get(), 0u);
  EXPECT_EQ(E(0, 2).entry.get(), 0u);
}

TEST_F(SceneGroup2Test, AnOwnerOfAnotherSideStartsNothing) {
  // Side 2 has no block, so the spawn must refuse before it writes to the pool or takes a display
  // entry.
  Poke<uint8_t>(owners_[0] + 1, 2);
  const std::vector<uint8_t> before(HostOf(Addr(sym::SceneGroup2Pool)),
                                    HostOf(Addr(sym::SceneGroup2Pool)) + 2 * kVolleyBlockSize);
  EXPECT_EQ(Spawn(0), 0u);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), HostOf(Addr(sym::SceneGroup2Pool))));
  EXPECT_TRUE(added_entries_.empty());
}

TEST_F(SceneGroup2Test, TheVolleySoundPlaysOnlyWhileBothHoldsAreClear) {
  struct Row {
    uint32_t hold_b, hold_a;
    bool pushed;
  };
  // Either guard being nonzero silences the volley, while the spawn itself still succeeds. A push
  // sets guard B to 3, so both guards are written afresh for each row.
  for (const Row& row : {Row{0, 0, true}, Row{1, 0, false}, Row{0, 2, false}}) {
    std::fill_n(HostOf(Addr(sym::SceneGroup2Pool)), 2 * kVolleyBlockSize, 0);
    SetWord(sym::SoundRepeatGuardB, row.hold_b);
    SetWord(sym::SoundRepeatGuardA, row.hold_a);
    ClearCalls();
    EXPECT_EQ(Spawn(1), 1u);
    ASSERT_EQ(CallsTo(Addr(sym::PushSoundCommandB)), row.pushed ? 1u : 0u);
    EXPECT_EQ(WordAt(sym::SoundRepeatGuardB), row.pushed ? 3u : row.hold_b);
    if (row.pushed) {
      const auto& call = calls().back();
      EXPECT_EQ(call.r[0], 4u);
      EXPECT_EQ(call.r[1], 68u);
      EXPECT_EQ(call.r[2], 20u);
      EXPECT_EQ(call.r[3], 16u);
    }
  }
}

TEST_F(SceneGroup2Test, AFlyingElementFlashesTwiceMovesAndLeavesAtTheFieldsEdge) {
  Spawn(0);
  // The shift and the scroll differ in size so that they can be told apart: the shift ends up in
  // base_x, the scroll in x.
  Poke<int32_t>(owners_[0] + 72, 0x30000);
  Word(Guest(), sym::SceneScrollWords, 0) = 0x8000;
  SceneElement& e = E(0, 3);  // angle 0: down at 2 per frame
  e.y = 0x1680000 - 0x50000;
  const uint32_t cell = CellOf(e.entry).address();
  // The first update takes the element from state 1 to 2 and already adds the velocity to y, but
  // leaves the owner's shift for the second.
  Update();
  EXPECT_EQ(e.state, 2u);
  EXPECT_EQ(gp<HitShape>(cell)->params.position.get(), Element(0, 3) + 8);
  EXPECT_EQ(gp<HitShape>(cell)->params.extent_right.get(), 10);  // the box of volley index 2
  EXPECT_EQ(e.base_x.get(), kVolleyX - 0x10000);
  EXPECT_EQ(e.y.get(), 0x1680000 - 0x50000 + 2);
  Update();
  EXPECT_EQ(e.base_x.get(), kVolleyX - 0x10000 + 0x30000);  // the owner's shift, once
  EXPECT_EQ(e.x.get(), kVolleyX - 0x10000 + 0x8000);
  EXPECT_EQ(e.flash_frames, 0u);
  // Layer 151 carries the flash. Clearing the list leaves only the third update's sprites, drawn
  // after flash_frames has run down to 0.
  drawn_.clear();
  Update();
  EXPECT_TRUE(std::none_of(drawn_.begin(), drawn_.end(),
                           [](const DrawnSprite& s) { return s.layer == 151; }));  // no flash
  // One whole pixel above the bottom with one pixel a frame: the element
  // ends in the update that reaches the bottom.
  e.y = 0x1680000 - 0x10000;
  e.velocity_y = 0x10000;
  ClearCalls();
  Update();
  EXPECT_EQ(e.state, 0u);
  // Ending queues the display entry for removal and gives back the element's counts; the other two
  // fly on, so active drops from 3 to 2.
  EXPECT_EQ(Word(Guest(), sym::HitRemovalCount).get(), 1u);
  EXPECT_EQ(WordAt(sym::HitRemovalQueue), e.entry.get());
  EXPECT_EQ(Block(0)->use_count[2].get(), 0u);
  EXPECT_EQ(Block(0)->active.get(), 2u);
}

struct BoundRow {
  int32_t x, y;
  bool ends;
};
// The x rows sit on either side of a bound: 280 pixels ends the element and one unit less does
// not, -40 ends it and one unit more does not. For y, 360 ends it, while 1792 pixels above 0 it
// still flies.
const BoundRow kBoundRows[] = {
    {0x1180000, 0, true},  {0x117FFFF, 0, false}, {-0x280000, 0, true},
    {-0x27FFFF, 0, false}, {0, 0x1680000, true},  {0, -0x7000000, false},
};

TEST_F(SceneGroup2Test, TheFieldEndsAtItsRightAndLeftAndBottomBounds) {
  for (const BoundRow& row : kBoundRows) {
    std::fill_n(HostOf(Addr(sym::SceneGroup2Pool)), 2 * kVolleyBlockSize, 0);
    Spawn(0);
    for (uint32_t i = 1; i <= 3; ++i) {
      // Zero velocity keeps the update from moving the elements off the position under test.
      E(0, i).velocity_x = 0;
      E(0, i).velocity_y = 0;
      E(0, i).x = row.x;
      E(0, i).y = row.y;
    }
    Update();
    EXPECT_EQ(E(0, 1).state, row.ends ? 0u : 2u) << row.x << " " << row.y;
  }
}

TEST_F(SceneGroup2Test, TheFlyingSpriteFollowsTheAngleMirroredFrom256) {
  Spawn(0);
  Update();
  drawn_.clear();
  Update();
  // Element 2 flies at angle 300: mirrored, a = 212, 3 * 26 = 78 on.
  const SceneElement& e = E(0, 2);
  std::vector<DrawnSprite> mine;
  for (const DrawnSprite& s : drawn_) {
    // Other elements draw in the same update. x picks out element 2, since the start offsets are
    // +1, 0 and -1 pixel.
    if (s.layer == 150 && s.x == e.x.get()) mine.push_back(s);
  }
  ASSERT_EQ(mine.size(), 2u);
  EXPECT_EQ(mine[0].id, 600u + e.frame + 78u);
  EXPECT_EQ(mine[0].layer, 150u);
  // The draw double fills in the plain header and a neutral colour, so the mirror bit 26, the
  // further bits of the second sprite and its colour are set by the group's code.
  EXPECT_EQ(Peek<uint32_t>(mine[0].entry), kSpriteCommandHeader | 1u << 26);
  EXPECT_EQ(Peek<uint32_t>(mine[1].entry), kSpriteCommandHeader | 1u << 26 | 0x02218000);
  EXPECT_EQ(Peek<uint32_t>(mine[1].entry + 48), 0x00806040u);
}

TEST_F(SceneGroup2Test, HitsTakeHitPointsAndTheLastOneStartsTheBurst) {
  Spawn(0);
  Update();
  const uint32_t o = Element(0, 1);  // 5 hit points
  // Damage 4 leaves 1 of 5 hit points and the element flies on, yet the hit already awards score.
  // The next point brings it to 0 and starts the burst.
  EXPECT_EQ(Hit(o, 4), 1u);
  EXPECT_EQ(E(0, 1).hit_points.get(), 1);
  EXPECT_EQ(E(0, 1).routine.get(), Addr(sym::SceneGroup2Main));
  EXPECT_EQ(Hit(o, 1), 1u);
  EXPECT_EQ(E(0, 1).routine.get(), Addr(sym::SceneGroup2Burst));
  EXPECT_EQ(CellOf(E(0, 1).entry)->enabled.get(), 0u);
  EXPECT_EQ(CallsTo(Addr(sym::AwardScoreWithEffect)), 2u);
  EXPECT_EQ(calls().back().r[1], owners_[0]);
  EXPECT_EQ(calls().back().r[2], kVolleyKind);

  // An element that is not flying takes no hit.
  E(0, 2).state = 1;
  // The handler returns 1 here as well, so its result does not tell whether damage was done.
  EXPECT_EQ(Hit(Element(0, 2), 9), 1u);
  EXPECT_EQ(E(0, 2).hit_points.get(), 2);
  EXPECT_EQ(CallsTo(Addr(sym::AwardScoreWithEffect)), 2u);
}

TEST_F(SceneGroup2Test, ABurstDrawsEightFramesInEightUpdatesAndEndsInTheEighth) {
  Spawn(0);
  Update();
  const uint32_t o = Element(0, 1);
  SceneElement& e = E(0, 1);
  e.growth = 7;
  e.angle = 100;
  // The seed is set after the flight update, so the draws computed below are the burst's. Guard A
  // starts at 0 so that the 3 found in frame 0 is the burst's own write; a volley's sound sets
  // guard B instead.
  SetWord(sym::RandomSeed, 0x1000);
  SetWord(sym::SoundRepeatGuardA, 0);
  Hit(o, 5);
  uint32_t seed = 0x1000;
  uint32_t q[3];
  // Three numbers in draw order. The second places the effect -12 to 12 pixels sideways and the
  // third 0 to 8 pixels down. The first has to be drawn too, or the other two would shift.
  for (uint32_t& v : q) v = (seed = NextSeed(seed)) >> 16;
  const int32_t x = e.x, y = e.y;
  for (uint32_t frame = 0; frame < 8; ++frame) {
    drawn_.clear();
    ClearCalls();
    Update();
    // Frames 0 to 7 take one update apiece. The last update still draws frame 7 before the element
    // is found in state 0.
    const bool last = frame == 7;
    EXPECT_EQ(e.state, last ? 0u : 3u) << frame;
    std::vector<uint32_t> ids;
    for (const DrawnSprite& s : drawn_) {
      if (s.layer == 152) ids.push_back(s.id);
    }
    // The first id advances with the frame from base 700, while the second stays at 403 + 3 * 1 =
    // 406.
    EXPECT_EQ(ids, (std::vector<uint32_t>{700 + frame, 403 + 3 * kVolleySet})) << frame;
    if (frame == 0) {
      EXPECT_EQ(e.growth.get(), 1);  // 7 / 4
      EXPECT_EQ(e.angle.get(), 100);
      EXPECT_EQ(WordAt(sym::RandomSeed), seed);
      EXPECT_EQ(WordAt(sym::CreationWords, 0),
                static_cast<uint32_t>(x + (static_cast<int32_t>(q[1] % 25) - 12) * 0x10000));
      EXPECT_EQ(WordAt(sym::CreationWords, 2), static_cast<uint32_t>(y + (q[2] % 9) * 0x10000));
      EXPECT_EQ(WordAt(sym::CreationWords, 1), 100u);
      EXPECT_EQ(WordAt(sym::CreationWords, 3), 153u);
      ASSERT_EQ(CallsTo(Addr(sym::StartEffectRecord)), 1u);
      ASSERT_EQ(CallsTo(Addr(sym::PushSoundCommandB)), 1u);
      EXPECT_EQ(WordAt(sym::SoundRepeatGuardA), 3u);
    }
  }
  EXPECT_EQ(Block(0)->active.get(), 2u);
  EXPECT_EQ(WordAt(sym::HitRemovalQueue), e.entry.get());
}

TEST_F(SceneGroup2Test, TheBurstSpeedIsAQuarterTruncatedTowardZero) {
  // Both signs are needed: 7 / 4 and a right shift by 2 agree on 1, but for -7 division gives -1
  // and an arithmetic shift gives -2.
  for (int32_t speed : {7, -7}) {
    std::fill_n(HostOf(Addr(sym::SceneGroup2Pool)), 2 * kVolleyBlockSize, 0);
    Spawn(0);
    Update();
    E(0, 1).growth = speed;
    Hit(Element(0, 1), 5);
    Update();
    EXPECT_EQ(E(0, 1).growth.get(), speed / 4);
  }
}

}  // namespace
}  // namespace orvane::module
