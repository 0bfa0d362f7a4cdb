/*
 * Checks the dialog host's factories and the tasks they return: list and two-choice requests,
 * which build a menu on their first update, and the message popup, which runs its own state
 * routine. The fixture seeds the virtual tables and a probe host, so calls between objects can be
 * followed by slot. A test creates a task, drives it with Update and reads its fields and child
 * lists at fixed offsets. By-value strings belong to the callee, so tests check that they are
 * released on success and on failure.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "generated/default/engine/task_list.h"
#include "generated/default/graphics/draw_context.h"
#include "generated/default/tests/menu_test.h"
#include "generated/default/widgets/dialog_requests.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

class DialogTest : public MenuTest {
 protected:
  DialogTest() {
    // Works as a deleting destructor: bit 0 of the second argument decides whether the block is
    // freed after the list is destroyed.
    const uint32_t list_destructor = NewRoutine([this](PPCContext& ctx, uint8_t*) {
      GuestContext c = Guest();
      DestroyList(c, gp<TaskList>(uint32_t(ctx.r3)));
      if (ctx.r4 & 1) c.Call(sym::operator_delete, uint32_t(ctx.r3));
    });
    SeedTable(sym::CameraList_vtable, {list_destructor, Addr(sym::ParallelList_Update)});
    SeedTable(sym::ListMenuRequest_vtable, {Addr(sym::ListMenuRequest_DeletingDestructor), Addr(sym::TaskGroup_Update),
                                            Addr(sym::TaskGroup_Draw), Addr(sym::ListMenuRequest_Step)});
    SeedTable(sym::TwoChoiceMenuRequest_vtable,
              {Addr(sym::TwoChoiceMenuRequest_DeletingDestructor), Addr(sym::TaskGroup_Update),
               Addr(sym::TaskGroup_Draw), Addr(sym::TwoChoiceMenuRequest_Step)});
    // The popup keeps the address of its current state routine at offset 72, and this slot calls
    // whatever is stored there. Changing state means writing that word.
    const uint32_t run_state = NewRoutine([this](PPCContext& ctx, uint8_t*) {
      GuestContext c = Guest();
      c.Call(Peek<uint32_t>(uint32_t(ctx.r3) + 72), uint32_t(ctx.r3));
    });
    SeedTable(sym::MessagePopup_vtable, {Addr(sym::MessagePopup_DeletingDestructor), Addr(sym::TaskGroup_Update),
                                         Addr(sym::MessagePopup_Draw), run_state});

    // Slot 3 of the host answers with its cursor and slot 4 with its input source.
    host_ = NewProbe(5);
    OnSlot(host_, 3, [this](PPCContext& ctx, uint8_t*) { ctx.r3 = host_cursor_; });
    OnSlot(host_, 4, [this](PPCContext& ctx, uint8_t*) { ctx.r3 = source_; });
    host_cursor_ = cursor_;

    popup_record_ = Alloc(520);
    // The fake input set gets routines in slots 0, 1 and 4. Slot 4 hands out popup_record_, so a
    // test sets the buttons by writing into that record.
    const uint32_t table_buffer = Alloc(5 * 4);
    Poke<uint32_t>(table_buffer, FreeingDestructor());
    Poke<uint32_t>(table_buffer + 4, NewRoutine());
    Poke<uint32_t>(table_buffer + 16, NewRoutine([this](PPCContext& ctx, uint8_t*) { ctx.r3 = popup_record_; }));
    // The constructor is replaced by one that stores just the table pointer, which virtual calls
    // on the input set go through.
    RegisterRoutine(ThisImage(), sym::PlayerInputSet_PlayerInputSet,
                    [table_buffer, this](PPCContext& ctx, uint8_t*) { Poke<uint32_t>(uint32_t(ctx.r3), table_buffer); });
  }

  // The title is long enough to need a heap buffer, so its release can be seen. title_ keeps the
  // caller's string object for a look after the call.
  uint32_t NewListRequest(const std::vector<std::string>& options = {"WW", "W", "WWW"}) {
    title_ = NewString("a title longer than the inline buffer");
    return Call<uint32_t>(sym::DialogHost_NewListMenuRequest, host_, title_, NewStringVector(options), result_);
  }
  void Update(uint32_t task) {
    GuestContext c = Guest();
    c.CallVirtual(gp<void>(task), kTaskSlotUpdate);
  }
  std::vector<int> HostSlots() {
    std::vector<int> out;
    for (int slot : SlotsCalledOn(host_)) out.push_back(slot);
    return out;
  }

  uint32_t host_ = 0;
  uint32_t host_cursor_ = 0;
  uint32_t title_ = 0;
  uint32_t popup_record_ = 0;
};

// The texts are copied in, the title at 72 and the options at 100, while result, cursor and source
// are kept as plain addresses.
TEST_F(DialogTest, ListRequestKeepsCopiesAndTheHostsCursorAndSource) {
  const uint32_t request = NewListRequest();
  ASSERT_NE(request, 0u);
  EXPECT_EQ(HostSlots(), (std::vector<int>{4, 3})) << "the input source first";
  EXPECT_EQ(Peek<uint32_t>(request), Addr(sym::ListMenuRequest_vtable));
  EXPECT_EQ(Peek<int32_t>(request + 8), kTaskRunning);
  EXPECT_EQ(Peek<uint8_t>(request + 12), 0);
  EXPECT_EQ(ReadString(request + 72), "a title longer than the inline buffer");
  EXPECT_EQ(ReadStrings(request + 100), (std::vector<std::string>{"WW", "W", "WWW"}));
  EXPECT_EQ(Peek<uint32_t>(request + 124), result_);
  EXPECT_EQ(Peek<uint32_t>(request + 128), cursor_);
  EXPECT_EQ(Peek<uint32_t>(request + 132), source_);
  // Offset 24 of a string is its capacity; the inline value there means it no longer holds a heap
  // buffer.
  EXPECT_EQ(Peek<uint32_t>(title_ + 24), kInlineCapacity) << "the by-value title is released";
}

TEST_F(DialogTest, FactoriesWithoutRoomGiveZeroAndReleaseTheirTexts) {
  title_ = NewString("a title longer than the inline buffer");
  // The buffer address is read now because the call resets the string that points to it.
  const uint32_t text = Peek<uint32_t>(title_ + 4);
  const uint32_t options = NewStringVector({"W"});
  const uint32_t texts[3] = {NewString("m"), NewString("f"), NewString("a second text past the buffer")};
  const uint32_t popup_text = NewString("popup");
  // The strings must exist before this line, since allocations fail from here to the end of the
  // test.
  xrt::testkit::FailingAllocator fail(1, xrt::testkit::FailingAllocator::After::kFail);
  EXPECT_EQ(Call<uint32_t>(sym::DialogHost_NewListMenuRequest, host_, title_, options, result_), 0u);
  EXPECT_EQ(Call<uint32_t>(sym::DialogHost_NewTwoChoiceMenuRequest, host_, texts[0], texts[1], texts[2], result_), 0u);
  EXPECT_EQ(Call<uint32_t>(sym::DialogHost_NewMessagePopup, 0u, popup_text, 1u), 0u);
  EXPECT_FALSE(IsLiveBlock(text));
  for (uint32_t s : {title_, texts[0], texts[1], texts[2], popup_text}) EXPECT_EQ(Peek<uint32_t>(s + 24), kInlineCapacity);
  // The host is not asked for a cursor or source when there is no request to keep them.
  EXPECT_TRUE(HostSlots().empty());
}

// The request gets two children that run in turn: a camera list holding the menu, and a callback
// that finishes the request. Because the camera list ends once it is empty, the callback's turn
// comes when the menu is gone.
TEST_F(DialogTest, FirstUpdateQueuesTheCentredMenuAndTheFinish) {
  const uint32_t request = NewListRequest();
  Update(request);
  const std::vector<uint32_t> queued = ListChildren(request + 16);
  ASSERT_EQ(queued.size(), 2u);
  const uint32_t camera = queued[0];
  EXPECT_EQ(Peek<uint32_t>(camera), Addr(sym::CameraList_vtable));
  EXPECT_EQ(Peek<uint8_t>(camera + 14), 1) << "the camera list finishes once empty";
  const std::vector<uint32_t> menus = ListChildren(camera);
  ASSERT_EQ(menus.size(), 1u);
  const uint32_t menu = menus[0];
  EXPECT_EQ(Peek<uint32_t>(menu), Addr(sym::ListMenu_vtable));
  EXPECT_EQ(ReadString(menu + 140), "a title longer than the inline buffer");
  EXPECT_EQ(ReadStrings(menu + 168), (std::vector<std::string>{"WW", "W", "WWW"}));
  EXPECT_EQ(Peek<uint32_t>(menu + 220), result_);
  EXPECT_EQ(Peek<uint32_t>(menu + 224), cursor_);
  EXPECT_EQ(Peek<uint32_t>(queued[1]), Addr(sym::CallbackTask_vtable));
  // Offset 20 holds the object the callback acts on and 24 the routine, so it calls Task_Finish on
  // the request itself.
  EXPECT_EQ(Peek<uint32_t>(queued[1] + 20), request);
  EXPECT_EQ(Peek<uint32_t>(queued[1] + 24), Addr(sym::Task_Finish));
  Update(request);
  EXPECT_EQ(ListChildren(request + 16), queued) << "the step runs once";
}

// The default cursor goes to the menu and is not written back, so the request still holds the 0 it
// got from the host.
TEST_F(DialogTest, HostWithoutACursorGetsADefaultOne) {
  host_cursor_ = 0;
  const uint32_t request = NewListRequest();
  Update(request);
  const uint32_t menu = ListChildren(ListChildren(request + 16)[0])[0];
  const uint32_t cursor = Peek<uint32_t>(menu + 224);
  ASSERT_NE(cursor, 0u);
  EXPECT_EQ(Peek<uint32_t>(cursor), Addr(sym::CursorLayer_vtable));
  EXPECT_EQ(Peek<uint32_t>(request + 128), 0u) << "the request keeps the host's answer";
}

TEST_F(DialogTest, RequestFinishesInTheFrameTheAnswerIsWritten) {
  const uint32_t request = NewListRequest();
  Update(request);
  const uint32_t menu = ListChildren(ListChildren(request + 16)[0])[0];
  Call(sym::ListMenu_Build, menu);
  Update(request);
  EXPECT_EQ(Peek<int32_t>(request + 8), kTaskRunning) << "the menu is still running";
  // None of the three options can give this value, so the 1 read later must come from the
  // activation.
  Poke<uint32_t>(result_, 0xDEAD);
  // Offset 208 of the menu points to its item pointers; the one 4 bytes in is the second, whose
  // index 1 becomes the result.
  const uint32_t second = Peek<uint32_t>(Peek<uint32_t>(menu + 208) + 4);
  Call(sym::ListMenu_OnItemActivated, menu, second);
  // One update must carry the whole chain: the menu ends, the emptied camera list ends, and the
  // callback finishes the request.
  Update(request);
  EXPECT_EQ(Peek<uint32_t>(result_), 1u);
  EXPECT_EQ(Peek<int32_t>(request + 8), kTaskFinished);
  EXPECT_FALSE(IsLiveBlock(menu));
  EXPECT_TRUE(ListChildren(request + 16).empty());
  Call(sym::ListMenuRequest_DeletingDestructor, request, 1u);
  EXPECT_FALSE(IsLiveBlock(request));
}

// Failing the first, second or third allocation in turn leaves the child list empty, so a partly
// built menu is not queued. The step stays pending through the failures, and allocation works
// again once fail leaves scope.
TEST_F(DialogTest, StepWithoutRoomTriesAgainNextFrame) {
  const uint32_t request = NewListRequest();
  for (uint32_t failing : {1u, 2u, 3u}) {
    xrt::testkit::FailingAllocator fail(failing);
    Update(request);
    EXPECT_TRUE(ListChildren(request + 16).empty()) << "allocation " << failing;
  }
  Update(request);
  EXPECT_EQ(ListChildren(request + 16).size(), 2u);
}

// The three strings lie 28 bytes apart at 72, 100 and 128, followed by the result, cursor and
// source addresses. The menu has its own copies at 140, 168 and 196.
TEST_F(DialogTest, TwoChoiceRequestBuildsItsMenuFromCopies) {
  const uint32_t message = NewString("a message longer than the inline buffer");
  const uint32_t request = Call<uint32_t>(sym::DialogHost_NewTwoChoiceMenuRequest, host_, message, NewString("yes"),
                                          NewString("no"), result_);
  ASSERT_NE(request, 0u);
  EXPECT_EQ(HostSlots(), (std::vector<int>{4, 3}));
  EXPECT_EQ(Peek<uint32_t>(message + 24), kInlineCapacity);
  EXPECT_EQ(ReadString(request + 72), "a message longer than the inline buffer");
  EXPECT_EQ(ReadString(request + 100), "yes");
  EXPECT_EQ(ReadString(request + 128), "no");
  EXPECT_EQ(Peek<uint32_t>(request + 156), result_);
  EXPECT_EQ(Peek<uint32_t>(request + 160), cursor_);
  EXPECT_EQ(Peek<uint32_t>(request + 164), source_);
  Update(request);
  const uint32_t menu = ListChildren(ListChildren(request + 16)[0])[0];
  EXPECT_EQ(Peek<uint32_t>(menu), Addr(sym::TwoChoiceMenu_vtable));
  EXPECT_EQ(ReadString(menu + 140), "a message longer than the inline buffer");
  EXPECT_EQ(ReadString(menu + 168), "yes");
  EXPECT_EQ(ReadString(menu + 196), "no");
  EXPECT_EQ(Peek<uint32_t>(menu + 236), result_);
  EXPECT_EQ(Peek<uint32_t>(menu + 240), cursor_);
  // The address must be read before the destructor frees the request. The message is the long
  // text, so this is a heap block.
  const uint32_t text = Peek<uint32_t>(request + 76);
  Call(sym::TwoChoiceMenuRequest_DeletingDestructor, request, 1u);
  EXPECT_FALSE(IsLiveBlock(text));
  EXPECT_FALSE(IsLiveBlock(menu)) << "the queued menu goes with the request";
}

class PopupTest : public DialogTest {
 protected:
  // What the camera over the popup works on: the transform stack whose top
  // it replaces, the graphics device its constants go to, and the matrix
  // library, whose look-at records where the camera looks from.
  PopupTest() {
    Poke<uint32_t>(dc_ + offsetof(DrawContext, graphics_device), Alloc(sizeof(GraphicsDevice)));
    Poke<float>(dc_ + offsetof(DrawContext, target_width), kViewWidth);
    Poke<float>(dc_ + offsetof(DrawContext, target_height), kViewHeight);
    // The stack holds one transform and has no spare capacity: last and end both lie right after
    // it.
    const uint32_t top = Alloc(kTransformSize);
    const uint32_t stack = dc_ + offsetof(DrawContext, transforms);
    Poke<uint32_t>(stack + offsetof(GuestVector, first), top);
    Poke<uint32_t>(stack + offsetof(GuestVector, last), top + kTransformSize);
    Poke<uint32_t>(stack + offsetof(GuestVector, end), top + kTransformSize);
    Poke<float>(Addr(sym::CameraHeight), kCameraHeight);
    // Registers r4 and r6 carry the eye and the target. Both must share x and y, with the target
    // at height 0, and the eye's x and y are recorded in looks_.
    RegisterRoutine(ThisImage(), sym::MatrixLookAt, [this](PPCContext& ctx, uint8_t*) {
      const auto eye = uint32_t(ctx.r4), target = uint32_t(ctx.r6);
      EXPECT_EQ(Peek<float>(eye + 8), kCameraHeight);
      EXPECT_EQ(Peek<float>(target), Peek<float>(eye)) << "straight down";
      EXPECT_EQ(Peek<float>(target + 4), Peek<float>(eye + 4)) << "straight down";
      EXPECT_EQ(Peek<float>(target + 8), 0.0f);
      looks_.push_back({Peek<float>(eye), Peek<float>(eye + 4)});
    });
    // Registered without a body, so these calls compute nothing but are still listed in calls(),
    // where Uploads counts them.
    for (CodeSymbol symbol : {sym::MatrixRotationZ, sym::MatrixMultiply, sym::D3DDevice_SetVertexDeclaration,
                              sym::D3DXMatrixScaling, sym::D3DXMatrixMultiply, sym::D3DXMatrixTranspose,
                              sym::D3DDevice_SetVertexShaderConstantF}) {
      RegisterRoutine(ThisImage(), symbol);
    }
  }

  int Uploads() {
    int n = 0;
    for (const auto& call : calls()) n += call.address == Addr(sym::D3DDevice_SetVertexShaderConstantF);
    return n;
  }

  // The host is given as 0x5555, not as the probe, so the popup has to manage without asking it
  // for anything.
  uint32_t NewPopup(uint8_t wait) {
    text_ = NewString("WW");
    const uint32_t popup = Call<uint32_t>(sym::DialogHost_NewMessagePopup, 0x5555u, text_, uint32_t{wait});
    EXPECT_EQ(Peek<uint32_t>(text_ + 24), kInlineCapacity);
    return popup;
  }

  static constexpr float kCameraHeight = 100.0f;
  uint32_t text_ = 0;
  std::vector<std::pair<float, float>> looks_;
};

// Without the flag the routine after Open is an empty one, so nothing counts down; 400 updates go
// well past the 300 that close a waiting popup.
TEST_F(PopupTest, OpensCentredAndStaysWithoutTheWaitFlag) {
  const uint32_t popup = NewPopup(0);
  EXPECT_EQ(Peek<uint32_t>(popup), Addr(sym::MessagePopup_vtable));
  EXPECT_EQ(Peek<uint32_t>(popup + 72), Addr(sym::MessagePopup_Open));
  EXPECT_EQ(ReadString(popup + 76), "WW");
  Update(popup);
  const uint32_t box = Peek<uint32_t>(popup + 108);
  ASSERT_NE(box, 0u);
  EXPECT_EQ(ListChildren(popup + 44), std::vector<uint32_t>{box});
  EXPECT_EQ(Peek<uint8_t>(box + 12), 0);
  // A box of 208 by 18 centred on the origin starts at (-104, -9).
  EXPECT_EQ(BoxPosition(box), std::pair(-0.5f * 208, -0.5f * 18));
  EXPECT_EQ(Peek<uint32_t>(popup + 72), Addr(sym::EmptyGuestFunction));
  for (int frame = 0; frame < 400; ++frame) Update(popup);
  EXPECT_EQ(Peek<int32_t>(popup + 8), kTaskRunning);
}

// The opening update sets the counter to 300 and uses none of it up. The loop then runs 299
// updates with the popup still open, and the next one, the 300th, closes it.
TEST_F(PopupTest, WaitingPopupClosesOnItsThreeHundredthUpdate) {
  const uint32_t popup = NewPopup(1);
  Update(popup);
  EXPECT_EQ(Peek<uint32_t>(popup + 72), Addr(sym::MessagePopup_WaitForDismiss));
  EXPECT_EQ(Peek<uint32_t>(popup + 112), popup_record_);
  EXPECT_EQ(Peek<int32_t>(popup + 116), 300);
  EXPECT_EQ(ListChildren(popup + 44).size(), 2u) << "the box and the input source";
  // Confirm held since before the popup opened is not a press.
  Poke<uint32_t>(popup_record_ + 8, 1);
  // Offset 8 holds the buttons down now and 12 those down before, so bit 0 set in both is a held
  // button.
  Poke<uint32_t>(popup_record_ + 12, 1);
  for (int frame = 1; frame < 300; ++frame) {
    Update(popup);
    ASSERT_EQ(Peek<int32_t>(popup + 8), kTaskRunning) << frame;
  }
  Update(popup);
  EXPECT_EQ(Peek<int32_t>(popup + 8), kTaskFinished);
}

TEST_F(PopupTest, NewConfirmPressDismisses) {
  const uint32_t popup = NewPopup(1);
  Update(popup);
  Update(popup);
  // Bit 0 is set in 0x11 but not in 0x10, so it counts as a press, while bit 4 was down already.
  Poke<uint32_t>(popup_record_ + 8, 0x11);
  Poke<uint32_t>(popup_record_ + 12, 0x10);
  Update(popup);
  EXPECT_EQ(Peek<int32_t>(popup + 8), kTaskFinished);
  // The counter went from 300 to 299 on the quiet update and to 298 on the one with the press, so
  // a press does not stop the count in that frame.
  EXPECT_EQ(Peek<int32_t>(popup + 116), 298);
}

TEST_F(PopupTest, DrawsOnlyItsVisibleBoxAtTheOrigin) {
  const uint32_t popup = NewPopup(0);
  const uint32_t box = NewProbe(3);
  // A probe takes the box's place, so the draw call can be seen without opening the popup.
  Poke<uint32_t>(popup + 108, box);
  Call(sym::MessagePopup_Draw, popup, 7u);
  EXPECT_EQ(looks_, (std::vector<std::pair<float, float>>{{0.0f, 0.0f}}));
  EXPECT_EQ(Uploads(), 1) << "the camera's transform reaches the device";
  ASSERT_EQ(SlotsCalledOn(box), std::vector<int>{2});
  // The argument given to the popup's draw is handed on to the box unchanged.
  EXPECT_EQ(calls().back().r[1], 7u);
  Poke<uint8_t>(box + 12, 1);
  Call(sym::MessagePopup_Draw, popup, 7u);
  EXPECT_EQ(SlotsCalledOn(box), std::vector<int>{2}) << "a hidden box is not drawn";
  Poke<uint32_t>(popup + 108, 0);
}

TEST_F(PopupTest, DestructionReleasesTheTextAndWhatItHolds) {
  const uint32_t popup = NewPopup(1);
  // The update comes first so that the popup holds a box and an input source when it is destroyed.
  Update(popup);
  const uint32_t box = Peek<uint32_t>(popup + 108);
  Call(sym::MessagePopup_DeletingDestructor, popup, 1u);
  EXPECT_FALSE(IsLiveBlock(box));
  EXPECT_FALSE(IsLiveBlock(popup));
}

}  // namespace
}  // namespace orvane::main_image
