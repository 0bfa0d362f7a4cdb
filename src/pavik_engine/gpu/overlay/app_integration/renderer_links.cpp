/*
 * Joins the renderer's parts by handing callbacks and one hook link to modules that don't call
 * each other directly. StartRenderer connects in two stages: ConnectDeviceCreationLinks before the
 * host device is made, ConnectRendererLinks once it exists. DisconnectRendererLinks follows a
 * failed creation as well as a normal shutdown. The hooks and the pipeline cache key share one
 * shader library, made when either first asks for it.
 */
#include "src/pavik_engine/gpu/overlay/app_integration/renderer_links.h"

#include <utility>

#include "src/pavik_engine/gpu/backend/present/game_gamma.h"
#include "src/pavik_engine/gpu/backend/present/present.h"
#include "src/pavik_engine/gpu/backend/present/swap_frame.h"
#include "src/pavik_engine/gpu/backend/queued/device_rebuild.h"
#include "src/pavik_engine/gpu/backend/queued/queued_operations.h"
#include "src/pavik_engine/gpu/backend/render_thread/render_thread.h"
#include "src/pavik_engine/gpu/backend/video/video.h"
#include "src/pavik_engine/gpu/d3d/hooks/renderer_link.h"
#include "src/pavik_engine/gpu/drune_pavik_tuning/device_hooks.h"
#include "src/pavik_engine/gpu/drune_pavik_tuning/renderer_statistics.h"
#include "src/pavik_engine/gpu/overlay/overlay_drawer/overlay_drawer.h"
#include "src/pavik_engine/gpu/overlay/overlay_ui/overlay_ui.h"
#include "src/pavik_engine/gpu/render/draw/draw_entry.h"
#include "src/pavik_engine/gpu/render/draw/draw_path.h"
#include "src/pavik_engine/gpu/render/shader_library/program_shader_table.h"
#include "src/pavik_engine/gpu/render/surfaces/host_surfaces.h"
#include "src/pavik_engine/gpu/render/textures/texture_cache.h"
#include "src/pavik_engine/gpu/render/textures/texture_view_source.h"

namespace pavik::gpu {
namespace {

// The program's shader library, made at its first use.
ShaderLibrary& Library() {
  // Made once, on the first call, with the back end active at that moment; a later change of back
  // end would not reach it, so the choice has to stand before anything asks for a shader or the
  // cache key.
  static ShaderLibrary library(ProgramShaderTable(), ActiveBackend() == Backend::Vulkan);
  return library;
}

// The pipeline cache's key names the built-in shader cache and the SPIR-V
// package. Which two numbers of the cache's SPIR-V part the key carries is
// not said anywhere: they are its blob's compressed and decompressed sizes.
drune::pavik_gpu::PipelineCacheKeyParts ProgramPipelineCacheKeyParts() {
  const ShaderTable& table = ProgramShaderTable();
  drune::pavik_gpu::PipelineCacheKeyParts parts;
  parts.layout = table.layout;
  parts.spirv_a = table.spirv.compressedSize;
  parts.spirv_b = table.spirv.decompressedSize;
  parts.entries = table.count;
  // Makes the library if no hook has used it yet.
  parts.package_key = Library().SpirvPackageKey();
  return parts;
}

// Holds no state: every call goes to the current Video, the caches or the library, so the link can
// be installed before there is a device.
class RendererHookLink final : public HookRendererLink {
 public:
  void SetGuestDevice(uint32_t device) override { Video::Get().SetGuestDevice(device); }
  uint32_t GuestDevice() override { return Video::Get().GuestDevice(); }
  // Hands out Video's own mutex without locking it; the caller takes the lock, and so excludes
  // whoever else locks that mutex.
  std::mutex& DeviceMutex() override { return Video::Get().mutex; }
  // The qualified name is needed here and in the overrides like it: inside the class the bare name
  // finds the member itself, which would call itself without end.
  void ReleaseHostSurface(uint32_t object) override { pavik::gpu::ReleaseHostSurface(object); }
  void ReleaseTexture(uint32_t object) override { pavik::gpu::ReleaseTexture(object); }
  void QueueTextureInvalidation(uint32_t resource) override {
    pavik::gpu::QueueTextureInvalidation(resource);
  }
  const ShaderCacheEntry* FindShaderEntry(uint64_t hash) override {
    return Library().FindShaderEntry(hash);
  }
  std::span<const ShaderVertexInput> VertexInputs(const ShaderCacheEntry& entry) override {
    return Library().VertexInputs(entry);
  }
  std::span<const ShaderLiteral> Literals(const ShaderCacheEntry& entry) override {
    return Library().Literals(entry);
  }
  std::shared_ptr<rhi::RenderShader> CreateGuestShader(const ShaderCacheEntry& entry) override {
    // The device is fetched at each call because the link is older than the device.
    return Library().CreateGuestShader(Video::Get().Device(), entry);
  }
  void QueueShaderForPrebuild(const ShaderCacheEntry* entry) override {
    pavik::gpu::QueueShaderForPrebuild(entry);
  }
  void ForgetStreamSource(uint32_t address) override { pavik::gpu::ForgetStreamSource(address); }
  void SetGameGammaRamp(const uint8_t* ramp) override { pavik::gpu::SetGameGammaRamp(ramp); }

};

// Static, because the hooks are given its address and may use it until DisconnectRendererLinks
// puts null in its place.
RendererHookLink g_link;

}  // namespace

void ConnectRendererLinks() {
  PresentTextureLookup lookup;
  lookup.textureViewForAddress = [](uint32_t address) { return TextureViewForAddress(address); };
  lookup.diagnosticTexture = [](uint32_t address) { return DiagnosticTextureForAddress(address); };
  // Any nonzero flag marks the address as a resolve destination.
  lookup.isResolveDestination = [](uint32_t address) { return TextureFlagAt(address) != 0; };
  SetPresentTextureLookup(std::move(lookup));
  SetPresentOverlay({[](Video& video, rhi::RenderCommandList* list, uint32_t width, uint32_t height) {
                       overlay::DrawAtPresentOn(video, list, width, height);
                     },
                     [] { return overlay::HasWork(); }});
  // Set before Start(), so the thread has its frame work from the moment it runs.
  render_thread::SetFrameWork(&RunSwapFrame);
  render_thread::Start();
}

void ConnectDeviceCreationLinks() {
  InstallDrawPath();
  render_thread::SetCaptureWork(&RunCapture);
  drune::pavik_gpu::SetCaptureStatsText(&SnapshotStatsText);
  SetHookRendererLink(&g_link);
  // A function is passed rather than finished parts, so they are worked out when the key is asked
  // for.
  drune::pavik_gpu::SetPipelineCacheKeySource(&ProgramPipelineCacheKeyParts);
}

// StopRenderer calls this after Video's Shutdown, so the hooks' link is still in place while the
// device goes down.
void DisconnectRendererLinks() { SetHookRendererLink(nullptr); }

}  // namespace pavik::gpu
