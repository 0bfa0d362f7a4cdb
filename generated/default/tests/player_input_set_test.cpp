/*
 * Runs the guest's set of player input records and checks guest memory and the recorded polls.
 * Controller states put into ports_ are polled by the pad manager, turned into logical bits
 * through the pad bit table, shaped by a record's remap tables, and land in that record as its
 * current bits. The fixture seeds the button map and the pad bit table in its constructor, before
 * a test builds a set. A test that needs input makes the pad manager, builds a set, fills ports_,
 * runs a frame and then reads the records.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "generated/default/input/player_input_set.h"
#include "generated/default/tests/input_test.h"
#include "xrt/guestlib/containers/tree.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAre;

constexpr uint32_t kSystemPart = offsetof(PlayerInputSet, system);
// The pad bits and what the image's table makes of them.
constexpr uint32_t kPadA = 0x1;
constexpr uint32_t kPadB = 0x2;
constexpr uint32_t kPadUp = 0x100;
constexpr uint32_t kUp = 0x10;
constexpr uint32_t kMenu = 0x40;

class PlayerInputSetTest : public InputTest {
 protected:
  PlayerInputSetTest() {
    // The first argument is a bit position in a controller's buttons word. Buttons 0x0004 is
    // position 2, so it becomes kPadUp, which the pad bit table then turns into kUp.
    SetButtonMap(0, kPadA);
    SetButtonMap(1, kPadB);
    SetButtonMap(2, kPadUp);
    // value, mask; pad bit A is in two masks.
    SeedPadBits({{kConfirm, kPadA}, {kCancel, kPadB}, {kUp, kPadUp}, {kMenu, kPadA | 0x8000}});
    SeedTable(sym::PlayerInput_vtable, {Addr(sym::PlayerInput_DeletingDestructor)});
  }

  // Writes all 14 entries, 8 bytes each, value first and mask after it. An entry applies when any
  // bit of its mask is held, so a zero mask never applies. The unused entries still get distinct
  // values: with four pairs given, 0x08000000 down to 0x00040000.
  void SeedPadBits(const std::vector<std::pair<uint32_t, uint32_t>>& pairs) {
    for (uint32_t i = 0; i < 14; ++i) {
      const auto [value, mask] = i < pairs.size() ? pairs[i] : std::pair<uint32_t, uint32_t>{0x80000000u >> i, 0};
      Poke<uint32_t>(Addr(sym::PadBitTable) + 8 * i, value);
      Poke<uint32_t>(Addr(sym::PadBitTable) + 8 * i + 4, mask);
    }
  }

  uint32_t NewSet() {
    const uint32_t set = HeapAlloc(sizeof(PlayerInputSet));
    EXPECT_EQ(Call<uint32_t>(sym::PlayerInputSet_PlayerInputSet, set), set);
    return set;
  }
  uint32_t Records(uint32_t set) { return Peek<uint32_t>(set + offsetof(PlayerInputSet, records)); }
  uint32_t Record(uint32_t set, uint32_t n) { return Call<uint32_t>(sym::PlayerInputSet_GetRecord, set, n); }
  // List A's proxy enters the update with the system-object part.
  void Frame(uint32_t set) {
    // The reset must come before the update: it ends the last frame's poll, so this update reads
    // the ports again. With no pad manager the pointer is 0 and there is nothing to reset.
    if (const uint32_t pads = PadManagerPointer()) Call(sym::PadManager_ResetPolled, pads);
    Call(sym::PlayerInputSet_Update, set + kSystemPart);
  }
  uint32_t Current(uint32_t record) { return Peek<uint32_t>(record + offsetof(PlayerInput, current)); }
  uint32_t Pressed(uint32_t record) { return Call<uint32_t>(sym::PlayerInput_Pressed, record, 0xFFFFFFFFu); }
};

TEST_F(PlayerInputSetTest, IsBuiltWithFourRecordsAndTwoActive) {
  const uint32_t set = NewSet();
  EXPECT_THAT(log_, ElementsAre(Base("A", set + kSystemPart) + "(0)"));
  EXPECT_EQ(Peek<uint32_t>(set), Addr(sym::PlayerInputSet_vtable));
  EXPECT_EQ(Peek<uint32_t>(set + kSystemPart), Addr(sym::PlayerInputSet_vtableA));
  EXPECT_EQ(Peek<int32_t>(set + offsetof(Task, state)), kTaskRunning);
  EXPECT_EQ(Peek<uint8_t>(set + offsetof(Task, hidden)), 0);
  EXPECT_EQ(Peek<uint8_t>(set + kSystemPart + offsetof(SystemObject, enabled)), 1) << "enabled at the end";
  EXPECT_EQ(Peek<uint32_t>(set + offsetof(PlayerInputSet, word28)), 0u);
  EXPECT_EQ(Peek<uint8_t>(set + offsetof(PlayerInputSet, byte32)), 0);
  EXPECT_EQ(Peek<uint8_t>(set + offsetof(PlayerInputSet, mark)), 0);
  EXPECT_EQ(Peek<uint32_t>(set + offsetof(PlayerInputSet, flags34)), 0x01010101u);
  EXPECT_EQ(Call<uint32_t>(sym::PlayerInputSet_GetCount, set), 2u);
  EXPECT_EQ(Peek<uint8_t>(set + offsetof(PlayerInputSet, settling)), 1);

  const uint32_t records = Records(set);
  // The array block starts 8 bytes before the first record and keeps its element count in the
  // first word, so the heap knows records - 8, not records.
  EXPECT_EQ(Peek<uint32_t>(records - 8), 4u) << "the array's count";
  EXPECT_TRUE(IsLiveBlock(records - 8));
  for (uint32_t n = 0; n < 4; ++n) {
    EXPECT_EQ(Record(set, n), records + 520 * n);
    EXPECT_EQ(Peek<uint32_t>(records + 520 * n), Addr(sym::PlayerInput_vtable));
  }
}

TEST_F(PlayerInputSetTest, WithoutItsRecordsItStillPollsButUpdatesNothing) {
  MakePadManager();
  // The set's own block is allocated before the failure is armed, so the allocation that fails is
  // the one inside the constructor.
  const uint32_t set = HeapAlloc(sizeof(PlayerInputSet));
  {
    xrt::testkit::FailingAllocator fail(1);  // the records' block
    Call(sym::PlayerInputSet_PlayerInputSet, set);
  }
  EXPECT_EQ(Records(set), 0u);
  EXPECT_EQ(Peek<uint8_t>(set + kSystemPart + offsetof(SystemObject, enabled)), 1);
  polls_.clear();
  Frame(set);
  EXPECT_EQ(polls_.size(), 4u);
  EXPECT_EQ(Peek<uint8_t>(set + offsetof(PlayerInputSet, settling)), 0);
  Call(sym::PlayerInputSet_DeletingDestructor, set, 1);
  EXPECT_FALSE(IsLiveBlock(set));
}

// A new set has settling at 1. The first frame takes the held button into current yet reports no
// press, and clears settling; after that, a bit that newly appears counts as pressed.
TEST_F(PlayerInputSetTest, AButtonHeldAtCreationIsNoFreshPress) {
  MakePadManager();
  const uint32_t set = NewSet();
  const uint32_t record = Record(set, 0);
  ports_[0] = Controller{.buttons = 0x0001};  // held since before the set
  Frame(set);
  EXPECT_EQ(Current(record), kConfirm | kMenu);
  EXPECT_EQ(Pressed(record), 0u);
  EXPECT_EQ(Peek<uint8_t>(set + offsetof(PlayerInputSet, settling)), 0);

  ports_[0]->buttons = 0x0003;
  Frame(set);
  EXPECT_EQ(Pressed(record), kCancel);
  Frame(set);
  EXPECT_EQ(Pressed(record), 0u) << "once";
}

// A new set has a count of 2, so ports 2 and 3 hold a button here and their records must still not
// change. All 520 bytes of both are saved first, so a stray write to a table would show too.
TEST_F(PlayerInputSetTest, RecordNFollowsPortNForTheActiveRecords) {
  MakePadManager();
  const uint32_t set = NewSet();
  std::vector<std::vector<uint8_t>> before;
  for (uint32_t n = 2; n < 4; ++n) {
    std::vector<uint8_t> bytes;
    for (uint32_t i = 0; i < 520; ++i) bytes.push_back(Peek<uint8_t>(Record(set, n) + i));
    before.push_back(bytes);
  }
  ports_[0] = Controller{.buttons = 0x0002};
  ports_[1] = Controller{.buttons = 0x0004};
  ports_[2] = Controller{.buttons = 0x0001};
  ports_[3] = Controller{.buttons = 0x0001};
  Frame(set);
  Frame(set);
  EXPECT_EQ(Current(Record(set, 0)), kCancel);
  EXPECT_EQ(Current(Record(set, 1)), kUp);
  for (uint32_t n = 2; n < 4; ++n) {
    for (uint32_t i = 0; i < 520; ++i) ASSERT_EQ(Peek<uint8_t>(Record(set, n) + i), before[n - 2][i]) << n;
  }
}

TEST_F(PlayerInputSetTest, TheRecordsTablesShapeTheSample) {
  struct Case {
    const char* name;
    std::vector<std::pair<uint32_t, uint32_t>> source2, final_table;
    uint16_t buttons;
    uint32_t source_bits, combined;
  };
  // Last case traced: buttons 0x0005 give kConfirm, kMenu and kUp from the pad bit table. The
  // record's table for source 2 turns kUp (0x10) into 0x20, which is what source_bits keeps, and
  // the final table then turns 0x20 into 0x80 in the combined word.
  for (const Case& test : {
           Case{"empty tables: the pad bit table's result", {}, {}, 0x0001, kConfirm | kMenu, kConfirm | kMenu},
           Case{"a source entry that maps to nothing", {{kMenu, 0}}, {}, 0x0001, kConfirm, kConfirm},
           Case{"a source entry that moves a bit", {{kUp, 0x20}}, {}, 0x0004, 0x20, 0x20},
           Case{"the final table on top", {{kUp, 0x20}}, {{0x20, 0x80}}, 0x0005, kConfirm | kMenu | 0x20,
                kConfirm | kMenu | 0x80},
       }) {
    SCOPED_TRACE(test.name);
    Poke<uint32_t>(Addr(sym::PadManagerPointer), 0);
    MakePadManager();
    const uint32_t set = NewSet();
    const uint32_t record = Record(set, 0);
    Remap(record + offsetof(PlayerInput, source_tables) + 2 * sizeof(RemapTable), test.source2);
    Remap(record + offsetof(PlayerInput, final_table), test.final_table);
    ports_[0] = Controller{.buttons = test.buttons};
    Frame(set);
    const gp<PlayerInput> r(record);
    EXPECT_EQ(r->current.get(), test.combined);
    EXPECT_THAT((std::vector<uint32_t>{r->source_bits[0], r->source_bits[1], r->source_bits[2], r->source_bits[3]}),
                ElementsAre(0u, 0u, test.source_bits, 0u));
    EXPECT_THAT((std::vector<uint8_t>{r->source_present[0], r->source_present[1], r->source_present[2],
                                      r->source_present[3]}),
                ElementsAre(1, 0, 1, 0));
  }
}

TEST_F(PlayerInputSetTest, TheSampleWithoutARecordCarriesThePadBitsAlone) {
  MakePadManager();
  ports_[1] = Controller{.buttons = 0x0001};
  const uint32_t sample = Alloc(sizeof(InputSample));
  // The arguments are the sample, port 1 and a null record. With no record there are no remap
  // tables to apply, so combined and source 2 hold the same bits.
  Call(sym::SamplePad, sample, 1, 0);
  const gp<InputSample> s(sample);
  EXPECT_EQ(s->combined.get(), kConfirm | kMenu);
  EXPECT_EQ(s->source_bits[2].get(), kConfirm | kMenu);
  EXPECT_EQ(s->source_bits[0].get() | s->source_bits[1].get() | s->source_bits[3].get(), 0u);
}

TEST_F(PlayerInputSetTest, TheSamplesFloatsAreZero) {
  MakePadManager();
  const uint32_t set = NewSet();
  const uint32_t record = Record(set, 0);
  // Leftovers where the sample is built.
  const auto sp = uint32_t(ctx().r1);
  // 0x3F800000 is 1.0f, laid over 4096 bytes of stack below r1. A float that the sampling code
  // left unwritten would come out as 1 instead of 0.
  for (uint32_t a = sp - 4096; a < sp; a += 4) Poke<uint32_t>(a, 0x3F800000);
  Frame(set);
  const gp<PlayerInput> r(record);
  EXPECT_EQ(r->analog.x.get(), 0.0f);
  EXPECT_EQ(r->analog.y.get(), 0.0f);
  for (uint32_t s = 0; s < kInputSources; ++s) {
    EXPECT_EQ(r->pair_a[s].x.get(), 0.0f);
    EXPECT_EQ(r->pair_b[s].y.get(), 0.0f);
  }
}

TEST_F(PlayerInputSetTest, PollsOnceAFrameWhoeverAsksFirst) {
  const uint32_t pads = MakePadManager();
  const uint32_t set = NewSet();
  ports_[0] = Controller{.buttons = 0x0001};
  polls_.clear();
  Frame(set);  // the set samples before the end-of-frame poll
  EXPECT_EQ(polls_.size(), 4u);
  // The pad manager's poll and the set's update share the frame's polled state. Whichever asks
  // first does the four polls, and the other finds them done.
  Call(sym::PadManager_PollOnce, pads + offsetof(PadManager, poll_base));
  EXPECT_EQ(polls_.size(), 4u) << "the frame's poll was taken";

  // The other order: the pad manager first, the set reads its words.
  Call(sym::PadManager_ResetPolled, pads);
  Call(sym::PadManager_PollOnce, pads + offsetof(PadManager, poll_base));
  Call(sym::PlayerInputSet_Update, set + kSystemPart);
  EXPECT_EQ(polls_.size(), 8u);
}

TEST_F(PlayerInputSetTest, WithoutAPadManagerEveryPortIsEmpty) {
  const uint32_t set = NewSet();
  ports_[0] = Controller{.buttons = 0x0001};
  Frame(set);
  EXPECT_TRUE(polls_.empty());
  EXPECT_EQ(Current(Record(set, 0)), 0u);
}

TEST_F(PlayerInputSetTest, ANoControllerFrameStopsAHeldRepeat) {
  MakePadManager();
  const uint32_t set = NewSet();
  const uint32_t record = Record(set, 0);
  Call(sym::PlayerInput_SetRepeat, record, kConfirm, 3, 2);
  ports_[0] = Controller{.buttons = 0x0001};
  Frame(set);
  Frame(set);
  // With the controller gone the sample has no bits, which counts as a release of the repeating
  // button. The countdown goes back to the full delay of 3, so a later hold does not carry on from
  // a half-run one.
  ports_[0].reset();
  Frame(set);
  EXPECT_EQ(Current(record), 0u);
  EXPECT_EQ(Peek<uint32_t>(record + offsetof(PlayerInput, repeat_countdown)), 3u);
}

TEST_F(PlayerInputSetTest, TeardownDestroysTheRecordsThenTheBase) {
  struct Case {
    const char* name;
    uint32_t count;  // the array's count word
    uint32_t flags;
  };
  for (const Case& test : {Case{"four records", 4, 1}, Case{"a zero count", 0, 1}, Case{"kept", 4, 0}}) {
    SCOPED_TRACE(test.name);
    const uint32_t set = NewSet();
    const uint32_t records = Records(set);
    // The head node of the last record's final table is a separate heap block. Its state tells
    // whether the record destructors ran, which freeing the array alone would not show.
    const uint32_t head = Peek<uint32_t>(records + 3 * 520 + offsetof(PlayerInput, final_table) +
                                         offsetof(RemapTable, head));
    // With the count word forced to 0 the array block is still freed, but no record destructor
    // runs, so that head node stays live.
    Poke<uint32_t>(records - 8, test.count);
    Call(sym::InputSetBase_SetMark, set, 0x101);
    EXPECT_EQ(Peek<uint8_t>(set + offsetof(PlayerInputSet, mark)), 1);
    log_.clear();
    ClearCalls();

    // The set's address comes back either way; flag 1 also frees the block. With 0 the memory can
    // still be read, which lets the checks below see the state that destruction leaves.
    EXPECT_EQ(Call<uint32_t>(sym::PlayerInputSet_DeletingDestructor, set, test.flags), set);
    EXPECT_FALSE(IsLiveBlock(records - 8));
    EXPECT_EQ(IsLiveBlock(head), test.count == 0) << "the records are destroyed only through their count";
    EXPECT_THAT(log_, ElementsAre(Base("~A", set + kSystemPart)));
    EXPECT_EQ(IsLiveBlock(set), test.flags == 0);
    if (test.flags == 0) {
      EXPECT_EQ(Peek<uint8_t>(set + offsetof(PlayerInputSet, mark)), 0);
      EXPECT_EQ(Peek<uint8_t>(set + kSystemPart + offsetof(SystemObject, enabled)), 0);
      EXPECT_EQ(Peek<uint32_t>(set), Addr(sym::Task_vtable));
      EXPECT_EQ(Peek<uint32_t>(set + kSystemPart), Addr(sym::InputSetBase_vtableA));
    }
  }
}

// The base constructor runs by itself, so both vtable words stay at the base's tables, and the log
// shows one construction and one destruction of the system part.
TEST_F(PlayerInputSetTest, TheBaseAloneBuildsAndTearsDown) {
  const uint32_t set = HeapAlloc(sizeof(PlayerInputSet));
  Call(sym::InputSetBase_InputSetBase, set);
  EXPECT_EQ(Peek<uint32_t>(set), Addr(sym::InputSetBase_vtable));
  EXPECT_EQ(Peek<uint32_t>(set + kSystemPart), Addr(sym::InputSetBase_vtableA));
  Call(sym::InputSetBase_DeletingDestructor, set, 1);
  EXPECT_THAT(log_, ElementsAre(Base("A", set + kSystemPart) + "(0)", Base("~A", set + kSystemPart)));
  EXPECT_FALSE(IsLiveBlock(set));
}

}  // namespace
}  // namespace orvane::main_image
