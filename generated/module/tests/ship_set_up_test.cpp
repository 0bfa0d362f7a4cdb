/*
 * Runs the set-up of a player's ship against guest memory and checks what it writes and which
 * routines it calls. The fixture fills the ship, pose and option records with a stale byte,
 * installs doubles for hit registration and for the draw event, and lists two event nodes. A test
 * then adjusts the player's fields or the fixture's flags, calls SetUp() and reads the records
 * back. That order matters, because the flags are read when the doubles run. One parameterized
 * suite covers the ship types and another covers the builds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "generated/module/events/event_scheduler.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/tests/ship_fire_fixture.h"

namespace orvane::module::ship_set_up_test {
namespace {

constexpr uint32_t kEvent = 9, kOtherEvent = 4;
constexpr uint32_t kDrawEvent = 0x1234;
constexpr uint32_t kCopyWord = 0x55;
// Any non-zero byte would serve: it lets a check tell memory the set-up cleared from memory it
// never touched.
constexpr uint8_t kStale = 0xEE;

// The option blocks of one player: where they start and how long they are.
struct OptionBlock {
  DataSymbol blocks;
  // Bytes for one player. The two players' blocks lie back to back, so player 1's start at blocks
  // + size.
  uint32_t size;
};
constexpr OptionBlock kOptionBlocks[] = {
    {sym::Type0OptionBlock, 628}, {sym::Type1OptionBlock, 3768}, {sym::Type3OptionBlock, 2352}};

class ShipSetUpTest : public ShipFireTest {
 protected:
  explicit ShipSetUpTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ShipFireTest(build) {
    Status()->setup_byte = 7;
    Status().x() = 120 * kPx;
    Status().y() = 280 * kPx;
    // 3856 is 2 x 1928, room for two records of the largest size expected in
    // EachLibraryClearsItsOwnShipSize. Builds with smaller records leave stale bytes beyond player
    // 1's record.
    std::fill_n(HostOf(Addr(sym::PlayerShipRecords)), 3856, kStale);
    std::fill_n(HostOf(Addr(sym::PlayerPoseRecords)), 2 * kPlayerPoseSize, kStale);
    for (const OptionBlock& block : kOptionBlocks) std::fill_n(HostOf(Addr(block.blocks)), 2 * block.size, kStale);

    // The lambda holds the fixture pointer, so registry_full, copy_word and with_shape take effect
    // at call time. Each successful call allocates a fresh entry, and entry_ follows the latest
    // one.
    RegisterRoutine(ThisImage(), sym::RegisterHitEntry, [this](PPCContext& ctx, uint8_t*) {
      if (registry_full) {
        ctx.r3 = 0;
        return;
      }
      entry_ = gp<HitEntry>(Alloc(sizeof(HitEntry)));
      entry_->copy_word = copy_word;
      // A zero address stands for an entry that has no shape.
      entry_->first_shape = with_shape ? Alloc(sizeof(HitShape)) : 0;
      ctx.r3 = entry_.address();
    });
    RegisterRoutine(ThisImage(), sym::SetEventEntry, [](PPCContext& ctx, uint8_t*) { ctx.r3 = kDrawEvent; });
    const ListedNodes nodes = ListEventNodes(kEvent, kOtherEvent);
    node_ = gp<EventNode>(nodes.node);
    other_ = gp<EventNode>(nodes.other);
  }

  uint8_t* HostOf(uint32_t address) { return base() + address; }
  // Because it takes a parameter, this hides gtest's virtual SetUp() instead of overriding it. The
  // framework does not run it, so a test calls it after its own preparations. It passes status_ as
  // it is at that moment, so repointing status_ sets up another player.
  void SetUp(uint32_t event = kEvent) { Call(sym::SetupPlayerShip, event, status_); }
  gp<PlayerPose> Pose() { return PoseOf(Guest(), kPlayer); }

  bool registry_full = false;
  bool with_shape = true;
  uint32_t copy_word = kCopyWord;
  gp<HitEntry> entry_;
  gp<EventNode> node_, other_;
};

// ---- The ship types --------------------------------------------------------

struct TypeCase {
  const char* name;
  uint8_t first, second;  // the player's two bytes
  // Expected result of 2 x first + second, kept within 0 to 3.
  int8_t type;
  // True where the pose should use PoseTableB, which is the case for types 2 and 3.
  bool second_table;
};

class ShipTypeSetUpTest : public ShipSetUpTest, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(ShipTypeSetUpTest, TheShipAndItsPoseAreFilledForTheType) {
  const TypeCase& row = GetParam();
  Status()->kind = row.first;
  Status()->ranking_byte = row.second;
  SetUp();

  // The ship: cleared, then filled.
  EXPECT_EQ(ship_->status.get(), status_);
  EXPECT_EQ(ship_->player, kPlayer);
  EXPECT_EQ(ship_->x.get(), 120 * kPx);
  EXPECT_EQ(ship_->y.get(), 280 * kPx);
  EXPECT_EQ(ship_->formation.get(), 7);
  EXPECT_EQ(ship_->ship_type, row.type);
  EXPECT_EQ(ship_->hold_countdown, 16);
  EXPECT_EQ(ship_->speed_change_timer, 1);
  EXPECT_EQ(ship_->left_tilt_timer, 1);
  EXPECT_EQ(ship_->right_tilt_timer, 1);
  EXPECT_EQ(ship_->left_tilt.get(), 0);
  EXPECT_EQ(ship_->right_tilt.get(), 0);
  EXPECT_EQ(ship_->level_timer, 0);
  EXPECT_EQ(ship_->level_period, 0);
  EXPECT_EQ(ship_->fire_latch.get(), 0);
  EXPECT_EQ(ship_->hold_gauge.get(), 0);
  EXPECT_EQ(ship_->special_state, kShipNormal);
  EXPECT_EQ(ship_->burst_length, 0);
  EXPECT_EQ(ship_->linked_entry.get(), kDrawEvent);
  // The index is the low four bits of one random draw, so it lies between 0 and 15. Taking the
  // draw here also steps the host's seed, which the next check compares with the guest's.
  EXPECT_EQ(ship_->cycle_index.get(), NextDraw() & 15);
  EXPECT_EQ(WordAt(sym::RandomSeed), host_seed_);  // one step of the sequence

  // The pose: cleared, then its owner, player, type, table and timers.
  const gp<PlayerPose> pose = Pose();
  EXPECT_EQ(pose->owner.get(), game_);
  EXPECT_EQ(pose->player.get(), static_cast<int32_t>(kPlayer));
  EXPECT_EQ(pose->type.get(), row.type);
  EXPECT_EQ(pose->table.get(), Addr(row.second_table ? sym::PoseTableB : sym::PoseTableA));
  // Timer and reload alternate in this list: the three timers start at 0 and their reloads at 1.
  EXPECT_EQ((std::vector<int32_t>{pose->idle_timer, pose->idle_reload, pose->lean_timer, pose->lean_reload,
                                  pose->release_timer, pose->release_reload}),
            (std::vector<int32_t>{0, 1, 0, 1, 0, 1}));
  EXPECT_EQ(pose->special.get(), 0);
  EXPECT_EQ(pose->destruction.get(), 0);
}

// The bytes count as signed: 0xFF is -1, so 2 x -1 + 0 = -2 is raised to 0, whereas an unsigned
// 255 would give 510 and end at 3. With 100 and 200 the sum is 200 - 56 = 144, which is lowered to
// 3.
INSTANTIATE_TEST_SUITE_P(Types, ShipTypeSetUpTest,
                         ::testing::Values(TypeCase{"Type0", 0, 0, 0, false}, TypeCase{"Type1", 0, 1, 1, false},
                                           TypeCase{"Type2", 1, 0, 2, true}, TypeCase{"Type3", 1, 1, 3, true},
                                           // Bytes past the four types are kept to the nearest one.
                                           TypeCase{"TypeFourKeptToThree", 1, 2, 3, true},
                                           TypeCase{"LargeBytesKeptToThree", 100, 200, 3, true},
                                           TypeCase{"NegativeKeptToZero", 0xFF, 0, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Registration, events and records ----------------------------------

TEST_F(ShipSetUpTest, TheShipRegistersItsEntryStartsItsDrawingAndTakesOverItsNode) {
  SetUp();

  const auto registrations = CallsOf(sym::RegisterHitEntry);
  ASSERT_EQ(registrations.size(), 1u);
  EXPECT_EQ(registrations[0].r[0], 1u);
  EXPECT_EQ(registrations[0].r[1], 3u);  // player 1's group
  EXPECT_EQ(ship_->hit_entry.get(), entry_.address());
  EXPECT_EQ(entry_->context.get(), ship_.address());
  EXPECT_EQ(entry_->handler.get(), Addr(sym::PlayerShipMessage));
  EXPECT_EQ(entry_->enabled.get(), 1u);
  const gp<HitShape> shape(entry_->first_shape);
  EXPECT_EQ(shape->params.copy_word.get(), kCopyWord);
  // The shape holds an address 4 bytes into the ship record, not a copy of what is stored there.
  EXPECT_EQ(shape->params.position.get(), ship_.address() + 4);
  EXPECT_EQ(shape->params.value.get(), 1u);

  const auto applies = CallsOf(sym::ApplyShipType);
  ASSERT_EQ(applies.size(), 1u);
  EXPECT_EQ(applies[0].r[0], ship_.address());
  EXPECT_EQ(applies[0].r[1], 1u);
  const auto draws = CallsOf(sym::SetEventEntry);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ((std::vector<uint64_t>{draws[0].r[0], draws[0].r[1], draws[0].r[2]}),
            (std::vector<uint64_t>{Addr(sym::SideDisplayDraw), 33, ship_.address()}));
  // Comparing the whole list fixes the order as well: registration, then the ship type, then the
  // draw event. An additional recorded call would fail here too.
  EXPECT_EQ(CalledAddresses(), (std::vector<uint32_t>{Addr(sym::RegisterHitEntry), Addr(sym::ApplyShipType),
                                                      Addr(sym::SetEventEntry)}));

  // Only the node of the ship's own event is handed over.
  EXPECT_EQ(node_->routine.get(), Addr(sym::PlayerShipStep));
  EXPECT_EQ(node_->end_routine.get(), Addr(sym::PlayerShipRemove));
  EXPECT_EQ(node_->end_argument.get(), 0u);
  EXPECT_EQ(node_->argument.get(), ship_.address());
  EXPECT_NE(other_->routine.get(), Addr(sym::PlayerShipStep));
  EXPECT_NE(other_->argument.get(), ship_.address());
}

TEST_F(ShipSetUpTest, PlayerZeroRegistersInTheFirstShipGroup) {
  // Must precede SetUp(), which passes status_ on. ship_ and Pose() still refer to kPlayer, so the
  // checks below look up player 0's ship explicitly.
  status_ = Game().player(0).address();
  Status()->number = 0;
  Status().game_block() = game_;
  SetUp();
  ASSERT_EQ(CallsOf(sym::RegisterHitEntry).size(), 1u);
  // The group is 2 plus the player's number: 2 here, 3 for player 1.
  EXPECT_EQ(CallsOf(sym::RegisterHitEntry)[0].r[1], 2u);
  EXPECT_EQ(ShipOf(Guest(), 0)->status.get(), status_);
  EXPECT_EQ(ShipOf(Guest(), 0)->player, 0);
}

TEST_F(ShipSetUpTest, OnlyThePlayersOwnRecordsAreCleared) {
  SetUp();
  const uint32_t size = Build().player_ship_size;
  // Player 0's ship, pose and option blocks keep their bytes.
  EXPECT_EQ(Peek<uint8_t>(Addr(sym::PlayerShipRecords) + size - 1), kStale);
  EXPECT_EQ(Peek<uint8_t>(Addr(sym::PlayerPoseRecords) + kPlayerPoseSize - 1), kStale);
  for (const OptionBlock& block : kOptionBlocks) {
    EXPECT_EQ(Peek<uint8_t>(Addr(block.blocks) + block.size - 1), kStale);
    EXPECT_TRUE(std::all_of(HostOf(Addr(block.blocks) + block.size), HostOf(Addr(block.blocks) + 2 * block.size),
                            [](uint8_t b) { return b == 0; }));
  }
  EXPECT_EQ(Peek<uint8_t>(ship_.address() + 3), 0);
  EXPECT_EQ(Peek<uint8_t>(Pose().address() + kPlayerPoseSize - 1), 0);
  // First byte past player 1's record. This check needs a record size below 1928: at 248 the byte
  // is at offset 496, inside the stale fill, but at 1928 it would be at 3856, just outside.
  EXPECT_EQ(Peek<uint8_t>(ship_.address() + size), kStale);
}

TEST_F(ShipSetUpTest, InAModeTheHoldGaugeStartsAt120) {
  // A non-zero mode gives the gauge its 120; the type tests, which leave the mode alone, expect 0.
  Game()->mode = 1;
  SetUp();
  EXPECT_EQ(ship_->hold_gauge.get(), 120);
}

// ---- Failures ----------------------------------------------------------------

TEST_F(ShipSetUpTest, AFullRegistryLeavesTheShipWithoutAnEntry) {
  // The double now returns 0 before touching entry_, and the ship is expected to store that 0 as
  // its entry.
  registry_full = true;
  SetUp();
  EXPECT_EQ(ship_->hit_entry.get(), 0u);
  // Everything after the registration still happens.
  EXPECT_EQ(ship_->hold_countdown, 16);
  EXPECT_EQ(CallsOf(sym::ApplyShipType).size(), 1u);
  EXPECT_EQ(ship_->linked_entry.get(), kDrawEvent);
  EXPECT_EQ(node_->routine.get(), Addr(sym::PlayerShipStep));
}

TEST_F(ShipSetUpTest, AnEntryWithoutACopyWordOrShapeIsFilledAsFarAsItGoes) {
  copy_word = 0;
  SetUp();
  const gp<HitShape> shape(entry_->first_shape);
  EXPECT_EQ(shape->params.copy_word.get(), 0u);
  EXPECT_EQ(shape->params.position.get(), ship_.address() + 4);

  // The second set-up runs over the same ship and gets a new entry, so the local shape above still
  // belongs to the first one. With no shape to fill, the entry's own fields must still be written.
  with_shape = false;
  SetUp();
  EXPECT_EQ(entry_->enabled.get(), 1u);
  EXPECT_EQ(ship_->hit_entry.get(), entry_.address());
}

TEST_F(ShipSetUpTest, WithoutItsNodeTheEventListIsLeftAlone) {
  const uint32_t routine = node_->routine;
  const uint32_t other_routine = other_->routine;
  // Event 109 matches neither listed node (9 and 4), so no node may be taken over, yet the draw
  // event is still linked.
  SetUp(kEvent + 100);
  EXPECT_EQ(node_->routine.get(), routine);
  EXPECT_EQ(other_->routine.get(), other_routine);
  EXPECT_EQ(ship_->linked_entry.get(), kDrawEvent);
}

// ---- A row per library -----------------------------------------------------

class ShipSetUpBuildTest : public ShipSetUpTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // GetParam() can be used before the parameter base is constructed because it is static and gtest
  // stores the value before creating the fixture.
  ShipSetUpBuildTest() : ShipSetUpTest(*GetParam()) {}
};

TEST_P(ShipSetUpBuildTest, EachLibraryClearsItsOwnShipSize) {
  // The first character's normal module sets up slot units here, from a
  // unit number (slot_units_test.cpp).
  if (Build().player_units == PlayerUnitVersion::kSlotUnits) GTEST_SKIP() << "slot units";
  const std::string library = GetParam()->library;
  // Sizes are spelled out here instead of being taken from the descriptor, so a wrong descriptor
  // fails. The exact name is tested first, and a library matching none of the names is expected to
  // use 248.
  const uint32_t expected = library == "orvane_sela_normal"          ? 1928
                            : library.find("ambrel") != std::string::npos ? 252
                            : library.find("vostik") != std::string::npos ? 240
                                                                          : 248;
  EXPECT_EQ(Build().player_ship_size, expected);
  SetUp();
  // These two bytes lie at the far end of player 1's record and just before its start. With 252,
  // they are offsets 503 and 251 from the start of the records; clearing just 248 bytes would
  // leave 503 stale.
  EXPECT_EQ(Peek<uint8_t>(ship_.address() + expected - 1), 0);
  EXPECT_EQ(Peek<uint8_t>(Addr(sym::PlayerShipRecords) + expected - 1), kStale);
  EXPECT_EQ(ship_->status.get(), status_);
  EXPECT_EQ(node_->routine.get(), Addr(sym::PlayerShipStep));
}

INSTANTIATE_TEST_SUITE_P(Libraries, ShipSetUpBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module::ship_set_up_test
