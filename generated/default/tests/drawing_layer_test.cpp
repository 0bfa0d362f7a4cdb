/*
 * Builds a draw context in guest memory, publishes it through DrawContextPointer, and replaces
 * graphics routines with doubles that record their calls. Log is the base for these: it formats
 * the register arguments into events_, then runs an optional callback, through which LogMaker
 * returns invented addresses and RecordViewports copies guest records. Doubles have to be
 * registered before the guest routine under test is called.
 */
#include "generated/default/tests/drawing_layer_test.h"

#include "generated/default/graphics/device_record.h"
#include "generated/default/graphics/draw_context.h"
#include "generated/default/graphics/screen_effect_settings.h"

namespace orvane::main_image {

DrawingLayerTest::DrawingLayerTest() {
  device_ = Alloc(sizeof(DeviceRecord));
  gd_ = HeapAlloc(sizeof(GraphicsDevice));
  Poke<uint32_t>(gd_ + offsetof(GraphicsDevice, device), device_);
  dt_ = HeapAlloc(sizeof(DrawTarget));
  Poke<uint32_t>(dt_ + offsetof(DrawTarget, device), device_);
  dc_ = HeapAlloc(sizeof(DrawContext));
  Poke<uint32_t>(dc_ + offsetof(DrawContext, graphics_device), gd_);
  Poke<uint32_t>(dc_ + offsetof(DrawContext, draw_target), dt_);
  Poke<uint32_t>(Addr(sym::DrawContextPointer), dc_);
  SetFloat(sym::ZeroFloat, 0.0f);
  SetFloat(sym::OneFloat, 1.0f);

  // The address is saved before r3 is overwritten, since r3 carries both the first argument and
  // the result.
  Log(sym::D3DResource_Release, 1, [this](PPCContext& ctx) {
    released_.push_back(static_cast<uint32_t>(ctx.r3));
    ctx.r3 = 0;
  });
  RegisterRoutine(ThisImage(), sym::abort, [this](PPCContext&, uint8_t*) { ++aborts_; });
}

void DrawingLayerTest::Log(CodeSymbol symbol, int arguments, std::function<void(PPCContext&)> then) {
  std::string name = ThisImage().NameAt(Addr(symbol));
  // D3DX has no underscore, so D3DXCreateTextureFromFileInMemoryEx becomes
  // CreateTextureFromFileInMemoryEx; EventsOf has to be given these shortened names.
  for (const std::string prefix : {"D3DDevice_", "D3DResource_", "D3DTexture_", "D3DVertexShader_", "D3DX"}) {
    if (name.starts_with(prefix)) name = name.substr(prefix.size());
  }
  RegisterRoutine(ThisImage(), symbol, [this, name, arguments, then](PPCContext& ctx, uint8_t*) {
    std::string line = name + "(";
    for (int i = 0; i < arguments; ++i) {
      const uint64_t value = ctx.gpr(3 + i);
      line += i ? "," : "";
      line += value == device_ ? std::string("dev") : std::to_string(value);
    }
    // The line is stored before the callback runs, because the callback may replace r3.
    events_.push_back(line + ")");
    if (then) then(ctx);
  });
}

uint32_t DrawingLayerTest::NextResource() {
  next_resource_ += 0x100;
  made_.push_back(next_resource_);
  return next_resource_;
}

void DrawingLayerTest::LogMaker(CodeSymbol symbol, int arguments, const bool* fail) {
  // The flag is read through the pointer at call time, so a test can switch failure on after
  // registration; a failing call uses up no address.
  Log(symbol, arguments, [this, fail](PPCContext& ctx) { ctx.r3 = fail && *fail ? 0 : NextResource(); });
}

void DrawingLayerTest::RecordViewports() {
  Log(sym::D3DDevice_SetViewport, 1, [this](PPCContext& ctx) {
    const auto v = static_cast<uint32_t>(ctx.r4);
    viewports_.push_back({Peek<uint32_t>(v), Peek<uint32_t>(v + 4), Peek<uint32_t>(v + 8), Peek<uint32_t>(v + 12),
                          Peek<uint32_t>(v + 16), Peek<uint32_t>(v + 20)});
  });
  Log(sym::SetRect, 5, [this](PPCContext& ctx) {
    for (int i = 0; i < 4; ++i) Poke<uint32_t>(uint32_t(ctx.r3) + 4 * i, uint32_t(ctx.gpr(4 + i)));
  });
  Log(sym::D3DDevice_SetScissorRect, 1, [this](PPCContext& ctx) {
    const auto r = static_cast<uint32_t>(ctx.r4);
    scissors_.push_back({Peek<uint32_t>(r), Peek<uint32_t>(r + 4), Peek<uint32_t>(r + 8), Peek<uint32_t>(r + 12)});
  });
}

uint32_t DrawingLayerTest::StackArgument(PPCContext& ctx, unsigned position) {
  // Slots are 8 bytes and big-endian, so a 32-bit value sits 4 bytes in: with eight register
  // arguments, position 14 is (14 - 8) * 8 + 4 = 52 bytes into the parameter area.
  return Peek<uint32_t>(static_cast<uint32_t>(ctx.r1) + kParameterAreaOffset + (position - kRegisterArguments) * 8 + 4);
}

uint32_t DrawingLayerTest::SeedScreenEffectSettings() {
  const uint32_t screen = Alloc(sizeof(ScreenSettings));
  const uint32_t save_data = Alloc(sizeof(SaveDataObject));
  Poke<uint32_t>(save_data + offsetof(SaveDataObject, screen_settings), screen);
  Poke<uint32_t>(Addr(sym::SaveDataPointer), save_data);
  return screen + kEffectSettingsOffset;
}

std::vector<std::string> DrawingLayerTest::EventsOf(const std::string& name) const {
  std::vector<std::string> out;
  for (const std::string& event : events_) {
    // The parenthesis keeps SetVertexShader from also matching SetVertexShaderConstantF.
    if (event.starts_with(name + "(")) out.push_back(event);
  }
  return out;
}

}  // namespace orvane::main_image
