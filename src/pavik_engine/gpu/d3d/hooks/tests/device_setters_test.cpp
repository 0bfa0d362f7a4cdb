/*
 * Checks the calls that set state on a guest device by what they leave in the device record. Each
 * test fills fields of d() and builds guest objects with Object, whose pairs are a byte offset and
 * a word, then makes its calls and compares registers, bound addresses and dirty masks. The raw
 * offsets given to Word and Float reach into the same record as the named fields. Dirty bits stay
 * set from one call to the next, so tests with several cases either clear the record for each case
 * or depend on the order of their calls.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "src/pavik_engine/gpu/d3d/hooks/device/device_bits.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/device_setters.h"
#include "src/pavik_engine/gpu/d3d/hooks/tests/device_fixture.h"

namespace pavik::gpu {
namespace {

using testing_support::DeviceTest;
using device_bits::Bit;

// A surface whose size word says width w and height h.
uint32_t SizeWord(uint32_t w, uint32_t h) { return ((w - 1) << 18) | ((h - 1) << 3); }

// Texture 25, stream 15 and constant slot 51 are used as valid indices in other tests here, so 26,
// 16 and 52 catch a bound that is off by one. The whole record is compared with no permitted
// change, so a dirty bit or counter touched before the index check would fail too.
TEST_F(DeviceTest, NullDeviceAndOutOfRangeIndicesChangeNothing) {
  const GuestDeviceRef none;
  DeviceSetTexture(none, 0, 1);
  DeviceMarkAllDirty(none);
  DeviceUnbindAll(none);
  std::vector<uint8_t> before(d().Bytes(), d().Bytes() + kDeviceRecordSize);
  DeviceSetTexture(ref_, 26, Object({}));
  DeviceSetStreamSource(ref_, 16, Object({}), 0, 16);
  DeviceSetRenderTarget(ref_, 4, Object({}));
  DeviceReleaseShaderConstantSlot(ref_, 52, 0, 0);
  OnlyChanged(before.data(), {});
}

TEST_F(DeviceTest, TextureBindingRebuildsTheFetchConstantAroundSamplerFields) {
  // The six words of fetch constant 5 start out with sampler bits that must survive, such as 0x800
  // in word 1 and the low nine bits of word 5, beside set bits that the texture's words must
  // replace.
  be<uint32_t>* w = d().fetch_constants[5];
  w[0] = 0xFFFFFFFF;
  w[1] = 0x800;
  w[3] = 0xFFFFFFFF;
  w[4] = 0xFFFFFFFF;
  w[5] = 0x1FF;
  d().saved_min_mip[5] = 3;
  d().saved_max_mip[5] = 4;
  d().next_fence = 8;
  const uint32_t old_texture = Object({});
  d().textures[5] = old_texture;
  // Offsets 28 to 48 hold the texture's own six fetch words, which are merged in this order into
  // w[0] to w[5].
  const uint32_t texture = Object({{28, 0x00000002},
                                   {32, 0xE1234800},
                                   {36, 0x0AAA5555},
                                   {40, 0x00000123},
                                   {44, (1u << 2) | (9u << 6)},
                                   {48, 0xE0200000}});
  DeviceSetTexture(ref_, 5, texture);
  EXPECT_EQ(w[0].get(), 0x00000002u | 0x003FFC00u);
  // The address loses its top three bits and, coming from the 0xE range, gains 0x1000: 0xE1234800
  // becomes 0x01234800, then 0x01235800. Bit 0x800 is then taken from the old word, not from the
  // texture, which gives 0x01235800 here because both had it set.
  EXPECT_EQ(w[1].get(), (((0xE1234800u & 0x1FFFFFFF) + 0x1000) & ~0xC0000800u) | 0x800u);
  EXPECT_EQ(w[2].get(), 0x0AAA5555u);
  EXPECT_EQ(w[3].get(), 0x00000123u | 0x7FF80000u);
  // The texture allows mip levels 1 to 9 and the saved limits are 3 and 4, so the two four-bit
  // fields at bits 2 and 6 must end as 3 and 4. The bits outside 0x3FC keep their old value.
  EXPECT_EQ(w[4].get(), (0xFFFFFFFFu & ~0x3FCu) | (3u << 2) | (4u << 6));
  EXPECT_EQ(w[5].get(), 0x00201000u | 0x1FFu);
  // Fetch constant n is marked by Bit(31 - n) of dirty[3], so constant 5 gives Bit(26).
  EXPECT_EQ(d().dirty[3].get(), Bit(26));
  EXPECT_EQ(d().textures[5].get(), texture);
  // The texture that was replaced gets the device's next fence in its word at offset 8.
  EXPECT_EQ(Peek<uint32_t>(old_texture + 8), 8u);

  // Unbinding stamps the texture and leaves the fetch constant alone.
  const std::vector<uint8_t> constant(d().Bytes() + 1152, d().Bytes() + 1920);
  // Cleared so that a mark made by the unbinding would show up in the last check.
  d().dirty[3] = 0;
  DeviceSetTexture(ref_, 5, 0);
  EXPECT_EQ(d().textures[5].get(), 0u);
  EXPECT_EQ(Peek<uint32_t>(texture + 8), 8u);
  EXPECT_EQ(std::vector<uint8_t>(d().Bytes() + 1152, d().Bytes() + 1920), constant);
  EXPECT_EQ(d().dirty[3].get(), 0u);
}

TEST_F(DeviceTest, StreamSourceFillsTheVertexFetchPair) {
  struct Row {
    uint32_t stream, stride, declared;
    uint8_t stride_byte;
    bool declaration_dirty;
  };
  // The stride is kept in words: 16 bytes give 4, which equals the declared stride and marks
  // nothing, while 20 bytes give 5 against a declared 4 and mark the declaration. A stride of 2
  // bytes rounds down to 0, and a 0 marks nothing even though the declared stride is 7.
  const Row rows[] = {{0, 16, 4, 4, false}, {15, 20, 4, 5, true}, {3, 2, 7, 0, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.stream);
    // Without this the dirty bits of an earlier row would still be set and the exact comparisons
    // below would fail.
    std::memset(&d(), 0, kDeviceRecordSize);
    d().declared_strides[row.stream] = static_cast<uint8_t>(row.declared);
    const uint32_t buffer = Object({{24, 0xA0010000}, {28, 0x1000}});
    DeviceSetStreamSource(ref_, row.stream, buffer, 0x40, row.stride);
    // Vertex fetch pairs are eight bytes each and run backwards from the end of the 768 bytes of
    // fetch constants: stream 0 is pair 95 at 1912, stream 15 is pair 80 at 1792.
    const uint32_t pair = 1912 - 8 * row.stream;
    EXPECT_EQ(d().Word(pair), 0x00010040u);
    // The offset moves the start forward and comes off the size, so the end of the buffer stays
    // put: 0x1000 - 0x40 leaves 0xFC0 bytes.
    EXPECT_EQ(d().Word(pair + 4), 0x1000u - 0x40);
    // Three vertex pairs share the space of one fetch constant, hence the division. Stream 3 is
    // pair 92, which lies in constant 30 and so marks Bit(1).
    EXPECT_EQ(d().dirty[3].get(), Bit(31 - (95 - row.stream) / 3));
    EXPECT_EQ(d().vertex_buffers[row.stream].get(), buffer);
    EXPECT_EQ(d().stream_strides[row.stream], row.stride_byte);
    EXPECT_EQ(d().dirty[2].get(), row.declaration_dirty ? Bit(19) : 0);
  }
}

TEST_F(DeviceTest, RenderTargetZeroResetsSurfaceInformationAndTheViewport) {
  d().saved_render_states[1] = 0xC;
  // Offset 24 feeds surface_info, 28 feeds color_info0 and 36 carries the size, with width minus
  // one from bit 18 and height minus one from bit 3.
  const uint32_t surface = Object({{24, 0x00020000 | 640}, {28, 7u << 16}, {36, SizeWord(640, 480)}});
  DeviceSetRenderTarget(ref_, 0, surface);
  EXPECT_EQ(d().render_targets[0].get(), surface);
  EXPECT_EQ(d().color_info0.get(), 7u << 16);
  EXPECT_EQ(d().surface_info.get(), 0x00020000u | 640);
  EXPECT_EQ(d().Word(10684), 0x0000C003u);
  EXPECT_EQ(d().target_format_flags & 0x08, 0x08);
  EXPECT_EQ(d().Word(10460), 0xCu);
  EXPECT_EQ(d().scissor[2].get(), 65535);
  // The reset viewport is clipped to the surface.
  EXPECT_EQ(d().viewport[2].get(), 640.0f);
  EXPECT_EQ(d().viewport[3].get(), 480.0f);
  // The viewport is stored as scales of half its size, 640 / 2 and 480 / 2, with the vertical one
  // negated. The depth scale at 10520 is the far limit minus the near one.
  EXPECT_EQ(d().Float(10504), 320.0f);
  EXPECT_EQ(d().Float(10512), -240.0f);
  EXPECT_EQ(d().Float(10520), 1.0f);
  // Compared for equality, so a bit too many fails as well as one too few. The set joins the marks
  // of the target itself with those of the viewport and scissor reset that it causes.
  const uint64_t expected2 = Bit(56) | Bit(20) | Bit(57) | Bit(37) | device_bits::Bits(21, 26);
  EXPECT_EQ(d().dirty[2].get(), expected2);
  EXPECT_EQ(d().dirty[4].get(), Bit(36));
  // The window scissor follows the viewport while the scissor test is off.
  EXPECT_EQ(d().Word(10436), 0u);
  EXPECT_EQ(d().Word(10440), (480u << 16) | 640u);
}

TEST_F(DeviceTest, ViewportClipping) {
  struct Row {
    float x, y, w, h;
    float width, height;
  };
  const Row rows[] = {
      {0, 0, 2000, 100, 640, 100},     // wider than the target
      {700, 0, 100, 100, 0, 0},        // starts beyond the target's edge
      {-10, -10, 100, 100, 100, 100},  // negative origins keep the given size
      {NAN, 0, 100, 100, 100, 100},  // NaN reads as the lowest integer
  };
  // Only the size word matters for clipping, so the surface has no other contents. Binding it
  // directly in the record keeps DeviceSetRenderTarget from resetting the viewport first.
  const uint32_t surface = Object({{36, SizeWord(640, 480)}});
  d().render_targets[0] = surface;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.x);
    DeviceSetViewportValues(ref_, row.x, row.y, row.w, row.h, 0.25f, 0.75f);
    EXPECT_EQ(d().viewport[2].get(), row.width);
    EXPECT_EQ(d().viewport[3].get(), row.height);
    EXPECT_EQ(d().Float(10504), row.width * 0.5f);
    // The depth range is not clipped: 0.75 - 0.25 gives a scale of 0.5, and the offset is the near
    // value 0.25.
    EXPECT_EQ(d().Float(10520), 0.5f);
    EXPECT_EQ(d().Float(10524), 0.25f);
  }
  // With the default targets in use, the default size limits.
  d().target_flags = 0x10;
  // These limits win over the 640 by 480 surface that is still bound as target 0.
  d().default_width = 320;
  d().default_height = 200;
  DeviceSetViewportValues(ref_, 0, 0, 2000, 2000, 0, 1);
  EXPECT_EQ(d().viewport[2].get(), 320.0f);
  EXPECT_EQ(d().viewport[3].get(), 200.0f);
  // No target at all: nothing changes.
  d().render_targets[0] = 0;
  // The 1 by 1 viewport must leave no trace, so the width still reads 320 from the call before.
  DeviceSetViewportValues(ref_, 0, 0, 1, 1, 0, 1);
  EXPECT_EQ(d().viewport[2].get(), 320.0f);
}

TEST_F(DeviceTest, ScissorTestClipsToTheViewportAndKeepsTheHighBits) {
  const uint32_t surface = Object({{36, SizeWord(640, 480)}});
  d().render_targets[0] = surface;
  DeviceSetViewportValues(ref_, 10, 20, 300, 200, 0, 1);
  // Set after the viewport call, which writes the window scissor itself, so that the high bits are
  // there when the scissor call runs.
  d().SetWord(10436, 0x80008000);
  d().saved_render_states[0] = 1;
  // The four values are edges, not a size. The viewport spans 10 to 310 across and 20 to 220 down,
  // so the rectangle 0, 50, 1000, 100 becomes 10, 50, 310, 100 in the registers, while the scissor
  // fields keep the rectangle as given.
  DeviceSetScissorRect(ref_, 0, 50, 1000, 100);
  EXPECT_EQ(d().Word(10436), 0x80008000u | (50u << 16) | 10u);
  EXPECT_EQ(d().Word(10440), (100u << 16) | 310u);
  EXPECT_EQ(d().scissor[0].get(), 0);
  EXPECT_EQ(d().scissor[2].get(), 1000);
}

TEST_F(DeviceTest, DepthSurfaceBindingAndUnbinding) {
  d().saved_render_states[5] = 1;
  d().saved_render_states[6] = 1;
  const uint32_t depth = Object({{24, 0x1}, {28, 0x55}, {32, 0x0000000F}, {36, SizeWord(64, 64)}});
  DeviceSetDepthStencilSurface(ref_, depth);
  EXPECT_EQ(d().depth_info.get(), 0x55u);
  EXPECT_EQ(d().Word(10560), 0xFu);
  EXPECT_EQ(d().shader_flags & 0x20, 0x20);
  EXPECT_EQ(d().surface_info.get(), 1u);  // no render target 0: the depth surface's
  // Saved states 5 and 6 reach the two low bits of this register only while a depth surface is
  // bound. Both states stay 1 across the unbinding below, yet the bits go to 0.
  EXPECT_EQ(d().Word(10548) & 3, 3u);
  EXPECT_EQ(d().dirty[2].get() & (Bit(8) | Bit(11) | Bit(17) | Bit(55)),
            Bit(8) | Bit(11) | Bit(17) | Bit(55));
  DeviceSetDepthStencilSurface(ref_, 0);
  EXPECT_EQ(d().Word(10560), 0u);
  EXPECT_EQ(d().shader_flags & 0x20, 0);
  EXPECT_EQ(d().Word(10548) & 3, 0u);
}

TEST_F(DeviceTest, DefaultTargetFlag) {
  const uint32_t rt = Object({{36, SizeWord(64, 64)}});
  d().default_targets[0] = rt;
  d().target_flags = 0x20;
  DeviceSetRenderTarget(ref_, 0, rt);
  EXPECT_EQ(d().target_flags & 1, 1);
  // The default for target 1 is 0, so this binding breaks the match with the defaults, but bit 0
  // stays stale until UpdateRenderTargetSizeFlag runs.
  DeviceSetRenderTarget(ref_, 1, Object({}));
  EXPECT_EQ(d().target_flags & 1, 1);  // only target 0 recomputes
  UpdateRenderTargetSizeFlag(ref_);
  EXPECT_EQ(d().target_flags & 1, 0);
  DeviceSetRenderTarget(ref_, 1, 0);
  UpdateRenderTargetSizeFlag(ref_);
  EXPECT_EQ(d().target_flags & 1, 1);
  // Unlike a binding of target 1, this call recomputes the flag itself, in both directions.
  DeviceSetPredicationState(ref_, 5);  // predication forbids it
  EXPECT_EQ(d().target_flags & 1, 0);
  EXPECT_EQ(d().predication_state.get(), 5u);
  EXPECT_EQ(d().predication_on.get(), 1u);
  EXPECT_EQ(d().predication_words[0].get(), 5u);
  UpdateRenderTargetSizeFlag(ref_);
  EXPECT_EQ(d().target_flags & 1, 0);
  DeviceSetPredicationState(ref_, 0);
  EXPECT_EQ(d().target_flags & 1, 1);
  // State 0 is stored as all ones, so predication_state cannot be tested against 0 to learn
  // whether predication is on; predication_on tells that.
  EXPECT_EQ(d().predication_state.get(), 0xFFFFFFFFu);
  EXPECT_EQ(d().predication_on.get(), 0u);
  d().default_target_block = 1;
  UpdateRenderTargetSizeFlag(ref_);
  EXPECT_EQ(d().target_flags & 1, 0);
}

TEST_F(DeviceTest, ShaderRegisterSplitModeBitsAndDirtySets) {
  d().shader_register_split = 0xFFFFFFFF;
  DeviceSetShaderGPRAllocation(ref_, 0, 0, 0);
  // Two seven-bit fields sit at bits 4 and 12, and the mask 0x7F7F0 covers both. Counts of 0 and 0
  // select an even split of 64 and 64, or 0x40 in each field, and the bits around the fields are
  // kept.
  EXPECT_EQ(d().shader_register_split.get(), (0xFFFFFFFFu & ~0x7F7F0u) | 0x00040400u);
  DeviceSetShaderGPRAllocation(ref_, 0, 0x1FF, 3);
  // 0x1FF does not fit in seven bits and comes out as 0x7F, without spilling into the neighbouring
  // bits.
  EXPECT_EQ(d().shader_register_split.get() & 0x7F7F0u, (0x7Fu << 12) | (3u << 4));
  DeviceSetShaderGPRAllocation(ref_, 1, 5, 5);
  // A first argument of 1 clears the whole word, the surrounding bits included, and the counts of
  // 5 are ignored.
  EXPECT_EQ(d().shader_register_split.get(), 0u);
  EXPECT_EQ(d().dirty[2].get(), device_bits::kShaderStateMask2);
  EXPECT_EQ(d().dirty[3].get(), device_bits::kShaderStateMask3);
  EXPECT_EQ(d().dirty[4].get(), device_bits::kShaderStateMask4);
  DeviceSetModeBits(ref_, 7);
  // Only two bits of the 7 arrive, at bits 12 and 13.
  EXPECT_EQ(d().mode_word.get(), 0x3000u);
  DeviceMarkAllDirty(ref_);
  for (const auto& mask : d().dirty) EXPECT_EQ(mask.get(), ~uint64_t{0});
}

TEST_F(DeviceTest, UnbindAllKeepsTheDefaultTargetsAndStampsEveryObject) {
  const uint32_t default_rt = Object({{36, SizeWord(64, 64)}});
  const uint32_t default_depth = Object({{36, SizeWord(64, 64)}});
  const uint32_t other_rt = Object({{36, SizeWord(64, 64)}});
  d().default_render_target = default_rt;
  d().default_depth_surface = default_depth;
  d().render_targets[0] = default_rt;
  d().render_targets[2] = other_rt;
  d().depth_surface = default_depth;
  d().next_fence = 4;
  const uint32_t index = Object({});
  const uint32_t stream = Object({});
  const uint32_t texture = Object({});
  d().index_buffer = index;
  d().vertex_buffers[9] = stream;
  d().textures[25] = texture;
  d().vertex_shader = 1;
  d().pixel_shader = 2;
  d().vertex_declaration = 3;
  d().shader_flags = 0x80;
  d().declared_strides[4] = 1;
  DeviceUnbindAll(ref_);
  EXPECT_EQ(d().render_targets[0].get(), default_rt);
  EXPECT_EQ(d().render_targets[2].get(), 0u);
  EXPECT_EQ(d().depth_surface.get(), default_depth);
  // The three words are joined with OR, so the result is 0 only if each of them was cleared.
  EXPECT_EQ(d().vertex_shader.get() | d().pixel_shader.get() | d().vertex_declaration.get(), 0u);
  EXPECT_EQ(d().shader_flags, 0);
  for (uint32_t object : {index, stream, texture}) EXPECT_EQ(Peek<uint32_t>(object + 8), 4u);
  // The strides are reset to 1 rather than 0, for streams that never had a buffer as well.
  for (uint32_t s = 0; s < kStreamCount; ++s) EXPECT_EQ(d().stream_strides[s], 1);
  EXPECT_EQ(d().index_buffer.get() | d().vertex_buffers[9].get() | d().textures[25].get(), 0u);
}

TEST_F(DeviceTest, ConstantSlotRelease) {
  struct Row {
    uint32_t counter, kind;
    uint64_t mask2, mask3, mask4;
    uint32_t flag;
  };
  const uint64_t slot_bits = Bit(3) | Bit(19) | Bit(39) | Bit(40) | Bit(41);
  // A release that leaves the counter above 0 marks just the slot bits. At the last one the kind
  // decides: 0 marks the full shader state, 1 marks the slot bits and raises the release flag, and
  // 2 marks nothing.
  const Row rows[] = {
      {2, 0, slot_bits, 0, 0, 0},
      {1, 1, slot_bits, 0, 0, 1},
      {1, 0, device_bits::kShaderStateMask2, Bit(35) | Bit(54), device_bits::kShaderStateMask4, 0},
      {1, 2, 0, 0, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.counter << " " << row.kind);
    std::memset(&d(), 0, kDeviceRecordSize);
    d().slot_counter = row.counter;
    d().next_fence = 10;
    // Slot words are four bytes apart from 10392, so slot 51 is at 10596. It starts out nonzero to
    // show that the release clears it.
    d().SetWord(10392 + 4 * 51, 0x1234);
    const uint32_t buffer = Object({});
    DeviceReleaseShaderConstantSlot(ref_, 51, buffer, row.kind);
    EXPECT_EQ(d().Word(10392 + 4 * 51), 0u);
    EXPECT_EQ(Peek<uint32_t>(buffer + 8), 10u);
    EXPECT_EQ(Peek<uint32_t>(buffer + 12), 10u);
    EXPECT_EQ(d().slot_counter.get(), row.counter - 1);
    EXPECT_EQ(d().dirty[2].get(), row.mask2);
    EXPECT_EQ(d().dirty[3].get(), row.mask3);
    EXPECT_EQ(d().dirty[4].get(), row.mask4);
    EXPECT_EQ(d().slot_release_flag.get(), row.flag);
  }
}

}  // namespace
}  // namespace pavik::gpu
