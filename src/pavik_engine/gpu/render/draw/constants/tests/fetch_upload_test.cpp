/*
 * Checks how vertex fetch data is placed for a draw, using a fake device and a zeroed device
 * image. Each upload test writes fetch constants, calls UploadVertexFetchData and reads the result
 * from the binding and the slot words. Guest bytes are only queued at that point, so tests that
 * look at them call MakePendingCopies first, which also ends the sharing of ranges between draws.
 * Further tests cover fetches served from pending exports, the bounds of fetch ranges, and the
 * entries made for bound fetches.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "constants_fixture.h"
#include "fake_renderer_link.h"
#include "src/pavik_engine/gpu/d3d/hooks/shader/shader_records.h"
#include "src/pavik_engine/gpu/render/draw/state/command_list_state.h"
#include "src/pavik_engine/gpu/render/vertex_format/host_vertex_layout.h"

namespace pavik::gpu {
namespace {

using FetchUploadTest = testing_support::ConstantsTest;

// Bit n of the fetch mask stands for vertex fetch constant 64 + n, so one word covers constants 64
// to 95.
constexpr uint32_t kBit64 = 1u << 0;   // vertex fetch constant 64
constexpr uint32_t kBit65 = 1u << 1;
constexpr uint32_t kBit95 = 1u << 31;  // vertex fetch constant 95

void FillPattern(uint8_t* bytes, uint32_t size, uint8_t seed) {
  for (uint32_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + i);
}

TEST_F(FetchUploadTest, GuestBytesArriveAtTheSlotOffsetAtTheNextSubmit) {
  FillPattern(Physical(0x100000), 64, 1);
  SetFetch(64, 0x100000, 64, 2);
  UploadAllocation binding;
  UploadVertexFetchData(binding, video_, image_.data(), call_, kBit64, shared_, false);
  ASSERT_NE(binding.cpu, nullptr);
  EXPECT_EQ(binding.offset, 0u);
  // A slot word packs a byte offset with the endian mode in its low two bits, which the 256-byte
  // alignment leaves free.
  const uint32_t word = shared_.vertexFetchSlots[64];
  EXPECT_EQ(word & 3, 2u);
  const uint32_t offset = word & ~3u;
  EXPECT_EQ(offset % 256, 0u);
  // The shader is given the whole chunk and its base address, so the slot offsets count from the
  // start of the chunk.
  EXPECT_EQ(shared_.fetchDataSize, kUploadChunkBytes);
  EXPECT_EQ(shared_.fetchDataAddress, video_.uploadRings[0].chunks()[0].gpuAddress);

  EXPECT_EQ(PendingCopyCount(), 1u);
  // The destination must not match yet, which shows that the copy was queued and not made during
  // the upload call.
  EXPECT_NE(std::memcmp(binding.cpu + offset, Physical(0x100000), 64), 0);
  MakePendingCopies();
  EXPECT_EQ(std::memcmp(binding.cpu + offset, Physical(0x100000), 64), 0);
}

TEST_F(FetchUploadTest, TheSameRangeIsSharedUntilTheSubmit) {
  SetFetch(64, 0x200000, 256);
  UploadAllocation first;
  UploadVertexFetchData(first, video_, image_.data(), call_, kBit64, shared_, false);
  const uint32_t firstWord = shared_.vertexFetchSlots[64];
  SharedConstants second{};
  UploadAllocation again;
  UploadVertexFetchData(again, video_, image_.data(), call_, kBit64, second, false);
  EXPECT_EQ(second.vertexFetchSlots[64], firstWord);
  EXPECT_EQ(PendingCopyCount(), 1u);

  // Making the copies ends the sharing, as guest memory may change from here on. The same range
  // then gets a new place, and its copy is the only one in the emptied queue.
  MakePendingCopies();
  SharedConstants third{};
  UploadVertexFetchData(again, video_, image_.data(), call_, kBit64, third, false);
  EXPECT_NE(third.vertexFetchSlots[64], firstWord);
  EXPECT_EQ(PendingCopyCount(), 1u);
}

TEST_F(FetchUploadTest, AFetchAfterASharedOneStaysInsideItsOwnAllocation) {
  SetFetch(64, 0x200000, 256);
  UploadAllocation first;
  UploadVertexFetchData(first, video_, image_.data(), call_, kBit64, shared_, false);
  SetFetch(65, 0x300000, 64);
  SharedConstants second{};
  UploadAllocation binding;
  // Fetch 64 is already placed by the first draw, so only fetch 65 needs new room. Its offset must
  // come from that new room and not be counted on from the shared range.
  UploadVertexFetchData(binding, video_, image_.data(), call_, kBit64 | kBit65, second, false);
  ASSERT_NE(binding.cpu, nullptr);
  EXPECT_EQ(second.vertexFetchSlots[64], shared_.vertexFetchSlots[64]) << "shared";
  const uint32_t at65 = second.vertexFetchSlots[65] & ~3u;
  // The ring's next allocation begins after the bytes of fetch 65.
  const UploadAllocation next = video_.UploadRingForFrame().Allocate(16, 16);
  ASSERT_EQ(next.buffer, binding.buffer);
  EXPECT_LE(at65 + 64u, next.offset);
}

// The vertices come from the call and not from guest memory: fetch constant 95 stays zero in the
// image, and 3 vertices of 16 bytes make up the 48 bytes compared. No copy may be left pending,
// since the source is an array on the stack.
TEST_F(FetchUploadTest, UserVertexDataIsCopiedAtOnceWithEndianMode2) {
  uint8_t vertices[48];
  FillPattern(vertices, sizeof(vertices), 7);
  call_.user_vertex_data = vertices;
  call_.vertex_stride = 16;
  call_.vertex_count = 3;
  UploadAllocation binding;
  UploadVertexFetchData(binding, video_, image_.data(), call_, kBit95, shared_, false);
  ASSERT_NE(binding.cpu, nullptr);
  const uint32_t word = shared_.vertexFetchSlots[95];
  EXPECT_EQ(word & 3, 2u);
  EXPECT_EQ(PendingCopyCount(), 0u);
  EXPECT_EQ(std::memcmp(binding.cpu + (word & ~3u), vertices, sizeof(vertices)), 0);
}

TEST_F(FetchUploadTest, OffsetsFollowTheRoundedSizesAndAnEmptyFetchTakesNoRoom) {
  struct Case {
    uint32_t address;
    uint32_t size;
    uint32_t room;  // bytes fetch 64 takes before fetch 65
  };
  // Room is rounded up to 16 bytes, so 20 becomes 32. In the last case 0x20000000 - 0x1FFFFF00
  // leaves 0x100 of the 0x1000 bytes asked for.
  const Case cases[] = {
      {0x300000, 20, 32},
      {0, 256, 0},  // address below 4: no data
      // The 512 MB physical range ends 0x100 bytes after this address; the
      // read stops there.
      {0x1FFFFF00, 0x1000, 0x100},
  };
  for (const Case& c : cases) {
    // Fetch 65 names the same range in each case. Without this it would be shared from the case
    // before, and its distance from fetch 64 would say nothing about the room taken.
    MakePendingCopies();
    if (c.address != 0) {
      SetFetch(64, c.address, c.size);
    } else {
      // Written word by word because SetFetch would set the low two bits of the address word.
      SetWord(1152 + 8 * 64, 0);
      SetWord(1152 + 8 * 64 + 4, c.size | 2);
    }
    SetFetch(65, 0x400000, 16);
    SharedConstants shared{};
    UploadAllocation binding;
    UploadVertexFetchData(binding, video_, image_.data(), call_, kBit64 | kBit65, shared, false);
    ASSERT_NE(binding.cpu, nullptr);
    const uint32_t at64 = shared.vertexFetchSlots[64] & ~3u;
    const uint32_t at65 = shared.vertexFetchSlots[65] & ~3u;
    EXPECT_EQ(at65 - at64, c.room) << std::hex << c.address;
  }
}

TEST_F(FetchUploadTest, NoUploadMemoryGivesAnEmptyBinding) {
  Video bare;
  SetFetch(64, 0x100000, 64);
  UploadAllocation binding;
  // A non-null start value shows that the call itself clears the binding when it fails.
  binding.cpu = reinterpret_cast<uint8_t*>(1);
  UploadVertexFetchData(binding, bare, image_.data(), call_, kBit64, shared_, false);
  EXPECT_EQ(binding.cpu, nullptr);
}

TEST_F(FetchUploadTest, AFetchInsideAPendingExportIsAssembledOnTheGpu) {
  ASSERT_NE(MemExportBuffer(video_, 0x4000), nullptr);
  // The export covers 0x500000 to 0x500FFF, so the 64 bytes at 0x500100 lie wholly inside it and
  // no guest bytes have to be queued.
  AddPending(0, 0x500000, 0x1000, 0x2000);
  SetFetch(64, 0x500100, 64);
  UploadAllocation binding;
  // A made-up framebuffer pointer, never dereferenced here, lets the test see that assembling the
  // block on the GPU resets the bound framebuffer.
  BoundState().framebuffer = reinterpret_cast<const rhi::RenderFramebuffer*>(1);
  UploadVertexFetchData(binding, video_, image_.data(), call_, kBit64, shared_, false);
  ASSERT_NE(binding.cpu, nullptr);
  rhi::RenderBuffer* fetchBuffer = video_.drawPath.fetchBuffers[0].buffer.get();
  ASSERT_NE(fetchBuffer, nullptr);
  EXPECT_EQ(binding.buffer, fetchBuffer);
  EXPECT_EQ(binding.offset, 0u);
  EXPECT_EQ(shared_.fetchDataAddress, fetchBuffer->getDeviceAddress());
  EXPECT_EQ(shared_.fetchDataSize, 16u + 64u);
  EXPECT_EQ(shared_.vertexFetchSlots[64], 2u);  // offset 0, endian 2
  EXPECT_EQ(BoundState().framebuffer, nullptr);
  // The block takes 80 bytes, but the cursor moves on by a full 256.
  EXPECT_EQ(video_.drawPath.cursors[0][DrawPathState::kFetchCursor], 256u);
  EXPECT_EQ(PendingCopyCount(), 0u);
}

// The guest bytes that a draw assembled on the GPU staged in the upload
// serve a later draw of the same range before the submit.
TEST_F(FetchUploadTest, GuestBytesStagedForTheGpuBlockAreSharedWithALaterDraw) {
  ASSERT_NE(MemExportBuffer(video_, 0x4000), nullptr);
  AddPending(0, 0x500000, 0x1000, 0x2000);
  SetFetch(64, 0x500100, 64);
  SetFetch(65, 0x600000, 64);
  UploadAllocation onGpu;
  UploadVertexFetchData(onGpu, video_, image_.data(), call_, kBit64 | kBit65, shared_, false);
  ASSERT_NE(onGpu.cpu, nullptr);
  // Fetch 64 comes from the export, so the one pending copy belongs to fetch 65.
  ASSERT_EQ(PendingCopyCount(), 1u);

  SharedConstants direct{};
  UploadAllocation binding;
  UploadVertexFetchData(binding, video_, image_.data(), call_, kBit65, direct, false);
  ASSERT_NE(binding.cpu, nullptr);
  EXPECT_EQ(PendingCopyCount(), 1u) << "no second copy of the range";
  // The pattern is written after both draws and still has to arrive, because a queued copy reads
  // its source only when it is made.
  FillPattern(Physical(0x600000), 64, 3);
  MakePendingCopies();
  EXPECT_EQ(std::memcmp(binding.cpu + (direct.vertexFetchSlots[65] & ~3u), Physical(0x600000), 64), 0);
}

TEST_F(FetchUploadTest, AFetchHalfOutsideAPendingExportIsNotServedFromIt) {
  AddPending(0, 0x500000, 0x100, 0);
  // This fetch runs from 0x500080 to 0x50017F, past the export's last byte at 0x5000FF. The one
  // below ends exactly with the export and is served, 0x80 bytes into it.
  SetFetch(64, 0x500080, 0x100);
  uint32_t slot = 9;
  uint64_t offset = 0;
  EXPECT_FALSE(FindExportedFetch(image_.data(), nullptr, 64, slot, offset));
  SetFetch(64, 0x500080, 0x80);
  ASSERT_TRUE(FindExportedFetch(image_.data(), nullptr, 64, slot, offset));
  EXPECT_EQ(slot, 0u);
  EXPECT_EQ(offset, 0x80u);
}

TEST_F(FetchUploadTest, FetchRangesStayInsideTheirBufferAndThePhysicalRange) {
  // Near the end of the physical range: 0x100 bytes of 16-byte vertices.
  SetFetch(95 - 1, 0x1FFFFF00, 0x1000);
  // Stream s uses fetch constant 95 - s, and its stride is stored in words: 4 means 16 bytes. The
  // 0x100 bytes left before the end of the range then hold 16 vertices, not the 256 that the
  // constant names.
  image_[offsetof(GuestDeviceState, stream_strides) + 1] = 4;
  FetchRange range;
  FetchConstantRange(range, image_.data(), call_, nullptr, nullptr, 1);
  EXPECT_EQ(range.stride, 16u);
  EXPECT_EQ(range.count, 16u);

  // A stream source object of 0x40 bytes in virtual memory: the fetch
  // constant names more, the object bounds it.
  const uint32_t object = Alloc(32);
  const uint32_t data = 0xA0600000;
  // The object holds its data address at byte 24 and its size at byte 28. With 0x40 bytes and a
  // 16-byte stride, 4 vertices fit, where the fetch constant's 0x400 bytes would give 64.
  Poke<uint32_t>(object + 24, data);
  Poke<uint32_t>(object + 28, 0x40);
  SetWord(offsetof(GuestDeviceState, vertex_buffers) + 4 * 2, object);
  image_[offsetof(GuestDeviceState, stream_strides) + 2] = 4;
  SetFetch(95 - 2, 0x600000, 0x400);
  FetchConstantRange(range, image_.data(), call_, nullptr, nullptr, 2);
  EXPECT_EQ(range.guestAddress, data);
  EXPECT_EQ(range.data, GuestToHost(data));
  EXPECT_EQ(range.count, 4u);
}

TEST_F(FetchUploadTest, BoundFetchesFillTheirEntriesAndNameTheirStreams) {
  testing_support::FakeRendererLink link;
  link.vertex_inputs = {
      {3, 0, 95, 6, 0, 4, 0},  // not a bound fetch
      {5, 1, 94, 6, 4, 4, 0},  // texcoord 1, bound
  };
  ShaderCacheEntry entry{};
  entry.vertexInputOffset = 0;
  entry.vertexInputCount = 2;
  ShaderRecord shader;
  shader.entry = &entry;
  VertexDeclarationRecord declaration;
  GuestVertexElement element{};
  element.stream = 3;
  element.offset = 12;
  // Bits 6 and 7 are cleared so that the selects don't count as swapped and the type word reaches
  // the entry unchanged, apart from the cut to 22 bits.
  element.type = 0x1A2B3C4Du & ~(3u << 6);
  element.usage = 5;
  element.usage_index = 1;
  declaration.elements.push_back(element);
  SetFetch(95 - 3, 0x700000, 0x200);
  image_[offsetof(GuestDeviceState, stream_strides) + 3] = 8;

  const uint32_t mask = GatherBoundFetches(image_.data(), call_, &shader, nullptr, &declaration, shared_);
  // Stream 3 reads fetch constant 92, which is bit 92 - 64 = 28 of the mask.
  EXPECT_EQ(mask, 1u << (31 - 3));
  EXPECT_EQ(shared_.boundFetches[1][0], 92u);
  // The element's offset of 12 bytes appears as 3 words, and the stride stays in words too.
  EXPECT_EQ(shared_.boundFetches[1][1], 3u);
  EXPECT_EQ(shared_.boundFetches[1][2], 8u);
  EXPECT_EQ(shared_.boundFetches[1][3], element.type & 0x3FFFFF);
  EXPECT_EQ(shared_.boundFetches[0][0], 0u);

  ShaderRecord unknown;
  EXPECT_EQ(GatherBoundFetches(image_.data(), call_, &unknown, nullptr, &declaration, shared_), 0u);
}

// Bound-fetch entries carry the type word with its selects in plain order.
TEST(ElementTypeWordTest, SwappedSelectsAreNormalised) {
  struct Case {
    uint32_t type;
    uint32_t normalised;
  };
  const auto selects = [](uint32_t x, uint32_t y, uint32_t z, uint32_t w) {
    return x << 10 | y << 13 | z << 16 | w << 19;
  };
  // With 01 in bits 6 and 7, the select values 0 and 1 change places, as do 2 and 3, and the mark
  // is cleared. It is the values that change and not their positions: 4, 5 in the third case keep
  // their order.
  const Case cases[] = {
      {38 | selects(0, 1, 2, 3), 38 | selects(0, 1, 2, 3)},
      {38 | 1u << 6 | selects(1, 0, 3, 2), 38 | selects(0, 1, 2, 3)},
      {37 | 1u << 6 | 1u << 8 | selects(1, 0, 4, 5), 37 | 1u << 8 | selects(0, 1, 4, 5)},  // zero and one stay
      {38 | 2u << 6 | selects(1, 0, 3, 2), 38 | 2u << 6 | selects(1, 0, 3, 2)},         // only the 01 mark swaps
  };
  for (const Case& c : cases) EXPECT_EQ(NormalizeElementTypeWord(c.type), c.normalised) << std::hex << c.type;
}

}  // namespace
}  // namespace pavik::gpu
