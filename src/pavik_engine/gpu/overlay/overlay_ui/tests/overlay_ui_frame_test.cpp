// The overlay tick's texture requests and frame, from ImGui draw data.

#include "src/pavik_engine/gpu/overlay/overlay_ui/overlay_ui_frame.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <vector>

namespace pavik::gpu::overlay {
namespace {

// The context, the id counter and the request list last for a whole test. Frame() appends to the
// list without clearing it, so a test that looks at a later call's requests clears it first.
class OverlayUiFrameTest : public testing::Test {
 protected:
  OverlayUiFrameTest() : context_(ImGui::CreateContext()) {
    ImGuiIO& io = ImGui::GetIO();
    // With the first flag ImGui passes texture work through the draw data, as statuses that
    // TakeTextureRequests answers. The second lets draw commands carry a vertex offset of their
    // own.
    io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures | ImGuiBackendFlags_RendererHasVtxOffset;
    // Without a file name ImGui neither reads nor writes window settings on disk, so runs do not
    // affect each other.
    io.IniFilename = nullptr;
    // No platform backend runs here, so the test supplies the display size and the time step that
    // NewFrame relies on.
    io.DisplaySize = ImVec2(320, 200);
    io.DeltaTime = 1.0f / 60.0f;
  }
  ~OverlayUiFrameTest() override { ImGui::DestroyContext(context_); }

  // One ImGui frame with two windows; answers its texture requests.
  ImDrawData& Frame() {
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(10, 10));
    ImGui::SetNextWindowSize(ImVec2(80, 40));
    // Two windows that do not overlap give at least two draw lists, which the offset test needs.
    ImGui::Begin("first", nullptr, ImGuiWindowFlags_NoSavedSettings);
    ImGui::TextUnformatted("one");
    ImGui::End();
    ImGui::SetNextWindowPos(ImVec2(100, 100));
    ImGui::SetNextWindowSize(ImVec2(80, 40));
    ImGui::Begin("second", nullptr, ImGuiWindowFlags_NoSavedSettings);
    ImGui::TextUnformatted("two");
    ImGui::End();
    ImGui::Render();
    ImDrawData& draw_data = *ImGui::GetDrawData();
    // This comes after Render, which fills the draw data, and before any BuildOverlayUiFrame, so
    // that the commands can resolve the font texture to its new id.
    TakeTextureRequests(draw_data, next_id_, requests_);
    return draw_data;
  }

  ImGuiContext* context_;
  // Ids start at 1 because ImGui's default invalid texture id is 0.
  uint64_t next_id_ = 1;
  std::vector<OverlayTextureRequest> requests_;
};

TEST_F(OverlayUiFrameTest, NewTexturesGetIdsAndAreSentWhole) {
  Frame();
  ASSERT_EQ(requests_.size(), 1u);
  const OverlayTextureRequest& font = requests_[0];
  ImTextureData* atlas = ImGui::GetIO().Fonts->TexData;
  EXPECT_EQ(font.texture_id, 1u);
  EXPECT_EQ(next_id_, 2u);
  EXPECT_FALSE(font.destroy);
  EXPECT_EQ(font.width, static_cast<uint32_t>(atlas->Width));
  EXPECT_EQ(font.height, static_cast<uint32_t>(atlas->Height));
  // The request holds four bytes per texel whatever the atlas format. The size_t operand comes
  // first so that the product is not computed in 32 bits.
  ASSERT_EQ(font.pixels.size(), size_t{font.width} * font.height * 4);
  EXPECT_EQ(atlas->Status, ImTextureStatus_OK);
  EXPECT_EQ(static_cast<uint64_t>(atlas->GetTexID()), 1u);
  if (atlas->Format == ImTextureFormat_Alpha8) {
    // Alpha-only texels become white with that alpha.
    const auto* alpha = static_cast<const uint8_t*>(atlas->GetPixels());
    // Every 97th texel is compared: i = 97 reads bytes 388 and 391 of the request against
    // alpha[97].
    for (size_t i = 0; i < size_t{font.width} * font.height; i += 97) {
      ASSERT_EQ(font.pixels[i * 4 + 0], 0xFF);
      ASSERT_EQ(font.pixels[i * 4 + 3], alpha[i]);
    }
  }
  requests_.clear();
  // The second frame shows the same text, so the atlas needs no change and asks for nothing.
  Frame();
  EXPECT_TRUE(requests_.empty());
}

TEST_F(OverlayUiFrameTest, DestroyedTexturesThatStayComeBackWithANewId) {
  Frame();
  requests_.clear();
  ImTextureData* atlas = ImGui::GetIO().Fonts->TexData;
  atlas->SetStatus(ImTextureStatus_WantDestroy);
  // False means that ImGui still wants the texture, so the destroy request must lead to WantCreate
  // and not to Destroyed.
  atlas->WantDestroyNextFrame = false;
  ImVector<ImTextureData*> textures;
  textures.push_back(atlas);
  // Draw data made by hand holds the atlas alone, and no NewFrame comes between the two calls to
  // change its status.
  ImDrawData draw_data;
  draw_data.Textures = &textures;
  TakeTextureRequests(draw_data, next_id_, requests_);
  ASSERT_EQ(requests_.size(), 1u);
  EXPECT_TRUE(requests_[0].destroy);
  EXPECT_EQ(requests_[0].texture_id, 1u);
  EXPECT_EQ(atlas->Status, ImTextureStatus_WantCreate);
  EXPECT_EQ(atlas->GetTexID(), ImTextureID_Invalid);

  requests_.clear();
  // The same draw data now finds WantCreate. Frame() used id 1 and left the counter at 2, so the
  // texture returns as 2 and the destroyed id is not used again.
  TakeTextureRequests(draw_data, next_id_, requests_);
  ASSERT_EQ(requests_.size(), 1u);
  EXPECT_FALSE(requests_[0].destroy);
  EXPECT_EQ(requests_[0].texture_id, 2u);
}

TEST_F(OverlayUiFrameTest, TexturesDestroyedForGoodStayDestroyed) {
  Frame();
  ImTextureData* atlas = ImGui::GetIO().Fonts->TexData;
  atlas->SetStatus(ImTextureStatus_WantDestroy);
  // The only difference from the test above: the texture is not wanted any more, so its status
  // must end at Destroyed.
  atlas->WantDestroyNextFrame = true;
  ImVector<ImTextureData*> textures;
  textures.push_back(atlas);
  ImDrawData draw_data;
  draw_data.Textures = &textures;
  requests_.clear();
  TakeTextureRequests(draw_data, next_id_, requests_);
  EXPECT_EQ(atlas->Status, ImTextureStatus_Destroyed);
  // Left so that the context's own shutdown finds it as it expects.
  atlas->SetStatus(ImTextureStatus_OK);
  atlas->SetTexID(static_cast<ImTextureID>(1));
}

TEST_F(OverlayUiFrameTest, FrameJoinsTheListsWithTheirOffsets) {
  ImDrawData& draw_data = Frame();
  ASSERT_GE(draw_data.CmdLists.Size, 2);
  const OverlayUiFrame frame = BuildOverlayUiFrame(draw_data, 320, 200);
  EXPECT_EQ(frame.display_size[0], 320.0f);
  EXPECT_EQ(frame.display_size[1], 200.0f);
  size_t vertices = 0;
  size_t indices = 0;
  size_t commands = 0;
  for (const ImDrawList* list : draw_data.CmdLists) {
    for (const ImDrawCmd& command : list->CmdBuffer) {
      // Empty commands and callbacks have no counterpart in the built frame, so `commands`
      // advances only for the ones that draw.
      if (command.ElemCount == 0 || command.UserCallback) continue;
      ASSERT_LT(commands, frame.commands.size());
      const OverlayUiCommand& recorded = frame.commands[commands++];
      // Offsets count from the start of the joined buffers. If the first list had 24 indices, a
      // command at IdxOffset 6 of the second would start at 30.
      EXPECT_EQ(recorded.first_index, indices + command.IdxOffset);
      EXPECT_EQ(recorded.vertex_offset, vertices + command.VtxOffset);
      EXPECT_EQ(recorded.index_count, command.ElemCount);
      EXPECT_EQ(recorded.texture_id, 1u);
      // Clip rectangles are stored relative to the display's origin.
      EXPECT_EQ(recorded.clip[0], command.ClipRect.x - draw_data.DisplayPos.x);
    }
    // The sums grow only after a list's commands are checked, so they hold the sizes of the lists
    // before it. The whole buffer counts, skipped commands included.
    vertices += static_cast<size_t>(list->VtxBuffer.Size);
    indices += static_cast<size_t>(list->IdxBuffer.Size);
  }
  // The loop checks only that no command is absent; this shows that the frame has none left over.
  EXPECT_EQ(commands, frame.commands.size());
  EXPECT_EQ(frame.vertices.size(), vertices);
  EXPECT_EQ(frame.indices.size(), indices);
}

}  // namespace
}  // namespace pavik::gpu::overlay
