#include "src/pavik_engine/gpu/d3d/hooks/device/library_state_hooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "src/pavik_engine/gpu/d3d/hooks/tests/device_fixture.h"

namespace pavik::gpu {
namespace {

using testing_support::DeviceTest;

constexpr uint64_t B(unsigned bit) { return uint64_t{1} << bit; }
constexpr uint32_t kDirtyMasks = 0;  // the five dirty masks, 40 bytes
constexpr uint32_t kFlagWord = 40;

class LibraryStateHooksTest : public DeviceTest {
 protected:
  void Call(RecompiledFunction entry, std::initializer_list<uint32_t> args) {
    ctx().r3 = device_;
    uint64_t* reg = &ctx().r4;
    for (uint32_t arg : args) *reg++ = arg;
    entry(ctx(), base());
  }
  std::vector<uint8_t> Snapshot() { return std::vector<uint8_t>(d().Bytes(), d().Bytes() + kDeviceRecordSize); }
  size_t Warnings(const std::string& text) {
    const std::vector<xrt::testkit::LogLine> lines = log().lines();
    return std::count_if(lines.begin(), lines.end(), [&](const auto& line) {
      return line.level == spdlog::level::warn && line.text.find(text) != std::string::npos;
    });
  }
};

// The render states whose rows were chosen from what the register words
// hold: one word, one mask of dirty bits, and what else may change.
struct ChosenRenderState {
  const char* routine;
  RecompiledFunction entry;
  uint32_t before;  // the word's value before the call
  uint32_t value;
  uint32_t offset;
  uint32_t expected;
  uint64_t dirty2;
  bool flag_word;  // the u64 flag word may change too
};

const ChosenRenderState kChosenRenderStates[] = {
    {"HiZEnable", D3DDevice_SetRenderState_hook<render_state::kHiZEnable>, 0, 2, 12028, 2u << 20, B(17), false},
    {"HiZWriteEnable", D3DDevice_SetRenderState_hook<render_state::kHiZWriteEnable>, 0, 1, 12028, 1u << 17, B(8), true},
    {"HiStencilEnable", D3DDevice_SetRenderState_hook<render_state::kHiStencilEnable>, 0x11, 1, 10560, 0x19, B(8),
     false},
    {"HiStencilWriteEnable", D3DDevice_SetRenderState_hook<render_state::kHiStencilWriteEnable>, 0x11, 1, 10560, 0x15,
     B(8), false},
    // The game's value 0: no culling, counter-clockwise front faces; the
    // other bits of the word stay.
    {"SetRasterModeBits", D3DDevice_SetRenderState_hook<render_state::kRasterModeBits>, 0x10007, 0, 10568, 0x10000,
     B(6), false},
};

TEST_F(LibraryStateHooksTest, ChosenRenderStatesWriteTheirRegisterField) {
  for (const ChosenRenderState& row : kChosenRenderStates) {
    SCOPED_TRACE(row.routine);
    std::memset(d().Bytes(), 0, kDeviceRecordSize);
    d().SetWord(row.offset, row.before);
    const std::vector<uint8_t> before = Snapshot();
    Call(row.entry, {row.value});
    EXPECT_EQ(d().Word(row.offset), row.expected);
    EXPECT_EQ(d().dirty[2].get(), row.dirty2);
    EXPECT_TRUE(OnlyChanged(before.data(), {{kDirtyMasks, 40}, {row.offset, 4}, {kFlagWord, row.flag_word ? 8u : 0u}}));
  }
}

// MaxMipLevel bounds the most detailed level (W4 bits 2 to 5), never below the
// texture's own first level; the least detailed level (bits 6 to 9) stays.
struct MaxMipLevelRow {
  uint32_t value;
  uint32_t expected_w4;
};

const MaxMipLevelRow kMaxMipLevelRows[] = {
    {0, (1u << 2) | (7u << 6)},  // the game's value: every level of the texture
    {4, (4u << 2) | (7u << 6)},
    {15, (15u << 2) | (7u << 6)},
};

TEST_F(LibraryStateHooksTest, MaxMipLevelSetsTheMostDetailedLevel) {
  constexpr uint32_t kSampler = 3;
  const uint32_t texture = Object({{44, (1u << 2) | (9u << 6)}});
  for (const MaxMipLevelRow& row : kMaxMipLevelRows) {
    SCOPED_TRACE(row.value);
    std::memset(d().Bytes(), 0, kDeviceRecordSize);
    d().textures[kSampler] = texture;
    d().fetch_constants[kSampler][4] = 7u << 6;
    Call(D3DDevice_SetSamplerState_hook<sampler_state::kMaxMipLevel>, {kSampler, row.value});
    EXPECT_EQ(d().fetch_constants[kSampler][4].get(), row.expected_w4);
    EXPECT_EQ(d().saved_min_mip[kSampler], row.value);
    EXPECT_EQ(d().dirty[3].get(), B(31 - kSampler));
  }
}

TEST_F(LibraryStateHooksTest, SamplerOutOfRangeIsRefusedWithOneWarning) {
  for (uint32_t sampler : {26u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(sampler);
    log().Clear();
    const std::vector<uint8_t> before = Snapshot();
    Call(D3DDevice_SetSamplerState_hook<sampler_state::kMagFilter>, {sampler, 1});
    EXPECT_TRUE(OnlyChanged(before.data(), {}));
    EXPECT_EQ(Warnings("sampler state 4 for sampler " + std::to_string(sampler) + " refused"), 1u);
  }
}

// The blend control of one target: its own register word and dirty bit, and
// not the saved blend state nor the other targets.
struct BlendControlRow {
  uint32_t target;
  uint32_t offset;
  uint64_t dirty2;
};

const BlendControlRow kBlendControlRows[] = {
    {0, 10552, B(10)},
    {1, 10584, B(2)},
    {2, 10588, B(1)},
    {3, 10592, B(0)},
};

TEST_F(LibraryStateHooksTest, BlendControlWritesTheTargetsWord) {
  for (const BlendControlRow& row : kBlendControlRows) {
    SCOPED_TRACE(row.target);
    std::memset(d().Bytes(), 0, kDeviceRecordSize);
    d().saved_blend_control = 0x00010001;
    d().blend_flags = 0x80000000;
    const std::vector<uint8_t> before = Snapshot();
    Call(D3DDevice_SetBlendControl_hook, {row.target, 0x07060706});
    EXPECT_EQ(d().Word(row.offset), 0x07060706u);
    EXPECT_EQ(d().dirty[2].get(), row.dirty2);
    EXPECT_TRUE(OnlyChanged(before.data(), {{kDirtyMasks, 40}, {row.offset, 4}}));
  }
}

TEST_F(LibraryStateHooksTest, BlendControlOfAnUnknownTargetIsRefusedWithOneWarning) {
  for (uint32_t target : {4u, 0x80000000u}) {
    SCOPED_TRACE(target);
    log().Clear();
    const std::vector<uint8_t> before = Snapshot();
    Call(D3DDevice_SetBlendControl_hook, {target, 0x07060706});
    EXPECT_TRUE(OnlyChanged(before.data(), {}));
    EXPECT_EQ(Warnings("blend control for render target " + std::to_string(target) + " refused"), 1u);
  }
}

// Vertex constants: the vectors land at their registers and every group of
// four registers touched is marked in dirty mask 0 (group g is bit 63 - g).
struct VertexConstantRow {
  uint32_t first;
  uint32_t count;
  uint64_t dirty0;
};

const VertexConstantRow kVertexConstantRows[] = {
    {0, 4, B(63)},           // the projection of the 3D scenes
    {10, 4, B(61) | B(60)},  // the screen effects' registers 10 to 13
    {3, 2, B(63) | B(62)},   // across a group boundary
    {255, 1, B(0)},          // the last register
    {0, 256, ~uint64_t{0}},  // the whole area
};

TEST_F(LibraryStateHooksTest, VertexConstantsAreCopiedAndMarked) {
  for (const VertexConstantRow& row : kVertexConstantRows) {
    SCOPED_TRACE(::testing::Message() << row.first << " + " << row.count);
    std::memset(d().Bytes(), 0, kDeviceRecordSize);
    const uint32_t data = Alloc(16 * row.count);
    for (uint32_t i = 0; i < 4 * row.count; ++i) Poke<uint32_t>(data + 4 * i, 0x3F800000 + i);
    const std::vector<uint8_t> before = Snapshot();
    // The last argument is the caller's own pending mask, which says nothing
    // the registers do not.
    Call(D3DDevice_SetVertexShaderConstantF_hook, {row.first, data, row.count, 0});
    for (uint32_t i = 0; i < 4 * row.count; ++i) {
      ASSERT_EQ(d().constants0[row.first + i / 4][i % 4].get(), 0x3F800000 + i) << i;
    }
    EXPECT_EQ(d().dirty[0].get(), row.dirty0);
    EXPECT_TRUE(OnlyChanged(before.data(), {{0, 8}, {kConstantArea0 + 16 * row.first, 16 * row.count}}));
  }
}

struct RefusedConstantRow {
  const char* what;
  uint32_t first;
  uint32_t count;
  bool null_data;
};

const RefusedConstantRow kRefusedConstantRows[] = {
    {"past the last register", 253, 4, false},
    {"more than the area", 0, 257, false},
    {"a count that would wrap", 1, 0xFFFFFFFF, false},
    {"a first register past the area", 256, 1, false},
    {"no data", 0, 4, true},
};

TEST_F(LibraryStateHooksTest, VertexConstantRangesPastTheAreaAreRefusedWithOneWarning) {
  const uint32_t data = Alloc(16 * 4);
  for (const RefusedConstantRow& row : kRefusedConstantRows) {
    SCOPED_TRACE(row.what);
    log().Clear();
    const std::vector<uint8_t> before = Snapshot();
    Call(D3DDevice_SetVertexShaderConstantF_hook, {row.first, row.null_data ? 0u : data, row.count, 0});
    EXPECT_TRUE(OnlyChanged(before.data(), {}));
    EXPECT_EQ(Warnings("vertex constants from register " + std::to_string(row.first)), 1u);
  }
}

TEST_F(LibraryStateHooksTest, NoVertexConstantsChangeNothing) {
  const std::vector<uint8_t> before = Snapshot();
  Call(D3DDevice_SetVertexShaderConstantF_hook, {0, 0, 0, 0});
  EXPECT_TRUE(OnlyChanged(before.data(), {}));
  EXPECT_TRUE(log().lines().empty());
}

}  // namespace
}  // namespace pavik::gpu
