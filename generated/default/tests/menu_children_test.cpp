// The children a menu screen queues in front of itself: the frame (a
// play-once task) keeps its parent and a copy of its name, and the text
// group (the save write task) starts, or ends at once without an active
// user, in the record the menus allocate.

#include <gtest/gtest.h>

#include "generated/default/frontend/front_end_services.h"
#include "generated/default/tests/main_image_test.h"
#include "generated/default/save/save_flows.h"
#include "generated/default/widgets/play_once_task.h"

namespace orvane::main_image {
namespace {

// The text group's record as the menus allocate it: its result word and
// its flag.
constexpr uint32_t kTextGroupSize = 0x2070;
constexpr uint32_t kTextGroupResult = 8276;
constexpr uint32_t kTextGroupFlag = 8284;

class MenuChildrenTest : public MainImageTest {
 protected:
  MenuChildrenTest() {
    const uint32_t services = SeedConsoleServices();
    signin_ = Alloc(sizeof(UserState));
    Poke<uint32_t>(services + offsetof(ConsoleServices, user_state), signin_);
  }
  void SetUser(uint32_t user) { Poke<uint32_t>(signin_ + offsetof(UserState, active_user), user); }

  uint32_t signin_ = 0;
};

TEST_F(MenuChildrenTest, TheFrameKeepsItsParentAndACopyOfItsName) {
  for (const std::string& name : {std::string("frame"), std::string("a frame name too long for the buffer")}) {
    SCOPED_TRACE(name);
    const uint32_t frame = HeapAlloc(sizeof(PlayOnceTask));
    const uint32_t argument = NewString(name);
    const uint32_t argument_text = Peek<uint32_t>(argument + offsetof(GuestString, buffer));
    const bool on_heap = name.size() > kInlineCapacity;

    EXPECT_EQ(Call<uint32_t>(sym::FrameWidget_FrameWidget, frame, uint32_t{0x4400}, argument), frame);
    EXPECT_EQ(Peek<uint32_t>(frame), Addr(sym::FrameWidget_vtable));
    EXPECT_EQ(Peek<int32_t>(frame + offsetof(Task, state)), 0);
    EXPECT_EQ(Peek<uint32_t>(frame + offsetof(PlayOnceTask, state_routine)), Addr(sym::FrameWidget_FirstState));
    EXPECT_EQ(Peek<uint32_t>(frame + offsetof(PlayOnceTask, target)), 0x4400u);
    EXPECT_EQ(ReadString(frame + offsetof(PlayOnceTask, block_name)), name);
    EXPECT_EQ(ReadString(argument), "") << "the argument is released";
    if (on_heap) {
      EXPECT_FALSE(IsLiveBlock(argument_text));
    }
  }
}

TEST_F(MenuChildrenTest, TheTextGroupEndsAtOnceWithoutAnActiveUser) {
  struct Case {
    const char* name;
    uint32_t user;
    bool with_result;
    bool ends;
  };
  const Case cases[] = {
      {"user 0", 0, true, false},
      {"user 3", 3, true, false},
      {"no user, reporting", 4, true, true},
      {"no user, reporting nowhere", 4, false, true},
      {"no user at all (-1)", 0xFFFFFFFF, true, true},
  };
  // The menus' name and the save flows' name make the same record.
  for (const auto& [constructor, called] : {std::pair{sym::TextGroup_TextGroup, "as the text group"},
                                            std::pair{sym::SaveWriteTask_SaveWriteTask, "as the save write task"}}) {
    for (const Case& test : cases) {
      SCOPED_TRACE(std::string(test.name) + ", " + called);
      SetUser(test.user);
      const uint32_t group = HeapAlloc(kTextGroupSize);
      const uint32_t result = test.with_result ? Alloc(4) : 0;
      if (result) Poke<uint32_t>(result, 77);

      EXPECT_EQ(Call<uint32_t>(constructor, group, result, uint8_t{1}), group);
      EXPECT_EQ(Peek<uint32_t>(group), Addr(sym::TextGroup_vtable));
      EXPECT_EQ(Peek<uint32_t>(group + kTextGroupResult), result);
      EXPECT_EQ(Peek<uint8_t>(group + kTextGroupFlag), 1);
      EXPECT_EQ(Peek<int32_t>(group + offsetof(Task, state)), test.ends ? 2 : 0);
      EXPECT_EQ(Peek<uint32_t>(group + offsetof(SaveWriteTask, state_routine)),
                test.ends ? 0u : Addr(sym::TextGroup_FirstState));
      if (result) {
        EXPECT_EQ(Peek<uint32_t>(result), test.ends ? uint32_t{kContentNoUser} : 77u);
      }
    }
  }
}

}  // namespace
}  // namespace orvane::main_image
