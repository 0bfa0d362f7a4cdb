/*
 * Runs an ImGui frame on the UI thread and replays its result in the present path, with one
 * process-wide state object between the two sides. A timer thread posts Tick, which feeds queued
 * input to ImGui, lets the panels draw, and under the draw mutex stores a finished frame and
 * appends texture requests. DrawAtPresentOn takes the same mutex, turns the requests into device
 * textures, then uploads the geometry and records one draw per command. Start has to come first,
 * because a tick without a context does nothing. The pipeline is made by the first present that
 * has something to draw.
 */
#include "src/pavik_engine/gpu/overlay/overlay_ui/overlay_ui.h"

#include <imgui.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "src/pavik_engine/gpu/backend/video/fixed_shader_push.h"
#include "src/pavik_engine/gpu/guest/pavik_log.h"
#include "src/pavik_engine/gpu/overlay/overlay_drawer/overlay_pipeline.h"
#include "src/pavik_engine/gpu/overlay/overlay_ui/overlay_input.h"
#include "src/pavik_engine/gpu/overlay/overlay_ui/overlay_ui_frame.h"
#include "xrt/ui/imgui_current_context.h"
#include "src/pavik_engine/gpu/overlay/overlay_ui/overlay_window.h"

namespace pavik::gpu::overlay {
namespace {

// A device texture standing for one ImGui texture id. The slot is the index that the draw loop
// pushes as textureIndex, and it is handed back together with the texture and view on release.
struct OverlayUiTexture {
  std::unique_ptr<rhi::RenderTexture> texture;
  std::unique_ptr<rhi::RenderTextureView> view;
  uint32_t slot = kNoTextureSlot;
};

// The unit's process-wide state. It builds the Video first, so that it is
// destroyed before the Video and its textures go while the device exists.
struct UiState {
  UiState() { Video::Get(); }
  // A tick thread still running at exit (an overlay never stopped) would be
  // a thread object destroyed while joinable, which ends the process through
  // the standard library's terminate: the program's exit would be a crash.
  // The thread is stopped and joined here instead.
  ~UiState() {
    stop.store(true);
    if (tick_thread.joinable()) tick_thread.join();
  }

  ImGuiContext* context = nullptr;
  UiThreadPoster poster;
  std::thread tick_thread;
  // True until Start clears it. The tick thread tests it before its first post, so it must be
  // cleared before the thread is created.
  std::atomic<bool> stop{true};
  // True from the moment a tick is posted until that tick ends, so at most one is outstanding.
  std::atomic<bool> busy{false};
  std::chrono::steady_clock::time_point last_tick;
  OverlayInputQueue input;
  // Held while all panels draw, so a panel must not call AddPanel or RemovePanel from its own
  // Draw: the mutex is not recursive.
  std::mutex panel_mutex;
  std::vector<OverlayPanel*> panels;
  // Guards the requests and the frame between the tick and the present.
  std::mutex draw_mutex;
  std::vector<OverlayTextureRequest> requests;
  OverlayUiFrame frame;
  // Counts from 1 because ImGui's default invalid texture id is 0.
  uint64_t next_texture_id = 1;
  // Present path only.
  std::unordered_map<uint64_t, OverlayUiTexture> textures;
  OverlayShaders shaders;
  std::unique_ptr<rhi::RenderPipeline> pipeline;
  // Set by the first attempt, whatever its outcome, so a failure is neither retried nor logged
  // again at every present.
  bool pipeline_attempted = false;
};

UiState& State() {
  static UiState state;
  return state;
}

ImGuiContext* CreateOverlayContext() {
  const xrt::ui::CurrentImGuiContext current(nullptr);
  ImGuiContext* context = ImGui::CreateContext();
  // Needed although the context was just made: CreateContext switches back to the previous context
  // when one was current.
  ImGui::SetCurrentContext(context);
  ImGuiIO& io = ImGui::GetIO();
  // Without these names ImGui writes no settings or log file into the working directory.
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  io.BackendPlatformName = "pavik";
  io.BackendRendererName = "pavik";
  // The vertex offset flag lets one draw list pass 65536 vertices with 16-bit indices. The
  // textures flag makes ImGui list its texture work in the draw data, which TakeTextureRequests
  // answers.
  io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset | ImGuiBackendFlags_RendererHasTextures;
  ImGui::StyleColorsDark();
  return context;
}

void TickThread() {
  UiState& state = State();
  while (!state.stop.load()) {
    // The exchange returns the old value, so a post happens only when no tick is pending. If a
    // tick takes 40 ms, the wake-ups at about 16 and 32 ms post nothing and the UI thread's queue
    // does not grow.
    if (!state.busy.exchange(true)) state.poster([] { Tick(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
  }
}

// Works through the requests in the order the ticks made them. An update arrives as a full texture
// under a known id, so the old one is released and a new one made in its place. The caller holds
// the draw mutex.
void ApplyTextureRequests(Video& video, UiState& state) {
  for (OverlayTextureRequest& request : state.requests) {
    if (const auto found = state.textures.find(request.texture_id); found != state.textures.end()) {
      // Released after the frame rather than at once, since device work already recorded may still
      // use the texture.
      ReleaseOverlayTextureAfterFrame(video, found->second.texture, found->second.view, found->second.slot);
      state.textures.erase(found);
    }
    if (request.destroy || request.width == 0 || request.height == 0) continue;
    OverlayUiTexture made;
    // If creation fails, the id stays out of the map and the draw loop skips the commands that
    // name it.
    if (CreateOverlayTexture(video, request.width, request.height, request.pixels.data(), made.texture,
                             made.view, made.slot)) {
      state.textures.emplace(request.texture_id, std::move(made));
    }
  }
  state.requests.clear();
}

bool EnsurePipeline(Video& video, UiState& state) {
  if (state.pipeline) return true;
  if (state.pipeline_attempted) return false;
  state.pipeline_attempted = true;
  rhi::RenderDevice* device = video.device.get();
  if (device && video.utilityLayout) {
    state.shaders = CreateOverlayShaders(device);
    if (state.shaders.vertex && state.shaders.pixel) {
      state.pipeline = CreateOverlayPipeline(*device, *video.utilityLayout, state.shaders.vertex.get(),
                                             state.shaders.pixel.get(),
                                             rhi::RenderPrimitiveTopology::TRIANGLE_LIST);
    }
  }
  if (!state.pipeline) PAVIK_LOG_ERROR("Overlay pipeline creation failed");
  return state.pipeline != nullptr;
}

}  // namespace

void AddPanel(OverlayPanel* panel) {
  UiState& state = State();
  const std::lock_guard lock(state.panel_mutex);
  state.panels.push_back(panel);
}

// Waits for a running panel loop to end, so once this returns no tick will call the panel and it
// can be destroyed.
void RemovePanel(OverlayPanel* panel) {
  UiState& state = State();
  const std::lock_guard lock(state.panel_mutex);
  std::erase(state.panels, panel);
}

bool Start(UiThreadPoster poster) {
  UiState& state = State();
  // The context doubles as the mark of having started, and Stop leaves it in place.
  if (state.context) return true;
  if (!poster || !FindOverlayWindow()) return false;
  state.poster = std::move(poster);
  state.context = CreateOverlayContext();
  // Set here so that the first tick's delta time counts from the start and not from the clock's
  // epoch.
  state.last_tick = std::chrono::steady_clock::now();
  HookOverlayWindow(state.input);
  state.stop.store(false);
  state.tick_thread = std::thread(TickThread);
  return true;
}

// The thread is joined before the unhook. A tick posted earlier may still run afterwards, which
// works because the context is kept.
void Stop() {
  UiState& state = State();
  state.stop.store(true);
  if (state.tick_thread.joinable()) state.tick_thread.join();
  UnhookOverlayWindow();
}

void Tick() {
  UiState& state = State();
  int32_t client_width = 0;
  int32_t client_height = 0;
  OverlayWindowClientSize(client_width, client_height);
  if (!state.context) {
    // Each way out of Tick clears busy; otherwise the tick thread would never post again.
    state.busy.store(false);
    return;
  }
  {
    const xrt::ui::CurrentImGuiContext current(state.context);
    ImGuiIO& io = ImGui::GetIO();
    // When the size cannot be read or is zero, 1 x 1 is used, which also keeps the divisions by
    // the display size at present finite.
    io.DisplaySize = ImVec2(std::max(static_cast<float>(client_width), 1.0f),
                            std::max(static_cast<float>(client_height), 1.0f));
    const auto now = std::chrono::steady_clock::now();
    // ImGui requires a positive delta time, so two ticks within one clock step still report 0.1
    // ms.
    io.DeltaTime = std::max(std::chrono::duration<float>(now - state.last_tick).count(), 1.0e-4f);
    state.last_tick = now;
    FeedOverlayInput(state.input.TakeAll(), io);

    ImGui::NewFrame();
    {
      // Released before the draw mutex is taken, so slow panels do not hold up the present.
      const std::lock_guard lock(state.panel_mutex);
      for (OverlayPanel* panel : state.panels) panel->Draw();
    }
    ImGui::Render();
    ImDrawData* draw_data = ImGui::GetDrawData();
    // The textures get their ids before the frame is built: a command of a
    // texture made in this tick (the font on the first tick) carries its id.
    const std::lock_guard lock(state.draw_mutex);
    // Requests are appended while the frame is replaced: if two ticks pass without a present, the
    // older geometry is dropped but no texture change is lost.
    TakeTextureRequests(*draw_data, state.next_texture_id, state.requests);
    state.frame = BuildOverlayUiFrame(*draw_data, io.DisplaySize.x, io.DisplaySize.y);
  }
  state.busy.store(false);
}

void DrawAtPresent(rhi::RenderCommandList* list, uint32_t width, uint32_t height) {
  DrawAtPresentOn(Video::Get(), list, width, height);
}

void DrawAtPresentOn(Video& video, rhi::RenderCommandList* list, uint32_t width, uint32_t height) {
  UiState& state = State();
  const std::lock_guard lock(state.draw_mutex);
  // Comes before the early returns, so requests do not pile up while there is nothing to draw.
  ApplyTextureRequests(video, state);
  const OverlayUiFrame& frame = state.frame;
  // Besides an empty frame, nothing is drawn without a command list or into
  // a framebuffer of no size: the list would be used unchecked and the
  // viewport would have no size, which the device does not allow.
  if (!list || frame.commands.empty() || !(frame.display_size[0] > 0.0f) ||
      !(frame.display_size[1] > 0.0f) || width == 0 || height == 0) {
    return;
  }
  if (!EnsurePipeline(video, state)) return;

  UploadRing& ring = video.UploadRingForFrame();
  const uint64_t vertex_bytes = frame.vertices.size() * uint64_t{kOverlayVertexStride};
  const uint64_t index_bytes = frame.indices.size() * uint64_t{sizeof(uint16_t)};
  // Both uploads are made before any list state is set, so a failed one leaves the list untouched.
  const UploadAllocation vertices = ring.Upload(frame.vertices.data(), vertex_bytes, 16);
  if (!vertices.buffer) return;
  const UploadAllocation indices = ring.Upload(frame.indices.data(), index_bytes, 16);
  if (!indices.buffer) return;

  const rhi::RenderViewport viewport{0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height),
                                     0.0f, 1.0f};
  list->setViewports(&viewport, 1);
  list->setGraphicsPipelineLayout(video.utilityLayout.get());
  list->setPipeline(state.pipeline.get());
  list->setGraphicsDescriptorSet(video.textureSet.get(), 0);
  list->setGraphicsDescriptorSet(video.samplerSet.get(), 1);
  const rhi::RenderVertexBufferView vertex_view{{vertices.buffer, vertices.offset},
                                                static_cast<uint32_t>(vertex_bytes)};
  list->setVertexBuffers(0, &vertex_view, 1, &kOverlayInputSlot);
  const rhi::RenderIndexBufferView index_view{{indices.buffer, indices.offset},
                                              static_cast<uint32_t>(index_bytes), rhi::RenderFormat::R16_UINT};
  list->setIndexBuffer(&index_view);

  UtilityPush push{};
  // Maps display units to clip space as p * scale + translate, with y flipped. On a 1280 x 720
  // display, x 640 gives 640 * 2 / 1280 - 1 = 0 and y 720 gives -2 + 1 = -1, the bottom edge.
  push.scale[0] = 2.0f / frame.display_size[0];
  push.scale[1] = -2.0f / frame.display_size[1];
  push.translate[0] = -1.0f;
  push.translate[1] = 1.0f;
  push.samplerIndex = kLinearClampSamplerSlot;
  // The framebuffer may differ in size from the display the tick saw: 1920 pixels for a width of
  // 1280 gives sx 1.5. The vertices follow through the viewport, but clip rectangles need this
  // factor.
  const float sx = static_cast<float>(width) / frame.display_size[0];
  const float sy = static_cast<float>(height) / frame.display_size[1];
  for (const OverlayUiCommand& command : frame.commands) {
    const auto texture = state.textures.find(command.texture_id);
    if (texture == state.textures.end()) continue;
    const rhi::RenderRect scissor{ScaleScissorEdge(command.clip[0], sx, 0.0f, 0, width),
                                  ScaleScissorEdge(command.clip[1], sy, 0.0f, 0, height),
                                  ScaleScissorEdge(command.clip[2], sx, 0.5f, 0, width),
                                  ScaleScissorEdge(command.clip[3], sy, 0.5f, 0, height)};
    if (scissor.left >= scissor.right || scissor.top >= scissor.bottom) continue;
    list->setScissors(&scissor, 1);
    push.textureIndex = texture->second.slot;
    list->setGraphicsPushConstants(0, &push, 0, sizeof(push));
    list->drawIndexedInstanced(command.index_count, 1, command.first_index,
                               static_cast<int32_t>(command.vertex_offset), 0);
  }
  // Leaves the list with a full scissor, so that later draws are not cut to the last command's
  // rectangle.
  const rhi::RenderRect whole{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
  list->setScissors(&whole, 1);
}

}  // namespace pavik::gpu::overlay
