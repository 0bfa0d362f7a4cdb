/*
 * Decodes the game's two clear calls and applies each clear twice: queued for the renderer when
 * that is ready, and then recorded in the guest device record. The record side clips the rectangle
 * to the viewport and, if enabled, the scissor, and an empty result leaves the record untouched.
 * Otherwise it first consumes the register masks and only then marks dirty bits, because the
 * reverse order would wipe fresh marks. Per-target bookkeeping comes last and compares the clipped
 * area with the tile rectangles.
 */
#include "src/pavik_engine/gpu/d3d/hooks/device/clear_hooks.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "src/pavik_engine/gpu/backend/queued/queued_operations.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/device_bits.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/setter_helpers.h"
#include "src/pavik_engine/gpu/d3d/hooks/hook_arguments.h"
#include "src/pavik_engine/gpu/guest/guest_memory.h"
#include "src/pavik_engine/gpu/guest/render_link.h"
#include "xrt/kit/numeric.h"

namespace pavik::gpu {

using namespace device_bits;

namespace {

using xrt::kit::AddWrap;

// A guest rectangle: four big-endian signed words.
ClearRect ReadRect(uint32_t address) {
  auto edge = [&](uint32_t i) { return static_cast<int32_t>(ReadGuestWord(address + 4 * i)); };
  return {edge(0), edge(1), edge(2), edge(3)};
}

// Takes bits 16 to 19 of the word at surface + 28; a null surface is not read and gives 0.
uint32_t TargetFormatCode(uint32_t surface) {
  return surface != 0 ? Field(ReadGuestWord(surface + 28), 16, 19) : 0;
}

}  // namespace

// The OR puts the channel in the low mantissa bits, giving 1 + c/2^23, and the multiply-subtract
// scales that to about c/255: 0 gives 0.0 and 255 rounds to exactly 1.0. It is fused because a
// separately rounded product would keep only multiples of 1/256.
float ClearChannel(uint32_t channel) {
  const float f = std::bit_cast<float>(0x3F800000u | (channel & 0xFF));
  return std::fmaf(f, 32896.50390625f, -32896.50390625f);
}

void MarkTargetDirty(GuestDeviceState& d) {
  MarkDirty(d, 2, Bit(3) | Bit(11) | Bit(56) | Bit(57));
  MarkDirty(d, 3, Bit(31));
  MarkDirty(d, 4, Bit(36));
}

void ConsumeRegisterMasks(GuestDeviceState& d) {
  // Keeps only these two ranges of mask 2, whereas masks 3 and 4 lose just the ranges named.
  d.dirty[2] = d.dirty[2] & (Bits(17, 20) | Bits(58, 63));
  d.dirty[3] = d.dirty[3] & ~Bits(34, 54);
  d.dirty[4] = d.dirty[4] & ~Bits(0, 37);
}

void DeviceNoteResolveTarget(GuestDeviceRef device, uint32_t flags, int32_t target, int32_t x1,
                             int32_t y1, int32_t x2, int32_t y2) {
  if (!device) return;
  GuestDeviceState& d = *device.host;
  const uint32_t format =
      target >= 0 && target < 4 ? TargetFormatCode(d.render_targets[target]) : 0;
  if (flags & 0x20) MarkDirty(d, 2, Bit(28));
  if ((flags & 0x30) == 0 && format != 5 && format != 7 && format != 15) {
    // The minimum area depends on the sample field: 80x16 for 0, 80x8 for 1 and 40x8 for 2 or 3.
    const uint32_t samples = Field(d.surface_info, 16, 17);
    if (x2 - x1 >= (samples >= 2 ? 40 : 80) && y2 - y1 >= (samples == 0 ? 16 : 8)) {
      MarkDirty(d, 2, Bit(8) | Bit(28) | Bit(55));
    }
  }
  const bool default_size = (d.target_flags & 0x10) != 0;
  const bool compare = (d.target_flags & 0x20) != 0;
  // The tile test below is reached only with bit 0x10 set, or with bit 0x20 set while the default
  // target conditions hold; otherwise the target is marked without looking at tiles.
  if (!default_size && (!compare || !setter_helpers::DefaultTargetConditions(d))) {
    MarkTargetDirty(d);
    return;
  }
  uint32_t tiles = d.predication_state;
  // Each tile rectangle has two bits in the state. This drops the low bit of pairs 0 to 14, so a
  // tile with only that bit set no longer counts: 0x5 becomes 0, while 0xA stays.
  if ((d.target_format_flags & 0x20) && (d.target_flags & 0x40) && (tiles & 0x15555555u)) {
    if (flags & 0x30) MarkTargetDirty(d);
    tiles &= 0xEAAAAAAAu;
  }
  // The tile mask covers the first 16 rectangles.
  const uint32_t count = std::min<uint32_t>(d.tile_rect_count, 16);
  for (uint32_t i = 0; i < count; ++i) {
    const be<int32_t>* r = d.tile_rects[i];
    // Edges are half-open, so rectangles that merely touch do not overlap.
    const bool overlaps = std::max<int32_t>(r[0], x1) < std::min<int32_t>(r[2], x2) &&
                          std::max<int32_t>(r[1], y1) < std::min<int32_t>(r[3], y2);
    if (overlaps && (tiles >> (2 * i) & 3) != 0) MarkTargetDirty(d);
  }
}

void DeviceClear(GuestDeviceRef device, uint32_t flags, const ClearRect* rect) {
  if (!device) return;
  GuestDeviceState& d = *device.host;
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  if (rect) {
    x1 = rect->x1;
    y1 = rect->y1;
    x2 = rect->x2;
    y2 = rect->y2;
  } else {
    // Without a rectangle the whole target is cleared, sized by target 0 or, failing that, by the
    // depth surface.
    const uint32_t surface =
        d.render_targets[0] != 0 ? d.render_targets[0].get() : d.depth_surface.get();
    if (surface == 0) return;
    if (setter_helpers::DefaultTargetConditions(d)) {
      x2 = static_cast<int32_t>(d.default_width.get());
      y2 = static_cast<int32_t>(d.default_height.get());
    } else {
      // Width - 1 sits in bits 18 to 31 and height - 1 in bits 3 to 17: 0x13FC1678 gives 1279 + 1
      // = 1280 by 719 + 1 = 720.
      const uint32_t size = ReadGuestWord(surface + 36);
      x2 = static_cast<int32_t>((size >> 18) + 1);
      y2 = static_cast<int32_t>(((size >> 3) & 0x7FFF) + 1);
    }
  }
  // Flags 0x10 to 0x80 need a depth surface; a clear that asked for nothing else ends here.
  if (d.depth_surface == 0) {
    flags &= ~0xF0u;
    if (flags == 0) return;
  }
  const int32_t vx = xrt::kit::TruncateSaturate(d.viewport[0].get());
  const int32_t vy = xrt::kit::TruncateSaturate(d.viewport[1].get());
  const int32_t vw = xrt::kit::TruncateSaturate(d.viewport[2].get());
  const int32_t vh = xrt::kit::TruncateSaturate(d.viewport[3].get());
  x1 = std::max(x1, vx);
  y1 = std::max(y1, vy);
  x2 = std::min(AddWrap(vx, vw), x2);
  y2 = std::min(AddWrap(vy, vh), y2);
  if (d.saved_render_states[0] != 0) {
    x1 = std::max<int32_t>(x1, d.scissor[0]);
    y1 = std::max<int32_t>(y1, d.scissor[1]);
    x2 = std::min<int32_t>(x2, d.scissor[2]);
    y2 = std::min<int32_t>(y2, d.scissor[3]);
  }
  if (x2 <= x1 || y2 <= y1) return;
  ConsumeRegisterMasks(d);
  d.target_format_flags &= static_cast<uint8_t>(~0x01);
  MarkDirty(d, 4, Bit(19));
  MarkDirty(d, 2, Bit(5) | Bit(6) | Bit(7) | Bit(39) | Bit(40) | Bit(41) | Bit(44));
  MarkDirty(d, 3, Bit(35));
  MarkDirty(d, 2, Bit(19) | Bit(20));
  if (flags & 0xF) {
    MarkDirty(d, 2, Bit(9) | Bit(10) | Bit(37));
    // The high flag bits go only to the first selected and bound target: flags 0x33 with targets 0
    // and 1 bound passes 0x33, then 0x03.
    uint32_t target_flags = flags;
    for (int32_t t = 0; t < 4; ++t) {
      if (!(flags & (1u << t)) || d.render_targets[t] == 0) continue;
      DeviceNoteResolveTarget(device, target_flags, t, x1, y1, x2, y2);
      target_flags &= ~0xF0u;
    }
  } else {
    DeviceNoteResolveTarget(device, flags, -1, x1, y1, x2, y2);
  }
  d.device_flags |= 0x04;
  MarkDirty(d, 2, Bit(17));
}

void DeviceClearAll(uint32_t device, uint32_t flags, const ClearRect* rect, const float colour[4],
                    float depth, uint32_t stencil) {
  // The renderer gets the caller's rectangle and flags, not the clipped ones; the record is
  // updated even when no renderer is ready.
  if (RendererReady()) QueueClear(device, flags, rect, colour, depth, stencil);
  DeviceClear(GuestDeviceRef::FromGuest(device), flags, rect);
}

void D3DDevice_Clear_hook(PPCContext& ctx, uint8_t*) {
  const uint32_t count = Arg(ctx.r4);
  const uint32_t rects = Arg(ctx.r5);
  const uint32_t flags = Arg(ctx.r6);
  const uint32_t packed = Arg(ctx.r7);
  // ClearChannel masks to 8 bits, so shifting is enough to pick red, green, blue and alpha out of
  // the packed ARGB word.
  const float colour[4] = {ClearChannel(packed >> 16), ClearChannel(packed >> 8),
                           ClearChannel(packed), ClearChannel(packed >> 24)};
  const float depth = static_cast<float>(ctx.f1);
  const uint32_t stencil = Arg(ctx.r9);
  // A null list means one clear of the whole target, whatever the count; a non-null list with
  // count 0 clears nothing.
  if (rects == 0) {
    DeviceClearAll(Arg(ctx.r3), flags, nullptr, colour, depth, stencil);
    return;
  }
  for (uint32_t i = 0; i < count; ++i) {
    const ClearRect rect = ReadRect(rects + 16 * i);
    DeviceClearAll(Arg(ctx.r3), flags, &rect, colour, depth, stencil);
  }
}

void D3DDevice_ClearF_hook(PPCContext& ctx, uint8_t*) {
  const uint32_t rect_address = Arg(ctx.r5);
  const uint32_t colour_address = Arg(ctx.r6);
  ClearRect rect;
  // The rectangle stays unset for a null address, which is why null is passed on below instead of
  // its address.
  if (rect_address != 0) rect = ReadRect(rect_address);
  float colour[4] = {};
  if (colour_address != 0) {
    for (uint32_t i = 0; i < 4; ++i) {
      colour[i] = std::bit_cast<float>(ReadGuestWord(colour_address + 4 * i));
    }
  }
  DeviceClearAll(Arg(ctx.r3), Arg(ctx.r4), rect_address != 0 ? &rect : nullptr, colour,
                 static_cast<float>(ctx.f1), Arg(ctx.r8));
}

}  // namespace pavik::gpu
