/*
 * Carries overlay geometry from the recording calls to the present path through one process-wide
 * slot. Begin opens a private frame, BeginDrawBatch and Draw append to it, and End swaps it into
 * `latest` under `frame_mutex`. A present takes its own reference to that frame, so a newer one
 * can be published while it is still drawing. Textures start as plain pixels and get their GPU
 * objects at the first present that samples them. When the last reference goes, those objects wait
 * in `retired` until the next present hands them over for release.
 */
#include "src/pavik_engine/gpu/overlay/overlay_drawer/overlay_drawer.h"

#include <mutex>
#include <utility>

#include "src/pavik_engine/gpu/backend/video/fixed_shader_push.h"
#include "src/pavik_engine/gpu/guest/pavik_log.h"
#include "src/pavik_engine/gpu/overlay/overlay_drawer/overlay_pipeline.h"
#include "xrt/ui/presenter.h"

namespace pavik::gpu {
namespace {

// The GPU parts of a dead OverlayTextureData. They are parked here because its destructor runs
// wherever the last reference is dropped, which may be outside the present path, where no frame is
// open to release them into.
struct RetiredOverlayResource {
  std::unique_ptr<rhi::RenderTexture> texture;
  std::unique_ptr<rhi::RenderTextureView> view;
  uint32_t slot = kNoTextureSlot;
};

// The unit's process-wide state. It builds the Video first, so that it is
// destroyed before the Video: the published frame and the retired GPU
// objects go while the device still exists.
struct OverlayState {
  OverlayState() { Video::Get(); }
  std::mutex retired_mutex;
  // Declared before `latest`, so it is destroyed after it: at exit the last frame may still push
  // its textures in here.
  std::vector<RetiredOverlayResource> retired;
  std::mutex frame_mutex;
  std::shared_ptr<const OverlayDrawer::Frame> latest;
  // Neither mutex guards this; End and OverlayFrameSerial touch it without a lock, which is why
  // both belong to the UI thread.
  uint64_t serial = 0;
};

OverlayState& State() {
  static OverlayState state;
  return state;
}

// The drawer's pipelines and white texture, made at the first present that
// draws an overlay frame. Touched under the device mutex only.
struct OverlayResources {
  bool ready = false;
  // Set before the first creation step and cleared only on success, so a failed attempt stays
  // failed instead of being repeated at each present.
  bool attempted = false;
  OverlayShaders shaders;
  std::unique_ptr<rhi::RenderPipeline> triangles;
  std::unique_ptr<rhi::RenderPipeline> lines;
  std::unique_ptr<rhi::RenderTexture> white_texture;
  std::unique_ptr<rhi::RenderTextureView> white_view;
  uint32_t white_slot = kNoTextureSlot;
};

OverlayResources& Resources() {
  static OverlayResources resources;
  return resources;
}

// Swapping instead of assigning leaves the old frame in the parameter, which dies after the lock's
// scope. Destroying a frame can run texture destructors that take `retired_mutex`, so this keeps
// the two locks from nesting and the frame lock short. A null argument empties the slot.
void ReplaceLatest(std::shared_ptr<const OverlayDrawer::Frame> frame) {
  OverlayState& state = State();
  {
    const std::lock_guard lock(state.frame_mutex);
    state.latest.swap(frame);
  }
  // `frame` now holds the previous frame, released outside the lock.
}

bool EnsureResourcesLocked(Video& video) {
  OverlayResources& resources = Resources();
  if (resources.ready) return true;
  rhi::RenderDevice* device = video.device.get();
  // A missing device or layout returns before `attempted` is set, so a later present can still try
  // once they exist.
  if (resources.attempted || !device || !video.utilityLayout) return false;
  resources.attempted = true;
  resources.shaders = CreateOverlayShaders(device);
  if (!resources.shaders.vertex || !resources.shaders.pixel) return false;
  resources.triangles = CreateOverlayPipeline(*device, *video.utilityLayout,
                                              resources.shaders.vertex.get(),
                                              resources.shaders.pixel.get(),
                                              rhi::RenderPrimitiveTopology::TRIANGLE_LIST);
  resources.lines = CreateOverlayPipeline(*device, *video.utilityLayout,
                                          resources.shaders.vertex.get(),
                                          resources.shaders.pixel.get(),
                                          rhi::RenderPrimitiveTopology::LINE_LIST);
  if (!resources.triangles || !resources.lines) {
    PAVIK_LOG_ERROR("Overlay pipeline creation failed");
    return false;
  }
  // One opaque white texel: sampling it leaves the vertex colour as it is, so untextured draws can
  // share the textured pipeline.
  static const uint8_t kWhite[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  if (!CreateOverlayTexture(video, 1, 1, kWhite, resources.white_texture, resources.white_view,
                            resources.white_slot)) {
    PAVIK_LOG_ERROR("Overlay white texture creation failed");
    return false;
  }
  resources.ready = true;
  resources.attempted = false;
  return true;
}

void ReleaseRetiredTextures(Video& video) {
  // The list is swapped out under the lock and worked through after it, so a texture dying on
  // another thread never waits for the renderer's release calls.
  std::vector<RetiredOverlayResource> retired;
  {
    OverlayState& state = State();
    const std::lock_guard lock(state.retired_mutex);
    retired.swap(state.retired);
  }
  for (RetiredOverlayResource& entry : retired) {
    ReleaseOverlayTextureAfterFrame(video, entry.texture, entry.view, entry.slot);
  }
}

// The slot a draw samples: its texture's, made now when it has not been
// tried yet, or the white texture's.
uint32_t TextureSlotOf(Video& video, const OverlayDraw& draw, uint32_t white_slot) {
  // The frame is const, but the texture data it points to is not: this is where a published draw's
  // texture gains its GPU objects.
  OverlayTextureData* texture = draw.texture.get();
  if (!texture) return white_slot;
  if (!texture->texture && !texture->failed) {
    texture->failed = !CreateOverlayTexture(video, texture->width, texture->height,
                                            texture->pixels.data(), texture->texture,
                                            texture->view, texture->slot);
    // Swapping with an empty vector gives the memory back, which clear() need not do. It happens
    // on failure too; `failed` then keeps the emptied pixels from being read again.
    std::vector<uint8_t>().swap(texture->pixels);
  }
  return texture->failed ? white_slot : texture->slot;
}

}  // namespace

// A texture that was never drawn, or whose creation failed, owns nothing on the GPU and leaves
// without taking the lock.
OverlayTextureData::~OverlayTextureData() {
  if (!texture && !view && slot == kNoTextureSlot) return;
  OverlayState& state = State();
  const std::lock_guard lock(state.retired_mutex);
  state.retired.push_back({std::move(texture), std::move(view), slot});
}

// The base class is initialised before `data_`, so the size is read from `data` before it is moved
// from.
OverlayTexture::OverlayTexture(std::shared_ptr<OverlayTextureData> data)
    : xrt::ui::ImmediateTexture(data->width, data->height), data_(std::move(data)) {}

// The published slot is shared by the whole process, so this empties it even if another drawer
// published the frame in it.
OverlayDrawer::~OverlayDrawer() {
  frame_.reset();
  DropOverlayFrame();
}

// Touches no GPU object, so it needs neither the device nor its mutex. The pixels are copied, and
// the caller's buffer need not outlive the call. The repeat flag is ignored: both samplers clamp.
// An empty size or null data yields null.
std::unique_ptr<xrt::ui::ImmediateTexture> OverlayDrawer::CreateTexture(
    uint32_t width, uint32_t height, xrt::ui::ImmediateTextureFilter filter, bool, const uint8_t* data) {
  if (width == 0 || height == 0 || !data) return nullptr;
  auto texture = std::make_shared<OverlayTextureData>();
  texture->width = width;
  texture->height = height;
  texture->sampler_index = filter == xrt::ui::ImmediateTextureFilter::kNearest ? kPointClampSamplerSlot
                                                                                : kLinearClampSamplerSlot;
  texture->pixels.assign(data, data + Rgba8Bytes(width, height));
  return std::make_unique<OverlayTexture>(std::move(texture));
}

void OverlayDrawer::Begin(xrt::ui::UIDrawContext& context, float coordinate_space_width,
                          float coordinate_space_height) {
  xrt::ui::ImmediateDrawer::Begin(context, coordinate_space_width, coordinate_space_height);
  // Replaces a frame that was begun but never ended; its recordings are lost.
  frame_ = std::make_unique<Frame>();
  frame_->target_width = context.render_target_width();
  frame_->target_height = context.render_target_height();
  // Position x scale + translate gives clip space with y pointing up. In a 1280 x 720 space, x =
  // 1280 becomes 1280 x 2/1280 - 1 = 1 and y = 720 becomes 720 x -2/720 + 1 = -1, the bottom right
  // corner.
  frame_->scale[0] = 2.0f / coordinate_space_width;
  frame_->scale[1] = -2.0f / coordinate_space_height;
  frame_->translate[0] = -1.0f;
  frame_->translate[1] = 1.0f;
}

// Copies the batch to the end of the frame's shared arrays. Indices are stored unchanged, relative
// to their own batch, because the present uploads each batch from `first_vertex` on. An empty
// batch is recorded too, so that a following Draw finds it at the back and drops itself instead of
// using the previous batch.
void OverlayDrawer::BeginDrawBatch(const xrt::ui::ImmediateDrawBatch& batch) {
  if (!frame_) return;
  OverlayBatch recorded;
  recorded.first_vertex = static_cast<uint32_t>(frame_->vertices.size());
  recorded.first_index = static_cast<uint32_t>(frame_->indices.size());
  if (batch.vertices && batch.vertex_count > 0) {
    frame_->vertices.insert(frame_->vertices.end(), batch.vertices, batch.vertices + batch.vertex_count);
    recorded.vertex_count = batch.vertex_count;
  }
  if (batch.indices && batch.index_count > 0) {
    frame_->indices.insert(frame_->indices.end(), batch.indices, batch.indices + batch.index_count);
    recorded.index_count = batch.index_count;
  }
  frame_->batches.push_back(recorded);
}

void OverlayDrawer::Draw(const xrt::ui::ImmediateDraw& draw) {
  if (!frame_ || frame_->batches.empty() || draw.count == 0) return;
  const OverlayBatch& batch = frame_->batches.back();
  if (batch.vertex_count == 0) return;
  int32_t x = 0;
  int32_t y = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  // A false result drops the draw here, so it never reaches the present.
  if (!ScissorToRenderTarget(draw, x, y, width, height)) return;
  OverlayDraw recorded;
  recorded.batch = static_cast<uint32_t>(frame_->batches.size() - 1);
  recorded.lines = draw.primitive_type == xrt::ui::ImmediatePrimitiveType::kLines;
  recorded.count = draw.count;
  recorded.index_offset = draw.index_offset;
  recorded.base_vertex = draw.base_vertex;
  recorded.scissor = {x, y, x + static_cast<int32_t>(width), y + static_cast<int32_t>(height)};
  // The cast relies on the texture having come from CreateTexture. Sharing its data keeps the
  // pixels and slot alive for this frame even if the runtime destroys its texture object first.
  if (draw.texture) recorded.texture = static_cast<OverlayTexture*>(draw.texture)->data();
  frame_->draws.push_back(std::move(recorded));
}

void OverlayDrawer::End() {
  // The move leaves `frame_` null, so batches and draws that arrive before the next Begin are
  // ignored.
  ReplaceLatest(std::shared_ptr<const Frame>(std::move(frame_)));
  ++State().serial;
  xrt::ui::ImmediateDrawer::End();
}

std::shared_ptr<const OverlayDrawer::Frame> LatestOverlayFrame() {
  OverlayState& state = State();
  const std::lock_guard lock(state.frame_mutex);
  return state.latest;
}

uint64_t OverlayFrameSerial() { return State().serial; }

void DropOverlayFrame() { ReplaceLatest(nullptr); }

namespace overlay {
// Judges only by the recorded draws: a published frame without any counts as no work, just as the
// present skips it.
bool HasWork() {
  OverlayState& state = State();
  const std::lock_guard lock(state.frame_mutex);
  return state.latest && !state.latest->draws.empty();
}
}  // namespace overlay

void DrawOverlayFrame(rhi::RenderCommandList* list, rhi::RenderFramebuffer* framebuffer,
                      uint32_t width, uint32_t height) {
  DrawOverlayFrameOn(Video::Get(), list, framebuffer, width, height);
}

void DrawOverlayFrameOn(Video& video, rhi::RenderCommandList* list,
                        rhi::RenderFramebuffer* framebuffer, uint32_t width, uint32_t height) {
  // Done ahead of the early returns, so retired textures are released even when there is nothing
  // to draw.
  ReleaseRetiredTextures(video);
  // This reference keeps the frame and its textures alive until the function returns, whatever is
  // published or dropped meanwhile.
  const std::shared_ptr<const OverlayDrawer::Frame> frame = LatestOverlayFrame();
  // The target size checks also keep the divisions for `sx` and `sy` below from dividing by zero.
  if (!list || !frame || frame->draws.empty() || frame->target_width == 0 ||
      frame->target_height == 0 || width == 0 || height == 0) {
    return;
  }
  if (!EnsureResourcesLocked(video)) return;
  const OverlayResources& resources = Resources();

  list->setFramebuffer(framebuffer);
  const rhi::RenderViewport viewport{0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height),
                                     0.0f, 1.0f};
  list->setViewports(&viewport, 1);
  list->setGraphicsPipelineLayout(video.utilityLayout.get());
  list->setGraphicsDescriptorSet(video.textureSet.get(), 0);
  list->setGraphicsDescriptorSet(video.samplerSet.get(), 1);
  UploadRing& ring = video.UploadRingForFrame();

  const float sx = static_cast<float>(width) / static_cast<float>(frame->target_width);
  const float sy = static_cast<float>(height) / static_cast<float>(frame->target_height);
  constexpr uint32_t kNoBatch = 0xFFFFFFFFu;
  uint32_t bound_batch = kNoBatch;
  bool batch_usable = false;
  for (const OverlayDraw& draw : frame->draws) {
    const OverlayBatch& batch = frame->batches[draw.batch];
    // Draws are recorded in batch order, so each batch is uploaded once per present, and a batch
    // without draws not at all. Since `bound_batch` is set before uploading, a failed upload skips
    // the batch's remaining draws without another try.
    if (draw.batch != bound_batch) {
      bound_batch = draw.batch;
      const uint64_t vertex_bytes = uint64_t{batch.vertex_count} * kOverlayVertexStride;
      const UploadAllocation vertices =
          ring.Upload(frame->vertices.data() + batch.first_vertex, vertex_bytes, 16);
      batch_usable = vertices.buffer != nullptr;
      if (batch_usable) {
        const rhi::RenderVertexBufferView view{{vertices.buffer, vertices.offset},
                                               static_cast<uint32_t>(vertex_bytes)};
        list->setVertexBuffers(0, &view, 1, &kOverlayInputSlot);
      }
      if (batch_usable && batch.index_count > 0) {
        const uint64_t index_bytes = uint64_t{batch.index_count} * sizeof(uint16_t);
        const UploadAllocation indices =
            ring.Upload(frame->indices.data() + batch.first_index, index_bytes, 16);
        batch_usable = indices.buffer != nullptr;
        if (batch_usable) {
          const rhi::RenderIndexBufferView view{{indices.buffer, indices.offset},
                                                static_cast<uint32_t>(index_bytes),
                                                rhi::RenderFormat::R16_UINT};
          list->setIndexBuffer(&view);
        }
      }
    }
    if (!batch_usable) continue;

    rhi::RenderRect scissor;
    // Left and top truncate while right and bottom round to nearest, with the near edge as their
    // lower bound, so a rectangle never inverts. At factor 1.5 an edge at 3 becomes 4 as a left
    // edge and 5 as a right edge: neighbours may overlap by a pixel but leave no gap.
    scissor.left = ScaleScissorEdge(static_cast<float>(draw.scissor.left), sx, 0.0f, 0, width);
    scissor.top = ScaleScissorEdge(static_cast<float>(draw.scissor.top), sy, 0.0f, 0, height);
    scissor.right = ScaleScissorEdge(static_cast<float>(draw.scissor.right), sx, 0.5f, scissor.left, width);
    scissor.bottom = ScaleScissorEdge(static_cast<float>(draw.scissor.bottom), sy, 0.5f, scissor.top, height);
    if (scissor.left >= scissor.right || scissor.top >= scissor.bottom) continue;
    list->setScissors(&scissor, 1);
    list->setPipeline(draw.lines ? resources.lines.get() : resources.triangles.get());

    UtilityPush push{};
    push.scale[0] = frame->scale[0];
    push.scale[1] = frame->scale[1];
    push.translate[0] = frame->translate[0];
    push.translate[1] = frame->translate[1];
    push.textureIndex = TextureSlotOf(video, draw, resources.white_slot);
    push.samplerIndex = draw.texture ? draw.texture->sampler_index : 0;
    list->setGraphicsPushConstants(0, &push, 0, sizeof(push));
    // Offsets count from the start of the batch's own buffers. Without indices, `base_vertex` is
    // the first vertex and `index_offset` has no part.
    if (batch.index_count > 0) {
      list->drawIndexedInstanced(draw.count, 1, draw.index_offset, static_cast<int32_t>(draw.base_vertex), 0);
    } else {
      list->drawInstanced(draw.count, 1, draw.base_vertex, 0);
    }
  }
  // Opens the scissor again, so that what is recorded next on this list is not clipped to the last
  // draw's rectangle.
  const rhi::RenderRect whole{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
  list->setScissors(&whole, 1);
}

}  // namespace pavik::gpu
