/*
 * Describes the help pages as constant data and declares the helpers that put them on screen. Each
 * page is an array of line literals, and each screen has a table joining its pages to a guest
 * record array, an exit-time destructor and a guard bit. BuildTextPagesOnce turns the literals
 * into guest records, and OpenTextPage then hands those records to a text list, so building has to
 * come first. The activation code picks pages by their position in the table, so the order of the
 * entries is tied to the item ids there.
 */
#pragma once
// The help pages the settings screens open in a text list: tables of lines
// built the first time a screen's activation runs, each under its own bit of
// the screen's guard word, and destroyed at exit. Every text is a
// zero-terminated literal of the game image: a key of the text tables on the
// kind-0 lines, a spacer's on the kind-2 ones, the closing line's text as it
// stands on the last.

#include <optional>
#include <span>

#include "generated/default/frontend/settings_screens.h"

namespace orvane::main_image {

// The source of one guest TextLineRecord: the kind is copied as it is, and the text is copied into
// the record's string when the page is built.
struct PageLineLiteral {
  uint32_t kind;
  // A symbol and not a host string, since the characters are in guest memory and are reached by
  // address.
  DataSymbol text;
};

// Ties one page's literals to the guest storage they are built into. The first three members must
// belong to the same page, or the wrong records would be built or destroyed.
struct TextPageTable {
  DataSymbol table;    // the page's TextLineRecords
  CodeSymbol destroy;  // its exit-time destructor
  // Must be a single bit that no other page of the same screen uses; a shared bit would leave the
  // second page unbuilt.
  uint32_t guard_bit;
  // Its length is used twice, as the number of records to fill and as the line count given to the
  // text list. Adding a line here therefore needs a guest table with room for it.
  std::span<const PageLineLiteral> lines;
};

// Opened by B's item 0, which edits the first word of the active layout row. The 13 lines have the
// same sequence of kinds as H's first page, which belongs to the same word, but the two are built
// from separate symbols.
inline constexpr PageLineLiteral kScreenBPage1[] = {
    {0, sym::Settings_MenuScreenB_Page1Line00},
    {2, sym::Settings_MenuScreenB_Page1Line01},
    {0, sym::Settings_MenuScreenB_Page1Line02},
    {0, sym::Settings_MenuScreenB_Page1Line03},
    {2, sym::Settings_MenuScreenB_Page1Line04},
    {0, sym::Settings_MenuScreenB_Page1Line05},
    {0, sym::Settings_MenuScreenB_Page1Line06},
    {2, sym::Settings_MenuScreenB_Page1Line07},
    {0, sym::Settings_MenuScreenB_Page1Line08},
    {0, sym::Settings_MenuScreenB_Page1Line09},
    {0, sym::Settings_MenuScreenB_Page1Line10},
    {0, sym::Settings_MenuScreenB_Page1Line11},
    {3, sym::Settings_MenuScreenB_Page1Line12},
};
// Opened by B's item 1, which edits the layout word at offset 4. It matches H's second page in
// length and kinds.
inline constexpr PageLineLiteral kScreenBPage2[] = {
    {0, sym::Settings_MenuScreenB_Page2Line00},
    {2, sym::Settings_MenuScreenB_Page2Line01},
    {0, sym::Settings_MenuScreenB_Page2Line02},
    {0, sym::Settings_MenuScreenB_Page2Line03},
    {2, sym::Settings_MenuScreenB_Page2Line04},
    {0, sym::Settings_MenuScreenB_Page2Line05},
    {0, sym::Settings_MenuScreenB_Page2Line06},
    {0, sym::Settings_MenuScreenB_Page2Line07},
    {0, sym::Settings_MenuScreenB_Page2Line08},
    {3, sym::Settings_MenuScreenB_Page2Line09},
};
// Opened by B's item 3, for the layout word at offset 24; H's fifth page serves the same word. Two
// spacers in a row separate the heading line from the one text line.
inline constexpr PageLineLiteral kScreenBPage3[] = {
    {0, sym::Settings_MenuScreenB_Page3Line00},
    {2, sym::Settings_MenuScreenB_Page3Line01},
    {2, sym::Settings_MenuScreenB_Page3Line02},
    {0, sym::Settings_MenuScreenB_Page3Line03},
    {3, sym::Settings_MenuScreenB_Page3Line04},
};
// Opened by B's item 4, for the layout word at offset 28, which H's sixth page also covers.
inline constexpr PageLineLiteral kScreenBPage4[] = {
    {0, sym::Settings_MenuScreenB_Page4Line00},
    {2, sym::Settings_MenuScreenB_Page4Line01},
    {2, sym::Settings_MenuScreenB_Page4Line02},
    {0, sym::Settings_MenuScreenB_Page4Line03},
    {3, sym::Settings_MenuScreenB_Page4Line04},
};
// Indexed by item id for items 0 and 1 and by id minus 1 for items 3 and 4, so a new entry in the
// middle would shift the later pages to the wrong items. Once all four are built, the guard word
// holds 1 + 2 + 4 + 8 = 15.
inline constexpr TextPageTable kScreenBTextPages[] = {
    {sym::Settings_MenuScreenB_TextPage1, sym::Settings_MenuScreenB_DestroyTextPage1, 1, kScreenBPage1},
    {sym::Settings_MenuScreenB_TextPage2, sym::Settings_MenuScreenB_DestroyTextPage2, 2, kScreenBPage2},
    {sym::Settings_MenuScreenB_TextPage3, sym::Settings_MenuScreenB_DestroyTextPage3, 4, kScreenBPage3},
    {sym::Settings_MenuScreenB_TextPage4, sym::Settings_MenuScreenB_DestroyTextPage4, 8, kScreenBPage4},
};

// Opened by D's item 3, which edits the record's word at offset 12. At 22 lines it is the longest
// page here, and a spacer sets off its closing line.
inline constexpr PageLineLiteral kScreenDPage1[] = {
    {0, sym::Settings_MenuScreenD_Page1Line00},
    {2, sym::Settings_MenuScreenD_Page1Line01},
    {0, sym::Settings_MenuScreenD_Page1Line02},
    {0, sym::Settings_MenuScreenD_Page1Line03},
    {2, sym::Settings_MenuScreenD_Page1Line04},
    {0, sym::Settings_MenuScreenD_Page1Line05},
    {0, sym::Settings_MenuScreenD_Page1Line06},
    {0, sym::Settings_MenuScreenD_Page1Line07},
    {2, sym::Settings_MenuScreenD_Page1Line08},
    {0, sym::Settings_MenuScreenD_Page1Line09},
    {0, sym::Settings_MenuScreenD_Page1Line10},
    {0, sym::Settings_MenuScreenD_Page1Line11},
    {0, sym::Settings_MenuScreenD_Page1Line12},
    {2, sym::Settings_MenuScreenD_Page1Line13},
    {0, sym::Settings_MenuScreenD_Page1Line14},
    {0, sym::Settings_MenuScreenD_Page1Line15},
    {0, sym::Settings_MenuScreenD_Page1Line16},
    {2, sym::Settings_MenuScreenD_Page1Line17},
    {0, sym::Settings_MenuScreenD_Page1Line18},
    {0, sym::Settings_MenuScreenD_Page1Line19},
    {2, sym::Settings_MenuScreenD_Page1Line20},
    {3, sym::Settings_MenuScreenD_Page1Line21},
};
// Opened by D's item 4, which edits the record's word at offset 16. Like the page before it, it
// has a spacer ahead of the closing line.
inline constexpr PageLineLiteral kScreenDPage2[] = {
    {0, sym::Settings_MenuScreenD_Page2Line00},
    {2, sym::Settings_MenuScreenD_Page2Line01},
    {0, sym::Settings_MenuScreenD_Page2Line02},
    {0, sym::Settings_MenuScreenD_Page2Line03},
    {0, sym::Settings_MenuScreenD_Page2Line04},
    {0, sym::Settings_MenuScreenD_Page2Line05},
    {2, sym::Settings_MenuScreenD_Page2Line06},
    {0, sym::Settings_MenuScreenD_Page2Line07},
    {0, sym::Settings_MenuScreenD_Page2Line08},
    {0, sym::Settings_MenuScreenD_Page2Line09},
    {2, sym::Settings_MenuScreenD_Page2Line10},
    {3, sym::Settings_MenuScreenD_Page2Line11},
};
// Indexed by item id minus 3, because D's items 0 to 2 have no help page. The bits can repeat
// those of B's table, since each screen has its own guard word.
inline constexpr TextPageTable kScreenDTextPages[] = {
    {sym::Settings_MenuScreenD_TextPage1, sym::Settings_MenuScreenD_DestroyTextPage1, 1, kScreenDPage1},
    {sym::Settings_MenuScreenD_TextPage2, sym::Settings_MenuScreenD_DestroyTextPage2, 2, kScreenDPage2},
};

// Opened by G's item 0, which edits the first word of the layout item chosen by the mode. The same
// 18 lines are shown whatever the mode is.
inline constexpr PageLineLiteral kScreenGPage1[] = {
    {0, sym::Settings_MenuScreenG_Page1Line00},
    {2, sym::Settings_MenuScreenG_Page1Line01},
    {0, sym::Settings_MenuScreenG_Page1Line02},
    {0, sym::Settings_MenuScreenG_Page1Line03},
    {0, sym::Settings_MenuScreenG_Page1Line04},
    {0, sym::Settings_MenuScreenG_Page1Line05},
    {2, sym::Settings_MenuScreenG_Page1Line06},
    {0, sym::Settings_MenuScreenG_Page1Line07},
    {0, sym::Settings_MenuScreenG_Page1Line08},
    {0, sym::Settings_MenuScreenG_Page1Line09},
    {0, sym::Settings_MenuScreenG_Page1Line10},
    {0, sym::Settings_MenuScreenG_Page1Line11},
    {0, sym::Settings_MenuScreenG_Page1Line12},
    {0, sym::Settings_MenuScreenG_Page1Line13},
    {0, sym::Settings_MenuScreenG_Page1Line14},
    {0, sym::Settings_MenuScreenG_Page1Line15},
    {0, sym::Settings_MenuScreenG_Page1Line16},
    {3, sym::Settings_MenuScreenG_Page1Line17},
};
// Opened by G's item 5, which edits the word 20 bytes into the chosen layout item.
inline constexpr PageLineLiteral kScreenGPage2[] = {
    {0, sym::Settings_MenuScreenG_Page2Line00},
    {2, sym::Settings_MenuScreenG_Page2Line01},
    {0, sym::Settings_MenuScreenG_Page2Line02},
    {2, sym::Settings_MenuScreenG_Page2Line03},
    {0, sym::Settings_MenuScreenG_Page2Line04},
    {0, sym::Settings_MenuScreenG_Page2Line05},
    {0, sym::Settings_MenuScreenG_Page2Line06},
    {2, sym::Settings_MenuScreenG_Page2Line07},
    {3, sym::Settings_MenuScreenG_Page2Line08},
};
// The activation names entries 0 and 1 directly for items 0 and 5, with no arithmetic on the id,
// so a reordering here must be matched there.
inline constexpr TextPageTable kScreenGTextPages[] = {
    {sym::Settings_MenuScreenG_TextPage1, sym::Settings_MenuScreenG_DestroyTextPage1, 1, kScreenGPage1},
    {sym::Settings_MenuScreenG_TextPage2, sym::Settings_MenuScreenG_DestroyTextPage2, 2, kScreenGPage2},
};

// Opened by F's item 0, which edits the first word of the active style row.
inline constexpr PageLineLiteral kScreenFPage1[] = {
    {0, sym::Settings_MenuScreenF_Page1Line00},
    {2, sym::Settings_MenuScreenF_Page1Line01},
    {0, sym::Settings_MenuScreenF_Page1Line02},
    {0, sym::Settings_MenuScreenF_Page1Line03},
    {2, sym::Settings_MenuScreenF_Page1Line04},
    {0, sym::Settings_MenuScreenF_Page1Line05},
    {0, sym::Settings_MenuScreenF_Page1Line06},
    {0, sym::Settings_MenuScreenF_Page1Line07},
    {0, sym::Settings_MenuScreenF_Page1Line08},
    {3, sym::Settings_MenuScreenF_Page1Line09},
};
// Opened by F's item 1, which edits the style word at offset 4. Its 21 lines include four spacers
// that split the text into groups.
inline constexpr PageLineLiteral kScreenFPage2[] = {
    {0, sym::Settings_MenuScreenF_Page2Line00},
    {2, sym::Settings_MenuScreenF_Page2Line01},
    {0, sym::Settings_MenuScreenF_Page2Line02},
    {0, sym::Settings_MenuScreenF_Page2Line03},
    {0, sym::Settings_MenuScreenF_Page2Line04},
    {2, sym::Settings_MenuScreenF_Page2Line05},
    {0, sym::Settings_MenuScreenF_Page2Line06},
    {0, sym::Settings_MenuScreenF_Page2Line07},
    {0, sym::Settings_MenuScreenF_Page2Line08},
    {0, sym::Settings_MenuScreenF_Page2Line09},
    {2, sym::Settings_MenuScreenF_Page2Line10},
    {0, sym::Settings_MenuScreenF_Page2Line11},
    {0, sym::Settings_MenuScreenF_Page2Line12},
    {0, sym::Settings_MenuScreenF_Page2Line13},
    {0, sym::Settings_MenuScreenF_Page2Line14},
    {2, sym::Settings_MenuScreenF_Page2Line15},
    {0, sym::Settings_MenuScreenF_Page2Line16},
    {0, sym::Settings_MenuScreenF_Page2Line17},
    {0, sym::Settings_MenuScreenF_Page2Line18},
    {0, sym::Settings_MenuScreenF_Page2Line19},
    {3, sym::Settings_MenuScreenF_Page2Line20},
};
// Opened by F's item 3, which edits the style word at offset 16. Unlike the other pages, it starts
// with two text lines before its first spacer.
inline constexpr PageLineLiteral kScreenFPage3[] = {
    {0, sym::Settings_MenuScreenF_Page3Line00},
    {0, sym::Settings_MenuScreenF_Page3Line01},
    {2, sym::Settings_MenuScreenF_Page3Line02},
    {0, sym::Settings_MenuScreenF_Page3Line03},
    {0, sym::Settings_MenuScreenF_Page3Line04},
    {3, sym::Settings_MenuScreenF_Page3Line05},
};
// Items 0 and 1 use their id as the index, while item 3 is given entry 2 explicitly because item 2
// has no page. With all three built the guard word holds 7.
inline constexpr TextPageTable kScreenFTextPages[] = {
    {sym::Settings_MenuScreenF_TextPage1, sym::Settings_MenuScreenF_DestroyTextPage1, 1, kScreenFPage1},
    {sym::Settings_MenuScreenF_TextPage2, sym::Settings_MenuScreenF_DestroyTextPage2, 2, kScreenFPage2},
    {sym::Settings_MenuScreenF_TextPage3, sym::Settings_MenuScreenF_DestroyTextPage3, 4, kScreenFPage3},
};

// Opened by H's item 0, for the first word of the active layout row. H has its own records for it,
// so B and H can each build and destroy their page independently.
inline constexpr PageLineLiteral kScreenHPage1[] = {
    {0, sym::Settings_MenuScreenH_Page1Line00},
    {2, sym::Settings_MenuScreenH_Page1Line01},
    {0, sym::Settings_MenuScreenH_Page1Line02},
    {0, sym::Settings_MenuScreenH_Page1Line03},
    {2, sym::Settings_MenuScreenH_Page1Line04},
    {0, sym::Settings_MenuScreenH_Page1Line05},
    {0, sym::Settings_MenuScreenH_Page1Line06},
    {2, sym::Settings_MenuScreenH_Page1Line07},
    {0, sym::Settings_MenuScreenH_Page1Line08},
    {0, sym::Settings_MenuScreenH_Page1Line09},
    {0, sym::Settings_MenuScreenH_Page1Line10},
    {0, sym::Settings_MenuScreenH_Page1Line11},
    {3, sym::Settings_MenuScreenH_Page1Line12},
};
// Opened by H's item 1, for the layout word at offset 4.
inline constexpr PageLineLiteral kScreenHPage2[] = {
    {0, sym::Settings_MenuScreenH_Page2Line00},
    {2, sym::Settings_MenuScreenH_Page2Line01},
    {0, sym::Settings_MenuScreenH_Page2Line02},
    {0, sym::Settings_MenuScreenH_Page2Line03},
    {2, sym::Settings_MenuScreenH_Page2Line04},
    {0, sym::Settings_MenuScreenH_Page2Line05},
    {0, sym::Settings_MenuScreenH_Page2Line06},
    {0, sym::Settings_MenuScreenH_Page2Line07},
    {0, sym::Settings_MenuScreenH_Page2Line08},
    {3, sym::Settings_MenuScreenH_Page2Line09},
};
// Opened by H's item 2. That item edits the layout word at offset 20, so the page order follows
// the items and not the storage order of the row.
inline constexpr PageLineLiteral kScreenHPage3[] = {
    {0, sym::Settings_MenuScreenH_Page3Line00},
    {2, sym::Settings_MenuScreenH_Page3Line01},
    {0, sym::Settings_MenuScreenH_Page3Line02},
    {0, sym::Settings_MenuScreenH_Page3Line03},
    {0, sym::Settings_MenuScreenH_Page3Line04},
    {2, sym::Settings_MenuScreenH_Page3Line05},
    {0, sym::Settings_MenuScreenH_Page3Line06},
    {0, sym::Settings_MenuScreenH_Page3Line07},
    {0, sym::Settings_MenuScreenH_Page3Line08},
    {2, sym::Settings_MenuScreenH_Page3Line09},
    {0, sym::Settings_MenuScreenH_Page3Line10},
    {0, sym::Settings_MenuScreenH_Page3Line11},
    {0, sym::Settings_MenuScreenH_Page3Line12},
    {2, sym::Settings_MenuScreenH_Page3Line13},
    {0, sym::Settings_MenuScreenH_Page3Line14},
    {0, sym::Settings_MenuScreenH_Page3Line15},
    {0, sym::Settings_MenuScreenH_Page3Line16},
    {3, sym::Settings_MenuScreenH_Page3Line17},
};
// Opened by H's item 5, which edits the layout word at offset 8. Items 3 and 4 come before it
// without a page, which is why this is the fourth page and not the sixth.
inline constexpr PageLineLiteral kScreenHPage4[] = {
    {0, sym::Settings_MenuScreenH_Page4Line00},
    {2, sym::Settings_MenuScreenH_Page4Line01},
    {0, sym::Settings_MenuScreenH_Page4Line02},
    {0, sym::Settings_MenuScreenH_Page4Line03},
    {2, sym::Settings_MenuScreenH_Page4Line04},
    {0, sym::Settings_MenuScreenH_Page4Line05},
    {0, sym::Settings_MenuScreenH_Page4Line06},
    {0, sym::Settings_MenuScreenH_Page4Line07},
    {0, sym::Settings_MenuScreenH_Page4Line08},
    {0, sym::Settings_MenuScreenH_Page4Line09},
    {2, sym::Settings_MenuScreenH_Page4Line10},
    {0, sym::Settings_MenuScreenH_Page4Line11},
    {0, sym::Settings_MenuScreenH_Page4Line12},
    {3, sym::Settings_MenuScreenH_Page4Line13},
};
// Opened by H's item 7, for the layout word at offset 24.
inline constexpr PageLineLiteral kScreenHPage5[] = {
    {0, sym::Settings_MenuScreenH_Page5Line00},
    {2, sym::Settings_MenuScreenH_Page5Line01},
    {2, sym::Settings_MenuScreenH_Page5Line02},
    {0, sym::Settings_MenuScreenH_Page5Line03},
    {3, sym::Settings_MenuScreenH_Page5Line04},
};
// Opened by H's item 8, for the layout word at offset 28. It has the same five kinds of line as
// the page before it, but its own texts.
inline constexpr PageLineLiteral kScreenHPage6[] = {
    {0, sym::Settings_MenuScreenH_Page6Line00},
    {2, sym::Settings_MenuScreenH_Page6Line01},
    {2, sym::Settings_MenuScreenH_Page6Line02},
    {0, sym::Settings_MenuScreenH_Page6Line03},
    {3, sym::Settings_MenuScreenH_Page6Line04},
};
// Three index rules meet here: items 0 to 2 use their id, item 5 uses entry 3, and items 7 and 8
// use the id minus 3, giving entries 4 and 5. Inserting or moving a page means changing all the
// affected cases in H's activation. The six bits add up to 63 when everything is built.
inline constexpr TextPageTable kScreenHTextPages[] = {
    {sym::Settings_MenuScreenH_TextPage1, sym::Settings_MenuScreenH_DestroyTextPage1, 1, kScreenHPage1},
    {sym::Settings_MenuScreenH_TextPage2, sym::Settings_MenuScreenH_DestroyTextPage2, 2, kScreenHPage2},
    {sym::Settings_MenuScreenH_TextPage3, sym::Settings_MenuScreenH_DestroyTextPage3, 4, kScreenHPage3},
    {sym::Settings_MenuScreenH_TextPage4, sym::Settings_MenuScreenH_DestroyTextPage4, 8, kScreenHPage4},
    {sym::Settings_MenuScreenH_TextPage5, sym::Settings_MenuScreenH_DestroyTextPage5, 16, kScreenHPage5},
    {sym::Settings_MenuScreenH_TextPage6, sym::Settings_MenuScreenH_DestroyTextPage6, 32, kScreenHPage6},
};

// The argument of an activation after a cancel.
inline constexpr int32_t kActivationCancelled = -1;

// The pages not yet built, each under its bit of the guard word, with its
// destructor registered at exit.
void BuildTextPagesOnce(GuestContext& c, DataSymbol guard, std::span<const TextPageTable> pages);
// A child task appended to the screen's first task list.
void AppendChild(gp<ContainerScreen> screen, uint32_t child);
// A text list on the page, reporting to the screen's result word, as the
// screen's child.
void OpenTextPage(GuestContext& c, gp<ContainerScreen> screen, const TextPageTable& page);
// A text of the text tables: its key and section, zero-terminated literals.
struct TextKey {
  // Key and section are turned into two guest strings and looked up together, so both must name
  // literals that belong to the same text. Swapping them would compile, as the two members have
  // the same type.
  DataSymbol key;
  DataSymbol section;
};

// A message panel showing the text as the screen's child; the screen waits
// for it. Without memory for the panel nothing opens.
void OpenMessagePanel(GuestContext& c, gp<ContainerScreen> screen, const TextKey& message);
// What every activation does first: the selected item, taken through the
// checked access, and the activation hook. The chosen id (-1 after a
// cancel), or nothing when the selection lies outside the items.
std::optional<int32_t> TakeSelectedItem(GuestContext& c, gp<ContainerScreen> screen, int32_t argument);
// The id reported to the opener, when it gave a word for it.
void ReportActivation(gp<ContainerScreen> screen, int32_t id);

}  // namespace orvane::main_image
