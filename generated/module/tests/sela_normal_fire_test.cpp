// The first character's normal module's fire control and destruction:
// its 12-frame hold countdown, each ship type's hold start and end, the
// wider spread, the extra button and the destruction's raised kinds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/module/objects/creation_words.h"
#include "generated/module/tests/ship_fire_fixture.h"

namespace orvane::module::sela_normal_fire_test {
namespace {

// Both are pad masks. Run takes the held bits first and the newly pressed bits second, so
// Run(kFire, 0) is a button kept down and Run(kFire, kFire) the frame in which it goes down.
constexpr uint32_t kFire = 0x10, kExtraButton = 0x80;
// These sizes go with every unit-word access to the type-0 and type-3 option blocks. The type-1
// block has no constant here because its size comes from the build descriptor through Type1Size().
constexpr uint32_t kType0Size = 628, kType3Size = 2352;
const BuildDescriptor* const kSela = &kSelaNormalBuild;

class SelaFireTest : public ShipFireTest {
 protected:
  // StartHoldFireUnit gets a recording double, so its calls can be counted through CallsOf. Two of
  // the numbers set here carry later expectations: the countdown of 12 is why the hold test runs
  // 11 frames and then one more, and the reload of 2 is why the routine test expects shots on
  // every third frame.
  explicit SelaFireTest(const BuildDescriptor& build = kSelaNormalBuild) : ShipFireTest(build) {
    RegisterRoutine(ThisImage(), sym::StartHoldFireUnit);
    ship_->hold_countdown = 12;
    ship_->hold_fire_reload = 2;
    ship_->speed = 10;
    ship_->slow_speed = 4;
    ship_->normal_speed = 10;
    ship_->speed_step = 4;
  }
  uint32_t Type1Size() const { return Build().type1_option_block_size; }
};

// ---- Hold-fire start and end ----------------------------------------------

struct HoldCase {
  const char* name;
  int8_t type;
  bool type0_unit;      // types 0 and 1 hold the type-0 options
  bool own_unit;        // types 2 and 3 start the module's own unit
  bool ends_type3_unit; // type 2's release ends the type-3 options' hold
};

class SelaHoldTest : public SelaFireTest, public ::testing::WithParamInterface<HoldCase> {};

TEST_P(SelaHoldTest, TwelveHeldFramesEnterTheModeAndTheReleaseEndsIt) {
  const HoldCase& row = GetParam();
  // The further unit start of ship types 2 and 3 is not described under its
  // name.
  if (row.own_unit) ExpectKnownUnreached(sym::StartHoldFireUnit);
  ship_->ship_type = row.type;
  // The option words start at nonzero values so that a clear shows. A word that keeps its 7, 1, 3,
  // 4 or 5 was not touched for this ship type, and one that reads 0 was cleared by entering the
  // mode or by the release.
  SetUnitWord(sym::Type0OptionBlock, kType0Size, 516, 7);
  SetUnitWord(sym::Type1OptionBlock, Type1Size(), 544, 1);
  SetUnitWord(sym::Type3OptionBlock, kType3Size, 520, 1);
  SetUnitWord(sym::Type3OptionBlock, kType3Size, 620, 3);
  SetUnitWord(sym::Type3OptionBlock, kType3Size, 624, 4);
  TailOf(ship_)->hold_unit_word = 5;

  // Eleven held frames take the countdown from 12 to 1, one short of the mode. The pressed bit is
  // given in the first frame only, so the later frames count on the held bit alone.
  for (int f = 0; f < 11; ++f) Run(kFire, f == 0 ? kFire : 0);
  EXPECT_EQ(ship_->hold_fire_mode, 0);
  EXPECT_EQ(ship_->hold_countdown, 1);
  EXPECT_TRUE(CallsOf(sym::StartHoldFireUnit).empty());
  EXPECT_EQ(UnitWordAt(sym::Type0OptionBlock, kType0Size, 516), 7u);

  // The spread is set just before the twelfth frame so that one frame tells the two paths apart:
  // types 2 and 3 drop it to 0, while types 0 and 1 enter the mode and relax it in that same
  // frame, 9 - 3 = 6.
  ship_->spread_offset = 9;
  ship_->spread_timer = 5;
  ship_->spread_reload = 5;
  EXPECT_EQ(Run(kFire), 1u);
  EXPECT_EQ(ship_->hold_fire_mode, 1);
  EXPECT_EQ(ship_->hold_countdown, 0);
  EXPECT_EQ(ship_->fire_latch.get(), 0);
  EXPECT_TRUE(CallsOf(sym::StartType1Hold).empty());
  EXPECT_TRUE(CallsOf(sym::StartType3Hold).empty());
  // Word 524 becomes 1 and word 516 is emptied when types 0 and 1 enter the mode. For types 2 and
  // 3 the block stays as it was, with 524 at 0 and 516 at 7.
  EXPECT_EQ(UnitWordAt(sym::Type0OptionBlock, kType0Size, 524), row.type0_unit ? 1u : 0u);
  EXPECT_EQ(UnitWordAt(sym::Type0OptionBlock, kType0Size, 516), row.type0_unit ? 0u : 7u);
  const auto starts = CallsOf(sym::StartHoldFireUnit);
  ASSERT_EQ(starts.size(), row.own_unit ? 1u : 0u);
  if (row.own_unit) {
    EXPECT_EQ(starts[0].r[0], kPlayer);
    EXPECT_EQ(ship_->spread_offset.get(), 0);
    EXPECT_EQ(ship_->spread_timer, 0);
    EXPECT_EQ(ship_->spread_reload, 0);
    EXPECT_EQ(TailOf(ship_)->hold_unit_word.get(), 0u);
  } else {
    // The spread is kept, and relaxes by 3 in the mode.
    EXPECT_EQ(ship_->spread_offset.get(), 6);
    EXPECT_EQ(ship_->spread_reload, 5);
    EXPECT_EQ(TailOf(ship_)->hold_unit_word.get(), 5u);
  }

  // Clearing the recorded calls here limits the sound check below to what the release frame itself
  // pushes.
  ClearCalls();
  Run(0);
  EXPECT_EQ(ship_->hold_fire_mode, 0);
  EXPECT_EQ(ship_->hold_countdown, 12);
  EXPECT_EQ(UnitWordAt(sym::Type0OptionBlock, kType0Size, 524), 0u);
  EXPECT_EQ(UnitWordAt(sym::Type1OptionBlock, Type1Size(), 544), 1u);  // never the type-1 options
  const bool ended = row.ends_type3_unit;
  // Type 2's release clears all three words of the type-3 block and pushes one sound for the
  // player. Type 3 starts the same own unit but leaves these words alone on release, which is why
  // the case carries a separate flag for it.
  EXPECT_EQ(UnitWordAt(sym::Type3OptionBlock, kType3Size, 520), ended ? 0u : 1u);
  EXPECT_EQ(UnitWordAt(sym::Type3OptionBlock, kType3Size, 620), ended ? 0u : 3u);
  EXPECT_EQ(UnitWordAt(sym::Type3OptionBlock, kType3Size, 624), ended ? 0u : 4u);
  const auto sounds = CallsOf(sym::PushSoundCommandE);
  ASSERT_EQ(sounds.size(), ended ? 1u : 0u);
  if (ended) {
    EXPECT_EQ(sounds[0].r[0], kPlayer);
  }

  // The countdown starts over from 12 after a release.
  for (int f = 0; f < 11; ++f) Run(kFire);
  EXPECT_EQ(ship_->hold_fire_mode, 0);
  // This is the twelfth frame of the second hold. The mode had to be still off one frame earlier,
  // so a countdown restarted from any value but 12 fails one of the two checks.
  Run(kFire);
  EXPECT_EQ(ship_->hold_fire_mode, 1);
}

INSTANTIATE_TEST_SUITE_P(ShipTypes, SelaHoldTest,
                         ::testing::Values(HoldCase{"Type0", 0, true, false, false},
                                           HoldCase{"Type1", 1, true, false, false},
                                           HoldCase{"Type2", 2, false, true, true},
                                           HoldCase{"Type3", 3, false, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// What each ship type runs on the hold-fire frames: the base's routines,
// with the status stores in the record's unit words (+52, +56), which the
// unit step clears every frame; the base layout's words there are the miss
// count and the word after it, which the fire control leaves alone.
struct HoldRoutineCase {
  const char* name;
  int8_t type;
  // Expected spawners, in call order. In a frame the every-frame list comes first and the reload
  // list is appended to it, and the comparison is ordered, so type 2 must call SceneGroup4Spawn
  // before SpawnFusedCarrierShots.
  std::vector<CodeSymbol> every_frame;
  std::vector<CodeSymbol> on_reload;
  bool stores_every_frame;
  bool stores_on_reload;
};

class SelaHoldRoutineTest : public SelaFireTest, public ::testing::WithParamInterface<HoldRoutineCase> {};

TEST_P(SelaHoldRoutineTest, EachTypeRunsItsHoldFireRoutineAtItsRate) {
  const HoldRoutineCase& row = GetParam();
  ship_->ship_type = row.type;
  // The mode is set directly, which skips the twelve-frame countdown. With the pulse at 0 the very
  // first frame is a reload frame, and the pattern tested below depends on that.
  ship_->hold_fire_mode = 1;
  ship_->auto_fire_pulse = 0;
  constexpr uint32_t kShotFlag = 52, kFirePulse = 56, kMissCount = 44;
  for (int f = 0; f < 6; ++f) {
    // Both words are reset in each frame to values a store would change: the store writes 1 over
    // the 0 and 0 over the 9. A store left from an earlier frame therefore cannot pass for one of
    // this frame.
    Poke<uint32_t>(status_ + kShotFlag, 0);
    Poke<uint32_t>(status_ + kFirePulse, 9);
    std::vector<uint32_t> expected;
    for (CodeSymbol s : row.every_frame) expected.push_back(Addr(s));
    // With a reload of 2 the pulse runs out every third frame, so among the six frames 0 to 5 only
    // frames 0 and 3 reload.
    const bool reload = f % 3 == 0;
    if (reload) {
      for (CodeSymbol s : row.on_reload) expected.push_back(Addr(s));
    }
    std::vector<uint32_t> got;
    for (const SpawnCall& call : Frame(kFire)) {
      got.push_back(call.spawner);
      EXPECT_EQ(call.unit, kPlayer) << "frame " << f;  // the requests name the unit
    }
    EXPECT_EQ(got, expected) << "frame " << f;
    // Storing does not follow spawning. Type 0 spawns on reload frames only but stores in every
    // frame, types 1 and 3 store just when they reload, and type 2 spawns in every frame without
    // storing.
    const bool stores = row.stores_every_frame || (row.stores_on_reload && reload);
    EXPECT_EQ(Peek<uint32_t>(status_ + kShotFlag), stores ? 1u : 0u) << "frame " << f;
    EXPECT_EQ(Peek<uint32_t>(status_ + kFirePulse), stores ? 0u : 9u) << "frame " << f;
    EXPECT_EQ(Peek<uint32_t>(status_ + kMissCount), 0u) << "frame " << f;
  }
}

INSTANTIATE_TEST_SUITE_P(
    ShipTypes, SelaHoldRoutineTest,
    ::testing::Values(HoldRoutineCase{"Type0", 0, {}, {sym::SpawnSpreadShots}, true, false},
                      HoldRoutineCase{"Type1", 1, {}, {sym::SpawnPulledShots}, false, true},
                      HoldRoutineCase{"Type2", 2, {sym::SceneGroup4Spawn, sym::SpawnFusedCarrierShots}, {}, false,
                                      false},
                      HoldRoutineCase{"Type3", 3, {}, {sym::SpawnStageObjectsB}, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Spread steering -------------------------------------------------------

class SelaSpreadTest : public SelaFireTest, public ::testing::WithParamInterface<SpreadCase> {
 protected:
  // GetParam() can be used this early because googletest sets the parameter before it constructs
  // the fixture. The base needs the build at construction.
  SelaSpreadTest() : SelaFireTest(*GetParam().build) {}
};

TEST_P(SelaSpreadTest, TheSpreadStaysInItsTypesRange) { EXPECT_EQ(SteerSpread(GetParam()), GetParam().end); }

// Each case gives the type, whether hold fire is on, the held bits, the starting spread, the
// frames to run and the spread expected at the end. Thirty steps of 2 would reach 60, so the 48
// shows the limit at work. With the trailing 2, nine frames hold only three steps, which gives 6.
INSTANTIATE_TEST_SUITE_P(
    Types, SelaSpreadTest,
    ::testing::Values(SpreadCase{"Type0LeftStepsByTwo", 0, false, 0x4, 0, 1, -2, kSela},
                      SpreadCase{"Type0LeftStopsAtMinus48", 0, false, 0x4, 0, 30, -48, kSela},
                      SpreadCase{"Type1RightStepsByTwo", 1, false, 0x8, 0, 1, 2, kSela},
                      SpreadCase{"Type1RightStopsAt48", 1, false, 0x8, 0, 30, 48, kSela},
                      SpreadCase{"Type0BothSidesCancel", 0, false, 0xC, 5, 3, 5, kSela},
                      SpreadCase{"Type1RelaxesByThree", 1, false, 0, 10, 2, 4, kSela},
                      SpreadCase{"Type0RelaxStopsAtZero", 0, false, 0, -2, 1, 0, kSela},
                      SpreadCase{"Type0SteersOnlyAsItsTimerRunsOut", 0, false, 0x8, 0, 9, 6, kSela, 2},
                      SpreadCase{"Type0RelaxesInHoldFire", 0, true, 0x4, 7, 1, 4, kSela},
                      SpreadCase{"Type1RelaxesInHoldFire", 1, true, 0x8, -7, 2, -1, kSela},
                      SpreadCase{"Type2DownStopsAtMinus8", 2, true, 0x2, 0, 10, -8, kSela},
                      SpreadCase{"Type2UpStopsAt23", 2, true, 0x1, 0, 20, 23, kSela},
                      SpreadCase{"Type2OutsideHoldFireHoldsIt", 2, false, 0x4, 3, 4, 3, kSela},
                      SpreadCase{"Type3NeverSteers", 3, false, 0x8, 3, 4, 3, kSela}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The extra button -------------------------------------------------------

struct ExtraButtonCase {
  const char* name;
  uint32_t pressed;
  uint32_t sub_entry;  // the player block's current sub-entry
  // Any nonzero value refuses the press. The word is only read on this path: the test expects it
  // unchanged afterwards, whether or not the press was taken.
  uint32_t busy;
  uint8_t special_state;
  bool taken;
};

class ExtraButtonTest : public SelaFireTest, public ::testing::WithParamInterface<ExtraButtonCase> {};

TEST_P(ExtraButtonTest, APressIsTakenOnlyForThePlayersOwnSubEntryWhileNothingRefusesIt) {
  const ExtraButtonCase& row = GetParam();
  // The status record holds the guest address of this block, so it has to be allocated and stored
  // before the frame runs. The signal is then read back through the same address.
  const uint32_t block = Alloc(sizeof(ExtraButtonBlock));
  Status().extra_button_block() = block;
  Status()->current_sub_entry = row.sub_entry;
  Status().extra_button_busy() = row.busy;
  ship_->special_state = row.special_state;

  // The result depends on the ship's state and not on the button: 1 in the normal state, even when
  // the press is refused, and 0 in a special state.
  EXPECT_EQ(Run(0, row.pressed), row.special_state == kShipNormal ? 1u : 0u);
  const uint32_t taken = row.taken ? 1 : 0;
  // A taken press writes three places together: the request in the status record, the signal in
  // the button's block and the mark in the ship's tail. A refused one leaves all three at 0.
  EXPECT_EQ(Status().extra_button_request().get(), taken);
  EXPECT_EQ(gp<ExtraButtonBlock>(block)->signal.get(), taken);
  EXPECT_EQ(TailOf(ship_)->extra_button_mark.get(), taken);
  EXPECT_EQ(Status().extra_button_busy().get(), row.busy);
}

INSTANTIATE_TEST_SUITE_P(Gates, ExtraButtonTest,
                         ::testing::Values(ExtraButtonCase{"Taken", kExtraButton, 1, 0, kShipNormal, true},
                                           ExtraButtonCase{"TakenWithFire", kExtraButton | kFire, 1, 0, kShipNormal,
                                                           true},
                                           ExtraButtonCase{"NotPressed", kFire, 1, 0, kShipNormal, false},
                                           ExtraButtonCase{"OtherPlayersSubEntry", kExtraButton, 0, 0, kShipNormal,
                                                           false},
                                           ExtraButtonCase{"Refused", kExtraButton, 1, 1, kShipNormal, false},
                                           ExtraButtonCase{"InASpecialState", kExtraButton, 1, 0, kShipRising,
                                                           false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The destruction's kinds --------------------------------------------------

struct RaiseCase {
  const char* name;
  uint8_t state;
  uint32_t raise;
};

class SelaDestructionTest : public SelaFireTest, public ::testing::WithParamInterface<RaiseCase> {
 protected:
  // The lambdas capture this and write to the fixture's vectors, so the kinds collected belong to
  // one test only. The kind is the second argument, in r4, and the zero put in r3 is the result
  // the caller sees.
  SelaDestructionTest() {
    // The doubles keep the kinds they are handed and return no record.
    RegisterRoutine(ThisImage(), sym::SpawnParticle, [this](PPCContext& ctx, uint8_t*) {
      explosion_kinds.push_back(static_cast<uint32_t>(ctx.r4));
      ctx.r3 = 0;
    });
    RegisterRoutine(ThisImage(), sym::SpawnSpriteEffect, [this](PPCContext& ctx, uint8_t*) {
      debris_kinds.push_back(static_cast<uint32_t>(ctx.r4));
      ctx.r3 = 0;
    });
    PoseOf(Guest(), kPlayer)->destruction = 1;
  }
  std::vector<uint32_t> explosion_kinds, debris_kinds;
};

TEST_P(SelaDestructionTest, TheShipWordRaisesEveryExplosionAndDebrisKind) {
  const RaiseCase& row = GetParam();
  ship_->special_state = row.state;
  ship_->explosion = 128;
  TailOf(ship_)->debris_raise = row.raise;
  Call(sym::PlayerSpecialStep, ship_.address());

  // A burst makes 64 explosions and 64 pieces of debris in the one call; a rising wreck makes one
  // and two.
  const size_t objects = row.state == kShipDestroyed ? 64 : 1;
  const size_t pieces = row.state == kShipDestroyed ? 64 : 2;
  // Comparing with a filled vector checks the count and every kind at once. The raise is added to
  // both base kinds: with a raise of 6 the explosions are 161 + 6 = 167 and the debris is 158 + 6
  // = 164.
  EXPECT_EQ(explosion_kinds, std::vector<uint32_t>(objects, 161 + row.raise));
  EXPECT_EQ(debris_kinds, std::vector<uint32_t>(pieces, 158 + row.raise));
  // The rising wreck's parameter word keeps the plain kind.
  if (row.state == kShipRising) {
    EXPECT_EQ(Creation(Guest()).number.get(), 158u);
  }
  // Both starting states end here: a burst moves on to rising within the call, and a ship that was
  // already rising stays so.
  EXPECT_EQ(ship_->special_state, kShipRising);
}

INSTANTIATE_TEST_SUITE_P(States, SelaDestructionTest,
                         ::testing::Values(RaiseCase{"BurstPlain", kShipDestroyed, 0},
                                           RaiseCase{"BurstRaised", kShipDestroyed, 6},
                                           RaiseCase{"RiseRaised", kShipRising, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvane::module::sela_normal_fire_test
