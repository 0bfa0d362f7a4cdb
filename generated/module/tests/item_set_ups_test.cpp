/*
 * Exercises the routines that turn a pool entry into a fixed, aimed or bouncing item. SetUp
 * prepares entry 0 and calls one of them; the tests then read the item, the list entry it obtained
 * and that entry's box record. The fixture records the requests for list entries and angles, and
 * its fields steer what those requests give back. Random angles are checked by repeating the
 * guest's draws on the host.
 */
#include <gtest/gtest.h>

#include <string>

#include "generated/module/tests/item_fixture.h"
#include "xrt/guest/code_space.h"

namespace orvane::module::item_set_ups_test {
namespace {

class ItemSetUpTest : public ItemTest {
 protected:
  explicit ItemSetUpTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ItemTest(build) {}

  // The entry is filled by hand and not spawned, so fields not written here keep what an earlier
  // call left in them. The result is the set-up's own answer, 1 when the item is kept.
  uint32_t SetUp(CodeSymbol set_up, int32_t x, int32_t y) {
    item = Item(0);
    Poke<uint8_t>(item, 1);
    Poke<int32_t>(item + 12, x);
    Poke<int32_t>(item + 16, y);
    Poke<uint32_t>(item + 140, block());
    return Call<uint32_t>(set_up, item);
  }
  // Box record of the latest list entry. A set-up must have obtained an entry first, since back()
  // needs a non-empty list.
  uint32_t Node() { return Peek<uint32_t>(list_entries.back() + 28); }
  uint32_t item = 0;
};

// Every set-up gives its item a hit box in group 18, its hit and step
// routines and keeps it.
TEST_F(ItemSetUpTest, EachSetUpFillsItsTypeAndItsHitBox) {
  const struct {
    const char* name;
    CodeSymbol set_up;
    uint32_t sub_type, speed, life, hold, flag;
    int32_t extents[4];
    CodeSymbol hit, step;
  } kRows[] = {
      {"fixed", sym::SetupFixedItem, 3, 28, 0, 1, 0, {34, 34, 34, 34}, sym::FixedItemHit, sym::FixedItemStep},
      {"aimed slow", sym::SetupAimedItemSlow, 2, 11, 1792, 0, 0, {26, 26, 26, 26}, sym::AimedItemHit,
       sym::AimedItemStep},
      {"aimed fast", sym::SetupAimedItemFast, 2, 22, 1792, 0, 0, {26, 26, 26, 26}, sym::AimedItemHit,
       sym::AimedItemStep},
      {"bouncing A", sym::SetupBouncingItemA, 0, 18, 1800, 0, 1, {28, 28, 32, 32}, sym::BouncingItemHitA,
       sym::BouncingItemStepA},
      {"bouncing B", sym::SetupBouncingItemB, 0, 18, 1800, 0, 0, {20, 20, 20, 20}, sym::BouncingItemHitB,
       sym::BouncingItemStepB},
  };
  // The box record takes the list entry's word +24 when that is not 0, and
  // keeps what it holds otherwise.
  const struct {
    uint32_t cell_word, box_word, kept;
  } kBoxWords[] = {{0x77, 0x55, 0x77}, {0, 0x55, 0x55}};
  for (const auto& words : kBoxWords) {
    SCOPED_TRACE(words.cell_word);
    cell_word = words.cell_word;
    box_word = words.box_word;
    for (const auto& row : kRows) {
      SCOPED_TRACE(row.name);
      list_entries.clear();
      // Entry 0 is reused and the fixed item sets this word to 1, so it is cleared to keep that 1
      // out of the rows that expect 0.
      Poke<uint32_t>(Item(0) + 128, 0);
      EXPECT_EQ(SetUp(row.set_up, 0x500000, 0x600000), 1u);
      ASSERT_EQ(list_entries.size(), 1u);
      EXPECT_EQ(list_requests.back().boxes, 1u);
      EXPECT_EQ(list_requests.back().group, 18u);
      const uint32_t entry = list_entries.back();
      EXPECT_EQ(Peek<uint32_t>(item + 144), entry);
      EXPECT_EQ(Peek<uint32_t>(entry + 8), 1u);
      EXPECT_EQ(Peek<uint32_t>(entry + 32), Addr(row.hit));
      EXPECT_EQ(Peek<uint32_t>(entry + 36), item);
      for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(Peek<int32_t>(Node() + 32 + 4 * k), row.extents[k]);
      // The record holds the address of the item's position and not a copy, so it stays current as
      // the item moves.
      EXPECT_EQ(Peek<uint32_t>(Node() + 60), item + 12);
      EXPECT_EQ(Peek<uint32_t>(Node() + 64), words.kept);
      EXPECT_EQ(Peek<uint32_t>(Node() + 68), 0u);
      EXPECT_EQ(Peek<uint16_t>(item + 72), row.sub_type);
      EXPECT_EQ(Peek<uint16_t>(item + 32), row.speed);
      EXPECT_EQ(Peek<int32_t>(item + 56), static_cast<int32_t>(row.life));
      EXPECT_EQ(Peek<uint32_t>(item + 128), row.hold);
      EXPECT_EQ(Peek<uint32_t>(item + 68), row.flag);
      EXPECT_EQ(Peek<uint32_t>(item + 148), Addr(row.step));
      // Read back because some set-ups draw the angle at random. A full turn is 512 units, so the
      // 128 added for y is a quarter turn.
      const uint16_t angle = Peek<uint16_t>(item + 34);
      EXPECT_EQ(Peek<int32_t>(item + 24), S(angle) * static_cast<int32_t>(row.speed));
      EXPECT_EQ(Peek<int32_t>(item + 28), S(angle + 128) * static_cast<int32_t>(row.speed));
    }
  }
}

TEST_F(ItemSetUpTest, WithoutRoomInTheListTheItemIsKeptUnhittable) {
  no_list_room = true;
  for (CodeSymbol set_up : {sym::SetupFixedItem, sym::SetupAimedItemFast, sym::SetupBouncingItemA,
                            sym::SetupBouncingItemB}) {
    // A stale value is planted, so the zero expected below has to be written by the set-up itself.
    Poke<uint32_t>(Item(0) + 144, 0x1234);
    EXPECT_EQ(SetUp(set_up, 0x500000, 0x600000), 1u);
    EXPECT_EQ(Peek<uint32_t>(item + 144), 0u);
    EXPECT_NE(Peek<uint32_t>(item + 148), 0u);
  }
}

TEST_F(ItemSetUpTest, TheFixedItemSpreadsAroundStraightDown) {
  // Seeds whose first draw gives r mod 65 = 32 and 0.
  const struct {
    uint32_t remainder;
    uint16_t angle;
  } kRows[] = {{32, 0}, {0, 65504}, {64, 32}};
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.remainder);
    uint32_t seed = 1;
    for (uint32_t probe = 1;; ++probe) {
      // Draw advances the seed it is given, so it works on a copy and the probe keeps the value to
      // store.
      uint32_t s = probe;
      if (Draw(s) % 65 == row.remainder) {
        seed = probe;
        break;
      }
    }
    SetWord(sym::RandomSeed, seed);
    SetUp(sym::SetupFixedItem, 0x500000, 0x600000);
    EXPECT_EQ(Peek<uint16_t>(item + 34), row.angle);
    EXPECT_EQ(Peek<uint32_t>(item + 4), 901u);
    // The velocity takes the angle's low 9 bits.
    EXPECT_EQ(Peek<int32_t>(item + 24), S(row.angle & 511) * 28);
    EXPECT_EQ(Peek<int32_t>(item + 28), S((row.angle + 128) & 511) * 28);
  }
}

TEST_F(ItemSetUpTest, TheAimedItemIsClampedFirstAndAimedFromThere) {
  angle = 200;
  // A y of 16 pixels lies above the area's top at 24. The recorded second point already has the
  // clamped 0x180000, which shows that the clamp runs before the angle is asked for.
  SetUp(sym::SetupAimedItemFast, 0x500000, 0x100000);
  EXPECT_EQ(Peek<int32_t>(item + 16), 0x180000);
  ASSERT_EQ(angle_steps.size(), 1u);
  EXPECT_EQ(angle_steps[0].x1, 0x600000);
  EXPECT_EQ(angle_steps[0].y1, 0xC80000);
  EXPECT_EQ(angle_steps[0].x2, 0x500000);
  EXPECT_EQ(angle_steps[0].y2, 0x180000);
  EXPECT_EQ(Peek<uint16_t>(item + 34), 200u);
  EXPECT_EQ(Peek<uint32_t>(item + 4), 896u);
  const struct {
    uint32_t offset, value;
  } kWords[] = {{48, 1}, {52, 1}, {60, 7}, {64, 20}, {68, 0}};
  for (const auto& word : kWords) EXPECT_EQ(Peek<uint32_t>(item + word.offset), word.value) << word.offset;
}

TEST_F(ItemSetUpTest, BouncingItemsStartUpwardWithTheirFrameTables) {
  SetWord(sym::BouncingItemFramesA, 930);
  SetWord(sym::BouncingItemFramesB, 940);
  // This copy follows the guest's seed draw for draw. Each set-up must take exactly one number, or
  // the later angles stop matching.
  uint32_t seed = kSeed;
  for (int n = 0; n < 64; ++n) {
    for (CodeSymbol set_up : {sym::SetupBouncingItemA, sym::SetupBouncingItemB}) {
      // Gives 24 * 8 = 192 up to 39 * 8 = 312 in steps of 8, on both sides of 256, straight up.
      const uint32_t expected = ((Draw(seed) % 16) + 24) * 8;
      SetUp(set_up, 0x500000, 0x600000);
      const uint16_t angle = Peek<uint16_t>(item + 34);
      EXPECT_EQ(angle, expected);
      EXPECT_GE(angle, 192u);
      EXPECT_LE(angle, 312u);
    }
  }
  // The loop ends on variant B, so entry 0 holds its frame and table until A is set up again
  // below.
  EXPECT_EQ(Peek<uint32_t>(item + 4), 940u);
  EXPECT_EQ(Peek<uint32_t>(item + 124), Addr(sym::BouncingItemFramesB));
  EXPECT_EQ(Peek<uint32_t>(item + 44), 4u);
  EXPECT_EQ(Peek<uint32_t>(item + 84), 89u);
  SetUp(sym::SetupBouncingItemA, 0x500000, 0x600000);
  EXPECT_EQ(Peek<uint32_t>(item + 4), 930u);
}

// ---- A row per library -----------------------------------------------------

class ItemSetUpBuildTest : public ItemSetUpTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  ItemSetUpBuildTest() : ItemSetUpTest(*GetParam()) {}
};

TEST_P(ItemSetUpBuildTest, OnlyTheBaseLibraryHasTheSlowAimedItem) {
  const std::string library = GetParam()->library;
  const bool base = library == "orvane_sela_ruzarera";
  EXPECT_EQ(ThisImage().RoutineOf(sym::SetupAimedItemSlow) != nullptr, base);
  // Calling a symbol that has no routine in the image stops the guest thread with an exception, so
  // the absence shows in the call as well as in the lookup.
  if (!base) {
    EXPECT_THROW(SetUp(sym::SetupAimedItemSlow, 0x500000, 0x600000), xrt::runtime::GuestThreadStop);
  }

  // The fast aimed item's box word is 1 in ambrel's libraries.
  SetUp(sym::SetupAimedItemFast, 0x500000, 0x600000);
  EXPECT_EQ(Peek<uint32_t>(Node() + 68), library.find("ambrel") != std::string::npos ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Libraries, ItemSetUpBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module::item_set_ups_test
