/*
 * Supplies the constant input of StackRowTables: its Choices takes the Literal arrays, Texts the
 * TextRowKeys arrays and Parts the PartRowNames arrays. Each of them turns an entry's position
 * into the guest row's value or id, so entry i of a screen's choice, text and part tables
 * describes the same row, and the tables of one set must keep the same length and order. A Chars
 * entry brings its character count along, while a Whole entry is measured when its string is
 * assigned. The data is constexpr and owns nothing; guest strings come into being only when the
 * tables are built.
 */
#pragma once
// The rows of the menu screens and the two-choice dialog: the part names of
// their choice rows, the text keys of their descriptions and the part names
// that their list widget lights, as literals of the game image.

#include "generated/default/frontend/menu_rows.h"

namespace orvane::main_image {

// A Chars count goes to AssignChars as it stands, so it has to match the text: a smaller number
// cuts the name and a larger one takes in the bytes behind it. The position is the value of the
// row: the third entry becomes value 2.
inline constexpr Literal kMenuAChoices[] = {
    Chars(sym::MenuScreenA_Choice0, 7),
    Chars(sym::MenuScreenA_Choice1, 7),
    Chars(sym::MenuScreenA_Choice2, 7),
    Chars(sym::MenuScreenA_Choice3, 7),
};

// Keys left out default to kAbsent. Texts still constructs their strings, but empty: row 0 fills
// keys[0] and leaves keys[1] and keys[2] empty, while rows 1 and 3 fill two.
inline constexpr TextRowKeys kMenuATexts[] = {
    TextKeys(Chars(sym::MenuScreenA_Text0a, 21)),
    TextKeys(Chars(sym::MenuScreenA_Text1a, 22), Chars(sym::MenuScreenA_Text1b, 20)),
    TextKeys(Chars(sym::MenuScreenA_Text2a, 21)),
    TextKeys(Chars(sym::MenuScreenA_Text3a, 20), Chars(sym::MenuScreenA_Text3b, 20)),
};

// Two names per row; names[2] to names[4] of the guest row become empty strings. With four rows in
// each of the three tables, RowTableBytes gives 4 * (36 + 88 + 148) + 128 = 1216 bytes.
inline constexpr PartRowNames kMenuAParts[] = {
    PartNames(Chars(sym::MenuScreenA_Part0a, 12), Chars(sym::MenuScreenA_Part0b, 20)),
    PartNames(Chars(sym::MenuScreenA_Part1a, 12), Chars(sym::MenuScreenA_Part1b, 20)),
    PartNames(Chars(sym::MenuScreenA_Part2a, 12), Chars(sym::MenuScreenA_Part2b, 20)),
    PartNames(Chars(sym::MenuScreenA_Part3a, 12), Chars(sym::MenuScreenA_Part3b, 20)),
};

// A second complete set for the same screen. It has four rows again, so values 0 to 3 stand for
// the same positions in either set.
inline constexpr Literal kMenuASecondChoices[] = {
    Chars(sym::MenuScreenA_SecondChoice0, 7),
    Chars(sym::MenuScreenA_SecondChoice1, 7),
    Chars(sym::MenuScreenA_SecondChoice2, 7),
    Chars(sym::MenuScreenA_SecondChoice3, 7),
};

// The same rows as in the first set, 1 and 3, have a second key. Rows 2 and 3 are measured instead
// of counted.
inline constexpr TextRowKeys kMenuASecondTexts[] = {
    TextKeys(Chars(sym::MenuScreenA_SecondText0a, 21)),
    TextKeys(Chars(sym::MenuScreenA_SecondText1a, 22), Chars(sym::MenuScreenA_SecondText1b, 20)),
    TextKeys(Whole(sym::MenuScreenA_SecondText2a)),
    TextKeys(Whole(sym::MenuScreenA_SecondText3a), Whole(sym::MenuScreenA_SecondText3b)),
};

// Whole names are measured with strlen when the row is built, so each of these texts must end in a
// zero byte.
inline constexpr PartRowNames kMenuASecondParts[] = {
    PartNames(Whole(sym::MenuScreenA_SecondPart0a), Whole(sym::MenuScreenA_SecondPart0b)),
    PartNames(Whole(sym::MenuScreenA_SecondPart1a), Whole(sym::MenuScreenA_SecondPart1b)),
    PartNames(Whole(sym::MenuScreenA_SecondPart2a), Whole(sym::MenuScreenA_SecondPart2b)),
    PartNames(Whole(sym::MenuScreenA_SecondPart3a), Whole(sym::MenuScreenA_SecondPart3b)),
};

// A single literal, not a row: AssignLiteral can take it directly, provided that the target string
// is already constructed.
inline constexpr Literal kMenuALayout = Chars(sym::MenuScreenA_Layout, 15);

inline constexpr Literal kMenuASecondLayout = Chars(sym::MenuScreenA_SecondLayout, 17);

// The counts differ from row to row, so a row that is moved must take its count along, and its
// entries in the text and part tables must move with it.
inline constexpr Literal kMenuBChoices[] = {
    Chars(sym::MenuScreenB_Choice0, 13),
    Chars(sym::MenuScreenB_Choice1, 13),
    Chars(sym::MenuScreenB_Choice2, 11),
    Chars(sym::MenuScreenB_Choice3, 9),
};

// The middle key of row 0 has count 0, which is not kAbsent: AssignLiteral still calls
// AssignChars, with no characters. The key also keeps its place, so the third one lands in
// keys[2].
inline constexpr TextRowKeys kMenuBTexts[] = {
    TextKeys(Chars(sym::MenuScreenB_Text0a, 21), Chars(sym::MenuScreenB_Text0b, 0), Chars(sym::MenuScreenB_Text0c, 29)),
    TextKeys(Chars(sym::MenuScreenB_Text1a, 21), Chars(sym::MenuScreenB_Text1b, 32), Chars(sym::MenuScreenB_Text1c, 29)),
    TextKeys(Chars(sym::MenuScreenB_Text2a, 22)),
    TextKeys(Chars(sym::MenuScreenB_Text3a, 11)),
};

// Has the shape of kMenuBTexts; the counts differ only in the first key of rows 0 and 1, 29
// against 21. The ids stay 0 to 3, so the choice and part tables fit both.
inline constexpr TextRowKeys kMenuBRankingTexts[] = {
    TextKeys(Chars(sym::MenuScreenB_RankingText0a, 29), Chars(sym::MenuScreenB_RankingText0b, 0), Chars(sym::MenuScreenB_RankingText0c, 29)),
    TextKeys(Chars(sym::MenuScreenB_RankingText1a, 29), Chars(sym::MenuScreenB_RankingText1b, 32), Chars(sym::MenuScreenB_RankingText1c, 29)),
    TextKeys(Chars(sym::MenuScreenB_RankingText2a, 22)),
    TextKeys(Chars(sym::MenuScreenB_RankingText3a, 11)),
};

inline constexpr PartRowNames kMenuBParts[] = {
    PartNames(Chars(sym::MenuScreenB_Part0a, 12)),
    PartNames(Chars(sym::MenuScreenB_Part1a, 12), Chars(sym::MenuScreenB_Part1b, 20)),
    PartNames(Chars(sym::MenuScreenB_Part2a, 12)),
    PartNames(Chars(sym::MenuScreenB_Part3a, 9)),
};

inline constexpr Literal kMenuBLayout = Chars(sym::MenuScreenB_Layout, 15);

// Seven rows with values 0 to 6. Three tables of this length need 7 * 272 + 128 = 2032 bytes by
// RowTableBytes.
inline constexpr Literal kMenuCChoices[] = {
    Chars(sym::MenuScreenC_Choice0, 16),
    Chars(sym::MenuScreenC_Choice1, 15),
    Chars(sym::MenuScreenC_Choice2, 13),
    Chars(sym::MenuScreenC_Choice3, 11),
    Chars(sym::MenuScreenC_Choice4, 11),
    Chars(sym::MenuScreenC_Choice5, 10),
    Chars(sym::MenuScreenC_Choice6, 23),
};

inline constexpr TextRowKeys kMenuCTexts[] = {
    TextKeys(Chars(sym::MenuScreenC_Text0a, 26), Chars(sym::MenuScreenC_Text0b, 21)),
    TextKeys(Chars(sym::MenuScreenC_Text1a, 25)),
    TextKeys(Chars(sym::MenuScreenC_Text2a, 23)),
    TextKeys(Chars(sym::MenuScreenC_Text3a, 21), Chars(sym::MenuScreenC_Text3b, 21)),
    TextKeys(Chars(sym::MenuScreenC_Text4a, 21)),
    TextKeys(Chars(sym::MenuScreenC_Text5a, 19)),
    TextKeys(Chars(sym::MenuScreenC_Text6a, 21)),
};

// Rows 0 and 3, which have two text keys, also have two part names. The last three rows are
// measured at build time.
inline constexpr PartRowNames kMenuCParts[] = {
    PartNames(Chars(sym::MenuScreenC_Part0a, 12), Chars(sym::MenuScreenC_Part0b, 20)),
    PartNames(Chars(sym::MenuScreenC_Part1a, 12)),
    PartNames(Chars(sym::MenuScreenC_Part2a, 12)),
    PartNames(Chars(sym::MenuScreenC_Part3a, 12), Chars(sym::MenuScreenC_Part3b, 20)),
    PartNames(Whole(sym::MenuScreenC_Part4a)),
    PartNames(Whole(sym::MenuScreenC_Part5a)),
    PartNames(Whole(sym::MenuScreenC_Part6a)),
};

inline constexpr Literal kMenuCLayout = Chars(sym::MenuScreenC_Layout, 15);

inline constexpr Literal kMenuDChoices[] = {
    Chars(sym::MenuScreenD_Choice0, 13),
    Chars(sym::MenuScreenD_Choice1, 13),
    Chars(sym::MenuScreenD_Choice2, 16),
    Chars(sym::MenuScreenD_Choice3, 9),
};

// Rows 1 and 2 have two keys here and two names in kMenuDParts; a change to one of these rows
// usually concerns both tables.
inline constexpr TextRowKeys kMenuDTexts[] = {
    TextKeys(Chars(sym::MenuScreenD_Text0a, 22)),
    TextKeys(Chars(sym::MenuScreenD_Text1a, 22), Chars(sym::MenuScreenD_Text1b, 32)),
    TextKeys(Chars(sym::MenuScreenD_Text2a, 24), Chars(sym::MenuScreenD_Text2b, 19)),
    TextKeys(Chars(sym::MenuScreenD_Text3a, 11)),
};

inline constexpr PartRowNames kMenuDParts[] = {
    PartNames(Chars(sym::MenuScreenD_Part0a, 12)),
    PartNames(Chars(sym::MenuScreenD_Part1a, 12), Chars(sym::MenuScreenD_Part1b, 20)),
    PartNames(Chars(sym::MenuScreenD_Part2a, 12), Chars(sym::MenuScreenD_Part2b, 20)),
    PartNames(Chars(sym::MenuScreenD_Part3a, 9)),
};

inline constexpr Literal kMenuDLayout = Chars(sym::MenuScreenD_Layout, 16);

// Six rows with values 0 to 5; a seventh would also need an entry in kMenuETexts and kMenuEParts,
// and 272 more bytes of guest stack.
inline constexpr Literal kMenuEChoices[] = {
    Chars(sym::MenuScreenE_Choice0, 15),
    Chars(sym::MenuScreenE_Choice1, 11),
    Chars(sym::MenuScreenE_Choice2, 10),
    Chars(sym::MenuScreenE_Choice3, 12),
    Chars(sym::MenuScreenE_Choice4, 10),
    Chars(sym::MenuScreenE_Choice5, 7),
};

inline constexpr TextRowKeys kMenuETexts[] = {
    TextKeys(Chars(sym::MenuScreenE_Text0a, 22)),
    TextKeys(Chars(sym::MenuScreenE_Text1a, 18)),
    TextKeys(Chars(sym::MenuScreenE_Text2a, 17)),
    TextKeys(Chars(sym::MenuScreenE_Text3a, 19), Chars(sym::MenuScreenE_Text3b, 21)),
    TextKeys(Chars(sym::MenuScreenE_Text4a, 17)),
    TextKeys(Chars(sym::MenuScreenE_Text5a, 11)),
};

// Three names are as many as PartNames accepts. PartRowNames has room for five, so names[3] and
// names[4] stay absent here.
inline constexpr PartRowNames kMenuEParts[] = {
    PartNames(Chars(sym::MenuScreenE_Part0a, 12), Chars(sym::MenuScreenE_Part0b, 20), Chars(sym::MenuScreenE_Part0c, 29)),
    PartNames(Chars(sym::MenuScreenE_Part1a, 12), Chars(sym::MenuScreenE_Part1b, 20), Chars(sym::MenuScreenE_Part1c, 29)),
    PartNames(Chars(sym::MenuScreenE_Part2a, 12), Chars(sym::MenuScreenE_Part2b, 20), Chars(sym::MenuScreenE_Part2c, 29)),
    PartNames(Chars(sym::MenuScreenE_Part3a, 12), Chars(sym::MenuScreenE_Part3b, 20), Chars(sym::MenuScreenE_Part3c, 29)),
    PartNames(Chars(sym::MenuScreenE_Part4a, 12), Chars(sym::MenuScreenE_Part4b, 20), Chars(sym::MenuScreenE_Part4c, 29)),
    PartNames(Whole(sym::MenuScreenE_Part5a), Whole(sym::MenuScreenE_Part5b), Whole(sym::MenuScreenE_Part5c)),
};

inline constexpr Literal kMenuELayout = Chars(sym::MenuScreenE_Layout, 11);

// The dialog's tables have two rows each, values 0 and 1, so a set of three takes 2 * 272 + 128 =
// 672 bytes.
inline constexpr Literal kDialogKind1Choices[] = {
    Chars(sym::ChoiceDialog_Kind1Choice0, 13),
    Chars(sym::ChoiceDialog_Kind1Choice1, 12),
};

inline constexpr Literal kDialogKind2Choices[] = {
    Chars(sym::ChoiceDialog_Kind2Choice0, 12),
    Chars(sym::ChoiceDialog_Kind2Choice1, 10),
};

inline constexpr Literal kDialogKind3Choices[] = {
    Chars(sym::ChoiceDialog_Kind3Choice0, 13),
    Chars(sym::ChoiceDialog_Kind3Choice1, 10),
};

inline constexpr Literal kDialogOtherChoices[] = {
    Chars(sym::ChoiceDialog_OtherChoice0, 12),
    Chars(sym::ChoiceDialog_OtherChoice1, 10),
};

// The counts run 29, 28 here but 28, 29 in the other three dialog text tables, so they can't be
// copied from one to another.
inline constexpr TextRowKeys kDialogKind1Texts[] = {
    TextKeys(Chars(sym::ChoiceDialog_Kind1Text0a, 29)),
    TextKeys(Chars(sym::ChoiceDialog_Kind1Text1a, 28)),
};

inline constexpr TextRowKeys kDialogKind2Texts[] = {
    TextKeys(Chars(sym::ChoiceDialog_Kind2Text0a, 28)),
    TextKeys(Chars(sym::ChoiceDialog_Kind2Text1a, 29)),
};

inline constexpr TextRowKeys kDialogKind3Texts[] = {
    TextKeys(Chars(sym::ChoiceDialog_Kind3Text0a, 28)),
    TextKeys(Chars(sym::ChoiceDialog_Kind3Text1a, 29)),
};

inline constexpr TextRowKeys kDialogOtherTexts[] = {
    TextKeys(Chars(sym::ChoiceDialog_OtherText0a, 28)),
    TextKeys(Chars(sym::ChoiceDialog_OtherText1a, 29)),
};

inline constexpr PartRowNames kDialogKind1Parts[] = {
    PartNames(Chars(sym::ChoiceDialog_Kind1Part0a, 29)),
    PartNames(Chars(sym::ChoiceDialog_Kind1Part1a, 29)),
};

// There are four pairs of dialog choices and texts but two part tables. Both have ids 0 and 1, so
// either fits any pair by position.
inline constexpr PartRowNames kDialogParts[] = {
    PartNames(Chars(sym::ChoiceDialog_Part0a, 29)),
    PartNames(Chars(sym::ChoiceDialog_Part1a, 29)),
};

// The dialog layouts are measured when assigned, unlike the screens' layouts, which carry counts.
inline constexpr Literal kDialogKind1Layout = Whole(sym::ChoiceDialog_Kind1Layout);

inline constexpr Literal kDialogKind2Layout = Whole(sym::ChoiceDialog_Kind2Layout);

inline constexpr Literal kDialogKind3Layout = Whole(sym::ChoiceDialog_Kind3Layout);

inline constexpr Literal kDialogOtherLayout = Whole(sym::ChoiceDialog_OtherLayout);

}  // namespace orvane::main_image
