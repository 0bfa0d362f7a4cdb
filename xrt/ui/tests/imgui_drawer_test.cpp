/*
 * Runs ImGui frames without a window and checks what reaches a recording immediate drawer. A test
 * dialog with a fixed place and size counts its calls in a log that outlives it. The tests follow
 * dialogs from their creation, which adds them to the drawer, through their frames to their
 * closing or destruction, and check the geometry, the scissors, the answers about input and
 * further frames, and who owns textures and dialogs. A frame draws dialogs only once an immediate
 * drawer is set.
 */
#include "xrt/ui/imgui_drawer.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "recording_immediate_drawer.h"
#include "xrt/ui/imgui_dialog.h"
#include "xrt/ui/toast_dialog.h"

namespace xrt::ui {
namespace {

using testing::RecordingImmediateDrawer;

// Kept outside the dialog so that the counts can be read after it is destroyed.
struct DialogLog {
  int draws = 0;
  int closes = 0;
  int destroyed = 0;
};

class TestDialog final : public ImGuiDialog {
 public:
  TestDialog(ImGuiDrawer* drawer, DialogLog& log, bool withholds = false)
      : ImGuiDialog(drawer), log_(log), withholds_(withholds) {}
  ~TestDialog() override { ++log_.destroyed; }

  bool WithholdsInput() const override { return withholds_; }
  bool Animates() const override { return animates; }
  bool close_when_drawn = false;
  bool animates = true;
  // The dialog's text field takes the keyboard.
  bool edit_text = false;

 protected:
  void OnClose() override { ++log_.closes; }
  void OnDraw(ImGuiIO&) override {
    ++log_.draws;
    // Fixed on each frame, so the window covers 100 to 400 across and 50 to 250 down. The geometry
    // checks rely on this: with two pixels to spare they allow 98 to 402 and 48 to 252.
    ImGui::SetNextWindowPos(ImVec2(100.0f, 50.0f), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(300.0f, 200.0f), ImGuiCond_Always);
    if (ImGui::Begin("Test dialog")) {
      ImGui::TextUnformatted("Some text to draw");
      ImGui::Button("A button");
      if (edit_text) {
        // Aims at the next widget, so it comes before the text field. It is asked for only once,
        // as the flag is never cleared.
        if (!text_focused_) ImGui::SetKeyboardFocusHere();
        text_focused_ = true;
        ImGui::InputText("##text", text_, sizeof(text_));
      }
      // A child window clips what it holds to its own rectangle.
      if (ImGui::BeginChild("##clipped", ImVec2(120.0f, 40.0f), ImGuiChildFlags_Borders)) {
        // Ten lines are taller than the child's 40 pixels, so some must be clipped.
        for (int i = 0; i < 10; ++i) ImGui::Text("Line %d of a long list", i);
      }
      ImGui::EndChild();
    }
    ImGui::End();
    if (close_when_drawn) Close();
  }

 private:
  DialogLog& log_;
  bool withholds_;
  char text_[16] = {};
  bool text_focused_ = false;
};

class ImGuiDrawerTest : public ::testing::Test {
 protected:
  void DrawFrame(uint32_t width = 1280, uint32_t height = 720) {
    UIDrawContext context(nullptr, width, height);
    drawer_.Draw(context);
  }

  // Before the drawer: the drawer's textures are the immediate drawer's.
  RecordingImmediateDrawer immediate_;
  ImGuiDrawer drawer_{nullptr, 64};
};

TEST_F(ImGuiDrawerTest, ADialogDrawsThroughTheImmediateDrawer) {
  drawer_.SetImmediateDrawer(&immediate_);
  DialogLog log;
  TestDialog dialog(&drawer_, log);
  DrawFrame();

  EXPECT_EQ(log.draws, 1);
  EXPECT_EQ(immediate_.begins, 1);
  EXPECT_EQ(immediate_.ends, 1);
  EXPECT_EQ(immediate_.coordinate_width, 1280.0f);
  EXPECT_EQ(immediate_.coordinate_height, 720.0f);
  EXPECT_GE(immediate_.textures_made, 1);  // the font atlas
  ASSERT_FALSE(immediate_.batches.empty());
  ASSERT_FALSE(immediate_.draws.empty());

  std::vector<uint32_t> drawn_indices(immediate_.batches.size(), 0);
  bool child_clipped = false;
  for (const auto& recorded : immediate_.draws) {
    const auto& batch = immediate_.batches[recorded.batch];
    const ImmediateDraw& draw = recorded.draw;
    EXPECT_EQ(draw.primitive_type, ImmediatePrimitiveType::kTriangles);
    EXPECT_EQ(draw.count % 3, 0u);
    ASSERT_LE(draw.index_offset + draw.count, batch.indices.size());
    for (uint32_t i = 0; i < draw.count; ++i) {
      // Indices count from the draw's base vertex: with base 100, index 3 is vertex 103 of the
      // batch.
      const uint32_t vertex = draw.base_vertex + batch.indices[draw.index_offset + i];
      ASSERT_LT(vertex, batch.vertices.size());
      // Everything of the dialog lies inside its window (give or take the
      // anti-aliased fringe).
      EXPECT_GE(batch.vertices[vertex].x, 98.0f);
      EXPECT_GE(batch.vertices[vertex].y, 48.0f);
      EXPECT_LE(batch.vertices[vertex].x, 402.0f);
      EXPECT_LE(batch.vertices[vertex].y, 252.0f);
    }
    drawn_indices[recorded.batch] += draw.count;
    EXPECT_NE(draw.texture, nullptr);
    ASSERT_TRUE(recorded.scissor_kept);
    if (recorded.width <= 120 && recorded.height <= 40) {
      // The child window's contents, clipped to it.
      child_clipped = true;
      EXPECT_GE(recorded.x, 100);
      EXPECT_GE(recorded.y, 50);
    }
  }
  for (size_t i = 0; i < immediate_.batches.size(); ++i) {
    EXPECT_EQ(drawn_indices[i], immediate_.batches[i].indices.size()) << "batch " << i;
  }
  EXPECT_TRUE(child_clipped);
}

TEST_F(ImGuiDrawerTest, ScissorsFollowARenderTargetOfAnotherSize) {
  drawer_.SetImmediateDrawer(&immediate_);
  DialogLog log;
  TestDialog dialog(&drawer_, log);
  // Still large enough for the whole dialog, which ends at 400 by 250, so the scissors have to
  // stay inside 640 by 360 without the window being moved.
  DrawFrame(640, 360);
  ASSERT_FALSE(immediate_.draws.empty());
  for (const auto& recorded : immediate_.draws) {
    ASSERT_TRUE(recorded.scissor_kept);
    EXPECT_LE(recorded.x + static_cast<int32_t>(recorded.width), 640);
    EXPECT_LE(recorded.y + static_cast<int32_t>(recorded.height), 360);
  }
  EXPECT_EQ(immediate_.coordinate_width, 640.0f);
  EXPECT_EQ(immediate_.coordinate_height, 360.0f);
}

TEST_F(ImGuiDrawerTest, NothingIsDrawnWithoutADrawerOrADialog) {
  DialogLog log;
  {
    // The braces end the dialog's life, so the next frame has a drawer but no dialog.
    TestDialog dialog(&drawer_, log);
    DrawFrame();  // no immediate drawer
    EXPECT_EQ(log.draws, 0);
  }
  drawer_.SetImmediateDrawer(&immediate_);
  DrawFrame();  // no dialog
  EXPECT_EQ(immediate_.begins, 0);
  TestDialog dialog(&drawer_, log);
  // Drawer and dialog are both there now, so only the zero width can stop the frame.
  DrawFrame(0, 720);  // a minimised window
  EXPECT_EQ(immediate_.begins, 0);
}

TEST_F(ImGuiDrawerTest, AClosedDialogIsDestroyedOnceAfterItsFrame) {
  drawer_.SetImmediateDrawer(&immediate_);
  DialogLog log;
  // Made with new and not owned here: the drawer deletes the dialog when it closes, and an owner
  // here would delete it again.
  auto* dialog = new TestDialog(&drawer_, log);
  dialog->close_when_drawn = true;
  EXPECT_TRUE(drawer_.HasOpenDialog());
  DrawFrame();
  EXPECT_EQ(log.draws, 1);
  EXPECT_EQ(log.closes, 1);
  EXPECT_EQ(log.destroyed, 1);
  EXPECT_FALSE(drawer_.HasOpenDialog());
  DrawFrame();
  EXPECT_EQ(log.draws, 1);
  EXPECT_EQ(log.destroyed, 1);
}

TEST_F(ImGuiDrawerTest, TellsWhetherADialogIsOpenAndTakesTheInput) {
  DialogLog log;
  EXPECT_FALSE(drawer_.HasOpenDialog());
  EXPECT_FALSE(drawer_.WithholdsInput());
  auto passive = std::make_unique<TestDialog>(&drawer_, log, false);
  EXPECT_TRUE(drawer_.HasOpenDialog());
  // Frames without an immediate drawer draw nothing, yet the drawer still answers for its open
  // dialogs.
  DrawFrame();
  EXPECT_FALSE(drawer_.WithholdsInput());
  auto interactive = std::make_unique<TestDialog>(&drawer_, log, true);
  DrawFrame();
  EXPECT_TRUE(drawer_.WithholdsInput());
  // Destroying a dialog takes it out of the drawer at once, with no frame needed.
  interactive.reset();
  EXPECT_FALSE(drawer_.WithholdsInput());
  passive.reset();
  EXPECT_FALSE(drawer_.HasOpenDialog());
}

TEST_F(ImGuiDrawerTest, WantsAFrameOnlyWhileThePictureChangesWithoutInput) {
  drawer_.SetImmediateDrawer(&immediate_);
  DrawFrame();
  EXPECT_FALSE(drawer_.WantsFrame()) << "no dialog";
  DialogLog log;
  auto dialog = std::make_unique<TestDialog>(&drawer_, log);
  dialog->animates = false;
  // The new dialog is in no picture yet, so a frame is due even though it doesn't animate.
  EXPECT_TRUE(drawer_.WantsFrame()) << "a dialog came";
  DrawFrame();
  EXPECT_FALSE(drawer_.WantsFrame()) << "a dialog that waits for input";
  dialog->animates = true;
  DrawFrame();
  EXPECT_TRUE(drawer_.WantsFrame()) << "a dialog that animates";
  dialog->animates = false;
  DrawFrame();
  EXPECT_FALSE(drawer_.WantsFrame());

  // A click whose press and release came together: ImGui takes the release
  // at the next frame.
  ImGui::SetCurrentContext(drawer_.context());
  ImGui::GetIO().AddMousePosEvent(150.0f, 100.0f);
  ImGui::GetIO().AddMouseButtonEvent(ImGuiMouseButton_Left, true);
  ImGui::GetIO().AddMouseButtonEvent(ImGuiMouseButton_Left, false);
  DrawFrame();
  EXPECT_TRUE(drawer_.WantsFrame()) << "input still queued";
  for (int i = 0; i < 3; ++i) DrawFrame();
  EXPECT_FALSE(drawer_.WantsFrame()) << "the click taken in";

  dialog->edit_text = true;
  // The focus asked for while drawing one frame takes effect in a later one, so a few frames are
  // drawn first. The caret then blinks, which changes the picture without input.
  for (int i = 0; i < 3; ++i) DrawFrame();
  EXPECT_TRUE(drawer_.WantsFrame()) << "a text field with its caret";
  dialog->edit_text = false;
  DrawFrame();
  DrawFrame();
  EXPECT_FALSE(drawer_.WantsFrame());

  // Left to the drawer, which destroys it once it has closed.
  dialog.release()->close_when_drawn = true;
  // The dialog is still drawn in the frame in which it closes, so another frame is wanted to clear
  // it away.
  DrawFrame();
  EXPECT_TRUE(drawer_.WantsFrame()) << "the dialog closed itself while it drew";
  DrawFrame();
  EXPECT_FALSE(drawer_.WantsFrame());

  auto other = std::make_unique<TestDialog>(&drawer_, log);
  other->animates = false;
  DrawFrame();
  // Destroyed between frames, so the last picture still shows it.
  other.reset();
  EXPECT_TRUE(drawer_.WantsFrame()) << "a dialog went";
}

TEST_F(ImGuiDrawerTest, AnotherImmediateDrawerGetsTexturesOfItsOwn) {
  drawer_.SetImmediateDrawer(&immediate_);
  DialogLog log;
  TestDialog dialog(&drawer_, log);
  DrawFrame();
  ASSERT_GE(immediate_.live_textures, 1);

  RecordingImmediateDrawer second;
  drawer_.SetImmediateDrawer(&second);
  // The old textures go when the drawer is switched, before the second one has drawn anything.
  EXPECT_EQ(immediate_.live_textures, 0);
  UIDrawContext context(nullptr, 1280, 720);
  drawer_.Draw(context);
  EXPECT_GE(second.live_textures, 1);
  for (const auto& recorded : second.draws) EXPECT_NE(recorded.draw.texture, nullptr);
  // The second drawer is a local and is destroyed before the fixture's ImGuiDrawer, so it must be
  // detached here.
  drawer_.SetImmediateDrawer(nullptr);
  EXPECT_EQ(second.live_textures, 0);
}

TEST_F(ImGuiDrawerTest, ADialogOutlivingTheDrawerIsDetached) {
  DialogLog log;
  auto drawer = std::make_unique<ImGuiDrawer>(nullptr, 64);
  TestDialog dialog(drawer.get(), log);
  // The dialog is still alive after this, so its pointer to the drawer must be cleared and not
  // left dangling.
  drawer.reset();
  EXPECT_EQ(dialog.imgui_drawer(), nullptr);
}

TEST_F(ImGuiDrawerTest, AToastGoesAwayWhenItsTimeIsUp) {
  drawer_.SetImmediateDrawer(&immediate_);
  // The test holds no pointer to the toast, which is left to the drawer. Its time is far longer
  // than the two frames take.
  ToastDialog::Show(&drawer_, "Shown for a while", 60.0f);
  // A window that sizes itself shows from its second frame on.
  DrawFrame();
  DrawFrame();
  EXPECT_TRUE(drawer_.HasOpenDialog());
  EXPECT_FALSE(immediate_.draws.empty());
  EXPECT_FALSE(drawer_.WithholdsInput());

  ImGuiDrawer other(nullptr, 64);
  other.SetImmediateDrawer(&immediate_);
  // A time of zero has run out by the first frame, which must then remove the toast.
  ToastDialog::Show(&other, "Gone at once", 0.0f);
  UIDrawContext context(nullptr, 1280, 720);
  other.Draw(context);
  EXPECT_FALSE(other.HasOpenDialog());
}

}  // namespace
}  // namespace xrt::ui
