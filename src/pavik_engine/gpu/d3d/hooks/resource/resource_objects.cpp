/*
 * Counts references to guest resource objects, tells their types and takes them apart when the
 * last reference goes. ResourceRelease leads into ResourceDestroy, which splits in two: objects
 * registered as records are retired by tasks on the render thread, while the rest wait for their
 * fence and are freed on the calling thread. The texture set decides how an unregistered object is
 * freed: members go back to the kernel allocator and the record heap, others through a guest free
 * routine. That routine is the calling thread's own if one is set, else the main image's.
 */
#include "src/pavik_engine/gpu/d3d/hooks/resource/resource_objects.h"

#include <atomic>
#include <mutex>
#include <unordered_set>

#include "src/pavik_engine/gpu/d3d/hooks/device/fences.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/guest_library.h"
#include "src/pavik_engine/gpu/d3d/hooks/hook_arguments.h"
#include "src/pavik_engine/gpu/d3d/hooks/renderer_link.h"
#include "src/pavik_engine/gpu/d3d/hooks/resource/guest_word_atomics.h"
#include "src/pavik_engine/gpu/d3d/hooks/resource/resource_creation.h"
#include "src/pavik_engine/gpu/d3d/hooks/shader/shader_records.h"
#include "src/pavik_engine/gpu/guest/guest_memory.h"
#include "src/pavik_engine/gpu/guest/guest_records.h"
#include "src/pavik_engine/gpu/guest/kernel_calls.h"
#include "src/pavik_engine/gpu/guest/pavik_log.h"
#include "src/pavik_engine/gpu/guest/render_link.h"
#include "xrt/guest/memory_access.h"

namespace pavik::gpu {

namespace {

// A plain function pointer: trivially destructible, as thread-local state
// must be here.
thread_local RecompiledFunction t_free_routine = nullptr;
std::atomic<RecompiledFunction> g_main_image_free{nullptr};

// Guest addresses of live created textures. Threads share the set, so every access takes the
// mutex.
struct TextureSet {
  std::mutex mutex;
  std::unordered_set<uint32_t> textures;
};

TextureSet& Textures() {
  static TextureSet set;
  return set;
}

constexpr uint32_t kParentBit = 1u << 30;
// Second arguments for the free routine: the first for memory a resource points to, the second for
// the resource object itself.
constexpr uint32_t kAttributesOfMemory = 0xB1800000;
constexpr uint32_t kAttributesOfObject = 0x24800000;

uint32_t Word(uint32_t address) { return ReadGuestWord(address); }

// Returns the value from before the change, so callers add the delta again to get the new count.
uint32_t AddToWord(uint32_t address, int32_t delta) {
  return UpdateGuestWord(address, [delta](uint32_t old) { return old + static_cast<uint32_t>(delta); });
}

bool IsSurfaceWithParent(uint32_t common) { return (common & 0xF) == 4 && (common & kParentBit); }

void FreeWithRoutine(uint32_t address, uint32_t attributes) {
  RecompiledFunction routine = t_free_routine;
  if (routine == nullptr) routine = g_main_image_free.load(std::memory_order_relaxed);
  if (routine == nullptr) {
    static std::atomic<bool> reported{false};
    // The exchange lets one caller log and keeps later ones silent; the memory is left allocated
    // each time.
    if (!reported.exchange(true)) {
      PAVIK_LOG_ERROR("D3D: no free routine for guest memory at {:#010x}; it stays allocated",
                      address);
    }
    return;
  }
  CallGuestRoutine(routine, {address, attributes});
}

// Waits until the GPU is done with an object before its memory goes back:
// its write fence, when it has one. An object without a stamp is freed at
// once, as the guest library frees it, without waiting for the render
// thread's queue.
void WaitForObject(uint32_t object) {
  const uint32_t fence = Word(object + 8);
  if (fence != 0) D3DDevice_BlockOnFenceInternal(GuestDeviceAddress(), fence);
}

}  // namespace

RecompiledFunction CurrentFreeRoutine() { return t_free_routine; }

// The previous routine comes back so that the caller can restore it when its call ends, which
// keeps nested calls from different images apart.
RecompiledFunction ExchangeCurrentFreeRoutine(RecompiledFunction routine) {
  const RecompiledFunction previous = t_free_routine;
  t_free_routine = routine;
  return previous;
}

void SetMainImageFree(RecompiledFunction routine) { g_main_image_free.store(routine); }

void AddToTextureSet(uint32_t texture) {
  std::lock_guard lock(Textures().mutex);
  Textures().textures.insert(texture);
}

bool RemoveFromTextureSet(uint32_t texture) {
  std::lock_guard lock(Textures().mutex);
  return Textures().textures.erase(texture) != 0;
}

bool InTextureSet(uint32_t texture) {
  std::lock_guard lock(Textures().mutex);
  return Textures().textures.count(texture) != 0;
}

// A surface going from 0 to 1 also takes a reference on its parent texture, and the loop climbs to
// it. With the surface at 0 and the parent at 3, they end at 1 and 4 and the result is 1, the
// surface's own count. Later references to the surface stop at the first step and leave the parent
// alone.
uint32_t ResourceAddRef(uint32_t resource) {
  for (uint32_t object = resource; object != 0; object = Word(object + 24)) {
    const uint32_t old = AddToWord(object + 4, 1);
    if (old != 0) return object == resource ? old + 1 : 1;
    // A surface of a parent texture that comes alive keeps its parent.
    if (!IsSurfaceWithParent(Word(object))) return 1;
  }
  return resource == 0 ? 0 : 1;
}

uint32_t ResourceRelease(uint32_t resource) {
  if (resource == 0) return 0;
  const uint32_t count = AddToWord(resource + 4, -1) - 1;
  if (count != 0) return count;
  // Undoes what the first ResourceAddRef took. It must come before the destruction, since the
  // parent's address is read from the object about to be freed.
  if (IsSurfaceWithParent(Word(resource))) ResourceRelease(Word(resource + 24));
  ResourceDestroy(resource);
  return 0;
}

// Destroys whatever the count says, and leaves a surface's parent reference to ResourceRelease.
void ResourceDestroy(uint32_t resource) {
  if (resource == 0) return;
  records::RecordKind kind;
  if (records::FindKind(resource, kind)) {
    // Records die on the render thread, after the work queued before.
    switch (kind) {
      case records::RecordKind::kVertexShader:
      case records::RecordKind::kPixelShader:
        render_thread::QueueUnlocked([resource] { DestroyShaderRecord(resource); });
        break;
      case records::RecordKind::kVertexDeclaration:
        render_thread::QueueUnlocked([resource] { DestroyVertexDeclarationRecord(resource); });
        break;
      case records::RecordKind::kSurface:
        // Its EDRAM goes back at once; the host surface and the record
        // after the work queued before.
        ReleaseSurfaceEdram(resource);
        render_thread::QueueLocked([resource] {
          if (HookRendererLink* link = ActiveHookRendererLink()) link->ReleaseHostSurface(resource);
        });
        render_thread::QueueUnlocked([resource] {
          records::Unregister(resource);
          records::Free(GuestToHost(resource));
        });
        break;
    }
    return;
  }
  // The task captures just the address and looks for the renderer when it runs, not when it is
  // queued.
  render_thread::QueueLocked([resource] {
    if (HookRendererLink* link = ActiveHookRendererLink()) {
      link->ReleaseHostSurface(resource);
      link->ReleaseTexture(resource);
    }
    ForgetRegisteredShader(resource);
  });
  // Looked up once, before anything is freed, so that the memory and the object take the same
  // route.
  const bool texture_set = InTextureSet(resource);
  auto free_memory = [&](uint32_t address) {
    if (address == 0) return;
    if (texture_set) {
      CallKernelExport("MmFreePhysicalMemory", {0, address});
    } else {
      FreeWithRoutine(address, kAttributesOfMemory);
    }
  };
  switch (static_cast<ResourceType>(Word(resource) & 0xF)) {
    case ResourceType::kVertexBuffer:
      WaitForObject(resource);
      // The low two bits of this word are not part of the address.
      free_memory(Word(resource + 24) & ~3u);
      break;
    case ResourceType::kTexture:
      WaitForObject(resource);
      // The low twelve bits of both words hold format and layout fields, so the page address is
      // masked out. Base and mip memory are freed separately; an address of 0 is skipped.
      free_memory(Word(resource + 32) & 0xFFFFF000u);
      free_memory(Word(resource + 48) & 0xFFFFF000u);
      break;
    case ResourceType::kSurface:
      // A surface with a parent lives in the texture's memory and has no EDRAM to give back.
      if (!(Word(resource) & kParentBit)) ReleaseSurfaceEdram(resource);
      break;
    case ResourceType::kVertexDeclaration:
      break;
    case ResourceType::kVertexShader:
      WaitForObject(resource);
      free_memory(Word(resource + 32));
      break;
    case ResourceType::kCommandBuffer:
      WaitForObject(resource);
      // Bit 0 of the byte at +109 keeps the memory from being freed here.
      if (Word(resource + 152) != 0 && !(*GuestToHost(resource + 109) & 1)) {
        free_memory(Word(resource + 152));
      }
      break;
    case ResourceType::kIndexBuffer:
    case ResourceType::kPixelShader:
    case ResourceType::kConstantBuffer:
      WaitForObject(resource);
      free_memory(Word(resource + 24));
      break;
  }
  // The object goes last, as the steps above read its words. It leaves the set before its memory
  // is freed: the other way round, a new texture could get the same address and lose its entry.
  if (texture_set) {
    RemoveFromTextureSet(resource);
    records::Free(GuestToHost(resource));
  } else {
    FreeWithRoutine(resource, kAttributesOfObject);
  }
}

// Refines the header's type by the dimension in bits 9-10 of the texture's word at +48. A word of
// 0x400 there gives 2, so the texture reports 17, and a surface whose parent has it reports 16.
// Bit 10 at +32 tells an array, 19, from a plain texture, 3.
uint32_t ResourceGetType(uint32_t resource) {
  if (resource == 0) return 0;
  const uint32_t common = Word(resource);
  const uint32_t type = common & 0xF;
  if (type == 4) {
    if (!(common & kParentBit)) return 4;
    const uint32_t parent = Word(resource + 24);
    return parent != 0 && ((Word(parent + 48) >> 9) & 3) == 2 ? 16 : 4;
  }
  if (type == 3) {
    switch ((Word(resource + 48) >> 9) & 3) {
      case 1:
        return (Word(resource + 32) & 0x400) ? 19 : 3;
      case 2:
        return 17;
      case 3:
        return 18;
      default:
        return 20;
    }
  }
  return type;
}

void D3DResource_AddRef_hook(PPCContext& ctx, uint8_t*) { ctx.r3 = ResourceAddRef(Arg(ctx.r3)); }

void D3DResource_Release_hook(PPCContext& ctx, uint8_t*) {
  ctx.r3 = ResourceRelease(Arg(ctx.r3));
}

void D3DResource_Destroy_hook(PPCContext& ctx, uint8_t*) { ResourceDestroy(Arg(ctx.r3)); }

void D3DResource_GetType_hook(PPCContext& ctx, uint8_t*) {
  ctx.r3 = ResourceGetType(Arg(ctx.r3));
}

void D3DBaseTexture_GetLevelCount_hook(PPCContext& ctx, uint8_t*) {
  const uint32_t texture = Arg(ctx.r3);
  // The field holds the last level's number, so 0 there means one level; a null texture has none.
  ctx.r3 = texture != 0 ? ((ReadGuestWord(texture + 44) >> 6) & 0xF) + 1 : 0;
}

}  // namespace pavik::gpu
