/*
 * Runs export bookkeeping and its GPU copies on a real command list, with no shader writing
 * anything, so an export's result is whatever its range held when it was seeded. The tests fill
 * guest memory, record an export, then overwrite the same memory, so that a match with the first
 * bytes can only come from the export buffer. From there they follow the results back to guest
 * memory, into a second export, into a fetch block and through vertex conversion. Ranges and
 * pending copies are process-wide state and are reset around each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "headless_video.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/guest_device_state.h"
#include "src/pavik_engine/gpu/d3d/hooks/shader/shader_records.h"
#include "src/pavik_engine/gpu/guest/guest_memory.h"
#include "src/pavik_engine/gpu/render/draw/constants/fetch_upload.h"
#include "src/pavik_engine/gpu/render/draw/constants/mem_export.h"
#include "src/pavik_engine/gpu/render/draw/constants/mem_export_state.h"

namespace pavik::gpu {
namespace {

// Exporting draws on a headless Video, without a shader that writes: what
// reaches guest memory is what the export buffer was seeded with.
class MemExportGpuTest : public testing_support::HeadlessVideoTest {
 protected:
  void SetUp() override {
    HeadlessVideoTest::SetUp();
    Forget();
  }
  void TearDown() override {
    // Runs before the base class tears down the Video, as pending copies may still point into its
    // upload memory.
    Forget();
    HeadlessVideoTest::TearDown();
  }
  static void Forget() {
    for (uint32_t slot = 0; slot < kFrameSlotCount; ++slot) {
      ExportSlot(slot).ranges.clear();
      ExportSlot(slot).fill = 0;
    }
    // The ranges have to be gone first, because the rebuild marks the pages of every range it
    // still finds.
    RebuildExportPages();
    MakePendingCopies();
  }
  uint8_t* Physical(uint32_t address) { return PhysicalToHost(address); }
  void Fill(uint32_t address, uint32_t size, uint8_t seed) {
    for (uint32_t i = 0; i < size; ++i) Physical(address)[i] = static_cast<uint8_t>(seed + i);
  }
  // One exporting draw of `stream`: placed, seeded, its results recorded.
  void ExportDraw(const MemExportStream& stream, SharedConstants& shared, uint64_t& offset) {
    ASSERT_TRUE(PrepareMemExportBuffers(video(), &stream, 1, shared, &offset));
    RecordMemExportResults(video(), &stream, 1, &offset);
  }
  // The bytes of a GPU buffer range, through a readback copy.
  std::vector<uint8_t> ReadBuffer(rhi::RenderBuffer* buffer, uint64_t offset, uint32_t size) {
    rhi::RenderBufferDesc desc;
    desc.size = size;
    desc.heapType = rhi::RenderHeapType::READBACK;
    std::unique_ptr<rhi::RenderBuffer> readback = video().device->createBuffer(desc);
    const rhi::RenderBufferBarrier barrier{buffer, rhi::RenderBufferAccess::READ};
    // The buffer was last used for other work on this list, so it needs a barrier to copy reads
    // before the copy.
    list().barriers(rhi::RenderBarrierStage::COPY, &barrier, 1, nullptr, 0);
    list().copyBufferRegion({readback.get(), 0}, {buffer, offset}, size);
    // The mapped bytes are valid only once the GPU has finished the copy. This also submits
    // everything the test recorded before.
    SubmitAndWait();
    const auto* bytes = static_cast<const uint8_t*>(readback->map());
    std::vector<uint8_t> out(bytes, bytes + size);
    readback->unmap();
    return out;
  }
};

TEST_F(MemExportGpuTest, ResultsReachGuestMemoryWhenTheSlotRetires) {
  const MemExportStream stream{0x100000, 256, 6, 2, 0};
  Fill(0x100000, 256, 1);
  std::vector<uint8_t> seeded(Physical(0x100000), Physical(0x100000) + 256);
  SharedConstants shared{};
  uint64_t offset = 0;
  ExportDraw(stream, shared, offset);
  EXPECT_EQ(shared.memExportStreams[0][0], 0x100000u);
  EXPECT_EQ(shared.memExportStreams[0][1], 256u);
  EXPECT_EQ(shared.memExportStreams[0][2], offset);
  const uint32_t slot = video().frameIndex;
  EXPECT_EQ(MemExportFillLevel(slot), offset + 256);
  // The result has one bit per frame slot, and a 4-byte range in the middle of the export is
  // enough to set it.
  EXPECT_EQ(PendingExportOverlap(0x100080, 4), 1u << slot);

  // The results must have reached the readback memory before CopyMemExportReadbacks moves them to
  // guest memory.
  SubmitAndWait();
  // Different bytes go in first, so the comparison fails unless the readback really writes the
  // range.
  Fill(0x100000, 256, 99);
  CopyMemExportReadbacks(slot);
  EXPECT_EQ(std::memcmp(Physical(0x100000), seeded.data(), 256), 0);
  EXPECT_EQ(PendingExportOverlap(0x100000, 256), 0u);
}

// A second export over a range the frame already exported starts from the
// first draw's results (through the scratch buffer), not from guest memory.
TEST_F(MemExportGpuTest, AnExportOverAnEarlierOneStartsFromItsResults) {
  const MemExportStream stream{0x200000, 512, 6, 2, 0};
  Fill(0x200000, 512, 3);
  std::vector<uint8_t> first(Physical(0x200000), Physical(0x200000) + 512);
  SharedConstants shared{};
  uint64_t firstOffset = 0;
  ExportDraw(stream, shared, firstOffset);

  Fill(0x200000, 512, 200);
  // Lies wholly inside the first export, 0x100 bytes in, which is where the expected bytes are
  // taken from below.
  const MemExportStream inner{0x200100, 128, 6, 2, 0};
  uint64_t secondOffset = 0;
  ExportDraw(inner, shared, secondOffset);
  EXPECT_GT(secondOffset, firstOffset);
  // Source and destination are both in the export buffer here, so the bytes pass through a scratch
  // buffer that must now exist.
  EXPECT_NE(video().drawPath.scratchBuffers[video().frameIndex].buffer, nullptr);

  const std::vector<uint8_t> placed =
      ReadBuffer(video().drawPath.exportBuffers[video().frameIndex].buffer.get(), secondOffset, 128);
  EXPECT_EQ(std::memcmp(placed.data(), first.data() + 0x100, 128), 0);
}

TEST_F(MemExportGpuTest, AFetchOfPendingResultsIsCopiedFromTheExportBuffer) {
  const MemExportStream stream{0x300000, 256, 6, 2, 0};
  Fill(0x300000, 256, 11);
  std::vector<uint8_t> exported(Physical(0x300000), Physical(0x300000) + 256);
  SharedConstants shared{};
  uint64_t offset = 0;
  ExportDraw(stream, shared, offset);
  Fill(0x300000, 256, 77);

  std::vector<uint8_t> image(kDeviceImageSize, 0);
  auto setWord = [&](uint32_t at, uint32_t value) {
    const uint32_t be = __builtin_bswap32(value);
    std::memcpy(image.data() + at, &be, 4);
  };
  // The fetch starts 0x40 bytes into the export, and its 64 bytes end well before the export does.
  setWord(1152 + 8 * 64, 0x300040 | 3);
  setWord(1152 + 8 * 64 + 4, 64 | 2);
  DrawCall call;
  SharedConstants fetchShared{};
  UploadAllocation binding;
  // Mask 1 selects fetch constant 64 alone.
  UploadVertexFetchData(binding, video(), image.data(), call, 1, fetchShared, false);
  ASSERT_NE(binding.cpu, nullptr);
  rhi::RenderBuffer* fetchBuffer = video().drawPath.fetchBuffers[video().frameIndex].buffer.get();
  ASSERT_EQ(binding.buffer, fetchBuffer);
  EXPECT_EQ(fetchShared.fetchDataAddress, fetchBuffer->getDeviceAddress() + binding.offset);
  // The slot's offset counts from the start of the block, so the block's own place in the fetch
  // buffer is added.
  const std::vector<uint8_t> block = ReadBuffer(fetchBuffer, binding.offset + (fetchShared.vertexFetchSlots[64] & ~3u), 64);
  EXPECT_EQ(std::memcmp(block.data(), exported.data() + 0x40, 64), 0);
}

TEST_F(MemExportGpuTest, ExportedVerticesAreConvertedOnTheGpu) {
  if (video().streamConvertPipeline == nullptr) video().BuildStreamConvertPipeline();
  ASSERT_NE(video().streamConvertPipeline, nullptr);
  const MemExportStream stream{0x400000, 64, 6, 2, 0};
  Fill(0x400000, 64, 21);
  std::vector<uint8_t> exported(Physical(0x400000), Physical(0x400000) + 64);
  SharedConstants shared{};
  uint64_t offset = 0;
  ExportDraw(stream, shared, offset);

  // Stream 1: four float4 positions of 16 bytes, big-endian words.
  VertexDeclarationRecord declaration;
  GuestVertexElement element{};
  element.stream = 1;
  element.offset = 0;
  // The select fields hold 0, 1, 2, 3, the x field at bit 10 being zero, so the components keep
  // their order.
  element.type = 38u | (1u << 13) | (2u << 16) | (3u << 19);
  declaration.elements.push_back(element);
  declaration.Finish();
  std::vector<uint8_t> image(kDeviceImageSize, 0);
  auto setWord = [&](uint32_t at, uint32_t value) {
    const uint32_t be = __builtin_bswap32(value);
    std::memcpy(image.data() + at, &be, 4);
  };
  // Stream 1 reads fetch constant 95 - 1 = 94, and its stride of 4 words makes 16 bytes.
  setWord(1152 + 8 * 94, 0x400000 | 3);
  setWord(1152 + 8 * 94 + 4, 64 | 2);
  image[offsetof(GuestDeviceState, stream_strides) + 1] = 4;
  DrawCall call;
  DrawGeometry geometry;
  // The 64 exported bytes hold 4 vertices. Starting at vertex 1 leaves 3 of them, which is why 48
  // bytes are expected although the draw asks for 8 vertices.
  geometry.firstVertex = 1;
  geometry.vertexRange = 8;  // more than were exported: three are converted

  ConvertedStreamBindings bindings;
  ASSERT_TRUE(ConvertExportedStreams(video(), image.data(), call, nullptr, nullptr, &declaration, geometry, bindings));
  // No element of the declaration reads stream 0, so it must get no converted view.
  EXPECT_EQ(bindings.sizes[0], 0u);
  ASSERT_EQ(bindings.sizes[1], 48u);
  const rhi::RenderBufferReference view = bindings.views[1];
  const std::vector<uint8_t> converted =
      ReadBuffer(const_cast<rhi::RenderBuffer*>(view.ref), view.offset, bindings.sizes[1]);
  for (uint32_t word = 0; word < 12; ++word) {
    uint32_t guest;
    uint32_t host;
    // The converted view begins at the first vertex drawn, so the guest side skips the 16 bytes of
    // vertex 0. Each of the 3 * 4 words must arrive byte-swapped.
    std::memcpy(&guest, exported.data() + 16 + 4 * word, 4);
    std::memcpy(&host, converted.data() + 4 * word, 4);
    EXPECT_EQ(host, __builtin_bswap32(guest)) << "word " << word;
  }
}

}  // namespace
}  // namespace pavik::gpu
