#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "src/pavik_engine/gpu/render/draw/streams/pending_conversions.h"
#include "src/pavik_engine/gpu/render/draw/streams/tests/stream_fixture.h"

namespace pavik::gpu {
namespace {

using testing_support::CopyStream;
using testing_support::FakeStreamHost;

// A guest stream of four 24-byte vertices whose host layout keeps the first
// 16 bytes of each, and the upload range it is converted into at each kick,
// as the stream binding queues it. The guest bytes are hashed (four times
// the guest stride); a copy holds the converted bytes (four times the host
// stride).
constexpr uint32_t kGuestStride = 24, kHostStride = 16, kVertices = 4;

class PendingConversionsTest : public ::testing::Test {
 protected:
  PendingConversionsTest() {
    for (size_t i = 0; i < guest.size(); ++i) guest[i] = uint8_t(i);
  }

  StreamKey Key() const { return {uint64_t(uintptr_t(guest.data())), 9, 1, kGuestStride, kVertices, 0}; }

  // One kick that converts the stream once (a cache candidate).
  void Kick() {
    StreamEntry& entry = cache.FindOrAddStreamEntry(Key());
    pending.Append(stream, guest.data(), kGuestStride, kVertices, 0, upload.data(), Key(), !entry.unstable);
    pending.ConvertPendingStreams(cache);
  }

  // What the host layout holds of the guest vertices.
  std::vector<uint8_t> HostBytes() const {
    std::vector<uint8_t> bytes;
    for (uint32_t v = 0; v < kVertices; ++v) {
      bytes.insert(bytes.end(), guest.begin() + v * kGuestStride, guest.begin() + v * kGuestStride + kHostStride);
    }
    return bytes;
  }

  FakeStreamHost host;
  StreamCache cache{&host};
  PendingConversions pending;
  HostVertexLayout::Stream stream = CopyStream(kHostStride);
  std::vector<uint8_t> guest = std::vector<uint8_t>(kVertices * kGuestStride);
  std::vector<uint8_t> upload = std::vector<uint8_t>(kVertices * kHostStride, 0);
};

TEST_F(PendingConversionsTest, AStreamUnchangedAtThreeKicksGetsItsCopyAtTheThird) {
  Kick();
  EXPECT_EQ(upload, HostBytes());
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
  EXPECT_EQ(std::memcmp(entry->copy.cpu, HostBytes().data(), 64), 0);
}

// Every guest byte is hashed, also those the host layout leaves out (the
// last vertex's last byte).
TEST_F(PendingConversionsTest, AStreamWhoseBytesChangeAtEveryKickGetsNoCopy) {
  for (const size_t changed : {size_t{0}, guest.size() - 1}) {
    SCOPED_TRACE(changed);
    for (uint8_t kick = 0; kick < 6; ++kick) {
      guest[changed] = kick;
      Kick();
      EXPECT_EQ(upload, HostBytes());
    }
    EXPECT_EQ(cache.FindStreamEntry(Key())->stableCount, 0u);
    EXPECT_TRUE(cache.FindStreamEntry(Key())->copy.empty());
  }
}

// The budget takes the copy's converted size: 64 bytes over what the others
// hold still fit, 63 don't.
TEST_F(PendingConversionsTest, NoCopyIsMadeOverTheBudgetOrForUnstableEntries) {
  cache.AddCachedBytes(kStreamCacheDefaultBudget - 63);
  for (int kick = 0; kick < 4; ++kick) Kick();
  EXPECT_TRUE(cache.FindStreamEntry(Key())->copy.empty());
  cache.RemoveCachedBytes(1);
  Kick();
  EXPECT_FALSE(cache.FindStreamEntry(Key())->copy.empty());
  EXPECT_EQ(cache.TotalBytes(), kStreamCacheDefaultBudget);
  cache.RemoveCachedBytes(kStreamCacheDefaultBudget - 64);

  StreamKey other = Key();
  other.streamIndex = 2;
  StreamEntry& entry = cache.FindOrAddStreamEntry(other);
  entry.unstable = true;
  entry.stableCount = 5;
  pending.Append(stream, guest.data(), kGuestStride, kVertices, 0, upload.data(), other, true);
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
