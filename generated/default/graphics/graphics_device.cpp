/*
 * Creates the Direct3D device for a back buffer of a given size and tears it down again. The
 * constructor stores the size and neutral defaults, then runs the creation step, which reads the
 * video configuration and display mode, fills the present parameters, creates the device and
 * finally makes two pairs of shaders. Release and the destructor share one routine that clears
 * each handle it gives up. The rest is a global draw-depth counter and a holder that deletes the
 * one object it owns.
 */
#include "generated/default/graphics/graphics_device.h"

#include "generated/default/crt_calls.h"
#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/engine/task_list.h"
#include "generated/default/graphics/image_constants.h"
#include "generated/default/graphics/video_config.h"
#include "generated/default/graphics/video_setup.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kAdapter = 0;
constexpr uint32_t kDeviceTypeHardware = 1;
constexpr uint32_t kBehaviourFlags = 8;
constexpr uint32_t kBackBufferFormat = 0x18280186;
constexpr uint32_t kFrontBufferFormat = 0x28280106;
constexpr uint32_t kSwapDiscard = 1;
constexpr uint32_t kIntervalOne = 1;
constexpr uint32_t kModeScaler = 1;
constexpr uint32_t kModeAspectOverride = 3;
constexpr uint32_t kCreationStarted = 32;

// The import writes its result through a guest address, so the record has to live in a guest stack
// frame. It is returned by value because the frame ends with this function.
DisplayMode QueryDisplayMode(GuestContext& c) {
  StackFrame frame(c.ctx, c.base, sizeof(DisplayMode));
  const gp<DisplayMode> record = frame.Alloc<DisplayMode>();
  c.Import("XGetVideoMode", record);
  return *record;
}

// Centres the back buffer's picture at the display's aspect ratio; a
// picture wider than the back buffer gets no scaler.
void SetUpScaler(GuestContext& c, gp<GraphicsDevice> gd, const DisplayMode& mode) {
  float aspect = Single(static_cast<float>(mode.width.get()) / static_cast<float>(mode.height.get()));
  // The widescreen flag overrides the ratio of the mode's pixel counts, which need not match the
  // shape of the screen.
  if (mode.widescreen) aspect = ImageFloat(c, sym::WidescreenAspect);
  const int32_t width = gd->back_buffer_width;
  const int32_t height = gd->back_buffer_height;
  const float tw = Single(static_cast<float>(height) * aspect);
  // For a 1280x720 back buffer on a 640x480 display that is not widescreen, the aspect is 4:3, tw
  // is 960, left is (1280 - 960) / 2 = 160 and right is 1120. The full height is kept and only the
  // sides are cut.
  const float left = Single(Single(static_cast<float>(width) - tw) * ImageFloat(c, sym::OneHalf));
  // A 1024x768 back buffer at 16:9 gives tw of about 1365 and a negative left. Returning here
  // leaves the scaler block in the present parameters at the zeros the caller has just written.
  if (left < ImageFloat(c, sym::ZeroFloat)) return;
  const float right = Single(tw + left);
  gd->scaler.source_left = TruncateSaturate(left);
  gd->scaler.source_top = 0;
  gd->scaler.source_right = TruncateSaturate(right);
  gd->scaler.source_bottom = height;
  gd->scaler.output_width = mode.width.get();
  gd->scaler.output_height = mode.height.get();
  gd->scaler.reserved = 0;
  gd->present.scaler = gd->scaler;
}

// Zeroing the word after the release makes a second call on the same word do nothing.
void ReleaseResource(GuestContext& c, be<uint32_t>& word) {
  if (!word.get()) return;
  c.Call(sym::D3DResource_Release, word.get());
  word = 0;
}

}  // namespace

// The size and defaults must be stored before CreateGraphicsDevice runs, because it reads the
// back-buffer size and overwrites zoom and aspect_override only under certain conditions. Its
// result is not passed on: gd is returned whether or not a device was made.
gp<GraphicsDevice> GraphicsDeviceConstructor(GuestContext& c, gp<GraphicsDevice> gd, uint32_t word,
                                             uint64_t size, uint8_t option) {
  gd->back_buffer_width = SizeWidth(size);
  gd->back_buffer_height = SizeHeight(size);
  gd->word = word;
  gd->option = option;
  gd->device = 0;
  gd->vtable = c.Address(sym::GraphicsDevice_vtable);
  gd->zoom = ImageFloat(c, sym::OneFloat);
  gd->attempted = 0;
  gd->aspect_override = ImageFloat(c, sym::ZeroFloat);
  gd->render_target = 0;
  gd->word488 = 0;
  gd->word512 = 0;
  CreateGraphicsDevice(c, gd);
  return gd;
}

// Returns 1 once the device and shaders have been set up, and 0 when either the caps query or the
// device creation reports an error. The attempted word is set before both calls, so it says that
// creation was tried, not that it succeeded.
uint32_t CreateGraphicsDevice(GuestContext& c, gp<GraphicsDevice> gd) {
  gd->word544 = kCreationStarted;
  gd->attempted = 1;
  if (c.Call<uint32_t>(sym::Direct3D_GetDeviceCaps, kAdapter, kDeviceTypeHardware,
                       gd.address() + offsetof(GraphicsDevice, caps)) != 0) {
    return 0;
  }
  // Fields not assigned below, such as the multisample and ring buffer words, rely on this
  // clearing. It must stay ahead of SetUpScaler, which writes into the same structure.
  gd->present = PresentParameters{};

  const gp<VideoConfig> config = GetVideoConfig(c);
  const float zoom_height = config->first_float;
  const float aspect = config->second_float;
  const uint32_t mode = config->video_mode;
  // A back buffer 720 high with a configured height of 480 gives a zoom of 1.5. A configured
  // height of zero would divide by zero, so it keeps the constructor's value instead.
  if (zoom_height != 0.0f) gd->zoom = Single(static_cast<float>(gd->back_buffer_height.get()) / zoom_height);
  if (mode == kModeAspectOverride && aspect != 0.0f) gd->aspect_override = aspect;

  const DisplayMode display = QueryDisplayMode(c);
  if (mode == kModeScaler) SetUpScaler(c, gd, display);

  PresentParameters& p = gd->present;
  // Fields are assigned one by one from here on, so a scaler already copied into the structure
  // survives.
  p.back_buffer_width = gd->back_buffer_width.get();
  p.back_buffer_height = gd->back_buffer_height.get();
  p.back_buffer_format = kBackBufferFormat;
  p.back_buffer_count = 1;
  p.swap_effect = kSwapDiscard;
  p.presentation_interval = kIntervalOne;
  p.front_buffer_format = kFrontBufferFormat;

  // The new device's handle is written straight into gd->device through its guest address. On an
  // error the function leaves before created is set and before any shader is made.
  if (c.Call<uint32_t>(sym::Direct3D_CreateDevice, kAdapter, kDeviceTypeHardware, uint32_t{0},
                       kBehaviourFlags, gd.address() + offsetof(GraphicsDevice, present),
                       gd.address() + offsetof(GraphicsDevice, device)) != 0) {
    return 0;
  }
  gd->created = 1;

  gd->vertex_shader[0] = c.Call<uint32_t>(sym::D3DDevice_CreateVertexShader, c.Address(sym::VertexShader0Code));
  gd->vertex_shader[1] = c.Call<uint32_t>(sym::D3DDevice_CreateVertexShader, c.Address(sym::VertexShader1Code));
  gd->pixel_shader[0] = c.Call<uint32_t>(sym::D3DDevice_CreatePixelShader, c.Address(sym::PixelShader0Code));
  gd->pixel_shader[1] = c.Call<uint32_t>(sym::D3DDevice_CreatePixelShader, c.Address(sym::PixelShader1Code));
  const uint32_t declarations[2] = {
      c.Call<uint32_t>(sym::D3DDevice_CreateVertexDeclaration, c.Address(sym::VertexElements0)),
      c.Call<uint32_t>(sym::D3DDevice_CreateVertexDeclaration, c.Address(sym::VertexElements1)),
  };
  // Each vertex shader is bound to the declaration of the same index. This has to happen before
  // the declarations are released below.
  c.Call(sym::D3DVertexShader_Bind, gd->vertex_shader[0].get(), uint32_t{0}, declarations[0],
         c.Address(sym::VertexStreamWord0), uint32_t{0});
  c.Call(sym::D3DVertexShader_Bind, gd->vertex_shader[1].get(), uint32_t{0}, declarations[1],
         c.Address(sym::VertexStreamWord1), uint32_t{0});
  // The shaders keep what they need of their declarations.
  for (uint32_t declaration : declarations) {
    if (declaration) c.Call(sym::D3DResource_Release, declaration);
  }
  gd->render_target = c.Call<uint32_t>(sym::D3DDevice_GetRenderTarget, gd->device.get(), uint32_t{0});
  return 1;
}

// Shaders go first, while the device they were created on still exists. Since each handle is
// zeroed once released, calling this again, or after a creation that failed early, skips whatever
// is not there.
void ReleaseGraphicsDevice(GuestContext& c, gp<GraphicsDevice> gd) {
  for (be<uint32_t>* word : {&gd->vertex_shader[0], &gd->vertex_shader[1], &gd->pixel_shader[0],
                             &gd->pixel_shader[1]}) {
    ReleaseResource(c, *word);
  }
  if (gd->device.get()) {
    c.Call(sym::D3DDevice_Release, gd->device.get());
    gd->device = 0;
  }
  // The render target's reference stays with the record.
  if (gd->attempted.get()) gd->attempted = 0;
}

namespace {

void GraphicsDeviceDestructor(GuestContext& c, gp<GraphicsDevice> gd) {
  gd->vtable = c.Address(sym::GraphicsDevice_vtable);
  ReleaseGraphicsDevice(c, gd);
}

be<int32_t>& DrawDepth(GuestContext& c) { return *c.Data<be<int32_t>>(sym::DrawDepth); }

void ResetDrawDepth(GuestContext& c) { DrawDepth(c) = 1; }

void DrawDepthScopeDestructor(GuestContext& c, gp<be<uint32_t>> scope) {
  *scope = c.Address(sym::DrawDepthScope_vtable);
  // Ending a scope takes one level off the global counter. After ResetDrawDepth has set it to 1,
  // one such call brings it to 0.
  DrawDepth(c) = DrawDepth(c).get() - 1;
}

}  // namespace

// The owned object is destroyed through its own virtual deleting destructor, so its actual type
// decides what is cleaned up. An empty holder returns early, and clearing the pointer keeps a
// repeated call from deleting twice.
void OwnedObjectHolderDestructor(GuestContext& c, gp<OwnedObjectHolder> holder) {
  holder->vtable = c.Address(sym::OwnedObjectHolder_vtable);
  if (!holder->owned.get()) return;
  c.CallVirtual(holder->owned.get(), kTaskSlotDeletingDestructor, kDeleteObject);
  holder->owned = gp<Task>();
}

XRT_GUEST_ROUTINE(sym::GraphicsDevice_GraphicsDevice, GraphicsDeviceConstructor);
XRT_GUEST_ROUTINE(sym::GraphicsDevice_Create, CreateGraphicsDevice);
XRT_GUEST_ROUTINE(sym::GraphicsDevice_ReleaseAll, ReleaseGraphicsDevice);
XRT_GUEST_ROUTINE(sym::GraphicsDevice_Destructor, GraphicsDeviceDestructor);
XRT_GUEST_ROUTINE(sym::GraphicsDevice_DeletingDestructor, DeleteWithBody<GraphicsDeviceDestructor>);
XRT_GUEST_ROUTINE(sym::ResetDrawDepth, ResetDrawDepth);
XRT_GUEST_ROUTINE(sym::DrawDepthScope_Destructor, DrawDepthScopeDestructor);
XRT_GUEST_ROUTINE(sym::DrawDepthScope_DeletingDestructor, DeleteWithBody<DrawDepthScopeDestructor>);
XRT_GUEST_ROUTINE(sym::OwnedObjectHolder_Destructor, OwnedObjectHolderDestructor);

}  // namespace orvane::main_image
