/*
 * Supplies the content of the settings screens as constant tables, one group for each screen. An
 * item row joins a caption to an entry number and, through its last field, to one of the group's
 * choice arrays by index, or to kNoChoices. The third number after the caption tells the rows
 * apart: 3 comes with a choice array, 1 with a numeric range in the sixth and seventh numbers, and
 * 0 with neither. List records repeat the entry number in their first field, and rows numbered
 * -199 have no record. Numbers, indices and array order therefore have to be changed together.
 */
#pragma once
// The settings screens' definitions: for each screen its name, its choice
// arrays in the order they are built, its entries and the list records of
// its entry numbers, with the literals of the game image they take.

#include <span>

#include "generated/default/frontend/menu_rows.h"

namespace orvane::main_image {

// Screen A.
inline constexpr Literal kScreenAName = Chars(sym::Settings_MenuScreenA_Name, 23);
// Index 0 in the screen's choice arrays, taken by entry 0. Its eight texts are as many as the
// layout slots, and the style slots, of the settings record in screen_settings.h.
inline constexpr Literal kScreenAChoicesA1[] = {
    Chars(sym::Settings_MenuScreenA_ChoiceA1_00, 9),
    Chars(sym::Settings_MenuScreenA_ChoiceA1_01, 9),
    Chars(sym::Settings_MenuScreenA_ChoiceA1_02, 9),
    Chars(sym::Settings_MenuScreenA_ChoiceA1_03, 9),
    Chars(sym::Settings_MenuScreenA_ChoiceA1_04, 9),
    Chars(sym::Settings_MenuScreenA_ChoiceA1_05, 9),
    Chars(sym::Settings_MenuScreenA_ChoiceA1_06, 9),
    Chars(sym::Settings_MenuScreenA_ChoiceA1_07, 9),
};
// Index 1, taken by entry 1, again with eight texts. The first six carry a count beside the symbol
// through Chars and the last two come through Whole without one; both forms yield a Literal, so
// one array can mix them.
inline constexpr Literal kScreenAChoicesA2[] = {
    Chars(sym::Settings_MenuScreenA_ChoiceA2_00, 9),
    Chars(sym::Settings_MenuScreenA_ChoiceA2_01, 9),
    Chars(sym::Settings_MenuScreenA_ChoiceA2_02, 9),
    Chars(sym::Settings_MenuScreenA_ChoiceA2_03, 9),
    Chars(sym::Settings_MenuScreenA_ChoiceA2_04, 9),
    Chars(sym::Settings_MenuScreenA_ChoiceA2_05, 9),
    Whole(sym::Settings_MenuScreenA_ChoiceA2_06),
    Whole(sym::Settings_MenuScreenA_ChoiceA2_07),
};
// The position in this table is the index that an item row's last field names, so a new array
// belongs at the end unless the rows are renumbered. Each span takes its length from its array, so
// a text added to A1 or A2 is counted without a change here.
inline constexpr std::span<const Literal> kScreenAChoiceArrays[] = {kScreenAChoicesA1, kScreenAChoicesA2};
// Entries 0 and 1 take choice arrays 0 and 1; the other rows have no choices. The -199 row at
// position 3 shifts what follows: entry 3 sits at position 4 and entry 5 at position 6. An entry
// is thus known by its number and not by its place in the table.
inline constexpr ItemDefinition kScreenAItems[] = {
    {Whole(sym::Settings_MenuScreenA_Caption00), 0, 8, 3, 0, 0, 0, 0, 0},
    {Whole(sym::Settings_MenuScreenA_Caption01), 1, 8, 3, 0, 0, 0, 0, 1},
    {Whole(sym::Settings_MenuScreenA_Caption02), 2, 0, 0, 0, 0, 0, 0, kNoChoices},
    {Whole(sym::Settings_MenuScreenA_Caption03), -199, 0, 0, 24, 0, 0, 0, kNoChoices},
    {Whole(sym::Settings_MenuScreenA_Caption04), 3, 0, 0, 0, 0, 0, 0, kNoChoices},
    {Whole(sym::Settings_MenuScreenA_Caption05), 4, 0, 0, 0, 0, 0, 0, kNoChoices},
    {Whole(sym::Settings_MenuScreenA_Caption06), 5, 0, 0, 0, 0, 0, 0, kNoChoices},
};
// Six records for seven items, since the -199 row has none. The same position does not reach
// matching rows in both tables: the record at position 3 belongs to the item at position 4.
inline constexpr ListDefinition kScreenALists[] = {
    {0, TextKeys(Whole(sym::Settings_MenuScreenA_ListText0a)), PartNames(Whole(sym::Settings_MenuScreenA_ListRow0a))},
    {1, TextKeys(Whole(sym::Settings_MenuScreenA_ListText1a)), PartNames(Whole(sym::Settings_MenuScreenA_ListRow1a))},
    {2, TextKeys(Whole(sym::Settings_MenuScreenA_ListText2a)), PartNames(Whole(sym::Settings_MenuScreenA_ListRow2a))},
    {3, TextKeys(Whole(sym::Settings_MenuScreenA_ListText3a)), PartNames(Whole(sym::Settings_MenuScreenA_ListRow3a))},
    {4, TextKeys(Whole(sym::Settings_MenuScreenA_ListText4a)), PartNames(Whole(sym::Settings_MenuScreenA_ListRow4a))},
    {5, TextKeys(Whole(sym::Settings_MenuScreenA_ListText5a)), PartNames(Whole(sym::Settings_MenuScreenA_ListRow5a))},
};

// Screen B.
inline constexpr Literal kScreenBName = Chars(sym::Settings_MenuScreenB_Name, 23);
// Seventeen texts, shared by entries 0 and 1, so adding, removing or moving one changes both.
// Index 8, which both rows carry in their fourth and fifth numbers, is the middle of 0 to 16.
inline constexpr Literal kScreenBChoicesB1[] = {
    Chars(sym::Settings_MenuScreenB_ChoiceB1_00, 7),
    Chars(sym::Settings_MenuScreenB_ChoiceB1_01, 11),
    Chars(sym::Settings_MenuScreenB_ChoiceB1_02, 7),
    Chars(sym::Settings_MenuScreenB_ChoiceB1_03, 10),
    Chars(sym::Settings_MenuScreenB_ChoiceB1_04, 7),
    Chars(sym::Settings_MenuScreenB_ChoiceB1_05, 11),
    Chars(sym::Settings_MenuScreenB_ChoiceB1_06, 7),
    Chars(sym::Settings_MenuScreenB_ChoiceB1_07, 10),
    Chars(sym::Settings_MenuScreenB_ChoiceB1_08, 7),
    Chars(sym::Settings_MenuScreenB_ChoiceB1_09, 11),
    Chars(sym::Settings_MenuScreenB_ChoiceB1_10, 7),
    Chars(sym::Settings_MenuScreenB_ChoiceB1_11, 10),
    Chars(sym::Settings_MenuScreenB_ChoiceB1_12, 7),
    Chars(sym::Settings_MenuScreenB_ChoiceB1_13, 11),
    Whole(sym::Settings_MenuScreenB_ChoiceB1_14),
    Whole(sym::Settings_MenuScreenB_ChoiceB1_15),
    Whole(sym::Settings_MenuScreenB_ChoiceB1_16),
};
// Thirteen texts, taken by entry 5 alone. The row gives no numbers of its own for the length, so
// the array can grow without a change there.
inline constexpr Literal kScreenBChoicesB2[] = {
    Whole(sym::Settings_MenuScreenB_ChoiceB2_00),
    Whole(sym::Settings_MenuScreenB_ChoiceB2_01),
    Whole(sym::Settings_MenuScreenB_ChoiceB2_02),
    Whole(sym::Settings_MenuScreenB_ChoiceB2_03),
    Whole(sym::Settings_MenuScreenB_ChoiceB2_04),
    Whole(sym::Settings_MenuScreenB_ChoiceB2_05),
    Whole(sym::Settings_MenuScreenB_ChoiceB2_06),
    Whole(sym::Settings_MenuScreenB_ChoiceB2_07),
    Whole(sym::Settings_MenuScreenB_ChoiceB2_08),
    Whole(sym::Settings_MenuScreenB_ChoiceB2_09),
    Whole(sym::Settings_MenuScreenB_ChoiceB2_10),
    Whole(sym::Settings_MenuScreenB_ChoiceB2_11),
    Whole(sym::Settings_MenuScreenB_ChoiceB2_12),
};
// B1 is index 0 and serves two rows, B2 is index 1 and serves one. Swapping them would give
// entries 0 and 1 the thirteen texts of B2 and entry 5 the seventeen of B1.
inline constexpr std::span<const Literal> kScreenBChoiceArrays[] = {kScreenBChoicesB1, kScreenBChoicesB2};
// Entries 0 and 1 share array 0; their sixth and seventh numbers, 17 and 16, equal its length and
// its last index, so look at them when B1 changes. Entries 2 to 4 are numeric. The bounds of
// entries 3 and 4, -320 to 320 and -256 to 256, are the ones screen_settings.h states for offset_x
// and offset_y of a layout, and should stay in step with them.
inline constexpr ItemDefinition kScreenBItems[] = {
    {Whole(sym::Settings_MenuScreenB_Caption00), 0, 8, 3, 8, 8, 17, 16, 0},
    {Whole(sym::Settings_MenuScreenB_Caption01), 1, 8, 3, 8, 8, 17, 16, 0},
    {Whole(sym::Settings_MenuScreenB_Caption02), 2, 0, 1, 0, 0, -120, 240, kNoChoices},
    {Whole(sym::Settings_MenuScreenB_Caption03), 3, 8, 1, 0, 0, -320, 320, kNoChoices},
    {Whole(sym::Settings_MenuScreenB_Caption04), 4, 8, 1, 0, 0, -256, 256, kNoChoices},
    {Whole(sym::Settings_MenuScreenB_Caption05), 5, 0, 3, 0, 0, 0, 0, 1},
    {Whole(sym::Settings_MenuScreenB_Caption06), -199, 0, 0, 24, 0, 0, 0, kNoChoices},
    {Whole(sym::Settings_MenuScreenB_Caption07), 6, 0, 0, 0, 0, 0, 0, kNoChoices},
    {Whole(sym::Settings_MenuScreenB_Caption08), 7, 0, 0, 0, 0, 0, 0, kNoChoices},
    {Whole(sym::Settings_MenuScreenB_Caption09), 8, 0, 0, 0, 0, 0, 0, kNoChoices},
};
// Nine records for the numbers 0 to 8. Up to 5 the positions agree with the item table; from 6 on
// the item stands one place later, behind the -199 row.
inline constexpr ListDefinition kScreenBLists[] = {
    {0, TextKeys(Whole(sym::Settings_MenuScreenB_ListText0a)), PartNames(Whole(sym::Settings_MenuScreenB_ListRow0a))},
    {1, TextKeys(Whole(sym::Settings_MenuScreenB_ListText1a)), PartNames(Whole(sym::Settings_MenuScreenB_ListRow1a))},
    {2, TextKeys(Whole(sym::Settings_MenuScreenB_ListText2a)), PartNames(Whole(sym::Settings_MenuScreenB_ListRow2a))},
    {3, TextKeys(Whole(sym::Settings_MenuScreenB_ListText3a)), PartNames(Whole(sym::Settings_MenuScreenB_ListRow3a))},
    {4, TextKeys(Whole(sym::Settings_MenuScreenB_ListText4a)), PartNames(Whole(sym::Settings_MenuScreenB_ListRow4a))},
    {5, TextKeys(Whole(sym::Settings_MenuScreenB_ListText5a)), PartNames(Whole(sym::Settings_MenuScreenB_ListRow5a))},
    {6, TextKeys(Whole(sym::Settings_MenuScreenB_ListText6a)), PartNames(Whole(sym::Settings_MenuScreenB_ListRow6a))},
    {7, TextKeys(Whole(sym::Settings_MenuScreenB_ListText7a)), PartNames(Whole(sym::Settings_MenuScreenB_ListRow7a))},
    {8, TextKeys(Whole(sym::Settings_MenuScreenB_ListText8a)), PartNames(Whole(sym::Settings_MenuScreenB_ListRow8a))},
};

// Screen D.
inline constexpr Literal kScreenDName = Chars(sym::Settings_MenuScreenD_Name, 23);
// Index 0 in the screen's choice arrays, though the first item does not use it: entry 3 does. Its
// row holds the range 0 to 3, which covers just these four texts, so a fifth text needs a wider
// range there.
inline constexpr Literal kScreenDChoicesC4[] = {
    Chars(sym::Settings_MenuScreenD_ChoiceC4_00, 11),
    Chars(sym::Settings_MenuScreenD_ChoiceC4_01, 8),
    Chars(sym::Settings_MenuScreenD_ChoiceC4_02, 7),
    Chars(sym::Settings_MenuScreenD_ChoiceC4_03, 8),
};
// Index 1, shared by entries 2 and 4. A change to the order of the two texts reaches both entries.
inline constexpr Literal kScreenDChoicesC2[] = {
    Chars(sym::Settings_MenuScreenD_ChoiceC2_00, 3),
    Chars(sym::Settings_MenuScreenD_ChoiceC2_01, 2),
};
// Index 2, taken by entry 0. The thirteen texts are split between the two literal forms: the first
// eight with a count, the last five without.
inline constexpr Literal kScreenDChoicesC13[] = {
    Chars(sym::Settings_MenuScreenD_ChoiceC13_00, 4),
    Chars(sym::Settings_MenuScreenD_ChoiceC13_01, 4),
    Chars(sym::Settings_MenuScreenD_ChoiceC13_02, 4),
    Chars(sym::Settings_MenuScreenD_ChoiceC13_03, 4),
    Chars(sym::Settings_MenuScreenD_ChoiceC13_04, 4),
    Chars(sym::Settings_MenuScreenD_ChoiceC13_05, 4),
    Chars(sym::Settings_MenuScreenD_ChoiceC13_06, 4),
    Chars(sym::Settings_MenuScreenD_ChoiceC13_07, 4),
    Whole(sym::Settings_MenuScreenD_ChoiceC13_08),
    Whole(sym::Settings_MenuScreenD_ChoiceC13_09),
    Whole(sym::Settings_MenuScreenD_ChoiceC13_10),
    Whole(sym::Settings_MenuScreenD_ChoiceC13_11),
    Whole(sym::Settings_MenuScreenD_ChoiceC13_12),
};
// The order is C4, C2, C13, which is neither the order of the numbers in the names nor that of the
// items. Entry 0 names index 2 and so gets the thirteen texts of C13; sorting this table would
// hand it another array.
inline constexpr std::span<const Literal> kScreenDChoiceArrays[] = {kScreenDChoicesC4, kScreenDChoicesC2, kScreenDChoicesC13};
// Two -199 rows divide the table into entries 0 to 2, 3 and 4, and 5 and 6. Entry 1 is numeric
// from 0 to 100 and carries 90 in the two numbers before its bounds. Entry 3 combines a choice
// array with a range: it carries 1 within 0 to 3, which are valid indices for C4's four texts.
inline constexpr ItemDefinition kScreenDItems[] = {
    {Whole(sym::Settings_MenuScreenD_Caption00), 0, 0, 3, 0, 0, 0, 0, 2},
    {Whole(sym::Settings_MenuScreenD_Caption01), 1, 0, 1, 90, 90, 0, 100, kNoChoices},
    {Whole(sym::Settings_MenuScreenD_Caption02), 2, 0, 3, 0, 0, 0, 0, 1},
    {Whole(sym::Settings_MenuScreenD_Caption03), -199, 0, 0, 12, 0, 0, 0, kNoChoices},
    {Whole(sym::Settings_MenuScreenD_Caption04), 3, 8, 3, 1, 1, 0, 3, 0},
    {Whole(sym::Settings_MenuScreenD_Caption05), 4, 8, 3, 0, 0, 0, 0, 1},
    {Whole(sym::Settings_MenuScreenD_Caption06), -199, 0, 0, 24, 0, 0, 0, kNoChoices},
    {Whole(sym::Settings_MenuScreenD_Caption07), 5, 0, 0, 0, 0, 0, 0, kNoChoices},
    {Whole(sym::Settings_MenuScreenD_Caption08), 6, 0, 0, 0, 0, 0, 0, kNoChoices},
};
// Seven records for nine items. The two -199 rows move the later items by one and then two places:
// record 3 goes with item position 4, and record 5 with item position 7.
inline constexpr ListDefinition kScreenDLists[] = {
    {0, TextKeys(Whole(sym::Settings_MenuScreenD_ListText0a)), PartNames(Whole(sym::Settings_MenuScreenD_ListRow0a))},
    {1, TextKeys(Whole(sym::Settings_MenuScreenD_ListText1a)), PartNames(Whole(sym::Settings_MenuScreenD_ListRow1a))},
    {2, TextKeys(Whole(sym::Settings_MenuScreenD_ListText2a)), PartNames(Whole(sym::Settings_MenuScreenD_ListRow2a))},
    {3, TextKeys(Whole(sym::Settings_MenuScreenD_ListText3a)), PartNames(Whole(sym::Settings_MenuScreenD_ListRow3a))},
    {4, TextKeys(Whole(sym::Settings_MenuScreenD_ListText4a)), PartNames(Whole(sym::Settings_MenuScreenD_ListRow4a))},
    {5, TextKeys(Whole(sym::Settings_MenuScreenD_ListText5a)), PartNames(Whole(sym::Settings_MenuScreenD_ListRow5a))},
    {6, TextKeys(Whole(sym::Settings_MenuScreenD_ListText6a)), PartNames(Whole(sym::Settings_MenuScreenD_ListRow6a))},
};

// Screen E.
inline constexpr Literal kScreenEName = Chars(sym::Settings_MenuScreenE_Name, 24);
// The entry numbers do not follow the row order: they run 0, 2, 3, 4, 1, then 5 and 6 after the
// -199 row. Entry 1 is therefore the fifth row, and renumbering the rows by position would tie
// entries to the wrong records. The five rows before the -199 row are numeric and each has its own
// bounds, such as -32 to 32 for entry 0 and 0 to 64 for entry 1. The screen has no choice arrays.
inline constexpr ItemDefinition kScreenEItems[] = {
    {Chars(sym::Settings_MenuScreenE_Caption00, 10), 0, 0, 1, 0, 0, -32, 32, kNoChoices},
    {Chars(sym::Settings_MenuScreenE_Caption01, 5), 2, 0, 1, 0, 0, 0, 32, kNoChoices},
    {Chars(sym::Settings_MenuScreenE_Caption02, 8), 3, 0, 1, 0, 0, -16, 32, kNoChoices},
    {Chars(sym::Settings_MenuScreenE_Caption03, 10), 4, 0, 1, 0, 0, -16, 32, kNoChoices},
    {Chars(sym::Settings_MenuScreenE_Caption04, 3), 1, 0, 1, 0, 0, 0, 64, kNoChoices},
    {Chars(sym::Settings_MenuScreenE_Caption05, 5), -199, 0, 0, 24, 0, 0, 0, kNoChoices},
    {Chars(sym::Settings_MenuScreenE_Caption06, 15), 5, 0, 0, 0, 0, 0, 0, kNoChoices},
    {Chars(sym::Settings_MenuScreenE_Caption07, 4), 6, 0, 0, 0, 0, 0, 0, kNoChoices},
};
// The records follow the row order of the items, so number 1 comes after 4 here too. The first
// field, not the position, tells which entry a record belongs to.
inline constexpr ListDefinition kScreenELists[] = {
    {0, TextKeys(Chars(sym::Settings_MenuScreenE_ListText0a, 25)), PartNames(Whole(sym::Settings_MenuScreenE_ListRow0a))},
    {2, TextKeys(Chars(sym::Settings_MenuScreenE_ListText2a, 24)), PartNames(Whole(sym::Settings_MenuScreenE_ListRow2a))},
    {3, TextKeys(Chars(sym::Settings_MenuScreenE_ListText3a, 27)), PartNames(Whole(sym::Settings_MenuScreenE_ListRow3a))},
    {4, TextKeys(Chars(sym::Settings_MenuScreenE_ListText4a, 29)), PartNames(Whole(sym::Settings_MenuScreenE_ListRow4a))},
    {1, TextKeys(Chars(sym::Settings_MenuScreenE_ListText1a, 22)), PartNames(Whole(sym::Settings_MenuScreenE_ListRow1a))},
    {5, TextKeys(Chars(sym::Settings_MenuScreenE_ListText5a, 19)), PartNames(Whole(sym::Settings_MenuScreenE_ListRow5a))},
    {6, TextKeys(Chars(sym::Settings_MenuScreenE_ListText6a, 21)), PartNames(Whole(sym::Settings_MenuScreenE_ListRow6a))},
};

// Screen F.
inline constexpr Literal kScreenFNames[] = {
    Whole(sym::Settings_MenuScreenF_Name0),
    Whole(sym::Settings_MenuScreenF_Name1),
    Whole(sym::Settings_MenuScreenF_Name2),
    Whole(sym::Settings_MenuScreenF_Name3),
    Whole(sym::Settings_MenuScreenF_Name4),
    Whole(sym::Settings_MenuScreenF_Name5),
    Whole(sym::Settings_MenuScreenF_Name6),
    Whole(sym::Settings_MenuScreenF_Name7),
};
// Index 0 in the screen's choice arrays, taken by entry 0 alone.
inline constexpr Literal kScreenFChoicesA[] = {
    Chars(sym::Settings_MenuScreenF_ChoiceA_00, 3),
    Chars(sym::Settings_MenuScreenF_ChoiceA_01, 2),
};
// Index 1, taken by entry 1. Each of the ten texts comes with its own count, from 7 to 13, so the
// counts have to move with their symbols when the order changes.
inline constexpr Literal kScreenFChoicesB[] = {
    Chars(sym::Settings_MenuScreenF_ChoiceB_00, 7),
    Chars(sym::Settings_MenuScreenF_ChoiceB_01, 11),
    Chars(sym::Settings_MenuScreenF_ChoiceB_02, 8),
    Chars(sym::Settings_MenuScreenF_ChoiceB_03, 7),
    Chars(sym::Settings_MenuScreenF_ChoiceB_04, 10),
    Chars(sym::Settings_MenuScreenF_ChoiceB_05, 10),
    Chars(sym::Settings_MenuScreenF_ChoiceB_06, 10),
    Chars(sym::Settings_MenuScreenF_ChoiceB_07, 13),
    Chars(sym::Settings_MenuScreenF_ChoiceB_08, 8),
    Chars(sym::Settings_MenuScreenF_ChoiceB_09, 7),
};
// Index 2, ahead of C in spite of the letters. Entry 5 takes these six texts.
inline constexpr Literal kScreenFChoicesD[] = {
    Chars(sym::Settings_MenuScreenF_ChoiceD_00, 7),
    Whole(sym::Settings_MenuScreenF_ChoiceD_01),
    Whole(sym::Settings_MenuScreenF_ChoiceD_02),
    Whole(sym::Settings_MenuScreenF_ChoiceD_03),
    Whole(sym::Settings_MenuScreenF_ChoiceD_04),
    Whole(sym::Settings_MenuScreenF_ChoiceD_05),
};
// Index 3, taken by entry 3. With thirty-seven texts, indices 0 to 36, it is the longest choice
// array in these tables. The item row states no length, so the span's own count is what tells
// where it ends.
inline constexpr Literal kScreenFChoicesC[] = {
    Whole(sym::Settings_MenuScreenF_ChoiceC_00),
    Whole(sym::Settings_MenuScreenF_ChoiceC_01),
    Whole(sym::Settings_MenuScreenF_ChoiceC_02),
    Whole(sym::Settings_MenuScreenF_ChoiceC_03),
    Whole(sym::Settings_MenuScreenF_ChoiceC_04),
    Whole(sym::Settings_MenuScreenF_ChoiceC_05),
    Whole(sym::Settings_MenuScreenF_ChoiceC_06),
    Whole(sym::Settings_MenuScreenF_ChoiceC_07),
    Whole(sym::Settings_MenuScreenF_ChoiceC_08),
    Whole(sym::Settings_MenuScreenF_ChoiceC_09),
    Whole(sym::Settings_MenuScreenF_ChoiceC_10),
    Whole(sym::Settings_MenuScreenF_ChoiceC_11),
    Whole(sym::Settings_MenuScreenF_ChoiceC_12),
    Whole(sym::Settings_MenuScreenF_ChoiceC_13),
    Whole(sym::Settings_MenuScreenF_ChoiceC_14),
    Whole(sym::Settings_MenuScreenF_ChoiceC_15),
    Whole(sym::Settings_MenuScreenF_ChoiceC_16),
    Whole(sym::Settings_MenuScreenF_ChoiceC_17),
    Whole(sym::Settings_MenuScreenF_ChoiceC_18),
    Whole(sym::Settings_MenuScreenF_ChoiceC_19),
    Whole(sym::Settings_MenuScreenF_ChoiceC_20),
    Whole(sym::Settings_MenuScreenF_ChoiceC_21),
    Whole(sym::Settings_MenuScreenF_ChoiceC_22),
    Whole(sym::Settings_MenuScreenF_ChoiceC_23),
    Whole(sym::Settings_MenuScreenF_ChoiceC_24),
    Whole(sym::Settings_MenuScreenF_ChoiceC_25),
    Whole(sym::Settings_MenuScreenF_ChoiceC_26),
    Whole(sym::Settings_MenuScreenF_ChoiceC_27),
    Whole(sym::Settings_MenuScreenF_ChoiceC_28),
    Whole(sym::Settings_MenuScreenF_ChoiceC_29),
    Whole(sym::Settings_MenuScreenF_ChoiceC_30),
    Whole(sym::Settings_MenuScreenF_ChoiceC_31),
    Whole(sym::Settings_MenuScreenF_ChoiceC_32),
    Whole(sym::Settings_MenuScreenF_ChoiceC_33),
    Whole(sym::Settings_MenuScreenF_ChoiceC_34),
    Whole(sym::Settings_MenuScreenF_ChoiceC_35),
    Whole(sym::Settings_MenuScreenF_ChoiceC_36),
};
// Index 4, taken by entry 7: sixteen texts, indices 0 to 15.
inline constexpr Literal kScreenFChoicesE[] = {
    Whole(sym::Settings_MenuScreenF_ChoiceE_00),
    Whole(sym::Settings_MenuScreenF_ChoiceE_01),
    Whole(sym::Settings_MenuScreenF_ChoiceE_02),
    Whole(sym::Settings_MenuScreenF_ChoiceE_03),
    Whole(sym::Settings_MenuScreenF_ChoiceE_04),
    Whole(sym::Settings_MenuScreenF_ChoiceE_05),
    Whole(sym::Settings_MenuScreenF_ChoiceE_06),
    Whole(sym::Settings_MenuScreenF_ChoiceE_07),
    Whole(sym::Settings_MenuScreenF_ChoiceE_08),
    Whole(sym::Settings_MenuScreenF_ChoiceE_09),
    Whole(sym::Settings_MenuScreenF_ChoiceE_10),
    Whole(sym::Settings_MenuScreenF_ChoiceE_11),
    Whole(sym::Settings_MenuScreenF_ChoiceE_12),
    Whole(sym::Settings_MenuScreenF_ChoiceE_13),
    Whole(sym::Settings_MenuScreenF_ChoiceE_14),
    Whole(sym::Settings_MenuScreenF_ChoiceE_15),
};
// The order is A, B, D, C, E, with D before C. Entry 3 names index 3 and gets C's thirty-seven
// texts; entry 5 names index 2 and gets D's six. Putting the letters in order here would swap
// those two entries' choices unless their rows change as well.
inline constexpr std::span<const Literal> kScreenFChoiceArrays[] = {kScreenFChoicesA, kScreenFChoicesB, kScreenFChoicesD, kScreenFChoicesC, kScreenFChoicesE};
// Four -199 rows stand among nine entries, so positions and numbers part early: entry 1 is at
// position 2, entry 3 at position 5 and entry 8 at position 12. Entries 2 and 4 are numeric from 0
// to 32, and both carry 16, the middle of that range, in the two numbers before the bounds.
// Entries 6 and 8 have neither a range nor choices.
inline constexpr ItemDefinition kScreenFItems[] = {
    {Whole(sym::Settings_MenuScreenF_Caption00), 0, 8, 3, 0, 0, 0, 0, 0},
    {Whole(sym::Settings_MenuScreenF_Caption01), -199, 0, 0, 12, 0, 0, 0, kNoChoices},
    {Whole(sym::Settings_MenuScreenF_Caption02), 1, 8, 3, 0, 0, 0, 0, 1},
    {Whole(sym::Settings_MenuScreenF_Caption03), 2, 0, 1, 16, 16, 0, 32, kNoChoices},
    {Whole(sym::Settings_MenuScreenF_Caption04), -199, 0, 0, 12, 0, 0, 0, kNoChoices},
    {Whole(sym::Settings_MenuScreenF_Caption05), 3, 8, 3, 0, 0, 0, 0, 3},
    {Whole(sym::Settings_MenuScreenF_Caption06), 4, 0, 1, 16, 16, 0, 32, kNoChoices},
    {Whole(sym::Settings_MenuScreenF_Caption07), -199, 0, 0, 12, 0, 0, 0, kNoChoices},
    {Whole(sym::Settings_MenuScreenF_Caption08), 5, 0, 3, 0, 0, 0, 0, 2},
    {Whole(sym::Settings_MenuScreenF_Caption09), 6, 0, 0, 0, 0, 0, 0, kNoChoices},
    {Whole(sym::Settings_MenuScreenF_Caption10), -199, 0, 0, 24, 0, 0, 0, kNoChoices},
    {Whole(sym::Settings_MenuScreenF_Caption11), 7, 8, 3, 0, 0, 0, 0, 4},
    {Whole(sym::Settings_MenuScreenF_Caption12), 8, 0, 0, 0, 0, 0, 0, kNoChoices},
};
// Nine records, numbers 0 to 8 without a gap, for thirteen items. One set of records serves the
// screen whichever of its eight names is shown.
inline constexpr ListDefinition kScreenFLists[] = {
    {0, TextKeys(Whole(sym::Settings_MenuScreenF_ListText0a)), PartNames(Whole(sym::Settings_MenuScreenF_ListRow0a))},
    {1, TextKeys(Whole(sym::Settings_MenuScreenF_ListText1a)), PartNames(Whole(sym::Settings_MenuScreenF_ListRow1a))},
    {2, TextKeys(Whole(sym::Settings_MenuScreenF_ListText2a)), PartNames(Whole(sym::Settings_MenuScreenF_ListRow2a))},
    {3, TextKeys(Whole(sym::Settings_MenuScreenF_ListText3a)), PartNames(Whole(sym::Settings_MenuScreenF_ListRow3a))},
    {4, TextKeys(Whole(sym::Settings_MenuScreenF_ListText4a)), PartNames(Whole(sym::Settings_MenuScreenF_ListRow4a))},
    {5, TextKeys(Whole(sym::Settings_MenuScreenF_ListText5a)), PartNames(Whole(sym::Settings_MenuScreenF_ListRow5a))},
    {6, TextKeys(Whole(sym::Settings_MenuScreenF_ListText6a)), PartNames(Whole(sym::Settings_MenuScreenF_ListRow6a))},
    {7, TextKeys(Whole(sym::Settings_MenuScreenF_ListText7a)), PartNames(Whole(sym::Settings_MenuScreenF_ListRow7a))},
    {8, TextKeys(Whole(sym::Settings_MenuScreenF_ListText8a)), PartNames(Whole(sym::Settings_MenuScreenF_ListRow8a))},
};

// Screen G.
inline constexpr Literal kScreenGNames[] = {
    Whole(sym::Settings_MenuScreenG_Name0),
    Whole(sym::Settings_MenuScreenG_Name1),
    Whole(sym::Settings_MenuScreenG_Name2),
    Whole(sym::Settings_MenuScreenG_Name3),
};
// Index 0 in the screen's choice arrays, taken by entry 0. Thirteen of the fourteen texts carry a
// count; the last one does not.
inline constexpr Literal kScreenGChoicesA[] = {
    Chars(sym::Settings_MenuScreenG_ChoiceA_00, 7),
    Chars(sym::Settings_MenuScreenG_ChoiceA_01, 9),
    Chars(sym::Settings_MenuScreenG_ChoiceA_02, 9),
    Chars(sym::Settings_MenuScreenG_ChoiceA_03, 9),
    Chars(sym::Settings_MenuScreenG_ChoiceA_04, 8),
    Chars(sym::Settings_MenuScreenG_ChoiceA_05, 7),
    Chars(sym::Settings_MenuScreenG_ChoiceA_06, 9),
    Chars(sym::Settings_MenuScreenG_ChoiceA_07, 9),
    Chars(sym::Settings_MenuScreenG_ChoiceA_08, 9),
    Chars(sym::Settings_MenuScreenG_ChoiceA_09, 9),
    Chars(sym::Settings_MenuScreenG_ChoiceA_10, 8),
    Chars(sym::Settings_MenuScreenG_ChoiceA_11, 7),
    Chars(sym::Settings_MenuScreenG_ChoiceA_12, 9),
    Whole(sym::Settings_MenuScreenG_ChoiceA_13),
};
// Index 1, taken by entry 1: nineteen texts, indices 0 to 18.
inline constexpr Literal kScreenGChoicesB[] = {
    Whole(sym::Settings_MenuScreenG_ChoiceB_00),
    Whole(sym::Settings_MenuScreenG_ChoiceB_01),
    Whole(sym::Settings_MenuScreenG_ChoiceB_02),
    Whole(sym::Settings_MenuScreenG_ChoiceB_03),
    Whole(sym::Settings_MenuScreenG_ChoiceB_04),
    Whole(sym::Settings_MenuScreenG_ChoiceB_05),
    Whole(sym::Settings_MenuScreenG_ChoiceB_06),
    Whole(sym::Settings_MenuScreenG_ChoiceB_07),
    Whole(sym::Settings_MenuScreenG_ChoiceB_08),
    Whole(sym::Settings_MenuScreenG_ChoiceB_09),
    Whole(sym::Settings_MenuScreenG_ChoiceB_10),
    Whole(sym::Settings_MenuScreenG_ChoiceB_11),
    Whole(sym::Settings_MenuScreenG_ChoiceB_12),
    Whole(sym::Settings_MenuScreenG_ChoiceB_13),
    Whole(sym::Settings_MenuScreenG_ChoiceB_14),
    Whole(sym::Settings_MenuScreenG_ChoiceB_15),
    Whole(sym::Settings_MenuScreenG_ChoiceB_16),
    Whole(sym::Settings_MenuScreenG_ChoiceB_17),
    Whole(sym::Settings_MenuScreenG_ChoiceB_18),
};
// Index 2, taken by entry 4. The numeric entries 2 and 3 lie between it and array 1, which is why
// entry number and array index differ from here on.
inline constexpr Literal kScreenGChoicesC[] = {
    Whole(sym::Settings_MenuScreenG_ChoiceC_00),
    Whole(sym::Settings_MenuScreenG_ChoiceC_01),
};
// Index 3, taken by entry 5: twenty-one texts, indices 0 to 20.
inline constexpr Literal kScreenGChoicesD[] = {
    Whole(sym::Settings_MenuScreenG_ChoiceD_00),
    Whole(sym::Settings_MenuScreenG_ChoiceD_01),
    Whole(sym::Settings_MenuScreenG_ChoiceD_02),
    Whole(sym::Settings_MenuScreenG_ChoiceD_03),
    Whole(sym::Settings_MenuScreenG_ChoiceD_04),
    Whole(sym::Settings_MenuScreenG_ChoiceD_05),
    Whole(sym::Settings_MenuScreenG_ChoiceD_06),
    Whole(sym::Settings_MenuScreenG_ChoiceD_07),
    Whole(sym::Settings_MenuScreenG_ChoiceD_08),
    Whole(sym::Settings_MenuScreenG_ChoiceD_09),
    Whole(sym::Settings_MenuScreenG_ChoiceD_10),
    Whole(sym::Settings_MenuScreenG_ChoiceD_11),
    Whole(sym::Settings_MenuScreenG_ChoiceD_12),
    Whole(sym::Settings_MenuScreenG_ChoiceD_13),
    Whole(sym::Settings_MenuScreenG_ChoiceD_14),
    Whole(sym::Settings_MenuScreenG_ChoiceD_15),
    Whole(sym::Settings_MenuScreenG_ChoiceD_16),
    Whole(sym::Settings_MenuScreenG_ChoiceD_17),
    Whole(sym::Settings_MenuScreenG_ChoiceD_18),
    Whole(sym::Settings_MenuScreenG_ChoiceD_19),
    Whole(sym::Settings_MenuScreenG_ChoiceD_20),
};
// Here letters, positions and the order of use agree: entries 0, 1, 4 and 5 name indices 0, 1, 2
// and 3. A new array placed before the end would still shift the rows that name a later index.
inline constexpr std::span<const Literal> kScreenGChoiceArrays[] = {kScreenGChoicesA, kScreenGChoicesB, kScreenGChoicesC, kScreenGChoicesD};
// Entries 2 and 3 are numeric with the bounds -320 to 320 and -256 to 256, the same ones that
// screen_settings.h states for pos_x and pos_y of a layout item. If those limits change, these
// rows have to follow. The -199 row at position 6 puts entries 6 and 7 at positions 7 and 8.
inline constexpr ItemDefinition kScreenGItems[] = {
    {Whole(sym::Settings_MenuScreenG_Caption00), 0, 8, 3, 0, 0, 0, 0, 0},
    {Whole(sym::Settings_MenuScreenG_Caption01), 1, 0, 3, 0, 0, 0, 0, 1},
    {Whole(sym::Settings_MenuScreenG_Caption02), 2, 0, 1, 0, 0, -320, 320, kNoChoices},
    {Whole(sym::Settings_MenuScreenG_Caption03), 3, 0, 1, 0, 0, -256, 256, kNoChoices},
    {Whole(sym::Settings_MenuScreenG_Caption04), 4, 0, 3, 0, 0, 0, 0, 2},
    {Whole(sym::Settings_MenuScreenG_Caption05), 5, 8, 3, 0, 0, 0, 0, 3},
    {Whole(sym::Settings_MenuScreenG_Caption06), -199, 0, 0, 24, 0, 0, 0, kNoChoices},
    {Whole(sym::Settings_MenuScreenG_Caption07), 6, 0, 0, 0, 0, 0, 0, kNoChoices},
    {Whole(sym::Settings_MenuScreenG_Caption08), 7, 0, 0, 0, 0, 0, 0, kNoChoices},
};
// Eight records, one for each number from 0 to 7. The records for 6 and 7 stand one place earlier
// than their items.
inline constexpr ListDefinition kScreenGLists[] = {
    {0, TextKeys(Whole(sym::Settings_MenuScreenG_ListText0a)), PartNames(Whole(sym::Settings_MenuScreenG_ListRow0a))},
    {1, TextKeys(Whole(sym::Settings_MenuScreenG_ListText1a)), PartNames(Whole(sym::Settings_MenuScreenG_ListRow1a))},
    {2, TextKeys(Whole(sym::Settings_MenuScreenG_ListText2a)), PartNames(Whole(sym::Settings_MenuScreenG_ListRow2a))},
    {3, TextKeys(Whole(sym::Settings_MenuScreenG_ListText3a)), PartNames(Whole(sym::Settings_MenuScreenG_ListRow3a))},
    {4, TextKeys(Whole(sym::Settings_MenuScreenG_ListText4a)), PartNames(Whole(sym::Settings_MenuScreenG_ListRow4a))},
    {5, TextKeys(Whole(sym::Settings_MenuScreenG_ListText5a)), PartNames(Whole(sym::Settings_MenuScreenG_ListRow5a))},
    {6, TextKeys(Whole(sym::Settings_MenuScreenG_ListText6a)), PartNames(Whole(sym::Settings_MenuScreenG_ListRow6a))},
    {7, TextKeys(Whole(sym::Settings_MenuScreenG_ListText7a)), PartNames(Whole(sym::Settings_MenuScreenG_ListRow7a))},
};

// Screen H.
inline constexpr Literal kScreenHNames[] = {
    Whole(sym::Settings_MenuScreenH_Name0),
    Whole(sym::Settings_MenuScreenH_Name1),
    Whole(sym::Settings_MenuScreenH_Name2),
    Whole(sym::Settings_MenuScreenH_Name3),
    Whole(sym::Settings_MenuScreenH_Name4),
    Whole(sym::Settings_MenuScreenH_Name5),
    Whole(sym::Settings_MenuScreenH_Name6),
    Whole(sym::Settings_MenuScreenH_Name7),
};
// Index 0 in the screen's choice arrays, shared by entries 0 and 1 in both item tables. A change
// to these seventeen texts therefore reaches four rows.
inline constexpr Literal kScreenHChoicesH1[] = {
    Chars(sym::Settings_MenuScreenH_ChoiceH1_00, 7),
    Chars(sym::Settings_MenuScreenH_ChoiceH1_01, 11),
    Chars(sym::Settings_MenuScreenH_ChoiceH1_02, 7),
    Chars(sym::Settings_MenuScreenH_ChoiceH1_03, 10),
    Chars(sym::Settings_MenuScreenH_ChoiceH1_04, 7),
    Chars(sym::Settings_MenuScreenH_ChoiceH1_05, 11),
    Chars(sym::Settings_MenuScreenH_ChoiceH1_06, 7),
    Chars(sym::Settings_MenuScreenH_ChoiceH1_07, 10),
    Chars(sym::Settings_MenuScreenH_ChoiceH1_08, 7),
    Chars(sym::Settings_MenuScreenH_ChoiceH1_09, 11),
    Chars(sym::Settings_MenuScreenH_ChoiceH1_10, 7),
    Chars(sym::Settings_MenuScreenH_ChoiceH1_11, 10),
    Chars(sym::Settings_MenuScreenH_ChoiceH1_12, 7),
    Whole(sym::Settings_MenuScreenH_ChoiceH1_13),
    Whole(sym::Settings_MenuScreenH_ChoiceH1_14),
    Whole(sym::Settings_MenuScreenH_ChoiceH1_15),
    Whole(sym::Settings_MenuScreenH_ChoiceH1_16),
};
// Index 1, taken by entry 2 in both item tables: three texts, indices 0 to 2.
inline constexpr Literal kScreenHChoicesH2[] = {
    Whole(sym::Settings_MenuScreenH_ChoiceH2_00),
    Whole(sym::Settings_MenuScreenH_ChoiceH2_01),
    Whole(sym::Settings_MenuScreenH_ChoiceH2_02),
};
// Index 2, taken by entry 13 in both item tables: sixteen texts, indices 0 to 15.
inline constexpr Literal kScreenHChoicesH3[] = {
    Whole(sym::Settings_MenuScreenH_ChoiceH3_00),
    Whole(sym::Settings_MenuScreenH_ChoiceH3_01),
    Whole(sym::Settings_MenuScreenH_ChoiceH3_02),
    Whole(sym::Settings_MenuScreenH_ChoiceH3_03),
    Whole(sym::Settings_MenuScreenH_ChoiceH3_04),
    Whole(sym::Settings_MenuScreenH_ChoiceH3_05),
    Whole(sym::Settings_MenuScreenH_ChoiceH3_06),
    Whole(sym::Settings_MenuScreenH_ChoiceH3_07),
    Whole(sym::Settings_MenuScreenH_ChoiceH3_08),
    Whole(sym::Settings_MenuScreenH_ChoiceH3_09),
    Whole(sym::Settings_MenuScreenH_ChoiceH3_10),
    Whole(sym::Settings_MenuScreenH_ChoiceH3_11),
    Whole(sym::Settings_MenuScreenH_ChoiceH3_12),
    Whole(sym::Settings_MenuScreenH_ChoiceH3_13),
    Whole(sym::Settings_MenuScreenH_ChoiceH3_14),
    Whole(sym::Settings_MenuScreenH_ChoiceH3_15),
};
// Both item tables index into this one set of arrays. Reordering it means changing the last field
// of four rows in each of them.
inline constexpr std::span<const Literal> kScreenHChoiceArrays[] = {kScreenHChoicesH1, kScreenHChoicesH2, kScreenHChoicesH3};
// One of two item tables for the same screen. This one has entries 3 and 4 at positions 3 and 4,
// where the other has 5 and 6; the remaining entry numbers are the same and stand at the same
// positions. Both new entries are numeric, with the bounds -110 to 240 and -150 to 240. Code that
// acts on a position must therefore read the entry number, since position 3 means a different
// entry in each table.
inline constexpr ItemDefinition kScreenHItemsModeTwo[] = {
    {Whole(sym::Settings_MenuScreenH_CaptionModeTwo00), 0, 8, 3, 8, 8, 17, 16, 0},
    {Whole(sym::Settings_MenuScreenH_CaptionModeTwo01), 1, 8, 3, 8, 8, 17, 16, 0},
    {Whole(sym::Settings_MenuScreenH_CaptionModeTwo02), 2, 8, 3, 0, 0, 0, 0, 1},
    {Whole(sym::Settings_MenuScreenH_CaptionModeTwo03), 3, 0, 1, 0, 0, -110, 240, kNoChoices},
    {Whole(sym::Settings_MenuScreenH_CaptionModeTwo04), 4, 0, 1, 0, 0, -150, 240, kNoChoices},
    {Whole(sym::Settings_MenuScreenH_CaptionModeTwo05), 7, 8, 1, 0, 0, -320, 320, kNoChoices},
    {Whole(sym::Settings_MenuScreenH_CaptionModeTwo06), 8, 8, 1, 0, 0, -256, 256, kNoChoices},
    {Whole(sym::Settings_MenuScreenH_CaptionModeTwo07), -199, 0, 0, 12, 0, 0, 0, kNoChoices},
    {Whole(sym::Settings_MenuScreenH_CaptionModeTwo08), 9, 0, 0, 0, 0, 0, 0, kNoChoices},
    {Whole(sym::Settings_MenuScreenH_CaptionModeTwo09), 10, 0, 0, 0, 0, 0, 0, kNoChoices},
    {Whole(sym::Settings_MenuScreenH_CaptionModeTwo10), 11, 0, 0, 0, 0, 0, 0, kNoChoices},
    {Whole(sym::Settings_MenuScreenH_CaptionModeTwo11), 12, 0, 0, 0, 0, 0, 0, kNoChoices},
    {Whole(sym::Settings_MenuScreenH_CaptionModeTwo12), -199, 0, 0, 24, 0, 0, 0, kNoChoices},
    {Whole(sym::Settings_MenuScreenH_CaptionModeTwo13), 13, 8, 3, 0, 0, 0, 0, 2},
    {Whole(sym::Settings_MenuScreenH_CaptionModeTwo14), 14, 0, 0, 0, 0, 0, 0, kNoChoices},
};
// The counterpart with entries 5 and 6 at positions 3 and 4. Entry 5 is numeric from -120 to 240.
// Entry 6 has no range and no choices, and is the only row in these tables with a 2 as its second
// number. Both tables have fifteen rows with the -199 rows at positions 7 and 12, so a row added
// to one alone would put the later positions out of step.
inline constexpr ItemDefinition kScreenHItemsOther[] = {
    {Whole(sym::Settings_MenuScreenH_CaptionOther00), 0, 8, 3, 8, 8, 17, 16, 0},
    {Whole(sym::Settings_MenuScreenH_CaptionOther01), 1, 8, 3, 8, 8, 17, 16, 0},
    {Whole(sym::Settings_MenuScreenH_CaptionOther02), 2, 8, 3, 0, 0, 0, 0, 1},
    {Whole(sym::Settings_MenuScreenH_CaptionOther03), 5, 8, 1, 0, 0, -120, 240, kNoChoices},
    {Whole(sym::Settings_MenuScreenH_CaptionOther04), 6, 2, 0, 0, 0, 0, 0, kNoChoices},
    {Whole(sym::Settings_MenuScreenH_CaptionOther05), 7, 8, 1, 0, 0, -320, 320, kNoChoices},
    {Whole(sym::Settings_MenuScreenH_CaptionOther06), 8, 8, 1, 0, 0, -256, 256, kNoChoices},
    {Whole(sym::Settings_MenuScreenH_CaptionOther07), -199, 0, 0, 12, 0, 0, 0, kNoChoices},
    {Whole(sym::Settings_MenuScreenH_CaptionOther08), 9, 0, 0, 0, 0, 0, 0, kNoChoices},
    {Whole(sym::Settings_MenuScreenH_CaptionOther09), 10, 0, 0, 0, 0, 0, 0, kNoChoices},
    {Whole(sym::Settings_MenuScreenH_CaptionOther10), 11, 0, 0, 0, 0, 0, 0, kNoChoices},
    {Whole(sym::Settings_MenuScreenH_CaptionOther11), 12, 0, 0, 0, 0, 0, 0, kNoChoices},
    {Whole(sym::Settings_MenuScreenH_CaptionOther12), -199, 0, 0, 24, 0, 0, 0, kNoChoices},
    {Whole(sym::Settings_MenuScreenH_CaptionOther13), 13, 8, 3, 0, 0, 0, 0, 2},
    {Whole(sym::Settings_MenuScreenH_CaptionOther14), 14, 0, 0, 0, 0, 0, 0, kNoChoices},
};
// One set of records for both item tables, so it holds 3 and 4 as well as 5, although no single
// table contains all three. There is no record for 6, and from 7 on the record position is one
// less than the number: entry 7 is the record at position 6. A lookup by number has to allow for
// an entry without a record.
inline constexpr ListDefinition kScreenHLists[] = {
    {0, TextKeys(Whole(sym::Settings_MenuScreenH_ListText0a)), PartNames(Whole(sym::Settings_MenuScreenH_ListRow0a))},
    {1, TextKeys(Whole(sym::Settings_MenuScreenH_ListText1a)), PartNames(Whole(sym::Settings_MenuScreenH_ListRow1a))},
    {2, TextKeys(Whole(sym::Settings_MenuScreenH_ListText2a)), PartNames(Whole(sym::Settings_MenuScreenH_ListRow2a))},
    {3, TextKeys(Whole(sym::Settings_MenuScreenH_ListText3a)), PartNames(Whole(sym::Settings_MenuScreenH_ListRow3a))},
    {4, TextKeys(Whole(sym::Settings_MenuScreenH_ListText4a)), PartNames(Whole(sym::Settings_MenuScreenH_ListRow4a))},
    {5, TextKeys(Whole(sym::Settings_MenuScreenH_ListText5a)), PartNames(Whole(sym::Settings_MenuScreenH_ListRow5a))},
    {7, TextKeys(Whole(sym::Settings_MenuScreenH_ListText7a)), PartNames(Whole(sym::Settings_MenuScreenH_ListRow7a))},
    {8, TextKeys(Whole(sym::Settings_MenuScreenH_ListText8a)), PartNames(Whole(sym::Settings_MenuScreenH_ListRow8a))},
    {9, TextKeys(Whole(sym::Settings_MenuScreenH_ListText9a)), PartNames(Whole(sym::Settings_MenuScreenH_ListRow9a))},
    {10, TextKeys(Whole(sym::Settings_MenuScreenH_ListText10a)), PartNames(Whole(sym::Settings_MenuScreenH_ListRow10a))},
    {11, TextKeys(Whole(sym::Settings_MenuScreenH_ListText11a)), PartNames(Whole(sym::Settings_MenuScreenH_ListRow11a))},
    {12, TextKeys(Whole(sym::Settings_MenuScreenH_ListText12a)), PartNames(Whole(sym::Settings_MenuScreenH_ListRow12a))},
    {13, TextKeys(Whole(sym::Settings_MenuScreenH_ListText13a)), PartNames(Whole(sym::Settings_MenuScreenH_ListRow13a))},
    {14, TextKeys(Whole(sym::Settings_MenuScreenH_ListText14a)), PartNames(Whole(sym::Settings_MenuScreenH_ListRow14a))},
};

// Screen I.
inline constexpr Literal kScreenIName = Chars(sym::Settings_MenuScreenI_Name, 7);
// Two texts shared by entries 0 and 1, the two options that save_options_screen.cpp copies back
// into the save data when the screen is left.
inline constexpr Literal kScreenIChoicesI1[] = {
    Chars(sym::Settings_MenuScreenI_ChoiceI1_00, 3),
    Chars(sym::Settings_MenuScreenI_ChoiceI1_01, 2),
};
// With a single array, index 0 is the only one that an item row of this screen can name.
inline constexpr std::span<const Literal> kScreenIChoiceArrays[] = {kScreenIChoicesI1};
// The numbers are fixed by save_options_screen.cpp: 0 and 1 are the stored options, 2 starts the
// storage check and 3 leaves the screen. The first three positions matter as well. Without a
// device, ShowOptionsForDevice sets the current position to 2, so the storage item has to stay
// third. SaveOptionWord compares the number as unsigned, so 2, 3 and -199 all fall outside the two
// options and give 0.
inline constexpr ItemDefinition kScreenIItems[] = {
    {Chars(sym::Settings_MenuScreenI_Caption00, 16), 0, 0, 3, 0, 0, 0, 0, 0},
    {Chars(sym::Settings_MenuScreenI_Caption01, 18), 1, 0, 3, 0, 0, 0, 0, 0},
    {Chars(sym::Settings_MenuScreenI_Caption02, 19), 2, 0, 0, 0, 0, 0, 0, kNoChoices},
    {Chars(sym::Settings_MenuScreenI_Caption03, 5), -199, 0, 0, 20, 0, 0, 0, kNoChoices},
    {Chars(sym::Settings_MenuScreenI_Caption04, 4), 3, 0, 0, 0, 0, 0, 0, kNoChoices},
};
// Entries 0 and 1 have two texts and two part names each, while 2 and 3 have one of each. The
// record for entry 3 belongs to the item at position 4, behind the -199 row.
inline constexpr ListDefinition kScreenILists[] = {
    {0, TextKeys(Chars(sym::Settings_MenuScreenI_ListText0a, 28), Chars(sym::Settings_MenuScreenI_ListText0b, 36)), PartNames(Chars(sym::Settings_MenuScreenI_ListRow0a, 19), Chars(sym::Settings_MenuScreenI_ListRow0b, 20))},
    {1, TextKeys(Chars(sym::Settings_MenuScreenI_ListText1a, 30), Chars(sym::Settings_MenuScreenI_ListText1b, 38)), PartNames(Chars(sym::Settings_MenuScreenI_ListRow1a, 19), Chars(sym::Settings_MenuScreenI_ListRow1b, 20))},
    {2, TextKeys(Chars(sym::Settings_MenuScreenI_ListText2a, 26)), PartNames(Chars(sym::Settings_MenuScreenI_ListRow2a, 26))},
    {3, TextKeys(Chars(sym::Settings_MenuScreenI_ListText3a, 21)), PartNames(Whole(sym::Settings_MenuScreenI_ListRow3a))},
};

// Screen J.
inline constexpr Literal kScreenJName = Chars(sym::Settings_MenuScreenJ_Name, 5);
// Entries 0 to 2 are numeric from 0 to 100 and carry 100, the upper bound, in the two numbers
// before it. That is the range screen_settings.h gives for its three sound levels. Each of the two
// remaining entries follows a -199 row, so entry 3 is at position 4 and entry 4 at position 6.
inline constexpr ItemDefinition kScreenJItems[] = {
    {Chars(sym::Settings_MenuScreenJ_Caption00, 10), 0, 0, 1, 100, 100, 0, 100, kNoChoices},
    {Chars(sym::Settings_MenuScreenJ_Caption01, 9), 1, 0, 1, 100, 100, 0, 100, kNoChoices},
    {Chars(sym::Settings_MenuScreenJ_Caption02, 12), 2, 0, 1, 100, 100, 0, 100, kNoChoices},
    {Chars(sym::Settings_MenuScreenJ_Caption03, 5), -199, 0, 0, 20, 0, 0, 0, kNoChoices},
    {Chars(sym::Settings_MenuScreenJ_Caption04, 15), 3, 0, 0, 0, 0, 0, 0, kNoChoices},
    {Chars(sym::Settings_MenuScreenJ_Caption05, 5), -199, 0, 0, 20, 0, 0, 0, kNoChoices},
    {Chars(sym::Settings_MenuScreenJ_Caption06, 4), 4, 0, 0, 0, 0, 0, 0, kNoChoices},
};
// Five records for seven items, with numbers 0 to 4 in order. The last two lie one and two places
// before their items.
inline constexpr ListDefinition kScreenJLists[] = {
    {0, TextKeys(Chars(sym::Settings_MenuScreenJ_ListText0a, 21)), PartNames(Chars(sym::Settings_MenuScreenJ_ListRow0a, 25))},
    {1, TextKeys(Chars(sym::Settings_MenuScreenJ_ListText1a, 20)), PartNames(Chars(sym::Settings_MenuScreenJ_ListRow1a, 25))},
    {2, TextKeys(Chars(sym::Settings_MenuScreenJ_ListText2a, 23)), PartNames(Whole(sym::Settings_MenuScreenJ_ListRow2a))},
    {3, TextKeys(Chars(sym::Settings_MenuScreenJ_ListText3a, 19)), PartNames(Whole(sym::Settings_MenuScreenJ_ListRow3a))},
    {4, TextKeys(Chars(sym::Settings_MenuScreenJ_ListText4a, 21)), PartNames(Whole(sym::Settings_MenuScreenJ_ListRow4a))},
};
}  // namespace orvane::main_image
