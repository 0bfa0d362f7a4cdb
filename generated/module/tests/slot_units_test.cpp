/*
 * Runs the slot units' routines on guest memory laid out by the tests and compares the state they
 * leave with worked values. SlotUnitTest holds a game block, a player record with two slots and,
 * for each unit, a hit entry with its node. Routines outside the tested ones are replaced by
 * doubles that record their calls or give fixed answers. ReadyUnit puts a unit on its event node,
 * after which Step runs one frame by that node's handle. The unit whose number equals the record's
 * current slot leads, fires and reads the pad, while the other follows it hidden, so most tests
 * choose a unit by setting that word. The later fixtures build on this for the following unit and
 * for the link between both units.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "generated/module/bullets/bullet_manager.h"
#include "generated/module/entry/module_interface.h"
#include "generated/module/events/event_scheduler.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/players/slot_units.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kGameBlockBytes = 4096;
// The first of two neighbouring node handles. Step takes this one for unit 0 and the next for unit
// 1, while the creation tests hand them out in their own order.
constexpr uint32_t kHandle = 0x61;
constexpr double kPi = 3.14159265358979323846;

// Angles count 512 to a full turn and 16384 stands for 1.0, so angle 128 gives 16384 and 384 gives
// -16384. The mask lets callers pass sums and negative angles; angle + 128 yields the cosine.
int32_t TestSine(uint32_t a) { return static_cast<int32_t>(std::lround(std::sin((a & 511) * kPi / 256) * 16384)); }

// --- Which libraries run the slot units ----------------------------------------

class SlotUnitLibraryTest : public ModuleTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  SlotUnitLibraryTest() : ModuleTest(*GetParam()) {}
};

TEST_P(SlotUnitLibraryTest, OnlyTheFirstCharactersNormalModuleHasTheSlotUnitRoutines) {
  // Compares the address of the descriptor, so just the one build object counts, not another with
  // equal contents.
  const bool slots = GetParam() == &kSelaNormalBuild;
  EXPECT_EQ(Build().player_units == PlayerUnitVersion::kSlotUnits, slots);
  for (CodeSymbol symbol : {sym::SetUpUnitWeapon, sym::PushSlotStateSound}) {
    EXPECT_EQ(ThisImage().RoutineOf(symbol) != nullptr, slots);
  }
  // The units' level change runs at the ship type's symbol, where the other
  // libraries set up their ships' types.
  const RecompiledFunction level_change = &xrt::kit::Entry<&UpdateUnitWeaponLevel, &ThisImage>;
  // Being registered is not enough here, since other libraries also have a routine at this symbol.
  // The entry itself has to be the level change's in the slot units' build and something else in
  // the others.
  EXPECT_EQ(ThisImage().RoutineOf(sym::ApplyShipType) == level_change, slots);
  // A unit's miss is the hit its side object's contact runs, at the ship's
  // hit; the layouts whose side object is the ship run the ship's hit there.
  ASSERT_NE(ThisImage().RoutineOf(sym::PlayerShipHit), nullptr);
  const RecompiledFunction unit_miss = &xrt::kit::Entry<&StartUnitMiss, &ThisImage>;
  EXPECT_EQ(ThisImage().RoutineOf(sym::PlayerShipHit) == unit_miss, slots);
  // The ship controller and set-up run in every library, as ships or as
  // slot units.
  EXPECT_NE(ThisImage().RoutineOf(sym::UpdatePlayerUnit), nullptr);
  EXPECT_NE(ThisImage().RoutineOf(sym::InitPlayerUnit), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Libraries, SlotUnitLibraryTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// --- The fixture: a game block with its record in play, two units, their
// entries and task nodes, the module tables and doubles at the neighbours --

// A weapon record of the module data.
struct TestWeapon {
  // The set-up test below shows how the record is read: bytes 0 to 2 are the normal speed, slow
  // speed and speed step, and 3 to 6 the hit box's extents. Words 0 and 1 are the hit offset, 2
  // the cycle time, 3 to 5 the exhaust's time, speed and angle, and 7 its attribute.
  int8_t bytes[8];
  be<int32_t> words[8];
};
// The records lie one behind the other and WeaponAddress steps by this size, so padding would move
// each record after the first.
static_assert(sizeof(TestWeapon) == 40);

class SlotUnitTest : public ModuleTest {
 protected:
  // The order matters: the weapon tables need guest memory from Alloc, and the hit entries must
  // link their nodes before any unit is readied. The doubles come last, so a test that wants a
  // routine of its own registers it afterwards.
  SlotUnitTest() : ModuleTest(kSelaNormalBuild) {
    block_ = Alloc(kGameBlockBytes);
    SetWord(sym::GameBlockPointer, block_);
    record_ = block_ + Build().player_block_a;
    Record().game_block = block_;
    for (uint32_t a = 0; a < 512; ++a) Poke<int32_t>(Addr(sym::SineTable512) + 4 * a, TestSine(a));
    // Pad directions: 1 goes +x leaning right, 2 goes -x leaning left.
    Poke<uint16_t>(Addr(sym::ShipDirections) + 4, 128);
    // Each direction has two halfwords, the heading at 4 * d and the lean code at 4 * d + 2.
    // Offset 6 is thus the lean of direction 1, and offset 10 that of direction 2.
    Poke<uint16_t>(Addr(sym::ShipDirections) + 6, 256);
    Poke<uint16_t>(Addr(sym::ShipDirections) + 8, 384);
    Poke<uint16_t>(Addr(sym::ShipDirections) + 10, 512);
    // Every value contains its index, so a shot that carries 0x503 was fired at cycle index 3.
    for (uint32_t k = 0; k < 16; ++k) SetWord(sym::SidePairFrames, 0x500 + k, k);
    SetWord(sym::ShipExhaustAttributes, 0, 0);
    for (uint32_t k = 1; k < 4; ++k) SetWord(sym::ShipExhaustAttributes, 0x40 + k, k);
    WeaponTables();
    for (uint32_t n = 0; n < 2; ++n) {
      entry_[n] = Alloc(kHitEntrySize);
      node_[n] = Alloc(sizeof(LongHitShape));
      gp<HitEntry>(entry_[n])->first_shape = node_[n];
    }
    Doubles();
  }

  SlotPlayerRecord& Record() { return *gp<SlotPlayerRecord>(record_); }
  GameBlock Block() { return GameBlock(block_); }
  gp<PlayerShip> Unit(uint32_t n) { return ShipOf(Guest(), n); }
  gp<PlayerShipTail> Tail(uint32_t n) { return TailOf(Unit(n)); }
  gp<HitEntry> Entry(uint32_t n) { return gp<HitEntry>(entry_[n]); }
  HitShapeParams& Hit(uint32_t n) { return gp<HitShape>(node_[n])->params; }
  gp<PlayerPose> Pose(uint32_t n) { return PoseOf(Guest(), n); }

  // Unit n ready to step: in its node, with its entry, on its slot.
  void ReadyUnit(uint32_t n) {
    // Prepares a unit for a frame in which nothing happens by itself: its timers stand at 100, far
    // from due. A test sets to 0 the one timer it wants to see run out.
    Unit(n)->status = record_;
    Unit(n)->player = static_cast<uint8_t>(n);
    Unit(n)->hit_entry = entry_[n];
    Unit(n)->speed = 3;
    Unit(n)->cycle_timer = 100;
    Unit(n)->exhaust_timer = 100;
    Unit(n)->second_cycle_timer = 100;
    Unit(n)->exhaust_speed = 10;
    Tail(n)->cycle_countdown = 100;
    // The unit stands at its slot's position minus these offsets. A slot at (0x600000, 0x800000)
    // puts the unit at (0x5E0000, 0x810000), because the y offset is negative.
    Hit(n).offset_word_x = 0x20000;
    Hit(n).offset_word_y = static_cast<uint32_t>(-0x10000);
    // The record's power is made equal to the level the unit already has. A difference would make
    // the next frame apply a level change and call the work table set-up.
    Record().power() = static_cast<int8_t>(Unit(n)->formation.get());
    // Unit 0 has to be readied first, because it lists both event nodes; unit 1 only adds its
    // address to the second.
    if (n == 0) {
      nodes_ = ListEventNodes(kHandle, kHandle + 1);
      gp<EventNode>(nodes_.node)->argument = Unit(0).address();
    } else {
      gp<EventNode>(nodes_.other)->argument = Unit(1).address();
    }
  }
  void PlaceSlot(uint32_t k, int32_t x, int32_t y) {
    Record().slot(k).x = x;
    Record().slot(k).y = y;
  }
  void Step(uint32_t n = 0) { Call(sym::UpdatePlayerUnit, n == 0 ? kHandle : kHandle + 1); }

  // Twelve records in three tables of four shot types. Table 0 serves mode 1, table 1 serves mode
  // 2 and table 2 any other mode.
  uint32_t WeaponAddress(uint32_t table, uint32_t type) { return weapons_ + sizeof(TestWeapon) * (4 * table + type); }
  TestWeapon& Weapon(uint32_t table, uint32_t type) { return *reinterpret_cast<TestWeapon*>(HostOf(WeaponAddress(table, type))); }

  // The pad the double of the player state hands out.
  uint32_t direction = 0, buttons = 0;
  // Shot ring entries the double hands out (0 once `ring_left` runs out).
  std::vector<uint32_t> shots;
  // Counts the shot entries still to be handed out. The default is far more than a test fires; 0
  // makes the ring full from the start.
  int ring_left = 1000;
  // Effect ring entries: taken, with their velocity calls.
  struct EffectShot {
    // One effect entry: the arguments it was taken with, the position in the creation words at
    // that moment, and the speed and angle of the velocity call that follows for the same entry.
    uint32_t kind, sprite, angle;
    int32_t x, y;
    uint32_t entry;
    int32_t speed = 0, velocity_angle = 0;
  };
  std::vector<EffectShot> effects;
  uint32_t collision_entry = 0;  // what TakeCollisionEntry gives
  uint32_t lookup = 0;           // what EventTableLookup answers
  uint32_t block_ = 0, record_ = 0, weapons_ = 0;
  uint32_t entry_[2] = {}, node_[2] = {};
  ListedNodes nodes_{};

 private:
  // Builds the guest tables that the weapon set-up reads. The pointer table starts with four
  // pointers to level rows, followed by the weapon pointers of the other modes, of mode 1 and of
  // mode 2, four types each.
  void WeaponTables() {
    weapons_ = Alloc(sizeof(TestWeapon) * 12);
    for (uint32_t table = 0; table < 3; ++table) {
      for (uint32_t type = 0; type < 4; ++type) {
        TestWeapon& w = Weapon(table, type);
        const int8_t tag = static_cast<int8_t>(10 * table + type);
        for (int k = 0; k < 7; ++k) w.bytes[k] = static_cast<int8_t>(tag + k);
        // The number names its origin: word 2 of type 3 in table 1 is 2302. A set-up that read the
        // wrong table, type or word would therefore fail.
        for (int k = 0; k < 8; ++k) w.words[k] = 1000 * (table + 1) + 100 * type + k;
        // The ship types' lookup tables: any other mode's after the level
        // rows, then mode 1's and mode 2's.
        SetWord(sym::SceneLookupTables, WeaponAddress(table, type), 4 * (table == 2 ? 1 : table + 2) + type);
      }
    }
    // Level rows: level L of type t holds (t, L, 9).
    const uint32_t rows = Alloc(4 * 3 * 8);
    // A type has 24 bytes: eight levels of three bytes. Level 5 of type 2 starts at 48 + 15 = 63
    // and holds 2, 5, 9.
    for (uint32_t type = 0; type < 4; ++type) {
      SetWord(sym::SceneLookupTables, rows + 24 * type, type);
      for (uint32_t level = 0; level < 8; ++level) {
        Poke<uint8_t>(rows + 24 * type + 3 * level, static_cast<uint8_t>(type));
        Poke<uint8_t>(rows + 24 * type + 3 * level + 1, static_cast<uint8_t>(level));
        Poke<uint8_t>(rows + 24 * type + 3 * level + 2, 9);
      }
    }
  }

  void Doubles() {
    RegisterRoutine(ThisImage(), sym::CheckPlayerState, [this](PPCContext& ctx, uint8_t*) {
      Poke<uint32_t>(static_cast<uint32_t>(ctx.r4), direction);
      Poke<uint32_t>(static_cast<uint32_t>(ctx.r5), buttons);
    });
    RegisterRoutine(ThisImage(), sym::memset, [this](PPCContext& ctx, uint8_t*) {
      std::memset(HostOf(static_cast<uint32_t>(ctx.r3)), static_cast<int>(ctx.r4), static_cast<size_t>(ctx.r5));
    });
    RegisterRoutine(ThisImage(), sym::TakeCollisionEntry, [this](PPCContext& ctx, uint8_t*) { ctx.r3 = collision_entry; });
    RegisterRoutine(ThisImage(), sym::EventTableLookup, [this](PPCContext& ctx, uint8_t*) { ctx.r3 = lookup; });
    RegisterRoutine(ThisImage(), sym::SetEventEntry, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0x77; });
    RegisterRoutine(ThisImage(), sym::VectorAngle, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 300; });
    RegisterRoutine(ThisImage(), sym::TakeShotRingEntry, [this](PPCContext& ctx, uint8_t*) {
      // The counter is tested before it is lowered, so ring_left = 0 already refuses the first
      // request. A refused request is still a recorded call.
      if (ring_left-- <= 0) {
        ctx.r3 = 0;
        return;
      }
      shots.push_back(Alloc(84));
      ctx.r3 = shots.back();
    });
    RegisterRoutine(ThisImage(), sym::TakeEffectEntry, [this](PPCContext& ctx, uint8_t*) {
      // The position has to be read during the call: the creation words are one shared block,
      // which the next effect overwrites.
      const CreationWords& spawn = Creation(Guest());
      const uint32_t entry = Alloc(64);
      effects.push_back({static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4), static_cast<uint32_t>(ctx.r5),
                         spawn.x.get(), spawn.y.get(), entry});
      ctx.r3 = entry;
    });
    RegisterRoutine(ThisImage(), sym::SetEntryVelocityFromAngle, [this](PPCContext& ctx, uint8_t*) {
      // The velocity comes in a separate call that knows only the entry's address, so the entry is
      // looked up among those taken so far.
      for (EffectShot& e : effects) {
        if (e.entry == static_cast<uint32_t>(ctx.r3)) {
          e.speed = static_cast<int32_t>(ctx.r4);
          e.velocity_angle = static_cast<int32_t>(ctx.r5);
        }
      }
      ctx.r3 = 1;
    });
    // Steering: heading 128 (+x) at speed 2 for units; markers close in 1.0 a
    // frame. The miss's dispatch is not described.
    ExpectKnownUnreached(sym::DispatchByTableA);
    RegisterRoutine(ThisImage(), sym::SteerUnitTowardPoint, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t unit = static_cast<uint32_t>(ctx.r3);
      // Writes the heading and speed that the unit's step turns into velocity: heading 128 at
      // speed 2 is (2 * 16384, 0).
      Poke<int32_t>(unit + 304, 128);
      Poke<int32_t>(unit + 308, 2);
      ctx.r3 = 0;
    });
    RegisterRoutine(ThisImage(), sym::SteerMarkerTowardPoint, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t marker = static_cast<uint32_t>(ctx.r3);
      // Gives heading 0, speed 1 and a distance that shrinks by 0x100000 with each call. A
      // distance of 0 means the marker has none yet, and then it starts at 0x200000.
      Poke<int32_t>(marker + 16, 0);
      Poke<int32_t>(marker + 20, 1);
      Poke<int32_t>(marker + 24, Peek<int32_t>(marker + 24) == 0 ? 0x200000 : Peek<int32_t>(marker + 24) - 0x100000);
      ctx.r3 = 0;
    });
    // These get no body; tests look at whether, how often and with what they were called. A test
    // that needs more from one of them registers its own version over it.
    for (CodeSymbol neighbour :
         {sym::DispatchByTableA, sym::ResetWorkTableA, sym::ResetWorkTableB, sym::ResetWorkTableC,
          sym::SetUpWorkTableB, sym::SetUpWorkTableC, sym::RunPlayerUnitSpecial, sym::HandlePlayerUnitButtons,
          sym::StepPlayerWorkTableD, sym::PushSoundCommand, sym::RaisePlayerLevel, sym::RaiseOneShotEvent37,
          sym::ApplyRequestWord}) {
      RegisterRoutine(ThisImage(), neighbour);
    }
  }
};

// --- Creation ---------------------------------------------------------------------

struct CreationRow {
  // The current slot, the number of the unit created and its slot's flag, then what creation
  // should make of them. A unit is shown when the first two numbers agree.
  uint32_t current, number, slot_flag;
  bool shown;
  int32_t side, fade;
  uint32_t swap_pending, shot_type;
  bool large_table;
};

class InitPlayerUnitTest : public SlotUnitTest, public ::testing::WithParamInterface<CreationRow> {};

// Creates a unit over leftover values and checks each thing its frame routine will later rely on:
// entry, node, pose, weapon and the event node. The unit of the current slot starts at side 1 and
// fade 255 with its entry enabled, the other at -1 and 32, disabled and with a swap pending.
TEST_P(InitPlayerUnitTest, TheCurrentSlotsUnitStartsShownAndTheOtherHiddenWithTheSlotsShotType) {
  const CreationRow& row = GetParam();
  collision_entry = entry_[row.number];
  Record().current_slot = row.current;
  Record().player_index = 0;
  Record().slot(row.number).flag = row.slot_flag;
  PlaceSlot(row.number, 0x400000, 0x900000);
  Record().cross_burst = 1;
  Record().ring_burst[row.number] = 1;
  Block()->mode = 1;
  Unit(row.number)->hit_entry = 0xDEAD0;  // cleared with the record
  const uint32_t seed = 0x1234567;
  SetWord(sym::RandomSeed, seed);
  const ListedNodes nodes = ListEventNodes(kHandle, kHandle + 1);

  Call(sym::InitPlayerUnit, kHandle, row.number);

  const gp<PlayerShip> unit = Unit(row.number);
  EXPECT_EQ(unit->status.get(), record_);
  EXPECT_EQ(unit->player, row.number);
  EXPECT_EQ(unit->hit_entry.get(), entry_[row.number]);
  EXPECT_EQ(Entry(row.number)->enabled.get(), row.shown ? 1u : 0u);
  EXPECT_EQ(Entry(row.number)->context.get(), unit.address());
  EXPECT_EQ(Entry(row.number)->handler.get(), Addr(sym::HandleSlotUnitEvent));
  EXPECT_EQ(CallsOf(sym::TakeCollisionEntry).at(0).r[1], 2u);  // player 0's group
  EXPECT_EQ(Hit(row.number).value.get(), 1u);
  EXPECT_EQ(Hit(row.number).position.get(), unit.address() + 4);
  EXPECT_EQ(unit->x.get(), 0x400000);
  EXPECT_EQ(unit->y.get(), 0x900000);
  EXPECT_EQ(Tail(row.number)->side_sign.get(), row.side);
  EXPECT_EQ(Tail(row.number)->fade_level.get(), row.fade);
  EXPECT_EQ(Tail(row.number)->swap_pending.get(), row.swap_pending);
  EXPECT_EQ(Tail(row.number)->was_current.get(), row.shown ? 1u : 0u);
  EXPECT_EQ(unit->ship_type, static_cast<int8_t>(row.shot_type));
  EXPECT_EQ(Pose(row.number)->type.get(), static_cast<int32_t>(row.shot_type));
  EXPECT_EQ(Pose(row.number)->table.get(), Addr(row.large_table ? sym::PoseTableB : sym::PoseTableA));
  EXPECT_EQ(Pose(row.number)->player.get(), static_cast<int32_t>(row.number));
  EXPECT_EQ(Pose(row.number)->owner.get(), block_);
  EXPECT_EQ(unit->hold_countdown, 12);
  // Creation draws its cycle index from the generator, taking the low four bits of the new seed's
  // upper half. A fixed seed makes the expected index computable.
  EXPECT_EQ(unit->cycle_index.get(), (NextSeed(seed) >> 16) & 15);
  EXPECT_EQ(unit->hold_gauge.get(), 120);
  EXPECT_EQ(Record().cross_burst.get(), 0u);
  EXPECT_EQ(Record().ring_burst[row.number].get(), 0u);
  EXPECT_EQ(Tail(row.number)->swap_angle.get(), 300u);
  EXPECT_EQ(unit->linked_entry.get(), 0x77u);
  // The weapon follows the type (mode 1's table).
  EXPECT_EQ(unit->normal_speed.get(), Weapon(0, row.shot_type).bytes[0]);
  EXPECT_EQ(CallsOf(row.large_table ? sym::SetUpWorkTableB : sym::SetUpWorkTableC).size(), 1u);
  // The node runs the unit from the next frame.
  const EventNode& node = *gp<EventNode>(nodes.node);
  EXPECT_EQ(node.routine.get(), Addr(sym::UpdatePlayerUnit));
  EXPECT_EQ(node.end_routine.get(), Addr(sym::PlayerUnitSecondStep));
  EXPECT_EQ(node.argument.get(), unit.address());
  EXPECT_EQ(CallsOf(sym::memset).size(), 5u);
}

// A slot flag of 2 would make shot type 4: it is kept to 3, with the large
// shots' table.
INSTANTIATE_TEST_SUITE_P(Rows, InitPlayerUnitTest,
                         ::testing::Values(CreationRow{0, 0, 0, true, 1, 255, 0, 0, false},
                                           CreationRow{0, 1, 1, false, -1, 32, 1, 2, true},
                                           CreationRow{1, 1, 2, true, 1, 255, 0, 3, true},
                                           CreationRow{1, 0, 0, false, -1, 32, 1, 0, false}));

// Creation does not stop when no hit entry can be had: the unit keeps address 0 there and still
// reaches its event node. The frame routine sees the missing entry and returns before it reads the
// pad.
TEST_F(SlotUnitTest, AUnitWithoutACollisionEntryIsStillSetUpAndHandedToItsFrameRoutine) {
  collision_entry = 0;
  const ListedNodes nodes = ListEventNodes(kHandle, kHandle + 1);
  Call(sym::InitPlayerUnit, kHandle, 1u);
  EXPECT_EQ(Unit(1)->hit_entry.get(), 0u);
  EXPECT_EQ(Tail(1)->side_sign.get(), -1);
  EXPECT_EQ(CallsOf(sym::SetUpWorkTableC).size(), 1u);
  EXPECT_EQ(gp<EventNode>(nodes.node)->routine.get(), Addr(sym::UpdatePlayerUnit));
  // Its frame routine then has nothing to step.
  Call(sym::UpdatePlayerUnit, kHandle);
  EXPECT_TRUE(CallsOf(sym::CheckPlayerState).empty());
}

// --- Weapon, miss and slot sound ------------------------------------------------------

struct WeaponRow {
  // The block's mode and the table it should lead to, then the shot type as stored and the type
  // that is used after the limit of 3.
  uint32_t mode, table;
  uint8_t type;
  uint32_t type_used;
};

class SetUpUnitWeaponTest : public SlotUnitTest, public ::testing::WithParamInterface<WeaponRow> {};

// Applies a whole weapon and follows each byte and word of the record to its field. Both the
// normal and the current speed take byte 0, and both the running cycle timer and its reload take
// word 2, so the first interval already has full length.
TEST_P(SetUpUnitWeaponTest, TheModesTableAndTheShotTypeGiveTheWeapon) {
  const WeaponRow& row = GetParam();
  ReadyUnit(0);
  Block()->mode = row.mode;
  Unit(0)->ship_type = static_cast<int8_t>(row.type);
  Record().power() = 5;
  // Given values beforehand, since the copy into the node and the clearing of the countdown and
  // the trail delay could not be seen otherwise.
  Entry(0)->copy_word = 0x99;
  Tail(0)->countdowns[1] = 7;
  Tail(0)->trail_delay = 4;

  Call(sym::SetUpUnitWeapon, Unit(0).address());

  const TestWeapon& w = Weapon(row.table, row.type_used);
  const gp<PlayerShip> u = Unit(0);
  EXPECT_EQ(u->formation.get(), 5);
  EXPECT_EQ(u->normal_speed.get(), w.bytes[0]);
  EXPECT_EQ(u->speed.get(), w.bytes[0]);
  EXPECT_EQ(u->slow_speed.get(), w.bytes[1]);
  EXPECT_EQ(u->speed_step.get(), w.bytes[2]);
  EXPECT_EQ(gp<HitShape>(node_[0])->params.copy_word.get(), 0x99u);
  EXPECT_EQ(Hit(0).offset_word_x.get(), static_cast<uint32_t>(w.words[0].get()));
  EXPECT_EQ(Hit(0).offset_word_y.get(), static_cast<uint32_t>(w.words[1].get()));
  EXPECT_EQ(Hit(0).extent_right.get(), w.bytes[3]);
  EXPECT_EQ(Hit(0).extent_up.get(), w.bytes[6]);
  for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(Tail(0)->blend_base[k].get(), w.bytes[3 + k]);
  // The delta is what the hit box gains at full blend: its extent is the base plus factor * 46 /
  // 256, so factor 256 adds all 46.
  EXPECT_EQ(Tail(0)->blend_delta[0].get(), 46);
  EXPECT_EQ(Tail(0)->blend_delta[1].get(), 46);
  // The level row: (type, level, 9) into +153, +150, +155.
  EXPECT_EQ(u->burst_interval, row.type_used);
  EXPECT_EQ(u->burst_length, 5);
  EXPECT_EQ(u->hold_fire_reload, 9);
  // Types 2 and 3 are the large ones and set up table B, the others table C. Both counts are
  // checked, because setting up both tables would be as wrong as setting up neither.
  EXPECT_EQ(CallsOf(LargeShotType(row.type_used) ? sym::SetUpWorkTableB : sym::SetUpWorkTableC).size(), 1u);
  EXPECT_EQ(CallsOf(LargeShotType(row.type_used) ? sym::SetUpWorkTableC : sym::SetUpWorkTableB).size(), 0u);
  EXPECT_EQ(Tail(0)->countdowns[1].get(), 0);
  EXPECT_EQ(Tail(0)->trail_delay.get(), 0);
  EXPECT_EQ(Tail(0)->cycle_countdown.get(), 2);
  EXPECT_EQ(u->anchor_period.get(), 1);
  EXPECT_EQ(u->cycle_timer.get(), w.words[2].get());
  EXPECT_EQ(u->cycle_reload.get(), w.words[2].get());
  EXPECT_EQ(u->exhaust_timer.get(), w.words[3].get());
  EXPECT_EQ(u->exhaust_speed.get(), w.words[4].get());
  EXPECT_EQ(u->exhaust_angle.get(), w.words[5].get());
  EXPECT_EQ(u->exhaust_attribute.get(), w.words[7].get());
}

// Modes 0 and 3 both lead to the table for other modes. The last row stores type 4, past the end
// of a table of four, and must get type 3's record.
INSTANTIATE_TEST_SUITE_P(Rows, SetUpUnitWeaponTest,
                         ::testing::Values(WeaponRow{0, 2, 0, 0}, WeaponRow{1, 0, 1, 1}, WeaponRow{2, 1, 2, 2},
                                           WeaponRow{3, 2, 3, 3},
                                           // A type above 3 is kept to 3.
                                           WeaponRow{1, 0, 4, 3}));

TEST_F(SlotUnitTest, TheWorkTablesAreHandedTheRecordTheLevelAndTheUnit) {
  ReadyUnit(0);
  // The structure is unit 0's but its player number says 1. The request carries that number, so
  // the work table follows the field and not the address.
  Unit(0)->player = 1;
  Record().power() = 3;
  uint32_t record = 0, unit = 0;
  int16_t level = 0;
  // Takes the double's place to look into the request block while the call is running: the record
  // at +0, the level as a halfword at +8 and the unit at +12.
  RegisterRoutine(ThisImage(), sym::SetUpWorkTableC, [&](PPCContext& ctx, uint8_t*) {
    const uint32_t b = static_cast<uint32_t>(ctx.r3);
    record = Peek<uint32_t>(b);
    level = Peek<int16_t>(b + 8);
    unit = Peek<uint32_t>(b + 12);
  });
  Call(sym::UpdateUnitWeaponLevel, Unit(0).address());
  EXPECT_EQ(record, record_);
  EXPECT_EQ(level, 3);
  EXPECT_EQ(unit, 1u);
}

// After a full set-up the speed, cycle timer, blend base and hit extent get values the tables do
// not hold for this weapon. A level change must leave them as they are, while the level and the
// burst length move to 6.
TEST_F(SlotUnitTest, ALevelChangeKeepsTheSpeedsTheBlendAndTheShotRhythm) {
  ReadyUnit(0);
  Block()->mode = 1;
  Unit(0)->ship_type = 2;
  Call(sym::SetUpUnitWeapon, Unit(0).address());
  Unit(0)->speed = 77;
  Unit(0)->cycle_timer = 5;
  Tail(0)->blend_base[0] = 88;
  Hit(0).extent_right = 99;
  Record().power() = 6;
  Call(sym::UpdateUnitWeaponLevel, Unit(0).address());
  EXPECT_EQ(Unit(0)->formation.get(), 6);
  EXPECT_EQ(Unit(0)->burst_length, 6);
  EXPECT_EQ(Unit(0)->speed.get(), 77);
  EXPECT_EQ(Unit(0)->cycle_timer.get(), 5);
  EXPECT_EQ(Tail(0)->blend_base[0].get(), 88);
  EXPECT_EQ(Hit(0).extent_right.get(), 99);
  // One call belongs to the set-up and one to the level change, so the work table is set up anew
  // for each level.
  EXPECT_EQ(CallsOf(sym::SetUpWorkTableB).size(), 2u);
}

// The hit box has two pointers in front of it, and either can be 0. First the entry has no node,
// then the unit has no entry; both times the fields of the unit itself are filled in all the same.
// Mode 2 uses table 1.
TEST_F(SlotUnitTest, AWeaponWithoutAHitNodeStillTakesItsBlendValues) {
  ReadyUnit(0);
  Entry(0)->first_shape = 0;
  Block()->mode = 2;
  Call(sym::SetUpUnitWeapon, Unit(0).address());
  EXPECT_EQ(Tail(0)->blend_base[2].get(), Weapon(1, 0).bytes[5]);
  Unit(0)->hit_entry = 0;
  Call(sym::SetUpUnitWeapon, Unit(0).address());
  EXPECT_EQ(Unit(0)->speed.get(), Weapon(1, 0).bytes[0]);
}

struct MissRow {
  // The current slot, and whether a miss of unit 0 then counts for the player.
  uint32_t current;
  bool counted;
};

class StartUnitMissTest : public SlotUnitTest, public ::testing::WithParamInterface<MissRow> {};

// Both rows hit unit 0 and differ only in the current slot. The counted miss changes the record
// and the level; the pose, the reset of the work tables and the disabled entry come with either,
// so the following unit also goes through its miss state.
TEST_P(StartUnitMissTest, OnlyTheCurrentUnitsMissIsThePlayersBothStartTheirMissPose) {
  const MissRow& row = GetParam();
  ReadyUnit(0);
  Record().current_slot = row.current;
  Record().miss_count = 2;
  Record().link_word = 1;
  Block()->level_frames = 0x105;
  Unit(0)->normal_speed = 6;
  Unit(0)->hold_fire_mode = 1;
  Entry(0)->enabled = 1;

  // The side object's hit, as its contact calls it.
  Call(sym::PlayerShipHit, Unit(0).address());

  EXPECT_EQ(Record().miss_count.get(), row.counted ? 3u : 2u);
  EXPECT_EQ(Record().scoring_lock.get(), row.counted ? 1u : 0u);
  EXPECT_EQ(Record().miss_mark.get(), row.counted ? 1u : 0u);
  EXPECT_EQ(Record().link_word.get(), row.counted ? 0u : 1u);
  EXPECT_EQ(WordAt(sym::NoFireTimer), row.counted ? 224u : 0u);
  // The counted miss drops the level's frame count to 0x100 and then takes another 0x10 off, so
  // 0x105 becomes 0xF0.
  EXPECT_EQ(Block()->level_frames.get(), row.counted ? 0x100u - 0x10u : 0x105u);
  EXPECT_EQ(CallsOf(sym::DispatchByTableA).size(), row.counted ? 1u : 0u);
  // The work records reset in the order C, A, B.
  std::vector<uint32_t> resets;
  // Each double keeps its calls apart, so only the list of all called addresses shows the order
  // between the three resets. The other calls are filtered out.
  for (uint32_t a : CalledAddresses()) {
    if (a == Addr(sym::ResetWorkTableA) || a == Addr(sym::ResetWorkTableB) || a == Addr(sym::ResetWorkTableC)) {
      resets.push_back(a);
    }
  }
  EXPECT_EQ(resets, (std::vector<uint32_t>{Addr(sym::ResetWorkTableC), Addr(sym::ResetWorkTableA),
                                           Addr(sym::ResetWorkTableB)}));
  EXPECT_EQ(Unit(0)->special_state, kUnitMissState);
  EXPECT_EQ(Unit(0)->hold_fire_mode, 0);
  EXPECT_EQ(Unit(0)->hold_countdown, 12);
  EXPECT_EQ(Unit(0)->speed.get(), 6);
  EXPECT_EQ(Entry(0)->enabled.get(), 0u);
  EXPECT_EQ(Pose(0)->destruction.get(), 1);
  EXPECT_EQ(Pose(0)->idle_timer.get(), 2);
  EXPECT_EQ(Pose(0)->end_argument.get(), Unit(0).address());
  EXPECT_EQ(Pose(0)->end_routine.get(), Addr(sym::PoseEndReturnOne));
}

INSTANTIATE_TEST_SUITE_P(Rows, StartUnitMissTest, ::testing::Values(MissRow{0, true}, MissRow{1, false}));

// There is no entry to disable, and the miss must reach its state without writing through address
// 0.
TEST_F(SlotUnitTest, AMissOfAUnitWithoutACollisionEntryStillStartsItsPose) {
  ReadyUnit(0);
  Unit(0)->hit_entry = 0;
  Call(sym::StartUnitMiss, Unit(0).address());
  EXPECT_EQ(Unit(0)->special_state, kUnitMissState);
}

TEST_F(SlotUnitTest, TheSlotSoundFollowsTheCurrentSlotsFlag) {
  ReadyUnit(0);
  Unit(0)->player = 1;
  Record().current_slot = 1;
  for (uint32_t flag : {0u, 1u, 2u}) {
    Record().slot(1).flag = flag;
    Call(sym::PushSlotStateSound, Unit(0).address());
  }
  const auto calls = CallsOf(sym::PushSoundCommand);
  ASSERT_EQ(calls.size(), 3u);
  // A flag of 0 gives the sound called second, and 1 and 2 both give the first: any non-zero flag
  // counts alike. The two differ in their second and third arguments.
  const uint64_t second[] = {6, 240, 95, 254}, first[] = {6, 200, 105, 254};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(calls[0].r[k], second[k]);
    EXPECT_EQ(calls[1].r[k], first[k]);
    EXPECT_EQ(calls[2].r[k], first[k]);
  }
}

// --- The frame: the current unit -----------------------------------------------------

TEST_F(SlotUnitTest, AUnitWithoutItsNodeOrHitNodeDoesNothing) {
  // Two ways for a frame to have nothing to work on: a handle that belongs to no event node, and
  // an entry without its hit node. Each has to return before the pad is read or the pose stepped.
  ReadyUnit(0);
  Call(sym::UpdatePlayerUnit, 0x999u);
  Entry(0)->first_shape = 0;
  Step();
  EXPECT_TRUE(CallsOf(sym::CheckPlayerState).empty());
  EXPECT_TRUE(CallsOf(sym::StepPlayerWorkTableD).empty());
}

// Direction 1 heads along +x at speed 3: 3 * 16384 = 0xC000. The slot goes from 0x600000 to
// 0x60C000, and the unit stays 0x20000 to its left, at 0x5EC000. The status block gets the unit's
// position and not the slot's.
TEST_F(SlotUnitTest, TheCurrentUnitFollowsThePadAndHandsItsMotionToTheSlot) {
  ReadyUnit(0);
  PlaceSlot(0, 0x600000, 0x800000);
  direction = 1;  // +x, leaning right
  Step();
  const gp<PlayerShip> u = Unit(0);
  EXPECT_EQ(u->key.get(), kHandle);
  EXPECT_EQ(Tail(0)->side_sign.get(), 1);
  EXPECT_EQ(u->vx.get(), 3 * 16384);
  EXPECT_EQ(u->vy.get(), 0);
  EXPECT_EQ(u->x.get(), 0x600000 - 0x20000 + 3 * 16384);
  EXPECT_EQ(Record().slot(0).x.get(), 0x600000 + 3 * 16384);
  EXPECT_EQ(Record().slot(0).y.get(), 0x800000);
  EXPECT_EQ(Record().slot(0).vx.get(), 3 * 16384);
  EXPECT_EQ(StatusBytes(Guest()).x[0].get(), static_cast<uint32_t>(u->x.get()));
  EXPECT_EQ(Pose(0)->requested.get(), 256);
  EXPECT_EQ(u->frame_counter.get(), 4);
  EXPECT_EQ(CallsOf(sym::CheckPlayerState).size(), 2u);
  EXPECT_EQ(CallsOf(sym::HandlePlayerUnitButtons).at(0).r[1], 1u);
  EXPECT_EQ(CallsOf(sym::StepPlayerWorkTableD).at(0).r[0], Pose(0).address());
  // The link adds 16 to the speed.
  Record().link_word = 1;
  // Half-full gauges keep the link going, since an empty one would end it, and keep the full-gauge
  // bursts out of this frame.
  Record().slot(0).gauge = 5000;
  Record().slot(1).gauge = 5000;
  Step();
  EXPECT_EQ(u->vx.get(), 19 * 16384);
}

// The record's two unit words are cleared each frame, except by the other
// unit while its own slot charges outside the link.
struct UnitWordsRow {
  // The unit that is stepped, the current slot, the stepped unit's gauge and the link word. kept
  // says whether the record's two words survive the frame.
  uint32_t number, current;
  int32_t gauge;
  uint32_t link;
  bool kept;
};

class UnitWordsTest : public SlotUnitTest, public ::testing::WithParamInterface<UnitWordsRow> {};

TEST_P(UnitWordsTest, OnlyTheOtherUnitChargingOutsideTheLinkKeepsTheRecordsUnitWords) {
  const UnitWordsRow& row = GetParam();
  ReadyUnit(0);
  ReadyUnit(1);
  Record().current_slot = row.current;
  Record().link_word = row.link;
  Record().slot(row.number).gauge = row.gauge;
  // Two different values, so that losing, keeping or exchanging either word would show.
  Record().unit_word(0) = 7;
  Record().unit_word(1) = 8;
  Step(row.number);
  EXPECT_EQ(Record().unit_word(0).get(), row.kept ? 7u : 0u);
  EXPECT_EQ(Record().unit_word(1).get(), row.kept ? 8u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Rows, UnitWordsTest,
                         ::testing::Values(UnitWordsRow{0, 0, 100, 0, false},   // the current unit
                                           UnitWordsRow{1, 0, 100, 0, true},    // the other, charging
                                           UnitWordsRow{1, 0, 0, 0, false},     // the other, empty gauge
                                           UnitWordsRow{1, 0, 100, 1, false},   // the other, linked
                                           UnitWordsRow{0, 1, 100, 0, true}));  // unit 0 as the other

// Pose and tilts by the action byte and the direction's tilt code. Pad
// directions: 1 leans right (256), 2 left (512), 3 has no lean (0), 4 an
// unknown code (7); 0 is no movement.
struct TiltRow {
  // The values before the step and those expected after it. Each tilt has its own timer: at 0 a
  // step is due, and at 1 the frame only counts it down.
  const char* name;
  uint8_t action;
  uint32_t direction;
  int32_t state;  // the pose's running state
  int32_t requested_before, requested;
  int8_t left_timer_before;
  int16_t left_before;
  int8_t right_timer_before;
  int16_t right_before;
  int8_t left_timer;
  int16_t left;
  int8_t right_timer;
  int16_t right;
};

class TiltTest : public SlotUnitTest, public ::testing::WithParamInterface<TiltRow> {};

TEST_P(TiltTest, TheActionByteChoosesThePoseAndOnlyActionZeroTilts) {
  const TiltRow& row = GetParam();
  SCOPED_TRACE(row.name);
  // Adds directions 3 and 4 behind the two of the fixture. Both have a heading, so the unit moves,
  // but their lean codes are 0 and 7.
  Poke<uint16_t>(Addr(sym::ShipDirections) + 12, 64);
  Poke<uint16_t>(Addr(sym::ShipDirections) + 14, 0);
  Poke<uint16_t>(Addr(sym::ShipDirections) + 16, 64);
  Poke<uint16_t>(Addr(sym::ShipDirections) + 18, 7);
  ReadyUnit(0);
  PlaceSlot(0, 0x600000, 0x800000);
  direction = row.direction;
  Unit(0)->hold_fire_mode = row.action;
  Unit(0)->left_tilt_timer = row.left_timer_before;
  Unit(0)->left_tilt = row.left_before;
  Unit(0)->right_tilt_timer = row.right_timer_before;
  Unit(0)->right_tilt = row.right_before;
  Pose(0)->state = row.state;
  // The rows start with 9, or with 6 where the pose must stay, so an unchanged request differs
  // from any new one.
  Pose(0)->requested = row.requested_before;
  Step();
  EXPECT_EQ(Pose(0)->requested.get(), row.requested);
  EXPECT_EQ(Unit(0)->left_tilt_timer, row.left_timer);
  EXPECT_EQ(Unit(0)->left_tilt.get(), row.left);
  EXPECT_EQ(Unit(0)->right_tilt_timer, row.right_timer);
  EXPECT_EQ(Unit(0)->right_tilt.get(), row.right);
}

// A lean adds 2 to its own side and takes 4 from the other: leaning left, -10 becomes -12 and the
// right tilt falls from 10 to 6. Tilts stop at 64 either way, so -63 ends at -64, and a return
// stops at 0, as 3 does. Action 0 requests the lean code itself, other actions 2 for left and 1
// for right, action 1 always 0. Pose 6, running or requested, is not replaced.
INSTANTIATE_TEST_SUITE_P(
    Rows, TiltTest,
    ::testing::Values(
        TiltRow{"left, its step due", 0, 2, 0, 9, 512, 0, -10, 0, 10, 1, -12, 0, 6},
        TiltRow{"left, its step not due", 0, 2, 0, 9, 512, 1, -10, 0, 10, 0, -10, 0, 6},
        TiltRow{"left, held at -64", 0, 2, 0, 9, 512, 0, -63, 0, 3, 1, -64, 0, 0},
        TiltRow{"right, its step due", 0, 1, 0, 9, 256, 0, -10, 0, 10, 0, -6, 1, 12},
        TiltRow{"right, held at 64", 0, 1, 0, 9, 256, 0, -2, 0, 63, 0, 0, 1, 64},
        TiltRow{"no lean: both return", 0, 3, 0, 9, 0, 0, -10, 0, 10, 0, -6, 0, 6},
        TiltRow{"no lean: both stop at 0", 0, 3, 0, 9, 0, 0, -3, 0, 2, 0, 0, 0, 0},
        TiltRow{"an unknown code tilts nothing", 0, 4, 0, 9, 7, 0, -10, 0, 10, 0, -10, 0, 10},
        TiltRow{"no movement: both return", 0, 0, 0, 9, 0, 0, -10, 0, 10, 0, -6, 0, 6},
        TiltRow{"action 1: pose 0, no tilt", 1, 2, 0, 9, 0, 0, -10, 0, 10, 0, -10, 0, 10},
        TiltRow{"other action, leaning left", 2, 2, 0, 9, 2, 0, -10, 0, 10, 0, -10, 0, 10},
        TiltRow{"other action, leaning right", 2, 1, 0, 9, 1, 0, -10, 0, 10, 0, -10, 0, 10},
        TiltRow{"other action, no lean", 2, 3, 0, 9, 0, 0, -10, 0, 10, 0, -10, 0, 10},
        TiltRow{"running pose 6 keeps the pose, still tilts", 0, 2, 6, 9, 9, 0, -10, 0, 10, 1, -12, 0, 6},
        TiltRow{"requested pose 6 stays", 2, 1, 0, 6, 6, 0, -10, 0, 10, 0, -10, 0, 10}));

struct ClampRow {
  // The slot's position going in, and the unit's position after the clamp.
  int32_t x, y, expect_x, expect_y;
};

class ClampTest : public SlotUnitTest, public ::testing::WithParamInterface<ClampRow> {};

TEST_P(ClampTest, AnEdgeItselfCountsAsOutsideUnlessPlayIsFrozen) {
  const ClampRow& row = GetParam();
  ReadyUnit(0);
  // Without offset or speed the unit stands exactly on its slot, so the expected values are the
  // limits themselves.
  Hit(0).offset_word_x = 0;
  Hit(0).offset_word_y = 0;
  Unit(0)->speed = 0;
  PlaceSlot(0, row.x, row.y);
  Step();
  EXPECT_EQ(Unit(0)->x.get(), row.expect_x);
  EXPECT_EQ(Unit(0)->y.get(), row.expect_y);
  // The same point once more with play frozen: the clamp is left out and the unit stays where its
  // slot was put, even outside the field.
  Block()->flow_word_136 = 1;
  PlaceSlot(0, row.x, row.y);
  Step();
  EXPECT_EQ(Unit(0)->x.get(), row.x);
  EXPECT_EQ(Unit(0)->y.get(), row.y);
}

// The field runs from 0x80000 to 0xE80000 in x and from 0x1A0000 to 0x1180000 in y. 0x7FFFF misses
// the left edge by the smallest step there is and is moved onto it. The last row is outside on two
// sides at once.
INSTANTIATE_TEST_SUITE_P(Rows, ClampTest,
                         ::testing::Values(ClampRow{0x80000, 0x800000, 0x80000, 0x800000},
                                           ClampRow{0x7FFFF, 0x800000, 0x80000, 0x800000},
                                           ClampRow{0x600000, 0x1180000, 0x600000, 0x1180000},
                                           ClampRow{0xF00000, 0x100000, 0xE80000, 0x1A0000}));

// The first frame finds unit and record at the same level and does nothing. The second sees 4,
// applies it and stores it in the unit, so the third finds them equal again; without that store
// the work table would be set up anew every frame.
TEST_F(SlotUnitTest, AShotLevelChangeReappliesTheLevelOnce) {
  ReadyUnit(0);
  Step();
  EXPECT_TRUE(CallsOf(sym::SetUpWorkTableC).empty());
  Record().power() = 4;
  Step();
  Step();
  EXPECT_EQ(CallsOf(sym::SetUpWorkTableC).size(), 1u);
  EXPECT_EQ(Unit(0)->formation.get(), 4);
}

// Each counter stands at its last value with its timer due, so one frame wraps all three: 15, 43
// and 63 become 0. The timers restart, the first from its reload of 5. A plain countdown goes from
// 2 to 1, and one at 0 stays there.
TEST_F(SlotUnitTest, TheCountersWrap) {
  ReadyUnit(0);
  Unit(0)->cycle_timer = 0;
  Unit(0)->cycle_reload = 5;
  Unit(0)->cycle_index = 15;
  Unit(0)->second_cycle_timer = 0;
  Unit(0)->second_cycle_index = 43;
  Tail(0)->cycle_countdown = 0;
  Tail(0)->cycle = 63;
  Tail(0)->countdowns[0] = 2;
  Tail(0)->countdowns[2] = 0;
  Step();
  EXPECT_EQ(Unit(0)->cycle_index.get(), 0u);
  EXPECT_EQ(Unit(0)->cycle_timer.get(), 5);
  EXPECT_EQ(Unit(0)->second_cycle_index.get(), 0u);
  EXPECT_EQ(Unit(0)->second_cycle_timer.get(), 3);
  EXPECT_EQ(Tail(0)->cycle.get(), 0u);
  EXPECT_EQ(Tail(0)->cycle_countdown.get(), 1);
  EXPECT_EQ(Tail(0)->countdowns[0].get(), 1);
  EXPECT_EQ(Tail(0)->countdowns[2].get(), 0);
}

// In a special state the pad is read once instead of twice and the button step is left out, so
// direction 1 moves neither the unit nor its slot. The pose is still stepped, which keeps the
// animation running.
TEST_F(SlotUnitTest, ASpecialStateHandsTheFrameToTheSpecialStep) {
  ReadyUnit(0);
  PlaceSlot(0, 0x600000, 0x800000);
  Unit(0)->special_state = kUnitMissState;
  direction = 1;
  Step();
  EXPECT_EQ(CallsOf(sym::RunPlayerUnitSpecial).size(), 1u);
  EXPECT_EQ(CallsOf(sym::CheckPlayerState).size(), 1u);
  EXPECT_TRUE(CallsOf(sym::HandlePlayerUnitButtons).empty());
  EXPECT_EQ(CallsOf(sym::StepPlayerWorkTableD).size(), 1u);
  EXPECT_EQ(Record().slot(0).x.get(), 0x600000);
  EXPECT_EQ(Record().slot(0).vx.get(), 0);
}

// --- The volley ---------------------------------------------------------------------

struct VolleyRow {
  // The link word, the shot type, how many shots one volley should have, and what the firing timer
  // should hold afterwards.
  uint32_t link;
  int8_t type;
  size_t shots;
  int32_t reload_after;
};

class VolleyTest : public SlotUnitTest, public ::testing::WithParamInterface<VolleyRow> {};

TEST_P(VolleyTest, TheCurrentUnitFiresTwoShotsOrFourWhileLinked) {
  const VolleyRow& row = GetParam();
  ReadyUnit(0);
  PlaceSlot(0, 0x600000, 0x800000);
  Record().link_word = row.link;
  // 5000 is well below the 9999 that sets off a burst, so the volley's shots are the only ones in
  // the frame.
  Record().slot(0).gauge = 5000;  // no burst
  Unit(0)->ship_type = row.type;
  Unit(0)->exhaust_timer = 0;
  Unit(0)->exhaust_reload = 7;
  Unit(0)->exhaust_speed = 10;
  Unit(0)->exhaust_angle = 0;
  Unit(0)->exhaust_attribute = 0x1234;
  Unit(0)->cycle_index = 3;
  Block()->stage = 1;
  Step();
  ASSERT_EQ(shots.size(), row.shots);
  // An unlinked volley reloads the timer with 7. A linked one leaves it at 0, so it is due again
  // on the next frame.
  EXPECT_EQ(Unit(0)->exhaust_timer.get(), row.reload_after);
  const auto takes = CallsOf(sym::TakeShotRingEntry);
  // The factor on the shot speed of 10: 1 without the link, 3 with it for types 0 and 1, and 4 for
  // types 2 and 3.
  const int32_t m = row.link == 0 ? 1 : (row.type < 2 ? 3 : 4);
  for (size_t k = 0; k < shots.size(); ++k) {
    EXPECT_EQ(takes[k].r[1], 159u);    // 158 + the side sign
    EXPECT_EQ(takes[k].r[2], 0x503u);  // the shot value of cycle index 3
    if (row.type >= 2) {
      EXPECT_EQ(takes[k].r[0], 14u);
    }
    const bool extra = row.link != 0 && (k == 1 || k == 3);
    // While linked, each main shot is followed by an extra one at half again its speed: 30 and 45
    // for type 1, 40 and 60 for type 2.
    EXPECT_EQ(Peek<int32_t>(shots[k] + 36), extra ? m * 10 * 150 / 100 : m * 10);
    EXPECT_EQ(Peek<uint32_t>(shots[k] + 12), 2u);  // flags of a later stage
    EXPECT_EQ(Peek<uint32_t>(shots[k] + 80), 0x1234u);
  }
  // The extra shots take their main shot's kind.
  if (row.link != 0) {
    EXPECT_EQ(takes[1].r[0], takes[0].r[0]);
    EXPECT_EQ(takes[3].r[0], takes[2].r[0]);
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, VolleyTest,
                         ::testing::Values(VolleyRow{0, 0, 2, 7}, VolleyRow{0, 3, 2, 7}, VolleyRow{1, 1, 4, 0},
                                           VolleyRow{1, 2, 4, 0}));

// Shot flags: 2 in any stage but the first; in the first, 0 from progress
// 526 on, else 3 (a negative progress included).
struct ShotFlagsRow {
  int32_t stage, progress;
  uint32_t flags;
};

class ShotFlagsTest : public SlotUnitTest, public ::testing::WithParamInterface<ShotFlagsRow> {};

TEST_P(ShotFlagsTest, TheShotsCarryTheStagesFlags) {
  const ShotFlagsRow& row = GetParam();
  ReadyUnit(0);
  Record().slot(0).gauge = 5000;  // no burst
  Unit(0)->exhaust_timer = 0;
  Block()->stage = row.stage;
  // Progress is compared as a signed number: -1 lies below 526 and gives flags 3. Taken as
  // unsigned it would be far above 526 and give 0.
  Block().progress_word() = row.progress;
  Step();
  ASSERT_EQ(shots.size(), 2u);
  for (uint32_t shot : shots) EXPECT_EQ(Peek<uint32_t>(shot + 12), row.flags);
}

INSTANTIATE_TEST_SUITE_P(Rows, ShotFlagsTest,
                         ::testing::Values(ShotFlagsRow{1, 0, 2}, ShotFlagsRow{2, 600, 2}, ShotFlagsRow{0, 526, 0},
                                           ShotFlagsRow{0, 525, 3}, ShotFlagsRow{0, -1, 3}));

// Repeats the volley's random draws in the test and expects the same shots. Any draw that is
// added, dropped or moved changes all that follow it, so this fixes the order: kind, x, y, spread
// and one extra word for each shot.
TEST_F(SlotUnitTest, TheVolleysDrawsFollowTheGeneratorInOrder) {
  ReadyUnit(0);
  PlaceSlot(0, 0x600000, 0x800000);
  Record().slot(0).gauge = 5000;
  Unit(0)->exhaust_timer = 0;
  Unit(0)->exhaust_speed = 10;
  Unit(0)->exhaust_angle = 20;
  uint32_t seed = 0xBEEF;
  SetWord(sym::RandomSeed, seed);
  // One draw: it advances the test's own copy of the seed and reduces the upper half to 0..n.
  // Every statement below holds a single draw, because the order of two draws within one C++
  // expression is not fixed.
  auto r = [&](uint32_t n) {
    seed = NextSeed(seed);
    return static_cast<int32_t>((seed >> 16) % (n + 1));
  };
  const int32_t x = 0x600000 - 0x20000, y = 0x800000 + 0x10000;
  struct Expected {
    uint32_t kind;
    int32_t x, y;
    uint32_t angle;
  } expected[2];
  expected[0].kind = r(1) == 1 ? 12 : 11;
  expected[0].x = x + (r(7) - 16) * 0x10000;
  // The start is spread over eight whole units each way. The first shot begins 16 to 9 units to
  // the left of the unit and the second 8 to 15 to the right, both from 5 above to 2 below.
  expected[0].y = y + (r(7) - 5) * 0x10000;
  expected[0].angle = static_cast<uint32_t>(r(63) + 20 - 256) & 511;
  r(0xFFFF);  // the extra word
  expected[1].kind = r(1) == 1 ? 12 : 11;
  expected[1].x = x + (r(7) + 8) * 0x10000;
  expected[1].y = y + (r(7) - 5) * 0x10000;
  // The second shot negates the whole sum, so its spread is mirrored. With a draw of 0 the first
  // angle is (20 - 256) & 511 = 276 and the second -(276) & 511 = 236.
  expected[1].angle = static_cast<uint32_t>(-(r(63) + 20 + 256)) & 511;
  Step();
  ASSERT_EQ(shots.size(), 2u);
  const auto takes = CallsOf(sym::TakeShotRingEntry);
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(takes[k].r[0], expected[k].kind);
    EXPECT_EQ(Peek<uint32_t>(shots[k] + 44), expected[k].angle);
    EXPECT_EQ(Peek<int32_t>(shots[k] + 24), 10 * TestSine(expected[k].angle));
    EXPECT_EQ(Peek<int32_t>(shots[k] + 28), 10 * TestSine(expected[k].angle + 128));
  }
}

// The draws come before the entry is known to be there, five for each of two shots. Skipping them
// for a dropped shot would make the generator's later values depend on how full the ring is.
TEST_F(SlotUnitTest, AFullShotRingDropsTheShotsButKeepsTheirDraws) {
  ReadyUnit(0);
  Record().slot(0).gauge = 5000;
  Unit(0)->exhaust_timer = 0;
  const uint32_t seed = 0x4321;
  SetWord(sym::RandomSeed, seed);
  ring_left = 0;
  Step();
  EXPECT_EQ(CallsOf(sym::TakeShotRingEntry).size(), 2u);
  // Per shot: kind, dx, dy, spread, extra word.
  EXPECT_EQ(WordAt(sym::RandomSeed), SeedAfterSteps(seed, 10));
}

// --- The other unit ---------------------------------------------------------------------

class OtherUnitTest : public SlotUnitTest {
 protected:
  // Makes unit 0 the leader and unit 1 the follower. The leader's trail points step by 0x10000 in
  // x from 0x300000, so the x of a steering call tells which point was asked for: 0x330000 is
  // point 3. The gauge of 100 keeps the follower from counting as empty.
  OtherUnitTest() {
    ReadyUnit(0);
    ReadyUnit(1);
    Record().current_slot = 0;
    PlaceSlot(0, 0x600000, 0x800000);
    PlaceSlot(1, 0x500000, 0x900000);
    for (uint32_t k = 0; k < kSlotTrailPoints; ++k) {
      Record().slot(0).trail[k].x = 0x300000 + 0x10000 * static_cast<int32_t>(k);
      Record().slot(0).trail[k].y = 0x700000;
    }
    Record().slot(1).gauge = 100;
  }
};

// was_current still says 1 while the current slot is 0, which is how the unit notices that it has
// just lost the lead. The old trail delay of 7 must be dropped too: the first steering call aims
// at point 0 and not at point 7.
TEST_F(OtherUnitTest, OnTheSwapFrameTheOldCurrentUnitHidesLaunchesItsMarkersAndFollowsTheTrail) {
  Tail(1)->was_current = 1;
  Tail(1)->trail_delay = 7;
  Entry(1)->enabled = 1;
  // A volley is due on this frame, so the empty shot list further down shows that the follower
  // does not fire, not merely that its timer was running.
  Unit(1)->exhaust_timer = 0;
  Step(1);
  EXPECT_EQ(Tail(1)->side_sign.get(), -1);
  EXPECT_EQ(Entry(1)->enabled.get(), 0u);
  EXPECT_EQ(Tail(1)->was_current.get(), 0u);
  EXPECT_EQ(Tail(1)->swap_angle.get(), 300u);
  const auto angle = CallsOf(sym::VectorAngle).at(0);
  EXPECT_EQ(static_cast<int32_t>(angle.r[0]), 0x500000);  // from the current slot toward this one
  EXPECT_EQ(static_cast<int32_t>(angle.r[2]), 0x600000);
  // Marker i waits 2 i frames; marker 0 flies at once.
  EXPECT_EQ(Tail(1)->markers[0].state.get(), kMarkerFlying);
  for (uint32_t i = 1; i < kHomingMarkers; ++i) {
    EXPECT_EQ(Tail(1)->markers[i].state.get(), kMarkerWaiting);
    // The wait of 2 * i frames is set and counted down in the same frame: marker 1 has 1 left and
    // marker 2 has 3.
    EXPECT_EQ(Tail(1)->markers[i].countdown.get(), static_cast<int32_t>(2 * i) - 1);
  }
  // Trail point 0 of the current slot, then 1, 2, ... up to 10.
  const auto steer = CallsOf(sym::SteerUnitTowardPoint);
  ASSERT_EQ(steer.size(), 1u);
  EXPECT_EQ(static_cast<int32_t>(steer[0].r[1]), 0x300000);
  // Fifteen frames in all. The delay grows by one a frame up to 10 and stays there, so call 3 aims
  // at point 3 and the last one at point 10, x 0x3A0000.
  for (int frame = 0; frame < 14; ++frame) Step(1);
  EXPECT_EQ(static_cast<int32_t>(CallsOf(sym::SteerUnitTowardPoint).at(3).r[1]), 0x330000);
  EXPECT_EQ(Tail(1)->trail_delay.get(), 10);
  EXPECT_EQ(static_cast<int32_t>(CallsOf(sym::SteerUnitTowardPoint).back().r[1]), 0x3A0000);
  // The other unit never fires, and takes its velocity from the steering.
  EXPECT_TRUE(shots.empty());
  EXPECT_EQ(Unit(1)->vx.get(), 2 * 16384);
}

// Slot 1 is put exactly on trail point 0, so there is no way left to go: steering is not asked and
// the velocity is 0, whatever the pad says.
TEST_F(OtherUnitTest, AFollowingUnitOnItsPointStopsAndStillLeavesAMark) {
  Hit(1).offset_word_x = 0;
  Hit(1).offset_word_y = 0;
  PlaceSlot(1, 0x300000, 0x700000);
  // 63 is the last mark, so the next one has to wrap to 0. Starting lower would not show the wrap.
  Tail(1)->last_mark = 63;
  direction = 1;
  Step(1);
  EXPECT_EQ(Unit(1)->vx.get(), 0);
  EXPECT_TRUE(CallsOf(sym::SteerUnitTowardPoint).empty());
  // Mark 0 was taken and filled in on the same frame.
  EXPECT_EQ(Tail(1)->last_mark.get(), 0u);
  EXPECT_EQ(Tail(1)->trail_marks[0].state.get(), kMarkFading);
  EXPECT_EQ(Tail(1)->trail_marks[0].fade.get(), 192);
  // The pad's direction gives no velocity, but the pose still follows it.
  EXPECT_EQ(Pose(1)->requested.get(), 256);
  EXPECT_EQ(StatusBytes(Guest()).x[1].get(), 0x300000u);
}

// No mark can be reused while it is still fading. The frame then only takes 4 from each fade, 100
// to 96, and the index of the last mark stays at 17, to be tried from there again.
TEST_F(OtherUnitTest, WithEveryMarkBusyNoMarkIsPlaced) {
  for (TrailMark& m : Tail(1)->trail_marks) {
    m.state = kMarkFading;
    m.fade = 100;
  }
  Tail(1)->last_mark = 17;
  Step(1);
  EXPECT_EQ(Tail(1)->last_mark.get(), 17u);
  EXPECT_EQ(Tail(1)->trail_marks[5].fade.get(), 96);
}

// With action 2 the follower is carried: it takes the velocity of the current slot, 0x8000 and
// -0x4000, instead of steering. From (0x500000, 0x900000) that gives (0x508000, 0x8FC000), even
// though the freeze word is set, and no mark is placed.
TEST_F(OtherUnitTest, ACarriedUnitMovesWithTheCurrentSlotEvenWhenFrozen) {
  Hit(1).offset_word_x = 0;
  Hit(1).offset_word_y = 0;
  Unit(1)->hold_fire_mode = 2;
  Record().slot(0).vx = 0x8000;
  Record().slot(0).vy = -0x4000;
  Block()->flow_word_136 = 1;
  Step(1);
  EXPECT_EQ(Unit(1)->x.get(), 0x508000);
  EXPECT_EQ(Unit(1)->y.get(), 0x8FC000);
  EXPECT_TRUE(CallsOf(sym::SteerUnitTowardPoint).empty());
  EXPECT_EQ(Tail(1)->last_mark.get(), 0u);
  // Held by the record, it follows instead, and the freeze clears that velocity.
  Record().switch_cooldown() = 1;
  // The switch cooldown overrides the carrying: the unit steers again, but the freeze then takes
  // away that velocity and the trail delay stays at 0.
  Step(1);
  EXPECT_EQ(CallsOf(sym::SteerUnitTowardPoint).size(), 1u);
  EXPECT_EQ(Unit(1)->vx.get(), 0);
  EXPECT_EQ(Tail(1)->trail_delay.get(), 0);
}

struct FadeRow {
  // The follower's gauge, its fade-in switch and the blend factor before the frame, then the
  // factor and the enabled word expected after it.
  int32_t gauge;
  uint32_t fade_in;
  int32_t blend_before, blend_after;
  uint32_t active_after;
};

class OtherUnitFadeTest : public OtherUnitTest, public ::testing::WithParamInterface<FadeRow> {};

TEST_P(OtherUnitFadeTest, TheOtherUnitFadesByItsGaugeAndSwitch) {
  const FadeRow& row = GetParam();
  Record().slot(1).gauge = row.gauge;
  Tail(1)->fade_in = row.fade_in;
  Tail(1)->blend_factor = row.blend_before;
  Tail(1)->fade_level = 40;
  Tail(1)->blend_base[0] = 10;
  Tail(1)->blend_delta[0] = 46;
  Entry(1)->enabled = 1;
  Step(1);
  EXPECT_EQ(Tail(1)->blend_factor.get(), row.blend_after);
  EXPECT_EQ(Entry(1)->enabled.get(), row.active_after);
  // The sprite's fade falls by 4 a frame in every row, whatever the blend does.
  EXPECT_EQ(Tail(1)->fade_level.get(), 36);
  // The hit box follows the blend with whole-number division: factor 16 gives 10 + 736 / 256 = 12,
  // and the full 256 gives 56.
  EXPECT_EQ(Hit(1).extent_right.get(), 10 + row.blend_after * 46 / 256);
}

// With charge and the switch on, the factor rises by 16 up to 256. With charge and the switch off
// it falls by 32, and arriving at 0 disables the entry; one that is at 0 already leaves the entry
// as it was. With an empty gauge and the switch on it falls by 16 and stays enabled, while empty
// and off disables it at once.
INSTANTIATE_TEST_SUITE_P(Rows, OtherUnitFadeTest,
                         ::testing::Values(FadeRow{100, 1, 0, 16, 1}, FadeRow{100, 1, 250, 256, 1},
                                           FadeRow{100, 1, 256, 256, 1}, FadeRow{100, 0, 40, 8, 1},
                                           FadeRow{100, 0, 30, 0, 0}, FadeRow{100, 0, 0, 0, 1},
                                           FadeRow{0, 1, 20, 4, 1}, FadeRow{0, 1, 10, 0, 1},
                                           FadeRow{0, 0, 0, 0, 0}));

// The fade climbs by 4 a frame from 32: after 55 frames it is 252, and the 56th would reach 256
// but stops at 255. In the same time the blend runs out and the swap timer ends, which takes back
// the pending swap.
TEST_F(OtherUnitTest, TheCurrentUnitShowsCountsDownItsSwapTimerAndReachesFullFade) {
  Tail(0)->fade_level = 32;
  Tail(0)->blend_factor = 20;
  Tail(0)->swap_pending = 1;
  Record().slot(0).gauge = 5000;
  for (int frame = 0; frame < 56; ++frame) Step(0);
  EXPECT_EQ(Tail(0)->fade_level.get(), 255);
  EXPECT_EQ(Tail(0)->blend_factor.get(), 0);
  EXPECT_EQ(Tail(0)->swap_timer.get(), 0);
  EXPECT_EQ(Tail(0)->swap_pending.get(), 0u);
  EXPECT_EQ(Entry(0)->enabled.get(), 1u);
}

struct NoticeRow {
  // Both gauges and three words that can hold the notice back. raised is the expected outcome.
  const char* name;
  int32_t own_gauge, other_gauge;
  uint32_t lookup, lead_in, record_word;
  bool raised;
};
// The first row meets every condition and each other row spoils exactly one, so a failure names
// the condition at fault. 9998 is one short of a full gauge.
const NoticeRow kNoticeRows[] = {
    {"BothFull", 9999, 9999, 0, 0, 0, true},     {"OwnShort", 9998, 9999, 0, 0, 0, false},
    {"OtherShort", 9999, 9998, 0, 0, 0, false},  {"SegmentRunning", 9999, 9999, 1, 0, 0, false},
    {"LeadIn", 9999, 9999, 0, 1, 0, false},      {"RecordWord", 9999, 9999, 0, 0, 1, false},
};

class LinkReadyNoticeTest : public OtherUnitTest, public ::testing::WithParamInterface<NoticeRow> {};

TEST_P(LinkReadyNoticeTest, TheCurrentUnitRaisesTheNoticeOnlyWithBothGaugesFullAndNothingInTheWay) {
  const NoticeRow& row = GetParam();
  Record().slot(0).gauge = row.own_gauge;
  Record().slot(1).gauge = row.other_gauge;
  Record().cross_burst = 1;  // no cross burst
  lookup = row.lookup;
  Block().lead_in_started() = row.lead_in;
  // The block goes through the record of the other player, whose word 12 is enough to hold back
  // this player's notice.
  gp<SlotPlayerRecord>(Block().player(1).address())->word_12 = row.record_word;
  Step(0);
  EXPECT_EQ(Record().word_844.get(), row.raised ? 10u : 0u);
  EXPECT_EQ(WordAt(sym::LinkReadyNotice), row.raised ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Rows, LinkReadyNoticeTest, ::testing::ValuesIn(kNoticeRows),
                         [](const auto& info) { return std::string(info.param.name); });

// Two units created on their nodes, then stepped from them: the current
// unit leads, the other follows hidden.
TEST_F(SlotUnitTest, UnitsCreatedOnTheirNodesRunFromThemTheNextFrame) {
  // The units are listed crosswise: unit 1 gets the first handle and unit 0 the second. The step
  // must therefore find its unit by the argument stored in the node and not by the order of
  // handles.
  const ListedNodes nodes = ListEventNodes(kHandle, kHandle + 1);
  Record().current_slot = 1;
  PlaceSlot(0, 0x500000, 0x900000);
  PlaceSlot(1, 0x600000, 0x800000);
  Record().slot(1).gauge = 100;
  for (uint32_t n = 0; n < 2; ++n) {
    // The double gives the same address to each caller, so it has to be changed before each
    // creation; otherwise both units would share a hit entry.
    collision_entry = entry_[n];
    Call(sym::InitPlayerUnit, n == 0 ? kHandle + 1 : kHandle, n);
  }
  EXPECT_EQ(gp<EventNode>(nodes.other)->argument.get(), Unit(0).address());
  EXPECT_EQ(gp<EventNode>(nodes.node)->argument.get(), Unit(1).address());
  direction = 1;
  // Nothing is readied by hand here. Whatever this frame needs, creation must have left behind:
  // the node's argument, the enabled entry and the pose.
  Call(sym::UpdatePlayerUnit, kHandle);      // unit 1, the current one
  Call(sym::UpdatePlayerUnit, kHandle + 1);  // unit 0
  EXPECT_EQ(Tail(1)->side_sign.get(), 1);
  EXPECT_EQ(Entry(1)->enabled.get(), 1u);
  EXPECT_GT(Record().slot(1).x.get(), 0x600000);
  EXPECT_EQ(Tail(0)->side_sign.get(), -1);
  EXPECT_EQ(Entry(0)->enabled.get(), 0u);
  EXPECT_EQ(CallsOf(sym::SteerUnitTowardPoint).size(), 1u);
  EXPECT_EQ(CallsOf(sym::StepPlayerWorkTableD).size(), 2u);
}

// The double lowers the distance by 0x100000 a frame: 0x300000 becomes 0x200000 and the marker
// flies on, then 0x100000, and it has landed and is free again. It steers toward the current
// slot's x, 0x600000, and not toward its own unit.
TEST_F(OtherUnitTest, AMarkerFliesToTheOtherSlotAndLands) {
  Tail(0)->was_current = 1;
  Tail(1)->markers[0].state = kMarkerFlying;
  Tail(1)->markers[0].x = 0x100000;
  Tail(1)->markers[0].distance = 0x300000;
  Step(1);
  EXPECT_EQ(Tail(1)->markers[0].state.get(), kMarkerFlying);
  EXPECT_EQ(Tail(1)->markers[0].y.get(), 16384);  // sine(0 + 128) x speed 1
  const auto steer = CallsOf(sym::SteerMarkerTowardPoint);
  EXPECT_EQ(static_cast<int32_t>(steer.at(0).r[1]), 0x600000);  // toward the current slot
  Step(1);
  EXPECT_EQ(Tail(1)->markers[0].state.get(), kMarkerFree);
}

// The module's own steering, from the range bands of the module data (here
// 2 below 1.0, then 3 below 256.0): the following unit takes the angle
// toward its trail point and twice the band, a marker the angle toward the
// current slot, the band as it stands and the estimated distance.
TEST_F(OtherUnitTest, TheSteeringTakesItsSpeedsFromTheModulesRangeBands) {
  // Puts the module's routines back in place of the two doubles the fixture registered. The angle
  // itself still comes from its double, which answers 300 each time.
  UseModuleRoutine(sym::SteerUnitTowardPoint);
  UseModuleRoutine(sym::SteerMarkerTowardPoint);
  // Pairs of an upper distance and a value, closed by -1. Both distances here lie between 1.0 and
  // 256.0, so the value is 3; the 9 behind the end mark must never turn up as a speed.
  const int32_t bands[][2] = {{0x10000, 2}, {0x1000000, 3}, {-1, 9}};
  for (uint32_t i = 0; i < 3; ++i) {
    SetWord(sym::RangeBandTable, static_cast<uint32_t>(bands[i][0]), 2 * i);
    SetWord(sym::RangeBandTable, static_cast<uint32_t>(bands[i][1]), 2 * i + 1);
  }
  HomingMarker& m = Tail(1)->markers[0];
  m.state = kMarkerFlying;
  m.x = 0x100000;
  m.y = 0;
  Step(1);
  EXPECT_EQ(Tail(1)->follow_heading.get(), 300);
  EXPECT_EQ(Tail(1)->follow_speed.get(), 6);
  EXPECT_EQ(Unit(1)->vx.get(), 6 * TestSine(300));
  EXPECT_EQ(Unit(1)->vy.get(), 6 * TestSine(428));
  // The current slot lies at (0x600000, 0x800000).
  EXPECT_EQ(m.heading.get(), 300);
  EXPECT_EQ(m.speed.get(), 3);
  // The distance is estimated as the longer side plus half the shorter: 0x800000 + 0x280000 =
  // 0xA80000. It is measured from where the marker stood before it moved.
  EXPECT_EQ(m.distance.get(), 0x800000 + 0x500000 / 2);
  EXPECT_EQ(m.x.get(), 0x100000 + 3 * TestSine(300));
  EXPECT_EQ(m.y.get(), 3 * TestSine(428));
  EXPECT_EQ(m.state.get(), kMarkerFlying);
}

// --- The link ---------------------------------------------------------------------------

class LinkTest : public SlotUnitTest {
 protected:
  // Both ring bursts are marked as already fired, so a full gauge adds no shots unless a test
  // clears the mark. The manager's block has to reach past offset 432020, where the tests read the
  // request the link leaves.
  LinkTest() {
    ReadyUnit(0);
    ReadyUnit(1);
    Record().current_slot = 0;
    PlaceSlot(0, 0x600000, 0x800000);
    PlaceSlot(1, 0x500000, 0x900000);
    Record().ring_burst[0] = 1;
    Record().ring_burst[1] = 1;
    manager_ = Alloc(440000);
    SetWord(sym::BulletManagerPtr, manager_);
  }
  // Hands over the effects collected so far and empties the list, so each call covers only the
  // frames since the last one. An empty answer means that nothing was fired in between.
  std::vector<EffectShot> Taken() {
    std::vector<EffectShot> out;
    out.swap(effects);
    return out;
  }
  uint32_t manager_ = 0;
};

// The burst is 16 waves of three shots, 48 in all, with the waves 32 apart around the full turn of
// 512. From 500 the second wave starts at 532 & 511 = 20. The mark set by the first frame keeps
// the second one quiet, although the gauge is still full.
TEST_F(LinkTest, AFullGaugeFiresItsBurstOnceForEitherUnit) {
  Record().ring_burst[1] = 0;
  Record().slot(1).gauge = 9999;
  Tail(1)->burst_angle = 500;
  Step(1);
  auto shots = Taken();
  ASSERT_EQ(shots.size(), 48u);
  EXPECT_EQ(Record().ring_burst[1].get(), 1u);
  EXPECT_EQ(shots[0].kind, 22u);
  EXPECT_EQ(shots[0].sprite, 158u);  // 159 - 1 for the other unit
  EXPECT_EQ(shots[0].angle, 500u);
  EXPECT_EQ(shots[0].speed, 80);
  EXPECT_EQ(shots[1].velocity_angle, 511);
  EXPECT_EQ(shots[2].speed, 72);
  EXPECT_EQ(shots[3].angle, 20u);  // the next wave, 32 on
  EXPECT_EQ(shots[0].x, 0x500000 - 0x20000);  // from the unit
  EXPECT_EQ(Peek<uint32_t>(shots[0].entry + 32), 0x108020u);
  Step(1);
  EXPECT_TRUE(Taken().empty());
  // A gauge of 9998 is not full.
  Record().ring_burst[0] = 0;
  Record().slot(0).gauge = 9998;
  Step(0);
  EXPECT_TRUE(Taken().empty());
}

// With both gauges full the current unit fires for both: shots from itself and mirrored ones from
// the other slot, whose angle of 504 is -8 within the turn. A gauge of 10000 counts as full as
// well. The burst only makes the link ready; without the action held the link word stays 0.
TEST_F(LinkTest, BothGaugesFullFireTheCrossBurstOnceAndWaitForTheAction) {
  Record().slot(0).gauge = 9999;
  Record().slot(1).gauge = 10000;
  Unit(0)->ship_type = 2;
  Step(0);
  auto shots = Taken();
  ASSERT_EQ(shots.size(), 128u);
  EXPECT_EQ(Record().cross_burst.get(), 1u);
  EXPECT_EQ(Tail(0)->link_ready.get(), 1u);
  // Shot type 2 swaps the kinds and flags: 23 from the unit, 22 mirrored from the other slot.
  EXPECT_EQ(shots[0].kind, 23u);
  EXPECT_EQ(shots[2].kind, 22u);
  EXPECT_EQ(shots[2].x, 0x500000);
  EXPECT_EQ(Peek<uint32_t>(shots[0].entry + 32), 0x802010u);
  EXPECT_EQ(Peek<uint32_t>(shots[3].entry + 32), 0x108020u);
  EXPECT_EQ(shots[1].velocity_angle, 8);
  EXPECT_EQ(shots[3].velocity_angle, 504);
  Step(0);
  EXPECT_TRUE(Taken().empty());
  EXPECT_EQ(Record().link_word.get(), 0u);
  // The gate keeps the link closed.
  Block().slot_gauge_gate() = 1;
  // The link was ready a frame before, so readiness is worked out anew each frame and does not
  // last once the gate closes.
  Step(0);
  EXPECT_EQ(Tail(0)->link_ready.get(), 0u);
}

// Follows the link from its start through all its salvos. The starting frame clears the burst
// marks, draws a start angle in steps of 8 from the generator and sets 64 salvos, but neither
// fires one nor drains the gauges yet.
TEST_F(LinkTest, TheActionStartsTheLinkAndItsSixtyFourSalvos) {
  Record().slot(0).gauge = 9999;
  Record().slot(1).gauge = 9999;
  Record().cross_burst = 1;
  Record().level_value = 5;
  Unit(0)->hold_fire_mode = 1;
  const uint32_t seed = 0x777;
  SetWord(sym::RandomSeed, seed);
  Step(0);
  EXPECT_EQ(Record().link_word.get(), 1u);
  EXPECT_EQ(CallsOf(sym::RaiseOneShotEvent37).size(), 1u);
  EXPECT_EQ(Record().link_value.get(), 80);
  EXPECT_EQ(Record().cross_burst.get(), 0u);
  EXPECT_EQ(Record().ring_burst[0].get(), 0u);
  EXPECT_EQ(Tail(0)->salvos_left.get(), 64);
  EXPECT_EQ(Tail(0)->link_speed.get(), 8);
  const int32_t angle = static_cast<int32_t>(((NextSeed(seed) >> 16) & 63) * 8);
  EXPECT_EQ(Tail(0)->burst_angle.get(), angle);
  // Request 2 with the ordinary flag.
  EXPECT_EQ(Peek<int32_t>(manager_ + 432016), 1);
  EXPECT_EQ(Peek<int32_t>(manager_ + 432020), 2);
  ASSERT_EQ(CallsOf(sym::ApplyRequestWord).size(), 1u);
  EXPECT_EQ(CallsOf(sym::ApplyRequestWord)[0].r[0], 1u);
  Taken();
  // Starting the link cleared these marks while the gauges are still full. Without setting them
  // again, the next frame's ring burst would mix with the salvo that is counted here.
  Record().ring_burst[0] = 1;
  Record().ring_burst[1] = 1;
  Step(0);
  auto shots = Taken();
  // One salvo has 16 shots in pairs, one from the unit and one mirrored from the other slot at the
  // negated angle. After it the speed is one higher, the angle two further on and the number left
  // one lower.
  ASSERT_EQ(shots.size(), 16u);
  EXPECT_EQ(shots[0].kind, 22u);
  EXPECT_EQ(shots[0].speed, 8);
  EXPECT_EQ(shots[1].kind, 23u);
  EXPECT_EQ(shots[1].x, 0x500000);
  EXPECT_EQ(shots[1].angle, static_cast<uint32_t>(-angle) & 511);
  EXPECT_EQ(Tail(0)->link_speed.get(), 9);
  EXPECT_EQ(Tail(0)->burst_angle.get(), (angle + 2) & 511);
  EXPECT_EQ(Tail(0)->salvos_left.get(), 63);
  // The drain: level value 5 plus 1 for the action.
  EXPECT_EQ(Record().slot(0).gauge.get(), 9993);
  // 70 frames are more than the 63 salvos left, so the counter must stop at 0 and the speed at 8 +
  // 64 = 72. At 6 a frame the gauges lose only 420 in that time, so the link does not end early.
  for (int frame = 0; frame < 70; ++frame) Step(0);
  EXPECT_EQ(Tail(0)->salvos_left.get(), 0);
  EXPECT_EQ(Tail(0)->link_speed.get(), 72);
}

struct DrainRow {
  // A gauge value shared by both slots, the action held, and the value after one linked frame.
  int32_t gauge;
  uint8_t action;
  int32_t after;
};

class LinkDrainTest : public LinkTest, public ::testing::WithParamInterface<DrainRow> {};

TEST_P(LinkDrainTest, TheLinkDrainsByTheLevelFromFiftyAndByOneBelow) {
  const DrainRow& row = GetParam();
  Record().link_word = 1;
  Record().level_value = 5;
  Record().slot(0).gauge = row.gauge;
  Record().slot(1).gauge = row.gauge;
  Unit(0)->hold_fire_mode = row.action;
  Step(0);
  EXPECT_EQ(Record().slot(0).gauge.get(), row.after);
  EXPECT_EQ(Record().slot(1).gauge.get(), row.after);
}

// At 50 and above the drain is the level value 5, plus 1 for action 1 alone: 60 becomes 54 with it
// and 55 without, and action 2 takes 50 to 45. Below 50 it is 1 whatever the action, so 49 becomes
// 48.
INSTANTIATE_TEST_SUITE_P(Rows, LinkDrainTest,
                         ::testing::Values(DrainRow{60, 1, 54}, DrainRow{60, 0, 55}, DrainRow{50, 2, 45},
                                           DrainRow{49, 1, 48}));

// Takes the link through its last stretch. Below 50 the frame fires a ring of 16 shots, 32 apart,
// whose radius follows the gauge of the current slot after the drain: 2560 at 48 and 0 at 16. The
// ring's own angle goes back by 4 a frame, from 0 to 508.
TEST_F(LinkTest, TheRingShrinksWithTheGaugeAndTheLinkEndsAsItEmpties) {
  Record().link_word = 1;
  Record().level_value = 1;
  Record().slot(0).gauge = 49;  // drains to 48
  Record().slot(1).gauge = 30;
  Tail(0)->burst_angle = 0;
  Step(0);
  auto ring = Taken();
  ASSERT_EQ(ring.size(), 16u);
  EXPECT_EQ(ring[0].kind, 24u);
  EXPECT_EQ(ring[0].x, Unit(0)->x.get());  // sine(0) = 0
  EXPECT_EQ(ring[0].y, Unit(0)->y.get() + 16384 * 2560);
  EXPECT_EQ(ring[0].velocity_angle, 224);
  EXPECT_EQ(ring[1].angle, 32u);
  EXPECT_EQ(Tail(0)->burst_angle.get(), 508);
  // At 16 the ring has radius 0.
  Record().slot(0).gauge = 17;
  Step(0);
  ring = Taken();
  ASSERT_EQ(ring.size(), 16u);
  EXPECT_EQ(ring[5].y, Unit(0)->y.get());
  // Slot 0's gauge reaching 0 ends the link though slot 1 still has some.
  Record().slot(0).gauge = 1;
  Record().slot(1).gauge = 500;
  Step(0);
  EXPECT_EQ(Record().link_word.get(), 0u);
  EXPECT_EQ(Record().slot(1).gauge.get(), 0);
  EXPECT_EQ(Record().link_value.get(), 64);
  EXPECT_EQ(Peek<int32_t>(manager_ + 432020), 16);
  EXPECT_EQ(CallsOf(sym::RaisePlayerLevel).at(0).r[0], record_);
}

// The link is running, low enough for a ring and with salvos left, so all three things a linked
// frame does are due. The hold word has to stop them together: no shots, no drain and no salvo
// counted.
TEST_F(LinkTest, TheHoldWordFreezesTheLink) {
  Record().link_word = 1;
  Record().slot(0).gauge = 30;
  Record().slot(1).gauge = 30;
  Tail(0)->salvos_left = 5;
  Block()->sounds_stopped_b = 1;
  Step(0);
  EXPECT_TRUE(Taken().empty());
  EXPECT_EQ(Record().slot(0).gauge.get(), 30);
  EXPECT_EQ(Tail(0)->salvos_left.get(), 5);
}

}  // namespace
}  // namespace orvane::module
