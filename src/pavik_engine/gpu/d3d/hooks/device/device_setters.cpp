/*
 * Writes the game's render state into the device record, as register words plus the bindings and
 * saved values they derive from, with dirty masks noting changed groups. Binding render target 0,
 * or a depth surface without one, runs through SurfaceInfoReset to DeviceSetViewportValues, which
 * clips to the bound surface, and on to DeviceSetScissorRect, which reads the viewport back. So a
 * binding must be stored before the reset, and the viewport before the scissor. Buffers and
 * textures leaving a slot are stamped with the next fence. The Device functions do nothing for a
 * null device.
 */
#include "src/pavik_engine/gpu/d3d/hooks/device/device_setters.h"

#include <algorithm>
#include <bit>

#include "src/pavik_engine/gpu/d3d/hooks/device/device_bits.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/setter_helpers.h"
#include "src/pavik_engine/gpu/guest/guest_memory.h"
#include "xrt/kit/numeric.h"

namespace pavik::gpu {

using namespace device_bits;
using namespace setter_helpers;

namespace {

// These are byte offsets into the device record, as Word, SetWord and SetFloat take them;
// neighbouring words are 4 apart.
constexpr uint32_t kWindowScissorTopLeft = 10436;
constexpr uint32_t kWindowScissorBottomRight = 10440;
constexpr uint32_t kColorWriteMasks = 10460;
constexpr uint32_t kViewportTransform = 10504;
constexpr uint32_t kDepthSurfaceWord = 10560;
constexpr uint32_t kMultisampleWord = 10684;
constexpr uint32_t kSlotWords = 10392;

// There is no null test here: callers must have checked the object's address.
uint32_t ObjectWord(uint32_t object, uint32_t offset) { return ReadGuestWord(object + offset); }

using xrt::kit::AddWrap;

// Derives the multisample word from the sample field, then opens scissor and viewport to 65535.
// The viewport setter cuts that down to the bound surface, so a new target starts fully visible.
// The surface must already be stored in its slot.
void SurfaceInfoReset(GuestDeviceRef device, uint32_t info) {
  GuestDeviceState& d = *device.host;
  const uint32_t samples = Field(info, 16, 17);
  d.SetWord(kMultisampleWord, samples == 0 ? 0 : samples == 1 ? 0x00008001 : 0x0000C003);
  d.surface_info = info;
  MarkDirty(d, 2, Bit(57));
  MarkDirty(d, 4, Bit(36));
  d.scissor[0] = 0;
  d.scissor[1] = 0;
  d.scissor[2] = 65535;
  d.scissor[3] = 65535;
  DeviceSetViewportValues(device, 0, 0, 65535, 65535, 0, 1);
}

}  // namespace

namespace setter_helpers {

// Word 8 of the object receives the next fence, recording how far the GPU must get before the
// object is out of use. Call it while the old binding's address is still known.
void FenceStamp(const GuestDeviceState& d, uint32_t object) {
  const uint32_t fence = d.next_fence;
  if (object != 0 && fence != 0) WriteGuestWord(object + 8, fence);
}

// Flag 0x10 decides yes outright, and without 0x20 the answer is no. Otherwise the four render
// targets and, as fifth entry, the depth surface must each be empty or equal to its default.
bool DefaultTargetConditions(const GuestDeviceState& d) {
  if (d.target_flags & 0x10) return true;
  if (!(d.target_flags & 0x20)) return false;
  for (uint32_t k = 0; k < 5; ++k) {
    const uint32_t bound = k < 4 ? d.render_targets[k].get() : d.depth_surface.get();
    if (bound != 0 && bound != d.default_targets[k]) return false;
  }
  return true;
}

// Target 0 has its word at 10372, while targets 1 to 3 follow at 10380, 10384 and 10388; 10376 is
// not a colour word.
uint32_t ColorInfoOffset(uint32_t target) { return target == 0 ? 10372 : 10376 + 4 * target; }

// Gives 56 for target 0 and 54, 53, 52 for targets 1 to 3. The skipped bit 55 is the one
// DeviceSetDepthStencilSurface marks.
unsigned ColorInfoDirtyBit(uint32_t target) { return target == 0 ? 56 : 55 - target; }

// Switches a format between paired codes and tells whether the word changed. With value 1, format
// 2 becomes 10 and 3 becomes 12; with value 0, 10 becomes 2, 12 becomes 3 and 8 becomes 1. Other
// formats, and those whose top bit already equals value, are left alone.
bool RewriteTargetFormat(GuestDeviceState& d, uint32_t target, uint32_t value) {
  const uint32_t offset = ColorInfoOffset(target);
  const uint32_t word = d.Word(offset);
  const uint32_t f = Field(word, 16, 19);
  const bool rewritable = f == 2 || f == 3 || f == 8 || f == 10 || f == 12;
  if (!rewritable || value == Field(word, 19, 19)) return false;
  const uint32_t field = ((((f << 17) + 0x60000) & (value * 0xF0000)) |
                          (((value - 1) & ((f >> 1) + 13)) << 16)) >>
                         16;
  const uint32_t rewritten = WithField(word, 16, 19, field & 0xF);
  d.SetWord(offset, rewritten);
  return rewritten != word;
}

}  // namespace setter_helpers

// Recomputes bit 0 of target_flags from the current bindings and predication, so it has to run
// after those have been stored.
void UpdateRenderTargetSizeFlag(GuestDeviceRef device) {
  if (!device) return;
  GuestDeviceState& d = *device.host;
  bool flag = false;
  if (d.predication_on != 0 || (d.target_flags & 0x0C) || d.default_target_block != 0) {
    flag = false;
  } else {
    flag = DefaultTargetConditions(d);
  }
  d.target_flags = static_cast<uint8_t>((d.target_flags & ~1) | (flag ? 1 : 0));
}

void DeviceSetViewportValues(GuestDeviceRef device, float x, float y, float width, float height,
                             float min_z, float max_z) {
  if (!device) return;
  GuestDeviceState& d = *device.host;
  const uint32_t surface = d.render_targets[0] != 0 ? d.render_targets[0].get() : d.depth_surface.get();
  // With neither a colour nor a depth surface there is no size to clip against, so the old
  // viewport stays.
  if (surface == 0) return;
  int32_t limit_width;
  int32_t limit_height;
  if (DefaultTargetConditions(d)) {
    limit_width = static_cast<int32_t>(d.default_width.get());
    limit_height = static_cast<int32_t>(d.default_height.get());
  } else {
    const uint32_t size = ObjectWord(surface, 36);
    // The size word stores width and height less one, hence the added 1.
    limit_width = static_cast<int32_t>(Field(size, 18, 31) + 1);
    limit_height = static_cast<int32_t>(Field(size, 3, 17) + 1);
  }
  const int32_t vx = xrt::kit::TruncateSaturate(x);
  const int32_t vy = xrt::kit::TruncateSaturate(y);
  const int32_t vw = xrt::kit::TruncateSaturate(width);
  const int32_t vh = xrt::kit::TruncateSaturate(height);
  // The far edge is clipped, then the origin is taken off again: x 100 and width 65535 on a 1280
  // wide target give min(1280, 65635) - 100 = 1180. An origin beyond either edge makes the result
  // negative, and then both extents become 0.
  int32_t e = AddWrap(std::min(limit_width, AddWrap(vx, vw)), -vx);
  int32_t f = AddWrap(std::min(limit_height, AddWrap(vy, vh)), -vy);
  if (e < 0 || f < 0) e = f = 0;
  d.viewport[0] = x;
  d.viewport[1] = y;
  d.viewport[2] = static_cast<float>(e);
  d.viewport[3] = static_cast<float>(f);
  d.viewport_z[0] = min_z;
  d.viewport_z[1] = max_z;
  d.viewport_word = 0;
  // Passing the stored scissor in again clips it anew to the viewport just written.
  DeviceSetScissorRect(device, d.scissor[0], d.scissor[1], d.scissor[2], d.scissor[3]);
  const float half_width = static_cast<float>(e) * 0.5f;
  const float half_height = static_cast<float>(f) * 0.5f;
  // The transform is scale and offset for each axis: width 1280 at x 0 gives 640 and 640. The y
  // scale is negative because clip space points up while target rows run down.
  d.SetFloat(kViewportTransform + 0, half_width);
  d.SetFloat(kViewportTransform + 4, half_width + x);
  d.SetFloat(kViewportTransform + 8, -half_height);
  d.SetFloat(kViewportTransform + 12, half_height + y);
  d.SetFloat(kViewportTransform + 16, max_z - min_z);
  d.SetFloat(kViewportTransform + 20, min_z);
  MarkDirty(d, 2, Bits(21, 26));
}

void DeviceSetViewport(GuestDeviceRef device, uint32_t viewport) {
  if (!device || viewport == 0) return;
  auto word = [&](uint32_t i) { return ReadGuestWord(viewport + 4 * i); };
  // The first four words of the record are integers to convert, the last two are already float
  // bits.
  DeviceSetViewportValues(device, static_cast<float>(word(0)), static_cast<float>(word(1)),
                          static_cast<float>(word(2)), static_cast<float>(word(3)),
                          std::bit_cast<float>(word(4)), std::bit_cast<float>(word(5)));
}

void DeviceSetScissorRect(GuestDeviceRef device, int32_t left, int32_t top, int32_t right,
                          int32_t bottom) {
  if (!device) return;
  GuestDeviceState& d = *device.host;
  const int32_t vx = xrt::kit::TruncateSaturate(d.viewport[0].get());
  const int32_t vy = xrt::kit::TruncateSaturate(d.viewport[1].get());
  const int32_t vw = xrt::kit::TruncateSaturate(d.viewport[2].get());
  const int32_t vh = xrt::kit::TruncateSaturate(d.viewport[3].get());
  const int32_t viewport_right = AddWrap(vx, vw);
  const int32_t viewport_bottom = AddWrap(vy, vh);
  // The edges are stored unclipped, so that a later, larger viewport can bring back what a smaller
  // one cut off.
  d.scissor[0] = left;
  d.scissor[1] = top;
  d.scissor[2] = right;
  d.scissor[3] = bottom;
  int32_t l = vx, t = vy, r = viewport_right, b = viewport_bottom;
  if (d.saved_render_states[0] != 0) {  // the scissor test is on
    l = std::max(left, vx);
    t = std::max(top, vy);
    r = std::min(right, viewport_right);
    b = std::min(bottom, viewport_bottom);
  }
  // Packs x into the low half and y into the high half, 15 bits each, and keeps bits 15 and 31 of
  // the old word. 1280 by 720 packs to 0x02D00500.
  auto corner = [](uint32_t old, int32_t cx, int32_t cy) {
    return (old & 0x80008000u) | (static_cast<uint32_t>(cx) & 0x7FFF) |
           ((static_cast<uint32_t>(cy) & 0x7FFF) << 16);
  };
  d.SetWord(kWindowScissorTopLeft, corner(d.Word(kWindowScissorTopLeft), l, t));
  d.SetWord(kWindowScissorBottomRight, corner(d.Word(kWindowScissorBottomRight), r, b));
}

void DeviceSetSurfaceInfo(GuestDeviceRef device, uint32_t parameters) {
  if (!device || parameters == 0) return;
  SurfaceInfoReset(device, ObjectWord(parameters, 24));
}

void DeviceSetRenderTarget(GuestDeviceRef device, uint32_t index, uint32_t surface) {
  if (!device || index >= kRenderTargetCount) return;
  GuestDeviceState& d = *device.host;
  d.render_targets[index] = surface;
  if (surface != 0) {
    d.SetWord(ColorInfoOffset(index), ObjectWord(surface, 28));
    MarkDirty(d, 2, Bit(ColorInfoDirtyBit(index)));
    // Loading the surface's own word has replaced the format, so the device's saved format choice
    // is applied again.
    if (RewriteTargetFormat(d, index, d.saved_target_formats[index])) {
      MarkDirty(d, 2, Bit(ColorInfoDirtyBit(index)));
    }
  }
  if (index == 0) {
    d.target_format_flags &= static_cast<uint8_t>(~0x08);
    if (surface != 0) {
      const uint32_t format_class = Field(ObjectWord(surface, 28), 16, 19);
      if (format_class == 5 || format_class == 7 || format_class == 15) {
        d.target_format_flags |= 0x08;
        MarkDirty(d, 2, Bit(20));
      }
      SurfaceInfoReset(device, ObjectWord(surface, 24));
    } else if (d.depth_surface != 0) {
      SurfaceInfoReset(device, ObjectWord(d.depth_surface, 24));
    }
    UpdateRenderTargetSizeFlag(device);
  }
  // An empty target gets write mask 0, while the saved mask stays untouched and returns with the
  // next surface.
  const uint32_t saved_mask = d.saved_render_states[1 + index] & 0xF;
  SetField(d, kColorWriteMasks, 4 * index, 4 * index + 3, surface != 0 ? saved_mask : 0);
  MarkDirty(d, 2, Bit(37));
}

void DeviceSetDepthStencilSurface(GuestDeviceRef device, uint32_t surface) {
  if (!device) return;
  GuestDeviceState& d = *device.host;
  d.depth_surface = surface;
  if (surface != 0) {
    // A bound render target 0 takes precedence, so the depth surface sets the surface information
    // only when that slot is empty.
    if (d.render_targets[0] == 0) SurfaceInfoReset(device, ObjectWord(surface, 24));
    d.depth_info = ObjectWord(surface, 28);
    const uint32_t depth_word = ObjectWord(surface, 32);
    d.SetWord(kDepthSurfaceWord, depth_word);
    d.shader_flags = static_cast<uint8_t>((d.shader_flags & ~0x20) | ((depth_word & 1) << 5));
    if ((d.target_format_flags & 0x20) && DefaultTargetConditions(d)) {
      // This must follow the reset above, which overwrites surface_info as a whole.
      d.surface_info = WithField(d.surface_info, 18, 31, d.default_surface_pitch & 0x3FFF);
    }
    MarkDirty(d, 2, Bit(8) | Bit(17) | Bit(55));
  } else {
    d.SetWord(kDepthSurfaceWord, d.Word(kDepthSurfaceWord) & ~0xFu);
    d.shader_flags &= static_cast<uint8_t>(~0x20);
    MarkDirty(d, 2, Bit(8));
  }
  UpdateRenderTargetSizeFlag(device);
  const bool bound = surface != 0;
  // Without a surface both control bits are forced to 0. The saved states keep the game's choice
  // for the next binding.
  SetField(d, kDepthStencilControl, 1, 1, bound ? d.saved_render_states[5] & 1 : 0);
  SetField(d, kDepthStencilControl, 0, 0, bound ? d.saved_render_states[6] & 1 : 0);
  MarkDirty(d, 2, Bit(11) | Bit(17));
}

void DeviceSetTexture(GuestDeviceRef device, uint32_t sampler, uint32_t texture) {
  if (!device || sampler >= kSamplerCount) return;
  GuestDeviceState& d = *device.host;
  if (texture != 0) {
    // The six fetch words mix texture and sampler state. The texture's fields are replaced, while
    // bits 10 to 21 of word 0, bit 11 of word 1 and bits 19 to 30 of word 3 keep what is there.
    be<uint32_t>* w = d.fetch_constants[sampler];
    const uint32_t sampler_bits0 = w[0] & static_cast<uint32_t>(Bits(10, 21));
    w[0] = (ObjectWord(texture, 28) & ~static_cast<uint32_t>(Bits(10, 21))) | sampler_bits0;
    const uint32_t old_bit11 = w[1] & 0x800;
    w[1] = (GpuPhysicalAddress(ObjectWord(texture, 32)) & ~0xC0000800u) | old_bit11;
    w[2] = ObjectWord(texture, 36);
    const uint32_t sampler_bits3 = w[3] & static_cast<uint32_t>(Bits(19, 30));
    w[3] = (ObjectWord(texture, 40) & ~static_cast<uint32_t>(Bits(19, 30))) | sampler_bits3;
    const uint32_t levels = ObjectWord(texture, 44);
    uint32_t w4 = w[4];
    // The mip range is the overlap of the texture's and the sampler's: a texture maximum of 9 with
    // a saved maximum of 5 gives 5, and the larger of the two minimums wins.
    w4 = WithField(w4, 6, 9, std::min<uint32_t>(Field(levels, 6, 9), d.saved_max_mip[sampler]));
    w4 = WithField(w4, 2, 5, std::max<uint32_t>(d.saved_min_mip[sampler], Field(levels, 2, 5)) & 15);
    w[4] = w4;
    const uint32_t mips = ObjectWord(texture, 48);
    // An address in the upper physical view lies 0x1000 further on in physical memory than its low
    // bits say. The low 9 bits of the word are not address and are kept.
    const uint32_t mip_address =
        (mips & 0x1FFFFE00u) + (mips >= xrt::memory::kUpperPhysicalView ? 0x1000 : 0);
    w[5] = (w[5] & 0x1FFu) | (mip_address & ~0x1FFu);
    MarkDirty(d, 3, Bit(31 - sampler));
  }
  const uint32_t previous = d.textures[sampler];
  d.textures[sampler] = texture;
  FenceStamp(d, previous);
}

void DeviceSetStreamSource(GuestDeviceRef device, uint32_t stream, uint32_t buffer,
                           uint32_t offset, uint32_t stride) {
  if (!device || stream >= kStreamCount) return;
  GuestDeviceState& d = *device.host;
  if (buffer != 0) {
    const uint32_t data = ObjectWord(buffer, 24) + offset;
    // Streams occupy 8-byte pairs from the top of the fetch constants downward: stream 0 at 1912,
    // stream 1 at 1904. Three pairs share one 24-byte constant and so one dirty bit: streams 0 to
    // 2 use bit 0, stream 3 uses bit 1.
    const uint32_t pair = 1912 - 8 * stream;
    d.SetWord(pair, GpuPhysicalAddress(data));
    d.SetWord(pair + 4, ObjectWord(buffer, 28) - offset);
    MarkDirty(d, 3, Bit(31 - (95 - stream) / 3));
  }
  FenceStamp(d, d.vertex_buffers[stream]);
  d.vertex_buffers[stream] = buffer;
  // Strides are kept in words, so 32 bytes become 8. Only a nonzero stride that differs from the
  // declared one marks bit 19.
  const uint8_t words = static_cast<uint8_t>(stride / 4);
  d.stream_strides[stream] = words;
  if (words != 0 && words != d.declared_strides[stream]) MarkDirty(d, 2, Bit(19));
}

void DeviceSetIndices(GuestDeviceRef device, uint32_t buffer) {
  if (!device) return;
  FenceStamp(*device.host, device->index_buffer);
  device->index_buffer = buffer;
}

void DeviceSetPredicationState(GuestDeviceRef device, uint32_t value) {
  if (!device) return;
  GuestDeviceState& d = *device.host;
  if (value != 0) {
    d.predication_state = value;
    d.target_flags &= static_cast<uint8_t>(~0x01);
    d.predication_on = 1;
    d.predication_words[0] = value;
  } else {
    // Predication must be off before the size flag is recomputed, since that function gives 0
    // while it is on.
    d.predication_on = 0;
    UpdateRenderTargetSizeFlag(device);
    d.predication_state = 0xFFFFFFFF;
    d.predication_words[0] = 0;
  }
  d.predication_word = 0;
  d.predication_words[1] = 0;
}

void DeviceSetShaderGPRAllocation(GuestDeviceRef device, uint32_t flags, uint32_t vertex_count,
                                  uint32_t pixel_count) {
  if (!device) return;
  GuestDeviceState& d = *device.host;
  if (flags & 1) {
    d.shader_register_split = 0;
  } else {
    uint32_t split = ((vertex_count & 0x7F) << 12) | ((pixel_count & 0x7F) << 4);
    // Two zero counts select the default, which is 64 registers each: 64 << 12 is 0x40000 and 64
    // << 4 is 0x400. If only one count is 0, it is taken literally.
    if (vertex_count == 0 && pixel_count == 0) split = 0x00040400;
    const uint32_t fields = static_cast<uint32_t>(Bits(4, 10) | Bits(12, 18));
    d.shader_register_split = (d.shader_register_split & ~fields) | split;
  }
  DeviceMarkStateDirty(device);
}

void DeviceSetModeBits(GuestDeviceRef device, uint32_t value) {
  if (!device) return;
  device->mode_word = WithField(device->mode_word, 12, 13, value & 3);
}

void DeviceMarkStateDirty(GuestDeviceRef device) {
  if (!device) return;
  MarkDirty(*device.host, 2, kShaderStateMask2);
  MarkDirty(*device.host, 3, kShaderStateMask3);
  MarkDirty(*device.host, 4, kShaderStateMask4);
}

void DeviceMarkAllDirty(GuestDeviceRef device) {
  if (!device) return;
  for (auto& mask : device->dirty) mask = ~uint64_t{0};
}

void DeviceUnbindAll(GuestDeviceRef device) {
  if (!device) return;
  GuestDeviceState& d = *device.host;
  for (uint32_t k = 0; k < kRenderTargetCount; ++k) {
    // Slots that hold the default target stay bound; the others go through the setter so that
    // masks, surface information and flags follow.
    if (d.render_targets[k] != d.default_render_target) DeviceSetRenderTarget(device, k, 0);
  }
  if (d.depth_surface != d.default_depth_surface) DeviceSetDepthStencilSurface(device, 0);
  d.vertex_shader = 0;
  d.pixel_shader = 0;
  d.vertex_declaration = 0;
  d.shader_flags &= static_cast<uint8_t>(~0x80);
  MarkDirty(d, 2, Bit(19));
  FenceStamp(d, d.index_buffer);
  d.index_buffer = 0;
  for (uint32_t s = 0; s < kStreamCount; ++s) {
    FenceStamp(d, d.vertex_buffers[s]);
    d.vertex_buffers[s] = 0;
    // The stride resets to one word, not 0, and is compared with the declaration as in
    // DeviceSetStreamSource.
    d.stream_strides[s] = 1;
    if (d.declared_strides[s] != 1) MarkDirty(d, 2, Bit(19));
  }
  for (uint32_t s = 0; s < kSamplerCount; ++s) {
    const uint32_t previous = d.textures[s];
    d.textures[s] = 0;
    FenceStamp(d, previous);
  }
}

void DeviceReleaseShaderConstantSlot(GuestDeviceRef device, uint32_t slot, uint32_t buffer,
                                     uint32_t kind) {
  if (!device || slot >= kConstantSlotCount) return;
  GuestDeviceState& d = *device.host;
  d.SetWord(kSlotWords + 4 * slot, 0);
  const uint32_t fence = d.next_fence;
  if (buffer != 0 && fence != 0) {
    // Unlike FenceStamp, this writes the fence to two words of the buffer, 8 and 12.
    WriteGuestWord(buffer + 8, fence);
    WriteGuestWord(buffer + 12, fence);
  }
  d.slot_counter -= 1;
  const uint32_t count = d.slot_counter;
  // The counter has already been lowered, so 0 means the last slot has gone. Kind 1, or slots
  // remaining, marks a few bits; the last slot marks the wider shader state, except for kind 2,
  // which marks nothing.
  if (kind == 1 || count != 0) {
    MarkDirty(d, 2, Bit(3) | Bit(19) | Bit(39) | Bit(40) | Bit(41));
  } else if (kind != 2) {
    MarkDirty(d, 2, kShaderStateMask2);
    MarkDirty(d, 3, Bit(35) | Bit(54));
    MarkDirty(d, 4, kShaderStateMask4);
  }
  d.slot_release_flag = (kind == 1 && count == 0) ? 1 : 0;
}

}  // namespace pavik::gpu
