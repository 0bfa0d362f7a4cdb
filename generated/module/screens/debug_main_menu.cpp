// The debug main menu: a title and eleven items, a cursor moved with the
// first pad, and a selection that makes the item's own page current. On the
// very first entry the menu shows a notice for four frames while it brings
// the debug work area's block in from the ranking mirror; later entries go
// straight to the active menu.
#include "generated/module/input/pad_state.h"
#include "generated/module/records/record_head.h"
#include "generated/module/screens/debug_page_lines.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace debug_main_menu {

using xrt::kit::AddWrap;

// The menu's own words, just before the page slot's words.
struct DebugMenuWords {
  be<uint32_t> state;  // kEntering, kNotice or kActive
  be<int32_t> cursor;  // 0 to kLastItem
  be<int32_t> notice_countdown;
};
XRT_CHECK_OFFSET(DebugMenuWords, cursor, 4);
XRT_CHECK_SIZE(DebugMenuWords, 12);

enum MenuState : uint32_t { kEntering = 0, kNotice = 1, kActive = 2 };

constexpr int32_t kLastItem = 10;
constexpr uint32_t kRowCount = 12;  // the title, then the items
constexpr int32_t kNoticeFrames = 4;
constexpr uint32_t kDataBlockSize = 480;
constexpr uint32_t kSelectButtons = 0x70;
constexpr int32_t kNoticeX = 40, kNoticeY = 240;
constexpr uint32_t kNoticeOrder = 251;
constexpr int32_t kMarkerX = 32;

// The page each item opens, in item order.
constexpr CodeSymbol kItemPages[kLastItem + 1] = {
    sym::OpenDebugPage0, sym::OpenDebugPage1, sym::OpenDebugPage2, sym::OpenDebugPage3,
    sym::OpenDebugPage4, sym::OpenDebugPage5, sym::OpenDebugPage6, sym::OpenDebugPage7,
    sym::OpenDebugPage8, sym::OpenDebugPage9, sym::OpenDebugPage10};

DebugMenuWords& MenuWords(const GuestContext& c) { return *c.Data<DebugMenuWords>(sym::DebugMenuWords); }

uint32_t OpenDebugMainMenu(GuestContext& c, uint32_t cursor) {
  DebugMenuWords& m = MenuWords(c);
  m.state = kEntering;
  m.cursor = static_cast<int32_t>(cursor);
  m.notice_countdown = 0;
  InstallDebugPage(c, c.Address(sym::DebugMainMenu), cursor);
  return 1;
}

// Up wins over down; both wrap over the eleven items.
int32_t MovedCursor(int32_t cursor, uint32_t repeat) {
  if (repeat & kPadUp) return cursor - 1 < 0 ? kLastItem : cursor - 1;
  if (repeat & kPadDown) return cursor + 1 > kLastItem ? 0 : cursor + 1;
  return cursor;
}

uint32_t DebugMainMenu(GuestContext& c, uint32_t) {
  DebugMenuWords& m = MenuWords(c);
  uint32_t ready = StepStateOf(c)->menu_flag.get();
  bool pad = false;
  switch (m.state.get()) {
    case kEntering:
      m.state = ready ? kActive : kNotice;
      m.notice_countdown = kNoticeFrames;
      pad = m.state.get() == kActive;
      break;
    case kNotice:
      m.notice_countdown = m.notice_countdown.get() - 1;
      if (m.notice_countdown.get() > 0) break;
      // The work area comes back from the ranking mirror, the block the
      // settings screen keeps behind the settings.
      c.Call(sym::memcpy, c.Address(sym::DebugWorkArea), RecordBodyMirror(c), kDataBlockSize);
      m.state = kActive;
      StepStateOf(c)->menu_flag = 1;
      ready = 1;
      pad = true;
      break;
    case kActive:
      pad = true;
      break;
    default:
      break;
  }

  if (pad) {
    const PadState& first = Pad(c, 0);
    m.cursor = MovedCursor(m.cursor.get(), first.repeat.get());
    // The cursor never leaves 0..10 by the pad; an argument handed back
    // from outside that range opens nothing rather than reading past the
    // item table.
    const int32_t item = m.cursor.get();
    if ((first.pressed.get() & kSelectButtons) && item >= 0 && item <= kLastItem) {
      InstallDebugPage(c, c.Address(kItemPages[item]), 0);
    }
  }

  const uint32_t state = m.state.get();
  if (state <= kNotice && ready == 0) {
    SetDebugTextColour(c, kDebugPageHighlight);
    Word(c, sym::TextOptionByte) = 1;
    c.Call(sym::QueueDebugText, kNoticeX, kNoticeY, kNoticeOrder, c.Address(sym::DebugMenuNotice));
    Word(c, sym::TextOptionByte) = 0;
  }

  const gp<ScreenLine> rows = c.Data<ScreenLine>(sym::DebugMenuRows);
  const int32_t lit_row = AddWrap(m.cursor.get(), 1);
  for (uint32_t k = 0; k < kRowCount; ++k) {
    const bool lit = state > kNotice && static_cast<int32_t>(k) == lit_row;
    SetDebugTextColour(c, lit ? kDebugPageHighlight : kScreenGrey);
    QueueDebugPageText(c, rows[k].x.get(), rows[k].y.get(), rows[k].text.get());
  }

  if (state > kNotice && lit_row >= 0 && lit_row < static_cast<int32_t>(kRowCount)) {
    SetDebugTextColour(c, kDebugPageHighlight);
    QueueDebugPageText(c, kMarkerX, rows[lit_row].y.get(), c.Address(sym::DebugMenuMarker));
  }
  return 1;
}

}  // namespace debug_main_menu
}  // namespace

XRT_GUEST_ROUTINE(sym::OpenDebugMainMenu, debug_main_menu::OpenDebugMainMenu);
XRT_GUEST_ROUTINE(sym::DebugMainMenu, debug_main_menu::DebugMainMenu);

}  // namespace orvane::module
