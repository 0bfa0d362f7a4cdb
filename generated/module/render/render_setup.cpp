// The module's render objects: the render lock, the two shader pairs and
// the slot table, made once while the module starts and released when it
// stops. The texture and surface the module draws into are the main image's
// and are never released here.

#include "generated/module/memory/physical_blocks.h"
#include "generated/module/render/module_render.h"
#include "generated/module/render/slot_textures.h"

namespace orvane::module {
namespace {

constexpr uint32_t kServiceTableBytes = 304;
// Words 22 and 23 of the loader's service table must both reach this bound
// for the module to draw.
constexpr uint32_t kServiceWordA = 22;
constexpr uint32_t kServiceWordB = 23;
constexpr uint32_t kServiceWordBound = 256;

constexpr uint32_t kCompareGreater = 4;
constexpr uint32_t kClearAll = 0xF;
constexpr uint32_t kOpaqueBlack = 0xFF000000;

uint32_t CreateVertexShader(GuestContext& c, DataSymbol microcode) {
  return c.Call<uint32_t>(sym::D3DDevice_CreateVertexShader, c.Address(microcode));
}

uint32_t CreatePixelShader(GuestContext& c, DataSymbol microcode) {
  return c.Call<uint32_t>(sym::D3DDevice_CreatePixelShader, c.Address(microcode));
}

uint32_t CreateDeclaration(GuestContext& c, DataSymbol elements) {
  return c.Call<uint32_t>(sym::D3DDevice_CreateVertexDeclaration, c.Address(elements));
}

void Release(GuestContext& c, uint32_t resource) { c.Call(sym::D3DResource_Release, resource); }

// Releases the resource a module word holds, if any, and empties the word.
void ReleaseWord(GuestContext& c, DataSymbol word, uint32_t index = 0) {
  if (const uint32_t resource = Word(c, word, index)) {
    Release(c, resource);
    Word(c, word, index) = 0;
  }
}

// The resource word that directly follows the main image's target texture
// word. No module code writes it; whatever it holds is the module's to
// release.
constexpr uint32_t kTargetExtraIndex = 1;

// Whether the loader's service table lets the module draw. The table lives
// on the sender's stack, so it is read from a copy taken at once.
bool ServiceTableAllowsDrawing(GuestContext& c) {
  const uint32_t table = Word(c, sym::ServiceTableAddress);
  StackFrame frame(c.ctx, c.base, kServiceTableBytes);
  const gp<be<uint32_t>> copy = frame.Alloc<be<uint32_t>>(kServiceTableBytes / 4);
  // Without a start block there is no table to copy (and no device either).
  if (!table) return false;
  c.Call(sym::memcpy, copy, table, kServiceTableBytes);
  return Word(c, sym::ModuleLoaderWord0) != 0 && ModuleDevice(c) != 0 &&
         copy[kServiceWordA].get() >= kServiceWordBound &&
         copy[kServiceWordB].get() >= kServiceWordBound;
}

}  // namespace

void SetUpModuleRender(GuestContext& c) {
  c.Call(sym::__imp__RtlInitializeCriticalSection, c.Address(sym::ModuleRenderLock));
  c.Call(sym::memset, c.Address(sym::SlotTextureTable), 0u,
         static_cast<uint32_t>(kSlotTextureCount * sizeof(SlotTextureEntry)));
  if (!ServiceTableAllowsDrawing(c)) return;

  // Creation results are stored as they come: a failed shader stays 0.
  Word(c, sym::SpriteVertexShader) = CreateVertexShader(c, sym::SpriteVertexMicrocode);
  Word(c, sym::SpritePixelShader) = CreatePixelShader(c, sym::SpritePixelMicrocode);
  Word(c, sym::CopyVertexShader) = CreateVertexShader(c, sym::CopyVertexMicrocode);
  const uint32_t copy_pixel_shader = CreatePixelShader(c, sym::CopyPixelMicrocode);
  Word(c, sym::CopyPixelShader) = copy_pixel_shader;
  Word(c, sym::CopyPixelShaderAlias) = copy_pixel_shader;

  const uint32_t sprite_declaration = CreateDeclaration(c, sym::SpriteVertexElements);
  const uint32_t copy_declaration = CreateDeclaration(c, sym::CopyVertexElements);
  constexpr uint32_t kBindFlags = 0, kNoPixelShader = 0;
  c.Call(sym::D3DVertexShader_Bind, Word(c, sym::SpriteVertexShader).get(), kBindFlags,
         sprite_declaration, c.Address(sym::SpriteStreamStride), kNoPixelShader);
  c.Call(sym::D3DVertexShader_Bind, Word(c, sym::CopyVertexShader).get(), kBindFlags,
         copy_declaration, c.Address(sym::CopyStreamStride), kNoPixelShader);
  // The bound shaders keep what they need of the declarations.
  if (sprite_declaration) Release(c, sprite_declaration);
  if (copy_declaration) Release(c, copy_declaration);

  const uint32_t device = ModuleDevice(c);
  c.Call(sym::D3DDevice_SetRenderState_ZEnable, device, 0u);
  c.Call(sym::D3DDevice_SetRenderState_StencilEnable, device, 0u);
  c.Call(sym::D3DDevice_SetRenderState_AlphaRef, device, 0u);
  c.Call(sym::D3DDevice_SetRenderState_AlphaFunc, device, kCompareGreater);
  c.Call(sym::D3DDevice_SetVertexDeclaration, device, 0u);
  c.Call(sym::D3DDevice_SetRenderTarget, device, kRenderTarget0, Word(c, sym::ModuleTargetSurface).get());

  // The target texture starts out opaque black.
  constexpr uint32_t kNoRectangles = 0, kStencil = 0;
  c.Call(sym::D3DDevice_Clear, device, kNoRectangles, 0u, kClearAll, kOpaqueBlack,
         PoolFloat(c, sym::QuadDepth), kStencil);
  ResolveInto(c, gp<GuestRect>(0), Word(c, sym::ModuleTargetTexture));
}

void ShutdownModuleRender(GuestContext& c) {
  // Without a device there is nothing bound to undo.
  if (const uint32_t device = ModuleDevice(c)) {
    c.Call(sym::D3DDevice_SetTexture, device, kSampler0, 0u, kSampler0Mask);
  }
  // The alias holds the same pixel shader: it is released once.
  ReleaseWord(c, sym::CopyPixelShader);
  Word(c, sym::CopyPixelShaderAlias) = 0;
  for (DataSymbol word : {sym::CopyVertexShader, sym::SpriteVertexShader, sym::SpritePixelShader}) {
    ReleaseWord(c, word);
  }
  ReleaseWord(c, sym::ModuleTargetTexture, kTargetExtraIndex);
  for (uint32_t slot = 0; slot < kSlotTextureCount; ++slot) {
    SlotTextureEntry& entry = SlotEntry(c, slot);
    if (const uint32_t texture = entry.texture) {
      Release(c, texture);
      entry.texture = 0;
    }
    if (const uint32_t block = entry.pending_block) {
      PhysicalFree(c, block);
      entry.pending_block = 0;
    }
  }
}

XRT_GUEST_ROUTINE(sym::SetUpModuleRender, SetUpModuleRender);
XRT_GUEST_ROUTINE(sym::ShutdownModuleRender, ShutdownModuleRender);

}  // namespace orvane::module
