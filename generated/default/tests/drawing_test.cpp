/*
 * Prepares an app, a graphics device and a draw context in guest memory for drawing tests, with
 * neutral scale, zoom and rotation. State setters, vertex draws and shader constants go to
 * recording doubles that fill events_, draws_ and constants_, while matrix and rectangle routines
 * get working doubles computed on the host. Stack and SetStack read and replace the context's
 * transform vector, and NewRecordingChild notes the clip and the stack depth at the moment a child
 * is drawn. The constructor must allocate dc_ before SetTargetSize, which writes through it.
 */
#include "generated/default/tests/drawing_test.h"

#include <bit>
#include <numbers>

#include "generated/default/engine/system_object.h"
#include "generated/default/graphics/video_config.h"

namespace orvane::main_image {
namespace {

using reference::M34;
using reference::M44;

// Floating-point registers hold doubles, so the value is narrowed to single precision; n is the
// register number and counts from 1, as f1 carries the first argument.
float FloatArgument(PPCContext& ctx, int n) { return static_cast<float>(ctx.fpr(n)); }

}  // namespace

DrawingTest::DrawingTest() {
  SeedTaskModel();
  app_ = HeapAlloc(sizeof(GameApp));
  Call(sym::GameApp_GameApp, app_);

  SetFloat(sym::ZeroFloat, 0.0f);
  SetFloat(sym::OneFloat, 1.0f);
  SetFloat(sym::OneHalf, 0.5f);
  SetFloat(sym::TurnAngle, 2 * std::numbers::pi_v<float>);
  SetFloat(sym::CameraHeight, 100.0f);
  SetFloat(sym::CameraUpY, 1.0f);
  SetFloat(sym::DrawingScale, 1.0f);
  SetFloat(sym::RotationAngle, 0.0f);
  Poke<int32_t>(Addr(sym::VideoConfigLive) + offsetof(VideoConfig, back_buffer_width), 1280);
  Poke<int32_t>(Addr(sym::VideoConfigLive) + offsetof(VideoConfig, back_buffer_height), 720);
  SeedBlendModeTable();

  device_ = Alloc(kDeviceSize);
  gd_ = HeapAlloc(sizeof(GraphicsDevice));
  Poke<uint32_t>(gd_ + offsetof(GraphicsDevice, device), device_);
  Poke<float>(gd_ + offsetof(GraphicsDevice, zoom), 1.0f);
  Poke<float>(gd_ + offsetof(GraphicsDevice, aspect_override), 0.0f);
  dt_ = HeapAlloc(sizeof(DrawTarget));
  Poke<uint32_t>(dt_ + offsetof(DrawTarget, device), device_);
  dc_ = HeapAlloc(sizeof(DrawContext));
  {
    GuestContext c = Guest();
    // The context holds system objects at offsets 0 and 12 and a transform vector, which has to be
    // constructed before Stack can walk it.
    ConstructSystemObject(c, gp<SystemObject>(dc_), SystemKind::kB, 1);
    ConstructSystemObject(c, gp<SystemObject>(dc_ + 12), SystemKind::kC, 1);
    ConstructVector(c, gp<GuestVector>(dc_ + offsetof(DrawContext, transforms)));
  }
  Poke<uint32_t>(dc_ + offsetof(DrawContext, graphics_device), gd_);
  Poke<uint32_t>(dc_ + offsetof(DrawContext, draw_target), dt_);
  Poke<uint32_t>(Addr(sym::DrawContextPointer), dc_);
  SetTargetSize(1280, 720);

  for (auto symbol : {sym::D3DDevice_SetRenderState_AlphaRef, sym::D3DDevice_SetRenderState_AlphaTestEnable,
                      sym::D3DDevice_SetRenderState_AlphaFunc, sym::D3DDevice_SetRenderState_SrcBlend,
                      sym::D3DDevice_SetRenderState_DestBlend, sym::D3DDevice_SetRenderState_AlphaBlendEnable,
                      sym::D3DDevice_SetVertexDeclaration, sym::D3DDevice_SetVertexShader,
                      sym::D3DDevice_SetPixelShader}) {
    LogCall(symbol, 1);
  }
  LogCall(sym::D3DDevice_SetSamplerState_MagFilter, 2);
  LogCall(sym::D3DDevice_SetSamplerState_MinFilter, 2);
  LogCall(sym::D3DDevice_SetTexture, 3);
  RegisterRoutine(ThisImage(), sym::D3DDevice_DrawVerticesUP, [this](PPCContext& ctx, uint8_t*) {
    EXPECT_EQ(uint32_t(ctx.r3), device_);
    // The full call goes to draws_ and a short entry to events_, so a test can also check the
    // draw's place among the state changes.
    draws_.push_back(ReadDrawCall(ctx, base()));
    events_.push_back("DrawVerticesUP(" + std::to_string(ctx.r5) + ")");
  });
  RegisterRoutine(ThisImage(), sym::D3DDevice_SetVertexShaderConstantF, [this](PPCContext& ctx, uint8_t*) {
    EXPECT_EQ(uint32_t(ctx.r3), device_);
    // Four registers of four floats, starting at register 0, make up the one 4x4 matrix read
    // below.
    EXPECT_EQ(ctx.r4, 0u);
    EXPECT_EQ(ctx.r6, 4u);
    EXPECT_EQ(ctx.r7, uint64_t{1} << 63);
    M44 m{};
    for (uint32_t i = 0; i < 16; ++i) m[i] = Peek<float>(uint32_t(ctx.r5) + 4 * i);
    constants_.push_back(m);
  });
  RegisterMatrixDoubles();
}

void DrawingTest::SetTargetSize(float width, float height) {
  Poke<float>(dc_ + offsetof(DrawContext, target_width), width);
  Poke<float>(dc_ + offsetof(DrawContext, target_height), height);
}

void DrawingTest::LogCall(CodeSymbol symbol, int arguments) {
  RegisterRoutine(ThisImage(), symbol, [this, symbol, arguments](PPCContext& ctx, uint8_t*) {
    EXPECT_EQ(uint32_t(ctx.r3), device_) << ThisImage().NameAt(Addr(symbol));
    std::string name = ThisImage().NameAt(Addr(symbol));
    // Cuts after the last underscore, so D3DDevice_SetRenderState_AlphaRef logs as AlphaRef; a
    // name without one stays whole, as npos + 1 is 0.
    name = name.substr(name.find_last_of('_') + 1);
    // r3 is checked as the device and not logged, so the array starts at r4 and arguments must not
    // exceed 3.
    const uint64_t args[] = {ctx.r4, ctx.r5, ctx.r6};
    std::string line = name + "(";
    for (int i = 0; i < arguments; ++i) line += (i ? "," : "") + std::to_string(args[i]);
    events_.push_back(line + ")");
  });
}

M34 DrawingTest::ReadMatrix(uint32_t at) {
  M34 m{};
  for (uint32_t i = 0; i < 12; ++i) m[i] = Peek<float>(at + 4 * i);
  return m;
}

void DrawingTest::WriteMatrix(uint32_t at, const M34& m) {
  for (uint32_t i = 0; i < 12; ++i) Poke<float>(at + 4 * i, m[i]);
}

std::vector<M34> DrawingTest::Stack() {
  std::vector<M34> out;
  const uint32_t vector = dc_ + offsetof(DrawContext, transforms);
  // The words at 12 and 16 are the begin and end addresses; a matrix of 12 floats takes 48 bytes,
  // and the != test needs the span to be a multiple of that.
  for (uint32_t at = Peek<uint32_t>(vector + 12); at != Peek<uint32_t>(vector + 16); at += 48) {
    out.push_back(ReadMatrix(at));
  }
  return out;
}

void DrawingTest::SetStack(const std::vector<M34>& matrices) {
  const uint32_t vector = dc_ + offsetof(DrawContext, transforms);
  const auto count = static_cast<uint32_t>(matrices.size());
  const uint32_t storage = count ? HeapAlloc(count * 48) : 0;
  for (uint32_t i = 0; i < count; ++i) WriteMatrix(storage + 48 * i, matrices[i]);
  // End and capacity coincide: two matrices put both at storage + 96, so the next push finds no
  // spare room. An empty list leaves all three words 0.
  Poke<uint32_t>(vector + 12, storage);
  Poke<uint32_t>(vector + 16, storage + 48 * count);
  Poke<uint32_t>(vector + 20, storage + 48 * count);
}

uint32_t DrawingTest::NewRecordingChild() {
  const uint32_t child = NewProbe(3);
  // Captured inside the draw slot, because the clip and the stack can change again once the child
  // returns.
  OnSlot(child, kTaskSlotDraw, [this](PPCContext&, uint8_t*) {
    const uint32_t clip = dc_ + offsetof(DrawContext, clip);
    child_clips_.push_back({Peek<float>(clip), Peek<float>(clip + 4), Peek<float>(clip + 8), Peek<float>(clip + 12)});
    child_depths_.push_back(Stack().size());
  });
  return child;
}

void DrawingTest::RegisterMatrixDoubles() {
  RegisterRoutine(ThisImage(), sym::MatrixMultiply, [this](PPCContext& ctx, uint8_t*) {
    // Both inputs are read before the result is written, so the output may be the same matrix as
    // an input.
    WriteMatrix(uint32_t(ctx.r5), reference::Multiply(ReadMatrix(uint32_t(ctx.r3)), ReadMatrix(uint32_t(ctx.r4))));
  });
  RegisterRoutine(ThisImage(), sym::MatrixRotationZ, [this](PPCContext& ctx, uint8_t*) {
    WriteMatrix(uint32_t(ctx.r3), reference::RotationZ(FloatArgument(ctx, 1)));
  });
  RegisterRoutine(ThisImage(), sym::MatrixTranslateXY, [this](PPCContext& ctx, uint8_t*) {
    WriteMatrix(uint32_t(ctx.r4),
                reference::TranslateXY(ReadMatrix(uint32_t(ctx.r3)), FloatArgument(ctx, 1), FloatArgument(ctx, 2)));
  });
  RegisterRoutine(ThisImage(), sym::MatrixLookAt, [this](PPCContext& ctx, uint8_t*) {
    auto vector = [this](uint64_t at) {
      const auto a = uint32_t(at);
      return reference::V3{Peek<float>(a), Peek<float>(a + 4), Peek<float>(a + 8)};
    };
    WriteMatrix(uint32_t(ctx.r3), reference::LookAt(vector(ctx.r4), vector(ctx.r5), vector(ctx.r6)));
  });
  RegisterRoutine(ThisImage(), sym::IntersectRect, [this](PPCContext& ctx, uint8_t*) {
    // The first rectangle comes by address and the second by value in two registers, left and
    // right in the high halves, top and bottom in the low.
    const auto a = uint32_t(ctx.r4);
    const auto high = [](uint64_t v) { return std::bit_cast<float>(uint32_t(v >> 32)); };
    const auto low = [](uint64_t v) { return std::bit_cast<float>(uint32_t(v)); };
    const float al = Peek<float>(a), at = Peek<float>(a + 4), ar = Peek<float>(a + 8), ab = Peek<float>(a + 12);
    const float bl = high(ctx.r5), bt = low(ctx.r5), br = high(ctx.r6), bb = low(ctx.r6);
    const auto out = uint32_t(ctx.r3);
    // Keeps the larger left and top and the smaller right and bottom: (0, 0, 100, 50) with (20,
    // 10, 200, 40) gives (20, 10, 100, 40). On a tie the second rectangle's value is taken.
    // Rectangles that lie apart are not clamped, so left can end up beyond right, or top beyond
    // bottom.
    Poke<float>(out, al > bl ? al : bl);
    Poke<float>(out + 4, at <= bt ? bt : at);
    Poke<float>(out + 8, br <= ar ? br : ar);
    Poke<float>(out + 12, bb <= ab ? bb : ab);
  });
  auto read44 = [this](uint64_t at) {
    M44 m{};
    for (uint32_t i = 0; i < 16; ++i) m[i] = Peek<float>(uint32_t(at) + 4 * i);
    return m;
  };
  auto write44 = [this](uint64_t at, const M44& m) {
    for (uint32_t i = 0; i < 16; ++i) Poke<float>(uint32_t(at) + 4 * i, m[i]);
  };
  // The helpers are captured by value, since the doubles run after this function has returned. r3
  // keeps the output address, which the D3DX matrix routines also return.
  RegisterRoutine(ThisImage(), sym::D3DXMatrixScaling, [write44](PPCContext& ctx, uint8_t*) {
    write44(ctx.r3, reference::Scaling(FloatArgument(ctx, 1), FloatArgument(ctx, 2), FloatArgument(ctx, 3)));
  });
  RegisterRoutine(ThisImage(), sym::D3DXMatrixMultiply, [read44, write44](PPCContext& ctx, uint8_t*) {
    write44(ctx.r3, reference::Multiply44(read44(ctx.r4), read44(ctx.r5)));
  });
  RegisterRoutine(ThisImage(), sym::D3DXMatrixTranspose, [read44, write44](PPCContext& ctx, uint8_t*) {
    write44(ctx.r3, reference::Transpose(read44(ctx.r4)));
  });
}

}  // namespace orvane::main_image
