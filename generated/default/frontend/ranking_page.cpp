// The visible page of the ranking screens: the page follows the selection,
// the scroll arrows show whether more rows lie beyond it, the rows of the
// page are placed one under the other, an empty list shows a message, and
// the online screen marks the player's own row.

#include <algorithm>

#include "generated/default/frontend/leaderboard_flows.h"
#include "generated/default/frontend/ranking_screens.h"
#include "generated/default/graphics/image_constants.h"
#include "generated/default/text/font.h"
#include "generated/default/widgets/layer_slots.h"
#include "xrt/guestlib/containers/library_errors.h"
#include "xrt/kit/numeric.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kMessageKind = 1;
constexpr int32_t kEmptyListPrompt = 4;
// The online arrows look this far down the page.
constexpr uint32_t kFullPage = 6;

void SetHidden(gp<ItemWidget> arrow, bool hidden) {
  if (arrow) arrow->layer.group.task.hidden = hidden ? 1 : 0;
}

void HideAllRows(GuestContext& c, gp<RankingList> list) {
  const int32_t count = list->row_count;
  const uint32_t rows = RowSlotCount(list);
  for (int32_t i = 0; i < count; ++i) {
    if (uint32_t(i) >= rows) xrt::containers::RaiseSubscriptError(c);
    HideRowCells(c, RowAt(list, uint32_t(i)));
  }
}

// A message the list no longer needs goes at the end of the frame.
void DropMessage(be<uint32_t>& message) {
  if (const gp<Task> old(message.get()); old) old->state = kTaskFinished;
  message = 0;
}

void LinkMessage(gp<RankingList> list, be<uint32_t>& message, gp<Task> widget) {
  message = widget.address();
  if (widget) LinkAtTail(ParallelOf(list.at<TaskGroup>()), widget);
}

// The new first row: up to the selection above the page, down until the
// selection below it is the page's last row.
int32_t FirstRowFor(gp<RankingList> list) {
  const int32_t s = list->selected;
  const int32_t f = list->first_visible;
  if (s >= 0 && s < f) return s;
  if (s < list->row_count && s > AddWrap(f, list->page_size) - 1) return AddWrap(SubWrap(s, list->page_size), 1);
  return f;
}

void PlaceRow(GuestContext& c, gp<RankingRow> row, float x, float y) {
  c.CallVirtual(row.at<Task>(), kRowSlotSetPosition, ByValue<Vec2>{MakeVec2(x, y)});
  ShowVisibleRowCells(c, row);
}

gp<ListItemRecord> PageRecordAt(GuestContext& c, gp<OnlineRankingScreen> screen, int32_t index) {
  return gp<ListItemRecord>(
      c.Call<uint32_t>(sym::std_vector_ListItemRecord__at, screen.at<GuestVector>(offsetof(OnlineRankingScreen, records)),
                       index));
}

}  // namespace

void RefreshLocalRankingPage(GuestContext& c, gp<LocalRankingScreen> screen) {
  const gp<RankingList> list = screen.at<RankingList>();
  DropMessage(screen->message);

  if (list->row_count == 0) {
    SetHidden(list->up_arrow, true);
    SetHidden(list->down_arrow, true);
    const bool load_failed = screen->load_status == 3 || screen->load_status == 6;
    LinkMessage(list, screen->message,
                NewFlowTextWidget(c, load_failed ? sym::LocalRankingScreen_LoadFailedKey : sym::LocalRankingScreen_EmptyKey,
                                  load_failed ? sym::LocalRankingScreen_LoadFailedSection
                                              : sym::LocalRankingScreen_EmptySection,
                                  kMessageKind, 0, 0));
    if (const uint32_t help = list->widget.content_list; help) {
      c.Call(sym::ListWidget_ShowEntryText, help, kEmptyListPrompt, int32_t{0});
    }
    return;
  }

  int32_t f = std::max(FirstRowFor(list), 0);
  const int32_t last_first = SubWrap(list->row_count, list->page_size);
  if (f > last_first) f = last_first;
  list->first_visible = f;

  SetHidden(list->up_arrow, f <= 0);
  SetHidden(list->down_arrow, !(AddWrap(f, list->page_size) < list->row_count));
  HideAllRows(c, list);

  const Vec2 cell = QuerySlot<Vec2>(c, gp<void>(list->font), kFontSlotScaledMetrics);
  const float x = cell.x * ImageFloat(c, sym::ZeroFloat);
  float y = ImageFloat(c, sym::RankingList_PageTopFactor) * list->widget.size.y;
  const float pitch = cell.y * ImageFloat(c, sym::RankingList_RowPitchFactor);
  for (int32_t i = f; i < AddWrap(f, list->page_size); ++i) {
    PlaceRow(c, CheckedRowAt(c, list, i), x, y);
    y = y + pitch;
  }
}

void RefreshOnlineRankingPage(GuestContext& c, gp<OnlineRankingScreen> screen) {
  const gp<RankingList> list = screen.at<RankingList>();
  // Rows have come: the message is asked to close. One that does not take
  // the request (still appearing) would stay over the filled list once its
  // pointer is dropped, so it is removed outright instead.
  if (list->row_count != 0 && screen->message) {
    const gp<Widget> message(screen->message);
    c.Call(sym::StateMachineTask_CheckAndAdvance, message, int32_t{0});
    if (message->state_routine != c.Address(sym::Widget_FinishStub)) {
      DropMessage(screen->message);
    } else {
      screen->message = 0;
    }
  }

  if (list->row_count == 0) {
    SetHidden(list->up_arrow, true);
    SetHidden(list->down_arrow, true);
    if (!screen->message) {
      LinkMessage(list, screen->message,
                  NewFlowTextWidget(c, sym::OnlineRankingScreen_EmptyKey, sym::OnlineRankingScreen_EmptySection,
                                    kMessageKind, 0, 0));
    }
    return;
  }

  int32_t f = FirstRowFor(list);
  const int32_t last_first = SubWrap(list->row_count, list->page_size);
  if (f > last_first) f = last_first;
  f = std::max(f, 0);
  list->first_visible = f;

  SetHidden(list->up_arrow, false);
  if (PageRecordAt(c, screen, f)->rank == 1) SetHidden(list->up_arrow, true);
  SetHidden(list->down_arrow, false);
  const gp<GuestVector> records = screen.at<GuestVector>(offsetof(OnlineRankingScreen, records));
  if (VectorCount(records, sizeof(ListItemRecord)) < kFullPage ||
      PageRecordAt(c, screen, AddWrap(f, int32_t(kFullPage) - 1))->rank >= uint32_t(screen->total_entries)) {
    SetHidden(list->down_arrow, true);
  }
  HideAllRows(c, list);

  const Vec2 cell = QuerySlot<Vec2>(c, gp<void>(list->font), kFontSlotScaledMetrics);
  const gp<Widget> highlight(screen->highlight);
  if (highlight) c.Call(sym::Widget_ResetAnimation, highlight, uint32_t{0});
  const float k = ImageFloat(c, sym::ZeroFloat);
  const float x = cell.x * k;
  float y = ImageFloat(c, sym::RankingList_PageTopFactor) * list->widget.size.y;
  const float pitch = cell.y * ImageFloat(c, sym::RankingList_RowPitchFactor);
  for (int32_t i = f; i < AddWrap(f, list->page_size) && i < list->row_count; ++i) {
    PlaceRow(c, CheckedRowAt(c, list, i), x, y);
    if (highlight && PageRecordAt(c, screen, i)->user_id == screen->own_xuid) {
      const Vec2 size = MakeVec2(cell.x * ImageFloat(c, sym::RankingList_HighlightWidthFactor),
                                 pitch - ImageFloat(c, sym::RankingList_HighlightHeightMargin));
      c.CallVirtual(highlight, kWidgetSlotSetSize, ByValue<Vec2>{size});
      highlight->position.x = k;
      highlight->position.y = -y;
      c.Call(sym::Widget_ResetAnimation, highlight, uint32_t{1});
    }
    y = y + pitch;
  }
}

XRT_GUEST_ROUTINE(sym::LocalRankingScreen_RefreshPage, RefreshLocalRankingPage);
XRT_GUEST_ROUTINE(sym::OnlineRankingScreen_RefreshPage, RefreshOnlineRankingPage);

}  // namespace orvane::main_image
