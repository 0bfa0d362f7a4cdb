// The guest library's per-state routines as host setters: one per render
// state and one per sampler state, and the application of the library's
// default states at device creation.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "src/pavik_engine/gpu/d3d/hooks/device/device_bits.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/device_setters.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/setter_helpers.h"
#include "src/pavik_engine/gpu/guest/guest_memory.h"

namespace pavik::gpu {

using namespace device_bits;
using namespace setter_helpers;

namespace {

// Bits of this one word are shared: 31 is blend enable, 30 separate alpha, and 17 to 29 hold the
// fields of states 95 to 97. The blend setters write it by offset and read it back as blend_flags.
constexpr uint32_t kBlendFlags = 12028;
constexpr uint32_t kSavedBlendControl = 12024;

float AsFloat(uint32_t bits) { return std::bit_cast<float>(bits); }

bool DepthBound(const GuestDeviceState& d) { return d.depth_surface != 0; }

// The blend control with the colour half copied into the alpha half.
uint32_t DerivedBlend(uint32_t c) {
  // Bits 0 to 15 move up to 16 to 31, except that bit 4 of each factor is folded onto bit 0 of its
  // alpha copy, since the mask 0xEFEF0000 drops bits 20 and 28. A colour factor of 6 stays 6 in
  // the alpha half, while 16 becomes 1: 0x0010 gives 0x00010010.
  return ((c << 12) & 0x01010000u) | (c & 0xFFFFu) | ((c << 16) & 0xEFEF0000u);
}
uint32_t BlendValue(const GuestDeviceState& d) {
  // Bit 30 decides whether the alpha half saved by states 21 to 23 counts, or whether alpha
  // follows colour.
  const uint32_t c = d.saved_blend_control;
  return (d.blend_flags & 0x40000000u) ? c : DerivedBlend(c);
}
void WriteBlend(GuestDeviceState& d, uint32_t value) {
  // The saved blend control is shared by the colour targets, so the four words get the same value
  // and their four dirty bits are set together.
  for (uint32_t offset : kBlendControlWords) d.SetWord(offset, value);
  MarkDirty(d, 2, Bit(0) | Bit(1) | Bit(2) | Bit(10));
}

// Saturating conversions to the 16-bit fixed-point halves.
uint32_t S16(float x) {
  // The NaN and range tests come first because casting such a float to an integer is undefined.
  // Only values outside the 32-bit range hit the limits; inside it the low 16 bits are kept, so
  // 70000 gives 4464.
  if (std::isnan(x)) return 0;
  if (x >= 2147483647.0f) return 0xFFFF;
  if (x <= -2147483648.0f) return 0;
  return static_cast<uint32_t>(static_cast<int32_t>(x)) & 0xFFFF;
}
uint32_t S16Wide(float x) {
  // Goes through 64 bits, so a value between 2^31 and 2^63 keeps its low half: 3000000000 gives
  // 0x5E00 here and 0xFFFF in S16.
  if (std::isnan(x)) return 0;
  if (x >= 9223372036854775808.0f) return 0xFFFF;
  if (x <= -9223372036854775808.0f) return 0;
  return static_cast<uint32_t>(static_cast<int64_t>(x)) & 0xFFFF;
}
// Truncation to a field of `bits` bits: NaN and very small values give 0,
// very large values the field's maximum.
uint32_t TruncateField(float x, unsigned bits) {
  // Negative values keep their low bits in two's complement, which is how signed fields are
  // stored: -48 in 10 bits gives 976. The shift needs `bits` below 32.
  const uint32_t max = (1u << bits) - 1;
  if (std::isnan(x) || x <= -9223372036854775808.0f) return 0;
  if (x >= 9223372036854775808.0f) return max;
  return static_cast<uint32_t>(static_cast<int64_t>(x)) & max;
}
void SetHalf(GuestDeviceState& d, uint32_t offset, uint32_t value) {
  // The record holds guest byte order, so the half is swapped before it is copied in. Offsets two
  // bytes apart are the two halves of one word.
  const uint16_t half = xrt::ByteSwap(static_cast<uint16_t>(value));
  std::memcpy(d.Bytes() + offset, &half, 2);
}

// One field of a register word and the dirty bits of mask 2 it sets.
template <uint32_t kOffset, unsigned kLow, unsigned kHigh, uint64_t kDirty2>
void FieldState(GuestDeviceRef device, uint32_t v) {
  // A null device makes the call do nothing, a rule the setters that write the record share.
  if (!device) return;
  SetField(*device.host, kOffset, kLow, kHigh, v);
  MarkDirty(*device.host, 2, kDirty2);
}
// A whole word and the dirty bits of mask `kMask`.
template <uint32_t kOffset, unsigned kMask, uint64_t kDirty>
void WordState(GuestDeviceRef device, uint32_t v) {
  if (!device) return;
  device->SetWord(kOffset, v);
  MarkDirty(*device.host, kMask, kDirty);
}
// The same as FieldState, for fields whose dirty bit lies in a mask other than 2.
template <unsigned kMask, uint32_t kOffset, unsigned kLow, unsigned kHigh, uint64_t kDirty>
void FieldStateIn(GuestDeviceRef device, uint32_t v) {
  if (!device) return;
  SetField(*device.host, kOffset, kLow, kHigh, v);
  MarkDirty(*device.host, kMask, kDirty);
}

// Bit 11 is marked with each write of the depth and stencil control word in these setters; bit 17
// is added only for some of its fields.
constexpr uint64_t kDepth = Bit(11) | Bit(17);

// Fills the slots of states 0 to 9, so a caller can index the table without testing for an empty
// entry.
void NoState(GuestDeviceRef, uint32_t) {}

void DepthEnable(GuestDeviceRef device, uint32_t v) {  // 10
  if (!device) return;
  GuestDeviceState& d = *device.host;
  // The requested value is kept even with no depth surface bound. Only the control bit is held at
  // 0 then, so the request is not lost.
  d.saved_render_states[5] = v;
  SetField(d, kDepthStencilControl, 1, 1, DepthBound(d) ? v & 1 : 0);
  MarkDirty(d, 2, kDepth);
}
void StencilEnable(GuestDeviceRef device, uint32_t v) {  // 27
  if (!device) return;
  GuestDeviceState& d = *device.host;
  // As with depth enable, the request is saved apart from the bit in force, which stays 0 without
  // a depth surface.
  d.saved_render_states[6] = v;
  SetField(d, kDepthStencilControl, 0, 0, DepthBound(d) ? v & 1 : 0);
  MarkDirty(d, 2, kDepth);
}
void BlendEnable(GuestDeviceRef device, uint32_t v) {  // 15
  if (!device) return;
  GuestDeviceState& d = *device.host;
  SetField(d, kBlendFlags, 31, 31, v);
  // With blending off, both first-factor fields are 1 and the other fields 0. The saved control is
  // left alone, so enabling again brings back the factors set earlier.
  WriteBlend(d, v != 0 ? BlendValue(d) : 0x00010001u);
}
void SeparateAlphaEnable(GuestDeviceRef device, uint32_t v) {  // 16
  if (!device) return;
  GuestDeviceState& d = *device.host;
  SetField(d, kBlendFlags, 30, 30, v);
  const uint32_t c = d.saved_blend_control;
  uint32_t value = 0x00010001u;
  // The new bit 30 matters only while bit 31 is on. Otherwise the targets keep the blending-off
  // value, and the next BlendEnable picks the choice up through BlendValue.
  if (d.blend_flags & 0x80000000u) value = v != 0 ? c : DerivedBlend(c);
  WriteBlend(d, value);
}
void BlendFactor(GuestDeviceRef device, uint32_t v) {  // 17
  if (!device) return;
  GuestDeviceState& d = *device.host;
  // The scale is about 1/255. The top byte of the packed colour goes to the last float: 0x80FF0000
  // stores 1.0, 0, 0 and about 0.502.
  constexpr float kScale = 0.003921569f;
  d.SetFloat(10464, static_cast<float>((v >> 16) & 255) * kScale);
  d.SetFloat(10468, static_cast<float>((v >> 8) & 255) * kScale);
  d.SetFloat(10472, static_cast<float>(v & 255) * kScale);
  d.SetFloat(10476, static_cast<float>(v >> 24) * kScale);
  MarkDirty(d, 2, Bits(33, 36));
}
template <unsigned kLow, unsigned kHigh>
void ColorBlendField(GuestDeviceRef device, uint32_t v) {  // 18 to 20
  if (!device) return;
  GuestDeviceState& d = *device.host;
  SetField(d, kSavedBlendControl, kLow, kHigh, v);
  // The saved word is updated first because BlendValue reads it. With blending off, the change
  // waits there until BlendEnable writes the targets.
  if (d.blend_flags & 0x80000000u) WriteBlend(d, BlendValue(d));
}
template <unsigned kLow, unsigned kHigh>
void AlphaBlendField(GuestDeviceRef device, uint32_t v) {  // 21 to 23
  if (!device) return;
  GuestDeviceState& d = *device.host;
  SetField(d, kSavedBlendControl, kLow, kHigh, v);
  // Alpha fields reach the targets only with both blend enable and separate alpha on. In the other
  // cases the target words do not depend on them, so nothing is written or marked dirty.
  if ((d.blend_flags & 0xC0000000u) == 0xC0000000u) WriteBlend(d, d.saved_blend_control);
}
void AlphaReference(GuestDeviceRef device, uint32_t v) {  // 25
  if (!device) return;
  // Turns a 0 to 255 reference into a 0 to 1 float: 128 is stored as about 0.502.
  device->SetFloat(10500, static_cast<float>(v) * 0.003921569f);
  MarkDirty(*device.host, 2, Bit(27));
}
void ClipPlanes(GuestDeviceRef device, uint32_t v) {  // 43
  if (!device) return;
  GuestDeviceState& d = *device.host;
  // Clearing only the six low bits leaves the rest of the word in place, among them bit 16, which
  // HalfPixelOffset writes.
  d.SetWord(10564, (d.Word(10564) & ~0x3Fu) | v);
  // A second word tells whether there is a plane at all: bit 12 is set for a non-zero value, and
  // the word is 0 otherwise.
  d.SetWord(10420, v != 0 ? 0x00001000u : 0);
  MarkDirty(d, 2, Bit(7) | Bit(44));
}
void PointSize(GuestDeviceRef device, uint32_t v) {  // 44
  if (!device) return;
  GuestDeviceState& d = *device.host;
  d.saved_render_states[9] = v;
  // The state value is the bit pattern of a float. A size of 4.0 gives 32, written to both halves
  // of the word at 10596.
  const uint32_t half = S16(AsFloat(v) * 8.0f);
  SetHalf(d, 10596, half);
  SetHalf(d, 10598, half);
  MarkDirty(d, 3, Bit(54));
}
void PointSizeMin(GuestDeviceRef device, uint32_t v) {  // 45
  if (!device) return;
  device->saved_render_states[10] = v;
  // The limits are scaled by 16, not by 8 as the size is: 4.0 gives 64. Minimum and maximum are
  // halves of the word at 10600, which is why they share dirty bit 53.
  SetHalf(*device.host, 10602, S16(AsFloat(v) * 16.0f));
  MarkDirty(*device.host, 3, Bit(53));
}
void SavedOnly46(GuestDeviceRef device, uint32_t v) {
  if (!device) return;
  // This state changes no register word, so there is no dirty bit to set.
  device->saved_render_states[7] = v;
}
void PointSizeMax(GuestDeviceRef device, uint32_t v) {  // 47
  if (!device) return;
  device->saved_render_states[11] = v;
  SetHalf(*device.host, 10600, S16(AsFloat(v) * 16.0f));
  MarkDirty(*device.host, 3, Bit(53));
}
void VertexIndexMask(GuestDeviceRef device, uint32_t v) {  // 49
  if (!device) return;
  // Only 16 bits are kept: 0xFFFFFFFF is stored as 0xFFFF.
  device->SetWord(10752, v & 0xFFFF);
  MarkDirty(*device.host, 4, Bit(19));
}
void ScissorTest(GuestDeviceRef device, uint32_t v) {  // 50
  if (!device) return;
  GuestDeviceState& d = *device.host;
  d.saved_render_states[0] = v;
  // Switching the test sends the stored rectangle through the scissor setter again, so the
  // rectangle itself does not change here.
  DeviceSetScissorRect(device, d.scissor[0], d.scissor[1], d.scissor[2], d.scissor[3]);
}
bool NonZero(float x) { return x != 0.0f; }  // NaN counts as non-zero
void DepthBias(GuestDeviceRef device, uint32_t v) {  // 51
  if (!device) return;
  GuestDeviceState& d = *device.host;
  // The bias is stored scaled by 16, in two words that get the same value. Each has a slope word
  // four bytes after it.
  const float x = AsFloat(v) * 16.0f;
  d.SetFloat(10832, x);
  d.SetFloat(10840, x);
  if (NonZero(x)) {
    SetField(d, 10568, 11, 12, 3);
  } else {
    // A zero bias may not switch the offset off while a slope is still set, so each enable bit
    // falls back to its own slope word. Bias 0 with slope 1.0 leaves both bits on.
    SetField(d, 10568, 11, 11, NonZero(d.Float(10836)));
    SetField(d, 10568, 12, 12, NonZero(d.Float(10844)));
  }
  MarkDirty(d, 4, Bit(43) | Bit(45));
  MarkDirty(d, 2, Bit(6));
}
void SlopeScaleDepthBias(GuestDeviceRef device, uint32_t v) {  // 52
  if (!device) return;
  GuestDeviceState& d = *device.host;
  // The slope goes in as its raw float bits, unscaled, unlike the bias.
  d.SetWord(10836, v);
  d.SetWord(10844, v);
  // The counterpart of the test in DepthBias: bits 11 and 12 stay on if either the bias or the
  // slope is non-zero, whichever state is set last.
  SetField(d, 10568, 11, 11, NonZero(d.Float(10832)) || NonZero(AsFloat(v)));
  SetField(d, 10568, 12, 12, NonZero(AsFloat(v)) || NonZero(d.Float(10840)));
  MarkDirty(d, 4, Bit(42) | Bit(44));
  MarkDirty(d, 2, Bit(6));
}
template <uint32_t kTarget>
void ColorWriteEnable(GuestDeviceRef device, uint32_t v) {  // 53 to 56
  if (!device) return;
  GuestDeviceState& d = *device.host;
  d.saved_render_states[1 + kTarget] = v;
  // Each target has four bits: target 1 with 0xF fills bits 4 to 7. A target with nothing bound
  // gets 0 here, while the request stays in the saved states.
  SetField(d, 10460, 4 * kTarget, 4 * kTarget + 3, d.render_targets[kTarget] != 0 ? v : 0);
  MarkDirty(d, 2, Bit(37));
}
template <uint32_t kOffset, uint32_t kNibble, unsigned kDirtyBit>
void NibbleOr(GuestDeviceRef device, uint32_t v) {  // 60 to 75
  if (!device) return;
  GuestDeviceState& d = *device.host;
  // The old nibble is cleared before the OR, otherwise bits of the earlier value would remain.
  // State 70 is nibble 2 of the word at 10544, so it replaces bits 8 to 11.
  const uint32_t cleared = d.Word(kOffset) & ~(0xFu << (4 * kNibble));
  d.SetWord(kOffset, cleared | (v << (4 * kNibble)));
  MarkDirty(d, 2, Bit(kDirtyBit));
}
void HalfPixelOffset(GuestDeviceRef device, uint32_t v) {  // 76
  if (!device) return;
  GuestDeviceState& d = *device.host;
  d.SetWord(10572, v != 0 ? 0x0000043Fu : 0x00000400u);
  // This bit has the opposite sense of the state: it is 1 when the offset is off. The two words
  // change together, so both dirty bits are marked.
  SetField(d, 10564, 16, 16, v == 0 ? 1 : 0);
  MarkDirty(d, 2, Bit(5) | Bit(7));
}
template <uint32_t kTarget>
void TargetFormat(GuestDeviceRef device, uint32_t v) {  // 77 to 80
  if (!device) return;
  GuestDeviceState& d = *device.host;
  d.saved_target_formats[kTarget] = v;
  // The format is saved for an unbound target too, but its information word is touched only when a
  // target is bound. The dirty bit is set only if the rewrite changed the word.
  if (d.render_targets[kTarget] != 0 && RewriteTargetFormat(d, kTarget, v)) {
    MarkDirty(d, 2, Bit(ColorInfoDirtyBit(kTarget)));
  }
}
void Word13804(GuestDeviceRef device, uint32_t v) {  // 94
  if (!device) return;
  // Stored without a dirty mark, as are state 95 and the creation flag of state 100.
  device->SetWord(13804, v);
}
void BlendFlags95(GuestDeviceRef device, uint32_t v) {
  if (!device) return;
  // Bits 30 and 31 above this field are the blend switches, so the field must end at 29.
  SetField(*device.host, kBlendFlags, 23, 29, v);
}
void BlendFlags96(GuestDeviceRef device, uint32_t v) {
  if (!device) return;
  SetField(*device.host, kBlendFlags, 20, 22, v);
  // Marks the same bit 17 of mask 2 that kDepth includes.
  MarkDirty(*device.host, 2, Bit(17));
}
void BlendFlags97(GuestDeviceRef device, uint32_t v) {
  if (!device) return;
  GuestDeviceState& d = *device.host;
  SetField(d, kBlendFlags, 17, 19, v);
  // Only the value 2 in the low three bits looks at the target format: the flag is then bit 5 of
  // target_format_flags. Any other value gives 1. With value 2, format flags of 0x20 give 1 and 0
  // gives 0.
  const uint64_t flag = (v & 7) == 2 ? (d.target_format_flags >> 5) & 1 : 1;
  // The flag lands in bit 8 of flag_word, the other bits being kept, and the same bit number is
  // marked in mask 2.
  d.flag_word = (d.flag_word & ~Bit(8)) | (flag << 8);
  MarkDirty(d, 2, Bit(8));
}
void LineWidth(GuestDeviceRef device, uint32_t v) {  // 99
  if (!device) return;
  // A width of 1.0 gives 8. The wide conversion makes a difference only for products beyond the
  // 32-bit range.
  SetHalf(*device.host, 10606, S16Wide(AsFloat(v) * 8.0f));
  MarkDirty(*device.host, 3, Bit(52));
}
void CreationFlagBit(GuestDeviceRef device, uint32_t v) {  // 100
  if (!device) return;
  device->creation_flags = WithField(device->creation_flags, 0, 0, v != 0 ? 1 : 0);
}

// Sampler states.

constexpr uint8_t kAnisotropy[17] = {0, 0, 2, 2, 3, 3, 3, 4, 4, 4, 4, 4, 4, 5, 5, 5, 5};
// The modulo keeps any count inside the 17 entries: 16 gives 5, while 17 wraps round to entry 0.
// The results fit the three-bit field at bits 25 to 27 of W3.
uint32_t Anisotropy(uint32_t c) { return kAnisotropy[c % 17]; }

be<uint32_t>* Fetch(GuestDeviceState& d, uint32_t sampler) { return d.fetch_constants[sampler]; }
// Samplers run down from the top of the low 32 bits: sampler 0 has bit 31, sampler 3 bit 28.
void MarkSampler(GuestDeviceState& d, uint32_t sampler) { MarkDirty(d, 3, Bit(31 - sampler)); }

// The filter bits of W4 from the min/mag filters and the sampler flag byte.
uint32_t FilterBits(GuestDeviceState& d, uint32_t sampler) {
  // Bits 19 and 21 are the low bits of the two filter fields that MinMagFilter writes, so W3 must
  // be up to date before this runs.
  const uint32_t w3 = Fetch(d, sampler)[3];
  const uint32_t r = Field(w3, 19, 19) | (Field(w3, 21, 21) << 1);
  const uint32_t g = d.sampler_flags[sampler];
  const uint32_t k = g >> 2;
  // A select without a branch, for flags 0 to 7. When bit 2 is clear, k is 0 and the filter bits
  // pass through; when it is set, k is 1 and the two low flag bits replace them. Flags 6 give 2
  // whatever the filters are.
  return ((r & (k - 1)) + (g & (0u - k))) & 3;
}

template <uint32_t kWord, unsigned kLow, unsigned kHigh>
void SamplerField(GuestDeviceRef device, uint32_t s, uint32_t v) {
  // The sampler number is tested before it indexes the fetch constants, so a number out of range
  // changes nothing.
  if (!device || s >= kSamplerCount) return;
  be<uint32_t>& w = Fetch(*device.host, s)[kWord];
  w = WithField(w, kLow, kHigh, v);
  MarkSampler(*device.host, s);
}
void MipFilterOn(GuestDeviceRef device, uint32_t s, uint32_t v) {  // 3
  if (!device || s >= kSamplerCount) return;
  be<uint32_t>& w5 = Fetch(*device.host, s)[5];
  // Any non-zero filter sets bit 0, and bit 1 is always cleared, so a value of 2 is stored as 1.
  w5 = WithField(WithField(w5, 0, 0, v != 0 ? 1 : 0), 1, 1, 0);
  MarkSampler(*device.host, s);
}
template <unsigned kOwnBit, unsigned kOtherBit, unsigned kFilterLow>
void MinMagFilter(GuestDeviceRef device, uint32_t s, uint32_t v) {  // 4, 5
  if (!device || s >= kSamplerCount) return;
  GuestDeviceState& d = *device.host;
  be<uint32_t>* w = Fetch(d, s);
  // Bit 2 of the value means anisotropic and is remembered in this filter's own bit of W4, where
  // the setter of the other filter can see it.
  w[4] = WithField(w[4], kOwnBit, kOwnBit, (v >> 2) & 1);
  // An anisotropic value also becomes an ordinary filter value: 4 gives (4 | 1) & 3, which is 1.
  // Values 0 and 1 are stored unchanged.
  w[3] = WithField(w[3], kFilterLow, kFilterLow + 1, (v | v >> 2) & 3);
  // The ratio is shared by both filters, so it is dropped to 0 only when neither is anisotropic.
  // The saved count makes it possible to bring it back later.
  const bool anisotropic = Field(w[4], kOtherBit, kOtherBit) != 0 || (v >> 2) != 0;
  w[3] = WithField(w[3], 25, 27, anisotropic ? Anisotropy(d.saved_anisotropy[s]) : 0);
  // Must come after the write to W3 above, because FilterBits reads the new filter fields from
  // there.
  w[4] = WithField(w[4], 0, 1, FilterBits(d, s));
  MarkSampler(d, s);
}
void LodBias(GuestDeviceRef device, uint32_t s, uint32_t v) {  // 7
  if (!device || s >= kSamplerCount) return;
  be<uint32_t>& w4 = Fetch(*device.host, s)[4];
  // The bias has five fraction bits: 1.5 gives 48.
  w4 = WithField(w4, 12, 21, TruncateField(AsFloat(v) * 32.0f, 10));
  MarkSampler(*device.host, s);
}
void MinMip(GuestDeviceRef device, uint32_t s, uint32_t v) {  // 8
  if (!device || s >= kSamplerCount) return;
  GuestDeviceState& d = *device.host;
  // The request is kept for a sampler without a texture, where there are no levels to compare it
  // with and the fetch constant is left alone.
  d.saved_min_mip[s] = static_cast<uint8_t>(v);
  if (d.textures[s] == 0) return;
  // The texture's own fetch words begin at byte 28, so byte 44 is its W4, with the same field
  // position as the sampler's W4 below.
  const uint32_t levels = Field(ReadGuestWord(d.textures[s] + 44), 2, 5);
  be<uint32_t>& w4 = Fetch(d, s)[4];
  // The larger number wins, so a request cannot reach below the texture's own first level: 0 on a
  // texture that starts at 2 gives 2.
  w4 = WithField(w4, 2, 5, std::max(v, levels) & 15);
  MarkSampler(d, s);
}
void MaxAnisotropy(GuestDeviceRef device, uint32_t s, uint32_t v) {  // 9
  if (!device || s >= kSamplerCount) return;
  GuestDeviceState& d = *device.host;
  d.saved_anisotropy[s] = static_cast<uint8_t>(v);
  be<uint32_t>* w = Fetch(d, s);
  // Bits 10 and 11 are the anisotropic marks left by MinMagFilter. With neither set, the count is
  // only saved, and MinMagFilter applies it once a filter asks for it.
  if (Field(w[4], 10, 11) == 0) return;
  w[3] = WithField(w[3], 25, 27, Anisotropy(v));
  MarkSampler(d, s);
}
void SetSamplerFlags(GuestDeviceState& d, uint32_t s, uint32_t flags) {
  // Stored before the filter bits are worked out, since FilterBits reads the flags from the
  // record.
  d.sampler_flags[s] = static_cast<uint8_t>(flags);
  be<uint32_t>& w4 = Fetch(d, s)[4];
  w4 = WithField(w4, 0, 1, FilterBits(d, s));
  MarkSampler(d, s);
}
// State 10 ORs the whole value in, as the library's routine does.
void SamplerFlag10(GuestDeviceRef device, uint32_t s, uint32_t v) {
  if (!device || s >= kSamplerCount) return;
  SetSamplerFlags(*device.host, s, v | (device->sampler_flags[s] & 0xFEu));
}
void SamplerFlag11(GuestDeviceRef device, uint32_t s, uint32_t v) {
  if (!device || s >= kSamplerCount) return;
  SetSamplerFlags(*device.host, s, (device->sampler_flags[s] & 0xFDu) | (v << 1));
}
void SamplerFlag12(GuestDeviceRef device, uint32_t s, uint32_t v) {
  if (!device || s >= kSamplerCount) return;
  // This is the bit FilterBits tests to let states 10 and 11 override the filters.
  SetSamplerFlags(*device.host, s, (device->sampler_flags[s] & 0xFBu) | (v << 2));
}
void MaxMip(GuestDeviceRef device, uint32_t s, uint32_t v) {  // 13
  if (!device || s >= kSamplerCount) return;
  GuestDeviceState& d = *device.host;
  d.saved_max_mip[s] = static_cast<uint8_t>(v);
  if (d.textures[s] == 0) return;
  const uint32_t levels = Field(ReadGuestWord(d.textures[s] + 44), 6, 9);
  be<uint32_t>& w4 = Fetch(d, s)[4];
  // The mirror of MinMip: the smaller number wins, so a request of 13 on a texture whose field
  // holds 9 gives 9.
  w4 = WithField(w4, 6, 9, std::min(v, levels));
  MarkSampler(d, s);
}
void MipBias(GuestDeviceRef device, uint32_t s, uint32_t v) {  // 15
  if (!device || s >= kSamplerCount) return;
  be<uint32_t>& w5 = Fetch(*device.host, s)[5];
  // The sign is turned round and three fraction bits are kept: 0.5 becomes -4, stored in four bits
  // as 12, and -0.5 becomes 4.
  w5 = WithField(w5, 5, 8, TruncateField(AsFloat(v) * -8.0f, 4));
  MarkSampler(*device.host, s);
}
void BorderClampOff(GuestDeviceRef device, uint32_t s, uint32_t v) {  // 19
  if (!device || s >= kSamplerCount) return;
  be<uint32_t>& w1 = Fetch(*device.host, s)[1];
  // The bit has the opposite sense of the state: 0 sets it and any other value clears it.
  w1 = WithField(w1, 11, 11, v == 0 ? 1 : 0);
  MarkSampler(*device.host, s);
}

}  // namespace

// The position in the list is the state number, so an entry added or removed in the middle would
// shift the states after it. Template arguments give word offset, field and dirty bits; setters
// with further rules have functions of their own.
const std::array<RenderStateSetter, kRenderStateCount> RenderStateSetterTable = {
    NoState, NoState, NoState, NoState, NoState, NoState, NoState, NoState, NoState, NoState,
    DepthEnable,                                                // 10
    FieldState<kDepthStencilControl, 4, 6, kDepth>,             // 11
    FieldState<kDepthStencilControl, 2, 2, Bit(11)>,            // 12
    FieldState<10568, 3, 10, Bit(6)>,                           // 13
    FieldState<10568, 0, 2, Bit(6)>,                            // 14
    BlendEnable,                                                // 15
    SeparateAlphaEnable,                                        // 16
    BlendFactor,                                                // 17
    ColorBlendField<0, 4>,                                      // 18
    ColorBlendField<8, 12>,                                     // 19
    ColorBlendField<5, 7>,                                      // 20
    AlphaBlendField<16, 20>,                                    // 21
    AlphaBlendField<24, 28>,                                    // 22
    AlphaBlendField<21, 23>,                                    // 23
    FieldState<10556, 3, 3, Bit(9) | Bit(18)>,                  // 24
    AlphaReference,                                             // 25
    FieldState<10556, 0, 2, Bit(9)>,                            // 26
    StencilEnable,                                              // 27
    FieldState<kDepthStencilControl, 7, 7, kDepth>,             // 28
    FieldState<kDepthStencilControl, 11, 13, kDepth>,           // 29
    FieldState<kDepthStencilControl, 17, 19, kDepth>,           // 30
    FieldState<kDepthStencilControl, 14, 16, Bit(11)>,          // 31
    FieldState<kDepthStencilControl, 8, 10, Bit(11)>,           // 32
    FieldState<10496, 0, 7, Bit(28)>,                           // 33
    FieldState<10496, 8, 15, Bit(28)>,                          // 34
    FieldState<10496, 16, 23, Bit(28)>,                         // 35
    FieldState<kDepthStencilControl, 23, 25, kDepth>,           // 36
    FieldState<kDepthStencilControl, 29, 31, kDepth>,           // 37
    FieldState<kDepthStencilControl, 26, 28, Bit(11)>,          // 38
    FieldState<kDepthStencilControl, 20, 22, Bit(11)>,          // 39
    FieldState<10492, 0, 7, Bit(29)>,                           // 40
    FieldState<10492, 8, 15, Bit(29)>,                          // 41
    FieldState<10492, 16, 23, Bit(29)>,                         // 42
    ClipPlanes,                                                 // 43
    PointSize,                                                  // 44
    PointSizeMin,                                               // 45
    SavedOnly46,                                                // 46
    PointSizeMax,                                               // 47
    FieldState<10568, 15, 15, Bit(6)>,                          // 48
    VertexIndexMask,                                            // 49
    ScissorTest,                                                // 50
    DepthBias,                                                  // 51
    SlopeScaleDepthBias,                                        // 52
    ColorWriteEnable<0>, ColorWriteEnable<1>, ColorWriteEnable<2>, ColorWriteEnable<3>,  // 53-56
    FieldStateIn<3, 10616, 0, 1, Bit(49)>,                      // 57
    WordState<10624, 3, Bit(47)>,                               // 58
    WordState<10620, 3, Bit(48)>,                               // 59
    NibbleOr<10540, 0, 13>, NibbleOr<10540, 1, 13>, NibbleOr<10540, 2, 13>,
    NibbleOr<10540, 3, 13>, NibbleOr<10540, 4, 13>, NibbleOr<10540, 5, 13>,
    NibbleOr<10540, 6, 13>, NibbleOr<10540, 7, 13>,             // 60-67
    NibbleOr<10544, 0, 12>, NibbleOr<10544, 1, 12>, NibbleOr<10544, 2, 12>,
    NibbleOr<10544, 3, 12>, NibbleOr<10544, 4, 12>, NibbleOr<10544, 5, 12>,
    NibbleOr<10544, 6, 12>, NibbleOr<10544, 7, 12>,             // 68-75
    HalfPixelOffset,                                            // 76
    TargetFormat<0>, TargetFormat<1>, TargetFormat<2>, TargetFormat<3>,  // 77-80
    FieldStateIn<4, 10688, 0, 0, Bit(35)>,                      // 81
    FieldState<10568, 21, 21, Bit(6)>,                          // 82
    WordState<10456, 2, Bit(38)>,                               // 83
    FieldState<10556, 4, 4, Bit(9)>,                            // 84
    FieldState<10556, 24, 31, Bit(9)>,                          // 85
    WordState<10700, 4, Bit(32)>,                               // 86
    WordState<10692, 4, Bit(34)>,                               // 87
    WordState<10704, 4, Bit(31)>,                               // 88
    WordState<10696, 4, Bit(33)>,                               // 89
    FieldState<10560, 3, 3, Bit(8)>,                            // 90
    FieldState<10560, 2, 2, Bit(8)>,                            // 91
    FieldState<10560, 5, 5, Bit(8)>,                            // 92
    FieldState<10560, 8, 15, Bit(8)>,                           // 93
    Word13804,                                                  // 94
    BlendFlags95,                                               // 95
    BlendFlags96,                                               // 96
    BlendFlags97,                                               // 97
    FieldStateIn<4, 10680, 10, 10, Bit(37)>,                    // 98
    LineWidth,                                                  // 99
    CreationFlagBit,                                            // 100
};

// Indexed by sampler state number. States 4 and 5 use one template with the two W4 bits exchanged,
// so each filter knows its own mark and the other's.
const std::array<SamplerStateSetter, kSamplerStateCount> SamplerStateSetterTable = {
    SamplerField<0, 10, 12>,        // 0
    SamplerField<0, 13, 15>,        // 1
    SamplerField<0, 16, 18>,        // 2
    MipFilterOn,                    // 3
    MinMagFilter<10, 11, 19>,       // 4
    MinMagFilter<11, 10, 21>,       // 5
    SamplerField<3, 23, 24>,        // 6
    LodBias,                        // 7
    MinMip,                         // 8
    MaxAnisotropy,                  // 9
    SamplerFlag10,                  // 10
    SamplerFlag11,                  // 11
    SamplerFlag12,                  // 12
    MaxMip,                         // 13
    SamplerField<5, 3, 4>,          // 14
    MipBias,                        // 15
    SamplerField<4, 22, 26>,        // 16
    SamplerField<4, 27, 31>,        // 17
    SamplerField<5, 2, 2>,          // 18
    BorderClampOff,                 // 19
};

void ApplyDefaultStates(GuestDeviceRef device, uint32_t render_state_table,
                        uint32_t sampler_state_table) {
  if (!device) return;
  GuestDeviceState& d = *device.host;
  for (uint32_t i = 0; i < kRenderStateCount; ++i) {
    // Rows are 12 bytes, one per state: the word for the second call table, the word for the
    // first, then the default value. State 15 is read at offset 180.
    const uint32_t row = render_state_table + 12 * i;
    d.render_state_calls[i] = ReadGuestWord(row + 4);
    d.render_state_calls_second[i] = ReadGuestWord(row);
    // Defaults go through the ordinary setters in rising order, so saved values, derived words and
    // dirty bits come out as they would from separate calls.
    RenderStateSetterTable[i](device, ReadGuestWord(row + 8));
  }
  for (uint32_t s = 0; s < kSamplerCount; ++s) {
    for (uint32_t j = 0; j < kSamplerStateCount; ++j) {
      // The rows depend only on the state, so the samplers share the same defaults and the call
      // tables are filled with the same words on each pass.
      const uint32_t row = sampler_state_table + 12 * j;
      d.sampler_state_calls[j] = ReadGuestWord(row + 4);
      d.sampler_state_calls_second[j] = ReadGuestWord(row);
      SamplerStateSetterTable[j](device, s, ReadGuestWord(row + 8));
    }
    // Kept before the slot is cleared, because the texture being replaced is the object that gets
    // the fence. The slot is cleared only after the sampler setters have run, so the mip limits
    // above still see the old texture.
    const uint32_t previous = d.textures[s];
    d.textures[s] = 0;
    FenceStamp(d, previous);
  }
}

}  // namespace pavik::gpu
