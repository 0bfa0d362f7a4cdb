// The activation of settings screens A, F and H: the sub-screens they open
// on the record they edit (A's working copy), A's two messages, F's and H's
// help pages, the presets and row copies of F's narrow row and H's wide row,
// A's commit on leaving, and the id reported to the opener.

#include <algorithm>

#include "generated/default/frontend/settings_builders.h"
#include "generated/default/frontend/settings_text_pages.h"
#include "generated/default/text/wide_text.h"
#include "generated/default/widgets/widget.h"

namespace orvane::main_image {
namespace {

constexpr int32_t kShowNoEntry = -1;
// A value of 8 or more names a source row plus 8; up to 7, a preset.
constexpr int32_t kFirstSourceRow = 8;
constexpr int32_t kLastRow = kScreenSettingsSlots - 1;
constexpr uint32_t kSelectedLayoutMask = 2;
constexpr uint32_t kSelectedStyleMask = 12;  // the narrow row's two groups

constexpr TextKey kScreenAMessages[] = {
    {sym::Settings_MenuScreenA_MessageKey1, sym::Settings_MenuScreenA_MessageSection1},
    {sym::Settings_MenuScreenA_MessageKey2, sym::Settings_MenuScreenA_MessageSection2},
};
constexpr int32_t kFirstMessageId = 3;

gp<ScreenSettingsRecord> EditedBy(gp<ContainerScreen> screen) { return screen.at<SettingsEditScreen>()->settings.get(); }
uint32_t ResultWordOf(gp<ContainerScreen> screen) {
  return screen.address() + uint32_t(offsetof(ContainerScreen, result));
}

// A sub-screen on `settings` behind a group that moves the opener aside; the
// opener waits for it. The list widget shows no entry meanwhile. A group or
// a sub-screen without memory is left out; without the sub-screen the
// opener does not wait.
template <typename Build>
void OpenSubScreen(GuestContext& c, gp<ContainerScreen> screen, uint32_t size, Build build) {
  if (const uint32_t list = screen->container.widget.content_list) {
    c.Call(sym::ListWidget_ShowRowText, list, kShowNoEntry, uint32_t{0});
  }
  const gp<Task> group = GuestNew<Task>(c, kWidgetGroupSize);
  if (group) {
    c.Call(sym::WidgetGroup_WidgetGroup, group, screen);
    AppendChild(screen, group.address());
  }
  const gp<ContainerScreen> sub = GuestNew<ContainerScreen>(c, size);
  if (!sub) return;
  build(sub);
  AppendChild(screen, sub.address());
  SetScreenState(c, screen, sym::ContainerWidget_SubScreenStateStub);
}

// Where a row kind stands in the record: its selected index and its eight
// rows.
struct RowKind {
  uint32_t reset_mask;       // the selected row's groups
  CodeSymbol apply_preset;
  be<int32_t> ScreenSettingsRecord::*index;
  uint32_t rows;             // offset of row 0
  uint32_t row_size;
};
constexpr RowKind kWideRows = {kSelectedLayoutMask, sym::ApplyScreenLayoutPreset, &ScreenSettingsRecord::layout_index,
                               offsetof(ScreenSettingsRecord, layouts), sizeof(ScreenLayout)};
constexpr RowKind kNarrowRows = {kSelectedStyleMask, sym::ApplyPictureStylePreset, &ScreenSettingsRecord::style_index,
                                 offsetof(ScreenSettingsRecord, styles), sizeof(PictureStyle)};

template <SettingsClass K>
void LoadRow(GuestContext& c, gp<ContainerScreen> screen, const RowKind& kind) {
  const int32_t value = screen.at<SettingsEditScreen>()->class_word;
  const gp<ScreenSettingsRecord> settings = EditedBy(screen);
  const gp<ScreenSettings> live = LiveScreenSettings(c);
  if (value < kFirstSourceRow) {
    c.Call(sym::ResetScreenSettingsSlot, live, settings, kind.reset_mask);
    c.Call(kind.apply_preset, live, settings, value);
  } else {
    const int32_t selected = RepairRowIndex((*settings).*kind.index);
    const int32_t source = std::min(value - kFirstSourceRow, kLastRow);
    const uint32_t rows = settings.address() + kind.rows;
    c.Call(sym::memcpy, rows + uint32_t(selected) * kind.row_size, rows + uint32_t(source) * kind.row_size,
           kind.row_size);
  }
  ApplyLiveSettings(c, settings);
  ReadItemValues<K>(c, screen);
  c.Call(sym::ContainerWidget_RefreshItemTexts, screen);
}

}  // namespace

// A: leaving, by item 5 or a cancel, writes the working copy over the live
// record.
void MenuScreenAActivateItem(GuestContext& c, gp<ContainerScreen> screen, int32_t argument) {
  const gp<ContainerScreen> synced = SyncRowCodes<SettingsClass::kA>(c, screen);
  const std::optional<int32_t> id = TakeSelectedItem(c, synced, argument);
  if (!id) return;
  const gp<ScreenSettingsRecord> copy = SettingsOf<SettingsClass::kA>(screen);
  const uint32_t result = ResultWordOf(screen);
  const int32_t pad = screen->container.controller;
  switch (*id) {
    case kActivationCancelled:
    case 5:
      c.Call(sym::memcpy, LiveScreenSettings(c).address(), copy.address(), uint32_t(sizeof(ScreenSettingsRecord)));
      SetScreenState(c, screen, sym::ContainerWidget_ClosingStateStub);
      break;
    case 0:
      OpenSubScreen(c, screen, kScreenHSize, [&](gp<ContainerScreen> sub) { ScreenBuilderH(c, sub, result, pad, copy); });
      break;
    case 1:
      OpenSubScreen(c, screen, kScreenFSize, [&](gp<ContainerScreen> sub) { ScreenBuilderF(c, sub, result, pad, copy); });
      break;
    case 2:
      OpenSubScreen(c, screen, kScreenDSize, [&](gp<ContainerScreen> sub) { ScreenBuilderD(c, sub, result, pad, copy); });
      break;
    case 3:
    case 4:
      OpenMessagePanel(c, screen, kScreenAMessages[*id - kFirstMessageId]);
      break;
    default:
      break;
  }
  ReportActivation(screen, *id);
}

void MenuScreenFActivateItem(GuestContext& c, gp<ContainerScreen> screen, int32_t argument) {
  BuildTextPagesOnce(c, sym::Settings_MenuScreenF_TextPageGuard, kScreenFTextPages);
  const std::optional<int32_t> id = TakeSelectedItem(c, screen, argument);
  if (!id) return;
  switch (*id) {
    case kActivationCancelled:
    case 8:
      SetScreenState(c, screen, sym::ContainerWidget_ClosingStateStub);
      break;
    case 0:
    case 1:
      OpenTextPage(c, screen, kScreenFTextPages[*id]);
      break;
    case 3:
      OpenTextPage(c, screen, kScreenFTextPages[2]);
      break;
    case 6:
      OpenSubScreen(c, screen, kScreenESize, [&](gp<ContainerScreen> sub) {
        ScreenBuilderE(c, sub, ResultWordOf(screen), screen->container.controller, EditedBy(screen));
      });
      break;
    case 7:
      LoadRow<SettingsClass::kF>(c, screen, kNarrowRows);
      break;
    default:
      break;
  }
  ReportActivation(screen, *id);
}

void MenuScreenHActivateItem(GuestContext& c, gp<ContainerScreen> screen, int32_t argument) {
  BuildTextPagesOnce(c, sym::Settings_MenuScreenH_TextPageGuard, kScreenHTextPages);
  SyncRowCodes<SettingsClass::kH>(c, screen);
  const std::optional<int32_t> id = TakeSelectedItem(c, screen, argument);
  if (!id) return;
  switch (*id) {
    case kActivationCancelled:
    case 14:
      SetScreenState(c, screen, sym::ContainerWidget_ClosingStateStub);
      break;
    case 0:
    case 1:
    case 2:
      OpenTextPage(c, screen, kScreenHTextPages[*id]);
      break;
    case 5:
      OpenTextPage(c, screen, kScreenHTextPages[3]);
      break;
    case 7:
    case 8:
      OpenTextPage(c, screen, kScreenHTextPages[*id - 3]);
      break;
    case 9:
    case 10:
    case 11:
    case 12: {
      const int32_t mode = *id - 9;
      OpenSubScreen(c, screen, kScreenGSize, [&](gp<ContainerScreen> sub) {
        ScreenBuilderG(c, sub, ResultWordOf(screen), screen->container.controller, EditedBy(screen), mode);
      });
      break;
    }
    case 13:
      LoadRow<SettingsClass::kH>(c, screen, kWideRows);
      break;
    default:
      break;
  }
  ReportActivation(screen, *id);
}

XRT_GUEST_ROUTINE(sym::Settings_MenuScreenA_ActivateItem, MenuScreenAActivateItem);
XRT_GUEST_ROUTINE(sym::Settings_MenuScreenF_ActivateItem, MenuScreenFActivateItem);
XRT_GUEST_ROUTINE(sym::Settings_MenuScreenH_ActivateItem, MenuScreenHActivateItem);

}  // namespace orvane::main_image
