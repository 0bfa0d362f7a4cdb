// The player input set: each frame, after the pad manager's poll, every
// active record gets a sample built from its port's pad word, translated by
// the image's pad bit table and then by the record's own remap tables. The
// first update steps each record twice, so that a button held while the set
// was made does not read as a fresh press.

#include "generated/default/input/player_input_set.h"

#include "generated/default/crt_calls.h"
#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/input/pad_manager.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {
namespace {

// A pair of the image's pad bit table: its value joins the logical bits when
// the pad word has any bit of its mask.
struct PadBit {
  be<uint32_t> value;
  be<uint32_t> mask;
};
XRT_CHECK_SIZE(PadBit, 8);
inline constexpr uint32_t kPadBitPairs = 14;

// Of the four sources only the pads' (source 2) carries bits.
inline constexpr uint32_t kPadSource = 2;
inline constexpr uint8_t kSourcePresent[kInputSources] = {1, 0, 1, 0};

gp<SystemObject> SystemPartOf(gp<PlayerInputSet> set) {
  return set.at<SystemObject>(offsetof(PlayerInputSet, system));
}
gp<PlayerInputSet> SetOf(gp<SystemObject> system) {
  return system.at<PlayerInputSet>(-int32_t{offsetof(PlayerInputSet, system)});
}

uint32_t PadBitsOf(GuestContext& c, uint32_t raw) {
  const gp<PadBit> table = c.Data<PadBit>(sym::PadBitTable);
  uint32_t t = 0;
  for (uint32_t i = 0; i < kPadBitPairs; ++i) {
    if (raw & table[i].mask) t |= table[i].value;
  }
  return t;
}

void SamplePad(GuestContext& c, gp<InputSample> sample, uint32_t n, gp<PlayerInput> record) {
  // The game relies on the pad manager made at start-up; without one every
  // port reads as having no controller.
  uint32_t raw = 0;
  if (const gp<PadManager> pads = ThePadManager(c)) {
    PollPadsOnce(c, pads);
    raw = pads->pad_words[n];
  }
  const uint32_t t = PadBitsOf(c, raw);

  uint32_t bits[kInputSources] = {0, 0, t, 0};
  uint32_t combined = t;
  if (record) {
    for (uint32_t s = 0; s < kInputSources; ++s) {
      bits[s] = ApplyRemapTable(SourceTableOf(record, s), s == kPadSource ? t : 0);
    }
    combined = ApplyRemapTable(FinalTableOf(record), bits[0] | bits[2] | bits[3]);
  }

  sample->combined = combined;
  for (uint32_t s = 0; s < kInputSources; ++s) {
    sample->present[s] = kSourcePresent[s];
    sample->source_bits[s] = bits[s];
  }
}

void InputSetBaseConstructor(GuestContext& c, gp<PlayerInputSet> set) {
  set->task.state = kTaskRunning;
  set->task.hidden = 0;
  c.Call(sym::SystemObject_SystemObject, SystemPartOf(set), uint8_t{0});
  set->word28 = 0;
  set->byte32 = 0;
  set->mark = 0;
  for (uint8_t& flag : set->flags34) flag = 1;
  set->task.vtable = c.Address(sym::InputSetBase_vtable);
  set->system.vtable = c.Address(sym::InputSetBase_vtableA);
}

void InputSetBaseDestructor(GuestContext& c, gp<PlayerInputSet> set) {
  set->task.vtable = c.Address(sym::InputSetBase_vtable);
  set->system.vtable = c.Address(sym::InputSetBase_vtableA);
  if (set->mark) set->mark = 0;
  c.Call(sym::SystemObject_Destructor, SystemPartOf(set));
  set->task.vtable = c.Address(sym::Task_vtable);
}

}  // namespace

gp<PlayerInputSet> PlayerInputSetConstructor(GuestContext& c, gp<PlayerInputSet> set) {
  InputSetBaseConstructor(c, set);
  set->task.vtable = c.Address(sym::PlayerInputSet_vtable);
  set->system.vtable = c.Address(sym::PlayerInputSet_vtableA);
  set->active_count = 2;
  set->settling = 1;

  const gp<be<uint32_t>> block = GuestNewArray<be<uint32_t>>(c, kInputRecordsBlockSize);
  gp<PlayerInput> records;
  if (block) {
    *block = kInputSetRecords;
    records = block.at<PlayerInput>(8);
    for (uint32_t i = 0; i < kInputSetRecords; ++i) PlayerInputConstructor(c, records + int32_t(i));
  }
  set->records = records;

  set->system.enabled = 1;
  return set;
}

namespace {

void PlayerInputSetDestructor(GuestContext& c, gp<PlayerInputSet> set) {
  set->task.vtable = c.Address(sym::PlayerInputSet_vtable);
  set->system.vtable = c.Address(sym::PlayerInputSet_vtableA);
  set->system.enabled = 0;
  if (const gp<PlayerInput> records = set->records) {
    const gp<be<uint32_t>> block = records.at<be<uint32_t>>(-8);
    if (*block != 0) {
      c.CallVirtual(records, kTaskSlotDeletingDestructor, uint32_t{3});
    } else {
      GuestDeleteArray(c, block.address());
    }
  }
  InputSetBaseDestructor(c, set);
}

void UpdatePlayerInputSet(GuestContext& c, gp<SystemObject> system) {
  const gp<PlayerInputSet> set = SetOf(system);
  // The sampler writes only the bits and the present bytes: the analogue
  // and float pairs the records copy stay as the frame's zeroed block has
  // them, not stack leftovers.
  StackFrame frame(c.ctx, c.base, sizeof(InputSample));
  const gp<InputSample> sample = frame.Alloc<InputSample>();
  for (uint32_t n = 0; n < set->active_count; ++n) {
    // A set whose records could not be allocated still takes the frame's
    // poll, but has nothing to update.
    const gp<PlayerInput> records = set->records;
    const gp<PlayerInput> record = records ? records + int32_t(n) : gp<PlayerInput>();
    SamplePad(c, sample, n, record);
    if (!record) continue;
    if (set->settling) UpdatePlayerInput(c, record, sample);
    UpdatePlayerInput(c, record, sample);
    TickPlayerInput(record);
  }
  set->settling = 0;
}

uint32_t GetCount(GuestContext&, gp<PlayerInputSet> set) { return set->active_count; }

gp<PlayerInput> GetRecord(GuestContext&, gp<PlayerInputSet> set, uint32_t index) {
  return set->records.get() + int32_t(index);
}

void SetMark(GuestContext&, gp<PlayerInputSet> set, uint32_t value) { set->mark = uint8_t(value); }

}  // namespace

XRT_GUEST_ROUTINE(sym::InputSetBase_InputSetBase, InputSetBaseConstructor);
XRT_GUEST_ROUTINE(sym::InputSetBase_Destructor, InputSetBaseDestructor);
XRT_GUEST_ROUTINE(sym::InputSetBase_DeletingDestructor, DeleteWithBody<InputSetBaseDestructor>);
XRT_GUEST_ROUTINE(sym::InputSetBase_SetMark, SetMark);
XRT_GUEST_ROUTINE(sym::PlayerInputSet_PlayerInputSet, PlayerInputSetConstructor);
XRT_GUEST_ROUTINE(sym::PlayerInputSet_Destructor, PlayerInputSetDestructor);
XRT_GUEST_ROUTINE(sym::PlayerInputSet_DeletingDestructor, DeleteWithBody<PlayerInputSetDestructor>);
XRT_GUEST_ROUTINE(sym::PlayerInputSet_Update, UpdatePlayerInputSet);
XRT_GUEST_ROUTINE(sym::PlayerInputSet_GetCount, GetCount);
XRT_GUEST_ROUTINE(sym::PlayerInputSet_GetRecord, GetRecord);
XRT_GUEST_ROUTINE(sym::SamplePad, SamplePad);

}  // namespace orvane::main_image
