// The row fill of the ranking screens: every entry's texts written into its
// layout, the layout applied to the entry's row, and the listed rows
// collected in display order. The local screen lists the saved slots of
// its kind, the online screen the entries of the page it read.
//
// Saved slots and leaderboard rows come from outside: a kind, variant or
// code index without a text gives an empty text, and the texts stored in a
// record are read within their fields.

#include <array>
#include <cstring>

#include "generated/default/frontend/ranking_screens.h"
#include "generated/default/frontend/text_lookup.h"
#include "generated/default/text/wide_text.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {
namespace {

// Turns score records into the rows of two ranking tables. Both fill routines take an entry's
// layout from the shared RankingList, write the columns into its cells and mark them visible, then
// pass it to ListRow, which applies a copy to the row and lists the row. The local path visits
// every saved slot and reaches its formatter through the virtual table, while the online path
// walks row_count entries and formats them in place. The list has to be cleared before either
// loop, because ListRow only appends.
constexpr uint32_t kPageRows = 6;

// Indexed by the record's kind, so the order has to follow the kind numbers 0 to 7.
constexpr std::array<DataSymbol, 8> kKindKeys = {
    sym::LocalRankingScreen_KindKey0, sym::LocalRankingScreen_KindKey1, sym::LocalRankingScreen_KindKey2,
    sym::LocalRankingScreen_KindKey3, sym::LocalRankingScreen_KindKey4, sym::LocalRankingScreen_KindKey5,
    sym::LocalRankingScreen_KindKey6, sym::LocalRankingScreen_KindKey7};
constexpr std::array<DataSymbol, 4> kLocalMarkKeys = {sym::LocalRankingScreen_MarkKey0, sym::LocalRankingScreen_MarkKey1,
                                                      sym::LocalRankingScreen_MarkKey2, sym::LocalRankingScreen_MarkKey3};
constexpr std::array<DataSymbol, 4> kOnlineMarkKeys = {
    sym::OnlineRankingScreen_MarkKey0, sym::OnlineRankingScreen_MarkKey1, sym::OnlineRankingScreen_MarkKey2,
    sym::OnlineRankingScreen_MarkKey3};
// Used for every kind but 4 and 5, with section 0. Those two kinds take the second table, which
// has a section of its own.
constexpr std::array<DataSymbol, 3> kVariantKeysA = {sym::LocalRankingScreen_VariantKeyA0,
                                                     sym::LocalRankingScreen_VariantKeyA1,
                                                     sym::LocalRankingScreen_VariantKeyA2};
constexpr std::array<DataSymbol, 3> kVariantKeysB = {sym::LocalRankingScreen_VariantKeyB0,
                                                     sym::LocalRankingScreen_VariantKeyB1,
                                                     sym::LocalRankingScreen_VariantKeyB2};
constexpr std::array<DataSymbol, 2> kCodeTexts = {sym::RankingScreen_CodeText0, sym::RankingScreen_CodeText1};
constexpr uint32_t kCodeTextLength = 3;

// The address of the cell is used directly as that of its text, so the string has to stay the
// first member of RowCell.
gp<GuestString> CellText(gp<RowLayout> layout, uint32_t i) {
  return layout.at<GuestString>(offsetof(RowLayout, cells) + i * uint32_t(sizeof(RowCell)));
}

void Show(gp<RowLayout> layout, uint32_t i) { layout->cells[i].visible = 1; }
void ClearText(GuestContext& c, gp<GuestString> text) { AssignChars(c, text, TextOf(text), 0); }

// A zero-terminated text of the image, or of a record, read within `room`.
void AssignBounded(GuestContext& c, gp<GuestString> text, uint32_t chars, uint32_t room) {
  // The length ends at the terminator or at `room`, whichever comes first. A field filled to its
  // last byte without a terminator is taken whole, and nothing behind it is read.
  AssignChars(c, text, chars, uint32_t(strnlen(reinterpret_cast<const char*>(HostOf(chars)), room)));
}
void AppendChars(GuestContext& c, gp<GuestString> text, uint32_t chars, uint32_t count) {
  c.Call(sym::std_string_append_chars, text, chars, count);
}
void AppendNumber(GuestContext& c, gp<GuestString> text, uint64_t value, int32_t width, int32_t zero_fill) {
  // The number is built in a temporary string, since `text` may already hold characters that have
  // to stay in front of it.
  StackFrame frame(c.ctx, c.base, kFrameStringSize);
  const gp<GuestString> number = frame.Alloc<GuestString>();
  MakeEmpty(number);
  c.Call(sym::IntToText, number, value, width, zero_fill);
  AppendChars(c, text, TextOf(number), number->size);
  // The frame gives back only stack space, so heap memory the string may own has to be released
  // before it ends.
  ReleaseString(c, number);
}
void SetNumber(GuestContext& c, gp<GuestString> text, uint64_t value, int32_t width) {
  // AppendNumber only adds, so without this a refill would put the new digits behind the old ones.
  ClearText(c, text);
  AppendNumber(c, text, value, width, 0);
}

// The text under the key of a table entry; an index without an entry
// gives an empty text.
template <size_t N>
void SetKeyText(GuestContext& c, gp<GuestString> text, const std::array<DataSymbol, N>& keys, uint32_t index,
                uint32_t section) {
  // Clearing comes before the range check, so a bad index also removes the text of an earlier
  // fill.
  ClearText(c, text);
  if (index >= N) return;
  LookUpTextInto(c, text, c.Address(keys[index]), section);
}
void SetCodeText(GuestContext& c, gp<GuestString> text, uint32_t code_select) {
  ClearText(c, text);
  if (code_select < kCodeTexts.size()) AssignBounded(c, text, c.Address(kCodeTexts[code_select]), kCodeTextLength);
}

// The progress column: the step p + 1, with its sub-step from 2 up, or past
// the steps a fixed text that some variants replace.
void SetProgressText(GuestContext& c, gp<GuestString> text, uint32_t p, uint32_t s, int32_t variant, int32_t kind) {
  ClearText(c, text);
  // p counts from 0 and is shown one higher. With p = 2, s = 0 gives the prefix and 3; s = 1 gives
  // the short prefix, 3 and the infix with no sub-step; s = 3 adds a 3 after the infix.
  if (p < 5) {
    if (s == 0) {
      // The character counts here and below are written out, not measured, so a text of another
      // length needs its count changed too.
      AppendChars(c, text, c.Address(sym::RankingScreen_ProgressPrefix), 5);
      AppendNumber(c, text, p + 1, 1, 1);
      return;
    }
    AppendChars(c, text, c.Address(sym::RankingScreen_ProgressShortPrefix), 1);
    AppendNumber(c, text, p + 1, 1, 1);
    AppendChars(c, text, c.Address(sym::RankingScreen_ProgressInfix), 4);
    if (s >= 2) AppendNumber(c, text, s, 0, 1);
    return;
  }
  // From p = 5 on, s matters only for variant 2: kinds 4 and 5 replace the text at s = 2, the
  // other kinds at s = 1 and s = 3. Variant 2 with kind 4 and s = 3 still gets the fixed text.
  if (variant == 2 && (kind == 4 || kind == 5) && s == 2) {
    AppendChars(c, text, c.Address(sym::RankingScreen_ProgressFirstReplacement), 8);
  } else if (variant == 2 && kind != 4 && kind != 5 && s == 1) {
    AppendChars(c, text, c.Address(sym::RankingScreen_ProgressShortReplacement), 6);
  } else if (variant == 2 && kind != 4 && kind != 5 && s == 3) {
    AppendChars(c, text, c.Address(sym::RankingScreen_ProgressSecondReplacement), 8);
  } else {
    AppendChars(c, text, c.Address(sym::RankingScreen_ProgressText), 3);
  }
}

// The mask keeps the result within 0 to 3 even when the subtraction wraps, so it always fits the
// four mark keys: first 1 and second 1 give -1, which becomes 3.
uint32_t MarkValue(uint8_t first, uint8_t second) { return (uint32_t(first) - 2 * uint32_t(second)) & 3; }

// Applies a copy of the layout to the row, hides its cells for the page
// refresh and lists it.
void ListRow(GuestContext& c, gp<RankingList> list, gp<RankingRow> row, gp<RowLayout> layout) {
  row->row_colour = kRowNormal;
  row->fixed_colour = kRowNormal;
  StackFrame frame(c.ctx, c.base, sizeof(RowLayout));
  const gp<RowLayout> copy = frame.Alloc<RowLayout>();
  RowLayoutCopy(c, copy, layout);
  ApplyRowLayout(c, row, copy);
  HideRowCells(c, row);
  // The list keeps only the row's address, so the row has to outlive its place in the list.
  PushBackWord(c, RowsOf(list), row.address());
}

}  // namespace

// Writes cells 1 to 4 and 6 to 11 from one record. Each index is checked before it selects a text,
// and one out of range leaves its cell shown but empty.
void FormatLocalRankingRecord(GuestContext& c, gp<LocalRankingScreen> screen, gp<LocalRankingRecord> record,
                              gp<RowLayout> layout) {
  const int32_t kind = record->kind;
  SetKeyText(c, CellText(layout, 1), kKindKeys, uint32_t(kind), c.Address(sym::LocalRankingScreen_KindSection));
  // The kind column is switched on only when the list can mix kinds; its text is written either
  // way.
  if (screen->kind_filter == -1 || screen->all_kinds) Show(layout, 1);

  SetNumber(c, CellText(layout, 2), uint64_t(record->score.get()), 11);
  Show(layout, 2);

  // Only 0 and 1 name a pair: another index reads no pair and gives no text.
  const uint32_t m = record->mark_select;
  // A mark_select of 2 or more yields 4, one past the last key, which SetKeyText turns into an
  // empty text.
  const uint32_t mark = m < 2 ? MarkValue(record->mark_pairs[m][0], record->mark_pairs[m][1]) : kLocalMarkKeys.size();
  SetKeyText(c, CellText(layout, 3), kLocalMarkKeys, mark, c.Address(sym::LocalRankingScreen_MarkSection));
  Show(layout, 3);

  AssignBounded(c, CellText(layout, 4), record.address() + offsetof(LocalRankingRecord, gamer_tag),
                sizeof(LocalRankingRecord::gamer_tag));
  Show(layout, 4);

  const gp<GuestString> time = CellText(layout, 6);
  ClearText(c, time);
  constexpr std::array<uint32_t, 6> kTimeFields = {0, 1, 3, 4, 5, 6};  // the day of week is skipped
  for (uint32_t i = 0; i < kTimeFields.size(); ++i) {
    // Six numbers need five separators of one character each: separator i - 1 goes in front of
    // number i, and the first number has none.
    if (i > 0) AppendChars(c, time, c.Address(sym::LocalRankingScreen_TimeSeparators) + (i - 1), 1);
    AppendNumber(c, time, record->time[kTimeFields[i]].get(), 2, 1);
  }
  Show(layout, 6);

  if (kind == 4 || kind == 5) {
    SetKeyText(c, CellText(layout, 7), kVariantKeysB, record->variant, c.Address(sym::LocalRankingScreen_VariantSection));
  } else {
    SetKeyText(c, CellText(layout, 7), kVariantKeysA, record->variant, 0);
  }
  Show(layout, 7);

  SetProgressText(c, CellText(layout, 8), record->progress, record->progress_sub, record->variant, kind);
  Show(layout, 8);

  const uint32_t code = record->code_select;
  SetCodeText(c, CellText(layout, 9), code);
  Show(layout, 9);
  ClearText(c, CellText(layout, 10));
  if (code < 2) {
    // Each code takes four bytes, so code 1 starts at byte 4. The bound of 4 keeps an unterminated
    // first code from running into the second.
    AssignBounded(c, CellText(layout, 10), record.address() + offsetof(LocalRankingRecord, codes) + 4 * code, 4);
  }
  Show(layout, 10);

  AssignChars(c, CellText(layout, 11), c.Address(sym::LocalRankingScreen_CountPrefix), 13);
  AppendNumber(c, CellText(layout, 11), record->count, 0, 1);
  Show(layout, 11);

  // Cell 12 holds the empty or unreadable note. A slot that had one in an earlier fill would
  // otherwise still show it beside its record.
  layout->cells[12].visible = 0;
}

void FillLocalRankingRows(GuestContext& c, gp<LocalRankingScreen> screen) {
  const gp<RankingList> list = screen.at<RankingList>();
  list->page_size = int32_t(kPageRows);
  for (be<int32_t>& position : screen->display_order) position = -1;
  xrt::containers::ClearVector(c, RowsOf(list));

  int32_t n = 0;
  for (uint32_t i = 0; i < kLocalRankingSlots; ++i) {
    const gp<RowLayout> layout = RowLayoutAt(c, LayoutsOf(list), int32_t(i));
    const gp<LocalRankingRecord> record =
        screen.at<LocalRankingRecord>(offsetof(LocalRankingScreen, records) + i * uint32_t(sizeof(LocalRankingRecord)));
    // States 0 and -1 get a fixed note in cell 12 and never reach the formatter, so their other
    // fields are not turned into text.
    if (record->entry_state == 0) {
      AssignChars(c, CellText(layout, 12), c.Address(sym::LocalRankingScreen_EmptySlotText), 7);
      Show(layout, 12);
    } else if (record->entry_state == -1) {
      AssignChars(c, CellText(layout, 12), c.Address(sym::LocalRankingScreen_UnreadableSlotText), 11);
      Show(layout, 12);
    } else {
      c.CallVirtual(screen, kLocalSlotFormatRecord, record, layout);
    }

    // The filter also applies to slots without a usable record, by the kind stored in them.
    const bool listed = screen->kind_filter == -1 || record->kind == screen->kind_filter || screen->all_kinds != 0;
    // A slot whose row could not be made is left out.
    const gp<RankingRow> row(screen->row_slots[i].get());
    if (!listed || !row) continue;
    ListRow(c, list, row, layout);
    // Maps the display position back to the slot: if only slots 1 and 3 are listed, the order
    // starts 1, 3 and the rest stays -1.
    screen->display_order[n] = int32_t(i);
    ++n;
  }
  list->row_count = n;
  // Two listed rows shrink the page from 6 to 2; with six or more it stays 6.
  if (n < list->page_size) list->page_size = n;
}

void FillOnlineRankingRows(GuestContext& c, gp<OnlineRankingScreen> screen) {
  const gp<RankingList> list = screen.at<RankingList>();
  list->page_size = int32_t(kPageRows);
  xrt::containers::ClearVector(c, RowsOf(list));
  const gp<GuestVector> records = screen.at<GuestVector>(offsetof(OnlineRankingScreen, records));

  for (int32_t i = 0; i < list->row_count; ++i) {
    const gp<RowLayout> layout = RowLayoutAt(c, LayoutsOf(list), i);
    // row_count can be larger than the number of records read, so this check has to come before
    // the entry's address is used.
    if (uint32_t(i) >= VectorCount(records, sizeof(ListItemRecord))) continue;
    const gp<ListItemRecord> entry(records->first + uint32_t(i) * uint32_t(sizeof(ListItemRecord)));

    SetNumber(c, CellText(layout, 0), entry->rank, 5);
    Show(layout, 0);
    SetNumber(c, CellText(layout, 1), entry->score, 11);
    Show(layout, 1);
    SetKeyText(c, CellText(layout, 2), kOnlineMarkKeys, MarkValue(entry->mark_first, entry->mark_second),
               c.Address(sym::OnlineRankingScreen_MarkSection));
    Show(layout, 2);
    AssignString(c, CellText(layout, 3), entry.at<GuestString>(offsetof(ListItemRecord, gamer_tag)));
    Show(layout, 3);
    ClearText(c, CellText(layout, 4));
    if (entry->has_data) {
      LookUpTextInto(c, CellText(layout, 4), c.Address(sym::OnlineRankingScreen_FlagKey),
                     c.Address(sym::OnlineRankingScreen_FlagSection));
    }
    Show(layout, 4);
    // The view's first choice and mode serve as variant and kind here, where the local screen
    // takes both from the record.
    SetProgressText(c, CellText(layout, 6), entry->progress, entry->progress_sub, screen->view.first_choice,
                    screen->view.mode);
    Show(layout, 6);
    SetCodeText(c, CellText(layout, 7), entry->code_select);
    Show(layout, 7);
    AssignBounded(c, CellText(layout, 8), entry.address() + offsetof(ListItemRecord, code), sizeof(ListItemRecord::code));
    Show(layout, 8);
    layout->cells[9].visible = 0;

    const gp<RankingRow> row(screen->row_slots[i].get());
    if (row) ListRow(c, list, row, layout);
  }
  // row_count bounds the loop above, so it may be replaced only after the loop has ended.
  list->row_count = int32_t(RowSlotCount(list));
}

XRT_GUEST_ROUTINE(sym::LocalRankingScreen_FormatRecord, FormatLocalRankingRecord);
XRT_GUEST_ROUTINE(sym::LocalRankingScreen_FillRows, FillLocalRankingRows);
XRT_GUEST_ROUTINE(sym::OnlineRankingScreen_FillRows, FillOnlineRankingRows);

}  // namespace orvane::main_image
