// The render state of a run of sprites: blending from the sprite's state
// word, its colour as a pixel-shader constant and its slot texture. Each of
// the three is compared with what is in force and applied only when it
// changes; the pixel constants go straight into the guest device record, the
// way the library's own constant setters write them.

#include "generated/module/render/module_render.h"
#include "generated/module/render/slot_textures.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

// The device record's first two pixel-stage float constants and the dirty
// word whose bit 60 stands for them.
constexpr uint32_t kPixelConstant0 = 0x1860;
constexpr uint32_t kPixelConstant1 = 0x1870;
constexpr uint32_t kConstantDirtyWord = 0x8;
constexpr uint64_t kPixelConstantsDirty = uint64_t{1} << 60;

constexpr uint32_t kAlphaSelect = 1u << 24;
constexpr uint32_t kTableBlending = 1u << 25;
// Source alpha, inverse source alpha, add: for colour and for alpha.
constexpr uint32_t kStandardBlend = 0x07060706;
constexpr uint32_t kFullAlpha = 0xFF;

struct PixelConstant {
  be<float> x;
  be<float> y;
  be<float> z;
  be<float> w;
};
XRT_CHECK_SIZE(PixelConstant, 16);

void WritePixelConstant(uint32_t device, uint32_t offset, float x, float y, float z, float w) {
  PixelConstant& constant = *gp<PixelConstant>(device + offset);
  constant.x = x;
  constant.y = y;
  constant.z = z;
  constant.w = w;
  be<uint64_t>& dirty = *gp<be<uint64_t>>(device + kConstantDirtyWord);
  dirty = dirty.get() | kPixelConstantsDirty;
}

void ApplyBlendControl(GuestContext& c, uint32_t blend) {
  if (blend == Word(c, sym::CachedBlendControl)) return;
  Word(c, sym::CachedBlendControl) = blend;
  c.Call(sym::D3DDevice_SetBlendControl, ModuleDevice(c), kRenderTarget0, blend);
}

void ApplyStateWord(GuestContext& c, uint32_t state) {
  const uint32_t select = state & kAlphaSelect;
  const bool table = (state & kTableBlending) != 0;
  uint32_t alpha = kFullAlpha;
  if (!table) {
    ApplyBlendControl(c, kStandardBlend);
  } else {
    const gp<be<uint32_t>> factors = c.Data<be<uint32_t>>(sym::BlendFactorTable);
    const uint32_t destination = factors[(state >> 16) & 15];
    const uint32_t source = (factors[(state >> 20) & 15].get() >> 24) & 31;
    alpha = (state >> 8) & 0xFF;
    // These destination factors take no alpha of 0.
    if (alpha == 0 && (destination == 4 || destination == 5)) alpha = 1;
    const uint32_t d = destination & 0xFF;
    ApplyBlendControl(c, d << 24 | source << 16 | d << 8 | source);
    const uint32_t colour_byte = state & 0xFF;
    if (colour_byte != Word(c, sym::CachedBlendColourByte)) {
      Word(c, sym::CachedBlendColourByte) = colour_byte;
      c.Call(sym::D3DDevice_SetBlendColor, ModuleDevice(c), colour_byte * 0x010101u);
    }
  }
  const uint32_t alpha_key = select | alpha;
  if (alpha_key == Word(c, sym::CachedAlphaKey)) return;
  Word(c, sym::CachedAlphaKey) = alpha_key;
  const float z = PoolFloat(c, sym::QuadDepth);
  const float term = table ? Single(double{float(alpha)} * PoolFloat(c, sym::AlphaScale))
                           : PoolFloat(c, sym::QuadW);
  // The select bit chooses the component that carries the alpha term.
  WritePixelConstant(ModuleDevice(c), kPixelConstant1, select ? term : z, select ? z : term, z, z);
}

float ColourChannel(const GuestContext& c, uint32_t byte) {
  return Single(double{float(byte)} * PoolFloat(c, sym::ColourScale));
}

}  // namespace

void SetSpriteBatchState(GuestContext& c, uint32_t slot, uint32_t state, uint32_t colour) {
  if (state != Word(c, sym::CachedStateWord)) {
    Word(c, sym::CachedStateWord) = state;
    ApplyStateWord(c, state);
  }
  if (colour != Word(c, sym::CachedColourWord)) {
    Word(c, sym::CachedColourWord) = colour;
    WritePixelConstant(ModuleDevice(c), kPixelConstant0, ColourChannel(c, (colour >> 16) & 0xFF),
                       ColourChannel(c, (colour >> 8) & 0xFF), ColourChannel(c, colour & 0xFF),
                       PoolFloat(c, sym::QuadDepth));
  }
  if (slot != Word(c, sym::CachedSlotKey)) {
    Word(c, sym::CachedSlotKey) = slot;
    // A slot without texture leaves sampler 0 as it was.
    if (const uint32_t texture = SlotEntry(c, slot).texture) {
      c.Call(sym::D3DDevice_SetTexture, ModuleDevice(c), kSampler0, texture, kSampler0Mask);
    }
  }
}

// Forgets the state in force, so that the next run of sprites applies all of
// its own.
void ResetBatchState(GuestContext& c) {
  for (DataSymbol cached : {sym::CachedAlphaKey, sym::CachedColourWord, sym::CachedSlotKey,
                            sym::CachedStateWord, sym::CachedBlendColourByte}) {
    Word(c, cached) = 0xFFFFFFFF;
  }
  Word(c, sym::CachedBlendControl) = 0x01010101;
  Word(c, sym::RectBatchCount) = 0;
}

XRT_GUEST_ROUTINE(sym::SetSpriteBatchState, SetSpriteBatchState);
XRT_GUEST_ROUTINE(sym::ResetBatchState, ResetBatchState);

}  // namespace orvane::module
