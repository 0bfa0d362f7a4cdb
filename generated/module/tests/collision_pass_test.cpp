#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <vector>

#include "generated/module/objects/game_block.h"
#include "generated/module/players/player_record.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

// The registry with entries registered through its routines, a handler that
// records every report and answers as the test says, and doubles at the
// neighbours' routines: the player presence test and the pool's pairwise
// tests and shape count.
class CollisionPassTest : public ModuleTest {
 protected:
  explicit CollisionPassTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ModuleTest(build) {
    block_ = Addr(sym::PlayerBlock);
    SetWord(sym::GameBlockPointer, block_);
    Call(sym::ResetHitRegistry);
    handler_ = NewRoutine([this](PPCContext& c, uint8_t*) {
      Report r;
      for (uint32_t i = 0; i < 12; ++i) r.words[i] = Peek<uint32_t>(static_cast<uint32_t>(c.r3) + 4 * i);
      r.shape = static_cast<uint32_t>(c.r4) - 24;
      r.context = static_cast<uint32_t>(c.r5);
      reports_.push_back(r);
      if (const auto on = on_report_.find(r.shape); on != on_report_.end()) on->second();
      c.r3 = declines_.count(r.shape) ? 0 : 1;
    });
    RegisterRoutine(ThisImage(), sym::EventTableLookupB, [this](PPCContext& c, uint8_t*) {
      c.r3 = static_cast<uint32_t>(c.r3) == Side(0) ? present_[0] : present_[1];
    });
    for (const CodeSymbol test : {sym::CollideSideAttack, sym::CollideSideShotGroup19,
                                  sym::CollideHostileShape, sym::CollideHostilePointGroup,
                                  sym::CollideWithSlotGroup}) {
      RegisterRoutine(ThisImage(), test, [](PPCContext& c, uint8_t*) { c.r3 = 1; });
    }
    RegisterRoutine(ThisImage(), sym::CountEnabledHitShapes, [this](PPCContext& c, uint8_t*) {
      c.r3 = 1u << ((static_cast<uint32_t>(c.r3) - Addr(sym::HitGroupHeads)) / 12);
    });
    SetWord(sym::GaugeModeWordA, 2);
  }
  // The first 48 bytes of a report (the longer reports' size).
  struct Report {
    uint32_t words[12];
    uint32_t shape;
    uint32_t context;
  };
  uint32_t Side(uint32_t side) {
    return block_ + (side == 0 ? Build().player_block_a : Build().player_block_b);
  }
  // An enabled entry of one box shape centred at (x, y), `half` pixels to
  // each side.
  uint32_t Box(uint32_t group, int16_t x, int16_t y, int32_t half = 2, uint32_t value = 0,
               uint32_t tag = 0) {
    const uint32_t entry = Call<uint32_t>(sym::RegisterHitEntry, 1u, group);
    EXPECT_NE(entry, 0u);
    const gp<HitShape> shape(Shape(entry));
    shape->params.offset_word_x = static_cast<uint32_t>(static_cast<uint16_t>(x)) << 16;
    shape->params.offset_word_y = static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16;
    shape->params.extent_right = half;
    shape->params.extent_left = half;
    shape->params.extent_down = half;
    shape->params.extent_up = half;
    shape->params.value = value;
    shape->params.tag = tag;
    Call(sym::SetHitHandler, entry, handler_, entry);
    Call(sym::SetHitEntryEnabled, entry, 1u);
    return entry;
  }
  uint32_t Shape(uint32_t entry) { return gp<HitEntry>(entry)->first_shape; }
  gp<HitShape> S(uint32_t entry) { return gp<HitShape>(Shape(entry)); }
  void Pass(uint32_t frame = 0) {
    SetWord(sym::StageFrameCounter, frame);
    Call(sym::RunCollisionPass);
  }
  std::vector<Report> ReportsTo(uint32_t entry) {
    std::vector<Report> to;
    for (const Report& r : reports_) {
      if (r.context == entry) to.push_back(r);
    }
    return to;
  }
  PlayerBlock Player(uint32_t side) { return PlayerBlock(Side(side)); }

  uint32_t block_ = 0;
  uint32_t handler_ = 0;
  uint32_t present_[2] = {1, 0};
  std::vector<Report> reports_;
  std::set<uint32_t> declines_;
  std::map<uint32_t, std::function<void()>> on_report_;
};

// Hostile shapes against a side's body.
struct BodyRow {
  const char* name;
  uint32_t attacker_group;
  uint32_t kind;
  int16_t attacker_y;       // the body sits at y 100, 2 pixels each way
  int32_t threshold_line;
  uint32_t players;
  uint32_t body_value, attacker_value;  // as exchanged
  uint32_t to_attacker, to_body;
};
const BodyRow kBodyRows[] = {
    {"group 0", 0, 8, 100, 1000, 1, 30, 7, 30, 7},
    {"group 1", 1, 0x800, 100, 1000, 1, 30, 7, 30, 7},
    {"group 21", 21, 0x400, 100, 1000, 1, 30, 7, 30, 7},
    {"bottom edge shared", 0, 8, 104, 1000, 1, 30, 7, 30, 7},
    {"on the threshold line", 0, 8, 100, 100, 1, 30, 7, 0, 0},
    {"one pixel above the line", 0, 8, 100, 101, 1, 30, 7, 30, 7},
    {"group 1 ignores the line", 1, 0x800, 100, 100, 1, 30, 7, 30, 7},
    {"two players: 1 stays 1", 0, 8, 100, 1000, 2, 1, 7, 1, 7},
    {"two players: 10 becomes 7", 0, 8, 100, 1000, 2, 10, 7, 7, 7},
    {"two players: 32,767 becomes 22,936", 0, 8, 100, 1000, 2, 32767, 7, 22936, 7},
};

TEST_F(CollisionPassTest, HostileShapesReportTouchesOfTheSideBodiesToBothHandlers) {
  for (const BodyRow& row : kBodyRows) {
    SCOPED_TRACE(row.name);
    Call(sym::ResetHitRegistry);
    reports_.clear();
    GameBlock(block_).hit_mode() = row.players;
    SetWord(sym::SideThresholdTable, static_cast<uint32_t>(row.threshold_line), 3);
    GameBlock(block_)->stage = 3;
    const uint32_t body = Box(4, 50, 100, 2, row.body_value, 0x55);
    const uint32_t attacker = Box(row.attacker_group, 50, row.attacker_y, 2, row.attacker_value);
    Pass();
    ASSERT_EQ(reports_.size(), 2u);
    // The attacker is told first.
    const Report& a = reports_[0];
    const Report& b = reports_[1];
    EXPECT_EQ(a.context, attacker);
    EXPECT_EQ(a.words[0], 2u);
    EXPECT_EQ(a.words[1], row.to_attacker);
    EXPECT_EQ(a.words[2], Side(0));
    EXPECT_EQ(a.words[4], 0u);
    EXPECT_EQ(b.context, body);
    EXPECT_EQ(b.words[0], row.kind);
    EXPECT_EQ(b.words[1], row.to_body);
    EXPECT_EQ(b.words[3], attacker);
    EXPECT_EQ(b.words[4], static_cast<uint32_t>(row.attacker_y - 2));
    EXPECT_EQ(b.words[7], 0x55u);
    EXPECT_EQ(S(body)->contact_flags.get(), row.kind);
    EXPECT_EQ(S(attacker)->contact_flags.get(), 2u);
  }
}

TEST_F(CollisionPassTest, BoxesTouchAtEdgesAndCornersOnly) {
  struct Row {
    int16_t x, y;
    bool touch;
  } rows[] = {{54, 100, true}, {54, 104, true}, {55, 100, false}, {50, 95, false}, {46, 96, true}};
  for (const Row& row : rows) {
    Call(sym::ResetHitRegistry);
    reports_.clear();
    Box(4, 50, 100);
    Box(0, row.x, row.y);
    Pass();
    EXPECT_EQ(reports_.size(), row.touch ? 2u : 0u) << row.x << "," << row.y;
  }
}

TEST_F(CollisionPassTest, TheGaugeMovesOncePerSideAndFrameAndStopsFull) {
  const uint32_t body = Box(4, 50, 100);
  Box(0, 50, 100);
  Box(0, 51, 100);
  Player(0).gauge() = 40;
  Player(0).gauge_full() = 1;
  Pass();
  EXPECT_EQ(reports_.size(), 4u);
  EXPECT_EQ(Player(0).gauge().get(), 42);
  EXPECT_EQ(Player(0).gauge_full().get(), 0);
  EXPECT_EQ(WordAt(sym::ContactGateSide0), 1u);
  // The next pass lowers the gate before its tests.
  Player(0).gauge() = 47;
  Pass();
  EXPECT_EQ(Player(0).gauge().get(), 48);
  EXPECT_EQ(Player(0).gauge_full().get(), 1);
  Pass();
  EXPECT_EQ(Player(0).gauge().get(), 48);
  // A tagged body, or neither gauge mode word at 2: no step.
  Player(0).gauge() = 0;
  S(body)->params.tag = 1;
  Pass();
  S(body)->params.tag = 0;
  SetWord(sym::GaugeModeWordA, 0);
  Pass();
  EXPECT_EQ(Player(0).gauge().get(), 0);
  SetWord(sym::GaugeModeWordB, 2);
  Pass();
  EXPECT_EQ(Player(0).gauge().get(), 2);
}

TEST_F(CollisionPassTest, AShapeWhoseHandlerDeclinesTakesNoFurtherContact) {
  // A body that declines is not touched by the next attacker.
  const uint32_t body = Box(4, 50, 100);
  const uint32_t first = Box(0, 50, 100);
  const uint32_t second = Box(0, 50, 100);
  declines_.insert(Shape(body));
  Pass();
  EXPECT_EQ(ReportsTo(body).size(), 1u);
  EXPECT_EQ(ReportsTo(first).size(), 1u);
  EXPECT_TRUE(ReportsTo(second).empty());
  EXPECT_EQ(S(body)->active.get(), 0u);
  // An attacker that declines stops scanning the bodies and slot groups.
  Call(sym::ResetHitRegistry);
  reports_.clear();
  declines_.clear();
  const uint32_t a = Box(4, 50, 100), b = Box(4, 50, 100);
  const uint32_t attacker = Box(0, 50, 100);
  declines_.insert(Shape(attacker));
  const size_t slot_tests = CallsOf(sym::CollideWithSlotGroup).size();
  Pass();
  EXPECT_EQ(ReportsTo(a).size(), 1u);
  EXPECT_TRUE(ReportsTo(b).empty());
  EXPECT_EQ(S(attacker)->active.get(), 0u);
  // The slot-group tests are still called: they test the active word.
  EXPECT_EQ(CallsOf(sym::CollideWithSlotGroup).size() - slot_tests, 5u);
}

TEST_F(CollisionPassTest, HandlersThatRegisterOrQueueMidPassAreSeenByTheSameScan) {
  const uint32_t a = Box(4, 50, 100);
  const uint32_t queued = Box(4, 50, 100);
  uint32_t added = 0;
  on_report_[Shape(a)] = [&] {
    added = Box(4, 50, 100);
    Call<uint32_t>(sym::QueueHitEntryRemoval, queued);
  };
  const uint32_t attacker = Box(0, 50, 100);
  Pass();
  ASSERT_NE(added, 0u);
  EXPECT_EQ(ReportsTo(a).size(), 1u);
  EXPECT_TRUE(ReportsTo(queued).empty());
  EXPECT_EQ(ReportsTo(added).size(), 1u);
  EXPECT_EQ(ReportsTo(attacker).size(), 2u);
  // The next pass frees the queued entry first.
  on_report_.clear();
  const uint32_t entries = WordAt(sym::HitEntryCount);
  Pass();
  EXPECT_EQ(WordAt(sym::HitEntryCount), entries - 1);
  EXPECT_EQ(gp<HitEntry>(queued)->in_use.get(), 0u);
}

TEST_F(CollisionPassTest, AcceptedSlotContactsAreDeliveredAtTheEnd) {
  const uint32_t hostile = Box(0, 50, 100);
  // The slot test of side 0's third slot group accepts: it leaves its
  // slot as the pool's test does.
  RegisterRoutine(ThisImage(), sym::CollideWithSlotGroup, [this, hostile](PPCContext& c, uint8_t*) {
    if (c.r8 == 8) {
      SetWord(sym::DeferredSlotEntriesSide0, hostile, 2);
      SetWord(sym::DeferredSlotShapesSide0, Shape(hostile), 2);
      SetWord(sym::DeferredSlotValuesSide0, 10, 2);
      SetWord(sym::DeferredSlotTagsSide0, 0x66, 2);
    }
    c.r3 = 1;
  });
  // A stale slot of an earlier frame is cleared before the tests.
  SetWord(sym::DeferredSlotEntriesSide1, hostile, 0);
  SetWord(sym::DeferredSlotShapesSide1, Shape(hostile), 0);
  GameBlock(block_).hit_mode() = 2;
  Pass();
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0].words[0], 4u);
  EXPECT_EQ(reports_[0].words[1], 7u);
  EXPECT_EQ(reports_[0].words[2], Side(0));
  EXPECT_EQ(reports_[0].words[7], 0x66u);
  EXPECT_EQ(S(hostile)->contact_flags.get(), 4u);
  // Declined: the shape is switched off, and an inactive shape hears nothing.
  declines_.insert(Shape(hostile));
  Pass();
  EXPECT_EQ(S(hostile)->active.get(), 0u);
  Pass();
  EXPECT_EQ(reports_.size(), 2u);
}

TEST_F(CollisionPassTest, OnlyTheFramesSideAttacksAndItsShotsHitGroups18And20) {
  const uint32_t shot = Box(3, 50, 100);
  const uint32_t target = Box(18, 52, 100);
  S(target)->params.recorded_box[0] = 0x123;
  // A point target inside the shot's box, and one without its position.
  const uint32_t position = Words({50u << 16, 102u << 16});
  const uint32_t point = Box(20, 0, 0);
  S(point)->params.position = position;
  const uint32_t no_point = Box(20, 50, 100);
  Pass(0);
  EXPECT_TRUE(reports_.empty());
  EXPECT_TRUE(CallsOf(sym::CollideSideAttack).empty());
  Pass(1);
  const auto attacks = CallsOf(sym::CollideSideAttack);
  ASSERT_EQ(attacks.size(), 3u);
  const uint32_t groups[] = {0, 1, 21}, kinds[] = {8, 0x800, 0x400};
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(attacks[i].r[0], groups[i]);
    EXPECT_EQ(attacks[i].r[1], 1u);
    EXPECT_EQ(attacks[i].r[5], 1u);
    EXPECT_EQ(attacks[i].r[6], 1u);
    EXPECT_EQ(attacks[i].r[7], kinds[i]);
  }
  ASSERT_EQ(CallsOf(sym::CollideSideShotGroup19).size(), 1u);
  // The point first, then group 18; each time the target's handler first.
  ASSERT_EQ(reports_.size(), 4u);
  EXPECT_EQ(reports_[0].context, point);
  EXPECT_EQ(reports_[0].words[0], 1u);
  EXPECT_EQ(reports_[0].words[2], Side(1));
  EXPECT_EQ(reports_[1].context, shot);
  EXPECT_EQ(reports_[1].words[0], 0x10u);
  EXPECT_EQ(reports_[2].context, target);
  EXPECT_EQ(reports_[2].words[2], Side(1));
  EXPECT_EQ(reports_[3].words[0], 0x40u);
  EXPECT_EQ(reports_[3].words[1], 0x123u);
  EXPECT_EQ(S(target)->contact_flags.get(), 1u);
  EXPECT_TRUE(ReportsTo(no_point).empty());
}

TEST_F(CollisionPassTest, Group21ShapesFollowTheirFlagsEvenWithNoSidePresent) {
  present_[0] = 0;
  const uint32_t shooter = Box(21, 50, 100);
  Box(4, 50, 100);
  S(shooter)->params.flags = 8 | 16;
  Pass();
  EXPECT_TRUE(reports_.empty());
  const auto hostile = CallsOf(sym::CollideHostileShape);
  ASSERT_EQ(hostile.size(), 2u);
  EXPECT_EQ(hostile[0].r[0], 0u);
  EXPECT_EQ(hostile[0].r[4], 8u);
  EXPECT_EQ(hostile[1].r[0], 21u);
  EXPECT_EQ(hostile[1].r[4], 0x800u);
  EXPECT_TRUE(CallsOf(sym::CollideHostilePointGroup).empty());
  EXPECT_TRUE(CallsOf(sym::CollideWithSlotGroup).empty());
  // The statistics: groups 21, 19, 18, 20, 1, 0 and 5, 4, 6 to 10.
  EXPECT_EQ(WordAt(sym::FrameTallies, 10), (1u << 21) | (1u << 19) | (1u << 18) | (1u << 20) | 3u);
  EXPECT_EQ(WordAt(sym::FrameTallies, 11), 0x7F0u);
}

// The pass under every library: where the side records lie, whose contact
// gates fall, and which side-body test runs.
class CollisionPassBuildTest : public CollisionPassTest,
                               public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  CollisionPassBuildTest() : CollisionPassTest(*GetParam()) {}
};

TEST_P(CollisionPassBuildTest, PlacesSideRecordsAndRunsTheLibrarysSideBodyTest) {
  const BuildDescriptor& build = *GetParam();
  present_[1] = 1;
  SetWord(sym::ContactGateSide0, 3);
  Box(4, 50, 100);
  Box(0, 50, 100);
  Pass();
  EXPECT_EQ(WordAt(sym::SideRecordPointers, 0), block_ + build.player_block_a);
  EXPECT_EQ(WordAt(sym::SideRecordPointers, 1), block_ + build.player_block_b);
  EXPECT_EQ(WordAt(sym::ContactGateSide0), build.contact_gates ? 2u : 3u);
  EXPECT_EQ(CallsOf(sym::CollideWithSlotGroup).size(), build.slot_groups_of_both_sides ? 20u : 10u);
  EXPECT_EQ(reports_.size(), 2u);
  // The gauge: the base rule wants a gauge mode word at 2, the other moves
  // on every touch; both behind the gate. The character code's test keeps
  // no gauge.
  SetWord(sym::GaugeModeWordA, 0);
  SetWord(sym::ContactGateSide0, 0);
  Pass();
  EXPECT_EQ(Player(0).gauge().get(),
            build.side_body_test == SideBodyTestVersion::kGaugeOnEveryTouch ? 2 : 0);
}

// The enabled-shape counts are the frame tallies D and W (10 and 11) that
// the slowdown model takes as its remaining-time and time terms.
TEST_P(CollisionPassBuildTest, CountsTheEnabledShapesIntoTheSlowdownModelsTallies) {
  Pass();
  EXPECT_EQ(WordAt(sym::FrameTallies, 10), (1u << 21) | (1u << 19) | (1u << 18) | (1u << 20) | 3u);
  EXPECT_EQ(WordAt(sym::FrameTallies, 11), 0x7F0u);
}

INSTANTIATE_TEST_SUITE_P(EveryLibrary, CollisionPassBuildTest, ::testing::ValuesIn(AllBuilds()),
                         BuildName);

// The first character's normal module's side-body test: 48-byte reports
// whose words past the base report are 0 but for the body shape's word
// behind its params, handed to the attacker at +32; the value handed to the
// attacker is 40 % of the body's (never 0) while the module's scaling word
// is set, and the player count plays no part; the gauge lies at +184 with
// its full flag at +192.
class SelaNormalCollisionTest : public CollisionPassTest {
 protected:
  SelaNormalCollisionTest() : CollisionPassTest(kSelaNormalBuild) {}
};

TEST_F(SelaNormalCollisionTest, BodyTouchesGiveLongReportsScaledByTheModulesWord) {
  struct Row {
    const char* name;
    uint32_t scale_word, players, body_value, to_attacker;
  };
  for (const Row& row : {Row{"unscaled in a two-player game", 0, 2, 10, 10}, Row{"10 becomes 4", 1, 1, 10, 4},
                         Row{"1 stays 1", 1, 1, 1, 1}, Row{"32,767 becomes 13,106", 1, 2, 32767, 13106}}) {
    SCOPED_TRACE(row.name);
    Call(sym::ResetHitRegistry);
    reports_.clear();
    SetWord(sym::HostileValueScaleWord, row.scale_word);
    GameBlock(block_).hit_mode() = row.players;
    SetWord(sym::SideThresholdTable, 1000, 3);
    GameBlock(block_)->stage = 3;
    const uint32_t body = Box(4, 50, 100, 2, row.body_value, 0x55);
    gp<LongHitShape>(Shape(body))->side = 0x1234;
    const uint32_t attacker = Box(0, 50, 100, 2, 7);
    Pass();
    ASSERT_EQ(reports_.size(), 2u);
    const Report& a = reports_[0];
    const Report& b = reports_[1];
    EXPECT_EQ(a.context, attacker);
    EXPECT_EQ(a.words[1], row.to_attacker);
    EXPECT_EQ(a.words[8], 0x1234u);
    EXPECT_EQ(b.context, body);
    EXPECT_EQ(b.words[1], 7u);
    EXPECT_EQ(b.words[7], 0x55u);
    EXPECT_EQ(b.words[8], 0u);
    for (uint32_t i = 9; i < 12; ++i) {
      EXPECT_EQ(a.words[i], 0u) << i;
      EXPECT_EQ(b.words[i], 0u) << i;
    }
  }
  // The gauge, by the second gauge mode word, for an untagged body.
  Call(sym::ResetHitRegistry);
  Box(4, 50, 100);
  Box(0, 50, 100);
  SetWord(sym::GaugeModeWordA, 0);
  SetWord(sym::GaugeModeWordB, 2);
  Poke<int32_t>(Side(0) + 184, 46);
  Poke<int32_t>(Side(0) + 192, 0);
  Pass();
  EXPECT_EQ(Peek<int32_t>(Side(0) + 184), 48);
  EXPECT_EQ(Peek<int32_t>(Side(0) + 192), 1);
}

// The side shots' point test of the first character's normal module: a shot
// whose node names the side's current slot hits the points inside its box;
// one whose node names the other slot hits the points within the mode's
// share of its lower extent (159 per cent in the plain mode: 6 units of 4),
// whatever its box says. The point's handler hears of the shot's slot, the
// shot's handler where the point was hit.
TEST_F(SelaNormalCollisionTest, ASideShotOfTheOtherSlotHitsPointsByDistance) {
  struct Row {
    const char* name;
    uint32_t current_slot;
    bool near_hit, inside_hit;
  };
  for (const Row& row : {Row{"the current slot's shot: by its box", 1, false, true},
                         Row{"the other slot's shot: by distance", 0, true, false}}) {
    SCOPED_TRACE(row.name);
    Call(sym::ResetHitRegistry);
    reports_.clear();
    gp<SlotPlayerRecord>(Side(1))->current_slot = row.current_slot;
    // Side 1's shot at (50, 100), reaching 10 to each side and above, 4 below.
    const uint32_t shot = Box(3, 0, 0, 10);
    S(shot)->params.position = Words({50u << 16, 100u << 16});
    S(shot)->params.extent_down = 4;
    gp<LongHitShape>(Shape(shot))->side = 1;
    // A point 5 units below the shot, past its box, and one 10 to its
    // right, on the box's edge.
    const uint32_t near = Box(20, 0, 0);
    S(near)->params.position = Words({50u << 16, 105u << 16});
    const uint32_t inside = Box(20, 0, 0);
    S(inside)->params.position = Words({60u << 16, 100u << 16});
    Pass(0);
    Pass(1);
    EXPECT_EQ(S(near)->contact_flags.get(), row.near_hit ? 1u : 0u);
    EXPECT_EQ(S(inside)->contact_flags.get(), row.inside_hit ? 1u : 0u);
    ASSERT_EQ(reports_.size(), 2u);
    const Report& to_point = reports_[0];
    const Report& to_shot = reports_[1];
    EXPECT_EQ(to_point.context, row.near_hit ? near : inside);
    EXPECT_EQ(to_point.words[0], 1u);
    EXPECT_EQ(to_point.words[2], Side(1));
    EXPECT_EQ(to_point.words[8], 1u);
    EXPECT_EQ(to_shot.context, shot);
    EXPECT_EQ(to_shot.words[0], 0x10u);
    EXPECT_EQ(to_shot.words[5], (row.near_hit ? 50u : 60u) << 16);
    EXPECT_EQ(to_shot.words[6], (row.near_hit ? 105u : 100u) << 16);
  }
}

}  // namespace
}  // namespace orvane::module
