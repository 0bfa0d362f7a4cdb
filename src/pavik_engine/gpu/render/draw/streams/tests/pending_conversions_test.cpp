#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "src/pavik_engine/gpu/render/draw/streams/pending_conversions.h"
#include "src/pavik_engine/gpu/render/draw/streams/tests/stream_fixture.h"

namespace pavik::gpu {
namespace {

using testing_support::CopyStream;
using testing_support::FakeStreamHost;

// A guest stream of four 16-byte vertices and the upload range it is
// converted into at each kick, as the stream binding queues it.
class PendingConversionsTest : public ::testing::Test {
 protected:
  StreamKey Key() const { return {uint64_t(uintptr_t(guest.data())), 9, 1, 16, 4, 0}; }

  // One kick that converts the stream once (a cache candidate).
  void Kick() {
    StreamEntry& entry = cache.FindOrAddStreamEntry(Key());
    pending.Append(stream, guest.data(), 16, 4, 0, upload.data(), Key(), !entry.unstable);
    pending.ConvertPendingStreams(cache);
  }

  FakeStreamHost host;
  StreamCache cache{&host};
  PendingConversions pending;
  HostVertexLayout::Stream stream = CopyStream(16);
  std::vector<uint8_t> guest = std::vector<uint8_t>(64, 7);
  std::vector<uint8_t> upload = std::vector<uint8_t>(64, 0);
};

TEST_F(PendingConversionsTest, AStreamUnchangedAtThreeKicksGetsItsCopyAtTheThird) {
  Kick();
  EXPECT_EQ(upload, guest);
  const StreamEntry* entry = cache.FindStreamEntry(Key());
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->stableCount, 0u);
  Kick();
  EXPECT_EQ(entry->stableCount, 1u);
  EXPECT_TRUE(entry->copy.empty());
  Kick();
  EXPECT_EQ(entry->stableCount, 2u);
  ASSERT_FALSE(entry->copy.empty());
  EXPECT_EQ(entry->copySize, 64u);
  EXPECT_EQ(cache.TotalBytes(), 64u);
  EXPECT_EQ(entry->lastHashedEpoch, kNeverStamp);
  EXPECT_EQ(entry->lastCheckedFrame, cache.Frame());
  EXPECT_EQ(std::memcmp(entry->copy.cpu, guest.data(), 64), 0);
}

TEST_F(PendingConversionsTest, AStreamWhoseBytesChangeAtEveryKickGetsNoCopy) {
  for (uint8_t kick = 0; kick < 6; ++kick) {
    guest[0] = kick;
    Kick();
    EXPECT_EQ(upload[0], kick);
  }
  EXPECT_EQ(cache.FindStreamEntry(Key())->stableCount, 0u);
  EXPECT_TRUE(cache.FindStreamEntry(Key())->copy.empty());
}

TEST_F(PendingConversionsTest, NoCopyIsMadeOverTheBudgetOrForUnstableEntries) {
  cache.AddCachedBytes(kStreamCacheDefaultBudget - 63);
  for (int kick = 0; kick < 4; ++kick) Kick();
  EXPECT_TRUE(cache.FindStreamEntry(Key())->copy.empty());
  cache.RemoveCachedBytes(kStreamCacheDefaultBudget);

  StreamEntry& entry = cache.FindOrAddStreamEntry(Key());
  entry.unstable = true;
  entry.stableCount = 5;
  pending.Append(stream, guest.data(), 16, 4, 0, upload.data(), Key(), true);
  pending.ConvertPendingStreams(cache);
  EXPECT_TRUE(entry.copy.empty());
  EXPECT_EQ(entry.stableCount, 5u);
}

TEST_F(PendingConversionsTest, EveryPassAdvancesTheEpochAndTheUploadSerial) {
  const uint64_t epoch = cache.CardsEpoch();
  const uint64_t serial = pending.StreamUploadSerial();
  pending.ConvertPendingStreams(cache);
  EXPECT_EQ(cache.CardsEpoch(), epoch + 1);
  EXPECT_EQ(pending.StreamUploadSerial(), serial + 1);
  Kick();
  EXPECT_EQ(pending.size(), 0u);
  EXPECT_EQ(cache.CardsEpoch(), epoch + 2);
}

TEST_F(PendingConversionsTest, ConversionsRunInTheOrderAppended) {
  std::vector<uint8_t> first(16, 1);
  std::vector<uint8_t> second(16, 2);
  std::vector<uint8_t> target(16, 0);
  const HostVertexLayout::Stream one = CopyStream(16);
  pending.Append(one, first.data(), 16, 1, 0, target.data(), {}, false);
  pending.Append(one, second.data(), 16, 1, 0, target.data(), {}, false);
  pending.ConvertPendingStreams(cache);
  EXPECT_EQ(target, second);
  EXPECT_EQ(cache.EntryCount(), 0u);
}

}  // namespace
}  // namespace pavik::gpu
