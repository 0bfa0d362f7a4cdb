/*
 * Tests the stream conversion pass at two levels. The encoding tests compare packed push words,
 * refusals and group counts with values worked out by hand. The GPU test runs the compute shader
 * over pseudo-random vertices and compares its output with ConvertVertexStream word by word. Both
 * levels describe their input as GuestElement lists, which StreamOf serialises and passes through
 * BuildHostVertexLayout, so the layout code is exercised as well.
 */
#include "src/pavik_engine/gpu/render/vertex_format/stream_convert.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "src/pavik_engine/gpu/render/vertex_format/vertex_stream.h"
#include "vulkan_fixture.h"

namespace pavik::gpu {
namespace {

// One guest vertex element as the declaration holds it.
struct GuestElement {
  uint16_t offset;
  uint32_t format;
  bool isSigned;
  bool isInteger;
  std::array<uint8_t, 4> selectors;
  uint8_t usage;
  uint8_t usageIndex;
};

constexpr std::array<uint8_t, 4> kXYZW{0, 1, 2, 3};

// Bits 6-7 stay clear, so the layout code takes the selects as they are, without exchanging pairs.
uint32_t TypeWord(const GuestElement& e) {
  uint32_t word = e.format | uint32_t(e.isSigned) << 8 | uint32_t(e.isInteger) << 9;
  for (uint32_t i = 0; i < 4; ++i) word |= uint32_t(e.selectors[i]) << (10 + 3 * i);
  return word;
}

// Stream 0 of the layout built from `elements`.
HostVertexLayout::Stream StreamOf(const std::vector<GuestElement>& elements) {
  std::vector<uint8_t> bytes;
  for (const GuestElement& e : elements) {
    const uint32_t type = TypeWord(e);
    // The fields are written byte by byte in big-endian order, whatever the host's own order. The
    // leading zeros put each element in stream 0, which is why only that stream is returned.
    const uint8_t record[12] = {0,
                                0,
                                uint8_t(e.offset >> 8),
                                uint8_t(e.offset),
                                uint8_t(type >> 24),
                                uint8_t(type >> 16),
                                uint8_t(type >> 8),
                                uint8_t(type),
                                0,
                                e.usage,
                                e.usageIndex,
                                0};
    bytes.insert(bytes.end(), record, record + 12);
  }
  return BuildHostVertexLayout(bytes.data(), uint32_t(elements.size())).streams[0];
}

TEST(StreamConvertEncodingTest, PacksElementWordsAndRefusesWhatThePassCannotExpress) {
  // W Z Y X matches neither direct form of format 6, so the first element widens to 16 bytes. Y X
  // 0 1 on format 25 is a fold and stays at 4 bytes, which makes the host stride 20 bytes, or 5
  // words.
  HostVertexLayout::Stream stream = StreamOf({{4, 6, false, false, {3, 2, 1, 0}, 10, 0},   // converted
                                              {8, 25, false, false, {1, 0, 4, 5}, 5, 0}});  // pair fold
  // The layout code drops elements it cannot place, so the count is checked before the words are.
  ASSERT_EQ(stream.elements.size(), 2u);
  StreamConvertPush push;
  ASSERT_TRUE(EncodeStreamConvertElements(stream, 12, 2, push));
  EXPECT_EQ(push.guestStrideWords, 3u);
  EXPECT_EQ(push.hostStrideWords, 5u);
  EXPECT_EQ(push.elementCount, 2u);
  // Guest word 1, host word 0, endian 2, decode; format 6 with W Z Y X.
  EXPECT_EQ(push.elements[0][0], 0x00060001u);
  EXPECT_EQ(push.elements[0][1], 6u | 3u << 10 | 2u << 13 | 1u << 16 | 0u << 19);
  // Guest word 2, host word 4, endian 2 with the halves exchanged (1), one word copied.
  EXPECT_EQ(push.elements[0][2], 0x00090402u);

  StreamConvertPush refused;
  EXPECT_FALSE(EncodeStreamConvertElements(stream, 14, 0, refused)) << "guest stride not whole words";
  // The guest stride of 8 is fine here; the refusal comes from the element's offset of 2 bytes.
  HostVertexLayout::Stream oddOffset = StreamOf({{2, 6, false, false, kXYZW, 0, 0}});
  EXPECT_FALSE(EncodeStreamConvertElements(oddOffset, 8, 0, refused));
  // POSITION0-4 and TEXCOORD0-3: nine elements.
  std::vector<GuestElement> nine;
  // The layout drops a repeated usage pair, so nine elements need nine different locations. Format
  // 36 with selects X 0 0 1 is read directly, which leaves the element count as the reason for the
  // refusal.
  for (uint8_t i = 0; i < 9; ++i) {
    const bool position = i < 5;
    nine.push_back({uint16_t(4 * i), 36, false, false, {0, 4, 4, 5}, uint8_t(position ? 0 : 5),
                    uint8_t(position ? i : i - 5)});
  }
  HostVertexLayout::Stream wide = StreamOf(nine);
  ASSERT_EQ(wide.elements.size(), 9u);
  EXPECT_FALSE(EncodeStreamConvertElements(wide, 36, 0, refused));
}

// Zero vertices need no group, 65 invocations spill into a second one, and 100 vertices of 3
// elements make 300 invocations, which fill four groups and part of a fifth.
TEST(StreamConvertEncodingTest, GroupsCoverEveryVertexAndElement) {
  EXPECT_EQ(StreamConvertGroups(0, 3), 0u);
  EXPECT_EQ(StreamConvertGroups(64, 1), 1u);
  EXPECT_EQ(StreamConvertGroups(65, 1), 2u);
  EXPECT_EQ(StreamConvertGroups(100, 3), 5u);
}

// Words of widened elements agree within one unit in the last place (the
// pass multiplies by reciprocals, the CPU divides); copied words exactly.
bool SameWord(uint32_t a, uint32_t b, bool widened) {
  if (a == b) return true;
  if (!widened) return false;
  const float fa = std::bit_cast<float>(a), fb = std::bit_cast<float>(b);
  // Two NaNs count as equal even if their payload bits differ.
  if (std::isnan(fa) && std::isnan(fb)) return true;
  // Values of opposite sign never match, not even +0 and -0. The check also lets the next line
  // compare the bit patterns as plain integers.
  if ((a ^ b) & 0x80000000u) return false;
  // For floats of one sign, neighbouring bit patterns are neighbouring values: 0x3F800000 matches
  // 0x3F800001 but not 0x3F800002.
  return (a > b ? a - b : b - a) <= 1;
}

// Builds the pipeline once for the suite and keeps it in static members; RunPass then creates
// fresh buffers and a fresh descriptor set for each run.
class StreamConvertGpuTest : public rhi::testing_support::VulkanTest {
 protected:
  static void SetUpTestSuite() {
    VulkanTest::SetUpTestSuite();
    // Without a device the pipeline stays null, and the test checks for that before it calls
    // RunPass.
    if (device_ == nullptr) return;
    range_.type = rhi::RenderDescriptorRangeType::READ_WRITE_BYTE_ADDRESS_BUFFER;
    // Bindings 0 and 1 are the two possible sources, and binding 2 is the output.
    range_.count = 3;
    range_.binding = 0;
    // The set description points at the range and is used again in RunPass, so both have to be
    // static and not locals of this function.
    setDesc_.descriptorRanges = &range_;
    setDesc_.descriptorRangesCount = 1;
    rhi::RenderPushConstantRange push;
    push.binding = 0;
    push.set = 1;
    push.size = sizeof(StreamConvertPush);
    push.stageFlags = rhi::RenderShaderStage::COMPUTE;
    rhi::RenderPipelineLayoutDesc layoutDesc;
    layoutDesc.pushConstantRanges = &push;
    layoutDesc.pushConstantRangesCount = 1;
    layoutDesc.descriptorSetDescs = &setDesc_;
    layoutDesc.descriptorSetDescsCount = 1;
    layout_ = device_->createPipelineLayout(layoutDesc);
    const std::span<const uint32_t> spirv = StreamConvertShaderSpirv();
    shader_ = device_->createShader(spirv.data(), spirv.size_bytes(), "main", rhi::RenderShaderFormat::SPIRV);
    rhi::RenderComputePipelineDesc pipelineDesc;
    pipelineDesc.pipelineLayout = layout_.get();
    pipelineDesc.computeShader = shader_.get();
    pipeline_ = device_->createComputePipeline(pipelineDesc);
  }
  static void TearDownTestSuite() {
    // The objects are released in reverse order of creation, before the base class tears down its
    // own state.
    pipeline_.reset();
    shader_.reset();
    layout_.reset();
    VulkanTest::TearDownTestSuite();
  }

  // The pass's output for `count` vertices of `source`.
  std::vector<uint32_t> RunPass(const HostVertexLayout::Stream& stream, const std::vector<uint32_t>& source,
                                uint32_t sourceStride, uint32_t count, uint32_t endianMode) {
    StreamConvertPush push;
    EXPECT_TRUE(EncodeStreamConvertElements(stream, sourceStride, endianMode, push));
    // The guest vertices start one word into their buffer, the host ones two.
    push.source = 1;
    // Offsets other than zero make the shader prove that it applies them; with an ignored source
    // offset, the marker word put in front of the data would be read as vertex data.
    push.sourceOffset = 4;
    push.destOffset = 8;
    push.vertices = count;
    std::vector<uint32_t> padded(1, 0xDEADBEEF);
    padded.insert(padded.end(), source.begin(), source.end());
    auto input = UploadBuffer(padded.data(), padded.size() * 4, rhi::RenderBufferFlag::STORAGE);
    // The 8 extra bytes are the gap that destOffset leaves before the first host vertex.
    const uint64_t outBytes = 8 + uint64_t{count} * stream.stride;
    auto output = CreateBuffer(outBytes, rhi::RenderHeapType::READBACK, rhi::RenderBufferFlag::STORAGE);
    auto set = device().createDescriptorSet(setDesc_);
    // The same buffer fills both source bindings, so that each descriptor in the set is written.
    set->setBuffer(0, input.get());
    set->setBuffer(1, input.get());
    set->setBuffer(2, output.get());
    Run([&](rhi::RenderCommandList& list) {
      list.setComputePipelineLayout(layout_.get());
      list.setPipeline(pipeline_.get());
      list.setComputeDescriptorSet(set.get(), 0);
      list.setComputePushConstants(0, &push, 0, sizeof(push));
      list.dispatch(StreamConvertGroups(count, push.elementCount), 1, 1);
    });
    const auto* mapped = static_cast<const uint32_t*>(output->map());
    // The copy starts after the two gap words, so word 0 of the result is the first word of vertex
    // 0.
    std::vector<uint32_t> words(mapped + 2, mapped + outBytes / 4);
    output->unmap();
    return words;
  }

  static inline rhi::RenderDescriptorRange range_;
  static inline rhi::RenderDescriptorSetDesc setDesc_;
  static inline std::unique_ptr<rhi::RenderPipelineLayout> layout_;
  static inline std::unique_ptr<rhi::RenderShader> shader_;
  static inline std::unique_ptr<rhi::RenderPipeline> pipeline_;
};

// One layout with its guest stride and endian mode, run through both converters.
struct GpuCase {
  const char* name;
  std::vector<GuestElement> elements;
  uint32_t sourceStride;
  uint32_t endianMode;
  bool floatData;  // the guest words are floats in [-4, 4] (no NaN patterns)
};

TEST_F(StreamConvertGpuTest, MatchesTheCpuConverter) {
  ASSERT_NE(pipeline_, nullptr);
  // Within a case, each usage pair must be distinct and known to the location table, or the layout
  // drops the element. Offsets and strides must be whole words, with at most 8 elements, because
  // RunPass expects the encoder to accept the stream.
  const GpuCase cases[] = {
      {"position and colour read directly", {{0, 57, false, false, {0, 1, 2, 5}, 0, 0}, {12, 6, false, false, kXYZW, 10, 0}}, 16, 2, false},
      {"8_8_8_8 widened, all flag pairs",
       {{0, 6, false, false, {3, 2, 1, 0}, 10, 0},
        {4, 6, true, false, kXYZW, 10, 1},
        {8, 6, true, true, {0, 4, 5, 1}, 5, 0},
        {12, 6, false, true, {2, 7, 6, 3}, 5, 1}},
       16, 2, false},
      {"2_10_10_10 and the 11-bit packs",
       {{0, 7, true, false, kXYZW, 3, 0},
        {4, 7, false, false, kXYZW, 6, 0},
        {8, 7, true, true, kXYZW, 7, 0},
        {12, 16, false, false, {0, 1, 2, 5}, 5, 0},
        {16, 16, true, false, {0, 1, 2, 5}, 5, 1},
        {20, 17, false, false, {0, 1, 2, 5}, 5, 2},
        {24, 17, true, true, {0, 1, 2, 5}, 5, 3}},
       28, 1, false},
      {"16-bit pairs folded and widened",
       {{0, 25, false, false, {1, 0, 4, 5}, 5, 0},
        {4, 26, true, false, {1, 0, 3, 2}, 5, 1},
        {12, 25, true, true, {0, 1, 4, 5}, 5, 2},
        {16, 26, false, false, {3, 2, 1, 0}, 5, 3}},
       24, 2, false},
      {"half floats", {{0, 31, false, false, {1, 0, 4, 5}, 5, 0}, {4, 32, false, false, {3, 1, 2, 0}, 5, 1}}, 12, 3, false},
      {"32-bit integers",
       {{0, 33, false, false, {0, 4, 4, 5}, 5, 0},
        {4, 34, true, false, {0, 1, 4, 5}, 5, 1},
        {12, 35, true, true, kXYZW, 5, 2},
        {28, 35, false, true, {3, 2, 1, 0}, 5, 3}},
       44, 2, false},
      {"floats with their own selectors",
       {{0, 38, false, false, {0, 1, 2, 5}, 0, 0}, {16, 37, false, false, {1, 0, 4, 5}, 5, 0}, {24, 36, false, false, {0, 4, 4, 5}, 5, 1}},
       32, 2, true},
      {"one float4 copied whole", {{0, 38, false, false, kXYZW, 0, 0}}, 16, 2, true},
      {"extra guest bytes skipped", {{0, 38, false, false, kXYZW, 0, 0}}, 20, 0, true},
  };
  // The fixed seed repeats the same sequence on each run. The cases draw from it in turn, so
  // adding or resizing a case changes the data of those after it.
  std::mt19937 random(1234);
  std::uniform_real_distribution<float> floats(-4.0f, 4.0f);
  // With these element counts, 150 vertices never fill the last group exactly: one element takes 3
  // groups, 192 invocations for 150 conversions.
  constexpr uint32_t kVertices = 150;
  for (const GpuCase& c : cases) {
    SCOPED_TRACE(c.name);
    const HostVertexLayout::Stream stream = StreamOf(c.elements);
    // A dropped element would otherwise narrow what the case covers without any failure.
    ASSERT_EQ(stream.elements.size(), c.elements.size());
    std::vector<uint32_t> source(size_t{kVertices} * c.sourceStride / 4);
    for (uint32_t& word : source) {
      // Raw random bits reach the packed, integer and half float decoders with a wide spread of
      // patterns. The 32-bit float cases draw real values instead.
      uint32_t bits = c.floatData ? std::bit_cast<uint32_t>(floats(random)) : uint32_t(random());
      // Floats are stored in the guest's byte order for the endian mode.
      if (c.floatData && c.endianMode == 2) bits = (bits >> 24) | ((bits >> 8) & 0xFF00) | ((bits << 8) & 0xFF0000) | (bits << 24);
      word = bits;
    }
    std::vector<uint32_t> expected(size_t{kVertices} * stream.stride / 4);
    // The CPU converter gives the reference, from the same source bytes and endian mode as the
    // pass.
    ConvertVertexStream(stream, reinterpret_cast<const uint8_t*>(source.data()), c.sourceStride, kVertices,
                        c.endianMode, reinterpret_cast<uint8_t*>(expected.data()));
    const std::vector<uint32_t> actual = RunPass(stream, source, c.sourceStride, kVertices, c.endianMode);
    ASSERT_EQ(actual.size(), expected.size());
    // One flag per word of a host vertex, set where the word belongs to a widened element. In the
    // case with three float elements, words 0 to 7 are widened and word 8 is copied; output word
    // 17 maps to 17 % 9 = 8 and must match exactly.
    std::vector<bool> widened(stream.stride / 4);
    for (const VertexStreamElement& e : stream.elements) {
      for (uint32_t w = 0; w < e.hostSize / 4; ++w) widened[e.hostOffset / 4 + w] = e.convert;
    }
    uint32_t mismatches = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
      // The counter advances only on a mismatch, because && stops at a matching word. Each case
      // reports its first four mismatches, which is enough to fail the test without flooding the
      // log.
      if (!SameWord(actual[i], expected[i], widened[i % widened.size()]) && ++mismatches <= 4) {
        ADD_FAILURE() << "word " << i << " (vertex " << i / (stream.stride / 4) << "): gpu " << std::hex << actual[i]
                      << " cpu " << expected[i];
      }
    }
  }
}

}  // namespace
}  // namespace pavik::gpu
