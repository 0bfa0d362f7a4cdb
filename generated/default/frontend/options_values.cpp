// The options screen after construction: each row's value from the working
// copy of the settings, a changed value written back into it, the defaults
// notice shown exactly while the options differ from the defaults, and the
// decided rows: save and close, restore the defaults, or clear the current
// mode's records after a question.

#include "generated/default/frontend/options_screen.h"

#include <array>
#include <cstring>

#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/frontend/menu_screen.h"
#include "generated/default/frontend/text_lookup.h"
#include "generated/default/save/save_flows.h"
#include "generated/default/text/wide_text.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kOptionHeaderSize = 16;
constexpr uint32_t kModeCount = 8;
constexpr uint32_t kClearQuestionSize = 116;
constexpr uint32_t kClearedMessageSize = 264;
constexpr int32_t kClearedMessageKind = 2;
constexpr uint8_t kCheckBeforeSaving = 1;
constexpr int32_t kValueNotNotified = -99;
constexpr int32_t kClearAnswerYes = 1;
constexpr int32_t kOptionsCancelled = -1;

// Option ids 0 to 5: their header byte and default; option 1 also keeps a
// copy in byte 5.
struct OptionByte {
  uint32_t byte;
  uint8_t fallback;
};
constexpr std::array<OptionByte, kOptionCount> kOptionBytes{{{4, 2}, {6, 3}, {1, 0}, {2, 0}, {3, 0}, {7, 1}}};
constexpr int32_t kMirroredOption = 1;
constexpr uint32_t kMirrorByte = 5;

constexpr std::array<uint8_t, kOptionHeaderSize> kDefaultHeader{0, 0, 0, 0, 2, 3, 3, 1, 0, 0, 0, 0, 0, 0, 0, 0};

uint8_t* HeaderOf(gp<OptionsScreen> screen) { return screen->settings.start_block; }

gp<uint8_t> OptionByteOf(GuestContext& c, gp<OptionsScreen> screen, int32_t id) {
  return gp<uint8_t>(c.CallVirtual<uint32_t>(screen, kOptionsSlotOptionValueAddress, id));
}

void AcknowledgeChoice(GuestContext& c, gp<OptionsScreen> screen) {
  c.CallVirtual(screen, kWidgetSlotAcknowledgeChoice);
}

// `text` := the text table's text under the key (the table's root section).
void LookUpKey(GuestContext& c, gp<GuestString> text, DataSymbol key) {
  MakeEmpty(text);
  LookUpTextInto(c, text, c.Address(key), 0);
}

void LinkFirst(gp<OptionsScreen> screen, gp<Task> task) { LinkAtTail(SequenceOf(screen.at<TaskGroup>()), task); }

void SaveAndClose(GuestContext& c, gp<OptionsScreen> screen) {
  if (const uint32_t target = screen->result_target; target) {
    std::memcpy(HostOf(target), HeaderOf(screen), kOptionHeaderSize);
  }
  std::memcpy(HostOf(TheSaveData(c)->block.get().address()), &screen->settings, sizeof(SaveDataBlock));
  if (const uint32_t help = screen->container.widget.content_list; help) {
    c.Call(sym::ListWidget_ShowEntryText, help, int32_t{-1}, int32_t{0});
  }
  if (const gp<TextPanel> panel = screen->notice_panel; panel) SetTextPanelActive(c, panel, 0);

  // Without room for the blocker or the save the screen still closes; a
  // save left out leaves the stored copy as it was.
  if (const gp<Task> blocker = GuestNew<Task>(c, kWidgetGroupSize); blocker) {
    c.Call(sym::WidgetGroup_WidgetGroup, blocker, screen);
    LinkFirst(screen, blocker);
  }
  if (const gp<Task> save = GuestNew<Task>(c, sizeof(SaveWriteTask)); save) {
    c.Call(sym::SaveDataTask_SaveDataTask, save, uint32_t{0}, kCheckBeforeSaving);
    LinkFirst(screen, save);
  }
  screen->container.widget.state_routine = c.Address(sym::Widget_WaitForSaveState);
}

void AskToClearRecords(GuestContext& c, gp<OptionsScreen> screen) {
  // Without room for the question the answer stays "no", so that the
  // records are never cleared unasked.
  screen->clear_answer = 0;
  const gp<Task> question = GuestNew<Task>(c, kClearQuestionSize);
  if (question) {
    StackFrame frame(c.ctx, c.base, kFrameStringSize);
    const gp<GuestString> text = frame.Alloc<GuestString>();
    LookUpKey(c, text, sym::OptionsScreen_ClearQuestionKey);
    c.Call(sym::StringWidget_StringWidget, question, text,
           screen.address() + uint32_t(offsetof(OptionsScreen, clear_answer)), screen->container.controller.get());
    LinkFirst(screen, question);
  }
  screen->container.widget.state_routine = c.Address(sym::Widget_WaitForChildState);
}

}  // namespace

uint32_t OptionValueAddress(GuestContext&, gp<OptionsScreen> screen, int32_t id) {
  if (uint32_t(id) >= uint32_t(kOptionCount)) return 0;
  return screen.address() + uint32_t(offsetof(OptionsScreen, settings)) + kOptionBytes[uint32_t(id)].byte;
}

void LoadOptionValues(GuestContext& c, gp<OptionsScreen> screen) {
  const gp<ContainerWidget> container = screen.at<ContainerWidget>();
  const uint32_t count = ItemCount(container);
  for (uint32_t i = 0; i < count; ++i) {
    const gp<MenuItemRecord> item = ItemAt(c, container, int32_t(i));
    const int32_t id = item->id;
    if (uint32_t(id) >= uint32_t(kOptionCount)) continue;
    const gp<uint8_t> byte = OptionByteOf(c, screen, id);
    // A saved byte past the row's choices (a damaged settings file) would
    // end the program when its text is formed: it takes the default.
    const uint32_t choices = VectorCount(item.at<GuestVector>(offsetof(MenuItemRecord, options)), sizeof(MenuItemRecord));
    if (*byte >= choices) *byte = kOptionBytes[uint32_t(id)].fallback;
    item->value = int32_t(*byte);
    item->previous_value = kValueNotNotified;
  }
}

void CheckOptionDefaults(GuestContext& c, gp<OptionsScreen> screen) {
  const uint8_t at_defaults = std::memcmp(HeaderOf(screen), kDefaultHeader.data(), kOptionHeaderSize) == 0 ? 1 : 0;
  const uint8_t before = screen->at_defaults;
  screen->at_defaults = at_defaults;
  if (const gp<TextPanel> panel = screen->notice_panel; panel && at_defaults != before) {
    SetTextPanelActive(c, panel, 1 - at_defaults);
  }
}

void OptionsValueChanged(GuestContext& c, gp<OptionsScreen> screen, ByValue<IntPair> values, ByValue<IntPair> bounds) {
  const gp<ContainerWidget> container = screen.at<ContainerWidget>();
  ContainerValueChanged(c, container, values, bounds);
  const int32_t id = ItemAt(c, container, container->current)->id;
  if (uint32_t(id) >= uint32_t(kOptionCount)) return;
  const uint8_t value = uint8_t(values.value.first);
  *OptionByteOf(c, screen, id) = value;
  if (id == kMirroredOption) HeaderOf(screen)[kMirrorByte] = value;
  CheckOptionDefaults(c, screen);
}

void OptionsOnChoice(GuestContext& c, gp<OptionsScreen> screen, int32_t index) {
  const gp<ContainerWidget> container = screen.at<ContainerWidget>();
  const gp<MenuItemRecord> item = ItemAt(c, container, container->current);
  AcknowledgeChoice(c, screen);
  const int32_t choice = index == kOptionsCancelled ? kOptionsCancelled : item->id.get();

  switch (choice) {
    case kOptionsCancelled:
    case kOptionSaveAndClose:
      SaveAndClose(c, screen);
      break;
    case kOptionClearRecords:
      AskToClearRecords(c, screen);
      break;
    case kOptionRestoreDefaults:
      std::memcpy(HeaderOf(screen), kDefaultHeader.data(), kOptionHeaderSize);
      HeaderOf(screen)[kMirrorByte] = HeaderOf(screen)[kOptionBytes[kMirroredOption].byte];
      LoadOptionValues(c, screen);
      RefreshValueTexts(c, container);
      CheckOptionDefaults(c, screen);
      break;
    default:
      break;
  }

  if (const gp<be<int32_t>> result(container->widget.first); result) *result = choice;
}

void ClearModeRecords(GuestContext& c, gp<OptionsScreen> screen) {
  const uint32_t mode = LoaderModeNumber(c, screen->context);
  // A mode number past the eight blocks names no records to clear.
  if (screen->clear_answer == kClearAnswerYes && mode < kModeCount) {
    std::memset(screen->settings.entries[mode], 0, kSaveEntrySize);
    std::memcpy(TheSaveData(c)->block->entries[mode], screen->settings.entries[mode], kSaveEntrySize);
    c.CallVirtual(gp<void>(screen->context), kLoaderSlotRecordsCleared);
    if (const gp<Task> message = GuestNew<Task>(c, kClearedMessageSize); message) {
      StackFrame frame(c.ctx, c.base, kFrameStringSize);
      const gp<GuestString> text = frame.Alloc<GuestString>();
      LookUpKey(c, text, sym::OptionsScreen_ClearedKey);
      const uint32_t none = 0;
      c.Call(sym::TextWidget_TextWidget, message, text, kClearedMessageKind, none, none, none);
      LinkFirst(screen, message);
    }
  }
  AcknowledgeChoice(c, screen);
}

// The question has gone (the first child list is empty again): back to the
// menu, with the answer acted on once.
void OptionsAfterQuestion(GuestContext& c, gp<OptionsScreen> screen) {
  screen->container.widget.state_routine = c.Address(sym::Widget_RunningState);
  ClearModeRecords(c, screen);
}

void BuildOptionsScreen(GuestContext& c, gp<OptionsScreen> screen) {
  BuildContainer(c, screen.at<ContainerWidget>());
  // Without room for the notice panel the screen shows no notice.
  if (const gp<TextPanel> panel = GuestNew<TextPanel>(c, sizeof(TextPanel)); panel) {
    StackFrame frame(c.ctx, c.base, kFrameStringSize);
    const gp<GuestString> text = frame.Alloc<GuestString>();
    LookUpKey(c, text, sym::OptionsScreen_NoticeKey);
    TextPanelConstructor(c, panel, text);
    screen->notice_panel = panel;
    LinkAtTail(ParallelOf(screen.at<TaskGroup>()), panel.at<Task>());
  }
  CheckOptionDefaults(c, screen);
}

void OptionsScreenDestructor(GuestContext& c, gp<OptionsScreen> screen) {
  screen->container.widget.group.task.vtable = c.Address(sym::OptionsScreen_vtable);
  ContainerWidgetDestructor(c, screen.at<ContainerWidget>());
}

XRT_GUEST_ROUTINE(sym::OptionsScreen_OptionValueAddress, OptionValueAddress);
XRT_GUEST_ROUTINE(sym::OptionsScreen_LoadValues, LoadOptionValues);
XRT_GUEST_ROUTINE(sym::OptionsScreen_CheckDefaults, CheckOptionDefaults);
XRT_GUEST_ROUTINE(sym::OptionsScreen_ValueChanged, OptionsValueChanged);
XRT_GUEST_ROUTINE(sym::OptionsScreen_OnChoice, OptionsOnChoice);
XRT_GUEST_ROUTINE(sym::OptionsScreen_ClearRecords, ClearModeRecords);
XRT_GUEST_ROUTINE(sym::OptionsScreen_AfterQuestion, OptionsAfterQuestion);
XRT_GUEST_ROUTINE(sym::OptionsScreen_Build, BuildOptionsScreen);
XRT_GUEST_ROUTINE(sym::OptionsScreen_Destructor, OptionsScreenDestructor);
XRT_GUEST_ROUTINE(sym::OptionsScreen_DeletingDestructor, DeleteWithBody<OptionsScreenDestructor>);

}  // namespace orvane::main_image
