// The module's eight cue slots over the main image's sound engine: plays,
// stops, volumes and the slot-0 fade, the sound thread's tick, the table
// that maps sound ids to bank cues, and the request record of each slot.

#include <algorithm>
#include <bit>
#include <cstring>

#include "generated/module/entry/module_interface.h"
#include "generated/module/sound/cue_slots.h"
#include "generated/module/sound/slot_requests.h"

namespace orvane::module {
namespace {

// Plays bank cues in eight slots whose state outlives each call. A play empties its slot, looks
// the sound id up in the cue table, has the bank start the cue, fills the slot, and then registers
// for the stop notice and sets the volume. Plays, stops and the tick change slots under SoundLock
// but call cues and banks outside it. SetSoundEngine and SetSoundBanks must come before
// InitModuleSound, which needs both to fill the cue table. The request records are kept beside the
// slots and note what was asked for, not whether it started.
constexpr uint32_t kSoundIds = 256;
constexpr uint32_t kBankCount = 3;
// Marks a table entry without a cue, and is also what a bank's name lookup gives when it finds
// nothing.
constexpr uint32_t kNoCue = 0xFFFF;
constexpr uint32_t kCueNameRows = 157;
constexpr uint32_t kMatrixFloats = 16;
constexpr uint8_t kCueStopped = 3;
constexpr uint32_t kFadeTickMask = 0xF;

// Slots of the engine's, the banks' and the cues' tables.
constexpr uint32_t kEngineMixFormat = 4;
constexpr uint32_t kEngineRegisterNotification = 14;
constexpr uint32_t kEngineUnregisterNotification = 15;
constexpr uint32_t kBankCueIndex = 0;
constexpr uint32_t kBankPlay = 4;
constexpr uint32_t kCueDestroy = 3;
constexpr uint32_t kCueSetMatrix = 4;

// Copied in word by word by SetSoundBanks; PlayCueInSlot refuses a bank whose `ready` is 0.
struct SoundBankRecord {
  be<uint32_t> unused;
  be<uint32_t> bank;
  uint8_t more[20];
  be<uint32_t> ready;
};
XRT_CHECK_OFFSET(SoundBankRecord, ready, 28);
XRT_CHECK_SIZE(SoundBankRecord, 32);

struct CueTableEntry {
  be<uint32_t> bank;
  be<uint32_t> cue;
};
XRT_CHECK_SIZE(CueTableEntry, 8);

struct CueNameRow {
  be<uint32_t> sound;
  be<uint32_t> bank;
  be<uint32_t> name;
};
XRT_CHECK_SIZE(CueNameRow, 12);

// All zero means empty: `cue` 0 holds nothing and `fade_length` 0 means no fade. `volume` stays at
// the level the play asked for; neither a fade nor SetCueSlotVolume changes it.
struct CueSlot {
  be<uint32_t> cue;
  be<uint32_t> playing;
  be<uint32_t> mark;
  be<int32_t> volume;
  be<uint32_t> fade_length;
  be<uint32_t> fade_left;
};
XRT_CHECK_SIZE(CueSlot, 24);

// The 32-bit fields follow two single bytes without padding, so they sit at offsets such as 2 and
// 10, and the checks below hold that layout.
struct CueNotification {
  uint8_t type;
  uint8_t flags;
  be<uint32_t> sound_bank;
  be<uint32_t> wave_bank;
  be<uint32_t> cue;
  be<uint32_t> wave;
  be<uint16_t> cue_index;
  be<uint16_t> wave_index;
  be<uint32_t> context;
};
XRT_CHECK_OFFSET(CueNotification, cue, 10);
XRT_CHECK_OFFSET(CueNotification, context, 22);
XRT_CHECK_SIZE(CueNotification, 26);

bool HasEngine(const GuestContext& c) { return Word(c, sym::SoundEngineWord).get() != 0; }

// The index is not checked here, so the caller keeps `slot` below eight.
CueSlot& Slot(const GuestContext& c, uint32_t slot) { return c.Data<CueSlot>(sym::CueSlots)[slot]; }
SlotRequest& Request(const GuestContext& c, uint32_t slot) {
  return c.Data<SlotRequest>(sym::SlotRequests)[slot];
}
SoundBankRecord& Bank(const GuestContext& c, uint32_t bank) {
  return c.Data<SoundBankRecord>(sym::SoundBankRecords)[bank];
}
CueTableEntry& CueOf(const GuestContext& c, uint32_t sound) {
  return c.Data<CueTableEntry>(sym::CueTable)[sound];
}

// The main image's sound critical section, held for a scope; without a
// sound system there is none to take.
class SoundLock {
 public:
  // The lock word is read once and kept, so the destructor leaves the same section even if
  // SetSoundEngine or ShutdownCueSlots changes the word meanwhile.
  explicit SoundLock(GuestContext& c) : c_(c), lock_(Word(c, sym::SoundLockWord)) {
    if (lock_) c_.Call(sym::__imp__RtlEnterCriticalSection, lock_);
  }
  ~SoundLock() {
    if (lock_) c_.Call(sym::__imp__RtlLeaveCriticalSection, lock_);
  }
  SoundLock(const SoundLock&) = delete;
  SoundLock& operator=(const SoundLock&) = delete;

 private:
  GuestContext& c_;
  uint32_t lock_;
};

// Builds a stop-notice description on the guest stack and passes it to the engine's register or
// unregister slot, as `slot_routine` says. The engine word must be non-zero, since the call goes
// through its table.
void Notify(GuestContext& c, uint32_t slot_routine, uint32_t cue, uint16_t cue_index,
            uint32_t context) {
  StackFrame frame(c.ctx, c.base, 32);
  gp<CueNotification> notification = frame.Alloc<CueNotification>();
  std::memset(notification.get(), 0, sizeof(CueNotification));
  notification->type = kCueStopped;
  notification->cue = cue;
  notification->cue_index = cue_index;
  notification->context = context;
  c.CallVirtual(gp<uint32_t>(Word(c, sym::SoundEngineWord).get()), slot_routine, notification);
}

// Forgets a cue that a slot held: no more stop notices, and the cue object
// is destroyed.
void DestroyCue(GuestContext& c, uint32_t cue) {
  // Unregistering comes first because it still names the cue, which is gone after the next call.
  Notify(c, kEngineUnregisterNotification, cue, 0, 0);
  c.CallVirtual(gp<uint32_t>(cue), kCueDestroy);
}

// Reads and clears the slot in one locked step, so of two threads stopping the same slot only one
// gets the cue and destroys it. Gives 0 for an empty slot.
uint32_t TakeSlot(GuestContext& c, uint32_t slot) {
  SoundLock lock(c);
  const uint32_t cue = Slot(c, slot).cue;
  std::memset(&Slot(c, slot), 0, sizeof(CueSlot));
  return cue;
}

void SetSoundEngine(GuestContext& c, uint32_t engine, uint32_t lock) {
  Word(c, sym::SoundLockWord) = lock;
  Word(c, sym::SoundEngineWord) = engine;
}

void SetSoundBanks(GuestContext& c, gp<const be<uint32_t>> banks) {
  for (uint32_t i = 0; i < kBankCount * sizeof(SoundBankRecord) / 4; ++i) {
    Word(c, sym::SoundBankRecords, i) = banks[i].get();
  }
}

uint32_t IsCueSlotPlaying(GuestContext& c, uint32_t slot) { return Slot(c, slot).playing; }

// Each volume call gets its own level matrix, filled as the shared one is:
// the worker and the sound thread both make these calls.
void SetCueSlotVolume(GuestContext& c, uint32_t slot, int32_t volume) {
  // Only the handle is fetched under the lock; the cue is called after the lock is released.
  uint32_t cue;
  {
    SoundLock lock(c);
    cue = Slot(c, slot).cue;
  }
  if (!cue) return;
  const float scale = std::bit_cast<float>(Word(c, sym::SoundVolumeScale).get());
  const float level = static_cast<float>(volume) * scale;
  StackFrame frame(c.ctx, c.base, kMatrixFloats * 4);
  gp<be<uint32_t>> matrix = frame.Alloc<be<uint32_t>>(kMatrixFloats);
  std::memcpy(matrix.get(), HostOf(c.Address(sym::OutputMatrix)), kMatrixFloats * 4);
  // Entries 0 and 3 carry the level, and the rest keep what the shared matrix holds.
  matrix[0] = std::bit_cast<uint32_t>(level);
  matrix[3] = std::bit_cast<uint32_t>(level);
  c.CallVirtual(gp<uint32_t>(cue), kCueSetMatrix, 2u, Word(c, sym::OutputChannelCount).get(), matrix);
}

void StopCueSlot(GuestContext& c, uint32_t slot) {
  if (const uint32_t cue = TakeSlot(c, slot)) DestroyCue(c, cue);
}

// Starts `sound` in `slot` and replaces whatever played there. The old cue is stopped before the
// id is tested, so an id of 256 or more, an unmapped id or a bank that is not ready leaves the
// slot silent.
void PlayCueInSlot(GuestContext& c, uint32_t slot, uint32_t sound, int32_t volume, uint32_t mark) {
  if (!HasEngine(c)) return;
  StopCueSlot(c, slot);
  if (sound >= kSoundIds) return;
  const CueTableEntry& entry = CueOf(c, sound);
  if (entry.bank.get() >= kBankCount || entry.cue.get() == kNoCue) return;
  const SoundBankRecord& bank = Bank(c, entry.bank);
  if (!bank.ready.get()) return;
  uint32_t cue;
  {
    StackFrame frame(c.ctx, c.base, 8);
    gp<be<uint32_t>> played = frame.Alloc<be<uint32_t>>();
    *played = 0;
    const uint32_t result = c.CallVirtual<uint32_t>(
        gp<uint32_t>(bank.bank.get()), kBankPlay, static_cast<uint16_t>(entry.cue.get()), 0u, 0u,
        played);
    // A non-zero result means the bank started nothing; the slot is already empty, so there is
    // nothing to undo.
    if (result != 0) return;
    cue = *played;
  }
  {
    // The slot is filled before the registration below hands its address to the engine as context,
    // and before SetCueSlotVolume, which does nothing while the slot's cue is 0.
    SoundLock lock(c);
    CueSlot& s = Slot(c, slot);
    s.volume = volume;
    s.mark = mark;
    s.playing = 1;
    s.fade_left = 0;
    s.fade_length = 0;
    s.cue = cue;
  }
  Notify(c, kEngineRegisterNotification, cue, static_cast<uint16_t>(kNoCue),
         c.Address(sym::CueSlots) + slot * sizeof(CueSlot));
  SetCueSlotVolume(c, slot, volume);
}

// Sets the number of fade steps from the slot's volume, so a larger `speed` makes a longer fade:
// volume 100 and speed 32 give 3200 >> 4 = 200 steps. The tick takes one step every 16 ticks. An
// empty slot has volume 0 and gets no steps.
void FadeOutSlot0(GuestContext& c, uint32_t speed) {
  if (!HasEngine(c)) return;
  SoundLock lock(c);
  CueSlot& slot = Slot(c, 0);
  const uint32_t steps = (static_cast<uint32_t>(slot.volume.get()) * speed) >> 4;
  slot.fade_length = steps;
  slot.fade_left = steps;
}

void FadeOutSlot0Byte(GuestContext& c, uint32_t speed) { FadeOutSlot0(c, speed & 0xFF); }

// Runs the hook on every tick and moves the fades on every sixteenth. The hook is called without a
// test, so InitModuleSound must have set it first.
void ModuleSoundTick(GuestContext& c) {
  if (!HasEngine(c)) return;
  const RoutinePair hook = Pair(c, sym::SoundTickHook);
  c.Call(hook.routine.get(), hook.argument.get());
  be<uint32_t>& ticks = Word(c, sym::SoundTickCount);
  ticks = ticks.get() + 1;
  if (ticks.get() & kFadeTickMask) return;
  // Each slot's step is worked out under the lock, while the stop or volume call is made after it
  // is released.
  for (uint32_t slot = 0; slot < kCueSlots; ++slot) {
    bool stop = false;
    uint32_t volume = 0;
    uint32_t cue;
    {
      SoundLock lock(c);
      CueSlot& s = Slot(c, slot);
      if (const uint32_t length = s.fade_length) {
        const uint32_t left = s.fade_left.get() - 1;
        s.fade_left = left;
        if (left == 0) {
          s.fade_length = 0;
          stop = true;
        } else {
          // Scaled from the unchanged starting volume, so the fade is linear: volume 100 with 199
          // of 200 steps left gives 99.
          volume = static_cast<uint32_t>(s.volume.get()) * left / length;
        }
      }
      cue = s.cue;
    }
    if (!cue) continue;
    if (stop) {
      // Volume 0 stands for no change, so slots without a fade are left alone, as is a step that
      // rounds down to 0; the last step stops the cue instead.
      StopCueSlot(c, slot);
    } else if (volume != 0) {
      SetCueSlotVolume(c, slot, static_cast<int32_t>(volume));
    }
  }
}

// Fills the cue table from the name list by asking each row's bank for the cue's index. Gives 1
// only when all 157 rows resolve. The first bad row ends the walk, and the rows before it stay
// usable.
uint32_t ResolveCueTable(GuestContext& c) {
  for (uint32_t sound = 0; sound < kSoundIds; ++sound) CueOf(c, sound).cue = kNoCue;
  uint32_t count = 0;
  const gp<CueNameRow> rows = c.Data<CueNameRow>(sym::CueNameList);
  for (uint32_t i = 0; i < kCueNameRows; ++i) {
    const CueNameRow& row = rows[i];
    const uint32_t sound = row.sound;
    const uint32_t bank = row.bank;
    // A sound that already has a cue counts as a bad row too, so each id may appear in the list
    // once.
    if (sound >= kSoundIds || CueOf(c, sound).cue.get() != kNoCue || bank >= kBankCount) break;
    const uint32_t cue = c.CallVirtual<uint32_t>(gp<uint32_t>(Bank(c, bank).bank.get()),
                                                 kBankCueIndex, row.name.get()) & 0xFFFF;
    if (cue == kNoCue) break;
    CueOf(c, sound).cue = cue;
    CueOf(c, sound).bank = bank;
    ++count;
  }
  return count == kCueNameRows ? 1 : 0;
}

}  // namespace

// The engine's channel count sizes the zeroed part of the 16-float matrix,
// and no more of it.
void InitModuleSound(GuestContext& c) {
  std::memset(HostOf(c.Address(sym::CueTable)), 0, kSoundIds * sizeof(CueTableEntry));
  std::memset(HostOf(c.Address(sym::CueSlots)), 0, kCueSlots * sizeof(CueSlot));
  Pair(c, sym::SoundTickHook).routine = c.Address(sym::EmptyRoutine);
  Pair(c, sym::SoundTickHook).argument = 0;
  Word(c, sym::SoundTickCount) = 0;
  // Without an engine the hook, tick count and slots are still set up, but the cue table stays
  // zeroed and unresolved.
  if (!HasEngine(c)) return;
  StackFrame frame(c.ctx, c.base, 64);
  gp<uint8_t> format = frame.Alloc<uint8_t>(64);
  std::memset(format.get(), 0, 64);
  const int32_t result =
      c.CallVirtual<int32_t>(gp<uint32_t>(Word(c, sym::SoundEngineWord).get()), kEngineMixFormat, format);
  if (result < 0) return;
  // The halfword at byte 2 of the format is the channel count. Six channels zero 24 bytes of the
  // matrix.
  const uint32_t channels = gp<be<uint16_t>>(format.address() + 2)->get();
  Word(c, sym::OutputChannelCount) = channels;
  std::memset(HostOf(c.Address(sym::OutputMatrix)), 0, std::min(channels, kMatrixFloats) * 4);
  ResolveCueTable(c);
}

// Cues go first, because destroying one still calls the engine. The lock word is cleared last, so
// that the slots are emptied under the lock.
void ShutdownCueSlots(GuestContext& c) {
  for (uint32_t slot = 0; slot < kCueSlots; ++slot) {
    if (const uint32_t cue = TakeSlot(c, slot)) DestroyCue(c, cue);
  }
  Word(c, sym::SoundEngineWord) = 0;
  std::memset(HostOf(c.Address(sym::SoundBankRecords)), 0, kBankCount * sizeof(SoundBankRecord));
  Word(c, sym::SoundLockWord) = 0;
}

namespace {

// InitModuleSound puts the empty routine back, so this has to come after it.
void InstallSoundTickHook(GuestContext& c) {
  Pair(c, sym::SoundTickHook).routine = c.Address(sym::SoundRingStep);
  Pair(c, sym::SoundTickHook).argument = 0;
}

void Record(GuestContext& c, uint32_t slot, uint32_t recorded, uint32_t sound, uint32_t tag) {
  SlotRequest& request = Request(c, slot);
  request.requested = recorded;
  request.sound = sound;
  request.tag = tag;
}

// Masks its arguments instead of refusing them: slot 9 becomes 1 and sound 0x105 becomes 5. The
// request is recorded before the play, so it stands even if no cue starts, until GetSlotRequest
// finds the slot not playing.
template <uint32_t kMark>
void PlaySoundInSlot(GuestContext& c, uint32_t slot, uint32_t sound, uint32_t volume, uint32_t tag) {
  const uint32_t s = slot & 7;
  Record(c, s, 1, sound & 0xFF, tag);
  PlayCueInSlot(c, s, sound & 0xFF, static_cast<int32_t>(volume & 0xFF), kMark);
}

// Both halfwords are signed. A negative sound id turns into a large unsigned one, which
// PlayCueInSlot rejects after stopping slot 0. The level is halved, so 255 plays at 127.
void PlaySlot0FromRecord(GuestContext& c, gp<const be<int16_t>> record) {
  const int32_t sound = record[0].get();
  const int32_t level = record[1].get();
  Record(c, 0, 1, static_cast<uint32_t>(sound), 0);
  PlayCueInSlot(c, 0, static_cast<uint32_t>(sound), level / 2, 0);
}

// The request is cleared even without an engine, when there is no cue to stop.
void StopSoundInSlot(GuestContext& c, uint32_t slot) {
  const uint32_t s = slot & 7;
  if (HasEngine(c)) StopCueSlot(c, s);
  Record(c, s, 0, 0, 0);
}

void StopAllSounds(GuestContext& c) {
  for (uint32_t slot = 0; slot < kCueSlots; ++slot) StopSoundInSlot(c, slot);
}

// Gives the guest address of the slot's request record, emptied first if the slot is not playing,
// so a caller does not see a request whose sound has ended.
uint32_t GetSlotRequest(GuestContext& c, uint32_t slot) {
  const uint32_t s = slot & 7;
  if (Slot(c, s).playing.get() == 0) Record(c, s, 0, 0, 0);
  return c.Address(sym::SlotRequests) + s * sizeof(SlotRequest);
}

void ClearSlotRequests(GuestContext& c) {
  std::memset(HostOf(c.Address(sym::SlotRequests)), 0, kCueSlots * sizeof(SlotRequest));
}

}  // namespace

XRT_GUEST_ROUTINE(sym::SetSoundEngine, SetSoundEngine);
XRT_GUEST_ROUTINE(sym::SetSoundBanks, SetSoundBanks);
XRT_GUEST_ROUTINE(sym::IsCueSlotPlaying, IsCueSlotPlaying);
XRT_GUEST_ROUTINE(sym::SetCueSlotVolume, SetCueSlotVolume);
XRT_GUEST_ROUTINE(sym::StopCueSlot, StopCueSlot);
XRT_GUEST_ROUTINE(sym::PlayCueInSlot, PlayCueInSlot);
XRT_GUEST_ROUTINE(sym::FadeOutSlot0, FadeOutSlot0);
XRT_GUEST_ROUTINE(sym::FadeOutSlot0Byte, FadeOutSlot0Byte);
XRT_GUEST_ROUTINE(sym::ModuleSoundTick, ModuleSoundTick);
XRT_GUEST_ROUTINE(sym::ResolveCueTable, ResolveCueTable);
XRT_GUEST_ROUTINE(sym::InitModuleSound, InitModuleSound);
XRT_GUEST_ROUTINE(sym::ShutdownCueSlots, ShutdownCueSlots);
XRT_GUEST_ROUTINE(sym::InstallSoundTickHook, InstallSoundTickHook);
XRT_GUEST_ROUTINE(sym::InstallSoundTickHookB, InstallSoundTickHook);
// The two plays differ only in the mark they leave in the slot, 0 or 1.
XRT_GUEST_ROUTINE(sym::PlaySoundInSlot, PlaySoundInSlot<0>);
XRT_GUEST_ROUTINE(sym::PlaySoundInSlotMarked, PlaySoundInSlot<1>);
XRT_GUEST_ROUTINE(sym::PlaySlot0FromRecord, PlaySlot0FromRecord);
XRT_GUEST_ROUTINE(sym::StopSoundInSlot, StopSoundInSlot);
XRT_GUEST_ROUTINE(sym::StopAllSounds, StopAllSounds);
XRT_GUEST_ROUTINE(sym::GetSlotRequest, GetSlotRequest);
XRT_GUEST_ROUTINE(sym::ClearSlotRequests, ClearSlotRequests);

}  // namespace orvane::module
