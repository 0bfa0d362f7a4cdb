// The audio exports that the game's sound library imports. Each takes its
// arguments in r3 onwards and gives its result in r3.

#include <array>
#include <string_view>

#include "xrt/audio/audio_system.h"
#include "xrt/guest/imports.h"
#include "xrt/guest/memory_access.h"

namespace xrt::audio {
namespace {

constexpr std::array kExportNames = {
    std::string_view("XAudioRegisterRenderDriverClient"),
    std::string_view("XAudioUnregisterRenderDriverClient"),
    std::string_view("XAudioSubmitRenderDriverFrame"),
    std::string_view("XAudioGetVoiceCategoryVolumeChangeMask"),
    std::string_view("XAudioGetVoiceCategoryVolume"),
};

// The system's volume of every voice category: full, and never changed.
constexpr float kCategoryVolume = 1.0f;

// Argument n as a 32-bit value (a guest address or handle).
uint32_t Arg(PPCContext& ctx, unsigned n) { return static_cast<uint32_t>(ctx.gpr(3 + n)); }

}  // namespace

void AudioSystem::RegisterExports() {
  // r3: a record of the callback routine and its argument (two words);
  // r4: where the client's handle goes.
  runtime::RegisterImport(kExportNames[0], [this](PPCContext& ctx, uint8_t* base) {
    const uint32_t record = Arg(ctx, 0), out = Arg(ctx, 1);
    if (record == 0 || out == 0) {
      ctx.r3 = kResultInvalidArgument;
      return;
    }
    ctx.r3 = RegisterClient(LoadBE<uint32_t>(base, record), LoadBE<uint32_t>(base, record + 4),
                            reinterpret_cast<kit::be<uint32_t>*>(memory::TranslateVirtual(base, out)));
  });
  // r3: the handle.
  runtime::RegisterImport(kExportNames[1], [this](PPCContext& ctx, uint8_t*) {
    ctx.r3 = UnregisterClient(Arg(ctx, 0));
  });
  // r3: the handle; r4: the frame.
  runtime::RegisterImport(kExportNames[2], [this](PPCContext& ctx, uint8_t* base) {
    const uint32_t frame = Arg(ctx, 1);
    ctx.r3 = frame ? SubmitFrame(Arg(ctx, 0), memory::TranslateVirtual(base, frame))
                   : kResultInvalidArgument;
  });
  // r3: the handle; r4: where the mask of changed categories goes.
  runtime::RegisterImport(kExportNames[3], [](PPCContext& ctx, uint8_t* base) {
    const uint32_t out = Arg(ctx, 1);
    if (out) StoreBE<uint32_t>(base, out, 0);
    ctx.r3 = out ? kResultSuccess : kResultInvalidArgument;
  });
  // r3: the category; r4: where its volume goes.
  runtime::RegisterImport(kExportNames[4], [](PPCContext& ctx, uint8_t* base) {
    const uint32_t out = Arg(ctx, 1);
    if (out) StoreBE<float>(base, out, kCategoryVolume);
    ctx.r3 = out ? kResultSuccess : kResultInvalidArgument;
  });
}

void AudioSystem::UnregisterExports() {
  for (std::string_view name : kExportNames) runtime::RegisterImport(name, {});
}

}  // namespace xrt::audio
