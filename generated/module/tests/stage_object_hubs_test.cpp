// The stage-object hubs: the order both hubs take the eighteen units in,
// each side's drift, the hit score award's rows, the table routines, and a
// row per library.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "generated/module/objects/game_block.h"
#include "generated/module/players/shot_units.h"
#include "generated/module/tests/shot_fixture.h"

namespace orvane::module::stage_object_hubs_test {
namespace {

// Drives the two hubs, reset and per-frame step, inside a guest image and judges them by the log
// of called routines and the guest memory they leave. Unit routines are registered as recorders,
// so a hub's order is read by filtering the log down to the expected members and comparing whole
// sequences. Memory is filled with marker values before a call, so a cleared or copied word can be
// told from an untouched one. The hit score rows use the same recording to read the points handed
// on. The last two suites repeat the frame hub and the registrations for each build, because block
// offsets and the presence of unit D differ between libraries.
constexpr uint32_t kUnitCSize = 21152;
constexpr uint32_t kUnitDSize = 5296;

class StageObjectHubTest : public ShotUnitTest {
 protected:
  // The default build serves the plain tests, which need a constructor without arguments; the
  // per-library suite passes its own.
  explicit StageObjectHubTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ShotUnitTest(build) {}

  // The recorded calls that went to `members`, in order.
  std::vector<uint32_t> MemberCalls(const std::vector<CodeSymbol>& members) {
    // The set only filters. The log's order and repeats survive, so a member called twice or out
    // of place makes the comparison with AddressesOf fail.
    std::set<uint32_t> wanted;
    for (CodeSymbol s : members) wanted.insert(Addr(s));
    std::vector<uint32_t> calls;
    for (uint32_t a : CalledAddresses()) {
      if (wanted.count(a) != 0) calls.push_back(a);
    }
    return calls;
  }
  std::vector<uint32_t> AddressesOf(const std::vector<CodeSymbol>& symbols) {
    std::vector<uint32_t> addresses;
    for (CodeSymbol s : symbols) addresses.push_back(Addr(s));
    return addresses;
  }
  // The guest word is read unsigned; the cast lets a drift to the negative side compare as a
  // signed number.
  int32_t SideStep(uint32_t side) { return static_cast<int32_t>(WordAt(sym::SideStepX, side)); }
  gp<ShotSlot> UnitDSlot(uint32_t side, uint32_t index) {
    return ShotGroupOf(Guest(), kStageUnitDShape, side).slot(index);
  }
};

// ---- The reset hub ---------------------------------------------------------

TEST_F(StageObjectHubTest, TheResetTakesTheUnitsInHubOrderAndEmptiesUnitsDBCAndA) {
  for (CodeSymbol s : LeadingResets()) RegisterRoutine(ThisImage(), s);
  // Unit D's reset runs as the last of the leading ones returns: its table
  // is filled there and found reset; units B and C are emptied next, and
  // unit A's reset fills its ramp tables last.
  RegisterRoutine(ThisImage(), sym::SceneGroup3Setup, [this](PPCContext&, uint8_t*) {
    // Filling the table inside this routine, not before the hub call, ties down the order: a unit
    // D reset that ran earlier would leave 0xABABABAB in the word checked below.
    for (uint32_t i = 0; i < kUnitDSize; i += 4) Poke<uint32_t>(Addr(sym::StageUnitDTable) + i, 0xABABABAB);
  });
  const ShotGroup unit_b = ShotGroupOf(Guest(), kStageUnitBShape, 1);
  unit_b.slot(2)->state = kShotFlying;
  unit_b.in_use() = 3;
  // The bound is inclusive on purpose: it marks the 5288 words of the table and one more at offset
  // 21152. That last word must keep its marker, which shows that the reset stops at the table's
  // end.
  for (uint32_t i = 0; i <= kUnitCSize; i += 4) Poke<uint32_t>(Addr(sym::StageUnitCTable) + i, 0xCDCDCDCD);
  SetWord(sym::StageUnitARampB, 0xEEEEEEEE, 64);
  // Both sides start nonzero and different, so clearing just one of them would show.
  SetWord(sym::SideStepX, 7, 0);
  SetWord(sym::SideStepX, 9, 1);

  Call(sym::ResetStageObjects);

  EXPECT_EQ(MemberCalls(LeadingResets()), AddressesOf(LeadingResets()));
  EXPECT_EQ(WordAt(sym::StageUnitDTable, 1), 0u);
  EXPECT_EQ(unit_b.slot(2)->state, kShotFree);
  EXPECT_EQ(unit_b.in_use().get(), 0);
  for (uint32_t i = 0; i < kUnitCSize; i += 4) ASSERT_EQ(Peek<uint32_t>(Addr(sym::StageUnitCTable) + i), 0u) << i;
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::StageUnitCTable) + kUnitCSize), 0xCDCDCDCDu);
  // This asks only that the reset rewrote the ramp word, not which value it put there.
  EXPECT_NE(WordAt(sym::StageUnitARampB, 64), 0xEEEEEEEEu);
  EXPECT_EQ(SideStep(0), 0);
  EXPECT_EQ(SideStep(1), 0);
}

TEST_F(StageObjectHubTest, TheReleaseTakesTheFourSceneGroupsInItsOrderAndClearsTheDrift) {
  // The groups are released as 2, 1, 4, 3, not in numeric order. The one list both registers the
  // recorders and gives the expected sequence.
  const std::vector<CodeSymbol> releases = {sym::SceneGroup2Release, sym::SceneGroup1Release,
                                            sym::SceneGroup4Release, sym::SceneGroup3Release};
  for (CodeSymbol s : releases) RegisterRoutine(ThisImage(), s);
  SetWord(sym::SideStepX, 7, 0);
  SetWord(sym::SideStepX, 9, 1);
  Call(sym::ReleaseSceneHelperLists);
  EXPECT_EQ(MemberCalls(releases), AddressesOf(releases));
  EXPECT_EQ(SideStep(0), 0);
  EXPECT_EQ(SideStep(1), 0);
}

// ---- The table routines ----------------------------------------------------

TEST_F(StageObjectHubTest, TheTableRoutinesSetAnEntrysRoutineAfreshAndARecordsWord160) {
  const gp<ShotSlot> slot(Alloc(164));
  // Raised beforehand so that the 0 read after the call shows that setting the routine also clears
  // the started mark.
  slot->started = 1;
  Call(sym::SetEntryRoutine, slot.address(), 0x88123A60u);
  EXPECT_EQ(slot->routine.get(), 0x88123A60u);
  EXPECT_EQ(slot->started, 0);
  const uint32_t record = Alloc(168);
  Call(sym::StoreWordAt160, record, 0x1234u);
  EXPECT_EQ(Peek<uint32_t>(record + 160), 0x1234u);
  // The neighbours on both sides must still read 0, so the store is exactly one word wide and
  // lands at offset 160.
  EXPECT_EQ(Peek<uint32_t>(record + 156), 0u);
  EXPECT_EQ(Peek<uint32_t>(record + 164), 0u);
}

// ---- The hit score ---------------------------------------------------------

struct AwardCase {
  const char* name;
  uint32_t level;
  // Without an entry the report carries address 0; with an entry but no shape, the entry's shape
  // word at offset 28 is not filled in.
  bool entry, shape;
  uint32_t tag, copy_word;
  uint32_t points;       // 0: nothing awarded
  uint32_t shape_copy;   // the shape's copy word after the award
};
class HitScoreAwardTest : public StageObjectHubTest, public ::testing::WithParamInterface<AwardCase> {
 protected:
  // Both award routines run the module's code while AddScore is a recorder, so the award is read
  // from its arguments: the player first, then the points.
  HitScoreAwardTest() {
    UseModuleRoutine(sym::AwardHitScore);
    UseModuleRoutine(sym::AwardScoreWithEffect);
    RegisterRoutine(ThisImage(), sym::AddScore);
  }
};

TEST_P(HitScoreAwardTest, TheOtherPartysFirstShapeDecidesTheAward) {
  const AwardCase& row = GetParam();
  // A nonzero old value tells a shape whose copy word was left alone (0x55) from one that was
  // written.
  constexpr uint32_t kOldCopy = 0x55;
  uint32_t entry = 0, shape = 0;
  if (row.entry) {
    entry = Alloc(40);
    Poke<uint32_t>(entry + 24, row.copy_word);
    if (row.shape) {
      shape = Alloc(100);
      Poke<uint32_t>(shape + 28, row.tag);
      Poke<uint32_t>(shape + 64, kOldCopy);
      Poke<uint32_t>(entry + 28, shape);
    }
  }
  const uint32_t report = Words({0, 5, 0, entry});
  // The stage-control objects' award is the same routine here.
  for (CodeSymbol award : {sym::AwardHitScore, sym::AwardScoreWithEffect}) {
    // The log is not cleared between the two award routines, so each is judged by how far it grew.
    const size_t before = CallsOf(sym::AddScore).size();
    // The first award may have overwritten the copy word with 0x99; without putting it back the
    // second would pass without copying anything.
    if (shape != 0) Poke<uint32_t>(shape + 64, kOldCopy);
    Call(award, report, player_, row.level);
    const auto awards = CallsOf(sym::AddScore);
    if (row.points == 0) {
      EXPECT_EQ(awards.size(), before);
    } else {
      ASSERT_EQ(awards.size(), before + 1);
      EXPECT_EQ(awards.back().r[0], player_);
      EXPECT_EQ(awards.back().r[1], row.points);
    }
    if (shape != 0) {
      EXPECT_EQ(Peek<uint32_t>(shape + 64), row.shape_copy);
    }
  }
}

// An untagged shape earns 10 * (level + 1): level 0 gives 10, level 3 gives 40, and level 255
// gives 2560, so the sum does not wrap at a byte. A nonzero tag stops the points but not the copy,
// and a copy word of 0 leaves the shape's old one in place.
INSTANTIATE_TEST_SUITE_P(
    Rows, HitScoreAwardTest,
    ::testing::Values(AwardCase{"LevelZero", 0, true, true, 0, 0, 10, 0x55},
                      AwardCase{"LevelThree", 3, true, true, 0, 0, 40, 0x55},
                      AwardCase{"LevelTopByte", 255, true, true, 0, 0, 2560, 0x55},
                      AwardCase{"CopyWordReachesAnUntaggedShape", 1, true, true, 0, 0x99, 20, 0x99},
                      AwardCase{"NoOtherEntry", 3, false, false, 0, 0, 0, 0},
                      AwardCase{"NoShape", 3, true, false, 0, 0x99, 0, 0},
                      AwardCase{"TaggedShapeTakesTheCopyWordOnly", 3, true, true, 1, 0x99, 0, 0x99},
                      AwardCase{"TaggedShapeWithoutCopyWord", 3, true, true, 7, 0, 0, 0x55}),
    [](const ::testing::TestParamInfo<AwardCase>& info) { return std::string(info.param.name); });

// ---- A row per library: the frame hub, the drift and what is registered ----

struct DriftCase {
  const char* name;
  // Both arrays are indexed by side, so {kUnit, 0} in move_x moves side 0 alone.
  int32_t move_x[2], move_y[2];
  int32_t drift[2];
};
constexpr int32_t kDrift = 3 * kUnit;

class StageObjectHubBuildTest : public StageObjectHubTest,
                                public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // GetParam is static in googletest, so it can already be used here, while the base classes are
  // still being constructed.
  StageObjectHubBuildTest() : StageObjectHubTest(*GetParam()) {
    const std::string library = GetParam()->library;
    sela_ = library.find("sela") != std::string::npos;
    ambrel_ = library.find("ambrel") != std::string::npos;
    // Unit D is stepped in neither ambrel library nor in orvane_sela_normal; this flag decides
    // whether its probe is expected.
    unit_d_ = !ambrel_ && library != "orvane_sela_normal";
  }

  // The drift words as each library lays them out: the index in the fixed
  // game block, the table in the block the player's word names, the
  // player's movement words.
  void SetDriftWords(const DriftCase& row) {
    const uint32_t fixed = Addr(sym::PlayerBlock);
    const uint32_t index_word = sela_ ? 204 : 200;
    constexpr uint32_t kIndex = 2;
    Poke<uint32_t>(fixed + index_word, kIndex);
    const uint32_t table_block = Alloc(512);
    // The table starts one word after the index, so index 2 lands at 204 + 4 + 8 = 216 in the sela
    // libraries and at 212 in the others.
    Poke<int32_t>(table_block + index_word + 4 + 4 * kIndex, kDrift);
    const uint32_t moves = GetParam()->player_position + 8, block_word = GetParam()->player_game_block;
    for (uint32_t side = 0; side < 2; ++side) {
      // Side 0 resolves to player_block_a and side 1 to player_block_b. Both get the same table
      // block, so two still sides drift alike.
      const uint32_t status = fixed + GetParam()->player_block_a +
                              side * (GetParam()->player_block_b - GetParam()->player_block_a);
      Poke<int32_t>(status + moves, row.move_x[side]);
      Poke<int32_t>(status + moves + 4, row.move_y[side]);
      Poke<uint32_t>(status + block_word, table_block);
    }
  }

  bool sela_ = false, ambrel_ = false, unit_d_ = false;
};

TEST_P(StageObjectHubBuildTest, TheFrameHubDriftsEachStillSideThenStepsTheUnitsInHubOrder) {
  // Any nonzero movement on either axis stops that side's drift, whatever its sign and however
  // small: BothMove uses -1 sideways and 1 vertically. The other side is not affected.
  static const DriftCase kRows[] = {
      {"BothStill", {0, 0}, {0, 0}, {kDrift, kDrift}},
      {"Side0MovesSideways", {kUnit, 0}, {0, 0}, {0, kDrift}},
      {"Side1MovesUp", {0, 0}, {0, -kUnit}, {kDrift, 0}},
      {"BothMove", {-1, 0}, {0, 1}, {0, 0}},
  };
  std::vector<CodeSymbol> members = LeadingSteps();
  for (CodeSymbol s : members) RegisterRoutine(ThisImage(), s);
  // Units D, B, C and A are stepped in their places: a live shot of each
  // whose routine is a probe.
  int32_t drift_seen[2] = {-1, -1};
  // Reading the drift from inside a step, not after the hub returns, shows that the hub sets it
  // before this unit is stepped.
  RegisterRoutine(ThisImage(), sym::SceneGroup2Update, [&](PPCContext&, uint8_t*) {
    drift_seen[0] = SideStep(0);
    drift_seen[1] = SideStep(1);
  });
  // Each unit gets its own probe address so the log can tell them apart. The shots are set up once
  // for the four rows, so they must still be live after every frame.
  const uint32_t probe = NewRoutine([](PPCContext& ctx, uint8_t*) { ctx.r3 = 1; });
  if (unit_d_) Call(sym::ResetStageUnitD);
  const ShotGroup group = ShotGroupOf(Guest(), kStageUnitDShape, 0);
  group.slot(3)->state = kShotFlying;
  group.slot(3)->routine = probe;
  group.in_use() = 1;
  const uint32_t probe_b = NewRoutine([](PPCContext& ctx, uint8_t*) { ctx.r3 = 1; });
  Call(sym::ResetStageUnitB);
  const ShotGroup group_b = ShotGroupOf(Guest(), kStageUnitBShape, 1);
  group_b.slot(0)->state = kShotFlying;
  group_b.slot(0)->routine = probe_b;
  group_b.in_use() = 1;
  const uint32_t probe_c = NewRoutine([](PPCContext& ctx, uint8_t*) { ctx.r3 = 1; });
  // Unit C's groups are laid out differently in some libraries; the shot must be placed through
  // the matching shape, or the step would not find it where it looks.
  const bool wide_c = GetParam()->stage_unit_c == StageUnitCVersion::kWideGroups;
  const ShotGroup group_c = ShotGroupOf(Guest(), wide_c ? kWideStageUnitCShape : kStageUnitCShape, 5);
  group_c.slot(1)->state = kShotFlying;
  group_c.slot(1)->routine = probe_c;
  group_c.in_use() = 1;
  const uint32_t probe_a = NewRoutine([](PPCContext& ctx, uint8_t*) { ctx.r3 = 1; });
  Call(sym::ResetStageUnitA);
  const ShotGroup group_a = ShotGroupOf(Guest(), kStageUnitAShape, 0);
  group_a.slot(2)->state = kShotFlying;
  group_a.slot(2)->routine = probe_a;
  group_a.in_use() = 1;

  std::vector<uint32_t> expected = AddressesOf(members);
  if (unit_d_) expected.push_back(probe);
  expected.push_back(probe_b);
  expected.push_back(probe_c);
  expected.push_back(probe_a);
  for (const DriftCase& row : kRows) {
    SetDriftWords(row);
    // Setup calls and earlier rows are already in the log, so only the calls from this index on
    // belong to the row.
    const size_t before = CalledAddresses().size();
    Call(sym::StepStageObjects);
    const std::vector<uint32_t> called = CalledAddresses();
    std::vector<uint32_t> seen;
    for (size_t k = before; k < called.size(); ++k) {
      const uint32_t a = called[k];
      // The probes are watched even when not expected: unit D's shot is placed in every library,
      // so a call to it where unit_d_ is false adds an address and fails the row. Other calls made
      // within the hub are dropped.
      const bool probed = a == probe || a == probe_b || a == probe_c || a == probe_a;
      if (probed || std::find(expected.begin(), expected.end(), a) != expected.end()) seen.push_back(a);
    }
    EXPECT_EQ(seen, expected) << row.name;
    EXPECT_EQ(drift_seen[0], row.drift[0]) << row.name;
    EXPECT_EQ(drift_seen[1], row.drift[1]) << row.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, StageObjectHubBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

class HubRegistrationTest : public ModuleTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  HubRegistrationTest() : ModuleTest(*GetParam()) {}
};

TEST_P(HubRegistrationTest, EachLibraryRegistersTheAwardAndUnitDItsWay) {
  const std::string library = GetParam()->library;
  // The same split as unit_d_ in the frame hub suite.
  const bool shared = library.find("ambrel") == std::string::npos && library != "orvane_sela_normal";
  EXPECT_NE(ThisImage().RoutineOf(sym::AwardHitScore), nullptr);
  EXPECT_NE(ThisImage().RoutineOf(sym::AwardScoreWithEffect), nullptr);
  for (CodeSymbol s : {sym::StepStageUnitD, sym::SpawnStageObjectsD, sym::StartStageObjectD, sym::FlyStageObjectD,
                       sym::DrawStageObjectDFlash, sym::HitStageObjectD, sym::BreakStageObjectD}) {
    // Checked both ways: these routines must be registered where the unit is shared and must be
    // absent elsewhere.
    EXPECT_EQ(ThisImage().RoutineOf(s) != nullptr, shared);
  }
  // Unit D's reset belongs to this list, not the one above: it is registered in every library,
  // even where the unit's step is not.
  for (CodeSymbol s : {sym::ResetStageUnitD, sym::ResetStageObjects, sym::StepStageObjects, sym::SetEntryRoutine,
                       sym::StoreWordAt160, sym::ReleaseSceneHelperLists}) {
    EXPECT_NE(ThisImage().RoutineOf(s), nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, HubRegistrationTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module::stage_object_hubs_test
