/*
 * Runs the name entry screen in guest memory from its start to the ranking and checks the words it
 * leaves there. The fixture takes the event's two list nodes, marks the two player blocks with
 * their slot numbers and stands in for the ranking helpers: placed_ holds their answers, inserted_
 * gathers the entries handed back. A test sets placed_ and its pokes before Start, because the
 * players register during the start, and then calls Frame as often as it needs. Where a late stage
 * is wanted, a test writes the state or the seconds straight into the block. The parameterised
 * suite repeats the start for the block layout of each listed library.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "generated/module/events/event_scheduler.h"
#include "generated/module/tests/name_entry_fixture.h"

namespace orvane::module {
namespace {


// The screen on the event list: the game block's two player blocks, the
// ranking helpers' answers per player block, and the entries the ranking
// receives.
class NameEntryScreenTest : public NameEntryTest {
 protected:
  // One player's answers, a field per ranking helper. place counts from 1 while the screen keeps
  // it from 0 (3 is kept as 2 below); a row left all zero stands for a player without a place.
  struct Placed {
    uint32_t place, key, a, b, c, d;
  };
  struct Inserted {
    uint32_t row;
    std::array<uint8_t, 16> entry;
  };

  explicit NameEntryScreenTest(const BuildDescriptor& build = kSelaRuzareraBuild) : NameEntryTest(build) {
    const ListedNodes nodes = ListEventNodes(kKey, 4);
    node_ = nodes.node;
    other_node_ = nodes.other;
    for (uint32_t i = 0; i < 2; ++i) {
      // i = 0 gives player_block_a and i = 1 gives player_block_b, so the distance between the two
      // follows the build.
      slot_[i] = game_ + build.player_block_a + i * (build.player_block_b - build.player_block_a);
      Poke<uint8_t>(slot_[i] + 1, static_cast<uint8_t>(i));
    }
    Poke<uint32_t>(game_ + 84, 1);  // the row base
    // The slot dispatcher offers the two player blocks to the routine.
    RegisterRoutine(ThisImage(), sym::RunCallbackSlotA, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t routine = static_cast<uint32_t>(ctx.r4), argument = static_cast<uint32_t>(ctx.r5);
      // Other routines are ignored, and so is a library whose registering routine is null: its
      // start then registers nobody.
      if (routine != Addr(sym::RegisterNameEntryPlayer) || ThisImage().RoutineOf(sym::RegisterNameEntryPlayer) == nullptr) {
        return;
      }
      for (uint32_t i = 0; i < 2; ++i) Call(sym::RegisterNameEntryPlayer, slot_[i], argument);
    });
    // Makes one double per field. The member pointer is copied into the inner lambda, but placed_
    // is read at the call, so a test can fill it after the fixture is built.
    const auto answer = [this](uint32_t Placed::*field) {
      return [this, field](PPCContext& ctx, uint8_t*) {
        // An address other than player 1's block is answered as player 0.
        const uint32_t i = static_cast<uint32_t>(ctx.r3) == slot_[1] ? 1 : 0;
        ctx.r3 = placed_[i].*field;
      };
    };
    RegisterRoutine(ThisImage(), sym::FindRankingPlace, answer(&Placed::place));
    RegisterRoutine(ThisImage(), sym::GetPlacedEntryKey, answer(&Placed::key));
    RegisterRoutine(ThisImage(), sym::GetPlacedEntryAttrA, answer(&Placed::a));
    RegisterRoutine(ThisImage(), sym::GetPlacedEntryAttrB, answer(&Placed::b));
    RegisterRoutine(ThisImage(), sym::GetPlacedEntryAttrC, answer(&Placed::c));
    RegisterRoutine(ThisImage(), sym::GetPlacedEntryAttrD, answer(&Placed::d));
    RegisterRoutine(ThisImage(), sym::InsertRankingEntry, [this](PPCContext& ctx, uint8_t*) {
      Inserted in{static_cast<uint32_t>(ctx.r3), {}};
      // The 16 bytes are copied out during the call, so later writes to that guest memory cannot
      // change what the test compares.
      for (uint32_t k = 0; k < 16; ++k) in.entry[k] = Peek<uint8_t>(static_cast<uint32_t>(ctx.r4) + k);
      inserted_.push_back(in);
    });
    for (CodeSymbol s : {sym::HostChannelDispatch, sym::CallTableEntryRoutine}) RegisterRoutine(ThisImage(), s);
  }

  void Start() { Call(sym::StartNameEntry, kKey, game_); }
  void Frame() {
    drawn_.clear();
    Call(sym::RunNameEntryFrame, kKey);
  }
  uint16_t ScreenState() { return Peek<uint16_t>(block_ + entry::kScreenState); }
  int16_t Fade() { return Peek<int16_t>(block_ + 10); }
  // The tail follows a 36-byte head and two player records, so it moves with the record size: with
  // 2920 bytes, Tail(0) is block_ + 5876.
  uint32_t Tail(uint32_t offset) { return block_ + 36 + 2 * Build().name_entry_player_size + offset; }

  uint32_t node_ = 0, other_node_ = 0;
  uint32_t slot_[2] = {};
  Placed placed_[2] = {};
  std::vector<Inserted> inserted_;
};

TEST_F(NameEntryScreenTest, StartsWithThePlacedPlayerAndItsAbsentPartner) {
  placed_[1] = {3, 0x00123456, 4, 2, 1, 9};
  Poke<uint8_t>(slot_[1] + 8, 1);
  Poke<uint8_t>(slot_[1] + 9, 7);
  // A leftover value inside the block, to show that the start clears it.
  Poke<uint32_t>(block_ + 5000, 0xDEADBEEF);
  SetWord(sym::RandomSeed, 99);
  Start();

  EXPECT_EQ(Peek<uint32_t>(node_ + 28), block_);
  EXPECT_EQ(Peek<uint32_t>(node_ + 20), block_);
  EXPECT_EQ(Peek<uint32_t>(node_ + 16), Addr(sym::EmptyRoutineNameEntry));
  EXPECT_EQ(Peek<uint32_t>(node_ + 12), Addr(sym::RunNameEntryFrame));
  EXPECT_EQ(Peek<uint32_t>(block_), game_);
  EXPECT_EQ(Fade(), 255);
  EXPECT_EQ(Peek<int16_t>(block_ + 12), 255);
  EXPECT_EQ(Peek<int8_t>(block_ + 14), 60);
  EXPECT_EQ(Peek<uint8_t>(block_ + 15), 60);
  EXPECT_EQ(Peek<int8_t>(block_ + 16), 60);
  EXPECT_EQ(Peek<uint8_t>(block_ + 17), 1);
  EXPECT_EQ(Peek<uint32_t>(block_ + 20), 18432u);
  EXPECT_EQ(Peek<uint32_t>(block_ + 24), 1u);
  EXPECT_EQ(Peek<uint32_t>(block_ + 5000), 0u);
  EXPECT_EQ(Peek<int32_t>(Tail(0)), 60);
  EXPECT_EQ(Peek<int32_t>(Tail(4)), 0);
  EXPECT_EQ(Peek<int32_t>(Tail(8)), 60);
  EXPECT_EQ(Peek<int32_t>(Tail(12)), 59);

  // Player 1 registered with its placed entry.
  EXPECT_EQ(Get<uint32_t>(1, 0), 0x00123456u);
  EXPECT_EQ(Get<uint32_t>(1, entry::kKind), 1u);
  EXPECT_EQ(Get<uint16_t>(1, entry::kState), 1);
  EXPECT_EQ(Get<uint16_t>(1, 10), 7);
  EXPECT_EQ(Get<uint16_t>(1, entry::kPlace), 2);
  EXPECT_EQ(Get<uint16_t>(1, entry::kAttrA), 4);
  EXPECT_EQ(Get<uint16_t>(1, 16), 2);
  EXPECT_EQ(Get<uint16_t>(1, entry::kAttrC), 1);
  EXPECT_EQ(Get<uint16_t>(1, 20), 9);
  EXPECT_EQ(Get<uint32_t>(1, entry::kPlayerBlock), slot_[1]);
  // Player 0 stays absent, with the other kind.
  EXPECT_EQ(Get<uint16_t>(0, entry::kState), 0);
  EXPECT_EQ(Get<uint32_t>(0, entry::kKind), 0u);
  EXPECT_EQ(WordAt(sym::NameEntryFirstKind), 1u);

  // The start steps the generator once per player, player 0 first although it is absent; bits 16
  // to 24 of each step give a value from 0 to 511.
  const uint32_t first = 99u * 1103515245u + 12345u, second = first * 1103515245u + 12345u;
  EXPECT_EQ(Get<uint16_t>(0, 44), (first >> 16) & 511);
  EXPECT_EQ(Get<uint16_t>(1, 44), (second >> 16) & 511);
  for (uint32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(Cells(i), (std::array<int8_t, 4>{-2, -2, -2, -2}));
    EXPECT_EQ(Get<int32_t>(i, 2876), static_cast<int32_t>(44 * i));
    EXPECT_EQ(Get<uint32_t>(i, 2908), 256u * i);
  }
  EXPECT_EQ(WordAt(sym::ScreenFadeWords, 0), 255u);
  EXPECT_EQ(WordAt(sym::ScreenFadeWords, 1), 0u);
  EXPECT_EQ(WordAt(sym::ScreenFadeWords, 2), 250u);

  const auto requests = CallsOf(sym::HostChannelDispatch);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].r[0], 0u);
  EXPECT_EQ(requests[0].r[1], 5u);
  EXPECT_EQ(requests[0].r[2], 44u);
  EXPECT_EQ(requests[0].r[4], Addr(sym::HostChannelRequests));
  EXPECT_EQ(WordAt(sym::HostChannelRequests, 0), 1u);
  EXPECT_EQ(WordAt(sym::HostChannelRequests, 1), 5u);
  EXPECT_EQ(WordAt(sym::HostChannelRequests, 2), 0u);
}

TEST_F(NameEntryScreenTest, WithoutAPlacedPlayerTheScreenEndsAtOnce) {
  Start();
  const EventTables s = Scheduler(Guest());
  ASSERT_EQ(s.stop_count.get(), 1u);
  EXPECT_EQ(s.stops[0].serial.get(), kKey);
  EXPECT_EQ(s.stops[0].routine.get(), Addr(sym::EmptyRoutineNameEntry));
  EXPECT_EQ(s.stops[0].argument.get(), 0u);
  // After a normal start this word holds the frame routine; the stop has cleared it as well as
  // listing the event.
  EXPECT_EQ(Peek<uint32_t>(node_ + 12), 0u);
  EXPECT_TRUE(CallsOf(sym::HostChannelDispatch).empty());
}

TEST_F(NameEntryScreenTest, TheRequestIsNotSentWhileTheStageWordIsSet) {
  placed_[0] = {1, 5, 0, 0, 0, 0};
  Poke<uint32_t>(game_ + 316 - Build().late_words_shift, 1);
  Start();
  EXPECT_TRUE(CallsOf(sym::HostChannelDispatch).empty());
  // The start itself still goes through: player 0 registers and the absent player 1 gets kind 1,
  // the reverse of the first test.
  EXPECT_EQ(Get<uint32_t>(1, entry::kKind), 1u);
}

TEST_F(NameEntryScreenTest, APlayerBlockOfAThirdSlotIsNotRegistered) {
  placed_[0] = {1, 5, 0, 0, 0, 0};
  // Slot numbers 0 and 1 are accepted. With 2 the block is passed over although it has a place, so
  // nobody registers and the screen stops.
  Poke<uint8_t>(slot_[0] + 1, 2);
  Start();
  EXPECT_EQ(Peek<uint8_t>(block_ + 17), 0);
  EXPECT_EQ(Scheduler(Guest()).stop_count.get(), 1u);
}

TEST_F(NameEntryScreenTest, FadesInTakesNamesAndInsertsTheEntriesAsItFadesOut) {
  placed_[0] = {2, 0x0BADF00D, 3, 5, 2, 6};
  placed_[1] = {5, 77, 1, 1, 0, 0};
  Poke<uint8_t>(slot_[0] + 8, 1);
  Poke<uint8_t>(slot_[0] + 9, 4);
  Start();
  int frames = 0;
  // The limit of 100 turns a screen stuck in its first state into a failed count instead of an
  // endless loop.
  while (ScreenState() == 0 && frames < 100) {
    Frame();
    ++frames;
    EXPECT_EQ(WordAt(sym::ScreenFadeWords, 0), static_cast<uint32_t>(Fade()));
    EXPECT_EQ(WordAt(sym::ScreenFadeWords, 2), 250u);
  }
  // 255 down to 0 in 64 frames is just under 4 a frame, and the level has to land on 0 without
  // passing below it.
  EXPECT_EQ(frames, 64);
  EXPECT_EQ(Fade(), 0);
  EXPECT_FALSE(drawn_.empty());

  // Both players end their names; 64 frames of closing, then 64 of fading.
  SetPad(0, 0x8000, 0);
  SetPad(1, 0x8000, 0);
  Frame();
  // The buttons are let go after one frame, so the rest of the run gets no further input.
  SetPad(0, 0, 0);
  SetPad(1, 0, 0);
  frames = 0;
  while (ScreenState() != 4 && frames < 300) {
    Frame();
    ++frames;
  }
  // The frame of the press is outside this count; the total is 129.
  EXPECT_EQ(frames, 1 + 64 + 64);
  EXPECT_EQ(WordAt(sym::ScreenFadeWords, 0), 255u);
  ASSERT_EQ(inserted_.size(), 2u);
  EXPECT_EQ(inserted_[0].row, 1u + 3u);
  // The key's four bytes come first, high byte first. Then 0 is the player's number, 0x53 packs b
  // = 5 above a = 3, 2 is c, 4 is the byte poked at slot_[0] + 9, 6 is d, and the name follows
  // from byte 10.
  const std::array<uint8_t, 16> first = {0x0B, 0xAD, 0xF0, 0x0D, 0, 1, 0x53, 2, 4, 6, 'Q', 'E', 'X', 0, 0, 0};
  EXPECT_EQ(inserted_[0].entry, first);
  EXPECT_EQ(inserted_[1].row, 1u);
  EXPECT_EQ(inserted_[1].entry[4], 1);
  const auto ends = CallsOf(sym::CallTableEntryRoutine);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0].r[0], kKey);
  // One more frame in the last state must not insert the entries again.
  Frame();
  EXPECT_EQ(inserted_.size(), 2u);
}

TEST_F(NameEntryScreenTest, TheHoldEndsOnASkipButtonOnceItHasFallen) {
  placed_[0] = {1, 5, 0, 0, 0, 0};
  Start();
  // Enters the hold directly, with the halfword at 32 set to 1 as well.
  Poke<uint16_t>(block_ + entry::kScreenState, 2);
  Poke<uint16_t>(block_ + 32, 1);
  // The button is down from the first frame, on the pad of the player who did not register; even
  // so, 21 frames pass in the hold and the 22nd ends it.
  SetPad(1, 0x10000000, 0);
  for (int k = 0; k < 21; ++k) {
    Frame();
    EXPECT_EQ(ScreenState(), 2) << k;
  }
  Frame();
  EXPECT_EQ(ScreenState(), 3);
  EXPECT_EQ(Peek<int8_t>(block_ + 16), 0);
  EXPECT_EQ(Sounds(66), 1u);
}

TEST_F(NameEntryScreenTest, TheSecondsLastSixtyOneFramesAndTheDisplaysCrossFade) {
  placed_[0] = {1, 5, 0, 0, 0, 0};
  Start();
  for (int k = 0; k < 30; ++k) Frame();
  // The first display reaches 30: the second shows the next number.
  EXPECT_EQ(Peek<uint32_t>(Tail(16)), 1u);
  // From 0 to 90 over 30 frames, 3 a frame on average.
  EXPECT_EQ(Peek<int32_t>(Tail(4)), 90);
  EXPECT_EQ(Peek<int32_t>(Tail(12)), 59);
  for (int k = 30; k < 61; ++k) Frame();
  EXPECT_EQ(Peek<int8_t>(block_ + 16), 59);
  // 60 further frames leave the number alone and the next one lowers it, so a second takes 61
  // frames: 60 becomes 59 at frame 61 and 58 at frame 122.
  for (int k = 0; k < 60; ++k) Frame();
  EXPECT_EQ(Peek<int8_t>(block_ + 16), 59);
  Frame();
  EXPECT_EQ(Peek<int8_t>(block_ + 16), 58);
  // 70 frames are more than one second's 61, so a count that went on below 0 would show here as
  // -1.
  Poke<int8_t>(block_ + 16, 0);
  for (int k = 0; k < 70; ++k) Frame();
  EXPECT_EQ(Peek<int8_t>(block_ + 16), 0);
}

// Per library: whether the library registers its players and runs the
// screen's frames (the decimal-digit rankings' own are not built yet).
struct ScreenRow {
  const BuildDescriptor* build;
  // False means that both routines checked below are null in this library.
  bool built;
};
const ScreenRow kScreenRows[] = {
    {&kSelaRuzareraBuild, true},    {&kSelaNormalBuild, false},   {&kTamoRuzareraBuild, true},
    {&kTamoNormalBuild, true},      {&kAmbrelRuzareraBuild, false}, {&kAmbrelNormalBuild, false},
    {&kVostikRuzareraBuild, true},  {&kVostikNormalBuild, true},
};

class NameEntryScreenBuildTest : public NameEntryScreenTest, public ::testing::WithParamInterface<ScreenRow> {
 protected:
  // googletest sets the parameter before it constructs the fixture, so GetParam() can already be
  // used here.
  NameEntryScreenBuildTest() : NameEntryScreenTest(*GetParam().build) {}
};

TEST_P(NameEntryScreenBuildTest, StartsInTheLibrarysBlockAndRegistersItsOwnVersions) {
  for (CodeSymbol s : {sym::RegisterNameEntryPlayer, sym::RunNameEntryFrame}) {
    EXPECT_EQ(ThisImage().RoutineOf(s) != nullptr, GetParam().built);
  }
  // The fill is longer than either block size, so the first byte past the block still reads 0x55
  // if the start clears exactly its own block.
  std::memset(HostOf(block_), 0x55, 6000);
  Start();
  const uint32_t size = Tail(28) - block_;
  // 36 + 2 * 2920 + 28 = 5904; the smaller block fits records of 2912 bytes, 36 + 2 * 2912 + 28 =
  // 5888.
  EXPECT_EQ(size, GetParam().build->name_entry_player_size == 2920 ? 5904u : 5888u);
  EXPECT_EQ(Peek<uint8_t>(block_ + size - 1), 0);
  EXPECT_EQ(Peek<uint8_t>(block_ + size), 0x55);
  EXPECT_EQ(Peek<int32_t>(Tail(12)), 59);
  EXPECT_EQ(Get<int32_t>(1, 2876), 44);
}

// The library name becomes part of the test name, so it has to be unique among the rows and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(EveryLibrary, NameEntryScreenBuildTest, ::testing::ValuesIn(kScreenRows),
                         [](const auto& info) { return std::string(info.param.build->library); });

}  // namespace
}  // namespace orvane::module
