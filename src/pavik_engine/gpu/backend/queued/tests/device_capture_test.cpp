/*
 * Tests the capture chain together with the rebuilder that consumes it: device state is changed in
 * guest memory, captured as a whole copy or a delta, applied, and compared with the live device.
 * Tests of the capture side alone read the delta's header through HeaderWord and DeltaLength.
 * Chains and rebuilders are local to a test instead of the process's own, so serials, tokens and
 * statistics start afresh. The chain's lock is held around the captures, as the chain requires.
 */
#include "src/pavik_engine/gpu/backend/queued/device_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "src/pavik_engine/gpu/backend/queued/device_rebuild.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/device_setters.h"
#include "src/pavik_engine/gpu/guest/guest_records.h"
#include "xrt/testkit/guest_fixture.h"

namespace pavik::gpu {
namespace {

class CaptureTest : public xrt::testkit::GuestTest {
 protected:
  CaptureTest() {
    device_ = records::AllocPhysicalBlock(kDeviceRecordSize);
    ref_ = GuestDeviceRef::FromGuest(device_);
  }
  GuestDeviceState& d() { return *ref_.host; }
  std::vector<uint8_t> Head() { return {d().Bytes(), d().Bytes() + kDeviceImageSize}; }

  uint32_t device_ = 0;
  GuestDeviceRef ref_;
  DrawCall call_;
};

uint64_t HeaderWord(const DrawCapture& capture, int i) {
  uint64_t value;
  std::memcpy(&value, capture.image.data() + 8 * i, 8);
  return value;
}

// What a delta carries, from its header.
size_t DeltaLength(const DrawCapture& capture) {
  // The vector is sized for the largest delta whatever it holds, so the real length is summed from
  // the masks: bit 9 of word 1 alone gives 32 + 24 = 56.
  size_t length = kDeltaHeaderSize;
  for (int word = 0; word < 2; ++word) {
    for (uint64_t mask = HeaderWord(capture, word); mask; mask &= mask - 1) {
      length += ChunkSize(word * 64 + static_cast<uint32_t>(std::countr_zero(mask)));
    }
  }
  return length + 64 * static_cast<size_t>(std::popcount(HeaderWord(capture, 2)) +
                                           std::popcount(HeaderWord(capture, 3)));
}

TEST(ChunkLayoutTest, ChunksCoverTheImageButTheConstantAreas) {
  std::vector<int> covered(kDeviceImageSize, 0);
  for (uint32_t c = 0; c < kChunkCount; ++c) {
    for (uint32_t i = 0; i < ChunkSize(c); ++i) ++covered[ChunkOffset(c) + i];
  }
  for (uint32_t i = 0; i < kDeviceImageSize; ++i) {
    // Bytes 1920 to 10111 are the constant areas and travel as groups, so no chunk may touch them;
    // every other byte must lie in exactly one chunk.
    const bool constant = i >= kConstantArea0 && i < kConstantArea1 + kConstantAreaSize;
    EXPECT_EQ(covered[i], constant ? 0 : 1) << i;
  }
  EXPECT_EQ(ChunkOffset(73) + ChunkSize(73), kDeviceImageSize);
  EXPECT_EQ(kMaxDeltaSize, 12920u);
}

// Random hook sequences: every delta, applied to the render side's previous
// image, gives exactly the whole copy the capture stands for.
TEST_F(CaptureTest, RandomHookSequencesRebuildTheWholeDevice) {
  for (const bool narrow : {false, true}) {
    SCOPED_TRACE(narrow ? "narrow" : "wide");
    CaptureChain chain({narrow, true});
    DeviceRebuilder rebuilder({narrow, true});
    // Fixed seeds make a failing sequence repeat.
    std::mt19937 random(narrow ? 11 : 5);
    std::vector<uint32_t> objects;
    for (int i = 0; i < 8; ++i) {
      const uint32_t object = Alloc(64);
      for (uint32_t w = 0; w < 16; ++w) Poke<uint32_t>(object + 4 * w, static_cast<uint32_t>(random()));
      objects.push_back(object);
    }
    uint64_t serial = 0;
    size_t delta_bytes = 0;
    size_t deltas = 0;
    for (int draw = 0; draw < 600; ++draw) {
      const int changes = static_cast<int>(random() % 6);
      for (int i = 0; i < changes; ++i) {
        const uint32_t r = static_cast<uint32_t>(random());
        const uint32_t object = objects[r % objects.size()];
        switch (random() % 8) {
          case 0: RenderStateSetterTable[10 + r % 91](ref_, static_cast<uint32_t>(random())); break;
          case 1: SamplerStateSetterTable[r % 20](ref_, r % 26, static_cast<uint32_t>(random() % 16)); break;
          case 2: DeviceSetTexture(ref_, r % 26, random() % 4 ? object : 0); break;
          case 3: DeviceSetStreamSource(ref_, r % 16, object, r % 64, 4 * (r % 9)); break;
          case 4: DeviceSetRenderTarget(ref_, r % 4, random() % 3 ? object : 0); break;
          case 5: {
            // The game writes float constants and marks their groups dirty.
            const uint32_t area = r % 2;
            const uint32_t constant = (r >> 1) % 256;
            const uint32_t value = static_cast<uint32_t>(random());
            d().SetWord((area ? kConstantArea1 : kConstantArea0) + 16 * constant, value);
            // Four 16-byte constants share a 64-byte group: constant 5 is in group 1, which is bit
            // 62. Without the mark the delta would leave the write out.
            d().dirty[area] |= uint64_t{1} << (63 - constant / 4);
            break;
          }
          case 6: DeviceSetViewportValues(ref_, float(r % 50), 0, float(r % 700), 480, 0, 1); break;
          default: DeviceSetScissorRect(ref_, r % 100, 0, 200 + r % 300, 300); break;
        }
      }
      std::unique_ptr<DrawCapture> capture;
      // Resets at draws 0, 97 and so on to 582 make 7 chain starts, and draws 7, 48 and so on to
      // 581 make 15 whole copies, which leaves 578 deltas for the count at the end.
      if (draw % 97 == 0) chain.Reset();  // a swap
      {
        std::lock_guard lock(chain.lock());
        capture = draw % 41 == 7 ? chain.CaptureWhole(device_, call_)
                                 : chain.CaptureDelta(device_, call_);
      }
      ASSERT_NE(capture, nullptr);
      EXPECT_EQ(d().dirty[0].get() | d().dirty[2].get() | d().dirty[4].get(), 0u);
      if (capture->kind == CaptureKind::kDelta) {
        ASSERT_EQ(capture->image.size(), kMaxDeltaSize);
        delta_bytes += DeltaLength(*capture);
        ++deltas;
      }
      // The serial counts whole copies too, and Apply ignores it for them, so the delta after one
      // sees a gap. That widens its hint but not what is applied.
      const DeviceRebuilder::Draw rebuilt = rebuilder.Apply(*capture, ++serial);
      const std::vector<uint8_t> head = Head();
      if (capture->kind != CaptureKind::kWhole) {
        ASSERT_EQ(capture->verify, head);
      }
      for (uint32_t i = 0; i < kDeviceImageSize; ++i) {
        // These are the ranges that narrow mode leaves out; the rebuilt image may be stale there.
        const bool skipped = narrow && (i < 1152 || (i >= 10880 && i < 11776));
        if (!skipped) {
          ASSERT_EQ(rebuilt.image[i], head[i]) << "draw " << draw << " byte " << i;
        }
      }
    }
    EXPECT_GT(deltas, 500u);
    // The average delta has to stay below 12,888 / 4 = 3,222 bytes.
    EXPECT_LT(delta_bytes / deltas, kDeviceImageSize / 4);
    EXPECT_FALSE(log().Contains("differs"));
  }
}

TEST_F(CaptureTest, AnUnchangedDrawIsAnEmptyDeltaAndASwapStartsAChain) {
  CaptureChain chain({true, false});
  std::unique_lock lock(chain.lock());
  EXPECT_EQ(chain.CaptureDelta(0, call_), nullptr);
  EXPECT_EQ(chain.CaptureDelta(device_, call_)->kind, CaptureKind::kChainStart);
  auto empty = chain.CaptureDelta(device_, call_);
  ASSERT_EQ(empty->kind, CaptureKind::kDelta);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(HeaderWord(*empty, i), 0u);
  EXPECT_TRUE(empty->verify.empty());
  // With the narrow table, a change the draw path never reads is left out.
  d().ring_write = 0x1234;
  d().owner_thread = 7;
  // Both fields lie in chunks that narrow mode leaves out, so nothing but the header remains.
  EXPECT_EQ(DeltaLength(*chain.CaptureDelta(device_, call_)), kDeltaHeaderSize);
  d().SetWord(12884, 1);  // chunk 73
  auto last = chain.CaptureDelta(device_, call_);
  // Chunk 73 starts at 12864 and falls into the second mask word, as bit 73 - 64 = 9.
  EXPECT_EQ(HeaderWord(*last, 1), uint64_t{1} << 9);
  EXPECT_EQ(DeltaLength(*last), kDeltaHeaderSize + 24);
  // Reset is for callers without the lock; Restart is the one for those that hold it.
  lock.unlock();
  chain.Reset();
  lock.lock();
  EXPECT_EQ(chain.CaptureDelta(device_, call_)->kind, CaptureKind::kChainStart);
}

TEST_F(CaptureTest, EverythingChangedIsTheLargestDelta) {
  CaptureChain chain({false, false});
  std::lock_guard lock(chain.lock());
  chain.CaptureDelta(device_, call_);
  std::memset(d().Bytes(), 0x5A, kDeviceImageSize);
  d().dirty[0] = ~uint64_t{0};
  d().dirty[1] = ~uint64_t{0};
  auto capture = chain.CaptureDelta(device_, call_);
  EXPECT_EQ(HeaderWord(*capture, 0), ~uint64_t{0});
  // The 74 chunks fill the first word and ten bits of the second. With both constant areas that
  // makes 32 + 4696 + 8192 = 12,920 bytes.
  EXPECT_EQ(HeaderWord(*capture, 1), 0x3FFu);
  EXPECT_EQ(DeltaLength(*capture), kMaxDeltaSize);
  // Each area went as one run.
  EXPECT_EQ(std::memcmp(capture->image.data() + kDeltaHeaderSize + 4696, d().Bytes() + kConstantArea0,
                        2 * kConstantAreaSize), 0);
}

TEST_F(CaptureTest, WholeCopiesCarryTheirConstantGroupsIntoTheNextDelta) {
  CaptureChain chain({true, false});
  std::lock_guard lock(chain.lock());
  chain.CaptureDelta(device_, call_);
  // Bit 63 is group 0 of area 0, and bit 0 in the next line is group 63 of area 1.
  d().dirty[0] = uint64_t{1} << 63;
  d().dirty[1] = 1;
  auto whole = chain.CaptureWhole(device_, call_);
  EXPECT_EQ(whole->kind, CaptureKind::kWhole);
  EXPECT_EQ(d().dirty[0].get(), 0u);
  // The whole copy cleared the marks but never reaches the rebuilt image, so this delta has to
  // bring the groups, or the render side would keep the old constants.
  auto next = chain.CaptureDelta(device_, call_);
  EXPECT_EQ(HeaderWord(*next, 2), uint64_t{1} << 63);
  EXPECT_EQ(HeaderWord(*next, 3), 1u);
}

TEST_F(CaptureTest, ASecondDeviceWarnsOnceAndStartsItsOwnChain) {
  const uint32_t second = records::AllocPhysicalBlock(kDeviceRecordSize);
  CaptureChain chain({true, false});
  std::lock_guard lock(chain.lock());
  chain.CaptureDelta(device_, call_);
  // The shadow stands for one device's image, so a switch of device needs a new chain, on the way
  // back as well; the warning is not repeated.
  EXPECT_EQ(chain.CaptureDelta(second, call_)->kind, CaptureKind::kChainStart);
  EXPECT_EQ(chain.CaptureDelta(device_, call_)->kind, CaptureKind::kChainStart);
  int warnings = 0;
  for (const auto& line : log().lines()) warnings += line.text.find("a second Direct3D device") != std::string::npos;
  EXPECT_EQ(warnings, 1);
}

TEST_F(CaptureTest, HintsFollowTheChain) {
  CaptureChain chain({true, false});
  DeviceRebuilder rebuilder({true, false});
  std::lock_guard lock(chain.lock());
  const auto start = rebuilder.Apply(*chain.CaptureDelta(device_, call_), 1);
  EXPECT_EQ(start.change.chunks_low, ~uint64_t{0});
  EXPECT_EQ(rebuilder.upload_hint().chain_token, (uint64_t{1} << 63) | 1);
  d().scissor[0] = 3;  // chunk 72
  const auto delta = rebuilder.Apply(*chain.CaptureDelta(device_, call_), 2);
  EXPECT_EQ(delta.change.serial, 2u);
  // Chunk 72 is bit 72 - 64 = 8 of the second word.
  EXPECT_EQ(delta.change.chunks_high, uint64_t{1} << 8);
  // Serial 3 is left out, as if another draw had come between, so the hint has to claim every
  // chunk although the device did not change.
  const auto gap = rebuilder.Apply(*chain.CaptureDelta(device_, call_), 4);
  EXPECT_EQ(gap.change.chunks_low, ~uint64_t{0});
  // The capture is destroyed at the end of this statement, and with it the bytes that whole.image
  // points to; only the hint and the flag may be read afterwards.
  const auto whole = rebuilder.Apply(*chain.CaptureWhole(device_, call_), 5);
  EXPECT_EQ(whole.change.serial, 0u);
  EXPECT_FALSE(whole.chained);
}

TEST_F(CaptureTest, StatisticsLine) {
  CaptureChain chain({true, false});
  EXPECT_EQ(chain.StatsText(), "");
  {
    std::lock_guard lock(chain.lock());
    chain.CaptureDelta(device_, call_);
    // Two bits mark two groups, so the delta takes 32 + 2 * 64 = 160 bytes and the average is
    // (12,888 + 160) / 2 = 6,524.
    d().dirty[0] = 3;
    chain.CaptureDelta(device_, call_);
  }
  EXPECT_EQ(chain.StatsText(),
            "device snapshots (drune_pavik_snapshot_deltas): 2 draws, 6524 bytes kept a draw on "
            "average (the whole device is 12888); 0.0 chunks and 2.0 constant groups a delta; 1 "
            "whole copies (the frames' first draws); 0 Begin*Vertices draws as whole copies");
  // Reading the line also starts the counts again.
  EXPECT_EQ(chain.StatsText(), "");
}

TEST_F(CaptureTest, VerificationReportsADifference) {
  CaptureChain chain({false, true});
  DeviceRebuilder rebuilder({false, true});
  std::lock_guard lock(chain.lock());
  rebuilder.Apply(*chain.CaptureDelta(device_, call_), 1);
  // Offset 2000 is in constant area 0, which is sent by its dirty bits and not by comparison with
  // the shadow. The word is stored big-endian, so the 1 ends up in its last byte, 2003.
  d().SetWord(2000, 1);  // a constant written without its dirty bit
  rebuilder.Apply(*chain.CaptureDelta(device_, call_), 2);
  EXPECT_TRUE(log().Contains("Device snapshot delta: the rebuilt device differs from the device at "
                             "+2003 (a delta draw): 00, the device 01"));
  EXPECT_EQ(rebuilder.TakeVerifyText(), "; verify: 2 draws checked, 1 differ");
}

}  // namespace
}  // namespace pavik::gpu
