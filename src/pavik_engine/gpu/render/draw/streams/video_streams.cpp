// The process's stream cache, pending conversions and stream binder on the
// renderer's Video, and the entry points the render thread and the draw
// path call.

#include <atomic>

#include "src/pavik_engine/gpu/backend/video/video.h"
#include "src/pavik_engine/gpu/drune_pavik_tuning/drune_pavik_tuning.h"
#include "src/pavik_engine/gpu/drune_pavik_tuning/renderer_statistics.h"
#include "src/pavik_engine/gpu/render/draw/constants/fetch_upload.h"
#include "src/pavik_engine/gpu/render/draw/draw_settings.h"
#include "src/pavik_engine/gpu/render/draw/state/draw_targets.h"
#include "src/pavik_engine/gpu/render/draw/stream_dump.h"
#include "src/pavik_engine/gpu/render/draw/streams/pending_conversions.h"
#include "src/pavik_engine/gpu/render/draw/streams/stream_binding.h"
#include "src/pavik_engine/gpu/render/draw/streams/stream_cache.h"
#include "src/pavik_engine/gpu/render/textures/texture_upload.h"

namespace pavik::gpu {
namespace {

// The A/B test's target that switches the exact rule off.
constexpr int32_t kExactStreamsAbTarget = 6;

// Holds no state: each call asks Video afresh, so the cache sees the device and frame slot of that
// moment.
class VideoStreamCacheHost final : public StreamCacheHost {
 public:
  rhi::RenderDevice* Device() override { return Video::Get().device.get(); }
  uint32_t CurrentFrameSlot() override { return Video::Get().frameIndex; }
  void ReleaseBufferAfterFrame(std::unique_ptr<rhi::RenderBuffer>& buffer) override {
    Video::Get().ReleaseBufferAfterFrame(buffer);
  }
};

class CommandListSink final : public VertexBufferSink {
 public:
  // Keeps a reference, so the sink must not outlive the command list; BindStreams makes a new one
  // for each call.
  explicit CommandListSink(rhi::RenderCommandList& list) : list_(list) {}
  void SetVertexBuffer(uint32_t slot, const rhi::RenderVertexBufferView& view,
                       const rhi::RenderInputSlot& inputSlot) override {
    list_.setVertexBuffers(slot, &view, 1, &inputSlot);
  }

 private:
  rhi::RenderCommandList& list_;
};

// The settings' part of the binding rules, read once.
StreamBindRules StartupBindRules() {
  // The exact rule isn't set here, because it can change while running; BindStreams fills it in
  // for each draw.
  StreamBindRules rules;
  rules.useMask = drune_pavik_stream_mask();
  const std::string dumpText = StreamDumpText();
  // With lean diagnostics on, this is true only when a dump text is set; otherwise it is always
  // true. It tests the text and not the hash because text that isn't hex, such as "zz", also gives
  // hash 0.
  rules.dumpLooked = drune_pavik_lean_diagnostics() ? !dumpText.empty() : true;
  rules.dumpHash = StreamDumpHash(dumpText);
  return rules;
}

}  // namespace

StreamCache& ProcessStreamCache() {
  // Both are built on the first call. The host comes first because the cache keeps a pointer to
  // it.
  static VideoStreamCacheHost host;
  static StreamCache cache(&host);
  return cache;
}

void ReleaseStreamCacheFrame(uint32_t slot) { ProcessStreamCache().ReleaseStreamCacheFrame(slot); }

uint64_t CardsEpoch() { return ProcessStreamCache().CardsEpoch(); }

void StreamCacheFrameStep() {
  drune::pavik_gpu::ResolveTraceFrameStart();
  // Refreshes the snapshot only while it isn't valid yet, so later frames pay for one atomic load.
  if (!drune::pavik_gpu::TuningSnapshotState().valid.load(std::memory_order_acquire)) {
    drune::pavik_gpu::RefreshTuningSnapshot();
  }
  ResetTargetsDrawCount();
  // Idle limits are counted in these steps, so a second call in the same frame would age the
  // entries twice as fast.
  ProcessStreamCache().AdvanceFrame();
}

PendingConversions& ProcessPendingConversions() {
  static PendingConversions pending;
  return pending;
}

void ConvertPendingStreams() {
  ProcessPendingConversions().ConvertPendingStreams(ProcessStreamCache());
  MakePendingCopies();
}

void FlushPendingConversions() {
  ConvertPendingStreams();
  FlushPendingTextureConversions();
}

bool BindStreams(Video& video, const uint8_t* device, const DrawCall& call, const ShaderRecord* vertexShader,
                 uint64_t vertexShaderHash, const uint32_t* fetchStrides, const HostVertexLayout& layout,
                 uint64_t layoutHash, const DrawGeometry& geometry, const ConvertedStreamBindings* exported) {
  // Read on the first draw and kept for the life of the process, so later changes to these
  // settings have no effect here.
  static const StreamBindRules startup = StartupBindRules();
  static StreamBinder binder;
  rhi::RenderCommandList* list = video.CurrentCommandList();
  // Without a command list nothing has been bound or queued yet, so the caller can take false as
  // no change.
  if (list == nullptr) return false;
  StreamBindRules rules = startup;
  // Both conditions are read again for every draw. If the A/B target is 6, the exact rule is off
  // even when the tuning switch is on.
  rules.exact = drune::pavik_gpu::Tuning().exact_streams.load(std::memory_order_relaxed) &&
                drune::pavik_gpu::AbOffTarget.load(std::memory_order_relaxed) != kExactStreamsAbTarget;

  // The callback below captures nothing and gets its data through an opaque pointer to this
  // struct. The struct lies on the stack and points at the caller's arguments, so it is valid only
  // until this call returns.
  struct FetchContext {
    const uint8_t* device;
    const DrawCall* call;
    const ShaderRecord* vertexShader;
    const uint32_t* fetchStrides;
  } context{device, &call, vertexShader, fetchStrides};
  StreamBindInputs in;
  in.call = &call;
  in.vertexShaderHash = vertexShaderHash;
  in.layout = &layout;
  in.layoutHash = layoutHash;
  in.geometry = &geometry;
  in.exported = exported;
  in.guestData = [](void* opaque, uint32_t stream, FetchRange& out) {
    const auto* c = static_cast<const FetchContext*>(opaque);
    FetchConstantRange(out, c->device, *c->call, c->vertexShader, c->fetchStrides, stream);
  };
  in.guestDataContext = &context;
  CommandListSink sink(*list);
  return binder.BindStreams(in, rules, video.UploadRingForFrame(), sink, BoundState(), ProcessStreamCache(),
                            ProcessPendingConversions());
}

}  // namespace pavik::gpu
