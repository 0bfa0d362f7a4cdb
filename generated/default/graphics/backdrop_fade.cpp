#include "generated/default/graphics/backdrop_fade.h"

#include "generated/default/crt_calls.h"
#include "generated/default/frontend/front_end_services.h"
#include "generated/default/graphics/device_helpers.h"
#include "generated/default/graphics/device_record.h"
#include "generated/default/graphics/device_states.h"
#include "generated/default/graphics/draw_context.h"
#include "generated/default/graphics/screen_effect_settings.h"
#include "generated/default/graphics/image_constants.h"
#include "generated/default/graphics/screen_effect_kinds.h"
#include "generated/default/text/guest_string.h"
#include "xrt/kit/graphics_records.h"
#include "xrt/kit/numeric.h"

namespace orvane::main_image {
namespace {

constexpr int32_t kStartDeferring = -1;
constexpr int32_t kEndDeferring = 0;
constexpr uint32_t kFileNameSize = 32;
constexpr uint32_t kHeaderSize = 128;
constexpr uint32_t kBackdropReadLimit = 0x400000;
constexpr uint32_t kSlotBackdrop = 17;
constexpr uint32_t kWindowCount = 4;
// The texture creation: the picture's own size without rounding, one level,
// 32-bit X8R8G8B8, the library's default filters.
constexpr uint32_t kBackdropFormat = 0x28280186;

// The eased values start again from their targets.
void SnapViewValues(gp<ScreenSettings> s) {
  s->angle_b_now = s->angle_b.get();
  s->aspect_b_now = s->aspect_b.get();
}

void FreeLoadBuffer(GuestContext& c, gp<BackdropFade> fade) {
  GuestDelete(c, fade->load_buffer.get());
  fade->load_buffer = 0;
}

// Slot 0 gives its texture up and takes slot 1's picture.
void PromoteSlot1(GuestContext& c, gp<BackdropFade> fade) {
  if (const uint32_t texture = fade->texture[0].get()) {
    c.Call(sym::D3DResource_Release, texture);
    fade->texture[0] = 0;
  }
  fade->value[0] = fade->value[1].get();
  fade->number[0] = fade->number[1].get();
  fade->texture[0] = fade->texture[1].get();
}

// The periodic value is brought within the window round its target by whole
// periods; a value so large that a period no longer moves it stays.
void WrapPeriodic(GuestContext& c, gp<ScreenSettings> s) {
  const float period = ImageFloat(c, sym::BackdropPeriod);
  const float target = s->angle_b;
  while (s->angle_b_now - target > ImageFloat(c, sym::BackdropPeriodicWindowHigh)) {
    const float moved = s->angle_b_now - period;
    if (moved == s->angle_b_now.get()) break;
    s->angle_b_now = moved;
  }
  while (s->angle_b_now - target < ImageFloat(c, sym::BackdropPeriodicWindowLow)) {
    const float moved = s->angle_b_now + period;
    if (moved == s->angle_b_now.get()) break;
    s->angle_b_now = moved;
  }
}

void EaseViewValues(GuestContext& c, gp<ScreenSettings> s) {
  WrapPeriodic(c, s);
  const float rate = ImageFloat(c, sym::BackdropViewEaseRate);
  const float periodic = s->angle_b_now - rate * (s->angle_b_now - s->angle_b);
  const float plain = s->aspect_b_now - rate * (s->aspect_b_now - s->aspect_b);
  s->angle_b_now = periodic;
  s->aspect_b_now = plain;
  *c.Data<be<float>>(sym::BackdropPlainValue) = plain;
  *c.Data<be<float>>(sym::BackdropPeriodicValue) = periodic - ImageFloat(c, sym::BackdropPeriodicOffset);
}

void SetRenderStateOff(GuestContext& c, CodeSymbol setter) { c.Call(setter, DrawingDevice(c), uint32_t{0}); }

void PrepareDevice(GuestContext& c) {
  c.Call(sym::D3DDevice_SetRenderTarget, DrawingDevice(c), uint32_t{0},
         TheDrawContext(c)->draw_target.get()->render_target.get());
  c.Call(sym::D3DDevice_SetShaderGPRAllocation, DrawingDevice(c), uint32_t{0}, uint32_t{16}, uint32_t{112});
  for (const CodeSymbol setter :
       {sym::D3DDevice_SetRenderState_ZEnable, sym::D3DDevice_SetRenderState_ZWriteEnable,
        sym::D3DDevice_SetRenderState_StencilEnable, sym::D3DDevice_SetRenderState_AlphaTestEnable,
        sym::D3DDevice_SetRenderState_HiZWriteEnable, sym::D3DDevice_SetRenderState_HiZEnable,
        sym::D3DDevice_SetRenderState_HiStencilEnable, sym::D3DDevice_SetRenderState_HiStencilWriteEnable}) {
    SetRenderStateOff(c, setter);
  }
}

void AdvanceFlash(GuestContext& c, gp<BackdropFade> fade) {
  const float rate = ImageFloat(c, sym::BackdropFlashRate);
  if (fade->pending_number.get()) {
    fade->flash = fade->flash + rate * (ImageFloat(c, sym::BackdropFlashLevel) - fade->flash);
    return;
  }
  fade->flash = fade->flash - rate * fade->flash;
  fade->brightness =
      fade->brightness + ImageFloat(c, sym::BackdropBrightnessRate) * (fade->target_brightness - fade->brightness);
}

void SetTintGrey(GuestContext& c, float grey, float alpha) {
  SetPixelConstantValues(c, kTintRegister, grey, grey, grey, alpha);
}

// Slot 0 is drawn opaque; slot 1 is blended over it by its fade, or, with
// slot 0 empty, fades in from black.
void SetSlotBlend(GuestContext& c, gp<BackdropFade> fade, uint32_t slot) {
  const float brightness = fade->brightness;
  const float flash = fade->flash;
  if (slot == 0) {
    SetBlendControl(c, kBlendOpaque);
    SetTintGrey(c, FusedMulAdd(brightness, fade->value[0], flash), ImageFloat(c, sym::OneFloat));
    return;
  }
  const float alpha = fade->value[1];
  SetBlendControl(c, kBlendSourceAlpha);
  SetTintGrey(c, flash + brightness, alpha);
  if (!fade->number[0].get()) {
    SetBlendControl(c, kBlendOpaque);
    SetTintGrey(c, alpha * (brightness + flash), alpha);
  }
}

// The picture's quad grows from the exact screen by the zoom amount while
// its fade is low; a screen that is not wide shows the picture cropped.
void DrawSlotQuad(GuestContext& c, gp<BackdropFade> fade, uint32_t slot) {
  const float zero = ImageFloat(c, sym::ZeroFloat);
  const float one = ImageFloat(c, sym::OneFloat);
  const bool wide = c.Data<be<uint32_t>>(sym::WideScreenFlag)->get() != 0;
  const float u_left = wide ? zero : ImageFloat(c, sym::BackdropCropU);
  const float inset = wide ? zero : ImageFloat(c, sym::BackdropCropInset);
  const float aspect = ImageFloat(c, wide ? sym::BackdropAspectFull : sym::BackdropAspectCropped);

  const float grow = (one - fade->value[slot]) * ImageFloat(c, sym::BackdropZoomAmount);
  const float grow_y = aspect * grow;
  const float w = ImageFloat(c, sym::ScreenWidth);
  const float h = ImageFloat(c, sym::ScreenHeight);
  const float left = inset - grow;
  const float right = (grow + w) - inset;
  const float top = -grow_y;
  const float bottom = h + grow_y;

  StackFrame frame(c.ctx, c.base, sizeof(ScreenQuad));
  const gp<ScreenQuad> quad = frame.Alloc<ScreenQuad>();
  SetQuadVertex(quad->vertex[0], left, top, u_left, zero);
  SetQuadVertex(quad->vertex[1], right, top, one, zero);
  SetQuadVertex(quad->vertex[2], left, bottom, u_left, one);
  SetQuadVertex(quad->vertex[3], right, bottom, one, one);
  c.Call(sym::CopyToLockedBuffer, kKindRectangle, c.Data<be<uint32_t>>(sym::PositionPairFormat)->get(), uint32_t{4},
         quad);
}

void DrawSlot(GuestContext& c, gp<BackdropFade> fade, uint32_t slot) {
  const float one = ImageFloat(c, sym::OneFloat);
  fade->value[slot] = fade->value[slot] + ImageFloat(c, sym::BackdropFadeRate) * (one - fade->value[slot]);
  SetSlotBlend(c, fade, slot);
  BindShaderSlot(c, kSlotBackdrop);
  c.Call(sym::D3DDevice_SetTexture, DrawingDevice(c), kSampler0, fade->texture[slot].get(), kSampler0Pending);
  DrawSlotQuad(c, fade, slot);
}

}  // namespace

void RequestBackdrop(GuestContext& c, int32_t image, int32_t level) {
  const gp<BackdropFade> fade = TheBackdropFade(c);
  const gp<ScreenSettings> s = StoredScreenEffectSettings(c);
  if (image == kStartDeferring) {
    fade->defer = 1;
    s->run_counter = 0;
    TheSaveData(c)->screen_settings.get()->record.run_word = 0;
    for (uint32_t i = 0; i < kWindowCount; ++i) s->items[i].counter = 0;
    SnapViewValues(s);
    return;
  }
  if (image == kEndDeferring) {
    fade->defer = 0;
    SnapViewValues(s);
    image = static_cast<int32_t>(fade->deferred_number.get());
    level = static_cast<int32_t>(fade->deferred_mode.get());
  } else if (fade->defer) {
    fade->deferred_number = static_cast<uint32_t>(image);
    fade->deferred_mode = static_cast<uint32_t>(level);
    return;
  }

  fade->target_brightness = static_cast<float>(level) * ImageFloat(c, sym::BackdropLevelScale);
  const uint32_t wanted = static_cast<uint32_t>(image);
  if (const uint32_t loading = fade->pending_number.get()) {
    // The newest request wins: it waits for the load in flight.
    if (loading != wanted) fade->queued_number = wanted;
    return;
  }
  const uint32_t current = fade->number[1].get() ? fade->number[1].get() : fade->number[0].get();
  if (current == wanted) return;
  // Ending a deferral that remembered nothing replays picture 0, which is no
  // picture: reading it would leave a texture in a slot that counts as empty.
  // The brightness target is set as for any replay; only the read is left out.
  if (wanted == 0) return;
  StartBackdropLoad(c, fade, wanted);
}

void StartBackdropLoad(GuestContext& c, gp<BackdropFade> fade, uint32_t image) {
  fade->pending_number = image;
  StackFrame frame(c.ctx, c.base, kFileNameSize + sizeof(GuestString));
  const gp<uint8_t> name = frame.Alloc<uint8_t>(kFileNameSize);
  c.Call(sym::FormatString32, name, c.Address(sym::BackdropFileNameFormat), image);
  const gp<GuestString> path = frame.Alloc<GuestString>();
  MakeEmpty(path);
  AssignText(c, path, name.address());

  fade->load_buffer = 0;
  // The read also reports the file's size and its end, so that the accept
  // step never reads a short file past its end.
  const gp<BackdropLoadReport> report = c.Data<BackdropLoadReport>(sym::BackdropLoadReport);
  report->size = 0;
  report->done = 0;
  c.Call(sym::FileRequestQueue_Submit, FrontEndServiceHub(c)->file_queue.get(), path,
         fade.address() + uint32_t(offsetof(BackdropFade, load_buffer)),
         report.address() + uint32_t(offsetof(BackdropLoadReport, size)), uint32_t{0},
         report.address() + uint32_t(offsetof(BackdropLoadReport, done)), kBackdropReadLimit);
}

void AcceptLoadedBackdrop(GuestContext& c, gp<BackdropFade> fade) {
  const uint32_t buffer = fade->load_buffer;
  if (!buffer) return;
  const gp<BackdropLoadReport> report = c.Data<BackdropLoadReport>(sym::BackdropLoadReport);
  // The loader writes the size after the buffer word: wait for its done byte.
  if (!report->done) return;

  if (const uint32_t queued = fade->queued_number.get()) {
    FreeLoadBuffer(c, fade);
    StartBackdropLoad(c, fade, queued);
    fade->queued_number = 0;
    return;
  }
  // A file too short for the header and the picture is not read past its
  // end: the picture is dropped and no load is in flight any more.
  if (report->size.get() < kBackdropFileSize) {
    FreeLoadBuffer(c, fade);
    fade->pending_number = 0;
    return;
  }

  if (fade->number[1].get()) PromoteSlot1(c, fade);
  fade->number[1] = fade->pending_number.get();
  fade->pending_number = 0;
  fade->value[1] = 0.0f;

  // The files are stored without a valid header: the template and the
  // header word's bias restore it.
  c.Call(sym::memcpy, buffer, c.Address(sym::BackdropHeaderTemplate), kHeaderSize);
  const gp<be<uint32_t>> first(buffer);
  *first = first->get() + c.Data<be<uint32_t>>(sym::BackdropHeaderBias)->get();

  // Slot 1's word may still name the texture just promoted to slot 0: a
  // creation that fails must leave slot 1 without a texture, not with that
  // one a second time.
  fade->texture[1] = 0;
  c.Call(sym::D3DXCreateTextureFromFileInMemoryEx, DrawingDevice(c), buffer, kBackdropFileSize,
         xrt::kit::kTextureSizeFromFile, xrt::kit::kTextureSizeFromFile, uint32_t{1}, uint32_t{0}, kBackdropFormat,
         uint32_t{0}, kDefaultFilter, kDefaultFilter, uint32_t{0}, uint32_t{0}, uint32_t{0},
         fade.address() + uint32_t(offsetof(BackdropFade, texture)) + 4);
  FreeLoadBuffer(c, fade);
}

void DrawBackdrop(GuestContext& c) {
  const gp<BackdropFade> fade = TheBackdropFade(c);
  const gp<ScreenSettings> s = StoredScreenEffectSettings(c);
  EaseViewValues(c, s);

  PrepareDevice(c);
  uint8_t& absent = *c.Data<uint8_t>(sym::SpriteBatchClearFlag);
  if (fade->number[0].get() || fade->number[1].get()) absent = 0;
  c.Call(sym::D3DDevice_SetVertexDeclaration, DrawingDevice(c), uint32_t{0});
  AcceptLoadedBackdrop(c, fade);
  if (!s->flag_b.get()) {
    absent = 1;
    return;
  }

  ResetBlendAndTint(c);
  SetSampler0Address(c, kAddressClampToEdge);
  SetMipFilterByIndex(c, kSampler0, 1);
  SetSampler0Filters(c, kFilterLinear);
  UploadProjection(c, ImageFloat(c, sym::ScreenWidth), ImageFloat(c, sym::ScreenHeight));
  AdvanceFlash(c, fade);
  for (uint32_t slot = 0; slot < 2; ++slot) {
    if (fade->number[slot].get()) DrawSlot(c, fade, slot);
  }

  // A fade that is no number never promotes.
  if (fade->value[1] > ImageFloat(c, sym::BackdropPromotionThreshold)) {
    PromoteSlot1(c, fade);
    fade->value[1] = 0.0f;
    fade->number[1] = 0;
    fade->texture[1] = 0;
  }
}

XRT_GUEST_ROUTINE(sym::RequestBackdrop, RequestBackdrop);
XRT_GUEST_ROUTINE(sym::StartBackdropLoad, StartBackdropLoad);
XRT_GUEST_ROUTINE(sym::AcceptLoadedBackdrop, AcceptLoadedBackdrop);
XRT_GUEST_ROUTINE(sym::DrawBackdrop, DrawBackdrop);

}  // namespace orvane::main_image
