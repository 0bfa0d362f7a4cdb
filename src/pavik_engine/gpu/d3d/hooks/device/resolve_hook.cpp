/*
 * Carries a resolve along two paths: to the renderer as a queued operation, and into the device
 * record as changed words, flags and dirty bits. The hook collects the arguments; DeviceResolveAll
 * decodes the colour, queues the work and only then calls DeviceResolve for the record. That last
 * step also writes the device's next fence number into the destination texture.
 */
#include "src/pavik_engine/gpu/d3d/hooks/device/resolve_hook.h"

#include <bit>
#include <cmath>

#include "src/pavik_engine/gpu/backend/queued/queued_operations.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/clear_hooks.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/device_bits.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/guest_library.h"
#include "src/pavik_engine/gpu/d3d/hooks/hook_arguments.h"
#include "src/pavik_engine/gpu/guest/guest_memory.h"
#include "src/pavik_engine/gpu/guest/render_link.h"

namespace pavik::gpu {

using namespace device_bits;

namespace {

// Truncation of a depth product to 64 bits: 0 for NaN and very small
// values, all ones for very large ones.
uint64_t TruncateDepth(float z) {
  // Both limits are powers of two, 2^63 in size, because casting a float beyond the int64_t range
  // is undefined.
  if (std::isnan(z) || z <= -9223372036854775808.0f) return 0;
  if (z >= 9223372036854775808.0f) return ~uint64_t{0};
  return static_cast<uint64_t>(static_cast<int64_t>(z));
}

// Parameters, when given, overrule the bound depth surface: the low six bits of their byte 11 pick
// a table entry, whose first byte has a nonzero low nibble for a float format.
bool FloatDepthFormat(const GuestDeviceState& d, uint32_t parameters) {
  if (parameters == 0) return (d.depth_info & 0x10000) != 0;
  const uint32_t table = GuestLibrary().format_table;
  if (table == 0) return false;
  const uint32_t format = *GuestToHost(parameters + 11) & 0x3F;
  return (*GuestToHost(table + 2 * format) & 0x0F) != 0;
}

// The depth value as the 24-bit float depth format stores it.
uint32_t FloatDepthBits(float depth) {
  const uint32_t b = std::bit_cast<uint32_t>(depth);
  if (b & 0x80000000u) return 0;
  // From 2^-14 up, adding 4 rounds before the shift by 3. Depth 1.0 is 0x3F800000 and gives
  // 0x07F00000; the clear word keeps the low 24 bits, 0xF00000.
  if (b > 0x387FFFFFu) return ((b + 4) | (b & 0x07800000u)) >> 3;
  const uint32_t shift = 113 - (b >> 23);
  // Shifting 32 bits by 32 or more is undefined; depth 0.0 has exponent field 0, hence shift 113,
  // and ends here.
  if (shift >= 32) return 0;
  return (((b & 0x7FFFFFu) + (1u << (shift - 1))) | 0x800000u) >> shift;
}

}  // namespace

void DeviceResolve(GuestDeviceRef device, uint32_t flags, uint32_t dest_texture, float depth,
                   uint32_t stencil, uint32_t parameters) {
  if (!device) return;
  GuestDeviceState& d = *device.host;
  if (flags & 0x200) {
    uint32_t clear_word;
    uint32_t depth11;
    if (FloatDepthFormat(d, parameters)) {
      const uint32_t f = FloatDepthBits(depth);
      clear_word = (f << 8) | (stencil & 0xFF);
      depth11 = Field(f, 13, 23);
    } else {
      // Fractions are cut off: depth 0.5 gives 0x7FFFFF here and 1023 in the 11-bit value.
      const uint64_t z = TruncateDepth(depth * 16777215.0f);
      clear_word = (static_cast<uint32_t>(z) << 8) | (stencil & 0xFF);
      depth11 = static_cast<uint32_t>(TruncateDepth(depth * 2047.0f));
    }
    d.SetWord(10796, clear_word);
    const uint32_t stencil_word = d.Word(10560);
    uint32_t s5 = (stencil_word & 0x20) ? 0x800 : 0;
    // A clear stencil equal to the field in bits 8 to 15 flips the bit: with 0x20 set, a match
    // stores 0 and a mismatch 0x800.
    if (stencil == Field(stencil_word, 8, 15)) s5 ^= 0x800;
    d.SetWord(10792, depth11 | s5);
  }
  ConsumeRegisterMasks(d);
  d.shader_flags &= static_cast<uint8_t>(~0x08);
  if (flags & 0x200) {
    d.device_flags |= 0x04;
    MarkDirty(d, 2, Bit(17));
  }
  d.target_format_flags &= static_cast<uint8_t>(~0x01);
  MarkDirty(d, 4, Bit(19));
  MarkDirty(d, 2, Bit(5) | Bit(6) | Bit(7) | Bit(39) | Bit(40) | Bit(41) | Bit(44));
  MarkDirty(d, 3, Bit(35));
  if (dest_texture != 0) {
    const uint32_t source = flags & 7;
    if (source != 4 && (ReadGuestWord(dest_texture + 28) & 0xC) == 0xC) {
      // The depth word sits at index 1 from 10372, so later colour sources step over it: source 1
      // gives k 2, the word at 10380 and dirty bit 54.
      const uint32_t k = source == 0 ? 0 : source + 1;
      if (Field(d.Word(10372 + 4 * k), 16, 19) == 1) MarkDirty(d, 2, Bit(56 - k));
    }
    WriteGuestWord(dest_texture + 8, d.next_fence);
  }
  MarkDirty(d, 2, Bit(3) | Bit(19));
  MarkDirty(d, 3, Bit(31));
  MarkDirty(d, 2, Bit(8) | Bit(11) | Bit(15) | Bit(16));
  d.SetWord(10776, 0);
  d.SetWord(10788, 0);
  if (dest_texture != 0 && d.next_fence != 0) WriteGuestWord(dest_texture + 12, d.next_fence);
}

void DeviceResolveAll(uint32_t device, uint32_t flags, const ClearRect* rect,
                      uint32_t dest_texture, int32_t x, int32_t y, uint32_t level, uint32_t slice,
                      uint32_t colour, float depth, uint32_t stencil, uint32_t parameters) {
  float colour_values[4] = {};
  if (colour != 0) {
    for (uint32_t i = 0; i < 4; ++i) {
      colour_values[i] = std::bit_cast<float>(ReadGuestWord(colour + 4 * i));
    }
  }
  // Without a ready renderer nothing is queued, yet the record and the texture's fence words still
  // change as the game expects.
  if (RendererReady()) {
    QueueResolve(device, flags, rect, dest_texture, x, y, level, slice,
                 colour != 0 ? colour_values : nullptr, depth, stencil);
  }
  DeviceResolve(GuestDeviceRef::FromGuest(device), flags, dest_texture, depth, stencil,
                parameters);
}

void D3DDevice_Resolve_hook(PPCContext& ctx, uint8_t*) {
  const uint32_t stack = Arg(ctx.r1);
  // Registers r3 to r10 hold the first eight integer arguments and f1 the depth, so these two come
  // from the stack.
  const uint32_t stencil = ReadGuestWord(stack + 0x5C);
  const uint32_t parameters = ReadGuestWord(stack + 0x64);
  ClearRect rect;
  const uint32_t rect_address = Arg(ctx.r5);
  if (rect_address != 0) {
    rect = {static_cast<int32_t>(ReadGuestWord(rect_address)),
            static_cast<int32_t>(ReadGuestWord(rect_address + 4)),
            static_cast<int32_t>(ReadGuestWord(rect_address + 8)),
            static_cast<int32_t>(ReadGuestWord(rect_address + 12))};
  }
  int32_t x = 0, y = 0;
  if (const uint32_t point = Arg(ctx.r7); point != 0) {
    x = static_cast<int32_t>(ReadGuestWord(point));
    y = static_cast<int32_t>(ReadGuestWord(point + 4));
  }
  DeviceResolveAll(Arg(ctx.r3), Arg(ctx.r4), rect_address != 0 ? &rect : nullptr, Arg(ctx.r6), x,
                   y, Arg(ctx.r8), Arg(ctx.r9), Arg(ctx.r10), static_cast<float>(ctx.f1), stencil,
                   parameters);
}

}  // namespace pavik::gpu
