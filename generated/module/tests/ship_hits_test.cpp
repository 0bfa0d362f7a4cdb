/*
 * Calls the ship routines one at a time, mostly on player 0's ship, and reads the results back
 * from the ship, shape, status, pose and entry records. The lookup tables are filled with numbers
 * that spell out their own type, table and position, so a value read from the wrong place shows.
 * Routines reached on the way are mostly recording doubles, and calls() keeps their order.
 * ApplyShipType is one of them until UseModuleRoutine puts the module's own in, which lets the
 * message tests see just the request while the type tests see its effect.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/module/players/work_table_accessors.h"
#include "generated/module/tests/player_ship_fixture.h"
#include "xrt/kit/routine.h"

namespace orvane::module::ship_hits_test {
namespace {

class ShipHitsTest : public PlayerShipTest {
 protected:
  // Formation f of ship type t holds the bytes 40t + 4f + 0..2; the
  // parameters of type t in mode table m have the speeds 10m + t + 1..3,
  // the extents -1..-4 and the words from +8 on 1,000m + 100t + k.
  explicit ShipHitsTest(const BuildDescriptor& build = kSelaRuzareraBuild) : PlayerShipTest(build) {
    // SceneLookupTables starts with four formation tables, one a type; the parameter blocks
    // follow, four to a mode table, so table 1 and type 2 sit in word 4 x 2 + 2 = 10.
    for (uint32_t t = 0; t < 4; ++t) {
      const uint32_t formations = Alloc(3 * 8);
      for (uint32_t f = 0; f < 8; ++f) {
        // Rows lie three bytes apart but their values step by four, so a wrong row width shows.
        // Type 3, formation 2 holds 128, 129 and 130.
        for (uint32_t b = 0; b < 3; ++b) Poke<uint8_t>(formations + 3 * f + b, static_cast<uint8_t>(40 * t + 4 * f + b));
      }
      SetWord(sym::SceneLookupTables, formations, t);
      for (uint32_t m = 0; m < 3; ++m) {
        const uint32_t params = Alloc(40);
        Poke<int8_t>(params + 0, static_cast<int8_t>(10 * m + t + 1));
        Poke<int8_t>(params + 1, static_cast<int8_t>(10 * m + t + 2));
        Poke<int8_t>(params + 2, static_cast<int8_t>(10 * m + t + 3));
        for (uint32_t k = 0; k < 4; ++k) Poke<int8_t>(params + 3 + k, static_cast<int8_t>(-1 - static_cast<int>(k)));
        for (uint32_t k = 0; k < 8; ++k) Poke<uint32_t>(params + 8 + 4 * k, 1000 * m + 100 * t + k);
        SetWord(sym::SceneLookupTables, params, 4 * (m + 1) + t);
      }
    }
    // The type switch takes the ship's formation from this byte, so the formation bytes expected
    // below start at 40t + 8.
    Status()->setup_byte = 2;
  }
  // Puts the module's routine in place of the double first. A nonzero reset also copies the new
  // normal speed into the current speed.
  void Apply(uint32_t reset) {
    UseModuleRoutine(sym::ApplyShipType);
    Call(sym::ApplyShipType, Ship().address(), reset);
  }
  // Builds a two-word report in guest memory and hands it to the ship's hit handler with the
  // shape's parameters and the ship; the result is the handler's return value.
  uint32_t Message(uint32_t kind, uint32_t value) {
    return Call<uint32_t>(sym::PlayerShipMessage, Words({kind, value}), shape_params(), Ship().address());
  }
  uint32_t shape_params() { return Shape().address() + 24; }
  // Addresses of the option starts and clears from the call log, in call order; other logged
  // calls, such as sounds, are left out.
  std::vector<uint32_t> Units() {
    std::vector<uint32_t> units;
    for (const auto& call : calls()) {
      for (CodeSymbol unit : {sym::StartType0Options, sym::StartType1Options, sym::StartType3Options,
                              sym::ClearType0Options, sym::ClearType1Options, sym::ClearType3Options}) {
        if (call.address == Addr(unit)) units.push_back(call.address);
      }
    }
    return units;
  }
};

// ---- The type switch ----------------------------------------------------------

struct TypeCase {
  const char* name;
  int8_t type;
  uint32_t mode, table;  // the game mode and the parameter table it picks
};
// Modes 0 to 2 have a table of their own; 3 and 7 show that modes above them fall back to table 0.
const TypeCase kTypes[] = {
    {"Type0Mode0", 0, 0, 0}, {"Type1Mode1", 1, 1, 1}, {"Type2Mode2", 2, 2, 2},
    {"Type3Mode3", 3, 3, 0}, {"Type1Mode7", 1, 7, 0},
};

class ShipTypeTest : public ShipHitsTest, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(ShipTypeTest, TheTypeAndModeChooseTheParametersFormationAndUnit) {
  const TypeCase& t = GetParam();
  Ship()->ship_type = t.type;
  Game()->mode = t.mode;
  Ship()->speed = 77;
  // Markers that are not 0, because the switch clears spread_offset and spread_timer for type 0
  // alone but second_cycle_timer for all four types.
  Ship()->spread_offset = 9;
  Ship()->spread_timer = 9;
  Ship()->spread_reload = 9;
  Ship()->second_cycle_timer = 9;
  Entry()->copy_word = 0x55;
  std::vector<uint32_t> requests;
  for (CodeSymbol unit : {sym::StartType0Options, sym::StartType1Options, sym::StartType3Options}) {
    RegisterRoutine(ThisImage(), unit, [&](PPCContext& ctx, uint8_t*) {
      // The word at 0 of the request is the owner's status address and the halfword at +8 the
      // formation, as compared below.
      requests.push_back(Peek<uint32_t>(static_cast<uint32_t>(ctx.r3)));
      requests.push_back(Peek<uint16_t>(static_cast<uint32_t>(ctx.r3) + 8));
    });
  }

  Apply(0);

  // Type 1 in mode 1 gives 1,100, so cycle_reload is 1,102; its three speeds are 12, 13 and 14.
  const uint32_t base = 1000 * t.table + 100 * static_cast<uint32_t>(t.type);
  EXPECT_EQ(Ship()->formation.get(), 2);
  EXPECT_EQ(Ship()->normal_speed.get(), static_cast<int32_t>(10 * t.table + t.type + 1));
  EXPECT_EQ(Ship()->slow_speed.get(), static_cast<int32_t>(10 * t.table + t.type + 2));
  EXPECT_EQ(Ship()->speed_step.get(), static_cast<int32_t>(10 * t.table + t.type + 3));
  EXPECT_EQ(Ship()->speed.get(), 77) << "kept without the reset";
  EXPECT_EQ(Shape()->params.extent_right.get(), -1);
  EXPECT_EQ(Shape()->params.extent_up.get(), -4);
  // The first two words of the block go to the shape, the other six to the ship. copy_word comes
  // from the hit entry instead.
  EXPECT_EQ(Shape()->params.offset_word_x.get(), base + 0);
  EXPECT_EQ(Shape()->params.offset_word_y.get(), base + 1);
  EXPECT_EQ(Shape()->params.copy_word.get(), 0x55u);
  const uint8_t formation = static_cast<uint8_t>(40 * t.type + 8);
  EXPECT_EQ(Ship()->burst_interval, formation);
  EXPECT_EQ(Ship()->burst_length, formation + 1);
  EXPECT_EQ(Ship()->hold_fire_reload, formation + 2);
  EXPECT_EQ(Ship()->anchor_period.get(), 1);
  EXPECT_EQ(Ship()->cycle_reload.get(), static_cast<int32_t>(base + 2));
  EXPECT_EQ(Ship()->cycle_timer.get(), static_cast<int32_t>(base + 2));
  EXPECT_EQ(Ship()->exhaust_reload.get(), static_cast<int32_t>(base + 3));
  EXPECT_EQ(Ship()->exhaust_timer.get(), static_cast<int32_t>(base + 3));
  EXPECT_EQ(Ship()->exhaust_speed.get(), static_cast<int32_t>(base + 4));
  EXPECT_EQ(Ship()->exhaust_angle.get(), static_cast<int32_t>(base + 5));
  EXPECT_EQ(Ship()->ship_parameter.get(), base + 6);
  EXPECT_EQ(Ship()->exhaust_attribute.get(), static_cast<int32_t>(base + 7));
  EXPECT_EQ(Ship()->second_cycle_timer.get(), 0);

  const CodeSymbol units[] = {sym::StartType0Options, sym::StartType1Options, sym::StartType3Options};
  // Type 2 starts no option unit; type 3 is the third entry of units, hence the index 2.
  if (t.type == 2) {
    EXPECT_TRUE(Units().empty());
  } else {
    EXPECT_EQ(Units(), (std::vector<uint32_t>{Addr(units[t.type == 3 ? 2 : t.type])}));
    EXPECT_EQ(requests, (std::vector<uint32_t>{Status().address(), 2}));
  }
  EXPECT_EQ(Ship()->spread_offset.get(), t.type == 0 ? 0 : 9);
  EXPECT_EQ(Ship()->spread_timer, t.type == 0 ? 0 : 9);
}

INSTANTIATE_TEST_SUITE_P(Types, ShipTypeTest, ::testing::ValuesIn(kTypes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShipHitsTest, TheResetAlsoSetsTheCurrentSpeed) {
  Ship()->ship_type = 2;
  Apply(1);
  // Table 0 and type 2 give 0 + 2 + 1 = 3 for the normal speed, which the reset copies.
  EXPECT_EQ(Ship()->speed.get(), 3);
}

TEST_F(ShipHitsTest, AShipWithoutAHitEntryTakesItsTypeWithoutAShape) {
  Ship()->hit_entry = 0;
  Ship()->ship_type = 1;
  Apply(1);
  EXPECT_EQ(Ship()->normal_speed.get(), 2);
  EXPECT_EQ(Ship()->burst_interval, 48);
  EXPECT_EQ(Units(), (std::vector<uint32_t>{Addr(sym::StartType1Options)}));
  // The extents stay 0 because there is no entry to lead to a shape, while speeds, formation bytes
  // and unit start go on as usual: 40 + 8 = 48 for the interval.
  EXPECT_EQ(Shape()->params.extent_right.get(), 0);
}

TEST_F(ShipHitsTest, AShipTypeOutsideZeroToThreeTakesNoParameters) {
  // Values just outside the range on both sides and the largest signed byte. The formation is
  // still taken from setup_byte, but the speeds, the anchor period and the units are left alone,
  // even with the reset.
  for (int8_t type : {4, -1, 127}) {
    Ship()->ship_type = type;
    Ship()->normal_speed = 55;
    Apply(1);
    EXPECT_EQ(Ship()->formation.get(), 2);
    EXPECT_EQ(Ship()->normal_speed.get(), 55);
    EXPECT_EQ(Ship()->anchor_period.get(), 0);
    EXPECT_TRUE(Units().empty());
  }
}

class ShipTypeBuildTest : public ShipHitsTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // The base constructor fills the lookup tables in the chosen build's image, so the build is
  // passed down instead of being set afterwards.
  ShipTypeBuildTest() : ShipHitsTest(*GetParam()) {}
};

TEST_P(ShipTypeBuildTest, EachBuildStartsItsOwnUnits) {
  const ShipTypeVersion version = GetParam()->ship_type;
  // In these builds ApplyShipType is the same routine as UpdateUnitWeaponLevel, so the
  // table-driven checks below do not apply.
  if (version == ShipTypeVersion::kUnitLevel) {
    // The slot units' level change (their own tests), which starts no unit.
    ExpectSameRoutine(sym::UpdateUnitWeaponLevel, sym::ApplyShipType);
    return;
  }
  UseModuleRoutine(sym::ApplyShipType);
  std::vector<uint32_t> started;
  for (int8_t type = 0; type < 4; ++type) {
    // Without this, units[0] would still be the first unit started by an earlier type.
    ClearCalls();
    Ship()->ship_type = type;
    Ship()->spread_offset = 9;
    Call(sym::ApplyShipType, Ship().address(), 1u);
    const std::vector<uint32_t> units = Units();
    started.push_back(units.empty() ? 0 : units[0]);
    // With two units, types 0 and 1 share the type 1 start and both clear the spread offset;
    // otherwise only type 0 does.
    EXPECT_EQ(Ship()->spread_offset.get(), version == ShipTypeVersion::kTwoUnits ? (type < 2 ? 0 : 9) : (type == 0 ? 0 : 9));
  }
  const uint32_t t0 = Addr(sym::StartType0Options), t1 = Addr(sym::StartType1Options),
                 t3 = Addr(sym::StartType3Options);
  if (version == ShipTypeVersion::kTwoUnits) {
    EXPECT_EQ(started, (std::vector<uint32_t>{t1, t1, t3, t3}));
  } else {
    EXPECT_EQ(started, (std::vector<uint32_t>{t0, t1, 0, t3}));
  }
}

// The type-3 options' clear is registered where its two callers, the unit
// slots' clearing and the ship's hit, are the base ones, and nowhere else.
TEST_P(ShipTypeBuildTest, RegistersTheType3ClearOnlyWhereItsCallersRun) {
  const bool callers_run = GetParam()->ship_unit_slots == ShipUnitSlotsVersion::kBase;
  // The two descriptor fields must change together: a build with the base slot clearing also has
  // the ship's kind of player units, and no other build has.
  EXPECT_EQ(GetParam()->player_units == PlayerUnitVersion::kShip, callers_run);
  EXPECT_EQ(ThisImage().RoutineOf(sym::ClearType3Options) != nullptr, callers_run);
}

INSTANTIATE_TEST_SUITE_P(Builds, ShipTypeBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

TEST_F(ShipHitsTest, TheSlotsOfTheThreeUnitsAreClearedInOrderWithTheOwnersWord) {
  std::vector<uint32_t> owners;
  for (CodeSymbol unit : {sym::ClearType0Options, sym::ClearType1Options, sym::ClearType3Options}) {
    RegisterRoutine(ThisImage(), unit, [&](PPCContext& ctx, uint8_t*) {
      owners.push_back(Peek<uint32_t>(static_cast<uint32_t>(ctx.r3)));
    });
  }
  Call(sym::ClearShipUnitSlots, Ship().address());
  EXPECT_EQ(Units(), (std::vector<uint32_t>{Addr(sym::ClearType0Options), Addr(sym::ClearType1Options),
                                            Addr(sym::ClearType3Options)}));
  EXPECT_EQ(owners, (std::vector<uint32_t>(3, Status().address())));
}

TEST_F(ShipHitsTest, TheSpreadOffsetIsReadSignExtendedPerPlayer) {
  // -300 needs more than a byte, and a 16-bit read without its sign would return 65,236. The
  // second value shows that the argument selects the ship.
  ShipOf(Guest(), 1)->spread_offset = -300;
  EXPECT_EQ(Call<int32_t>(sym::GetShipSpreadOffset, 1u), -300);
  Ship()->spread_offset = 12;
  EXPECT_EQ(Call<int32_t>(sym::GetShipSpreadOffset, 0u), 12);
}

// ---- The hit --------------------------------------------------------------------

TEST_F(ShipHitsTest, AHitLosesTheShipAndStartsItsDestruction) {
  // Starting values chosen so that each change shows: stock falls by one, the loss counter rises
  // by one and level_frames drops by ten.
  Status().stock() = 3;
  Status().loss_counter() = 4;
  Game()->level_frames = 100;
  Ship()->hold_fire_mode = 1;
  Ship()->normal_speed = 6;
  Ship()->speed = 2;

  Call(sym::PlayerShipHit, Ship().address());

  EXPECT_EQ(WordAt(sym::NoFireTimer), 224u);
  EXPECT_EQ(Status().event_hold().get(), 1u);
  EXPECT_EQ(Status().segment_word_32().get(), 1u);
  EXPECT_EQ(Status().loss_counter().get(), 5u);
  EXPECT_EQ(Game()->level_frames.get(), 90u);
  EXPECT_EQ(Status().stock().get(), 2);
  EXPECT_EQ(Units(), (std::vector<uint32_t>{Addr(sym::ClearType0Options), Addr(sym::ClearType1Options),
                                            Addr(sym::ClearType3Options)}));
  // Hold fire is switched off and the current speed goes back from 2 to the normal 6, so slow
  // movement does not outlast the hit.
  EXPECT_EQ(Ship()->hold_fire_mode, 0);
  EXPECT_EQ(Ship()->hold_countdown, 16);
  EXPECT_EQ(Ship()->speed.get(), 6);
  // Two things keep a second loss away: the entry is switched off, and the message handler ignores
  // hits in a special state.
  EXPECT_EQ(Entry()->enabled.get(), 0u);
  EXPECT_EQ(Ship()->special_step_timer, 1);
  EXPECT_EQ(Ship()->special_step_count, 0);
  EXPECT_EQ(Ship()->special_state, kShipDestroyed);
  EXPECT_TRUE(CallsOf(sym::SpawnItem).empty());

  // The pose starts its destruction at frame 0; PlayerSpecialStep lets the wreck rise until this
  // field returns to 0.
  EXPECT_EQ(Pose()->destruction.get(), 1);
  EXPECT_EQ(Pose()->destruction_frame.get(), 0);
  EXPECT_EQ(Pose()->idle_timer.get(), 2);
  EXPECT_EQ(Pose()->idle_reload.get(), 2);
  EXPECT_EQ(Pose()->end_argument.get(), Ship().address());
  EXPECT_EQ(Pose()->end_routine.get(), Addr(sym::PoseEndReturnOne));
}

class ShipLastHitTest : public ShipHitsTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  ShipLastHitTest() : ShipHitsTest(*GetParam()) {}
};

TEST_P(ShipLastHitTest, TheLastShipsLossStartsTheEffectAndInTheBaseRulesTheFollowUpWord) {
  // The slot units' side-object hit is the unit's miss (slot_units_test).
  if (Build().player_units == PlayerUnitVersion::kSlotUnits) GTEST_SKIP() << "slot units";
  Status().stock() = 1;
  Ship()->x = 0x500000;
  Ship()->y = 0x600000;
  // One of two conditions for the follow-up word: this flag, and a build with ship_loss_flag_pair.
  // Without the second, playing_word must keep its earlier value.
  Game().item_near_screen() = 1;
  const uint32_t before = Game().playing_word();
  Call(sym::PlayerShipHit, Ship().address());
  const auto effects = CallsOf(sym::SpawnItem);
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_EQ(effects[0].r[0], 1u);
  EXPECT_EQ(effects[0].r[1], 0x500000u);
  EXPECT_EQ(effects[0].r[2], 0x600000u);
  EXPECT_EQ(Game().playing_word().get(), GetParam()->ship_loss_flag_pair ? 1u : before);
}

INSTANTIATE_TEST_SUITE_P(Builds, ShipLastHitTest, ::testing::ValuesIn(AllBuilds()), BuildName);

TEST_F(ShipHitsTest, TheFollowUpWordWaitsForItsFlag) {
  Status().stock() = 1;
  Call(sym::PlayerShipHit, Ship().address());
  // The flag is not set here, so even the last loss leaves playing_word at 0.
  EXPECT_EQ(Game().playing_word().get(), 0u);
}

// ---- The hit entry's handler ------------------------------------------------------

struct MessageCase {
  const char* name;
  uint32_t kind, value;
  uint8_t special_state;
  uint32_t invulnerable, special_time;  // the player's and the game's invulnerability
  // Goes into aimed_item_level, the stock that allows the special, not the stock of ships, which
  // stays 3.
  uint8_t stock;
  uint32_t own_special, other_special;
  enum Outcome { kNothing, kReapply, kHit, kSpecial } outcome;
};
// Kind 0x40 is decided before anything else: with value 0 it reapplies even in a special state,
// with value 1 the report ends there although the 0x8 bit would mean a hit. For the hit kinds, a
// special state or either invulnerability drops the report, and stock turns a hit into the special
// only if neither player's special is running.
const MessageCase kMessages[] = {
    {"ReapplyOnKind40", 0x40, 0, 0, 0, 0, 0, 0, 0, MessageCase::kReapply},
    {"Kind40WithAValueDoesNothing", 0x40 | 0x8, 1, 0, 0, 0, 0, 0, 0, MessageCase::kNothing},
    {"ReapplyEvenInASpecialState", 0x40, 0, 3, 0, 0, 0, 0, 0, MessageCase::kReapply},
    {"HitWithoutStock", 0x8, 0, 0, 0, 0, 0, 0, 0, MessageCase::kHit},
    {"HitOfKind400", 0x400, 0, 0, 0, 0, 0, 0, 0, MessageCase::kHit},
    {"OtherKindsIgnored", 0x1 | 0x100, 0, 0, 0, 0, 0, 0, 0, MessageCase::kNothing},
    {"IgnoredInASpecialState", 0x10, 0, 4, 0, 0, 0, 0, 0, MessageCase::kNothing},
    {"IgnoredWhileInvulnerable", 0x10, 0, 0, 5, 0, 0, 0, 0, MessageCase::kNothing},
    {"IgnoredDuringTheSpecialsInvulnerability", 0x10, 0, 0, 0, 9, 2, 0, 0, MessageCase::kNothing},
    {"StockTurnsTheHitIntoTheSpecial", 0x800, 0, 0, 0, 0, 2, 0, 0, MessageCase::kSpecial},
    {"TheOtherPlayersSpecialStillDestroys", 0x10, 0, 0, 0, 0, 2, 0, 1, MessageCase::kHit},
    {"TheOwnRunningSpecialStillDestroys", 0x10, 0, 0, 0, 0, 2, 1, 0, MessageCase::kHit},
};

class ShipMessageTest : public ShipHitsTest, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(ShipMessageTest, TheReportDecidesBetweenReapplyHitAndSpecial) {
  const MessageCase& m = GetParam();
  Ship()->ship_type = 3;
  Ship()->special_state = m.special_state;
  Status().countdown() = m.invulnerable;
  Game()->body_leave_word = m.special_time;
  Status().aimed_item_level() = m.stock;
  Status(0)->end_signal = m.own_special;
  Status(1)->end_signal = m.other_special;
  Status().stock() = 3;

  EXPECT_EQ(Message(m.kind, m.value), 1u);

  const auto apply = CallsOf(sym::ApplyShipType);
  const auto sounds = CallsOf(sym::PushSoundCommand);
  const auto specials = CallsOf(sym::TriggerSpecial);
  EXPECT_EQ(apply.size(), m.outcome == MessageCase::kReapply ? 1u : 0u);
  EXPECT_EQ(sounds.size(), m.outcome == MessageCase::kReapply ? 1u : 0u);
  EXPECT_EQ(Ship()->special_state, m.outcome == MessageCase::kHit ? kShipDestroyed : m.special_state);
  EXPECT_EQ(specials.size(), m.outcome == MessageCase::kSpecial ? 1u : 0u);
  if (m.outcome == MessageCase::kReapply) {
    EXPECT_EQ(apply[0].r[0], Ship().address());
    // The reapply passes reset 0, so the current speed is kept.
    EXPECT_EQ(apply[0].r[1], 0u);
    EXPECT_EQ(sounds[0].r[1], 200u);
  }
  if (m.outcome == MessageCase::kSpecial) {
    EXPECT_EQ(specials[0].r[0], Status().address());
    EXPECT_EQ(specials[0].r[1], 3u);
    EXPECT_EQ(specials[0].r[2], 1u);
    EXPECT_EQ(Status(0)->end_signal.get(), 1u);
    EXPECT_EQ(Pose()->special.get(), 1);
    EXPECT_EQ(Pose()->special_timer.get(), 1);
    // Unlike after a hit, the entry stays on and goes on taking reports.
    EXPECT_EQ(Entry()->enabled.get(), 1u);
  }
}

INSTANTIATE_TEST_SUITE_P(Reports, ShipMessageTest, ::testing::ValuesIn(kMessages),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShipHitsTest, TheSpecialLeavesARunningPoseAlone) {
  Status().aimed_item_level() = 1;
  Pose()->destruction = 1;
  Message(0x10, 0);
  // The pose already plays the destruction and is not overwritten, yet the special attack itself
  // still starts.
  EXPECT_EQ(Pose()->special.get(), 0);
  EXPECT_EQ(CallsOf(sym::TriggerSpecial).size(), 1u);
}

class ShipHandlerBuildTest : public ShipHitsTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  ShipHandlerBuildTest() : ShipHitsTest(*GetParam()) {}
};

TEST_P(ShipHandlerBuildTest, EveryLibraryRegistersTheSlotClearingTheOwnBuildItsOwn) {
  ASSERT_NE(ThisImage().RoutineOf(sym::ClearShipUnitSlots), nullptr);
  // The address of a template instance is one and the same everywhere, so comparing it tells which
  // routine the image registered.
  const bool own = ThisImage().RoutineOf(sym::ClearShipUnitSlots) == &xrt::kit::Entry<&ResetPlayerWorkTables, &ThisImage>;
  EXPECT_EQ(own, GetParam()->ship_unit_slots == ShipUnitSlotsVersion::kOwn);
}

// Every library's ship takes contact reports at its hit entry. A hit while
// the player holds special stock: the base rules turn it into the special
// attack; the second and fourth characters' side-object contact always
// makes it a hit on the side; the third character's player contact starts
// the player's hit.
TEST_P(ShipHandlerBuildTest, AHitWithStockGoesWhereTheLibrarysHandlerSendsIt) {
  for (CodeSymbol s : {sym::PlayerSideHit, sym::StartPlayerHit}) RegisterRoutine(ThisImage(), s);
  Status().aimed_item_level() = 1;
  const struct {
    ShipHitHandlerVersion version;
    CodeSymbol goes_to;
  } kRows[] = {{ShipHitHandlerVersion::kBase, sym::TriggerSpecial},
               {ShipHitHandlerVersion::kSideObject, sym::PlayerSideHit},
               {ShipHitHandlerVersion::kAmbrel, sym::StartPlayerHit}};
  for (const auto& row : kRows) {
    if (row.version != GetParam()->ship_hit_handler) continue;
    ASSERT_NE(ThisImage().RoutineOf(sym::PlayerShipMessage), nullptr);
    EXPECT_EQ(Message(0x08, 0), 1u);
    for (CodeSymbol s : {sym::TriggerSpecial, sym::PlayerSideHit, sym::StartPlayerHit}) {
      EXPECT_EQ(CallsOf(s).size(), s.index == row.goes_to.index ? 1u : 0u) << ThisImage().symbols()[s.index].name;
    }
    // The two player hit routines are handed the ship; TriggerSpecial gets the status record
    // instead, as the message test checks.
    if (row.version != ShipHitHandlerVersion::kBase) {
      EXPECT_EQ(CallsOf(row.goes_to)[0].r[0], Ship().address());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Builds, ShipHandlerBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

struct ShipSizeCase {
  const BuildDescriptor* build;
  uint32_t size;
};
// Distance in bytes from one player's ship record to the next, which differs even between
// kSelaRuzareraBuild and kSelaNormalBuild.
const ShipSizeCase kShipSizes[] = {
    {&kSelaRuzareraBuild, 248},  {&kSelaNormalBuild, 1928},  {&kTamoRuzareraBuild, 248},
    {&kTamoNormalBuild, 248},    {&kAmbrelRuzareraBuild, 252}, {&kAmbrelNormalBuild, 252},
    {&kVostikRuzareraBuild, 240}, {&kVostikNormalBuild, 240},
};

class ShipSizeTest : public ShipHitsTest, public ::testing::WithParamInterface<ShipSizeCase> {
 protected:
  ShipSizeTest() : ShipHitsTest(*GetParam().build) {}
};

TEST_P(ShipSizeTest, TheSecondPlayersShipLiesOneRecordOn) {
  ShipOf(Guest(), 1)->spread_offset = -7;
  EXPECT_EQ(ShipOf(Guest(), 1).address() - ShipOf(Guest(), 0).address(), GetParam().size);
  // The guest routine must step by the same size as the host's ShipOf to find the -7 written
  // above.
  EXPECT_EQ(Call<int32_t>(sym::GetShipSpreadOffset, 1u), -7);
}

INSTANTIATE_TEST_SUITE_P(Builds, ShipSizeTest, ::testing::ValuesIn(kShipSizes),
                         [](const auto& info) { return std::string(info.param.build->library); });

// ---- Sounds -------------------------------------------------------------------------

struct SoundCase {
  const char* name;
  CodeSymbol routine;
  int8_t type;
  int32_t stage;
  uint32_t want_a, want_b;
};
// Types 0 and 1 use 240 or 245 with 95, types 2 and 3 use 200 or 205 with 105. From stage 2 on,
// the lost sound is one higher.
const SoundCase kSounds[] = {
    {"ChangeType0", sym::PlayShipChangeSound, 0, 0, 240, 95},
    {"ChangeType3", sym::PlayShipChangeSound, 3, 0, 200, 105},
    {"LostEarlyType1", sym::PlayShipLostSound, 1, 1, 245, 95},
    {"LostLateType1", sym::PlayShipLostSound, 1, 2, 246, 95},
    {"LostEarlyType2", sym::PlayShipLostSound, 2, 0, 205, 105},
    {"LostLateType2", sym::PlayShipLostSound, 2, 4, 206, 105},
};

class ShipSoundTest : public ShipHitsTest, public ::testing::WithParamInterface<SoundCase> {};

TEST_P(ShipSoundTest, TheShipTypePairAndStageChooseTheSound) {
  const SoundCase& s = GetParam();
  Ship()->ship_type = s.type;
  Ship()->player = 1;
  Game()->stage = s.stage;
  Call(s.routine, Ship().address());
  const auto sounds = CallsOf(sym::PushSoundCommand);
  ASSERT_EQ(sounds.size(), 1u);
  // The first argument is 5 plus the player, here 1.
  EXPECT_EQ(sounds[0].r[0], 6u);
  EXPECT_EQ(sounds[0].r[1], s.want_a);
  EXPECT_EQ(sounds[0].r[2], s.want_b);
  EXPECT_EQ(sounds[0].r[3], 254u);
}

INSTANTIATE_TEST_SUITE_P(Sounds, ShipSoundTest, ::testing::ValuesIn(kSounds),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Removal -----------------------------------------------------------------------

TEST_F(ShipHitsTest, RemovalWithdrawsTheEntryAndEndsTheLinkedEntry) {
  Ship()->linked_entry = 0x77;
  // Two entries are already queued, so the new one goes into slot 2 and the count becomes 3.
  SetWord(sym::HitRemovalCount, 2);
  Call(sym::PlayerShipRemove, kKey);
  EXPECT_EQ(Entry()->enabled.get(), 0u);
  EXPECT_EQ(WordAt(sym::HitRemovalCount), 3u);
  EXPECT_EQ(WordAt(sym::HitRemovalQueue, 2), Entry().address());
  ASSERT_EQ(CallsOf(sym::CallTableEntryRoutine).size(), 1u);
  EXPECT_EQ(CallsOf(sym::CallTableEntryRoutine)[0].r[0], 0x77u);
}

TEST_F(ShipHitsTest, AFullQueueLeavesTheEntrySwitchedOffAndStillEndsTheLinkedEntry) {
  const uint32_t full = Build().sprite_list_entries;
  // The count equals the queue's capacity: nothing is appended and the count stays, but the entry
  // is still switched off.
  SetWord(sym::HitRemovalCount, full);
  Call(sym::PlayerShipRemove, kKey);
  EXPECT_EQ(Entry()->enabled.get(), 0u);
  EXPECT_EQ(WordAt(sym::HitRemovalCount), full);
  EXPECT_EQ(CallsOf(sym::CallTableEntryRoutine).size(), 1u);
}

TEST_F(ShipHitsTest, RemovalOfAShipWithoutEntryOnlyEndsTheLinkedEntry) {
  Ship()->hit_entry = 0;
  Call(sym::PlayerShipRemove, kKey);
  EXPECT_EQ(WordAt(sym::HitRemovalCount), 0u);
  EXPECT_EQ(CallsOf(sym::CallTableEntryRoutine).size(), 1u);
}

TEST_F(ShipHitsTest, RemovalByAKeyNoNodeCarriesDoesNothing) {
  // No node matches this key, so the ship is not found and neither its entry nor the linked one is
  // touched.
  Call(sym::PlayerShipRemove, kKey + 9);
  EXPECT_EQ(Entry()->enabled.get(), 1u);
  EXPECT_TRUE(CallsOf(sym::CallTableEntryRoutine).empty());
}

}  // namespace
}  // namespace orvane::module::ship_hits_test
