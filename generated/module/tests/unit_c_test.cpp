/*
 * Runs the unit's curve, set-up, removal, damage, update and timer routines through their symbols,
 * then checks the guest memory and logged calls they leave. Each fixture builds on UnitCTest's
 * object, work area and hitter, adding a sine table, allocation stubs or a three-segment health
 * bar. Health falls by shots or by damage gathered until the update; reaching a segment's
 * threshold, or running out of time, ends a phase, which records a result and starts the next
 * phase's task. Tables and stubs must be in place before a Call, and the call log grows until
 * ClearCalls. The parameterised tests repeat per library because record offsets differ.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "generated/module/enemies/enemy_records.h"
#include "generated/module/objects/game_pools.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/tests/unit_c_fixture.h"

namespace orvane::module {
namespace {

constexpr int32_t kPx = 0x10000;

// ---- the pattern curves -----------------------------------------------------

class UnitPatternTest : public UnitCTest {
 protected:
  UnitPatternTest() {
    // The x part is read at the heading and the y part 128 entries on. With only entry 128 set,
    // heading 0 gives (0, 4096) and heading 128 gives (4096, 0), so each test angle moves the
    // middle point along one axis only.
    for (uint32_t a = 0; a < 512; ++a) SetWord(sym::SineTable512, 0, a);
    SetWord(sym::SineTable512, 4096, 128);  // heading 0 points along +y, 128 along +x
  }
  void Anchor(uint32_t part, int32_t x, int32_t y) {
    W()->part_records[part].anchor_x = x;
    W()->part_records[part].anchor_y = y;
  }
  std::pair<int32_t, int32_t> Step(int32_t curve, uint32_t t) {
    // One eight-byte block takes both results, x in the first word and y in the second.
    const uint32_t out = Alloc(8);
    Call(sym::UnitPatternStep, curve, t, out, out + 4, work_);
    return {Peek<int32_t>(out), Peek<int32_t>(out + 4)};
  }
};

// The curve's sum in the shifted pixels, wrapping as the guest's does.
int32_t BlendPixels(uint32_t t, int32_t p0, int32_t p1, int32_t p3) {
  // A cubic Bezier whose two inner control points are both p1. As s + t is 128, the four weights
  // always add up to 128 cubed, or 2 to the 21st, which is why the shift by 21 divides them out.
  // At t = 64 the ends weigh 1/8 each and p1 weighs 6/8: 40, 120, 200 gives 5 + 90 + 25 = 120.
  const uint32_t s = 128 - t;
  // The bias of 512 lifts points left of or above the screen to positive numbers, so the unsigned
  // sum and the logical shift handle them; -3 goes in as 509. The bias comes off again after the
  // shift.
  const uint32_t q0 = static_cast<uint32_t>(p0 + 512), q1 = static_cast<uint32_t>(p1 + 512),
                 q3 = static_cast<uint32_t>(p3 + 512);
  const uint32_t sum = s * s * s * q0 + 3 * s * s * t * q1 + 3 * s * t * t * q1 + t * t * t * q3;
  // The shift leaves 11 bits, 0 to 2047, so the function can return only -512 to 1535. Fractions
  // are cut after the bias is added, which rounds down: 140.25 becomes 140.
  return static_cast<int32_t>((sum >> 21) - 512);
}

TEST_F(UnitPatternTest, CurvesRunFromTheirFirstPointToTheirLast) {
  // The expected middle points come from this origin. Curve 1 uses (120, 152), 48 above it, and
  // curve 0 uses (120, 280), 80 from it along the arm angle.
  W()->origin_x = 120 * kPx;
  W()->origin_y = 200 * kPx;
  Anchor(21, 40 * kPx + 0x8000, 100 * kPx);  // A, the fraction dropped
  Anchor(22, 200 * kPx, 110 * kPx);          // B
  Anchor(23, -3 * kPx - 0x8000, 50 * kPx);   // C: whole(-3.5) is -3
  Anchor(24, 230 * kPx, 60 * kPx);           // D
  W()->Tail().arm_angle = 0x200;                    // low 9 bits 0: the middle point 80 below the origin
  struct Row {
    int32_t curve;
    uint32_t t;
    int32_t x, y;
  };
  // Curve -7 must match curve 1, so the selector is tested for zero against nonzero, not by sign.
  // Any t of 128 or more, taken as unsigned, gives the last point exactly, which the rows for 129
  // and 0xFFFFFFFF pin down.
  const Row rows[] = {
      {1, 0, 40 * kPx, 100 * kPx},
      {1, 128, 200 * kPx, 110 * kPx},
      {1, 129, 200 * kPx, 110 * kPx},
      {1, 0xFFFFFFFFu, 200 * kPx, 110 * kPx},  // negative t is a large unsigned t
      {1, 64, BlendPixels(64, 40, 120, 200) * kPx, BlendPixels(64, 100, 152, 110) * kPx},
      {-7, 64, BlendPixels(64, 40, 120, 200) * kPx, BlendPixels(64, 100, 152, 110) * kPx},
      {0, 0, -3 * kPx, 50 * kPx},
      {0, 128, 230 * kPx, 60 * kPx},
      {0, 64, BlendPixels(64, -3, 120, 230) * kPx, BlendPixels(64, 50, 280, 60) * kPx},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "curve " << r.curve << " t " << r.t);
    const auto [x, y] = Step(r.curve, r.t);
    EXPECT_EQ(x, r.x);
    EXPECT_EQ(y, r.y);
  }
}

TEST_F(UnitPatternTest, CurveZeroBendsAlongItsAngleAndFarPointsWrap) {
  W()->origin_x = 100 * kPx;
  W()->origin_y = 100 * kPx;
  // With both ends at 0 the result is the middle point's weight alone: at t = 64, three quarters
  // of (180, 100), which is (135, 75).
  Anchor(23, 0, 0);
  Anchor(24, 0, 0);
  W()->Tail().arm_angle = 128;  // along +x: the middle point 80 to the right
  auto [x, y] = Step(0, 64);
  EXPECT_EQ(x, BlendPixels(64, 0, 180, 0) * kPx);
  EXPECT_EQ(y, BlendPixels(64, 0, 100, 0) * kPx);

  // A point 3000 pixels out is past what the 32-bit sum holds: it wraps.
  Anchor(21, 3000 * kPx, 0);
  Anchor(22, 3000 * kPx, 0);
  std::tie(x, y) = Step(1, 32);
  EXPECT_EQ(x, BlendPixels(32, 3000, 100, 3000) * kPx);
  EXPECT_NE(x, 2000 * kPx);
}

// ---- the set-up -------------------------------------------------------------

class UnitInitTest : public UnitCTest {
 protected:
  UnitInitTest() {
    // Stands in for the allocator in both ways the set-up could look for its block: the address is
    // stored in the object's work_address and also returned.
    RegisterRoutine(ThisImage(), sym::AllocWorkBlocks, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t work = Alloc(static_cast<uint32_t>(ctx.r4));
      Poke<uint32_t>(static_cast<uint32_t>(ctx.r3) + offsetof(ObjectRecord, work_address), work);
      ctx.r3 = work;
    });
    // The lambda reads list_full_ and nodes_ when it is called, so a test can change them after
    // the fixture is built and before the set-up runs.
    RegisterRoutine(ThisImage(), sym::RegisterHitEntry,
                    [this](PPCContext& ctx, uint8_t*) { ctx.r3 = list_full_ ? 0 : MakeEntry(nodes_); });
    Poke<int32_t>(object_ + offsetof(ObjectRecord, x), 100 * kPx);
    Poke<int32_t>(object_ + offsetof(ObjectRecord, y), -20 * kPx);
    // The type globals and cleared words start out nonzero, so a set-up that fails to clear them,
    // or one that stops early, shows up in the tests.
    for (uint32_t i = 0; i < 3; ++i) {
      SetWord(sym::UnitCPhaseTimes, 1000 + i, i);
      SetWord(sym::UnitCTypeGlobals, 0xAA, i);
      SetWord(sym::UnitCClearedWords, 0xBB, i);
    }
    boxes_ = Alloc(3 * sizeof(CellLayout));
    // The three mode tables get the same layout here, so a test that sets no mode still finds a
    // body with three boxes.
    for (DataSymbol table : {sym::UnitCLayoutMode0, sym::UnitCLayoutMode1, sym::UnitCLayoutMode2}) {
      SetLayout(table, 0, 0x123456, 3);
    }
    // Box 0 at the body's pair 2, box 1 at pair 20 (the damage pair), box 2
    // at a pair past the work area.
    const uint32_t slots[][2] = {{0, 2}, {0, 20}, {1, 200}};
    // The word at 4 is the box's pair number. The word at 8 ends up as the first word of the
    // shape's params: box 1 carries 0x11, which a later test reads back from the second node.
    for (uint32_t i = 0; i < 3; ++i) {
      const uint32_t b = boxes_ + i * sizeof(CellLayout);
      Poke<uint32_t>(b, slots[i][0]);
      Poke<uint32_t>(b + 4, slots[i][1]);
      Poke<uint32_t>(b + 8, 0x10 + i);
      Poke<uint32_t>(b + 28, 0x70 + i);
    }
  }
  // Writes the five words of one layout record in order: part, health, handler, box address and
  // box count. The handler value is arbitrary; it only has to turn up unchanged in the hit entry.
  void SetLayout(DataSymbol table, uint32_t part, int32_t health, uint32_t cells) {
    SetWord(table, part, 0);
    SetWord(table, static_cast<uint32_t>(health), 1);
    SetWord(table, 0x88001234, 2);
    SetWord(table, boxes_, 3);
    SetWord(table, cells, 4);
  }
  // Builds a hit entry with a chain of shapes. A shape's first word links to the next one, so each
  // new node is written into the previous node, or into first_shape when there is none. The
  // copy_word of 0x55 lets a test see that the set-up passes it on to the shapes.
  uint32_t MakeEntry(uint32_t nodes) {
    entry_ = Alloc(sizeof(HitEntry));
    Poke<uint32_t>(entry_ + offsetof(HitEntry, copy_word), 0x55);
    uint32_t previous = 0;
    node_list_.clear();
    for (uint32_t i = 0; i < nodes; ++i) {
      const uint32_t node = Alloc(sizeof(HitShape));
      Poke<uint32_t>(previous ? previous : entry_ + offsetof(HitEntry, first_shape), node);
      previous = node;
      node_list_.push_back(node);
    }
    return entry_;
  }
  uint32_t NodePosition(uint32_t i) {
    return Peek<uint32_t>(node_list_[i] + offsetof(HitShape, params) + offsetof(HitShapeParams, position));
  }

  bool list_full_ = false;
  uint32_t nodes_ = 3, entry_ = 0, boxes_ = 0;
  std::vector<uint32_t> node_list_;
};

TEST_F(UnitInitTest, HealthFollowsTheModeAndTheQuarterTheLastSegment) {
  struct Row {
    uint32_t mode;
    int32_t a, b, c, threshold_a, quarter;
  };
  // threshold_a is the sum of the last two segments and the quarter is the last segment divided by
  // 4. For mode 0, 296960 + 189312 = 486272 and 189312 / 4 = 47328. Mode 3 has mode 0's numbers.
  const Row rows[] = {
      {0, 276544, 296960, 189312, 486272, 47328},
      {1, 444512, 341504, 270976, 612480, 67744},
      {2, 508544, 434304, 196736, 631040, 49184},
      {3, 276544, 296960, 189312, 486272, 47328},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.mode);
    SetMode(r.mode);
    // Adding the mode to the health makes each row's value different, so reading another mode's
    // table would fail the health checks. Mode 3 is expected to read the mode 0 table.
    SetLayout(r.mode == 1   ? sym::UnitCLayoutMode1
              : r.mode == 2 ? sym::UnitCLayoutMode2
                            : sym::UnitCLayoutMode0,
              0, 1000000 + static_cast<int32_t>(r.mode), 3);
    Call(sym::UnitInitC, object_);
    const G2AWorkArea& w = *gp<G2AWorkArea>(Peek<uint32_t>(object_ + offsetof(ObjectRecord, work_address)));
    EXPECT_EQ(w.unit_mode.get(), static_cast<int32_t>(r.mode));
    EXPECT_EQ(w.Tail().segments[0].get(), r.a);
    EXPECT_EQ(w.Tail().segments[1].get(), r.b);
    EXPECT_EQ(w.Tail().segments[2].get(), r.c);
    EXPECT_EQ(w.Tail().threshold_a.get(), r.threshold_a);
    EXPECT_EQ(w.Tail().threshold_b.get(), r.c);
    EXPECT_EQ(w.main_part.low_health.get(), r.quarter);
    EXPECT_EQ(w.main_part.health.get(), 1000000 + static_cast<int32_t>(r.mode));
    EXPECT_EQ(w.main_part.initial_health.get(), 1000000 + static_cast<int32_t>(r.mode));
  }
}

TEST_F(UnitInitTest, FillsTheWorkAreaAndStartsTheOpening) {
  SetMode(1);
  Call(sym::UnitInitC, object_);
  const uint32_t work = Peek<uint32_t>(object_ + offsetof(ObjectRecord, work_address));
  ASSERT_NE(work, 0u);
  const G2AWorkArea& w = *gp<G2AWorkArea>(work);
  EXPECT_EQ(w.owner.get(), object_);
  EXPECT_EQ(w.player_block_link.get(), game_block_);
  EXPECT_EQ(WordAt(sym::CurrentCompositeWord), object_);
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(WordAt(sym::UnitCTypeGlobals, i), 0u);
    EXPECT_EQ(WordAt(sym::UnitCClearedWords, i), 0u);
    EXPECT_EQ(w.Tail().phase_timers[i].get(), static_cast<int32_t>(1000 + i));
  }
  // The object stands at (100, -20). The origin copies that position, and so does entry 71 of the
  // trail, so followers reading the trail find the unit's own position before it has moved.
  EXPECT_EQ(w.origin_x.get(), 100 * kPx);
  EXPECT_EQ(w.origin_y.get(), -20 * kPx);
  EXPECT_EQ(w.move_param.get(), 16);
  EXPECT_EQ(w.position_trail[71][0].get(), 100 * kPx);
  EXPECT_EQ(w.position_trail[71][1].get(), -20 * kPx);
  EXPECT_EQ(O()->draw_order.get(), 113);
  EXPECT_EQ(w.part_blocks[0].poses[0].sway_phase.get(), 256);
  EXPECT_EQ(w.part_blocks[13].poses[0].sway_phase.get(), 328);
  EXPECT_EQ(w.part_blocks[29].poses[0].sway_phase.get(), 408);
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(w.part_records[10 + i].anim_frame.get(), i);
  EXPECT_EQ(w.part_records[16].anim_frame.get(), 0);
  // The two movers start 16 pixels either side of the unit, 100 - 16 and 100 + 16, and mover_b
  // sits 60 above it at -20 - 60 = -80. Their headings, 288 and 224, lie 32 either side of 256.
  EXPECT_EQ(w.mover_a.mover_x.get(), 84 * kPx);
  EXPECT_EQ(w.mover_b.mover_x.get(), 116 * kPx);
  EXPECT_EQ(w.mover_b.mover_y.get(), -80 * kPx);
  EXPECT_EQ(w.mover_a.mover_angle.get(), 272);
  EXPECT_EQ(w.mover_a.mover_heading.get(), 288);
  EXPECT_EQ(w.mover_b.mover_heading.get(), 224);
  EXPECT_EQ(w.mover_b.mover_param.get(), 4);
  EXPECT_EQ(w.mover_b.preset_a.get(), 275);
  EXPECT_EQ(w.mover_b.preset_b.get(), 275);
  EXPECT_EQ(w.main_part.linked.get(), 1);
  EXPECT_EQ(w.main_part.colour.get(), 0x808080u);
  EXPECT_EQ(O()->update.get(), Addr(sym::UnitUpdateC));
  EXPECT_EQ(O()->release.get(), Addr(sym::UnitRemoveC));
  const auto starts = CallsOf(sym::StartTask5);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].r[0], w.unit_task_manager.get());
  EXPECT_EQ(starts[0].r[1], Addr(sym::OpeningStarter));
  EXPECT_NE(w.unit_task_manager.get(), 0u);

  // The body's record and its boxes: the third box's pair lies past the
  // work area and is left unset.
  EXPECT_EQ(w.main_part.entry.get(), entry_);
  EXPECT_EQ(Peek<uint32_t>(entry_ + offsetof(HitEntry, handler)), 0x88001234u);
  EXPECT_EQ(Peek<uint32_t>(entry_ + offsetof(HitEntry, context)), object_);
  // The shapes hold addresses inside the work area, so they follow the unit without being copied
  // each frame. Pair 2 lies 2 * 8 = 16 bytes after the body's first word; pair 20 leads to
  // damage_slot_flag.
  EXPECT_EQ(NodePosition(0), work + offsetof(G2AWorkArea, main_part) + 4 + 16);
  EXPECT_EQ(NodePosition(1), work + offsetof(G2AWorkArea, damage_slot_flag));
  EXPECT_EQ(NodePosition(2), 0u);
  EXPECT_EQ(Peek<uint32_t>(node_list_[1] + offsetof(HitShape, params)), 0x11u);
  EXPECT_EQ(Peek<uint32_t>(node_list_[1] + offsetof(HitShape, params) + offsetof(HitShapeParams, copy_word)), 0x55u);
}

TEST_F(UnitInitTest, MissingResourcesSkipWhatNeedsThem) {
  // Fewer nodes than boxes: the later boxes are skipped.
  nodes_ = 1;
  Call(sym::UnitInitC, object_);
  EXPECT_EQ(NodePosition(0),
            Peek<uint32_t>(object_ + offsetof(ObjectRecord, work_address)) + offsetof(G2AWorkArea, main_part) + 20);

  // No list record: no box is laid out and the body keeps none.
  list_full_ = true;
  Call(sym::UnitInitC, object_);
  const gp<G2AWorkArea> w(Peek<uint32_t>(object_ + offsetof(ObjectRecord, work_address)));
  EXPECT_EQ(w->main_part.entry.get(), 0u);
  EXPECT_EQ(O()->update.get(), Addr(sym::UnitUpdateC));

  // No task manager: no opening is started.
  RegisterRoutine(ThisImage(), sym::InitTaskManager, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0; });
  // The log still holds the openings started by the two set-ups above, so it has to be emptied for
  // the check to mean anything.
  ClearCalls();
  Call(sym::UnitInitC, object_);
  EXPECT_TRUE(CallsOf(sym::StartTask5).empty());
}

TEST_F(UnitInitTest, WithoutAWorkAreaTheObjectLeaves) {
  RegisterRoutine(ThisImage(), sym::AllocWorkBlocks, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0; });
  RegisterRoutine(ThisImage(), sym::EnlistObject);
  // The stub returns 0 without writing the object, so an address left in this field would look
  // like a block that had been allocated.
  Poke<uint32_t>(object_ + offsetof(ObjectRecord, work_address), 0);
  Call(sym::UnitInitC, object_);
  ASSERT_EQ(CallsOf(sym::EnlistObject).size(), 1u);
  EXPECT_EQ(WordAt(sym::CurrentCompositeWord), 0u);
  EXPECT_EQ(WordAt(sym::UnitCTypeGlobals), 0xAAu);
  EXPECT_EQ(O()->update.get(), 0u);
}

TEST_F(UnitCTest, RemovalGivesTheBodysRecordBack) {
  const uint32_t entry = Alloc(sizeof(HitEntry));
  struct Row {
    uint32_t entry;
    uint32_t count;
    bool queued;
  };
  const uint32_t capacity = Build().sprite_list_entries;
  // The rows cover a queue with room, a full queue and a body without a record. When full, the
  // count stays at the capacity and nothing is stored, yet the record is still switched off.
  const Row rows[] = {{entry, 0, true}, {entry, capacity, false}, {0, 0, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.count);
    // Switched on again for each row. In the last row the body holds no record, so this one must
    // stay at 1, which shows that removal reaches it only through main_part.entry.
    Poke<uint32_t>(entry + offsetof(HitEntry, enabled), 1);
    SetWord(sym::HitRemovalCount, r.count);
    SetWord(sym::HitRemovalQueue, 0, 0);
    SetWord(sym::CurrentCompositeWord, object_);
    W()->main_part.entry = r.entry;
    Call(sym::UnitRemoveC, object_);
    EXPECT_EQ(WordAt(sym::CurrentCompositeWord), 0u);
    EXPECT_EQ(WordAt(sym::HitRemovalCount), r.queued ? 1u : r.count);
    EXPECT_EQ(WordAt(sym::HitRemovalQueue), r.queued ? entry : 0u);
    // Queued or not, the record takes no more hits.
    EXPECT_EQ(Peek<uint32_t>(entry + offsetof(HitEntry, enabled)), r.entry ? 0u : 1u);
  }
}

TEST_F(UnitCTest, MainSpriteWordIsTheRecordsSwitch) {
  Call(sym::SetMainSpriteWord, object_, 7u);  // no record: nothing
  const uint32_t entry = Alloc(sizeof(HitEntry));
  W()->main_part.entry = entry;
  Call(sym::SetMainSpriteWord, object_, 7u);
  EXPECT_EQ(Peek<uint32_t>(entry + offsetof(HitEntry, enabled)), 7u);
}

// ---- damage and phases ------------------------------------------------------

class UnitDamageTest : public UnitCTest {
 protected:
  UnitDamageTest() {
    G2AWorkArea& w = *W();
    // The bar adds up: 300 + 200 + 100 is the health of 600. The thresholds are what remains after
    // the first phase, 300, and after the second, 100; low_health is a quarter of the last
    // segment.
    w.Tail().segments[0] = 300;
    w.Tail().segments[1] = 200;
    w.Tail().segments[2] = 100;
    w.Tail().threshold_a = 300;
    w.Tail().threshold_b = 100;
    w.main_part.health = 600;
    w.main_part.low_health = 25;
    w.unit_mode = 2;
    for (uint32_t p = 0; p < 3; ++p) {
      for (uint32_t m = 0; m < 4; ++m) {
        // Each score names its table and index: 1000 times the phase number plus the mode. With
        // unit_mode 2 the phases are worth 1002, 2002 and 3002, so a wrong table or index can be
        // read off the failure.
        SetWord(p == 0   ? sym::UnitCPhaseScores1
                : p == 1 ? sym::UnitCPhaseScores2
                         : sym::UnitCPhaseScores3,
                1000 * (p + 1) + m, m);
      }
    }
    SetHitter(0x11, 3, 0x33, 0);
    AllowDefeat(true);
    SetWord(sym::OneShotEnabled, 1);
    SetWord(sym::OneShotCount, 8);
  }
  // Fires one hit through the entry handler, with damage at offset 4 of the hit record and the
  // source at 8. The result is 1 while the unit lives on and 0 for the hit that defeats it.
  uint32_t Shot(int32_t damage, uint32_t source) {
    const uint32_t shot = Alloc(sizeof(HitRecord));
    Poke<int32_t>(shot + 4, damage);
    Poke<uint32_t>(shot + 8, source);
    return Call<uint32_t>(sym::UnitHitEntryC, shot, 0u, object_);
  }
  // Points are the third argument in the library this fixture uses. Libraries with
  // kill_score_from_report pass them second, so this helper does not fit those.
  std::vector<uint32_t> Scores() {
    std::vector<uint32_t> out;
    for (const auto& call : CallsOf(sym::AwardKillScore)) out.push_back(static_cast<uint32_t>(call.r[2]));
    return out;
  }
};

TEST_F(UnitDamageTest, ShotsEndEachPhaseWhenItsSegmentIsSpent) {
  SetMode(0);
  W()->kill_info.source = hitter_;
  // Phase 0: more than a whole segment ends only phase 0; the surplus is lost.
  EXPECT_EQ(Shot(500, hitter_), 1u);
  const G2AWorkArea& w = *W();
  EXPECT_EQ(w.phase_index.get(), 1);
  EXPECT_EQ(w.main_part.health.get(), 300);
  EXPECT_EQ(w.damage_lock.get(), 1);
  EXPECT_EQ(w.damage_slot_flag.get(), 1);
  EXPECT_EQ(w.Tail().phase_done[0].get(), 1);
  // A result mode of 1 marks a phase ended by damage; the timer test expects 2 for one that ran
  // out of time.
  EXPECT_EQ(w.Tail().phase_results[0].mode.get(), 1u);
  EXPECT_EQ(w.Tail().phase_results[0].value.get(), 0x11u);
  EXPECT_EQ(w.Tail().phase_results[0].attacker.get(), hitter_);
  EXPECT_EQ(w.Tail().phase_results[0].word.get(), 0x33u);
  EXPECT_EQ(O()->free_words[0].get(), 0x33u);
  EXPECT_EQ(O()->free_words[1].get(), 0u);
  // Base score of mode 2 plus 100 times the early bonus word.
  EXPECT_EQ(Scores(), (std::vector<uint32_t>{1002 + 300}));
  EXPECT_EQ(Started5(), (std::vector<uint32_t>{Addr(sym::PhaseOneStarter)}));
  const std::vector<uint32_t> order = CalledAddresses();
  // The search needs these four calls back to back in this order: the old phase's tasks are ended
  // before the next starter is queued on the manager.
  const std::vector<uint32_t> ends = {Addr(sym::KillAllTasks30), Addr(sym::KillAllTasks5), Addr(sym::KillAllTasks20),
                                      Addr(sym::StartTask5)};
  EXPECT_TRUE(std::search(order.begin(), order.end(), ends.begin(), ends.end()) != order.end());

  // Locked: shots count for nothing.
  EXPECT_EQ(Shot(50, hitter_), 1u);
  EXPECT_EQ(W()->main_part.health.get(), 300);
}

TEST_F(UnitDamageTest, TheLastPhaseEndsTheFightOnlyWhileItMay) {
  G2AWorkArea& w = *W();
  w.phase_index = 2;
  w.main_part.health = 40;
  w.main_part.entry = Alloc(sizeof(HitEntry));
  Poke<uint32_t>(w.main_part.entry + offsetof(HitEntry, enabled), 1);
  SetMode(1);  // no bonus in this mode
  SetHitter(0x11, 3, 0x33, 0x44);

  AllowDefeat(false);
  // A fatal hit while defeat is not allowed puts health up to 512 instead of ending the fight.
  // That is why the second shot deals 600: it has to exceed the refilled health.
  EXPECT_EQ(Shot(100, hitter_), 1u);
  EXPECT_EQ(w.main_part.health.get(), 512);
  EXPECT_TRUE(Scores().empty());

  AllowDefeat(true);
  W()->kill_info.source = hitter_;
  EXPECT_EQ(Shot(600, hitter_), 0u);
  EXPECT_EQ(w.defeated.get(), 1);
  EXPECT_EQ(w.main_part.health.get(), 0);
  EXPECT_EQ(w.main_part.no_blink.get(), 1);
  EXPECT_EQ(Peek<uint32_t>(w.main_part.entry + offsetof(HitEntry, enabled)), 0u);
  EXPECT_EQ(WordAt(sym::EnemyDefeatWord), 1u);
  EXPECT_EQ(CallsOf(sym::RequestAndMarkEntries).size(), 2u);
  EXPECT_EQ(Scores(), (std::vector<uint32_t>{3002}));
  // A hitter with a second word links nothing through its first.
  EXPECT_EQ(O()->free_words[0].get(), 0u);
  EXPECT_EQ(O()->free_words[1].get(), 0x44u);
  EXPECT_EQ(Started5(), (std::vector<uint32_t>{Addr(sym::FinalPhaseStarter)}));
  ASSERT_EQ(CallsOf(sym::SignalOneShotEvent).size(), 1u);
  EXPECT_EQ(CallsOf(sym::SignalOneShotEvent)[0].r[0], 5u);
  const auto pairs = CallsOf(sym::SetRequestWordPair);
  ASSERT_EQ(pairs.size(), 1u);
  // The third phase's result is addressed by stepping over two RequestPair records from the start
  // of phase_results.
  EXPECT_EQ(pairs[0].r[0], FieldAddress(G2AWorkArea::TailOffset(offsetof(G2ATail, phase_results)) + 2 * sizeof(RequestPair)));
}

TEST_F(UnitDamageTest, PhaseEndWithoutHitterScoresTheBaseScore) {
  SetMode(0);
  SetStage(5);
  W()->kill_info.source = 0;
  // Phase numbers count from 1 here while phase_index counts from 0: ending phase 2 takes the
  // second score table, sets the index to 2 and puts health at threshold_b. A source of 0 adds no
  // bonus.
  Call(sym::PhaseEndByDamage, 2u, work_, FieldAddress(offsetof(G2AWorkArea, kill_info)));
  EXPECT_EQ(Scores(), (std::vector<uint32_t>{2002}));
  EXPECT_EQ(W()->phase_index.get(), 2);
  EXPECT_EQ(W()->main_part.health.get(), 100);
  EXPECT_EQ(Started5(), (std::vector<uint32_t>{Addr(sym::PhaseTwoStarter)}));

  // From stage 4 on the bonus is the hitter's later word.
  ClearCalls();
  W()->kill_info.source = hitter_;
  Call(sym::PhaseEndByDamage, 1u, work_, FieldAddress(offsetof(G2AWorkArea, kill_info)));
  // Stage 5 is still set, so the bonus word is 0x33, or 51, instead of 3: 1002 + 5100 = 6102.
  EXPECT_EQ(Scores(), (std::vector<uint32_t>{1002 + 100 * 0x33}));

  // Another phase number only raises the slot flag.
  ClearCalls();
  W()->damage_slot_flag = 0;
  Call(sym::PhaseEndByDamage, 4u, work_, FieldAddress(offsetof(G2AWorkArea, kill_info)));
  EXPECT_EQ(W()->damage_slot_flag.get(), 1);
  EXPECT_TRUE(Scores().empty());
  EXPECT_TRUE(Started5().empty());
}

TEST_F(UnitDamageTest, UpdateFlashesAppliesGatheredDamageAndFillsTheGauge) {
  G2AWorkArea& w = *W();
  const uint32_t entry = Alloc(sizeof(HitEntry));
  const uint32_t node = Alloc(sizeof(HitShape));
  Poke<uint32_t>(entry + offsetof(HitEntry, first_shape), node);
  w.main_part.entry = entry;
  struct Row {
    uint32_t flags;
    int32_t pending;
    uint32_t lock;
    int32_t health_after;
    uint32_t colour;
  };
  // The flash counter starts at 0: the second, fourth, ... hit frames flash.
  const Row rows[] = {
      {0x1, 0, 0, 600, 0x808080},    // hit flags, no damage: flash frame, no loss
      {0, 50, 0, 550, 0xC0C000},     // damage alone is a hit frame
      {0x100, 0, 0, 550, 0x808080},  // flags outside the hit mask
      {0, 70, 1, 550, 0x808080},     // locked: the damage is dropped, a hit frame all the same
      {0x2, 0, 0, 550, 0xC0C000},    // the fourth hit frame flashes
  };
  // The rows depend on their order, because health and the flash counter carry over from one to
  // the next. The contact flags and the pending damage must be back at 0 after every update, or
  // the next frame would count them again.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.health_after);
    Poke<uint32_t>(node + offsetof(HitShape, contact_flags), r.flags);
    w.pending_damage = r.pending;
    w.damage_lock = r.lock;
    Call(sym::UnitUpdateC, object_);
    EXPECT_EQ(w.main_part.health.get(), r.health_after);
    EXPECT_EQ(w.main_part.colour.get(), r.colour);
    EXPECT_EQ(w.pending_damage.get(), 0);
    EXPECT_EQ(Peek<uint32_t>(node + offsetof(HitShape, contact_flags)), 0u);
  }
  const GaugeBlock& g = *gp<GaugeBlock>(Addr(sym::GaugeBlock));
  EXPECT_EQ(g.maxima[0].get(), 300);
  // Each gauge value is the health left within its own segment: 550 less the 300 below the first
  // segment gives 250, while the two untouched segments stay full.
  EXPECT_EQ(g.values[0].get(), 250);
  EXPECT_EQ(g.values[1].get(), 200);
  EXPECT_EQ(g.values[2].get(), 100);

  // Gathered damage ends a phase with the last hitter.
  w.damage_lock = 0;
  w.kill_info.source = hitter_;
  // 550 - 300 = 250 falls below the threshold of 300, so the phase ends and health is set to 300.
  // The first gauge is then empty and the second still shows its full 200.
  w.pending_damage = 300;
  Call(sym::UnitUpdateC, object_);
  EXPECT_EQ(w.phase_index.get(), 1);
  EXPECT_EQ(w.Tail().phase_results[0].attacker.get(), hitter_);
  EXPECT_EQ(g.values[0].get(), 0);
  EXPECT_EQ(g.values[1].get(), 200);
}

TEST_F(UnitDamageTest, LowHealthBlinksOnTwoOfSixteenFrames) {
  G2AWorkArea& w = *W();
  w.phase_index = 2;
  w.main_part.health = 20;
  w.main_part.linked = 1;
  w.main_part.no_blink = 1;  // the unit's own colour blinks even so
  for (uint32_t tick = 0; tick < 16; ++tick) {
    SetWord(sym::StageFrameCounter, tick);
    Call(sym::UnitUpdateC, object_);
    // Masking with 14 ignores the lowest bit, so only ticks 0 and 1 of the sixteen give 0. Health
    // of 20 is below the low mark of 25, which turns the blink on.
    EXPECT_EQ(w.main_part.colour.get(), (tick & 14) == 0 ? 0xFF1010u : 0x808080u) << tick;
  }
  // Defeated, the update only writes the gauge.
  w.defeated = 1;
  w.pending_damage = 5;
  Call(sym::UnitUpdateC, object_);
  EXPECT_EQ(w.pending_damage.get(), 5);
  EXPECT_EQ(gp<GaugeBlock>(Addr(sym::GaugeBlock))->values[2].get(), 20);
}

TEST_F(UnitDamageTest, PhasesRunOutOfTimeWithoutScore) {
  G2AWorkArea& w = *W();
  // A phase ends when its timer drops below 0, so a timer of n lasts n + 1 frames: 1 goes to 0 on
  // the first running frame and to -1 on the second. The paused call before them must not count.
  w.Tail().phase_timers[0] = 1;
  w.Tail().phase_timers[1] = 0;
  w.Tail().phase_timers[2] = 0;
  const auto master = [&] { Call(sym::UnitMasterC, object_, kManager); };
  SetWord(sym::ModulePauseWord, 1);
  master();
  EXPECT_EQ(w.Tail().phase_timers[0].get(), 1);
  SetWord(sym::ModulePauseWord, 0);
  master();
  master();
  EXPECT_EQ(w.Tail().phase_timers[0].get(), -1);
  EXPECT_EQ(w.phase_index.get(), 1);
  EXPECT_EQ(w.main_part.health.get(), 300);
  EXPECT_EQ(w.Tail().phase_results[0].mode.get(), 2u);
  EXPECT_EQ(w.Tail().phase_results[0].attacker.get(), 0u);
  EXPECT_EQ(w.damage_lock.get(), 1);
  master();  // phase 1's timer of 0 runs out on its first frame
  EXPECT_EQ(w.phase_index.get(), 2);
  // The damage lock from the first phase's end is still set here, so it holds off shots but not
  // the clock.
  EXPECT_EQ(w.main_part.health.get(), 100);

  AllowDefeat(false);
  master();
  // Running out of time while defeat is not allowed gives the last phase another 300 frames and
  // leaves the unit undefeated.
  EXPECT_EQ(w.Tail().phase_timers[2].get(), 300);
  EXPECT_EQ(w.defeated.get(), 0);
  AllowDefeat(true);
  w.Tail().phase_timers[2] = 0;
  master();
  EXPECT_EQ(w.defeated.get(), 1);
  EXPECT_EQ(w.Tail().phase_results[2].mode.get(), 2u);
  master();  // the fight is over: nothing more
  EXPECT_TRUE(Scores().empty());
  EXPECT_EQ(Started5(), (std::vector<uint32_t>{Addr(sym::PhaseOneStarter), Addr(sym::PhaseTwoStarter),
                                               Addr(sym::FinalPhaseStarter)}));
  EXPECT_EQ(CallsOf(sym::RequestAndMarkEntries).size(), 1u);
  EXPECT_TRUE(CallsOf(sym::SignalOneShotEvent).empty());
}

// The hitter's words that a phase end keeps lie where each library's player
// records keep them.
struct UnitCHitterWords {
  const BuildDescriptor* build;
  uint32_t value, word_b, word_c;  // byte offsets in the hitter's record
  uint32_t bonus, late_bonus;      // the bonus words before stage 4 and from stage 4 on
};

class UnitCBuildTest : public UnitCTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // Hands the library under test to the fixture, so Build(), the symbols and the record offsets
  // belong to that library.
  UnitCBuildTest() : UnitCTest(*GetParam()) {}
};

TEST_P(UnitCBuildTest, PhaseEndsKeepTheHittersWordsOfTheLibrary) {
  static const std::vector<UnitCHitterWords> rows = {
      {&kSelaRuzareraBuild, 20, 164, 176, 160, 164},   {&kSelaNormalBuild, 20, 168, 184, 164, 168},
      {&kTamoRuzareraBuild, 20, 164, 176, 160, 164},   {&kTamoNormalBuild, 20, 164, 176, 160, 164},
      {&kAmbrelRuzareraBuild, 20, 184, 196, 180, 184}, {&kAmbrelNormalBuild, 20, 184, 196, 180, 184},
      // The fourth character's own phase end takes the pickup value at every stage.
      {&kVostikRuzareraBuild, 20, 164, 176, 160, 160}, {&kVostikNormalBuild, 20, 164, 176, 160, 160},
  };
  const UnitCHitterWords& row = LibraryRow(rows, GetParam());
  Poke<uint32_t>(hitter_ + row.value, 0x61);
  Poke<uint32_t>(hitter_ + row.word_b, 0x62);
  // With word_c at 0 the link goes through word_b into free_words[0]. A nonzero value would take
  // the other path, as in the last-phase test, where 0x44 lands in free_words[1].
  Poke<uint32_t>(hitter_ + row.word_c, 0);
  Poke<uint32_t>(hitter_ + row.bonus, 0x63);
  G2AWorkArea& w = *W();
  w.kill_info.source = hitter_;
  w.Tail().threshold_a = 100;
  // 150 - 60 = 90 is below the threshold of 100, so a single shot ends the first phase.
  w.main_part.health = 150;
  const uint32_t shot = Alloc(sizeof(HitRecord));
  Poke<int32_t>(shot + 4, 60);
  Poke<uint32_t>(shot + 8, hitter_);
  EXPECT_EQ(Call<uint32_t>(sym::UnitHitC, shot, object_), 1u);
  EXPECT_EQ(w.Tail().phase_results[0].value.get(), 0x61u);
  EXPECT_EQ(w.Tail().phase_results[0].word.get(), 0x62u);
  EXPECT_EQ(w.Tail().phase_results[0].power.get(), 0u);
  EXPECT_EQ(O()->free_words[0].get(), 0x62u);
  // The phase scores (all 0 here) get 100 times the hitter's bonus word of
  // the stage.
  SetStage(4);
  Call(sym::PhaseEndByDamage, 2u, work_, FieldAddress(offsetof(G2AWorkArea, kill_info)));
  const auto awards = CallsOf(sym::AwardKillScore);
  ASSERT_EQ(awards.size(), 2u);
  const size_t points = Build().kill_score_from_report ? 1 : 2;  // (award, points) or (owner, award, points)
  // The first award came before stage 4 and is 100 * 0x63 = 9900. In the second, most libraries
  // read the same word as word_b, 100 * 0x62 = 9800, while the fourth character's repeat 9900.
  EXPECT_EQ(awards[0].r[points], 100u * Peek<uint32_t>(hitter_ + row.bonus));
  EXPECT_EQ(awards[1].r[points], 100u * Peek<uint32_t>(hitter_ + row.late_bonus));
}

// The play mode word that lets the fight end lies a word lower in the
// libraries whose late game block words do; the word beside it is not read.
struct UnitCModeWords {
  const BuildDescriptor* build;
  uint32_t mode_word, other_word;  // byte offsets in the game block
};

TEST_P(UnitCBuildTest, TheFightEndsByThePlayModeWordOfTheLibrary) {
  static const std::vector<UnitCModeWords> rows = {
      {&kSelaRuzareraBuild, 328, 324},   {&kSelaNormalBuild, 328, 324},     {&kTamoRuzareraBuild, 324, 328},
      {&kTamoNormalBuild, 324, 328},     {&kAmbrelRuzareraBuild, 324, 328}, {&kAmbrelNormalBuild, 324, 328},
      {&kVostikRuzareraBuild, 324, 328}, {&kVostikNormalBuild, 324, 328},
  };
  const UnitCModeWords& row = LibraryRow(rows, GetParam());
  G2AWorkArea& w = *W();
  w.phase_index = 2;
  w.main_part.health = 40;
  const uint32_t shot = Alloc(sizeof(HitRecord));
  Poke<int32_t>(shot + 4, 60);
  Poke<uint32_t>(shot + 8, hitter_);

  // The two words always hold opposite values, so reading the wrong one fails both halves of the
  // test: it would end the fight here and refuse to end it below.
  Poke<uint32_t>(game_block_ + row.mode_word, 0);
  Poke<uint32_t>(game_block_ + row.other_word, 1);
  EXPECT_EQ(Call<uint32_t>(sym::UnitHitC, shot, object_), 1u);
  EXPECT_EQ(w.main_part.health.get(), 512);
  EXPECT_EQ(w.defeated.get(), 0);

  Poke<uint32_t>(game_block_ + row.mode_word, 1);
  Poke<uint32_t>(game_block_ + row.other_word, 0);
  // The refused defeat left health at 512, which 60 damage would not use up, so it is lowered
  // again before the deciding shot.
  w.main_part.health = 40;
  EXPECT_EQ(Call<uint32_t>(sym::UnitHitC, shot, object_), 0u);
  EXPECT_EQ(w.defeated.get(), 1);
}

// Runs both parameterised tests once per library, with BuildName naming each case. A library added
// to AllBuilds also needs a row in both offset tables above.
INSTANTIATE_TEST_SUITE_P(Libraries, UnitCBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
