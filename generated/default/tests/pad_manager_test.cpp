/*
 * Checks the object that polls the four controller ports and keeps one word of game bits for each.
 * The object has two bases and is called through both: the poll comes in through the second one,
 * the reset of the polled flag through the first. The flag joins them, since one poll sets it and
 * further polls do nothing until it is reset. The tests set ports_ and the button map, call in,
 * and compare the words, the log of base constructors and destructors, and the list of polled
 * ports.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/default/tests/input_test.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAre;

// Distance from the object to its second base. Routines entered through that base get pads +
// kPollBase and must find their way back to the start of the object.
constexpr uint32_t kPollBase = offsetof(PadManager, poll_base);

using PadManagerTest = InputTest;

TEST_F(PadManagerTest, IsMadeOnceWithBothBasesAndAClearedFlag) {
  const uint32_t pads = MakePadManager();
  EXPECT_TRUE(IsLiveBlock(pads));
  // The base at the start is constructed first, then the polling base with the argument 1. Each
  // has its own vtable word.
  EXPECT_THAT(log_, ElementsAre(Base("C", pads), Base("A", pads + kPollBase) + "(1)"));
  EXPECT_EQ(Peek<uint32_t>(pads), Addr(sym::PadManager_vtable));
  EXPECT_EQ(Peek<uint32_t>(pads + kPollBase), Addr(sym::PadManager_vtableA));
  EXPECT_EQ(Polled(pads), 0);
  for (uint32_t i = 0; i < 256; ++i) ASSERT_EQ(Peek<uint8_t>(pads + offsetof(PadManager, reserved) + i), 0);
  EXPECT_TRUE(polls_.empty()) << "the first poll comes from list A";

  log_.clear();
  // The limit of 1000 is far out of reach; the allocator serves here to count, and shows that a
  // second call allocates nothing.
  xrt::testkit::FailingAllocator count(1000);
  Call(sym::CreatePadManager);
  EXPECT_EQ(count.allocations(), 0u);
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(PadManagerPointer(), pads);
}

TEST_F(PadManagerTest, AFailedAllocationLeavesNoPadManager) {
  xrt::testkit::FailingAllocator fail(1);
  Call(sym::CreatePadManager);
  EXPECT_EQ(PadManagerPointer(), 0u);
  // The allocation comes before the base constructors, so after a failure neither has run.
  EXPECT_TRUE(log_.empty());
}

// All sources are joined with OR: buttons 4 and 5 both map to 0x8000 and give 0x8000, not the sum
// 0x10000. An entry of 0xFFFFFFFF must be skipped, since joining it as it stands would turn on the
// whole word. Both stick limits are exclusive, so 8689 gives nothing and 8690 a direction.
TEST_F(PadManagerTest, ReducesEachControllerToAPadWord) {
  SetButtonMap(0, 0x1);
  SetButtonMap(3, 0x10 | 0x20 | 0x40);  // several bits at once
  SetButtonMap(4, 0x8000);
  SetButtonMap(5, 0x8000);  // the same bit as button 4
  SetButtonMap(6, 0x00000100);  // a bit the stick also sets
  SetButtonMap(9, 0);
  // buttons 1, 2 and the rest turn on nothing (0xFFFFFFFF)
  struct Case {
    const char* name;
    Controller pad;
    uint32_t word;
  };
  const Case cases[] = {
      {"nothing held", {}, 0},
      {"a mapped button", {.buttons = 0x0001}, 0x1},
      {"a button that turns on nothing", {.buttons = 0x0002 | 0x0004}, 0},
      {"a button mapped to no bits", {.buttons = 0x0200}, 0},
      {"an entry with several bits", {.buttons = 0x0008}, 0x70},
      {"two buttons of one bit", {.buttons = 0x0010 | 0x0020}, 0x8000},
      {"a button and the stick on one bit", {.buttons = 0x0040, .left_y = 9000}, 0x100},
      {"stick X at the dead zone", {.left_x = 8689}, 0},
      {"stick X past it", {.left_x = 8690}, 0x800},
      {"stick X at minus the dead zone", {.left_x = -8689}, 0},
      {"stick X past it to the left", {.left_x = -8690}, 0x400},
      {"stick Y at the dead zone", {.left_y = 8689}, 0},
      {"stick Y past it", {.left_y = 8690}, 0x100},
      {"stick Y at minus the dead zone", {.left_y = -8689}, 0},
      {"stick Y past it downwards", {.left_y = -8690}, 0x200},
      {"stick at its extremes", {.left_x = -32768, .left_y = 32767}, 0x400 | 0x100},
      {"a diagonal", {.left_x = 20000, .left_y = -20000}, 0x800 | 0x200},
      {"triggers at the threshold", {.left_trigger = 30, .right_trigger = 30}, 0},
      {"left trigger past it", {.left_trigger = 31}, 0x1000},
      {"right trigger past it", {.right_trigger = 255}, 0x2000},
      {"the right stick", {.right_x = 32767, .right_y = -32768}, 0},
  };
  const uint32_t pads = MakePadManager();
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Port 2 is used, so a word stored under the wrong port number would show.
    ports_[2] = test.pad;
    polls_.clear();
    Call(sym::PadManager_PollAll, pads);
    // Each round asks all four ports in order, also those without a controller.
    EXPECT_THAT(polls_, ElementsAre(0u, 1u, 2u, 3u));
    EXPECT_EQ(PadWord(pads, 2), test.word);
  }
}

TEST_F(PadManagerTest, APortWithoutStateGivesZero) {
  SetButtonMap(0, 0x1);
  const uint32_t pads = MakePadManager();
  for (uint32_t port = 0; port < kControllerPorts; ++port) {
    // The filler shows that a poll writes 0 for an empty port and does not leave the old word in
    // place.
    Poke<uint32_t>(pads + offsetof(PadManager, pad_words) + 4 * port, 0xDEAD);
  }
  Call(sym::PadManager_PollAll, pads);
  for (uint32_t port = 0; port < kControllerPorts; ++port) EXPECT_EQ(PadWord(pads, port), 0u) << port;

  // A controller that comes back yields bits again; its neighbours stay 0.
  ports_[1] = Controller{.buttons = 0x0001};
  Call(sym::PadManager_PollAll, pads);
  EXPECT_EQ(PadWord(pads, 0), 0u);
  EXPECT_EQ(PadWord(pads, 1), 0x1u);
  EXPECT_EQ(PadWord(pads, 2), 0u);
  ports_[1].reset();
  Call(sym::PadManager_PollAll, pads);
  EXPECT_EQ(PadWord(pads, 1), 0u);
}

TEST_F(PadManagerTest, PollsOncePerFrame) {
  SetButtonMap(0, 0x1);
  ports_[0] = Controller{.buttons = 0x0001};
  const uint32_t pads = MakePadManager();

  // List A enters the poll with the polling base.
  Call(sym::PadManager_PollOnce, pads + kPollBase);
  EXPECT_EQ(polls_.size(), 4u);
  EXPECT_EQ(Polled(pads), 1);
  EXPECT_EQ(PadWord(pads, 0), 0x1u);

  // The button is released, but the word stays 0x1 until the next real poll: within a frame all
  // readers see the same state.
  ports_[0]->buttons = 0;
  Call(sym::PadManager_PollOnce, pads + kPollBase);
  EXPECT_EQ(polls_.size(), 4u) << "not again before list C";
  EXPECT_EQ(PadWord(pads, 0), 0x1u);

  // The reset just clears the flag. The new state arrives with the PollOnce after it, which brings
  // the count from 4 to 8.
  Call(sym::PadManager_ResetPolled, pads);
  EXPECT_EQ(Polled(pads), 0);
  EXPECT_EQ(polls_.size(), 4u);
  Call(sym::PadManager_PollOnce, pads + kPollBase);
  EXPECT_EQ(polls_.size(), 8u);
  EXPECT_EQ(PadWord(pads, 0), 0u);
}

// Destruction runs in the reverse order of construction, whichever base it is entered through. The
// result is the address of the whole object, even when the call came in at kPollBase. Of the
// flags, 1 frees the block and 0 leaves it live.
TEST_F(PadManagerTest, TearsDownTheListABaseFirst) {
  struct Case {
    const char* name;
    CodeSymbol entry;
    uint32_t entered_at;  // the base the slot is entered with
    uint32_t flags;
    bool freed;
  };
  for (const Case& test : {
           Case{"through the reset base", sym::PadManager_DeletingDestructor, 0, 1, true},
           Case{"through the polling base", sym::PadManager_DeletingDestructorA, kPollBase, 1, true},
           Case{"without freeing", sym::PadManager_DeletingDestructorA, kPollBase, 0, false},
       }) {
    SCOPED_TRACE(test.name);
    // While the global pointer is set, creation does nothing, so it is cleared to get a new object
    // for each case.
    Poke<uint32_t>(Addr(sym::PadManagerPointer), 0);
    const uint32_t pads = MakePadManager();
    Poke<uint32_t>(pads, 0);
    Poke<uint32_t>(pads + kPollBase, 0);
    log_.clear();
    EXPECT_EQ(Call<uint32_t>(test.entry, pads + test.entered_at, test.flags), pads);
    EXPECT_THAT(log_, ElementsAre(Base("~A", pads + kPollBase), Base("~C", pads)));
    EXPECT_EQ(IsLiveBlock(pads), !test.freed);
  }
}

}  // namespace
}  // namespace orvane::main_image
