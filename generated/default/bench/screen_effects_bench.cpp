// One frame of the screen-effect chain with every kind on (history capture,
// the three glow levels, the presentation, the glow composite, the pattern,
// the border frame and four delayed-frame windows), against the same chain
// written as plain host code over host structures. Both sides hand every
// device call to a routine that only records it, and sum the vertices of
// every draw.

#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <cstring>

#include "generated/default/graphics/device_record.h"
#include "generated/default/graphics/draw_context.h"
#include "generated/default/graphics/drawing_resources.h"
#include "generated/default/graphics/effect_layer.h"
#include "generated/default/graphics/screen_effect_kinds.h"
#include "generated/default/graphics/screen_effect_settings.h"
#include "generated/default/graphics/texture_stages.h"
#include "xrt/kit/numeric.h"
#include "generated/default/tests/screen_effect_constants.h"
#include "xrt/testkit/bench_guest_space.h"
#include "xrt/testkit/bench_ratio.h"
#include "xrt/testkit/paired_runs.h"

namespace orvane::main_image {
namespace {

// Runs one frame of the effect chain on two sides and compares their cost once their output is
// known to match. GuestChain fills a guest memory space with settings, tables and recording stubs
// and calls the guest routine; HostChain repeats the passes in order on native structures, with
// HostDevice counting calls. Each side adds to its own Recorded total, and SidesAgree compares the
// growth of both totals over one chain before timing starts. Window easing and the history
// position carry over from frame to frame, so the two sides match only after equal numbers of
// runs.
constexpr uint32_t kHistory = 91;
constexpr uint32_t kVertexSpace = 0x100;  // offset of the draw space in its block

// What the recording device keeps: the calls and a sum of every vertex.
struct Recorded {
  uint64_t calls = 0;
  uint64_t checksum = 0;
};
Recorded g_guest;
Recorded g_host;

// --- the guest chain -----------------------------------------------------------

uint32_t g_space = 0;
// Byte length of the draw now open: set by the begin stubs and read by GuestEnd, so every end has
// to follow its own begin.
uint32_t g_open_bytes = 0;

// Leaves r3 as it was, so a caller that expects a result sees its own first argument again.
void GuestRecord(PPCContext&, uint8_t*) { g_guest.calls++; }
void GuestBegin(PPCContext& ctx, uint8_t*) {
  g_guest.calls++;
  g_open_bytes = uint32_t(ctx.r5) * uint32_t(ctx.r6);
  ctx.r3 = g_space;
}
// Returns two addresses through pointers: the index space through r10, and the vertex space
// through a pointer passed in the stack's parameter area. The indices go 0x800 past the vertices,
// outside the range GuestEnd sums as long as a draw stays below that size.
void GuestBeginIndexed(PPCContext& ctx, uint8_t* base) {
  g_guest.calls++;
  g_open_bytes = uint32_t(ctx.r6) * uint32_t(ctx.r9);
  xrt::StoreBE<uint32_t>(base, uint32_t(ctx.r10), g_space + 0x800);
  const uint32_t vertex_out = xrt::LoadBE<uint32_t>(base, uint32_t(ctx.r1) + xrt::kit::kParameterAreaOffset + 4);
  xrt::StoreBE<uint32_t>(base, vertex_out, g_space);
}
// Sums the raw 32-bit words, not float values. Loading them as big-endian yields the same numbers
// as the host's native words, which makes the two checksums comparable.
void GuestEnd(PPCContext&, uint8_t* base) {
  g_guest.calls++;
  for (uint32_t at = 0; at < g_open_bytes; at += 4) g_guest.checksum += xrt::LoadBE<uint32_t>(base, g_space + at);
}
// r3 is left alone, so the destination comes back as the result, as memcpy requires. Like the two
// math stubs below, this is not counted as a device call.
void GuestMemcpy(PPCContext& ctx, uint8_t* base) {
  std::memmove(base + uint32_t(ctx.r3), base + uint32_t(ctx.r4), uint32_t(ctx.r5));
}
void GuestSin(PPCContext& ctx, uint8_t*) { ctx.f1 = std::sin(ctx.f1); }
void GuestCos(PPCContext& ctx, uint8_t*) { ctx.f1 = std::cos(ctx.f1); }

class GuestChain {
 public:
  GuestChain() {
    GuestContext c = Context();
    for (CodeSymbol symbol :
         {sym::D3DDevice_SetBlendControl, sym::D3DDevice_SetRenderTarget, sym::D3DDevice_SetVertexShader,
          sym::D3DDevice_SetPixelShader, sym::D3DDevice_SetTexture, sym::D3DDevice_SetSamplerState_MagFilter,
          sym::D3DDevice_SetSamplerState_MinFilter, sym::D3DDevice_SetSamplerState_MaxMipLevel,
          sym::D3DDevice_SetSamplerState_MipMapLodBias, sym::D3DDevice_SetSamplerState_MaxAnisotropy,
          sym::D3DDevice_SetViewport, sym::D3DDevice_SetScissorRect, sym::SetRect, sym::D3DDevice_Resolve,
          sym::D3DDevice_SetVertexShaderConstantF, sym::D3DDevice_SetRenderState_ZEnable,
          sym::D3DDevice_SetRenderState_StencilEnable, sym::D3DDevice_SetRenderState_AlphaTestEnable,
          sym::D3DDevice_SetVertexDeclaration, sym::D3DDevice_GetRenderTarget, sym::D3DResource_Release}) {
      space_.code().RegisterFunction(c.Address(symbol), &GuestRecord);
    }
    space_.code().RegisterFunction(c.Address(sym::D3DDevice_BeginVertices), &GuestBegin);
    space_.code().RegisterFunction(c.Address(sym::D3DDevice_BeginIndexedVertices), &GuestBeginIndexed);
    space_.code().RegisterFunction(c.Address(sym::D3DDevice_EndVertices), &GuestEnd);
    space_.code().RegisterFunction(c.Address(sym::memcpy), &GuestMemcpy);
    space_.code().RegisterFunction(c.Address(sym::sin), &GuestSin);
    space_.code().RegisterFunction(c.Address(sym::cos), &GuestCos);
    g_space = Alloc(0x1000) + kVertexSpace;

    const gp<DrawContext> dc(Alloc(sizeof(DrawContext)));
    const gp<GraphicsDevice> gd(Alloc(sizeof(GraphicsDevice)));
    gd->device = Alloc(sizeof(DeviceRecord));
    dc->graphics_device = gd;
    dc->draw_target = gp<DrawTarget>(Alloc(sizeof(DrawTarget)));
    *c.Data<be<uint32_t>>(sym::DrawContextPointer) = dc.address();

    SeedScreenEffectConstants(c, 1280.0f, 720.0f);
    // The host chain repeats these values as literals in Border and Windows, so a change here
    // needs the same change there. The pulse values end up in a host shader constant, which the
    // checksum does not cover.
    SetFloat(sym::BorderPulseRate, 0.1f);
    SetFloat(sym::BorderPulseAmplitude, 0.25f);
    SetFloat(sym::BorderPulseBase, 0.5f);
    SetFloat(sym::BorderNearInset, 2.0f);
    SetFloat(sym::BorderNearOutset, 3.0f);
    SetFloat(sym::BorderFarInset, 5.0f);
    SetFloat(sym::WindowEasingRate, 0.25f);
    SetFloat(sym::WindowKeepFactor, 0.75f);
    SetFloat(sym::WindowHideThreshold, 0.99f);
    SetFloat(sym::WindowFadeDepth, 1.0f);
    SetFloat(sym::CaptureTexelWidth, 1.0f / 640);
    SetFloat(sym::CaptureTexelHeight, 1.0f / 480);
    SetFloat(sym::TrackedCoordinateScale, 1.0f);
    for (uint32_t kind = 0; kind < 8; ++kind) c.Data<be<uint32_t>>(sym::PrimitiveKindTable)[kind] = kind + 2;
    // Only mode 1 gets a tracked point, number 0; -1 marks the modes without one. The host
    // expresses this with its separate mode == 1 branch.
    for (uint32_t m = 0; m < 7; ++m) c.Data<be<int32_t>>(sym::WindowTrackedPointTable)[m] = m == 1 ? 0 : -1;
    // Seven rectangles of four floats, one per mode: mode 1 starts at index 4 and reads 50, 60,
    // 70, 80. The host constructor fills its own table with the same formula.
    for (uint32_t k = 0; k < 28; ++k) c.Data<be<float>>(sym::WindowRectangleTable)[k] = float(10 + 10 * k);
    for (uint32_t k = 0; k < 3; ++k) c.Data<be<float>>(sym::WindowZoomTable)[k] = float(40 + 10 * k);
    for (uint32_t p = 0; p < 9; ++p) {
      c.Data<PatternScale>(sym::PatternScales)[p].u = 1.0f / 8;
      c.Data<PatternScale>(sym::PatternScales)[p].v = 1.0f / 4;
    }
    const gp<be<uint32_t>> pair(Alloc(12));
    // 16 is the byte size of a host vertex of four floats; the 8 below is that of a bare x, y
    // pair, as Border draws them.
    pair[1] = 16;
    *c.Data<be<uint32_t>>(sym::PositionPairFormat) = pair.address();
    const gp<be<uint32_t>> position(Alloc(12));
    position[1] = 8;
    *c.Data<be<uint32_t>>(sym::PositionFormat) = position.address();

    // These values mirror HostSettings: 0.1 is the angle there, 2.0 the blur width and 0.75 the
    // intensity.
    const gp<ScreenSettings> s(Alloc(sizeof(ScreenSettings)));
    s->run_counter = 1;
    s->flag_b = 1;
    s->angle_a_now = 0.1f;
    s->style_w0 = 1;
    s->style_w3 = 2;
    s->style_w1 = 3;
    s->style_scale_a = 0.5f;
    s->tint_row = 2.0f;
    s->tint_column = 0.5f;
    s->style_scale_e = 0.75f;
    const gp<be<int32_t>> tracked(Alloc(28));
    // The tracked point: 300 and 400 are the host's history_y[0] and history_x[0].
    tracked[3] = 300;
    tracked[5] = 400;
    s->module_status = tracked.address();
    for (uint32_t i = 0; i < 4; ++i) {
      // Pairs with the host's window list: value_a is the mode, interval the delay, counter the
      // border switch and value_b the smoothing. Window 3 thus has mode 4 and a delay of 15
      // frames.
      s->items[i].value_a = int32_t(i + 1);
      s->items[i].interval = 5 * i;
      s->items[i].counter = 1;
      s->items[i].value_b = i & 1;
    }
    *c.Data<be<uint32_t>>(sym::ScreenEffectSettingsPtr) = s.address() + kEffectSettingsOffset;

    layer_ = gp<EffectLayer>(Alloc(sizeof(EffectLayer)));
    for (be<float>& t : layer_->tint) t = 1.0f;
    layer_->primitive_kind = 4;
    for (uint32_t i = 0; i < 4; ++i) layer_->windows[i].scale = 1.0f;
    *c.Data<be<uint32_t>>(sym::EffectLayerPtr) = layer_.address();
  }

  void Run() {
    GuestContext c = Context();
    c.Call(sym::DrawScreenEffects);
  }

 private:
  GuestContext Context() { return space_.Context(); }
  uint32_t Alloc(uint32_t size) { return space_.Alloc(size); }
  void SetFloat(DataSymbol symbol, float value) { *Context().Data<be<float>>(symbol) = value; }

  xrt::testkit::BenchGuestSpace space_{ThisImage(), ImageInfo()};
  gp<EffectLayer> layer_;
};

// --- the same chain in host code ---------------------------------------------------

struct HostQuad {
  float v[4][4];  // x, y, u, v
};

struct HostWindowSettings {
  int32_t mode;
  uint32_t smoothing, border, delay;
  float x, y, scale;
};

struct HostSettings {
  uint32_t border_frame_on = 1, effects_on = 1, display_filter_mode = 1, capture_slot = 2, pattern = 3;
  float angle = 0.1f, pattern_strength = 0.5f, blur_width = 2.0f, threshold = 0.5f, intensity = 0.75f;
  int32_t history_y[2] = {300, 0}, history_x[2] = {400, 0};
  HostWindowSettings windows[4];
};

struct HostWindow {
  // x, y and scale place the window; u, v, w and h are eased values kept between frames, and
  // follow counts the frames in which a tracked point was present.
  float x = 0, y = 0, scale = 1.0f;
  float u = 0, v = 0, w = 0, h = 0;
  float fade = 0;
  uint32_t follow = 0;
};

struct HostLayer {
  float phase = 0, fade_in = 0, tint[4] = {1, 1, 1, 1};
  int32_t vertical[kHistory][2] = {}, horizontal[kHistory][2] = {};
  uint32_t history_index = 0, primitive_kind = 4;
  uint32_t history_filter[kHistory] = {};
  float offset_x = 0, offset_y = 0, margin_x = 0, margin_y = 0;
  HostWindow windows[4];
};

// The recording device.
struct HostDevice {
  float constants[2][32][4] = {};
  uint32_t fetch[6] = {};

  // Kept out of line so that each recorded call costs a real call, not a single merged addition.
  [[gnu::noinline]] void Record() { g_host.calls++; }
  // As many device calls as the guest chain makes at that point, each one
  // recorded.
  void Record(int calls) {
    for (int k = 0; k < calls; ++k) Record();
  }
  // Counts two calls, matching the begin and end stubs of the guest side. The buffer holds 64
  // words, so a draw may not exceed 256 bytes; the largest here is 64.
  [[gnu::noinline]] void Draw(const void* vertices, uint32_t bytes) {
    g_host.calls += 2;
    uint32_t words[64];
    std::memcpy(words, vertices, bytes);
    for (uint32_t k = 0; k < bytes / 4; ++k) g_host.checksum += words[k];
  }
  // Stores the values without counting a call; where the guest makes one for it, the caller
  // records it separately.
  void Constant(int bank, uint32_t reg, float x, float y, float z, float w) {
    constants[bank][reg][0] = x;
    constants[bank][reg][1] = y;
    constants[bank][reg][2] = z;
    constants[bank][reg][3] = w;
  }
};

struct HostMatrix {
  float m[16];
};

// Row-major projection with the origin shifted by half a pixel. For a width of 640, x = 0.5 maps
// to -1 and x = 640.5 to 1; y runs the other way, with 0.5 at the top mapping to 1.
HostMatrix Projection(float w, float h) {
  HostMatrix p{};
  const float l = 0.5f, r = l + w, b = h + l;
  p.m[0] = 2.0f / (r - l);
  p.m[5] = 2.0f / (l - b);
  p.m[3] = (r + l) / (l - r);
  p.m[7] = (b + l) / (b - l);
  p.m[10] = -1.0f;
  p.m[15] = 1.0f;
  return p;
}

class HostChain {
 public:
  HostChain() {
    for (uint32_t i = 0; i < 4; ++i) settings_.windows[i] = {int32_t(i + 1), i & 1, 1, 5 * i, 0, 0, 1.0f};
    for (uint32_t k = 0; k < 28; ++k) rectangles_[k] = float(10 + 10 * k);
  }

  // The passes share one quad and the order matters: Scene moves its corners, Composite and
  // Pattern rewrite its texture coordinates, and Border reads the moved corners. The quad is
  // rebuilt on each run so that Scene's outward shift does not add up.
  void Run() {
    device_.Record(5);  // the render states, the declaration and the saved target
    HostQuad quad{{{0, 0, 0, 0}, {640, 0, 1, 0}, {0, 480, 0, 0.9375f}, {640, 480, 1, 0.9375f}}};
    Capture(quad);
    GlowChain();
    Scene(quad);
    Composite(quad);
    Pattern(quad);
    Border(quad);
    Windows();
    device_.Record(5);  // the blend reset, sampler filters, the texture, the saved target's release
  }

 private:
  void Upload(const HostMatrix& m) {
    for (uint32_t r = 0; r < 4; ++r) device_.Constant(0, 10 + r, m.m[4 * r], m.m[4 * r + 1], m.m[4 * r + 2], m.m[4 * r + 3]);
    device_.Record();
  }

  void Capture(const HostQuad& quad) {
    // Advances the ring before anything else uses it, wrapping from 90 to 0. Windows later writes
    // to this slot and counts its delays back from it.
    layer_.history_index = (layer_.history_index + 1) % kHistory;
    device_.Record(10);  // blend, target, viewport, rectangle, scissor, blend, shaders, filters
    // Clears bits 10 to 15 and writes 2 into each of the two three-bit fields there; Pattern
    // clears them again.
    device_.fetch[0] = (device_.fetch[0] & ~0xFC00u) | 2 << 10 | 2 << 13;
    Upload(Projection(640, 480));
    device_.Constant(0, 9, 640, 480, 1.0f / 640, 1.0f / 480);
    device_.Constant(1, 20, 1.0f / 640, 1.0f / 480, -1.0f / 640, -1.0f / 480);
    device_.Draw(&quad, 3 * 16);
    device_.Record();
  }

  void GlowChain() {
    const uint32_t widths[3] = {80, 40, 20}, heights[3] = {60, 30, 15};
    device_.Constant(1, 16, 2.0f * settings_.intensity, settings_.intensity * settings_.threshold, settings_.threshold, 0);
    float weights[7], sum = 0;
    // The assignment happens before the addition, so one pass both stores and sums the weights.
    // With blur width 2, weight i is exp(-i * i / 8) before scaling, about 0.607 for i = 2. All
    // seven enter the sum although only the first four are uploaded.
    for (int i = 0; i < 7; ++i) sum += weights[i] = std::exp(float(i * i) / (settings_.blur_width * settings_.blur_width) * -0.5f);
    for (float& w : weights) w /= sum;
    device_.Constant(1, 18, weights[0], weights[1], weights[2], weights[3]);
    for (uint32_t i = 0; i < 3; ++i) {
      for (int pass = 0; pass < 3; ++pass) {
        // The level's first pass sets its target (the chain's first also
        // the blend), the first two their shaders; every pass the viewport,
        // rectangle, scissor and the stage's samplers and texture.
        device_.Record(pass == 0 ? (i == 0 ? 13 : 12) : pass == 1 ? 11 : 9);
        // Rebuilt for every pass, because the half-texel shift below changes it in place. At the
        // 80-wide level that shift is 0.5 / 80 = 0.00625.
        HostQuad level{{{0, 0, 0, 0}, {640, 0, 1, 0}, {0, 480, 0, 1}, {640, 480, 1, 1}}};
        for (auto& v : level.v) {
          v[2] += 0.5f / float(widths[i]);
          v[3] += 0.5f / float(heights[i]);
        }
        device_.Constant(0, 5, 1.0f / float(widths[i]), 1.0f / float(heights[i]), 0, 0);
        // With the closing record each pass adds three calls to its count above: 97 for the nine
        // passes plus 27 makes 124.
        device_.Draw(&level, 3 * 16);
        device_.Record();
      }
    }
  }

  // Moves the pivot to the origin, rotates by the settings angle and then places the result at the
  // centre of the 1280 by 720 target plus the offset. Scene's pivot of 320, 240 therefore lands on
  // 640, 360.
  void Transform(float pivot_x, float pivot_y, float offset_x, float offset_y) {
    HostMatrix m{{1, 0, 0, -pivot_x, 0, 1, 0, -pivot_y, 0, 0, 1, 0, 0, 0, 0, 1}};
    const float c = float(std::cos(double(settings_.angle))), s = float(std::sin(double(settings_.angle)));
    for (int j = 0; j < 4; ++j) {
      // Both old rows are saved first, since each new row is computed from the two of them.
      const float r0 = m.m[j], r1 = m.m[4 + j];
      m.m[j] = FusedMulAdd(r1, -s, r0 * c);
      m.m[4 + j] = FusedMulAdd(r0, s, r1 * c);
    }
    m.m[3] = offset_x + FusedMulAdd(1280.0f, 0.5f, m.m[3]);
    m.m[7] = offset_y + FusedMulAdd(720.0f, 0.5f, m.m[7]);
    const HostMatrix p = Projection(1280, 720);
    HostMatrix product{};
    for (int i = 0; i < 4; ++i) {
      for (int j = 0; j < 4; ++j) {
        float t = p.m[4 * i + 1] * m.m[4 + j];
        t = FusedMulAdd(m.m[8 + j], p.m[4 * i + 2], t);
        t = FusedMulAdd(m.m[j], p.m[4 * i], t);
        // The model matrix's last row is 0, 0, 0, 1, so the projection's fourth column contributes
        // only to the translation column.
        product.m[4 * i + j] = j == 3 ? t + p.m[4 * i + 3] : t;
      }
    }
    Upload(product);
  }

  void Scene(HostQuad& quad) {
    device_.Record(5);  // blend, target, viewport, rectangle, scissor
    Transform(320, 240, layer_.offset_x, layer_.offset_y);
    // Pushes the corners outward by 4 pixels while fade_in is 0. The sign test tells the sides
    // apart: x = 0 goes to -4 and x = 640 to 644, rounded to whole pixels.
    const float k = 4.0f * (1.0f - layer_.fade_in);
    for (auto& v : quad.v) {
      v[0] = std::nearbyint(FusedMulAdd(layer_.margin_x + k, v[0] > 0 ? 1.0f : -1.0f, v[0]));
      v[1] = std::nearbyint(FusedMulAdd(layer_.margin_y + k, v[1] > 0 ? 1.0f : -1.0f, v[1]));
      // Any positive coordinate becomes 1, which also replaces the 0.9375 used for the capture.
      v[2] = v[2] > 0 ? 1.0f : 0.0f;
      v[3] = v[3] > 0 ? 1.0f : 0.0f;
    }
    device_.Constant(1, 2, layer_.tint[0], layer_.tint[1], layer_.tint[2], layer_.tint[3]);
    device_.Record(11);  // blend, stage, shaders, filters
    device_.Draw(&quad, 4 * 16);
  }

  void Composite(HostQuad& quad) {
    device_.Record(4);  // blends, shaders
    device_.Constant(1, 2, layer_.tint[0], layer_.tint[1], layer_.tint[2], layer_.tint[3]);
    device_.Record(18);  // three stages
    for (auto& v : quad.v) {
      v[2] = v[2] > 0 ? 1.0f : 0.0f;
      v[3] = v[3] > 0 ? 1.0f : 0.0f;
    }
    device_.Draw(&quad, 4 * 16);
  }

  void Pattern(HostQuad& quad) {
    device_.Record(9);  // the composite's textures, blends, shaders, stage
    const float grey = FusedMulAdd(-settings_.pattern_strength, layer_.fade_in, 1.0f);
    device_.Constant(1, 2, grey, grey, grey, 1.0f);
    device_.fetch[0] &= ~0xFC00u;
    device_.fetch[3] = (device_.fetch[3] & ~(3u << 23)) | 2u << 23;
    // Repeats the pattern by pixel size: the enlarged quad spans 648 by 488, giving 648 / 8 = 81
    // and 488 / 4 = 122 repeats.
    const float u_max = (quad.v[1][0] - quad.v[0][0]) / 8, v_max = (quad.v[2][1] - quad.v[0][1]) / 4;
    for (auto& v : quad.v) {
      v[2] = v[2] > 0 ? u_max : 0.0f;
      v[3] = v[3] > 0 ? v_max : 0.0f;
    }
    device_.Draw(&quad, 4 * 16);
  }

  void Border(const HostQuad& quad) {
    device_.Record(4);  // blend, texture, shaders
    const float s = float(std::sin(double(0.1f * layer_.phase)));
    const float v = FusedMulAdd(s, 0.25f, 0.5f);
    device_.Constant(1, 2, v, v, v, 1.0f);
    float vertices[16];
    // Turns each corner into two points, one on either side of the edge. A left edge at -4 gives
    // -2 and -7, a right edge at 644 gives 645 and 639. Four corners with two pairs each fill the
    // 16 floats.
    for (int i = 0; i < 4; ++i) {
      const float x = quad.v[i][0], y = quad.v[i][1];
      vertices[4 * i] = x + (x > 0 ? 1.0f : 2.0f);
      vertices[4 * i + 1] = y + (y > 0 ? 1.0f : 2.0f);
      vertices[4 * i + 2] = x - (x > 0 ? 5.0f : 3.0f);
      vertices[4 * i + 3] = y - (y > 0 ? 5.0f : 3.0f);
    }
    device_.Draw(vertices, sizeof(vertices));
  }

  void Windows() {
    device_.Record(2);  // blend and tint reset, blend
    // The current slot is filled before the loop because a window with delay 0 reads it in this
    // same frame.
    const uint32_t s = layer_.history_index;
    for (int j = 0; j < 2; ++j) {
      layer_.vertical[s][j] = settings_.history_y[j];
      layer_.horizontal[s][j] = settings_.history_x[j];
    }
    for (uint32_t i = 0; i < 4; ++i) {
      const HostWindowSettings& config = settings_.windows[i];
      HostWindow& w = layer_.windows[i];
      // The table holds seven rectangles, so a mode of 7 or more falls back to 0 and cannot index
      // past its end.
      const int32_t mode = config.mode >= 7 ? 0 : config.mode;
      // Moves a quarter of the remaining way each frame, towards 0 for an active mode and towards
      // 1 otherwise: 1 becomes 0.75, then 0.5625.
      w.fade = mode > 0 ? FusedMulAdd(-w.fade, 0.25f, w.fade) : FusedMulAdd(1.0f - w.fade, 0.25f, w.fade);
      if (mode <= 0 && w.fade < 0.99f) continue;
      // Adding kHistory keeps the result in the ring when the delay reaches back past slot 0:
      // index 1 with delay 15 gives 77.
      const uint32_t slot = (layer_.history_index - config.delay + kHistory) % kHistory;
      const float* r = &rectangles_[4 * (mode > 0 ? mode : 0)];
      float tu = r[0], tv = r[1], tw = r[2], th = r[3];
      if (mode == 1) {
        const float radius = 40.0f, size = radius * 2.0f;
        float cy = 240.0f, cx = 320.0f;
        // A negative y marks a missing point and restarts the count. The window stays centred on
        // 320, 240 for 90 frames with a point present and moves to the point from the next one on.
        const int32_t y = layer_.vertical[slot][0];
        if (y < 0) {
          w.follow = 0;
        } else if (w.follow < 90) {
          w.follow++;
        } else {
          cy = float(y);
          cx = float(layer_.horizontal[slot][0]);
        }
        // Keeps the square inside the 640 by 480 image: the centre stays at least 40 from each
        // edge. The point at 400, 300 passes unchanged and gives tu = 360 / 640 = 0.5625.
        cy = radius > cy ? radius : cy > 480 - radius ? 480 - radius : cy;
        cx = radius > cx ? radius : cx > 640 - radius ? 640 - radius : cx;
        tu = (cx - radius) * (1.0f / 640);
        tv = (cy - radius) * (1.0f / 480);
        tw = th = size;
      } else if (mode > 0) {
        // Counts as fully followed, so a later switch to mode 1 uses the tracked point at once.
        w.follow = 90;
        // Measures the rectangle's horizontal position from the right edge. Mode 2 reads 90, 100,
        // 110, 120, so tu = 1 - 200 / 640 = 0.6875.
        tu = FusedMulAdd(-(r[0] + r[2]), 1.0f / 640, 1.0f);
        tv = r[1] * (1.0f / 480);
      }
      // Keeps three quarters of the old value and adds a quarter of the target. From 0 towards 80
      // the height goes 20, 35, 46.25, so the vertices change from run to run until the easing
      // settles.
      w.h = FusedMulAdd(w.h, 0.75f, th * 0.25f);
      w.w = FusedMulAdd(w.w, 0.75f, tw * 0.25f);
      w.u = FusedMulAdd(w.u, 0.75f, tu * 0.25f);
      w.v = FusedMulAdd(w.v, 0.75f, tv * 0.25f);
      const float pw = std::nearbyint(w.w * w.scale), ph = std::nearbyint(w.h * w.scale);
      const float uf = FusedMulAdd(w.w, 1.0f / 640, w.u), vf = FusedMulAdd(w.h, 1.0f / 480, w.v);
      // Uploads the matrix before the alpha test, so even a window that is then skipped costs one
      // device call. Border below draws in the same window coordinates and relies on this matrix
      // still being set.
      Transform(pw * 0.5f, ph * 0.5f, w.x, w.y);
      HostQuad window{{{0, 0, w.u, w.v}, {pw, 0, uf, w.v}, {0, ph, w.u, vf}, {pw, ph, uf, vf}}};
      const float alpha = FusedMulAdd(-w.fade, 1.0f, layer_.tint[3]);
      // Written as a negation so that a NaN alpha is skipped as well.
      if (!(alpha > 0)) continue;
      device_.Constant(1, 2, layer_.tint[0], layer_.tint[1], layer_.tint[2], alpha);
      layer_.history_filter[slot] = config.smoothing ? 1 : 0;
      device_.Record(8);  // shaders, the history stage
      device_.Draw(&window, 4 * 16);
      if (config.border && mode > 0) {
        Border(window);
        device_.Record();
      }
    }
  }

  HostSettings settings_;
  HostLayer layer_;
  HostDevice device_;
  float rectangles_[28];
};

// Whether both sides' first chains make as many device calls and draw the
// same vertices; decided once, before either side is timed.
bool SidesAgree() {
  static const bool agree = [] {
    const Recorded guest = g_guest, host = g_host;
    xrt::testkit::TheSide<GuestChain>().Run();
    xrt::testkit::TheSide<HostChain>().Run();
    return g_guest.calls - guest.calls == g_host.calls - host.calls &&
           g_guest.checksum - guest.checksum == g_host.checksum - host.checksum;
  }();
  return agree;
}
constexpr const char* kDisagreement = "the guest and the host chains make different device calls or vertices";

void BM_GuestScreenEffects(benchmark::State& state) {
  if (!xrt::testkit::SidesAgreeOrSkip(state, SidesAgree(), kDisagreement)) return;
  GuestChain& chain = xrt::testkit::TheSide<GuestChain>();
  // Taken after the agreement check, so the calls made there stay out of the average reported
  // below.
  const uint64_t calls = g_guest.calls;
  for (auto _ : state) {
    chain.Run();
    benchmark::DoNotOptimize(g_guest.checksum);
  }
  state.counters["device_calls"] = double(g_guest.calls - calls) / double(state.iterations());
}
BENCHMARK(BM_GuestScreenEffects);

void BM_HostScreenEffects(benchmark::State& state) {
  if (!xrt::testkit::SidesAgreeOrSkip(state, SidesAgree(), kDisagreement)) return;
  HostChain& chain = xrt::testkit::TheSide<HostChain>();
  const uint64_t calls = g_host.calls;
  for (auto _ : state) {
    chain.Run();
    benchmark::DoNotOptimize(g_host.checksum);
    // Forces the constant, fetch and layer writes to be treated as visible, so the compiler cannot
    // discard them between iterations.
    benchmark::ClobberMemory();
  }
  // Average calls per chain. With these settings the host makes 282: 10 in Run itself, 14 for the
  // capture, 124 glow, 19 scene, 24 composite, 11 pattern, 6 border and 74 for the windows.
  state.counters["device_calls"] = double(g_host.calls - calls) / double(state.iterations());
}
BENCHMARK(BM_HostScreenEffects);
ORVANE_BENCH_RATIO("one screen-effect chain, guest code against host code", "BM_GuestScreenEffects",
                   "BM_HostScreenEffects", 3);

}  // namespace
}  // namespace orvane::main_image
