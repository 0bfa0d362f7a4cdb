// The ranking menu: construction with the row set of the mode number and
// its monitor, the choices its rows record, the decision that opens the
// online ranking screen, and the monitor's update.

#include "generated/default/frontend/ranking_menu.h"

#include <array>

#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/frontend/front_end_services.h"
#include "generated/default/frontend/menu_rows.h"
#include "generated/default/frontend/menu_screen.h"
#include "generated/default/frontend/text_lookup.h"
#include "generated/default/graphics/image_constants.h"
#include "generated/default/services/console_parts.h"
#include "generated/default/text/wide_text.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {
namespace {

// Runs a three-row menu whose choices select an online ranking view. The constructor builds the
// rows for the current mode from temporary tables and starts a monitor beside the menu. Value
// changes are stored by row id, and a confirmed choice turns them into a view record and opens the
// online screen as a child in the menu's sequence list. That step also sets list_open, which makes
// the monitor check the online features and, once they are lost, remove the child, queue a message
// and finish the menu.
constexpr int32_t kRankingMenuMinValueCells = 6;
constexpr uint32_t kRankingMenuCaptionLength = 11;
constexpr uint32_t kRankingMenuRows = 3;
constexpr uint32_t kRankingMenuLabelSize = 32;
constexpr uint32_t kRankingMenuTextSize = 16;
// Has to cover the longest option list, which is kListB with 5, because the scratch options in
// RankingMenuTables are sized by it.
constexpr uint32_t kRankingMenuMaxOptions = 5;
constexpr uint32_t kMonitorMessageSize = 264;
constexpr int32_t kMonitorMessageKind = 2;
constexpr int32_t kRankingMenuBack = -1;
// The highest option index of kListB, the longest list a second row can have.
constexpr int32_t kLastSecondChoice = 4;

// The six option lists, their options one after another in the image.
struct OptionList {
  uint32_t first;
  uint32_t count;
};
// Each list starts where the one before it ends, 17 texts in all. Inserting an option means moving
// the start of every later list.
constexpr OptionList kListA{0, 3}, kListB{3, 5}, kListC{8, 3}, kListD{11, 3}, kListE{14, 1}, kListF{15, 2};
// The row sets: mode 2, modes 4 and 5, every other mode.
constexpr std::array<std::array<OptionList, kRankingMenuRows>, 3> kRowSets{{
    {kListA, kListE, kListF},
    {kListC, kListD, kListF},
    {kListA, kListB, kListF},
}};

// The result selects both the option lists and the row labels, so the labels in the image have to
// follow the same order of sets.
uint32_t RowSetOf(int32_t mode) {
  if (mode == 2) return 0;
  if (mode == 4 || mode == 5) return 1;
  return 2;
}

gp<ContainerWidget> ContainerOf(gp<RankingMenu> menu) { return menu.at<ContainerWidget>(); }

int32_t ModeNumber(GuestContext& c, gp<RankingMenu> menu) { return int32_t(LoaderModeNumber(c, menu->context)); }

// The chosen set's rows with their options, and the help entries and rows,
// on the guest stack while the menu copies them.
class RankingMenuTables {
 public:
  // The frame holds exactly one block of each table plus 64 spare bytes, so each of the three
  // builders may run only once per object.
  explicit RankingMenuTables(GuestContext& c)
      : c_(c),
        frame_(c.ctx, c.base,
               uint32_t((kRankingMenuRows + kRankingMenuMaxOptions) * sizeof(MenuItemRecord) +
                        kRankingMenuRows * (sizeof(MenuTextRow) + sizeof(MenuPartRow))) + 64) {}
  // The object is tied to one stack frame and the strings in it; a copy could release the same
  // strings twice.
  RankingMenuTables(const RankingMenuTables&) = delete;
  RankingMenuTables& operator=(const RankingMenuTables&) = delete;

  gp<MenuItemRecord> Rows(uint32_t set) {
    rows_ = frame_.Alloc<MenuItemRecord>(kRankingMenuRows);
    options_ = frame_.Alloc<MenuItemRecord>(kRankingMenuMaxOptions);
    for (uint32_t r = 0; r < kRankingMenuRows; ++r) {
      const gp<MenuItemRecord> row = rows_ + int32_t(r);
      MakeEmpty(row.at<GuestString>());
      AssignText(c_, row.at<GuestString>(),
                 c_.Address(sym::RankingMenu_RowLabels) + (set * kRankingMenuRows + r) * kRankingMenuLabelSize);
      row->id = int32_t(r);
      row->flags = kItemSoundOnActivate;
      row->kind = kItemChoice;
      const OptionList list = kRowSets[set][r];
      for (uint32_t i = 0; i < list.count; ++i) {
        const gp<MenuItemRecord> option = options_ + int32_t(i);
        MakeEmpty(option.at<GuestString>());
        // Option 2 of kListD is text 11 + 2 = 13, at byte 208.
        AssignText(c_, option.at<GuestString>(),
                   c_.Address(sym::RankingMenu_OptionTexts) + (list.first + i) * kRankingMenuTextSize);
        // An option has no options of its own, but its vector still has to be valid when the
        // record is copied and destroyed.
        ConstructVector(c_, option.at<GuestVector>(offsetof(MenuItemRecord, options)));
      }
      MenuItemListConstructor(c_, row.at<GuestVector>(offsetof(MenuItemRecord, options)), options_,
                              int32_t(list.count));
      // The same scratch options serve every row, so this row's have to be destroyed before the
      // next row makes new ones in their place.
      for (uint32_t i = 0; i < list.count; ++i) DestroyMenuItem(c_, options_ + int32_t(i));
    }
    return rows_;
  }

  gp<MenuTextRow> Entries() {
    entries_ = frame_.Alloc<MenuTextRow>(kRankingMenuRows);
    for (uint32_t r = 0; r < kRankingMenuRows; ++r) {
      const uint32_t entry = (entries_ + int32_t(r)).address();
      gp<MenuTextRow>(entry)->id = int32_t(r);
      // Only the first key gets a text. The other two are still made empty, because Release later
      // releases all three.
      for (uint32_t k = 0; k < 3; ++k) MakeEmpty(Text(entry, offsetof(MenuTextRow, keys), k));
      AssignText(c_, Text(entry, offsetof(MenuTextRow, keys), 0),
                 c_.Address(sym::RankingMenu_HelpKeys) + r * kRankingMenuTextSize);
    }
    return entries_;
  }

  gp<MenuPartRow> HelpRows() {
    help_rows_ = frame_.Alloc<MenuPartRow>(kRankingMenuRows);
    for (uint32_t r = 0; r < kRankingMenuRows; ++r) {
      const uint32_t row = (help_rows_ + int32_t(r)).address();
      gp<MenuPartRow>(row)->id = int32_t(r);
      // All five names have to be valid strings for Release, though only the first is filled.
      for (uint32_t k = 0; k < 5; ++k) MakeEmpty(Text(row, offsetof(MenuPartRow, names), k));
      AssignText(c_, Text(row, offsetof(MenuPartRow, names), 0),
                 c_.Address(sym::RankingMenu_HelpRowKeys) + r * kRankingMenuTextSize);
    }
    return help_rows_;
  }

  // Needs Rows, Entries and HelpRows to have run, since it walks all three tables. It is not a
  // destructor, so the owner has to call it, and only after the menu and its help list have taken
  // what they need. The options are already gone by then.
  void Release() {
    for (uint32_t r = 0; r < kRankingMenuRows; ++r) {
      for (uint32_t k = 0; k < 5; ++k) ReleaseString(c_, Text((help_rows_ + int32_t(r)).address(), offsetof(MenuPartRow, names), k));
      for (uint32_t k = 0; k < 3; ++k) ReleaseString(c_, Text((entries_ + int32_t(r)).address(), offsetof(MenuTextRow, keys), k));
      DestroyMenuItem(c_, rows_ + int32_t(r));
    }
  }

 private:
  static gp<GuestString> Text(uint32_t record, size_t texts_at, uint32_t k) {
    return gp<GuestString>(record + uint32_t(texts_at + k * sizeof(GuestString)));
  }

  GuestContext& c_;
  StackFrame frame_;
  gp<MenuItemRecord> rows_;
  gp<MenuItemRecord> options_;
  gp<MenuTextRow> entries_;
  gp<MenuPartRow> help_rows_;
};

}  // namespace

gp<RankingMenuMonitor> RankingMenuMonitorConstructor(GuestContext& c, gp<RankingMenuMonitor> monitor,
                                                     gp<RankingMenu> menu) {
  ConstructTaskGroup(c, monitor.at<TaskGroup>());
  // Set after the group's constructor, so that the monitor's own table is the one that stays.
  monitor->group.task.vtable = c.Address(sym::RankingMenuMonitor_vtable);
  // The monitor only points at the menu and does not own it.
  monitor->menu = menu;
  return monitor;
}

gp<RankingMenu> RankingMenuConstructor(GuestContext& c, gp<RankingMenu> menu, uint32_t context) {
  ContainerWidgetConstructor(c, ContainerOf(menu), 0, -1, kRankingMenuMinValueCells, 0);
  // Has to be set before the row set is picked below, since ModeNumber reads the context from the
  // menu.
  menu->context = context;
  menu->read_gate = 1;
  menu->list_open = 0;
  menu->container.widget.group.task.vtable = c.Address(sym::RankingMenu_vtable);
  AssignChars(c, menu.at<GuestString>(offsetof(ContainerWidget, caption)), c.Address(sym::RankingMenu_Caption),
              kRankingMenuCaptionLength);

  // Only the set the mode number selects is built.
  RankingMenuTables tables(c);
  const uint32_t set = RowSetOf(ModeNumber(c, menu));
  AssignMenuItems(c, ItemsOf(ContainerOf(menu)), tables.Rows(set), int32_t(kRankingMenuRows));
  const gp<MenuTextRow> entries = tables.Entries();
  const gp<MenuPartRow> help_rows = tables.HelpRows();
  // A container the heap had no room for a help list for shows no help.
  if (const uint32_t help = menu->container.widget.content_list; help) {
    c.Call(sym::ListWidget_SetEntries, help, entries, int32_t(kRankingMenuRows));
    c.Call(sym::ListWidget_SetRows, help, help_rows, int32_t(kRankingMenuRows));
  }

  menu->container.widget.position.x = ImageFloat(c, sym::RankingMenu_PositionX);
  menu->container.widget.position.y = ImageFloat(c, sym::RankingMenu_PositionY);
  // Zero stands for the first option of each row, so a choice made before any value changes still
  // describes a full view.
  menu->first_choice = 0;
  menu->second_choice = 0;
  menu->third_choice = 0;

  // Without room for the monitor the menu runs unwatched.
  if (const gp<RankingMenuMonitor> monitor = GuestNew<RankingMenuMonitor>(c, sizeof(RankingMenuMonitor)); monitor) {
    RankingMenuMonitorConstructor(c, monitor, menu);
    // The monitor goes into the parallel list, not the sequence list the online screen uses. It
    // can therefore empty the sequence list without deleting itself.
    LinkAtTail(ParallelOf(menu.at<TaskGroup>()), monitor.at<Task>());
  }
  tables.Release();
  return menu;
}

void RankingMenuOnChoice(GuestContext& c, gp<RankingMenu> menu, int32_t status) {
  const gp<MenuItemRecord> item = ItemAt(c, ContainerOf(menu), menu->container.current);
  c.CallVirtual(menu, kWidgetSlotAcknowledgeChoice);

  // Leaving is possible in two ways, by a status of -1 or by an item whose id is -1. Either way
  // the menu finishes and -1 is written to the result address, if there is one.
  if (status == kRankingMenuBack || item->id == kRankingMenuBack) {
    menu->container.widget.state_routine = c.Address(sym::Widget_FinishStub);
    if (const gp<be<int32_t>> result(menu->container.widget.first); result) *result = kRankingMenuBack;
    return;
  }

  const int32_t second = menu->second_choice;
  // Only 1 to 4 pass through and everything else becomes 0: a second choice of 4 stays 4, while 5
  // or -1 gives 0. The table lookup and the view record then use the same value.
  const int32_t d = second >= 1 && second <= kLastSecondChoice ? second : 0;
  menu->view_id = c.Call<int32_t>(sym::MenuIdTable_Lookup, ModeNumber(c, menu), menu->first_choice.get(), d);
  StackFrame frame(c.ctx, c.base, sizeof(ViewRecord));
  // The record lives on this stack frame and is gone when the function returns.
  const gp<ViewRecord> view = frame.Alloc<ViewRecord>();
  view->mode = ModeNumber(c, menu);
  view->first_choice = menu->first_choice.get();
  view->second_choice = d;

  if (const uint32_t help = menu->container.widget.content_list; help) {
    // The help entries have ids 0 to 2, so -1 names none of them.
    c.Call(sym::ListWidget_ShowEntryText, help, int32_t{-1}, int32_t{0});
  }
  // Without room for the blocker and the screen the menu stays as it is.
  const gp<Task> blocker = GuestNew<Task>(c, kWidgetGroupSize);
  const gp<OnlineRankingScreen> screen =
      blocker ? GuestNew<OnlineRankingScreen>(c, sizeof(OnlineRankingScreen)) : gp<OnlineRankingScreen>();
  if (!screen) {
    // No constructor has run yet at this point, so giving back the memory is enough, and nothing
    // has been linked into the menu.
    GuestDelete(c, blocker.address());
    return;
  }
  c.Call(sym::WidgetGroup_WidgetGroup, blocker, menu);
  LinkAtTail(SequenceOf(menu.at<TaskGroup>()), blocker);
  // The screen gets the address of read_gate, not its value, so menu and screen share that one
  // field and the menu has to outlive the screen.
  OnlineRankingScreenConstructor(c, screen, menu->view_id, menu->third_choice,
                                 menu.address() + uint32_t(offsetof(RankingMenu, read_gate)), view);
  LinkAtTail(SequenceOf(menu.at<TaskGroup>()), screen.at<Task>());

  menu->container.previous = -1;
  // Arms the monitor, which does nothing while this is 0.
  menu->list_open = 1;
  menu->container.widget.state_routine = c.Address(sym::Widget_WaitForChildState);
}

void RankingMenuValueChanged(GuestContext& c, gp<RankingMenu> menu, ByValue<IntPair> values, ByValue<IntPair> bounds) {
  // The base handles the change first; the bounds matter only to it.
  ContainerValueChanged(c, ContainerOf(menu), values, bounds);
  const int32_t value = values.value.first;
  // Rows are told apart by the id given in RankingMenuTables, not by position. Option 3 in the row
  // with id 1 sets second_choice to 3, and any other id leaves the choices as they are.
  switch (ItemAt(c, ContainerOf(menu), menu->container.current)->id.get()) {
    case 0:
      menu->first_choice = value;
      break;
    case 1:
      menu->second_choice = value;
      break;
    case 2:
      menu->third_choice = value;
      break;
    default:
      break;
  }
}

// Acts at most once for each opened list: it returns early while no list is open or the features
// are still there, and otherwise closes everything the menu had opened.
void UpdateRankingMenuMonitor(GuestContext& c, gp<RankingMenuMonitor> monitor) {
  const gp<RankingMenu> menu = monitor->menu;
  if (!menu || menu->list_open == 0) return;
  // The online features count as lost without the status or the storage
  // device part.
  const gp<SystemStatus> status = TheSystemStatus(c);
  // The call is made only with a status object, and a result of 0 is the one that lets the menu go
  // on.
  if (status && c.Call<uint32_t>(sym::SystemVersion_IsSupported, status) == 0 && StorageDeviceObject(c)) {
    return;
  }

  // Cleared first, so the next update does not queue a second message and a second finish.
  menu->list_open = 0;
  const gp<TaskList> first = SequenceOf(menu.at<TaskGroup>());
  // Removes the blocker and the online screen that RankingMenuOnChoice linked here, which leaves
  // the list free for the message.
  c.Call(sym::TaskList_DeleteAll, first);
  if (const gp<Task> message = GuestNew<Task>(c, kMonitorMessageSize); message) {
    StackFrame frame(c.ctx, c.base, kFrameStringSize);
    const gp<GuestString> text = frame.Alloc<GuestString>();
    MakeEmpty(text);
    LookUpTextInto(c, text, c.Address(sym::RankingMenuMonitor_MessageKey), 0);
    const uint32_t none = 0;
    c.Call(sym::TextWidget_TextWidget, message, text, kMonitorMessageKind, none, none, none);
    LinkAtTail(first, message);
  }
  const gp<Task> finish(c.Call<uint32_t>(sym::NewCallbackTask, menu, c.Address(sym::Task_Finish)));
  if (finish) {
    // The callback is linked behind the message, so in the sequence the menu's finish comes after
    // it. Without room for a message the callback stands alone.
    LinkAtTail(first, finish);
  } else {
    // Without room for the callback the menu is marked for deletion at once.
    menu->container.widget.group.task.state = kTaskFinished;
  }
}

void RankingMenuMonitorDestructor(GuestContext& c, gp<RankingMenuMonitor> monitor) {
  // The tables are set in the order of a C++ destructor: the monitor's own while its lists are
  // destroyed, then that of the base task. The menu it points at is left alone.
  monitor->group.task.vtable = c.Address(sym::RankingMenuMonitor_vtable);
  DestroyGroupLists(c, monitor.at<TaskGroup>());
  monitor->group.task.vtable = c.Address(sym::Task_vtable);
}

void RankingMenuDestructor(GuestContext& c, gp<RankingMenu> menu) {
  menu->container.widget.group.task.vtable = c.Address(sym::RankingMenu_vtable);
  // The choices and flags are plain values, so the base destructor does all the rest of the
  // teardown.
  ContainerWidgetDestructor(c, ContainerOf(menu));
}

XRT_GUEST_ROUTINE(sym::RankingMenu_RankingMenu, RankingMenuConstructor);
XRT_GUEST_ROUTINE(sym::RankingMenu_OnChoice, RankingMenuOnChoice);
XRT_GUEST_ROUTINE(sym::RankingMenu_ValueChanged, RankingMenuValueChanged);
XRT_GUEST_ROUTINE(sym::RankingMenu_Destructor, RankingMenuDestructor);
// The deleting form is built from the plain destructor, so a change to the teardown has to be made
// only there.
XRT_GUEST_ROUTINE(sym::RankingMenu_DeletingDestructor, DeleteWithBody<RankingMenuDestructor>);
XRT_GUEST_ROUTINE(sym::RankingMenuMonitor_RankingMenuMonitor, RankingMenuMonitorConstructor);
XRT_GUEST_ROUTINE(sym::RankingMenuMonitor_Update, UpdateRankingMenuMonitor);
XRT_GUEST_ROUTINE(sym::RankingMenuMonitor_Destructor, RankingMenuMonitorDestructor);
XRT_GUEST_ROUTINE(sym::RankingMenuMonitor_DeletingDestructor, DeleteWithBody<RankingMenuMonitorDestructor>);

}  // namespace orvane::main_image
