/*
 * Creates and releases the guest's device record, a block of guest memory addressed by byte
 * offsets. Creation takes a released record or allocates one, zeroes it, writes the starting
 * registers, sets up display, default targets and gamma ramp from the presentation parameters, and
 * then applies the default state. Type 2 skips the display part and is not announced to the
 * renderer. The not-ready bit is set during the build and cleared at the end for other types.
 * Release counts references down and keeps a finished record for reuse, unless the renderer still
 * names it as its device.
 */
#include "src/pavik_engine/gpu/d3d/hooks/device/device_creation.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include "src/pavik_engine/gpu/backend/queued/queued_operations.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/device_bits.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/device_setters.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/fences.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/guest_library.h"
#include "src/pavik_engine/gpu/d3d/hooks/renderer_link.h"
#include "src/pavik_engine/gpu/d3d/hooks/resource/resource_creation.h"
#include "src/pavik_engine/gpu/guest/guest_memory.h"
#include "src/pavik_engine/gpu/guest/guest_records.h"
#include "src/pavik_engine/gpu/guest/kernel_calls.h"
#include "src/pavik_engine/gpu/guest/pavik_log.h"
#include "xrt/base/setting.h"
#include "xrt/video/video_mode.h"

XRT_DEFINE_SETTING(bool, drune_pavik_core_layout, true, "Drune/Enhancements",
                   "Keeps the device record in the guest library's own layout")

namespace pavik::gpu {

using namespace device_bits;

namespace {

constexpr uint32_t kNotReadyBit = 0x02;  // byte 10941
// Offset inside the record of its own vertex declaration; SetDefaultDeviceState fills words from
// here and points the device at it.
constexpr uint32_t kBuiltInDeclaration = 12368;

// Released records of the current guest memory (a new guest memory, a new
// runtime, has none).
struct ReleasedDevices {
  std::mutex mutex;
  xrt::memory::Memory* memory = nullptr;
  std::vector<uint32_t> addresses;

  // Call with the mutex held. Addresses kept from another guest memory mean nothing in the present
  // one, so a change of memory empties the list.
  std::vector<uint32_t>& Current() {
    if (memory != GuestMemory()) {
      memory = GuestMemory();
      addresses.clear();
    }
    return addresses;
  }
};

ReleasedDevices& Released() {
  static ReleasedDevices released;
  return released;
}

void GiveBackRecord(uint32_t device) {
  std::lock_guard lock(Released().mutex);
  Released().Current().push_back(device);
}

// Hands out the most recently released record first, or 0 when there is none; its old contents are
// still in it.
uint32_t TakeReleasedRecord() {
  std::lock_guard lock(Released().mutex);
  std::vector<uint32_t>& addresses = Released().Current();
  if (addresses.empty()) return 0;
  const uint32_t device = addresses.back();
  addresses.pop_back();
  return device;
}

// The 8-byte block the kernel writes the display gamma into.
uint32_t GammaQueryBlock() {
  // Allocated once on first use. A failed allocation is remembered as 0, and the gamma curve then
  // does without the kernel's answer.
  static const uint32_t block = [] {
    void* host = records::AllocRaw(8);
    return host ? HostToGuest(host) : 0u;
  }();
  return block;
}

uint32_t CurrentThreadId() {
  const RecompiledFunction routine = GuestLibrary().current_thread_id;
  return routine ? CallGuestRoutine(routine, {}) : 0;
}

// A format of 0 gets a default, and four known formats lose bit 0x80, as in 0x18280186 to
// 0x18280106; others pass unchanged.
uint32_t AdjustFrontFormat(uint32_t format) {
  switch (format) {
    case 0: return 0x28280106;
    case 0x18280186: return 0x18280106;
    case 0x182801B6: return 0x18280136;
    case 0x28280186: return 0x28280106;
    case 0x282801B6: return 0x28280136;
    default: return format;
  }
}

// The standard sRGB decoding, from an encoded value in 0 to 1 to linear light.
double SrgbDecode(double x) { return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4); }

}  // namespace

void InitializeDeviceRegisters(GuestDeviceRef device) {
  if (!device) return;
  GuestDeviceState& d = *device.host;
  d.SetWord(12000, 0);
  d.SetWord(12004, 0xFFFFFFFF);
  // Clears the low two bits of the first word of each fetch constant; the loop after it sets the
  // same two bits to 01 in 18 words, 8 bytes apart.
  for (uint32_t s = 0; s < kSamplerCount; ++s) d.fetch_constants[s][0] &= ~3u;
  for (uint32_t k = 0; k < 18; ++k) {
    const uint32_t offset = 1776 + 8 * k;
    d.SetWord(offset, (d.Word(offset) & ~3u) | 1);
  }
  d.SetWord(10428, 0x20002000);
  d.SetWord(10708, 0x000FF000);
  d.SetWord(10772, 0x00000010);
  // Here and at 10568 one bit is added and the rest of the word kept, whereas the neighbouring
  // writes replace the whole word.
  d.SetWord(10564, d.Word(10564) | (1u << 19));
  d.SetWord(10628, 0x0000000E);
  d.SetWord(10768, 0x0000000E);
  d.SetWord(10604, 0x00000008);
  d.SetWord(10712, 0x000FF100);
  d.SetWord(10580, 0x00000004);
  d.SetWord(10568, d.Word(10568) | (1u << 16));
  d.SetWord(10444, 0x00FFFFFF);
  d.SetWord(10688, 0x00000004);
  d.SetWord(10824, 0x00000002);
  // Marks everything dirty, since no register value has been taken over yet.
  for (be<uint64_t>& mask : d.dirty) mask = ~uint64_t{0};
  d.mode_word = 0x0000000E;
}

void SetDefaultDeviceState(GuestDeviceRef device) {
  if (!device) return;
  GuestDeviceState& d = *device.host;
  // This word and the lowest creation flag are saved here and put back after the setters, so they
  // leave the function as they entered it whatever the default states do to them.
  const uint32_t word_13804 = d.Word(13804);
  const uint32_t flag_bit = d.creation_flags & 1;
  const GuestLibraryData& library = GuestLibrary();
  if (library.render_state_table != 0 && library.sampler_state_table != 0) {
    ApplyDefaultStates(device, library.render_state_table, library.sampler_state_table);
  }
  d.SetWord(12368, 5);
  d.SetWord(12372, 1);
  d.SetWord(12392, 1);
  d.SetWord(12396, 0);
  d.SetWord(12416, 0);
  std::memset(d.Bytes() + 12420, 0, 4);
  d.SetWord(12424, 0x002A23B9);
  // Only three bytes are cleared; the byte at 12431 keeps its value.
  std::memset(d.Bytes() + 12428, 0, 3);
  d.SetWord(12432, 0x00FF0000);
  d.SetWord(12436, 0xFFFFFFFF);
  d.SetWord(12440, 0);
  d.SetWord(12608, 2);
  DeviceSetModeBits(device, 2);
  d.vertex_declaration = device.address + kBuiltInDeclaration;
  MarkDirty(d, 2, Bit(19));
  d.SetWord(13804, word_13804);
  d.creation_flags = (d.creation_flags & ~1u) | flag_bit;
  d.predication_on = 0;
  UpdateRenderTargetSizeFlag(device);
  // All ones sets both bits of each of the 16 tile pairs, so DeviceNoteResolveTarget starts with
  // no tile excluded.
  d.predication_state = 0xFFFFFFFF;
  d.predication_word = 0;
  d.predication_words[0] = 0;
  d.predication_words[1] = 0;
}

// Maps each 10-bit level from sRGB to linear light and back through the display's own curve. Type
// 1 encodes as sRGB, so levels come back nearly unchanged; type 3 uses a pure power; anything
// else, including a missing query block, uses the Rec. 709 curve, where level 512 becomes 461.
void BuildDisplayGammaCurve(uint16_t out[kGammaCurveSize]) {
  uint32_t type = 0;
  float gamma = 0;
  if (const uint32_t block = GammaQueryBlock()) {
    CallKernelExport("VdGetCurrentDisplayGamma", {block, block + 4});
    type = ReadGuestWord(block);
    gamma = std::bit_cast<float>(ReadGuestWord(block + 4));
  }
  for (uint32_t i = 0; i < kGammaCurveSize; ++i) {
    // The factor is 1/1023, so level 1023 maps to 1.0.
    const double linear = SrgbDecode(i * 0.0009775171);
    double encoded;
    if (type == 3) {
      encoded = std::pow(linear, 1.0 / gamma);
    } else if (type == 1) {
      encoded = linear > 0.0031308 ? 1.055 * std::pow(linear, 1 / 2.4) - 0.055 : 12.92 * linear;
    } else {
      encoded = linear < 0.018 ? 4.5 * linear : 1.099 * std::pow(linear, 0.45) - 0.099;
    }
    const double value = encoded * 1023 + 0.5;
    // NaN is caught first because clamp would let it through and converting it to an integer is
    // undefined.
    out[i] = std::isnan(value) ? 0 : static_cast<uint16_t>(std::clamp(value, 0.0, 1023.0));
  }
}

void SetDeviceGammaRamp(GuestDeviceRef device, const uint8_t ramp[kGammaRampSize]) {
  if (!device) return;
  GuestDeviceState& d = *device.host;
  // An unchanged ramp returns before the save and the dirty mark.
  if (std::memcmp(d.gamma_ramp, ramp, kGammaRampSize) == 0) return;
  if (CallKernelExport("KeGetCurrentProcessType", {}) != 2) {
    const uint32_t save = d.Word(24164);
    uint8_t& saved_flag = d.Bytes()[24168];
    // Only the first change copies the old ramp to the save area, so later changes do not
    // overwrite that copy. The flag is set even when there is no save area.
    if (save != 0 && !(saved_flag & 0x80)) std::memcpy(GuestToHost(save), d.gamma_ramp, kGammaRampSize);
    saved_flag |= 0x80;
  }
  std::memcpy(d.gamma_ramp, ramp, kGammaRampSize);
  // This is the lowest byte of the big-endian word at 16916.
  d.Bytes()[16919] |= 0x02;
}

// Each pair is a 16-bit start and step. Both are reduced to 10-bit curve positions, and the output
// is the curve's value at the start and its rise to the end, scaled by 64 and stored high byte
// first. With start 516 and step 516 the positions are 8 and 16.
void SetGammaRampFromCurve(GuestDeviceRef device, const uint16_t pairs[2 * kGammaPairCount]) {
  uint16_t curve[kGammaCurveSize];
  BuildDisplayGammaCurve(curve);
  uint8_t ramp[kGammaRampSize];
  for (uint32_t k = 0; k < kGammaPairCount; ++k) {
    const uint32_t index = pairs[2 * k] >> 6;
    // The end is held to the last curve entry, so a segment starting at the top gets a step of 0.
    const uint32_t end = std::min<uint32_t>(index + pairs[2 * k + 1] / 64, kGammaCurveSize - 1);
    const uint16_t out[2] = {static_cast<uint16_t>(curve[std::min(index, kGammaCurveSize - 1)] * 64),
                             static_cast<uint16_t>((curve[end] - curve[std::min(index, kGammaCurveSize - 1)]) * 64)};
    for (uint32_t j = 0; j < 2; ++j) {
      ramp[4 * k + 2 * j] = static_cast<uint8_t>(out[j] >> 8);
      ramp[4 * k + 2 * j + 1] = static_cast<uint8_t>(out[j]);
    }
  }
  SetDeviceGammaRamp(device, ramp);
}

// Returns false as soon as a surface or texture cannot be made; what was created and bound before
// that stays in the record.
bool InitializePresentationParameters(GuestDeviceRef device, uint32_t parameters) {
  if (parameters == 0 || !device) return false;
  GuestDeviceState& d = *device.host;
  auto word = [&](uint32_t offset) { return ReadGuestWord(parameters + offset); };
  const uint32_t width = word(0), height = word(4);
  const uint32_t front_format = AdjustFrontFormat(word(64));

  xrt::kernel::xboxkrnl::X_VIDEO_MODE mode;
  std::memset(&mode, 0, sizeof(mode));
  xrt::kernel::xboxkrnl::VdQueryVideoMode(&mode);
  d.SetWord(21752, mode.display_width);
  d.SetWord(21760, mode.display_width);
  d.SetWord(21756, mode.display_height);
  // Adding 0.5 before the cut rounds the refresh rate: 59.94 becomes 60.
  d.SetWord(21764, static_cast<uint32_t>(static_cast<float>(mode.refresh_rate) + 0.5f));

  // Zero words at 60 and 56 ask for a front buffer and a default render target, while the depth
  // surface is made only when word 36 is nonzero.
  if (word(60) == 0) {
    const uint32_t front = CreateTexture(width, height, 1, 1, 0, front_format, 3);
    if (front == 0) return false;
    d.front_buffer = front;
  }
  if (word(56) == 0) {
    const uint32_t target = CreateSurface(width, height, word(8), word(16), 0);
    if (target == 0) return false;
    d.default_render_target = target;
    DeviceSetRenderTarget(device, 0, target);
  }
  if (word(36) != 0) {
    const uint32_t depth = CreateSurface(width, height, word(40), word(16), 0);
    if (depth == 0) return false;
    d.default_depth_surface = depth;
    DeviceSetDepthStencilSurface(device, depth);
  }
  std::memcpy(d.presentation, GuestToHost(parameters), sizeof(d.presentation));
  if ((front_format & 0x3FFC0000u) != 0x24900000u) {
    // Keeps just the low six bits of the format over a fixed upper part: 0x18280136 becomes
    // 0x28280136.
    d.SetWord(13816, (front_format & 0x3F) | 0x28280100u);
  }
  // The 24 bytes end just before offset 13956, where the next parameter word is stored as 3 or 0
  // instead of being copied.
  std::memcpy(d.Bytes() + 13932, GuestToHost(parameters + 96), 24);
  const uint32_t p = word(120) != 0 ? 3 : 0;
  d.SetWord(13956, p);
  d.SetWord(13972, p);
  for (uint32_t offset : {13960u, 13968u, 13976u, 13984u}) d.SetWord(offset, 0);
  d.shader_flags |= 0x10;

  // These two format codes get a ramp of 128 start-and-step pairs per channel, the others a table
  // of 256 values per channel; both fill 1536 bytes.
  if ((front_format & 0x3F) == 7 || (front_format & 0x3F) == 0x36) {
    uint16_t pairs[2 * kGammaPairCount];
    for (uint32_t channel = 0; channel < 3; ++channel) {
      for (uint32_t i = 0; i < 128; ++i) {
        const uint32_t low = 65535 * i / 127;
        // The last segment ends at 66051, beyond 16 bits, but only the difference of 516 is
        // stored, and SetGammaRampFromCurve limits the end.
        const uint32_t high = 65535 * (i + 1) / 127;
        pairs[2 * (128 * channel + i)] = static_cast<uint16_t>(low);
        pairs[2 * (128 * channel + i) + 1] = static_cast<uint16_t>(high - low);
      }
    }
    SetGammaRampFromCurve(device, pairs);
  } else {
    uint16_t curve[kGammaCurveSize];
    BuildDisplayGammaCurve(curve);
    uint8_t ramp[kGammaRampSize];
    for (uint32_t channel = 0; channel < 3; ++channel) {
      for (uint32_t j = 0; j < 256; ++j) {
        // Integer division spreads 0 to 255 over 0 to 1023: entry 128 reads curve position 513 and
        // entry 255 reads 1023. The factor 64 is taken out again by the shift below.
        const uint32_t entry = 1023 * j / 255 * 64;
        const uint16_t value = static_cast<uint16_t>(curve[entry >> 6] * 64);
        const uint32_t at = 2 * (256 * channel + j);
        ramp[at] = static_cast<uint8_t>(value >> 8);
        ramp[at + 1] = static_cast<uint8_t>(value);
      }
    }
    SetDeviceGammaRamp(device, ramp);
  }
  d.SetWord(16916, 0xFFFFFFFF);
  return true;
}

uint32_t CreateGuestDevice(uint32_t type, uint32_t flags, uint32_t parameters, uint32_t output) {
  // Cleared first, so a caller finds 0 after any failure; the address is written only once the
  // device is complete.
  if (output != 0) WriteGuestWord(output, 0);
  if (!records::Init()) return kOutOfMemory;
  uint32_t record = TakeReleasedRecord();
  if (record == 0) record = records::AllocPhysicalBlock(kDeviceRecordSize);
  const bool blocks = EnsureRingAndScratch();
  if (record == 0 || !blocks) {
    PAVIK_LOG_ERROR("Direct3D_CreateDevice: guest allocation failed");
    return kOutOfMemory;
  }
  const GuestDeviceRef device = GuestDeviceRef::FromGuest(record);
  GuestDeviceState& d = *device.host;
  // A reused record still holds its former device's state, so zeroing must come before the first
  // field is set.
  std::memset(d.Bytes(), 0, kDeviceRecordSize);
  std::memset(GuestToHost(DummyRing()), 0, kDummyRingSize);

  d.reference_count = 1;
  const uint32_t library_words = GuestLibrary().library_words;
  d.library_words[0] = ReadLibraryWord(library_words);
  d.library_words[1] = library_words != 0 ? ReadLibraryWord(library_words + 4) : 0;
  d.owner_thread = CurrentThreadId();
  d.word_10892 = 0;
  d.SetWord(16936, record + 24320);
  d.fence_word_address = record + 29184;
  if (type == 2) {
    d.SetWord(21768, 0xFFFFFFFF);
    d.SetWord(21772, 0xFFFFFFFF);
    d.SetWord(15144, 0xFFFFFFFF);
  } else {
    // When none of the bits in 0x3F000100 is given, two default bits are added: flags 0 become
    // 0x0C000000, while 0x100 stays as it is.
    d.creation_flags = (flags & 0x3F000100u) == 0 ? flags | 0x0C000000u : flags;
    d.SetWord(21768, 0xFFFFFFFF);
    d.SetWord(21772, 0xFFFFFFFF);
  }
  d.target_flags |= 0x80;
  d.device_flags |= kNotReadyBit;
  RewindRing(record);
  InitializeDeviceRegisters(device);

  if (type == 2) {
    SetDefaultDeviceState(device);
  } else {
    CallKernelExport("RtlInitializeCriticalSection", {record + 15152});
    CallKernelExport("RtlInitializeCriticalSection", {record + 15180});
    d.SetWord(16920, 0);
    // The library's variable is reached through two steps: the library word holds the variable's
    // address, and the record's address is stored there. This happens before the presentation
    // setup.
    const uint32_t holder = ReadLibraryWord(GuestLibrary().device_pointer);
    if (holder != 0) WriteGuestWord(holder, record);
    const uint32_t frequency = CallKernelExport("KeQueryPerformanceFrequency", {});
    d.SetFloat(21796, static_cast<float>(frequency));
    // A frequency of 0 gives a reciprocal of 0 rather than a division by zero.
    d.SetFloat(21800, frequency != 0 ? 1.0f / static_cast<float>(frequency) : 0.0f);
    for (uint32_t i = 0; i < 41; ++i) d.SetWord(23592 + 4 * i, 0xFFFFFFFF);
    if (parameters != 0 && !InitializePresentationParameters(device, parameters)) {
      // The record stays the library's current device, with what was made
      // for it so far, and is not offered to a later creation.
      PAVIK_LOG_ERROR("Direct3D_CreateDevice: InitializePresentationParameters failed");
      return kOutOfMemory;
    }
    SetDefaultDeviceState(device);
    DeviceMarkAllDirty(device);
  }
  RewindRing(record);
  if (type != 2) d.device_flags &= static_cast<uint8_t>(~kNotReadyBit);
  if (output != 0) WriteGuestWord(output, record);
  if (type != 2) {
    if (HookRendererLink* link = ActiveHookRendererLink()) link->SetGuestDevice(record);
  }
  PAVIK_LOG_INFO("Guest D3D device (type {}) created at {:#010x}", type, record);
  return 0;
}

// Returns the references left. Only the last one takes the device down; a null address gives 0.
uint32_t ReleaseGuestDevice(uint32_t device) {
  if (device == 0) return 0;
  const GuestDeviceRef ref = GuestDeviceRef::FromGuest(device);
  GuestDeviceState& d = *ref.host;
  if (d.reference_count != 1) {
    d.reference_count = d.reference_count - 1;
    return d.reference_count;
  }
  PrepareGuestDeviceCapture(device);
  if (d.ring_write != 0) DeviceUnbindAll(ref);
  d.reference_count = 0;
  PAVIK_LOG_INFO("Guest D3D device at {:#010x} released", device);
  HookRendererLink* link = ActiveHookRendererLink();
  // A record the renderer still names must not be reused, since the next creation would zero it
  // under the renderer.
  if (link == nullptr || link->GuestDevice() != device) GiveBackRecord(device);
  return 0;
}

void Direct3D_CreateDevice_hook(PPCContext& ctx, uint8_t*) {
  // The result code goes back in r3; r3 and r5 are not read on entry.
  ctx.r3 = CreateGuestDevice(static_cast<uint32_t>(ctx.r4), static_cast<uint32_t>(ctx.r6),
                             static_cast<uint32_t>(ctx.r7), static_cast<uint32_t>(ctx.r8));
}

void D3DDevice_Release_hook(PPCContext& ctx, uint8_t*) {
  ctx.r3 = ReleaseGuestDevice(static_cast<uint32_t>(ctx.r3));
}

}  // namespace pavik::gpu
