/*
 * Runs a private ImGui context for a list of dialogs and paints the result through an immediate
 * drawer. Window events are fed into the context as they arrive; Draw then runs one ImGui frame,
 * calls the dialogs, brings the textures up to date and submits the draw lists. Methods that use
 * the context put back the one that was current before. Dialogs add and remove themselves, while
 * closed ones wait in a second list that is emptied after a frame or by a deferred UI-thread call.
 */
#include "xrt/ui/imgui_drawer.h"

#include <SDL3/SDL_mouse.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "xrt/ui/imgui_current_context.h"
#include "xrt/ui/imgui_dialog.h"
#include "xrt/ui/imgui_key_map.h"
#include "xrt/ui/immediate_drawer.h"
#include "xrt/ui/ui_log.h"
#include "xrt/ui/window.h"
#include "xrt/ui/windowed_app_context.h"

namespace xrt::ui {

// DrawFrame passes ImGui's buffers on by pointer cast, without converting them, so a difference in
// size or field offsets has to stop the build.
static_assert(sizeof(ImDrawVert) == sizeof(ImmediateVertex) &&
                  offsetof(ImDrawVert, pos) == offsetof(ImmediateVertex, x) &&
                  offsetof(ImDrawVert, uv) == offsetof(ImmediateVertex, u) &&
                  offsetof(ImDrawVert, col) == offsetof(ImmediateVertex, color),
              "ImGui's vertices are drawn as immediate vertices");
static_assert(sizeof(ImDrawIdx) == sizeof(uint16_t), "ImGui's indices are 16-bit");

namespace {

ImmediateTexture* TextureOf(const ImTextureData& texture) {
  return static_cast<ImmediateTexture*>(texture.BackendUserData);
}

}  // namespace

ImGuiDrawer::ImGuiDrawer(Window* window, size_t z_order, FontSetup font_setup)
    : window_(window), z_order_(z_order), alive_(std::make_shared<ImGuiDrawer*>(this)) {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  context_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  // With null names ImGui keeps no settings or log file on disk.
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  io.BackendPlatformName = "xrt_ui";
  io.BackendRendererName = "xrt_ui_immediate";
  // RendererHasTextures makes ImGui request texture work through each texture's status, which
  // UpdateTextures serves. RendererHasVtxOffset lets one list hold more vertices than a 16-bit
  // index can reach, as DrawFrame passes on each command's vertex offset.
  io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures | ImGuiBackendFlags_RendererHasVtxOffset;
  ImGui::StyleColorsDark();
  // A window at one and a half times kBaseDpi gives 1.5, applied to spacing and fonts alike.
  // Without a window the scale is 1.
  const float scale = window_ ? static_cast<float>(window_->GetDpi()) / Window::kBaseDpi : 1.0f;
  ImGui::GetStyle().ScaleAllSizes(scale);
  ImGui::GetStyle().FontScaleDpi = scale;
  if (font_setup) font_setup(io.Fonts);
  // Covers both a missing font_setup and one that added no font.
  if (io.Fonts->Fonts.empty()) io.Fonts->AddFontDefault();
  ImGui::SetCurrentContext(previous);
  if (window_) {
    window_->AddListener(this);
    window_->AddInputListener(this, kInputPriority);
  }
}

// The order matters: the window and the presenter let go first, so neither calls in during
// teardown. Closed dialogs are deleted because the drawer owns them, and the textures are dropped
// while the context that lists them still exists.
ImGuiDrawer::~ImGuiDrawer() {
  if (window_) {
    window_->SetTextInput(false);
    window_->RemoveInputListener(this);
    window_->RemoveListener(this);
  }
  SetPresenter(nullptr);
  DeleteClosedDialogs();
  // Dialogs still open belong to their makers; they outlive the drawer
  // detached from it.
  for (ImGuiDialog* dialog : dialogs_) dialog->drawer_ = nullptr;
  dialogs_.clear();
  DropTextures();
  ImGui::DestroyContext(context_);
}

// Null detaches from the present presenter. Passing the same one again changes nothing, so the
// drawer isn't registered twice.
void ImGuiDrawer::SetPresenter(Presenter* presenter) {
  if (presenter == presenter_) return;
  if (presenter_) presenter_->RemoveUIDrawer(this);
  presenter_ = presenter;
  if (presenter_) {
    presenter_->AddUIDrawer(this, z_order_);
    if (!dialogs_.empty()) presenter_->RequestUIPaint();
  }
}

void ImGuiDrawer::SetImmediateDrawer(ImmediateDrawer* immediate_drawer) {
  if (immediate_drawer == immediate_drawer_) return;
  // Textures belong to the drawer that made them.
  DropTextures();
  immediate_drawer_ = immediate_drawer;
  dialogs_changed_ = true;
}

// Deletes the backend textures but leaves ImGui's own records in place, marked so that the next
// UpdateTextures rebuilds them.
void ImGuiDrawer::DropTextures() {
  CurrentImGuiContext current(context_);
  for (ImTextureData* texture : ImGui::GetPlatformIO().Textures) {
    if (!TextureOf(*texture)) continue;
    delete TextureOf(*texture);
    texture->BackendUserData = nullptr;
    texture->SetTexID(ImTextureID_Invalid);
    // Made again by the next drawer from the pixels ImGui keeps.
    texture->SetStatus(texture->Pixels ? ImTextureStatus_WantCreate : ImTextureStatus_Destroyed);
  }
}

void ImGuiDrawer::AddDialog(ImGuiDialog* dialog) {
  if (dialogs_.empty()) {
    // Input is not taken while no dialog is open (nothing would consume it):
    // start from a clean state.
    CurrentImGuiContext current(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.ClearEventsQueue();
    io.ClearInputKeys();
    io.ClearInputMouse();
  }
  dialogs_.push_back(dialog);
  dialogs_changed_ = true;
  // The dialog is still being constructed: what it answers is asked from its
  // first frame on.
  has_dialog_.store(true, std::memory_order_release);
  if (presenter_) presenter_->RequestUIPaint();
}

// Reached from the base destructor, when the derived part of the dialog is already gone. It must
// leave the list before UpdateDialogState, which makes virtual calls on the listed dialogs.
void ImGuiDrawer::RemoveDialog(ImGuiDialog* dialog) {
  if (std::erase(dialogs_, dialog) != 0) dialogs_changed_ = true;
  std::erase(closed_dialogs_, dialog);
  UpdateDialogState();
}

// Deletion is put off because Close may come from the dialog's own OnDraw, which still has to
// return into a living object. Without a window, the dialog waits for the next Draw or the
// destructor.
void ImGuiDrawer::CloseDialog(ImGuiDialog* dialog) {
  std::erase(dialogs_, dialog);
  dialogs_changed_ = true;
  closed_dialogs_.push_back(dialog);
  UpdateDialogState();
  if (window_) {
    // The weak pointer expires with the drawer, so a call that runs after its destruction does
    // nothing.
    window_->app_context().CallInUIThreadDeferred([alive = std::weak_ptr<ImGuiDrawer*>(alive_)] {
      if (const auto drawer = alive.lock()) (*drawer)->DeleteClosedDialogs();
    });
  }
}

void ImGuiDrawer::DeleteClosedDialogs() {
  while (!closed_dialogs_.empty()) {
    // Taken off the list before deletion, and the loop looks at the list afresh each time, so a
    // destructor that closes another dialog is handled too. Clearing drawer_ keeps the destructor
    // from calling RemoveDialog.
    ImGuiDialog* dialog = closed_dialogs_.back();
    closed_dialogs_.pop_back();
    dialog->drawer_ = nullptr;
    delete dialog;
  }
}

// Publishes the dialogs' state in atomics, so it can be read without walking the list. Dialogs not
// yet marked constructed don't count towards withholding input.
void ImGuiDrawer::UpdateDialogState() {
  has_dialog_.store(!dialogs_.empty(), std::memory_order_release);
  const bool withholds = std::any_of(
      dialogs_.begin(), dialogs_.end(),
      [](const ImGuiDialog* dialog) { return dialog->constructed_ && dialog->WithholdsInput(); });
  withholds_input_.store(withholds, std::memory_order_release);
}

// Paints one frame in a fixed order: dialog state, ImGui frame, textures, draw lists, then the
// deletion of closed dialogs once none of them is running.
void ImGuiDrawer::Draw(UIDrawContext& context) {
  // Every dialog is whole by now.
  for (ImGuiDialog* dialog : dialogs_) dialog->constructed_ = true;
  UpdateDialogState();
  if (!immediate_drawer_ || dialogs_.empty()) {
    // Nothing to draw, and nothing that will be until a dialog comes.
    dialogs_changed_ = false;
    last_frame_animated_ = false;
    DeleteClosedDialogs();
    return;
  }
  // An empty target leaves dialogs_changed_ as it is, so a pending change is still noted when
  // there is something to paint on.
  if (context.render_target_width() == 0 || context.render_target_height() == 0) return;
  // What changes while the dialogs draw asks for the next frame.
  dialogs_changed_ = false;
  {
    CurrentImGuiContext current(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(context.render_target_width()),
                            static_cast<float>(context.render_target_height()));
    const auto now = std::chrono::steady_clock::now();
    // The first frame has no predecessor and counts as a sixtieth of a second. The lower bound
    // keeps the step above zero, which ImGui demands, even if two paints read the same clock
    // value.
    const float elapsed =
        has_drawn_ ? std::chrono::duration<float>(now - last_frame_).count() : 1.0f / 60.0f;
    io.DeltaTime = std::max(elapsed, 1.0e-4f);
    last_frame_ = now;
    has_drawn_ = true;

    ImGui::NewFrame();
    // A dialog may close or destroy dialogs while it draws.
    const std::vector<ImGuiDialog*> dialogs = dialogs_;
    for (ImGuiDialog* dialog : dialogs) {
      // The copy may hold a dialog that an earlier one has just closed or destroyed, so each
      // pointer is looked up in the live list before use. A dialog added during the loop isn't in
      // the copy and first draws in the next frame.
      if (std::find(dialogs_.begin(), dialogs_.end(), dialog) == dialogs_.end()) continue;
      dialog->OnDraw(io);
    }
    ImGui::Render();
    ImDrawData* draw_data = ImGui::GetDrawData();
    // Must come before DrawFrame, whose commands resolve to the texture IDs set here.
    UpdateTextures(*draw_data);
    DrawFrame(context, *draw_data);

    if (window_) window_->SetTextInput(io.WantTextInput);
    wants_capture_.store(io.WantCaptureMouse || io.WantCaptureKeyboard, std::memory_order_release);
    // ImGui may spread queued input over several frames, for example a press and release that
    // arrived together, so leftover events count as a reason for another frame. So does a text
    // field being edited.
    last_frame_animated_ =
        io.WantTextInput || !ImGui::GetCurrentContext()->InputEventsQueue.empty() ||
        std::any_of(dialogs_.begin(), dialogs_.end(),
                    [](const ImGuiDialog* dialog) { return dialog->Animates(); });
  }
  // Repeated because dialogs may have come or gone while drawing.
  UpdateDialogState();
  DeleteClosedDialogs();
  // Dialogs animate and time out: keep painting while there are any.
  if (context.presenter() && !dialogs_.empty()) context.presenter()->RequestUIPaint();
}

void ImGuiDrawer::UpdateTextures(ImDrawData& draw_data) {
  if (!draw_data.Textures) return;
  for (ImTextureData* texture : *draw_data.Textures) {
    switch (texture->Status) {
      case ImTextureStatus_WantCreate:
      case ImTextureStatus_WantUpdates: {
        // The whole texture is made again; updates are rare (new glyphs).
        const auto width = static_cast<uint32_t>(texture->Width);
        const auto height = static_cast<uint32_t>(texture->Height);
        std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
        const auto* pixels = static_cast<const uint8_t*>(texture->GetPixels());
        if (texture->Format == ImTextureFormat_RGBA32) {
          std::memcpy(rgba.data(), pixels, rgba.size());
        } else {
          // A single-channel texture holds coverage only, so it becomes white with that alpha:
          // 0x80 turns into FF FF FF 80, and the vertex colour then tints it.
          for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
            rgba[i * 4 + 0] = 0xFF;
            rgba[i * 4 + 1] = 0xFF;
            rgba[i * 4 + 2] = 0xFF;
            rgba[i * 4 + 3] = pixels[i];
          }
        }
        std::unique_ptr<ImmediateTexture> made = immediate_drawer_->CreateTexture(
            width, height, ImmediateTextureFilter::kLinear, false, rgba.data());
        if (!made) {
          XRT_LOG_ERROR(UILog(), "The overlay's {}x{} texture could not be made; it draws blank",
                        width, height);
        }
        // The old texture goes only after the new one was attempted. If that failed, the ID
        // becomes invalid, and the OK status below keeps the creation from being tried again every
        // frame.
        delete TextureOf(*texture);
        texture->BackendUserData = made.get();
        texture->SetTexID(made ? reinterpret_cast<ImTextureID>(made.get()) : ImTextureID_Invalid);
        made.release();
        texture->SetStatus(ImTextureStatus_OK);
        break;
      }
      case ImTextureStatus_WantDestroy:
        // A texture used in the current frame may still be named by its draw commands, so it is
        // kept until it has gone unused for a frame.
        if (texture->UnusedFrames > 0) {
          delete TextureOf(*texture);
          texture->BackendUserData = nullptr;
          texture->SetTexID(ImTextureID_Invalid);
          texture->SetStatus(ImTextureStatus_Destroyed);
        }
        break;
      default: break;
    }
  }
}

// Each ImGui list becomes one batch, and each of its commands one scissored triangle draw within
// that batch.
void ImGuiDrawer::DrawFrame(UIDrawContext& context, ImDrawData& draw_data) {
  immediate_drawer_->Begin(context, draw_data.DisplaySize.x, draw_data.DisplaySize.y);
  for (const ImDrawList* list : draw_data.CmdLists) {
    ImmediateDrawBatch batch;
    batch.vertices = reinterpret_cast<const ImmediateVertex*>(list->VtxBuffer.Data);
    batch.vertex_count = static_cast<uint32_t>(list->VtxBuffer.Size);
    batch.indices = list->IdxBuffer.Data;
    batch.index_count = static_cast<uint32_t>(list->IdxBuffer.Size);
    immediate_drawer_->BeginDrawBatch(batch);
    for (const ImDrawCmd& command : list->CmdBuffer) {
      if (command.UserCallback) {
        // The immediate drawer keeps no render state to reset.
        if (command.UserCallback != ImDrawCallback_ResetRenderState) {
          command.UserCallback(list, &command);
        }
        continue;
      }
      if (command.ElemCount == 0) continue;
      ImmediateDraw draw;
      draw.primitive_type = ImmediatePrimitiveType::kTriangles;
      draw.count = command.ElemCount;
      // The index offset counts from the start of the list's index buffer, and the base vertex is
      // added to each index: index 5 with VtxOffset 70000 reads vertex 70005.
      draw.index_offset = command.IdxOffset;
      draw.base_vertex = command.VtxOffset;
      draw.texture = reinterpret_cast<ImmediateTexture*>(command.GetTexID());
      draw.scissor = true;
      // ClipRect holds left, top, right and bottom edges, not a size; subtracting DisplayPos makes
      // them relative to the target's corner.
      draw.scissor_left = command.ClipRect.x - draw_data.DisplayPos.x;
      draw.scissor_top = command.ClipRect.y - draw_data.DisplayPos.y;
      draw.scissor_right = command.ClipRect.z - draw_data.DisplayPos.x;
      draw.scissor_bottom = command.ClipRect.w - draw_data.DisplayPos.y;
      immediate_drawer_->Draw(draw);
    }
    immediate_drawer_->EndDrawBatch();
  }
  immediate_drawer_->End();
}

// Focus changes are passed on only while a dialog is open, like the other input.
void ImGuiDrawer::OnFocusGained(Window&) {
  if (dialogs_.empty()) return;
  CurrentImGuiContext current(context_);
  ImGui::GetIO().AddFocusEvent(true);
}

void ImGuiDrawer::OnFocusLost(Window&) {
  if (dialogs_.empty()) return;
  CurrentImGuiContext current(context_);
  ImGui::GetIO().AddFocusEvent(false);
}

// Returns true when the key is consumed. The answer rests on WantTextInput, which ImGui settles at
// NewFrame, so it reflects the last frame and not the event just queued.
bool ImGuiDrawer::FeedKey(const KeyEvent& event, bool down) {
  if (dialogs_.empty()) return false;
  CurrentImGuiContext current(context_);
  ImGuiIO& io = ImGui::GetIO();
  // Modifiers are sent from the event's own state before the key itself, so a shortcut such as
  // Ctrl+C is seen with Ctrl already down.
  io.AddKeyEvent(ImGuiMod_Ctrl, (event.modifiers & SDL_KMOD_CTRL) != 0);
  io.AddKeyEvent(ImGuiMod_Shift, (event.modifiers & SDL_KMOD_SHIFT) != 0);
  io.AddKeyEvent(ImGuiMod_Alt, (event.modifiers & SDL_KMOD_ALT) != 0);
  io.AddKeyEvent(ImGuiMod_Super, (event.modifiers & SDL_KMOD_GUI) != 0);
  const ImGuiKey key = ImGuiKeyFromSDLKey(event.key, event.scancode);
  if (key != ImGuiKey_None) io.AddKeyEvent(key, down);
  // Keys go to a text field being edited, and to nobody else then.
  return io.WantTextInput;
}

bool ImGuiDrawer::OnKeyDown(Window&, const KeyEvent& event) { return FeedKey(event, true); }

bool ImGuiDrawer::OnKeyUp(Window&, const KeyEvent& event) { return FeedKey(event, false); }

bool ImGuiDrawer::OnTextInput(Window&, std::string_view text) {
  if (dialogs_.empty()) return false;
  CurrentImGuiContext current(context_);
  ImGuiIO& io = ImGui::GetIO();
  // A string_view needn't end in a null, which ImGui's function relies on, so the text is copied
  // first.
  const std::string terminated(text);
  io.AddInputCharactersUTF8(terminated.c_str());
  return io.WantTextInput;
}

bool ImGuiDrawer::OnMouseMove(Window&, const MouseEvent& event) {
  if (dialogs_.empty()) return false;
  CurrentImGuiContext current(context_);
  ImGuiIO& io = ImGui::GetIO();
  io.AddMousePosEvent(event.x, event.y);
  return io.WantCaptureMouse;
}

bool ImGuiDrawer::FeedMouseButton(const MouseEvent& event, bool down) {
  if (dialogs_.empty()) return false;
  CurrentImGuiContext current(context_);
  ImGuiIO& io = ImGui::GetIO();
  // Stays at -1 for buttons ImGui has no number for; those update the position but send no press.
  int button = -1;
  switch (event.button) {
    case SDL_BUTTON_LEFT: button = ImGuiMouseButton_Left; break;
    case SDL_BUTTON_RIGHT: button = ImGuiMouseButton_Right; break;
    case SDL_BUTTON_MIDDLE: button = ImGuiMouseButton_Middle; break;
    case SDL_BUTTON_X1: button = 3; break;
    case SDL_BUTTON_X2: button = 4; break;
    default: break;
  }
  // The position goes first, so the click lands where the event happened even if no move came
  // before it.
  io.AddMousePosEvent(event.x, event.y);
  if (button >= 0) io.AddMouseButtonEvent(button, down);
  return io.WantCaptureMouse;
}

bool ImGuiDrawer::OnMouseDown(Window&, const MouseEvent& event) {
  return FeedMouseButton(event, true);
}

bool ImGuiDrawer::OnMouseUp(Window&, const MouseEvent& event) {
  return FeedMouseButton(event, false);
}

// Both axes are passed on unscaled. As with the other mouse events, the result says whether ImGui
// claimed the mouse as of its last frame.
bool ImGuiDrawer::OnMouseWheel(Window&, const MouseEvent& event) {
  if (dialogs_.empty()) return false;
  CurrentImGuiContext current(context_);
  ImGuiIO& io = ImGui::GetIO();
  io.AddMouseWheelEvent(event.wheel_x, event.wheel_y);
  return io.WantCaptureMouse;
}

}  // namespace xrt::ui
