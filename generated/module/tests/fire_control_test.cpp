#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "generated/module/tests/ship_fire_fixture.h"

namespace orvane::module::fire_control_test {
namespace {

constexpr uint32_t kFire = 0x10, kSpecial = 0x20, kAutoFire = 0x40;

class FireControlTest : public ShipFireTest {
 protected:
  explicit FireControlTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ShipFireTest(build) {
    ship_->burst_length = 3;
    ship_->burst_interval = 4;
    ship_->hold_countdown = 16;
    ship_->hold_gauge = 80;
    ship_->spread_reload = 0;
    ship_->hold_fire_reload = 2;
    ship_->speed = 10;
    ship_->slow_speed = 4;
    ship_->normal_speed = 10;
    ship_->speed_step = 4;
  }
  // The frames (from 0) of `inputs` on which a shot went off.
  std::vector<int> ShotFrames(const std::vector<std::pair<uint32_t, uint32_t>>& inputs) {
    std::vector<int> frames;
    for (size_t f = 0; f < inputs.size(); ++f) {
      if (!Frame(inputs[f].first, inputs[f].second).empty()) frames.push_back(static_cast<int>(f));
    }
    return frames;
  }
};

// ---- Tap fire and auto-fire ------------------------------------------------

TEST_F(FireControlTest, APressLatchesAndItsReleaseFiresTheWholeBurst) {
  // Press, hold two frames, release on frame 3, then let the burst run.
  std::vector<std::pair<uint32_t, uint32_t>> inputs = {{kFire, kFire}, {kFire, 0}, {kFire, 0}};
  for (int f = 0; f < 17; ++f) inputs.push_back({0, 0});
  EXPECT_EQ(ShotFrames(inputs), (std::vector<int>{3, 7, 11, 15}));
  EXPECT_EQ(ship_->burst_left, 0);
  EXPECT_EQ(ship_->fire_latch.get(), 0);
  EXPECT_EQ(ship_->hold_countdown, 16);  // the release restored it
}

TEST_F(FireControlTest, AReleaseRightAfterABurstShotWaitsOneFrame) {
  ship_->fire_latch = 1;
  ship_->burst_fired = 1;
  EXPECT_TRUE(Frame(0).empty());
  EXPECT_EQ(ship_->burst_left, 3);
  EXPECT_EQ(ship_->burst_countdown, 1);
  EXPECT_EQ(Frame(0).size(), 1u);
  EXPECT_EQ(ship_->burst_left, 2);
}

TEST_F(FireControlTest, AutoFirePulsesEverySecondFrameAndTheOwnPressGivesNoMore) {
  std::vector<std::pair<uint32_t, uint32_t>> inputs(8, {kAutoFire, 0});
  EXPECT_EQ(ShotFrames(inputs), (std::vector<int>{0, 2, 4, 6}));

  // A press of the player's own on a pulse frame is replaced by the pulse.
  spawns.clear();
  ship_->auto_fire_phase = 0;
  ship_->auto_fire_block = 0;
  EXPECT_EQ(Frame(kAutoFire, kFire).size(), 1u);
  EXPECT_EQ(ship_->auto_fire_pulse, 1);
  EXPECT_EQ(ship_->burst_countdown, 2);
  EXPECT_EQ(ship_->burst_fired, 1);
  EXPECT_EQ(Status().option_fire_pulse().get(), 1u);  // the pulse handed to the status
}

TEST_F(FireControlTest, AutoFireWaitsWhileThePlayersOwnFireIsServed) {
  ship_->auto_fire_block = 1;
  Status().idle_counter() = 7;
  EXPECT_TRUE(Frame(kAutoFire).empty());
  EXPECT_EQ(ship_->auto_fire_phase, 0);
  EXPECT_EQ(Status().idle_counter().get(), 7);
  EXPECT_EQ(ship_->auto_fire_block, 0);  // the burst step frees it again
}

// ---- Hold-fire mode -------------------------------------------------------

struct HoldCase {
  const char* name;
  int8_t type;
  uint32_t mode;  // the game block's mode word
  const BuildDescriptor* build = &kSelaRuzareraBuild;
};

class HoldFireTest : public FireControlTest, public ::testing::WithParamInterface<HoldCase> {
 protected:
  HoldFireTest() : FireControlTest(*GetParam().build) {}
};

TEST_P(HoldFireTest, SixteenHeldFramesEnterTheModeAndTheReleaseEndsIt) {
  const HoldCase& row = GetParam();
  ship_->ship_type = row.type;
  Game()->mode = row.mode;
  ship_->spread_offset = 9;
  ship_->spread_timer = 5;
  ship_->spread_reload = 5;
  SetUnitWord(sym::Type0OptionBlock, 628, 516, 7);
  SetUnitWord(sym::Type1OptionBlock, 3768, 544, 1);
  SetUnitWord(sym::Type3OptionBlock, 2352, 520, 1);
  SetUnitWord(sym::Type3OptionBlock, 2352, 620, 3);
  SetUnitWord(sym::Type3OptionBlock, 2352, 624, 4);

  for (int f = 0; f < 15; ++f) Run(kFire, f == 0 ? kFire : 0);
  EXPECT_EQ(ship_->hold_fire_mode, 0);
  EXPECT_EQ(ship_->hold_countdown, 1);
  EXPECT_TRUE(CallsOf(sym::StartType1Hold).empty());
  EXPECT_TRUE(CallsOf(sym::StartType3Hold).empty());

  spawns.clear();
  EXPECT_EQ(Run(kFire), 1u);
  EXPECT_EQ(ship_->hold_fire_mode, 1);
  EXPECT_EQ(ship_->hold_countdown, 0);
  EXPECT_EQ(ship_->fire_latch.get(), 0);
  // Where the first two types pair their spawners, type 0 holds as type 1.
  const bool paired = Build().fire_ship_shot == FireShipShotVersion::kPairedSpawners;
  const bool type1_hold = row.type == 1 || (paired && row.type == 0);
  EXPECT_EQ(CallsOf(sym::StartType1Hold).size(), type1_hold ? 1u : 0u);
  EXPECT_EQ(CallsOf(sym::StartType3Hold).size(), row.type == 3 ? 1u : 0u);
  if (type1_hold) {
    EXPECT_EQ(CallsOf(sym::StartType1Hold)[0].r[0], status_);
  }
  if (row.type == 3) {
    EXPECT_EQ(CallsOf(sym::StartType3Hold)[0].r[0], status_);
  }
  EXPECT_EQ(UnitWordAt(sym::Type0OptionBlock, 628, 516), row.type == 0 && !paired ? 0u : 7u);
  if (row.type == 0 && !paired) {
    EXPECT_EQ(UnitWordAt(sym::Type0OptionBlock, 628, 524), 1u);
    EXPECT_EQ(UnitWordAt(sym::Type0OptionBlock, 628, 516), 0u);
  }
  if (row.type == 2) {
    // The spread starts from the middle and the timer runs out in the
    // frame: the base holds the spread without direction bits, the paired
    // rules lower it by 3.
    EXPECT_EQ(ship_->spread_reload, 0);
    EXPECT_EQ(ship_->spread_offset.get(), paired ? -3 : 0);
  }

  // The gauge rises by 8 a held frame up to 224, the speed moves to the
  // slow speed every second frame.
  for (int f = 0; f < 20; ++f) Run(kFire);
  EXPECT_EQ(ship_->hold_gauge.get(), 224);
  EXPECT_EQ(ship_->speed.get(), 4);
  EXPECT_EQ(ship_->burst_left, 0);

  // The release: the countdown and the normal speed come back, the gauge
  // falls by 3 toward its floor.
  ClearCalls();
  Run(0);
  EXPECT_EQ(ship_->hold_fire_mode, 0);
  EXPECT_EQ(ship_->hold_countdown, 16);
  EXPECT_EQ(ship_->speed.get(), 8);
  EXPECT_EQ(ship_->hold_gauge.get(), 221);
  if (row.type == 0 && !paired) {
    EXPECT_EQ(UnitWordAt(sym::Type0OptionBlock, 628, 524), 0u);
  }
  EXPECT_EQ(UnitWordAt(sym::Type1OptionBlock, 3768, 544), type1_hold ? 0u : 1u);
  if (row.type == 3) {
    EXPECT_EQ(UnitWordAt(sym::Type3OptionBlock, 2352, 520), 0u);
    EXPECT_EQ(UnitWordAt(sym::Type3OptionBlock, 2352, 620), 0u);
    EXPECT_EQ(UnitWordAt(sym::Type3OptionBlock, 2352, 624), 0u);
    ASSERT_EQ(CallsOf(sym::PushSoundCommandE).size(), 1u);
    EXPECT_EQ(CallsOf(sym::PushSoundCommandE)[0].r[0], kPlayer);
  } else {
    EXPECT_TRUE(CallsOf(sym::PushSoundCommandE).empty());
  }
  for (int f = 0; f < 60; ++f) Run(0);
  EXPECT_EQ(ship_->hold_gauge.get(), row.mode == 0 ? 80 : 120);
  EXPECT_EQ(ship_->speed.get(), 10);
}

INSTANTIATE_TEST_SUITE_P(ShipTypes, HoldFireTest,
                         ::testing::Values(HoldCase{"Type0", 0, 0}, HoldCase{"Type1", 1, 0},
                                           HoldCase{"Type2", 2, 1}, HoldCase{"Type3InMode", 3, 1},
                                           HoldCase{"PairedType0", 0, 0, &kAmbrelRuzareraBuild},
                                           HoldCase{"PairedType2", 2, 0, &kAmbrelNormalBuild},
                                           HoldCase{"PairedType3", 3, 1, &kAmbrelRuzareraBuild}),
                         [](const auto& info) { return std::string(info.param.name); });

// What each ship type runs on the hold-fire frames: its per-frame spawners
// (type 2) and, every reload + 1 frames, its hold-fire routine.
struct HoldRoutineCase {
  const char* name;
  int8_t type;
  std::vector<CodeSymbol> every_frame;
  std::vector<CodeSymbol> on_reload;
  bool stores_every_frame;
  bool stores_on_reload;
  const BuildDescriptor* build = &kSelaRuzareraBuild;
};

class HoldRoutineTest : public FireControlTest, public ::testing::WithParamInterface<HoldRoutineCase> {
 protected:
  HoldRoutineTest() : FireControlTest(*GetParam().build) {}
};

TEST_P(HoldRoutineTest, EachTypeRunsItsHoldFireRoutineAtItsRate) {
  const HoldRoutineCase& row = GetParam();
  ship_->ship_type = row.type;
  ship_->hold_fire_mode = 1;
  ship_->spread_offset = 6;
  ship_->spread_reload = 9;
  ship_->spread_timer = 9;
  ship_->burst_left = 2;
  for (int f = 0; f < 6; ++f) {
    Status().option_shot_word() = 0;
    const std::vector<SpawnCall> calls = Frame(kFire);
    std::vector<uint32_t> expected;
    for (CodeSymbol s : row.every_frame) expected.push_back(Addr(s));
    if (f % 3 == 0) {
      for (CodeSymbol s : row.on_reload) expected.push_back(Addr(s));
    }
    std::vector<uint32_t> got;
    for (const SpawnCall& call : calls) {
      got.push_back(call.spawner);
      if (call.spawner == Addr(sym::SpawnFusedCarrierShots)) {
        EXPECT_EQ(call.heading, 6);  // the second spawner follows the spread
      } else {
        EXPECT_EQ(call.heading, 0);
      }
      if (call.spawner != Addr(sym::SceneGroup4Spawn) && call.spawner != Addr(sym::SpawnFusedCarrierShots)) {
        EXPECT_EQ(call.frame, 44);
      }
    }
    EXPECT_EQ(got, expected) << "frame " << f;
    const bool stores = row.stores_every_frame || (row.stores_on_reload && f % 3 == 0);
    EXPECT_EQ(Status().option_shot_word().get(), stores ? 1u : 0u) << "frame " << f;
    EXPECT_EQ(ship_->burst_left, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    ShipTypes, HoldRoutineTest,
    ::testing::Values(
        HoldRoutineCase{"Type0", 0, {}, {sym::SpawnSpreadShots}, true, false},
        HoldRoutineCase{"Type1", 1, {}, {sym::SpawnPulledShots}, false, true},
        HoldRoutineCase{"Type2", 2, {sym::SceneGroup4Spawn, sym::SpawnFusedCarrierShots}, {}, false, false},
        HoldRoutineCase{"Type3", 3, {}, {sym::SpawnStageObjectsB}, false, true},
        // Where the first two types pair their spawners.
        HoldRoutineCase{"PairedType0", 0, {}, {sym::SpawnPulledShots}, true, true, &kAmbrelRuzareraBuild},
        HoldRoutineCase{"PairedType1", 1, {}, {sym::SpawnPulledShots}, true, true, &kAmbrelNormalBuild},
        HoldRoutineCase{"PairedType2", 2, {sym::SceneGroup4Spawn, sym::SpawnFusedCarrierShots}, {}, false, false,
                        &kAmbrelRuzareraBuild},
        HoldRoutineCase{"PairedType3", 3, {sym::SceneGroup4Spawn, sym::SpawnFusedCarrierShots}, {}, false, true,
                        &kAmbrelRuzareraBuild}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Spread steering -------------------------------------------------------

class SpreadTest : public FireControlTest, public ::testing::WithParamInterface<SpreadCase> {
 protected:
  SpreadTest() : FireControlTest(*GetParam().build) {}
};

TEST_P(SpreadTest, TheSpreadStaysInItsTypesRange) { EXPECT_EQ(SteerSpread(GetParam()), GetParam().end); }

INSTANTIATE_TEST_SUITE_P(
    Types, SpreadTest,
    ::testing::Values(SpreadCase{"Type0LeftStopsAtMinus32", 0, false, 0x4, 0, 40, -32},
                      SpreadCase{"Type0RightStopsAt32", 0, false, 0x8, 0, 40, 32},
                      SpreadCase{"Type0BothSidesCancel", 0, false, 0xC, 5, 3, 5},
                      SpreadCase{"Type0RelaxesByThree", 0, false, 0, 10, 2, 4},
                      SpreadCase{"Type0RelaxStopsAtZero", 0, false, 0, -2, 1, 0},
                      SpreadCase{"Type0RelaxesInHoldFire", 0, true, 0x4, 7, 1, 4},
                      SpreadCase{"Type2DownStopsAtMinus8", 2, true, 0x2, 0, 10, -8},
                      SpreadCase{"Type2UpStopsAt23", 2, true, 0x1, 0, 20, 23},
                      SpreadCase{"Type2SidewaysHoldsIt", 2, true, 0x1 | 0x4, 3, 4, 3},
                      SpreadCase{"Type2OutsideHoldFireHoldsIt", 2, false, 0x1, 3, 4, 3},
                      SpreadCase{"Type1NeverSteers", 1, false, 0x4, 3, 4, 3},
                      // Where the first two types pair their spawners.
                      SpreadCase{"PairedType0DownStopsAtMinus32", 0, true, 0x8, 0, 20, -32, &kAmbrelRuzareraBuild},
                      SpreadCase{"PairedType1UpStopsAt32", 1, true, 0x4, 0, 20, 32, &kAmbrelRuzareraBuild},
                      SpreadCase{"PairedType0RelaxesByOne", 0, true, 0, 5, 2, 3, &kAmbrelRuzareraBuild},
                      SpreadCase{"PairedType1RelaxesByThreeOutside", 1, false, 0x4, 10, 2, 4, &kAmbrelNormalBuild},
                      SpreadCase{"PairedType2UpStopsAt23", 2, true, 0x1, 0, 20, 23, &kAmbrelRuzareraBuild},
                      SpreadCase{"PairedType3FallsByThreeToMinus8", 3, true, 0, 7, 20, -8, &kAmbrelRuzareraBuild}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FireControlTest, TheSpreadSteersOnlyWhenItsTimerRunsOut) {
  ship_->ship_type = 0;
  ship_->spread_reload = 2;
  ship_->spread_timer = 2;
  for (int f = 0; f < 9; ++f) Run(0x8);
  EXPECT_EQ(ship_->spread_offset.get(), 3);  // frames 2, 5 and 8
}

// ---- Special attack and special states -----------------------------------

struct SpecialCase {
  const char* name;
  uint8_t stock;
  bool other_running;
  bool pose_busy;
  bool starts;
};

class SpecialTest : public FireControlTest, public ::testing::WithParamInterface<SpecialCase> {};

TEST_P(SpecialTest, TheSpecialAttackNeedsStockAndNoAttackRunning) {
  const SpecialCase& row = GetParam();
  Poke<uint8_t>(status_ + 6, row.stock);
  if (row.other_running) Game().player(0)->end_signal = 1;
  const gp<PlayerPose> pose = PoseOf(Guest(), kPlayer);
  pose->special_frame = 9;
  if (row.pose_busy) pose->destruction = 1;
  special_starts[1] = 0;
  special_starts[2] = 0;

  EXPECT_EQ(Run(0, kSpecial), 1u);
  const auto triggers = CallsOf(sym::TriggerSpecial);
  const auto sounds = CallsOf(sym::PushSoundCommand);
  if (!row.starts) {
    EXPECT_TRUE(triggers.empty());
    EXPECT_EQ(Status()->end_signal.get(), 0u);
    EXPECT_EQ(pose->special.get(), 0);
    return;
  }
  EXPECT_EQ(Status()->end_signal.get(), 1u);
  ASSERT_EQ(triggers.size(), 4u);
  for (uint32_t t = 0; t < 4; ++t) {
    EXPECT_EQ(triggers[t].r[0], status_);
    EXPECT_EQ(triggers[t].r[1], t);
    EXPECT_EQ(triggers[t].r[2], 0u);
  }
  // Only the types that started push their sound: 0 (the first pair's) and
  // 3 (the second pair's).
  ASSERT_EQ(sounds.size(), 2u);
  EXPECT_EQ((std::vector<uint64_t>{sounds[0].r[0], sounds[0].r[1], sounds[0].r[2], sounds[0].r[3]}),
            (std::vector<uint64_t>{6, 244, 95, 254}));
  EXPECT_EQ((std::vector<uint64_t>{sounds[1].r[0], sounds[1].r[1], sounds[1].r[2], sounds[1].r[3]}),
            (std::vector<uint64_t>{6, 204, 105, 254}));
  EXPECT_EQ(pose->special.get(), row.pose_busy ? 0 : 1);
  EXPECT_EQ(pose->special_frame.get(), row.pose_busy ? 9 : 0);
  if (!row.pose_busy) {
    EXPECT_EQ(pose->special_timer.get(), 1);
    EXPECT_EQ(pose->special_reload.get(), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Rules, SpecialTest,
                         ::testing::Values(SpecialCase{"Starts", 2, false, false, true},
                                           SpecialCase{"NoStock", 0, false, false, false},
                                           SpecialCase{"OtherPlayersRuns", 2, true, false, false},
                                           SpecialCase{"PoseInDestructionKeepsItsPose", 2, false, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FireControlTest, ASpecialStateLeavesTheControlAtOnce) {
  ship_->special_state = kShipRising;
  ship_->auto_fire_pulse = 1;
  ship_->hold_countdown = 5;
  EXPECT_EQ(Run(kFire | kAutoFire, kFire | kSpecial), 0u);
  EXPECT_EQ(ship_->auto_fire_pulse, 1);
  EXPECT_EQ(ship_->hold_countdown, 5);
  EXPECT_TRUE(calls().empty());
}

// ---- The ship type's shot -------------------------------------------------

struct ShotCase {
  const char* name;
  const BuildDescriptor* build;
  int8_t type;
  std::vector<CodeSymbol> spawners;
  bool frame;  // the request carries the frame counter
  bool status_stores;
  // The record's shot flag (the fire pulse after it), and whether the
  // requests name the ship's unit in their word +32.
  uint32_t status_word = 44;
  bool names_unit = false;
};

class FireShipShotTest : public ShipFireTest, public ::testing::WithParamInterface<ShotCase> {
 protected:
  FireShipShotTest() : ShipFireTest(*GetParam().build) {}
};

TEST_P(FireShipShotTest, EachTypeFiresItsSpawnersWithTheShipsRequest) {
  const ShotCase& row = GetParam();
  ship_->ship_type = row.type;
  ship_->auto_fire_pulse = 1;
  const uint32_t flag = status_ + row.status_word, pulse = flag + 4;
  Poke<uint32_t>(pulse, 9);
  Call(sym::FireShipShot, ship_.address());
  std::vector<SpawnCall> expected;
  for (CodeSymbol s : row.spawners) expected.push_back(Shot(s, row.frame, 0, row.names_unit ? kPlayer : 0));
  EXPECT_EQ(spawns, expected);
  EXPECT_EQ(Peek<uint32_t>(flag), row.status_stores ? 1u : 0u);
  EXPECT_EQ(Peek<uint32_t>(pulse), row.status_stores ? 1u : 9u);
  // Where the stores have words of their own, the base layout's two words
  // are left alone.
  if (row.status_word != 44) {
    EXPECT_EQ(Peek<uint32_t>(Status().address() + 44), 0u);
    EXPECT_EQ(Peek<uint32_t>(Status().address() + 48), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Types, FireShipShotTest,
    ::testing::Values(
        ShotCase{"Type0", &kSelaRuzareraBuild, 0, {sym::SceneGroup2Spawn}, false, true},
        ShotCase{"Type1", &kSelaRuzareraBuild, 1, {sym::SpawnSpreadingShots}, false, true},
        ShotCase{"Type2", &kSelaRuzareraBuild, 2, {sym::SpawnFragmentingShots, sym::SpawnReleasingShots}, true,
                 false},
        ShotCase{"Type3", &kSelaRuzareraBuild, 3, {sym::SpawnStageObjectsD}, true, true},
        // The third character's status layout keeps the shot word and the
        // pulse 20 bytes further, at +64 and +68.
        ShotCase{"PairedType0", &kAmbrelRuzareraBuild, 0, {sym::SceneGroup2Spawn, sym::SpawnSpreadingShots}, false,
                 true, 64},
        ShotCase{"PairedType1", &kAmbrelNormalBuild, 1, {sym::SpawnSpreadingShots}, false, true, 64},
        ShotCase{"PairedType2FiresNothing", &kAmbrelRuzareraBuild, 2, {}, false, false, 64},
        ShotCase{"PairedType3", &kAmbrelRuzareraBuild, 3, {sym::SpawnFragmentingShots, sym::SpawnReleasingShots},
                 false, true, 64},
        // The slot units' shot is their side object's kind effect: the
        // requests name the unit, and the stores go to the record's unit
        // words; kind 3 makes only the stores.
        ShotCase{"SlotUnitType1", &kSelaNormalBuild, 1, {sym::SpawnSpreadingShots}, false, true, 52, true},
        ShotCase{"SlotUnitType3StoresOnly", &kSelaNormalBuild, 3, {}, false, true, 52, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The unit a request names -----------------------------------------------

// Where the player's two units share one record, each unit's requests name
// it in word +32, from which its spreading and fused carrier shots take
// their group; elsewhere nothing writes that word. Ship type 1 fires its
// spreading shot on a tap, type 2 its fused carrier shot on every hold-fire
// frame.
class RequestUnitTest
    : public FireControlTest,
      public ::testing::WithParamInterface<std::tuple<const BuildDescriptor*, uint32_t, int8_t>> {
 protected:
  RequestUnitTest() : FireControlTest(*std::get<0>(GetParam())) {}
};

TEST_P(RequestUnitTest, EachUnitsShotsNameItsGroup) {
  const auto [build, unit, type] = GetParam();
  ship_->player = static_cast<uint8_t>(unit);
  ship_->ship_type = type;
  CodeSymbol spawner = sym::SpawnSpreadingShots;
  if (type == 1) {
    Run(kFire, kFire);  // a tap: the press, or where it latches its release, fires
    Run(0);
  } else {
    spawner = sym::SpawnFusedCarrierShots;
    ship_->hold_fire_mode = 1;
    Run(kFire);
  }
  std::vector<uint32_t> units;
  for (const SpawnCall& call : spawns) {
    if (call.spawner == Addr(spawner)) units.push_back(call.unit);
  }
  const bool slot_units = std::string(build->library) == "orvane_sela_normal";
  EXPECT_EQ(units, std::vector<uint32_t>{slot_units ? unit : 0u});
}

INSTANTIATE_TEST_SUITE_P(Libraries, RequestUnitTest,
                         ::testing::Combine(::testing::ValuesIn(AllBuilds()), ::testing::Values(0u, 1u),
                                            ::testing::Values(int8_t{1}, int8_t{2})),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param)->library).substr(7) + "_Unit" +
                                  std::to_string(std::get<1>(info.param)) + "_Type" +
                                  std::to_string(std::get<2>(info.param));
                         });

// ---- A row per library -----------------------------------------------------

class FireControlBuildTest : public FireControlTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  FireControlBuildTest() : FireControlTest(*GetParam()) {}
};

TEST_P(FireControlBuildTest, EachLibraryServesATapItsWay) {
  const std::string library = GetParam()->library;
  const bool unlatched = library.find("vostik") != std::string::npos;
  EXPECT_NE(ThisImage().RoutineOf(sym::PlayerInputAndFire), nullptr);
  EXPECT_NE(ThisImage().RoutineOf(sym::FireShipShot), nullptr);

  // Press on frame 0, release on frame 2: with the latch the burst starts
  // at the release, without it at the press.
  std::vector<std::pair<uint32_t, uint32_t>> inputs = {{kFire, kFire}, {kFire, 0}};
  for (int f = 0; f < 12; ++f) inputs.push_back({0, 0});
  EXPECT_EQ(ShotFrames(inputs), unlatched ? (std::vector<int>{0, 4, 8, 12}) : (std::vector<int>{2, 6, 10}));
  EXPECT_EQ(ship_->fire_latch.get(), 0);

  // An auto-fire pulse on a latched frame: the latched control takes it for
  // the latch's release and waits; without a latch it fires at once.
  ship_->fire_latch = 1;
  ship_->auto_fire_phase = 0;
  EXPECT_EQ(Frame(kAutoFire).size(), unlatched ? 1u : 0u);
  EXPECT_EQ(ship_->burst_countdown, 2);
  EXPECT_EQ(ship_->fire_latch.get(), unlatched ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Libraries, FireControlBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module::fire_control_test
