// The ranking player menu: opened by the online ranking screen for a
// decided row, it shows the entry's player's gamer card or opens the
// content attached to the entry, where the signed-in user may view it.

#include <array>

#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/frontend/front_end_services.h"
#include "generated/default/frontend/leaderboard_flows.h"
#include "generated/default/frontend/ranking_menu.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {
namespace {

constexpr int32_t kPlayerMenuMinValueCells = 6;
constexpr uint32_t kPlayerMenuCaptionLength = 4;
constexpr uint32_t kPlayerMenuLabelSize = 16;
constexpr uint32_t kPlayerMenuKeySize = 16;
constexpr int32_t kSpacerHeight = 20;

// The items' ids: the gamer card, the content, close.
constexpr int32_t kGamerCard = 0;
constexpr int32_t kContent = 1;
constexpr uint32_t kPlayerMenuItems = 4;
constexpr std::array<int32_t, kPlayerMenuItems> kItemIds = {kGamerCard, kContent, kSpacerId, 2};
constexpr uint32_t kPlayerMenuHelp = 3;

// The console's privileges to view user-created content: everybody's, and
// friends' only.
constexpr uint32_t kViewAllContent = 247;
constexpr uint32_t kViewFriendsContent = 246;
constexpr uint32_t kLastUser = 3;

}  // namespace

uint32_t CanViewUserContent(GuestContext& c, uint64_t xuid) {
  const uint32_t user = ActiveUser(c);
  if (user > kLastUser) return 0;
  StackFrame frame(c.ctx, c.base, 16);
  const gp<be<uint64_t>> players = frame.Alloc<be<uint64_t>>();
  const gp<be<uint32_t>> answer = frame.Alloc<be<uint32_t>>();
  *players = xuid;
  *answer = 0;
  if (c.Import<uint32_t>("XUserCheckPrivilege", user, kViewAllContent, answer) == 0 && *answer != 0) return 1;
  *answer = 0;
  if (c.Import<uint32_t>("XUserCheckPrivilege", user, kViewFriendsContent, answer) != 0 || *answer == 0) return 0;
  *answer = 0;
  if (c.Import<uint32_t>("XUserAreUsersFriends", user, players, uint32_t{1}, answer, uint32_t{0}) != 0) return 0;
  return *answer != 0 ? 1 : 0;
}

gp<RankingPlayerMenu> RankingPlayerMenuConstructor(GuestContext& c, gp<RankingPlayerMenu> menu, uint32_t entry,
                                                   int32_t view_id) {
  const gp<ContainerWidget> container = menu.at<ContainerWidget>();
  ContainerWidgetConstructor(c, container, 0, -1, kPlayerMenuMinValueCells, 0);
  menu->entry = entry;
  menu->view_id = view_id;
  menu->container.widget.group.task.vtable = c.Address(sym::RankingPlayerMenu_vtable);
  AssignChars(c, menu.at<GuestString>(offsetof(ContainerWidget, caption)), c.Address(sym::RankingPlayerMenu_Caption),
              kPlayerMenuCaptionLength);

  StackFrame frame(c.ctx, c.base,
                   uint32_t(kPlayerMenuItems * sizeof(MenuItemRecord) +
                            kPlayerMenuHelp * (sizeof(MenuTextRow) + sizeof(MenuPartRow))) + 32);
  const gp<MenuItemRecord> items = frame.Alloc<MenuItemRecord>(kPlayerMenuItems);
  for (uint32_t i = 0; i < kPlayerMenuItems; ++i) {
    const gp<MenuItemRecord> item = items + int32_t(i);
    MakeEmpty(item.at<GuestString>());
    AssignText(c, item.at<GuestString>(), c.Address(sym::RankingPlayerMenu_ItemLabels) + i * kPlayerMenuLabelSize);
    item->id = kItemIds[i];
    item->flags = 0;
    item->kind = kItemPlain;
    item->value = kItemIds[i] == kSpacerId ? kSpacerHeight : 0;
    item->previous_value = 0;
    item->minimum = 0;
    item->maximum = 0;
    ConstructVector(c, item.at<GuestVector>(offsetof(MenuItemRecord, options)));
  }
  AssignMenuItems(c, ItemsOf(container), items, int32_t(kPlayerMenuItems));

  {
    // Keys 0 to 2 per entry and row, then the content entry's and row's
    // second key, shown while the content cannot be opened.
    HelpTables help(c, frame, kPlayerMenuHelp, kPlayerMenuHelp);
    for (uint32_t i = 0; i < kPlayerMenuHelp; ++i) {
      help.SetEntryKey(i, 0, c.Address(sym::RankingPlayerMenu_HelpKeys) + i * kPlayerMenuKeySize);
      help.SetRowKey(i, 0, c.Address(sym::RankingPlayerMenu_HelpRowKeys) + i * kPlayerMenuKeySize);
    }
    help.SetEntryKey(kContent, 1, c.Address(sym::RankingPlayerMenu_HelpKeys) + kPlayerMenuHelp * kPlayerMenuKeySize);
    help.SetRowKey(kContent, 1, c.Address(sym::RankingPlayerMenu_HelpRowKeys) + kPlayerMenuHelp * kPlayerMenuKeySize);
    // The container always makes the help list; one the heap had no room
    // for gets nothing.
    if (const uint32_t list = menu->container.widget.content_list; list) help.HandTo(list);
  }

  const gp<ListItemRecord> record(entry);
  if (record->has_data == 0 || CanViewUserContent(c, record->user_id) == 0) {
    SetItemFlags(c, container, kContent, kItemDisabled);
  }

  for (uint32_t i = kPlayerMenuItems; i-- > 0;) DestroyMenuItem(c, items + int32_t(i));
  return menu;
}

void RankingPlayerMenuOnChoice(GuestContext& c, gp<RankingPlayerMenu> menu, int32_t status) {
  const gp<MenuItemRecord> item = ItemAt(c, menu.at<ContainerWidget>(), menu->container.current);
  c.CallVirtual(menu, kWidgetSlotAcknowledgeChoice);
  const int32_t choice = status == -1 ? -1 : item->id.get();
  const gp<ListItemRecord> entry(menu->entry);

  if (choice == kGamerCard) {
    c.Import<uint32_t>("XShowGamerCardUI", ActiveUser(c), entry->user_id.get());
  } else if (choice == kContent) {
    if (entry->has_data != 0) {
      if (const uint32_t help = menu->container.widget.content_list; help) {
        c.Call(sym::ListWidget_ShowEntryText, help, int32_t{-1}, int32_t{0});
      }
      // Without room for the blocker and the content task the menu stays
      // as it is.
      const gp<Task> blocker = GuestNew<Task>(c, kWidgetGroupSize);
      const gp<Task> content = blocker ? GuestNew<Task>(c, sizeof(EntryDownloadFlow)) : gp<Task>();
      if (content) {
        c.Call(sym::WidgetGroup_WidgetGroup, blocker, menu);
        LinkAtTail(SequenceOf(menu.at<TaskGroup>()), blocker);
        // The content task takes the view first and the entry second, as
        // the task itself is defined.
        c.Call(sym::EntryContentTask_EntryContentTask, content, uint32_t(menu->view_id.get()), entry.address());
        LinkAtTail(SequenceOf(menu.at<TaskGroup>()), content);
        menu->container.widget.state_routine = c.Address(sym::Widget_WaitForChildState);
      } else {
        GuestDelete(c, blocker.address());
      }
    }
  } else {
    menu->container.widget.state_routine = c.Address(sym::Widget_FinishStub);
  }

  if (const gp<be<int32_t>> result(menu->container.widget.first); result) *result = choice;
}

void RankingPlayerMenuDestructor(GuestContext& c, gp<RankingPlayerMenu> menu) {
  menu->container.widget.group.task.vtable = c.Address(sym::RankingPlayerMenu_vtable);
  ContainerWidgetDestructor(c, menu.at<ContainerWidget>());
}

// ---- The online ranking screen's choice -------------------------------------

void OnlineRankingOnChoice(GuestContext& c, gp<OnlineRankingScreen> screen, int32_t status) {
  const gp<RankingList> list = screen.at<RankingList>();
  const bool leaves = screen->message != 0 || status == -1;
  if (screen->message != 0) {
    c.Call<int32_t>(sym::StateMachineTask_CheckAndAdvance, screen->message.get(), int32_t{0});
    screen->message = 0;
  }
  if (leaves) {
    if (const uint32_t caption = screen->caption; caption) {
      StackFrame frame(c.ctx, c.base, kFrameStringSize);
      const gp<GuestString> text = frame.Alloc<GuestString>();
      MakeEmpty(text);
      AssignText(c, text, c.Address(sym::OnlineRankingScreen_ClosingCaption));
      c.Call(sym::CaptionWidget_SetText, caption, text);
      ReleaseString(c, text);
    }
    if (const gp<be<int32_t>> result(list->widget.first); result) *result = -1;
    list->widget.state_routine = c.Address(sym::Widget_FinishStub);
    return;
  }

  const int32_t row = list->selected;
  const gp<GuestVector> records = screen.at<GuestVector>(offsetof(OnlineRankingScreen, records));
  // A jump that missed the player leaves no row selected (-1): no entry to
  // open, rather than the library's out-of-range error.
  if (row >= 0 && row < int32_t(VectorCount(records, sizeof(ListItemRecord)))) {
    if (const uint32_t help = list->widget.content_list; help) {
      c.Call(sym::ListWidget_ShowEntryText, help, int32_t{-1}, int32_t{0});
    }
    const uint32_t entry = c.Call<uint32_t>(sym::std_vector_ListItemRecord__at, records, row);
    // Without room for the menu none opens; the list reports its selection
    // again all the same, which brings the cleared help text back.
    if (const gp<RankingPlayerMenu> menu = GuestNew<RankingPlayerMenu>(c, sizeof(RankingPlayerMenu)); menu) {
      RankingPlayerMenuConstructor(c, menu, entry, screen->view_id);
      LinkAtTail(SequenceOf(screen.at<TaskGroup>()), menu.at<Task>());
    }
    list->reported_selected = -1;
  }
  c.CallVirtual(screen, kWidgetSlotAcknowledgeChoice);
}

XRT_GUEST_ROUTINE(sym::CanViewUserContent, CanViewUserContent);
XRT_GUEST_ROUTINE(sym::RankingPlayerMenu_RankingPlayerMenu, RankingPlayerMenuConstructor);
XRT_GUEST_ROUTINE(sym::RankingPlayerMenu_OnChoice, RankingPlayerMenuOnChoice);
XRT_GUEST_ROUTINE(sym::RankingPlayerMenu_Destructor, RankingPlayerMenuDestructor);
XRT_GUEST_ROUTINE(sym::RankingPlayerMenu_DeletingDestructor, DeleteWithBody<RankingPlayerMenuDestructor>);
XRT_GUEST_ROUTINE(sym::OnlineRankingScreen_OnChoice, OnlineRankingOnChoice);

}  // namespace orvane::main_image
