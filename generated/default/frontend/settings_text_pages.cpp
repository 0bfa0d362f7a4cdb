// The activation of settings screens B, D and G: their help pages in a text
// list, B's two notes, the defaults D and G restore, closing, and the id
// reported to the opener; and what every settings screen's activation
// shares.

#include "generated/default/frontend/settings_text_pages.h"

#include "generated/default/text/wide_text.h"
#include "generated/default/widgets/text_views.h"

namespace orvane::main_image {
namespace {

// Handles an activation in fixed steps: build the screen's help pages if needed, take the selected
// item, act on its id, then report that id to the opener. Help pages and message panels become
// child tasks that are given the screen's result word; a panel also puts the screen into its
// waiting state, a help page does not. B writes its working copy over the live record when it
// closes, while D and G simply close because they edit a record they were given.
constexpr uint32_t kMessagePanelSize = 116;
constexpr uint32_t kPlainWordsMask = 16;
// The defaults G restores: the mode's layout item alone.
constexpr uint32_t kFirstItemMask = 32;
// Bounds the shift that picks G's reset mask: modes 0 to 3 give 32, 64, 128 and 256.
constexpr uint32_t kGroupModes = 4;

// The first form's notes, per item id.
constexpr TextKey kScreenBNotes[] = {
    {sym::Settings_MenuScreenB_NoteKey6, sym::Settings_MenuScreenB_NoteSection6},
    {sym::Settings_MenuScreenB_NoteKey7, sym::Settings_MenuScreenB_NoteSection7},
};
// Subtracted from the id to index the notes: item 6 takes the first, item 7 the second.
constexpr int32_t kFirstNoteId = 6;

// The group the mask selects reset to its defaults in the screen's record,
// the record applied, the items reloaded and their texts rebuilt.
template <SettingsClass K>
void RestoreGroupDefaults(GuestContext& c, gp<ContainerScreen> screen, std::optional<uint32_t> mask) {
  const gp<ScreenSettingsRecord> settings = SettingsOf<K>(screen);
  // Without a mask nothing is reset, but the steps below still run.
  if (mask) c.Call(sym::ResetScreenSettingsSlot, LiveScreenSettings(c), settings, *mask);
  ApplyLiveSettings(c, settings);
  // The items still hold the values from before the reset, so they are reloaded before their texts
  // are rebuilt from them.
  ReadItemValues<K>(c, screen);
  c.Call(sym::ContainerWidget_RefreshItemTexts, screen);
}

void CommitAndClose(GuestContext& c, gp<ContainerScreen> screen) {
  // The record is copied to the very start of the live settings, which relies on ScreenSettings
  // beginning with the same layout as the record.
  c.Call(sym::memcpy, LiveScreenSettings(c).address(), screen.address() + uint32_t(offsetof(SettingsCopyScreen, copy)),
         uint32_t(sizeof(ScreenSettingsRecord)));
  SetScreenState(c, screen, sym::ContainerWidget_ClosingStateStub);
}

}  // namespace

// Every page has its own bit, so later calls find the bits set and do no work. The activations
// call this before anything else, even for a cancel.
void BuildTextPagesOnce(GuestContext& c, DataSymbol guard, std::span<const TextPageTable> pages) {
  const gp<be<uint32_t>> bits = c.Data<be<uint32_t>>(guard);
  for (const TextPageTable& page : pages) {
    if (bits->get() & page.guard_bit) continue;
    *bits = bits->get() | page.guard_bit;
    const gp<TextLineRecord> records = c.Data<TextLineRecord>(page.table);
    for (uint32_t i = 0; i < page.lines.size(); ++i) {
      // The guest table needs room for as many records as the page has literals.
      records[i].kind = page.lines[i].kind;
      c.Call(sym::std_string_from_cstring, (records + int32_t(i)).at<GuestString>(offsetof(TextLineRecord, text)),
             c.Address(page.lines[i].text));
    }
    // Reached once per page thanks to the guard bit, so no page is destroyed twice at exit.
    c.Call(sym::atexit, c.Address(page.destroy));
  }
}

void OpenMessagePanel(GuestContext& c, gp<ContainerScreen> screen, const TextKey& message) {
  const gp<Task> panel = GuestNew<Task>(c, kMessagePanelSize);
  // Without memory for the message nothing is appended and the screen does
  // not wait for it.
  if (!panel) return;
  {
    // Reserves guest stack space for exactly the three strings below.
    StackFrame frame(c.ctx, c.base, 3 * kFrameStringSize);
    const gp<GuestString> text = frame.Alloc<GuestString>();
    const gp<GuestString> key_text = frame.Alloc<GuestString>();
    const gp<GuestString> section_text = frame.Alloc<GuestString>();
    c.Call(sym::std_string_from_cstring, key_text, c.Address(message.key));
    c.Call(sym::std_string_from_cstring, section_text, c.Address(message.section));
    // The lookup writes its answer into this string, so it must be a valid empty string first; the
    // other two were built by the calls above.
    MakeEmpty(text);
    c.Call(sym::LookUpText, text, key_text, section_text);
    // Must stay inside this block, because the text lives in the frame that ends with it.
    c.Call(sym::StringWidget_StringWidget, panel, text,
           screen.address() + uint32_t(offsetof(ContainerScreen, result)), screen->container.controller.get());
  }
  AppendChild(screen, panel.address());
  SetScreenState(c, screen, sym::ContainerWidget_SubScreenStateStub);
}

void AppendChild(gp<ContainerScreen> screen, uint32_t child) {
  LinkAtTail(SequenceOf(screen.at<TaskGroup>()), gp<Task>(child));
}

// Without memory for the list nothing opens.
void OpenTextPage(GuestContext& c, gp<ContainerScreen> screen, const TextPageTable& page) {
  const gp<TextListWidget> list = GuestNew<TextListWidget>(c, kTextListWidgetSize);
  if (!list) return;
  // The list gets the address of the guest table and not the literals, so the page must have been
  // built before this call.
  TextListWidgetConstructor(c, list, screen.address() + uint32_t(offsetof(ContainerScreen, result)),
                            screen->container.controller, c.Address(page.table), int32_t(page.lines.size()));
  AppendChild(screen, list.address());
}

// B: cancelling commits like item 8.
void MenuScreenBActivateItem(GuestContext& c, gp<ContainerScreen> screen, int32_t argument) {
  BuildTextPagesOnce(c, sym::Settings_MenuScreenB_TextPageGuard, kScreenBTextPages);
  // Comes before the switch so that a commit copies row codes that are already synced.
  SyncRowCodes<SettingsClass::kB>(c, screen);
  const std::optional<int32_t> id = TakeSelectedItem(c, screen, argument);
  if (!id) return;
  switch (*id) {
    case kActivationCancelled:
    case 8:
      CommitAndClose(c, screen);
      break;
    case 0:
    case 1:
      OpenTextPage(c, screen, kScreenBTextPages[*id]);
      break;
    case 3:
    case 4:
      // Item 2 has no page, so items 3 and 4 use table entries 2 and 3.
      OpenTextPage(c, screen, kScreenBTextPages[*id - 1]);
      break;
    case 6:
    case 7:
      // Unlike the help pages, a note makes the screen wait.
      OpenMessagePanel(c, screen, kScreenBNotes[*id - kFirstNoteId]);
      break;
    // Items 2 and 5 have no action of their own, yet their ids are still reported.
    default:
      break;
  }
  ReportActivation(screen, *id);
}

void MenuScreenDActivateItem(GuestContext& c, gp<ContainerScreen> screen, int32_t argument) {
  BuildTextPagesOnce(c, sym::Settings_MenuScreenD_TextPageGuard, kScreenDTextPages);
  const std::optional<int32_t> id = TakeSelectedItem(c, screen, argument);
  if (!id) return;
  switch (*id) {
    case kActivationCancelled:
    case 6:
      SetScreenState(c, screen, sym::ContainerWidget_ClosingStateStub);
      break;
    case 3:
    case 4:
      // Items 3 and 4 use table entries 0 and 1.
      OpenTextPage(c, screen, kScreenDTextPages[*id - 3]);
      break;
    case 5:
      RestoreGroupDefaults<SettingsClass::kD>(c, screen, kPlainWordsMask);
      break;
    default:
      break;
  }
  ReportActivation(screen, *id);
}

// G: a mode word outside 0 to 3 resets nothing but still applies, reloads
// and rebuilds.
void MenuScreenGActivateItem(GuestContext& c, gp<ContainerScreen> screen, int32_t argument) {
  BuildTextPagesOnce(c, sym::Settings_MenuScreenG_TextPageGuard, kScreenGTextPages);
  const std::optional<int32_t> id = TakeSelectedItem(c, screen, argument);
  if (!id) return;
  switch (*id) {
    case kActivationCancelled:
    case 7:
      SetScreenState(c, screen, sym::ContainerWidget_ClosingStateStub);
      break;
    case 0:
      OpenTextPage(c, screen, kScreenGTextPages[0]);
      break;
    case 5:
      OpenTextPage(c, screen, kScreenGTextPages[1]);
      break;
    case 6: {
      // As an unsigned number a negative mode is large and fails the range test below.
      const uint32_t mode = uint32_t(screen.at<SettingsEditScreen>()->class_word.get());
      // Mode 2 resets with mask 32 << 2, which is 128.
      RestoreGroupDefaults<SettingsClass::kG>(c, screen,
                                         mode < kGroupModes ? std::optional<uint32_t>(kFirstItemMask << mode)
                                                            : std::nullopt);
      break;
    }
    default:
      break;
  }
  ReportActivation(screen, *id);
}

XRT_GUEST_ROUTINE(sym::Settings_MenuScreenB_ActivateItem, MenuScreenBActivateItem);
XRT_GUEST_ROUTINE(sym::Settings_MenuScreenD_ActivateItem, MenuScreenDActivateItem);
XRT_GUEST_ROUTINE(sym::Settings_MenuScreenG_ActivateItem, MenuScreenGActivateItem);

}  // namespace orvane::main_image
