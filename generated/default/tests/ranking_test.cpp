/*
 * Sets up the guest memory in which the ranking list and its two screens are run. The constructor
 * writes constants, texts and virtual tables, and swaps widget routines for doubles that log into
 * events_ or help_. SeedPageDoubles adds what filling and turning a page needs, and a test calls
 * it separately. The New helpers for lists, rows and screens run the image's own constructors on
 * heap blocks; those for lists and screens then empty logs, so that expectations start after
 * construction. The Give and Write helpers put state straight into guest objects by field offset.
 */
#include "generated/default/tests/ranking_test.h"

#include <cstdlib>

#include "generated/default/engine/task_group.h"
#include "generated/default/frontend/front_end_root.h"

namespace orvane::main_image {

RankingTest::RankingTest() {
  row_table_ = Addr(sym::RankingRow_vtable);
  // The order of this list is the slot order: the deleting destructor lands in slot 0, TaskGroup's
  // update and draw in 1 and 2, and the cell colouring in 6.
  SeedTable(sym::RankingRow_vtable,
            {Addr(sym::RankingRow_DeletingDestructor), Addr(sym::TaskGroup_Update), Addr(sym::TaskGroup_Draw),
             NewRoutine(), Addr(sym::RankingRow_SetPosition), Addr(sym::RankingRow_GetPosition),
             Addr(sym::RankingRow_ApplyCellColours)});

  Poke<float>(Addr(sym::RankingList_SecondFontScale), kSecondFontScale);
  Poke<float>(Addr(sym::RankingList_DefaultWidth), kListWidth);
  Poke<float>(Addr(sym::RankingList_DefaultHeight), kListHeight);
  Poke<float>(Addr(sym::RankingList_EdgeFactor), kEdgeFactor);
  PokeText(sym::RankingList_Name, "Rankng");
  PokeText(sym::RankingList_HelpListName, "rankhelp");
  PokeText(sym::RankingList_UpArrowKey, "arrwUp");
  PokeText(sym::RankingList_DownArrowKey, "arrwDown");
  // Texts are keyed as section, slash, key; nothing stands before the slash for the arrows. The
  // two texts differ in length and characters, so a mix-up of up and down shows.
  texts_["/arrwUp"] = "^";
  texts_["/arrwDown"] = "vv";
  // The slot at index 6 carries id 4. Because index and id differ, a lookup has to compare ids to
  // find the second font's file here.
  Poke<uint32_t>(root_ + kFirstTextTableSlot + kTextTableSlotSize * 6 + offsetof(TextTableSlot, id), 4);
  Poke<uint32_t>(root_ + kFirstTextTableSlot + kTextTableSlotSize * 6 + offsetof(TextTableSlot, file),
                 kSecondFontTableRoot);

  // The list with logging doubles of what its screens supply.
  std::vector<uint32_t> slots(28, 0);
  // Each slot first gets a routine of its own, so a virtual call through a slot that is not set
  // below still reaches a valid address instead of 0.
  for (uint32_t& slot : slots) slot = NewRoutine();
  // The deleting destructor's contract: destroy first, then free the block only if bit 0 of r4 is
  // set. With r4 = 0 the object is destroyed and its memory stays allocated.
  slots[0] = NewRoutine([this](PPCContext& ctx, uint8_t*) {
    Call(sym::RankingList_Destructor, uint32_t(ctx.r3));
    if (ctx.r4 & 1) heap().Free(uint32_t(ctx.r3));
  });
  slots[1] = Addr(sym::TaskGroup_Update);
  slots[2] = Addr(sym::TaskGroup_Draw);
  slots[kWidgetSlotSetSize] = NewRoutine([this](PPCContext& ctx, uint8_t*) {
    // Width and height travel as two floats packed in one 64-bit register. The casts drop
    // fractions, so 300.0 by 200.0 is logged as "size 300 200".
    const auto [w, h] = PairOf(ctx.r4);
    events_.push_back("size " + std::to_string(int(w)) + " " + std::to_string(int(h)));
  });
  // Input handling and reporting are not doubled: these slots run the image's code, which then
  // reaches the logging slots through the same table.
  slots[kListSlotHandleInput] = Addr(sym::RankingList_HandleInput);
  slots[kListSlotReport] = Addr(sym::RankingList_ReportAndClose);
  slots[kListSlotBuildRows] = NewRoutine([this](PPCContext&, uint8_t*) { events_.push_back("build rows"); });
  slots[kListSlotFillRows] = NewRoutine([this](PPCContext&, uint8_t*) { events_.push_back("fill rows"); });
  slots[kListSlotRefreshPage] = NewRoutine([this](PPCContext&, uint8_t*) { events_.push_back("refresh"); });
  // The selected index is in the high half of r4 and the previous one in the low half, so moving
  // from none (-1) to 2 logs "select 2 -1". The line is written before the image's routine runs,
  // which keeps it ahead of any event that routine causes.
  slots[kListSlotSelectionChanged] = NewRoutine([this](PPCContext& ctx, uint8_t*) {
    events_.push_back("select " + std::to_string(int32_t(ctx.r4 >> 32)) + " " + std::to_string(int32_t(ctx.r4)));
    Call(sym::RankingList_SelectionChanged, uint32_t(ctx.r3), uint64_t(ctx.r4));
  });
  // Logs both halves of r4 like the selection slot, but passes nothing on to the image.
  slots[kListSlotRowActivated] = NewRoutine([this](PPCContext& ctx, uint8_t*) {
    events_.push_back("row " + std::to_string(int32_t(ctx.r4 >> 32)) + " " + std::to_string(int32_t(ctx.r4)));
  });
  slots[kListSlotPlayActivateSound] = Addr(sym::RankingList_PlayActivateSound);
  list_table_ = Addr(sym::RankingList_vtable);
  for (uint32_t i = 0; i < slots.size(); ++i) Poke<uint32_t>(list_table_ + 4 * i, slots[i]);
  // The screens share the list's logging doubles until they supply their own.
  local_table_ = Addr(sym::LocalRankingScreen_vtable);
  online_table_ = Addr(sym::OnlineRankingScreen_vtable);
  // Slot 0 is shared too, so deleting a screen through these tables runs RankingList's destructor
  // unless a test puts another routine there.
  for (const uint32_t table : {local_table_, online_table_}) {
    for (uint32_t i = 0; i < slots.size(); ++i) Poke<uint32_t>(table + 4 * i, slots[i]);
  }
  // Comes after the copying loop, which could otherwise overwrite the slot with a shared routine.
  // The online table does not get this entry.
  Poke<uint32_t>(local_table_ + 4 * kLocalSlotFormatRecord, Addr(sym::LocalRankingScreen_FormatRecord));

  // The screens' constants and the widget layer's help lists and captions.
  Poke<float>(Addr(sym::RankingScreen_PositionY), kScreenY);
  Poke<float>(Addr(sym::RankingScreen_ListHeight), kScreenHeight);
  Poke<float>(Addr(sym::LocalRankingScreen_ListWidth), kLocalWidth);
  Poke<float>(Addr(sym::OnlineRankingScreen_ListWidth), kOnlineWidth);
  // The texts are all different, so a line in help_ tells exactly which key a screen passed on.
  const std::vector<std::pair<DataSymbol, std::string>> keys = {
      {sym::LocalRankingScreen_EntryKey0, "prompt.filtered"},   {sym::LocalRankingScreen_EntryKey1, "prompt.filtered.menu"},
      {sym::LocalRankingScreen_EntryKey2, "prompt.all.kinds"},   {sym::LocalRankingScreen_EntryKey3, "prompt.all.kinds.menu"},
      {sym::LocalRankingScreen_EntryKey4, "prompt.empty.list"},  {sym::LocalRankingScreen_RowKey0, "help.row.filtered"},
      {sym::LocalRankingScreen_RowKey1, "help.row.filtered.m"},  {sym::LocalRankingScreen_RowKey2, "help.row.all.kinds"},
      {sym::LocalRankingScreen_RowKey3, "help.row.all.kinds.m"}, {sym::LocalRankingScreen_RowKey4, "help.row.empty.list"},
      {sym::OnlineRankingScreen_EntryKey, "online.prompt.the.board"}, {sym::OnlineRankingScreen_RowKey0, "online.row.ranked.player"},
      {sym::OnlineRankingScreen_RowKey1, "online.row.unranked.player"}, {sym::OnlineRankingScreen_RowKey2, "online.row.third.text.key"},
  };
  for (const auto& [symbol, text] : keys) PokeText(symbol, text);
  SeedTaskModel();
  // r4 points at an array of MenuTextRow and r5 counts it. A row is a 32-bit number followed by
  // three strings 28 bytes apart, so a row with 7 and the texts a, b, c gives "entries 7/a/b/c". A
  // count of zero leaves the bare word "entries".
  RegisterRoutine(ThisImage(), sym::ListWidget_SetEntries, [this](PPCContext& ctx, uint8_t*) {
    std::string line = "entries";
    for (int32_t i = 0; i < int32_t(ctx.r5); ++i) {
      const uint32_t entry = uint32_t(ctx.r4) + uint32_t(i) * uint32_t(sizeof(MenuTextRow));
      line += " " + std::to_string(Peek<int32_t>(entry));
      for (uint32_t t = 0; t < 3; ++t) line += "/" + ReadString(entry + 4 + 28 * t);
    }
    help_.push_back(line);
  });
  // Rows start with two numbers, which moves the first of the five strings to offset 8: 1 and 2
  // with texts a to e give "rows 1:2/a/b/c/d/e".
  RegisterRoutine(ThisImage(), sym::ListWidget_SetRows, [this](PPCContext& ctx, uint8_t*) {
    std::string line = "rows";
    for (int32_t i = 0; i < int32_t(ctx.r5); ++i) {
      const uint32_t row = uint32_t(ctx.r4) + uint32_t(i) * uint32_t(sizeof(MenuPartRow));
      line += " " + std::to_string(Peek<int32_t>(row)) + ":" + std::to_string(Peek<int32_t>(row + 4));
      for (uint32_t t = 0; t < 5; ++t) line += "/" + ReadString(row + 8 + 28 * t);
    }
    help_.push_back(line);
  });
  RegisterRoutine(ThisImage(), sym::ListWidget_SetRowVariant, [this](PPCContext& ctx, uint8_t*) {
    events_.push_back("row variant " + std::to_string(int32_t(ctx.r4)) + " " + std::to_string(int32_t(ctx.r5)));
  });
  // The double leaves a plain task group at r3, so the object can still take part in the task
  // lists. The caption string is handed over to the callee, which is why it is released here, and
  // only after its text has been logged.
  RegisterRoutine(ThisImage(), sym::CaptionWidget_CaptionWidget, [this](PPCContext& ctx, uint8_t*) {
    GuestContext c = Guest();
    ConstructTaskGroup(c, gp<TaskGroup>(uint32_t(ctx.r3)));
    events_.push_back("caption '" + ReadString(uint32_t(ctx.r4)) + "'");
    ReleaseString(c, gp<GuestString>(uint32_t(ctx.r4)));
  });
}

// Must run before code that builds rows or refreshes a page, since the constructor does not
// register these routines or write these texts.
void RankingTest::SeedPageDoubles() {
  const std::vector<std::pair<DataSymbol, std::string>> texts = {
      {sym::LocalRankingScreen_Title0, "Scene ranking"},      {sym::LocalRankingScreen_Title1, "Menu ranking"},
      {sym::LocalRankingScreen_Title2, "Scene, all kinds"},    {sym::LocalRankingScreen_Title3, "Menu, all kinds"},
      {sym::LocalRankingScreen_RowNumberSuffix, "."},          {sym::LocalRankingScreen_LastCellText, "pts/end"},
      {sym::OnlineRankingScreen_Title, "Leaderboard"},         {sym::OnlineRankingScreen_FirstCellText, "rank:"},
      {sym::OnlineRankingScreen_LastCellText, "online!"},      {sym::LocalRankingScreen_LoadFailedKey, "failed"},
      {sym::LocalRankingScreen_LoadFailedSection, "rank"},     {sym::LocalRankingScreen_EmptyKey, "empty"},
      {sym::LocalRankingScreen_EmptySection, "rank"},          {sym::OnlineRankingScreen_EmptyKey, "noentries"},
      {sym::OnlineRankingScreen_EmptySection, "online"},
  };
  for (const auto& [symbol, text] : texts) PokeText(symbol, text);
  // These keys join the section and key strings poked above, for example "rank" and "empty" into
  // "rank/empty". Each of the three messages has its own wording, so the log shows which one was
  // chosen.
  texts_["rank/failed"] = "The ranking could not be read";
  texts_["rank/empty"] = "No entries yet";
  texts_["online/noentries"] = "Nobody has played this yet";
  Poke<float>(Addr(sym::RankingList_PageTopFactor), kPageTop);
  Poke<float>(Addr(sym::RankingList_RowPitchFactor), kRowPitch);
  Poke<float>(Addr(sym::RankingList_HighlightWidthFactor), kHighlightWidth);
  Poke<float>(Addr(sym::RankingList_HighlightHeightMargin), kHighlightMargin);

  // r3 is the string to fill, r4 the value, r5 the width and r6 selects zeros over spaces as
  // padding. At width 3, 7 becomes "007" or "  7", and 12345 keeps its last three digits, "345". A
  // width of 0 or less leaves the digits as they are.
  RegisterRoutine(ThisImage(), sym::IntToText, [this](PPCContext& ctx, uint8_t*) {
    const int64_t value = int64_t(ctx.r4);
    const int32_t width = int32_t(ctx.r5);
    std::string digits = std::to_string(value);
    if (width > 0) {
      // Cutting comes before padding: the subtraction on the next line is unsigned and would wrap
      // to a huge length if the digits were still longer than the width.
      if (int32_t(digits.size()) > width) digits = digits.substr(digits.size() - size_t(width));
      digits = std::string(size_t(width) - digits.size(), ctx.r6 ? '0' : ' ') + digits;
    }
    GuestContext c = Guest();
    AssignChars(c, gp<GuestString>(uint32_t(ctx.r3)), String(digits), uint32_t(digits.size()));
  });
  // As with the caption's constructor, the text belongs to the callee, so it is read first and
  // released last.
  RegisterRoutine(ThisImage(), sym::CaptionWidget_SetText, [this](PPCContext& ctx, uint8_t*) {
    events_.push_back("title '" + ReadString(uint32_t(ctx.r4)) + "'");
    GuestContext c = Guest();
    ReleaseString(c, gp<GuestString>(uint32_t(ctx.r4)));
  });
  RegisterRoutine(ThisImage(), sym::HighlightBar_HighlightBar, [this](PPCContext& ctx, uint8_t*) {
    GuestContext c = Guest();
    ConstructTaskGroup(c, gp<TaskGroup>(uint32_t(ctx.r3)));
    // Written after ConstructTaskGroup, so that the bar ends up with the table below and its size
    // call reaches the log. The member is read when the routine runs, which is why it may be
    // assigned after this registration.
    Poke<uint32_t>(uint32_t(ctx.r3), highlight_table_);
    events_.push_back("highlight bar");
  });
  highlight_table_ = Alloc(40);
  // std::to_string on a float prints six decimals, so a width of 40 appears as "40.000000", unlike
  // the whole numbers in the list's "size" lines.
  Poke<uint32_t>(highlight_table_ + 4 * kWidgetSlotSetSize, NewRoutine([this](PPCContext& ctx, uint8_t*) {
                   const auto [w, h] = PairOf(ctx.r4);
                   events_.push_back("bar size " + std::to_string(w) + " " + std::to_string(h));
                 }));
  RegisterRoutine(ThisImage(), sym::Widget_ResetAnimation, [this](PPCContext& ctx, uint8_t*) {
    events_.push_back("bar show " + std::to_string(uint32_t(ctx.r4)));
  });
  // The element count comes from the vector's first and last pointers at offsets 12 and 16. An
  // index equal to the count or beyond aborts the test program, so a bad index cannot quietly
  // yield a stray address; a negative one is huge as unsigned and aborts too.
  RegisterRoutine(ThisImage(), sym::std_vector_ListItemRecord__at, [this](PPCContext& ctx, uint8_t*) {
    const uint32_t vector = uint32_t(ctx.r3);
    const uint32_t first = Peek<uint32_t>(vector + 12);
    if (uint32_t(ctx.r4) >= (Peek<uint32_t>(vector + 16) - first) / sizeof(ListItemRecord)) std::abort();
    ctx.r3 = first + uint32_t(ctx.r4) * uint32_t(sizeof(ListItemRecord));
  });
  RegisterRoutine(ThisImage(), sym::TextWidget_TextWidget, [this](PPCContext& ctx, uint8_t*) {
    GuestContext c = Guest();
    ConstructTaskGroup(c, gp<TaskGroup>(uint32_t(ctx.r3)));
    events_.push_back("message '" + ReadString(uint32_t(ctx.r4)) + "' " + std::to_string(uint32_t(ctx.r5)) + " " +
                      std::to_string(uint32_t(ctx.r6)));
    ReleaseString(c, gp<GuestString>(uint32_t(ctx.r4)));
  });
}

// Follows the hub pointer to the console services, so both must exist before the call. The
// returned address lets a test fill in further fields of the user state.
uint32_t RankingTest::GiveUserState(uint32_t active_user) {
  const uint32_t users = Alloc(sizeof(UserState));
  const uint32_t services = Peek<uint32_t>(Peek<uint32_t>(Addr(sym::ServiceHubPointer)) + offsetof(ServiceHub, console));
  Poke<uint32_t>(services + offsetof(ConsoleServices, user_state), users);
  Poke<uint32_t>(users + offsetof(UserState, active_user), active_user);
  return users;
}

void RankingTest::GiveRecords(uint32_t screen, const std::vector<std::pair<uint32_t, uint64_t>>& ranks_and_ids) {
  GuestContext c = Guest();
  const gp<GuestVector> records(screen + offsetof(OnlineRankingScreen, records));
  for (const auto& [rank, id] : ranks_and_ids) {
    std::vector<uint8_t> bytes(sizeof(ListItemRecord), 0);
    // Guest memory is big-endian, so the top byte goes first: a rank of 0x0102 is stored as 00 00
    // 01 02, after the eight bytes of the id.
    for (uint32_t b = 0; b < 8; ++b) bytes[b] = uint8_t(id >> (56 - 8 * b));
    for (uint32_t b = 0; b < 4; ++b) bytes[8 + b] = uint8_t(rank >> (24 - 8 * b));
    AppendElement(c, kImageHeap, records, bytes);
    // Zero bytes alone are not a built string. It is built in the appended element itself, found
    // by stepping back one record from last.
    MakeEmpty(gp<GuestString>(records->last - uint32_t(sizeof(ListItemRecord)) + 12));
  }
}

uint32_t RankingTest::NewLocalScreen(uint32_t result, int32_t opened_from_menu, int32_t kind_filter) {
  // A heap block, not scratch memory, so that a deleting destructor can free the screen.
  const uint32_t screen = HeapAlloc(sizeof(LocalRankingScreen));
  EXPECT_EQ(Call<uint32_t>(sym::LocalRankingScreen_LocalRankingScreen, screen, result, opened_from_menu, kind_filter),
            screen);
  events_.clear();
  help_.clear();
  return screen;
}

uint32_t RankingTest::NewOnlineScreen(int32_t view_id, int32_t list_choice, uint32_t read_gate, uint32_t view) {
  const uint32_t screen = HeapAlloc(sizeof(OnlineRankingScreen));
  EXPECT_EQ(Call<uint32_t>(sym::OnlineRankingScreen_OnlineRankingScreen, screen, view_id, list_choice, read_gate, view),
            screen);
  events_.clear();
  help_.clear();
  return screen;
}

uint32_t RankingTest::NewList(uint32_t result) {
  const uint32_t list = HeapAlloc(sizeof(RankingList));
  EXPECT_EQ(Call<uint32_t>(sym::RankingList_RankingList, list, result), list);
  // Only events_ is emptied here; help_ keeps its lines, unlike in the two screen helpers.
  events_.clear();
  return list;
}

// Meant for one call on a list without rows: the rows are appended but row_count is overwritten,
// so two calls with 3 would leave six rows and a count of 3. The cells of these rows hang in a
// separate cell list, not in the ranking list's own.
void RankingTest::GiveRows(uint32_t list, int32_t count) {
  const uint32_t cells = NewCellList();
  GuestContext c = Guest();
  for (int32_t i = 0; i < count; ++i) {
    PushBackWord(c, gp<GuestVector>(list + offsetof(RankingList, rows)), NewRow(cells));
  }
  Poke<int32_t>(list + offsetof(RankingList, row_count), count);
}

void RankingTest::WriteLayout(uint32_t layout, int32_t cell_count, const std::vector<TestCell>& cells) {
  GuestContext c = Guest();
  // The count is stored as given and need not match cells.size(), so a layout can announce fewer
  // or more cells than are written. Cells past the given ones keep their content, and no more than
  // kRowCells may be passed.
  Poke<int32_t>(layout, cell_count);
  for (uint32_t i = 0; i < cells.size(); ++i) {
    const TestCell& cell = cells[i];
    const uint32_t at = layout + offsetof(RowLayout, cells) + i * uint32_t(sizeof(RowCell));
    AssignChars(c, gp<GuestString>(at), String(cell.text), uint32_t(cell.text.size()));
    Poke<float>(at + offsetof(RowCell, x), cell.x);
    Poke<float>(at + offsetof(RowCell, y), cell.y);
    Poke<uint8_t>(at + offsetof(RowCell, visible), cell.visible);
    Poke<uint8_t>(at + offsetof(RowCell, takes_row_colour), cell.takes_row_colour);
    Poke<uint8_t>(at + offsetof(RowCell, alt_font), cell.alt_font);
  }
}

uint32_t RankingTest::NewLayout(int32_t cell_count, const std::vector<TestCell>& cells) {
  const uint32_t layout = Alloc(sizeof(RowLayout));
  // All the strings are built before WriteLayout assigns to them, including those of cells the
  // caller does not give. The 4 skips the cell count, and the text is a cell's first member.
  for (uint32_t i = 0; i < kRowCells; ++i) MakeEmpty(gp<GuestString>(layout + 4 + i * uint32_t(sizeof(RowCell))));
  WriteLayout(layout, cell_count, cells);
  return layout;
}

TestCell RankingTest::ReadCell(uint32_t layout, uint32_t i) {
  const uint32_t at = layout + offsetof(RowLayout, cells) + i * uint32_t(sizeof(RowCell));
  // The values follow the member order of TestCell, so what WriteLayout stored comes back in the
  // same form.
  return {ReadString(at), Peek<float>(at + offsetof(RowCell, x)), Peek<float>(at + offsetof(RowCell, y)),
          Peek<uint8_t>(at + offsetof(RowCell, visible)), Peek<uint8_t>(at + offsetof(RowCell, takes_row_colour)),
          Peek<uint8_t>(at + offsetof(RowCell, alt_font))};
}

uint32_t RankingTest::NewCellList() {
  const uint32_t list = Alloc(sizeof(TaskList));
  // An empty list's tail link points at its own head field, so linking the first cell writes the
  // head. Left at 0, that write would go to address 0.
  Poke<uint32_t>(list + offsetof(TaskList, tail_link), list + offsetof(TaskList, head));
  return list;
}

uint32_t RankingTest::NewRow(uint32_t cell_list, uint32_t font, uint32_t alt_font) {
  const uint32_t row = HeapAlloc(sizeof(RankingRow));
  // The image's constructor takes the cell list last, while this helper takes it first so that the
  // fonts can have defaults.
  EXPECT_EQ(Call<uint32_t>(sym::RankingRow_RankingRow, row, font, alt_font, cell_list), row);
  return row;
}

// Gives one flag per cell in the order of the row's vector, so a single comparison covers the
// whole row. The sense is the reverse of TestCell::visible: 1 means the cell is not shown.
std::vector<uint8_t> RankingTest::HiddenFlags(uint32_t row) {
  std::vector<uint8_t> flags;
  for (const uint32_t cell : VectorWords(row + offsetof(RankingRow, cells))) {
    flags.push_back(Peek<uint8_t>(cell + offsetof(Task, hidden)));
  }
  return flags;
}

}  // namespace orvane::main_image
