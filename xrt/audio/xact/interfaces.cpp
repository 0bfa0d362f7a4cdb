/*
 * Carries out the guest's calls on its sound engine, sound bank, wave bank and cue objects. A call
 * enters through a slot table, and the body behind the slot finds the host Engine from the
 * object's address through the active XactSystem, checks the guest pointers and hands the work to
 * that Engine. XactSystem makes and frees the guest objects while Engine holds their sound state,
 * so a body that creates or destroys something must keep both in step. A game starts at
 * CreateEngine; banks come from calls on the engine, and cues from playing a sound bank.
 */
#include "xrt/audio/xact/interfaces.h"

#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "xrt/audio/xact/guest_records.h"
#include "xrt/audio/xact/sound_log.h"
#include "xrt/base/logging.h"
#include "xrt/guestlib/crt/guest_bytes.h"
#include "xrt/kernel/kernel_state.h"
#include "xrt/kernel/xfile.h"
#include "xrt/kit/routine.h"
#include "xrt/vfs/file.h"
#include "xrt/vfs/file_info.h"

namespace xrt::audio::xact {
namespace {

using kit::be;
using kit::gp;
using kit::GuestContext;
using Word = be<uint32_t>;

// Names longer than this can't be cue or category names.
constexpr uint64_t kMaxNameLength = 255;

// Turns a typed body into the plain function pointer a slot table holds. The body is a template
// argument, so each one gets an entry function of its own and the tables can be built at compile
// time.
template <auto Body>
constexpr RecompiledFunction EntryOf() {
  return &kit::Entry<Body, &XactImage>;
}

// Null when no sound system is active; callers answer that with an error of their own. The shared
// pointer keeps the host engine alive until the body returns, even if the guest object goes
// meanwhile.
std::shared_ptr<Engine> EngineOf(gp<void> object, Interface kind) {
  XactSystem* system = XactSystem::Active();
  return system ? system->EngineOf(object.address(), kind) : nullptr;
}

// A null pointer gives no value, which the lookups by name answer with kNoIndex.
std::optional<std::string> Name(GuestContext& c, gp<const char> name) {
  if (!name) return std::nullopt;
  return crt::ReadGuestString(c.base, name.address(), kMaxNameLength + 1);
}

// ---- engine -----------------------------------------------------------------

uint32_t EngineAddRef(GuestContext&, gp<void> self) {
  // Goes to the system with the object's address, not through EngineOf: the host Engine takes no
  // part in the guest's reference counting. Without an active system the answer is 0.
  XactSystem* system = XactSystem::Active();
  return system ? system->AddRef(self.address()) : 0;
}

uint32_t EngineRelease(GuestContext&, gp<void> self) {
  XactSystem* system = XactSystem::Active();
  return system ? system->Release(self.address()) : 0;
}

// The format is the same for every engine and doesn't depend on Initialize having run; the object
// is looked up only to refuse a bad one.
uint32_t EngineGetFinalMixFormat(GuestContext&, gp<void> self, gp<MixFormat> format) {
  if (!EngineOf(self, Interface::kEngine)) return kErrorInvalidArgument;
  if (!format) return kErrorInvalidArgument;
  MixFormat& f = *format;
  f.format_tag = 0xFFFE;  // extensible
  f.channels = static_cast<uint16_t>(kChannels);
  f.samples_per_second = kSampleRate;
  // A block is one 4-byte sample for each channel, and the byte rate is the sample rate times the
  // block. Both must change together with bits_per_sample.
  f.block_align = static_cast<uint16_t>(kChannels * 4);
  f.bytes_per_second = kSampleRate * kChannels * 4;
  f.bits_per_sample = 32;
  // The 22 bytes that follow the plain 18-byte wave format; together they make the 40 bytes of
  // MixFormat.
  f.extra_size = 22;
  f.valid_bits_per_sample = 32;
  f.channel_mask = kMixChannelMask;
  // Sub-format: IEEE float samples.
  f.sub_format_data1 = 0x00000003;
  f.sub_format_data2 = 0x0000;
  f.sub_format_data3 = 0x0010;
  constexpr uint8_t kTail[8] = {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
  std::memcpy(f.sub_format_data4, kTail, sizeof(kTail));
  return kOk;
}

// The global settings are optional: a zero address or size hands the engine an empty span instead
// of failing.
uint32_t EngineInitialize(GuestContext& c, gp<void> self, gp<const RuntimeParameters> params) {
  std::shared_ptr<Engine> engine = EngineOf(self, Interface::kEngine);
  if (!engine || !params) return kErrorInvalidArgument;
  const uint32_t settings = params->global_settings;
  const uint32_t settings_size = params->global_settings_size;
  std::span<const uint8_t> settings_bytes;
  if (settings != 0 && settings_size != 0) {
    // Added in 64 bits because a 32-bit sum would wrap. Settings at 0xFFFFFFF0 with a size of 0x20
    // end at 0x100000010, past the 4 GB guest space, and are refused.
    if (uint64_t{settings} + settings_size > 0x100000000ull) return kErrorInvalidArgument;
    settings_bytes = std::span(memory::TranslateVirtual(c.base, settings), settings_size);
  }
  return engine->Initialize(params->notification_callback, settings_bytes);
}

uint32_t EngineShutDown(GuestContext&, gp<void> self) {
  std::shared_ptr<Engine> engine = EngineOf(self, Interface::kEngine);
  if (!engine) return kErrorInvalidArgument;
  // ShutDown hands back the guest objects that have to go with the engine's sounds; the Engine
  // leaves freeing them to the system.
  if (XactSystem* system = XactSystem::Active()) system->FreeObjects(engine->ShutDown());
  return kOk;
}

// Runs one round of engine work, frees the guest objects it let go, then delivers the
// notifications it gathered. The local shared pointer matters here: a callback may release the
// engine while this loop is still running.
uint32_t EngineDoWork(GuestContext& c, gp<void> self) {
  std::shared_ptr<Engine> engine = EngineOf(self, Interface::kEngine);
  if (!engine) return kErrorInvalidArgument;
  const Engine::Work work = engine->DoWork();
  if (XactSystem* system = XactSystem::Active()) system->FreeObjects(work.released);
  // Read once, so the whole batch goes to the same callback even if one of the calls changes the
  // registration.
  const uint32_t callback = engine->notification_callback();
  // The game's callback runs here, on the calling thread, with no engine
  // lock held: it may call the engine.
  for (const PendingNotification& pending : work.notifications) {
    // The record has to lie in guest memory for the callback to read it, so each notification gets
    // 73 bytes on the guest stack. They last only for that pass of the loop, and the callback must
    // not keep the pointer.
    kit::StackFrame frame(c.ctx, c.base, sizeof(Notification));
    gp<Notification> notification = frame.Alloc<Notification>();
    notification->type = pending.type;
    notification->time_stamp = pending.time_stamp;
    notification->context = pending.context;
    // The type decides which member of the union is filled. Any type but a cue stop is written as
    // a wave bank notification, so a new type with other fields needs a branch of its own.
    if (pending.type == kNotifyCueStop) {
      notification->cue.cue_index = pending.cue_index;
      notification->cue.sound_bank = pending.sound_bank;
      notification->cue.cue = pending.cue;
    } else {
      notification->wave_bank.wave_bank = pending.wave_bank;
    }
    c.Call(callback, notification);
  }
  return kOk;
}

// Makes a bank object and lets `create` fill it; the object goes again on
// failure. The new object (or 0) goes to `out`.
template <typename Create>
uint32_t CreateBank(gp<void> self, Interface kind, gp<Word> out, Create create) {
  // The object is made before `create` runs because the engine files the bank under the object's
  // address. `out` is cleared first and set only at the end, so after a failed creation the guest
  // finds 0 there, not the address of a freed object.
  std::shared_ptr<Engine> engine = EngineOf(self, Interface::kEngine);
  XactSystem* system = XactSystem::Active();
  if (!engine || !system || !out) return kErrorInvalidArgument;
  *out = 0;
  const uint32_t object = system->NewObject(kind, engine);
  if (object == 0) return kErrorOutOfMemory;
  const uint32_t status = create(*engine, object);
  if (status != kOk) {
    system->FreeObject(object);
    return status;
  }
  *out = object;
  return kOk;
}

// An empty span stands for a null address, a range that runs past the 4 GB guest space, or a size
// of 0. The callers refuse all three alike, before an object is made.
std::span<const uint8_t> GuestBytes(GuestContext& c, uint32_t address, uint32_t size) {
  if (address == 0 || uint64_t{address} + size > 0x100000000ull) return {};
  return std::span(memory::TranslateVirtual(c.base, address), size);
}

// The two unnamed words, flags and attributes in the guest's call, have no effect here.
uint32_t EngineCreateSoundBank(GuestContext& c, gp<void> self, gp<const void> data, uint32_t size,
                               uint32_t, uint32_t, gp<Word> out) {
  std::span<const uint8_t> bytes = GuestBytes(c, data.address(), size);
  if (bytes.empty()) return kErrorInvalidArgument;
  return CreateBank(self, Interface::kSoundBank, out, [&](Engine& engine, uint32_t object) {
    return engine.CreateSoundBank(object, bytes);
  });
}

uint32_t EngineCreateInMemoryWaveBank(GuestContext& c, gp<void> self, gp<const void> data,
                                      uint32_t size, uint32_t, uint32_t, gp<Word> out) {
  std::span<const uint8_t> bytes = GuestBytes(c, data.address(), size);
  if (bytes.empty()) return kErrorInvalidArgument;
  return CreateBank(self, Interface::kWaveBank, out, [&](Engine& engine, uint32_t object) {
    return engine.CreateInMemoryWaveBank(object, bytes);
  });
}

// Takes the bank from a file the guest has already opened, named by its handle. Only the file and
// offset of the parameters are used; the flags and packet size are not read.
uint32_t EngineCreateStreamingWaveBank(GuestContext&, gp<void> self, gp<const StreamingParameters> params,
                                       gp<Word> out) {
  if (!params) return kErrorInvalidArgument;
  system::KernelState* kernel = system::kernel_state();
  kernel::object_ref<kernel::XFile> file;
  // Without a kernel `file` stays empty, so that case takes the same refusal as a handle that
  // isn't an open file.
  if (kernel) file = kernel->object_table().LookupObject<kernel::XFile>(params->file);
  if (!file) {
    XRT_LOG_ERROR(SoundLog(), "Streaming wave bank refused: {:08X} is not an open file",
                  static_cast<uint32_t>(params->file));
    return kErrorInvalidArgument;
  }
  vfs::FileInfo info;
  if (file->file()->QueryInfo(&info) != 0) {
    XRT_LOG_ERROR(SoundLog(), "Streaming wave bank refused: the size of {} is unknown",
                  file->file()->guest_path());
    return kErrorReadFile;
  }
  // A read counts only when the whole buffer was filled: 1000 bytes for a buffer of 2048 is a
  // failure, so the engine never takes a partly filled buffer for data.
  FileReader read = [host = file->file()](uint64_t offset, std::span<uint8_t> buffer) {
    const vfs::IoResult result = host->Read(buffer, offset);
    return result.status == 0 && result.bytes == buffer.size();
  };
  const uint32_t offset = params->offset;
  // `read` is moved out inside the lambda, which holds only because CreateBank calls `create` at
  // most once.
  return CreateBank(self, Interface::kWaveBank, out, [&](Engine& engine, uint32_t object) {
    return engine.CreateStreamingWaveBank(object, std::move(read), info.size, offset);
  });
}

uint32_t EngineRegisterNotification(GuestContext&, gp<void> self,
                                    gp<const NotificationDescription> description) {
  std::shared_ptr<Engine> engine = EngineOf(self, Interface::kEngine);
  if (!engine || !description) return kErrorInvalidArgument;
  return engine->RegisterNotification(*description);
}

uint32_t EngineUnregisterNotification(GuestContext&, gp<void> self,
                                      gp<const NotificationDescription> description) {
  std::shared_ptr<Engine> engine = EngineOf(self, Interface::kEngine);
  if (!engine || !description) return kErrorInvalidArgument;
  return engine->UnregisterNotification(*description);
}

// The result is an index, not a status, so a bad engine and a null name both come back as
// kNoIndex.
uint16_t EngineGetCategory(GuestContext& c, gp<void> self, gp<const char> name) {
  std::shared_ptr<Engine> engine = EngineOf(self, Interface::kEngine);
  std::optional<std::string> text = Name(c, name);
  if (!engine || !text) return kNoIndex;
  return engine->GetCategory(*text);
}

uint32_t EngineStopCategory(GuestContext&, gp<void> self, uint16_t category, uint32_t) {
  std::shared_ptr<Engine> engine = EngineOf(self, Interface::kEngine);
  return engine ? engine->StopCategory(category) : kErrorInvalidArgument;
}

uint32_t EngineSetCategoryVolume(GuestContext&, gp<void> self, uint16_t category, float volume) {
  std::shared_ptr<Engine> engine = EngineOf(self, Interface::kEngine);
  return engine ? engine->SetCategoryVolume(category, volume) : kErrorInvalidArgument;
}

// Any nonzero word pauses the category and 0 lets it go on.
uint32_t EnginePauseCategory(GuestContext&, gp<void> self, uint16_t category, uint32_t pause) {
  std::shared_ptr<Engine> engine = EngineOf(self, Interface::kEngine);
  return engine ? engine->PauseCategory(category, pause != 0) : kErrorInvalidArgument;
}

// ---- sound bank -------------------------------------------------------------

uint16_t SoundBankGetCueIndex(GuestContext& c, gp<void> self, gp<const char> name) {
  // A sound bank has no host object of its own: the lookup gives the engine that owns it, and the
  // bank's address then tells that engine which bank is meant.
  std::shared_ptr<Engine> engine = EngineOf(self, Interface::kSoundBank);
  std::optional<std::string> text = Name(c, name);
  if (!engine || !text) return kNoIndex;
  return engine->GetCueIndex(self.address(), *text);
}

// The engine can be found and still not know the bank, in which case CueCount has no value; `out`
// is then left as it was.
uint32_t SoundBankGetNumCues(GuestContext&, gp<void> self, gp<be<uint16_t>> out) {
  std::shared_ptr<Engine> engine = EngineOf(self, Interface::kSoundBank);
  if (!engine || !out) return kErrorInvalidArgument;
  const std::optional<uint16_t> count = engine->CueCount(self.address());
  if (!count) return kErrorInvalidArgument;
  *out = *count;
  return kOk;
}

uint32_t SoundBankGetCueProperties(GuestContext&, gp<void> self, uint16_t index,
                                   gp<CueProperties> out) {
  std::shared_ptr<Engine> engine = EngineOf(self, Interface::kSoundBank);
  if (!engine || !out) return kErrorInvalidArgument;
  const std::optional<std::string> name = engine->CueName(self.address(), index);
  if (!name) return kErrorInvalidCueIndex;
  CueProperties& properties = *out;
  // Clearing the record first sets the fields not filled below to 0 and ends the name. At most 254
  // of the 255 bytes are copied, so a name of 300 characters is cut and still has its closing
  // zero.
  std::memset(&properties, 0, sizeof(properties));
  std::memcpy(properties.friendly_name, name->data(), std::min<size_t>(name->size(), kCueNameLength - 1));
  properties.variations = 1;
  properties.max_instances = 255;
  return kOk;
}

// Makes a cue object and starts it in one step. The object comes first because the engine knows
// the playing cue by its address.
uint32_t SoundBankPlay(GuestContext&, gp<void> self, uint16_t index, uint32_t, uint32_t,
                       gp<Word> out) {
  std::shared_ptr<Engine> engine = EngineOf(self, Interface::kSoundBank);
  XactSystem* system = XactSystem::Active();
  if (!engine || !system) return kErrorInvalidArgument;
  if (out) *out = 0;
  const uint32_t cue = system->NewObject(Interface::kCue, engine);
  if (cue == 0) return kErrorOutOfMemory;
  // The last argument is true when the guest passed no `out`. It then never learns the cue's
  // address and can't destroy it, so the engine has to be told.
  const uint32_t status = engine->PlayCue(self.address(), index, cue, !out);
  if (status != kOk) {
    // A cue that didn't start must not leave its object behind; `out` still holds the 0 written
    // above.
    system->FreeObject(cue);
    return status;
  }
  if (out) *out = cue;
  return kOk;
}

// ---- cue --------------------------------------------------------------------

uint32_t CueStop(GuestContext&, gp<void> self, uint32_t) {
  std::shared_ptr<Engine> engine = EngineOf(self, Interface::kCue);
  return engine ? engine->StopCue(self.address()) : kErrorInvalidArgument;
}

// A cue the engine no longer knows has no state and gives an error, not kCueStateStopped.
uint32_t CueGetState(GuestContext&, gp<void> self, gp<Word> out) {
  std::shared_ptr<Engine> engine = EngineOf(self, Interface::kCue);
  if (!engine || !out) return kErrorInvalidArgument;
  const std::optional<uint32_t> state = engine->CueState(self.address());
  if (!state) return kErrorInvalidArgument;
  *out = *state;
  return kOk;
}

uint32_t CueDestroy(GuestContext&, gp<void> self) {
  std::shared_ptr<Engine> engine = EngineOf(self, Interface::kCue);
  XactSystem* system = XactSystem::Active();
  // The engine drops the cue before its object is freed. The other way round, the engine would
  // still hold an address that a new object could take over.
  if (!engine || !system || !engine->DestroyCue(self.address())) return kErrorInvalidArgument;
  system->FreeObject(self.address());
  return kOk;
}

uint32_t CueSetMatrixCoefficients(GuestContext&, gp<void> self, uint32_t sources,
                                  uint32_t destinations, gp<const be<float>> levels) {
  std::shared_ptr<Engine> engine = EngineOf(self, Interface::kCue);
  // Both counts are checked before they are multiplied, so the product can neither overflow nor
  // pass the end of `values`.
  if (!engine || !levels || sources == 0 || sources > kMaxMatrixChannels || destinations == 0 ||
      destinations > kMaxMatrixChannels) {
    return kErrorInvalidArgument;
  }
  std::array<float, kMaxMatrixChannels * kMaxMatrixChannels> values{};
  // The guest's levels are packed without gaps, so 2 sources and 2 destinations read just 4
  // floats; the copy turns them from big-endian into host floats.
  for (uint32_t i = 0; i < sources * destinations; ++i) values[i] = levels.get()[i];
  return engine->SetCueMatrix(self.address(), sources, destinations,
                              std::span(values).first(sources * destinations));
}

// ---- slots the game doesn't use ---------------------------------------------

constexpr const char* kInterfaceNames[] = {"engine", "sound bank", "wave bank", "cue"};

// Skips kit::Entry and works on the registers directly, as it needs none of the arguments.
template <Interface Kind, int Slot>
void UnsupportedEntry(PPCContext& ctx, uint8_t*) {
  // Each pair of Kind and Slot is its own function with its own flag, so the warning comes once
  // per slot. The exchange lets only one thread log it when several call at the same time.
  static std::atomic<bool> logged{false};
  if (!logged.exchange(true)) {
    XRT_LOG_WARN(SoundLog(), "Sound {} slot {} is not provided in this build; it answers {:08X}",
                 kInterfaceNames[static_cast<int>(Kind)], Slot, kErrorNotImplemented);
  }
  // r3 carries a function's result in the PowerPC calling convention.
  ctx.r3 = kErrorNotImplemented;
}

template <Interface Kind, int Slot>
constexpr RecompiledFunction Unsupported() {
  return &UnsupportedEntry<Kind, Slot>;
}

// Slot order of the published interfaces.
constexpr RecompiledFunction kEngineSlots[] = {
    EntryOf<&EngineAddRef>(),
    EntryOf<&EngineRelease>(),
    Unsupported<Interface::kEngine, 2>(),  // renderer count
    Unsupported<Interface::kEngine, 3>(),  // renderer details
    EntryOf<&EngineGetFinalMixFormat>(),
    EntryOf<&EngineInitialize>(),
    EntryOf<&EngineShutDown>(),
    EntryOf<&EngineDoWork>(),
    EntryOf<&EngineCreateSoundBank>(),
    EntryOf<&EngineCreateInMemoryWaveBank>(),
    EntryOf<&EngineCreateStreamingWaveBank>(),
    Unsupported<Interface::kEngine, 11>(),  // prepare a wave
    Unsupported<Interface::kEngine, 12>(),  // prepare an in-memory wave
    Unsupported<Interface::kEngine, 13>(),  // prepare a streaming wave
    EntryOf<&EngineRegisterNotification>(),
    EntryOf<&EngineUnregisterNotification>(),
    EntryOf<&EngineGetCategory>(),
    EntryOf<&EngineStopCategory>(),
    EntryOf<&EngineSetCategoryVolume>(),
    EntryOf<&EnginePauseCategory>(),
    Unsupported<Interface::kEngine, 20>(),  // global variable index
    Unsupported<Interface::kEngine, 21>(),  // set a global variable
    Unsupported<Interface::kEngine, 22>(),  // get a global variable
};

// The guest calls by position, so an entry may be replaced but never moved or left out. The number
// given to Unsupported only feeds the log message and has to match the entry's place by hand.
constexpr RecompiledFunction kSoundBankSlots[] = {
    EntryOf<&SoundBankGetCueIndex>(),
    EntryOf<&SoundBankGetNumCues>(),
    EntryOf<&SoundBankGetCueProperties>(),
    Unsupported<Interface::kSoundBank, 3>(),  // prepare a cue
    EntryOf<&SoundBankPlay>(),
    Unsupported<Interface::kSoundBank, 5>(),  // stop a cue by index
    Unsupported<Interface::kSoundBank, 6>(),  // destroy
    Unsupported<Interface::kSoundBank, 7>(),  // state
};

// The guest gets wave bank objects from the two create calls and can pass their addresses on, but
// no call on the object itself does any work.
constexpr RecompiledFunction kWaveBankSlots[] = {
    Unsupported<Interface::kWaveBank, 0>(),  // destroy
    Unsupported<Interface::kWaveBank, 1>(),  // wave count
    Unsupported<Interface::kWaveBank, 2>(),  // wave index
    Unsupported<Interface::kWaveBank, 3>(),  // wave properties
    Unsupported<Interface::kWaveBank, 4>(),  // prepare a wave
    Unsupported<Interface::kWaveBank, 5>(),  // play a wave
    Unsupported<Interface::kWaveBank, 6>(),  // stop a wave
    Unsupported<Interface::kWaveBank, 7>(),  // state
};

// A cue starts playing through SoundBankPlay, so slot 0 has nothing to do for cues made that way.
constexpr RecompiledFunction kCueSlots[] = {
    Unsupported<Interface::kCue, 0>(),  // play a prepared cue
    EntryOf<&CueStop>(),
    EntryOf<&CueGetState>(),
    EntryOf<&CueDestroy>(),
    EntryOf<&CueSetMatrixCoefficients>(),
    Unsupported<Interface::kCue, 5>(),  // variable index
    Unsupported<Interface::kCue, 6>(),  // set a variable
    Unsupported<Interface::kCue, 7>(),  // get a variable
    Unsupported<Interface::kCue, 8>(),  // pause
    Unsupported<Interface::kCue, 9>(),  // properties
};

// ---- the factory --------------------------------------------------------------

uint32_t CreateEngine(GuestContext&, uint32_t, gp<Word> out) {
  // `out` is cleared before anything can fail, so the guest sees a null engine on both errors
  // below. The creation flags are ignored.
  if (!out) return kErrorInvalidArgument;
  *out = 0;
  XactSystem* system = XactSystem::Active();
  if (!system) {
    XRT_LOG_ERROR(SoundLog(), "The sound engine was asked for before the runtime's sound system exists");
    return kErrorFail;
  }
  const uint32_t engine = system->CreateEngine();
  if (engine == 0) return kErrorOutOfMemory;
  *out = engine;
  return kOk;
}

}  // namespace

// The spans point at static tables and stay valid for the life of the program; their length is the
// number of slots. A value outside the enumeration gives an empty span.
std::span<const RecompiledFunction> InterfaceSlots(Interface kind) {
  switch (kind) {
    case Interface::kEngine: return kEngineSlots;
    case Interface::kSoundBank: return kSoundBankSlots;
    case Interface::kWaveBank: return kWaveBankSlots;
    case Interface::kCue: return kCueSlots;
  }
  return {};
}

RecompiledFunction CreateEngineEntry() { return EntryOf<&CreateEngine>(); }

// Built on first use, so entries can ask for it at any time, and every call gives the same image.
kit::GuestImage& XactImage() {
  static kit::GuestImage image("xact", {});
  return image;
}

}  // namespace xrt::audio::xact
