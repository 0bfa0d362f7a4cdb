/*
 * Builds the guest state that render tests run against: a device record, a lock, float constants
 * and a double for each routine in the table. The doubles answer through guest registers and
 * memory, and those for resolves, quads and rectangle batches also decode their arguments into
 * vectors the tests read. Texture binds and vertex space are remembered between calls, because a
 * later draw or EndVertices needs them. DeviceCalls turns recorded addresses back into names, so a
 * test can compare a whole sequence.
 */
#include "generated/module/tests/render_fixture.h"

#include <utility>

namespace orvane::module {
namespace {

struct Named {
  CodeSymbol symbol;
  const char* name;
};

// Every Direct3D routine the render pass calls, and the system library's
// routines that it reaches.
const std::vector<Named>& DeviceRoutines() {
  static const std::vector<Named> routines = {
      {sym::D3DDevice_CreateVertexShader, "CreateVertexShader"},
      {sym::D3DDevice_CreatePixelShader, "CreatePixelShader"},
      {sym::D3DDevice_CreateVertexDeclaration, "CreateVertexDeclaration"},
      {sym::D3DDevice_CreateTexture, "CreateTexture"},
      {sym::D3DVertexShader_Bind, "Bind"},
      {sym::D3DResource_Release, "Release"},
      {sym::D3DDevice_SetVertexDeclaration, "SetVertexDeclaration"},
      {sym::D3DDevice_SetVertexShader, "SetVertexShader"},
      {sym::D3DDevice_SetPixelShader, "SetPixelShader"},
      {sym::D3DDevice_SetTexture, "SetTexture"},
      {sym::D3DDevice_SetRenderTarget, "SetRenderTarget"},
      {sym::D3DDevice_Clear, "Clear"},
      {sym::D3DDevice_Resolve, "Resolve"},
      {sym::D3DDevice_DrawVerticesUP, "DrawVerticesUP"},
      {sym::D3DDevice_BeginVertices, "BeginVertices"},
      {sym::D3DDevice_EndVertices, "EndVertices"},
      {sym::D3DTexture_LockRect, "LockRect"},
      {sym::D3DTexture_UnlockRect, "UnlockRect"},
      {sym::D3DDevice_SetRenderState_ZEnable, "ZEnable"},
      {sym::D3DDevice_SetRenderState_StencilEnable, "StencilEnable"},
      {sym::D3DDevice_SetRenderState_AlphaRef, "AlphaRef"},
      {sym::D3DDevice_SetRenderState_AlphaFunc, "AlphaFunc"},
      {sym::D3DDevice_SetRenderState_ViewportEnable, "ViewportEnable"},
      {sym::D3DDevice_SetRenderState_AlphaTestEnable, "AlphaTestEnable"},
      {sym::D3DDevice_SetRenderState_AlphaBlendEnable, "AlphaBlendEnable"},
      {sym::D3DDevice_SetSamplerState_MinFilter, "MinFilter"},
      {sym::D3DDevice_SetSamplerState_MagFilter, "MagFilter"},
      {sym::D3DDevice_SetBlendControl, "SetBlendControl"},
      {sym::D3DDevice_SetBlendColor, "SetBlendColor"},
      {sym::XGGetTextureDesc, "GetTextureDesc"},
      {sym::XGTileSurface, "TileSurface"},
      {sym::XPhysicalFree, "XPhysicalFree"},
      {sym::GetTickCount, "GetTickCount"},
  };
  return routines;
}

// The parameter area word of argument position `position` (from 8 on).
uint32_t StackArgument(PPCContext& ctx, uint8_t* base, unsigned position) {
  // These argument words lie 8 bytes apart on the guest stack from r1 + 0x50, big-endian. Position
  // 10 is therefore read at r1 + 0x60, and the cast keeps its low 32 bits.
  return static_cast<uint32_t>(
      xrt::LoadBE<uint64_t>(base, static_cast<uint32_t>(ctx.r1) + 0x50 + (position - 8) * 8));
}

}  // namespace

RenderTest::RenderTest() {
  device_ = Alloc(kDeviceBytes);
  SetWord(sym::ModuleDeviceWord, device_);
  // Makes the lock usable from the start, so a test can call a routine that takes it without
  // running the module's own set-up first.
  Call(sym::__imp__RtlInitializeCriticalSection, Addr(sym::ModuleRenderLock));
  for (const auto& [symbol, value] : std::initializer_list<std::pair<DataSymbol, float>>{
           {sym::QuadLeftTop, kLeftTop}, {sym::QuadRight, kRight}, {sym::QuadBottom, kBottom},
           {sym::QuadDepth, kZ}, {sym::QuadW, kW}, {sym::QuadFarV, kFarV},
           {sym::ColourScale, kColourScale}, {sym::AlphaScale, kAlphaScale},
           {sym::LayerQuadShift, kShift}, {sym::LayerQuadTop, kLayerTop},
           {sym::LayerQuadBottom, kLayerBottom}}) {
    SetFloat(symbol, value);
  }

  // Gives each listed routine a double with no answer of its own. This comes first because the
  // registrations below name some of the same symbols again to add behaviour.
  for (const Named& routine : DeviceRoutines()) {
    names_[Addr(routine.symbol)] = routine.name;
    RegisterRoutine(ThisImage(), routine.symbol);
  }
  RegisterRoutine(ThisImage(), sym::GetTickCount, [](PPCContext& c, uint8_t*) { c.r3 = kTickCount; });
  // One counter serves shaders, declarations and textures and is raised before it is handed out,
  // so addresses show creation order across kinds: 0x00A00100 first, then 0x00A00200.
  auto fresh_object = [this](PPCContext& c, uint8_t*) { c.r3 = next_object_ += 0x100; };
  RegisterRoutine(ThisImage(), sym::D3DDevice_CreateVertexShader, fresh_object);
  RegisterRoutine(ThisImage(), sym::D3DDevice_CreatePixelShader, fresh_object);
  RegisterRoutine(ThisImage(), sym::D3DDevice_CreateVertexDeclaration, fresh_object);
  RegisterRoutine(ThisImage(), sym::D3DDevice_CreateTexture, [this](PPCContext& c, uint8_t*) {
    // A refused texture leaves the counter where it was, so the next object still gets the next
    // address.
    c.r3 = fail_textures_ ? 0 : next_object_ += 0x100;
  });
  RegisterRoutine(ThisImage(), sym::D3DDevice_SetTexture, [this](PPCContext& c, uint8_t*) {
    // Only sampler 0 is followed; binds to other samplers must not change what a later quad
    // reports.
    if (c.r4 == 0) bound_texture_ = static_cast<uint32_t>(c.r5);
  });
  RegisterRoutine(ThisImage(), sym::D3DDevice_Resolve, [this](PPCContext& c, uint8_t* base) {
    Resolve resolve{};
    const uint32_t rect = static_cast<uint32_t>(c.r5);
    resolve.whole_target = rect == 0;
    if (rect) {
      resolve.left = Peek<int32_t>(rect);
      resolve.top = Peek<int32_t>(rect + 4);
      resolve.right = Peek<int32_t>(rect + 8);
      resolve.bottom = Peek<int32_t>(rect + 12);
    }
    resolve.texture = static_cast<uint32_t>(c.r6);
    resolve.z = c.f1;
    if (const uint32_t parameters = StackArgument(c, base, 10)) {
      resolve.parameters_format = Peek<uint32_t>(parameters);
    }
    resolves_.push_back(resolve);
  });
  RegisterRoutine(ThisImage(), sym::D3DDevice_DrawVerticesUP, [this](PPCContext& c, uint8_t*) {
    Quad quad{};
    quad.texture = bound_texture_;
    quad.vertices = static_cast<uint32_t>(c.r5);
    const uint32_t data = static_cast<uint32_t>(c.r6);
    // Four vertices are read whatever count r5 gave; that count is kept for tests to check. The
    // stride comes from r7, and 28 bytes of each vertex are used.
    for (uint32_t i = 0; i < 4; ++i) {
      const uint32_t vertex = data + i * static_cast<uint32_t>(c.r7);
      quad.x[i] = Peek<float>(vertex);
      quad.y[i] = Peek<float>(vertex + 4);
      quad.z[i] = Peek<float>(vertex + 8);
      quad.w[i] = Peek<float>(vertex + 12);
      quad.colour[i] = Peek<uint32_t>(vertex + 16);
      quad.u[i] = Peek<float>(vertex + 20);
      quad.v[i] = Peek<float>(vertex + 24);
    }
    quads_.push_back(quad);
  });
  RegisterRoutine(ThisImage(), sym::D3DDevice_BeginVertices, [this](PPCContext& c, uint8_t*) {
    vertex_count_ = static_cast<uint32_t>(c.r5);
    // Count and address are kept because the words can be read only in EndVertices, after the
    // caller has filled the space.
    vertex_space_ = Alloc(vertex_count_ * static_cast<uint32_t>(c.r6));
    c.r3 = vertex_space_;
  });
  RegisterRoutine(ThisImage(), sym::D3DDevice_EndVertices, [this](PPCContext&, uint8_t*) {
    Batch batch{vertex_count_, {}};
    // Takes 4 words, or 16 bytes, per vertex whatever stride BeginVertices was given: 3 vertices
    // give 12 words.
    for (uint32_t i = 0; i < vertex_count_ * 4; ++i) {
      batch.words.push_back(Peek<int32_t>(vertex_space_ + i * 4));
    }
    batches_.push_back(std::move(batch));
  });
  RegisterRoutine(ThisImage(), sym::XGGetTextureDesc, [this](PPCContext& c, uint8_t*) {
    const uint32_t desc = static_cast<uint32_t>(c.r5);
    Poke<uint32_t>(desc + 0x24, 128);
    Poke<uint32_t>(desc + 0x2C, 8);
  });
  RegisterRoutine(ThisImage(), sym::D3DTexture_LockRect, [this](PPCContext& c, uint8_t*) {
    const uint32_t locked = static_cast<uint32_t>(c.r5);
    // Pitch first, then the address of the bits, so row 2 of the locked texture starts at
    // 0x00B00000 + 2 * 2048 = 0x00B01000.
    Poke<int32_t>(locked, 2048);
    Poke<uint32_t>(locked + 4, 0x00B00000);
  });
}

std::vector<std::string> RenderTest::DeviceCalls() const {
  std::vector<std::string> out;
  for (const auto& call : calls()) {
    // Recorded calls to routines outside the table are skipped, so they do not disturb an expected
    // sequence.
    const auto name = names_.find(call.address);
    if (name != names_.end()) out.push_back(name->second);
  }
  return out;
}

}  // namespace orvane::module
