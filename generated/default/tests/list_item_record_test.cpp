// The leaderboard row: default and copied rows, assignment (to itself too),
// destruction, the rank order, and the vectors of rows.

#include <gtest/gtest.h>

#include <algorithm>

#include "generated/default/frontend/leaderboard_flows.h"
#include "generated/default/tests/main_image_test.h"

namespace orvane::main_image {
namespace {

// Rows lie back to back in guest vectors, so this size is also the step from one row to the next.
constexpr uint32_t kRecordSize = sizeof(ListItemRecord);

// Host copy of one guest record. The defaulted comparison covers all the members, so a single
// EXPECT_EQ checks every field that Write and Read carry.
struct Row {
  uint64_t xuid;
  uint32_t rank;
  std::string tag;
  uint64_t rating;
  uint32_t extra;
  uint8_t bytes[5];
  uint32_t word;
  bool operator==(const Row&) const = default;
};

class ListItemRecordTest : public MainImageTest {
 protected:
  // Constructs the record in place first, because the tag assignment below needs a string that is
  // already valid. Use it on raw storage: on a live record the constructor would overwrite the tag
  // without releasing its heap text.
  void Write(uint32_t record, const Row& row) {
    Call(sym::ListItemRecord_ListItemRecord, record);
    Poke<uint64_t>(record + offsetof(ListItemRecord, user_id), row.xuid);
    Poke<uint32_t>(record + offsetof(ListItemRecord, rank), row.rank);
    Call(sym::std_string_assign_chars, record + offsetof(ListItemRecord, gamer_tag), String(row.tag),
         uint32_t(row.tag.size()));
    Poke<uint64_t>(record + offsetof(ListItemRecord, score), row.rating);
    Poke<uint32_t>(record + offsetof(ListItemRecord, has_data), row.extra);
    // The five bytes are written one by one from code_select on, and Read takes them back the same
    // way.
    for (uint32_t i = 0; i < 5; ++i) Poke<uint8_t>(record + offsetof(ListItemRecord, code_select) + i, row.bytes[i]);
    Poke<uint32_t>(record + offsetof(ListItemRecord, code), row.word);
  }
  Row Read(uint32_t record) {
    Row row{Peek<uint64_t>(record + offsetof(ListItemRecord, user_id)),
            Peek<uint32_t>(record + offsetof(ListItemRecord, rank)),
            ReadString(record + offsetof(ListItemRecord, gamer_tag)),
            Peek<uint64_t>(record + offsetof(ListItemRecord, score)),
            Peek<uint32_t>(record + offsetof(ListItemRecord, has_data)),
            {},
            Peek<uint32_t>(record + offsetof(ListItemRecord, code))};
    for (uint32_t i = 0; i < 5; ++i) row.bytes[i] = Peek<uint8_t>(record + offsetof(ListItemRecord, code_select) + i);
    return row;
  }
  // The word at offset 4 of the tag string is the address of its text only when the text is too
  // long for the inline buffer. With a short tag the characters themselves lie there, so compare
  // addresses only for long tags.
  uint32_t TagText(uint32_t record) { return Peek<uint32_t>(record + offsetof(ListItemRecord, gamer_tag) + 4); }
  uint32_t NewVector() {
    const uint32_t vector = Alloc(sizeof(GuestVector));
    GuestContext c = Guest();
    ConstructVector(c, gp<GuestVector>(vector));
    return vector;
  }
  // The temporary record is destroyed right after the append, so later reads of the vector work
  // only if the row inside it owns its text.
  void PushBack(uint32_t vector, const Row& row) {
    const uint32_t record = Alloc(kRecordSize);
    Write(record, row);
    Call(sym::std_vector_ListItemRecord__push_back, vector, record);
    Call(sym::ListItemRecord_Destructor, record);
  }
  // Walks from first to last in steps of kRecordSize. An empty vector has both equal and gives an
  // empty list.
  std::vector<uint32_t> Ranks(uint32_t vector) {
    std::vector<uint32_t> ranks;
    const uint32_t first = Peek<uint32_t>(vector + offsetof(GuestVector, first));
    const uint32_t last = Peek<uint32_t>(vector + offsetof(GuestVector, last));
    for (uint32_t at = first; at != last; at += kRecordSize) ranks.push_back(Peek<uint32_t>(at + offsetof(ListItemRecord, rank)));
    return ranks;
  }
  uint32_t First(uint32_t vector) { return Peek<uint32_t>(vector + offsetof(GuestVector, first)); }
};

// The tag is too long for the inline buffer, and both 64-bit values have bits set in their upper
// halves, so a shared text or a copy of only 32 bits would show up.
const Row kLongRow = {0x0009000000ABCDEFull, 17, "a gamer tag of more than fifteen", 0xFFFFFFFF00000001ull, 0x34,
                      {1, 2, 3, 4, 5}, 0xFFFFFFFE};

TEST_F(ListItemRecordTest, ADefaultRowIsAllZeroWithAnEmptyTag) {
  const uint32_t record = Alloc(kRecordSize);
  // Dirty storage makes sure that the zeros checked below were written by the constructor.
  for (uint32_t i = 0; i < kRecordSize; ++i) Poke<uint8_t>(record + i, 0xAA);
  Call(sym::ListItemRecord_ListItemRecord, record);
  EXPECT_EQ(Read(record), (Row{0, 0, "", 0, 0, {0, 0, 0, 0, 0}, 0}));
  // The eight reserved halfwords are not part of Row, so the comparison above doesn't see them.
  for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(Peek<uint16_t>(record + offsetof(ListItemRecord, reserved) + 2 * i), 0);
}

TEST_F(ListItemRecordTest, ACopyOwnsItsTextAndAssignmentToItselfChangesNothing) {
  const uint32_t a = Alloc(kRecordSize), b = Alloc(kRecordSize), d = Alloc(kRecordSize);
  Write(a, kLongRow);
  Call(sym::ListItemRecord_Copy, b, a);
  EXPECT_EQ(Read(b), kLongRow);
  EXPECT_NE(TagText(b), TagText(a)) << "an independent heap copy";
  Call(sym::ListItemRecord_Destructor, a);
  EXPECT_EQ(Read(b), kLongRow) << "destroying the original leaves the copy";

  // The target starts with a short tag and other values in every field, so the assignment has to
  // replace all of them and move from an inline text to a heap one.
  Write(d, {1, 2, "x", 3, 4, {9, 9, 9, 9, 9}, 5});
  Call(sym::ListItemRecord_operator_, d, b);
  EXPECT_EQ(Read(d), kLongRow);
  // The address is kept to show that assigning a record to itself leaves the very same text block
  // in place, and later that the destructor frees that block.
  const uint32_t text = TagText(d);
  Call(sym::ListItemRecord_operator_, d, d);
  EXPECT_EQ(Read(d), kLongRow);
  EXPECT_EQ(TagText(d), text);
  Call(sym::ListItemRecord_Destructor, d);
  EXPECT_FALSE(IsLiveBlock(text));
}

// As signed numbers 0xFFFFFFFF would be -1 and sort before 1; here 1 sorts before it. Equal ranks
// give 0, so the order is strict, as sorting needs.
TEST_F(ListItemRecordTest, RanksCompareUnsigned) {
  const uint32_t a = Alloc(kRecordSize), b = Alloc(kRecordSize);
  struct Case {
    uint32_t first, second;
    uint32_t less;
  };
  for (const Case& row : {Case{1, 0xFFFFFFFF, 1}, Case{0xFFFFFFFF, 1, 0}, Case{5, 5, 0}, Case{0, 1, 1}}) {
    // Only the ranks are set and the records are never constructed, so this test relies on the
    // comparison reading nothing else.
    Poke<uint32_t>(a + offsetof(ListItemRecord, rank), row.first);
    Poke<uint32_t>(b + offsetof(ListItemRecord, rank), row.second);
    EXPECT_EQ(Call<uint32_t>(sym::ListItemRecord_RankLess, a, b), row.less) << row.first << " " << row.second;
  }
}

TEST_F(ListItemRecordTest, VectorsOfRowsAppendInsertEraseCopyAndClear) {
  const uint32_t rows = NewVector();
  // These tags have 18 characters, more than fit inline, so each row owns a heap block that the
  // checks below can follow.
  for (const uint32_t rank : {10u, 20u, 30u}) PushBack(rows, {0, rank, "tag of row " + std::to_string(rank) + " long", 0, 0, {}, 0});
  EXPECT_EQ(Ranks(rows), (std::vector<uint32_t>{10, 20, 30}));

  // The two records are adjacent because insert takes its source as a range from a first record to
  // the one past the last.
  const uint32_t inserted = Alloc(2 * kRecordSize);
  Write(inserted, {0, 15, "inserted row with a long tag", 0, 0, {}, 0});
  Write(inserted + kRecordSize, {0, 16, "second inserted row, long tag", 0, 0, {}, 0});
  Call(sym::std_vector_ListItemRecord__insert, rows, First(rows) + kRecordSize, inserted, inserted + 2 * kRecordSize);
  EXPECT_EQ(Ranks(rows), (std::vector<uint32_t>{10, 15, 16, 20, 30})) << "the whole range, in order";
  EXPECT_EQ(ReadString(First(rows) + kRecordSize + offsetof(ListItemRecord, gamer_tag)), "inserted row with a long tag");
  EXPECT_NE(TagText(First(rows) + kRecordSize), TagText(inserted)) << "copies own their texts";
  // First is read again after each change, since an insert may move the rows to new storage. The
  // row of rank 30 is now at index 4.
  EXPECT_EQ(ReadString(First(rows) + 4 * kRecordSize + offsetof(ListItemRecord, gamer_tag)), "tag of row 30 long");

  // The text address of rank 15 must be taken before the erase. The range from index 1 up to 4
  // removes ranks 15, 16 and 20, and rank 30 moves down to index 1.
  const uint32_t erased_text = TagText(First(rows) + kRecordSize);
  // Room for the returned iterator, two words that the routine writes through its first argument:
  // the vector, then the element.
  const uint32_t next = Alloc(8);
  Call(sym::std_vector_ListItemRecord__erase, next, rows, First(rows) + kRecordSize, First(rows) + 4 * kRecordSize);
  EXPECT_EQ(Ranks(rows), (std::vector<uint32_t>{10, 30}));
  EXPECT_FALSE(IsLiveBlock(erased_text));
  EXPECT_EQ(ReadString(First(rows) + kRecordSize + offsetof(ListItemRecord, gamer_tag)), "tag of row 30 long");
  EXPECT_EQ(Peek<uint32_t>(next), rows) << "the iterator handed back belongs to the rows";
  EXPECT_EQ(Peek<uint32_t>(next + 4), First(rows) + kRecordSize) << "and names the row after the range";

  const uint32_t copy = Alloc(sizeof(GuestVector));
  Call(sym::std_vector_ListItemRecord__vector, copy, rows);
  EXPECT_EQ(Ranks(copy), (std::vector<uint32_t>{10, 30}));
  EXPECT_NE(TagText(First(copy)), TagText(First(rows)));

  EXPECT_EQ(Call<uint32_t>(sym::std_vector_ListItemRecord__at, rows, uint32_t{1}), First(rows) + kRecordSize);
  // Taken from the row of rank 10 before the clear, because afterwards no row leads to its text
  // any more.
  const uint32_t text = TagText(First(rows));
  Call(sym::std_vector_ListItemRecord__clear, rows);
  EXPECT_TRUE(Ranks(rows).empty());
  EXPECT_FALSE(IsLiveBlock(text));
  EXPECT_EQ(Ranks(copy), (std::vector<uint32_t>{10, 30})) << "the copy keeps its rows";
}

}  // namespace
}  // namespace orvane::main_image
