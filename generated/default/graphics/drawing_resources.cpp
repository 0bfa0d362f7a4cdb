// The drawing layer's one-time set-up: screen size, EDRAM surfaces, vertex
// formats, shaders and pattern textures.

#include "generated/default/graphics/drawing_resources.h"

#include "generated/default/graphics/device_record.h"
#include "generated/default/graphics/image_constants.h"
#include "generated/default/graphics/screen_effect_settings.h"
#include "generated/default/graphics/video_setup.h"
#include "xrt/kit/graphics_records.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {
namespace {

// All five surfaces start at EDRAM tile 1808, so the 640 x 480 one fills
// the last 240 of the 2048 tiles; they overlap, and the effects render into
// one at a time.
struct SurfaceParameters {
  be<uint32_t> edram_base;
  be<uint32_t> hierarchical_depth_base;
  be<uint32_t> colour_exponent_bias;
  be<uint32_t> word12;
};
// The surface call reads this record from guest memory, so its size and field order are fixed.
XRT_CHECK_SIZE(SurfaceParameters, 16);

// A tile holds 80 x 16 pixels of 32 bits, so 640 x 480 takes 8 x 30 = 240 tiles, and 2048 - 240 =
// 1808. A larger surface or multisampling would need a lower base.
constexpr uint32_t kEdramBase = 1808;
constexpr uint32_t kNoHierarchicalDepth = 0xFFFFFFFF;
// 2:10:10:10 floating-point EDRAM colour.
constexpr uint32_t kSurfaceFormat = 0x1A2201BF;
constexpr uint32_t kNoMultisample = 0;

struct SurfaceSize {
  uint32_t width;
  uint32_t height;
};
constexpr SurfaceSize kFullSize{640, 480};
constexpr SurfaceSize kHalfSize{320, 240};
// Each level halves the one before, starting at an eighth of the full size. ReleaseDrawResources
// names the three glow surfaces one by one, so a change in the number of levels must be made there
// too.
constexpr SurfaceSize kGlowSizes[kGlowLevels] = {{80, 60}, {40, 30}, {20, 15}};

constexpr uint32_t kWideScreenMode = 1;
constexpr int32_t kWideDisplayWidth = 1280;

// Each slot's shader microcode in the image's data.
constexpr DataSymbol kVertexShaderCode[kShaderSlots] = {
    sym::DrawVertexShader0Code,  sym::DrawVertexShader1Code,  sym::DrawVertexShader2Code,
    sym::DrawVertexShader3Code,  sym::DrawVertexShader4Code,  sym::DrawVertexShader5Code,
    sym::DrawVertexShader6Code,  sym::DrawVertexShader7Code,  sym::DrawVertexShader8Code,
    sym::DrawVertexShader9Code,  sym::DrawVertexShader10Code, sym::DrawVertexShader11Code,
    sym::DrawVertexShader12Code, sym::DrawVertexShader13Code, sym::DrawVertexShader14Code,
    sym::DrawVertexShader15Code, sym::DrawVertexShader16Code, sym::DrawVertexShader17Code,
    sym::DrawVertexShader18Code, sym::DrawVertexShader19Code,
};
// Indexed like the vertex table: entry n of both goes into slot n. The order matters, since
// ShaderSlotFormat chooses a vertex format by slot number.
constexpr DataSymbol kPixelShaderCode[kShaderSlots] = {
    sym::DrawPixelShader0Code,  sym::DrawPixelShader1Code,  sym::DrawPixelShader2Code,
    sym::DrawPixelShader3Code,  sym::DrawPixelShader4Code,  sym::DrawPixelShader5Code,
    sym::DrawPixelShader6Code,  sym::DrawPixelShader7Code,  sym::DrawPixelShader8Code,
    sym::DrawPixelShader9Code,  sym::DrawPixelShader10Code, sym::DrawPixelShader11Code,
    sym::DrawPixelShader12Code, sym::DrawPixelShader13Code, sym::DrawPixelShader14Code,
    sym::DrawPixelShader15Code, sym::DrawPixelShader16Code, sym::DrawPixelShader17Code,
    sym::DrawPixelShader18Code, sym::DrawPixelShader19Code,
};

// The size is the file's length in bytes, which D3DX needs because it reads the file from memory.
struct PatternFile {
  DataSymbol file;
  uint32_t size;
};
// Patterns 1 to 9, image files in the image's data.
constexpr PatternFile kPatternFiles[kPatterns] = {
    {sym::PatternFile1, 192}, {sym::PatternFile2, 272}, {sym::PatternFile3, 272},
    {sym::PatternFile4, 224}, {sym::PatternFile5, 320}, {sym::PatternFile6, 1280},
    {sym::PatternFile7, 272}, {sym::PatternFile8, 192}, {sym::PatternFile9, 192},
};

// The library's default filters.
constexpr uint32_t kAllMipLevels = 0;
constexpr uint32_t kPatternFormat = 0x18280186;  // A8R8G8B8

// Returns a reference into guest memory, so assigning to the result changes the global itself. The
// index counts 4-byte words: index 2 lies 8 bytes past the symbol.
be<uint32_t>& Global(GuestContext& c, DataSymbol symbol, uint32_t index = 0) {
  return c.Data<be<uint32_t>>(symbol)[index];
}

uint32_t CreateSurface(GuestContext& c, SurfaceSize size, gp<SurfaceParameters> parameters) {
  return c.Call<uint32_t>(sym::D3DDevice_CreateSurface, size.width, size.height, kSurfaceFormat, kNoMultisample,
                          parameters);
}

// Slots use the position pair format unless they are one of the two exceptions. The global words
// must already hold their records, or the caller reads through a null address.
gp<VertexFormatRecord> ShaderSlotFormat(GuestContext& c, uint32_t slot) {
  DataSymbol format = sym::PositionPairFormat;
  if (slot == kPositionShaderSlot) format = sym::PositionFormat;
  if (slot == kOutlineShaderSlot) format = sym::PositionScalarFormat;
  return gp<VertexFormatRecord>(Global(c, format));
}

void CreatePattern(GuestContext& c, uint32_t p, gp<LevelDesc> desc) {
  const uint32_t device = DrawingDevice(c).address();
  // Points at the pattern's own word in the texture table, so D3DX stores the new handle there
  // directly.
  const gp<be<uint32_t>> texture = c.Data<be<uint32_t>>(sym::PatternTextures) + static_cast<int32_t>(p);
  const uint32_t none = 0;
  // Width and height are taken from the file. The call's result is not read; the table word
  // decides below whether the texture exists.
  c.Call(sym::D3DXCreateTextureFromFileInMemoryEx, device, c.Address(kPatternFiles[p].file), kPatternFiles[p].size,
         xrt::kit::kTextureSizeFromFile, xrt::kit::kTextureSizeFromFile, kAllMipLevels, none, kPatternFormat, none,
         kDefaultFilter, kDefaultFilter, none, none, none, texture);

  PatternScale& scale = c.Data<PatternScale>(sym::PatternScales)[p];
  // A pattern whose texture was not made has no level to describe; it
  // gets no scale.
  if (!texture->get()) {
    scale.u = ImageFloat(c, sym::ZeroFloat);
    scale.v = ImageFloat(c, sym::ZeroFloat);
    return;
  }
  c.Call(sym::D3DTexture_GetLevelDesc, texture->get(), uint32_t{0}, desc);
  const float one = ImageFloat(c, sym::OneFloat);
  // The scale is the reciprocal of the size in texels: a pattern 64 wide gets u = 1 / 64 =
  // 0.015625. The null test above also keeps an unfilled description out of this division.
  scale.u = one / static_cast<float>(desc->width.get());
  scale.v = one / static_cast<float>(desc->height.get());
}

}  // namespace

void InitDrawResources(GuestContext& c) {
  be<uint32_t>& ready = Global(c, sym::DrawResourcesReady);
  if (ready.get()) return;
  // Set before the work starts, so a second call returns at once, even when parts of the set-up
  // failed. Only ReleaseDrawResources clears it here and lets the set-up run again.
  ready = 1;

  DisplayMode mode;
  {
    // The import writes through a guest address, so the record needs guest stack space. It is
    // copied out before the frame ends.
    StackFrame frame(c.ctx, c.base, sizeof(DisplayMode));
    const gp<DisplayMode> record = frame.Alloc<DisplayMode>();
    c.Import("XGetVideoMode", record);
    mode = *record;
  }
  // Only the exact value 1 counts as wide. A wide display of 1920 pixels then takes
  // WideScreenHeight, while one of 1280 fails the greater-than test and changes neither size.
  const bool wide = mode.widescreen.get() == kWideScreenMode;
  Global(c, sym::WideScreenFlag) = wide ? 1 : 0;
  // A wide display of 1280 pixels or less keeps the sizes the image loads
  // with.
  if (!wide) {
    *c.Data<be<float>>(sym::ScreenHeight) = ImageFloat(c, sym::StandardScreenHeight);
    *c.Data<be<float>>(sym::ScreenWidth) = ImageFloat(c, sym::DefaultScreenWidth);
  } else if (mode.width.get() > kWideDisplayWidth) {
    *c.Data<be<float>>(sym::ScreenHeight) = ImageFloat(c, sym::WideScreenHeight);
    *c.Data<be<float>>(sym::ScreenWidth) = ImageFloat(c, sym::DefaultScreenWidth);
  }

  {
    // One parameter record serves all the surface calls, so the frame has to last until the loop
    // is done.
    StackFrame frame(c.ctx, c.base, sizeof(SurfaceParameters));
    const gp<SurfaceParameters> parameters = frame.Alloc<SurfaceParameters>();
    parameters->edram_base = kEdramBase;
    parameters->hierarchical_depth_base = kNoHierarchicalDepth;
    parameters->colour_exponent_bias = 0;
    parameters->word12 = 0;
    Global(c, sym::FullSurface) = CreateSurface(c, kFullSize, parameters);
    Global(c, sym::HalfSurface) = CreateSurface(c, kHalfSize, parameters);
    for (uint32_t i = 0; i < kGlowLevels; ++i) {
      // Handles are stored untested; a surface that could not be made leaves a null, which the
      // release passes over.
      Global(c, sym::GlowSurfaces, i) = CreateSurface(c, kGlowSizes[i], parameters);
    }
  }

  // The count is reset before the three formats are requested, and all three must be stored before
  // CreateDrawShaders, which binds every vertex shader to one of them.
  ResetVertexFormatCount(c);
  Global(c, sym::PositionFormat) = GetVertexFormat(c, kPositionFormatFlags).address();
  Global(c, sym::PositionScalarFormat) = GetVertexFormat(c, kPositionScalarFormatFlags).address();
  Global(c, sym::PositionPairFormat) = GetVertexFormat(c, kPositionPairFormatFlags).address();

  CreateDrawShaders(c);
}

// Fills both shader tables and then the pattern textures and scales. It can also be called by
// itself, but the vertex formats and the drawing device must exist by then.
void CreateDrawShaders(GuestContext& c) {
  for (uint32_t slot = 0; slot < kShaderSlots; ++slot) {
    const uint32_t vertex_shader =
        c.Call<uint32_t>(sym::D3DDevice_CreateVertexShader, c.Address(kVertexShaderCode[slot]));
    // Overwrites the slot without releasing what it held, so earlier shaders have to be released
    // first.
    Global(c, sym::VertexShaderTable, slot) = vertex_shader;
    Global(c, sym::PixelShaderTable, slot) =
        c.Call<uint32_t>(sym::D3DDevice_CreatePixelShader, c.Address(kPixelShaderCode[slot]));
    // The format's stride word serves as the stride array of stream 0.
    const gp<VertexFormatRecord> format = ShaderSlotFormat(c, slot);
    // Ties the shader to its slot's declaration and stride, so vertices drawn with this slot must
    // have that layout.
    c.Call(sym::D3DVertexShader_Bind, vertex_shader, uint32_t{0}, format->declaration.get(),
           format.at<be<uint32_t>>(offsetof(VertexFormatRecord, stride)), uint32_t{0});
  }

  StackFrame frame(c.ctx, c.base, sizeof(LevelDesc));
  // A scratch record in guest memory, shared by all patterns; each pass reads it before the next
  // overwrites it.
  const gp<LevelDesc> desc = frame.Alloc<LevelDesc>();
  for (uint32_t p = 0; p < kPatterns; ++p) CreatePattern(c, p, desc);
}

// The tables keep their words; the next set-up overwrites them.
void ReleaseDrawShaders(GuestContext& c) {
  const gp<DrawContext> dc = TheDrawContext(c);
  // Without a context or draw target the function returns before the releases below as well, so it
  // has to run while the draw context is still up.
  if (!dc || !dc->draw_target.get()) return;
  // The 2-D state object must be there; the shaders are unbound on the
  // device of the video object, like every other drawing call. Without the
  // video object (its allocation failed) there is no device to unbind on.
  const gp<GraphicsDevice> video = dc->graphics_device;
  if (const uint32_t device = video ? video->device.get() : 0) {
    // Shaders and texture are unbound before their references are dropped, so the device is not
    // left pointing at them. With no device this step is skipped, but the releases still take
    // place.
    c.Call(sym::D3DDevice_SetVertexShader, device, uint32_t{0});
    c.Call(sym::D3DDevice_SetPixelShader, device, uint32_t{0});
    c.Call(sym::D3DDevice_SetTexture, device, uint32_t{0}, uint32_t{0}, FetchPending(0));
  }
  // Each call drops one reference per table word and leaves the word in place, so a second call
  // without a new CreateDrawShaders would release the same handles again.
  for (uint32_t slot = 0; slot < kShaderSlots; ++slot) {
    c.Call(sym::D3DResource_Release, Global(c, sym::VertexShaderTable, slot).get());
    c.Call(sym::D3DResource_Release, Global(c, sym::PixelShaderTable, slot).get());
  }
  for (uint32_t p = 0; p < kPatterns; ++p) c.Call(sym::D3DResource_Release, Global(c, sym::PatternTextures, p).get());
}

gp<BackdropFade> BackdropFadeConstructor(GuestContext& c, gp<BackdropFade> fade) {
  // The first fade to be built brings up the shared drawing resources; for later ones the ready
  // flag makes this a quick return.
  InitDrawResources(c);

  const float zero = ImageFloat(c, sym::ZeroFloat);
  fade->texture[0] = 0;
  fade->texture[1] = 0;
  fade->value[0] = zero;
  fade->value[1] = zero;
  fade->number[0] = 0;
  fade->number[1] = 0;
  fade->target_brightness = zero;
  fade->brightness = zero;
  fade->pending_number = 0;
  fade->queued_number = 0;
  fade->load_buffer = 0;
  fade->flash = zero;
  // The one field here that does not start at zero.
  fade->defer = 1;
  fade->deferred_number = 0;
  fade->deferred_mode = 0;

  // The eased values start at their targets.
  const gp<ScreenSettings> settings = StoredScreenEffectSettings(c);
  // Were the current values left different from their targets, the first frames would ease towards
  // them.
  settings->angle_b_now = settings->angle_b.get();
  settings->aspect_b_now = settings->aspect_b.get();
  return fade;
}

// Runs only after a set-up; a partly failed set-up leaves nulls, which are
// skipped.
void ReleaseDrawResources(GuestContext& c) {
  be<uint32_t>& ready = Global(c, sym::DrawResourcesReady);
  if (!ready.get()) return;
  // Cleared first, so a repeated release does nothing and the next InitDrawResources does the full
  // set-up.
  ready = 0;

  // The list holds pointers to the global words, so ReleaseHeldWord works on the words themselves
  // and not on copies.
  for (be<uint32_t>* surface : {&Global(c, sym::FullSurface), &Global(c, sym::HalfSurface),
                                &Global(c, sym::GlowSurfaces, 0), &Global(c, sym::GlowSurfaces, 1),
                                &Global(c, sym::GlowSurfaces, 2)}) {
    ReleaseHeldWord(c, *surface);
  }
  ReleaseDrawShaders(c);
  // Shaders go before the formats they were bound to, the reverse of the set-up. These words hold
  // record addresses and are just cleared; ReleaseVertexFormats then deals with the records. From
  // here CreateDrawShaders needs a new InitDrawResources first.
  Global(c, sym::PositionFormat) = 0;
  Global(c, sym::PositionScalarFormat) = 0;
  Global(c, sym::PositionPairFormat) = 0;
  ReleaseVertexFormats(c);
}

// Ends the shared resources along with the fade's two textures. The ready flag is not a count:
// with two fades built, the first release takes the surfaces and shaders from both.
void ReleaseBackdropFadeTextures(GuestContext& c, gp<BackdropFade> fade) {
  ReleaseHeldWord(c, fade->texture[0]);
  ReleaseHeldWord(c, fade->texture[1]);
  ReleaseDrawResources(c);
}

XRT_GUEST_ROUTINE(sym::InitDrawResources, InitDrawResources);
XRT_GUEST_ROUTINE(sym::CreateDrawShaders, CreateDrawShaders);
XRT_GUEST_ROUTINE(sym::ReleaseDrawShaders, ReleaseDrawShaders);
XRT_GUEST_ROUTINE(sym::BackdropFade_BackdropFade, BackdropFadeConstructor);
XRT_GUEST_ROUTINE(sym::ReleaseDrawResources, ReleaseDrawResources);
XRT_GUEST_ROUTINE(sym::ReleaseBackdropFadeTextures, ReleaseBackdropFadeTextures);

}  // namespace orvane::main_image
