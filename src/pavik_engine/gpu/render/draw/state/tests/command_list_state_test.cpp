/*
 * Checks the cache that keeps repeated state calls off a command list, and the choice of blend
 * constant for a draw. The setters compare a request with the shared BoundState() and pass on what
 * differs, so the tests count what reaches the recording list. A reset with a new serial forgets
 * what was bound. The blend tests use no command list: they call DrawBlendConstant on a big-endian
 * device image.
 */
#include "src/pavik_engine/gpu/render/draw/state/command_list_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "recording_command_list.h"
#include "src/pavik_engine/gpu/render/draw/state/device_words.h"
#include "xrt/testkit/log_recorder.h"

namespace pavik::gpu {
namespace {

using testing_support::RecordingCommandList;

// The cached state outlives a fixture, while list_ is new for each test. The serial is therefore
// static and only grows: one used by an earlier test would count as the same list and keep its
// state.
class CommandListStateTest : public testing::Test {
 protected:
  void SetUp() override {
    // Every test starts on a list the cache has not seen.
    ResetCommandListState(++serial_ + 1000);
    BoundState().viewportValid = false;
  }
  // Only the serial changes; list_ goes on recording, so counts read after this call include the
  // calls before it.
  void NewList() { ResetCommandListState(++serial_ + 1000); }

  RecordingCommandList list_;
  static inline uint64_t serial_ = 0;
};

constexpr rhi::RenderViewport kViewport{0, 0, 1280, 720, 0, 1};
constexpr rhi::RenderRect kScissor{0, 0, 1280, 720};

TEST_F(CommandListStateTest, TheSameViewportIsSetAgainOnANewCommandList) {
  SetViewportAndScissor(list_, kViewport, kScissor, 1);
  SetViewportAndScissor(list_, kViewport, kScissor, 1);
  EXPECT_EQ(list_.viewportCalls.size(), 1u) << "unchanged on the same list";
  NewList();
  SetViewportAndScissor(list_, kViewport, kScissor, 1);
  EXPECT_EQ(list_.viewportCalls.size(), 2u);
  EXPECT_EQ(list_.scissorCalls.size(), 2u);
}

// One copy does not cover three targets, so equal values are sent again with three entries.
TEST_F(CommandListStateTest, MoreTargetsSetMoreCopiesEvenWhenTheValuesAreEqual) {
  SetViewportAndScissor(list_, kViewport, kScissor, 1);
  SetViewportAndScissor(list_, kViewport, kScissor, 3);
  ASSERT_EQ(list_.viewportCalls.size(), 2u);
  EXPECT_EQ(list_.viewportCalls[1].size(), 3u);
  ASSERT_EQ(list_.scissorCalls.size(), 2u);
  EXPECT_EQ(list_.scissorCalls[1].size(), 3u);
}

TEST_F(CommandListStateTest, FewerTargetsKeepTheLargerCountOfCopies) {
  SetViewportAndScissor(list_, kViewport, kScissor, 3);
  rhi::RenderViewport changed = kViewport;
  changed.width = 640;
  SetViewportAndScissor(list_, changed, kScissor, 1);
  ASSERT_EQ(list_.viewportCalls.size(), 2u);
  EXPECT_EQ(list_.viewportCalls[1].size(), 3u);
  // The last copy has the new width too: the larger count from the first call decides how many are
  // written, not the 1 passed with the change.
  EXPECT_EQ(list_.viewportCalls[1][2].width, 640.0f);
  EXPECT_EQ(list_.scissorCalls.size(), 1u) << "the scissor did not change";
}

// A count of 0 becomes 1 and 7 becomes 4. The values are equal in both calls; the second reaches
// the list because it needs more copies.
TEST_F(CommandListStateTest, CountsAreClampedToOneToFour) {
  SetViewportAndScissor(list_, kViewport, kScissor, 0);
  SetViewportAndScissor(list_, kViewport, kScissor, 7);
  ASSERT_EQ(list_.viewportCalls.size(), 2u);
  EXPECT_EQ(list_.viewportCalls[0].size(), 1u);
  EXPECT_EQ(list_.viewportCalls[1].size(), 4u);
}

TEST_F(CommandListStateTest, OnlyTheChangedHalfIsSetAndANanViewportIsAlwaysSet) {
  SetViewportAndScissor(list_, kViewport, kScissor, 1);
  SetViewportAndScissor(list_, kViewport, {0, 0, 64, 64}, 1);
  EXPECT_EQ(list_.viewportCalls.size(), 1u);
  EXPECT_EQ(list_.scissorCalls.size(), 2u);
  // NaN compares unequal even to itself, so this viewport never matches the cached one: one call
  // from the start plus two here make three.
  rhi::RenderViewport nan = kViewport;
  nan.x = std::nanf("");
  SetViewportAndScissor(list_, nan, {0, 0, 64, 64}, 1);
  SetViewportAndScissor(list_, nan, {0, 0, 64, 64}, 1);
  EXPECT_EQ(list_.viewportCalls.size(), 3u);
}

TEST_F(CommandListStateTest, AnInvalidatedViewportIsSetEvenOnTheSameList) {
  SetViewportAndScissor(list_, kViewport, kScissor, 1);
  BoundState().viewportValid = false;  // what the resolve path does after setting its own
  SetViewportAndScissor(list_, kViewport, kScissor, 1);
  EXPECT_EQ(list_.viewportCalls.size(), 2u);
}

TEST_F(CommandListStateTest, BindingsAreMadeOnlyWhenTheyChangeAndAgainOnANewList) {
  // Made-up addresses that must not be dereferenced; the recorder only stores them.
  rhi::RenderBuffer* a = reinterpret_cast<rhi::RenderBuffer*>(0x1000);
  rhi::RenderDescriptorSet* set = reinterpret_cast<rhi::RenderDescriptorSet*>(0x2000);
  rhi::RenderIndexBufferView view;
  view.buffer = rhi::RenderBufferReference(a, 256);
  view.size = 64;
  view.format = rhi::RenderFormat::R16_UINT;
  for (int i = 0; i < 2; ++i) {
    BindRootBuffer(list_, a, 0, 2);
    BindDescriptorSetWithOffset(list_, set, 6, 512);
    BindIndexBuffer(list_, view);
  }
  EXPECT_EQ(list_.rootCalls.size(), 1u);
  EXPECT_EQ(list_.setCalls.size(), 1u);
  EXPECT_EQ(list_.indexCalls.size(), 1u);

  // Each call here differs from the last binding of its kind in one value, which is enough to
  // reach the list: root calls go from 1 to 3.
  BindRootBuffer(list_, a, 256, 2);               // another offset
  BindRootBuffer(list_, a, 256, 3);               // another slot
  BindDescriptorSetWithOffset(list_, set, 6, 768);
  view.size = 128;
  BindIndexBuffer(list_, view);
  EXPECT_EQ(list_.rootCalls.size(), 3u);
  EXPECT_EQ(list_.setCalls.size(), 2u);
  EXPECT_EQ(list_.indexCalls.size(), 2u);

  // The bindings below repeat the last ones made, so only the new serial can cause the extra
  // calls.
  NewList();
  BindRootBuffer(list_, a, 256, 3);
  BindDescriptorSetWithOffset(list_, set, 6, 768);
  BindIndexBuffer(list_, view);
  EXPECT_EQ(list_.rootCalls.size(), 4u);
  EXPECT_EQ(list_.setCalls.size(), 3u);
  EXPECT_EQ(list_.indexCalls.size(), 3u);
  EXPECT_EQ(list_.setCalls.back().offset, 768u);
}

TEST_F(CommandListStateTest, AResetForgetsTheListsStateAndAdvancesTheGeneration) {
  BoundState().blendConstantValid = true;
  BoundState().layoutBound = true;
  // Read before the reset with the current serial, so the check for a single step at the end also
  // shows that this reset did not advance it.
  const uint64_t generation = BoundState().generation;
  ResetCommandListState(BoundState().listSerial);
  EXPECT_TRUE(BoundState().layoutBound) << "the same list keeps its state";
  NewList();
  EXPECT_FALSE(BoundState().blendConstantValid);
  EXPECT_FALSE(BoundState().layoutBound);
  EXPECT_EQ(BoundState().generation, generation + 1);
}

// --- blend constant ----------------------------------------------------------

constexpr uint32_t Blend(uint32_t colorSource, uint32_t colorDest, uint32_t alphaSource, uint32_t alphaDest) {
  // One factor per byte, colour source lowest: Blend(12, 1, 1, 0) is 0x0001010C, the control that
  // the log line in the last test names.
  return colorSource | colorDest << 8 | alphaSource << 16 | alphaDest << 24;
}

class BlendConstantTest : public testing::Test {
 protected:
  BlendConstantTest() : image_(12888, 0) {
    // Four different values, all exact in binary, so a swapped channel shows and EXPECT_EQ needs
    // no tolerance.
    const float colour[4] = {0.25f, 0.5f, 0.75f, 0.125f};
    for (uint32_t i = 0; i < 4; ++i) {
      uint32_t bits;
      std::memcpy(&bits, &colour[i], 4);
      // Device words are big-endian: on a little-endian host 0.25f, 0x3E800000, is stored as the
      // bytes 3E 80 00 00.
      const uint32_t big = (bits >> 24) | ((bits >> 8) & 0xFF00) | ((bits << 8) & 0xFF0000) | (bits << 24);
      std::memcpy(image_.data() + device_words::kBlendRed + 4 * i, &big, 4);
    }
  }
  std::vector<uint8_t> image_;
};

// Controls left out of a case are zero. `alphaEverywhere` means that red, green and blue all
// receive the constant alpha.
struct BlendCase {
  const char* name;
  uint32_t colorCount;
  uint32_t controls[4];
  bool needed;
  bool alphaEverywhere;
};

TEST_F(BlendConstantTest, FactorsDecideWhetherAndWhichConstantIsUsed) {
  // Factors 12 and 13 read the constant colour here, 14 and 15 the constant alpha. Controls at or
  // past the colour count must not matter.
  const BlendCase cases[] = {
      {"no target", 0, {Blend(12, 0, 1, 0)}, false, false},
      {"one-zero blend", 1, {Blend(1, 0, 1, 0)}, false, false},
      {"constant alpha as colour source", 1, {Blend(14, 1, 1, 0)}, true, true},
      {"inverse constant alpha as colour dest", 1, {Blend(5, 15, 1, 0)}, true, true},
      {"constant colour", 1, {Blend(12, 13, 1, 0)}, true, false},
      {"only the alpha dest is constant", 1, {Blend(1, 0, 1, 13)}, true, false},
      {"a second target beyond the count", 1, {Blend(1, 0, 1, 0), Blend(12, 0, 1, 0)}, false, false},
  };
  xrt::testkit::LogRecorder log;
  for (const BlendCase& c : cases) {
    // No channel of the image holds -1, so an output left unwritten fails the checks below.
    float out[4] = {-1, -1, -1, -1};
    EXPECT_EQ(DrawBlendConstant(image_.data(), c.colorCount, c.controls, out), c.needed) << c.name;
    if (!c.needed) continue;
    if (c.alphaEverywhere) {
      EXPECT_EQ(out[0], 0.125f) << c.name;
      EXPECT_EQ(out[1], 0.125f) << c.name;
      EXPECT_EQ(out[2], 0.125f) << c.name;
    } else {
      EXPECT_EQ(out[0], 0.25f) << c.name;
      EXPECT_EQ(out[1], 0.5f) << c.name;
      EXPECT_EQ(out[2], 0.75f) << c.name;
    }
    EXPECT_EQ(out[3], 0.125f) << c.name;
  }
  EXPECT_FALSE(log.Contains("reads both")) << "no case reads both constants";
}

TEST_F(BlendConstantTest, ReadingBothConstantsUsesTheColourAndSaysSoOnce) {
  xrt::testkit::LogRecorder log;
  // Target 0 reads the constant colour and target 1 the constant alpha, but there is only one set
  // of four outputs, so one of them has to win.
  const uint32_t controls[4] = {Blend(12, 1, 1, 0), Blend(14, 1, 1, 0)};
  float out[4];
  ASSERT_TRUE(DrawBlendConstant(image_.data(), 2, controls, out));
  ASSERT_TRUE(DrawBlendConstant(image_.data(), 2, controls, out));
  EXPECT_EQ(out[0], 0.25f);
  EXPECT_EQ(out[3], 0.125f);
  int lines = 0;
  for (const xrt::testkit::LogLine& line : log.lines()) {
    if (line.text.find("Blend control 0001010C reads both the constant colour and alpha; the host uses the colour") !=
        std::string::npos) {
      ++lines;
    }
  }
  EXPECT_EQ(lines, 1);
}

}  // namespace
}  // namespace pavik::gpu
