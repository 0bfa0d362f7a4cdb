// The ranking list screens: the local and the online ranking screens'
// construction, with their help lists and captions, and their builds.

#include "generated/default/frontend/ranking_screens.h"

#include <array>

#include "generated/default/graphics/image_constants.h"
#include "generated/default/text/wide_text.h"
#include "generated/default/widgets/layer_slots.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {
namespace {

// The guest allocation for the caption is made by byte count, so it is taken from the struct
// itself and follows any change to CaptionWidget.
constexpr uint32_t kCaptionWidgetSize = sizeof(CaptionWidget);

// The local screen's prompt lines (entries 0 to 3 chosen by the prompt id,
// 4 the empty-list prompt) and its help rows.
constexpr std::array<DataSymbol, 5> kLocalEntryKeys = {
    sym::LocalRankingScreen_EntryKey0, sym::LocalRankingScreen_EntryKey1, sym::LocalRankingScreen_EntryKey2,
    sym::LocalRankingScreen_EntryKey3, sym::LocalRankingScreen_EntryKey4};
constexpr std::array<DataSymbol, 5> kLocalRowKeys = {
    sym::LocalRankingScreen_RowKey0, sym::LocalRankingScreen_RowKey1, sym::LocalRankingScreen_RowKey2,
    sym::LocalRankingScreen_RowKey3, sym::LocalRankingScreen_RowKey4};
// These three keys fill name slots 0 to 2 of one help row, unlike kLocalRowKeys, which gives five
// rows one key each.
constexpr std::array<DataSymbol, 3> kOnlineRowKeys = {
    sym::OnlineRankingScreen_RowKey0, sym::OnlineRankingScreen_RowKey1, sym::OnlineRankingScreen_RowKey2};

// Both screens: the position, the list area, and the caption at the
// area's corner. The caption stays 0 without room for it.
void PlaceScreen(GuestContext& c, gp<RankingList> list, DataSymbol list_width) {
  list->widget.position.x = ImageFloat(c, sym::ZeroFloat);
  list->widget.position.y = ImageFloat(c, sym::RankingScreen_PositionY);
  list->list_width = ImageFloat(c, list_width);
  list->list_height = ImageFloat(c, sym::RankingScreen_ListHeight);
}

// Run this after PlaceScreen: the offsets are computed from the position and list size stored
// there. The return value is the guest address that the screens keep in their caption word.
uint32_t AddCaption(GuestContext& c, gp<RankingList> list) {
  const gp<CaptionWidget> caption = GuestNew<CaptionWidget>(c, kCaptionWidgetSize);
  if (!caption) return 0;
  StackFrame frame(c.ctx, c.base, kFrameStringSize);
  const gp<GuestString> text = frame.Alloc<GuestString>();
  MakeEmpty(text);
  c.Call(sym::CaptionWidget_CaptionWidget, caption, text);
  LinkAtTail(ParallelOf(list.at<TaskGroup>()), caption.at<Task>());
  const float edge = ImageFloat(c, sym::RankingList_EdgeFactor);
  // Start of the area plus a fraction of its extent. With a position of 100, a width of 400 and a
  // factor of 0.5 this would give 300; the height works the same way.
  caption->base_offset.x = list->widget.position.x + edge * list->list_width;
  caption->base_offset.y = list->widget.position.y + edge * list->list_height;
  return caption.address();
}

}  // namespace

// ---- The help tables ------------------------------------------------------

HelpTables::HelpTables(GuestContext& c, StackFrame& frame, uint32_t entries, uint32_t rows)
    : c_(c),
      entries_(frame.Alloc<MenuTextRow>(entries)),
      rows_(frame.Alloc<MenuPartRow>(rows)),
      entry_count_(entries),
      row_count_(rows) {
  // Each string is made empty before a key can be assigned, so the destructor can release all of
  // them, including the slots that never receive a key.
  for (uint32_t i = 0; i < entries; ++i) {
    Entry(i)->id = int32_t(i);
    for (uint32_t t = 0; t < 3; ++t) MakeEmpty(EntryText(i, t));
  }
  for (uint32_t i = 0; i < rows; ++i) {
    Row(i)->id = int32_t(i);
    Row(i)->display_state = 0;
    for (uint32_t t = 0; t < 5; ++t) MakeEmpty(RowText(i, t));
  }
}

// Releases in the reverse of the construction order: rows before entries, and the last string of
// each first.
HelpTables::~HelpTables() {
  // The test comes before the decrement, so the unsigned index runs from row_count_ - 1 down to 0
  // and a count of 0 makes no pass.
  for (uint32_t i = row_count_; i-- > 0;) {
    for (uint32_t t = 5; t-- > 0;) ReleaseString(c_, RowText(i, t));
  }
  for (uint32_t i = entry_count_; i-- > 0;) {
    for (uint32_t t = 3; t-- > 0;) ReleaseString(c_, EntryText(i, t));
  }
}

void HelpTables::SetEntryKey(uint32_t i, uint32_t t, uint32_t key) { AssignText(c_, EntryText(i, t), key); }
void HelpTables::SetRowKey(uint32_t i, uint32_t t, uint32_t key) { AssignText(c_, RowText(i, t), key); }

// Passes the addresses of tables that live in the caller's frame. Call it after the last Set call
// and before the tables go out of scope, because the destructor then releases the strings.
void HelpTables::HandTo(uint32_t help) {
  c_.Call(sym::ListWidget_SetEntries, help, entries_, int32_t(entry_count_));
  c_.Call(sym::ListWidget_SetRows, help, rows_, int32_t(row_count_));
}

// Steps through guest memory by the row size. The index is not checked against entry_count_, so
// callers must keep it below the count given to the constructor.
gp<MenuTextRow> HelpTables::Entry(uint32_t i) {
  return gp<MenuTextRow>(entries_.address() + i * uint32_t(sizeof(MenuTextRow)));
}
gp<MenuPartRow> HelpTables::Row(uint32_t i) {
  return gp<MenuPartRow>(rows_.address() + i * uint32_t(sizeof(MenuPartRow)));
}
// Text t lies t strings past the start of the keys. A t of 3 would already address memory after
// the array.
gp<GuestString> HelpTables::EntryText(uint32_t i, uint32_t t) {
  return Entry(i).at<GuestString>(offsetof(MenuTextRow, keys) + t * uint32_t(sizeof(GuestString)));
}
gp<GuestString> HelpTables::RowText(uint32_t i, uint32_t t) {
  return Row(i).at<GuestString>(offsetof(MenuPartRow, names) + t * uint32_t(sizeof(GuestString)));
}

// ---- The local ranking screen ---------------------------------------------

gp<LocalRankingScreen> LocalRankingScreenConstructor(GuestContext& c, gp<LocalRankingScreen> screen, uint32_t result,
                                                     int32_t opened_from_menu, int32_t kind_filter) {
  RankingListConstructor(c, screen.at<RankingList>(), result);
  screen->opened_from_menu = opened_from_menu;
  screen->kind_filter = kind_filter;
  // Stored after the base constructor has run, so nothing the base puts in this word can replace
  // the screen's own table.
  screen->list.widget.group.task.vtable = c.Address(sym::LocalRankingScreen_vtable);
  PlaceScreen(c, screen.at<RankingList>(), sym::LocalRankingScreen_ListWidth);

  screen->sub_state = 0;
  screen->message = 0;
  screen->built = 0;
  screen->reload_requested = 0;
  screen->all_kinds = 0;
  ResetLocalRankingTable(c, screen);
  // A slot of 0 means that no row widget exists yet.
  for (be<uint32_t>& row : screen->row_slots) row = 0;

  // Without a content list the help texts are skipped and the rest of the construction goes on.
  if (const uint32_t help = screen->list.widget.content_list; help) {
    // The size covers five entries and five rows, so it has to change together with the counts
    // below. The frame is declared before the tables so that they are destroyed first, while their
    // memory is still there.
    StackFrame frame(c.ctx, c.base, 5 * (sizeof(MenuTextRow) + sizeof(MenuPartRow)) + 16);
    HelpTables tables(c, frame, 5, 5);
    for (uint32_t i = 0; i < 5; ++i) {
      tables.SetEntryKey(i, 0, c.Address(kLocalEntryKeys[i]));
      tables.SetRowKey(i, 0, c.Address(kLocalRowKeys[i]));
    }
    tables.HandTo(help);
  }

  screen->caption = AddCaption(c, screen.at<RankingList>());
  return screen;
}

void BuildLocalRankingScreen(GuestContext& c, gp<LocalRankingScreen> screen) {
  // A screen opened on a loaded table keeps it.
  if (screen->load_status != 1) ResetLocalRankingTable(c, screen);
  BuildRankingList(c, screen.at<RankingList>());
  // Read after the list build, so a status that changed during the build counts. Values 4 and 5
  // take the leaving path; the others finish normally.
  const int32_t status = screen->load_status;
  if (status == 4 || status == 5) {
    // The data read asked the screen to leave: it goes as if backed out.
    PlayMenuSound(c, kSoundCancel);
    // Set on the leaving path too, so the screen counts as built whichever way this routine ends.
    screen->built = 1;
    screen->list.widget.state_routine = c.Address(sym::Widget_CancelledState);
    return;
  }
  screen->built = 1;
}

// ---- The online ranking screen --------------------------------------------

gp<OnlineRankingScreen> OnlineRankingScreenConstructor(GuestContext& c, gp<OnlineRankingScreen> screen,
                                                       int32_t view_id, int32_t list_choice, uint32_t read_gate,
                                                       gp<ViewRecord> view) {
  RankingListConstructor(c, screen.at<RankingList>(), 0);
  screen->view_id = view_id;
  screen->list_choice = list_choice;
  screen->read_gate = read_gate;
  screen->list.widget.group.task.vtable = c.Address(sym::OnlineRankingScreen_vtable);
  PlaceScreen(c, screen.at<RankingList>(), sym::OnlineRankingScreen_ListWidth);

  screen->override_handler = 0;
  screen->message = 0;
  screen->jump_pending = 0;
  screen->own_ranked = 0;
  screen->highlight = 0;
  // Starts at 0 and not -1, because BuildOnlineRankingScreen closes the screen on -1.
  screen->total_entries = 0;
  screen->page_start_rank = 1;
  screen->own_read_done = 0;
  // Both vectors are constructed in place in the screen's memory, and the build counts
  // own_records, so this has to come first.
  ConstructVector(c, screen.at<GuestVector>(offsetof(OnlineRankingScreen, own_records)));
  ConstructVector(c, screen.at<GuestVector>(offsetof(OnlineRankingScreen, records)));
  // The three words are copied, so the screen keeps no pointer to the caller's record. A null view
  // gives zeros.
  if (view) {
    screen->view.mode = view->mode.get();
    screen->view.first_choice = view->first_choice.get();
    screen->view.second_choice = view->second_choice.get();
  } else {
    screen->view.mode = 0;
    screen->view.first_choice = 0;
    screen->view.second_choice = 0;
  }
  for (be<uint32_t>& row : screen->row_slots) row = 0;

  if (const uint32_t help = screen->list.widget.content_list; help) {
    StackFrame frame(c.ctx, c.base, sizeof(MenuTextRow) + sizeof(MenuPartRow) + 16);
    HelpTables tables(c, frame, 1, 1);
    tables.SetEntryKey(0, 0, c.Address(sym::OnlineRankingScreen_EntryKey));
    // All three keys go to row 0, as names 0 to 2; names 3 and 4 stay empty.
    for (uint32_t t = 0; t < kOnlineRowKeys.size(); ++t) tables.SetRowKey(0, t, c.Address(kOnlineRowKeys[t]));
    tables.HandTo(help);
  }

  screen->caption = AddCaption(c, screen.at<RankingList>());
  return screen;
}

void BuildOnlineRankingScreen(GuestContext& c, gp<OnlineRankingScreen> screen) {
  // No board could be read, or the player cancelled the read of the own
  // entry: the screen removes itself at its next update.
  if (screen->total_entries == -1 || screen->own_read_done != 0) {
    // Queued on the screen's own task group. The return below skips the list build, so a closing
    // screen gets no rows.
    const gp<Task> close(c.Call<uint32_t>(sym::NewCallbackTask, screen, c.Address(sym::SetTaskStateDelete)));
    QueueTask(screen.at<TaskGroup>(), close);
    return;
  }

  const gp<GuestVector> own = screen.at<GuestVector>(offsetof(OnlineRankingScreen, own_records));
  // With no own record, own_ranked keeps its value, which is 0 from the constructor. A record with
  // rank 0 also counts as unranked.
  if (VectorCount(own, sizeof(ListItemRecord)) != 0) {
    screen->own_ranked = gp<ListItemRecord>(own->first)->rank != 0 ? 1 : 0;
  }
  if (const uint32_t help = screen->list.widget.content_list; help) {
    // Follows the own_ranked value settled just above. An own record of rank 57 gives own_ranked 1
    // and variant 0; rank 0 or no record gives variant 1.
    c.Call(sym::ListWidget_SetRowVariant, help, int32_t{0}, int32_t(screen->own_ranked == 1 ? 0 : 1));
  }
  BuildRankingList(c, screen.at<RankingList>());
}

XRT_GUEST_ROUTINE(sym::LocalRankingScreen_LocalRankingScreen, LocalRankingScreenConstructor);
XRT_GUEST_ROUTINE(sym::LocalRankingScreen_Build, BuildLocalRankingScreen);
XRT_GUEST_ROUTINE(sym::OnlineRankingScreen_OnlineRankingScreen, OnlineRankingScreenConstructor);
XRT_GUEST_ROUTINE(sym::OnlineRankingScreen_Build, BuildOnlineRankingScreen);

}  // namespace orvane::main_image
