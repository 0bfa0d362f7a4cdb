/*
 * Exercises a container that keeps its entries in one block: a table of 99 offset and length
 * pairs, 792 bytes, followed by the entry bytes packed in index order. Offsets count from the
 * start of the block, so a change of one entry's length moves the offsets of those behind it.
 * Load, store and delete are checked both for the new layout and for leaving the old block in
 * place when they are refused. The last tests cover the records kept in such entries: how they are
 * filled from a body and copied back out.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "generated/default/save/save_container.h"
#include "generated/default/tests/save_flow_test.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

// One table entry. The length is signed because it can also hold kRejectedEntry, a mark that takes
// up no bytes in the block.
struct Span {
  uint32_t offset;
  int32_t length;
  bool operator==(const Span&) const = default;
};

class SaveContainerTest : public SaveFlowTest {
 protected:
  SaveContainerTest() {
    container_ = Alloc(sizeof(SaveContainer));
    // The entry functions take no container argument and find it through this root, so it has to
    // be set before a test calls them.
    Poke<uint32_t>(Addr(sym::SaveContainerRoot), container_);
    Call(sym::SaveContainer_SaveContainer, container_);
  }

  // Read afresh on each call, because a successful load puts a new block in place of the old one.
  uint32_t Data() { return Peek<uint32_t>(container_); }
  uint32_t DataSize() { return Peek<uint32_t>(container_ + 4); }
  Span EntryAt(int i) { return {Peek<uint32_t>(Data() + 8 * i), Peek<int32_t>(Data() + 8 * i + 4)}; }
  std::vector<Span> Entries(int count) {
    std::vector<Span> spans;
    for (int i = 0; i < count; ++i) spans.push_back(EntryAt(i));
    return spans;
  }
  // An image whose entry table holds the given spans; the bytes of a span
  // that lies inside the image count up from its index times 16.
  uint32_t Image(uint32_t size, const std::vector<Span>& spans) {
    const uint32_t image = Alloc(size);
    for (size_t i = 0; i < spans.size(); ++i) {
      Poke<uint32_t>(image + 8 * uint32_t(i), spans[i].offset);
      Poke<int32_t>(image + 8 * uint32_t(i) + 4, spans[i].length);
      // The test for a positive length comes first: cast to unsigned, -5 would become a loop of
      // about four billion steps.
      for (uint32_t b = 0; spans[i].length > 0 && b < uint32_t(spans[i].length); ++b) {
        // A span may point past the image on purpose, and those bytes are skipped. One at offset
        // 100 falls inside the table instead and overwrites entries from index 12 on.
        if (spans[i].offset + b < size) Poke<uint8_t>(image + spans[i].offset + b, uint8_t(16 * i + b));
      }
    }
    return image;
  }
  uint32_t Load(uint32_t image, int32_t size) { return Call<uint32_t>(sym::SaveContainer_Load, image, size); }
  uint32_t Store(int32_t i, uint32_t src, int32_t n) {
    return Call<uint32_t>(sym::SaveContainer_StoreEntry, i, src, n);
  }
  uint32_t Bytes(uint32_t n, uint8_t first) {
    const uint32_t src = Alloc(n);
    for (uint32_t b = 0; b < n; ++b) Poke<uint8_t>(src + b, uint8_t(first + b));
    return src;
  }
  // Copies guest bytes to the host, so a result stays valid after the container frees or replaces
  // its block.
  std::vector<uint8_t> Read(uint32_t address, uint32_t n) {
    std::vector<uint8_t> out(n);
    std::memcpy(out.data(), base() + address, n);
    return out;
  }

  uint32_t container_ = 0;
};

TEST_F(SaveContainerTest, ANewContainerHasNinetyNineEmptyEntries) {
  EXPECT_EQ(DataSize(), kEntryTableSize);
  EXPECT_TRUE(IsLiveBlock(Data()));
  for (int i = 0; i < kSaveEntries; ++i) {
    // An empty entry still has an offset, the place where its bytes would start; with nothing
    // stored that is the end of the table, 99 * 8 = 792.
    EXPECT_EQ(EntryAt(i), (Span{792, 0}));
    EXPECT_EQ(Call<int32_t>(sym::SaveContainer_GetEntrySize, i), 0);
  }
}

TEST_F(SaveContainerTest, WithoutRoomForTheTableTheContainerHasNoData) {
  {
    // The argument picks which allocation fails, here the first. The inner scope ends the failure
    // before the checks that follow.
    xrt::testkit::FailingAllocator fail(1);
    Call(sym::SaveContainer_SaveContainer, container_);
  }
  EXPECT_EQ(Data(), 0u);
  EXPECT_EQ(DataSize(), 0u);
  EXPECT_EQ(Store(0, Bytes(4, 1), 4), kContainerUnusable);
}

// Each image holds one entry at index 1 behind an empty entry 0.
TEST_F(SaveContainerTest, LoadKeepsWhatFitsAndRejectsTheRest) {
  struct Case {
    const char* what;
    uint32_t image_size;
    Span entry;
    int32_t loaded;
  };
  // The cases sit on both sides of each limit. 800 + 100 = 900 still fits and 801 + 100 would not;
  // 864448 is the longest entry, and the image for 864449 is large enough, so only the length can
  // be what rejects it.
  const Case cases[] = {
      {"inside the image", 900, {800, 100}, 100},
      {"offset inside the table", 900, {100, 10}, kRejectedEntry},
      {"ends one byte past the image", 900, {800, 101}, kRejectedEntry},
      {"ends at the image's end", 900, {800, 100}, 100},
      {"longer than a record", 792 + 864449, {792, 864449}, kRejectedEntry},
      {"a whole record ending at the end", 792 + 864448, {792, 864448}, 864448},
      {"negative length", 900, {800, -5}, kRejectedEntry},
      // off + len wraps in 32 bits: the sum is compared in 64.
      {"an end past 2^31", 900, {0x7FFFFF00u, 0x200}, kRejectedEntry},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const uint32_t image = Image(k.image_size, {{0, 0}, k.entry});
    // A bad entry does not fail the load: it is marked in the table and the call still reports
    // success.
    ASSERT_EQ(Load(image, int32_t(k.image_size)), kContainerDone);
    // The entry moves from 800 to 792 since nothing is stored before it, and entry 2 starts behind
    // it, at 892 for a length of 100. The max counts a rejected entry as no bytes.
    EXPECT_EQ(Entries(3), (std::vector<Span>{{792, 0}, {792, k.loaded}, {792 + uint32_t(std::max(k.loaded, 0)), 0}}));
    EXPECT_EQ(DataSize(), 792u + uint32_t(std::max(k.loaded, 0)));
    if (k.loaded > 0) {
      EXPECT_EQ(Read(Data() + 792, 16), Read(image + k.entry.offset, 16));
    }
  }
}

TEST_F(SaveContainerTest, LoadPacksTheEntriesInIndexOrder) {
  // Entry 0 lies behind entry 2 in the image; the container lays them out
  // in index order.
  const uint32_t image = Image(1000, {{950, 20}, {0, 0}, {800, 30}});
  ASSERT_EQ(Load(image, 1000), kContainerDone);
  // Running sum of the lengths: 792 + 20 = 812, the empty entry adds nothing, 812 + 30 = 842, and
  // the entries after that share 842.
  EXPECT_EQ(Entries(4), (std::vector<Span>{{792, 20}, {812, 0}, {812, 30}, {842, 0}}));
  EXPECT_EQ(Read(Data() + 792, 20), Read(image + 950, 20));
  EXPECT_EQ(Read(Data() + 812, 30), Read(image + 800, 30));
  EXPECT_EQ(EntryAt(98), (Span{842, 0}));
}

TEST_F(SaveContainerTest, ARefusedLoadKeepsTheOldData) {
  Store(0, Bytes(10, 1), 10);
  const uint32_t old = Data();
  const uint32_t image = Image(900, {{800, 50}});
  // One byte short of a full table, so there is no complete table to read.
  EXPECT_EQ(Load(Image(791, {}), 791), kContainerUnusable);
  EXPECT_EQ(Load(0, 900), kContainerUnusable);
  for (uint32_t failing : {1u, 2u}) {  // the scratch table, then the block
    xrt::testkit::FailingAllocator fail(failing);
    EXPECT_EQ(Load(image, 900), kContainerNoMemory);
  }
  EXPECT_EQ(Data(), old);
  EXPECT_EQ(DataSize(), 802u);
  EXPECT_EQ(EntryAt(0), (Span{792, 10}));

  // A bare table with no entry bytes is the smallest image accepted. The load succeeds, and only
  // now is the old block freed.
  ASSERT_EQ(Load(Image(792, {}), 792), kContainerDone);
  EXPECT_FALSE(IsLiveBlock(old));
  EXPECT_EQ(DataSize(), 792u);
  EXPECT_EQ(Entries(2), (std::vector<Span>{{792, 0}, {792, 0}}));
}

TEST_F(SaveContainerTest, CopyEntryChecksInOrder) {
  Load(Image(900, {{800, 20}, {0, 0}, {100, 5}}), 900);  // 20 bytes, empty, rejected
  const uint32_t dst = Alloc(32);
  struct Case {
    int32_t index;
    uint32_t dst;
    int32_t n;
    uint32_t result;
  };
  // An empty entry and a rejected one give different results. A length of 0 succeeds without
  // copying, and 21 is one byte more than entry 0 holds.
  const Case cases[] = {
      {-1, dst, 4, kContainerBadIndex}, {99, dst, 4, kContainerBadIndex}, {0, 0, 4, kContainerNoSource},
      {1, dst, 4, kContainerEmptyEntry}, {2, dst, 4, kContainerUnusable}, {0, dst, 0, kContainerDone},
      {0, dst, 21, kContainerUnusable},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.index);
    EXPECT_EQ(Call<uint32_t>(sym::SaveContainer_CopyEntry, k.index, k.dst, k.n), k.result);
    EXPECT_EQ(Read(dst, 32), std::vector<uint8_t>(32, 0)) << "nothing copied";
  }
  EXPECT_EQ(Call<uint32_t>(sym::SaveContainer_CopyEntry, 0, dst, 20), kContainerDone);
  EXPECT_EQ(Read(dst, 20), Read(Data() + 792, 20));
  // The size query hands out the rejection mark as it stands, so a caller must not take the result
  // for a byte count; an index out of range gives 0.
  EXPECT_EQ(Call<int32_t>(sym::SaveContainer_GetEntrySize, 2), kRejectedEntry);
  EXPECT_EQ(Call<int32_t>(sym::SaveContainer_GetEntrySize, 99), 0);
}

TEST_F(SaveContainerTest, StoreEntryMovesTheLaterEntries) {
  Store(1, Bytes(5, 0x10), 5);
  Store(2, Bytes(5, 0x20), 5);
  // Entries 1 and 2 are stored first, so that growing entry 0 from 0 to 10 bytes has to push both
  // up by 10.
  ASSERT_EQ(Store(0, Bytes(10, 0x30), 10), kContainerDone);
  EXPECT_EQ(Entries(4), (std::vector<Span>{{792, 10}, {802, 5}, {807, 5}, {812, 0}}));
  EXPECT_EQ(DataSize(), 812u);
  std::vector<uint8_t> bytes;
  for (auto [n, first] : {std::pair{10u, 0x30}, {5u, 0x10}, {5u, 0x20}}) {
    for (uint32_t b = 0; b < n; ++b) bytes.push_back(uint8_t(first + b));
  }
  EXPECT_EQ(Read(Data() + 792, 20), bytes);

  // A shorter entry in its place: the rest moves down behind it.
  ASSERT_EQ(Store(1, Bytes(2, 0x40), 2), kContainerDone);
  EXPECT_EQ(Entries(4), (std::vector<Span>{{792, 10}, {802, 2}, {804, 5}, {809, 0}}));
  // The expected bytes start at 15, behind the 10 of entry 0 and the old 5 of entry 1, which is
  // where entry 2 began.
  EXPECT_EQ(Read(Data() + 804, 5), std::vector<uint8_t>(bytes.begin() + 15, bytes.end()));

  // The last entry changes no offset.
  const std::vector<Span> before = Entries(kSaveEntries);
  ASSERT_EQ(Store(98, Bytes(3, 0x50), 3), kContainerDone);
  std::vector<Span> after = Entries(kSaveEntries);
  EXPECT_EQ(after[98], (Span{809, 3}));
  // With its length put back to 0, entry 98 must match too, so the comparison proves that no other
  // entry and no offset changed.
  after[98].length = 0;
  EXPECT_EQ(after, before);
  EXPECT_EQ(DataSize(), 812u);
}

TEST_F(SaveContainerTest, ARefusedStoreKeepsTheContainer) {
  Store(0, Bytes(5, 1), 5);
  const uint32_t old = Data();
  EXPECT_EQ(Store(-1, Bytes(4, 1), 4), kContainerBadIndex);
  EXPECT_EQ(Store(99, Bytes(4, 1), 4), kContainerBadIndex);
  EXPECT_EQ(Store(1, 0, 4), kContainerNoSource);
  // A length of 0 is refused like a null source, so storing cannot be used to empty an entry;
  // DeleteEntry does that.
  EXPECT_EQ(Store(1, Bytes(4, 1), 0), kContainerNoSource);
  {
    xrt::testkit::FailingAllocator fail(1);
    EXPECT_EQ(Store(1, Bytes(4, 1), 4), kContainerNoMemory);
  }
  EXPECT_EQ(Data(), old);
  EXPECT_EQ(DataSize(), 797u);
  EXPECT_EQ(Entries(2), (std::vector<Span>{{792, 5}, {797, 0}}));
}

TEST_F(SaveContainerTest, DeleteEntry) {
  Load(Image(1000, {{800, 10}, {0, 0}, {100, 5}, {810, 20}}), 1000);  // 10, empty, rejected, 20
  // Deleting an empty entry must not rebuild the block, so the address is compared as well as the
  // result.
  const uint32_t block = Data();
  EXPECT_EQ(Call<uint32_t>(sym::SaveContainer_DeleteEntry, 1), kContainerEmptyEntry);
  EXPECT_EQ(Data(), block);
  EXPECT_EQ(Call<uint32_t>(sym::SaveContainer_DeleteEntry, 99), kContainerBadIndex);

  // A rejected entry becomes empty and takes no bytes before or after.
  ASSERT_EQ(Call<uint32_t>(sym::SaveContainer_DeleteEntry, 2), kContainerDone);
  EXPECT_EQ(DataSize(), 822u);
  EXPECT_EQ(Entries(4), (std::vector<Span>{{792, 10}, {802, 0}, {802, 0}, {802, 20}}));

  // Taken before the delete, which moves these bytes down by entry 0's 10, from 802 to 792.
  const std::vector<uint8_t> last = Read(Data() + 802, 20);
  ASSERT_EQ(Call<uint32_t>(sym::SaveContainer_DeleteEntry, 0), kContainerDone);
  EXPECT_EQ(Entries(4), (std::vector<Span>{{792, 0}, {792, 0}, {792, 0}, {792, 20}}));
  EXPECT_EQ(DataSize(), 812u);
  EXPECT_EQ(Read(Data() + 792, 20), last);

  const uint32_t now = Data();
  {
    xrt::testkit::FailingAllocator fail(1);
    EXPECT_EQ(Call<uint32_t>(sym::SaveContainer_DeleteEntry, 3), kContainerNoMemory);
  }
  EXPECT_EQ(Data(), now);
  EXPECT_EQ(EntryAt(3), (Span{792, 20}));
}

// A record of a 200-byte body is stored as 204 bytes: reading it back into
// a cleared record leaves the last four body bytes zero.
TEST_F(SaveContainerTest, AnEntryLeavesOutTheLastFourBodyBytes) {
  const uint32_t body = Alloc(kExpandedBodyLength);
  Call(sym::InitSaveBody, body);
  EXPECT_EQ(Peek<uint32_t>(body + 4), kSaveFormatVersion);
  Poke<uint32_t>(body, 200);
  // Fills the body past its first 104 bytes with a nonzero pattern, so that a missing tail shows
  // up as zeros.
  for (uint32_t b = 104; b < 200; ++b) Poke<uint8_t>(body + b, 0xA5);
  const uint32_t record = Alloc(kSaveRecordSize);
  Poke<uint32_t>(record + 0x1000, 0x77);  // cleared by the fill
  SetActiveUser(kNoUser);
  Call(sym::FillSaveRecord, record, body);
  EXPECT_EQ(Peek<uint32_t>(record + 0x1000), 0u);
  // A record has 8 header bytes before the body, so 204 bytes hold the header and body bytes 0 to
  // 195.
  ASSERT_EQ(Store(4, record, 200 + 4), kContainerDone);
  EXPECT_EQ(Call<int32_t>(sym::SaveContainer_GetEntrySize, 4), 204);

  const uint32_t back = Alloc(kSaveRecordSize);
  ASSERT_EQ(Call<uint32_t>(sym::SaveContainer_CopyEntry, 4, back, 204), kContainerDone);
  EXPECT_EQ(Read(back, 8 + 196), Read(record, 8 + 196));
  EXPECT_EQ(Read(back + 8 + 196, 4), std::vector<uint8_t>(4, 0));
  EXPECT_EQ(Read(record + 8 + 196, 4), std::vector<uint8_t>(4, 0xA5));
}

TEST_F(SaveContainerTest, FillSaveRecordStampsTheCallersBody) {
  struct Case {
    const char* what;
    uint32_t user;
    bool xuid_fails;
    std::string name;
    uint64_t xuid;
  };
  // A failed XUID lookup stores 0 but still writes the name, while without a user both old values
  // stay.
  const Case cases[] = {
      {"signed in", 2, false, "Player2", kXuid},
      {"no XUID", 1, true, "Player1", 0},
      {"nobody", kNoUser, false, "old", 0x1111},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    SetActiveUser(k.user);
    xuid_fails_ = k.xuid_fails;
    const uint32_t body = Alloc(kExpandedBodyLength), record = Alloc(kSaveRecordSize);
    std::memcpy(base() + body + offsetof(SaveSummary, gamer_name), "old", 4);
    Poke<uint64_t>(body + offsetof(SaveSummary, xuid), 0x1111);
    Poke<uint32_t>(body + 200, 0x5150);
    Call(sym::FillSaveRecord, record, body);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(base() + body + 12)), k.name);
    EXPECT_EQ(Peek<uint64_t>(body + offsetof(SaveSummary, xuid)), k.xuid);
    EXPECT_EQ(Peek<uint16_t>(body + offsetof(SaveSummary, saved_at)), kYear);
    EXPECT_EQ(Peek<uint32_t>(record), kSaveFormatVersion);
    // The stamps go into the caller's body as well as the record, so the two must agree over the
    // whole length.
    EXPECT_EQ(Read(record + 8, kExpandedBodyLength), Read(body, kExpandedBodyLength));
  }

  // Without a body the record is cleared with its header only.
  const uint32_t record = Alloc(kSaveRecordSize);
  Poke<uint32_t>(record + 8, 0x1234);
  Call(sym::FillSaveRecord, record, uint32_t{0});
  EXPECT_EQ(Peek<uint32_t>(record), kSaveFormatVersion);
  EXPECT_EQ(Peek<uint32_t>(record + 8), 0u);
  Call(sym::FillSaveRecord, uint32_t{0}, Alloc(kExpandedBodyLength));
}

// A services root, hub or sign-in part that is not there leaves the record
// without an active user: only the time is stamped.
TEST_F(SaveContainerTest, FillSaveRecordWithABrokenServicesChainStampsOnlyTheTime) {
  const uint32_t root_word = Addr(sym::ConsoleServicesRoot);
  // The chain is followed while it is whole, because later words cannot be reached once an earlier
  // link is cleared.
  const uint32_t hub_word = Peek<uint32_t>(root_word) + offsetof(ServiceHub, console);
  const uint32_t signin_word = Peek<uint32_t>(hub_word) + offsetof(ConsoleServices, user_state);
  const struct {
    const char* missing;
    uint32_t word;
  } cases[] = {{"services root", root_word}, {"hub", hub_word}, {"sign-in part", signin_word}};
  // A user is active, so it is the missing link alone that keeps the old name and XUID.
  SetActiveUser(2);
  for (const auto& k : cases) {
    SCOPED_TRACE(k.missing);
    const uint32_t link = Peek<uint32_t>(k.word);
    Poke<uint32_t>(k.word, 0);
    const uint32_t body = Alloc(kExpandedBodyLength), record = Alloc(kSaveRecordSize);
    std::memcpy(base() + body + offsetof(SaveSummary, gamer_name), "old", 4);
    Poke<uint64_t>(body + offsetof(SaveSummary, xuid), 0x1111);
    Call(sym::FillSaveRecord, record, body);
    // Put back at once, so each round runs with exactly one broken link.
    Poke<uint32_t>(k.word, link);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(base() + body + 12)), "old");
    EXPECT_EQ(Peek<uint64_t>(body + offsetof(SaveSummary, xuid)), 0x1111u);
    EXPECT_EQ(Peek<uint16_t>(body + offsetof(SaveSummary, saved_at)), kYear);
    EXPECT_EQ(Read(record + 8, kExpandedBodyLength), Read(body, kExpandedBodyLength));
  }
}

TEST_F(SaveContainerTest, SummaryAndBodyCopies) {
  const uint32_t record = Alloc(kSaveRecordSize);
  // Marks every 4096th byte with its page number, 2 at 8192 for example, so a shifted or short
  // copy is noticed.
  for (uint32_t b = 0; b < kExpandedBodyLength; b += 4096) Poke<uint8_t>(record + 8 + b, uint8_t(b >> 12));
  // The last word of the 104-byte summary; the word behind it in the larger target has to stay 0.
  Poke<uint32_t>(record + 8 + 100, 0xCAFE);
  const uint32_t summary = Alloc(112), body = Alloc(kExpandedBodyLength);
  Call(sym::CopySaveSummary, record, summary);
  EXPECT_EQ(Read(summary, 104), Read(record + 8, 104));
  EXPECT_EQ(Peek<uint32_t>(summary + 104), 0u);
  Call(sym::CopySaveBody, record, body);
  EXPECT_EQ(Read(body, kExpandedBodyLength), Read(record + 8, kExpandedBodyLength));
  Call(sym::CopySaveSummary, uint32_t{0}, summary);
  Call(sym::CopySaveBody, record, uint32_t{0});
}

}  // namespace
}  // namespace orvane::main_image
