// What every menu screen does with its rows, its cursor and its opener.

#include "generated/default/frontend/menu_screen.h"

#include <functional>

#include "generated/default/crt_calls.h"

namespace orvane::main_image {

// The vector itself is untyped, so the count depends on the 36-byte record size given here.
int32_t ChoiceRowCount(gp<MenuScreen> screen) {
  return static_cast<int32_t>(
      VectorCount(screen.at<GuestVector>(offsetof(MenuScreen, rows)), uint32_t{sizeof(MenuChoiceRow)}));
}

namespace {

// Sizes in bytes for GuestNew; the children's constructors are guest routines, and each size has
// to cover everything its constructor writes.
constexpr uint32_t kFrameWidgetSize = 108;
constexpr uint32_t kStringWidgetSize = 116;
constexpr uint32_t kTextWidgetSize = 264;
constexpr uint32_t kTextWidgetStyle = 2;
constexpr uint32_t kSaveScreenSize = 1768;
constexpr uint32_t kReturnScreenSize = 412;
constexpr uint32_t kFrontEndScreenSize = 0x2CB0;
// Byte offsets that QueueSaveScreen follows: the settings address in the save data, then the word
// in the settings that picks the form.
constexpr uint32_t kSaveDataSettings = 12;
constexpr uint32_t kSettingsSaveForm = 20;
// Both constants are -1 but go to different places: kAllRows is a row argument for the list
// widget, kWaiting a value in the opener's result word.
constexpr int32_t kAllRows = -1;
constexpr int32_t kWaiting = -1;

}  // namespace

// A parent passes OwnResultWord, its own address + 168, to its children, so the write lands in the
// parent's `result` field.
void ReportToOpener(gp<MenuScreen> screen, int32_t value) {
  if (const uint32_t result = screen->opener_result) *gp<be<int32_t>>(result) = value;
}

// Rows count from 0, so the opener can tell a finished row from the -1 that OpenChild wrote.
void FinishWithRow(GuestContext& c, gp<MenuScreen> screen, int32_t row) {
  screen->state_routine = c.Address(sym::CompositeWidget_DoneState);
  ReportToOpener(screen, row);
}

void BackToMenu(GuestContext& c, gp<MenuScreen> screen) {
  // Row 0 is a valid cursor, hence -1 for none.
  screen->saved_cursor = -1;
  screen->state_routine = c.Address(sym::CompositeWidget_MenuState);
}

void ClearRowText(GuestContext& c, gp<MenuScreen> screen) {
  if (const uint32_t list = screen->list_widget) c.Call(sym::ListWidget_ShowRowText, list, kAllRows, uint32_t{0});
}

void QueueChild(gp<MenuScreen> screen, gp<Task> child) {
  QueueTask(screen.at<TaskGroup>(), child);
}

// The frame before a child screen plays the named block of the screen's model
// once (a play-once task), so that the child opens after the animation.
void QueueFrame(GuestContext& c, gp<MenuScreen> screen, DataSymbol name) {
  // The name string is built only when there is a child to take it, so a failed allocation leaves
  // nothing to release.
  const gp<Task> frame = GuestNew<Task>(c, kFrameWidgetSize);
  if (frame) {
    StackFrame stack(c.ctx, c.base, sizeof(GuestString));
    const gp<GuestString> text = stack.Alloc<GuestString>();
    c.Call(sym::std_string_from_cstring, text, c.Address(name));
    c.Call(sym::FrameWidget_FrameWidget, frame, screen->layout_item.get(), text);
  }
  QueueChild(screen, frame);
}

namespace {

// The text the text tables give for two names: built on the guest stack,
// handed on by value to a child that keeps it (0 when it could not be made).
void QueueTextChild(GuestContext& c, gp<MenuScreen> screen, DataSymbol first, DataSymbol second, uint32_t size,
                    const std::function<void(gp<Task>, gp<GuestString>)>& construct) {
  // Each 28-byte string takes 32 bytes once aligned, so the three need 96.
  StackFrame stack(c.ctx, c.base, 3 * (sizeof(GuestString) + 4));  // 8-byte aligned
  const gp<GuestString> text = stack.Alloc<GuestString>();
  const gp<GuestString> first_name = stack.Alloc<GuestString>();
  const gp<GuestString> second_name = stack.Alloc<GuestString>();
  // LookUpText gets an already valid string to fill, whereas the two names are constructed by
  // std_string_from_cstring.
  MakeEmpty(text);
  c.Call(sym::std_string_from_cstring, first_name, c.Address(first));
  c.Call(sym::std_string_from_cstring, second_name, c.Address(second));
  c.Call(sym::LookUpText, text, first_name, second_name);
  // The names serve only the lookup and are released here; `text` lives on for the child.
  ReleaseString(c, second_name);
  ReleaseString(c, first_name);
  const gp<Task> child = GuestNew<Task>(c, size);
  if (child) {
    // From here the text belongs to the child, so only the failure branch releases it. Releasing
    // it on both paths would free it twice.
    construct(child, text);
  } else {
    ReleaseString(c, text);
  }
  QueueChild(screen, child);
}

}  // namespace

void QueueMessage(GuestContext& c, gp<MenuScreen> screen, DataSymbol first, DataSymbol second, int32_t pad) {
  QueueTextChild(c, screen, first, second, kStringWidgetSize, [&](gp<Task> child, gp<GuestString> text) {
    c.Call(sym::StringWidget_StringWidget, child, text, OwnResultWord(screen), pad);
  });
}

// No result word is passed on, so unlike QueueMessage a notice leaves the screen's `result` alone.
void QueueNotice(GuestContext& c, gp<MenuScreen> screen, DataSymbol first, DataSymbol second) {
  QueueTextChild(c, screen, first, second, kTextWidgetSize, [&](gp<Task> child, gp<GuestString> text) {
    const uint32_t none = 0;
    c.Call(sym::TextWidget_TextWidget, child, text, kTextWidgetStyle, none, none, none);
  });
}

void QueueSaveScreen(GuestContext& c, gp<MenuScreen> screen) {
  // The chain is followed without a test for 0, so the save data and its settings must exist
  // before this is called.
  const uint32_t save_data = c.Data<be<uint32_t>>(sym::SaveDataPointer)->get();
  const uint32_t settings = gp<be<uint32_t>>(save_data + kSaveDataSettings)->get();
  const bool first_form = gp<be<uint32_t>>(settings + kSettingsSaveForm)->get() != 0;
  QueueNew(c, screen, kSaveScreenSize, first_form ? sym::ScreenBuilderA : sym::ScreenBuilderB, OwnResultWord(screen),
           screen->pad_index.get());
}

// Reads return_block at +188, just behind a plain MenuScreen, so the screen must really be a
// MenuScreenWithReturn.
void QueueReturnScreen(GuestContext& c, gp<MenuScreen> screen) {
  QueueNew(c, screen, kReturnScreenSize, sym::ScreenBuilderC, OwnResultWord(screen), screen->loader.get(),
           screen.at<MenuScreenWithReturn>()->return_block.get());
}

// The screen takes the loader's mode number, asked for just before.
void QueueFrontEndScreen(GuestContext& c, gp<MenuScreen> screen) {
  // QueueNew doesn't fit here: its arguments are evaluated before the allocation, while the
  // virtual call for the mode number is to happen after it, and only if it succeeded.
  const gp<Task> child = GuestNew<Task>(c, kFrontEndScreenSize);
  if (child) {
    c.Call(sym::FrontEndScreenBuilder, child, OwnResultWord(screen), uint32_t{0},
           LoaderModeNumber(c, screen->loader));
  }
  QueueChild(screen, child);
}

// The children answer into this screen's own `result`; the opener's word keeps -1 until something
// like FinishWithRow replaces it.
void OpenChild(GuestContext& c, gp<MenuScreen> screen) {
  screen->state_routine = c.Address(sym::CompositeWidget_ChildState);
  ReportToOpener(screen, kWaiting);
}

}  // namespace orvane::main_image
