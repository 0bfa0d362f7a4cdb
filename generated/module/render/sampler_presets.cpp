// Small render routines that game code reaches by routine address: presets
// that put one sampler-0 setting of the guest device back to its default
// (edited in sampler 0's texture fetch constant, then marked dirty), and a
// few one-line helpers around texture binding, masks and an indirect call.

#include "generated/module/module_image.h"

namespace orvane::module {
namespace {

// Sampler 0's fetch constant in the guest device record, and the dirty word
// whose bit 31 stands for it.
constexpr uint32_t kSampler0Fetch = 0x480;
constexpr uint32_t kFetchDirtyWord = 0x18;
constexpr uint64_t kSampler0Dirty = 0x80000000;
constexpr uint32_t kSampler0Mask = 0x80000000;
constexpr uint32_t kRecordRoutines = 468;

template <uint32_t kWord, uint32_t kAnd, uint32_t kOr>
void PresetSampler0(GuestContext&, uint32_t device) {
  be<uint32_t>& word = *gp<be<uint32_t>>(device + kSampler0Fetch + kWord * 4);
  word = (word.get() & kAnd) | kOr;
  be<uint64_t>& dirty = *gp<be<uint64_t>>(device + kFetchDirtyWord);
  dirty = dirty.get() | kSampler0Dirty;
}

uint32_t SetSampler0Texture(GuestContext& c, uint32_t device, uint32_t texture) {
  return c.Call<uint32_t>(sym::D3DDevice_SetTexture, device, 0u, texture, kSampler0Mask);
}

uint32_t Sampler0FetchMask(GuestContext&) { return kSampler0Mask; }

uint64_t RegisterDirtyBit(GuestContext&, uint32_t index) {
  if (index & 0x100) return 0;
  return uint64_t{0x8000000000000000} >> ((index >> 2) & 63);
}

// An arithmetic shift: the carry is set when a negative value loses set bits.
int32_t SignedHigh16(GuestContext& c, uint32_t value) {
  const int32_t signed_value = static_cast<int32_t>(value);
  c.ctx.xer.ca = signed_value < 0 && (value & 0xFFFF) != 0 ? 1 : 0;
  return signed_value >> 16;
}

uint32_t CallRecordRoutine(GuestContext& c, uint32_t record, uint32_t offset) {
  const uint32_t routine = *gp<be<uint32_t>>(record + offset + kRecordRoutines);
  return c.Call<uint32_t>(routine, record, 0u, 0u);
}

}  // namespace

XRT_GUEST_ROUTINE(sym::ResetSampler0AddressU, (PresetSampler0<0, 0xFFFFE3FF, 0>));
XRT_GUEST_ROUTINE(sym::ResetSampler0AddressV, (PresetSampler0<0, 0xFFFF1FFF, 0>));
XRT_GUEST_ROUTINE(sym::ResetSampler0AddressW, (PresetSampler0<0, 0xFFF8FFFF, 0>));
XRT_GUEST_ROUTINE(sym::DisableSampler0PointBorder, (PresetSampler0<1, 0xFFFFFFFF, 0x800>));
XRT_GUEST_ROUTINE(sym::ResetSampler0MipFilter, (PresetSampler0<3, 0xFE7FFFFF, 0>));
XRT_GUEST_ROUTINE(sym::ResetSampler0HGradientExpBias, (PresetSampler0<4, 0xF83FFFFF, 0>));
XRT_GUEST_ROUTINE(sym::ResetSampler0VGradientExpBias, (PresetSampler0<4, 0x07FFFFFF, 0>));
XRT_GUEST_ROUTINE(sym::ResetSampler0BorderColor, (PresetSampler0<5, 0xFFFFFFFC, 0>));
XRT_GUEST_ROUTINE(sym::ResetSampler0WhiteBorderColorW, (PresetSampler0<5, 0xFFFFFFFB, 0>));
XRT_GUEST_ROUTINE(sym::ResetSampler0TrilinearThreshold, (PresetSampler0<5, 0xFFFFFFE7, 0>));
XRT_GUEST_ROUTINE(sym::SetSampler0Texture, SetSampler0Texture);
XRT_GUEST_ROUTINE(sym::Sampler0FetchMask, Sampler0FetchMask);
XRT_GUEST_ROUTINE(sym::RegisterDirtyBit, RegisterDirtyBit);
XRT_GUEST_ROUTINE(sym::SignedHigh16, SignedHigh16);
XRT_GUEST_ROUTINE(sym::CallRecordRoutine, CallRecordRoutine);

}  // namespace orvane::module
