/*
 * Runs the constructors of the menu screens and of a dialog as guest code, with their base
 * constructors and row setters doubled. The screens build their rows in tables on the guest stack,
 * so the doubles copy the rows to host vectors during the call, and the tests compare these copies
 * afterwards. What a screen decides comes from blocks the fixture fills: the loader probe, the
 * user and input blocks, the return block and the save data. Lit and Z seed the image's literals
 * with texts derived from their addresses, so a row built from the wrong literal is noticed.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "generated/default/frontend/menu_screen.h"
#include "generated/default/tests/main_image_test.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Host copy of a 36-byte guest row: a 28-byte string, then the value at 28 and the flag at 32.
struct ChoiceRow {
  std::string name;
  int32_t value;
  uint32_t flag;
  bool operator==(const ChoiceRow&) const = default;
};
// Serves two guest rows: text rows of 88 bytes (the id and three strings, 4 + 3 * 28) and part
// rows of 148 bytes (the id, one more word and five strings, 8 + 5 * 28).
struct TextRow {
  int32_t id;
  std::vector<std::string> keys;
  bool operator==(const TextRow&) const = default;
};

class MenuConstructionTest : public MainImageTest {
 protected:
  MenuConstructionTest() {
    // The constructors reach the users and the input block through a chain of pointers: the hub's
    // word at 76 gives the console block, whose words at 76 and 80 give the two.
    const uint32_t hub = Alloc(128), console = Alloc(128);
    users_ = Alloc(64);
    input_ = Alloc(64);
    Poke<uint32_t>(Addr(sym::ServiceHubPointer), hub);
    Poke<uint32_t>(hub + 76, console);
    Poke<uint32_t>(console + 76, users_);
    Poke<uint32_t>(console + 80, input_);
    // Offset 36 is the pad index the base constructor's double hands to a screen; offset 40 is the
    // found pad, which some screens reset to -1. The two differ so that a mix-up shows.
    Poke<int32_t>(input_ + 36, 2);
    Poke<int32_t>(input_ + 40, 3);
    SetUser(0, 2);
    list_ = Alloc(300);
    // One block serves all constructions of a test. Its 192 bytes reach past the last words
    // checked, the loader at 184 and the return block at 188.
    screen_ = HeapAlloc(192);
    block_ = Alloc(72);
    save_ = Alloc(16);
    Poke<uint32_t>(Addr(sym::SaveDataPointer), save_);
    // The save data's first word points to the block whose bytes 4 to 7 are the options.
    Poke<uint32_t>(save_, Alloc(16));

    // Sets the base fields the derived constructors read or change: list, cursor, pad indices and
    // the layout string. The string must be a valid empty one before a layout name is assigned to
    // it.
    RegisterRoutine(ThisImage(), sym::CompositeWidget_CompositeWidget, [this](PPCContext& ctx, uint8_t*) {
      const auto s = uint32_t(ctx.r3);
      MakeEmpty(gp<GuestString>(s + 88));
      Poke<uint32_t>(s + 128, list_);
      Poke<int32_t>(s + 156, 0);
      Poke<int32_t>(s + 160, -1);
      Poke<uint32_t>(s + 164, uint32_t(ctx.r4));
      Poke<uint8_t>(s + 172, 0);
      Poke<int32_t>(s + 176, Peek<int32_t>(input_ + 36));
      Poke<int32_t>(s + 180, -1);
    });
    // The dialog's base has another layout: the list is at 132 instead of 128, and the second
    // argument goes to 172 instead of 164.
    RegisterRoutine(ThisImage(), sym::DialogWidget_DialogWidget, [this](PPCContext& ctx, uint8_t*) {
      const auto s = uint32_t(ctx.r3);
      MakeEmpty(gp<GuestString>(s + 88));
      Poke<uint32_t>(s + 132, list_);
      Poke<uint32_t>(s + 172, uint32_t(ctx.r4));
    });
    RegisterRoutine(ThisImage(), sym::ListWidget_SetChoiceRows, [this](PPCContext& ctx, uint8_t*) {
      // Recorded rather than checked here, because the vector is at 132 in a screen and at 136 in
      // the dialog.
      vector_ = uint32_t(ctx.r3);
      choices_.clear();
      for (uint32_t i = 0; i < ctx.r5; ++i) {
        const uint32_t row = uint32_t(ctx.r4) + 36 * i;
        choices_.push_back({ReadString(row), Peek<int32_t>(row + 28), Peek<uint32_t>(row + 32)});
        // The address is kept as well as the text, so that the release of the string can be
        // checked once the constructor has returned.
        Remember(row);
      }
    });
    RegisterRoutine(ThisImage(), sym::ListWidget_SetTextRows, [this](PPCContext& ctx, uint8_t*) {
      EXPECT_EQ(uint32_t(ctx.r3), list_);
      texts_.clear();
      for (uint32_t i = 0; i < ctx.r5; ++i) {
        const uint32_t row = uint32_t(ctx.r4) + 88 * i;
        TextRow text{Peek<int32_t>(row), {}};
        for (uint32_t k = 0; k < 3; ++k) {
          // The keys start at bytes 4, 32 and 60 of the row.
          text.keys.push_back(ReadString(row + 4 + 28 * k));
          Remember(row + 4 + 28 * k);
        }
        texts_.push_back(text);
      }
    });
    RegisterRoutine(ThisImage(), sym::ListWidget_SetPartRows, [this](PPCContext& ctx, uint8_t*) {
      EXPECT_EQ(uint32_t(ctx.r3), list_);
      parts_.clear();
      for (uint32_t i = 0; i < ctx.r5; ++i) {
        const uint32_t row = uint32_t(ctx.r4) + 148 * i;
        EXPECT_EQ(Peek<uint32_t>(row + 4), 0u) << "display state";
        TextRow part{Peek<int32_t>(row), {}};
        for (uint32_t k = 0; k < 5; ++k) {
          // The keys start at 8, 36, 64, 92 and 120, after the id and the word that must be 0.
          part.keys.push_back(ReadString(row + 8 + 28 * k));
          Remember(row + 8 + 28 * k);
        }
        parts_.push_back(part);
      }
    });
    RegisterRoutine(ThisImage(), sym::CompositeWidget_SetChoiceFlag, [this](PPCContext& ctx, uint8_t*) {
      EXPECT_EQ(uint32_t(ctx.r3), screen_);
      EXPECT_EQ(ctx.r5, 1u);
      // Stored in call order and with duplicates, so a row marked for two reasons appears twice.
      marks_.push_back(int32_t(ctx.r4));
    });

    // Slots up to 21 are called, hence 22 of them; the 160 bytes hold the mode at 124, two pad
    // numbers at 128 and 132, the player at 140 and the mask at 144.
    loader_ = NewProbe(22, 160);
    entry_ = Alloc(8);
    Poke<uint8_t>(entry_ + 4, 5);
    // The handlers read the members at call time, so a test changes the loader's answer by
    // assigning to mode_number_ or ready_.
    OnSlot(loader_, 4, [this](PPCContext& ctx, uint8_t*) { ctx.r3 = mode_number_; });
    OnSlot(loader_, 17, [this](PPCContext& ctx, uint8_t*) { ctx.r3 = ready_; });
    OnSlot(loader_, 21, [this](PPCContext& ctx, uint8_t*) { ctx.r3 = entry_; });
    // -1 names no player, so a screen keeps the pad index from its base unless a test changes
    // this.
    Poke<int32_t>(loader_ + 140, -1);
  }

  void SetUser(uint32_t index, uint32_t sign_in) {
    Poke<uint32_t>(users_ + 40, index);
    // The sign-in words for users 0 to 3 are at 24 to 36. Index 4 would land on 40, the index word
    // just written, so an index that means no user writes no sign-in state.
    if (index < 4) Poke<uint32_t>(users_ + 24 + 4 * index, sign_in);
  }
  // Seeds a literal of the game image with `length` characters of its own
  // and returns them.
  std::string Lit(DataSymbol symbol, uint32_t length) {
    char tag[16];
    // The tag is the low half of the address in hexadecimal: for an address ending in 12A0 and a
    // length of 7 the text is "12A0.12". Literals whose low halves differ thus get different
    // texts.
    std::snprintf(tag, sizeof(tag), "%04X.", Addr(symbol) & 0xFFFF);
    std::string text;
    while (text.size() < length) text += tag;
    text.resize(length);
    // No terminator is written, so a routine that takes more than `length` characters picks up
    // whatever bytes follow.
    for (uint32_t i = 0; i < length; ++i) Poke<uint8_t>(Addr(symbol) + i, uint8_t(text[i]));
    return text;
  }
  // For literals whose end is found by a zero byte: exactly one tag of five characters, then the
  // terminator.
  std::string Z(DataSymbol symbol) {
    std::string text = Lit(symbol, 5);
    Poke<uint8_t>(Addr(symbol) + 5, 0);
    return text;
  }
  // Strings of the stack tables, checked after construction.
  void Remember(uint32_t s) {
    strings_.push_back(s);
    // A capacity above the inline one means that the word at 4 points to a heap block; otherwise
    // the characters lie in the record itself.
    if (Peek<uint32_t>(s + 24) > kInlineCapacity) heap_texts_.push_back(Peek<uint32_t>(s + 4));
  }
  // Reads string records on a guest stack frame that has already been left, so it must run before
  // another guest call reuses that memory. A released string has length 0 and the inline capacity
  // again, and its heap block is gone.
  void ExpectTablesReleased() {
    for (uint32_t s : strings_) {
      EXPECT_EQ(Peek<uint32_t>(s + 20), 0u);
      EXPECT_EQ(Peek<uint32_t>(s + 24), kInlineCapacity);
    }
    for (uint32_t text : heap_texts_) EXPECT_FALSE(IsLiveBlock(text));
    // Without a single heap text the loop above would check nothing.
    EXPECT_FALSE(heap_texts_.empty()) << "some rows are long enough for a heap text";
  }
  std::string Layout() { return ReadString(screen_ + 88); }
  // Besides collecting the names it checks that row i has value i and a clear flag, so callers
  // need not.
  std::vector<std::string> ChoiceNames() {
    std::vector<std::string> names;
    for (size_t i = 0; i < choices_.size(); ++i) {
      EXPECT_EQ(choices_[i].value, int32_t(i));
      EXPECT_EQ(choices_[i].flag, 0u);
      names.push_back(choices_[i].name);
    }
    return names;
  }
  // Fills up with empty strings to the number of keys in a row: one text key with count 3 becomes
  // that key and two empty ones. The count must not be below the number given, as resize would
  // drop keys.
  static std::vector<std::string> Keys(std::vector<std::string> keys, size_t count) {
    keys.resize(count);
    return keys;
  }

  uint32_t users_ = 0, input_ = 0, list_ = 0, screen_ = 0, block_ = 0, save_ = 0;
  uint32_t loader_ = 0, entry_ = 0, mode_number_ = 0, ready_ = 1;
  uint32_t vector_ = 0;
  std::vector<ChoiceRow> choices_;
  std::vector<TextRow> texts_, parts_;
  std::vector<int32_t> marks_;
  std::vector<uint32_t> strings_, heap_texts_;
};

TEST_F(MenuConstructionTest, TopMenuRowsAndItsVariantForModesThreeAndFour) {
  struct Case {
    int32_t mode;
    bool second;
  };
  // Modes 3 and 4 take the second set of rows; 0, 5 and the negative -3 take the first, so neither
  // a range without an upper end nor the absolute value would pass.
  for (const Case k : {Case{0, false}, Case{5, false}, Case{3, true}, Case{4, true}, Case{-3, false}}) {
    SCOPED_TRACE(k.mode);
    Poke<int32_t>(loader_ + 124, k.mode);
    std::vector<std::string> choices;
    std::vector<TextRow> texts, parts;
    std::string layout;
    if (!k.second) {
      choices = {Lit(sym::MenuScreenA_Choice0, 7), Lit(sym::MenuScreenA_Choice1, 7), Lit(sym::MenuScreenA_Choice2, 7),
                 Lit(sym::MenuScreenA_Choice3, 7)};
      texts = {{0, Keys({Lit(sym::MenuScreenA_Text0a, 21)}, 3)},
               {1, Keys({Lit(sym::MenuScreenA_Text1a, 22), Lit(sym::MenuScreenA_Text1b, 20)}, 3)},
               {2, Keys({Lit(sym::MenuScreenA_Text2a, 21)}, 3)},
               {3, Keys({Lit(sym::MenuScreenA_Text3a, 20), Lit(sym::MenuScreenA_Text3b, 20)}, 3)}};
      parts = {{0, Keys({Lit(sym::MenuScreenA_Part0a, 12), Lit(sym::MenuScreenA_Part0b, 20)}, 5)},
               {1, Keys({Lit(sym::MenuScreenA_Part1a, 12), Lit(sym::MenuScreenA_Part1b, 20)}, 5)},
               {2, Keys({Lit(sym::MenuScreenA_Part2a, 12), Lit(sym::MenuScreenA_Part2b, 20)}, 5)},
               {3, Keys({Lit(sym::MenuScreenA_Part3a, 12), Lit(sym::MenuScreenA_Part3b, 20)}, 5)}};
      layout = Lit(sym::MenuScreenA_Layout, 15);
    } else {
      choices = {Lit(sym::MenuScreenA_SecondChoice0, 7), Lit(sym::MenuScreenA_SecondChoice1, 7),
                 Lit(sym::MenuScreenA_SecondChoice2, 7), Lit(sym::MenuScreenA_SecondChoice3, 7)};
      texts = {{0, Keys({Lit(sym::MenuScreenA_SecondText0a, 21)}, 3)},
               {1, Keys({Lit(sym::MenuScreenA_SecondText1a, 22), Lit(sym::MenuScreenA_SecondText1b, 20)}, 3)},
               {2, Keys({Z(sym::MenuScreenA_SecondText2a)}, 3)},
               {3, Keys({Z(sym::MenuScreenA_SecondText3a), Z(sym::MenuScreenA_SecondText3b)}, 3)}};
      parts = {{0, Keys({Z(sym::MenuScreenA_SecondPart0a), Z(sym::MenuScreenA_SecondPart0b)}, 5)},
               {1, Keys({Z(sym::MenuScreenA_SecondPart1a), Z(sym::MenuScreenA_SecondPart1b)}, 5)},
               {2, Keys({Z(sym::MenuScreenA_SecondPart2a), Z(sym::MenuScreenA_SecondPart2b)}, 5)},
               {3, Keys({Z(sym::MenuScreenA_SecondPart3a), Z(sym::MenuScreenA_SecondPart3b)}, 5)}};
      layout = Lit(sym::MenuScreenA_SecondLayout, 17);
    }
    // Both lists are emptied before each construction, since addresses from the previous one may
    // be in use again.
    strings_.clear();
    heap_texts_.clear();
    Call(sym::MenuScreenA_MenuScreenA, screen_, uint32_t{0x1234}, loader_);
    EXPECT_EQ(Peek<uint32_t>(screen_), Addr(sym::MenuScreenA_vtable));
    EXPECT_EQ(Peek<uint32_t>(screen_ + 84), 5u);
    EXPECT_EQ(Peek<uint32_t>(screen_ + 164), 0x1234u);
    EXPECT_EQ(Peek<uint32_t>(screen_ + 184), loader_);
    // The choice rows go to a vector inside the screen itself, not to the list object that
    // receives the texts and parts.
    EXPECT_EQ(vector_, screen_ + 132);
    EXPECT_THAT(ChoiceNames(), ElementsAreArray(choices));
    EXPECT_THAT(texts_, ElementsAreArray(texts));
    EXPECT_THAT(parts_, ElementsAreArray(parts));
    EXPECT_EQ(Layout(), layout);
    ExpectTablesReleased();
  }
}

TEST_F(MenuConstructionTest, TopMenuMarksRowsTheLoaderCannotOffer) {
  struct Case {
    std::string name;
    int32_t mode;
    uint8_t kind;
    uint32_t ready;
    // Rows in the order in which the constructor marks them.
    std::vector<int32_t> marks;
  };
  const std::vector<Case> cases = {
      {"all there", 0, 5, 1, {}},
      {"mode 1", 1, 5, 1, {1}},
      {"mode 4", 4, 5, 1, {1}},
      {"mode 3", 3, 5, 1, {}},
      {"not ready", 0, 5, 0x100, {1}},
      {"not playable", 0, 4, 1, {1, 3}},
      {"mode 1, not playable", 1, 4, 1, {1, 1, 3}},
  };
  // Modes 1 and 4 mark row 1, mode 3 does not. A ready value of 0x100 counts as not ready, because
  // its low byte is 0 and just that byte is looked at. Kind 4 instead of 5 marks rows 1 and 3, so
  // mode 1 with kind 4 gives 1, 1, 3.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    Poke<int32_t>(loader_ + 124, k.mode);
    Poke<uint8_t>(entry_ + 4, k.kind);
    ready_ = k.ready;
    marks_.clear();
    Call(sym::MenuScreenA_MenuScreenA, screen_, uint32_t{0}, loader_);
    EXPECT_THAT(marks_, ElementsAreArray(k.marks));
  }
}

TEST_F(MenuConstructionTest, TopMenuTakesThePadOfThePlayerTheLoaderNames) {
  struct Case {
    int32_t player;
    int32_t pad;
    // Bit n stands for pad n: with pad 1, the mask 0x2 lets the active pad be added as the second
    // one and 0x1 does not.
    uint32_t mask;
    int32_t pad_index, second;
    bool part = true;  // the hub has its pad part
  };
  Poke<int32_t>(input_ + 36, 2);
  // Without a pad part there is no active pad (-1) to add as the second
  // one. That row comes last: the part stays away.
  for (const Case k : {Case{-1, 1, 0xF, 2, -1}, Case{2, 1, 0xF, 2, -1}, Case{0, 1, 0x2, 1, 2},
                       Case{1, 1, 0x2, 1, 2}, Case{0, 1, 0x1, 1, -1}, Case{0, 2, 0x4, 2, -1},
                       Case{0, -1, 0xFFFFFFFF, -1, -1}, Case{0, 1, 0x2, 1, -1, false}}) {
    SCOPED_TRACE(k.player * 100 + k.pad);
    if (!k.part) DropInputMapping();
    Poke<int32_t>(loader_ + 140, k.player);
    // The word of the player not named holds 7, a value no case expects, so reading the wrong one
    // fails.
    Poke<int32_t>(loader_ + 128, k.player == 0 ? k.pad : 7);
    Poke<int32_t>(loader_ + 132, k.player == 1 ? k.pad : 7);
    Poke<uint32_t>(loader_ + 144, k.mask);
    Call(sym::MenuScreenA_MenuScreenA, screen_, uint32_t{0}, loader_);
    // The base's double reads input_ directly, so offset 176 starts at 2 even in the row without
    // the pad part.
    EXPECT_EQ(Peek<int32_t>(screen_ + 176), k.pad_index);
    EXPECT_EQ(Peek<int32_t>(screen_ + 180), k.second);
  }
}

// A hub without its pad part: the options and online screens are built with
// no found pad to forget.
TEST_F(MenuConstructionTest, WithoutAPadPartTheOptionsAndOnlineScreensForgetNoPad) {
  Poke<int32_t>(input_ + 40, 3);
  DropInputMapping();
  for (const auto& [constructor, table] : {std::pair{sym::MenuScreenB_MenuScreenB, sym::MenuScreenB_vtable},
                                           std::pair{sym::MenuScreenD_MenuScreenD, sym::MenuScreenD_vtable}}) {
    // The two constructors differ in their arguments: the first also takes the return block.
    if (Addr(constructor) == Addr(sym::MenuScreenB_MenuScreenB)) {
      Call(constructor, screen_, uint32_t{0}, loader_, block_);
    } else {
      Call(constructor, screen_, uint32_t{0}, loader_);
    }
    EXPECT_EQ(Peek<uint32_t>(screen_), Addr(table));
    // The word keeps its 3 because the screens no longer have a pointer to it; with the pad part
    // present they set it to -1.
    EXPECT_EQ(Peek<int32_t>(input_ + 40), 3);
  }
}

TEST_F(MenuConstructionTest, OptionsScreenPicksItsRankingTextsByTheModeNumber) {
  const uint32_t options = Peek<uint32_t>(save_);
  for (uint32_t mode : {0u, 2u}) {
    SCOPED_TRACE(mode);
    mode_number_ = mode;
    marks_.clear();
    const std::vector<std::string> choices = {Lit(sym::MenuScreenB_Choice0, 13), Lit(sym::MenuScreenB_Choice1, 13),
                                              Lit(sym::MenuScreenB_Choice2, 11), Lit(sym::MenuScreenB_Choice3, 9)};
    // The middle key is empty in both variants. Just the literals of the current mode are seeded
    // in a round, and rows 0 and 3 are the ones compared for the choice between them.
    const TextRow first =
        mode == 2 ? TextRow{0, {Lit(sym::MenuScreenB_RankingText0a, 29), "", Lit(sym::MenuScreenB_RankingText0c, 29)}}
                  : TextRow{0, {Lit(sym::MenuScreenB_Text0a, 21), "", Lit(sym::MenuScreenB_Text0c, 29)}};
    const TextRow last = mode == 2 ? TextRow{3, Keys({Lit(sym::MenuScreenB_RankingText3a, 11)}, 3)}
                                   : TextRow{3, Keys({Lit(sym::MenuScreenB_Text3a, 11)}, 3)};
    const TextRow part1{1, Keys({Lit(sym::MenuScreenB_Part1a, 12), Lit(sym::MenuScreenB_Part1b, 20)}, 5)};
    const std::string layout = Lit(sym::MenuScreenB_Layout, 15);
    // Option bytes 4 to 7 of 2, 3, 3, 1 count as unchanged and clear the byte at 204 of the list.
    // With 9 in the first of them that byte becomes 1.
    Poke<uint8_t>(options + 4, mode == 2 ? 2 : 9);  // the defaults, or not
    for (uint32_t i : {5u, 6u}) Poke<uint8_t>(options + i, 3);
    Poke<uint8_t>(options + 7, 1);
    Call(sym::MenuScreenB_MenuScreenB, screen_, uint32_t{0}, loader_, block_);
    EXPECT_EQ(Peek<uint32_t>(screen_), Addr(sym::MenuScreenB_vtable));
    EXPECT_EQ(Peek<uint32_t>(screen_ + 188), block_);
    EXPECT_THAT(ChoiceNames(), ElementsAreArray(choices));
    ASSERT_EQ(texts_.size(), 4u);
    EXPECT_EQ(texts_[0], first);
    EXPECT_EQ(texts_[3], last);
    ASSERT_EQ(parts_.size(), 4u);
    EXPECT_EQ(parts_[1], part1);
    EXPECT_EQ(Layout(), layout);
    EXPECT_EQ(Peek<uint8_t>(list_ + 204), mode == 2 ? 0 : 1) << "changed options are shown";
    // Mode number 2 marks row 1 as well as selecting the other texts.
    EXPECT_EQ(marks_, mode == 2 ? std::vector<int32_t>{1} : std::vector<int32_t>{});
    // The fixture left 3 here; the constructor forgets the found pad.
    EXPECT_EQ(Peek<int32_t>(input_ + 40), -1);
  }
}

struct MainMenuCase {
  std::string name;
  uint32_t user;
  // The word at 68 of the return block, which says where the menu was left. It is both input and
  // output: back_after is its value once the screen is built.
  int32_t back;
  std::vector<int32_t> marks;
  int32_t cursor;
  // 1 when the screen opens on the row it was left from, 0 for a normal start.
  uint8_t reentry;
  int32_t back_after;
};

TEST_F(MenuConstructionTest, MainMenuStartsWhereTheReturnBlockSays) {
  const std::vector<MainMenuCase> cases = {
      {"user, normal", 0, 2, {}, 0, 0, 2},
      {"no user", 4, 2, {0, 3}, 1, 0, 2},
      {"re-enter row 2", 0, 3, {}, 2, 1, 3},
      {"re-enter row 2 without user", 7, 3, {0, 3}, 2, 1, 3},
      {"re-enter row 3", 1, 4, {}, 3, 1, 4},
      {"re-enter row 3 without user", 4, 4, {0, 3}, 1, 0, 2},
  };
  // Seeded once, as these literals do not depend on the case.
  const std::string first = Lit(sym::MenuScreenC_Choice0, 16);
  const std::string quit = Lit(sym::MenuScreenC_Choice6, 23);
  const std::string last_part = Z(sym::MenuScreenC_Part6a);
  // A return value of 3 opens row 2 and 4 opens row 3; 2 is the normal start on row 0. User
  // indices of 4 and above mean no user, which marks rows 0 and 3 and moves the normal start to
  // row 1. Returning to row 3 is then refused: the cursor goes to 1, the re-entry byte stays 0 and
  // the block is set back to 2. Row 2 is not marked, so the return to it works without a user.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    SetUser(k.user, 2);
    // Written anew for each case, because the constructor may change it.
    Poke<int32_t>(block_ + 68, k.back);
    marks_.clear();
    Call(sym::MenuScreenC_MenuScreenC, screen_, uint32_t{0}, loader_, block_);
    EXPECT_THAT(marks_, ElementsAreArray(k.marks));
    EXPECT_EQ(Peek<int32_t>(screen_ + 156), k.cursor);
    EXPECT_EQ(Peek<uint8_t>(screen_ + 172), k.reentry);
    EXPECT_EQ(Peek<int32_t>(block_ + 68), k.back_after);
    ASSERT_EQ(choices_.size(), 7u);
    EXPECT_EQ(choices_.front().name, first);
    EXPECT_EQ(choices_.back().name, quit);
    ASSERT_EQ(parts_.size(), 7u);
    EXPECT_EQ(parts_.back(), (TextRow{6, Keys({last_part}, 5)}));
    EXPECT_EQ(texts_.size(), 7u);
  }
}

TEST_F(MenuConstructionTest, OnlineScreenNeedsASignedInUser) {
  struct Case {
    uint32_t user, sign_in, mode;
    std::vector<int32_t> marks;
  };
  const std::string online = Lit(sym::MenuScreenD_Choice2, 16);
  const std::string layout = Lit(sym::MenuScreenD_Layout, 16);
  // Row 2 stays unmarked just for a user whose sign-in word is 2: states 0 and 1 and user index 4
  // mark it. Mode number 2 marks row 1 independently, so user 2 with state 0 in that mode gives 1,
  // 2.
  for (const Case& k : {Case{0, 2, 0, {}}, Case{0, 1, 0, {2}}, Case{4, 2, 0, {2}}, Case{1, 2, 2, {1}},
                        Case{2, 0, 2, {1, 2}}}) {
    SCOPED_TRACE(k.user * 10 + k.sign_in);
    SetUser(k.user, k.sign_in);
    mode_number_ = k.mode;
    marks_.clear();
    // The previous construction left -1, so the 3 is put back to show that this one resets it too.
    Poke<int32_t>(input_ + 40, 3);
    Call(sym::MenuScreenD_MenuScreenD, screen_, uint32_t{0}, loader_);
    EXPECT_EQ(Peek<uint32_t>(screen_), Addr(sym::MenuScreenD_vtable));
    EXPECT_THAT(marks_, ElementsAreArray(k.marks));
    EXPECT_EQ(Peek<int32_t>(input_ + 40), -1);
    ASSERT_EQ(choices_.size(), 4u);
    EXPECT_EQ(choices_[2].name, online);
    EXPECT_EQ(Layout(), layout);
  }
}

TEST_F(MenuConstructionTest, SettingsScreenKeepsTheBasePadUnlessGivenOne) {
  struct Case {
    int32_t pad;
    uint32_t user;
    int32_t pad_index, cursor;
    std::vector<int32_t> marks;
  };
  const TextRow part0{0, Keys({Lit(sym::MenuScreenE_Part0a, 12), Lit(sym::MenuScreenE_Part0b, 20),
                               Lit(sym::MenuScreenE_Part0c, 29)},
                              5)};
  const TextRow part5{5, Keys({Z(sym::MenuScreenE_Part5a), Z(sym::MenuScreenE_Part5b), Z(sym::MenuScreenE_Part5c)}, 5)};
  // -1 keeps the base's pad 2, while 3 and 0 are taken as given; 0 is a real pad and must not be
  // read as none. In the last case there is no user either, which marks row 3 and starts the
  // cursor on row 1.
  for (const Case& k : {Case{-1, 0, 2, 0, {}}, Case{3, 0, 3, 0, {}}, Case{0, 4, 0, 1, {3}}}) {
    SCOPED_TRACE(k.pad);
    SetUser(k.user, 2);
    marks_.clear();
    Call(sym::MenuScreenE_MenuScreenE, screen_, uint32_t{0}, loader_, k.pad);
    EXPECT_EQ(Peek<uint32_t>(screen_), Addr(sym::MenuScreenE_vtable));
    EXPECT_EQ(Peek<int32_t>(screen_ + 176), k.pad_index);
    EXPECT_EQ(Peek<int32_t>(screen_ + 156), k.cursor);
    EXPECT_THAT(marks_, ElementsAreArray(k.marks));
    ASSERT_EQ(parts_.size(), 6u);
    EXPECT_EQ(parts_[0], part0);
    EXPECT_EQ(parts_[5], part5);
    EXPECT_EQ(choices_.size(), 6u);
    EXPECT_EQ(texts_.size(), 6u);
  }
}

TEST_F(MenuConstructionTest, DialogRowsFollowItsKind) {
  struct Case {
    int32_t kind;
    std::vector<std::string> choices, texts, parts;
    std::string layout;
  };
  // The part rows of all kinds but 1, which has its own pair.
  const std::vector<std::string> shared_parts = {Lit(sym::ChoiceDialog_Part0a, 29), Lit(sym::ChoiceDialog_Part1a, 29)};
  const std::vector<std::string> other_choices = {Lit(sym::ChoiceDialog_OtherChoice0, 12),
                                                  Lit(sym::ChoiceDialog_OtherChoice1, 10)};
  const std::vector<std::string> other_texts = {Lit(sym::ChoiceDialog_OtherText0a, 28),
                                                Lit(sym::ChoiceDialog_OtherText1a, 29)};
  const std::string other_layout = Z(sym::ChoiceDialog_OtherLayout);
  // Kinds 1, 2 and 3 have choices, texts and a layout of their own. 0 and 4, just outside that
  // range on either side, take the remaining set.
  const std::vector<Case> cases = {
      {1,
       {Lit(sym::ChoiceDialog_Kind1Choice0, 13), Lit(sym::ChoiceDialog_Kind1Choice1, 12)},
       {Lit(sym::ChoiceDialog_Kind1Text0a, 29), Lit(sym::ChoiceDialog_Kind1Text1a, 28)},
       {Lit(sym::ChoiceDialog_Kind1Part0a, 29), Lit(sym::ChoiceDialog_Kind1Part1a, 29)},
       Z(sym::ChoiceDialog_Kind1Layout)},
      {2,
       {Lit(sym::ChoiceDialog_Kind2Choice0, 12), Lit(sym::ChoiceDialog_Kind2Choice1, 10)},
       {Lit(sym::ChoiceDialog_Kind2Text0a, 28), Lit(sym::ChoiceDialog_Kind2Text1a, 29)},
       shared_parts,
       Z(sym::ChoiceDialog_Kind2Layout)},
      {3,
       {Lit(sym::ChoiceDialog_Kind3Choice0, 13), Lit(sym::ChoiceDialog_Kind3Choice1, 10)},
       {Lit(sym::ChoiceDialog_Kind3Text0a, 28), Lit(sym::ChoiceDialog_Kind3Text1a, 29)},
       shared_parts,
       Z(sym::ChoiceDialog_Kind3Layout)},
      {0, other_choices, other_texts, shared_parts, other_layout},
      {4, other_choices, other_texts, shared_parts, other_layout},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.kind);
    strings_.clear();
    heap_texts_.clear();
    // The second argument passes through the base to offset 172, and the dialog keeps its kind at
    // 176, where a screen has its pad index.
    Call(sym::ChoiceDialog_ChoiceDialog, screen_, uint32_t{0x4444}, k.kind);
    EXPECT_EQ(Peek<uint32_t>(screen_), Addr(sym::ChoiceDialog_vtable));
    EXPECT_EQ(Peek<uint32_t>(screen_ + 84), 6u);
    EXPECT_EQ(Peek<int32_t>(screen_ + 176), k.kind);
    EXPECT_EQ(Peek<uint32_t>(screen_ + 172), 0x4444u);
    EXPECT_EQ(vector_, screen_ + 136);
    EXPECT_THAT(ChoiceNames(), ElementsAreArray(k.choices));
    ASSERT_EQ(texts_.size(), 2u);
    ASSERT_EQ(parts_.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
      // A dialog row has a single key; the rest must be empty strings.
      EXPECT_EQ(texts_[i], (TextRow{int32_t(i), Keys({k.texts[i]}, 3)}));
      EXPECT_EQ(parts_[i], (TextRow{int32_t(i), Keys({k.parts[i]}, 5)}));
    }
    EXPECT_EQ(Layout(), k.layout);
    ExpectTablesReleased();
  }
}

}  // namespace
}  // namespace orvane::main_image
