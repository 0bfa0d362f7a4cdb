/*
 * Constant data that the stage select constructor turns into guest records. A choice list reaches
 * an item by number: the last value of an item entry is a position in the table of choice lists,
 * or kNoChoices. The id in an item entry ties it to the row with the same first value in that
 * layout's row array. The constructor copies the choice lists and all three layouts to the guest
 * stack, then assigns just the layout picked by the owner's mode to the container and its list
 * widget. Sizes are taken from the arrays, but the numbers linking one array to another, and the
 * cursor positions kept beside the constructor, are written by hand.
 */
#pragma once
// The stage select screen's menus: the choice lists, and for each of its
// three layouts (mode 2, modes 4 and 5, every other mode) the item list and
// the rows of the list widget's two tables, one row per item id. Every text
// is a text of the game image.

#include <span>

#include "generated/default/frontend/menu_rows.h"

namespace orvane::main_image {

// Stage parts.
inline constexpr Literal kStagePartChoices[] = {
    Whole(sym::StageSelectScreen_StagePartChoice0),
    Whole(sym::StageSelectScreen_StagePartChoice1),
    Whole(sym::StageSelectScreen_StagePartChoice2),
    Whole(sym::StageSelectScreen_StagePartChoice3),
    Whole(sym::StageSelectScreen_StagePartChoice4),
    Whole(sym::StageSelectScreen_StagePartChoice5),
    Whole(sym::StageSelectScreen_StagePartChoice6),
    Whole(sym::StageSelectScreen_StagePartChoice7),
    Whole(sym::StageSelectScreen_StagePartChoice8),
    Whole(sym::StageSelectScreen_StagePartChoice9),
};
// Option 1, set A.
inline constexpr Literal kOption1SetA[] = {
    Whole(sym::StageSelectScreen_Option1AChoice0),
    Whole(sym::StageSelectScreen_Option1AChoice1),
    Whole(sym::StageSelectScreen_Option1AChoice2),
};
// Option 1, set B.
inline constexpr Literal kOption1SetB[] = {
    Whole(sym::StageSelectScreen_Option1BChoice0),
    Whole(sym::StageSelectScreen_Option1BChoice1),
    Whole(sym::StageSelectScreen_Option1BChoice2),
};
// Option 2 as one choice of two.
inline constexpr Literal kOption2Pair[] = {
    Whole(sym::StageSelectScreen_Option2PairChoice0),
    Whole(sym::StageSelectScreen_Option2PairChoice1),
};
// Option 2 and its part.
inline constexpr Literal kOption2Quad[] = {
    Whole(sym::StageSelectScreen_Option2QuadChoice0),
    Whole(sym::StageSelectScreen_Option2QuadChoice1),
    Whole(sym::StageSelectScreen_Option2QuadChoice2),
    Whole(sym::StageSelectScreen_Option2QuadChoice3),
};
// Option 3, the stage's default first.
inline constexpr Literal kOption3Choices[] = {
    Whole(sym::StageSelectScreen_Option3Choice0),
    Whole(sym::StageSelectScreen_Option3Choice1),
    Whole(sym::StageSelectScreen_Option3Choice2),
    Whole(sym::StageSelectScreen_Option3Choice3),
    Whole(sym::StageSelectScreen_Option3Choice4),
    Whole(sym::StageSelectScreen_Option3Choice5),
    Whole(sym::StageSelectScreen_Option3Choice6),
    Whole(sym::StageSelectScreen_Option3Choice7),
    Whole(sym::StageSelectScreen_Option3Choice8),
};
// Option 4, the stage's default first.
inline constexpr Literal kOption4Choices[] = {
    Whole(sym::StageSelectScreen_Option4Choice0),
    Whole(sym::StageSelectScreen_Option4Choice1),
    Whole(sym::StageSelectScreen_Option4Choice2),
    Whole(sym::StageSelectScreen_Option4Choice3),
    Whole(sym::StageSelectScreen_Option4Choice4),
    Whole(sym::StageSelectScreen_Option4Choice5),
    Whole(sym::StageSelectScreen_Option4Choice6),
    Whole(sym::StageSelectScreen_Option4Choice7),
    Whole(sym::StageSelectScreen_Option4Choice8),
};
// Option 5.
inline constexpr Literal kOption5Choices[] = {
    Whole(sym::StageSelectScreen_Option5Choice0),
    Whole(sym::StageSelectScreen_Option5Choice1),
    Whole(sym::StageSelectScreen_Option5Choice2),
    Whole(sym::StageSelectScreen_Option5Choice3),
    Whole(sym::StageSelectScreen_Option5Choice4),
    Whole(sym::StageSelectScreen_Option5Choice5),
    Whole(sym::StageSelectScreen_Option5Choice6),
    Whole(sym::StageSelectScreen_Option5Choice7),
    Whole(sym::StageSelectScreen_Option5Choice8),
    Whole(sym::StageSelectScreen_Option5Choice9),
};
// Value 14, the chosen part first.
inline constexpr Literal kValue14Choices[] = {
    Whole(sym::StageSelectScreen_Value14Choice0),
    Whole(sym::StageSelectScreen_Value14Choice1),
    Whole(sym::StageSelectScreen_Value14Choice2),
    Whole(sym::StageSelectScreen_Value14Choice3),
    Whole(sym::StageSelectScreen_Value14Choice4),
    Whole(sym::StageSelectScreen_Value14Choice5),
    Whole(sym::StageSelectScreen_Value14Choice6),
    Whole(sym::StageSelectScreen_Value14Choice7),
    Whole(sym::StageSelectScreen_Value14Choice8),
    Whole(sym::StageSelectScreen_Value14Choice9),
};
// Option 15.
inline constexpr Literal kOption15Pair[] = {
    Whole(sym::StageSelectScreen_Option15Choice0),
    Whole(sym::StageSelectScreen_Option15Choice1),
};
// Value 16.
inline constexpr Literal kValue16Pair[] = {
    Whole(sym::StageSelectScreen_Value16Choice0),
    Whole(sym::StageSelectScreen_Value16Choice1),
};
// The order here is part of the data: the constructor makes one guest array per entry, in this
// order, and the item entries name a list by its position. Position 3 is kOption2Pair and position
// 4 is kOption2Quad, for example. A list inserted in the middle shifts the later ones, so with a
// new entry at position 5 the items with id 3 in all three layouts would get that list instead of
// kOption3Choices. A new list therefore belongs at the end, or the numbers must be changed in
// every layout. MenuBytes sums these lists too: 64 choices in all, whichever layout is shown.
inline constexpr std::span<const Literal> kStageSelectChoiceLists[] = {
    kStagePartChoices, kOption1SetA, kOption1SetB, kOption2Pair, kOption2Quad, kOption3Choices, kOption4Choices, kOption5Choices, kValue14Choices, kOption15Pair, kValue16Pair,
};

// The value after the label is the item's id, which differs from its position: ids 7, 8, 10 and 11
// are skipped, so id 9 sits at position 7. In this layout, entries whose fourth value is 3 name a
// choice list, and those with 2 have kNoChoices and a nonzero eighth value instead. The two
// entries with id -199 have no row, yet they still count as positions. That matters for
// kModeTwoStartPosition: counting from 0, position 13 is the entry with id 16, so an entry added
// or removed above it means changing that constant as well.
inline constexpr ItemDefinition kModeTwoItems[] = {
    {Whole(sym::StageSelectScreen_ModeTwoLabel00), 0, 8, 3, 0, 0, 0, 0, 0},
    {Whole(sym::StageSelectScreen_ModeTwoLabel01), 1, 8, 3, 0, 0, 0, 0, 1},
    {Whole(sym::StageSelectScreen_ModeTwoLabel02), 2, 8, 3, 0, 0, 0, 0, 3},
    {Whole(sym::StageSelectScreen_ModeTwoLabel03), 3, 8, 3, 0, 0, 0, 0, 5},
    {Whole(sym::StageSelectScreen_ModeTwoLabel04), 4, 8, 3, 0, 0, 0, 0, 6},
    {Whole(sym::StageSelectScreen_ModeTwoLabel05), 5, 8, 3, 2, 2, 0, 0, 7},
    {Whole(sym::StageSelectScreen_ModeTwoLabel06), 6, 8, 2, 0, 0, 0, 999999, kNoChoices},
    {Whole(sym::StageSelectScreen_ModeTwoLabel07), 9, 8, 2, 0, 0, 0, 99999, kNoChoices},
    {Whole(sym::StageSelectScreen_ModeTwoLabel08), 12, 8, 2, 0, 0, 0, 9999, kNoChoices},
    {Whole(sym::StageSelectScreen_ModeTwoLabel09), 13, 8, 2, 0, 0, 0, 9999, kNoChoices},
    {Whole(sym::StageSelectScreen_ModeTwoLabel10), 14, 8, 3, 0, 0, 0, 0, 8},
    {Whole(sym::StageSelectScreen_ModeTwoLabel11), 15, 8, 3, 0, 0, 0, 0, 9},
    {Whole(sym::StageSelectScreen_ModeTwoLabel12), -199, 0, 0, 20, 0, 0, 0, kNoChoices},
    {Whole(sym::StageSelectScreen_ModeTwoLabel13), 16, 8, 0, 0, 0, 0, 0, kNoChoices},
    {Whole(sym::StageSelectScreen_ModeTwoLabel14), -199, 0, 0, 20, 0, 0, 0, kNoChoices},
    {Whole(sym::StageSelectScreen_ModeTwoLabel15), 17, 0, 0, 0, 0, 0, 0, kNoChoices},
};
// One entry feeds two guest tables: ListTexts and ListRows each walk this array, and the
// constructor passes both results to the list widget with the same row count, 18 here. Keeping the
// text and the part name in a single entry keeps the two tables equal in length and order. The ids
// run from 0 to 17 without a gap, so in this layout a row's position equals its id. Rows 7, 8, 10
// and 11 are present although no item of this layout has those ids, so the row count cannot be
// worked out from the 16 items.
inline constexpr ListDefinition kModeTwoRows[] = {
    {0, TextKeys(Whole(sym::StageSelectScreen_ModeTwoRowText00)), PartNames(Whole(sym::StageSelectScreen_ModeTwoPartRowText00))},
    {1, TextKeys(Whole(sym::StageSelectScreen_ModeTwoRowText01)), PartNames(Whole(sym::StageSelectScreen_ModeTwoPartRowText01))},
    {2, TextKeys(Whole(sym::StageSelectScreen_ModeTwoRowText02)), PartNames(Whole(sym::StageSelectScreen_ModeTwoPartRowText02))},
    {3, TextKeys(Whole(sym::StageSelectScreen_ModeTwoRowText03)), PartNames(Whole(sym::StageSelectScreen_ModeTwoPartRowText03))},
    {4, TextKeys(Whole(sym::StageSelectScreen_ModeTwoRowText04)), PartNames(Whole(sym::StageSelectScreen_ModeTwoPartRowText04))},
    {5, TextKeys(Whole(sym::StageSelectScreen_ModeTwoRowText05)), PartNames(Whole(sym::StageSelectScreen_ModeTwoPartRowText05))},
    {6, TextKeys(Whole(sym::StageSelectScreen_ModeTwoRowText06)), PartNames(Whole(sym::StageSelectScreen_ModeTwoPartRowText06))},
    {7, TextKeys(Whole(sym::StageSelectScreen_ModeTwoRowText07)), PartNames(Whole(sym::StageSelectScreen_ModeTwoPartRowText07))},
    {8, TextKeys(Whole(sym::StageSelectScreen_ModeTwoRowText08)), PartNames(Whole(sym::StageSelectScreen_ModeTwoPartRowText08))},
    {9, TextKeys(Whole(sym::StageSelectScreen_ModeTwoRowText09)), PartNames(Whole(sym::StageSelectScreen_ModeTwoPartRowText09))},
    {10, TextKeys(Whole(sym::StageSelectScreen_ModeTwoRowText10)), PartNames(Whole(sym::StageSelectScreen_ModeTwoPartRowText10))},
    {11, TextKeys(Whole(sym::StageSelectScreen_ModeTwoRowText11)), PartNames(Whole(sym::StageSelectScreen_ModeTwoPartRowText11))},
    {12, TextKeys(Whole(sym::StageSelectScreen_ModeTwoRowText12)), PartNames(Whole(sym::StageSelectScreen_ModeTwoPartRowText12))},
    {13, TextKeys(Whole(sym::StageSelectScreen_ModeTwoRowText13)), PartNames(Whole(sym::StageSelectScreen_ModeTwoPartRowText13))},
    {14, TextKeys(Whole(sym::StageSelectScreen_ModeTwoRowText14)), PartNames(Whole(sym::StageSelectScreen_ModeTwoPartRowText14))},
    {15, TextKeys(Whole(sym::StageSelectScreen_ModeTwoRowText15)), PartNames(Whole(sym::StageSelectScreen_ModeTwoPartRowText15))},
    {16, TextKeys(Whole(sym::StageSelectScreen_ModeTwoRowText16)), PartNames(Whole(sym::StageSelectScreen_ModeTwoPartRowText16))},
    {17, TextKeys(Whole(sym::StageSelectScreen_ModeTwoRowText17)), PartNames(Whole(sym::StageSelectScreen_ModeTwoPartRowText17))},
};

// Used for modes 4 and 5 alike. Compared with the mode 2 items, id 1 takes list 2, kOption1SetB,
// instead of list 1, and this is the one layout that does so. Ids 12, 13 and 15 are absent, and id
// 16 has a choice list of its own, number 10, where mode 2 gives it kNoChoices. With three entries
// fewer, id 16 moves up from position 13 to position 10, which is the value of kStartPosition. The
// eighth value of id 9 is 9999 here against 99999 in mode 2, so the entries are not
// interchangeable between layouts.
inline constexpr ItemDefinition kModeFourFiveItems[] = {
    {Whole(sym::StageSelectScreen_ModeFourFiveLabel00), 0, 8, 3, 0, 0, 0, 0, 0},
    {Whole(sym::StageSelectScreen_ModeFourFiveLabel01), 1, 8, 3, 0, 0, 0, 0, 2},
    {Whole(sym::StageSelectScreen_ModeFourFiveLabel02), 2, 8, 3, 0, 0, 0, 0, 3},
    {Whole(sym::StageSelectScreen_ModeFourFiveLabel03), 3, 8, 3, 0, 0, 0, 0, 5},
    {Whole(sym::StageSelectScreen_ModeFourFiveLabel04), 4, 8, 3, 0, 0, 0, 0, 6},
    {Whole(sym::StageSelectScreen_ModeFourFiveLabel05), 5, 8, 3, 2, 2, 0, 0, 7},
    {Whole(sym::StageSelectScreen_ModeFourFiveLabel06), 6, 8, 2, 0, 0, 0, 999999, kNoChoices},
    {Whole(sym::StageSelectScreen_ModeFourFiveLabel07), 9, 8, 2, 0, 0, 0, 9999, kNoChoices},
    {Whole(sym::StageSelectScreen_ModeFourFiveLabel08), 14, 8, 3, 0, 0, 0, 0, 8},
    {Whole(sym::StageSelectScreen_ModeFourFiveLabel09), -199, 0, 0, 20, 0, 0, 0, kNoChoices},
    {Whole(sym::StageSelectScreen_ModeFourFiveLabel10), 16, 8, 3, 0, 0, 0, 0, 10},
    {Whole(sym::StageSelectScreen_ModeFourFiveLabel11), -199, 0, 0, 20, 0, 0, 0, kNoChoices},
    {Whole(sym::StageSelectScreen_ModeFourFiveLabel12), 17, 0, 0, 0, 0, 0, 0, kNoChoices},
};
// The ids have gaps here: 12, 13 and 15 are left out, as no item of this layout uses them, so 15
// rows cover ids 0 to 17. Position and id agree up to 11 and then part: id 14 is at position 12,
// id 16 at 13 and id 17 at 14. Code that works on these rows has to read the id from the entry and
// not count. Rows 7 and 8 carry two texts, and each has two part names to match, so a second text
// added to a row needs its second part name too.
inline constexpr ListDefinition kModeFourFiveRows[] = {
    {0, TextKeys(Whole(sym::StageSelectScreen_ModeFourFiveRowText00)), PartNames(Whole(sym::StageSelectScreen_ModeFourFivePartRowText00))},
    {1, TextKeys(Whole(sym::StageSelectScreen_ModeFourFiveRowText01)), PartNames(Whole(sym::StageSelectScreen_ModeFourFivePartRowText01))},
    {2, TextKeys(Whole(sym::StageSelectScreen_ModeFourFiveRowText02)), PartNames(Whole(sym::StageSelectScreen_ModeFourFivePartRowText02))},
    {3, TextKeys(Whole(sym::StageSelectScreen_ModeFourFiveRowText03)), PartNames(Whole(sym::StageSelectScreen_ModeFourFivePartRowText03))},
    {4, TextKeys(Whole(sym::StageSelectScreen_ModeFourFiveRowText04)), PartNames(Whole(sym::StageSelectScreen_ModeFourFivePartRowText04))},
    {5, TextKeys(Whole(sym::StageSelectScreen_ModeFourFiveRowText05)), PartNames(Whole(sym::StageSelectScreen_ModeFourFivePartRowText05))},
    {6, TextKeys(Whole(sym::StageSelectScreen_ModeFourFiveRowText06)), PartNames(Whole(sym::StageSelectScreen_ModeFourFivePartRowText06))},
    {7, TextKeys(Whole(sym::StageSelectScreen_ModeFourFiveRowText07), Whole(sym::StageSelectScreen_ModeFourFiveRowSecondText07)), PartNames(Whole(sym::StageSelectScreen_ModeFourFivePartRowText07), Whole(sym::StageSelectScreen_ModeFourFivePartRowSecondText07))},
    {8, TextKeys(Whole(sym::StageSelectScreen_ModeFourFiveRowText08), Whole(sym::StageSelectScreen_ModeFourFiveRowSecondText08)), PartNames(Whole(sym::StageSelectScreen_ModeFourFivePartRowText08), Whole(sym::StageSelectScreen_ModeFourFivePartRowSecondText08))},
    {9, TextKeys(Whole(sym::StageSelectScreen_ModeFourFiveRowText09)), PartNames(Whole(sym::StageSelectScreen_ModeFourFivePartRowText09))},
    {10, TextKeys(Whole(sym::StageSelectScreen_ModeFourFiveRowText10)), PartNames(Whole(sym::StageSelectScreen_ModeFourFivePartRowText10))},
    {11, TextKeys(Whole(sym::StageSelectScreen_ModeFourFiveRowText11)), PartNames(Whole(sym::StageSelectScreen_ModeFourFivePartRowText11))},
    {14, TextKeys(Whole(sym::StageSelectScreen_ModeFourFiveRowText14)), PartNames(Whole(sym::StageSelectScreen_ModeFourFivePartRowText14))},
    {16, TextKeys(Whole(sym::StageSelectScreen_ModeFourFiveRowText16)), PartNames(Whole(sym::StageSelectScreen_ModeFourFivePartRowText16))},
    {17, TextKeys(Whole(sym::StageSelectScreen_ModeFourFiveRowText17)), PartNames(Whole(sym::StageSelectScreen_ModeFourFivePartRowText17))},
};

// The fallback layout: LayoutFor picks it for any mode other than 2, 4 and 5, so a new mode value
// lands here unless a case is added for it. It has the same ids in the same order as the layout
// for modes 4 and 5, and both must keep id 16 at position 10 because they share kStartPosition.
// The differences lie in the values: id 1 uses list 1, id 2 uses list 4, the four-way
// kOption2Quad, where the other two layouts use the pair in list 3, and the eighth value of id 6
// is 99999 instead of 999999.
inline constexpr ItemDefinition kGeneralItems[] = {
    {Whole(sym::StageSelectScreen_GeneralLabel00), 0, 8, 3, 0, 0, 0, 0, 0},
    {Whole(sym::StageSelectScreen_GeneralLabel01), 1, 8, 3, 0, 0, 0, 0, 1},
    {Whole(sym::StageSelectScreen_GeneralLabel02), 2, 8, 3, 0, 0, 0, 0, 4},
    {Whole(sym::StageSelectScreen_GeneralLabel03), 3, 8, 3, 0, 0, 0, 0, 5},
    {Whole(sym::StageSelectScreen_GeneralLabel04), 4, 8, 3, 0, 0, 0, 0, 6},
    {Whole(sym::StageSelectScreen_GeneralLabel05), 5, 8, 3, 2, 2, 0, 0, 7},
    {Whole(sym::StageSelectScreen_GeneralLabel06), 6, 8, 2, 0, 0, 0, 99999, kNoChoices},
    {Whole(sym::StageSelectScreen_GeneralLabel07), 9, 8, 2, 0, 0, 0, 9999, kNoChoices},
    {Whole(sym::StageSelectScreen_GeneralLabel08), 14, 8, 3, 0, 0, 0, 0, 8},
    {Whole(sym::StageSelectScreen_GeneralLabel09), -199, 0, 0, 20, 0, 0, 0, kNoChoices},
    {Whole(sym::StageSelectScreen_GeneralLabel10), 16, 8, 3, 0, 0, 0, 0, 10},
    {Whole(sym::StageSelectScreen_GeneralLabel11), -199, 0, 0, 20, 0, 0, 0, kNoChoices},
    {Whole(sym::StageSelectScreen_GeneralLabel12), 17, 0, 0, 0, 0, 0, 0, kNoChoices},
};
// The same 15 ids as the rows for modes 4 and 5, with their own texts, and here row 7 alone has a
// second text and part name while row 8 has one of each. The array must cover every item id above
// apart from -199, and it also holds rows 7, 8, 10 and 11, which have no item. Together with the
// 18 and 15 rows of the other layouts this makes the 48 rows that MenuBytes reserves room for,
// since all three sets are built on the guest stack before one is chosen.
inline constexpr ListDefinition kGeneralRows[] = {
    {0, TextKeys(Whole(sym::StageSelectScreen_GeneralRowText00)), PartNames(Whole(sym::StageSelectScreen_GeneralPartRowText00))},
    {1, TextKeys(Whole(sym::StageSelectScreen_GeneralRowText01)), PartNames(Whole(sym::StageSelectScreen_GeneralPartRowText01))},
    {2, TextKeys(Whole(sym::StageSelectScreen_GeneralRowText02)), PartNames(Whole(sym::StageSelectScreen_GeneralPartRowText02))},
    {3, TextKeys(Whole(sym::StageSelectScreen_GeneralRowText03)), PartNames(Whole(sym::StageSelectScreen_GeneralPartRowText03))},
    {4, TextKeys(Whole(sym::StageSelectScreen_GeneralRowText04)), PartNames(Whole(sym::StageSelectScreen_GeneralPartRowText04))},
    {5, TextKeys(Whole(sym::StageSelectScreen_GeneralRowText05)), PartNames(Whole(sym::StageSelectScreen_GeneralPartRowText05))},
    {6, TextKeys(Whole(sym::StageSelectScreen_GeneralRowText06)), PartNames(Whole(sym::StageSelectScreen_GeneralPartRowText06))},
    {7, TextKeys(Whole(sym::StageSelectScreen_GeneralRowText07), Whole(sym::StageSelectScreen_GeneralRowSecondText07)), PartNames(Whole(sym::StageSelectScreen_GeneralPartRowText07), Whole(sym::StageSelectScreen_GeneralPartRowSecondText07))},
    {8, TextKeys(Whole(sym::StageSelectScreen_GeneralRowText08)), PartNames(Whole(sym::StageSelectScreen_GeneralPartRowText08))},
    {9, TextKeys(Whole(sym::StageSelectScreen_GeneralRowText09)), PartNames(Whole(sym::StageSelectScreen_GeneralPartRowText09))},
    {10, TextKeys(Whole(sym::StageSelectScreen_GeneralRowText10)), PartNames(Whole(sym::StageSelectScreen_GeneralPartRowText10))},
    {11, TextKeys(Whole(sym::StageSelectScreen_GeneralRowText11)), PartNames(Whole(sym::StageSelectScreen_GeneralPartRowText11))},
    {14, TextKeys(Whole(sym::StageSelectScreen_GeneralRowText14)), PartNames(Whole(sym::StageSelectScreen_GeneralPartRowText14))},
    {16, TextKeys(Whole(sym::StageSelectScreen_GeneralRowText16)), PartNames(Whole(sym::StageSelectScreen_GeneralPartRowText16))},
    {17, TextKeys(Whole(sym::StageSelectScreen_GeneralRowText17)), PartNames(Whole(sym::StageSelectScreen_GeneralPartRowText17))},
};

}  // namespace orvane::main_image
